// Tests of the record helpers and the study-file probes: the stored study name
// read without opening the study, and whether a study is held.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/DBUtils.h"
#include "studydb/StudySql.h"
#include <QSqlQuery>

#include <QProcess>
#include <QSqlField>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_DBUtils : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void hasField_data();
    void hasField();
    void cloneCopiesStructureAndRows_data();
    void cloneCopiesStructureAndRows();
    void copyRowsIntoFixedLengthFields();
    void copyRowsNeedsEveryField();
    void getStudyName_data();
    void getStudyName();
    void isDatabaseLocked_data();
    void isDatabaseLocked();
    void heldByAnotherProcess();
    void serverNameFollowsTheStudyFile();

private:
    QString prepare(const QString& kind, const QString& fileName);
    // All cases share one temporary directory, which initTestCase checks is valid.
    QTemporaryDir dir;
    // serial gives each prepare call its own numbered subdirectory, so several cases can all use
    // the name "Trial.vxs"; the third call writes under "3/".
    int serial = 0;
};

void tst_DBUtils::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

void tst_DBUtils::hasField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("exact") << "Name" << true;
    // Matching ignores surrounding blanks and letter case: " name " finds the field stored as
    // "NAME".
    QTest::newRow("blanks and case") << " name " << true;
    // The stored field name " Count " has blanks around it and is still found by "Count".
    QTest::newRow("field name with blanks") << "Count" << true;
    QTest::newRow("absent") << "Names" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_DBUtils::hasField()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QSqlRecord record;
    record.append(QSqlField(QStringLiteral("NAME"), QMetaType(QMetaType::QString)));
    record.append(QSqlField(QStringLiteral(" Count "), QMetaType(QMetaType::Int)));
    QCOMPARE(DBUtils::HasField(record, name), found);
}

// A small source table: an id, a text, a number that may be Null and the
// relation field of a hierarchical record.
static QSqlDatabase sourceTable(const QString& path)
{
    QSqlDatabase db = StudySql::Create(path);
    StudySql::Run(db,
        QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT, amount DOUBLE, parentkey INTEGER)"));
    StudySql::Run(db,
        QStringLiteral("INSERT INTO t VALUES (1, 'first name', 2.5, 7), (2, 'second', NULL, 7)"));
    return db;
}

void tst_DBUtils::cloneCopiesStructureAndRows_data()
{
    QTest::addColumn<bool>("forwardOnly");
    QTest::newRow("scrollable source") << false;
    QTest::newRow("forward-only source") << true;
}

void tst_DBUtils::cloneCopiesStructureAndRows()
{
    QFETCH(bool, forwardOnly);
    QSqlDatabase db = sourceTable(dir.filePath(QStringLiteral("clone%1.db").arg(forwardOnly)));
    {
        QSqlQuery query(db);
        // A forward-only query cannot step back, so CloneRecordset has to manage with a single
        // forward pass.
        query.setForwardOnly(forwardOnly);
        QVERIFY(query.exec(QStringLiteral("SELECT * FROM t ORDER BY id")));
        const MemoryRecordset copy = DBUtils::CloneRecordset(query);
        QStringList fields;
        for (int i = 0; i < copy.structure.count(); ++i)
            fields << copy.structure.fieldName(i);
        // The copy keeps the source's field names in select order.
        QCOMPARE(fields, (QStringList {"id", "name", "amount", "parentkey"}));
        QCOMPARE(copy.rows.size(), 2);
        QCOMPARE(copy.rows[0].value("name").toString(), QStringLiteral("first name"));
        QCOMPARE(copy.rows[0].value("amount").toDouble(), 2.5);
        // parentkey holds 7 in both source rows, yet it comes out Null.
        QVERIFY(copy.rows[0].isNull("parentkey")); // the relation field is never copied
        QVERIFY(copy.rows[1].isNull("amount"));    // Null is not written
        if (!forwardOnly)
            QCOMPARE(query.at(), 0); // back on the first row
    }
    StudySql::Close(db);
}

void tst_DBUtils::copyRowsIntoFixedLengthFields()
{
    QSqlDatabase db = sourceTable(dir.filePath(QStringLiteral("fixed.db")));
    {
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT id, name, amount FROM t ORDER BY id")));
        MemoryRecordset destination;
        QSqlField id(QStringLiteral("ID"), QMetaType(QMetaType::Int));
        QSqlField name(QStringLiteral("Name"), QMetaType(QMetaType::QString));
        // With a length of 5, "first name" is cut to "first" and "second" to "secon".
        name.setLength(5);
        QSqlField amount(QStringLiteral("amount"), QMetaType(QMetaType::Double));
        // The default of -1.0 remains where the source amount is Null, as in row 2.
        amount.setDefaultValue(-1.0);
        destination.structure.append(id);
        destination.structure.append(name);
        destination.structure.append(amount);
        // A row is already there, so the two copied rows go to indices 1 and 2, for a size of 3.
        destination.rows.append(destination.structure); // rows already there stay
        DBUtils::CopyRecordsetRows(query, destination);
        QCOMPARE(destination.rows.size(), 3);
        QCOMPARE(destination.rows[1].value("Name").toString(), QStringLiteral("first"));
        QCOMPARE(destination.rows[2].value("Name").toString(), QStringLiteral("secon"));
        QCOMPARE(destination.rows[2].value("amount").toDouble(), -1.0); // Null keeps the default
    }
    StudySql::Close(db);
}

