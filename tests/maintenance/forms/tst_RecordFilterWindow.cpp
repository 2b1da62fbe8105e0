// tst_RecordFilterWindow: what the block-delete and export windows share through
// their filter panel, on the path the user takes to them: the menu command's
// window shown and waited for, the program's own message boxes.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "maintenance/forms/MaintenanceCommands.h"
#include "maintenance/forms/frmBlockDelete.h"
#include "maintenance/forms/frmDataPrint.h"
#include "platform/ScriptedPrompts.h"
#include "platform/forms/QtPromptBackend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {

// The export window or the block-delete window on the study, not shown, kept
// when it closes.
std::unique_ptr<RecordFilterWindow> filterWindow(bool exportWindow, StudyFixture& study)
{
    std::unique_ptr<RecordFilterWindow> w;
    if (exportWindow)
        w = std::make_unique<frmDataPrint>();
    else
        w = std::make_unique<frmBlockDelete>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setMyDB(study.wrapper());
    return w;
}

} // namespace

class tst_RecordFilterWindow : public QObject {
    Q_OBJECT

private slots:
    void aLargerWindowGivesItsRoomToTheLists_data();
    void aLargerWindowGivesItsRoomToTheLists();
    void initTestCase();
    void quickCloseAfterARefusedDate_data();
    void quickCloseAfterARefusedDate();
    void aRefusedDateIsNeverKept_data();
    void aRefusedDateIsNeverKept();
};

void tst_RecordFilterWindow::initTestCase()
{
    TestEnvironment::init();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_RecordFilterWindow::aLargerWindowGivesItsRoomToTheLists_data()
{
    QTest::addColumn<bool>("exportWindow"); // Export Records, else Delete Records
    QTest::addColumn<bool>("allAEs");       // "All Adverse Events" chosen: one list shows
    QTest::addColumn<QString>("button");    // the first of the row of buttons
    QTest::newRow("Delete Records, both lists") << false << false << "cmdCancel";
    QTest::newRow("Delete Records, drug list alone") << false << true << "cmdCancel";
    QTest::newRow("Export Records, both lists") << true << false << "cmdClose";
    QTest::newRow("Export Records, drug list alone") << true << true << "cmdClose";
}

// Forty names in each list: the user makes the window taller and wider, and
// the lists that show share the height between them and take the width; the
// buttons stay below them. The window cannot be made smaller than its panel.
void tst_RecordFilterWindow::aLargerWindowGivesItsRoomToTheLists()
{
    QFETCH(bool, exportWindow);
    QFETCH(bool, allAEs);
    QFETCH(QString, button);
    StudyFixture study;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study.file("settings"));
    for (int i = 0; i < 40; ++i) {
        study.addAE(QStringLiteral("Event %1").arg(i, 2, 10, QLatin1Char('0')), false);
        study.addDrug(
            QStringLiteral("Drug %1").arg(i, 2, 10, QLatin1Char('0')), false, false, false);
    }
    std::unique_ptr<RecordFilterWindow> w = filterWindow(exportWindow, study);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    if (allAEs)
        w->findChild<QRadioButton*>(QStringLiteral("optCon0"))->click();
    auto* aes = w->findChild<QListWidget*>(QStringLiteral("lstCon"));
    auto* drugs = w->findChild<QListWidget*>(QStringLiteral("lstWell"));
    auto* row = w->findChild<QPushButton*>(button);
    auto* help = w->findChild<QPushButton*>(QStringLiteral("cmdHelp"));
    const QSize list = drugs->size();
    const int rowTop = row->y();
    const QSize start = w->size();
    QCOMPARE(w->minimumSize(), start);

    w->resize(start + QSize(150, 300));
    QTRY_COMPARE(w->size(), start + QSize(150, 300));
    const int each = allAEs ? 300 : 150;
    QCOMPARE(drugs->size(), list + QSize(150, each));
    if (!allAEs)
        QCOMPARE(aes->size(), list + QSize(150, each));
    QCOMPARE(aes->isVisible(), !allAEs);
    QCOMPARE(row->y(), rowTop + 300);
    QCOMPARE(help->y(), row->y());
    QVERIFY(drugs->parentWidget()->geometry().bottom() < row->y());
    QVERIFY(drugs->parentWidget()->geometry().right() < w->width());
    // More rows show at once.
    QVERIFY(drugs->viewport()->height() / drugs->sizeHintForRow(0)
        > list.height() / drugs->sizeHintForRow(0));

    w->resize(start - QSize(100, 100));
    QTRY_COMPARE(w->size(), start);
    QCOMPARE(drugs->size(), list);
    QCOMPARE(row->y(), rowTop);
    w->close();
}

void tst_RecordFilterWindow::quickCloseAfterARefusedDate_data()
{
    QTest::addColumn<bool>("exportWindow"); // Export Records, else Delete Records
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button"); // the button that closes the window
    QTest::newRow("Delete Records, Cancel") << false << "frmBlockDelete"
                                            << "cmdCancel";
    QTest::newRow("Export Records, Close") << true << "frmDataPrint"
                                           << "cmdClose";
}

