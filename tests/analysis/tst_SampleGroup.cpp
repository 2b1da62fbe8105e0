// Tests of the sample-group averaging: which samples of a group count, what
// non-detects contribute under each rule, and where a group ends.
#include "TestEnvironment.h"
#include "analysis/SampleGroup.h"
#include "studydb/DatabaseError.h"

#include <QDate>
#include <QSqlField>
#include <QTest>

namespace {

// Builds the column layout of a sample list; includeColumn adds chkIncludeSample, and dateType
// sets the Date column's type, Int unless given.
QSqlRecord Structure(bool includeColumn, QMetaType::Type dateType = QMetaType::Int)
{
    QSqlRecord s;
    s.append(QSqlField("Well", QMetaType(QMetaType::QString)));
    s.append(QSqlField("Constituent", QMetaType(QMetaType::QString)));
    s.append(QSqlField("Date", QMetaType(dateType)));
    s.append(QSqlField("Result", QMetaType(QMetaType::Double)));
    s.append(QSqlField("Limit", QMetaType(QMetaType::Double)));
    s.append(QSqlField("boolDetected", QMetaType(QMetaType::Bool)));
    s.append(QSqlField("boolOutlier", QMetaType(QMetaType::Bool)));
    if (includeColumn)
        s.append(QSqlField("chkIncludeSample", QMetaType(QMetaType::Bool)));
    return s;
}

// A group written as tokens: "D10" a detect of 10, "N/4" a non-detect with
// limit 4 and no result, "N0.5/1" result 0.5 and limit 1; suffixes "o" an
// outlier, "x" chkIncludeSample False, "i" chkIncludeSample True. The column
// chkIncludeSample exists when any token has "x" or "i". All on one date.
MemoryRecordset Group(const QString& tokens, qint32 date = 20040105)
{
    // SkipEmptyParts keeps repeated spaces from making empty tokens, so the same sample string can
    // be spaced freely.
    const QStringList list = tokens.split(u' ', Qt::SkipEmptyParts);
    // Decided over the whole string, so the column is added for every row when any token has "x"
    // or "i"; rows without either then leave it null.
    const bool include = tokens.contains(u'x') || tokens.contains(u'i');
    MemoryRecordset rs {Structure(include), {}};
    for (QString t : list) {
        // Each row starts as a copy of the structure, so every column exists and any value not set
        // below stays null.
        QSqlRecord row = rs.structure;
        row.setValue("Date", date);
        // The first letter decides detect or not and is then dropped, so the rest holds only
        // numbers and suffixes.
        row.setValue("boolDetected", t.startsWith(u'D'));
        t.remove(0, 1);
        // Reports whether c is present and removes it, so the suffixes may come in any order:
        // "D100ox" leaves "100ox", then "100x", then "100", with chkIncludeSample False.
        auto suffix = [&](QChar c) {
            const bool has = t.contains(c);
            t.remove(c);
            return has;
        };
        row.setValue("boolOutlier", suffix(u'o'));
        if (suffix(u'x'))
            row.setValue("chkIncludeSample", false);
        if (suffix(u'i'))
            row.setValue("chkIncludeSample", true);
        // Without a "/" the limit section is empty: "10" gives result 10 and no limit, "/4" no
        // result and limit 4, "0.5/1" both; empty parts leave the field null.
        const QString result = t.section(u'/', 0, 0);
        const QString limit = t.section(u'/', 1, 1);
        if (!result.isEmpty())
            row.setValue("Result", result.toDouble());
        if (!limit.isEmpty())
            row.setValue("Limit", limit.toDouble());
        rs.rows << row;
    }
    return rs;
}

// Fills only the options the rows vary; jDetect picks whether a J value counts as a detect or as a
// non-detect.
clsStatOptions Options(
    int combine, int ndValue, bool discard = false, bool useJ = false, bool jDetect = false)
{
    clsStatOptions o;
    o.CombineND = combine;
    o.NDNumericalValue = ndValue;
    o.DiscardManualOutliers = discard;
    o.UseJValue = useJ;
    o.ClassifyJValue = jDetect ? clsStatOptions::JIsDetect : clsStatOptions::JIsND;
    return o;
}

} // namespace

