// Tests of how the open study tells that its file is no longer the study that
// was opened: another study moved over it, the file moved away, or another
// study's bytes copied over it in place (the same file, another content), a
// study marked read-only included. Readers by the file's name are refused
// with the true cause, every use of a study overwritten in place is refused
// and nothing is written into the other study's file, and the study's own
// writes are never taken for another program's.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/SortedReports.h"
#include "studydb/StudyContinuity.h"
#include "studydb/StudyLock.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudySql.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/backup/CommitMark.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The header bytes every commit changes: change counter, page count and the
// free-page list.
QByteArray headerOf(const QString& path)
{
    return TestEnvironment::readFile(path).mid(24, 16);
}

// Gives a study made beside the one a test opens the commit the opening's
// backup gives that one (the mark of its opening), so that both files are
// written as often.
void markOpeningAsTheBackupDoes(const QString& path)
{
    StudyFixture::run(path,
        {QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('%1', 1)")
                .arg(QLatin1String(CommitMark::OpeningName))});
}

// Copies source over target in place, as `cp` and a sync tool writing in place
// do: the same file, another content, written by another program.
bool copyInPlace(const QString& source, const QString& target)
{
    return QProcess::execute(QStringLiteral("cp"), {source, target}) == 0;
}

// Sets the file's time of last change, as `touch -d` does.
bool setTime(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(when, QFileDevice::FileModificationTime);
}

QDateTime timeOf(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// Sets the file's time of last change to the nanosecond, as `cp -p` or
// `rsync -t` put a time back.
bool setTimeNs(const QString& path, qint64 ns)
{
    const timespec when {time_t(ns / 1000000000), long(ns % 1000000000)};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// SQLite's change counter of the file at path.
quint32 counterOf(const QString& path)
{
    return qFromBigEndian<quint32>(headerOf(path).constData());
}

// Moves the change counter of the study file at path on to `counter` by
// commits of another program that change nothing the study relies on; false
// when it does not get there.
bool commitUntil(const QString& path, quint32 counter)
{
    for (int i = 0; i < 100 && counterOf(path) < counter; ++i)
        StudyFixture::run(path,
            {QStringLiteral("UPDATE \"INISettings\" SET \"Value\" = hex(randomblob(8)) WHERE "
                            "\"Tag\" = 'Author'")});
    return counterOf(path) >= counter;
}

// Moves source over target in one step, as `mv` does.
bool renameOver(const QString& source, const QString& target)
{
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData())
        == 0;
}

// Every row of every table of the study file at path, table by table in row
// order, as text: the study's content, whatever its pages.
QStringList contentOf(const QString& path)
{
    QStringList rows;
    const QStringList tables = StudyFixture::column(path,
        QStringLiteral("SELECT \"name\" FROM \"sqlite_master\" WHERE \"type\" = 'table' AND "
                       "\"name\" NOT LIKE 'sqlite%' AND \"name\" NOT LIKE 'Vigitrax%' ORDER BY "
                       "\"name\""));
    for (const QString& table : tables) {
        QStringList columns;
        for (const QString& name : StudyFixture::column(
                 path, QStringLiteral("SELECT \"name\" FROM pragma_table_info('%1')").arg(table)))
            columns << QLatin1Char('"') + name + QLatin1Char('"');
        rows << StudyFixture::column(path,
            QStringLiteral("SELECT '%1|' || json_array(%2) FROM \"%1\" ORDER BY rowid")
                .arg(table, columns.join(QLatin1Char(','))));
    }
    return rows;
}

// The work of a session: records merged in several commits (most of them in
// statements of many rows), one edited and one deleted, the study renamed, and
// changes rolled back, a whole transaction and a level inside one that commits.
void sessionWork(clsDB32API& db)
{
    db.SetRecordsPerCommit(70);
    qint32 batchID = 0;
    QVERIFY(db.StartBatchAdd(batchID));
    batchID = db.NextEditLogRecord(QStringLiteral("merged"), QString(), 3);
    for (int i = 0; i < 300; ++i)
        db.AddBatchSample(QDate(2001, 1, 1 + i % 28), QStringLiteral("Event %1").arg(i % 7),
            QStringLiteral("Drug %1").arg(i % 5), i % 11 + 0.5 * (i % 3 == 0), 1000 + i,
            QString::number(1000 + i), QString::number(i % 11), 40 * i, batchID);
    db.EndBatchAdd(true);
    const QStringList ids = StudyFixture::column(
        db.connection(), QStringLiteral("SELECT \"ID\" FROM \"Report\" ORDER BY \"ID\" LIMIT 2"));
    QCOMPARE(ids.size(), 2);
    QVERIFY(db.UpdateSample(ids[0].toInt(), QDate(2002, 2, 2), QStringLiteral("Event 1"),
        QStringLiteral("Drug 4"), 17.25, 4321));
    db.DeleteSample(ids[1].toInt());
    db.SaveUserDBFields(QStringLiteral("Renamed"), QStringLiteral("B. Author"), QString());
    for (int i = 0; i < 2; ++i)
        QVERIFY(db.NextEditLogRecord(QStringLiteral("edited"), QString(), 1) > 0);
    const QString undone = QStringLiteral(
        "INSERT INTO \"Edits\" (\"Date\", \"BatchID\", \"User\", \"EditType\") VALUES "
        "('2026-01-02 00:00:00', 0, 'undone', 1)");
    QVERIFY(db.BeginTrans());
    StudySql::Run(db.connection(), undone);
    db.RollbackTrans();
    QVERIFY(db.BeginTrans());
    QVERIFY(db.NextEditLogRecord(QStringLiteral("kept"), QString(), 1) > 0);
    QVERIFY(db.BeginTrans());
    StudySql::Run(db.connection(), undone);
    db.RollbackTrans();
    db.CommitTrans();
}

} // namespace

