// Tests of the study database object: creation of a study file, loading and
// switching studies with their backups and lock, nested transactions, the
// settings table and its accessors, the identity record, time windows, the
// date range and the feature test.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/DBUtils.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudySql.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each slot builds its own clsDB32API objects on files in dir. init increments serial before every
// row, and freshStudy puts its files in a folder named by that number, so rows never share a
// study.
class tst_clsDB32API : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // creation
    void creationWritesExactlyTheIdentityRows();
    void creationCancelledByTheAlertLeavesNothing();
    void creationRefusesAnExistingFile();
    void creationGivesEachStudyItsOwnIdentifier();

    // loading, switching, backups, lock
    void loadSite_data();
    void loadSite();
    void blankPathKeepsTheLoadedStudy();
    void switchingRemovesTheFirstStudysBackup_data();
    void switchingRemovesTheFirstStudysBackup();
    void destructionRemovesOnlyTheStudysOwnBackup_data();
    void destructionRemovesOnlyTheStudysOwnBackup();
    void openStudyIsLockedUntilDestroyed();
    void dbok_data();
    void dbok();
    void writeFailureOfAStudyNoLongerAtItsPath_data();
    void writeFailureOfAStudyNoLongerAtItsPath();
    void aStudyMarkedReadOnlyIsReadOnlyForEveryUser();
    void aStudyInUseElsewhereIsToldInOneSentence();
    void mergeIntoAStudyNoLongerAtItsPathIsRefusedFirst_data();
    void mergeIntoAStudyNoLongerAtItsPathIsRefusedFirst();

    // transactions
    void transactions_data();
    void transactions();

    // settings
    void newStudyOptionDefaults();
    void statisticalOptionsRoundTrip_data();
    void statisticalOptionsRoundTrip();
    void backgroundSettings_data();
    void backgroundSettings();
    void storedClipDataText_data();
    void storedClipDataText();
    void settingsRows_data();
    void settingsRows();
    void settingsWithoutStudy();
    void overlongKeyIsRefused();

    // identity
    void userFieldsAreReadWhole_data();
    void userFieldsAreReadWhole();
    void siteIdentity_data();
    void siteIdentity();

    // time windows, date range, features
    void timeWindows();
    void saveTimeWindows_data();
    void saveTimeWindows();
    void dateRange_data();
    void dateRange();
    void supports_data();
    void supports();

private:
    // The path lies directly in dir, not in the row's numbered folder, so slots using it pick
    // names that no other row uses.
    QString studyPath(const QString& name) const { return dir.filePath(name); }
    // Makes the row's numbered folder if needed and a new study called name inside it; two calls
    // in one row need different names.
    QString freshStudy(const QString& name = QStringLiteral("Trial.vxs"));
    // Reads the first column of the first row as an integer; with no row it gives 0.
    static int count(const QString& path, const QString& sql)
    {
        return StudyFixture::column(path, sql).value(0).toInt();
    }

    QTemporaryDir dir;
    // Incremented by init before each row; it names the folder freshStudy uses.
    int serial = 0;
};

void tst_clsDB32API::initTestCase()
{
    TestEnvironment::init();
    // Settings saved under an empty file name take the help file's base name.
    ProgramState::Current().helpFile = dir.filePath(QStringLiteral("Vigitrax.chm"));
    QVERIFY(dir.isValid());
}

void tst_clsDB32API::init()
{
    // A folder of its own for every case.
    ++serial;
}

QString tst_clsDB32API::freshStudy(const QString& name)
{
    // mkpath succeeds when the folder already exists, so later calls in the same row reuse it.
    QDir().mkpath(dir.filePath(QString::number(serial)));
    const QString path = dir.filePath(QString::number(serial) + QLatin1Char('/') + name);
    StudyFixture::makeStudy(path);
    return path;
}

// ---- creation -----------------------------------------------------------------

