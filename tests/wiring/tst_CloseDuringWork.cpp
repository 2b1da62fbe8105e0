// tst_CloseDuringWork: closing the main window of the wired program while work
// runs. The close request arrives in the middle of the work, as the window
// manager's close does while the progress window or a dialog lets events run:
// from the merge's progress, while the progress window of an export or a block
// delete shows, from inside a print's file question, or while Set Time Windows
// holds unsaved edits. It is refused: the work runs to its end, the study stays
// open with its backup, and the program closes afterwards. A time-series plot
// with unsaved changes whose question is cancelled keeps the program open too.
//
// Inside the statement with which a large merge builds the report index again,
// whose progress lets events run as well, every menu item and command that was
// enabled before the merge is fired too, and a timer calls on the study: no
// statement of anyone else runs on the study's connection, the study refuses the
// timer with a clear error, and the merge ends whole with the program as it was.
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "app/MainMenuTable.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmStatus.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"
#include "results/tables/forms/frmTableChild.h"
#include "studydb/SqliteStatement.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <sqlite3.h>

namespace {

// What a close request found when it was made.
struct CloseAttempt {
    bool made = false;
    bool refused = false;
    bool studyOpen = false;
    bool backupKept = false;
};

// Answers from the script, after running a hook when a file is asked for (the
// PDF printer asks for its file once the print job has begun).
class HookedPrompts final : public Prompt::PromptBackend {
public:
    HookedPrompts(ScriptedPrompts& script, std::function<void()> hook)
        : script(script), onFile(std::move(hook))
    {
        Prompt::setBackend(this);
    }
    ~HookedPrompts() override { Prompt::setBackend(&script); }
    Prompt::Answer message(const Prompt::Message& m) override { return script.message(m); }
    Prompt::FileChoice file(const Prompt::FileRequest& request) override
    {
        onFile();
        return script.file(request);
    }
    Prompt::ColourChoice colour(const QString& t, const QColor& c) override
    {
        return script.colour(t, c);
    }
    Prompt::FontChoice font(const QString& t, const QFont& f) override { return script.font(t, f); }

private:
    ScriptedPrompts& script;
    std::function<void()> onFile;
};

// Runs `step` once, as soon as the event loop finds `ready` true.
void once(QObject* owner, std::function<bool()> ready, std::function<void()> step)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, ready, step] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        step();
    });
    timer->start();
}

template <typename T> T* control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

QWidget* shownWindow(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

bool statusShows()
{
    return frmStatus::isLoaded() && frmStatus::instance()->isVisible();
}

// Whether the connection is inside the statement that builds the report index.
bool buildingTheIndex(sqlite3* handle)
{
    for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
        if (sqlite3_stmt_busy(s) && QByteArray(sqlite3_sql(s)).startsWith("CREATE INDEX"))
            return true;
    return false;
}

// The statements that begin on the connection while the test's handlers run.
struct Intruders {
    bool watching = false;
    QStringList statements;
    bool unnoted = false; // a statement met meanwhile could not be noted
};

// SQLite calls this from its own frames, which nothing may be thrown through.
int noteStatement(unsigned, void* context, void* statement, void*) noexcept
{
    auto* intruders = static_cast<Intruders*>(context);
    try {
        if (intruders->watching)
            intruders->statements << QString::fromUtf8(
                sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    } catch (...) {
        intruders->unnoted = true;
    }
    return 0;
}

} // namespace

class tst_CloseDuringWork : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mergeRunsToItsEnd();
    void nothingReachesTheStudyInsideTheMerge();
    void exportRunsToItsEnd();
    void blockDeleteRunsToItsEnd();
    void printRunsToItsEnd();
    void timeWindowEditsAreKeptByTheEditor();
    void unsavedPlotKeepsTheProgramOpen_data();
    void unsavedPlotKeepsTheProgramOpen();

private:
    // A study of 40 reports, opened in the main window.
    void openStudy();
    // An import file of `count` new reports, in the merge format's fixed columns.
    QString importFile(int count);
    // Presses Select (the scripted file) and Merge in the merge wizard once it shows.
    void mergeOnceTheWizardShows(bool& merged);
    // Asks the main window to close and notes what it found.
    void requestClose(CloseAttempt& attempt);
    // After the work: the main window closes now, and the study with it.
    void closesAfterwards();
    QStringList column(const QString& sql)
    {
        return StudyFixture::column(DBWrapper().clsMyDB()->connection(), sql);
    }

    std::unique_ptr<SeriesFixture::FakeSource> source;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<frmMain> main;
    QString study;
    double now = 0; // the progress window's clock: its countdown passes at once
};

