// Graph printing as a user does it: a graph window on a fixture graph file,
// its print commands and print dialog, printing to a PDF file that is then
// read back with pdfinfo, pdftotext and pdftoppm.
#include "GraphFixture.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"
#include "printing/Print.h"
#include "printing/PrintJobSettings.h"
#include "printing/PrintOptions.h"
#include "printing/PrintPlots.h"
#include "printing/PrintTempFile.h"
#include "printing/forms/frmPlotsPrint.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/PlotsPrintSettings.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "studydb/DBUtils.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/GraphPrintCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

// Starts the program and waits up to 60 seconds for it. It returns its standard output as UTF-8,
// or an empty string if the program timed out, failed to start or exited with a non-zero code.
// Callers therefore see a failed tool as empty output and fall back to their own defaults.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the page count from pdfinfo's "Pages:" line. mid(6) skips the six characters of "Pages:",
// so "Pages:          3" gives 3. It returns -1 when no such line exists, which includes when
// pdfinfo failed and run returned nothing.
int pdfPages(const QString& pdf)
{
    for (const QString& line : run(QStringLiteral("pdfinfo"), {pdf}).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The text of each page.
QStringList pdfText(const QString& pdf)
{
    // With -layout, pdftotext keeps the columns where they were printed, and "-" sends the text to
    // standard output. Pages are separated by form feeds, so a two-page file gives "p1\fp2\f",
    // which splits into three parts.
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"})
                            .split(QLatin1Char('\f'));
    // The part after the final form feed holds no page, so it is dropped, leaving one entry for
    // each page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Writes the value through INISettings into the store that init points at a fresh temporary
// folder, so a setting made here lasts only for the current test.
void setting(const char* section, const char* key, const char* value)
{
    INISettings::SaveINISetting(QLatin1String(section), QLatin1String(key), QLatin1String(value));
}

} // namespace

// Each test opens graph windows under a shown host widget and answers every dialog through
// ScriptedPrompts. It then checks either the PDF that was written, the prompts that were shown, or
// the files and settings left behind.
class tst_GraphPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printCurrentGraph();
    void copiesOfPrintSetup();
    void printDialogPages_data();
    void printDialogPages();
    void blackAndWhiteBandsAndColoursBack();
    void usersHiddenFilesBesideThePdfStay();
    void failedJobIsReported();
    void damagedFileNamedAsTheUsers();
    void landscapeRefused();
    void noPrinterMessages_data();
    void noPrinterMessages();
    void jobRoundTrip();
    void printDialogControls();
    void groupNamesShowWhole();
    void pageLayoutBringsWindowsInLine();

private:
    // Returns null when the fixture file could not be written; callers that go on to use the
    // window rely on that write succeeding.
    frmPlotChild* open(
        const QStringList& graphs, const QString& file = QStringLiteral("inter.plt"));
    QString pdf(const QString& name) const { return work.file(name); }
    // Counts hidden files as well, so any temporary file left by a print job, whatever its name,
    // makes this false.
    bool tempFolderEmpty() const
    {
        return QDir(PrintTempFile::Folder()).entryList(QDir::Files | QDir::Hidden).isEmpty();
    }

    WorkFolder work;
    // Holds the scripted answers to file, printer and message prompts; tests queue answers before
    // the action that asks, and read shown, titles() and the request lists afterwards.
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<StudyFixture> study;
    // Backs the per-user INI path set in init; replacing it each test discards the previous test's
    // settings folder.
    std::unique_ptr<QTemporaryDir> settings;
};

// Only pdftotext is looked for, yet the tests also run pdfinfo and pdftoppm; if pdftotext is
// missing, QSKIP here skips every test in the class.
void tst_GraphPrinting::initTestCase()
{
    TestEnvironment::init();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils are not installed (setup.sh installs them)");
}

// The order matters: the settings path and user data folder are redirected before anything reads
// them, and the printer system is faked before the PDF printer is selected from it.
void tst_GraphPrinting::init()
{
    QVERIFY(work.reset());
    settings = std::make_unique<QTemporaryDir>();
    // Per-user INI settings go under the fresh temporary folder, so values saved by the program in
    // one test are not read by the next.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings->filePath("s"));
    ProgramState::Current().userDataFolder = work.folder();
    prompts = std::make_unique<ScriptedPrompts>();
    // A system with no installed printers and no default printer, so the PDF printer selected next
    // is the only one prints can reach.
    ProgramPrinter::System system;
    system.installed = [] { return QStringList(); };
    system.defaultPrinter = [] { return QString(); };
    ProgramPrinter::setSystem(system);
    ProgramPrinter::instance().select(ProgramPrinter::pdfPrinterTitle());
    ProgramPrinter::instance().setPaperKey(QStringLiteral("Letter"));
    // Orientation 1 is the value jobRoundTrip later finds in the print job.
    ProgramPrinter::instance().setOrientation(1);
    Print::SetPrinter(nullptr);
    // Restores the default graph colours, so every test starts from the same screen colours that
    // the black-and-white tests compare against afterwards.
    plotbase::DefaultPlotColours(MainPlot::GraphColours());
    host = std::make_unique<QWidget>();
    host->resize(1000, 700);
    host->show();
    GraphPrintCommands::Install(host.get());
}

// Destroying the host first closes the graph windows and dialogs parented to it while the prompts
// and the database they may use still exist. The database pointer is cleared before the study
// fixture behind it goes away.
void tst_GraphPrinting::cleanup()
{
    host.reset();
    prompts.reset();
    DBWrapper().setClsDB32(nullptr);
    study.reset();
    ProgramPrinter::setSystem({});
    // The job observer set in jobRoundTrip captures references to that test's locals; clearing it
    // keeps a later print from calling into them after they are gone.
    PrintPlots::SetJobObserver({});
}

frmPlotChild* tst_GraphPrinting::open(const QStringList& graphs, const QString& file)
{
    // Writes the lettered graphs under the title "FOR DRUG D" into the work folder; the window is
    // then opened on the same bare file name.
    if (!GraphFixture::write(
            work.file(file), GraphFixture::letteredGraphs(graphs, QStringLiteral("FOR DRUG D"))))
        return nullptr;
    // Parented to the host, so cleanup's host.reset() destroys the window without the test
    // deleting it.
    auto* w = new frmPlotChild(nullptr, RunKind::Intra, file, host.get());
    w->resize(800, 500);
    w->show();
    return w;
}

// The graph on screen alone on its page, with the study's name, the heading
// settings of the print dialog from the store, and no dialog left behind.
void tst_GraphPrinting::printCurrentGraph()
{
    // The study fixture provides the database whose site name must appear in the printed heading.
    study = std::make_unique<StudyFixture>(work.file("trial.vxs"));
    DBWrapper().setClsDB32(study->shared());
    setting("PlotsPrint", "ShowTitles", "True");
    setting("PlotsPrint", "StartNumber", "5");
    setting("PlotsPrint", "PagePosition", "4"); // top right
    // The group selection file is written first so the test can show that printing the current
    // graph leaves it byte-for-byte as it was.
    QVERIFY(TestEnvironment::writeFile(work.file("inter.graphs.sel"), "AE B\r\n"));
    frmPlotChild* w = open({"A1", "B1", "C1"});
    // The window opens on the first of the three graphs, so the page must show "Graph 1" and not
    // "Graph 2".
    QCOMPARE(w->currentGraph(), 1);
    prompts->chooseFile(pdf("current.pdf"));
    w->mnuPrintCurrent_Click();
    // No prompt may appear; on failure the titles of the prompts that did show are printed.
    QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join(',')));
    QCOMPARE(pdfPages(pdf("current.pdf")), 1);
    const QString text = pdfText(pdf("current.pdf")).value(0);
    QVERIFY2(text.contains("Graph 1"), qPrintable(text));
    QVERIFY(!text.contains("Graph 2"));
    QVERIFY2(text.contains(study->db()->Site().Name), qPrintable(study->db()->Site().Name));
    // The start number 5 from the store must appear as a word of its own, which the \b anchors
    // check, not as part of another number.
    QVERIFY(text.contains(QRegularExpression("\\b5\\b")));
    QCOMPARE(TestEnvironment::readFile(work.file("inter.graphs.sel")), QByteArray("AE B\r\n"));
    QVERIFY(host->findChild<frmPlotsPrint*>() == nullptr);
    QVERIFY(tempFolderEmpty());
    // The window's scaling is as before.
    QCOMPARE(w->LogYAxis(), 0);
}

