// HelpPages: the help folder's topic list, page titles and text search.
#include "app/HelpPages.h"

#include "platform/ReadableFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace HelpPages {

namespace {

// A file that cannot be opened gives empty text. A missing topic list therefore yields no topics,
// and an unreadable page holds none of the searched words.
[[nodiscard]] QString readText(const QString& path)
{
    QFile file;
    if (!ReadableFile::Open(file, path))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Counts non-overlapping occurrences, because each search resumes after the end of the last match:
// "aa" in "aaaa" counts 2, not 3. word must be non-empty, which Search ensures by splitting with
// SkipEmptyParts.
[[nodiscard]] int countOf(const QString& text, const QString& word)
{
    int count = 0;
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
        ++count;
    return count;
}

} // namespace

QHash<int, QString> ReadTopicList(const QString& folder)
{
    QHash<int, QString> topics;
    const QString text = readText(QDir(folder).filePath(QString::fromLatin1(TopicListName)));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Splitting on "\n" leaves a CR at the end of CR LF lines; trimmed() removes it along with
    // other surrounding blanks.
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Fields are split on any run of whitespace. Fields after the page are ignored. A later
        // line with the same number replaces the earlier one through QHash::insert.
        const QStringList fields = line.split(blanks);
        bool ok = false;
        const int number = fields.at(0).toInt(&ok);
        if (ok && fields.size() >= 2)
            topics.insert(number, fields.at(1));
    }
    return topics;
}

QString TitleOf(const QString& html)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    // The non-greedy capture makes the first <title> win. Its markup is turned into plain text,
    // which decodes entities, and simplified() collapses inner whitespace.
    return m.hasMatch() ? QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().simplified()
                        : QString();
}

QList<Hit> Search(const QString& folder, const QString& words)
{
    // The words and each page's text are both case-folded, so matching ignores case.
    const QStringList wanted = words.toCaseFolded().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Hit> hits;
    if (wanted.isEmpty())
        return hits;
    const QDir dir(folder);
    // Only *.html files directly in the folder are searched; subfolders are not.
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        const QString html = readText(dir.filePath(name));
        const QString text = QTextDocumentFragment::fromHtml(html).toPlainText().toCaseFolded();
        int matches = 0;
        bool all = true;
        for (const QString& word : wanted) {
            const int n = countOf(text, word);
            // A page is kept only if every word occurs at least once. matches sums all the counts:
            // "drug" three times and "ion" twice gives 5. Words match as substrings, so "ion" also
            // counts inside "lesion".
            all = all && n > 0;
            matches += n;
        }
        if (!all)
            continue;
        const QString title = TitleOf(html);
        hits.append({dir.filePath(name), title.isEmpty() ? name : title, matches});
    }
    // Pages with more matches come first. Ties are ordered by title, compared by locale.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.matches != b.matches)
            return a.matches > b.matches;
        return a.title.localeAwareCompare(b.title) < 0;
    });
    return hits;
}

} // namespace HelpPages