void tst_CloseDuringWork::initTestCase()
{
    TestEnvironment::init();
    RegisterTimeSeriesWindow();
    TimeSeriesService::SetReader(SeriesFixture::readRows);
    source = std::make_unique<SeriesFixture::FakeSource>();
    TimeSeriesService::SetSource(source.get());
    frmStatus::setClock([this] { return now += 1; });
    ProgramPrinter::System system;
    system.installed = [] { return QStringList(); };
    system.defaultPrinter = [] { return QString(); };
    system.fonts = [] { return QFontDatabase::families(); };
    system.canTurn = [](const QString&) { return true; };
    ProgramPrinter::setSystem(system);
}

void tst_CloseDuringWork::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    ProgramState::Current().userDataFolder = dir->path() + QLatin1Char('/');
    study = dir->filePath(QStringLiteral("study.vxs"));
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->show();
}

void tst_CloseDuringWork::cleanup()
{
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    dir.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_CloseDuringWork::openStudy()
{
    {
        StudyFixture fixture(study);
        const qint32 drug = fixture.addDrug(QStringLiteral("Aspirin"), true, false, true);
        for (int i = 0; i < 40; ++i)
            fixture.addReport(fixture.addAE(QStringLiteral("AE %1").arg(i), true), drug,
                QDate(2001, 1, 1).addDays(i), 1, 10);
    }
    main->OpenTravenorSite(study, -1);
    QVERIFY(DBWrapper().clsMyDB());
    QVERIFY(QFileInfo::exists(StudyBackup::PathOf(study)));
}

QString tst_CloseDuringWork::importFile(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += QStringLiteral("%1%2%3%4%5\r\n")
                     .arg(QStringLiteral("Merged %1").arg(i % 100), -16)
                     .arg(QStringLiteral("Drug %1").arg(i % 7), -10)
                     .arg(1, -10)
                     .arg(10, -10)
                     .arg(QDate(2002, 1, 1).addDays(i % 300).toString(QStringLiteral("MM/dd/yyyy")))
                     .toLatin1();
    const QString file = dir->filePath(QStringLiteral("reports.txt"));
    return TestEnvironment::writeFile(file, lines) ? file : QString();
}

void tst_CloseDuringWork::mergeOnceTheWizardShows(bool& merged)
{
    once(
        this, [] { return frmMergeWizard::instance() && frmMergeWizard::instance()->isVisible(); },
        [&merged] {
            frmMergeWizard* wizard = frmMergeWizard::instance();
            control<QPushButton>(wizard, "cmdSelect")->click();
            control<QPushButton>(wizard, "cmdMerge")->click();
            merged = true;
            wizard->close();
        });
}

void tst_CloseDuringWork::requestClose(CloseAttempt& attempt)
{
    attempt.made = true;
    attempt.refused = !main->close();
    attempt.studyOpen = DBWrapper().clsMyDB() != nullptr;
    attempt.backupKept = QFileInfo::exists(StudyBackup::PathOf(study));
}

void tst_CloseDuringWork::closesAfterwards()
{
    QVERIFY(main->isVisible());
    QVERIFY(main->close());
    QVERIFY(!DBWrapper().clsMyDB());
    QVERIFY(!QFileInfo::exists(StudyBackup::PathOf(study)));
    QCOMPARE(
        StudyFixture::column(study, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
}

// The close comes from the merge's own progress, deep inside the merge; the
// wizard's own close box is refused there as well.
void tst_CloseDuringWork::mergeRunsToItsEnd()
{
    openStudy();
    const int count = 3000;
    const QString file = importFile(count);
    QVERIFY(!file.isEmpty());
    ScriptedPrompts prompts;
    prompts.chooseFile(file);

    CloseAttempt attempt;
    bool wizardStayed = false; // the wizard itself refuses to close under its merge
    const auto link
        = connect(&DBWrapper(), &clsDBWrapper::PercentComplete, this, [&](float, qint16&) {
              if (attempt.made)
                  return;
              requestClose(attempt);
              wizardStayed = !frmMergeWizard::instance()->close();
          });
    bool merged = false;
    mergeOnceTheWizardShows(merged);
    main->runCommand(Command::MergeSampleData);
    disconnect(link);

    QVERIFY(merged);
    QVERIFY(wizardStayed);
    QVERIFY(attempt.made);
    QVERIFY(attempt.refused);
    QVERIFY(attempt.studyOpen);
    QVERIFY(attempt.backupKept);
    QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.titles().join('|')));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")),
        QStringList {QString::number(40 + count)});
    QVERIFY(column(QStringLiteral("SELECT \"Settings\" FROM \"Edits\""))
                .join('\n')
                .contains(QStringLiteral("Status=Merge completed without leftovers")));
    closesAfterwards();
}

