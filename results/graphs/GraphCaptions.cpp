// GraphCaptions: title captions and status texts.
#include "results/graphs/GraphCaptions.h"

#include "app/StringUtils.h"
#include "results/graphs/GraphRecord.h"

namespace plotbase {

namespace {

// Position of a keyword at the start of the text (after blanks), or -1.
[[nodiscard]] qsizetype leadingKeyword(
    const QString& text, QLatin1String keyword, bool wholeWord = false)
{
    qsizetype p = 0;
    // Leading blanks are skipped, and the returned position is where the keyword begins.
    while (p < text.size() && text.at(p) == QLatin1Char(' '))
        ++p;
    // mid stops at the end of the text, so a text shorter than the keyword compares unequal.
    // Letter case is ignored.
    if (text.mid(p, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0)
        return -1;
    const qsizetype end = p + keyword.size();
    // With wholeWord, the next character must be a blank or the end of the text, so "FORMAT" is
    // not taken for "FOR".
    if (wholeWord && end < text.size() && text.at(end) != QLatin1Char(' '))
        return -1;
    return p;
}

} // namespace

QString FormatGraphTitle(int part, CaptionStyle style, const QString& title1, const QString& title2,
    const QString& plotFile, int sortOrder)
{
    // Part 1 with sortOrder 0, or any other part with a nonzero sortOrder, gives the trimmed
    // title1; the remaining cases rework title2.
    if ((part == 1) == (sortOrder == 0))
        return StringUtils::Trim(title1);

    const bool captionPart2 = style == CaptionStyle::Caption && part == 2;
    QString t = title2;
    // "FOR WELL" and "FOR DRUG" are both 8 characters long, so one cut serves both.
    qsizetype p = leadingKeyword(t, QLatin1String("FOR WELL"));
    if (p < 0)
        p = leadingKeyword(t, QLatin1String("FOR DRUG"));
    if (p >= 0) {
        // Caption part 2 keeps the text and writes "for drug" in place of the keyword; the other
        // cases drop it. For example, " FOR WELL X" becomes " X" in a list.
        t = captionPart2 ? t.left(p) + QStringLiteral("for drug") + t.mid(p + 8) : t.mid(p + 8);
    } else if ((p = leadingKeyword(t, QLatin1String("FOR SAMPLE POINTS"))) >= 0) {
        // In caption part 2 the keyword is lowercased only when the text has no upper-case " AND
        // "; otherwise it is cut off.
        if (captionPart2 && !t.contains(QLatin1String(" AND ")))
            t.replace(p, 17, QStringLiteral("for sample points"));
        else
            t = t.mid(p + 17);
    } else if ((p = leadingKeyword(t, QLatin1String("FOR"), true)) >= 0) {
        if (captionPart2)
            t.replace(p, 3, QStringLiteral("for"));
        else
            t = t.mid(p + 3);
    }

    if (style == CaptionStyle::Caption) {
        // The match ignores case, but only the Plot15, Plot14 and LPlot15 files rewrite it. "A AND
        // B" becomes "A" + "(Up) vs." + " B" + " (Down)", giving "A(Up) vs. B (Down)".
        const qsizetype a = t.indexOf(QLatin1String(" AND "), 0, Qt::CaseInsensitive);
        if (a >= 0) {
            QString up, down;
            if (plotFile == QLatin1String("plot15.plt") || plotFile == QLatin1String("plot14.plt"))
                up = QStringLiteral("(Up) vs."), down = QStringLiteral(" (Down)");
            else if (plotFile == QLatin1String("lplot15.plt"))
                up = QStringLiteral("(In) vs."), down = QStringLiteral(" (Out)");
            if (!up.isEmpty())
                t = StringUtils::Trim(t.left(a) + up + t.mid(a + 4)) + down;
        }
    }
    // Runs of spaces are collapsed before trimming.
    return StringUtils::Trim(StringUtils::CollapseSpaces(t));
}

QString GraphCaption(int part, const QString& title1, const QString& title2, int sortOrder)
{
    // List style never applies the caption-only rewrites.
    return FormatGraphTitle(part, CaptionStyle::List, title1, title2, QString(), sortOrder);
}

QString MajorItemName(int level, int sortOrder)
{
    // Level 1 with sortOrder 0, or another level with a nonzero sortOrder, gives "Adverse Event".
    return (sortOrder == 0) == (level == 1) ? QStringLiteral("Adverse Event")
                                            : QStringLiteral("Drug");
}

QString ResultStatusText(
    qint32 bits, const QString& plotFile, const ResultQualifiers& q, bool controlChart)
{
    // The distribution word: the first bit set in this order.
    static const struct {
        qint32 bit;
        const char* word;
        const char* controlEnding;
        bool addsPoisson; // the key counts the word as bit 0x8
    } distributions[] = {
        {0x4, "Nonparametric", " Prediction", false},
        {0x8, "Poisson", " Prediction", false},
        {0x200, "Normal", " Control", false},
        {0x400, "Lognormal", " Control", false},
        {0x800, "Gamma", " Prediction", true},
        {0x1000, "Cube Root", " Control", true},
        {0x2000, "Square Root", " Control", true},
        {0x4000, "Square", " Control", true},
        {0x8000, "Cube", " Control", true},
    };
    QString d;
    qint32 keyBits = bits;
    // The first bit found in table order wins: 0x4 together with 0x200 gives "Nonparametric".
    for (const auto& dist : distributions) {
        if (bits & dist.bit) {
            d = QLatin1String(dist.word);
            if (controlChart)
                d += QLatin1String(dist.controlEnding);
            // The last five distributions add 0x8, so they reuse the 0x8 cases. Bits 0x800 | 0x10
            // give key 24, which yields "Sig. Decreasing Trend / Gamma Limit" (with " Prediction"
            // in a control chart).
            if (dist.addsPoisson)
                keyBits |= 0x8;
            break;
        }
    }
    // The mask keeps the low 11 bits, dropping 0x800 and every bit above it.
    const int key = keyBits & 0x7FF;
    // With no distribution bit set, this is " Limit" alone.
    const QString limit = d + QStringLiteral(" Limit");
    const GraphKind kind = GraphKindOf(plotFile);

    // Index of the first true qualifier, or -1.
    const bool flags[] = {q.exceedance, q.sigBetter, q.sigWorse, q.verifiedHit, q.recentExclusion};
    // The first true qualifier in this order is used; with none, pick and pickLimit give an empty
    // string.
    int qi = -1;
    for (int i = 0; i < 5 && qi < 0; ++i)
        if (flags[i])
            qi = i;
    auto pick
        = [&](const char* const texts[5]) { return qi < 0 ? QString() : QLatin1String(texts[qi]); };
    auto pickLimit = [&](const char* const texts[5]) {
        return qi < 0 ? QString() : QLatin1String(texts[qi]) + limit;
    };
    auto in = [key](std::initializer_list<int> keys) {
        for (int k : keys)
            if (k == key)
                return true;
        return false;
    };
    // Picks the text for Plot14, Plot15 or LPlot15, and the last text for every other kind.
    auto byKind
        = [kind](const char* plot14, const char* plot15, const char* lplot15, const char* other) {
              const char* text = kind == GraphKind::Plot14 ? plot14
                  : kind == GraphKind::Plot15              ? plot15
                  : kind == GraphKind::LPlot15             ? lplot15
                                                           : other;
              return QLatin1String(text);
          };

    static const char* const q2[]
        = {"Exceedance in Results", "Significantly Better", "Significantly Worse",
            "Verified Exceedance in Results", "A Recent Manual Exclusion May Influence Results"};
    static const char* const q3[] = {"Significant Trend / Exceedance",
        "Significant Trend / Significantly Better", "Significant Trend / Significantly Worse",
        "Significant Trend / Verified Exceedance", "Significant Trend / Recent Manual Exclusion"};
    static const char* const q6[] = {"Exceedance / ", "Significantly Better / ",
        "Significantly Worse / ", "Verified Exceedance / ", "Recent Manual Exclusion / "};
    static const char* const q7[] = {"Sig. Trend / Exceedance / ", "Sig. Trend / Sig. Better / ",
        "Sig. Trend / Sig. Worse / ", "Sig. Trend / Verified Exceedance / ",
        "Sig. Trend / Recent Man. Exclusion / "};
    static const char* const q18[]
        = {"Sig. Decreasing Trend / Exceedance", "Sig. Decreasing Trend / Significantly Better",
            "Sig. Decreasing Trend / Significantly Worse",
            "Sig. Decreasing Trend / Verified Exceedance",
            "Sig. Decreasing Trend / Recent Manual Exclusion"};
    static const char* const q22[] = {"Sig. Dec. Trend / Exceedance / ",
        "Sig. Dec. Trend / Sig. Better / ", "Sig. Dec. Trend / Sig. Worse / ",
        "Sig. Dec. Trend / Verified Exceedance / ", "Sig. Dec. Trend / Recent Exclusion / "};
    static const char* const q34[]
        = {"Sig. Increasing Trend / Exceedance", "Sig. Increasing Trend / Significantly Better",
            "Sig. Increasing Trend / Significantly Worse",
            "Sig. Increasing Trend / Verified Exceedance",
            "Sig. Increasing Trend / Recent Manual Exclusion"};
    static const char* const q38[] = {"Sig. Inc. Trend / Exceedance / ",
        "Sig. Inc. Trend / Sig. Better / ", "Sig. Inc. Trend / Sig. Worse / ",
        "Sig. Inc. Trend / Verified Exceedance / ", "Sig. Inc. Trend / Recent Exclusion / "};

    if (key == 1)
        return QStringLiteral("Significant Trend in Background Data");
    if (key == 2)
        return pick(q2);
    if (key == 3)
        return pick(q3);
    // Each group of four keys is one base case combined with one of the bits 4, 8, 512 or 1024.
    if (in({4, 8, 512, 1024}))
        return limit;
    if (in({5, 9, 513, 1025}))
        return QStringLiteral("Significant Trend / ") + limit;
    if (in({6, 10, 514, 1026}))
        return pickLimit(q6);
    if (in({7, 11, 515, 1027}))
        return pickLimit(q7);
    if (key == 16)
        return QStringLiteral("Significant Decreasing Trend");
    if (key == 18)
        return pick(q18);
    if (in({20, 24, 528, 1040}))
        return QStringLiteral("Sig. Decreasing Trend / ") + limit;
    if (in({22, 26, 530, 1042}))
        return pickLimit(q22);
    if (key == 32)
        return QStringLiteral("Significant Increasing Trend");
    if (key == 34)
        return pick(q34);
    if (in({36, 40, 544, 1056}))
        return QStringLiteral("Sig. Increasing Trend / ") + limit;
    if (in({38, 42, 546, 1058}))
        return pickLimit(q38);
    // Key 64 reads "Outward Gradient" only for LPlot15.
    if (key == 64)
        return kind == GraphKind::LPlot15 ? QStringLiteral("Outward Gradient")
                                          : QStringLiteral("Significant Increase");
    if (in({68, 72, 576, 1088}))
        return QStringLiteral("Significant Increase / ") + limit;
    if (key == 128)
        return byKind(
            "Increasing Trend Downstream", "Increasing Trend Downwind", "Inward Gradient", "");
    if (in({132, 136, 640, 1152}))
        return QStringLiteral("Increasing Trend Down / ") + limit;
    if (key == 192)
        return byKind(
            "Sig. Increase / Inc. Trend Downstream", "Sig. Increase / Inc. Trend Downwind", "", "");
    if (in({196, 200, 704, 1216}))
        return QStringLiteral("Sig. Increase / Inc. Trend Down / ") + limit;
    // For LPlot15 this key means "Need more data"; kinds outside the three get an empty text.
    if (key == 256)
        return byKind("Increasing Trend Upstream", "Increasing Trend Upwind", "Need more data", "");
    if (in({260, 264, 768, 1280}))
        return byKind("Increasing Trend Upstream / ", "Increasing Trend Upwind / ",
                   "Increasing Trend Up / ", "Increasing Trend Up / ")
            + limit;
    if (key == 320)
        return byKind(
            "Sig. Increase / Inc. Trend Upstream", "Sig. Increase / Inc. Trend Upwind", "", "");
    if (in({324, 328, 832, 1344}))
        return QStringLiteral("Sig. Increase / Inc. Trend Up / ") + limit;
    if (key == 384)
        return byKind("Inc. Trends Upstream & Downstream", "Inc. Trends Upwind & Downwind", "", "");
    if (in({388, 392, 896, 1408}))
        return QStringLiteral("Inc. Trends Up & Down / ") + limit;
    if (key == 448)
        return QStringLiteral("Sig. Increase / Inc. Trends Up & Down");
    if (in({452, 456, 960, 1472}))
        return QStringLiteral("Sig. Inc. / Inc. Trends Up & Down / ") + limit;
    // Any key not listed gives an empty text.
    return QString();
}

} // namespace plotbase