void tst_clsDB32API::creationWritesExactlyTheIdentityRows()
{
    const QString path = studyPath(QStringLiteral("new.vxs"));
    QStringList alerts;
    {
        clsDB32API db;
        // AlertMessage hands the handler a qint16 by reference. Leaving it alone lets creation go
        // on, while the next slot sets it to -1 to cancel.
        connect(&db, &clsDB32API::AlertMessage, this,
            [&alerts](const QString& text, qint16&) { alerts << text; });
        // The name keeps its surrounding blanks and the comment its line break. The rows checked
        // below show both stored exactly as given, and the empty author stored as an empty value.
        db.MakeVigitraxDatabase(
            path, 1.0f, QStringLiteral(" Trial "), QString(), QStringLiteral("line 1\nline 2"));
        QCOMPARE(db.Site().filename, path);
        QVERIFY(!db.RefreshMergeRecordsets()); // the new file is left closed
    }
    // The alert comes exactly once, and its text begins with a blank before the words and the file
    // path.
    QCOMPARE(alerts, QStringList {QStringLiteral(" Creating new study in ") + path});
    // UniqueID differs on every creation, so it is left out here and checked on its own by
    // pattern. ORDER BY ID gives the order in which the rows were written.
    const QStringList rows = StudyFixture::column(path,
        QStringLiteral(
            "SELECT FileName || '|' || Section || '|' || Tag || '|' || Value FROM INISettings"
            " WHERE Tag <> 'UniqueID' ORDER BY ID"));
    QCOMPARE(rows,
        (QStringList {"Vigitrax.INI|Main|DBVersion|1", "DB32Api|Study|Name| Trial ",
            "DB32Api|Study|Author|", "DB32Api|Study|Comment|line 1\nline 2"}));
    const QString id = StudyFixture::column(path,
        QStringLiteral(
            "SELECT Value FROM INISettings WHERE FileName = 'DB32Api' AND Section = 'Study'"
            " AND Tag = 'UniqueID'"))
                           .value(0);
    // The identifier is a braced upper-case GUID, 38 characters in all.
    QVERIFY2(
        QRegularExpression(
            QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
            .match(id)
            .hasMatch(),
        qPrintable(id));
    for (const QString& table : QStringList {"SampleDate", "Drug", "AE", "Report", "Edits",
             "SelectionList", "Selection", "TimeWindow"})
        QCOMPARE(count(path, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)), 0);
    // SQLite keeps its rollback journal beside the file as path-journal while a write is under
    // way; finding none means every write of the creation has ended.
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

void tst_clsDB32API::creationCancelledByTheAlertLeavesNothing()
{
    const QString path = studyPath(QStringLiteral("cancelled.vxs"));
    clsDB32API db;
    connect(&db, &clsDB32API::AlertMessage, this,
        [](const QString&, qint16& cancelled) { cancelled = -1; });
    db.MakeVigitraxDatabase(path, 1.0f, QStringLiteral("Trial"), QString(), QString());
    QVERIFY(!QFile::exists(path));
}

void tst_clsDB32API::creationRefusesAnExistingFile()
{
    const QString path = studyPath(QStringLiteral("existing.vxs"));
    QVERIFY(TestEnvironment::writeFile(path, "keep me"));
    clsDB32API db;
    // The throw comes before the existing file is touched, so its bytes stay as written.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db.MakeVigitraxDatabase(path, 1.0f, "Trial", "", ""));
    QCOMPARE(TestEnvironment::readFile(path), QByteArray("keep me"));
}

void tst_clsDB32API::creationGivesEachStudyItsOwnIdentifier()
{
    const QString first = freshStudy(QStringLiteral("one.vxs"));
    const QString second = freshStudy(QStringLiteral("two.vxs"));
    // makeStudy names both studies Trial, so only the identifier tells them apart. Two objects can
    // hold two different files at once.
    clsDB32API a, b;
    QVERIFY(a.LoadSite(first));
    QVERIFY(b.LoadSite(second));
    QVERIFY(!a.Site().StudyID.trimmed().isEmpty());
    QVERIFY(a.Site().StudyID != b.Site().StudyID);
    QCOMPARE(int(a.Site().Compare(b.Site())), 2); // same name "Trial", other identifier
}

// ---- loading ------------------------------------------------------------------

void tst_clsDB32API::loadSite_data()
{
    QTest::addColumn<QString>("kind");    // what lies at the path
    QTest::addColumn<QString>("outcome"); // "true", "false" or "error"
    QTest::addColumn<QString>("reason");  // part of the error text
    QTest::newRow("study") << "study"
                           << "true"
                           << "";
    // '#', '?', '%20' and é carry meaning in URLs and percent encoding; the study must still open
    // with the name taken literally.
    QTest::newRow("study whose path has URL characters") << "odd name"
                                                         << "true"
                                                         << "";
    QTest::newRow("blank path") << "blank"
                                << "false"
                                << "";
    // A missing file is answered with false, not an error.
    QTest::newRow("missing file") << "missing"
                                  << "false"
                                  << "";
    QTest::newRow("text file") << "text"
                               << "error"
                               << "not a study";
    // A zero-byte file opens as an empty SQLite database, so it is refused only for lacking the
    // study's tables.
    QTest::newRow("empty file") << "empty"
                                << "error"
                                << "has no table";
    QTest::newRow("other SQLite database") << "sqlite"
                                           << "error"
                                           << "has no table SampleDate";
    // Blanks around a path are not trimmed, so this path names no file and loading answers false.
    QTest::newRow("study with blanks around the path") << "padded"
                                                       << "false"
                                                       << "";
}

void tst_clsDB32API::loadSite()
{
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    QFETCH(QString, reason);
    // Files made at this path sit in dir itself, one per kind, so rows do not collide.
    QString path = studyPath(QStringLiteral("load-%1.vxs").arg(kind));
    if (kind == QLatin1String("odd name")) {
        path = freshStudy(QStringLiteral("Trial #1 ?x=%20 \u00e9.vxs"));
    } else if (kind == QLatin1String("study") || kind == QLatin1String("padded")) {
        path = freshStudy();
        if (kind == QLatin1String("padded"))
            path = QStringLiteral("  ") + path
                + QStringLiteral(" "); // tested as given: no such file
    } else if (kind == QLatin1String("blank")) {
        path = QStringLiteral("   ");
    } else if (kind == QLatin1String("text")) {
        QVERIFY(TestEnvironment::writeFile(path, QByteArray(2048, 'x')));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(TestEnvironment::writeFile(path, QByteArray()));
    } else if (kind == QLatin1String("sqlite")) {
        // This is a valid SQLite database holding only an unrelated table, so the refusal is for
        // the missing SampleDate table, not for the file format.
        QSqlDatabase other = StudySql::Create(path);
        StudySql::Run(other, QStringLiteral("CREATE TABLE t (x)"));
        StudySql::Close(other);
    }

    clsDB32API db;
    if (outcome == QLatin1String("error")) {
        // Refusal is a thrown DatabaseError whose description names the cause; if LoadSite returns
        // instead, the row fails.
        try {
            (void)db.LoadSite(path); // refused: throws
            QFAIL("no error");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
        }
        // After the refusal no connection is left: merge recordsets cannot refresh and no
        // transaction can begin, yet Site() still names the path that was tried.
        QVERIFY(!db.RefreshMergeRecordsets()); // no half-open study
        QVERIFY(!db.BeginTrans());
        QCOMPARE(db.Site().filename, path);
        // The failed open holds no lock: another object may try again.
        QVERIFY(!StudyLock::heldHere(path));
        return;
    }
    const bool loaded = outcome == QLatin1String("true");
    QCOMPARE(db.LoadSite(path), loaded);
    QCOMPARE(db.RefreshMergeRecordsets(), loaded);
    // A blank path leaves the object's file name as it was, so the name is compared only for the
    // other kinds.
    if (kind != QLatin1String("blank"))
        QCOMPARE(db.Site().filename, path);
    if (loaded)
        QCOMPARE(db.Site().Name, QStringLiteral("Trial"));
}

void tst_clsDB32API::blankPathKeepsTheLoadedStudy()
{
    const QString path = freshStudy();
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    // With a study loaded, an empty or blank path answers true and leaves that study open.
    QVERIFY(db.LoadSite(QString()));
    QVERIFY(db.LoadSite(QStringLiteral("  ")));
    QVERIFY(db.LoadSite(path)); // the same file keeps the connection
    QCOMPARE(db.Site().filename, path);
    QVERIFY(db.RefreshMergeRecordsets());
}

void tst_clsDB32API::switchingRemovesTheFirstStudysBackup_data()
{
    QTest::addColumn<bool>("secondExists");
    QTest::newRow("to another study") << true;
    QTest::newRow("to a missing file") << false;
}

void tst_clsDB32API::switchingRemovesTheFirstStudysBackup()
{
    QFETCH(bool, secondExists);
    const QString first = freshStudy(QStringLiteral("First.vxs"));
    // A study's backup lies in the study's folder under its base name with the extension .BSS.
    const QString firstBackup = QFileInfo(first).path() + QStringLiteral("/First.BSS");
    const QString second = QFileInfo(first).path() + QStringLiteral("/Second.vxs");
    const QString secondBackup = QFileInfo(first).path() + QStringLiteral("/Second.BSS");
    QVERIFY(StudyBackup::Make(first));
    if (secondExists) {
        StudyFixture::makeStudy(second, QStringLiteral("Second study"));
        QVERIFY(StudyBackup::Make(second));
    } else {
        // With no second study, a plain file takes the second backup's name; it must survive the
        // failed switch.
        QVERIFY(TestEnvironment::writeFile(secondBackup, "backup 2"));
    }

    clsDB32API db;
    QVERIFY(db.LoadSite(first));
    // The answer reflects the second file alone. In both cases the first study's backup is
    // removed, its lock is released and the object names the second path.
    QCOMPARE(db.LoadSite(second), secondExists);
    QVERIFY(!QFile::exists(firstBackup));
    QVERIFY(QFile::exists(secondBackup));
    QCOMPARE(db.Site().filename, second);
    QCOMPARE(db.RefreshMergeRecordsets(), secondExists);
    QVERIFY(!DBUtils::IsDatabaseLocked(first)); // the first study is released
    if (secondExists)
        QCOMPARE(db.Site().Name, QStringLiteral("Second study"));
}

void tst_clsDB32API::destructionRemovesOnlyTheStudysOwnBackup_data()
{
    QTest::addColumn<QString>("backupOf"); // the study file the backup was made from
    QTest::addColumn<bool>("removeStudyFirst");
    QTest::addColumn<bool>("backupRemains");
    QTest::newRow("study present") << "Trial.VXS" << false << false;
    // With the study file gone, the backup is the only copy of the study, so it stays.
    QTest::newRow("study file gone: the backup is the only copy") << "Trial.VXS" << true << true;
    // A backup of Trial.v2 has the same base name and so the same Trial.BSS, but it belongs to
    // another study file and stays.
    QTest::newRow("another study's backup of the same name") << "Trial.v2" << false << true;
    QTest::newRow("a file that is no backup") << "" << false << true;
}

void tst_clsDB32API::destructionRemovesOnlyTheStudysOwnBackup()
{
    QFETCH(QString, backupOf);
    QFETCH(bool, removeStudyFirst);
    QFETCH(bool, backupRemains);
    const QString path = freshStudy(QStringLiteral("Trial.VXS"));
    const QString folder = QFileInfo(path).path();
    const QString backup = folder + QStringLiteral("/Trial.BSS");
    if (backupOf.isEmpty()) {
        QVERIFY(TestEnvironment::writeFile(backup, "not a backup"));
    } else {
        // freshStudy already made Trial.VXS, so only the other study file still needs making.
        if (!QFileInfo::exists(folder + QLatin1Char('/') + backupOf))
            StudyFixture::makeStudy(folder + QLatin1Char('/') + backupOf);
        QVERIFY(StudyBackup::Make(folder + QLatin1Char('/') + backupOf));
    }
    // Taken before the object runs; a removed backup reads back as empty bytes, as the final check
    // expects.
    const QByteArray backupBytes = TestEnvironment::readFile(backup);
    const QString settings = QStringLiteral("SELECT Value FROM INISettings ORDER BY rowid");
    // Afterwards, settings rows rather than bytes are compared, because marking the backup as kept
    // may change its file.
    const QStringList backupSettings
        = removeStudyFirst ? StudyFixture::column(backup, settings) : QStringList();
    // An unrelated backup file in the same folder, which no case may remove.
    QVERIFY(TestEnvironment::writeFile(folder + QStringLiteral("/Other.BSS"), "other"));
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(path));
        // The file is deleted while the object still has it open, so when the object is destroyed
        // no study is at the path.
        if (removeStudyFirst)
            QVERIFY(QFile::remove(path));
    }
    if (removeStudyFirst) {
        // The only copy stays, the same study, marked as kept for the next
        // opening.
        QVERIFY(StudyBackup::IsKept(backup));
        QCOMPARE(StudyFixture::column(backup, settings), backupSettings);
    } else {
        QCOMPARE(TestEnvironment::readFile(backup), backupRemains ? backupBytes : QByteArray());
    }
    QVERIFY(QFile::exists(folder + QStringLiteral("/Other.BSS")));
}

