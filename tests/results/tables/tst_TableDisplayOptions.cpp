// tst_TableDisplayOptions: the table windows' display options in the store.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "results/tables/TableDisplayOptions.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The section that holds every table option. The tests write raw keys into it to feed Read, and
// read them back to check what the setters wrote.
const QString Section = QStringLiteral("Tables");

QString Stored(const QString& key)
{
    return INISettings::ReadINIValue(Section, key, QStringLiteral("<none>"), INISettings::TypeText)
        .toString();
}

} // namespace

class tst_TableDisplayOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsStoredValues_data();
    void readsStoredValues();
    void togglesSaveAtOnce();
    void fontChangesOnlyWhenDifferent();
    void footerColour_data();
    void footerColour();
};

void tst_TableDisplayOptions::initTestCase()
{
    // QTest runs initTestCase once, before the first test function.
    TestEnvironment::init();
}

// Each row stores at most one key, or none when the key is empty, and lists all five values Read
// should then give. Keys the row does not set read as defaults: footers shown, colours on, first
// column free, Arial, 8.25.
void tst_TableDisplayOptions::readsStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // "<none>": not stored
    QTest::addColumn<bool>("footers");
    QTest::addColumn<bool>("colours");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QString>("font");
    QTest::addColumn<double>("size");

    QTest::newRow("nothing stored: defaults")
        << ""
        << "<none>" << true << true << false << "Arial" << 8.25;
    // Lower-case "show" still reads as shown, so the word is matched ignoring case. The next row
    // shows that "yes" is not that word and reads as hidden.
    QTest::newRow("Footers show, other case") << "Footers"
                                              << "show" << true << true << false << "Arial" << 8.25;
    QTest::newRow("Footers yes reads hidden") << "Footers"
                                              << "yes" << false << true << false << "Arial" << 8.25;
    QTest::newRow("DisplayColors Black") << "DisplayColors"
                                         << "Black" << true << false << false << "Arial" << 8.25;
    QTest::newRow("DisplayColors COLOR") << "DisplayColors"
                                         << "COLOR" << true << true << false << "Arial" << 8.25;
    QTest::newRow("LockColumn locked") << "LockColumn"
                                       << "locked" << true << true << true << "Arial" << 8.25;
    QTest::newRow("LockColumn Free") << "LockColumn"
                                     << "Free" << true << true << false << "Arial" << 8.25;
    QTest::newRow("Font kept as named")
        << "Font"
        << "MS Sans Serif" << true << true << false << "MS Sans Serif" << 8.25;
    // A number is taken as it stands, and a non-number falls back to 8.25. Values outside 4 to 24
    // are held to the nearer bound: 72 reads as 24 and 1 reads as 4.
    QTest::newRow("FontSize 12") << "FontSize"
                                 << "12" << true << true << false << "Arial" << 12.0;
    QTest::newRow("FontSize not a number") << "FontSize"
                                           << "big" << true << true << false << "Arial" << 8.25;
    QTest::newRow("FontSize held to 24") << "FontSize"
                                         << "72" << true << true << false << "Arial" << 24.0;
    QTest::newRow("FontSize held to 4") << "FontSize"
                                        << "1" << true << true << false << "Arial" << 4.0;
}

void tst_TableDisplayOptions::readsStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, footers);
    QFETCH(bool, colours);
    QFETCH(bool, lock);
    QFETCH(QString, font);
    QFETCH(double, size);

    // Blanks all five keys first, so nothing from an earlier row leaks into this one.
    for (const char* k : {"Footers", "DisplayColors", "LockColumn", "Font", "FontSize"})
        INISettings::SaveINISetting(Section, QString::fromLatin1(k), QString());
    // An empty stored text stands for "not stored": the store gives defaults.
    if (!key.isEmpty())
        INISettings::SaveINISetting(Section, key, value);
    // instance() gives one shared object, so Read must run again to pick up what this row stored.
    TableDisplayOptions& options = TableDisplayOptions::instance();
    options.Read();
    QCOMPARE(options.ShowTableFooters(), footers);
    QCOMPARE(options.ShowTableColours(), colours);
    QCOMPARE(options.LockFirstColumn(), lock);
    QCOMPARE(options.TableFontName(), font);
    QCOMPARE(options.TableFontSize(), size);
}

