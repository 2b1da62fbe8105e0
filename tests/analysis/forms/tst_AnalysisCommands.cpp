// tst_AnalysisCommands: the analysis run from the main window, with its result
// windows.
#include "AnalysisCommands.h"
#include "AppGlobals.h"
#include "ScriptedPrompts.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "clsDBWrapper.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

class tst_AnalysisCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void closesThePreviousResultWindows_data();
    void closesThePreviousResultWindows();
    void runsFromTheAnalysisMenu_data();
    void runsFromTheAnalysisMenu();

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
};

void tst_AnalysisCommands::init()
{
    folder = std::make_unique<QTemporaryDir>();
    AppGlobals::SetUserDataFolder(folder->path());
    study = std::make_unique<StudyFixture>(folder->filePath(QStringLiteral("study.vxs")));
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_AnalysisCommands::cleanup()
{
    prompts.reset();
    study.reset();
    folder.reset();
}

void tst_AnalysisCommands::closesThePreviousResultWindows_data()
{
    QTest::addColumn<QStringList>("windows"); // caption, "*" marking the window that issued the run
    QTest::addColumn<bool>("inter");
    QTest::addColumn<QStringList>("open"); // captions still open afterwards

    QTest::newRow("captions compared without letter case") << QStringList {"INTER-DRUG TABLES",
        "Inter-Drug Graphs", "Intra-Drug Table"} << true << QStringList {"Intra-Drug Table"};
    QTest::newRow("the window that issued the run stays") << QStringList {
        "Inter-Drug Tables", "Inter-Drug Graphs*"} << true << QStringList {"Inter-Drug Graphs*"};
    QTest::newRow("only the first window of a caption is considered")
        << QStringList {"Intra-Drug Graphs*", "Intra-Drug Graphs"} << false
        << QStringList {"Intra-Drug Graphs*", "Intra-Drug Graphs"};
    QTest::newRow("the other kind's windows stay") << QStringList {"Inter-Drug Tables",
        "Inter-Drug Graphs"} << false << QStringList {"Inter-Drug Tables", "Inter-Drug Graphs"};
}

void tst_AnalysisCommands::closesThePreviousResultWindows()
{
    QFETCH(QStringList, windows);
    QFETCH(bool, inter);
    QFETCH(QStringList, open);

    frmMain main;
    for (const QString& caption : windows) {
        auto* content = new QLabel;
        content->setAttribute(Qt::WA_DeleteOnClose);
        content->setProperty("boolRunning", caption.endsWith(QLatin1Char('*')));
        QMdiSubWindow* child = main.mdiArea()->addSubWindow(content);
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->setWindowTitle(QString(caption).remove(QLatin1Char('*')));
        child->setObjectName(caption);
        child->show();
    }
    // Nothing is selected: the run stops after closing the windows.
    QVERIFY(!AnalysisCommands::RunAnalysis(main, study->db(), inter));
    QCOMPARE(prompts->titles(), QStringList {"Unable to Run Analysis"});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList left;
    for (QMdiSubWindow* child : main.mdiArea()->subWindowList())
        left << child->objectName();
    QCOMPARE(left, open);
}

void tst_AnalysisCommands::runsFromTheAnalysisMenu_data()
{
    QTest::addColumn<int>("length"); // of the working folder, with its closing "/"
    QTest::addColumn<QString>("title");

    // Nothing is selected, so a run that starts stops at its first check.
    QTest::newRow("252 characters run") << 252 << "Unable to Run Analysis";
    QTest::newRow("253 characters are refused") << 253 << "Maximum Folder Length Exceeded";
}

void tst_AnalysisCommands::runsFromTheAnalysisMenu()
{
    QFETCH(int, length);
    QFETCH(QString, title);

    const QString base = folder->path() + QLatin1Char('/');
    const QString working = base + QString(length - base.size() - 1, QLatin1Char('w'));
    QVERIFY(QDir().mkpath(working));
    QCOMPARE(working.size() + 1, length);
    AppGlobals::SetUserDataFolder(working);

    frmMain main;
    clsDBWrapper wrapper;
    wrapper.setClsDB32(study->shared());
    AnalysisCommands::Wire(main, wrapper);
    main.mnuIntra_Click();
    QCOMPARE(prompts->titles(), QStringList {title});
    QVERIFY(!QFileInfo::exists(working + QStringLiteral("/running.tmp")));
}

QTEST_MAIN(tst_AnalysisCommands)
#include "tst_AnalysisCommands.moc"