// A second object cannot open a held study, and when it goes it leaves the
// holder's backup alone (as a second launch that lost the study to the first).
void tst_clsDB32API::openStudyIsLockedUntilDestroyed()
{
    const QString path = freshStudy();
    QVERIFY(!DBUtils::IsDatabaseLocked(path));
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(path));
        // A backup is made while the study is held, so it can be seen that the second object
        // leaves it alone when destroyed.
        QVERIFY(StudyBackup::Make(path));
        QVERIFY(DBUtils::IsDatabaseLocked(path));
        {
            clsDB32API second;
            try {
                (void)second.LoadSite(path); // refused: throws
                QFAIL("a held study was opened twice");
            } catch (const DatabaseError& error) {
                QVERIFY2(error.description().contains(QStringLiteral("in use")),
                    qPrintable(error.description()));
            }
        }
        // It is still the holder's own backup after the refused object was destroyed.
        QCOMPARE(StudyBackup::KindOf(path), StudyBackup::Kind::Own);
        QVERIFY(db.RefreshMergeRecordsets()); // the holder is unaffected
        QCOMPARE(db.Site().Name, QStringLiteral("Trial"));
    }
    // Destroying the holder releases the lock.
    QVERIFY(!DBUtils::IsDatabaseLocked(path));
}

// Whether the open study can still be used: its file must still be the one at
// its path, and a query must run.
void tst_clsDB32API::dbok_data()
{
    QTest::addColumn<QString>("change"); // what happens to the study file once open
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("untouched") << "none" << 0 << 42 << "unchanged";
    QTest::newRow("no study open") << "not opened" << -1 << 42 << "unchanged";
    QTest::newRow("deleted") << "delete" << -1 << 42 << "unchanged";
    QTest::newRow("moved away") << "move" << -1 << 42 << "unchanged";
    // The copy has the same bytes, but it is another file at the same path.
    QTest::newRow("replaced by a copy") << "replace" << -1 << 42 << "unchanged";
    // SQLITE_NOTADB.
    QTest::newRow("header overwritten") << "overwrite" << -3 << 26 << "file is not a database";
}

void tst_clsDB32API::dbok()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(int, number);
    QFETCH(QString, text);
    const QString path = freshStudy();
    clsDB32API db;
    // With "not opened" the object never loads, so DBOK runs with no study at all.
    if (change != QLatin1String("not opened"))
        QVERIFY(db.LoadSite(path));
    if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("move")) {
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
    } else if (change == QLatin1String("replace")) {
        QVERIFY(QFile::copy(path, path + QStringLiteral(".copy")));
        QVERIFY(QFile::remove(path));
        // The file at the path now has the same bytes but is another file, and DBOK still answers
        // -1: it checks which file is at the path, not what the file contains.
        QVERIFY(QFile::rename(path + QStringLiteral(".copy"), path));
    } else if (change == QLatin1String("overwrite")) {
        // ReadWrite opens the file without truncating it. The 100 bytes of 'x' replace the header,
        // so the file is no longer a database.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(QByteArray(100, 'x')) == 100);
        file.close();
    }
    // These are values DBOK should leave alone unless it has a reason. In every row but the
    // overwritten header it sets only the status, so the code stays 42 and the message stays as it
    // was.
    qint16 answer = 99;
    qint32 code = 42;
    QString message = QStringLiteral("unchanged");
    db.DBOK(answer, code, message);
    QCOMPARE(int(answer), status);
    QCOMPARE(int(code), number);
    QCOMPARE(message, text);
}

