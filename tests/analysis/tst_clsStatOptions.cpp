// Tests of the averaging options: defaults, the stored form in section
// "Averaging", and the row form.
#include "TestEnvironment.h"
#include "analysis/clsStatOptions.h"
#include "app/INISettings.h"
#include "studydb/DatabaseError.h"

#include <QSettings>
#include <QTest>

namespace {

// Store names of their own per case, so no case reads another's settings.
QString StoreName(const char* tag)
{
    // With the data tag "zero" this gives "tst_clsStatOptions_zero". The tag is read as Latin-1,
    // so the data tags in this file stay plain ASCII.
    return QStringLiteral("tst_clsStatOptions_") + QString::fromLatin1(tag);
}

void Store(const QString& store, const QString& key, const QString& text)
{
    // Writes one raw text under section "Averaging" of the named store. This lets storedTexts hand
    // ReadStatOptions texts in odd letter case or with unknown words, which a save of a record
    // would not produce.
    INISettings::SaveINISetting(
        QStringLiteral("Averaging"), key, text, store, INISettings::UseStore);
}

} // namespace

class tst_clsStatOptions : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any case reads or writes a store.
    void initTestCase() { TestEnvironment::init(); }

    // A new record and one read from an empty store differ in two fields: NDNumericalValue is
    // NDZero against NDLimitOverTwo, and ClassifyJValue is JIsND against JIsDetect. So
    // ReadStatOptions sets every field from its own fall-backs instead of keeping what the record
    // held.
    void aRecordReadFromNothingDiffersFromANewOne()
    {
        const clsStatOptions fresh;
        QCOMPARE(fresh.CombineND, clsStatOptions::NDAverage);
        QCOMPARE(fresh.NDNumericalValue, clsStatOptions::NDZero);
        QCOMPARE(fresh.CombineDays, clsStatOptions::AverageAllSamples);
        QCOMPARE(fresh.ClassifyJValue, clsStatOptions::JIsND);

        clsStatOptions read;
        // Both flags are set before the read so the check below proves the read turns them false
        // rather than leaving them as they were.
        read.UseJValue = true;
        read.HandPickDays = true;
        read.ReadStatOptions(StoreName("empty"));
        QCOMPARE(read.CombineND, clsStatOptions::NDAverage);
        QCOMPARE(read.NDNumericalValue, clsStatOptions::NDLimitOverTwo);
        QCOMPARE(read.CombineDays, clsStatOptions::AverageAllSamples);
        QCOMPARE(read.ClassifyJValue, clsStatOptions::JIsDetect);
        // All five flags read false when nothing is stored.
        QVERIFY(!read.DiscardManualOutliers && !read.UseJValue && !read.HandPickPooled
            && !read.HandPickPooledInDay && !read.HandPickDays);
    }

    // Each row writes one text under one key and gives the number that field must hold afterwards.
    // Texts match in any letter case ("NDLIMIT" gives 2, "ndzero" gives 0). An unknown
    // NDNumericalValue text gives 1 and an unknown CombineND text gives 0. ClassifyJValue is 1
    // only for the detect text. A flag is true only for the text TRUE.
    void storedTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // the field read, flags as 1/0
        QTest::newRow("capitals") << "NDNumericalValue"
                                  << "NDLIMIT" << 2;
        QTest::newRow("zero") << "NDNumericalValue"
                              << "ndzero" << 0;
        QTest::newRow("unknown value text") << "NDNumericalValue"
                                            << "half" << 1;
        QTest::newRow("discard") << "CombineND"
                                 << "NDDiscard" << 2;
        QTest::newRow("dilution") << "CombineND"
                                  << "nddilution" << 1;
        QTest::newRow("aggregate") << "CombineND"
                                   << "NDAggregate" << 3;
        QTest::newRow("unknown combine text") << "CombineND"
                                              << "mean" << 0;
        QTest::newRow("daily") << "CombineDays"
                               << "AVERAGEDAILYAVERAGES" << 1;
        QTest::newRow("J as detect") << "ClassifyJValue"
                                     << "jisdetect" << 1;
        QTest::newRow("any other J text") << "ClassifyJValue"
                                          << "JIsND" << 0;
        QTest::newRow("TRUE") << "UseJValue"
                              << "TRUE" << 1;
        QTest::newRow("Yes is no") << "UseJValue"
                                   << "Yes" << 0;
        QTest::newRow("1 is no") << "HandPickDays"
                                 << "1" << 0;
    }
    // Each case gets its own store, so a key written by an earlier row never shows up in a later
    // read.
    void storedTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(int, value);
        const QString store = StoreName(QTest::currentDataTag());
        Store(store, key, text);
        clsStatOptions o;
        o.ReadStatOptions(store);
        // The six fields are gathered by name so the row's key picks the one to compare; each flag
        // becomes 1 or 0 as an int. Every key in the data rows is one of these six.
        const QMap<QString, int> fields {{"CombineND", o.CombineND},
            {"NDNumericalValue", o.NDNumericalValue}, {"CombineDays", o.CombineDays},
            {"ClassifyJValue", o.ClassifyJValue}, {"UseJValue", o.UseJValue},
            {"HandPickDays", o.HandPickDays}};
        QCOMPARE(fields.value(key), value);
    }

    // combine and ndValue go straight into CombineND and NDNumericalValue, while flags drives the
    // other seven fields. In "everything else" that gives CombineND 3, NDNumericalValue 2,
    // CombineDays 1 and ClassifyJValue 0, with UseJValue and HandPickPooledInDay false and the
    // other three flags true.
    void savedAndReadBackEqual_data()
    {
        QTest::addColumn<int>("combine");
        QTest::addColumn<int>("ndValue");
        QTest::addColumn<bool>("flags");
        QTest::newRow("defaults of a new record") << 0 << 0 << false;
        QTest::newRow("everything else") << 3 << 2 << true;
        QTest::newRow("dilution, half") << 1 << 1 << false;
    }
    void savedAndReadBackEqual()
    {
        QFETCH(int, combine);
        QFETCH(int, ndValue);
        QFETCH(bool, flags);
        clsStatOptions o;
        o.CombineND = combine;
        o.NDNumericalValue = ndValue;
        o.CombineDays = flags ? 1 : 0;
        // ClassifyJValue and the flags alternate against their neighbours, so a save or read that
        // swapped two fields would break the equality checks below.
        o.ClassifyJValue = flags ? 0 : 1;
        o.DiscardManualOutliers = flags;
        o.UseJValue = !flags;
        o.HandPickPooled = flags;
        o.HandPickPooledInDay = !flags;
        o.HandPickDays = flags;
        const QString store = StoreName(QTest::currentDataTag());
        o.SaveStatOptions(store);
        clsStatOptions back;
        back.ReadStatOptions(store);
        // The record read back must equal the saved one in every field set above.
        QVERIFY(back == o);
        clsStatOptions copied;
        // copy must give the same equality with no store in between.
        copied.copy(o);
        QVERIFY(copied == o);
        // The names of the values are what the store holds.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Arbelon Systems", store);
        // Opening the store directly as a user-scope INI file must show a group named Averaging,
        // the same section Store writes raw texts into.
        QVERIFY(s.childGroups().contains(QStringLiteral("Averaging")));
    }

    // The field text lists eleven integer columns: StatOptionsIndex, parentkey, then the nine
    // option fields. The structure holds the same count.
    void theRowForm()
    {
        QCOMPARE(clsStatOptions::StatOptionsFields(),
            QStringLiteral("New adInteger as StatOptionsIndex,  New adInteger as parentkey,  New "
                           "adInteger as CombineND,  New adInteger as NDNumericalValue ,  New "
                           "adInteger as CombineDays ,  New adInteger as ClassifyJValue ,  New "
                           "adInteger as DiscardManualOutliers ,  New adInteger as UseJValue ,  "
                           "New adInteger as HandPickPooled ,  New adInteger as "
                           "HandPickPooledInDay ,  New adInteger as HandPickDays "));
        // The recordset starts with the structure and no rows; each CopyStatOptionsToRecordset
        // call appends one row.
        MemoryRecordset rs {clsStatOptions::StatOptionsStructure(), {}};
        QCOMPARE(rs.structure.count(), 11);

        clsStatOptions a;
        a.CombineND = clsStatOptions::NDDilution;
        a.NDNumericalValue = clsStatOptions::NDLimit;
        a.UseJValue = true;
        a.HandPickDays = true;
        a.CopyStatOptionsToRecordset(rs, 7);
        clsStatOptions b;
        b.CopyStatOptionsToRecordset(rs, 8);
        QCOMPARE(rs.rows.size(), 2);
        const QSqlRecord& row = rs.rows.first();
        // StatOptionsIndex is 1 in both rows, so it does not count the rows written.
        QCOMPARE(row.value("StatOptionsIndex").toInt(), 1);
        QCOMPARE(rs.rows.at(1).value("StatOptionsIndex").toInt(), 1);
        QCOMPARE(row.value("parentkey").toInt(), 7);
        // NDDilution is written as 1 and NDLimit as 2.
        QCOMPARE(row.value("CombineND").toInt(), 1);
        QCOMPARE(row.value("NDNumericalValue").toInt(), 2);
        // A true flag is written as -1 and a false one as 0.
        QCOMPARE(row.value("UseJValue").toInt(), -1);
        QCOMPARE(row.value("HandPickDays").toInt(), -1);
        QCOMPARE(row.value("DiscardManualOutliers").toInt(), 0);

        // Reading takes the first row, and any non-zero number is True.
        rs.rows.first().setValue("DiscardManualOutliers", 5);
        clsStatOptions c;
        // Only the first row is read, the one with parentkey 7. Because of that c gets NDDilution
        // from a, not the defaults of b's row.
        c.CopyRecordsetToStatOptions(rs);
        QCOMPARE(c.CombineND, clsStatOptions::NDDilution);
        QVERIFY(c.UseJValue && c.HandPickDays && c.DiscardManualOutliers);
    }

    // Three row-form failures each throw DatabaseError: reading with no rows, reading a row whose
    // values are empty, and writing into a structure that lacks a column.
    void rowFormFailures()
    {
        clsStatOptions o;
        MemoryRecordset none {clsStatOptions::StatOptionsStructure(), {}};
        QVERIFY_THROWS_EXCEPTION(DatabaseError, o.CopyRecordsetToStatOptions(none));
        MemoryRecordset emptyValue = none;
        emptyValue.rows << none.structure; // a row whose values are all empty
        QVERIFY_THROWS_EXCEPTION(DatabaseError, o.CopyRecordsetToStatOptions(emptyValue));
        QSqlRecord shortStructure = none.structure;
        shortStructure.remove(shortStructure.indexOf("UseJValue"));
        MemoryRecordset lacking {shortStructure, {}};
        QVERIFY_THROWS_EXCEPTION(DatabaseError, o.CopyStatOptionsToRecordset(lacking, 1));
        // The failed write leaves no partial row behind.
        QVERIFY(lacking.rows.isEmpty());
    }
};

// QTEST_GUILESS_MAIN gives a main with no GUI application, as no case here makes a widget.
QTEST_GUILESS_MAIN(tst_clsStatOptions)
#include "tst_clsStatOptions.moc"
