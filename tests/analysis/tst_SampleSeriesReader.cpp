// Tests of the sample-series reader: points per date and per date range, the
// date-selection codes, summing lines, outliers, and a list it cannot read.
#include "TestEnvironment.h"
#include "analysis/SampleSeriesReader.h"
#include "analysis/SummaryDates.h"
#include "app/MathUtils.h"
#include "app/TypeConvUtils.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/LegacyRecordsets.h"

#include <QTest>

using TravenorDB::LoadSeriesFromRecordset;

namespace {

// Rows of a date selection: (selected, code, date).
using SelectionRows = QList<std::array<int, 3>>;

// One report of the series. Detected and Outlier have defaults, so a brace list can give just a
// date and a result; {20040301, 1, false} is a non-detect.
struct Sample {
    qint32 Date;
    double Result;
    bool Detected = true;
    bool Outlier = false;
};

// Builds a time-series recordset with one row per sample. Every row is included, has constituent
// "Rash" and has a limit of 100. The default unit " mg " carries spaces on purpose:
// onePointPerSampleDate expects the series unit to come back as "mg".
MemoryRecordset Samples(const QList<Sample>& samples, const QString& unit = QStringLiteral(" mg "))
{
    MemoryRecordset rs {LegacyRecordsets::TimeSeriesFields(), {}};
    for (const Sample& s : samples) {
        // Each row starts as a copy of the structure, so it carries every column of
        // TimeSeriesFields, including any that are left unset.
        QSqlRecord row = rs.structure;
        row.setValue("chkIncludeSample", true);
        row.setValue("Constituent", "Rash");
        row.setValue("Well", "Aspirin");
        row.setValue("Date", s.Date);
        row.setValue("boolOutlier", s.Outlier);
        row.setValue("Result", s.Result);
        // The non-detect expectations depend on this limit. Two non-detects with results 1 and 2
        // plot as 100, and 4 with a non-detect averages to (4 + 100) / 2 = 52.
        row.setValue("Limit", 100.0);
        row.setValue("boolDetected", s.Detected);
        row.setValue("Unit", unit);
        rs.rows << row;
    }
    return rs;
}

// A date selection of (selected, code, date) rows.
MemoryRecordset Selection(const SelectionRows& rows)
{
    // Builds a date-selection recordset. Selected and code are stored as ints and the date as
    // yyyymmdd text, so 20040101 becomes "20040101".
    MemoryRecordset rs {LegacyRecordsets::DateSelectionFields(), {}};
    for (const auto& [selected, code, date] : rows) {
        QSqlRecord row = rs.structure;
        row.setValue("Selected", selected);
        row.setValue("DateGroupCode", code);
        row.setValue("Date", QString::number(date));
        rs.rows << row;
    }
    return rs;
}

// Computes the decimal date a point is expected to carry: the mean of the two ends' decimal years,
// rounded to 8 significant digits. For a single report date, start equals end, so the result is
// that date's own decimal year.
double MidDate(qint32 start, qint32 end)
{
    return MathUtils::RoundToSignificant(
        (TypeConvUtils::YYYYMMDDToDecimalYear(start) + TypeConvUtils::YYYYMMDDToDecimalYear(end))
            / 2,
        8);
}

// Collects the point values from index 1 on, the same indexing PointCount and Points.at(1) use in
// these tests. The slot at index 0 is never treated as a point.
QList<double> Values(const PlotLineSeries& line)
{
    QList<double> values;
    for (qsizetype i = 1; i < line.Points.size(); ++i)
        values << line.Points.at(i).Concentration;
    return values;
}

} // namespace