// A change refused because the study's file was replaced, moved or deleted
// while it was open is told as that, not as a study that cannot be written
// to: its file and disk may well be writable.
void tst_clsDB32API::writeFailureOfAStudyNoLongerAtItsPath_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("why");
    QTest::newRow("replaced by another file")
        << "replace"
        << "the study's file was replaced or moved while the study was open; the file now at "
           "that name is another one";
    // Where it went is named.
    QTest::newRow("moved away") << "move"
                                << "the study's file was moved to {moved} while the study was open";
    QTest::newRow("deleted")
        << "delete"
        << "the study's file was moved, renamed or deleted while the study was open";
}

void tst_clsDB32API::writeFailureOfAStudyNoLongerAtItsPath()
{
    QFETCH(QString, change);
    QFETCH(QString, why);
    const QString path = freshStudy();
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    // Right after loading, the file at the path is the one held open.
    QVERIFY(db.StillAtItsPath());
    if (change == QLatin1String("replace")) {
        const QString other = path + QStringLiteral(".other");
        StudyFixture::makeStudy(other);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
    } else if (change == QLatin1String("move")) {
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
    } else {
        QVERIFY(QFile::remove(path));
    }
    QVERIFY(!db.StillAtItsPath());
    // ScriptedPrompts collects the prompts shown while it exists, so their titles and texts can be
    // compared.
    ScriptedPrompts prompts;
    try {
        db.SaveUserDBFields(QStringLiteral("Renamed"), QString(), QString());
        QFAIL("the change was made");
    } catch (const DatabaseError& failure) {
        // Show turns the caught failure into a prompt; the object is passed so the prompt can say
        // why the write failed.
        StudyWriteFailure::Show(failure, &db);
    }
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Database Error")});
    // {moved} marks where the moved file's new path goes; rows without it are left unchanged.
    why.replace(QStringLiteral("{moved}"), path + QStringLiteral(".moved"));
    QCOMPARE(prompts.shown.first().text,
        QStringLiteral("Couldn't save the changes to the study ") + path + QStringLiteral(": ")
            + why + QLatin1Char('.'));
}

// A study file marked read-only by its mode takes no change, whoever runs the
// program: root, whom the system lets write any file, too. The change is told as
// one to a study that cannot be written to, and the file keeps its bytes.
void tst_clsDB32API::aStudyMarkedReadOnlyIsReadOnlyForEveryUser()
{
    const QString path = freshStudy();
    // Read permission for owner, group and others, and write permission for none.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Gives the owner read and write permission again when the slot returns, whether it passed or
    // failed.
    const auto writable
        = qScopeGuard([&] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); });
    const QByteArray before = TestEnvironment::readFile(path);
    // Reason finds the cause from the path alone, with no study open.
    QCOMPARE(StudyWriteFailure::Reason(path),
        QStringLiteral("the study cannot be written to. Permission denied"));
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(path));
        ScriptedPrompts prompts;
        try {
            db.SaveUserDBFields(QStringLiteral("Renamed"), QString(), QString());
            QFAIL("the change was made");
        } catch (const DatabaseError& failure) {
            StudyWriteFailure::Show(failure, &db);
        }
        QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Database Error")});
        QCOMPARE(prompts.shown.first().text,
            QStringLiteral("Couldn't save the changes to the study ") + path
                + QStringLiteral(": the study cannot be written to. Permission denied."));
        // The refused rename left the study's name as it was.
        QCOMPARE(db.Site().Name, QStringLiteral("Trial"));
    }
    QCOMPARE(TestEnvironment::readFile(path), before);
}

// A study another program holds while it is read is told so, as one sentence
// with one full stop at its end.
void tst_clsDB32API::aStudyInUseElsewhereIsToldInOneSentence()
{
    const QString path = freshStudy();
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    // With a busy timeout of 0, reading a locked database fails at once instead of waiting.
    QVERIFY(QSqlQuery(db.connection()).exec(QStringLiteral("PRAGMA busy_timeout = 0")));
    QSqlDatabase other = StudySql::Open(path);
    const auto letGo = qScopeGuard([&other] { StudySql::Close(other); });
    QSqlQuery holding(other);
    // An exclusive transaction on a second connection holds the file, so the object's connection
    // cannot read it.
    QVERIFY(holding.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    ScriptedPrompts prompts;
    // Run returns false once the action has failed and the failure has been shown as a prompt.
    QVERIFY(!StudyReadFailure::Run([&db] { db.Site(); }, &db));
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Database Error")});
    QCOMPARE(prompts.shown.first().text,
        QStringLiteral("Couldn't read the study ") + path
            + QStringLiteral(": The study is in use by another program (database is locked)."));
    // Ends the exclusive hold before letGo closes the second connection at the end of the scope.
    QVERIFY(holding.exec(QStringLiteral("ROLLBACK")));
}

// A merge into a study whose file was replaced or moved while it was open is refused
// before anything is begun, for that cause: the study it holds open takes no report, and
// the merge says it merged nothing and why.
void tst_clsDB32API::mergeIntoAStudyNoLongerAtItsPathIsRefusedFirst_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("why");
    // Where it went is named.
    QTest::newRow("replaced by another file")
        << "replace"
        << "the study's file was moved to {moved} while the study was open; the file now at its "
           "old name is another one";
    QTest::newRow("moved away") << "move"
                                << "the study's file was moved to {moved} while the study was open";
}