class tst_StudyFileIdentity : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { ++serial; }

    void aStudyNoLongerItsFileIsToldAsThat_data();
    void aStudyNoLongerItsFileIsToldAsThat();
    void theStudysOwnWritesAreItsOwn();
    void aFileThatStillHoldsTheStudyIsTheStudy_data();
    void aFileThatStillHoldsTheStudyIsTheStudy();
    void bytesCopiedInAreAnotherFile_data();
    void bytesCopiedInAreAnotherFile();
    void anotherProgramsWriteRightAfterTheStudysOwnKeepsIt_data();
    void anotherProgramsWriteRightAfterTheStudysOwnKeepsIt();
    void aCopyThatWentItsOwnWayIsNotTheStudy_data();
    void aCopyThatWentItsOwnWayIsNotTheStudy();
    void eachMarkAloneTellsACopyPutBack_data();
    void eachMarkAloneTellsACopyPutBack();
    void aJournalThatCouldNotBeWrittenIsTold();
    void aStudyDamagedFromOutsideIsNotWrittenInto_data();
    void aStudyDamagedFromOutsideIsNotWrittenInto();
    void aReaderByTheNameReadsOnlyTheOpenStudy_data();
    void aReaderByTheNameReadsOnlyTheOpenStudy();

private:
    QString path(const QString& name) const
    {
        return dir.filePath(QString::number(serial) + QLatin1Char('/') + name);
    }

    QTemporaryDir dir;
    int serial = 0;
};

void tst_StudyFileIdentity::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

void tst_StudyFileIdentity::aStudyNoLongerItsFileIsToldAsThat_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("overwritten"); // the file at the name is the study's own, changed
    QTest::addColumn<QString>("why");
    QTest::newRow("another study moved over it")
        << "rename over" << false
        << "the study's file was replaced or moved while the study was open; the file now at "
           "that name is another one";
    QTest::newRow("moved away") << "move away" << false
                                << "the study's file was moved to {moved} while the study was open";
    const QString overwritten = QStringLiteral(
        "the study's file was overwritten by another program while the study was open, and no "
        "longer holds the study that was opened");
    QTest::newRow("another study copied over it") << "copy over" << true << overwritten;
    // SQLite itself sees no change then: it compares these header bytes alone.
    QTest::newRow("another study with the same change counter copied over it")
        << "copy over, same header" << true << overwritten;
    QTest::newRow("another study copied over a study marked read-only")
        << "copy over read-only" << true << overwritten;
}

