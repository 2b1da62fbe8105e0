// Where the keys go once a window of the program has closed, on a real desktop:
// back to the window and the control that had them, so that F1 opens that
// window's page and its keys (Ctrl+P, Alt+F) work without a click. After the
// tool windows of the Database menu (Merge Data, Export Records, Delete
// Records) closed every way, and after an analysis run.
#include "DesktopPatience.h"
#include "EngineFolder.h"
#include "ProgramOnDesktop.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/frmMain.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "studydb/clsDBWrapper.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class tst_KeysAfterWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keysComeBackWhenAToolWindowCloses_data();
    void keysComeBackWhenAToolWindowCloses();
    void keysReachTheResultsAfterARun();
};

void tst_KeysAfterWindows::initTestCase()
{
    TestEnvironment::init();
}

void tst_KeysAfterWindows::keysComeBackWhenAToolWindowCloses_data()
{
    QTest::addColumn<QString>("item");   // the Database menu's item
    QTest::addColumn<QString>("window"); // the window it opens
    QTest::addColumn<QString>("close");  // the button that closes it, or "Escape"
    QTest::newRow("Delete Records, Cancel") << "mnuDeleteDBRecords"
                                            << "frmBlockDelete"
                                            << "cmdCancel";
    QTest::newRow("Delete Records, Escape") << "mnuDeleteDBRecords"
                                            << "frmBlockDelete"
                                            << "Escape";
    QTest::newRow("Export Records, Close") << "mnuExportDatabase"
                                           << "frmDataPrint"
                                           << "cmdClose";
    QTest::newRow("Export Records, Escape") << "mnuExportDatabase"
                                            << "frmDataPrint"
                                            << "Escape";
    QTest::newRow("Merge Data, Close") << "mnuMergeSampleData"
                                       << "frmMergeWizard"
                                       << "cmdOK";
    QTest::newRow("Merge Data, Escape") << "mnuMergeSampleData"
                                        << "frmMergeWizard"
                                        << "Escape";
}

// A table window and, opened after it, a graph window clicked into; the tool
// window opened from the graph's Database menu and closed. The keys are the
// graph window's again at once: F1 opens its page and Ctrl+P its print. Were
// the keys' place lost on the way, Qt would give the focus to the main
// window's first control, which is the table's: the keys would act there.
void tst_KeysAfterWindows::keysComeBackWhenAToolWindowCloses()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, close);
    ProgramOnDesktop program;
    QVERIFY(program.open(QStringLiteral("table")));
    auto* graph = qobject_cast<frmPlotChild*>(program.open(QStringLiteral("graph")));
    QVERIFY(graph);
    ProgramOnDesktop::clickTitle(graph);
    DESKTOP_TRY_VERIFY(graph->isAncestorOf(QApplication::focusWidget()),
        QStringLiteral("the keys in the graph window after the click on its title"));

    QAction* command = graph->findChild<QAction*>(item);
    QVERIFY(command && command->isEnabled());
    Steps steps;
    steps.when(
        window + QStringLiteral(" active"), [&] { return ProgramOnDesktop::isActive(window); },
        [&] {
            QWidget* w = ProgramOnDesktop::topLevel(window);
            if (close == QLatin1String("Escape"))
                XInput::key(Qt::Key_Escape);
            else
                XInput::click(w->findChild<QPushButton*>(close));
        });
    steps.start();
    XInput::key(QKeySequence(QStringLiteral("Alt+D")));
    QVERIFY(ProgramOnDesktop::moveTo(command));
    XInput::key(Qt::Key_Return);
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    DESKTOP_TRY_VERIFY(!ProgramOnDesktop::topLevel(window), window + QStringLiteral(" to close"));

    XInput::key(Qt::Key_F1);
    DESKTOP_TRY_COMPARE(ProgramOnDesktop::shownPage(), ProgramOnDesktop::helpPage("graphs.html"),
        QStringLiteral("F1's page"));
    ProgramOnDesktop::closeHelp();

    // Ctrl+P: the graph window's print dialog.
    QSignalSpy graphPrint(graph, &frmPlotChild::printRequested);
    bool dialogShown = false;
    Steps print;
    print.when(
        QStringLiteral("the print dialog"),
        [] {
            QWidget* dialog = QApplication::activeModalWidget();
            return dialog && dialog->isActiveWindow();
        },
        [&] {
            dialogShown = true;
            XInput::key(Qt::Key_Escape);
        });
    print.start();
    XInput::key(QKeySequence(QStringLiteral("Ctrl+P")));
    QVERIFY2(print.finish(), qPrintable(print.failure()));
    DESKTOP_TRY_VERIFY(
        !QApplication::activeModalWidget(), QStringLiteral("the print dialog to close"));
    QCOMPARE(graphPrint.count(), 1);
    QVERIFY(dialogShown);
}

// Ctrl+A runs the intra-drug analysis, whose result windows open at its end:
// the keys are theirs, the menu bar's Alt+F and F1 included.
void tst_KeysAfterWindows::keysReachTheResultsAfterARun()
{
    const EngineFolder engines;
    if (!engines.built())
        QSKIP("libOstrel8.so is not built in the program folder");

    ProgramOnDesktop program;
    clsDB32API* study = DBWrapper().clsMyDB();
    study->MergeSampleData(QStringLiteral(VIGITRAX_WIRING_DATA "/reports_2019_2021.csv"),
        StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    QList<QPair<qint32, bool>> aes, drugs;
    for (auto rows = study->DataMember(NamedRecordset::AE); rows && rows->next();)
        aes.append({rows->value(0).toInt(), true});
    for (auto rows = study->DataMember(NamedRecordset::Drug); rows && rows->next();)
        drugs.append({rows->value(0).toInt(), true});
    study->SaveSelectionsFromListbox(aes, QStringLiteral("Selected"), QStringLiteral("AE"));
    study->SaveSelectionsFromListbox(drugs, QStringLiteral("Intra"), QStringLiteral("Drug"));

    XInput::key(QKeySequence(QStringLiteral("Ctrl+A")));
    const ResultWindowKind graphs = ResultWindowKind::Graphs(RunKind::Intra);
    DESKTOP_TRY_VERIFY(program.main()->resultWindow(graphs),
        QStringLiteral("the run's graph window after Ctrl+A"));
    QWidget* graph = program.main()->resultWindow(graphs);
    DESKTOP_TRY_COMPARE(program.main()->mdiArea()->activeSubWindow(),
        ProgramOnDesktop::frameOf(graph), QStringLiteral("the graph window in front"));

    XInput::key(QKeySequence(QStringLiteral("Alt+F")));
    DESKTOP_TRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
        QStringLiteral("the menu of Alt+F"));
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("mnuFile"));
    XInput::key(Qt::Key_Escape);
    DESKTOP_TRY_VERIFY(
        !QApplication::activePopupWidget(), QStringLiteral("the menu to close on Escape"));
    XInput::key(Qt::Key_Escape); // the menu bar's keyboard mode ends
    XInput::key(Qt::Key_F1);
    DESKTOP_TRY_COMPARE(ProgramOnDesktop::shownPage(), ProgramOnDesktop::helpPage("graphs.html"),
        QStringLiteral("F1's page"));
}

VIGITRAX_X11_TEST_MAIN(tst_KeysAfterWindows)
#include "tst_KeysAfterWindows.moc"
