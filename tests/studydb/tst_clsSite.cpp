// Tests of the study identity record: comparison, clearing, and the record
// form used by saved plot documents.
#include "TestEnvironment.h"
#include "studydb/clsSite.h"

#include <QSqlField>
#include <QTest>

// Tests clsSite's comparison, reset and copy, and its exchange with record fields of fixed text
// widths.
class tst_clsSite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void compare_data();
    void compare();
    void resetClearsToTheEmptyDate();
    void copyTakesEveryMember();
    void copySiteToRecordsetCutsTexts();
    void copyRecordsetToSiteSkipsMissingAndNull();
    void siteInfoFieldsText();
};

void tst_clsSite::compare_data()
{
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("id1");
    QTest::addColumn<QString>("name2");
    QTest::addColumn<QString>("id2");
    // In these rows a differing name gives 1 and a differing id gives 2, together 3. An empty or
    // blank name gives 4, unless both ids are present and differ, which gives 2.
    QTest::addColumn<int>("code");
    QTest::newRow("same name, same id") << "Trial"
                                        << "{A}"
                                        << "Trial"
                                        << "{A}" << 0;
    QTest::newRow("same name, other id") << "Trial"
                                         << "{A}"
                                         << "Trial"
                                         << "{B}" << 2;
    QTest::newRow("other name, same id") << "Trial"
                                         << "{A}"
                                         << "Other"
                                         << "{A}" << 1;
    QTest::newRow("other name, other id") << "Trial"
                                          << "{A}"
                                          << "Other"
                                          << "{B}" << 3;
    QTest::newRow("empty name, same id") << ""
                                         << "{A}"
                                         << "Trial"
                                         << "{A}" << 4;
    // A name of only blanks counts as empty, so with one id missing the result is 4.
    QTest::newRow("empty name, one id empty") << "Trial"
                                              << ""
                                              << "  "
                                              << "{A}" << 4;
    QTest::newRow("empty name, other id") << "Trial"
                                          << "{A}"
                                          << ""
                                          << "{B}" << 2;
    // An id of only blanks counts as missing, so matching names alone give 0.
    QTest::newRow("same name, one id empty") << "Trial"
                                             << "{A}"
                                             << "Trial"
                                             << " " << 0;
    QTest::newRow("other name, one id empty") << "Trial"
                                              << ""
                                              << "Other"
                                              << "{B}" << 1;
    // Names are trimmed and compared without case, so " trial  " and "TRIAL" match. Two missing
    // ids do not count as a difference.
    QTest::newRow("case and blanks ignored, no ids") << " trial  "
                                                     << ""
                                                     << "TRIAL"
                                                     << "" << 0;
    // Ids are also trimmed and compared without case.
    QTest::newRow("ids compared without case") << "Trial"
                                               << " {abc} "
                                               << "Trial"
                                               << "{ABC}" << 0;
}

void tst_clsSite::compare()
{
    QFETCH(QString, name1);
    QFETCH(QString, id1);
    QFETCH(QString, name2);
    QFETCH(QString, id2);
    QFETCH(int, code);
    clsSite a, b;
    a.Name = name1;
    a.StudyID = id1;
    b.Name = name2;
    b.StudyID = id2;
    QCOMPARE(int(a.Compare(b)), code);
}

// Reset empties every text member and sets both times to the empty date. The test expects that
// date to be midnight of 29 December 1899, the same value as clsSite::EmptyDate().
void tst_clsSite::resetClearsToTheEmptyDate()
{
    clsSite site;
    site.Name = QStringLiteral("x");
    site.filename = QStringLiteral("/a/b.vxs");
    site.StudyID = QStringLiteral("{A}");
    site.DBModTime = QDateTime::currentDateTime();
    site.DBAddDescription = QStringLiteral("y");
    site.Reset();
    QVERIFY(site.Name.isEmpty() && site.filename.isEmpty() && site.StudyID.isEmpty());
    QVERIFY(site.DBModDescription.isEmpty() && site.DBAddDescription.isEmpty());
    QCOMPARE(site.DBModTime, QDateTime(QDate(1899, 12, 29), QTime(0, 0)));
    QCOMPARE(site.DBAddTime, clsSite::EmptyDate());
}