void tst_StudyFileIdentity::aStudyNoLongerItsFileIsToldAsThat()
{
    QFETCH(QString, change);
    QFETCH(bool, overwritten);
    QFETCH(QString, why);
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    const QString other = path(QStringLiteral("bravo.vxs"));
    const QString moved = path(QStringLiteral("elsewhere.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    StudyFixture::makeStudy(other, QStringLiteral("Bravo"));
    markOpeningAsTheBackupDoes(other);
    QVERIFY(StudyBackup::Make(study));
    const QString backup = StudyBackup::PathOf(study);
    const bool readOnly = change == QLatin1String("copy over read-only");
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (readOnly)
        QVERIFY(QFile::setPermissions(study, readable));
    const auto writable
        = qScopeGuard([&] { QFile::setPermissions(study, QFile::ReadOwner | QFile::WriteOwner); });

    // What the study tells as it closes is not looked at here.
    ScriptedPrompts closing;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    QCOMPARE(db.Site().Name, QStringLiteral("Alpha"));
    QVERIFY(db.StillAtItsPath());

    if (change == QLatin1String("copy over")) {
        // Commits until the other study's change counter is another.
        for (int i = 0; i < 2 && headerOf(other) == headerOf(study); ++i)
            StudyFixture::run(other,
                {QStringLiteral("UPDATE \"INISettings\" SET \"Value\" = "
                                "'Bravo %1' WHERE \"Tag\" = 'Name'")
                        .arg(i)});
        QVERIFY(headerOf(other) != headerOf(study));
    } else if (change.startsWith(QLatin1String("copy over")))
        QCOMPARE(headerOf(other), headerOf(study));
    if (change == QLatin1String("rename over")) {
        QVERIFY(renameOver(other, study));
    } else if (change == QLatin1String("move away")) {
        QVERIFY(QFile::rename(study, moved));
    } else {
        if (readOnly)
            QVERIFY(QFile::setPermissions(study, readable | QFile::WriteOwner));
        QVERIFY(copyInPlace(other, study));
        if (readOnly)
            QVERIFY(QFile::setPermissions(study, readable));
    }
    const QByteArray atTheName = TestEnvironment::readFile(study);
    why.replace(QStringLiteral("{moved}"), QFileInfo(moved).canonicalFilePath());

    QVERIFY(!db.StillAtItsPath());
    qint16 status = 0;
    qint32 number = 0;
    QString text;
    db.DBOK(status, number, text);
    QCOMPARE(int(status), -1);

    // A reader by the file's name is refused with the cause, before it reads.
    const QString advice = overwritten
        ? QStringLiteral(" Its backup %1 holds the study as it was when it was opened: close the "
                         "study, then copy %1 to a name ending in .vxs and open that copy.")
              .arg(backup)
        : change == QLatin1String("move away")
        ? QStringLiteral(" Close the study, then open it from where its file is now.")
        // The study's own file has no name left.
        : clsDB32API::NoNameLeftAdvice();
    FileStamp stamp;
    try {
        (void)db.StudyFileToRead( // refused: throws
            QStringLiteral("analyse"), QStringLiteral("Nothing was run."), &stamp);
        QFAIL("the study's file was handed to a reader");
    } catch (const DatabaseError& failure) {
        QCOMPARE(failure.number(), StudyWriteFailure::NotTheStudy);
        QCOMPARE(failure.description(),
            (overwritten ? QStringLiteral("Couldn't use the study ")
                         : QStringLiteral("Couldn't analyse the study "))
                + study + QStringLiteral(": ") + why
                + (overwritten ? QStringLiteral(". Nothing was read from it or written into it.")
                               : QStringLiteral(". Nothing was run."))
                + advice);
        // Told as it is, never as a study that cannot be read.
        ScriptedPrompts prompts;
        StudyReadFailure::Show(failure, &db);
        QCOMPARE(prompts.shown.first().text, failure.description());
    }

    // The study's own connection still reads the study that was opened, where
    // its file is; a file overwritten in place holds no study to read.
    if (overwritten) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.Site());
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, db.SaveUserDBFields(QStringLiteral("Renamed"), QString(), QString()));
    } else {
        QCOMPARE(db.Site().Name, QStringLiteral("Alpha"));
    }
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
        db.RefuseIfNotAtItsPath(
            QStringLiteral("edit the records of"), QStringLiteral("Nothing was changed.")));
    // A merge is refused with the same cause, naming where a moved study went.
    QStringList alerts;
    connect(&db, &clsDB32API::AlertMessage,
        [&alerts](const QString& text, qint16&) { alerts << text; });
    try {
        (void)db.StudyTakesMerge(); // refused: throws
        QFAIL("a merge was let into a study no longer at its path");
    } catch (const DatabaseError& failure) {
        QVERIFY2(failure.description().contains(QStringLiteral(": ") + why + QLatin1Char('.')),
            qPrintable(failure.description()));
        QCOMPARE(
            alerts, QStringList {QStringLiteral("Nothing was merged: ") + why + QLatin1Char('.')});
    }

    // Closing keeps the backup and tells where things are; nothing was
    // written into the file now at the study's name.
    const std::optional<StudyReadFailure::KeptAtClose> kept = db.KeepLeftStudy();
    QVERIFY(kept);
    QCOMPARE(kept->overwritten, overwritten);
    QCOMPARE(kept->backup, backup);
    QCOMPARE(kept->movedTo,
        change == QLatin1String("move away") ? QFileInfo(moved).canonicalFilePath() : QString());
    if (overwritten) {
        ScriptedPrompts prompts;
        StudyReadFailure::ShowBackupKeptAtClose(*kept);
        QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Study Backup Kept")});
        QVERIFY2(prompts.shown.first().text.startsWith(
                     QStringLiteral("The study file %1 was overwritten by another program while "
                                    "the study was open")
                         .arg(study)),
            qPrintable(prompts.shown.first().text));
        QVERIFY(prompts.shown.first().text.contains(backup));
        // Nothing was changed since the opening: its backup holds it whole.
        QVERIFY2(prompts.shown.first().text.contains(
                     QStringLiteral("it no longer holds the study that was opened, which was not "
                                    "changed since it was opened.")),
            qPrintable(prompts.shown.first().text));
        QVERIFY(!prompts.shown.first().text.contains(QStringLiteral("went with it")));
    }
    QCOMPARE(TestEnvironment::readFile(study), atTheName);
    QVERIFY(QFile::exists(backup));
}

// Commits, rollbacks and a setting saved outside any transaction change the
// file as another program would: they are the study's own, and the study goes
// on. Another program's write after them is still seen.
void tst_StudyFileIdentity::theStudysOwnWritesAreItsOwn()
{
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    const QString other = path(QStringLiteral("bravo.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    StudyFixture::makeStudy(other, QStringLiteral("Bravo"));
    ScriptedPrompts closing;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    for (int i = 0; i < 3; ++i) {
        db.SaveUserDBFields(QStringLiteral("Alpha %1").arg(i), QString(), QString());
        QVERIFY(db.StillAtItsPath());
    }
    QVERIFY(db.BeginTrans());
    db.SaveUserDBFields(QStringLiteral("Undone"), QString(), QString());
    db.RollbackTrans();
    QVERIFY(db.StillAtItsPath());
    QCOMPARE(db.Site().Name, QStringLiteral("Alpha 2"));
    FileStamp stamp;
    QCOMPARE(db.StudyFileToRead(QStringLiteral("analyse"), QString(), &stamp),
        QFileInfo(study).canonicalFilePath());
    QVERIFY(stamp.valid);

    // The study wrote last; another study copied over it now is still seen.
    db.SaveUserDBFields(QStringLiteral("Alpha 3"), QString(), QString());
    QVERIFY(copyInPlace(other, study));
    QVERIFY(!db.StillAtItsPath());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db.Site());
}

// A file that still holds the study -- touched, its time set back or
// forward, written through SQLite by another program, before or after the
// study's own writes -- is the study: it goes on with it, reads what the other
// program wrote, and closes as any study does, its backup gone and nothing
// told.
void tst_StudyFileIdentity::aFileThatStillHoldsTheStudyIsTheStudy_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("ownWriteFirst"); // the study wrote just before
    for (const bool own : {false, true}) {
        const char* after = own ? ", after a write of its own" : "";
        QTest::addRow("touched%s", after) << "touch" << own;
        QTest::addRow("its time set back%s", after) << "time back" << own;
        QTest::addRow("its time set forward%s", after) << "time forward" << own;
        QTest::addRow("rows changed by another program%s", after) << "update" << own;
        QTest::addRow("a row added by another program, then touched%s", after)
            << "insert and touch" << own;
    }
}