void tst_clsDB32API::mergeIntoAStudyNoLongerAtItsPathIsRefusedFirst()
{
    QFETCH(QString, change);
    QFETCH(QString, why);
    const QString path = freshStudy();
    const QString reports = dir.filePath(QString::number(serial) + QStringLiteral("/reports.csv"));
    // Two reports as CSV lines, each ending in CR LF.
    QVERIFY(TestEnvironment::writeFile(
        reports, "Rash,Aspirin,2,100,01/15/2001\r\nHeadache,Ibuprofen,3,200,02/28/2001\r\n"));
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    QStringList alerts;
    connect(&db, &clsDB32API::AlertMessage, this,
        [&alerts](const QString& text, qint16&) { alerts << text; });
    // The study the program holds open goes elsewhere; another may take its name.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
    // In the replaced case another study now takes the old name, while the object still holds the
    // moved file.
    if (change == QLatin1String("replace"))
        StudyFixture::makeStudy(path);
    why.replace(QStringLiteral("{moved}"), path + QStringLiteral(".moved"));
    ScriptedPrompts prompts;
    try {
        // csvFormat describes how the lines of the reports file are laid out.
        db.MergeSampleData(reports, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
        QFAIL("the merge went on");
    } catch (const DatabaseError& failure) {
        QCOMPARE(failure.description(),
            QStringLiteral("Couldn't merge into the study ") + path + QStringLiteral(": ") + why
                + QStringLiteral(". Nothing was merged. Close the study, then open it from where "
                                 "its file is now."));
    }
    // Exactly one alert, saying that nothing was merged and why.
    QCOMPARE(alerts, QStringList {QStringLiteral("Nothing was merged: ") + why + QLatin1Char('.')});
    // The object's connection still reads the moved file, whose Report table must still be empty.
    QSqlQuery reportCount(db.connection());
    QVERIFY(reportCount.exec(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")));
    QVERIFY(reportCount.next());
    QCOMPARE(reportCount.value(0).toInt(), 0);
}

// ---- transactions ---------------------------------------------------------------

void tst_clsDB32API::transactions_data()
{
    // Steps: B begin, C commit, R rollback, I insert a drug row through the
    // study connection. Expected: depth at the end, drugs visible at the end,
    // drugs in the file after the object is gone.
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("stored");
    // Without a study BeginTrans answers false, and none of the steps changes the depth.
    QTest::newRow("no study: nothing begins") << false << "B C R" << 0 << 0 << 0;
    QTest::newRow("commit and rollback without transaction do nothing")
        << true << "C R I C R" << 0 << 1 << 1;
    QTest::newRow("two levels committed") << true << "B I B I C C" << 0 << 2 << 2;
    // Committing an inner level keeps its work only within the outer level; rolling the outer
    // level back undoes both inserts.
    QTest::newRow("outer rollback undoes committed inner work")
        << true << "B I B I C R" << 0 << 0 << 0;
    // Rolling back the inner level undoes only the second insert; the outer commit keeps the
    // first.
    QTest::newRow("inner rollback keeps outer work") << true << "B I B I R C" << 0 << 1 << 1;
    QTest::newRow("one of two levels committed leaves depth 1") << true << "B B C" << 1 << 0 << 0;
    // The first insert, made outside any transaction, reaches the file. The other two stay under
    // the still-open outer level, which destroying the object does not store: 3 visible, 1 stored.
    QTest::newRow("open transaction at the end is not stored")
        << true << "I B I B I C" << 1 << 3 << 1;
    // The rollback undoes only the middle insert; the inserts before and after it remain.
    QTest::newRow("rollback of a single level") << true << "I B I R I" << 0 << 2 << 2;
}

void tst_clsDB32API::transactions()
{
    QFETCH(bool, open);
    QFETCH(QString, steps);
    QFETCH(int, depth);
    QFETCH(int, visible);
    QFETCH(int, stored);
    const QString path = freshStudy();
    {
        clsDB32API db;
        if (open)
            QVERIFY(db.LoadSite(path));
        // The depth the test expects: B adds a level only when a study is open, while C and R take
        // one away but never go below 0. It is compared after every step.
        int expectedDepth = 0;
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("B")) {
                QCOMPARE(db.BeginTrans(), open);
                if (open)
                    ++expectedDepth;
            } else if (step == QLatin1String("C")) {
                db.CommitTrans();
                expectedDepth = qMax(0, expectedDepth - 1);
            } else if (step == QLatin1String("R")) {
                db.RollbackTrans();
                expectedDepth = qMax(0, expectedDepth - 1);
            } else {
                StudySql::Run(db.connection(),
                    QStringLiteral("INSERT INTO Drug (Name, AliasedTo, BatchID)"
                                   " VALUES ('d', 0, 0)"));
            }
            QCOMPARE(db.TransactionDepth(), expectedDepth);
        }
        QCOMPARE(db.TransactionDepth(), depth);
        if (open)
            QCOMPARE(
                StudyFixture::column(db.connection(), QStringLiteral("SELECT count(*) FROM Drug"))
                    .value(0)
                    .toInt(),
                visible);
    }
    // Read from the file after the object is gone, so it counts only what was actually written.
    QCOMPARE(count(path, QStringLiteral("SELECT count(*) FROM Drug")), stored);
}

// ---- settings -------------------------------------------------------------------

void tst_clsDB32API::newStudyOptionDefaults()
{
    clsDB32API db;
    QVERIFY(db.LoadSite(freshStudy()));
    // Each output starts at -1, so any value the call does not write is seen.
    qint16 order = -1, trend = -1, confidence = -1;
    qint32 minimum = -1;
    db.GetStatisticalOptions(order, minimum, trend, confidence);
    QCOMPARE(QList<int>({order, minimum, trend, confidence}), QList<int>({0, 100, 0, 99}));
    qint16 window = -1;
    bool clip = true;
    QString ignoreAfter;
    db.GetBackgroundSettings(window, clip, ignoreAfter);
    QCOMPARE(window, qint16(0));
    QCOMPARE(clip, false);
    QCOMPARE(ignoreAfter, QStringLiteral("20101231"));
}

void tst_clsDB32API::statisticalOptionsRoundTrip_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("by drugs, Mann-Kendall, 95")
        << QList<int> {1, 250, 1, 95} << QStringList {"1", "250", "1", "95"};
    // The limits of qint16 pass through the 16-bit outputs unchanged.
    QTest::newRow("negative and extreme")
        << QList<int> {-1, 32767, -32768, 0} << QStringList {"-1", "32767", "-32768", "0"};
    // The minimum is read into a qint32 and so keeps the full 32-bit maximum.
    QTest::newRow("minimum beyond 16 bits")
        << QList<int> {0, 2147483647, 0, 99} << QStringList {"0", "2147483647", "0", "99"};
}

void tst_clsDB32API::statisticalOptionsRoundTrip()
{
    QFETCH(QList<int>, values);
    QFETCH(QStringList, stored);
    const QString path = freshStudy();
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(path));
        db.SaveStatisticalOptions(values[0], values[1], values[2], values[3]);
        qint16 a, c, d;
        qint32 b;
        db.GetStatisticalOptions(a, b, c, d);
        QCOMPARE(QList<int>({a, b, c, d}), values);
    }
    // Each option is its own row of section Options, with its value stored as decimal text.
    QCOMPARE(StudyFixture::column(path,
                 QStringLiteral("SELECT Value FROM INISettings WHERE FileName = 'DB32Api'"
                                " AND Section = 'Options' ORDER BY ID")),
        stored);
    QCOMPARE(StudyFixture::column(path,
                 QStringLiteral("SELECT Tag FROM INISettings WHERE Section = 'Options'"
                                " ORDER BY ID")),
        (QStringList {"Order", "BackgroundMin", "TrendType", "TrendConf"}));
}

