// Every command of the main window's menus that reads the open study, on a
// study that can no longer be read while it is open (its first bytes
// overwritten, as a failing disk or another program would leave it): the
// command tells that the study cannot be read, naming it and why, opens no
// window, and the program keeps running; a command that needs nothing from the
// study works as ever. Closing such a study keeps its backup, the copy made at
// opening, and says where it is.
#include "MenuCommandRun.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/ProgramState.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmStatus.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/ScriptedPrompts.h"
#include "printing/PageText.h"
#include "studydb/SqliteStatement.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

class tst_UnreadableStudy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyCommandTellsOrWorks_data();
    void everyCommandTellsOrWorks();
    void aButtonThatReadsTellsAndKeepsTheWindow_data();
    void aButtonThatReadsTellsAndKeepsTheWindow();
    void openingAnotherStudyInUse();
    void closingKeepsTheBackupOfAnUnreadableStudy();
    void closingAStudyHeldLockedKeepsItsBackup_data();
    void closingAStudyHeldLockedKeepsItsBackup();
    void closingAReadableStudyDeletesItsBackup();
    void printingNamesTheStudyWithoutReadingIt();
    void mergeTellsThatNothingWasMerged();
    void theCaptionReadsNothing();

private:
    // Opens a new study in the program (folder/study.vxs), with its backup.
    void openStudy();
    // Overwrites the study's first bytes under the open connection, which
    // finds it out at its next read.
    void damageStudy();
    // "Title: text" of every message shown so far.
    QStringList told() const;
    QString readFailure() const;
    QString backupKept() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<frmMain> main;
    QString folder;
    QString path;
};

void tst_UnreadableStudy::initTestCase()
{
    TestEnvironment::init();
}

void tst_UnreadableStudy::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->filePath("settings"));
    ProgramState::Current().userDataFolder = dir->path() + QLatin1Char('/');
    folder = dir->filePath(QStringLiteral("studies"));
    QVERIFY(QDir().mkpath(folder));
    path = folder + QStringLiteral("/study.vxs");
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_UnreadableStudy::cleanup()
{
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    prompts.reset();
    dir.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_UnreadableStudy::openStudy()
{
    {
        StudyFixture fixture(path);
        fixture.addAE(QStringLiteral("Rash"), false);
        fixture.addDrug(QStringLiteral("Aspirin"), true, true, true);
    }
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->OpenTravenorSite(path, -1);
    QVERIFY(DBWrapper().clsMyDB());
    main->SetDatabaseMenu(main.get());
    QVERIFY(QFile::exists(StudyBackup::PathOf(path)));
    QCOMPARE(told(), QStringList());
}

void tst_UnreadableStudy::damageStudy()
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(QByteArray(100, 'x')), 100);
    file.close();
}

QStringList tst_UnreadableStudy::told() const
{
    QStringList lines;
    for (const Prompt::Message& shown : prompts->shown)
        lines << shown.title + QStringLiteral(": ") + shown.text;
    return lines;
}

QString tst_UnreadableStudy::readFailure() const
{
    return QStringLiteral("Database Error: Couldn't read the study ") + path
        + QStringLiteral(": file is not a database.");
}

QString tst_UnreadableStudy::backupKept() const
{
    return QStringLiteral("Database Error: The study ") + path
        + QStringLiteral(" can no longer be read (file is not a database).\r\nIts backup ")
        + StudyBackup::PathOf(path)
        + QStringLiteral(", which holds the study as it was when it was opened, has been kept.");
}