void tst_StudyFileIdentity::aFileThatStillHoldsTheStudyIsTheStudy()
{
    QFETCH(QString, change);
    QFETCH(bool, ownWriteFirst);
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    QVERIFY(StudyBackup::Make(study));
    const QString backup = StudyBackup::PathOf(study);
    ScriptedPrompts prompts;
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(study));
        const QString id = db.Site().StudyID;
        if (ownWriteFirst)
            db.SaveUserDBFields(QStringLiteral("Alpha 1"), QString(), QString());
        QVERIFY(db.StillAtItsPath());
        const QDateTime was = timeOf(study);

        QString name = db.Site().Name;
        if (change == QLatin1String("touch"))
            QCOMPARE(QProcess::execute(QStringLiteral("touch"), {study}), 0);
        else if (change == QLatin1String("time back"))
            QVERIFY(setTime(study, was.addDays(-3)));
        else if (change == QLatin1String("time forward"))
            QVERIFY(setTime(study, was.addDays(3)));
        if (change == QLatin1String("update") || change.startsWith(QLatin1String("insert"))) {
            name = QStringLiteral("Renamed elsewhere");
            StudyFixture::run(study,
                {QStringLiteral("UPDATE \"INISettings\" SET \"Value\" = '%1' WHERE \"Tag\" = "
                                "'Name'")
                        .arg(name)});
        }
        if (change.startsWith(QLatin1String("insert"))) {
            StudyFixture::run(study,
                {QStringLiteral(
                    "INSERT INTO \"AE\" (\"Name\", \"Selected\", \"AliasedTo\", \"BatchID\") "
                    "VALUES ('Added elsewhere', 1, 0, 0)")});
            QVERIFY(setTime(study, was));
        }

        QVERIFY(db.StillAtItsPath());
        qint16 status = 0;
        qint32 number = 0;
        QString text;
        db.DBOK(status, number, text);
        QCOMPARE(int(status), 0);
        // What the other program wrote is read, and the study goes on.
        QCOMPARE(db.Site().Name, name);
        QCOMPARE(db.Site().StudyID, id);
        if (change.startsWith(QLatin1String("insert"))) {
            std::optional<QSqlQuery> events = db.DataMember(NamedRecordset::AE);
            QVERIFY(events);
            QStringList names;
            while (events->next())
                names << events->value(1).toString();
            QVERIFY2(
                names.contains(QStringLiteral("Added elsewhere")), qPrintable(names.join(',')));
        }
        db.SaveUserDBFields(QStringLiteral("Alpha 2"), QString(), QString());
        QVERIFY(db.StillAtItsPath());
        FileStamp stamp;
        QCOMPARE(db.StudyFileToRead(QStringLiteral("analyse"), QString(), &stamp),
            QFileInfo(study).canonicalFilePath());
        QVERIFY(!db.KeepLeftStudy());
    }
    // Closed as a study that is still there: its backup goes, nothing told.
    QVERIFY(prompts.shown.isEmpty());
    QVERIFY(!QFile::exists(backup));
    QCOMPARE(StudyFixture::column(study,
                 QStringLiteral("SELECT \"Value\" FROM \"INISettings\" WHERE \"Tag\" = 'Name'")),
        QStringList {QStringLiteral("Alpha 2")});
}

// Bytes of another file copied onto the open study's file in place are
// another file, whatever they keep of the study's: another study of the same
// size and header with its time put back to the study's, or an older copy of
// the study itself, with its own time or the study's.
void tst_StudyFileIdentity::bytesCopiedInAreAnotherFile_data()
{
    QTest::addColumn<QString>("copied");
    QTest::addColumn<bool>("timePutBack"); // the study's time set on the copy
    QTest::newRow("another study of the same size and header, its time put back")
        << "other" << true;
    QTest::newRow("an older copy of the study") << "older" << false;
    QTest::newRow("an older copy of the study, its time put back") << "older" << true;
    QTest::newRow("an older copy of the study, copied with its own time")
        << "older, cp -p" << false;
    // Its change counter went further than the study's: the rows the study
    // numbered since tell.
    QTest::newRow("an older copy of the study, changed elsewhere since")
        << "older, changed elsewhere" << false;
    // The study changed since its copy only by rows written over: every count
    // of numbered rows is as the copy has it, and its change counter tells.
    QTest::newRow("an older copy of the study, no row numbered since")
        << "older, no row numbered" << false;
}