void tst_clsDB32API::backgroundSettings_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("clip");
    QTest::addColumn<QString>("ignoreAfter");
    QTest::addColumn<QString>("expectedIgnoreAfter");
    QTest::addColumn<QString>("storedClip");
    QTest::newRow("all three saved") << 30 << true << "20111130"
                                     << "20111130"
                                     << "True";
    QTest::newRow("empty date keeps the stored one") << 0 << false << ""
                                                     << "20050505"
                                                     << "False";
}

void tst_clsDB32API::backgroundSettings()
{
    QFETCH(int, window);
    QFETCH(bool, clip);
    QFETCH(QString, ignoreAfter);
    QFETCH(QString, expectedIgnoreAfter);
    QFETCH(QString, storedClip);
    const QString path = freshStudy();
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    // The first save puts other values in place, so the second must overwrite each one; an empty
    // date leaves the first save's 20050505 in place.
    db.SaveBackgroundSettings(7, !clip, QStringLiteral("20050505"));
    db.SaveBackgroundSettings(window, clip, ignoreAfter);
    qint16 readWindow = -1;
    bool readClip = !clip;
    QString readIgnore;
    db.GetBackgroundSettings(readWindow, readClip, readIgnore);
    QCOMPARE(int(readWindow), window);
    QCOMPARE(readClip, clip);
    QCOMPARE(readIgnore, expectedIgnoreAfter);
    QVariantList raw;
    // The clip flag is stored as the text True or False.
    db.ReadINISetting("Background", "ClipData", "", "DB32Api", raw, 1, INISettings::TypeText, 0);
    QCOMPARE(raw.value(0).toString(), storedClip);
}

void tst_clsDB32API::storedClipDataText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("clip");
    // Only "true" in any mix of letter case reads as true; "1" and "yes" read as false.
    QTest::newRow("True") << "True" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("tRuE") << "tRuE" << true;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("yes") << "yes" << false;
}

void tst_clsDB32API::storedClipDataText()
{
    QFETCH(QString, stored);
    QFETCH(bool, clip);
    clsDB32API db;
    QVERIFY(db.LoadSite(freshStudy()));
    // The text is written as it is, under the key the getter reads.
    db.SaveINISetting("Background", "ClipData", stored, "DB32Api", 0);
    qint16 window;
    bool readClip = !clip;
    QString ignore;
    db.GetBackgroundSettings(window, readClip, ignore);
    QCOMPARE(readClip, clip);
}

void tst_clsDB32API::settingsRows_data()
{
    // Saves (file, choice, section, key, value) in order, then one read
    // (file, choice, section, key, default, type, count); the values read and
    // the rows of the section left in the table.
    QTest::addColumn<QStringList>("saves"); // "file|choice|section|key|value"
    QTest::addColumn<QString>("read");      // "file|choice|section|key|default|type|count"
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("rows"); // "FileName|Tag|Value" of section S
    QTest::newRow("second save replaces the first")
        << QStringList {"DB32Api|0|S|K|one", "DB32Api|0|S|K|two"} << "DB32Api|0|S|K|d|8|1"
        << QStringList {"two"} << QStringList {"DB32Api|K|two"};
    QTest::newRow("key found without regard to letter case")
        << QStringList {"DB32Api|0|S|Key|v"} << "db32api|0|s|KEY|d|8|1" << QStringList {"v"}
        << QStringList {"DB32Api|Key|v"};
    // An empty stored value counts as missing and the default is returned, while the empty row
    // stays in the table.
    QTest::newRow("empty value reads as the default")
        << QStringList {"DB32Api|0|S|K|"} << "DB32Api|0|S|K|fallback|8|1"
        << QStringList {"fallback"} << QStringList {"DB32Api|K|"};
    // With no row at all, the default text is split at commas into as many values as the count
    // asks for.
    QTest::newRow("missing row reads as the default list")
        << QStringList {} << "DB32Api|0|S|K|1,2,3|2|3" << QStringList {"1", "2", "3"}
        << QStringList {};
    // The value is read element by element: 5 is taken, x gives way to the default's second
    // element 2, and the missing third element comes from the default's 3.
    QTest::newRow("list converted by type code")
        << QStringList {"DB32Api|0|S|K|5,x"} << "DB32Api|0|S|K|1,2,3|2|3"
        << QStringList {"5", "2", "3"} << QStringList {"DB32Api|K|5,x"};
    // Choice 1 stores the value under the file name with .INI added, in a row separate from choice
    // 0's.
    QTest::newRow("store choice 1 appends .INI: two rows")
        << QStringList {"DB32Api|0|S|K|plain", "DB32Api|1|S|K|ini"} << "DB32Api|1|S|K|d|8|1"
        << QStringList {"ini"} << QStringList {"DB32Api|K|plain", "DB32Api.INI|K|ini"};
    // The empty file name becomes the base name of the help file set in initTestCase.
    QTest::newRow("empty file name: the help file's base name")
        << QStringList {"|1|S|K|/home/user/data"} << "|1|S|K|Not Found|8|1"
        << QStringList {"/home/user/data"} << QStringList {"Vigitrax|K|/home/user/data"};
    // With this type code and a count of 1, the stored text comes back whole, commas and quotes
    // included.
    QTest::newRow("whole text keeps commas and quotes")
        << QStringList {"DB32Api|0|S|K|a,\"b\",c"} << "DB32Api|0|S|K|d|11|1"
        << QStringList {"a,\"b\",c"} << QStringList {"DB32Api|K|a,\"b\",c"};
}

void tst_clsDB32API::settingsRows()
{
    QFETCH(QStringList, saves);
    QFETCH(QString, read);
    QFETCH(QStringList, values);
    QFETCH(QStringList, rows);
    const QString path = freshStudy();
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    for (const QString& save : saves) {
        const QStringList p = save.split(QLatin1Char('|'));
        // SaveINISetting takes the section, key, value, file and choice.
        db.SaveINISetting(p[2], p[3], p[4], p[0], p[1].toInt());
    }
    const QStringList r = read.split(QLatin1Char('|'));
    QVariantList result;
    // ReadINISetting takes the section, key, default, file, output list, count, type code and
    // choice.
    db.ReadINISetting(r[2], r[3], r[4], r[0], result, r[6].toInt(), r[5].toInt(), r[1].toInt());
    QStringList texts;
    for (const QVariant& value : result)
        texts << value.toString();
    QCOMPARE(texts, values);
    // The rows of section S show what the saves left behind.
    QCOMPARE(StudyFixture::column(db.connection(),
                 QStringLiteral("SELECT FileName || '|' || Tag || '|' || Value"
                                " FROM INISettings WHERE Section = 'S' ORDER BY ID")),
        rows);
}