// The user clicks in Start, types a date the window refuses and clicks the
// closing button once, press and release together: the click that leaves the
// box closes the window too. The window goes without a word about the date
// it was closed on, and nothing runs on it once it is gone.
void tst_RecordFilterWindow::quickCloseAfterARefusedDate()
{
    QFETCH(bool, exportWindow);
    QFETCH(QString, window);
    QFETCH(QString, button);
    StudyFixture study;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study.file("settings"));
    const qint32 rash = study.addAE(QStringLiteral("Rash"), false);
    const qint32 aspirin = study.addDrug(QStringLiteral("Aspirin"), false, false, false);
    study.addReport(rash, aspirin, QDate(2020, 1, 1), 1, 10);

    QtPromptBackend boxes;
    Prompt::PromptBackend* previous = Prompt::backend();
    Prompt::setBackend(&boxes);
    const auto restore = qScopeGuard([previous] { Prompt::setBackend(previous); });

    // A message box is answered with its OK, as the user would.
    QStringList told;
    QTimer answer;
    answer.setInterval(0);
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start();
    bool clicked = false;
    QTimer user;
    user.setInterval(0);
    connect(&user, &QTimer::timeout, this, [&] {
        if (clicked)
            return;
        QWidget* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == window && top->isVisible())
                w = top;
        if (!w || !QTest::qWaitForWindowActive(w))
            return;
        clicked = true;
        // Clicks and keys reach the window as the window system delivers them.
        const auto clickOn = [w](QWidget* control) {
            QTest::mouseClick(
                w->windowHandle(), Qt::LeftButton, {}, control->mapTo(w, control->rect().center()));
        };
        auto* start = w->findChild<QLineEdit*>(QStringLiteral("txtStartDate"));
        clickOn(start);
        QCOMPARE(QApplication::focusWidget(), start);
        for (const QChar c : QStringLiteral("13/45/2020"))
            QTest::keyClick(w->windowHandle(), c.toLatin1());
        QCOMPARE(start->text(), QStringLiteral("13/45/2020"));
        clickOn(w->findChild<QPushButton*>(button));
    });
    user.start();
    if (exportWindow)
        MaintenanceCommands::ShowDataPrint(*study.wrapper());
    else
        MaintenanceCommands::ShowBlockDelete(*study.wrapper());
    user.stop();

    QVERIFY(clicked);
    QCOMPARE(told, QStringList());
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_RecordFilterWindow::aRefusedDateIsNeverKept_data()
{
    QTest::addColumn<bool>("exportWindow"); // Export Records, else Delete Records
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("accepted"); // the date the box took before; "" none
    QTest::addColumn<bool>("closeBox");    // closed by its close box, else Cancel / Close
    QTest::newRow("Delete Records, Start after a date") << false << "txtStartDate"
                                                        << "01/02/2020" << false;
    QTest::newRow("Delete Records, End, none before") << false << "txtEndDate"
                                                      << "" << true;
    QTest::newRow("Export Records, End after a date") << true << "txtEndDate"
                                                      << "12/31/2020" << true;
    QTest::newRow("Export Records, Start, none before") << true << "txtStartDate"
                                                        << "" << false;
}

// The user's date is refused and the window closed on it: the next opening
// shows the last date the box accepted, never the refused text (which the next
// Export or Delete would refuse at once, and new typing would add to).
void tst_RecordFilterWindow::aRefusedDateIsNeverKept()
{
    QFETCH(bool, exportWindow);
    QFETCH(QString, box);
    QFETCH(QString, accepted);
    QFETCH(bool, closeBox);
    StudyFixture study;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study.file("settings"));
    study.addAE(QStringLiteral("Rash"), false);
    study.addDrug(QStringLiteral("Aspirin"), false, false, false);
    ScriptedPrompts prompts;
    {
        std::unique_ptr<RecordFilterWindow> w = filterWindow(exportWindow, study);
        auto* date = w->findChild<QLineEdit*>(box);
        w->show();
        if (!accepted.isEmpty()) {
            date->setText(accepted);
            QVERIFY(w->ValidateDateBox(date));
        }
        date->setText(accepted + QStringLiteral("13/45/2020"));
        QVERIFY(!w->ValidateDateBox(date));
        if (closeBox)
            w->close();
        else
            w->findChild<QPushButton*>(exportWindow ? "cmdClose" : "cmdCancel")->click();
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(prompts.shown.size(), 1);

    std::unique_ptr<RecordFilterWindow> again = filterWindow(exportWindow, study);
    QCOMPARE(again->findChild<QLineEdit*>(box)->text(), accepted);
    QVERIFY(!again->holdsRefusedDate());
}

QTEST_MAIN(tst_RecordFilterWindow)
#include "tst_RecordFilterWindow.moc"
