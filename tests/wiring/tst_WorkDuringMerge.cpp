// tst_WorkDuringMerge: what the wired program does while a merge is inside a
// statement of the study. A large merge builds the report index again at its
// end, one statement whose progress keeps the progress window moving and lets
// events run. From there every menu item and command that was enabled before
// the merge is fired, the main window is asked to close, and a timer calls on
// the study, as the window system, the user and the program's own timers could.
// Nothing may reach the study: no statement of anyone else runs on its
// connection, the study refuses the timer's call with a clear error, the close is
// refused, and the merge ends whole, with the program as it was before.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/MainMenuTable.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmStatus.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/SqliteStatement.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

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
};

int noteStatement(unsigned, void* context, void* statement, void*)
{
    auto* intruders = static_cast<Intruders*>(context);
    if (intruders->watching)
        intruders->statements << QString::fromUtf8(
            sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
}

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

} // namespace

class tst_WorkDuringMerge : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingReachesTheStudyInsideTheMerge();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<frmMain> main;
    double now = 0; // the progress window's clock: its countdown passes at once
};

void tst_WorkDuringMerge::initTestCase()
{
    TestEnvironment::init();
    frmStatus::setClock([this] { return now += 1; });
}

void tst_WorkDuringMerge::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    ProgramState::Current().userDataFolder = dir->path() + QLatin1Char('/');
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->show();
}

void tst_WorkDuringMerge::cleanup()
{
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    dir.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_WorkDuringMerge::nothingReachesTheStudyInsideTheMerge()
{
    const QString study = dir->filePath(QStringLiteral("study.vxs"));
    {
        StudyFixture fixture(study);
        const qint32 drug = fixture.addDrug(QStringLiteral("Aspirin"), true, false, true);
        for (int i = 0; i < 40; ++i)
            fixture.addReport(fixture.addAE(QStringLiteral("AE %1").arg(i), true), drug,
                QDate(2001, 1, 1).addDays(i), 1, 10);
    }
    main->OpenTravenorSite(study, -1);
    clsDB32API* db = DBWrapper().clsMyDB();
    QVERIFY(db);
    // Progress at every turn of the index's statement.
    db->SetMergeProgressInterval(0);
    sqlite3* handle = SqliteStatement::handleOf(db->connection());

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
    once(
        this, [] { return frmMergeWizard::instance() && frmMergeWizard::instance()->isVisible(); },
        [&] {
            frmMergeWizard* wizard = frmMergeWizard::instance();
            wizard->findChild<QPushButton*>(QStringLiteral("cmdSelect"))->click();
            wizard->findChild<QPushButton*>(QStringLiteral("cmdMerge"))->click();
            wizard->close();
        });
    main->runCommand(Command::MergeSampleData);
    disconnect(link);
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);

    QVERIFY(fired);
    QVERIFY2(intruders.statements.isEmpty(), qPrintable(intruders.statements.join(" | ")));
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
    QVERIFY(main->close());
    QCOMPARE(
        StudyFixture::column(study, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
}

QTEST_MAIN(tst_WorkDuringMerge)
#include "tst_WorkDuringMerge.moc"
