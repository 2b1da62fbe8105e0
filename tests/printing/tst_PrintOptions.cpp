// Tests of the print options between the settings store and their value.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "platform/RecordingPrintDevice.h"
#include "printing/PrintOptions.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Each slot starts from an empty settings file and a printer offering Courier New, Arial and
// Times.
class tst_PrintOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();
    void emptyStore();
    void storedValues_data();
    void storedValues();
    void saveWritesGraphsTablesMargins();
    void drugMajorKeepsVerticalChoice();
    void commaLocale();
    void printFontsLeaveTheScreensAlone();
    void facesTheMachineLacksSelectTheirTwins_data();
    void facesTheMachineLacksSelectTheirTwins();
    void boxTexts_data();
    void boxTexts();

private:
    static QString stored(const char* section, const char* key)
    {
        return INISettings::ReadINIValue(QLatin1String(section), QLatin1String(key),
            QStringLiteral("<none>"), INISettings::TypeWholeText)
            .toString();
    }
    static void store(const char* section, const char* key, const char* value)
    {
        INISettings::SaveINISetting(
            QLatin1String(section), QLatin1String(key), QLatin1String(value));
    }

    std::unique_ptr<QTemporaryDir> dir;
    // Installed as Print's printer in init(), so font lists and fallbacks come from its fonts.
    RecordingPrintDevice printer;
};

void tst_PrintOptions::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // Settings go to an INI file in this test's directory, so every test starts from an empty
    // store.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->filePath("settings"));
    printer.fonts = {"Courier New", "Arial", "Times"};
    Print::SetPrinter(&printer);
}

void tst_PrintOptions::cleanup()
{
    Print::SetPrinter(nullptr);
    // commaLocale changes the default locale; restoring C keeps number text as written in the
    // other tests.
    QLocale::setDefault(QLocale::c());
}

void tst_PrintOptions::emptyStore()
{
    PrintOptions o;
    // Nothing is stored, so every field below shows its default.
    o.load(0);
    QVERIFY(!o.IncludeTitles && !o.FixHoriz && !o.FixVert && !o.IsolateCon && !o.PlotSafe);
    QVERIFY(o.FixVertEnabled);
    QCOMPARE(o.YScaling, 0);
    QCOMPARE(o.YOffset, 0);
    // Arial is the default because the printer offers it.
    QCOMPARE(o.plotFont(), QStringLiteral("Arial"));
    QVERIFY(!o.PlotInColor);
    QCOMPARE(o.SymbolSize, 5);
    QCOMPARE(o.LineThick, 1);
    QCOMPARE(o.tableFont(), QStringLiteral("Arial"));
    // The font size is kept as text.
    QCOMPARE(o.FontSize, QStringLiteral("8.25"));
    QCOMPARE(o.TableOrient, 0);
    QVERIFY(!o.LockColumn);
    QCOMPARE(o.Footnotes, 0);
    QCOMPARE(o.PageSequence, 1);
    QCOMPARE(o.PowerOrient, 1);
    QCOMPARE(o.PowerLineThick, 2);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(o.PortMargin[i], QStringLiteral("1"));
        QCOMPARE(o.LandMargin[i], QStringLiteral("1"));
    }
    // Arial missing: the first printer font.
    printer.fonts = {"Courier New", "Times"};
    o.load(0);
    QCOMPARE(o.plotFont(), QStringLiteral("Courier New"));
}