void tst_DBUtils::copyRowsNeedsEveryField()
{
    QSqlDatabase db = sourceTable(dir.filePath(QStringLiteral("missing.db")));
    {
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT id, name FROM t ORDER BY id")));
        MemoryRecordset destination;
        destination.structure.append(QSqlField(QStringLiteral("id"), QMetaType(QMetaType::Int)));
        // The source's name field has no counterpart in the destination, so CopyRecordsetRows
        // throws DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, DBUtils::CopyRecordsetRows(query, destination));
    }
    StudySql::Close(db);
}

// Makes what a case needs at a new path and returns the path.
QString tst_DBUtils::prepare(const QString& kind, const QString& fileName)
{
    // serial is raised first, so even the first call gets a fresh subdirectory.
    ++serial;
    QDir(dir.path()).mkpath(QString::number(serial));
    const QString path = dir.filePath(QString::number(serial) + QLatin1Char('/') + fileName);
    if (kind == QLatin1String("study")) {
        // The stored name has blanks at both ends, which GetStudyName is expected to trim.
        StudyFixture::makeStudy(path, QStringLiteral("  Trial, phase 2  "));
    } else if (kind == QLatin1String("no name row")) {
        StudyFixture::makeStudy(path);
        // This makes a study that has no Name row in INISettings.
        StudyFixture::run(path, {"DELETE FROM INISettings WHERE Tag = 'Name'"});
    } else if (kind == QLatin1String("empty name")) {
        StudyFixture::makeStudy(path, QString());
    } else if (kind == QLatin1String("text")) {
        // 4096 bytes of 'x' make a file that exists but is not a study.
        TestEnvironment::writeFile(path, QByteArray(4096, 'x'));
    }
    // Any other kind, such as "missing", creates only the directory, so the path names no file.
    return path;
}

void tst_DBUtils::getStudyName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("stored name, trimmed") << "study"
                                          << "Trial, phase 2";
    QTest::newRow("no name row: the file name") << "no name row"
                                                << "Trial.vxs";
    QTest::newRow("empty name") << "empty name"
                                << "";
    QTest::newRow("not a study: the file name") << "text"
                                                << "Trial.vxs";
    QTest::newRow("no file") << "missing"
                             << "";
}

void tst_DBUtils::getStudyName()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const QString path = prepare(kind, QStringLiteral("Trial.vxs"));
    QCOMPARE(DBUtils::GetStudyName(path), expected);
    // The probe changes nothing and leaves no lock.
    QVERIFY(!StudyLock::heldHere(path));
}

void tst_DBUtils::isDatabaseLocked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("openHere");
    QTest::addColumn<bool>("locked");
    QTest::newRow("missing file") << "missing" << false << false;
    QTest::newRow("free study") << "study" << false << false;
    QTest::newRow("study open in this process") << "study" << true << true;
    // A file that is not a study counts as locked.
    QTest::newRow("not a study") << "text" << false << true;
}

void tst_DBUtils::isDatabaseLocked()
{
    QFETCH(QString, kind);
    QFETCH(bool, openHere);
    QFETCH(bool, locked);
    const QString path = prepare(kind, QStringLiteral("Trial.vxs"));
    clsDB32API db;
    if (openHere)
        QVERIFY(db.LoadSite(path));
    QCOMPARE(DBUtils::IsDatabaseLocked(path), locked);
    if (openHere) // the probe leaves the holder working
        QCOMPARE(db.Site().Name, QStringLiteral("  Trial, phase 2  "));
}

void tst_DBUtils::heldByAnotherProcess()
{
    // The flock program takes an exclusive lock from a separate process; the case is skipped where
    // flock is absent.
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        QSKIP("the flock program is not installed");
    const QString path = prepare(QStringLiteral("study"), QStringLiteral("Trial.vxs"));
    QProcess holder;
    holder.start(flock,
        {QStringLiteral("-x"), path, QStringLiteral("-c"), QStringLiteral("echo held; read line")});
    QVERIFY(holder.waitForStarted());
    // Waiting for the "held" output makes sure the lock is taken before probing, with a limit of
    // 10 seconds.
    QVERIFY(holder.waitForReadyRead(10000));
    QVERIFY(DBUtils::IsDatabaseLocked(path));
    clsDB32API db;
    // While another process holds the study, LoadSite throws DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, (void)db.LoadSite(path));
    // The name can still be read while another process holds the study.
    QCOMPARE(DBUtils::GetStudyName(path), QStringLiteral("Trial, phase 2"));
    // The newline ends the read, the shell exits and flock releases the lock.
    holder.write("\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(!DBUtils::IsDatabaseLocked(path));
}

void tst_DBUtils::serverNameFollowsTheStudyFile()
{
    const QString path = prepare(QStringLiteral("study"), QStringLiteral("Trial.vxs"));
    // This second study sits in its own subdirectory and differs in case, so its server name must
    // differ.
    const QString other = prepare(QStringLiteral("study"), QStringLiteral("trial.vxs"));
    // This path reaches the same file through "../", so the server name has to come from the
    // resolved file, not the literal path.
    const QString viaDots = QFileInfo(path).path() + QStringLiteral("/../")
        + QFileInfo(path).dir().dirName() + QStringLiteral("/Trial.vxs");
    QVERIFY(!StudyLock::serverName(path).isEmpty());
    QCOMPARE(StudyLock::serverName(viaDots), StudyLock::serverName(path));
    QVERIFY(StudyLock::serverName(other) != StudyLock::serverName(path));
    // A path that names no file gives an empty server name.
    QCOMPARE(StudyLock::serverName(dir.filePath(QStringLiteral("none.vxs"))), QString());
}

QTEST_GUILESS_MAIN(tst_DBUtils)
#include "tst_DBUtils.moc"
