// Tests of the backup made as a study opens: its name beside the study, copies
// a killed opening left, another study's backup of the same name, long names,
// and the rule of which studies get one.
#include "ForeignLockHolder.h"
#include "StudyOpenerFixture.h"
#include "TestEnvironment.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/DBUtils.h"
#include "studydb/StudyBackup.h"
#include "studydb/StudyOpener.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

using namespace StudyOpenerFixture;

class tst_StudyOpenerBackup : public TestCase {
    Q_OBJECT
private slots:
    // A study named like a backup is its own file: never asked about, copied
    // over or deleted as one.
    void studyNamedLikeABackup()
    {
        const QString s = study(QStringLiteral("Odd.BSS"), QStringLiteral("Odd"));
        const QByteArray bytes = TestEnvironment::readFile(s);
        opener->OpenTravenorSite(s, -1);
        QVERIFY(prompts->shown.isEmpty());
        QCOMPARE(openName(), QStringLiteral("Odd"));
        opener->CloseStudy();
        QCOMPARE(TestEnvironment::readFile(s), bytes);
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
        QCOMPARE(filesInFolder(), (QStringList {".Hidden.BSS", ".Hidden.VXS"}));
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
        QStringList expected = users + QStringList {live, "Trial.BSS", "Trial.VXS"};
        expected.sort();
        QCOMPARE(filesInFolder(), expected);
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
            (QStringList {base + QStringLiteral(".BSS"), base + QStringLiteral(".VXS")}));
    }

    void backupRule_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<double>("free");
        QTest::addColumn<bool>("copied");
        QTest::newRow("ample space") << qint64(9999999) << 20000000.0 << true;
        QTest::newRow("just above one and a half") << qint64(1000) << 1501.0 << true;
        QTest::newRow("exactly one and a half") << qint64(1000) << 1500.0 << false;
        QTest::newRow("too little space") << qint64(9999999) << 14000000.0 << false;
        QTest::newRow("size at the limit") << qint64(10000000) << 1e12 << false;
        QTest::newRow("space unknown") << qint64(9999999) << -1.0 << true;
        QTest::newRow("space unknown, size at the limit") << qint64(10000000) << -1.0 << false;
    }
    void backupRule()
    {
        QFETCH(qint64, size);
        QFETCH(double, free);
        QFETCH(bool, copied);
        QCOMPARE(StudyOpener::BackupWanted(size, free), copied);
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