void tst_PrintOptions::storedValues_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("loaded");
    // Stored values are limited and matched on load: the symbol size runs 1 to 9 (0 becomes 1, 12
    // becomes 9), and YScaling needs the exact case "Logarithmic", while ShowTitles, Footnotes,
    // PageSequence and Orientation match in any case.
    QTest::newRow("symbol size 0 shows 1") << "PlotsPrint"
                                           << "SymbolSize"
                                           << "0"
                                           << "SymbolSize=1";
    QTest::newRow("symbol size 12 shows 9") << "PlotsPrint"
                                            << "SymbolSize"
                                            << "12"
                                            << "SymbolSize=9";
    QTest::newRow("YScaling exact case only") << "Plots"
                                              << "YScaling"
                                              << "logarithmic"
                                              << "YScaling=0";
    QTest::newRow("YScaling Logarithmic") << "Plots"
                                          << "YScaling"
                                          << "Logarithmic"
                                          << "YScaling=1";
    QTest::newRow("YOffset Auto") << "Plots"
                                  << "YOffset"
                                  << "Auto"
                                  << "YOffset=2";
    QTest::newRow("ShowTitles TRUE") << "PlotsPrint"
                                     << "ShowTitles"
                                     << "TRUE"
                                     << "IncludeTitles=1";
    // Each margin is limited to 0.5 to 3 inches: 0.2 becomes 0.5 and 4 becomes 3, and values in
    // range stay.
    QTest::newRow("margins limited") << "Margins"
                                     << "Portrait"
                                     << "0.2,4,1,0.75"
                                     << "PortMargin=0.5,3,1,0.75";
    QTest::newRow("footnotes Table") << "TablePrint"
                                     << "Footnotes"
                                     << "table"
                                     << "Footnotes=1";
    QTest::newRow("side by side") << "TablePrint"
                                  << "PageSequence"
                                  << "SIDEBYSIDE"
                                  << "PageSequence=0";
    QTest::newRow("table landscape") << "TablePrint"
                                     << "Orientation"
                                     << "landscape"
                                     << "TableOrient=1";
    // The name is matched to the printer's "Times" ignoring case and shown as the printer spells
    // it.
    QTest::newRow("font stored in other case") << "PlotsPrint"
                                               << "Font"
                                               << "times"
                                               << "plotFont=Times";
}

void tst_PrintOptions::storedValues()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, loaded);
    INISettings::SaveINISetting(section, key, value);
    PrintOptions o;
    o.load(0);
    // Maps field names to their loaded text, so each row picks the field to compare by the name
    // before '='.
    const QMap<QString, QString> shown {
        {"SymbolSize", QString::number(o.SymbolSize)},
        {"YScaling", QString::number(o.YScaling)},
        {"YOffset", QString::number(o.YOffset)},
        {"IncludeTitles", QString::number(o.IncludeTitles)},
        {"PortMargin",
            QStringList {o.PortMargin[0], o.PortMargin[1], o.PortMargin[2], o.PortMargin[3]}.join(
                ',')},
        {"Footnotes", QString::number(o.Footnotes)},
        {"PageSequence", QString::number(o.PageSequence)},
        {"TableOrient", QString::number(o.TableOrient)},
        {"plotFont", o.plotFont()},
    };
    // For "SymbolSize=1" the name is "SymbolSize", and the comparison is with "SymbolSize=" plus
    // the loaded value.
    const QString name = loaded.section('=', 0, 0);
    QCOMPARE(name + '=' + shown.value(name), loaded);
}

void tst_PrintOptions::saveWritesGraphsTablesMargins()
{
    // Stored out of range, the margins are limited on load and saved limited: 0.2,4 becomes 0.5,3.
    store("Margins", "Portrait", "0.2,4,1,1");
    store("WorksheetPrint", "Orientation", "Portrait");
    PrintOptions o;
    o.load(0);
    o.IncludeTitles = true;
    o.FixHoriz = true;
    o.YScaling = 2;
    o.YOffset = 1;
    o.SymbolSize = 7;
    o.FontSize = QStringLiteral("10");
    o.TableOrient = 1;
    o.PageSequence = 0;
    o.WorkOrient = 1;      // never saved
    o.PowerInColor = true; // never saved
    o.save();
    // Values are written as words: true as "True", FixHoriz as "Fixed", the false FixVert as
    // "Variable", YScaling 2 as "Auto" and YOffset 1 as "Floating"; keys left at their defaults
    // are written too, such as the Arial font, Footnotes "Page" and landscape margins 1,1,1,1.
    QCOMPARE(stored("PlotsPrint", "ShowTitles"), QStringLiteral("True"));
    QCOMPARE(stored("PlotsPrint", "HorizScaling"), QStringLiteral("Fixed"));
    QCOMPARE(stored("PlotsPrint", "VertScaling"), QStringLiteral("Variable"));
    QCOMPARE(stored("Plots", "YScaling"), QStringLiteral("Auto"));
    QCOMPARE(stored("Plots", "YOffset"), QStringLiteral("Floating"));
    QCOMPARE(stored("PlotsPrint", "SymbolSize"), QStringLiteral("7"));
    QCOMPARE(stored("PlotsPrint", "Font"), QStringLiteral("Arial"));
    QCOMPARE(stored("TablePrint", "FontSize"), QStringLiteral("10"));
    QCOMPARE(stored("TablePrint", "Orientation"), QStringLiteral("Landscape"));
    QCOMPARE(stored("TablePrint", "PageSequence"), QStringLiteral("SideBySide"));
    QCOMPARE(stored("TablePrint", "Footnotes"), QStringLiteral("Page"));
    QCOMPARE(stored("Margins", "Portrait"), QStringLiteral("0.5,3,1,1"));
    QCOMPARE(stored("Margins", "Landscape"), QStringLiteral("1,1,1,1"));
    // The worksheet orientation keeps its stored value, and PowerPrint Color and LocationLegend
    // are not written at all.
    QCOMPARE(stored("WorksheetPrint", "Orientation"), QStringLiteral("Portrait"));
    QCOMPARE(stored("PowerPrint", "Color"), QStringLiteral("<none>"));
    QCOMPARE(stored("PlotsPrint", "LocationLegend"), QStringLiteral("<none>"));
}

