// Every help number the program can show has a page of its own content: the
// numbers are gathered from the program's sources (menu tables, windows'
// help properties, Help buttons, prompts and dialogs' help constants) and from
// the dialogs whose number follows their tab, and each must be listed in the
// built help folder's topic list, pointing at a page with a title, real text
// and the place named. Every page is reachable from the Contents, and the
// help folder of the program folder holds what the sources hold.
#include "TestEnvironment.h"
#include "app/HelpPages.h"
#include "printing/PrintOptions.h"
#include "printing/forms/frmLayout.h"
#include "timeseries/forms/frmEditPlot.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

const QString SourceDir = QStringLiteral(VIGITRAX_SOURCE_DIR);
const QString HelpFolder = QStringLiteral(VIGITRAX_PROGRAM_DIR "/help");

QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Where the program's sources give a help number, and the number's capture.
const QRegularExpression& pattern(int which)
{
    static const QRegularExpression patterns[] = {
        // A menu table row {level, "name", caption, "shortcut", hidden, disabled, help, ...};
        // the caption may be handed on from elsewhere (design.printCaption).
        QRegularExpression(QStringLiteral("\\{\\s*[123]\\s*,\\s*\"\\w+\"\\s*,\\s*(?:nullptr|\"(?:[^"
                                          "\"\\\\]|\\\\.)*\"|[\\w.:>-]+)\\s*,\\s*\"[^\"]*\"\\s*,"
                                          "\\s*[HV]\\s*,\\s*[HV]\\s*,\\s*(\\d+)\\s*,")),
        // A window's or control's help property, also chosen by a condition.
        QRegularExpression(QStringLiteral("(?:ContextProperty|\"HelpContextID\")\\s*,\\s*(?:[^;]*?"
                                          "\\?\\s*(\\d+)\\s*:\\s*)?(\\d+)\\s*\\)")),
        // A Help button or menu item opening its topic.
        QRegularExpression(QStringLiteral("showTopic\\((\\d+)\\)")),
        // Help constants, members, defaults and message fields.
        QRegularExpression(QStringLiteral("\\b\\w*[Hh]elp\\w*\\s*=\\s*(\\d{3,})\\b")),
        // Openers that take the help number of the dialog they show.
        QRegularExpression(QStringLiteral("\\b(?:ShowPrinterSetup|ShowPrinterDialog|"
                                          "ShowDrugSelection|RecordFilterWindow)\\s*\\("
                                          "[^;{]*?\\b(\\d{4,6})\\b")),
    };
    return patterns[which];
}

QSet<int> numbersInSources()
{
    QSet<int> numbers;
    const QStringList skipped {QStringLiteral("tests"), QStringLiteral("bench"),
        QStringLiteral("help"), QStringLiteral("engines")};
    QDirIterator it(SourceDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(SourceDir).relativeFilePath(path);
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (skipped.contains(top) || top.startsWith(QLatin1String("build")))
            continue;
        const QString text = read(path);
        for (int p = 0; p < 5; ++p) {
            for (auto m = pattern(p).globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                for (int c = 1; c <= match.lastCapturedIndex(); ++c)
                    if (const int n = match.captured(c).toInt(); n > 0)
                        numbers.insert(n);
            }
        }
    }
    return numbers;
}

// The dialogs whose help number follows the tab shown.
QSet<int> numbersOfTabbedDialogs()
{
    QSet<int> numbers;
    PrintOptions options;
    frmLayout layout(options, 0, 0x1F); // every tab enabled
    auto* tabs = layout.findChild<QTabWidget*>(QStringLiteral("tabLayout"));
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        tabs->setCurrentIndex(i);
        numbers.insert(layout.helpTopic());
    }
    frmEditPlot plot;
    auto* pages = plot.findChild<QTabWidget*>(QStringLiteral("cmdTab"));
    for (int i = 0; pages && i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        numbers.insert(plot.helpTopic());
    }
    return numbers;
}

QString plainText(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

} // namespace

class tst_HelpTopics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // The gathering itself finds the numbers of each kind of source.
    void numbersAreGathered()
    {
        const QSet<int> found = numbersInSources();
        for (int n :
            {17100, 17500, 11700, 12500, 5100, 15760, 11850, 300000, 231350, 2700, 13750, 11170})
            QVERIFY2(found.contains(n), qPrintable(QString::number(n)));
        const QSet<int> tabbed = numbersOfTabbedDialogs();
        for (int n : {21610, 21620, 21650, 44110, 44120, 44130})
            QVERIFY2(tabbed.contains(n), qPrintable(QString::number(n)));
    }

    void everyNumberHasItsPage()
    {
        const QHash<int, QString> topics = HelpPages::ReadTopicList(HelpFolder);
        QVERIFY2(!topics.isEmpty(), "the help folder has no topic list");
        QStringList missing;
        for (int n : numbersInSources() + numbersOfTabbedDialogs()) {
            const QString listed = topics.value(n);
            const QString page = listed.section(QLatin1Char('#'), 0, 0);
            const QString place = listed.section(QLatin1Char('#'), 1);
            const QString html = page.isEmpty() ? QString() : read(HelpFolder + '/' + page);
            if (html.isEmpty()) {
                missing << QStringLiteral("%1: no page").arg(n);
                continue;
            }
            if (!place.isEmpty() && !html.contains(QStringLiteral("name=\"%1\"").arg(place)))
                missing << QStringLiteral("%1: %2 has no place %3").arg(n).arg(page, place);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String("; "))));
    }

    // Numbers listed for windows still to come point at places that exist too.
    void everyListedTopicExists()
    {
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
        QVERIFY(pages.size() >= 10);
        QSet<QString> titles;
        static const QRegularExpression placeholder(
            QStringLiteral("\\b(TODO|TBD|FIXME|lorem ipsum|placeholder|coming soon)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& name : pages) {
            const QString html = read(dir.filePath(name));
            const QString title = HelpPages::TitleOf(html);
            QVERIFY2(!title.isEmpty(), qPrintable(name));
            QVERIFY2(!titles.contains(title), qPrintable(name + ": title used twice"));
            titles.insert(title);
            const QString text = plainText(html);
            QVERIFY2(text.size() > 600, qPrintable(name + ": too little text"));
            QVERIFY2(!placeholder.match(text).hasMatch(), qPrintable(name));
        }
    }

    // Every page can be reached from the Contents by following links, and no
    // link between pages is broken.
    void pagesAreReachableFromTheContents()
    {
        const QDir dir(HelpFolder);
        QSet<QString> seen {QStringLiteral("Vigitrax.html")};
        QStringList queue {QStringLiteral("Vigitrax.html")};
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
        QStringList broken;
        while (!queue.isEmpty()) {
            const QString page = queue.takeFirst();
            for (auto m = href.globalMatch(read(dir.filePath(page))); m.hasNext();) {
                const QUrl link(m.next().captured(1));
                if (!link.isRelative() || !link.path().endsWith(QLatin1String(".html")))
                    continue;
                const QString target = link.path();
                const QString html = read(dir.filePath(target));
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
        QCOMPARE(QSet<QString>(all.begin(), all.end()), seen);
    }

    // The build copies the help as it stands in the sources.
    void programFolderHoldsTheSources()
    {
        const QDir sources(SourceDir + QStringLiteral("/help/pages"));
        for (const QString& name : sources.entryList(QDir::Files))
            QVERIFY2(
                read(sources.filePath(name)) == read(HelpFolder + '/' + name), qPrintable(name));
    }
};

QTEST_MAIN(tst_HelpTopics)
#include "tst_HelpTopics.moc"
