// Every command of the main window's menus that uses the open study, on a
// study whose file another program overwrote in place while it was open
// (another sound study copied over it, as `cp` or a sync tool writing in
// place does, or its first pages written over it, as `dd` does): the command
// tells that as it is, naming the study's backup, never as a damaged file,
// opens no window and writes nothing into the file; closing the study keeps
// its backup and says so.
#include "MenuCommandRun.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/HelpTopic.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

class tst_OverwrittenStudy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();
    void everyCommandTellsTheTrueCause_data();
    void everyCommandTellsTheTrueCause();
    void closingKeepsTheBackup_data();
    void closingKeepsTheBackup();
    void aStudyTouchedOrEditedElsewhereGoesOn();

private:
    // Opens a study in the program, with its backup, then copies another
    // study over its file in place ("cp"), or that study's first two pages,
    // written last after the open study's last commit ("dd").
    void openAndOverwrite(const QString& how = QStringLiteral("cp"));
    QString overwritten() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<frmMain> main;
    QString path;
    QByteArray other; // the bytes at the study's name once overwritten
};

void tst_OverwrittenStudy::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->filePath("settings"));
    ProgramState::Current().userDataFolder = dir->path() + QLatin1Char('/');
    path = dir->filePath(QStringLiteral("study.vxs"));
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_OverwrittenStudy::cleanup()
{
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    prompts.reset();
    dir.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_OverwrittenStudy::openAndOverwrite(const QString& how)
{
    {
        StudyFixture fixture(path);
        fixture.addAE(QStringLiteral("Rash"), true);
        fixture.addDrug(QStringLiteral("Aspirin"), true, true, true);
    }
    const QString copied = dir->filePath(QStringLiteral("other.vxs"));
    StudyFixture::makeStudy(copied, QStringLiteral("Other"));
    other = TestEnvironment::readFile(copied);
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->OpenTravenorSite(path, -1);
    QVERIFY(DBWrapper().clsMyDB());
    main->SetDatabaseMenu(main.get());
    QVERIFY(QFile::exists(StudyBackup::PathOf(path)));
    QCOMPARE(prompts->titles(), QStringList());
    if (how == QLatin1String("cp")) {
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {copied, path}), 0);
        return;
    }
    // A study of other records, laid out in pages of its own, and its change
    // counter beyond the study's, as a study used longer has them.
    StudyFixture::run(copied,
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                        "300) INSERT INTO \"Drug\" (\"Name\", \"AliasedTo\", \"BatchID\") "
                        "SELECT 'Drug ' || i, 0, 0 FROM n")});
    const auto counter = [](const QString& file) {
        return qFromBigEndian<quint32>(TestEnvironment::readFile(file).constData() + 24);
    };
    for (int i = 0; i < 100 && counter(copied) <= counter(path) + 2; ++i)
        StudyFixture::run(copied,
            {QStringLiteral(
                "UPDATE \"INISettings\" SET \"Value\" = hex(randomblob(8)) WHERE \"Tag\" = "
                "'Author'")});
    QCOMPARE(QProcess::execute(QStringLiteral("dd"),
                 {QStringLiteral("if=") + copied, QStringLiteral("of=") + path,
                     QStringLiteral("bs=4096"), QStringLiteral("count=2"),
                     QStringLiteral("conv=notrunc"), QStringLiteral("status=none")}),
        0);
    other = TestEnvironment::readFile(path);
}

QString tst_OverwrittenStudy::overwritten() const
{
    return QStringLiteral("the study's file was overwritten by another program while the study "
                          "was open, and no longer holds the study that was opened");
}

void tst_OverwrittenStudy::everyCommandTellsTheTrueCause_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("how"); // "cp" or "dd" (see openAndOverwrite)
    QTest::newRow("Study Information") << "mnuDatabaseProperties"
                                       << "cp";
    QTest::newRow("Study Information, pages written over by dd") << "mnuDatabaseProperties"
                                                                 << "dd";
    QTest::newRow("Run Intra-Drug Analysis, pages written over by dd") << "mnuIntra"
                                                                       << "dd";
    QTest::newRow("Select Adverse Events") << "mnuSelectAE"
                                           << "cp";
    QTest::newRow("Statistical Options") << "mnuStatOps"
                                         << "cp";
    QTest::newRow("Set Time Windows") << "mnuSetTime"
                                      << "cp";
    QTest::newRow("Edit Records") << "mnuEditDatabase"
                                  << "cp";
    QTest::newRow("Export Records") << "mnuExportDatabase"
                                    << "cp";
    QTest::newRow("Merge Data") << "mnuMergeSampleData"
                                << "cp";
    QTest::newRow("Merge Data, pages written over by dd") << "mnuMergeSampleData"
                                                          << "dd";
    QTest::newRow("Delete Records") << "mnuDeleteDBRecords"
                                    << "cp";
    QTest::newRow("Run Inter-Drug Analysis") << "mnuInter"
                                             << "cp";
    QTest::newRow("Run Intra-Drug Analysis") << "mnuIntra"
                                             << "cp";
}

