// tst_ProgramExit: the wired program's end. File > Exit chosen in a result
// window's own menu (by mouse, or Alt+F then X) closes the program, its study
// with it, and keeps the recent-studies list in the settings store. A study
// still open when the event loop ends, or when the process itself ends, is
// closed cleanly: the process ends without fault and leaves no backup behind.
#include "GraphFixture.h"
#include "StudyFixture.h"
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/StudyOpener.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// This test program started again to end with a study open: it opens the study
// named in VIGITRAX_TEST_END_OPEN and ends the way VIGITRAX_TEST_END_HOW names.
const char EndOpenVariable[] = "VIGITRAX_TEST_END_OPEN";
const char EndHowVariable[] = "VIGITRAX_TEST_END_HOW";

// "loop": as the program's main does, with the study named on the command line,
// until the event loop is ended from outside the main window (as a desktop
// logout ends it). "wrapper": the study opened into the program's database
// wrapper without a window, left there when main returns.
int endWithStudyOpen(int argc, char** argv)
{
    const QString study = qEnvironmentVariable(EndOpenVariable);
    QApplication app(argc, argv);
    ProgramState state;
    ProgramState::Install(&state);
    int rc = 0;
    {
        ScriptedPrompts prompts;
        if (qEnvironmentVariable(EndHowVariable) == QLatin1String("loop")) {
            const auto window
                = MainTravenor::Main({{QCoreApplication::applicationFilePath(), study}, false},
                    [](frmMain& window) { ProgramWiring::Install(window); });
            if (!window || !DBWrapper().clsMyDB())
                return 2;
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            rc = app.exec();
        } else {
            clsMRU mru;
            StudyOpener opener(DBWrapper(), mru);
            opener.OpenTravenorSite(study, -1);
            if (!DBWrapper().clsMyDB())
                return 2;
        }
        if (!prompts.shown.isEmpty()) {
            qWarning().noquote() << "asked:" << prompts.titles().join(QLatin1Char(','));
            return 3;
        }
    }
    ProgramState::Install(nullptr);
    return rc;
}

// The File menu shown in the main window's menu bar (a result window's own
// while that window is active), opened by a click on its title or by Alt+F.
QMenu* openFileMenu(frmMain& main, bool keys)
{
    QMenuBar* bar = main.menuBar();
    QAction* file = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->objectName() == QLatin1String("mnuFile"))
            file = a;
    if (!file)
        return nullptr;
    if (keys)
        QTest::keyClick(main.windowHandle(), Qt::Key_F, Qt::AltModifier);
    else
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {},
            bar->mapTo(&main, bar->actionGeometry(file).center()));
    QMenu* shown = nullptr;
    const bool opened = QTest::qWaitFor([&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return shown && shown->isVisible();
    });
    return opened && shown == file->menu() ? shown : nullptr;
}

} // namespace

class tst_ProgramExit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    // A case that failed half way leaves no window or study to the next.
    void cleanup()
    {
        main.reset();
        DBWrapper().setClsDB32(nullptr);
    }
    void exitFromAResultWindowsMenu_data();
    void exitFromAResultWindowsMenu();
    void studyOpenAtTheEnd_data();
    void studyOpenAtTheEnd();

private:
    std::unique_ptr<frmMain> main;
};

void tst_ProgramExit::exitFromAResultWindowsMenu_data()
{
    QTest::addColumn<ResultWindowKind>("window");
    QTest::addColumn<bool>("keys");
    for (const ResultWindowKind window :
        {ResultWindowKind::Tables(RunKind::Intra), ResultWindowKind::Graphs(RunKind::Intra)}) {
        const QByteArray caption = window.caption().toLatin1();
        QTest::addRow("%s, mouse", caption.constData()) << window << false;
        QTest::addRow("%s, Alt+F X", caption.constData()) << window << true;
    }
}

void tst_ProgramExit::exitFromAResultWindowsMenu()
{
    QFETCH(ResultWindowKind, window);
    QFETCH(bool, keys);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProgramState::Current().userDataFolder = dir.path() + QLatin1Char('/');
    const QString study = dir.filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    TablePrintFixture::Table table;
    table.titles = {QStringLiteral("Table 1")};
    table.styles = QStringLiteral("lr");
    table.headings = {{QStringLiteral("Event"), QStringLiteral("Rate")}};
    table.rows = TablePrintFixture::Rows(3, 2);
    QVERIFY(!TablePrintFixture::MakeDatabase(dir.path(), QStringLiteral("intra.tbl"), {table})
                 .isEmpty());
    QVERIFY(GraphFixture::write(dir.filePath(QStringLiteral("intra.plt")),
        GraphFixture::letteredGraphs({QStringLiteral("A0")}, QStringLiteral("FOR DRUG D"))));

    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->setResultTest({}); // the table fixture carries no result stamp
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    main->OpenTravenorSite(study, -1);
    QVERIFY(DBWrapper().clsMyDB());
    // The stored list is what the exit writes again.
    INISettings::SaveINISetting(clsMRU::Section, QStringLiteral("1"), QString());

    main->ShowResultWindow(window, false);
    QPointer<QWidget> result = main->resultWindow(window);
    QVERIFY(result);
    QMenu* file = openFileMenu(*main, keys);
    QVERIFY(file);
    QCOMPARE(file, result->findChild<QMenu*>(QStringLiteral("mnuFile")));
    QAction* exit = result->findChild<QAction*>(QStringLiteral("mnuExit"));
    QVERIFY(exit && file->actions().contains(exit));
    // The menu outlives its own Exit: freed under the item still running, it
    // was written to afterwards (inside Qt, where the sanitizer does not look),
    // and the heap broke by the program's end. This runs after the program's
    // own handling of the item, unless that deleted the item.
    const QPointer<QMenu> shown(file);
    bool outlived = false;
    connect(exit, &QAction::triggered, exit, [&] { outlived = !shown.isNull(); });
    if (keys)
        QTest::keyClick(file->windowHandle(), Qt::Key_X);
    else
        QTest::mouseClick(
            file->windowHandle(), Qt::LeftButton, {}, file->actionGeometry(exit).center());

    QVERIFY(outlived);
    QTRY_VERIFY(!main->isVisible());
    QVERIFY(!result);
    QVERIFY(!shown);
    QVERIFY(!DBWrapper().clsMyDB());
    QVERIFY(!QFileInfo::exists(StudyBackup::PathOf(study)));
    main.reset();
    QCOMPARE(clsMRU().ITEM(1), study);
}

void tst_ProgramExit::studyOpenAtTheEnd_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the main window's event loop ends") << "loop";
    QTest::newRow("the database wrapper holds it when the process ends") << "wrapper";
}

void tst_ProgramExit::studyOpenAtTheEnd()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString study = dir.filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(EndOpenVariable), study);
    env.insert(QString::fromLatin1(EndHowVariable), how);
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForFinished(60000));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
        qPrintable(QStringLiteral("exit code %1: %2")
                       .arg(program.exitCode())
                       .arg(QString::fromLocal8Bit(program.readAllStandardError()))));
    // Closed as the study closes: its backup went with it.
    QVERIFY(!QFileInfo::exists(StudyBackup::PathOf(study)));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(EndOpenVariable))
        return endWithStudyOpen(argc, argv);
    QApplication app(argc, argv);
    tst_ProgramExit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ProgramExit.moc"
