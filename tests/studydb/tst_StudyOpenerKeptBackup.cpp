// Tests of the backup kept because its study's file was replaced, moved away
// or deleted while it was open: the one rule that keeps it, and later openings
// of whatever file is at the study's name then, which never ask about it,
// replace it or delete it.
#include "FifoWatchdog.h"
#include "SmallDisk.h"
#include "StudyFixture.h"
#include "StudyOpenerFixture.h"
#include "TestEnvironment.h"
#include "app/HelpTopic.h"
#include "app/StringUtils.h"
#include "app/TypedDate.h"
#include "platform/FileLayer.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/DBUtils.h"
#include "studydb/StudyLock.h"
#include "studydb/StudyOpener.h"
#include "studydb/backup/ChangeJournal.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <sys/stat.h>

using namespace StudyOpenerFixture;

namespace {

bool moveOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The number of reports in a study file.
QString records(const QString& file)
{
    return StudyFixture::column(file, QStringLiteral("SELECT count(*) FROM Report")).value(0);
}

} // namespace

class tst_StudyOpenerKeptBackup : public TestCase {
    Q_OBJECT
private slots:
    // The one rule: a backup stays while the file at the study's path is not
    // the study it copies. Each case also shows that the opening's view of
    // the backup (OwnBackupOf) and the closing's removal (RemoveOwn) follow it.
    void backupStaysWhileTheFileIsNotItsStudy_data()
    {
        QTest::addColumn<QString>("change"); // what happens to a.vxs after its backup is made
        QTest::addColumn<bool>("open");      // asked while the study is open (its lock given)
        // How the backup was kept as the study closed after the change: by
        // KeepIfLeft ("mark"), by an earlier version ("table", written inside
        // the backup), or not at all.
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("stays"); // StudyBackup::Stay
        QTest::newRow("closed, the study at its path")
            << "" << false << "" << int(StudyBackup::Stay::No);
        // A copy moved over the study's name, after a session that ended
        // badly or one whose closing could leave no mark: the backup records
        // the file it was made from, and the copy is another file.
        QTest::newRow("closed, a copy of the study moved over it")
            << "copy" << false << "" << int(StudyBackup::Stay::OtherFile);
        QTest::newRow("closed, another study moved over it")
            << "other" << false << "" << int(StudyBackup::Stay::OtherIdentity);
        QTest::newRow("open, the study at its path")
            << "" << true << "" << int(StudyBackup::Stay::No);
        QTest::newRow("open, a copy of the study moved over it")
            << "copy" << true << "" << int(StudyBackup::Stay::StudyLeft);
        QTest::newRow("open, moved away")
            << "away" << true << "" << int(StudyBackup::Stay::StudyLeft);
        QTest::newRow("kept as it closed, a copy of the study at its path")
            << "copy" << false << "mark" << int(StudyBackup::Stay::Kept);
        QTest::newRow("kept as it closed, another study at its path")
            << "other" << false << "mark" << int(StudyBackup::Stay::Kept);
        QTest::newRow("kept by an earlier version, a copy of the study at its path")
            << "copy" << false << "table" << int(StudyBackup::Stay::Kept);
        // The kept backup deleted by the user, and a new one made at its name
        // by the next opening: the mark left beside it keeps nothing.
        QTest::newRow("kept, then deleted, and a backup made anew at its name")
            << "copy" << false << "mark, then made anew" << int(StudyBackup::Stay::No);
    }
    void backupStaysWhileTheFileIsNotItsStudy()
    {
        QFETCH(QString, change);
        QFETCH(bool, open);
        QFETCH(QString, kept);
        QFETCH(int, stays);
        const QString a = study(QStringLiteral("a.vxs"), QStringLiteral("First"));
        const QString backup = work.file(QStringLiteral("a.BSS"));
        const QString b = work.file(QStringLiteral("b.vxs"));
        if (change == QLatin1String("copy"))
            QVERIFY(QFile::copy(a, b));
        else
            StudyFixture::makeStudy(b, QStringLiteral("Second"));
        StudyLock lock;
        QVERIFY(lock.acquire(a));
        QVERIFY(StudyBackup::Make(a));
        if (kept == QLatin1String("table"))
            StudyFixture::run(backup,
                {QStringLiteral("DROP TABLE VigitraxBackupOf"),
                    QStringLiteral("CREATE TABLE VigitraxBackupOf(StudyFile TEXT NOT NULL)"),
                    QStringLiteral("INSERT INTO VigitraxBackupOf VALUES ('%1')")
                        .arg(QFileInfo(a).canonicalFilePath()),
                    QStringLiteral("CREATE TABLE VigitraxBackupKept(Kept INTEGER)")});
        const QByteArray made = TestEnvironment::readFile(backup);
        if (change == QLatin1String("away"))
            QVERIFY(moveOver(a, work.file(QStringLiteral("away.vxs"))));
        else if (!change.isEmpty())
            QVERIFY(moveOver(b, a));
        if (kept.startsWith(QLatin1String("mark"))) {
            QString notMarked;
            QCOMPARE(StudyBackup::KeepIfLeft(a, lock, false, &notMarked), backup);
            QCOMPARE(notMarked, QString());
            // Kept as it is: the backup is not written again.
            QCOMPARE(TestEnvironment::readFile(backup), made);
        }
        if (!open)
            lock.release();
        if (kept == QLatin1String("mark, then made anew")) {
            QVERIFY(QFile::remove(backup));
            QVERIFY(StudyBackup::Make(a));
        }
        const StudyLock* openLock = open ? &lock : nullptr;

        QCOMPARE(int(StudyBackup::Stays(a, backup, openLock)), stays);
        QCOMPARE(StudyBackup::IsKept(backup), stays == int(StudyBackup::Stay::Kept));
        if (!open)
            QCOMPARE(StudyBackup::OwnBackupOf(a),
                stays == int(StudyBackup::Stay::No) ? backup : QString());
        StudyBackup::RemoveOwn(a, openLock);
        QCOMPARE(QFileInfo::exists(backup), stays != int(StudyBackup::Stay::No));
    }

