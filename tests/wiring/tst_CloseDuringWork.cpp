// tst_CloseDuringWork: closing the main window of the wired program while work
// runs. The close request arrives in the middle of the work, as the window
// manager's close does while the progress window or a dialog lets events run:
// from the merge's progress, while the progress window of an export or a block
// delete shows, from inside a print's file question, or while Set Time Windows
// holds unsaved edits. It is refused: the work runs to its end, the study stays
// open with its backup, and the program closes afterwards. A time-series plot
// with unsaved changes whose question is cancelled keeps the program open too.
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmStatus.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"
#include "results/tables/forms/frmTableChild.h"
#include "studydb/StudyBackup.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"
#include "wiring/ProgramWiring.h"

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

} // namespace

class tst_CloseDuringWork : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mergeRunsToItsEnd();
    void exportRunsToItsEnd();
    void blockDeleteRunsToItsEnd();
    void printRunsToItsEnd();
    void timeWindowEditsAreKeptByTheEditor();
    void unsavedPlotKeepsTheProgramOpen_data();
    void unsavedPlotKeepsTheProgramOpen();

private:
    // A study of 40 reports, opened in the main window.
    void openStudy();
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
    QByteArray lines;
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        lines += QStringLiteral("%1%2%3%4%5\r\n")
                     .arg(QStringLiteral("Merged %1").arg(i % 100), -16)
                     .arg(QStringLiteral("Drug %1").arg(i % 7), -10)
                     .arg(1, -10)
                     .arg(10, -10)
                     .arg(QDate(2002, 1, 1).addDays(i % 300).toString(QStringLiteral("MM/dd/yyyy")))
                     .toLatin1();
    const QString file = dir->filePath(QStringLiteral("reports.txt"));
    QVERIFY(TestEnvironment::writeFile(file, lines));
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
    once(
        this, [] { return frmMergeWizard::instance() && frmMergeWizard::instance()->isVisible(); },
        [&] {
            frmMergeWizard* wizard = frmMergeWizard::instance();
            control<QPushButton>(wizard, "cmdSelect")->click();
            control<QPushButton>(wizard, "cmdMerge")->click();
            merged = true;
            wizard->close();
        });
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