// copy() must take all seven members, including filename, which the record form does not carry.
void tst_clsSite::copyTakesEveryMember()
{
    clsSite source;
    source.Name = QStringLiteral("n");
    source.filename = QStringLiteral("f");
    source.StudyID = QStringLiteral("i");
    source.DBModTime = QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9));
    source.DBModDescription = QStringLiteral("m");
    source.DBAddTime = QDateTime(QDate(2013, 1, 2), QTime(3, 4, 5));
    source.DBAddDescription = QStringLiteral("a");
    clsSite target;
    target.copy(source);
    QCOMPARE(target.Name, source.Name);
    QCOMPARE(target.filename, source.filename);
    QCOMPARE(target.StudyID, source.StudyID);
    QCOMPARE(target.DBModTime, source.DBModTime);
    QCOMPARE(target.DBModDescription, source.DBModDescription);
    QCOMPARE(target.DBAddTime, source.DBAddTime);
    QCOMPARE(target.DBAddDescription, source.DBAddDescription);
}

// Fields whose names end in "Time" are typed as date-times and all others as strings, matching the
// column types listed by SiteInfoFields().
static QSqlRecord siteRecord(const QStringList& fields)
{
    QSqlRecord record;
    for (const QString& name : fields)
        record.append(QSqlField(name,
            QMetaType(
                name.endsWith(QLatin1String("Time")) ? QMetaType::QDateTime : QMetaType::QString)));
    return record;
}

// Texts are cut to the field widths given in SiteInfoFields(). A 40-character name becomes 32, a
// 45-character id becomes 40, and a 130-character description becomes 128. The date is copied
// unchanged.
void tst_clsSite::copySiteToRecordsetCutsTexts()
{
    clsSite site;
    site.Name = QString(40, QLatin1Char('n'));
    site.StudyID = QString(45, QLatin1Char('i'));
    site.DBModDescription = QString(130, QLatin1Char('m'));
    site.DBModTime = QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7));
    QSqlRecord record = siteRecord(
        {"SiteName", "SiteID", "DBModTime", "DBModDescription", "DBAddTime", "DBAddDescription"});
    site.CopySiteToRecordset(record);
    QCOMPARE(record.value("SiteName").toString(), QString(32, QLatin1Char('n')));
    QCOMPARE(record.value("SiteID").toString(), QString(40, QLatin1Char('i')));
    QCOMPARE(record.value("DBModDescription").toString(), QString(128, QLatin1Char('m')));
    QCOMPARE(record.value("DBModTime").toDateTime(), site.DBModTime);
}

// The site is cleared before copying. StudyID "{old}" becomes empty because the record has no
// SiteID field, and filename becomes empty because no field maps to it. The null DBAddTime leaves
// the empty date.
void tst_clsSite::copyRecordsetToSiteSkipsMissingAndNull()
{
    QSqlRecord record = siteRecord({"SiteName", "DBModTime", "DBModDescription", "DBAddTime"});
    record.setValue("SiteName", QStringLiteral("Trial"));
    record.setValue("DBModTime", QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7)));
    record.setValue("DBModDescription", QStringLiteral("merged"));
    record.setNull("DBAddTime");
    clsSite site;
    site.StudyID = QStringLiteral("{old}");
    site.filename = QStringLiteral("/x.vxs");
    site.CopyRecordsetToSite(record);
    QCOMPARE(site.Name, QStringLiteral("Trial"));
    QCOMPARE(site.StudyID, QString()); // no SiteID field
    QCOMPARE(site.filename, QString());
    QCOMPARE(site.DBModTime, QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7)));
    QCOMPARE(site.DBModDescription, QStringLiteral("merged"));
    QCOMPARE(site.DBAddTime, clsSite::EmptyDate());
}

// The declaration text is compared character for character, including the two spaces before each
// date field name.
void tst_clsSite::siteInfoFieldsText()
{
    QCOMPARE(clsSite::SiteInfoFields(),
        QStringLiteral(
            "New adWChar(32) as SiteName, New adWChar(40) as SiteID, New adDate as  DBModTime, New "
            "adWChar(128) as DBModDescription, New adDate as  DBAddTime, New adWChar(128) as "
            "DBAddDescription "));
}

QTEST_GUILESS_MAIN(tst_clsSite)
#include "tst_clsSite.moc"