// The copies chosen in Print Setup are the next print's: Print Current Graph
// prints them, Print Review starts with them, and copies chosen anew in Print
// Setup from Print Review are that print's.
void tst_GraphPrinting::copiesOfPrintSetup()
{
    setting("PlotsPrint", "ShowTitles", "True");
    prompts->choosePrinter({true, QString(), 1, QString(), 3});
    Print::ShowPrinterDialog();
    frmPlotChild* w = open({"A1", "B1", "C1"});
    prompts->chooseFile(pdf("current.pdf"));
    w->mnuPrintCurrent_Click();
    QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join(',')));
    // Three copies of a one-page print make three pages, and the third (index 2) still carries
    // Graph 1.
    QCOMPARE(pdfPages(pdf("current.pdf")), 3);
    QVERIFY(pdfText(pdf("current.pdf")).value(2).contains("Graph 1"));

    PrintOptions options;
    options.load(0);
    auto dialog
        = std::make_unique<frmPlotsPrint>(options, w->graphIndex(), w->graphFile(), host.get());
    QCOMPARE(dialog->txtNumCopies->text(), QStringLiteral("3"));
    // The setup dialog must open with the dialog's 3 copies, and its answer of 2 must come back
    // into the copies box.
    prompts->choosePrinter({true, QString(), 1, QString(), 2});
    dialog->cmdPrintSetup->click();
    QCOMPARE(prompts->printerRequests.last().copies, 3);
    QCOMPARE(dialog->txtNumCopies->text(), QStringLiteral("2"));
    dialog->close();
}

