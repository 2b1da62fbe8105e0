// Tests of the printer services: Print Setup through the prompt service and
// the remembered printer, orientation, the printer font and the font lists.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "platform/DrawingSurface.h"
#include "platform/ProgramPrinter.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/ScriptedPrompts.h"
#include "printing/Print.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Each slot starts from init(), with its own settings file and a fake system of two printers.
class tst_Print : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();
    void printSetupChoosesAndRemembers();
    void printSetupCancelChangesNothing();
    void noPrinterAtAll();
    void orientation();
    void printerFont_data();
    void printerFont();
    void fillFontList_data();
    void fillFontList();
    void copyFontList_data();
    void copyFontList();

private:
    // Holds the settings file; a new one for each test keeps remembered printers and copies from
    // reaching the next test.
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_Print::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // The program's INI settings go into the test directory, so nothing remembered in one test
    // reaches the next.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->filePath("settings"));
    ProgramPrinter::System system;
    // The fake system offers Laser and Ink, with Laser as the default.
    system.installed = [] { return QStringList {"Laser", "Ink"}; };
    system.defaultPrinter = [] { return QStringLiteral("Laser"); };
    ProgramPrinter::setSystem(system);
}

void tst_Print::cleanup()
{
    // Drops any device a test set and the fake system, so later tests see neither.
    Print::SetPrinter(nullptr);
    ProgramPrinter::setSystem({});
}

void tst_Print::printSetupChoosesAndRemembers()
{
    // Prompts go to this script; a printer dialog with no answer scripted is cancelled.
    ScriptedPrompts prompts;
    Print::SelectDefaultPrinter();
    QCOMPARE(Print::GetDefaultPrinterName(), QStringLiteral("Laser"));
    // The scripted answer accepts Ink with orientation 2, paper A4 and three copies, as the checks
    // below read back.
    prompts.choosePrinter({true, QStringLiteral("Ink"), 2, QStringLiteral("A4"), 3});
    Print::ShowPrinterDialog(HelpTopic::None);
    QCOMPARE(prompts.printerRequests.size(), 1);
    // The test pins the help context sent for HelpTopic::None; the request also carries the
    // current printer and the copies.
    QCOMPARE(prompts.printerRequests[0].helpContext, 21700);
    QCOMPARE(prompts.printerRequests[0].printerName, QStringLiteral("Laser"));
    QCOMPARE(prompts.printerRequests[0].copies, 1);
    QCOMPARE(Print::GetDefaultPrinterName(), QStringLiteral("Ink"));
    QCOMPARE(Print::Printer().orientation(), 2);
    // The copies are kept in the fixed form, and the dialog opens with them again.
    QCOMPARE(Print::Copies(), 3);
    // The copies are saved as text under Printer, Copies.
    QCOMPARE(INISettings::ReadINIValue(QStringLiteral("Printer"), QStringLiteral("Copies"),
                 QString(), INISettings::TypeText)
                 .toString(),
        QStringLiteral("3"));
    // No answer is left for this dialog, so it is cancelled, and the copies stay 3.
    Print::ShowPrinterDialog(HelpTopic::None); // Cancel
    QCOMPARE(prompts.printerRequests.last().copies, 3);
    QCOMPARE(Print::Copies(), 3);

    // Another choice elsewhere; the remembered one comes back.
    ProgramPrinter::instance().select(QStringLiteral("Laser"));
    ProgramPrinter::instance().setOrientation(1);
    Print::SelectDefaultPrinter();
    QCOMPARE(Print::GetDefaultPrinterName(), QStringLiteral("Ink"));
    QCOMPARE(ProgramPrinter::instance().paperKey(), QStringLiteral("A4"));
    QCOMPARE(Print::Printer().orientation(), 2);

    // The PDF printer is remembered as such; a dialog's own set-up has its topic.
    prompts.choosePrinter({true, QString(), 1, QString()});
    QVERIFY(Print::ShowPrinterSetup(HelpTopic::GraphPrintSetup));
    // GraphPrintSetup sends a help context of its own.
    QCOMPARE(prompts.printerRequests.last().helpContext, 2700);
    ProgramPrinter::instance().select(QStringLiteral("Laser"));
    Print::SelectDefaultPrinter();
    QCOMPARE(Print::GetDefaultPrinterName(), QStringLiteral("PDF file"));

    // A remembered printer that has gone gives the default.
    prompts.choosePrinter({true, QStringLiteral("Ink"), 1, QString()});
    Print::ShowPrinterDialog(HelpTopic::None);
    ProgramPrinter::System none;
    none.installed = [] { return QStringList(); };
    none.defaultPrinter = [] { return QString(); };
    ProgramPrinter::setSystem(none);
    Print::SelectDefaultPrinter();
    QCOMPARE(Print::GetDefaultPrinterName(), QStringLiteral("PDF file"));
    QVERIFY(prompts.shown.isEmpty());
}

void tst_Print::printSetupCancelChangesNothing()
{
    ScriptedPrompts prompts; // no choice: Cancel
    Print::SelectDefaultPrinter();
    ProgramPrinter::instance().setOrientation(1);
    // Cancelling returns false after one dialog and leaves the printer and its orientation as they
    // were.
    QVERIFY(!Print::ShowPrinterSetup(HelpTopic::TablePrintSetup));
    QCOMPARE(prompts.printerRequests.size(), 1);
    QCOMPARE(Print::GetDefaultPrinterName(), QStringLiteral("Laser"));
    QCOMPARE(Print::Printer().orientation(), 1);
}

