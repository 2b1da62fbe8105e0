// Tests of the backup kept because its study's file was replaced, moved away
// or deleted while it was open: the one rule that keeps it, and later openings
// of whatever file is at the study's name then, which never ask about it,
// replace it or delete it.
#include "SmallDisk.h"
#include "StudyFixture.h"
#include "StudyOpenerFixture.h"
#include "TestEnvironment.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/StudyBackup.h"
#include "studydb/StudyLock.h"
#include "studydb/StudyOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstdio>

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

// Fifty reports in the study file.
void addFiftyRecords(const QString& file)
{
    StudyFixture::run(file,
        {QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
            "INSERT INTO Report (DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count, AtRisk, "
            "OrgCount, OrgAtRisk, FilePosition, BatchID) "
            "SELECT 1, 1, 1, 1, 1, i, 100, '', '', 0, 0 FROM n")});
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
        QTest::addColumn<bool>("kept");      // the study closed after the change (KeepIfLeft)
        QTest::addColumn<int>("stays");      // StudyBackup::Stay
        QTest::newRow("closed, the study at its path")
            << "" << false << false << int(StudyBackup::Stay::No);
        // A session that ended badly before a copy was moved over: nothing
        // tells it from the same study, and the crash question is asked.
        QTest::newRow("closed, a copy of the study moved over it")
            << "copy" << false << false << int(StudyBackup::Stay::No);
        QTest::newRow("closed, another study moved over it")
            << "other" << false << false << int(StudyBackup::Stay::OtherIdentity);
        QTest::newRow("open, the study at its path")
            << "" << true << false << int(StudyBackup::Stay::No);
        QTest::newRow("open, a copy of the study moved over it")
            << "copy" << true << false << int(StudyBackup::Stay::StudyLeft);
        QTest::newRow("open, moved away")
            << "away" << true << false << int(StudyBackup::Stay::StudyLeft);
        QTest::newRow("kept as it closed, a copy of the study at its path")
            << "copy" << false << true << int(StudyBackup::Stay::Kept);
        QTest::newRow("kept as it closed, another study at its path")
            << "other" << false << true << int(StudyBackup::Stay::Kept);
    }
    void backupStaysWhileTheFileIsNotItsStudy()
    {
        QFETCH(QString, change);
        QFETCH(bool, open);
        QFETCH(bool, kept);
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
        if (change == QLatin1String("away"))
            QVERIFY(moveOver(a, work.file(QStringLiteral("away.vxs"))));
        else if (!change.isEmpty())
            QVERIFY(moveOver(b, a));
        if (kept) {
            QString notMarked;
            QCOMPARE(StudyBackup::KeepIfLeft(a, lock, &notMarked), backup);
            QCOMPARE(notMarked, QString());
        }
        if (!open)
            lock.release();
        const StudyLock* openLock = open ? &lock : nullptr;

        QCOMPARE(int(StudyBackup::Stays(a, backup, openLock)), stays);
        QCOMPARE(StudyBackup::IsKept(backup), kept);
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
        QVERIFY(moveOver(b, a));
        opener->CloseStudy();
        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
        QCOMPARE(records(backup), QStringLiteral("50"));
        const QByteArray kept = TestEnvironment::readFile(backup);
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

    // A backup that cannot be marked as kept (its disk full by the time the
    // study closes) stays all the same, and the user is told what to do
    // before a study at that name is opened again.
    void keptBackupThatCannotBeMarked()
    {
        SmallDisk disk;
        const QString folder = work.file(QStringLiteral("disk"));
        if (const QString unmounted = disk.mount(folder, 2048); !unmounted.isEmpty())
            QSKIP(qPrintable(unmounted));
        const QString a = folder + QStringLiteral("/a.vxs");
        const QString b = folder + QStringLiteral("/b.vxs");
        const QString backup = folder + QStringLiteral("/a.BSS");
        StudyFixture::makeStudy(a, QStringLiteral("First"));
        StudyFixture::makeStudy(b, QStringLiteral("Second"));
        opener->OpenTravenorSite(a, -1);
        QCOMPARE(openName(), QStringLiteral("First"));
        const QByteArray made = TestEnvironment::readFile(backup);
        QVERIFY(moveOver(b, a));
        QVERIFY(disk.fill());

        opener->CloseStudy();

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
        QVERIFY2(prompts->shown[0].text.endsWith(
                     QStringLiteral("\r\nIt could not be marked as kept (database or disk is "
                                    "full): before a study at %1 is opened again, move %2 to "
                                    "another name, or that opening will take it for the saved "
                                    "copy of a session that ended badly.")
                         .arg(a, backup)),
            qPrintable(prompts->shown[0].text));
        QCOMPARE(TestEnvironment::readFile(backup), made);
        disk.empty();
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