    // Two copies of one study (cp a.vxs b.vxs), or two studies: b is moved
    // onto a while a is open. a's backup, the only copy left of its fifty
    // records, is kept as a closes, and no later opening asks about it,
    // replaces it or deletes it, whatever is answered; the next opening tells
    // once where it lies. A session of the study now at the name that ends
    // badly leaves a backup of its own, which is asked about as ever.
    void keptBackupOutlivesLaterOpenings_data()
    {
        QTest::addColumn<bool>("copy");  // b is a copy of a, not another study
        QTest::addColumn<int>("answer"); // to every message of the openings
        QTest::newRow("a copy moved over, Yes") << true << int(Prompt::Yes);
        QTest::newRow("a copy moved over, No") << true << int(Prompt::No);
        QTest::newRow("a copy moved over, Cancel") << true << int(Prompt::Cancel);
        QTest::newRow("another study moved over, No") << false << int(Prompt::No);
    }
    void keptBackupOutlivesLaterOpenings()
    {
        QFETCH(bool, copy);
        QFETCH(int, answer);
        const QString a = study(QStringLiteral("a.vxs"), QStringLiteral("First"));
        addFiftyRecords(a);
        const QString b = work.file(QStringLiteral("b.vxs"));
        if (copy) {
            QVERIFY(QFile::copy(a, b));
            StudyFixture::run(b,
                {QStringLiteral("DELETE FROM Report"),
                    QStringLiteral("UPDATE INISettings SET Value = 'Second' WHERE Section = "
                                   "'Study' AND Tag = 'Name'")});
        } else {
            StudyFixture::makeStudy(b, QStringLiteral("Second"));
        }
        const QString backup = work.file(QStringLiteral("a.BSS"));
        const QString alternate = work.file(QStringLiteral("a.vxs.BSS"));
        const QString madeFrom = QFileInfo(a).canonicalFilePath();

        opener->OpenTravenorSite(a, -1);
        QCOMPARE(openName(), QStringLiteral("First"));
        const QByteArray made = TestEnvironment::readFile(backup);
        QVERIFY(moveOver(b, a));
        opener->CloseStudy();
        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
        QCOMPARE(records(backup), QStringLiteral("50"));
        const QByteArray kept = TestEnvironment::readFile(backup);
        QCOMPARE(kept, made);
        prompts->shown.clear();

        for (int opening = 1; opening <= 2; ++opening) {
            prompts->answer(Prompt::Answer(answer));
            opener->OpenTravenorSite(a, -1);
            QCOMPARE(openName(), QStringLiteral("Second"));
            if (opening == 1) {
                QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
                QCOMPARE(prompts->shown[0].icon, Prompt::Icon::Information);
                QCOMPARE(prompts->shown[0].text,
                    QStringLiteral("The file %1 beside the study %2 is the backup kept when the "
                                   "study file %3 was replaced, moved or deleted while it was "
                                   "open. It holds that study as it was when it was opened and "
                                   "is left as it is: to open it, copy %1 to a name ending in "
                                   ".vxs and open that copy.\r\n\r\nThis study's own backup is "
                                   "kept in %4.")
                        .arg(backup, a, madeFrom, alternate));
            } else {
                QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join('|')));
            }
            prompts->shown.clear();
            QCOMPARE(StudyBackup::OwnBackupOf(a), alternate);
            QCOMPARE(TestEnvironment::readFile(backup), kept);
            opener->CloseStudy();
            QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join('|')));
            QCOMPARE(TestEnvironment::readFile(backup), kept);
            QVERIFY(!QFileInfo::exists(alternate));
        }

        // The study now at a ends a session badly.
        QVERIFY(StudyBackup::Make(a));
        QCOMPARE(StudyBackup::OwnBackupOf(a), alternate);
        prompts->answer(Prompt::Answer(answer));
        opener->OpenTravenorSite(a, -1);
        QCOMPARE(prompts->titles().value(0), QStringLiteral("Study Backup Detected"));
        QVERIFY2(prompts->shown[0].text.startsWith(
                     QStringLiteral("The study %1 was not properly closed").arg(a)),
            qPrintable(prompts->shown[0].text));
        QCOMPARE(opener->StudyOpen(), answer != Prompt::Cancel);
        opener->CloseStudy();
        QCOMPARE(TestEnvironment::readFile(backup), kept);
        QCOMPARE(records(backup), QStringLiteral("50"));
    }

    // The session's work outlives the file it was stored in: a study open in
    // the program, fifty records merged, then its file replaced (a copy taken
    // while it was closed moved over it) or deleted. The open study still
    // reads that file, and as it closes it is copied beside its name, under
    // the progress window, and the message names the copy; its backup holds
    // it as it was opened. A study moved away needs no copy (its file keeps
    // the work), nor does one not changed in the session (its backup holds it).
    void changesOfAStudyWhoseFileWentAreKept_data()
    {
        QTest::addColumn<QString>("change"); // what happens to a.vxs while it is open
        QTest::addColumn<bool>("merged");    // fifty records merged in the session
        QTest::addColumn<bool>("backup");    // the study had a backup
        QTest::addColumn<bool>("copied");    // its last state is copied as it closes
        QTest::newRow("a copy moved over it after a merge") << "copy" << true << true << true;
        QTest::newRow("deleted after a merge") << "delete" << true << true << true;
        QTest::newRow("a copy moved over it, nothing changed") << "copy" << false << true << false;
        QTest::newRow("moved away after a merge") << "away" << true << true << false;
        // No backup could be made at opening: the last state is the only copy
        // of the study, changed or not.
        QTest::newRow("a copy moved over it, no backup") << "copy" << false << false << true;
        QTest::newRow("deleted, no backup") << "delete" << false << false << true;
    }
    void changesOfAStudyWhoseFileWentAreKept()
    {
        QFETCH(QString, change);
        QFETCH(bool, merged);
        QFETCH(bool, backup);
        QFETCH(bool, copied);
        const QString a = study(QStringLiteral("a.vxs"), QStringLiteral("First"));
        const QString b = work.file(QStringLiteral("b.vxs"));
        QVERIFY(QFile::copy(a, b));
        const QString backupPath = work.file(QStringLiteral("a.BSS"));
        if (!backup) // files of the user's at both backup names
            for (const QString& name : {QStringLiteral("a.BSS"), QStringLiteral("a.vxs.BSS")})
                work.write(name, "notes");
        QStringList progress; // the progress window's titles, "" as it ends, with what it showed
        opener->setProgressWindow([this, &progress](const QString& title) {
            progress << title + QStringLiteral(" after %1 messages").arg(prompts->shown.size());
        });
        QList<float> parts;
        connect(wrapper.get(), &clsDBWrapper::PercentComplete,
            [&parts](float part, qint16&) { parts << part; });
        opener->OpenTravenorSite(a, -1);
        QCOMPARE(openName(), QStringLiteral("First"));
        prompts->shown.clear();
        if (merged)
            mergeFifty(*wrapper->clsMyDB());
        if (change == QLatin1String("copy"))
            QVERIFY(moveOver(b, a));
        else if (change == QLatin1String("delete"))
            QVERIFY(QFile::remove(a));
        else
            QVERIFY(moveOver(a, work.file(QStringLiteral("away.vxs"))));

        opener->CloseStudy();

        QStringList states = QDir(work.path()).entryList({QStringLiteral("a.closed-*.vxs")});
        QCOMPARE(states.size(), copied ? 1 : 0);
        QVERIFY2(filesInFolder().filter(QStringLiteral(".vxb-")).isEmpty(),
            qPrintable(filesInFolder().join('|')));
        QCOMPARE(prompts->shown.size(), 1);
        const QString text = prompts->shown[0].text;
        if (copied) {
            const QString state = work.file(states.first());
            QVERIFY2(QRegularExpression(QStringLiteral("^a\\.closed-\\d{8}-\\d{6}\\.vxs$"))
                         .match(states.first())
                         .hasMatch(),
                qPrintable(states.first()));
            QCOMPARE(records(state), merged ? QStringLiteral("50") : QStringLiteral("0"));
            QCOMPARE(DBUtils::GetStudyName(state), QStringLiteral("First"));
            QCOMPARE(progress,
                (QStringList {QStringLiteral("Closing %1 after 0 messages").arg(a),
                    QStringLiteral(" after 0 messages")}));
            QVERIFY(!parts.isEmpty());
            QCOMPARE(parts.last(), 1.0f);
            const QString saved = QStringLiteral(
                "the study as it was when it closed, with the changes made since it was opened, "
                "has been saved as %1")
                                      .arg(state);
            if (backup) {
                QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
                QVERIFY2(text.contains(QStringLiteral("Its backup %1, which holds the study as it "
                                                      "was when it was opened, has been kept, and ")
                                           .arg(backupPath)
                             + saved
                             + QStringLiteral(".\r\nTo open the study as it closed, open %1. To "
                                              "open the backup, copy %2 to a name ending in .vxs "
                                              "and open that copy.")
                                   .arg(state, backupPath)),
                    qPrintable(text));
            } else if (change == QLatin1String("delete")) {
                // A move to another disk deletes the file here as well.
                QCOMPARE(
                    prompts->titles(), QStringList {QStringLiteral("Study File Moved or Deleted")});
                QCOMPARE(text,
                    QStringLiteral("The study file %1 was moved to another disk or deleted while "
                                   "the study was open.\r\nIt had no backup; ")
                            .arg(a)
                        + saved + QStringLiteral(". To open it, open %1.").arg(state));
            } else {
                QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study File Replaced")});
                QCOMPARE(text,
                    QStringLiteral("The study file %1 was replaced by another file while the study "
                                   "was open.\r\nIt had no backup; ")
                            .arg(a)
                        + saved + QStringLiteral(". To open it, open %1.").arg(state));
            }
            // The copy opens as the study it is.
            prompts->shown.clear();
            opener->OpenTravenorSite(state, -1);
            QCOMPARE(openName(), QStringLiteral("First"));
            opener->CloseStudy();
        } else {
            QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
            QVERIFY(progress.isEmpty());
            QVERIFY2(!text.contains(QLatin1String("saved as")), qPrintable(text));
        }
        if (backup)
            QCOMPARE(records(backupPath), QStringLiteral("0"));
    }

    // A backup that cannot be marked as kept (its disk full by the time the
    // study closes, the record of its changes unable to take its seal)
    // stays all the same: it records the file it was made from, so no later
    // opening takes it for another file's, and the user is given no advice
    // to move it, neither before nor after a Retry that saved the study. The session's changes,
    // which cannot be copied either, are asked about: Retry, once the user
    // has made room, saves the study as it closed (and its record of the
    // changes goes); Cancel keeps that record beside the backup and names it,
    // never deleting the one file that holds the changes beside the study's
    // own, which goes as it closes.
    void keptBackupThatCannotBeMarked_data()
    {
        QTest::addColumn<bool>("retry"); // room made, then Retry; else Cancel
        QTest::newRow("Cancel keeps the record of the changes") << false;
        QTest::newRow("Retry once there is room saves the study") << true;
    }
    void keptBackupThatCannotBeMarked()
    {
        QFETCH(bool, retry);
        SmallDisk disk;
        const QString folder = work.file(QStringLiteral("disk"));
        if (const QString unmounted = disk.mount(folder, 2048); !unmounted.isEmpty())
            QSKIP(qPrintable(unmounted));
        const QString a = folder + QStringLiteral("/a.vxs");
        const QString b = folder + QStringLiteral("/b.vxs");
        const QString backup = folder + QStringLiteral("/a.BSS");
        const QString journal = StudyBackup::JournalPathOf(backup);
        StudyFixture::makeStudy(a, QStringLiteral("First"));
        StudyFixture::makeStudy(b, QStringLiteral("Second"));
        opener->OpenTravenorSite(a, -1);
        QCOMPARE(openName(), QStringLiteral("First"));
        const QByteArray made = TestEnvironment::readFile(backup);
        mergeFifty(*wrapper->clsMyDB());
        QVERIFY(moveOver(b, a));
        QVERIFY(disk.fill());
        const QStringList full = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(full.contains(QFileInfo(journal).fileName()));
        // Room is made as the user would, before choosing Retry: the
        // closing shows its progress window again as it saves.
        opener->setProgressWindow([&](const QString& title) {
            if (!title.isEmpty() && !prompts->shown.isEmpty())
                disk.empty();
        });
        if (retry)
            prompts->answer(Prompt::Retry);
        else
            prompts->answer(Prompt::Cancel);
        // Nor can the record of the changes be sealed, which would keep the
        // backup as its mark does (the record's last page full as well).
        FileLayer::SetHook([journal](const QString& operation, const QString& path) {
            return (operation == QLatin1String("append") || operation == QLatin1String("rewrite"))
                    && path == journal
                ? ENOSPC
                : 0;
        });
        const auto noHook = qScopeGuard([] { FileLayer::SetHook({}); });

        opener->CloseStudy();

        QCOMPARE(prompts->titles(),
            (QStringList {QStringLiteral("Study Not Saved"), QStringLiteral("Study Backup Kept")}));
        QCOMPARE(prompts->shown[0].buttons, Prompt::Buttons::RetryCancel);
        QCOMPARE(prompts->shown[0].text,
            QStringLiteral("The study file %1 was replaced by another file while the study was "
                           "open, and the study as it closes, with the changes made since it was "
                           "opened, could not be "
                           "saved beside it (database or disk is full).\r\nMake room on the "
                           "disk that holds %2, then choose Retry to save it. Cancel closes the "
                           "study without it: the changes made since it was opened are then in "
                           "no study file, and Vigitrax keeps its record of them in %3.")
                .arg(a, folder, journal));
        QVERIFY2(!prompts->shown[1].text.contains(QStringLiteral("could not be marked")),
            qPrintable(prompts->shown[1].text));
        QCOMPARE(TestEnvironment::readFile(backup), made);
        if (retry) {
            const QStringList copies = StudyBackup::ClosingCopiesOf(backup);
            QCOMPARE(copies.size(), 1);
            QVERIFY2(prompts->shown[1].text.contains(
                         QStringLiteral("To open the study as it closed, open %1.").arg(copies[0])),
                qPrintable(prompts->shown[1].text));
            QCOMPARE(records(copies[0]), QStringLiteral("50"));
            // The copy holds the changes: their record went with the study.
            QVERIFY(!QFileInfo::exists(journal));
            return;
        }
        QCOMPARE(prompts->shown[1].text,
            QStringLiteral("The study file %1 was replaced by another file while the study was "
                           "open.\r\nIts backup %2, which holds the study as it was when it was "
                           "opened, has been kept: it is now the only copy of that study. The "
                           "changes made since it was opened could not be saved (database or "
                           "disk is full); Vigitrax keeps its record of them in %3, beside the "
                           "backup: the changes are in no study file, so keep that record until "
                           "you no longer need them.\r\nTo open the backup, copy %2 to a name "
                           "ending in .vxs and open that copy.")
                .arg(a, backup, journal));
        // Nothing was written, and nothing went: the record of the changes
        // stays with every one of them.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), full);
        QVERIFY(QFileInfo(journal).size() > 0);
        disk.empty();
    }

    // The only copy of a replaced study is never taken by a default: a study
    // of fifty records, fifty more merged while it was open, another file
    // moved over its name (a copy of it, emptied, so of its identity; one
    // without an identity; another study), a disk too full at its closing for
    // its copy, the backup's mark and the seal of its record of changes.
    // Cancel. That record is then cut short, or a FIFO put at its name, or it
    // is left as it is. Each later opening of the name, every question
    // answered by its default, keeps the backup as it is, tells the record
    // with the reason it cannot give the changes back, asks nothing about a
    // crash, and leaves the record, or whatever is at its name, as it is; a
    // whole record is offered back.
    void replacedStudysBackupIsNeverTakenByADefault_data()
    {
        QTest::addColumn<QString>("over");   // "copy", "no identity", "other"
        QTest::addColumn<QString>("record"); // "cut short", "fifo", "whole"
        QTest::addColumn<QString>("reason"); // why the record gives nothing back; "" offered
        QTest::newRow("a copy over it, the record cut short") << "copy"
                                                              << "cut short"
                                                              << "it is cut short";
        QTest::newRow("a copy over it, a FIFO at the record's name") << "copy"
                                                                     << "fifo"
                                                                     << "it is not a regular file";
        QTest::newRow("a copy over it, the record whole") << "copy"
                                                          << "whole"
                                                          << "";
        QTest::newRow("a study without identity over it, the record cut short")
            << "no identity"
            << "cut short"
            << "it is cut short";
        QTest::newRow("another study over it, a FIFO at the record's name")
            << "other"
            << "fifo"
            << "it is not a regular file";
    }
    void replacedStudysBackupIsNeverTakenByADefault()
    {
        QFETCH(QString, over);
        QFETCH(QString, record);
        QFETCH(QString, reason);
        const QString a = study(QStringLiteral("a.vxs"), QStringLiteral("First"));
        addFiftyRecords(a);
        const QString b = work.file(QStringLiteral("b.vxs"));
        if (over == QLatin1String("other")) {
            StudyFixture::makeStudy(b, QStringLiteral("Second"));
        } else {
            QVERIFY(QFile::copy(a, b));
            StudyFixture::run(b,
                {QStringLiteral("DELETE FROM Report"),
                    QStringLiteral("UPDATE INISettings SET Value = 'Second' WHERE Section = "
                                   "'Study' AND Tag = 'Name'")});
            if (over == QLatin1String("no identity"))
                StudyFixture::run(
                    b, {QStringLiteral("DELETE FROM INISettings WHERE Tag = 'UniqueID'")});
        }
        const QString backup = work.file(QStringLiteral("a.BSS"));
        const QString journal = StudyBackup::JournalPathOf(backup);
        opener->OpenTravenorSite(a, -1);
        QCOMPARE(openName(), QStringLiteral("First"));
        mergeFifty(*wrapper->clsMyDB());
        QVERIFY(moveOver(b, a));
        FileLayer::SetHook([journal](const QString& operation, const QString& path) {
            const bool closingCopy
                = operation == QLatin1String("rename") && path.contains(QLatin1String(".closed-"));
            const bool mark
                = operation == QLatin1String("create") && path.contains(QLatin1String("/.vxk-"));
            const bool seal = operation == QLatin1String("append") && path == journal;
            return closingCopy || mark || seal ? ENOSPC : 0;
        });
        auto noHook = qScopeGuard([] { FileLayer::SetHook({}); });
        prompts->answer(Prompt::Cancel);
        opener->CloseStudy();
        FileLayer::SetHook({});
        QCOMPARE(prompts->titles(),
            (QStringList {QStringLiteral("Study Not Saved"), QStringLiteral("Study Backup Kept")}));
        // The backup tells itself from the file at the name: no advice to move it.
        QVERIFY2(!prompts->shown[1].text.contains(QStringLiteral("could not be marked")),
            qPrintable(prompts->shown[1].text));
        QCOMPARE(records(backup), QStringLiteral("50"));
        const QByteArray kept = TestEnvironment::readFile(backup);
        QVERIFY(QFileInfo(journal).size() > 0);
        if (record == QLatin1String("cut short")) {
            QFile cut(journal);
            QVERIFY(cut.resize(cut.size() / 2));
        } else if (record == QLatin1String("fifo")) {
            QVERIFY(QFile::remove(journal));
            QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
        }
        const QByteArray recordBytes
            = record == QLatin1String("fifo") ? QByteArray() : TestEnvironment::readFile(journal);

        for (int opening = 1; opening <= 2; ++opening) {
            prompts->shown.clear();
            {
                FifoWatchdog watchdog(journal);
                opener->OpenTravenorSite(a, -1);
                QVERIFY2(watchdog.finished(), "the opening waited on a FIFO");
            }
            QCOMPARE(openName(), QStringLiteral("Second"));
            const QStringList titles = prompts->titles();
            QVERIFY2(!titles.contains(QStringLiteral("Study Backup Detected")),
                qPrintable(titles.join('|')));
            QList<Prompt::Message> changes;
            for (const Prompt::Message& message : prompts->shown)
                if (message.title == QLatin1String("Study Changes Kept"))
                    changes << message;
            if (reason.isEmpty()) {
                // Offered each time; the default, Yes, saves the study with
                // every record, and the record has done its work.
                QCOMPARE(changes.size(), opening == 1 ? 2 : 0);
                if (opening == 1) {
                    QCOMPARE(changes[0].buttons, Prompt::Buttons::YesNo);
                    const QStringList copies = StudyBackup::ClosingCopiesOf(backup);
                    QCOMPARE(copies.size(), 1);
                    QCOMPARE(records(copies[0]), QStringLiteral("100"));
                }
            } else if (opening == 1) {
                QCOMPARE(changes.size(), 1);
                QCOMPARE(changes[0].text,
                    QStringLiteral("The record %1 of the changes made while the study %2 was "
                                   "last open cannot give them back: %3.\r\nIts backup %4, "
                                   "which holds that study as it was when it was opened, is "
                                   "kept as it is, and so is the record.")
                        .arg(journal, QFileInfo(a).canonicalFilePath(), reason, backup));
            } else {
                QVERIFY2(changes.isEmpty(), qPrintable(titles.join('|')));
            }
            QCOMPARE(TestEnvironment::readFile(backup), kept);
            QVERIFY(StudyBackup::OwnBackupOf(a) != backup);
            opener->CloseStudy();
            QCOMPARE(TestEnvironment::readFile(backup), kept);
            if (record == QLatin1String("fifo"))
                QVERIFY(QFileInfo(journal).isSymLink() || !QFileInfo(journal).isFile());
            else if (!reason.isEmpty())
                QCOMPARE(TestEnvironment::readFile(journal), recordBytes);
        }
    }

    // The copy of a study whose file went while it was open cannot be saved
    // as it closes, and the user cancels: the record of the session's
    // changes stays beside the kept backup, sealed whole, and the messages say
    // that opening the study's name again gives them back. That opening (of
    // the file now at the name, or of the name no file has any more) asks to
    // save the study as it closed, built from the backup and the record: Yes
    // saves it, with every change, and the record goes; No leaves both, and
    // the next opening asks again.
    void changesKeptWithoutACopyComeBackAtTheNextOpening_data()
    {
        QTest::addColumn<bool>("replaced");    // another study moved over it; else deleted
        QTest::addColumn<bool>("markRefused"); // no new file either: the record keeps the backup
        // Nor does the sealing frame fit at the record's end: its header,
        // written in place, says it is whole.
        QTest::addColumn<bool>("sealRefused");
        QTest::addColumn<int>("merges");    // of fifty records each
        QTest::addColumn<bool>("newStudy"); // made with New Study, not opened
        QTest::newRow("replaced by another study") << true << false << false << 1 << false;
        QTest::newRow("deleted") << false << false << false << 1 << false;
        QTest::newRow("replaced, the backup's mark not written")
            << true << true << false << 1 << false;
        QTest::newRow("replaced after two merges, neither the mark nor the seal written")
            << true << true << true << 2 << false;
        QTest::newRow("a new study replaced") << true << false << false << 1 << true;
    }
    void changesKeptWithoutACopyComeBackAtTheNextOpening()
    {
        QFETCH(bool, replaced);
        QFETCH(bool, markRefused);
        QFETCH(bool, sealRefused);
        QFETCH(int, merges);
        QFETCH(bool, newStudy);
        const QString a = newStudy ? work.file(QStringLiteral("a.vxs"))
                                   : study(QStringLiteral("a.vxs"), QStringLiteral("First"));
        const QString backup = work.file(QStringLiteral("a.BSS"));
        const QString journal = StudyBackup::JournalPathOf(backup);
        if (newStudy) {
            TestCase::newStudy(a, QStringLiteral("First"));
        } else {
            opener->OpenTravenorSite(a, -1);
        }
        QCOMPARE(openName(), QStringLiteral("First"));
        for (int merge = 0; merge < merges; ++merge)
            mergeFifty(*wrapper->clsMyDB());
        if (replaced)
            QVERIFY(moveOver(study(QStringLiteral("b.vxs"), QStringLiteral("Second")), a));
        else
            QVERIFY(QFile::remove(a));
        // The copy as it closes cannot be put at its name (a disk full by then).
        FileLayer::SetHook(
            [markRefused, sealRefused, journal](const QString& operation, const QString& path) {
                const bool closingCopy = operation == QLatin1String("rename")
                    && path.contains(QLatin1String(".closed-"));
                const bool mark = operation == QLatin1String("create")
                    && path.contains(QLatin1String("/.vxk-"));
                const bool seal = operation == QLatin1String("append") && path == journal;
                return closingCopy || (mark && markRefused) || (seal && sealRefused) ? ENOSPC : 0;
            });
        const auto noHook = qScopeGuard([] { FileLayer::SetHook({}); });
        prompts->answer(Prompt::Cancel);

        opener->CloseStudy();

        FileLayer::SetHook({});
        QCOMPARE(prompts->titles(),
            (QStringList {QStringLiteral("Study Not Saved"), QStringLiteral("Study Backup Kept")}));
        const QString comesBack = QStringLiteral("opening %1 again offers to save the study with "
                                                 "them.")
                                      .arg(a);
        QVERIFY2(prompts->shown[0].text.endsWith(comesBack), qPrintable(prompts->shown[0].text));
        // What became of the file is said as it happened.
        QVERIFY2(prompts->shown[0].text.startsWith(
                     (replaced ? QStringLiteral("The study file %1 was replaced by another file "
                                                "while the study was open, ")
                               : QStringLiteral("The study file %1 was moved to another disk or "
                                                "deleted while the study was open, "))
                         .arg(a)),
            qPrintable(prompts->shown[0].text));
        QVERIFY2(prompts->shown[1].text.contains(
                     QStringLiteral("To get them back, make room on the disk, then open %1 "
                                    "again: Vigitrax then offers to save the study as it was "
                                    "when it closed, with them.")
                         .arg(a)),
            qPrintable(prompts->shown[1].text));
        // Sealed, the record keeps the backup: no advice to move it away.
        QVERIFY2(!prompts->shown[1].text.contains(QStringLiteral("could not be marked")),
            qPrintable(prompts->shown[1].text));
        QVERIFY(ChangeJournal::Sealed(journal, StudyBackup::IdOf(backup).toUtf8()));
        QVERIFY(StudyBackup::IsKept(backup));
        QVERIFY(StudyBackup::ClosingCopiesOf(backup).isEmpty());

        const auto openAgain = [&] {
            prompts->shown.clear();
            opener->OpenTravenorSite(a, -1);
            if (replaced)
                QCOMPARE(openName(), QStringLiteral("Second"));
            opener->CloseStudy();
        };
        const auto offers = [this] {
            QList<Prompt::Message> asked;
            for (const Prompt::Message& message : prompts->shown)
                if (message.title == QLatin1String("Study Changes Kept"))
                    asked << message;
            return asked;
        };
        // No keeps both files, and is asked again. (The opening first tells
        // the missing file, each time, or the kept backup, the first time.)
        prompts->answer(Prompt::Ok);
        prompts->answer(Prompt::No);
        openAgain();
        if (!replaced) {
            // The missing study's message names the changes kept, before they are offered.
            QCOMPARE(prompts->shown[0].title, QStringLiteral("Missing Study File"));
            QVERIFY2(prompts->shown[0].text.endsWith(
                         QStringLiteral("The changes made while it was last open are kept in %1, "
                                        "beside its backup %2: Vigitrax next offers to save the "
                                        "study as it was when it closed, with them.")
                             .arg(journal, backup)),
                qPrintable(prompts->shown[0].text));
        }
        if (replaced) {
            // The kept backup is told with the record beside it.
            QCOMPARE(prompts->shown[0].title, QStringLiteral("Study Backup Kept"));
            QVERIFY2(prompts->shown[0].text.contains(
                         QStringLiteral("The record of the changes made while it was open, %1, "
                                        "is kept beside it.")
                             .arg(journal)),
                qPrintable(prompts->shown[0].text));
        }
        QCOMPARE(offers().size(), 1);
        QCOMPARE(offers()[0].buttons, Prompt::Buttons::YesNo);
        // Help, as F1, opens the part of the page that tells the question.
        const int changedHelp = HelpTopics::number(HelpTopic::StudyFileChanged);
        QCOMPARE(offers()[0].helpTopic, changedHelp);
        QVERIFY(QFileInfo::exists(journal));
        QVERIFY(StudyBackup::ClosingCopiesOf(backup).isEmpty());

        if (!replaced)
            prompts->answer(Prompt::Ok);
        prompts->answer(Prompt::Yes);
        // The saving shows its progress as it goes, to the end.
        QList<float> parts;
        const QMetaObject::Connection gauge = connect(wrapper.get(), &clsDBWrapper::PercentComplete,
            this, [&parts](float part, qint16&) { parts << part; });
        openAgain();
        disconnect(gauge);
        QVERIFY(!parts.isEmpty());
        QCOMPARE(parts.last(), 1.0f);
        const QStringList copies = StudyBackup::ClosingCopiesOf(backup);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(offers().size(), 2);
        QCOMPARE(offers()[1].text,
            QStringLiteral("The study %1 as it was when it closed, with the changes made while it "
                           "was open, has been saved as %2. To open it, open %2.")
                .arg(QFileInfo(backup).canonicalPath() + QStringLiteral("/a.vxs"), copies[0]));
        QCOMPARE(offers()[1].helpTopic, changedHelp);
        QCOMPARE(DBUtils::GetStudyName(copies[0]), QStringLiteral("First"));
        QCOMPARE(records(copies[0]), QString::number(50 * merges));
        QVERIFY(!QFileInfo::exists(journal));
        // Saved, the changes are asked about no more, and the backup stays
        // kept without its record.
        openAgain();
        QVERIFY(offers().isEmpty());
        QVERIFY(StudyBackup::IsKept(backup));
    }

    // Sessions at one name whose files went while open (replaced by another
    // study, or deleted), some with fifty records merged first, then that
    // name gone: a later opening of the missing study names every copy kept
    // from it, the backups (the study as each session opened it) and the
    // copies saved as a session closed (with that session's changes), the
    // newest first, with the time each was saved, and which holds the latest
    // state kept.
    void missingStudyListsEveryCopyKeptFromItsName_data()
    {
        QTest::addColumn<QStringList>("sessions"); // what happens to a.vxs in each
        QTest::addColumn<bool>("backups");         // the backup names are free for backups
        QTest::newRow("replaced, then deleted, nothing changed")
            << QStringList {"replace", "delete"} << true;
        QTest::newRow("replaced after a merge, its name deleted later")
            << QStringList {"replace merge"} << true;
        QTest::newRow("replaced after a merge, then deleted after a merge")
            << QStringList {"replace merge", "delete merge"} << true;
        QTest::newRow("no backup, deleted after a merge") << QStringList {"delete merge"} << false;
    }
    void missingStudyListsEveryCopyKeptFromItsName()
    {
        QFETCH(QStringList, sessions);
        QFETCH(bool, backups);
        const QString a = study(QStringLiteral("a.vxs"), QStringLiteral("S1"));
        if (!backups) // files of the user's at both backup names
            for (const QString& name : {QStringLiteral("a.BSS"), QStringLiteral("a.vxs.BSS")})
                work.write(name, "notes");
        for (int session = 1; session <= sessions.size(); ++session) {
            const QString change = sessions[session - 1];
            opener->OpenTravenorSite(a, -1);
            QCOMPARE(openName(), QStringLiteral("S%1").arg(session));
            if (change.endsWith(QLatin1String("merge")))
                mergeFifty(*wrapper->clsMyDB());
            if (change.startsWith(QLatin1String("replace")))
                QVERIFY(moveOver(
                    study(QStringLiteral("next.vxs"), QStringLiteral("S%1").arg(session + 1)), a));
            else
                QVERIFY(QFile::remove(a));
            opener->CloseStudy();
        }
        QFile::remove(a);
        // A study of the user's under a name like a closing copy's is no copy
        // kept from a.vxs: the name alone proves nothing.
        const QString namedLikeOne = QStringLiteral("a.closed-20230101-000000.vxs");
        study(namedLikeOne, QStringLiteral("S9"));
        // Each session's copies saved on a day of their own, the backup as
        // the session opened, the closing copy hours later: an order that
        // neither the names nor the listing of the folder gives.
        struct Copy {
            QString path;
            bool closing;
            QDateTime saved;
        };
        QList<Copy> copies;
        const QStringList names
            = QDir(work.path())
                  .entryList({QStringLiteral("a.BSS"), QStringLiteral("a.vxs.BSS"),
                                 QStringLiteral("a.closed-*")},
                      QDir::Files);
        for (const QString& name : names) {
            const QString path = work.file(name);
            if ((!backups && name.endsWith(QLatin1String(".BSS"))) || name == namedLikeOne)
                continue;
            const bool closing = name.startsWith(QLatin1String("a.closed-"));
            const int session = DBUtils::GetStudyName(path).mid(1).toInt();
            QVERIFY2(session >= 1, qPrintable(name));
            if (closing)
                QCOMPARE(records(path), QStringLiteral("50"));
            const QDateTime saved(
                QDate(2024, session, 2 * session), closing ? QTime(14, 5, 6) : QTime(3, 4, 5));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(saved, QFileDevice::FileModificationTime));
            copies << Copy {path, closing, saved};
        }
        std::sort(copies.begin(), copies.end(),
            [](const Copy& x, const Copy& y) { return x.saved > y.saved; });
        int merged = 0;
        for (const QString& change : sessions)
            merged += change.endsWith(QLatin1String("merge")) ? 2 : 1;
        QCOMPARE(copies.size(), backups ? merged : 1);
        prompts->shown.clear();

        opener->OpenTravenorSite(a, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Missing Study File")});
        const auto saved = [](const QDateTime& time) {
            return TypedDate::ShortText(time.date()) + QLatin1Char(' ')
                + StringUtils::ClockTime(time.time());
        };
        QString told;
        if (copies.size() == 1) {
            QVERIFY(copies[0].closing);
            told = QStringLiteral("The study as it was when it closed, with the changes made while "
                                  "it was open, is kept beside the name it had: %1, saved %2. To "
                                  "open it, open %1.")
                       .arg(copies[0].path, saved(copies[0].saved));
        } else {
            QStringList lines;
            for (const Copy& copy : copies)
                lines << copy.path + QStringLiteral(", saved ") + saved(copy.saved)
                        + (copy.closing ? QStringLiteral(": the study as it was when it closed, "
                                                         "with the changes made while it was open")
                                        : QStringLiteral(": its backup, the study as it was when "
                                                         "it was opened"));
            told = QStringLiteral("Copies of it are kept beside the name it had, the newest "
                                  "first:\r\n%1\r\nThe newest, %2, holds the latest state that "
                                  "was kept. To open a backup (.BSS), copy it to a name "
                                  "ending in .vxs and open that copy; a copy saved as the study "
                                  "closed opens as it is.")
                       .arg(lines.join(QStringLiteral("\r\n")), copies[0].path);
        }
        QVERIFY2(prompts->shown[0].text.endsWith(QStringLiteral("\r\n\r\n") + told),
            qPrintable(prompts->shown[0].text));
    }

    // The backup kept from a session whose file was replaced after a merge
    // is told at the next opening of that name with the copy saved as that
    // session closed, which holds its changes; a second such session at the
    // name has its own backup told with its own copy, never the first's.
    void keptBackupIsToldWithItsSessionsClosingCopy()
    {
        const QString a = study(QStringLiteral("a.vxs"), QStringLiteral("S1"));
        const QString first = work.file(QStringLiteral("a.BSS"));
        const QString second = work.file(QStringLiteral("a.vxs.BSS"));
        const auto closingCopies = [this] {
            return QDir(work.path()).entryList({QStringLiteral("a.closed-*")}, QDir::Files);
        };
        QStringList closedSessions; // the closing copies in the order the sessions closed
        for (int session = 1; session <= 2; ++session) {
            prompts->shown.clear();
            opener->OpenTravenorSite(a, -1);
            QCOMPARE(openName(), QStringLiteral("S%1").arg(session));
            if (session == 2) {
                const QString told = QStringLiteral(
                    "The file %1 beside the study %2 is the backup kept when the study file %3 "
                    "was replaced, moved or deleted while it was open. It holds that study as it "
                    "was when it was opened and is left as it is: to open it, copy %1 to a name "
                    "ending in .vxs and open that copy.\r\n\r\nThe study as it was when it "
                    "closed, with the changes made while it was open, was saved as %4: that copy "
                    "holds its latest state. To open it, open %4.\r\n\r\nThis study's own "
                    "backup is kept in %5.")
                                         .arg(first, a, QFileInfo(a).canonicalFilePath(),
                                             closedSessions[0], second);
                QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
                QCOMPARE(prompts->shown[0].text, told);
            }
            mergeFifty(*wrapper->clsMyDB());
            const QStringList before = closingCopies();
            QVERIFY(moveOver(
                study(QStringLiteral("next.vxs"), QStringLiteral("S%1").arg(session + 1)), a));
            opener->CloseStudy();
            const QStringList after = closingCopies();
            QCOMPARE(after.size(), before.size() + 1);
            for (const QString& name : after)
                if (!before.contains(name))
                    closedSessions << work.file(name);
        }
        QCOMPARE(DBUtils::GetStudyName(closedSessions[1]), QStringLiteral("S2"));
        prompts->shown.clear();

        opener->OpenTravenorSite(a, -1);

        QCOMPARE(openName(), QStringLiteral("S3"));
        QList<Prompt::Message> kept;
        for (const Prompt::Message& message : prompts->shown)
            if (message.title == QLatin1String("Study Backup Kept"))
                kept << message;
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept[0].text.startsWith(QStringLiteral("The file %1 beside").arg(second)),
            qPrintable(kept[0].text));
        QVERIFY2(kept[0].text.endsWith(
                     QStringLiteral("\r\n\r\nThe study as it was when it closed, with the "
                                    "changes made while it was open, was saved as %1: that copy "
                                    "holds its latest state. To open it, open %1.")
                         .arg(closedSessions[1])),
            qPrintable(kept[0].text));
    }

    // A study made from a copy of a kept backup, as the user is told to open
    // one, is a study like any other: its own backup is no kept one, and a
    // session of it that ends badly is asked about.
    void copyOfAKeptBackupIsAskedAboutAfterACrash()
    {
        const QString a = study(QStringLiteral("a.vxs"), QStringLiteral("First"));
        const QString b = study(QStringLiteral("b.vxs"), QStringLiteral("Second"));
        opener->OpenTravenorSite(a, -1);
        QVERIFY(moveOver(b, a));
        opener->CloseStudy();
        QVERIFY(StudyBackup::IsKept(work.file(QStringLiteral("a.BSS"))));
        const QString c = work.file(QStringLiteral("c.vxs"));
        QVERIFY(QFile::copy(work.file(QStringLiteral("a.BSS")), c));
        QVERIFY(StudyBackup::Make(c));
        QVERIFY(!StudyBackup::IsKept(work.file(QStringLiteral("c.BSS"))));
        prompts->shown.clear();
        prompts->answer(Prompt::Cancel);

        opener->OpenTravenorSite(c, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QVERIFY2(prompts->shown[0].text.startsWith(
                     QStringLiteral("The study %1 was not properly closed").arg(c)),
            qPrintable(prompts->shown[0].text));
    }
};

int main(int argc, char** argv)
{
    if (int exitCode = 0; RunHelper(argc, argv, &exitCode))
        return exitCode;
    QCoreApplication app(argc, argv);
    tst_StudyOpenerKeptBackup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_StudyOpenerKeptBackup.moc"