void tst_GraphPrinting::printDialogPages_data()
{
    QTest::addColumn<QString>("copies");
    QTest::addColumn<int>("pages");
    // 7 graphs at 4 a page make 2 pages; two copies print those 2 pages twice, 4 in all.
    QTest::newRow("one copy") << "1" << 2;
    QTest::newRow("two copies: the pages twice") << "2" << 4;
}

// 7 graphs, 4 to a page: pages numbered from the first number at the chosen
// place, "Graph n" under each cell.
void tst_GraphPrinting::printDialogPages()
{
    QFETCH(QString, copies);
    QFETCH(int, pages);
    setting("PageLayout", "GraphsPerPage", "4");
    setting("PlotsPrint", "ShowTitles", "True");
    frmPlotChild* w = open({"A1", "A0", "B1", "B1", "C0", "C1", "D1"});
    PrintOptions options;
    options.load(0);
    frmPlotsPrint dialog(options, w->graphIndex(), w->graphFile(), host.get());
    dialog.show();
    // The page count is shown before any choice is changed, for one copy.
    QCOMPARE(dialog.lblNumPages->text(), QStringLiteral("2"));
    dialog.txtNumCopies->setText(copies);
    // Numbering starts at 11 in position 0, so the second page ends with "12". In the two-copy
    // case, text[1] is still the first copy's second page.
    dialog.txtPageStart->setText(QStringLiteral("11"));
    dialog.cboPagePos->setCurrentIndex(0);
    prompts->chooseFile(pdf("all.pdf"));
    QTest::mouseClick(dialog.cmdPrint, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(pdfPages(pdf("all.pdf")), pages);
    const QStringList text = pdfText(pdf("all.pdf"));
    QCOMPARE(text.size(), pages);
    for (int g = 1; g <= 4; ++g)
        QVERIFY2(text[0].contains(QStringLiteral("Graph %1").arg(g)), qPrintable(text[0]));
    for (int g = 5; g <= 7; ++g)
        QVERIFY(text[1].contains(QStringLiteral("Graph %1").arg(g)));
    // The page number at the bottom left: the last line of the page.
    const QStringList lines = text[1].trimmed().split('\n');
    QCOMPARE(lines.last().trimmed(), QStringLiteral("12"));
    QVERIFY(tempFolderEmpty());
}

void tst_GraphPrinting::blackAndWhiteBandsAndColoursBack()
{
    // Colour printing is turned off and one graph goes on each page, so the whole page is the
    // single graph.
    setting("PlotsPrint", "Color", "False");
    setting("PageLayout", "GraphsPerPage", "1");
    frmPlotChild* w = open({"A1"});
    const GraphColourTable screen = MainPlot::GraphColours();
    prompts->chooseFile(pdf("bw.pdf"));
    w->mnuPrintCurrent_Click();
    QCOMPARE(pdfPages(pdf("bw.pdf")), 1);
    // pdftoppm renders at 40 DPI to PNG under the prefix "bw"; page 1 becomes bw-1.png.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf("bw.pdf"),
            work.file("bw")});
    QImage page(work.file("bw-1.png"));
    QVERIFY(!page.isNull());
    // Counts pixels that are exactly 208 on all three channels, and pixels whose channels differ
    // from each other by more than 60, which are taken as coloured.
    int grey = 0, coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            grey += c.red() == 208 && c.green() == 208 && c.blue() == 208;
            coloured += qAbs(c.red() - c.green()) > 60 || qAbs(c.green() - c.blue()) > 60;
        }
    // More than 50 such grey pixels must appear, and no coloured ones; the colour table must also
    // be the screen's again once printing ends.
    QVERIFY2(grey > 50, qPrintable(QString::number(grey)));
    QCOMPARE(coloured, 0);
    QCOMPARE(MainPlot::GraphColours(), screen);
}