void tst_PrintOptions::drugMajorKeepsVerticalChoice()
{
    store("PlotsPrint", "VertScaling", "Fixed");
    PrintOptions o;
    // load(1) clears and disables FixVert even though Fixed is stored.
    o.load(1);
    QVERIFY(!o.FixVert);
    QVERIFY(!o.FixVertEnabled);
    o.save();
    // Saving after load(1) leaves the stored Fixed alone, so load(0) gets it back.
    QCOMPARE(stored("PlotsPrint", "VertScaling"), QStringLiteral("Fixed"));
    o.load(0);
    QVERIFY(o.FixVert);
    QVERIFY(o.FixVertEnabled);
}

// The table windows' font (Tables Font, FontSize) is only where printing
// starts from: a font chosen for printing is kept for printing.
void tst_PrintOptions::printFontsLeaveTheScreensAlone()
{
    store("Tables", "Font", "Courier New");
    store("Tables", "FontSize", "11");
    PrintOptions o;
    o.load(0);
    QCOMPARE(o.tableFont(), QStringLiteral("Courier New"));
    QCOMPARE(o.FontSize, QStringLiteral("11"));
    // Times is chosen by its index in the table font list.
    o.TableFonts.selected = int(o.TableFonts.entries.indexOf(QStringLiteral("Times")));
    o.FontSize = QStringLiteral("9");
    o.save();
    // Saving writes the TablePrint keys and leaves the Tables keys as they were.
    QCOMPARE(stored("Tables", "Font"), QStringLiteral("Courier New"));
    QCOMPARE(stored("Tables", "FontSize"), QStringLiteral("11"));
    QCOMPARE(stored("TablePrint", "Font"), QStringLiteral("Times"));
    QCOMPARE(stored("TablePrint", "FontSize"), QStringLiteral("9"));
    PrintOptions again;
    again.load(0);
    // Once TablePrint holds a font and a size, they are loaded instead of the Tables ones.
    QCOMPARE(again.tableFont(), QStringLiteral("Times"));
    QCOMPARE(again.FontSize, QStringLiteral("9"));
}

// A printer without Arial lists the family Arial is drawn in; the stored
// "Arial" selects it rather than the list's first font.
void tst_PrintOptions::facesTheMachineLacksSelectTheirTwins_data()
{
    QTest::addColumn<QString>("storedFont");
    QTest::addColumn<QString>("selected");
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans";
    QTest::newRow("arial in other case") << "arial"
                                         << "Liberation Sans";
    QTest::newRow("Courier New") << "Courier New"
                                 << "Liberation Mono";
    QTest::newRow("Times New Roman") << "Times New Roman"
                                     << "Liberation Serif";
    QTest::newRow("a face the printer has") << "DejaVu Sans"
                                            << "DejaVu Sans";
}

void tst_PrintOptions::facesTheMachineLacksSelectTheirTwins()
{
    QFETCH(QString, storedFont);
    QFETCH(QString, selected);
    // The printer offers the Liberation families and DejaVu Sans, but none of Arial, Courier New
    // or Times New Roman.
    printer.fonts
        = {"C059", "DejaVu Sans", "Liberation Mono", "Liberation Sans", "Liberation Serif"};
    // The same stored name serves the plot font and the table font, and both must select the same
    // face.
    INISettings::SaveINISetting(QStringLiteral("PlotsPrint"), QStringLiteral("Font"), storedFont);
    INISettings::SaveINISetting(QStringLiteral("Tables"), QStringLiteral("Font"), storedFont);
    PrintOptions o;
    o.load(0);
    QCOMPARE(o.plotFont(), selected);
    QCOMPARE(o.tableFont(), selected);
}

