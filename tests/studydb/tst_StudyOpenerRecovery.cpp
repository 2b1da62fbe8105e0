// Tests of a study that was not closed properly: the backup question with its
// three answers, a revert that fails, a revert through a link, backups that
// may not be used, the backup of a study that does not open, a crashed study
// moved or copied, and crashes of real processes inside a transaction.
#include "StudyFixture.h"
#include "StudyOpenerFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/StringUtils.h"
#include "app/TypedDate.h"
#include "app/clsMRU.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/DBUtils.h"
#include "studydb/StudyOpener.h"
#include "studydb/backup/StudyBackup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <unistd.h>

using namespace StudyOpenerFixture;

namespace {

// When a saved copy was written, as the backup question tells it.
QString writtenAt(const QString& path)
{
    const QDateTime written = QFileInfo(path).lastModified();
    return TypedDate::ShortText(written.date()) + QLatin1Char(' ')
        + StringUtils::ClockTime(written.time());
}

} // namespace

class tst_StudyOpenerRecovery : public TestCase {
    Q_OBJECT
private slots:
    // A backup found at opening: revert to it, keep the study, or open nothing.
    void backupFound_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("openedAs"); // "" when nothing opens
        QTest::newRow("Yes reverts") << int(Prompt::Yes) << "Saved";
        QTest::newRow("No keeps the study") << int(Prompt::No) << "Current";
        QTest::newRow("Cancel opens nothing") << int(Prompt::Cancel) << "";
    }
    void backupFound()
    {
        QFETCH(int, answer);
        QFETCH(QString, openedAs);
        // The backup of the study as it was saved; the study has changed since.
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Saved"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        QVERIFY(StudyBackup::Make(s));
        // A merge since the backup, which a revert would undo.
        StudyFixture::run(s,
            {QStringLiteral("UPDATE INISettings SET Value = 'Current' WHERE Section = 'Study' AND "
                            "Tag = 'Name'"),
                QStringLiteral("INSERT INTO \"Edits\" (\"Date\", \"BatchID\", \"User\", "
                               "\"EditType\", \"Settings\") VALUES ('2026-12-16', 1, 'me', 3, "
                               "'MergeFileName=/d/year.csv\r\nStatus=Merge completed')")});
        const QByteArray studyBytes = TestEnvironment::readFile(s);
        const QByteArray backupBytes = TestEnvironment::readFile(backup);
        // Left by the crashed session; must not be replayed onto the saved copy.
        QVERIFY(TestEnvironment::writeFile(s + QStringLiteral("-journal"), QByteArray(600, 'j')));
        prompts->answer(Prompt::Answer(answer));
        // Taken first: Yes puts the copy in the study's place, and the
        // opening then writes a new one.
        const QString written = writtenAt(backup);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->shown.size(), 1);
        const Prompt::Message& m = prompts->shown.first();
        QCOMPARE(m.title, QStringLiteral("Study Backup Detected"));
        QCOMPARE(m.icon, Prompt::Icon::Exclamation);
        QCOMPARE(m.buttons, Prompt::Buttons::YesNoCancel);
        QCOMPARE(m.defaultButton, 2);
        // When the copy was written, and what the study logged since.
        QCOMPARE(m.text,
            QStringLiteral("The study ") + s
                + QStringLiteral(
                    " was not properly closed the last time it was accessed.  \r\n"
                    "This may have been because of a program crash or other serious error. \r\n"
                    "The study may be usable or it may be damaged.\r\n"
                    "Its saved copy %1 was written on %2. The study's edit log records since "
                    "then: the merge of /d/year.csv on %3.\r\n"
                    "Would you like to revert to the saved copy, discarding every change made "
                    "since it was written?  \r\n"
                    "Yes leaves the study as the saved copy holds it. No leaves the study as it "
                    "is now and deletes the saved copy. Cancel leaves both files as they are and "
                    "does not open the study.\r\n\r\n"
                    "For further assistance, select 'Cancel' and contact Arbelon Systems for "
                    "help.")
                      .arg(backup, written, TypedDate::ShortText(QDate(2026, 12, 16))));
        if (openedAs.isEmpty()) {
            QVERIFY(!opener->StudyOpen());
            QCOMPARE(TestEnvironment::readFile(s), studyBytes);
            QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
            QCOMPARE(mru->Count(), 0);
            QCOMPARE(ProgramState::Current().userDataFolder, StartFolder);
            return;
        }
        QCOMPARE(openName(), openedAs);
        // A fresh backup of the study as it opens.
        QCOMPARE(DBUtils::GetStudyName(backup), openedAs);
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        // The reverted study no longer says whose backup it was.
        opener->CloseStudy();
        QCOMPARE(
            StudyFixture::column(
                s, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '%Backup%'")),
            QStringList {QStringLiteral("0")});
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Crash.VXS")});
        QCOMPARE(mru->ITEM(1), s);
    }

    // A merge the saved copy holds unfinished, which the study ended since
    // (an opening's Finish the Merge, then a crash): the question says that
    // the study changed, and that Yes brings the merge back to be asked
    // about again, not that nothing happened since.
    void backupHoldsAMergeTheStudyEndedSince()
    {
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Saved"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        StudyFixture::run(s,
            {QStringLiteral("INSERT INTO \"Edits\" (\"Date\", \"BatchID\", \"User\", "
                            "\"EditType\", \"Settings\") VALUES ('2026-12-16', 1, 'me', 3, "
                            "'MergeFileName=/d/m2.csv')")});
        QVERIFY(StudyBackup::Make(s));
        StudyFixture::run(s,
            {QStringLiteral("UPDATE \"Edits\" SET \"Settings\" = \"Settings\" || '\r\n"
                            "Status=Merge completed, its end recorded at the next opening'")});
        const QString written = writtenAt(backup);
        prompts->answer(Prompt::Cancel);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        const QString text = prompts->shown.first().text;
        QVERIFY2(
            text.contains(QStringLiteral(
                "Its saved copy %1 was written on %2. The study's edit log records since "
                "then: the end of the merge of /d/m2.csv begun on %3, which the saved copy "
                "holds unfinished.\r\nWould you like to revert to the saved copy, discarding "
                "every change made since it was written?  \r\nYes brings back the merge the "
                "saved copy holds unfinished, and the opening then asks about it again.\r\n"
                "Yes leaves the study as the saved copy holds it. No leaves the study as it is "
                "now and deletes the saved copy. Cancel leaves both files as they are and does "
                "not open the study.\r\n\r\nFor further assistance")
                              .arg(backup, written, TypedDate::ShortText(QDate(2026, 12, 16)))),
            qPrintable(text));
        QVERIFY(!opener->StudyOpen());
    }

    // The study at the name lacks reports its saved copy holds (deleted since,
    // or a copy of the study taken after it was opened put back over it):
    // the question counts them, and its default, Return, deletes nothing;
    // where the copy holds nothing more, No stays the default.
    void backupHoldingReportsTheStudyLacksIsNeverDeletedByTheDefault_data()
    {
        QTest::addColumn<int>("removed");
        QTest::newRow("20 reports removed since") << 20;
        QTest::newRow("1 report removed since") << 1;
        QTest::newRow("none removed") << 0;
    }
    void backupHoldingReportsTheStudyLacksIsNeverDeletedByTheDefault()
    {
        QFETCH(int, removed);
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Saved"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        addFiftyRecords(s);
        QVERIFY(StudyBackup::Make(s));
        StudyFixture::run(s,
            {QStringLiteral("DELETE FROM Report WHERE Count <= %1").arg(removed),
                QStringLiteral("INSERT INTO Report (DrugID, AEID, SampleDateID, OrgDrugID, "
                               "OrgAEID, Count, AtRisk, OrgCount, OrgAtRisk, FilePosition, "
                               "BatchID) VALUES (1, 1, 1, 1, 1, 99, 100, '', '', 0, 0)")});
        const QByteArray backupBytes = TestEnvironment::readFile(backup);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles().value(0), QStringLiteral("Study Backup Detected"));
        const Prompt::Message& m = prompts->shown.first();
        const QString holds = removed == 1
            ? QStringLiteral("The saved copy holds 1 report that the study does not hold now.")
            : QStringLiteral("The saved copy holds %1 reports that the study does not hold now.")
                  .arg(removed);
        QCOMPARE(m.text.contains(holds), removed > 0);
        QCOMPARE(m.text.contains(QStringLiteral("No leaves the study as it is now and deletes the "
                                                "saved copy, and with it the reports only it "
                                                "holds.")),
            removed > 0);
        QCOMPARE(m.defaultButton, removed > 0 ? 3 : 2);
        if (removed > 0) {
            QVERIFY(!opener->StudyOpen());
            QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
        }
    }

    // When the saved copy cannot take the study's place, both stay as they were, and so do
    // the crashed session's journals, which are moved aside first and put back. A journal
    // that cannot be put back is named in the message under both its names, as it is now.
    void revertThatFails_data()
    {
        QTest::addColumn<QStringList>("sideFiles");  // suffixes of the files SQLite left
        QTest::addColumn<QString>("failing");        // the rename that fails ("" the saved copy)
        QTest::addColumn<QStringList>("notPutBack"); // the journals that cannot go back
        QTest::newRow("the saved copy not renamed") << QStringList() << "" << QStringList();
        QTest::newRow("the journal put back") << QStringList {"-journal"} << "" << QStringList();
        QTest::newRow("the journal not put back")
            << QStringList {"-journal"} << "" << QStringList {"-journal"};
        QTest::newRow("the log not moved aside, the journal not put back")
            << QStringList {"-journal", "-wal"} << "-wal" << QStringList {"-journal"};
        QTest::newRow("two not put back")
            << QStringList {"-journal", "-wal", "-shm"} << "" << QStringList {"-journal", "-shm"};
    }
    void revertThatFails()
    {
        QFETCH(QStringList, sideFiles);
        QFETCH(QString, failing);
        QFETCH(QStringList, notPutBack);
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Current"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        QVERIFY(StudyBackup::Make(s));
        const QByteArray studyBytes = TestEnvironment::readFile(s);
        const QByteArray backupBytes = TestEnvironment::readFile(backup);
        // Zero bytes: no journal SQLite would roll back while the study is looked at. SQLite
        // removes a log (-wal, -shm) of a study not in that mode whenever it opens the study,
        // as the checks before the revert do: those are put beside it as the revert begins.
        const auto sideBytes
            = [](const QString& suffix) { return QByteArray(600, '\0') + suffix.toUtf8(); };
        if (sideFiles.contains(QStringLiteral("-journal")))
            QVERIFY(
                TestEnvironment::writeFile(s + QStringLiteral("-journal"), sideBytes("-journal")));
        bool planted = false; // the logs go beside the study at the first rename
        const QString failingFrom = failing.isEmpty() ? backup : s + failing;
        opener->setFileRenamer([&](const QString& from, const QString& to) {
            for (const QString& suffix : sideFiles)
                if (!planted && suffix != QLatin1String("-journal"))
                    TestEnvironment::writeFile(s + suffix, sideBytes(suffix));
            planted = true;
            if (from == failingFrom)
                return ENOSPC;
            for (const QString& suffix : notPutBack)
                if (to == s + suffix)
                    return EACCES;
            return std::rename(
                       QFile::encodeName(from).constData(), QFile::encodeName(to).constData())
                    == 0
                ? 0
                : errno;
        });
        prompts->answer(Prompt::Yes);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(),
            (QStringList {
                QStringLiteral("Study Backup Detected"), QStringLiteral("Study Backup Detected")}));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(TestEnvironment::readFile(s), studyBytes);
        QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
        QCOMPARE(mru->Count(), 0);
        // Each journal is where the message says, with its bytes.
        QStringList expectedFiles {QStringLiteral("Crash.BSS"), QStringLiteral("Crash.VXS")};
        QStringList stranded;
        const QStringList aside
            = QDir(work.path())
                  .entryList({QStringLiteral(".vxd-*")}, QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(aside.size(), notPutBack.size());
        for (const QString& suffix : sideFiles) {
            const QByteArray bytes = sideBytes(suffix);
            if (!notPutBack.contains(suffix)) {
                expectedFiles << QStringLiteral("Crash.VXS") + suffix;
                QCOMPARE(TestEnvironment::readFile(s + suffix), bytes);
                continue;
            }
            const QString name = aside.filter(suffix).value(0);
            QVERIFY2(name.endsWith(suffix), qPrintable(aside.join(' ')));
            expectedFiles << name;
            QCOMPARE(TestEnvironment::readFile(work.file(name)), bytes);
            stranded << QStringLiteral("%1 is now named %2 (Permission denied)")
                            .arg(s + suffix, work.file(name));
        }
        expectedFiles.sort();
        QStringList inFolder = filesInFolder();
        inFolder.sort();
        QCOMPARE(inFolder, expectedFiles);
        QString told = QStringLiteral("Both files have been left as they were.");
        if (stranded.size() == 1)
            told = QStringLiteral("The study and its saved copy have been left as they were, but "
                                  "a file SQLite keeps beside the study could not be given back "
                                  "its name:\r\n%1\r\nRename it back before the study is "
                                  "opened again, so that SQLite finds it.")
                       .arg(stranded.first());
        else if (stranded.size() > 1)
            told = QStringLiteral("The study and its saved copy have been left as they were, but "
                                  "files SQLite keeps beside the study could not be given back "
                                  "their names:\r\n%1\r\nRename them back before the study is "
                                  "opened again, so that SQLite finds them.")
                       .arg(stranded.join(QStringLiteral("\r\n")));
        QCOMPARE(prompts->shown.at(1).text,
            QStringLiteral("The study %1 could not be replaced by its saved copy %2:\r\n"
                           "Disk full\r\n%3")
                .arg(s, backup, told));
    }

    // A study that is a link is replaced where the link points, as every writer writes
    // through a link, with the journals SQLite keeps there; the link stays.
    void revertThroughALink()
    {
        const QString real = study(QStringLiteral("elsewhere/Crash.VXS"), QStringLiteral("Saved"));
        const QString s = work.file(QStringLiteral("Crash.VXS"));
        QVERIFY(QFile::link(real, s));
        QVERIFY(StudyBackup::Make(s));
        StudyFixture::run(real,
            {QStringLiteral("UPDATE INISettings SET Value = 'Current' WHERE Section = 'Study' AND "
                            "Tag = 'Name'")});
        QVERIFY(
            TestEnvironment::writeFile(real + QStringLiteral("-journal"), QByteArray(600, '\0')));
        prompts->answer(Prompt::Yes);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QCOMPARE(openName(), QStringLiteral("Saved"));
        opener->CloseStudy();
        QCOMPARE(QFileInfo(s).symLinkTarget(), real);
        QCOMPARE(DBUtils::GetStudyName(real), QStringLiteral("Saved"));
        QCOMPARE(
            filesInFolder(QStringLiteral("elsewhere")), QStringList {QStringLiteral("Crash.VXS")});
    }

    // A backup that fails its checks never replaces the study.
    void damagedBackupIsNotUsed_data()
    {
        QTest::addColumn<QStringList>("damage"); // statements run on the backup
        QTest::addColumn<QString>("reason");
        QTest::newRow("a study table missing") << QStringList {QStringLiteral("DROP TABLE Edits")}
                                               << QStringLiteral("it has no table Edits");
        QTest::newRow("an index that disagrees with its table")
            << QStringList {QStringLiteral(
                                "INSERT INTO Drug (Name, AliasedTo, BatchID) VALUES ('A', 7, 0)"),
                   QStringLiteral("PRAGMA writable_schema=ON"),
                   QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX \"Drug_idxName\" "
                                  "ON \"Drug\" (\"AliasedTo\")' WHERE name = 'Drug_idxName'")}
            << QStringLiteral("missing from index Drug_idxName");
    }
    void damagedBackupIsNotUsed()
    {
        QFETCH(QStringList, damage);
        QFETCH(QString, reason);
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Current"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        QVERIFY(StudyBackup::Make(s));
        StudyFixture::run(backup, damage);
        const QByteArray studyBytes = TestEnvironment::readFile(s);
        const QByteArray backupBytes = TestEnvironment::readFile(backup);
        prompts->answer(Prompt::Yes);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(),
            (QStringList {
                QStringLiteral("Study Backup Detected"), QStringLiteral("Study Backup Detected")}));
        const QString text = prompts->shown.at(1).text;
        QVERIFY2(text.startsWith(QStringLiteral("The saved copy ") + backup
                     + QStringLiteral(" cannot replace the study ") + s),
            qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(TestEnvironment::readFile(s), studyBytes);
        QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
        QCOMPARE(mru->Count(), 0);
    }

    // A study a failing disk overwrote while it was open, beside its backup
    // that opens: the question says so, and whatever the answer (Return gives
    // the default one, Escape and the window's close Cancel), a copy that
    // opens remains.
    void backupOfAStudyThatDoesNotOpen_data()
    {
        QTest::addColumn<bool>("scripted"); // false: the default button answers
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("openedAs"); // "" when nothing opens
        QTest::newRow("Return") << false << 0 << "Saved";
        QTest::newRow("Yes reverts") << true << int(Prompt::Yes) << "Saved";
        QTest::newRow("No keeps both") << true << int(Prompt::No) << "";
        QTest::newRow("Cancel keeps both") << true << int(Prompt::Cancel) << "";
    }
    void backupOfAStudyThatDoesNotOpen()
    {
        QFETCH(bool, scripted);
        QFETCH(int, answer);
        QFETCH(QString, openedAs);
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Saved"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        QVERIFY(StudyBackup::Make(s));
        QFile damaged(s);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QCOMPARE(damaged.write(QByteArray(100, 'x')), 100);
        damaged.close();
        const QByteArray backupBytes = TestEnvironment::readFile(backup);
        if (scripted)
            prompts->answer(Prompt::Answer(answer));
        const QString written = writtenAt(backup);

        opener->OpenTravenorSite(s, -1);

        const Prompt::Message& m = prompts->shown.first();
        QCOMPARE(m.title, QStringLiteral("Study Backup Detected"));
        QCOMPARE(m.defaultButton, 1);
        // Told as a study that does not open, never as one that may be usable.
        QCOMPARE(m.text,
            QStringLiteral(
                "The study %1 was not properly closed the last time it was accessed.  \r\n"
                "This may have been because of a program crash or other serious error. \r\n"
                "The study cannot be opened as it is:\r\n"
                "Crash.VXS is not a study: file is not a database\r\n"
                "Its saved copy %2, written on %3, can be opened. Would you like to revert to "
                "the saved copy, discarding every change made since it was written?  \r\n"
                "Yes puts the saved copy in the study's place; No and Cancel keep both files as "
                "they are.\r\n\r\n"
                "For further assistance, select 'Cancel' and contact Arbelon Systems for help.")
                .arg(s, backup, written));
        if (!openedAs.isEmpty()) {
            QCOMPARE(prompts->shown.size(), 1);
            QCOMPARE(openName(), openedAs);
            QCOMPARE(StudyBackup::OwnBackupOf(s), backup);
            return;
        }
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
        QCOMPARE(StudyBackup::OwnBackupOf(s), backup);
        QCOMPARE(mru->Count(), 0);
        if (answer == Prompt::Cancel) {
            QCOMPARE(prompts->shown.size(), 1);
            return;
        }
        QCOMPARE(prompts->titles(),
            (QStringList {
                QStringLiteral("Study Backup Detected"), QStringLiteral("Database Error")}));
        QCOMPARE(prompts->shown.at(1).text,
            QStringLiteral("The study file %1 could not be opened:\r\nCrash.VXS is not a study: "
                           "file is not a database\r\nIts saved copy %2 has been kept.")
                .arg(s, backup));
        // Opened again, the copy is still offered.
        prompts->shown.clear();
        prompts->answer(Prompt::Yes);
        opener->OpenTravenorSite(s, -1);
        QCOMPARE(openName(), QStringLiteral("Saved"));
    }

    // A study that crashed and was then moved or copied with its folder still
    // finds its backup, by the study's identity; the question is asked and the
    // study is protected by a new backup afterwards.
    void crashedStudyMovedOrCopied_data()
    {
        QTest::addColumn<bool>("copied"); // else moved
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("openedAs");
        QTest::newRow("moved, No keeps the study") << false << int(Prompt::No) << "Current";
        QTest::newRow("moved, Yes reverts") << false << int(Prompt::Yes) << "Saved";
        QTest::newRow("copied, No keeps the study") << true << int(Prompt::No) << "Current";
        QTest::newRow("copied, Yes reverts") << true << int(Prompt::Yes) << "Saved";
    }
    void crashedStudyMovedOrCopied()
    {
        QFETCH(bool, copied);
        QFETCH(int, answer);
        QFETCH(QString, openedAs);
        // The backup taken at opening, then a change the crashed session made.
        const QString first = study(QStringLiteral("before/Crash.VXS"), QStringLiteral("Saved"));
        QVERIFY(StudyBackup::Make(first));
        StudyFixture::run(first,
            {QStringLiteral("UPDATE INISettings SET Value = 'Current' WHERE Section = 'Study' AND "
                            "Tag = 'Name'")});
        const QString s = work.file(QStringLiteral("after/Crash.VXS"));
        const QString backup = work.file(QStringLiteral("after/Crash.BSS"));
        if (copied) {
            QVERIFY(QDir().mkpath(work.file(QStringLiteral("after"))));
            QVERIFY(QFile::copy(first, s));
            QVERIFY(QFile::copy(work.file(QStringLiteral("before/Crash.BSS")), backup));
        } else {
            QVERIFY(QDir().rename(
                work.file(QStringLiteral("before")), work.file(QStringLiteral("after"))));
        }
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        prompts->answer(Prompt::Answer(answer));

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QCOMPARE(openName(), openedAs);
        // Protected again: a fresh backup of the study as it opened.
        QCOMPARE(StudyBackup::OwnBackupOf(s), backup);
        QCOMPARE(DBUtils::GetStudyName(backup), openedAs);
        opener->CloseStudy();
        QCOMPARE(filesInFolder(QStringLiteral("after")), QStringList {QStringLiteral("Crash.VXS")});
        if (copied) // the original keeps its own backup
            QCOMPARE(StudyBackup::KindOf(first), StudyBackup::Kind::Own);
    }

    // A study copied with its folder and then damaged cannot show by its
    // identity that the backup beside it is its own: the backup is not
    // offered, but the refusal says that a whole saved copy lies beside it,
    // whose study it was made from, and how to use it; both files stay.
    void damagedCopyNamesTheWholeBackupBesideIt()
    {
        const QString first = study(QStringLiteral("before/Crash.VXS"), QStringLiteral("Saved"));
        QVERIFY(StudyBackup::Make(first));
        const QString s = work.file(QStringLiteral("after/Crash.VXS"));
        const QString backup = work.file(QStringLiteral("after/Crash.BSS"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("after"))));
        QVERIFY(QFile::copy(first, s));
        QVERIFY(QFile::copy(work.file(QStringLiteral("before/Crash.BSS")), backup));
        QFile damaged(s);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QCOMPARE(damaged.write(QByteArray(100, 'x')), 100);
        damaged.close();
        const QByteArray studyBytes = TestEnvironment::readFile(s);
        const QByteArray backupBytes = TestEnvironment::readFile(backup);

        opener->OpenTravenorSite(s, -1);

        QVERIFY(!opener->StudyOpen());
        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Database Error")});
        QCOMPARE(prompts->shown.first().text,
            QStringLiteral("The study file %1 could not be opened:\r\nCrash.VXS is not a study: "
                           "file is not a database\r\n\r\nThe file %2 beside it is a whole "
                           "saved copy of the study %3, made when that study was opened. If this "
                           "study is a copy of that one, its saved copy can take its place: copy "
                           "%2 to a name ending in .vxs and open that. Both files have been left "
                           "as they are.")
                .arg(s, backup, QFileInfo(first).canonicalFilePath()));
        QCOMPARE(TestEnvironment::readFile(s), studyBytes);
        QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
    }

    // Real processes killed inside a transaction: one crash, the study kept; a
    // second crash, the study reverted to its backup. The study opens whole, as
    // it was before either transaction.
    void crashKeepCrashRevert()
    {
        const QString s = study(QStringLiteral("Torn.VXS"), QStringLiteral("Torn"));
        StudyFixture::run(s,
            {QStringLiteral(
                "INSERT INTO Drug (Name, AliasedTo, BatchID) VALUES ('Aspirin', 0, 0)")});
        const auto crash = [&](const QByteArray& expectedQuestions) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(TearVariable), s);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            QCOMPARE(lineFrom(child), QByteArray("asked:") + expectedQuestions);
            QCOMPARE(lineFrom(child), QByteArray("torn"));
            child.kill();
            QVERIFY(child.waitForFinished());
            QVERIFY(QFileInfo(s + QStringLiteral("-journal")).size() > 0);
            QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        };
        crash("");
        crash("Study Backup Detected"); // answered No: the study is kept
        prompts->answer(Prompt::Yes);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QCOMPARE(openName(), QStringLiteral("Torn"));
        opener->CloseStudy();
        QCOMPARE(StudyFixture::column(s, QStringLiteral("PRAGMA integrity_check")),
            QStringList {QStringLiteral("ok")});
        QCOMPARE(StudyFixture::column(s, QStringLiteral("SELECT Name FROM Drug")),
            QStringList {QStringLiteral("Aspirin")});
        QCOMPARE(StudyFixture::column(s,
                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Scratch'")),
            QStringList {QStringLiteral("0")});
    }
};

int main(int argc, char** argv)
{
    if (int exitCode = 0; RunHelper(argc, argv, &exitCode))
        return exitCode;
    QCoreApplication app(argc, argv);
    tst_StudyOpenerRecovery test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_StudyOpenerRecovery.moc"