void tst_StudyFileIdentity::bytesCopiedInAreAnotherFile()
{
    QFETCH(QString, copied);
    QFETCH(bool, timePutBack);
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    const QString source = path(QStringLiteral("copy.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    if (copied == QLatin1String("other"))
        StudyFixture::makeStudy(source, QStringLiteral("Alpha"));
    else
        QVERIFY(QFile::copy(study, source));
    markOpeningAsTheBackupDoes(source);
    QVERIFY(StudyBackup::Make(study));
    ScriptedPrompts closing;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    if (copied == QLatin1String("older, no row numbered")) {
        db.SaveUserDBFields(QStringLiteral("Alpha 1"), QString(), QString());
        QVERIFY(QFile::remove(source) && QFile::copy(study, source));
        db.SaveUserDBFields(QStringLiteral("Alpha 2"), QString(), QString());
        QVERIFY(db.StillAtItsPath());
        // The rows' numbering alone: the mark of the study's last commit,
        // kept beside it, differs by its nature.
        const QString sequences = QStringLiteral("SELECT \"name\" || '=' || \"seq\" FROM "
                                                 "\"sqlite_sequence\" WHERE \"name\" <> '%1' "
                                                 "ORDER BY \"name\"")
                                      .arg(QLatin1String(CommitMark::MarkName));
        QCOMPARE(StudyFixture::column(source, sequences), StudyFixture::column(study, sequences));
    } else if (copied != QLatin1String("other")) {
        // The study changes after its copy was made.
        db.SaveUserDBFields(QStringLiteral("Alpha 1"), QString(), QString());
        QVERIFY(db.NextEditLogRecord(QStringLiteral("edited"), QString(), 1) > 0);
        QVERIFY(db.StillAtItsPath());
    } else {
        // SQLite itself would see no change: the header and length are the same.
        QCOMPARE(QFileInfo(source).size(), QFileInfo(study).size());
        QCOMPARE(headerOf(source), headerOf(study));
    }
    if (copied.endsWith(QLatin1String("changed elsewhere"))) {
        for (int i = 0; i < 4; ++i)
            StudyFixture::run(source,
                {QStringLiteral("UPDATE \"INISettings\" SET \"Value\" = 'Elsewhere %1' WHERE "
                                "\"Tag\" = 'Name'")
                        .arg(i)});
        QVERIFY(qFromBigEndian<quint32>(headerOf(source).constData())
            > qFromBigEndian<quint32>(headerOf(study).constData()));
    }
    const FileStamp was = FileStamp::OfName(study);
    if (copied.endsWith(QLatin1String("cp -p")))
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), source, study}), 0);
    else
        QVERIFY(copyInPlace(source, study));
    if (timePutBack) {
        QVERIFY(setTimeNs(study, was.changedNs));
        QVERIFY(FileStamp::OfName(study).unchangedAs(was));
    }
    const QByteArray atTheName = TestEnvironment::readFile(study);

    QVERIFY(!db.StillAtItsPath());
    QVERIFY(StudyLock::OverwrittenHere(study));
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, db.SaveUserDBFields(QStringLiteral("Renamed"), QString(), QString()));
    const std::optional<StudyReadFailure::KeptAtClose> kept = db.KeepLeftStudy();
    QVERIFY(kept);
    QVERIFY(kept->overwritten);
    QCOMPARE(kept->backup, StudyBackup::PathOf(study));
    QCOMPARE(TestEnvironment::readFile(study), atTheName);
}

// Another program's write through SQLite right after the study's own commits,
// before the study looked at its file again, keeps the study: the mark its
// commits left is still there, whatever a rolled back savepoint undid.
void tst_StudyFileIdentity::anotherProgramsWriteRightAfterTheStudysOwnKeepsIt_data()
{
    QTest::addColumn<QString>("own");
    QTest::newRow("a commit") << "commit";
    QTest::newRow("a commit whose inner savepoint was rolled back") << "savepoint rolled back";
    QTest::newRow("a commit after an inner savepoint that set the mark was rolled back")
        << "savepoint rolled back, then a change";
}

void tst_StudyFileIdentity::anotherProgramsWriteRightAfterTheStudysOwnKeepsIt()
{
    QFETCH(QString, own);
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    ScriptedPrompts closing;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    QVERIFY(db.StillAtItsPath());
    if (own == QLatin1String("commit")) {
        QVERIFY(db.NextEditLogRecord(QStringLiteral("edited"), QString(), 1) > 0);
    } else {
        QVERIFY(db.BeginTrans());
        if (own.endsWith(QLatin1String("a change")))
            QVERIFY(db.NextEditLogRecord(QStringLiteral("kept"), QString(), 1) > 0);
        QVERIFY(db.BeginTrans());
        QVERIFY(db.NextEditLogRecord(QStringLiteral("undone"), QString(), 1) > 0);
        db.RollbackTrans();
        if (own.endsWith(QLatin1String("a change")))
            db.SaveUserDBFields(QStringLiteral("Alpha 1"), QString(), QString());
        db.CommitTrans();
    }
    StudyFixture::run(study,
        {QStringLiteral("UPDATE \"INISettings\" SET \"Value\" = 'Renamed elsewhere' WHERE "
                        "\"Tag\" = 'Name'")});
    QVERIFY(db.StillAtItsPath());
    QCOMPARE(db.Site().Name, QStringLiteral("Renamed elsewhere"));
    db.SaveUserDBFields(QStringLiteral("Alpha 2"), QString(), QString());
    QVERIFY(db.StillAtItsPath());
    QVERIFY(!db.KeepLeftStudy());
}

