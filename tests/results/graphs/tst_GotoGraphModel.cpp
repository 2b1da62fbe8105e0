// Tests of the go-to dialog's list of graphs: which graphs are listed, their
// three columns, rows by graph number and the incremental search.
#include "GraphFixture.h"
#include "results/graphs/GotoGraphModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// Each entry is major/minor/status, and its graph number is its position plus one. A status of "0"
// shows a blank marker; any other status shows "*".
const QStringList graphs = {
    "HEADACHE/ASPIRIN/0",        // 1
    "HEADACHE/IBUPROFEN/1",      // 2
    "HEADACHE RELIEF/ALPHA/0",   // 3
    "NAUSEA/ASPIRIN/2",          // 4
    "NAUSEA/BETA/0",             // 5
    "HEAD/ALPHA/1",              // 6: its major is the start of earlier, longer ones
    "RASH/ Zeta/0",              // 7: a minor caption with a leading blank
    "ÉVANOUISSEMENT/Élvagrel/0", // 8: accented capitals, filed among the E's
};

} // namespace

class tst_GotoGraphModel : public QObject {
    Q_OBJECT

private slots:
    void listsAndColumns_data();
    void listsAndColumns();
    void search_data();
    void search();
};

void tst_GotoGraphModel::listsAndColumns_data()
{
    QTest::addColumn<bool>("failuresOnly");
    QTest::addColumn<QList<int>>("listed");
    // Rows follow the graphs' order here, so with everything listed, row r holds graph r + 1.
    QTest::newRow("all") << false << QList<int> {1, 2, 3, 4, 5, 6, 7, 8};
    // Status 2 is listed with the significant ones.
    QTest::newRow("significant only") << true << QList<int> {2, 4, 6};
}

void tst_GotoGraphModel::listsAndColumns()
{
    QFETCH(bool, failuresOnly);
    QFETCH(QList<int>, listed);
    GotoGraphModel model;
    // The tester checks the model's consistency on every change and reports breaches as QtTest
    // failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setIndex(GraphFixture::indexOf(graphs), failuresOnly);
    QCOMPARE(model.rowCount(), listed.size());
    for (int row = 0; row < listed.size(); ++row) {
        const int g = listed[row];
        // graphAt and rowOfGraph must be inverses over every listed row.
        QCOMPARE(model.graphAt(row), g);
        QCOMPARE(model.rowOfGraph(g), row);
        QCOMPARE(model.index(row, 0).data(GotoGraphModel::GraphRole).toInt(), g);
        const QStringList parts = graphs[g - 1].split(QLatin1Char('/'));
        QCOMPARE(model.index(row, GotoGraphModel::MarkerColumn).data().toString(),
            parts[2] == QLatin1String("0") ? QStringLiteral(" ") : QStringLiteral("*"));
        QCOMPARE(model.index(row, GotoGraphModel::MajorColumn).data().toString(), parts[0]);
        QCOMPARE(model.index(row, GotoGraphModel::MinorColumn).data().toString(), parts[1]);
    }
    // Graph numbers not listed give row -1, and rows outside the list give graph 0.
    QCOMPARE(model.rowOfGraph(0), -1);
    QCOMPARE(model.rowOfGraph(99), -1);
    QCOMPARE(model.graphAt(-1), 0);
    QCOMPARE(model.graphAt(listed.size()), 0);
    // Graph 1 has status 0, so the filtered list must leave it out.
    if (failuresOnly)
        QCOMPARE(model.rowOfGraph(1), -1);
    // The filter changes on the same index.
    model.fill(!failuresOnly);
    // Switching the filter turns 3 rows into 8 or 8 into 3, with no new index.
    QCOMPARE(model.rowCount(), failuresOnly ? 8 : 3);
}

void tst_GotoGraphModel::search_data()
{
    QTest::addColumn<bool>("failuresOnly");
    QTest::addColumn<QString>("major");
    QTest::addColumn<QString>("minor");
    QTest::addColumn<int>("top");
    // top is the row at the top of the view; row is the row the search should return.
    QTest::addColumn<int>("row");
    const auto row
        = [](const char* name, bool f, const char* major, const char* minor, int top, int result) {
              QTest::newRow(name) << f << QString::fromUtf8(major) << QString::fromUtf8(minor)
                                  << top << result;
          };
    row("empty boxes: the top visible entry", false, "", "", 3, 3);
    row("major prefix, any letter case", false, "nAu", "", 0, 3);
    // Search takes the first row in list order whose major begins with the text. "head" hits
    // HEADACHE at row 0, not HEAD at row 5.
    row("major: the first entry that begins with it", false, "head", "", 5, 0);
    // "HEADACHE RELIEF NOW" is longer than the caption at row 2, so nothing begins with it and the
    // top row 2 is kept.
    row("major longer than any caption", false, "HEADACHE RELIEF NOW", "", 2, 2);
    row("major matching nothing keeps the top", false, "ZZZ", "", 4, 4);
    row("minor from the major match", false, "headache", "ibu", 0, 1);
    // The minor search starts at the major match (row 0) and runs on past the NAUSEA majors to
    // BETA at row 4.
    row("minor goes on across later majors", false, "headache", "beta", 0, 4);
    // With no major, the minor search starts at row 0, not at the top row 6, and finds ALPHA at
    // row 2.
    row("minor alone searches from the top", false, "", "alpha", 6, 2);
    // The minor caption " Zeta" matches "zeta" despite its leading blank.
    row("minor ignores leading blanks", false, "", "zeta", 0, 6);
    row("minor matching nothing keeps the major match", false, "nausea", "zzz", 0, 3);
    // When the major matches nothing, the minor search is not run and the top row 1 comes back,
    // even though ASPIRIN is listed.
    row("major matching nothing: minor finds nothing", false, "zzz", "aspirin", 1, 1);
    // IBUPROFEN is at row 1, before the NAUSEA match at row 3, so it is not found and row 3 stays.
    row("minor before the major match is not found", false, "nausea", "ibu", 0, 3);
    // The filtered list holds graphs 2, 4 and 6. "head" hits row 0 (graph 2), and "alpha" is then
    // found at row 2 (graph 6).
    row("significant only", true, "head", "alpha", 0, 2);
    // Accents are set aside as the names' order sets them aside.
    row("major without its accent", false, "evan", "", 0, 7);
    // With or without the accent, the major finds ÉVANOUISSEMENT at row 7, as does the minor
    // search for Élvagrel.
    row("major with its accent", false, "év", "", 0, 7);
    row("minor without its accent", false, "", "elv", 0, 7);
}

void tst_GotoGraphModel::search()
{
    QFETCH(bool, failuresOnly);
    QFETCH(QString, major);
    QFETCH(QString, minor);
    QFETCH(int, top);
    QFETCH(int, row);
    GotoGraphModel model;
    model.setIndex(GraphFixture::indexOf(graphs), failuresOnly);
    QCOMPARE(model.search(major, minor, top), row);
}

QTEST_GUILESS_MAIN(tst_GotoGraphModel)
#include "tst_GotoGraphModel.moc"