void tst_clsDB32API::settingsWithoutStudy()
{
    clsDB32API db;
    QVariantList values;
    // With no study open, a read gives the default.
    db.ReadINISetting(
        "Options", "TrendConf", "99", "DB32Api", values, 1, INISettings::TypeInteger, 0);
    QCOMPARE(values.value(0).toInt(), 99);
    db.SaveINISetting("Options", "TrendConf", "95", "DB32Api", 0); // writes nothing, no error
    // Without a study these saves store nothing, so the read gives the same values a new study
    // gives.
    db.SaveStatisticalOptions(1, 1, 1, 1);
    qint16 a, c, d;
    qint32 b;
    db.GetStatisticalOptions(a, b, c, d);
    QCOMPARE(QList<int>({a, b, c, d}), QList<int>({0, 100, 0, 99}));
    // Without a study GetTimeWindows gives no value at all, not an empty list.
    QVERIFY(!db.GetTimeWindows(true).has_value());
}

void tst_clsDB32API::overlongKeyIsRefused()
{
    const QString path = freshStudy();
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(path));
        try {
            // A Tag one character longer than its 32.
            db.SaveINISetting("S", QString(33, QLatin1Char('k')), "v", "DB32Api", 0);
            QFAIL("a key of 33 characters was stored");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.description(),
                QStringLiteral("The text for Tag is longer than 32 characters."));
        }
        // A file name of 13 characters, one more than FileName's 12, is refused too.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, db.SaveINISetting("S", "K", "v", "LongFileName1", 0));
        // A settings table whose rows were all removed still takes a new row.
        StudySql::Run(db.connection(), QStringLiteral("DELETE FROM INISettings"));
        db.SaveINISetting("S", "K", "v", "DB32Api", 0);
    }
    // Only the last save's row exists, so the refused saves stored nothing.
    QCOMPARE(StudyFixture::column(path, QStringLiteral("SELECT Value FROM INISettings")),
        QStringList {"v"});
}

// ---- identity -------------------------------------------------------------------

void tst_clsDB32API::userFieldsAreReadWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("comment");
    QTest::newRow("comma in name") << "Trial, phase 2"
                                   << "Smith, J."
                                   << "first, second";
    QTest::newRow("double quotes") << "The \"big\" trial"
                                   << "\"Quoted\""
                                   << "say \"hi\"";
    // An author of blanks alone is kept as it is, not trimmed.
    QTest::newRow("surrounding blanks") << " padded "
                                        << "  "
                                        << "";
    QTest::newRow("empty author and comment") << "Trial"
                                              << ""
                                              << "";
}

void tst_clsDB32API::userFieldsAreReadWhole()
{
    QFETCH(QString, name);
    QFETCH(QString, author);
    QFETCH(QString, comment);
    const QString path = freshStudy();
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(path));
        db.SaveUserDBFields(name, author, comment);
        QCOMPARE(db.Site().Name, name);
    }
    // A new object reads the values back from the file, which shows they were stored and not only
    // held in memory.
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    QString readName, readAuthor, readComment;
    db.GetUserDBFields(readName, readAuthor, readComment);
    QCOMPARE(readName, name);
    QCOMPARE(readAuthor, author);
    QCOMPARE(readComment, comment);
    QCOMPARE(db.Site().Name, name);
}

void tst_clsDB32API::siteIdentity_data()
{
    // Rows of section Study/Main changed before loading; the identity read.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("name");     // "<path>" for the study's path
    QTest::addColumn<QString>("userName"); // GetUserDBFields' name
    QTest::addColumn<QDateTime>("modified");
    // The modification time reported when none, or an unreadable one, is stored.
    const QDateTime empty = clsSite::EmptyDate();
    QTest::newRow("new study") << QStringList {} << "Trial"
                               << "Trial" << empty;
    // With no Name row, the site's name falls back to the file path, while GetUserDBFields gives
    // an empty name.
    QTest::newRow("no name row: the path, and an empty user name")
        << QStringList {"DELETE FROM INISettings WHERE Tag = 'Name'"} << "<path>"
        << "" << empty;
    // The value is read as a time followed by month-day-year: '13:45:10 03-15-2011' is 15 March
    // 2011 at 13:45:10.
    QTest::newRow("merge time recognised")
        << QStringList {"INSERT INTO INISettings (FileName, Section, Tag, Value)"
                        " VALUES ('DB32Api', 'Main', 'DBModTime', '13:45:10 03-15-2011')"}
        << "Trial"
        << "Trial" << QDateTime(QDate(2011, 3, 15), QTime(13, 45, 10));
    // Text that does not read as a time gives the empty date rather than an error.
    QTest::newRow("modification time that is no date")
        << QStringList {"INSERT INTO INISettings (FileName, Section, Tag, Value)"
                        " VALUES ('DB32Api', 'Main', 'DBModTime', 'yesterday')"}
        << "Trial"
        << "Trial" << empty;
}

void tst_clsDB32API::siteIdentity()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, name);
    QFETCH(QString, userName);
    QFETCH(QDateTime, modified);
    const QString path = freshStudy();
    if (!statements.isEmpty())
        StudyFixture::run(path, statements);
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    const clsSite& site = db.Site();
    QCOMPARE(site.Name, name == QLatin1String("<path>") ? path : name);
    QCOMPARE(site.filename, path);
    QCOMPARE(site.DBModTime, modified);
    // 32 hex digits, 4 hyphens and 2 braces.
    QCOMPARE(site.StudyID.size(), 38);
    QString readName, author, comment;
    db.GetUserDBFields(readName, author, comment);
    QCOMPARE(readName, userName);
    // Site() refreshes from the table on every call.
    db.SaveINISetting("Study", "Name", "Renamed", "DB32Api", 0);
    QCOMPARE(db.Site().Name, QStringLiteral("Renamed"));
}

// ---- time windows, date range, features -----------------------------------------

