// Every command of the main window's menus that uses the open study, on a
// study whose file another program overwrote in place while it was open
// (another sound study copied over it, as `cp` or a sync tool writing in
// place does): the command tells that as it is, naming the study's backup,
// never as a damaged file, opens no window and writes nothing into the other
// study's file; closing the study keeps its backup and says so.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/HelpTopic.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/StudyBackup.h"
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

class tst_OverwrittenStudy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();
    void everyCommandTellsTheTrueCause_data();
    void everyCommandTellsTheTrueCause();
    void closingKeepsTheBackup();
    void aStudyTouchedOrEditedElsewhereGoesOn();

private:
    // Opens a study in the program, with its backup, then copies another
    // study over its file in place.
    void openAndOverwrite();
    QString overwritten() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<frmMain> main;
    QString path;
    QByteArray other; // the other study's bytes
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

void tst_OverwrittenStudy::openAndOverwrite()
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
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {copied, path}), 0);
}

QString tst_OverwrittenStudy::overwritten() const
{
    return QStringLiteral("the study's file was overwritten by another program while the study "
                          "was open, and no longer holds the study that was opened");
}

void tst_OverwrittenStudy::everyCommandTellsTheTrueCause_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::newRow("Study Information") << "mnuDatabaseProperties";
    QTest::newRow("Select Adverse Events") << "mnuSelectAE";
    QTest::newRow("Statistical Options") << "mnuStatOps";
    QTest::newRow("Set Time Windows") << "mnuSetTime";
    QTest::newRow("Edit Records") << "mnuEditDatabase";
    QTest::newRow("Export Records") << "mnuExportDatabase";
    QTest::newRow("Delete Records") << "mnuDeleteDBRecords";
    QTest::newRow("Run Inter-Drug Analysis") << "mnuInter";
    QTest::newRow("Run Intra-Drug Analysis") << "mnuIntra";
}

void tst_OverwrittenStudy::everyCommandTellsTheTrueCause()
{
    QFETCH(QString, menuItem);
    openAndOverwrite();

    QStringList opened;
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, this, [&] {
        QWidget* window = QApplication::activeModalWidget();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!window && top != main.get() && top->isVisible())
                window = top;
        if (window) {
            opened << window->objectName();
            window->close();
        }
    });
    closer.start();
    QAction* item = main->findChild<QAction*>(menuItem);
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    item->trigger();
    closer.stop();

    QCOMPARE(opened, QStringList());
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

void tst_OverwrittenStudy::closingKeepsTheBackup()
{
    openAndOverwrite();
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