void tst_CloseDuringWork::nothingReachesTheStudyInsideTheMerge()
{
    openStudy();
    clsDB32API* db = DBWrapper().clsMyDB();
    QVERIFY(db);
    // Progress at every turn of the index's statement.
    db->SetMergeProgressInterval(0);
    sqlite3* handle = SqliteStatement::handleOf(db->connection());

    const int count = 3000;
    const QString file = importFile(count);
    QVERIFY(!file.isEmpty());
    ScriptedPrompts prompts;
    prompts.chooseFile(file);

    QList<QPointer<QAction>> enabled; // every item the user could choose before the merge
    for (QAction* action : main->findChildren<QAction*>())
        if (action->isEnabled())
            enabled << action;
    QVERIFY(enabled.size() > 10);

    Intruders intruders;
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, noteStatement, &intruders);
    bool fired = false;
    bool closeRefused = false;
    QStringList windowsShown; // windows the fired items opened
    QTimer timer;
    timer.setSingleShot(true);
    bool timerInside = false;
    QString timerRefusal;
    connect(&timer, &QTimer::timeout, this, [&] {
        timerInside = buildingTheIndex(handle);
        intruders.watching = true;
        try {
            DBWrapper().clsMyDB()->Site();
        } catch (const DatabaseError& refusal) {
            timerRefusal = refusal.description();
        }
        intruders.watching = false;
    });
    const auto link
        = connect(&DBWrapper(), &clsDBWrapper::PercentComplete, this, [&](float, qint16&) {
              if (fired || !buildingTheIndex(handle))
                  return;
              fired = true;
              intruders.watching = true;
              // A window that a fired item opens is noted and closed, so that an item
              // that waits for its window comes back.
              const QList<QWidget*> before = QApplication::topLevelWidgets();
              const auto closeNewWindows = [&] {
                  for (QWidget* w : QApplication::topLevelWidgets())
                      if (!before.contains(w) && w->isVisible()) {
                          windowsShown << w->objectName();
                          w->close();
                      }
              };
              QTimer closer;
              connect(&closer, &QTimer::timeout, this, closeNewWindows);
              closer.start(10);
              for (const QPointer<QAction>& action : enabled)
                  if (action)
                      action->trigger();
              for (const MenuEntry& entry : MainMenuTable::Entries())
                  if (entry.command)
                      main->runCommand(*entry.command);
              closeRefused = !main->close();
              closer.stop();
              closeNewWindows();
              intruders.watching = false;
              timer.start(0);
          });
    bool merged = false;
    mergeOnceTheWizardShows(merged);
    main->runCommand(Command::MergeSampleData);
    disconnect(link);
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);

    QVERIFY(merged);
    QVERIFY(fired);
    QVERIFY2(intruders.statements.isEmpty(), qPrintable(intruders.statements.join(" | ")));
    QVERIFY(!intruders.unnoted);
    QCOMPARE(windowsShown, QStringList());
    QVERIFY(closeRefused);
    QVERIFY(timerInside);
    QCOMPARE(timerRefusal, clsDB32API::StudyBusyText());
    QCOMPARE(prompts.titles(), QStringList());

    // The merge ended whole, and the program is as it was.
    QCOMPARE(DBWrapper().clsMyDB(), db);
    QCOMPARE(
        StudyFixture::column(db->connection(), QStringLiteral("SELECT COUNT(*) FROM \"Report\"")),
        QStringList {QString::number(40 + count)});
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT \"name\" FROM \"sqlite_master\" WHERE \"name\" = 'Key'")),
        QStringList {"Key"});
    QVERIFY(
        StudyFixture::column(db->connection(), QStringLiteral("SELECT \"Settings\" FROM \"Edits\""))
            .join('\n')
            .contains(QStringLiteral("Status=Merge completed without leftovers")));
    for (const QPointer<QAction>& action : enabled)
        QVERIFY2(!action || action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(main->isEnabled());
    closesAfterwards();
}