void tst_clsDB32API::timeWindows()
{
    const QString path = freshStudy();
    // Window 6 belongs to drug 99, which does not exist; only window 4 gets a later StartWindow.
    StudyFixture::run(path,
        {
            "INSERT INTO Drug (ID, Name, AliasedTo, BatchID) VALUES (1, 'beta', 1, 1), (2, "
            "'Alpha', 2, 1), (3, 'gamma', 3, 1)",
            "INSERT INTO TimeWindow (ID, DrugID, AEID, Inter) VALUES (1, 1, 0, 0), (2, 1, 0, 1), "
            "(3, 2, 0, 0),"
            " (4, 2, 0, 1), (5, 3, 0, 1), (6, 99, 0, 1)",
            "UPDATE TimeWindow SET StartWindow = '2011-02-01' WHERE ID = 4",
        });
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    auto describe = [](const QList<TimeWindowRow>& rows) {
        QStringList out;
        for (const TimeWindowRow& row : rows)
            out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(row.ID)
                       .arg(row.Name)
                       .arg(row.DrugID)
                       .arg(row.StartDisplay.toString(Qt::ISODate),
                           row.StartWindow.toString(Qt::ISODate),
                           row.EndWindow.toString(Qt::ISODate));
        return out;
    };
    const auto inter = db.GetTimeWindows(true);
    const auto intra = db.GetTimeWindows(false);
    QVERIFY(inter && intra);
    // Inter windows (Inter = 1) whose drug exists, sorted by drug name without regard to letter
    // case: Alpha, beta, gamma. Window 6 is left out because its drug is missing.
    QCOMPARE(describe(*inter),
        (QStringList {"4:Alpha:2:2011-01-01:2011-02-01:2011-12-31",
            "2:beta:1:2011-01-01:2011-01-01:2011-12-31",
            "5:gamma:3:2011-01-01:2011-01-01:2011-12-31"}));
    // Intra windows are those with Inter = 0.
    QCOMPARE(describe(*intra),
        (QStringList {"3:Alpha:2:2011-01-01:2011-01-01:2011-12-31",
            "1:beta:1:2011-01-01:2011-01-01:2011-12-31"}));
}

void tst_clsDB32API::saveTimeWindows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("expected"); // windows 1 and 2 afterwards
    // Window 2's three dates become the given start display, start window and end; window 1 keeps
    // its defaults.
    QTest::newRow("existing window")
        << 2 << QDate(2012, 2, 29)
        << QStringList {"2011-01-01|2011-01-01|2011-12-31", "2010-06-01|2010-07-01|2012-02-29"};
    QTest::newRow("invalid date refused")
        << 2 << QDate()
        << QStringList {"2011-01-01|2011-01-01|2011-12-31", "2011-01-01|2011-01-01|2011-12-31"};
    // With no window 77 the call changes nothing and throws no error.
    QTest::newRow("no such window: nothing changes")
        << 77 << QDate(2012, 2, 29)
        << QStringList {"2011-01-01|2011-01-01|2011-12-31", "2011-01-01|2011-01-01|2011-12-31"};
}

void tst_clsDB32API::saveTimeWindows()
{
    QFETCH(int, index);
    QFETCH(QDate, end);
    QFETCH(QStringList, expected);
    const QString path = freshStudy();
    StudyFixture::run(path,
        {"INSERT INTO TimeWindow (ID, DrugID, AEID, Inter) VALUES (1, 1, 0, 0), (2, 1, 0, 1)"});
    {
        clsDB32API db;
        // Before a study is loaded, the save throws whatever its arguments.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, db.SaveTimeWindows(index, QDate(2010, 6, 1), QDate(2010, 7, 1), end));
        QVERIFY(db.LoadSite(path));
        if (end.isValid())
            db.SaveTimeWindows(index, QDate(2010, 6, 1), QDate(2010, 7, 1), end);
        else
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                db.SaveTimeWindows(index, QDate(2010, 6, 1), QDate(2010, 7, 1), end));
    }
    QCOMPARE(StudyFixture::column(path,
                 QStringLiteral("SELECT StartDisplay || '|' || StartWindow || '|' || EndWindow"
                                " FROM TimeWindow ORDER BY ID")),
        expected);
}

void tst_clsDB32API::dateRange_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("expectedStart");
    QTest::addColumn<QString>("expectedEnd");
    const QStringList some = {"2010-05-01", "2011-11-30", "2009-01-01"};
    // Dates are given and returned as yyyyMMdd, although SampleDate stores them in ISO form.
    QTest::newRow("both given: unchanged") << some << "20000101"
                                           << "20001231"
                                           << "20000101"
                                           << "20001231";
    // An empty end makes both start and end the latest report date, 2011-11-30, even when a start
    // is given.
    QTest::newRow("end empty: both the latest date") << some << "20000101"
                                                     << ""
                                                     << "20111130"
                                                     << "20111130";
    QTest::newRow("both empty") << some << ""
                                << ""
                                << "20111130"
                                << "20111130";
    // With no report dates both become 20010101.
    QTest::newRow("no report dates") << QStringList {} << ""
                                     << ""
                                     << "20010101"
                                     << "20010101";
    // Here even a given start is replaced by 20010101.
    QTest::newRow("no report dates, start given") << QStringList {} << "20050101"
                                                  << ""
                                                  << "20010101"
                                                  << "20010101";
}

void tst_clsDB32API::dateRange()
{
    QFETCH(QStringList, dates);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, expectedStart);
    QFETCH(QString, expectedEnd);
    const QString path = freshStudy();
    QStringList inserts;
    for (const QString& date : dates)
        inserts
            << QStringLiteral("INSERT INTO SampleDate (Date, BatchID) VALUES ('%1', 1)").arg(date);
    if (!inserts.isEmpty())
        StudyFixture::run(path, inserts);
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    db.GetDateRange(start, end);
    QCOMPARE(start, expectedStart);
    QCOMPARE(end, expectedEnd);
}

void tst_clsDB32API::supports_data()
{
    QTest::addColumn<QString>("feature");
    QTest::addColumn<bool>("supported");
    // Names are matched exactly: letter case, a trailing ellipsis and a trailing blank all make a
    // name unknown.
    for (const char* yes : {"Database", "Merge Data", "Edit Records", "Export Records",
             "Delete Records", "Study Information", "Set Statistical Options",
             "Select Adverse Events", "Select Background Drugs", "Select Comparator Drugs",
             "Select Intra-Drugs", "Set Time Windows", "Run Inter-Drug Analysis",
             "Run Intra-Drug Analysis", "INISettings"})
        QTest::newRow(yes) << QString::fromLatin1(yes) << true;
    for (const char* no : {"View Edit Log", "Set Units", "Set Capitalization",
             "Alias Adverse Events", "Alias Drugs", "Set Ion Information", "Unit Equivalences",
             "Define Aggregates", "merge data", "Merge Data...", "", "Merge Data "})
        QTest::newRow(*no ? no : "empty") << QString::fromLatin1(no) << false;
}

void tst_clsDB32API::supports()
{
    QFETCH(QString, feature);
    QFETCH(bool, supported);
    clsDB32API db;
    // Supports needs no study loaded.
    QCOMPARE(db.Supports(feature), supported);
}

QTEST_GUILESS_MAIN(tst_clsDB32API)
#include "tst_clsDB32API.moc"
