// Tests of the sample view's table, its instructions and the writing back of
// include marks.
#include "PlotDocumentSamples.h"
#include "TestEnvironment.h"
#include "maintenance/MemoryRecordsetModel.h"
#include "timeseries/model/SampleView.h"

#include <QSqlField>
#include <QTest>

using namespace SampleView;

class tst_SampleView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // Build puts all of the series' own rows first, so row "own" is the companion's first row.
    void seriesRowsThenCompanionRows()
    {
        PlotDocument doc = PlotDocumentSamples::Scatter();
        PlotLine& series = doc.TimeSeriesLines(0, 1);
        PlotLine& companion = doc.ScatterLines(0, 1);
        const qsizetype own = series.DBSamples->rows.size();
        const qsizetype other = companion.DBSamples->rows.size();
        std::optional<MemoryRecordset> table = Build(series, &companion);
        QVERIFY(table);
        QCOMPARE(table->rows.size(), own + other);
        QCOMPARE(table->rows[0].value(QStringLiteral("Constituent")).toString(),
            QStringLiteral("Headache"));
        QCOMPARE(table->rows[own].value(QStringLiteral("Constituent")).toString(),
            QStringLiteral("Nausea"));
        // Both constituents are named, joined by "and", then the well.
        QCOMPARE(Instructions(series, &companion),
            QStringLiteral("Samples for Headache and Nausea at Drug A"));

        // Clear every mark; they go back to each line in the copied order.
        const std::shared_ptr<MemoryRecordset> shared = series.DBSamples; // another holder
        for (QSqlRecord& row : table->rows)
            row.setValue(QStringLiteral("chkIncludeSample"), false);
        // Only the companion's first row stays checked; WriteBack maps rows from "own" onward back
        // to the companion in order.
        table->rows[own].setValue(QStringLiteral("chkIncludeSample"), true);
        WriteBack(*table, series, &companion);
        for (const QSqlRecord& row : series.DBSamples->rows)
            QVERIFY(!row.value(QStringLiteral("chkIncludeSample")).toBool());
        QVERIFY(companion.DBSamples->rows[0].value(QStringLiteral("chkIncludeSample")).toBool());
        QVERIFY(!companion.DBSamples->rows[1].value(QStringLiteral("chkIncludeSample")).toBool());
        QVERIFY(shared->rows[0].value(QStringLiteral("chkIncludeSample")).toBool());
    }

    // View Samples shows a count of 16 to 21 digits as it was read (the form
    // the plot document is saved in), never the binary digits of its double.
    void countsOfManyDigitsShowAsRead_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("shown");
        // 12345678901234568.0 must show as those 17 digits, not as the longer exact decimal of the
        // binary double.
        QTest::newRow("17 digits") << 12345678901234568.0 << "12345678901234568";
        QTest::newRow("20 digits") << 12345678901234567000.0 << "12345678901234567000";
        QTest::newRow("21 digits") << 123456789012345670000.0 << "123456789012345670000";
    }
    void countsOfManyDigitsShowAsRead()
    {
        QFETCH(double, count);
        QFETCH(QString, shown);
        PlotDocument doc = PlotDocumentSamples::Scatter();
        PlotLine& series = doc.TimeSeriesLines(0, 1);
        series.DBSamples->rows[0].setValue(QStringLiteral("Result"), count);
        const std::optional<MemoryRecordset> table = Build(series, nullptr);
        QVERIFY(table);
        const QSqlRecord& row = table->rows[0];
        const int column = row.indexOf(QStringLiteral("Result"));
        QVERIFY(column >= 0);
        // ShownText is given the field and the value, as the model does for a cell.
        QCOMPARE(MemoryRecordsetModel::ShownText(row.field(column), row.value(column)), shown);
    }

    void noRowsNoTable()
    {
        // A default PlotLine has no DBSamples. Build gives no table both for that and for an empty
        // recordset.
        PlotLine empty;
        QVERIFY(!Build(empty, nullptr));
        empty.DBSamples = std::make_shared<MemoryRecordset>();
        QVERIFY(!Build(empty, nullptr));
    }

    void instructionsWithoutRepeats()
    {
        PlotLine a, b;
        // Only the text before the tab is used, and the well's outer blanks are trimmed. With both
        // lines at the same well, constituents that differ only in case are named once.
        a.Constituent = QStringLiteral("Headache\t'x','y'");
        a.Well = QStringLiteral(" Drug A ");
        b.Constituent = QStringLiteral("HEADACHE\t'x','y'");
        b.Well = QStringLiteral("drug a");
        QCOMPARE(Instructions(a, nullptr), QStringLiteral("Samples for Headache at Drug A"));
        b.Well = QStringLiteral(" Drug A ");
        QCOMPARE(Instructions(a, &b), QStringLiteral("Samples for Headache at Drug A"));
    }
};

QTEST_GUILESS_MAIN(tst_SampleView)
#include "tst_SampleView.moc"