// A copy of the open study taken as it opened, changed by another program
// (records added, as a merge elsewhere adds them) and copied back over it in
// place, holds another state of the study than the study's own last commit
// left: whatever its change counter and row numbering, it is not the study.
// Nothing is written into it, and the closing tells it as overwritten. Nothing
// of either is lost: the copy stays as it was written, byte for byte, and the
// study as it closed (records merged, edited and deleted, its information
// changed, since it was opened) is rebuilt beside it from its backup and the
// session's journal; what the session rolled back is not in it.
void tst_StudyFileIdentity::aCopyThatWentItsOwnWayIsNotTheStudy_data()
{
    QTest::addColumn<int>("counterAhead"); // the copy's change counter beyond the study's
    QTest::addColumn<bool>("lookedSince"); // the study looked at its file after its last commit
    for (const bool looked : {false, true}) {
        const char* since = looked ? ", looked at since" : "";
        // SQLite itself then sees no change: it compares the header's counters.
        QTest::addRow("the same change counter%s", since) << 0 << looked;
        QTest::addRow("a higher change counter%s", since) << 3 << looked;
    }
}

void tst_StudyFileIdentity::aCopyThatWentItsOwnWayIsNotTheStudy()
{
    QFETCH(int, counterAhead);
    QFETCH(bool, lookedSince);
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    const QString copy = path(QStringLiteral("copy of alpha.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    QVERIFY(StudyBackup::Make(study));
    ScriptedPrompts closing;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    QVERIFY(QFile::copy(study, copy));

    // The study's own work since it opened, each step committed: records
    // merged (several commits, most rows in statements of many), one edited,
    // one deleted, the study's information changed, two edit-log rows.
    sessionWork(db);
    if (lookedSince)
        QVERIFY(db.StillAtItsPath());
    // The study as the session left it, for the closing copy to match.
    const QStringList asLeft = contentOf(study);
    QVERIFY(!asLeft.filter(QStringLiteral("\"Renamed\"")).isEmpty());

    // Elsewhere, in one commit: ten records and two edit-log rows of its own,
    // so that nothing the study numbered is numbered less in the copy.
    const QString editRow = QStringLiteral(
        "INSERT INTO \"Edits\" (\"Date\", \"BatchID\", \"User\", \"EditType\") VALUES "
        "('2026-01-01 00:00:00', 0, 'elsewhere', 1)");
    StudyFixture::run(copy,
        {QStringLiteral("BEGIN"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < 10) INSERT INTO \"AE\" (\"Name\", \"Selected\", "
                           "\"AliasedTo\", \"BatchID\") SELECT 'Elsewhere ' || i, 0, 0, 0 FROM n"),
            editRow, editRow, QStringLiteral("COMMIT")});
    const quint32 target = counterOf(study) + quint32(counterAhead);
    QVERIFY(counterOf(copy) <= target);
    QVERIFY(commitUntil(copy, target));
    QCOMPARE(counterOf(copy), target);

    QVERIFY(copyInPlace(copy, study));
    const QByteArray atTheName = TestEnvironment::readFile(study);
    QVERIFY(!db.StillAtItsPath());
    QVERIFY(StudyLock::OverwrittenHere(study));
    // What the session changed is kept only by the study's closing: a command
    // refused meanwhile sends the user there, never to the backup alone.
    try {
        db.SaveUserDBFields(QStringLiteral("Renamed"), QString(), QString());
        QFAIL("a study overwritten in place took a change");
    } catch (const DatabaseError& failure) {
        QVERIFY2(failure.description().endsWith(
                     QStringLiteral(" Its backup %1 holds the study as it was when it was opened, "
                                    "without the changes made since.")
                         .arg(StudyBackup::PathOf(study))
                     + clsDB32API::NoNameLeftAdvice()),
            qPrintable(failure.description()));
    }
    QVERIFY_THROWS_EXCEPTION(DatabaseError, (void)db.StudyTakesMerge());
    QCOMPARE(TestEnvironment::readFile(study), atTheName);

    QVERIFY(db.ClosingCopiesStudy());
    const std::optional<StudyReadFailure::KeptAtClose> kept = db.KeepLeftStudy();
    QVERIFY(kept);
    QVERIFY(kept->overwritten);
    QVERIFY(kept->changed);
    QCOMPARE(kept->backup, StudyBackup::PathOf(study));
    QVERIFY2(!kept->lastState.isEmpty(), qPrintable(kept->lastStateFailure));
    QVERIFY(!kept->outsideChange);
    ScriptedPrompts prompts;
    StudyReadFailure::ShowBackupKeptAtClose(*kept);
    const QString told = prompts.shown.first().text;
    QVERIFY2(told.contains(QStringLiteral("the study as it was when it closed, with the changes "
                                          "made since it was opened, has been saved as %1")
                               .arg(kept->lastState)),
        qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("went with")), qPrintable(told));

    // The closing copy is the study as the session left it, every table of
    // it row for row; the file at the study's name is the copy as it was
    // written there, and the backup is kept.
    QCOMPARE(contentOf(kept->lastState), asLeft);
    QCOMPARE(TestEnvironment::readFile(study), atTheName);
    QCOMPARE(StudyFixture::column(study,
                 QStringLiteral("SELECT count(*) FROM \"AE\" WHERE \"Name\" LIKE 'Elsewhere %'")),
        QStringList {QStringLiteral("10")});
    QVERIFY(QFile::exists(kept->backup));
    // What the session rolled back is in neither.
    for (const QString& file : {kept->lastState, study})
        QCOMPARE(StudyFixture::column(file,
                     QStringLiteral("SELECT count(*) FROM \"Edits\" WHERE \"User\" = 'undone'")),
            QStringList {QStringLiteral("0")});
    // The closing copy is offered back with the study's kept copies.
    QVERIFY(StudyBackup::ClosingCopiesOf(kept->backup).contains(kept->lastState));
}

