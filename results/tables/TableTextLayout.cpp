// TableTextLayout: title and footnote lines of a result table.
#include "results/tables/TableTextLayout.h"

#include "results/tables/Tablbase.h"

namespace TableTextLayout {

namespace {

// The longest head of text (at least one character) whose width fits.
[[nodiscard]] qsizetype FittingHead(const QString& text, double available, const Measure& measure)
{
    // The count starts at 1, so one character is kept even when it alone is too wide. Heads grow
    // one character at a time and the loop stops at the first that does not fit: if "abc" fits but
    // "abcd" does not, the result is 3.
    qsizetype fits = 1;
    for (qsizetype k = 2; k <= text.size(); ++k) {
        if (measure(text.left(k)) > available)
            break;
        fits = k;
    }
    return fits;
}

} // namespace

QList<Line> Titles(const QStringList& titles, double width, const Measure& measure)
{
    QList<Line> lines;
    for (const QString& title : titles) {
        const QString text = title.trimmed();
        // A title wider than the panel gets a negative x, so its ends are cut evenly on both
        // sides.
        lines << Line {text, (width - measure(text)) / 2, 0};
    }
    return lines;
}

QList<Line> Footnotes(const QStringList& footnotes, double width, const Measure& measure)
{
    QList<Line> lines;
    const double firstIndent = measure(QStringLiteral("I"));
    const double firstAvailable = width - measure(QStringLiteral("II"));
    const double nextIndent = measure(QStringLiteral("IN"));
    const double nextAvailable = width - measure(QStringLiteral("INI"));

    for (const QString& footnote : footnotes) {
        QString text = footnote.trimmed();
        const int stars = Tablbase::CountStars(text);
        // Only 1 to 30 stars give a flag, 1 << stars, which keeps the shift inside an int: "**"
        // gives 4. No stars, or 31 or more, give 0.
        const int flag = stars > 0 && stars < 31 ? 1 << stars : 0;
        double indent = firstIndent;
        double available = firstAvailable;
        do {
            QString rest;
            if (available > 0) {
                // Each pass cuts at the last blank still in text and moves the tail to the front
                // of rest, until text fits or is one character. A blank at index 0 is not a cut
                // point; the head-fitting cut is used instead.
                while (text.size() > 1 && measure(text) > available) {
                    const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
                    const qsizetype cut = blank > 0 ? blank : FittingHead(text, available, measure);
                    rest = text.mid(cut) + rest;
                    text = text.left(cut);
                }
            }
            lines << Line {text, indent, flag};
            // Trimming drops the blank the cut left at the front of rest. An empty rest ends this
            // footnote.
            text = rest.trimmed();
            indent = nextIndent;
            available = nextAvailable;
        } while (!text.isEmpty());
    }
    return lines;
}

double Height(qsizetype lineCount, double lineHeight)
{
    // Three lines of height 12 give (3 + 0.5) × 12 = 42.
    return (double(lineCount) + 0.5) * lineHeight;
}

} // namespace TableTextLayout