void tst_UnreadableStudy::everyCommandTellsOrWorks_data()
{
    QTest::addColumn<QString>("menuItem");
    // What the command shows: "read failure" for the study's read failure,
    // else the title of the one message it shows as ever ("" for none).
    QTest::addColumn<QString>("shows");
    // The window it opens as ever, needing nothing from the study ("" for none).
    QTest::addColumn<QString>("opens");
    const QString read = QStringLiteral("read failure");
    const QString none;
    QTest::newRow("Study Information") << "mnuDatabaseProperties" << read << none;
    QTest::newRow("Select Adverse Events") << "mnuSelectAE" << read << none;
    QTest::newRow("Select Background Drugs") << "mnuSelectBackgroundDrug" << read << none;
    QTest::newRow("Select Comparator Drugs") << "mnuSelectComparatorDrug" << read << none;
    QTest::newRow("Select Intra-Drugs") << "mnuSelectIntraDrug" << read << none;
    QTest::newRow("Statistical Options") << "mnuStatOps" << read << none;
    QTest::newRow("Set Time Windows") << "mnuSetTime" << read << none;
    QTest::newRow("Edit Records") << "mnuEditDatabase" << read << none;
    QTest::newRow("Export Records") << "mnuExportDatabase" << read << none;
    QTest::newRow("Delete Records") << "mnuDeleteDBRecords" << read << none;
    QTest::newRow("Run Inter-Drug Analysis") << "mnuInter" << read << none;
    QTest::newRow("Run Intra-Drug Analysis") << "mnuIntra" << read << none;
    // The wizard reads the study only when it merges.
    QTest::newRow("Merge Data") << "mnuMergeSampleData" << none << "frmMergeWizard";
    // The study itself, chosen again: it is open here.
    QTest::newRow("recent list") << "mnuMRU" << QStringLiteral("Vigitrax") << none;
    // Cancelled dialogs: nothing is read.
    QTest::newRow("Open Existing Study") << "mnuOpenTravenorSite" << none << none;
    QTest::newRow("New Study") << "mnuNewTravenorSite" << none << none;
    QTest::newRow("Print Setup") << "mnuPrintSetup" << none << none;
}

void tst_UnreadableStudy::everyCommandTellsOrWorks()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, shows);
    QFETCH(QString, opens);
    openStudy();
    damageStudy();

    // A window that opens is closed, and named.
    const std::optional<QStringList> opened = runClosingWindows(main.get(), menuItem);
    QVERIFY(opened); // the item is there, enabled
    QCOMPARE(opened->join(QLatin1Char(',')), opens);
    if (shows == QLatin1String("read failure"))
        QCOMPARE(told(), QStringList {readFailure()});
    else if (shows.isEmpty())
        QCOMPARE(told(), QStringList());
    else
        QCOMPARE(prompts->titles(), QStringList {shows});

    // The program runs on, the study open.
    QVERIFY(DBWrapper().clsMyDB());
}

// A button of a window that reads the study again: a study that became
// unreadable while the window shows is told, and the window stays, the
// user's entries in it.
void tst_UnreadableStudy::aButtonThatReadsTellsAndKeepsTheWindow_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::newRow("Set Time Windows, Refresh Dates") << "mnuSetTime"
                                                     << "frmSetBackground"
                                                     << "cmdRefresh";
    QTest::newRow("Export Records, Export") << "mnuExportDatabase"
                                            << "frmDataPrint"
                                            << "cmdExport";
}

void tst_UnreadableStudy::aButtonThatReadsTellsAndKeepsTheWindow()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, window);
    QFETCH(QString, button);
    openStudy();
    bool stayed = false;
    QStringList whileOpen;
    QTimer::singleShot(0, this, [&] {
        QWidget* shown = FormManipulation::FindForm(window);
        if (!shown)
            return;
        damageStudy();
        if (auto* pressed = shown->findChild<QPushButton*>(button))
            pressed->click();
        whileOpen = told();
        stayed = shown->isVisible() && shown->isEnabled();
        shown->close();
    });
    main->findChild<QAction*>(menuItem)->trigger();

    QVERIFY(stayed);
    QCOMPARE(whileOpen, QStringList {readFailure()});
    QVERIFY(DBWrapper().clsMyDB());
}

// Whether the other study is the one open here is decided by the name the
// open study was opened with, not by reading it.
void tst_UnreadableStudy::openingAnotherStudyInUse()
{
    const QString other = folder + QStringLiteral("/other.vxs");
    StudyFixture::makeStudy(other);
    openStudy();
    damageStudy();
    const QString connection = QStringLiteral("another program");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        holder.setDatabaseName(other);
        QVERIFY(holder.open());
        QVERIFY(holder.exec(QStringLiteral("BEGIN IMMEDIATE")).lastError().type()
            == QSqlError::NoError);
        main->OpenTravenorSite(other, -1);
        holder.close();
    }
    QSqlDatabase::removeDatabase(connection);

    QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Vigitrax")});
    QVERIFY(!told().join(QLatin1Char('\n')).contains(QStringLiteral("Couldn't read")));
    QVERIFY(DBWrapper().clsMyDB());
}