// A copy of the study put back over it in place is told by any one mark of
// the rule, where every other mark reads as the study's:
//  - a copy taken after the study's last commit, left behind since by
//    another program's write through SQLite: the same commit mark, identity
//    and row numbering, its change counter gone back;
//  - a copy taken before the study's last commit (which numbered no row),
//    changed elsewhere since as often: the same identity and row numbering,
//    its change counter as far, another commit mark.
void tst_StudyFileIdentity::eachMarkAloneTellsACopyPutBack_data()
{
    QTest::addColumn<bool>("counterBack"); // else another commit mark
    QTest::newRow("its change counter gone back") << true;
    QTest::newRow("another commit mark") << false;
}

void tst_StudyFileIdentity::eachMarkAloneTellsACopyPutBack()
{
    QFETCH(bool, counterBack);
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    const QString copy = path(QStringLiteral("copy of alpha.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    ScriptedPrompts closing;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    const auto renameElsewhere = [](const QString& file) {
        StudyFixture::run(file,
            {QStringLiteral("UPDATE \"INISettings\" SET \"Value\" = 'Renamed elsewhere' WHERE "
                            "\"Tag\" = 'Name'")});
    };
    if (counterBack) {
        db.SaveUserDBFields(QStringLiteral("Alpha 1"), QString(), QString());
        QVERIFY(QFile::copy(study, copy));
        renameElsewhere(study);
        QVERIFY(db.StillAtItsPath());
    } else {
        QVERIFY(QFile::copy(study, copy));
        db.SaveUserDBFields(QStringLiteral("Alpha 1"), QString(), QString());
        QVERIFY(db.StillAtItsPath());
        renameElsewhere(copy);
        QVERIFY(commitUntil(copy, counterOf(study)));
    }
    // The case is decided by its one mark alone.
    const std::optional<StudyContinuity::Marks> ofStudy = StudyContinuity::OfPath(study);
    const std::optional<StudyContinuity::Marks> ofCopy = StudyContinuity::OfPath(copy);
    QVERIFY(ofStudy && ofCopy);
    QCOMPARE(ofCopy->identity, ofStudy->identity);
    QCOMPARE(ofCopy->sequences, ofStudy->sequences);
    QCOMPARE(ofCopy->commitMark == ofStudy->commitMark, counterBack);
    QCOMPARE(ofCopy->changeCounter < ofStudy->changeCounter, counterBack);

    QVERIFY(copyInPlace(copy, study));
    const QByteArray atTheName = TestEnvironment::readFile(study);
    QVERIFY(!db.StillAtItsPath());
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, db.SaveUserDBFields(QStringLiteral("Renamed"), QString(), QString()));
    QCOMPARE(TestEnvironment::readFile(study), atTheName);
}