// The close comes while the export's progress window lets events run.
void tst_CloseDuringWork::exportRunsToItsEnd()
{
    openStudy();
    ScriptedPrompts prompts;
    const QString out = dir->filePath(QStringLiteral("export.csv"));
    prompts.chooseFile(out);
    CloseAttempt attempt;
    bool windowStayed = false; // its own close box is refused while it works
    once(this, statusShows, [&] {
        requestClose(attempt);
        windowStayed = !shownWindow("frmDataPrint")->close();
    });
    once(
        this, [] { return shownWindow("frmDataPrint") != nullptr; },
        [&] {
            QWidget* window = shownWindow("frmDataPrint");
            control<QRadioButton>(window, "optCon0")->click();
            control<QRadioButton>(window, "optWell0")->click();
            control<QRadioButton>(window, "optOutputFormat1")->click();
            control<QPushButton>(window, "cmdExport")->click();
            control<QPushButton>(window, "cmdClose")->click();
        });
    main->runCommand(Command::ExportDatabase);

    QVERIFY(windowStayed);
    QVERIFY(attempt.made);
    QVERIFY(attempt.refused);
    QVERIFY(attempt.studyOpen);
    QVERIFY(attempt.backupKept);
    QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.titles().join('|')));
    // Every record was written.
    QVERIFY(TestEnvironment::readFile(out).count("Aspirin") >= 40);
    closesAfterwards();
}

void tst_CloseDuringWork::blockDeleteRunsToItsEnd()
{
    openStudy();
    ScriptedPrompts prompts;
    CloseAttempt attempt;
    bool windowStayed = false; // its own close box is refused while it works
    once(this, statusShows, [&] {
        requestClose(attempt);
        windowStayed = !shownWindow("frmBlockDelete")->close();
    });
    once(
        this, [] { return shownWindow("frmBlockDelete") != nullptr; },
        [&] {
            QWidget* window = shownWindow("frmBlockDelete");
            control<QRadioButton>(window, "optCon0")->click();
            control<QRadioButton>(window, "optWell0")->click();
            prompts.answer(Prompt::Yes);
            control<QPushButton>(window, "cmdDelete")->click();
            window->close();
        });
    main->runCommand(Command::DeleteDBRecords);

    QVERIFY(windowStayed);
    QVERIFY(attempt.made);
    QVERIFY(attempt.refused);
    QVERIFY(attempt.studyOpen);
    QVERIFY(attempt.backupKept);
    QCOMPARE(prompts.titles(), QStringList {"Delete Database Records"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"0"});
    closesAfterwards();
}