void tst_UnreadableStudy::closingKeepsTheBackupOfAnUnreadableStudy()
{
    openStudy();
    damageStudy();

    QAction* exit = main->findChild<QAction*>(QStringLiteral("mnuExit"));
    QVERIFY(exit);
    exit->trigger();
    QTRY_VERIFY(!DBWrapper().clsMyDB());

    // Told once: the study, its backup and what the backup holds.
    QCOMPARE(told(), QStringList {backupKept()});
    const QString backup = StudyBackup::PathOf(path);
    QCOMPARE(QDir(folder).entryList(QDir::Files),
        (QStringList {QStringLiteral("study.BSS"), QStringLiteral("study.vxs")}));
    QCOMPARE(StudyBackup::OwnBackupOf(path), backup);
    QVERIFY(StudyBackup::ClosedUnreadable(backup));

    // Opened again, the study offers it, saying what happened as it closed
    // (it was closed, not cut short by a crash), and going back to it brings
    // the study back as it was.
    prompts->shown.clear();
    prompts->answer(Prompt::Yes);
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->OpenTravenorSite(path, -1);
    QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
    QVERIFY2(prompts->shown.first().text.startsWith(
                 QStringLiteral("The study %1 could not be read when it was last closed, so the "
                                "copy saved when it was opened was kept.")
                     .arg(path)),
        qPrintable(prompts->shown.first().text));
    QVERIFY(!prompts->shown.first().text.contains(QStringLiteral("crash")));
    QVERIFY(DBWrapper().clsMyDB());
    QCOMPARE(DBWrapper().clsMyDB()->Site().Name, QStringLiteral("Fixture"));
}

// Exit while another program holds the study locked (an sqlite3 shell's
// BEGIN EXCLUSIVE, which may be writing it) waits for it as a read of the
// study waits, in the progress window, the program's events running
// meanwhile. Still held then: said at Exit, the backup kept, and the next
// opening says why it was kept rather than a crash. Let go meanwhile: the
// study closes as any other.
void tst_UnreadableStudy::closingAStudyHeldLockedKeepsItsBackup_data()
{
    QTest::addColumn<bool>("letGo");   // the other program lets go while the closing waits
    QTest::addColumn<int>("busyWait"); // the study's busy wait in ms
    QTest::newRow("held throughout") << false << 300;
    QTest::newRow("let go while waited for") << true << 5000;
}

void tst_UnreadableStudy::closingAStudyHeldLockedKeepsItsBackup()
{
    QFETCH(bool, letGo);
    QFETCH(int, busyWait);
    openStudy();
    QVERIFY(QSqlQuery(DBWrapper().clsMyDB()->connection())
                .exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyWait)));
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    const auto close = qScopeGuard([other] { sqlite3_close(other); });
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // What the progress window shows while the program's events run.
    QString waiting;
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, this, [&] {
        if (!waiting.isEmpty() || !frmStatus::isLoaded())
            return;
        waiting = frmStatus::instance()->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text();
        if (letGo)
            QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    });
    look.start();
    QAction* exit = main->findChild<QAction*>(QStringLiteral("mnuExit"));
    QVERIFY(exit);
    exit->trigger();
    QTRY_VERIFY(!DBWrapper().clsMyDB());
    look.stop();
    QCOMPARE(waiting, QStringLiteral("Waiting for another program to let go of study.vxs"));
    QVERIFY(!frmStatus::isLoaded());

    const QString backup = StudyBackup::PathOf(path);
    if (letGo) {
        QCOMPARE(told(), QStringList());
        QVERIFY(!QFile::exists(backup));
        return;
    }
    QCOMPARE(told(),
        QStringList {QStringLiteral("Study in Use: The study %1 was in use by another program, "
                                    "which held it locked as it closed: Vigitrax could not make "
                                    "sure that it was left whole.\r\nIts backup %2, which holds "
                                    "the study as it was when it was opened, has been kept.")
                         .arg(path, backup)});
    QCOMPARE(StudyBackup::OwnBackupOf(path), backup);
    QVERIFY(StudyBackup::ClosedUnreadable(backup));
    QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

    // Opened again once the other program let go: said as it was, held
    // locked, never as a study that could not be read.
    prompts->shown.clear();
    prompts->answer(Prompt::Cancel);
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->OpenTravenorSite(path, -1);
    QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
    QVERIFY2(prompts->shown.first().text.startsWith(
                 QStringLiteral("The study %1 was held locked by another program when it was "
                                "last closed, so Vigitrax could not make sure that it was left "
                                "whole and kept the copy saved when it was opened.")
                     .arg(path)),
        qPrintable(prompts->shown.first().text));
    QVERIFY(!prompts->shown.first().text.contains(QStringLiteral("could not be read")));
}