// A PDF that cannot be written: "Graph Printing" with the cause, failure,
// the dialog stays, nothing under the chosen name, no temporary file, the
// screen colours back.
// Printing into a folder leaves the user's own hidden files there as they
// were, even those named and filled like a partial PDF; what a killed print of
// the program left is removed.
void tst_GraphPrinting::usersHiddenFilesBesideThePdfStay()
{
    // One user file is empty and two begin like PDFs; all three must keep their exact bytes after
    // the print.
    const QList<QPair<QString, QByteArray>> users {{".thesis.pdf.bak", ""},
        {".report.pdf.v2", "%PDF-1.7\n% an earlier draft"}, {".notes.pdf.old", "%PDF-"}};
    for (const auto& [name, bytes] : users)
        work.write(name, bytes);
    // A hidden leftover named after graphs.pdf, the target chosen below; unlike the user's files,
    // it must be gone after the print.
    const QString killed = QStringLiteral(".graphs.pdf.vigitrax-part-4k2x9q");
    work.write(killed, "%PDF-1.4\n% cut off");
    frmPlotChild* w = open({"A1"});
    prompts->chooseFile(pdf("graphs.pdf"));
    w->mnuPrintCurrent_Click();
    QCOMPARE(pdfPages(pdf("graphs.pdf")), 1);
    for (const auto& [name, bytes] : users)
        QCOMPARE(TestEnvironment::readFile(work.file(name)), bytes);
    QVERIFY(!QFile::exists(work.file(killed)));
}

void tst_GraphPrinting::failedJobIsReported()
{
    setting("PlotsPrint", "Color", "False");
    frmPlotChild* w = open({"A1", "B1"});
    const GraphColourTable screen = MainPlot::GraphColours();
    PrintOptions options;
    options.load(0);
    frmPlotsPrint dialog(options, w->graphIndex(), w->graphFile(), host.get());
    dialog.show();
    // The folder does not exist, so the PDF cannot be written there.
    const QString target = work.file("missing folder/out.pdf");
    prompts->chooseFile(target);
    QTest::mouseClick(dialog.cmdPrint, Qt::LeftButton);
    // Exactly one prompt is shown, and its text names the folder that could not be written.
    QCOMPARE(prompts->titles(), QStringList {"Graph Printing"});
    QVERIFY(prompts->shown[0].text.contains("missing folder"));
    // The dialog stays open and usable so the user can choose again, and the printing flag is
    // cleared at the end.
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.isEnabled());
    QVERIFY(!QFile::exists(target));
    QVERIFY(tempFolderEmpty());
    QCOMPARE(MainPlot::GraphColours(), screen);
    QVERIFY(!PrintPlots::Printing());
}

// The graph file damaged after its window opened: the failed print names the
// user's intra.plt and the line, not the temporary copy the job reads.
void tst_GraphPrinting::damagedFileNamedAsTheUsers()
{
    frmPlotChild* w = open({"A1", "B1"}, QStringLiteral("intra.plt"));
    QVERIFY(w);
    // The file is rewritten after the window has read it; its fifth line is the one the failure
    // must be reported on.
    QVERIFY(TestEnvironment::writeFile(
        work.file("intra.plt"), "1.0.0AS00\r\n1\r\nA\r\nB\r\nnot a count\r\n"));
    prompts->chooseFile(pdf("damaged.pdf"));
    // Triggers the window's action by object name, the same route a menu choice takes.
    w->findChild<QAction*>(QStringLiteral("mnuPrintCurrent"))->trigger();
    QCOMPARE(prompts->titles(), QStringList {"Graph Printing"});
    const QString text = prompts->shown[0].text;
    // The message must give the user's own path with native separators and the line, not a path in
    // the temporary folder.
    QVERIFY2(text.contains(QDir::toNativeSeparators(work.file("intra.plt")) + ", line 5:"),
        qPrintable(text));
    QVERIFY2(!text.contains(QDir::toNativeSeparators(PrintTempFile::Folder())), qPrintable(text));
    QVERIFY(tempFolderEmpty());
}