class tst_SampleSeriesReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // Reports on one date become one point. 4 and 6 on 5 January give 5. The two non-detects on 1
    // March give the limit 100 and the not-detected status.
    void onePointPerSampleDate()
    {
        const MemoryRecordset rs = Samples({{20040105, 4}, {20040105, 6}, {20040210, 3},
            {20040301, 1, false}, {20040301, 2, false}});
        PlotLineSeries line;
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", rs, nullptr, false, false).Ok);
        QVERIFY(line.ContainsData);
        QCOMPARE(line.Units, QStringLiteral("mg"));
        QCOMPARE(line.PointCount(), 3);
        QCOMPARE(Values(line), QList<double>({5, 3, 100}));
        const PlotPoint& p = line.Points.at(1);
        QCOMPARE(p.DecimalDate, MidDate(20040105, 20040105));
        QCOMPARE(p.RawDate, 20040105);
        QCOMPARE(p.Status, qint16(PointDetected));
        QCOMPARE(line.Points.at(3).Status, qint16(PointNotDetected));
    }

    // A point names its own calendar date: its reports' date, or the middle
    // day of its range, even where 365-day decimal years cannot tell two days
    // apart (29 February and 1 March) or put the date on the next year's whole
    // number (31 December, on either side of 2048, where single precision
    // holds fewer digits of the fraction).
    void pointsNameTheirOwnDate_data()
    {
        QTest::addColumn<qint32>("start");
        QTest::addColumn<qint32>("end"); // the same as start: a report date
        QTest::addColumn<qint32>("named");
        QTest::newRow("31 December 2011") << 20111231 << 20111231 << 20111231;
        QTest::newRow("31 December 2099") << 20991231 << 20991231 << 20991231;
        QTest::newRow("29 February 2004") << 20040229 << 20040229 << 20040229;
        QTest::newRow("1 March 2004") << 20040301 << 20040301 << 20040301;
        QTest::newRow("range over the new year") << 20111230 << 20120102 << 20111231;
        QTest::newRow("range over 29 February") << 20040228 << 20040301 << 20040229;
    }
    void pointsNameTheirOwnDate()
    {
        QFETCH(qint32, start);
        QFETCH(qint32, end);
        QFETCH(qint32, named);
        const MemoryRecordset rs = Samples({{start, 4}, {end, 6}});
        const MemoryRecordset dates = Selection({{1, 1, start}, {1, 2, end}});
        PlotLineSeries line;
        // Equal ends are read per date with no selection. Otherwise code 1 opens a range on start
        // and code 2 closes it on end, so both samples fall in one range. For 20111230 to
        // 20120102, the middle day is 20111231.
        QVERIFY(
            LoadSeriesFromRecordset(line, "Rash", rs, start == end ? nullptr : &dates, false, false)
                .Ok);
        QCOMPARE(line.PointCount(), 1);
        QCOMPARE(line.Points.at(1).RawDate, named);
        QCOMPARE(line.Points.at(1).DecimalDate, MidDate(start, end));
    }

    // Codes 1 and 2 open and close a range, 3 lies inside it, and 0 is a one-day range. 1 to 15
    // January holds 2 and 4, which give 3. The sample of 20 January lies in no range and is
    // dropped. 1 March gives 7 alone.
    void onePointPerRangeThatHoldsSamples()
    {
        const MemoryRecordset rs
            = Samples({{20040105, 2}, {20040110, 4}, {20040120, 9}, {20040301, 7}});
        const MemoryRecordset dates = Selection({{1, 1, 20040101}, {1, 3, 20040110},
            {1, 2, 20040115}, {1, 0, 20040201}, {1, 0, 20040301}});
        PlotLineSeries line;
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", rs, &dates, false, false).Ok);
        // The range of 1 February holds no sample and gives no point.
        QCOMPARE(Values(line), QList<double>({3, 7}));
        QCOMPARE(line.Points.at(1).DecimalDate, MidDate(20040101, 20040115));
        QCOMPARE(line.Points.at(2).DecimalDate, MidDate(20040301, 20040301));
    }

    void aSummingLinePlotsSums()
    {
        // Every sample is "Rash", but the group line adds up each date's reports: 2 + 5 = 7 on 5
        // January, and 1 on 6 January.
        const MemoryRecordset rs = Samples({{20040105, 2}, {20040105, 5}, {20040106, 1}});
        PlotLineSeries line;
        QVERIFY(
            LoadSeriesFromRecordset(line, "Group\t'Rash','Itch'", rs, nullptr, false, false).Ok);
        QCOMPARE(Values(line), QList<double>({7, 1}));
    }

    // A point's value keeps every digit of a count, beyond single precision
    // too; an average is rounded only past its whole part.
    void countsStayWhole_data()
    {
        QTest::addColumn<QList<double>>("reports"); // of one date
        QTest::addColumn<bool>("summing");
        QTest::addColumn<double>("value");
        // Each n is a whole number too large to be held exactly in single precision; 16777217 is
        // 2^24 + 1. The rows cover the single report, a sum, and a mean that lands on n.
        for (const double n : {16777217.0, 20000001.0, 123456789.0}) {
            const QByteArray name = QByteArray::number(n, 'f', 0);
            QTest::newRow(name + ", one report") << QList<double> {n} << false << n;
            QTest::newRow(name + ", summed with 1") << QList<double> {n - 1, 1} << true << n;
            QTest::newRow(name + ", mean of n - 1 and n + 1")
                << QList<double> {n - 1, n + 1} << false << n;
        }
        // A third keeps seven significant digits, 0.3333333. The mean 1234567.375 keeps its seven
        // whole digits and loses only the fraction.
        QTest::newRow("mean of a third") << QList<double> {1, 0, 0} << false << 0.3333333;
        QTest::newRow("mean of 1234567.25 and 1234567.5")
            << QList<double> {1234567.25, 1234567.5} << false << 1234567.0;
    }
    void countsStayWhole()
    {
        QFETCH(QList<double>, reports);
        QFETCH(bool, summing);
        QFETCH(double, value);
        QList<Sample> samples;
        for (const double count : reports)
            samples.append({20040105, count});
        PlotLineSeries line;
        // The group name switches the line to summing; a plain name averages.
        QVERIFY(LoadSeriesFromRecordset(line, summing ? "Group\t'Rash','Itch'" : "Rash",
            Samples(samples), nullptr, false, false)
                    .Ok);
        QCOMPARE(line.PointCount(), 1);
        // Exactly, not within QCOMPARE's relative tolerance for doubles.
        QCOMPARE(QString::number(line.Points.at(1).Concentration, 'g', 17),
            QString::number(value, 'g', 17));
    }

    // Code 4 on 10 January closes the first range and opens the next. The sample of that day
    // counts in both: 2 and 4 give 3, and 4 and 6 give 5.
    void aDayThatClosesOneRangeAndOpensTheNextCountsInBoth()
    {
        const MemoryRecordset dates
            = Selection({{1, 1, 20040101}, {1, 4, 20040110}, {1, 2, 20040120}});
        PlotLineSeries line;
        const MemoryRecordset rs = Samples({{20040101, 2}, {20040110, 4}, {20040120, 6}});
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", rs, &dates, false, false).Ok);
        QCOMPARE(Values(line), QList<double>({3, 5}));
        // Unless the first range reads to the end of the samples.
        const MemoryRecordset shorter = Samples({{20040101, 2}, {20040110, 4}});
        // The same line is loaded again, and the result holds only the new point, so the load
        // replaced the earlier points.
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", shorter, &dates, false, false).Ok);
        QCOMPARE(Values(line), QList<double>({3}));
    }

    // Each range comes back as a start string followed by an end string. A one-day code 0 repeats
    // its date, and code 4 appears as the end of one pair and the start of the next. A selected
    // code 9 and unselected rows add nothing.
    void dateRanges_data()
    {
        QTest::addColumn<SelectionRows>("rows");
        QTest::addColumn<QStringList>("ranges");
        using R = SelectionRows;
        QTest::newRow("1, 3, 2") << R {{1, 1, 20040101}, {1, 3, 20040102}, {1, 2, 20040103}}
                                 << QStringList {"20040101", "20040103"};
        QTest::newRow("0") << R {{1, 0, 20040105}} << QStringList {"20040105", "20040105"};
        QTest::newRow("1, 4, 2") << R {{1, 1, 20040101}, {1, 4, 20040102}, {1, 2, 20040103}}
                                 << QStringList {"20040101", "20040102", "20040102", "20040103"};
        QTest::newRow("4 then unselected")
            << R {{1, 4, 20040101}, {0, 0, 20040102}} << QStringList {};
        QTest::newRow("unselected inside a range") << R {{1, 1, 20040101}, {0, 3, 20040102},
            {1, 2, 20040103}} << QStringList {"20040101", "20040103"};
        // A code 4 earlier leaves the chain mark; the unselected row drops the
        // open range, and the closing code makes a range of its own day.
        QTest::newRow("unselected after a chain") << R {{1, 4, 20040101}, {1, 2, 20040102},
            {1, 1, 20040103}, {0, 3, 20040104},
            {1, 2, 20040105}} << QStringList {"20040101", "20040102", "20040105", "20040105"};
        QTest::newRow("a close without an open range")
            << R {{1, 2, 20040107}} << QStringList {"20040107", "20040107"};
        QTest::newRow("unselected codes count for nothing")
            << R {{0, 0, 20040101}, {0, 1, 20040102}, {1, 9, 20040103}} << QStringList {};
    }
    void dateRanges()
    {
        QFETCH(SelectionRows, rows);
        QFETCH(QStringList, ranges);
        const MemoryRecordset selection = Selection(rows);
        // Two existing entries and a count of 2 show that ranges are appended after what is there
        // and that count grows by one per string. A null selection then leaves count unchanged.
        QStringList built {"x", "y"};
        int count = 2;
        SummaryDates::BuildDateRanges(built, count, &selection);
        QCOMPARE(built.mid(2), ranges);
        QCOMPARE(count, 2 + ranges.size());
        SummaryDates::BuildDateRanges(built, count, nullptr);
        QCOMPARE(count, 2 + ranges.size());
    }

    void outliers()
    {
        // Both reports of 5 January are outliers. On 6 January, 3 is an outlier and 5 is not.
        const MemoryRecordset rs = Samples({{20040105, 4, true, true}, {20040105, 6, true, true},
            {20040106, 3, true, true}, {20040106, 5}});
        PlotLineSeries line;
        // Manual outliers off: averaged in, never status 2.
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", rs, nullptr, false, false).Ok);
        QCOMPARE(Values(line), QList<double>({5, 4}));
        QCOMPARE(line.Points.at(1).Status, qint16(PointDetected));
        // On: a day of outliers only is an outlier point; others drop them.
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", rs, nullptr, false, true).Ok);
        QCOMPARE(Values(line), QList<double>({5, 5}));
        QCOMPARE(line.Points.at(1).Status, qint16(PointOutlier));
        QCOMPARE(line.Points.at(2).Status, qint16(PointDetected));
    }

    void aScatterLineLeavesNonDetectsOut()
    {
        MemoryRecordset rs = Samples({{20040105, 4}, {20040105, 6, false}});
        PlotLineSeries line;
        // Samples that carry chkIncludeSample keep their non-detects.
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", rs, nullptr, true, false).Ok);
        QCOMPARE(Values(line), QList<double>({52}));
        // The column is removed from every row and from the structure, so the recordset no longer
        // has it anywhere.
        for (QSqlRecord& row : rs.rows)
            row.remove(row.indexOf("chkIncludeSample"));
        rs.structure.remove(rs.structure.indexOf("chkIncludeSample"));
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", rs, nullptr, true, false).Ok);
        QCOMPARE(Values(line), QList<double>({4}));
    }

    void emptyAndPointlessLists()
    {
        PlotLineSeries line;
        // Stale points and a set ContainsData show what an empty load resets: the flag is cleared
        // and Points shrinks to its single leading slot.
        line.Points << PlotPoint {} << PlotPoint {};
        line.ContainsData = true;
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", Samples({}), nullptr, false, false).Ok);
        QVERIFY(!line.ContainsData);
        QCOMPARE(line.Points.size(), 1);

        // Ranges without samples: no point, and the old points stay.
        line.Points << PlotPoint {};
        // A one-day range in 2005 holds none of the 2004 samples.
        const MemoryRecordset dates = Selection({{1, 0, 20050101}});
        QVERIFY(
            LoadSeriesFromRecordset(line, "Rash", Samples({{20040105, 4}}), &dates, false, false)
                .Ok);
        QVERIFY(!line.ContainsData);
        QCOMPARE(line.Points.size(), 2);
        // An empty selection reads per date.
        const MemoryRecordset none = Selection({});
        QVERIFY(LoadSeriesFromRecordset(line, "Rash", Samples({{20040105, 4}}), &none, false, false)
                    .Ok);
        QCOMPARE(Values(line), QList<double>({4}));
    }

    void aListWithoutItsColumnsIsReported()
    {
        // The error prompt is recorded in prompts.shown while this object exists; the test expects
        // exactly one, with title, text and exclamation icon.
        ScriptedPrompts prompts;
        MemoryRecordset rs = Samples({{20040105, 4}});
        // Without the Result column the load fails. It reports error 3265 and leaves ContainsData
        // false.
        rs.structure.remove(rs.structure.indexOf("Result"));
        PlotLineSeries line;
        const TravenorDB::SeriesLoadResult r
            = LoadSeriesFromRecordset(line, "Rash", rs, nullptr, false, false);
        QVERIFY(!r.Ok);
        QCOMPARE(r.ErrorNumber, 3265);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.at(0).title, QStringLiteral("Vigitrax Error"));
        QCOMPARE(prompts.shown.at(0).text,
            QStringLiteral(
                "Error 3265 'Item cannot be found in the collection corresponding to "
                "the requested name or ordinal.' while reading Time Series point data."));
        QCOMPARE(prompts.shown.at(0).icon, Prompt::Icon::Exclamation);
        QVERIFY(!line.ContainsData);
    }
};

QTEST_GUILESS_MAIN(tst_SampleSeriesReader)
#include "tst_SampleSeriesReader.moc"