class tst_SampleGroup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // total is the sum of the values that take part and count how many there are: "D10 N/4" with
    // half the limit gives 10 + 2 = 12 over 2, and under dilution "D10 N/4 N/20" keeps 4 but drops
    // 20, above the largest detect, giving 14 over 2.
    void groups_data()
    {
        using O = clsStatOptions;
        QTest::addColumn<QString>("samples");
        QTest::addColumn<int>("combine");
        QTest::addColumn<int>("ndValue");
        QTest::addColumn<bool>("discard");
        QTest::addColumn<bool>("useJ");
        QTest::addColumn<bool>("jDetect");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("detected");
        QTest::addColumn<bool>("allOutliers");

        QTest::newRow("one detect") << "D7" << int(O::NDAverage) << int(O::NDLimit) << false
                                    << false << false << 7.0 << 1 << true << false;
        // Counts beyond single precision (2^24) stay whole, in values, limits
        // and the running total.
        QTest::newRow("detect of 2^24 + 1")
            << "D16777217" << int(O::NDAverage) << int(O::NDLimit) << false << false << false
            << 16777217.0 << 1 << true << false;
        QTest::newRow("total past 2^24")
            << "D16777216 D1" << int(O::NDAverage) << int(O::NDLimit) << false << false << false
            << 16777217.0 << 2 << true << false;
        QTest::newRow("detects of 20000001 and 123456789")
            << "D20000001 D123456789" << int(O::NDAverage) << int(O::NDLimit) << false << false
            << false << 143456790.0 << 2 << true << false;
        QTest::newRow("limit of 123456789")
            << "N/123456789" << int(O::NDAverage) << int(O::NDLimit) << false << false << false
            << 123456789.0 << 1 << false << false;
        QTest::newRow("average, half the limit")
            << "D10 N/4" << int(O::NDAverage) << int(O::NDLimitOverTwo) << false << false << false
            << 12.0 << 2 << true << false;
        QTest::newRow("average, zero") << "D10 N/4" << int(O::NDAverage) << int(O::NDZero) << false
                                       << false << false << 10.0 << 2 << true << false;
        QTest::newRow("dilution keeps limits up to the largest detect")
            << "D10 N/4 N/20" << int(O::NDDilution) << int(O::NDLimit) << false << false << false
            << 14.0 << 2 << true << false;
        QTest::newRow("dilution without detects: the smallest")
            << "N/8 N/3 N/5" << int(O::NDDilution) << int(O::NDLimit) << false << false << false
            << 3.0 << 1 << false << false;
        QTest::newRow("aggregate without detects: the smallest")
            << "N/8 N/3 N/5" << int(O::NDAggregate) << int(O::NDLimit) << false << false << false
            << 3.0 << 1 << false << false;
        QTest::newRow("aggregate without detects, half limits")
            << "N/8 N/3 N/5" << int(O::NDAggregate) << int(O::NDLimitOverTwo) << false << false
            << false << 1.5 << 1 << false << false;
        QTest::newRow("aggregate leaves non-detects out")
            << "D2 D5 N/4" << int(O::NDAggregate) << int(O::NDLimit) << false << false << false
            << 7.0 << 2 << true << false;
        // With useJ a non-detect whose result 0.5 lies below its limit 1 is a J value, so the
        // result 0.5 is used instead of a zero.
        QTest::newRow("J value as a detect") << "N0.5/1" << int(O::NDAverage) << int(O::NDZero)
                                             << false << true << true << 0.5 << 1 << true << false;
        QTest::newRow("J value as a non-detect adds its result")
            << "N0.5/1" << int(O::NDAverage) << int(O::NDZero) << false << true << false << 0.5 << 1
            << false << false;
        QTest::newRow("without J values it is an ordinary non-detect")
            << "N0.5/1" << int(O::NDAverage) << int(O::NDLimitOverTwo) << false << false << true
            << 0.5 << 1 << false << false;
        QTest::newRow("a result equal to its limit is no J value")
            << "N1/1" << int(O::NDAverage) << int(O::NDZero) << false << true << true << 0.0 << 1
            << false << false;
        QTest::newRow("an outlier discarded")
            << "D4o D6" << int(O::NDAverage) << int(O::NDLimit) << true << false << false << 6.0
            << 1 << true << false;
        QTest::newRow("outliers only are all counted")
            << "D4o D6o" << int(O::NDAverage) << int(O::NDLimit) << true << false << false << 10.0
            << 2 << true << true;
        QTest::newRow("outliers kept when not discarded")
            << "D4o D6" << int(O::NDAverage) << int(O::NDLimit) << false << false << false << 10.0
            << 2 << true << false;
        QTest::newRow("a sample left out is not looked at")
            << "D100ox D6" << int(O::NDAverage) << int(O::NDLimit) << false << false << false << 6.0
            << 1 << true << false;
        QTest::newRow("discard without the include column")
            << "D4 N/2" << int(O::NDDiscard) << int(O::NDLimit) << false << false << false << 4.0
            << 1 << true << false;
        QTest::newRow("discard keeps an included non-detect")
            << "D4 N/2i" << int(O::NDDiscard) << int(O::NDLimit) << false << false << false << 6.0
            << 2 << true << false;
        // The include column exists here because of "i"; N/2 has it null and is dropped, while D4,
        // also null, is a detect and stays: 4 + 1 = 5 over 2.
        QTest::newRow("discard drops a non-detect whose include is empty")
            << "D4 N/2 D1i" << int(O::NDDiscard) << int(O::NDLimit) << false << false << false
            << 5.0 << 2 << true << false;
        // The two passes agree: outliers that are all the group take part as
        // detects in the facts too, so dilution keeps their non-detect.
        QTest::newRow("all outliers under dilution")
            << "D10o N/4o" << int(O::NDDilution) << int(O::NDLimit) << true << false << false
            << 14.0 << 2 << true << true;
        // A detect without a result is no detect anywhere: the group has none.
        QTest::newRow("detects without results")
            << "D N/4" << int(O::NDDilution) << int(O::NDLimit) << false << false << false << 4.0
            << 1 << false << false;
        QTest::newRow("a non-detect without result or limit has no value")
            << "D5 N" << int(O::NDAverage) << int(O::NDLimit) << false << false << false << 5.0 << 1
            << true << false;
    }
    // Each row's samples all share the date 20040105, so bounds of that date take the whole group;
    // the last check requires row to be moved just past the final sample.
    void groups()
    {
        QFETCH(QString, samples);
        QFETCH(int, combine);
        QFETCH(int, ndValue);
        QFETCH(bool, discard);
        QFETCH(bool, useJ);
        QFETCH(bool, jDetect);
        QFETCH(double, total);
        QFETCH(int, count);
        QFETCH(bool, detected);
        QFETCH(bool, allOutliers);
        const MemoryRecordset rs = Group(samples);
        const SampleRows rows(rs);
        qsizetype row = 0;
        const SampleGroup::Result r = SampleGroup::ReadSampleSeries(rows, row, 20040105, 20040105,
            {}, {}, Options(combine, ndValue, discard, useJ, jDetect));
        QCOMPARE(r.Total, total);
        QCOMPARE(r.Count, count);
        QCOMPARE(r.Detected, detected);
        QCOMPARE(r.AllOutliers, allOutliers);
        QCOMPARE(row, rs.rows.size());
    }

    void whereAGroupEnds()
    {
        // Four detects with results 1 to 4; the first date is a day number, the others yyyymmdd,
        // and the wells differ only in case before changing to B.
        MemoryRecordset rs {Structure(false), {}};
        // Day number 36526 is 1 January 2000.
        const QList<QVariant> dates {36526, 20000101, 20000102, 20000105};
        const QStringList wells {"A", "A", "a", "B"};
        for (int i = 0; i < dates.size(); ++i) {
            QSqlRecord row = rs.structure;
            row.setValue("Date", dates.at(i));
            row.setValue("Well", wells.at(i));
            row.setValue("Constituent", "Rash");
            row.setValue("Result", i + 1);
            row.setValue("boolDetected", true);
            row.setValue("boolOutlier", false);
            rs.rows << row;
        }
        const SampleRows rows(rs);
        const clsStatOptions o = Options(clsStatOptions::NDAverage, clsStatOptions::NDLimit);
        // SampleRows turns the day number 36526 into the same yyyymmdd as the second row.
        QCOMPARE(rows.at(0).Date, 20000101);

        qsizetype row = 0;
        SampleGroup::Result r
            = SampleGroup::ReadSampleSeries(rows, row, 20000101, 20000101, {}, {}, o);
        QCOMPARE(r.Count, 2); // the day number and the yyyymmdd fall together
        // Reading stops at index 2, the first date past the upper bound, and row is left pointing
        // at it.
        QCOMPARE(row, 2);

        // Bounds of 0 run to the end, or to the first change of drug.
        row = 0;
        // Empty well and constituent filter nothing, so all four count: 1 + 2 + 3 + 4 = 10.
        r = SampleGroup::ReadSampleSeries(rows, row, 0, 0, {}, {}, o);
        QCOMPARE(r.Count, 4);
        QCOMPARE(r.Total, 10.f);
        row = 0;
        // "a" matches "A" and "a" regardless of case, so three rows count and reading stops at
        // well B, index 3.
        r = SampleGroup::ReadSampleSeries(rows, row, 0, 0, QStringLiteral("a"), {}, o);
        QCOMPARE(r.Count, 3);
        QCOMPARE(row, 3);
        row = 0;
        // "RASH" matches every row's "Rash", so the constituent ends nothing here.
        r = SampleGroup::ReadSampleSeries(rows, row, 0, 0, {}, QStringLiteral("RASH"), o);
        QCOMPARE(r.Count, 4);

        // A first row outside the bounds: nothing read, nothing moved.
        row = 1;
        // Row 1 holds 20000101, before the lower bound 20000103, so nothing is read and row stays
        // at 1.
        r = SampleGroup::ReadSampleSeries(rows, row, 20000103, 20000110, {}, {}, o);
        QCOMPARE(r.Count, 0);
        QCOMPARE(r.Total, 0.f);
        QCOMPARE(row, 1);
        // 20000103 first falls on index 3 (20000105); 20000106 is after every row, so the answer
        // is the row count, 4.
        QCOMPARE(rows.FirstOnOrAfter(0, 20000103), 3);
        QCOMPARE(rows.FirstOnOrAfter(0, 20000106), 4);
    }

    // intColumn says whether the value came from an integer column, which is what decides whether
    // a small integer is a day number.
    void dateKinds_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("intColumn");
        QTest::addColumn<int>("yyyymmdd");
        QTest::newRow("date") << QVariant(QDate(2004, 2, 29)) << false << 20040229;
        QTest::newRow("study text") << QVariant(QStringLiteral("2004-02-29")) << false << 20040229;
        QTest::newRow("day number") << QVariant(38046) << true << 20040229;
        QTest::newRow("yyyymmdd in an integer column") << QVariant(20040229) << true << 20040229;
        // The same small number as a double from a non-integer column is kept as it is, not read
        // as a day number.
        QTest::newRow("a small number elsewhere stays") << QVariant(38046.0) << false << 38046;
        QTest::newRow("yyyymmdd text") << QVariant(QStringLiteral("20040229")) << false << 20040229;
    }
    void dateKinds()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, intColumn);
        QFETCH(int, yyyymmdd);
        QCOMPARE(SampleRows::DateNumber(value, intColumn), yyyymmdd);
    }

    // Dropping the Limit column must make constructing SampleRows throw DatabaseError.
    void aListWithoutItsColumnsFails()
    {
        QSqlRecord s = Structure(false);
        s.remove(s.indexOf("Limit"));
        const MemoryRecordset rs {s, {}};
        QVERIFY_THROWS_EXCEPTION(DatabaseError, SampleRows {rs});
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_SampleGroup)
#include "tst_SampleGroup.moc"