void tst_GraphPrinting::landscapeRefused()
{
    // A system whose printers cannot turn to landscape, while the stored layout of 4 graphs a page
    // asks for landscape.
    ProgramPrinter::System stiff;
    stiff.installed = [] { return QStringList(); };
    stiff.defaultPrinter = [] { return QString(); };
    stiff.canTurn = [](const QString&) { return false; };
    ProgramPrinter::setSystem(stiff);
    setting("PageLayout", "GraphsPerPage", "4"); // landscape
    frmPlotChild* w = open({"A1"});
    w->mnuPrintCurrent_Click();
    QCOMPARE(prompts->titles(), QStringList {"Print"});
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("The current default printer does not support Landscape mode.  Change the "
                       "default printer using Print Setup or select a Portrait page layout."));
    // The refusal comes before any file is asked for, so no file request is made and no temporary
    // file is created.
    QVERIFY(prompts->fileRequests.isEmpty());
    QVERIFY(tempFolderEmpty());
}

void tst_GraphPrinting::noPrinterMessages_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Each row picks one of three commands; the expected texts differ, and only Print Current
    // Graph ends with "!".
    QTest::newRow("Page Layout") << 0 << "Feature Unavailable"
                                 << "The page layouts are unavailable because there is no default "
                                    "printer selected.";
    QTest::newRow("Print") << 1 << "Printing Unavailable"
                           << "There is no default printer selected, Vigitrax cannot print.";
    QTest::newRow("Print Current Graph") << 2 << "Printing Unavailable"
                                         << "There is no default printer selected, Vigitrax cannot "
                                            "print!";
}

void tst_GraphPrinting::noPrinterMessages()
{
    QFETCH(int, command);
    QFETCH(QString, title);
    QFETCH(QString, text);
    ProgramPrinter::System none;
    none.installed = [] { return QStringList(); };
    none.defaultPrinter = [] { return QString(); };
    // With the PDF printer also withdrawn and nothing selected, none of the three commands has any
    // printer to use.
    none.pdfPrinter = false;
    ProgramPrinter::setSystem(none);
    ProgramPrinter::instance().select(QString());
    frmPlotChild* w = open({"A1"});
    if (command == 0)
        GraphPrintCommands::mnuPageLayout_Click(*w);
    else if (command == 1)
        w->mnuPrint_Click();
    else
        w->mnuPrintCurrent_Click();
    QCOMPARE(prompts->titles(), QStringList {title});
    QCOMPARE(prompts->shown[0].text, text);
    QCOMPARE(prompts->shown[0].icon, Prompt::Icon::Exclamation);
}

