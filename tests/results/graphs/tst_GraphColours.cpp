// Tests of the graph colour table: defaults, reading with companions, saving.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "results/graphs/GraphColours.h"

#include <QTemporaryDir>
#include <QTest>

using Table = QList<qint32>;

class tst_GraphColours : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once, before the first test function.
    void initTestCase() { TestEnvironment::init(); }
    void read_data();
    void read();
    void saveWritesListOrderAndConcreteCompanions();
    void printColours();

private:
    // One temporary directory serves the whole run and is removed with the test object.
    QTemporaryDir m_dir;
};

namespace {

// Copies the table's slots into a QList so QCOMPARE can compare and print whole tables.
Table slotValues(const GraphColourTable& t)
{
    return Table(t.Colours.begin(), t.Colours.end());
}

// The screen defaults of slots 0 to 10; reading with nothing stored and DefaultPlotColours must
// both give them.
const Table screen
    = {16777215, 12632256, 16711680, 255, 65280, 65535, 16711680, 255, 65280, 65280, 16776960};

} // namespace

// A stored list is in save order, not slot order: items 0, 1, 2, 3 go to slots 3, 4, 2, 5, items 4
// and 5 to slots 0 and 1, and items 6 to 10 to slots 6 to 10. With only three items, slots 6, 7, 8
// and 9 copy slots 2, 3, 4 and 4, so "1,2,3" gives slots 2 to 4 = 3, 1, 2 and slots 6 to 9 = 3, 1,
// 2, 2.
void tst_GraphColours::read_data()
{
    QTest::addColumn<QString>("stored"); // empty: nothing stored
    QTest::addColumn<Table>("table");    // slots 0 to 10
    QTest::newRow("nothing stored") << QString() << screen;
    QTest::newRow("three items; companions follow the new colours")
        << "1,2,3" << Table {16777215, 12632256, 3, 1, 2, 65535, 3, 1, 2, 2, 16776960};
    // A -1 in items 6 to 9 yields the companion values, while the -1 in item 10 is kept in slot
    // 10.
    QTest::newRow("user limit -1 stays -1")
        << "255,65280,16711680,65535,16777215,12632256,-1,-1,-1,-1,-1"
        << Table {16777215, 12632256, 16711680, 255, 65280, 65535, 16711680, 255, 65280, 65280, -1};
    // The unreadable third item leaves slot 2, and with it its companions, at the defaults, so the
    // whole table equals the screen defaults.
    QTest::newRow("a bad item keeps its slot's default") << "255,65280,abc,65535" << screen;
    // With all eleven items stored, slots 6 to 10 take their own items instead of following slots
    // 2 to 4.
    QTest::newRow("saved companions no longer follow")
        << "9,8,7,65535,16777215,12632256,1,2,3,4,5"
        << Table {16777215, 12632256, 7, 9, 8, 65535, 1, 2, 3, 4, 5};
}

void tst_GraphColours::read()
{
    QFETCH(QString, stored);
    QFETCH(Table, table);
    // Each row writes its own ini file, named after the data tag with spaces and semicolons turned
    // into underscores, so no row reads another row's list.
    const QString file = m_dir.filePath(
        QStringLiteral("%1.ini").arg(QTest::currentDataTag()).replace(' ', '_').replace(';', '_'));
    // A null string writes nothing, so the file holds no Colors entry and the defaults must come
    // out.
    if (!stored.isNull())
        INISettings::SaveINISetting(
            QStringLiteral("Plots"), QStringLiteral("Colors"), stored, file);
    GraphColourTable t;
    // Filling with 42 first makes any slot the read left untouched show up.
    t.Colours.fill(42);
    plotbase::ReadPlotColours(t, file);
    QCOMPARE(slotValues(t), table);
}

// Saving writes all eleven items in list order, with the companion slots written as plain values.
void tst_GraphColours::saveWritesListOrderAndConcreteCompanions()
{
    const QString file = m_dir.filePath(QStringLiteral("save.ini"));
    GraphColourTable t;
    plotbase::ReadPlotColours(t, file); // screen defaults, companions applied
    plotbase::SavePlotColours(t, file);
    QCOMPARE(INISettings::ReadINIValue(QStringLiteral("Plots"), QStringLiteral("Colors"), QString(),
                 INISettings::TypeWholeText, file)
                 .toString(),
        QStringLiteral("255,65280,16711680,65535,16777215,12632256,16711680,255,65280,65280,"
                       "16776960"));
    // Read, save, read: a later change of slot 2 no longer carries to slot 6.
    t[GraphColourTable::Limit] = 77;
    // This second save stores slot 6's value as it is, so reading it back leaves SecondLimit at
    // its old value.
    plotbase::SavePlotColours(t, file);
    GraphColourTable back;
    plotbase::ReadPlotColours(back, file);
    QCOMPARE(back[GraphColourTable::Limit], 77);
    QCOMPARE(back[GraphColourTable::SecondLimit], 16711680);
    // The settings store (no file name) works the same way.
    plotbase::SavePlotColours(back, QString());
    GraphColourTable fromStore;
    plotbase::ReadPlotColours(fromStore, QString());
    // Every slot must survive the round trip through the settings store unchanged.
    QCOMPARE(fromStore, back);
}

// The print defaults match the screen ones only in slots 0 and 1.
void tst_GraphColours::printColours()
{
    GraphColourTable t;
    plotbase::DefaultPrintColours(t);
    QCOMPARE(slotValues(t), (Table {16777215, 12632256, 0, 0, 0, 13684944, 0, 0, 0, 13684944, 0}));
    GraphColourTable d;
    plotbase::DefaultPlotColours(d);
    QCOMPARE(slotValues(d), screen);
}

QTEST_MAIN(tst_GraphColours)
#include "tst_GraphColours.moc"
