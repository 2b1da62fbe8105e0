// Tests of the backup made as a study opens: its name beside the study, copies
// a killed opening left, another study's backup of the same name, long names,
// and the rule of which studies get one.
#include "ForeignLockHolder.h"
#include "SmallDisk.h"
#include "StudyFixture.h"
#include "StudyOpenerFixture.h"
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "app/HelpTopic.h"
#include "platform/FileErrors.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/DBUtils.h"
#include "studydb/StudyOpener.h"
#include "studydb/backup/StudyBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace StudyOpenerFixture;

namespace {

// The file system a path lies on.
dev_t deviceOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(0);
}

// A new folder on a file system other than the one path lies on: beside the
// build, in memory or in the system's temporary folders, whichever lies
// elsewhere; the test folders lie in memory or beside the build, so one of
// these does on any machine with more than one file system. Null when none
// does; tried names the folders tried.
std::unique_ptr<QTemporaryDir> folderElsewhere(const QString& path, QStringList& tried)
{
    const dev_t here = deviceOf(path);
    for (const QString& parent :
        {QStringLiteral(VIGITRAX_BUILD_FOLDER), QStringLiteral("/dev/shm"), QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"), QStringLiteral("/run/user/%1").arg(::getuid())}) {
        tried << parent;
        const dev_t there = deviceOf(parent);
        if (there == dev_t(0) || there == here)
            continue;
        auto folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/linked-XXXXXX"));
        if (folder->isValid() && deviceOf(folder->path()) != here)
            return folder;
    }
    return nullptr;
}

} // namespace

namespace {

// The files a study open with its backup has beside it, the journal of the
// session's changes among them, in the folder listing's order.
QStringList whileOpen(const QString& folder, const QString& backupName, QStringList others)
{
    others
        << backupName
        << QFileInfo(StudyBackup::JournalPathOf(folder + QLatin1Char('/') + backupName)).fileName();
    others.sort();
    return others;
}

} // namespace