// What the driver gets has come through the job file.
void tst_GraphPrinting::jobRoundTrip()
{
    open({"A1", "B1", "C1"});
    PrintJobSettings seen;
    PlotsPrintSettings options;
    QByteArray selection;
    PrintPlots::SetJobObserver([&](const PrintJobSettings& job, const PlotsPrintSettings& o) {
        seen = job;
        options = o;
        QFile f(job.SELFileName);
        if (f.open(QIODevice::ReadOnly))
            selection = f.readAll();
    });
    PrintOptions printOptions;
    printOptions.load(0);
    // An unusual symbol size, so the value of 7 in the options can only have come through the job.
    printOptions.SymbolSize = 7;
    const struct {
        QString copies, pageCount, start;
        int expectedCount, expectedStart;
    } cases[] = {{"2", "7", "x", 4, 1}, {"3", "7", "4", 2, 4}, {"abc", "5", "2", 5, 2}};
    for (const auto& c : cases) {
        GraphPrintChoices choices;
        choices.Copies = c.copies;
        choices.PageCount = c.pageCount;
        choices.StartNumber = c.start;
        choices.PrintAll = false;
        choices.SelectedGroups = {"AE A", "AE B", "AE C"};
        prompts->chooseFile(pdf("job.pdf"));
        // A replace answer is queued only once an earlier case has written job.pdf, so the first
        // case has none.
        if (QFile::exists(pdf("job.pdf")))
            prompts->answer(Prompt::Yes); // replace the last case's document
        QVERIFY(PrintPlots::PrintPlots(
            1, 2, 0, "inter.plt", 0, 1, 2, 1, QString(), choices, printOptions));
        QCOMPARE(seen.PageCount, c.expectedCount);
        QCOMPARE(seen.StartNumber, c.expectedStart);
        QCOMPARE(seen.Orientation, 1);
        QVERIFY(seen.PageNumbers);
        QCOMPARE(seen.OriginalDataFile, work.file("inter.plt"));
        // The three chosen groups reach the job's selection file one to a line, each ending with
        // CRLF.
        QCOMPARE(selection, QByteArray("AE A\r\nAE B\r\nAE C\r\n"));
        QCOMPARE(options.Filter, 0);
        QCOMPARE(options.YScaling, 1);
        QCOMPARE(options.YOffset, 2);
        QCOMPARE(options.SymbolSize, 7);
        QCOMPARE(options.Across, 2);
    }
    // Default choices, unlike the cases above, produce a job with no selection file name.
    GraphPrintChoices all;
    prompts->chooseFile(pdf("job.pdf"));
    prompts->answer(Prompt::Yes); // replace the last case's document
    QVERIFY(PrintPlots::PrintPlots(0, 0, 0, "inter.plt", 0, 0, 1, 1, QString(), all, printOptions));
    QCOMPARE(seen.SELFileName, QString());
    QVERIFY(tempFolderEmpty());
}

// Every group's name shows whole in the dialog's list, however long: the list
// is as wide as its widest name, and the preview keeps clear of it.
void tst_GraphPrinting::groupNamesShowWhole()
{
    PrintOptions options;
    options.load(0);
    // One name has an accented letter and one is far longer than the others, so the list's width
    // must fit the longest name.
    const GraphIndex index = GraphFixture::indexOf(
        {"Érythème polymorphe 0018/D1/1", "Stevens-Johnson syndrome 0036/D1/1",
            "Guillain-Barre variant, a name longer than the list was drawn for/D2/0"});
    auto dialog
        = std::make_unique<frmPlotsPrint>(options, index, QStringLiteral("inter.plt"), host.get());
    dialog->show();
    // Choosing the second selection option shows the group list.
    QTest::mouseClick(dialog->optSelect[1], Qt::LeftButton);
    QListWidget* list = dialog->lstCon;
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 3);
    QApplication::processEvents(); // the list lays its items out
    // A maximum of 0 means there is nothing to scroll sideways, so every name fits whole in the
    // list's width.
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!dialog->fraPrintRange->geometry().intersects(dialog->fraPreview->geometry()));
    QVERIFY(dialog->rect().contains(dialog->fraPrintRange->geometry()));
    dialog->close();
}

