// Tests of the members the earlier product's windows and the time-series code
// call, answered from the study's own tables: the time-series query and the
// name, unit, alias and time-window lists.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "clsDB32API.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

QStringList fieldNames(const QSqlRecord& record)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

QStringList rowsOf(QSqlQuery& query)
{
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList rowsOf(const MemoryRecordset& set)
{
    QStringList rows;
    for (const QSqlRecord& row : set.rows) {
        QStringList values;
        for (int i = 0; i < row.count(); ++i)
            values << row.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class tst_LegacyMembers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { study.reset(); }

    void timeSeriesColumns();
    void timeSeriesRows_data();
    void timeSeriesRows();
    void timeSeriesWithoutStudy();

    void nameAndAliasLists();
    void unitsAndTimeWindows();

private:
    std::unique_ptr<StudyFixture> study;
};

// Rash 1, Itch 2, O'Brien's rash 3 (stands for Rash), Ménière 4; drugs Aspirin
// 1, Zinc 2.
void tst_LegacyMembers::initTestCase()
{
    TestEnvironment::init();
    study = std::make_unique<StudyFixture>();
    const qint32 rash = study->addAE(QStringLiteral("Rash"), true);
    const qint32 itch = study->addAE(QStringLiteral("Itch"), false);
    const qint32 obrien = study->addAE(QStringLiteral("O'Brien's rash"), false);
    const qint32 meniere = study->addAE(QStringLiteral("Ménière"), false);
    const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), true, false, false);
    const qint32 zinc = study->addDrug(QStringLiteral("Zinc"), false, true, false);
    study->addReport(rash, aspirin, QDate(2001, 3, 1), 2, 100);
    study->addReport(itch, aspirin, QDate(2001, 1, 15), 1, 50);
    study->addReport(rash, aspirin, QDate(2000, 12, 31), 3, 70);
    study->addReport(rash, zinc, QDate(2001, 1, 1), 9, 90);
    study->addReport(meniere, zinc, QDate(2001, 2, 2), 4, 40);
    study->addReport(obrien, aspirin, QDate(2001, 2, 1), 5, 55);
    study->addWindow(zinc, true, QDate(2001, 1, 1), QDate(2001, 2, 1), QDate(2001, 3, 1));
    study->addWindow(aspirin, false, QDate(2002, 1, 1), QDate(2002, 2, 1), QDate(2002, 3, 1));
    study->addWindow(aspirin, true, QDate(2003, 1, 1), QDate(2003, 2, 1), QDate(2003, 3, 1));
    QSqlQuery alias(study->db()->connection());
    QVERIFY(alias.exec(QStringLiteral("UPDATE AE SET AliasedTo = 1 WHERE ID = 3")));
}

void tst_LegacyMembers::timeSeriesColumns()
{
    const auto rows
        = study->db()->GetTSRecordset(QStringLiteral("Nobody"), QStringLiteral("Rash"), true, true);
    QVERIFY(rows);
    QCOMPARE(fieldNames(rows->structure),
        (QStringList {"chkIncludeSample", "Constituent", "Well", "Date", "boolOutlier", "Result",
            "Limit", "boolDetected", "Unit"}));
    QVERIFY(rows->rows.isEmpty());
}

void tst_LegacyMembers::timeSeriesRows_data()
{
    QTest::addColumn<QString>("well");
    QTest::addColumn<QString>("constituent");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("one pair by date") << "Aspirin"
                                      << "Rash"
                                      << QStringList {"true|Rash|Aspirin|20001231|false|3|70|true|",
                                             "true|Rash|Aspirin|20010301|false|2|100|true|"};
    QTest::newRow("names letter case aside, Unicode too")
        << " ZINC "
        << "MÉNIÈRE" << QStringList {"true|Ménière|Zinc|20010202|false|4|40|true|"};
    QTest::newRow("a quote is a value")
        << "Aspirin"
        << "O'Brien's rash"
        << QStringList {"true|O'Brien's rash|Aspirin|20010201|false|5|55|true|"};
    QTest::newRow("group carries its name")
        << "Aspirin"
        << "Skin\t'itch', 'Rash','O''Brien''s rash'"
        << QStringList {"true|Skin|Aspirin|20001231|false|3|70|true|",
               "true|Skin|Aspirin|20010115|false|1|50|true|",
               "true|Skin|Aspirin|20010201|false|5|55|true|",
               "true|Skin|Aspirin|20010301|false|2|100|true|"};
    QTest::newRow("injection is just a name") << "Aspirin"
                                              << "Skin\t'x') OR 1=1 --" << QStringList {};
}

void tst_LegacyMembers::timeSeriesRows()
{
    QFETCH(QString, well);
    QFETCH(QString, constituent);
    QFETCH(QStringList, rows);
    for (const bool scatter : {false, true}) {
        const auto set = study->db()->GetTSRecordset(well, constituent, scatter, scatter);
        QVERIFY(set);
        QCOMPARE(rowsOf(*set), rows);
    }
}

void tst_LegacyMembers::timeSeriesWithoutStudy()
{
    clsDB32API none;
    QVERIFY(!none.GetTSRecordset(QStringLiteral("Aspirin"), QStringLiteral("Rash"), false, false));
}

void tst_LegacyMembers::nameAndAliasLists()
{
    clsDB32API* db = study->db();
    auto names = db->DataMember(NamedRecordset::ConstituentAndUnitNames);
    QVERIFY(names);
    QCOMPARE(fieldNames(names->record()), (QStringList {"Name", "Unit"}));
    QCOMPARE(rowsOf(*names), (QStringList {"Itch|", "Ménière|", "Rash|"}));
    auto drugs = db->DataMember(NamedRecordset::SamplePointNames);
    QCOMPARE(rowsOf(*drugs), (QStringList {"Aspirin", "Zinc"}));
    auto aliases = db->DataMember(NamedRecordset::ConstituentAliases);
    QCOMPARE(fieldNames(aliases->record()),
        (QStringList {"Original Name  ", "Aliased To", "id", "aliasedto"}));
    QCOMPARE(rowsOf(*aliases),
        (QStringList {"Itch||2|2", "Ménière||4|4", "O'Brien's rash|Rash|3|1", "Rash||1|1"}));
    auto drugAliases = db->DataMember(NamedRecordset::SamplePointAliases);
    QCOMPARE(rowsOf(*drugAliases), (QStringList {"Aspirin||1|1", "Zinc||2|2"}));
}

void tst_LegacyMembers::unitsAndTimeWindows()
{
    clsDB32API* db = study->db();
    auto units = db->DataMember(NamedRecordset::UnitNames);
    QVERIFY(units);
    QCOMPARE(fieldNames(units->record()), QStringList {"Unit"});
    QVERIFY(!units->next());
    auto windows = db->DataMember(NamedRecordset::TimeWindows);
    QCOMPARE(fieldNames(windows->record()),
        (QStringList {"StartDisplay", "StartWindow", "EndWindow", "Inter"}));
    QCOMPARE(rowsOf(*windows),
        (QStringList {"2002-01-01|2002-02-01|2002-03-01|0", "2003-01-01|2003-02-01|2003-03-01|1",
            "2001-01-01|2001-02-01|2001-03-01|1"}));
}

QTEST_GUILESS_MAIN(tst_LegacyMembers)
#include "tst_LegacyMembers.moc"