// Where the session's journal could not be written (its disk full), the study
// overwritten in place is still told as such and nothing is written into it,
// but no copy lacking the session's changes is passed off as the study: the
// closing says the changes could not be saved, and why.
void tst_StudyFileIdentity::aJournalThatCouldNotBeWrittenIsTold()
{
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    const QString copy = path(QStringLiteral("copy of alpha.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    QVERIFY(StudyBackup::Make(study));
    ScriptedPrompts closing;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    QVERIFY(QFile::copy(study, copy));
    const QString journal = StudyBackup::JournalPathOf(StudyBackup::PathOf(study));
    QVERIFY(QFile::exists(journal));
    FileUtils::SetFileLayerHook([journal](const QString& operation, const QString& at) {
        return operation == QLatin1String("append") && at == journal ? ENOSPC : 0;
    });
    const auto unhook = qScopeGuard([] { FileUtils::SetFileLayerHook({}); });
    sessionWork(db);
    QVERIFY(copyInPlace(copy, study));
    const QByteArray atTheName = TestEnvironment::readFile(study);
    QVERIFY(!db.StillAtItsPath());

    const std::optional<StudyReadFailure::KeptAtClose> kept = db.KeepLeftStudy();
    QVERIFY(kept);
    QVERIFY(kept->overwritten);
    QVERIFY(kept->lastState.isEmpty());
    QVERIFY2(kept->lastStateFailure.startsWith(
                 QStringLiteral("the record of them could not be written")),
        qPrintable(kept->lastStateFailure));
    ScriptedPrompts prompts;
    StudyReadFailure::ShowBackupKeptAtClose(*kept);
    QVERIFY2(prompts.shown.first().text.contains(
                 QStringLiteral("The changes made since it was opened could not be saved (the "
                                "record of them could not be written")),
        qPrintable(prompts.shown.first().text));
    QCOMPARE(StudyBackup::ClosingCopiesOf(kept->backup), QStringList());
    QCOMPARE(TestEnvironment::readFile(study), atTheName);
}

// The first pages of another study written over the open study's file in
// place, as `dd` writes them (its header and schema page, and more), leave a
// file that does not read as the study: nothing is written into it, and its
// closing keeps the backup and names it, as for a file overwritten.
void tst_StudyFileIdentity::aStudyDamagedFromOutsideIsNotWrittenInto_data()
{
    QTest::addColumn<int>("bytes");      // written over the study from the other study's start
    QTest::addColumn<int>("otherAhead"); // the other study's change counter beyond the study's
    QTest::newRow("two pages") << 8192 << 5;
    QTest::newRow("the header's page alone") << 4096 << 5;
}

void tst_StudyFileIdentity::aStudyDamagedFromOutsideIsNotWrittenInto()
{
    QFETCH(int, bytes);
    QFETCH(int, otherAhead);
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    const QString other = path(QStringLiteral("bravo.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    StudyFixture::makeStudy(other, QStringLiteral("Bravo"));
    // The other study holds more, laid out in pages of its own.
    StudyFixture::run(other,
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                        "300) INSERT INTO \"Drug\" (\"Name\", \"AliasedTo\", \"BatchID\") "
                        "SELECT 'Drug ' || i, 0, 0 FROM n")});
    QVERIFY(StudyBackup::Make(study));
    const QString backup = StudyBackup::PathOf(study);
    ScriptedPrompts closing;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    QVERIFY(db.StillAtItsPath());
    QVERIFY(commitUntil(other, counterOf(study) + quint32(otherAhead)));

    QByteArray pages = TestEnvironment::readFile(other).left(bytes);
    QCOMPARE(pages.size(), bytes);
    {
        QFile file(study);
        QVERIFY(file.open(QIODevice::ReadWrite)); // in place, nothing cut off
        QCOMPARE(file.write(pages), qint64(bytes));
    }
    const QByteArray atTheName = TestEnvironment::readFile(study);

    QVERIFY(!db.StillAtItsPath());
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, db.SaveUserDBFields(QStringLiteral("Renamed"), QString(), QString()));
    QCOMPARE(TestEnvironment::readFile(study), atTheName);
    const std::optional<StudyReadFailure::KeptAtClose> kept = db.KeepLeftStudy();
    QVERIFY(kept);
    QVERIFY(kept->overwritten);
    QCOMPARE(kept->backup, backup);
    ScriptedPrompts prompts;
    StudyReadFailure::ShowBackupKeptAtClose(*kept);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Study Backup Kept")});
    QVERIFY(prompts.shown.first().text.contains(backup));
    QCOMPARE(TestEnvironment::readFile(study), atTheName);
    QVERIFY(QFile::exists(backup));
}

// A reader that opens the study by its file's name after the study handed it
// out (an analysis run's parallel read) reads nothing from another file, nor
// from the study's file written by another program meanwhile.
void tst_StudyFileIdentity::aReaderByTheNameReadsOnlyTheOpenStudy_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("why");
    QTest::newRow("unchanged") << "none" << QString();
    // The same content: the read goes on.
    QTest::newRow("touched") << "touch" << QString();
    QTest::newRow("its time put back") << "time put back" << QString();
    QTest::newRow("another study moved over it")
        << "rename over"
        << "the study's file was replaced or moved while the study was open; the file now at "
           "that name is another one";
    QTest::newRow("another study copied over it")
        << "copy over"
        << "the study's file was written by another program while it was read";
    // Of the same size, its time put back to the study's to the nanosecond.
    QTest::newRow("another study copied over it, its time put back")
        << "copy over, time put back"
        << "the study's file was written by another program while it was read";
}

void tst_StudyFileIdentity::aReaderByTheNameReadsOnlyTheOpenStudy()
{
    QFETCH(QString, change);
    QFETCH(QString, why);
    QVERIFY(QDir().mkpath(path(QString())));
    const QString study = path(QStringLiteral("alpha.vxs"));
    const QString other = path(QStringLiteral("bravo.vxs"));
    StudyFixture::makeStudy(study, QStringLiteral("Alpha"));
    StudyFixture::makeStudy(other, QStringLiteral("Bravo"));
    ScriptedPrompts closing;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    StudyContinuity::Snapshot held;
    const QString file = db.StudyFileToRead(QStringLiteral("analyse"), QString(), &held);
    const FileStamp& stamp = held.stamp;
    QVERIFY(!file.isEmpty());
    QVERIFY(held.marks);
    if (change == QLatin1String("rename over"))
        QVERIFY(renameOver(other, study));
    else if (change.startsWith(QLatin1String("copy over")))
        QVERIFY(copyInPlace(other, study));
    else if (change == QLatin1String("touch"))
        QCOMPARE(QProcess::execute(QStringLiteral("touch"), {study}), 0);
    if (change.endsWith(QLatin1String("time put back"))) {
        QCOMPARE(QFileInfo(other).size(), QFileInfo(study).size());
        QVERIFY(setTimeNs(study, stamp.changedNs + 1000));
        QVERIFY(setTimeNs(study, stamp.changedNs));
        QVERIFY(FileStamp::OfName(study).unchangedAs(stamp));
    }
    QVERIFY(change == QLatin1String("none") || !FileStamp::OfName(study).untouchedAs(stamp));
    try {
        const SortedReports reports = SortedReports::ReadFile(file, held, WriteDataSelection {}, 3);
        QVERIFY2(why.isEmpty(), "another file was read");
        QCOMPARE(reports.size(), std::size_t(0));
    } catch (const DatabaseError& failure) {
        QVERIFY2(!why.isEmpty(), qPrintable(failure.description()));
        QCOMPARE(failure.number(), StudyWriteFailure::NotTheStudy);
        QCOMPARE(failure.description(),
            QStringLiteral("Couldn't read the study ") + file + QStringLiteral(": ") + why
                + QStringLiteral(". Nothing was read from it."));
    }
}

QTEST_GUILESS_MAIN(tst_StudyFileIdentity)
#include "tst_StudyFileIdentity.moc"