void tst_GraphPrinting::printDialogControls()
{
    // A selection file under the older name, with the group in lower case; it must still select AE
    // B (item 1), and closing the dialog removes it.
    QVERIFY(TestEnvironment::writeFile(work.file("inter.sel"), "ae b\r\n"));
    setting("PageLayout", "GraphsPerPage", "4");
    frmPlotChild* w = open({"A1", "A1", "B1", "B0", "C1"});
    PrintOptions options;
    options.load(0);
    auto dialog
        = std::make_unique<frmPlotsPrint>(options, w->graphIndex(), w->graphFile(), host.get());
    dialog->show();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Review"));
    QCOMPARE(dialog->fraPrintRange->title(), QStringLiteral("Adverse Events"));
    // The group saved last time is selected again.
    QVERIFY(dialog->lstCon->item(1)->isSelected());
    QVERIFY(!dialog->lstCon->item(0)->isSelected());

    const int allHeight = dialog->height();
    dialog->optSelect[1]->click();
    QCOMPARE(dialog->height() - allHeight, 88); // 1320 twips at 15 a pixel
    QVERIFY(dialog->lstCon->isVisible());
    QCOMPARE(dialog->lblNumPages->text(), QStringLiteral("1")); // AE B: 2 graphs
    // Failures only is turned on; AE B still needs one page.
    dialog->chkFailuresOnly->click();
    QCOMPARE(dialog->lblNumPages->text(), QStringLiteral("1"));
    // With no group selected, the count drops to 0 and Print refuses with a message instead of
    // closing.
    QTest::mouseClick(dialog->cmdNone, Qt::LeftButton);
    QCOMPARE(dialog->lblNumPages->text(), QStringLiteral("0"));
    QTest::mouseClick(dialog->cmdPrint, Qt::LeftButton);
    QCOMPARE(prompts->titles(), QStringList {"Graph Printing"});
    QCOMPARE(prompts->shown[0].text, QStringLiteral("There is nothing selected to print."));
    QVERIFY(dialog->isVisible());
    QTest::mouseClick(dialog->cmdAll, Qt::LeftButton);
    QCOMPARE(dialog->lblNumPages->text(), QStringLiteral("1")); // 4 significant of 5
    // A second click turns failures only off again, so all 5 graphs count: 5 at 4 a page make 2
    // pages.
    dialog->chkFailuresOnly->click();
    QCOMPARE(dialog->lblNumPages->text(), QStringLiteral("2"));

    // Neither 0 nor a letter is kept as a copy count; once editing finishes, each falls back to 1.
    for (const char* typed : {"0", "x"}) {
        dialog->txtNumCopies->setText(QLatin1String(typed));
        emit dialog->txtNumCopies->editingFinished();
        QCOMPARE(dialog->txtNumCopies->text(), QStringLiteral("1"));
    }
    // Digits only, as in the tables' Print Review: the letter is never taken.
    dialog->txtNumCopies->clear();
    // Typed keys go through the box's input checking, so "u" is refused and only "1" stays.
    QTest::keyClicks(dialog->txtNumCopies, QStringLiteral("1u"));
    QCOMPARE(dialog->txtNumCopies->text(), QStringLiteral("1"));
    dialog->txtNumCopies->setText(QStringLiteral("3"));
    emit dialog->txtNumCopies->editingFinished();
    // The pages of all copies, as the tables' Print Review counts them.
    QCOMPARE(dialog->lblNumPages->text(), QStringLiteral("6"));

    // Only AE C is left selected before closing, so closing must write just that group to
    // inter.graphs.sel.
    dialog->lstCon->clearSelection();
    dialog->lstCon->item(2)->setSelected(true);
    QTest::mouseClick(dialog->cmdClose, Qt::LeftButton);
    dialog.reset();
    QCOMPARE(TestEnvironment::readFile(work.file("inter.graphs.sel")), QByteArray("AE C\r\n"));
    // The group came from the file of an earlier version, which it has left.
    QVERIFY(!QFile::exists(work.file("inter.sel")));
    // Closing also stores the Selections and Print choices under the PlotsPrint section.
    QCOMPARE(
        INISettings::ReadINIValue("PlotsPrint", "Selections", "", INISettings::TypeText).toString(),
        QStringLiteral("Selection"));
    QCOMPARE(INISettings::ReadINIValue("PlotsPrint", "Print", "", INISettings::TypeText).toString(),
        QStringLiteral("All"));
}

// Page Layout puts the chosen scaling, offset and the window's filter on every graph
// window; the dialog is answered by a timer the moment it shows.
void tst_GraphPrinting::pageLayoutBringsWindowsInLine()
{
    // Two windows on different graph files; only the first has failures only, so the second can
    // show that it took the filter from the first.
    frmPlotChild* first = open({"A1", "B0"});
    frmPlotChild* second = open({"A1", "B1"}, QStringLiteral("intra.plt"));
    first->setFailuresOnly(true);
    // The layout dialog blocks in its own event loop, so a zero-delay timer runs inside that loop.
    // It sets the scaling and offset on the visible frmLayout and presses OK.
    QTimer::singleShot(0, this, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("frmLayout") && top->isVisible()) {
                top->findChild<QRadioButton*>(QStringLiteral("optYScaling_1"))->setChecked(true);
                top->findChild<QRadioButton*>(QStringLiteral("optYOffset_2"))->setChecked(true);
                top->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            }
        }
    });
    // Page Layout is opened from the first window, and the changes it makes must reach the second
    // window too.
    GraphPrintCommands::mnuPageLayout_Click(*first);
    QCOMPARE(first->LogYAxis(), 1);
    QCOMPARE(second->LogYAxis(), 1);
    QCOMPARE(first->OffYAxis(), 2);
    QCOMPARE(second->OffYAxis(), 2);
    QVERIFY(second->failuresOnly());
}

QTEST_MAIN(tst_GraphPrinting)
#include "tst_GraphPrinting.moc"