// Each setter writes its key at once, with no separate save step. QTest runs functions in
// declaration order, so the last data row of readsStoredValues leaves the defaults. Every one of
// the six calls therefore changes its value.
void tst_TableDisplayOptions::togglesSaveAtOnce()
{
    TableDisplayOptions& options = TableDisplayOptions::instance();
    QSignalSpy footers(&options, &TableDisplayOptions::footersChanged);
    QSignalSpy colours(&options, &TableDisplayOptions::coloursChanged);
    QSignalSpy lock(&options, &TableDisplayOptions::lockChanged);
    options.setShowTableFooters(false);
    options.setShowTableColours(false);
    options.setLockFirstColumn(true);
    QCOMPARE(Stored("Footers"), "Hide");
    QCOMPARE(Stored("DisplayColors"), "Black");
    QCOMPARE(Stored("LockColumn"), "Locked");
    options.setShowTableFooters(true);
    options.setShowTableColours(true);
    options.setLockFirstColumn(false);
    QCOMPARE(Stored("Footers"), "Show");
    QCOMPARE(Stored("DisplayColors"), "Color");
    QCOMPARE(Stored("LockColumn"), "Free");
    // Each option changed twice, so each spy counts two signals.
    QCOMPARE(footers.size(), 2);
    QCOMPARE(colours.size(), 2);
    QCOMPARE(lock.size(), 2);
}

// setTableFont returns whether it changed the font. Here it writes the name and the size ("10") as
// text.
void tst_TableDisplayOptions::fontChangesOnlyWhenDifferent()
{
    TableDisplayOptions& options = TableDisplayOptions::instance();
    QVERIFY(options.setTableFont(QStringLiteral("Courier New"), 10));
    QCOMPARE(Stored("Font"), "Courier New");
    QCOMPARE(Stored("FontSize"), "10");
    QSignalSpy font(&options, &TableDisplayOptions::fontChanged);

    // The same font again, in other letters: nothing written, nothing announced.
    INISettings::SaveINISetting(Section, QStringLiteral("Font"), QStringLiteral("<marker>"));
    // The name is compared ignoring case, and the size is unchanged, so the call returns false and
    // leaves the marker.
    QVERIFY(!options.setTableFont(QStringLiteral("COURIER NEW"), 10));
    QCOMPARE(Stored("Font"), "<marker>");
    QCOMPARE(font.size(), 0);

    // A blank name keeps the font; a size of 8.3 is written as stored sizes
    // read back ("8.3") and compares equal when read again.
    QVERIFY(options.setTableFont(QStringLiteral("  "), 8.3));
    // The blank name keeps Courier New, which is written back over the marker.
    QCOMPARE(Stored("Font"), "Courier New");
    QCOMPARE(Stored("FontSize"), "8.3");
    options.ReReadFont();
    // One fontChanged in all, across the size change and the re-read of the same size.
    QCOMPARE(font.size(), 1);

    // The page-layout dialog writes the keys; re-reading announces the change.
    INISettings::SaveINISetting(Section, QStringLiteral("FontSize"), QStringLiteral("14"));
    options.ReReadFont();
    QCOMPARE(options.TableFontSize(), 14.0);
    QCOMPARE(font.size(), 2);
}

// Bits 1 to 5 of the flag choose a colour, and bit 0 (value 1) alone gives black. When several
// colour bits are set, the highest wins: 6 gives purple, and 255 gives green from bit 5. 64 (bit
// 6) has no colour and gives black.
void tst_TableDisplayOptions::footerColour_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0") << 0 << QColor(0, 0, 0);
    QTest::newRow("band bit alone") << 1 << QColor(0, 0, 0);
    QTest::newRow("2 red") << 2 << QColor(255, 0, 0);
    QTest::newRow("3: band and red") << 3 << QColor(255, 0, 0);
    QTest::newRow("4 purple") << 4 << QColor(128, 0, 128);
    QTest::newRow("6: 4 wins over 2") << 6 << QColor(128, 0, 128);
    QTest::newRow("8 blue") << 8 << QColor(0, 0, 255);
    QTest::newRow("16 magenta") << 16 << QColor(255, 0, 255);
    QTest::newRow("32 green") << 32 << QColor(0, 128, 0);
    QTest::newRow("64: no colour bit") << 64 << QColor(0, 0, 0);
    QTest::newRow("255: highest colour bit 5") << 255 << QColor(0, 128, 0);
}

void tst_TableDisplayOptions::footerColour()
{
    QFETCH(int, flag);
    QFETCH(QColor, colour);
    // FooterColour is static and needs no instance.
    QCOMPARE(TableDisplayOptions::FooterColour(flag), colour);
}

// Builds a main() with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(tst_TableDisplayOptions)
#include "tst_TableDisplayOptions.moc"
