// Every help topic the program can show has a page of its own content: each
// named topic (app/HelpTopic.h, the one list the menus, windows, Help buttons
// and prompts take their topics from) must be listed in the built help
// folder's topic list, pointing at a page with a title, real text and the
// place named. Every page is reachable from the Contents, and the help folder
// of the program folder holds what the sources hold.
#include "TestEnvironment.h"
#include "app/HelpPages.h"
#include "app/HelpTopic.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

// Topic lists and pages are read from the built help in the program folder, not from the sources.
const QString HelpFolder = QStringLiteral(VIGITRAX_PROGRAM_DIR "/help");
const QString SourceDir = QStringLiteral(VIGITRAX_SOURCE_DIR);

// Returns an empty string both for a file that cannot be opened and for an empty one; the tests
// below treat either as a missing page.
QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Drops the markup and collapses runs of whitespace into single spaces, so the phrases the tests
// look for match even where the HTML breaks them across lines or tags.
QString plainText(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

} // namespace

class tst_HelpTopics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // Each topic has a name and a number of its own: two names for one
    // number would let the number be written twice.
    void topicsAreNamedOnce()
    {
        // names keeps the first name seen for each number, so the failure message can name both
        // topics that share it; seen catches one name listed twice under different numbers.
        QHash<int, QString> names;
        QSet<QString> seen;
        for (const HelpTopics::Named& t : HelpTopics::All) {
            const int n = HelpTopics::number(t.topic);
            const QString name = QString::fromLatin1(t.name);
            QVERIFY2(n > 0, qPrintable(name));
            QVERIFY2(!names.contains(n),
                qPrintable(
                    QStringLiteral("%1 and %2 are both %3").arg(names.value(n), name).arg(n)));
            QVERIFY2(!seen.contains(name), qPrintable(name));
            names.insert(n, name);
            seen.insert(name);
        }
    }

    void everyTopicHasItsPage()
    {
        // An empty hash means the topic list could not be read or held nothing; every later check
        // would then be meaningless.
        const QHash<int, QString> topics = HelpPages::ReadTopicList(HelpFolder);
        QVERIFY2(!topics.isEmpty(), "the help folder has no topic list");
        QStringList missing;
        for (const HelpTopics::Named& t : HelpTopics::All) {
            const int n = HelpTopics::number(t.topic);
            const QString listed = topics.value(n);
            // The entry is split at its first '#': "merge.html#dates" gives page "merge.html" and
            // place "dates". Without a '#' the place is empty, and only the page has to exist.
            const QString page = listed.section(QLatin1Char('#'), 0, 0);
            const QString place = listed.section(QLatin1Char('#'), 1);
            // A number missing from the list yields an empty page, which is reported as "no page"
            // without trying to read the folder path itself.
            const QString html = page.isEmpty() ? QString() : read(HelpFolder + '/' + page);
            if (html.isEmpty()) {
                missing << QStringLiteral("%1 (%2): no page").arg(QLatin1String(t.name)).arg(n);
                continue;
            }
            // A place counts only as a name="..." attribute in the raw HTML; a matching id
            // attribute alone does not satisfy it.
            if (!place.isEmpty() && !html.contains(QStringLiteral("name=\"%1\"").arg(place)))
                missing << QStringLiteral("%1 (%2): %3 has no place %4")
                               .arg(QLatin1String(t.name))
                               .arg(n)
                               .arg(page, place);
        }
        // Problems are collected first, so a single failure lists every topic lacking its page or
        // place.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String("; "))));
    }

    // Numbers listed for windows still to come point at places that exist too.
    void everyListedTopicExists()
    {
        // Walks the topic list itself rather than HelpTopics::All, so numbers that no named topic
        // uses yet are checked as well.
        const QHash<int, QString> topics = HelpPages::ReadTopicList(HelpFolder);
        QStringList broken;
        for (auto it = topics.cbegin(); it != topics.cend(); ++it) {
            const QString page = it.value().section(QLatin1Char('#'), 0, 0);
            const QString place = it.value().section(QLatin1Char('#'), 1);
            const QString html = read(HelpFolder + '/' + page);
            if (html.isEmpty()
                || (!place.isEmpty() && !html.contains(QStringLiteral("name=\"%1\"").arg(place))))
                broken << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1String("; "))));
    }

    // Each page has its own title and real text; none is a placeholder.
    void pagesHaveContent()
    {
        const QDir dir(HelpFolder);
        const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
        // At least ten pages are required, so a build that copied nothing or only a few pages
        // cannot pass the loop below trivially.
        QVERIFY(pages.size() >= 10);
        QSet<QString> titles;
        // The whole-word, case-insensitive match runs on the plain text, so words found only in
        // markup or attribute values do not trigger it.
        static const QRegularExpression placeholder(
            QStringLiteral("\\b(TODO|TBD|FIXME|lorem ipsum|placeholder|coming soon)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& name : pages) {
            const QString html = read(dir.filePath(name));
            const QString title = HelpPages::TitleOf(html);
            QVERIFY2(!title.isEmpty(), qPrintable(name));
            // Titles are compared exactly across all pages; the second page read with a repeated
            // title is the one named.
            QVERIFY2(!titles.contains(title), qPrintable(name + ": title used twice"));
            titles.insert(title);
            const QString text = plainText(html);
            // The 600 characters are counted after the markup is dropped and the whitespace
            // collapsed.
            QVERIFY2(text.size() > 600, qPrintable(name + ": too little text"));
            QVERIFY2(!placeholder.match(text).hasMatch(), qPrintable(name));
        }
    }

    // Every page can be reached from the Contents by following links, and no
    // link between pages is broken.
    void pagesAreReachableFromTheContents()
    {
        const QDir dir(HelpFolder);
        // A breadth-first walk from Vigitrax.html, the Contents. seen holds every page ever
        // queued, so each page is read once however many links point at it.
        QSet<QString> seen {QStringLiteral("Vigitrax.html")};
        QStringList queue {QStringLiteral("Vigitrax.html")};
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
        QStringList broken;
        while (!queue.isEmpty()) {
            const QString page = queue.takeFirst();
            for (auto m = href.globalMatch(read(dir.filePath(page))); m.hasNext();) {
                const QUrl link(m.next().captured(1));
                // Links with a scheme are skipped, and so are links whose path does not end in
                // .html. A link to a place on the same page ("#x") has an empty path and is
                // skipped too.
                if (!link.isRelative() || !link.path().endsWith(QLatin1String(".html")))
                    continue;
                // The target is read relative to the help folder, not to the linking page, so all
                // pages are taken to lie directly in that one folder.
                const QString target = link.path();
                const QString html = read(dir.filePath(target));
                // A broken target is listed but never queued, so its own links are not followed.
                if (html.isEmpty()
                    || (link.hasFragment()
                        && !html.contains(QStringLiteral("name=\"%1\"").arg(link.fragment()))))
                    broken << page + QStringLiteral(" -> ") + link.toString();
                else if (!seen.contains(target)) {
                    seen.insert(target);
                    queue << target;
                }
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1String(", "))));
        const QStringList all = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
        // The sets must be equal: every HTML file in the folder was reached, and the seeded start
        // page really exists among them.
        QCOMPARE(QSet<QString>(all.begin(), all.end()), seen);
    }

    // F1 on a question opens the place that answers it: the text from the
    // topic's place to the next heading names the box and says what the user
    // needs to know.
    void questionsOpenTheirAnswers_data()
    {
        // Rows carry the topic's number, not its enum, so that number is looked up in the built
        // list exactly as the program would look it up.
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("title"); // the box's title
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("an interrupted merge")
            << HelpTopics::number(HelpTopic::InterruptedMerge) << "Interrupted Merge"
            << QStringList {"keep the records merged", "Yes", "No", "continuation file"};
        QTest::newRow("counts that look like thousands")
            << HelpTopics::number(HelpTopic::MergeThousands) << "Thousands or Decimals?"
            << QStringList {"Numbers", "Language", "Read as Thousands", "Read as Decimals",
                   "Cancel", "merges nothing"};
        QTest::newRow("dates that read two ways")
            << HelpTopics::number(HelpTopic::MergeDates) << "Day or Month First?"
            << QStringList {"desktop's order", "Syntax Check", "day above 12", "not chosen", "Yes",
                   "month first", "No", "day first", "Cancel", "merges nothing"};
        // The three ResultsNotAvailable rows share one place, so the section from that place to
        // the next heading must hold the titles and answers of all three boxes.
        QTest::newRow("graphs cut short or of another study")
            << HelpTopics::number(HelpTopic::ResultsNotAvailable) << "Graphs Not Available"
            << QStringList {"in an open result window", "cut short", "another study"};
        QTest::newRow("graphs shown up to a cut")
            << HelpTopics::number(HelpTopic::ResultsNotAvailable) << "Some Graphs Not Available"
            << QStringList {"in an open result window", "the graphs before the cut"};
        QTest::newRow("tables that cannot be read")
            << HelpTopics::number(HelpTopic::ResultsNotAvailable) << "Tables Not Available"
            << QStringList {"when a study opens", "damaged", "Run the analysis again"};
        QTest::newRow("the guide told late")
            << HelpTopics::number(HelpTopic::GettingStartedGuide) << "Viewing Error"
            << QStringList {"no PDF viewer", "without taking the keys"};
        QTest::newRow("a study whose file was replaced, moved or deleted while open")
            << HelpTopics::number(HelpTopic::StudyBackup) << "Study Backup Kept"
            << QStringList {"replaced, moved away or deleted", "only copy", "name ending in",
                   "Missing Study File", "keeps the copies", "a copy of this one moved back",
                   "asked nothing", "moved to another disk", "latest state"};
        QTest::newRow("a command refused: the study's file was overwritten while open")
            << HelpTopics::number(HelpTopic::StudyFileChanged) << "Database Error"
            << QStringList {"overwritten by another program",
                   "no longer holds the study that was opened", "Edit Records",
                   "Nothing is written into the file", ".BSS", "Study Backup Kept",
                   "name ending in .vxs", "still holds the study"};
        QTest::newRow("the formatted export rounds; CSV merges back")
            << HelpTopics::number(HelpTopic::ExportRecords) << "Export Records"
            << QStringList {"Fixed width columns", "rounded to whole numbers",
                   "reading and printing", "CSV", "keeps every count as stored",
                   "the one to merge back", "recognises it by its heading line", "1e20"};
        QTest::newRow("a study left without its report index")
            << HelpTopics::number(HelpTopic::ReportIndexMissing) << "Report Index Missing"
            << QStringList {"has no report index", "could not be built", "works without it",
                   "Make room", "open the study again"};
        QTest::newRow("a study in a folder of too long a path")
            << HelpTopics::number(HelpTopic::FolderTooLong) << "Maximum Folder Length Exceeded"
            << QStringList {"too many characters", "252 characters", "Nothing is run",
                   "move the study file to a folder with a shorter path"};
        QTest::newRow("a study that can no longer be read as it closes")
            << HelpTopics::number(HelpTopic::UnreadableStudy) << "Database Error"
            << QStringList {"can no longer be read", "has been kept", "open the study again",
                   "Study Backup Detected", "Yes", "It has no backup"};
    }
    void questionsOpenTheirAnswers()
    {
        QFETCH(int, topic);
        QFETCH(QString, title);
        QFETCH(QStringList, answers);
        // An unlisted topic gives an empty entry; the place check below then fails, printing the
        // empty entry.
        const QString listed = HelpPages::ReadTopicList(HelpFolder).value(topic);
        const QString html = read(HelpFolder + '/' + listed.section(QLatin1Char('#'), 0, 0));
        const QString place = listed.section(QLatin1Char('#'), 1);
        QVERIFY2(!place.isEmpty(), qPrintable(listed));
        qsizetype from = html.indexOf(QStringLiteral("name=\"%1\"").arg(place));
        QVERIFY2(from >= 0, qPrintable(listed));
        // Moves back to the '<' that opens the tag carrying the anchor. The tag itself is then
        // part of the section, and the search for the next heading starts after it, so a heading
        // that carries the anchor is not taken as the section's end.
        from = html.lastIndexOf(QLatin1Char('<'), from);
        // "<h[1-6][ >]" matches opening heading tags only, not <hr> or <head>; with no later
        // heading, the section runs to the end of the page.
        const qsizetype next
            = html.indexOf(QRegularExpression(QStringLiteral("<h[1-6][ >]")), from + 1);
        const QString text = plainText(html.mid(from, next < 0 ? -1 : next - from));
        // The box's title is checked along with the answers, and every match ignores case.
        for (const QString& answer : QStringList {title} + answers)
            QVERIFY2(text.contains(answer, Qt::CaseInsensitive),
                qPrintable(QStringLiteral("%1 lacks \"%2\"").arg(listed, answer)));
    }

    // The build copies the help as it stands in the sources.
    void programFolderHoldsTheSources()
    {
        // Every file in the sources' help/pages must equal its namesake in the program folder. A
        // file missing there reads as empty and fails, unless the source file is empty too. Files
        // found only in the program folder are not checked here.
        const QDir sources(SourceDir + QStringLiteral("/help/pages"));
        for (const QString& name : sources.entryList(QDir::Files))
            QVERIFY2(
                read(sources.filePath(name)) == read(HelpFolder + '/' + name), qPrintable(name));
    }
};

QTEST_MAIN(tst_HelpTopics)
#include "tst_HelpTopics.moc"