void tst_PrintOptions::commaLocale()
{
    // German writes numbers with a decimal comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    store("Margins", "Landscape", "0.75,1.5,1,1");
    PrintOptions o;
    o.load(0);
    o.PortMargin[0] = QStringLiteral("0,75"); // typed in the user's locale
    o.FontSize = QStringLiteral("9,5");
    o.save();
    // On save the comma text is stored with points, "0,75" as 0.75 and "9,5" as 9.5, and the
    // landscape margins stored before are written back unchanged.
    QCOMPARE(stored("Margins", "Portrait"), QStringLiteral("0.75,1,1,1"));
    QCOMPARE(stored("Margins", "Landscape"), QStringLiteral("0.75,1.5,1,1"));
    QCOMPARE(stored("TablePrint", "FontSize"), QStringLiteral("9.5"));
    // The margins can also be read back as numbers.
    QCOMPARE(o.portraitMargins().left, 0.75);
    QCOMPARE(o.landscapeMargins().right, 1.5);
    // Loaded again, the boxes show the numbers as the user types them.
    PrintOptions again;
    again.load(0);
    QCOMPARE(again.LandMargin[0], QStringLiteral("0,75"));
    QCOMPARE(again.LandMargin[1], QStringLiteral("1,5"));
    QCOMPARE(again.PortMargin[0], QStringLiteral("0,75"));
    QCOMPARE(again.FontSize, QStringLiteral("9,5"));
    // A point is no decimal separator here: "0.75" is no number, and the box says so
    // rather than taking another value.
    QVERIFY(!PrintOptionsText::marginRefusal(QStringLiteral("0.75")).isEmpty());
    // "0,2" is a number here but below the 0.5 minimum, while "0,75" is taken.
    QVERIFY(!PrintOptionsText::marginRefusal(QStringLiteral("0,2")).isEmpty());
    QVERIFY(PrintOptionsText::marginRefusal(QStringLiteral("0,75")).isEmpty());
    QVERIFY(!PrintOptionsText::fontSizeRefusal(QStringLiteral("groß")).isEmpty());
}

void tst_PrintOptions::boxTexts_data()
{
    QTest::addColumn<bool>("margin");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    // Margins take 0.5 to 3 inches, so 0.2 and 3.01 are refused and 0.5 and 3 taken, and ".75"
    // counts as a number; font sizes take 4 to 24 points.
    QTest::newRow("margin abc") << true << "abc" << false;
    QTest::newRow("margin 0.2") << true << "0.2" << false;
    QTest::newRow("margin 3.01") << true << "3.01" << false;
    QTest::newRow("margin 0.5 stays") << true << "0.5" << true;
    QTest::newRow("margin 3 stays") << true << "3" << true;
    QTest::newRow("margin .75 stays") << true << ".75" << true;
    QTest::newRow("size 2") << false << "2" << false;
    QTest::newRow("size 30") << false << "30" << false;
    QTest::newRow("size 24 stays") << false << "24" << true;
    QTest::newRow("size not a number") << false << "big" << false;
}

void tst_PrintOptions::boxTexts()
{
    QFETCH(bool, margin);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    // The C locale is passed explicitly, so the point is the decimal separator whatever the
    // default locale is.
    const QString refusal = margin ? PrintOptionsText::marginRefusal(typed, QLocale::c())
                                   : PrintOptionsText::fontSizeRefusal(typed, QLocale::c());
    QCOMPARE(refusal.isEmpty(), taken);
    // An accepted value gives an empty refusal and leaves nothing more to check.
    if (taken)
        return;
    // What was found and what the box takes.
    QCOMPARE(refusal,
        QStringLiteral("%1 does not take \"%2\".\r\n\r\nIt takes a number of %3, written as "
                       "this desktop writes numbers (for example %4).\r\n\r\nThe previous value "
                       "will be restored.")
            .arg(margin ? "A margin" : "The font size", typed,
                margin ? "inches from 0.5 to 3" : "points from 4 to 24", margin ? "1.5" : "8.25"));
}

QTEST_MAIN(tst_PrintOptions)
#include "tst_PrintOptions.moc"