void tst_Print::noPrinterAtAll()
{
    ProgramPrinter::System none;
    none.installed = [] { return QStringList(); };
    none.defaultPrinter = [] { return QString(); };
    // With no installed printer and no PDF printer, the dialog is never requested and one message
    // is shown instead.
    none.pdfPrinter = false;
    ProgramPrinter::setSystem(none);
    ScriptedPrompts prompts;
    Print::ShowPrinterDialog(HelpTopic::None);
    QCOMPARE(prompts.printerRequests.size(), 0);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(
        prompts.shown[0].text, QStringLiteral("There are no printers attached to your system."));
    // With nothing to select, the printer name is empty.
    ProgramPrinter::instance().select(QString());
    QCOMPARE(Print::GetDefaultPrinterName(), QString());
}

void tst_Print::orientation()
{
    RecordingPrintDevice device;
    Print::SetPrinter(&device);
    // A fresh recording device passes CheckPrinterState and reads orientation 1.
    QVERIFY(Print::CheckPrinterState());
    QCOMPARE(device.orientation(), 1);
    // Passing 1 turns the device to orientation 2; a second call with 1 returns false and leaves
    // it there.
    QVERIFY(Print::SetPrinterOrientation(1));
    QCOMPARE(device.orientation(), 2);
    QVERIFY(!Print::SetPrinterOrientation(1));
    QVERIFY(Print::CheckPrinterState());
    QCOMPARE(device.orientation(), 2); // already landscape: left so
    QVERIFY(Print::SetPrinterOrientation(0));
    // With the device's landscape flag cleared, CheckPrinterState returns false and puts the
    // device back at orientation 1.
    device.landscape = false;
    QVERIFY(!Print::CheckPrinterState());
    QCOMPARE(device.orientation(), 1);
}

void tst_Print::printerFont_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("font");
    // A name is set only when the printer offers it in that exact case; otherwise the surface
    // keeps the Times set before. Blanks around an offered name still match, and the name is set
    // with its blanks.
    QTest::newRow("offered") << "Courier New"
                             << "Courier New";
    QTest::newRow("blanks around: the name as given") << " Courier New "
                                                      << " Courier New ";
    QTest::newRow("other case: not offered") << "arial"
                                             << "Times";
    QTest::newRow("unknown") << "Helvetica"
                             << "Times";
}

void tst_Print::printerFont()
{
    QFETCH(QString, asked);
    QFETCH(QString, font);
    RecordingPrintDevice device;
    Print::SetPrinter(&device);
    device.surface().setFontName(QStringLiteral("Times"));
    Print::SetPrinterFont(asked);
    QCOMPARE(device.surface().fontName(), font);
}

void tst_Print::fillFontList_data()
{
    QTest::addColumn<QStringList>("printerFonts");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("screenSafe");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    const QStringList fonts {"Courier New", "Arial", "Times"};
    // The name is looked up ignoring case; if it is absent, Arial is selected, and failing that
    // entry 0; a printer with no fonts lists the name alone, and a screen-safe list drops later
    // repeats of a name.
    QTest::newRow("found ignoring case") << fonts << "times" << false << fonts << 2;
    QTest::newRow("missing: Arial") << fonts << "Gone" << false << fonts << 1;
    QTest::newRow("arial by case") << fonts << "ARIAL" << false << fonts << 1;
    QTest::newRow("no Arial: entry 0")
        << QStringList {"B", "C"} << "Gone" << false << QStringList {"B", "C"} << 0;
    QTest::newRow("no fonts: the name alone")
        << QStringList() << "Gone" << false << QStringList {"Gone"} << 0;
    QTest::newRow("screen safe lists a name once")
        << QStringList {"A", "B", "A"} << "B" << true << QStringList {"A", "B"} << 1;
}

void tst_Print::fillFontList()
{
    QFETCH(QStringList, printerFonts);
    QFETCH(QString, name);
    QFETCH(bool, screenSafe);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    RecordingPrintDevice device;
    device.fonts = printerFonts;
    Print::SetPrinter(&device);
    const Print::FontList list = Print::FillPrinterFontList(name, screenSafe);
    QCOMPARE(list.entries, entries);
    QCOMPARE(list.selected, selected);
}

void tst_Print::copyFontList_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("selected");
    // Entries are copied unchanged; the selection is the name ignoring case, else Arial ignoring
    // case, else entry 0, and -1 only for an empty source.
    QTest::newRow("found") << QStringList {"A", "Arial", "C"} << "c" << 2;
    QTest::newRow("Arial") << QStringList {"A", "arial", "C"} << "x" << 1;
    QTest::newRow("entry 0") << QStringList {"A", "C"} << "x" << 0;
    QTest::newRow("empty source: nothing") << QStringList() << "x" << -1;
}

void tst_Print::copyFontList()
{
    QFETCH(QStringList, source);
    QFETCH(QString, name);
    QFETCH(int, selected);
    const Print::FontList list = Print::CopyFontList(source, name);
    QCOMPARE(list.entries, source);
    QCOMPARE(list.selected, selected);
}

QTEST_MAIN(tst_Print)
#include "tst_Print.moc"