// A print job lets no events run, but its questions do: the close comes while
// the PDF printer asks for its file, and the table window printing stays.
void tst_CloseDuringWork::printRunsToItsEnd()
{
    TablePrintFixture::Table table;
    table.titles = {QStringLiteral("Table 1 first")};
    table.styles = QStringLiteral("lr");
    table.headings = {{QStringLiteral("Event"), QStringLiteral("Rate")}};
    table.rows = TablePrintFixture::Rows(3, 2);
    QVERIFY(!TablePrintFixture::MakeDatabase(dir->path(), QStringLiteral("intra.tbl"), {table})
                 .isEmpty());
    main->setResultTest({}); // the fixture's database carries no result stamp
    main->ShowResultTables(RunKind::Intra, false);
    QPointer<frmTableChild> window = qobject_cast<frmTableChild*>(
        main->resultWindow(ResultWindowKind::Tables(RunKind::Intra)));
    QVERIFY(window);

    ScriptedPrompts prompts;
    const QString pdf = dir->filePath(QStringLiteral("tables.pdf"));
    prompts.chooseFile(pdf);
    CloseAttempt attempt;
    HookedPrompts hooked(prompts, [&] {
        if (!attempt.made)
            requestClose(attempt);
    });
    window->mnuPrintCurrent_Click();

    QVERIFY(attempt.made);
    QVERIFY(attempt.refused);
    QVERIFY(window);
    QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
    QVERIFY(TestEnvironment::readFile(pdf).startsWith("%PDF"));
    QVERIFY(main->close());
    QVERIFY(!window);
}

// Set Time Windows with unsaved edits: the main window stays while the editor
// is open; the editor then asks and saves into the open study.
void tst_CloseDuringWork::timeWindowEditsAreKeptByTheEditor()
{
    openStudy();
    ScriptedPrompts prompts;
    CloseAttempt attempt;
    bool editorStayed = false;
    once(
        this, [] { return shownWindow("frmSetBackground") != nullptr; },
        [&] {
            QWidget* editor = shownWindow("frmSetBackground");
            control<QCheckBox>(editor, "chkIgnoreAfter")->click();
            requestClose(attempt);
            editorStayed = editor->isVisible();
            prompts.answer(Prompt::Yes);
            editor->close();
        });
    main->runCommand(Command::SetTime);

    QVERIFY(attempt.made);
    QVERIFY(attempt.refused);
    QVERIFY(attempt.studyOpen);
    QVERIFY(editorStayed);
    QCOMPARE(prompts.titles(), QStringList {"Time Window"});
    closesAfterwards();
}

void tst_CloseDuringWork::unsavedPlotKeepsTheProgramOpen_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("named"); // the plot has a file already
    QTest::addColumn<bool>("closes");
    QTest::newRow("Cancel") << int(Prompt::Cancel) << true << false;
    QTest::newRow("Yes, then Save As cancelled") << int(Prompt::Yes) << false << false;
    QTest::newRow("No") << int(Prompt::No) << true << true;
}

void tst_CloseDuringWork::unsavedPlotKeepsTheProgramOpen()
{
    QFETCH(int, answer);
    QFETCH(bool, named);
    QFETCH(bool, closes);
    const QString plot = dir->filePath(QStringLiteral("plot.TS"));
    QVERIFY(QFile::copy(QStringLiteral(VIGITRAX_FIXTURES_TS "/TimeSeries.TS"), plot));
    QFile(plot).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray saved = TestEnvironment::readFile(plot);

    ScriptedPrompts prompts;
    prompts.chooseFile(plot);
    main->mnuOpen_Click();
    QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
    QPointer<frmTimeChild> w
        = qobject_cast<frmTimeChild*>(main->mdiArea()->subWindowList().first()->widget());
    QVERIFY(w);
    w->Document.UserTitle = QStringLiteral("Changed title");
    if (!named)
        w->Document.FileName.clear();
    QVERIFY(w->DocumentChanged());

    prompts.answer(Prompt::Answer(answer));
    QCOMPARE(main->close(), closes);
    QCOMPARE(prompts.titles().size(), 1);
    QVERIFY(prompts.shown.first().text.contains(QStringLiteral("has changed.")));
    QCOMPARE(main->isVisible(), !closes);
    QCOMPARE(!w.isNull(), !closes);
    QCOMPARE(TestEnvironment::readFile(plot), saved);
    if (closes)
        return;
    QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
    prompts.answer(Prompt::No);
    QVERIFY(main->close());
    QVERIFY(!w);
}

QTEST_MAIN(tst_CloseDuringWork)
#include "tst_CloseDuringWork.moc"