void tst_OverwrittenStudy::everyCommandTellsTheTrueCause()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, how);
    openAndOverwrite(how);

    const std::optional<QStringList> opened = runClosingWindows(main.get(), menuItem);
    QVERIFY(opened); // the item is there, enabled
    QCOMPARE(*opened, QStringList());
    QCOMPARE(prompts->shown.size(), 1);
    const QString text = prompts->shown.first().text;
    QVERIFY2(text.contains(path + QStringLiteral(": ") + overwritten())
            && text.contains(StudyBackup::PathOf(path)) && !text.contains("malformed"),
        qPrintable(text));
    // F1 on it opens what happened and what to do, not the command's own page.
    QCOMPARE(prompts->shown.first().helpTopic, HelpTopics::number(HelpTopic::StudyFileChanged));
    QCOMPARE(TestEnvironment::readFile(path), other);
    QVERIFY(DBWrapper().clsMyDB());
}

void tst_OverwrittenStudy::closingKeepsTheBackup_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another study copied over it") << "cp";
    QTest::newRow("another study's first pages written over it") << "dd";
}

void tst_OverwrittenStudy::closingKeepsTheBackup()
{
    QFETCH(QString, how);
    openAndOverwrite(how);
    QAction* exit = main->findChild<QAction*>(QStringLiteral("mnuExit"));
    QVERIFY(exit);
    exit->trigger();
    QTRY_VERIFY(!DBWrapper().clsMyDB());

    QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Kept")});
    QVERIFY2(prompts->shown.first().text.startsWith(
                 QStringLiteral("The study file %1 was overwritten by another program").arg(path)),
        qPrintable(prompts->shown.first().text));
    QVERIFY(prompts->shown.first().text.contains(StudyBackup::PathOf(path)));
    QVERIFY(StudyBackup::IsKept(StudyBackup::PathOf(path)));
    QCOMPARE(TestEnvironment::readFile(path), other);
}

// The open study's file touched, its time set back, and edited through SQLite
// by another program, each before a record is added, is still the study: no
// step is refused, Exit tells nothing and takes the study's backup with it,
// and each of three later openings makes the study's own backup without a
// word, every record kept.
void tst_OverwrittenStudy::aStudyTouchedOrEditedElsewhereGoesOn()
{
    {
        StudyFixture fixture(path);
        fixture.addAE(QStringLiteral("Rash"), true);
        fixture.addDrug(QStringLiteral("Aspirin"), true, true, true);
    }
    const QString backup = StudyBackup::PathOf(path);
    const auto reports = [this] {
        return StudyFixture::column(path, QStringLiteral("SELECT count(*) FROM \"Report\""))
            .value(0)
            .toInt();
    };
    for (int opening = 0; opening < 4; ++opening) {
        main = std::make_unique<frmMain>();
        ProgramWiring::Install(*main);
        main->OpenTravenorSite(path, -1);
        QVERIFY(DBWrapper().clsMyDB());
        QCOMPARE(prompts->titles(), QStringList());
        QVERIFY(QFile::exists(backup));
        QVERIFY(!StudyBackup::IsKept(backup));
        QCOMPARE(StudyBackup::OwnBackupOf(path), backup);

        clsDB32API* db = DBWrapper().clsMyDB();
        const QDateTime was = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
        for (const QString& change : {QStringLiteral("touch"), QStringLiteral("time back"),
                 QStringLiteral("another program")}) {
            if (change == QLatin1String("touch")) {
                QCOMPARE(QProcess::execute(QStringLiteral("touch"), {path}), 0);
            } else if (change == QLatin1String("time back")) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY(file.setFileTime(was.addDays(-2), QFileDevice::FileModificationTime));
            } else {
                QCOMPARE(QProcess::execute(QStringLiteral("sqlite3"),
                             {path,
                                 QStringLiteral("UPDATE \"AE\" SET \"Selected\" = 1 - "
                                                "\"Selected\"")}),
                    0);
            }
            QVERIFY2(db->UpdateSample(0, QDate(2010, 1, 1 + opening), QStringLiteral("Rash"),
                         QStringLiteral("Aspirin"), 1, 100),
                qPrintable(change));
        }
        QCOMPARE(reports(), 3 * (opening + 1));

        QAction* exit = main->findChild<QAction*>(QStringLiteral("mnuExit"));
        QVERIFY(exit);
        exit->trigger();
        QTRY_VERIFY(!DBWrapper().clsMyDB());
        QCOMPARE(prompts->titles(), QStringList());
        QVERIFY(!QFile::exists(backup));
        main.reset();
    }
}

QTEST_MAIN(tst_OverwrittenStudy)
#include "tst_OverwrittenStudy.moc"