class tst_StudyOpenerBackup : public TestCase {
    Q_OBJECT
private slots:
    // A study named like a backup is its own file: never asked about, copied
    // over or deleted as one. (Its opening marks it, as every opening with a
    // backup does: the rows of its tables are as they were.)
    void studyNamedLikeABackup()
    {
        const QString s = study(QStringLiteral("Odd.BSS"), QStringLiteral("Odd"));
        const QString rows
            = QStringLiteral("SELECT group_concat(Section || Tag || Value, '|') FROM INISettings");
        const QStringList settings = StudyFixture::column(s, rows);
        opener->OpenTravenorSite(s, -1);
        QVERIFY(prompts->shown.isEmpty());
        QCOMPARE(openName(), QStringLiteral("Odd"));
        opener->CloseStudy();
        QCOMPARE(StudyFixture::column(s, rows), settings);
        QCOMPARE(StudyFixture::column(s,
                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE "
                                    "'Vigitrax%'")),
            QStringList {QStringLiteral("0")});
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Odd.BSS")});
    }

    // A name that begins with a dot hides the study from folder listings,
    // not from the program: it opens, is backed up, and closes cleanly.
    void studyNamedWithALeadingDot()
    {
        const QString s = study(QStringLiteral(".Hidden.VXS"), QStringLiteral("Hidden"));
        opener->OpenTravenorSite(s, -1);
        QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join('|')));
        QCOMPARE(openName(), QStringLiteral("Hidden"));
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        QCOMPARE(filesInFolder(), whileOpen(work.path(), ".Hidden.BSS", {".Hidden.VXS"}));
        opener->CloseStudy();
        QCOMPARE(filesInFolder(), QStringList {".Hidden.VXS"});
    }

    // Opening a study makes its backup under a hidden name of the program's
    // own, ".vxb-" and ten hexadecimal digits; a program killed meanwhile
    // leaves it behind. The next backup in the folder removes those (with
    // their journals) that no program is still making, and no other file.
    void copiesLeftByAKilledOpeningAreRemoved()
    {
        const QString s = study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
        const QStringList stale {
            ".vxb-0123456789", ".vxb-0123456789-journal", ".vxb-aaaaaaaaaa-journal"};
        const QString live = QStringLiteral(".vxb-fedcba9876");
        const QStringList users {".vxb-notes", ".vxb-0123456789.bak", ".vxb-ABCDEF0123"};
        for (const QString& name : stale + users + QStringList {live})
            work.write(name, "SQLite format 3");
        ForeignHolder making(work.file(live));
        QVERIFY(making.fd >= 0);

        opener->OpenTravenorSite(s, -1);
        QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join('|')));
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        QCOMPARE(filesInFolder(),
            whileOpen(work.path(), "Trial.BSS", users + QStringList {live, "Trial.VXS"}));
    }

    // A study reached through a link to a file on another file system gets
    // its backup beside the link, where the user opened it, and loses it as
    // it closes. A machine with one file system only cannot show it, and
    // fails saying so rather than pass untested.
    void backupThroughALinkToAnotherFileSystem()
    {
        QStringList tried;
        const std::unique_ptr<QTemporaryDir> elsewhere = folderElsewhere(work.path(), tried);
        if (!elsewhere)
            QFAIL(qPrintable(QStringLiteral("No folder can be made here on a file system other "
                                            "than that of the test folder %1 (tried %2), so no "
                                            "study can be linked to from another file system.")
                                 .arg(work.path(), tried.join(QStringLiteral(", ")))));
        const QString real = elsewhere->filePath(QStringLiteral("Real.VXS"));
        StudyFixture::makeStudy(real, QStringLiteral("Linked"));
        const QString s = work.file(QStringLiteral("Linked.VXS"));
        QVERIFY(QFile::link(real, s));

        opener->OpenTravenorSite(s, -1);
        QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join('|')));
        QCOMPARE(openName(), QStringLiteral("Linked"));
        QCOMPARE(StudyBackup::OwnBackupOf(s), work.file(QStringLiteral("Linked.BSS")));
        QCOMPARE(DBUtils::GetStudyName(StudyBackup::OwnBackupOf(s)), QStringLiteral("Linked"));
        QCOMPARE(filesInFolder(), whileOpen(work.path(), "Linked.BSS", {"Linked.VXS"}));
        QCOMPARE(QDir(elsewhere->path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("Real.VXS")});
        opener->CloseStudy();
        QCOMPARE(filesInFolder(), QStringList {"Linked.VXS"});
    }

    // A study reached through a link onto another file system is put back
    // from its backup beside the link, which no rename can move there: the
    // backup is copied whole beside the study, synced and renamed over it. A
    // copy that fails leaves both files as they were and says where each is;
    // a backup that cannot be deleted once copied is told left behind.
    void revertAcrossFileSystems_data()
    {
        QTest::addColumn<int>("copyFails");   // errno of the copy's sync; 0 when it succeeds
        QTest::addColumn<int>("deleteFails"); // errno of the backup's deletion after it
        QTest::newRow("copied over the study") << 0 << 0;
        QTest::newRow("the copy fails") << ENOSPC << 0;
        QTest::newRow("copied, the backup cannot be deleted") << 0 << EACCES;
    }
    void revertAcrossFileSystems()
    {
        QFETCH(int, copyFails);
        QFETCH(int, deleteFails);
        QStringList tried;
        const std::unique_ptr<QTemporaryDir> elsewhere = folderElsewhere(work.path(), tried);
        if (!elsewhere)
            QFAIL(qPrintable(QStringLiteral("No folder can be made here on a file system other "
                                            "than that of the test folder %1 (tried %2).")
                                 .arg(work.path(), tried.join(QStringLiteral(", ")))));
        const QString real = elsewhere->filePath(QStringLiteral("Real.VXS"));
        StudyFixture::makeStudy(real, QStringLiteral("Saved"));
        const QString s = work.file(QStringLiteral("Linked.VXS"));
        QVERIFY(QFile::link(real, s));
        const QString backup = work.file(QStringLiteral("Linked.BSS"));
        QVERIFY(StudyBackup::Make(s));
        StudyFixture::run(real,
            {QStringLiteral("UPDATE INISettings SET Value = 'Current' WHERE Section = 'Study' AND "
                            "Tag = 'Name'")});
        const QByteArray studyBytes = TestEnvironment::readFile(real);
        const QByteArray backupBytes = TestEnvironment::readFile(backup);
        const QString study = QFileInfo(real).canonicalFilePath();
        FileUtils::SetFileLayerHook([&](const QString& operation, const QString& path) {
            if (operation == QLatin1String("delete") && path == backup)
                return deleteFails;
            return operation == QLatin1String("sync")
                    && QFileInfo(path).canonicalFilePath() == study
                ? copyFails
                : 0;
        });
        const auto unhook = qScopeGuard([] { FileUtils::SetFileLayerHook({}); });
        prompts->answer(Prompt::Yes);

        opener->OpenTravenorSite(s, -1);
        // Only the opening fails where asked; the closing deletes as ever.
        FileUtils::SetFileLayerHook({});

        if (copyFails) {
            QCOMPARE(prompts->titles(),
                (QStringList {QStringLiteral("Study Backup Detected"),
                    QStringLiteral("Study Backup Detected")}));
            QCOMPARE(prompts->shown[1].text,
                QStringLiteral("The study %1 could not be replaced by its saved copy %2:\r\nThe "
                               "saved copy lies on another file system than the study's file %3 "
                               "and could not be copied there: Disk full. Opening the study "
                               "again tries once more.\r\nBoth files have been left as they "
                               "were.")
                    .arg(s, backup, study));
            QVERIFY(!opener->StudyOpen());
            QCOMPARE(TestEnvironment::readFile(real), studyBytes);
            QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
        } else if (deleteFails) {
            QCOMPARE(prompts->titles(),
                (QStringList {QStringLiteral("Study Backup Detected"),
                    QStringLiteral("Study Backup Detected")}));
            QCOMPARE(prompts->shown[1].text,
                QStringLiteral("The study %1 has been put back from its saved copy %2, but the "
                               "saved copy could not be deleted after it was copied: %3. It is "
                               "left where it is and holds the same study.")
                    .arg(s, backup, FileErrors::Text(EACCES)));
            QCOMPARE(openName(), QStringLiteral("Saved"));
            opener->CloseStudy();
            QCOMPARE(DBUtils::GetStudyName(real), QStringLiteral("Saved"));
        } else {
            QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
            QCOMPARE(openName(), QStringLiteral("Saved"));
            opener->CloseStudy();
            QCOMPARE(QFileInfo(s).symLinkTarget(), study);
            QCOMPARE(DBUtils::GetStudyName(real), QStringLiteral("Saved"));
        }
        QCOMPARE(QDir(elsewhere->path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("Real.VXS")});
        const QStringList left
            = copyFails ? QStringList {"Linked.BSS", "Linked.VXS"} : QStringList {"Linked.VXS"};
        QCOMPARE(filesInFolder(), left);
    }

    // A study that opens without a backup is told so once, as it opens, with
    // the reason; another study's file at the backup's name names no backup of
    // this study that was not made.
    void noBackupIsTold_data()
    {
        QTest::addColumn<QString>("atBackupName");    // what lies at Trial.BSS
        QTest::addColumn<QString>("atAlternateName"); // what lies at Trial.VXS.BSS
        QTest::addColumn<QStringList>("told");        // the titles told at opening
        QTest::newRow("both names hold files that are no backup")
            << "notes"
            << "notes" << QStringList {"No Study Backup"};
        QTest::newRow("another study's backup, and notes at the other name")
            << "sibling"
            << "notes" << QStringList {"Study Backup Detected", "No Study Backup"};
        QTest::newRow("another study's backup, the study's own made at the other name")
            << "sibling"
            << "" << QStringList {"Study Backup Detected"};
    }
    void noBackupIsTold()
    {
        QFETCH(QString, atBackupName);
        QFETCH(QString, atAlternateName);
        QFETCH(QStringList, told);
        const QString s = study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
        const QString sibling = study(QStringLiteral("Trial.v2"), QStringLiteral("Sibling"));
        const QString backup = work.file(QStringLiteral("Trial.BSS"));
        const QString alternate = work.file(QStringLiteral("Trial.VXS.BSS"));
        if (atBackupName == QLatin1String("sibling"))
            QVERIFY(StudyBackup::Make(sibling));
        else
            work.write(QStringLiteral("Trial.BSS"), "notes");
        if (!atAlternateName.isEmpty())
            work.write(QStringLiteral("Trial.VXS.BSS"), atAlternateName.toUtf8());
        const bool made = atAlternateName.isEmpty();

        for (int opening = 1; opening <= 2; ++opening) {
            opener->OpenTravenorSite(s, -1);
            QCOMPARE(openName(), QStringLiteral("Trial"));
            // The other study's backup is told of at the first opening only;
            // a missing backup at every opening, since each has none.
            QStringList expected = told;
            if (opening == 2)
                expected.removeAll(QStringLiteral("Study Backup Detected"));
            QCOMPARE(prompts->titles(), expected);
            // F1 on each opens the help's section on the backup.
            QCOMPARE(prompts->helpTopics,
                QList<int>(expected.size(), HelpTopics::number(HelpTopic::StudyBackup)));
            for (const Prompt::Message& shown : prompts->shown) {
                if (shown.title == QLatin1String("Study Backup Detected"))
                    QCOMPARE(shown.text,
                        QStringLiteral("The file %1 beside the study %2 is the backup of the "
                                       "study %3 and is left as it is.")
                                .arg(backup, s, QFileInfo(sibling).canonicalFilePath())
                            + (made ? QStringLiteral("\r\n\r\nThis study's own backup is kept "
                                                     "in %1.")
                                          .arg(alternate)
                                    : QString()));
                else
                    QCOMPARE(shown.text,
                        QStringLiteral("The study %1 is open without a backup: no backup could "
                                       "be made (%2 belongs to another study).\r\nShould "
                                       "Vigitrax or the computer stop while it is open, there is "
                                       "no saved copy of the study as it was when it was opened.")
                            .arg(s, alternate));
            }
            QCOMPARE(StudyBackup::OwnBackupOf(s), made ? alternate : QString());
            prompts->shown.clear();
            prompts->helpTopics.clear();
            opener->CloseStudy();
            QVERIFY(prompts->shown.isEmpty());
        }
    }

    // A study that may not be written (mode 0444) cannot be changed while it
    // is open, so it needs no copy of itself as it was: it opens without one
    // and without a word of one, least of all of the disk's free space.
    void aReadOnlyStudyNeedsNoBackup()
    {
        const QString s = study(QStringLiteral("Locked.VXS"), QStringLiteral("Locked"));
        QVERIFY(QFile::setPermissions(s, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const auto writable
            = qScopeGuard([&] { QFile::setPermissions(s, QFile::ReadOwner | QFile::WriteOwner); });
        opener->OpenTravenorSite(s, -1);
        QCOMPARE(openName(), QStringLiteral("Locked"));
        QVERIFY2(!prompts->titles().contains(QStringLiteral("No Study Backup")),
            qPrintable(prompts->shown.isEmpty() ? QString() : prompts->shown[0].text));
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Locked.VXS")});
        opener->CloseStudy();
    }

    // A study the size rule copies not opens without a backup, and the user
    // is told so, with the rule's reason. The study reaches the limit by a
    // hole after its pages, which SQLite never reads and no disk holds.
    void studyTooLargeToCopyIsTold()
    {
        const QString s = study(QStringLiteral("Large.VXS"), QStringLiteral("Large"));
        const qint64 size = StudyOpener::BackupSizeLimit;
        QVERIFY(QFile::resize(s, size));

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(openName(), QStringLiteral("Large"));
        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("No Study Backup")});
        const QLocale shown;
        QCOMPARE(prompts->shown[0].text,
            QStringLiteral("The study %1 is open without a backup: it is %2 bytes long, and a "
                           "study of %3 bytes or more is not copied.\r\nShould Vigitrax or the "
                           "computer stop while it is open, there is no saved copy of the study "
                           "as it was when it was opened.")
                .arg(s, shown.toString(size), shown.toString(StudyOpener::BackupSizeLimit)));
        QCOMPARE(StudyBackup::OwnBackupOf(s), QString());
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Large.VXS")});
        prompts->shown.clear();
        opener->CloseStudy();
        QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join('|')));
    }

    // A study that can no longer be read as it closes is told, with its
    // backup kept or without one; F1 on the message opens the help's answer.
    void unreadableAtClose_data()
    {
        QTest::addColumn<bool>("withBackup");
        QTest::newRow("with its backup") << true;
        QTest::newRow("without a backup") << false;
    }
    void unreadableAtClose()
    {
        QFETCH(bool, withBackup);
        const QString s = study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
        if (!withBackup) {
            work.write(QStringLiteral("Trial.BSS"), "notes");
            work.write(QStringLiteral("Trial.VXS.BSS"), "notes");
        }
        opener->OpenTravenorSite(s, -1);
        QCOMPARE(openName(), QStringLiteral("Trial"));
        prompts->shown.clear();
        prompts->helpTopics.clear();
        {
            // The first bytes overwritten, as a failing disk or another
            // program would leave them.
            QFile file(s);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(QByteArray(100, 'x')), 100);
        }

        opener->CloseStudy();

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Database Error")});
        const QString lost
            = QStringLiteral("The study %1 can no longer be read (file is not a database).\r\n")
                  .arg(s);
        const QString backup = work.file(QStringLiteral("Trial.BSS"));
        QCOMPARE(prompts->shown[0].text,
            withBackup
                ? lost
                    + QStringLiteral("Its backup %1, which holds the study as it was when it "
                                     "was opened, has been kept.")
                          .arg(backup)
                : lost + QStringLiteral("It has no backup: none was made when it was opened."));
        QCOMPARE(prompts->helpTopics, QList<int> {HelpTopics::number(HelpTopic::UnreadableStudy)});
        if (withBackup)
            QCOMPARE(DBUtils::GetStudyName(backup), QStringLiteral("Trial"));
    }

    // A study whose file was replaced, moved away or deleted while it was open
    // keeps its backup as it closes, and the user is told where it is and how
    // to open it; the file at the study's name afterwards (another study, or
    // none) never takes it or deletes it.
    void backupOfAStudyNoLongerAtItsPath_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("told"); // the message's first line, %1 the study
        // What it says of the backup (%1) and of the study (%2 where it is now).
        QTest::addColumn<QString>("keptText");
        const QString onlyCopy = "Its backup %1, which holds the study as it was when it was "
                                 "opened, has been kept: it is now the only copy of that study, "
                                 "which was not changed since it was opened.";
        const QString movedTo = "Its backup %1, which holds the study as it was when it was "
                                "opened, has been kept; the study itself, with the changes made "
                                "since, is now at %2.";
        QTest::newRow("replaced by another study")
            << "replace"
            << "The study file %1 was replaced by another file while the study was open."
            << onlyCopy;
        // A move to another disk (a copy there, then the file deleted here) is
        // a deletion to the open study: the message cannot tell them apart.
        const QString goneCopy = "Its backup %1, which holds the study as it was when it was "
                                 "opened, has been kept: unless its file was moved to another "
                                 "disk, it is now the only copy of that study, which was not "
                                 "changed since it was opened.";
        const QString gone
            = "The study file %1 was moved to another disk or deleted while the study was open.";
        QTest::newRow("deleted") << "delete" << gone << goneCopy;
        QTest::newRow("moved to another disk") << "move to another disk" << gone << goneCopy;
        QTest::newRow("moved away")
            << "move"
            << "The study file %1 was moved or renamed while the study was open." << movedTo;
        QTest::newRow("moved away, another study put at its name")
            << "move and replace"
            << "The study file %1 was moved or renamed while the study was open, and another "
               "file now has its name."
            << movedTo;
        // The name it was opened by is gone, another name of its file stays:
        // nothing tells which.
        QTest::newRow("its name removed, a hard link to it stays")
            << "unlink a hard link"
            << "The study file %1 was moved or renamed while the study was open."
            << "Its backup %1, which holds the study as it was when it was opened, has been "
               "kept; the study itself, with the changes made since, is where its file was "
               "moved to, which Vigitrax cannot tell.";
    }
    void backupOfAStudyNoLongerAtItsPath()
    {
        QFETCH(QString, change);
        QFETCH(QString, told);
        QFETCH(QString, keptText);
        const QString s = study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
        const QString other = study(QStringLiteral("new/Trial.VXS"), QStringLiteral("Other"));
        const QString backup = work.file(QStringLiteral("Trial.BSS"));
        const QString madeFrom = QFileInfo(s).canonicalFilePath();
        const QString away = work.file(QStringLiteral("away/Trial.VXS"));
        SmallDisk otherDisk;
        if (change == QLatin1String("move to another disk"))
            if (const QString unmounted = otherDisk.mount(work.file(QStringLiteral("away")), 4096);
                !unmounted.isEmpty())
                QSKIP(qPrintable(unmounted));
        opener->OpenTravenorSite(s, -1);
        QCOMPARE(openName(), QStringLiteral("Trial"));
        QCOMPARE(StudyBackup::OwnBackupOf(s), backup);
        const auto move = [](const QString& from, const QString& to) {
            return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData())
                == 0;
        };
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("away"))));
        if (change == QLatin1String("move to another disk")) {
            // As a user moves it: mv copies it there and deletes it here.
            QCOMPARE(QProcess::execute(QStringLiteral("mv"), {s, away}), 0);
            QVERIFY(QFileInfo::exists(away));
        } else if (change.startsWith(QLatin1String("move"))) {
            QVERIFY(move(s, away));
        }
        if (change == QLatin1String("unlink a hard link")) {
            QCOMPARE(
                ::link(QFile::encodeName(s).constData(), QFile::encodeName(away).constData()), 0);
            QVERIFY(QFile::remove(s));
        }
        if (change == QLatin1String("delete"))
            QVERIFY(QFile::remove(s));
        if (change.endsWith(QLatin1String("replace")))
            QVERIFY(move(other, s));
        prompts->shown.clear();
        prompts->helpTopics.clear();

        opener->CloseStudy();

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
        QCOMPARE(prompts->shown[0].text,
            told.arg(s) + QStringLiteral("\r\n")
                + (keptText.contains(QLatin1String("%2")) ? keptText.arg(backup, away)
                                                          : keptText.arg(backup))
                + QStringLiteral("\r\nTo open the backup, copy %1 to a name ending in .vxs and "
                                 "open that copy.")
                      .arg(backup));
        QCOMPARE(prompts->helpTopics, QList<int> {HelpTopics::number(HelpTopic::StudyBackup)});
        QCOMPARE(DBUtils::GetStudyName(backup), QStringLiteral("Trial"));
        const QByteArray kept = TestEnvironment::readFile(backup);
        prompts->shown.clear();

        // Opened again from the recent list: a missing study mentions its backup; a
        // study at its name now is another, which leaves the backup as it is and
        // has a backup of its own under the other name.
        prompts->answer(Prompt::Yes);
        opener->OpenTravenorSite(s, 1);
        if (change == QLatin1String("delete") || change.startsWith(QLatin1String("move to"))
            || change == QLatin1String("move") || change == QLatin1String("unlink a hard link")) {
            QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Missing Study File")});
            QVERIFY2(prompts->shown[0].text.contains(
                         QStringLiteral("\r\n\r\nIts backup %1, which holds the study as it was "
                                        "when it was last opened, is kept beside the name it "
                                        "had. To open it, copy %1 to a name ending in .vxs and "
                                        "open that copy.\r\n\r\nWould you like to remove")
                             .arg(backup)),
                qPrintable(prompts->shown[0].text));
        } else {
            QCOMPARE(openName(), QStringLiteral("Other"));
            QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
            QCOMPARE(prompts->shown[0].text,
                QStringLiteral("The file %1 beside the study %2 is the backup kept when the "
                               "study file %3 was replaced, moved or deleted while it was open. "
                               "It holds that study as it was when it was opened and is left as "
                               "it is: to open it, copy %1 to a name ending in .vxs and open "
                               "that copy.\r\n\r\nThis study's own backup is kept in %4.")
                    .arg(backup, s, madeFrom, work.file(QStringLiteral("Trial.VXS.BSS"))));
            QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Foreign);
            opener->CloseStudy();
            QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("Trial.VXS.BSS"))));
        }
        QCOMPARE(TestEnvironment::readFile(backup), kept);
    }

    // Studies that differ only in their extension share the backup name; each
    // keeps to its own backup.
    void foreignBackupIsLeftAlone_data()
    {
        QTest::addColumn<bool>("siblingBackup"); // else a file that is no backup
        QTest::newRow("another study's backup") << true;
        QTest::newRow("a file that is no backup") << false;
    }
    void foreignBackupIsLeftAlone()
    {
        QFETCH(bool, siblingBackup);
        const QString s = study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
        const QString sibling = study(QStringLiteral("Trial.v2"), QStringLiteral("Sibling"));
        const QString backup = work.file(QStringLiteral("Trial.BSS"));
        if (siblingBackup)
            QVERIFY(StudyBackup::Make(sibling));
        else
            QVERIFY(TestEnvironment::writeFile(backup, "notes"));
        const QByteArray backupBytes = TestEnvironment::readFile(backup);

        // Another study's backup is told of once; a file that is no backup is
        // not. Neither keeps this study from a backup of its own.
        for (int opening = 1; opening <= 2; ++opening) {
            opener->OpenTravenorSite(s, -1);
            QCOMPARE(openName(), QStringLiteral("Trial"));
            if (siblingBackup && opening == 1) {
                QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
                QCOMPARE(prompts->shown[0].icon, Prompt::Icon::Information);
                QCOMPARE(prompts->shown[0].text,
                    QStringLiteral("The file %1 beside the study %2 is the backup of the study "
                                   "%3 and is left as it is.\r\n\r\nThis study's own backup is "
                                   "kept in %4.")
                        .arg(backup, s, QFileInfo(sibling).canonicalFilePath(),
                            work.file(QStringLiteral("Trial.VXS.BSS"))));
            } else {
                QCOMPARE(prompts->titles(), QStringList());
            }
            prompts->shown.clear();
            QCOMPARE(StudyBackup::OwnBackupOf(s), work.file(QStringLiteral("Trial.VXS.BSS")));
            QCOMPARE(DBUtils::GetStudyName(StudyBackup::OwnBackupOf(s)), QStringLiteral("Trial"));
            QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
            opener->CloseStudy();
            QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
            QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("Trial.VXS.BSS"))));
        }

        if (!siblingBackup)
            return;
        // The sibling still finds its own backup.
        prompts->answer(Prompt::Yes);
        opener->OpenTravenorSite(sibling, -1);
        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QCOMPARE(openName(), QStringLiteral("Sibling"));
    }

    // The backup is made however long the study's name is.
    void backupOfALongName_data()
    {
        QTest::addColumn<int>("baseLength"); // the name without ".VXS"
        QTest::newRow("short name") << 5;
        QTest::newRow("name near the file system's limit") << 240;
    }
    void backupOfALongName()
    {
        QFETCH(int, baseLength);
        const QString base(baseLength, QLatin1Char('s'));
        const QString s = study(base + QStringLiteral(".VXS"), QStringLiteral("Long"));
        opener->OpenTravenorSite(s, -1);
        QCOMPARE(openName(), QStringLiteral("Long"));
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        QCOMPARE(filesInFolder(),
            whileOpen(work.path(), base + QStringLiteral(".BSS"), {base + QStringLiteral(".VXS")}));
    }

    void backupRule_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<double>("free");
        QTest::addColumn<QString>("refusal"); // which rule refuses the copy; "" for none
        const qint64 limit = StudyOpener::BackupSizeLimit;
        QTest::newRow("ample space") << limit - 1 << 2.0 * double(limit) << "";
        QTest::newRow("just above one and a half") << qint64(1000) << 1501.0 << "";
        QTest::newRow("exactly one and a half") << qint64(1000) << 1500.0 << "space";
        QTest::newRow("too little space") << limit - 1 << 1.4 * double(limit) << "space";
        QTest::newRow("size at the limit") << limit << 1e12 << "size";
        QTest::newRow("space unknown") << limit - 1 << -1.0 << "";
        QTest::newRow("space unknown, size at the limit") << limit << -1.0 << "size";
        QTest::newRow("400,000 reports are copied") << qint64(10000000) << 1e12 << "";
    }
    void backupRule()
    {
        QFETCH(qint64, size);
        QFETCH(double, free);
        QFETCH(QString, refusal);
        QCOMPARE(StudyOpener::BackupWanted(size, free), refusal.isEmpty());
        const QLocale shown;
        const QString told = refusal == QLatin1String("size")
            ? QStringLiteral("it is %1 bytes long, and a study of %2 bytes or more is not copied")
                  .arg(shown.toString(size), shown.toString(StudyOpener::BackupSizeLimit))
            : refusal == QLatin1String("space")
            ? QStringLiteral("its disk has %1 bytes free, and a copy needs more than one and a "
                             "half times the study's %2 bytes")
                  .arg(shown.toString(qint64(free)), shown.toString(size))
            : QString();
        QCOMPARE(StudyOpener::BackupRefusal(size, free), told);
    }
};

int main(int argc, char** argv)
{
    if (int exitCode = 0; RunHelper(argc, argv, &exitCode))
        return exitCode;
    QCoreApplication app(argc, argv);
    tst_StudyOpenerBackup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_StudyOpenerBackup.moc"