void tst_UnreadableStudy::closingAReadableStudyDeletesItsBackup()
{
    openStudy();
    main->close();
    main.reset();
    QVERIFY(!DBWrapper().clsMyDB());
    QCOMPARE(told(), QStringList());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("study.vxs")});
}

// The study's name on printed pages is the one last read: a print needs
// nothing from the study.
void tst_UnreadableStudy::printingNamesTheStudyWithoutReadingIt()
{
    openStudy();
    damageStudy();
    QCOMPARE(Print::StudyName(), QStringLiteral("Fixture"));
    QCOMPARE(told(), QStringList());
}

// The merge wizard's Merge on a study that can no longer be read: told as
// every command tells it, and the progress window, rather than counting down
// and closing as after a clean merge, says that nothing was merged and waits
// for Close.
void tst_UnreadableStudy::mergeTellsThatNothingWasMerged()
{
    double now = 0;
    frmStatus::setClock([&now] { return now += 1; });
    const auto realClock = qScopeGuard([] { frmStatus::setClock({}); });
    openStudy();
    damageStudy();
    const QString file = dir->filePath(QStringLiteral("reports.txt"));
    QVERIFY(TestEnvironment::writeFile(
        file, "Rash            Aspirin   1         10        01/02/2002\r\n"));
    prompts->chooseFile(file);

    QString log;         // what the progress window said
    bool waited = false; // it waited for Close
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (!frmStatus::isLoaded() || !frmStatus::instance()->isVisible())
            return;
        frmStatus* status = frmStatus::instance();
        if (!status->isModal())
            return;
        closer.stop();
        waited = status->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text()
            == QStringLiteral("Awaiting user response");
        log = status->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText();
        status->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    QTimer merger;
    merger.setInterval(0);
    connect(&merger, &QTimer::timeout, this, [&] {
        frmMergeWizard* wizard = frmMergeWizard::instance();
        if (!wizard || !wizard->isVisible())
            return;
        merger.stop();
        closer.start();
        wizard->findChild<QPushButton*>(QStringLiteral("cmdSelect"))->click();
        wizard->findChild<QPushButton*>(QStringLiteral("cmdMerge"))->click();
        closer.stop();
        wizard->close();
    });
    merger.start();
    main->findChild<QAction*>(QStringLiteral("mnuMergeSampleData"))->trigger();

    QCOMPARE(told(), QStringList {readFailure()});
    QVERIFY(waited);
    QVERIFY2(log.contains(QStringLiteral("Nothing was merged: the study could not be read.")),
        qPrintable(log));
    QVERIFY(DBWrapper().clsMyDB());
}

// The caption names the study by the name at hand: refreshing it runs no
// statement on the study, readable or not.
void tst_UnreadableStudy::theCaptionReadsNothing()
{
    openStudy();
    damageStudy();
    sqlite3* handle = SqliteStatement::handleOf(DBWrapper().clsMyDB()->connection());
    struct Trace {
        QStringList statements;
        bool unnoted = false; // a statement ran that could not be written down
    } trace;
    // Nothing may throw through SQLite's frames: a failure to note a statement
    // is kept and told after the trace is off.
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) noexcept {
            auto* noted = static_cast<Trace*>(context);
            try {
                noted->statements.append(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
            } catch (...) {
                noted->unnoted = true;
            }
            return 0;
        },
        &trace);
    main->refreshCaption();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);

    QVERIFY2(!trace.unnoted, "a statement ran on the study that could not be noted");
    QVERIFY2(trace.statements.isEmpty(), qPrintable(trace.statements.join(QLatin1String(" | "))));
    QCOMPARE(main->windowTitle(), QStringLiteral("Vigitrax - Fixture"));
    QCOMPARE(told(), QStringList());
}

QTEST_MAIN(tst_UnreadableStudy)
#include "tst_UnreadableStudy.moc"
