// Keys on a real desktop where the window system's own way is the point: the
// help window closes on Escape as every other window does; in the time-series
// window an Alt key that no menu or control takes types nothing, and Alt+A in
// Plot Options after a refused number tells of it once, as a click on Apply
// does (the box that tells takes the keys from the refused one, which counts
// as no leaving of it).
#include "DesktopPatience.h"
#include "MessagesSeen.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/Command.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmMain.h"
#include "timeseries/forms/frmEditPlot.h"
#include "timeseries/forms/frmTimeChild.h"
#include "timeseries/model/PlotEnums.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// The message box in front with the keys, or nullptr.
QMessageBox* boxWithTheKeys()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && XInput::hasKeys(box) ? box : nullptr;
}

} // namespace

class tst_KeysInHelpAndPlots : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void escapeClosesTheHelp_data();
    void escapeClosesTheHelp();
    void anAltKeyNoOneTakesTypesNothing();
    void anAltKeyNoOneTakesTypesNothingInADialog_data();
    void anAltKeyNoOneTakesTypesNothingInADialog();
    void theMenusKeysWorkFromTheTitle();
    void altAAfterARefusedNumberTellsOnce();
    void aRefusedMarginIsToldOnceWhenOkIsClicked();
};

void tst_KeysInHelpAndPlots::initTestCase()
{
    TestEnvironment::init();
}

void tst_KeysInHelpAndPlots::escapeClosesTheHelp_data()
{
    QTest::addColumn<QString>("control"); // where the keys are in the help window
    QTest::newRow("the page") << "txtPage";
    QTest::newRow("the search box") << "txtSearch";
}

// F1 opens the help; Escape closes it wherever its keys are, and the keys are
// the main window's again.
void tst_KeysInHelpAndPlots::escapeClosesTheHelp()
{
    QFETCH(QString, control);
    ProgramOnDesktop program;
    XInput::key(Qt::Key_F1);
    DESKTOP_TRY_VERIFY(frmHelp::Current() && XInput::hasKeys(frmHelp::Current()),
        QStringLiteral("the help window with the keys after F1"));
    auto* target = frmHelp::Current()->findChild<QWidget*>(control);
    QVERIFY(target);
    XInput::click(target);
    DESKTOP_TRY_COMPARE(QApplication::focusWidget(), target,
        QStringLiteral("the keys on the help window's ") + control);

    XInput::key(Qt::Key_Escape);
    DESKTOP_TRY_VERIFY(!frmHelp::Current(), QStringLiteral("Escape to close the help window"));
    DESKTOP_TRY_VERIFY(XInput::hasKeys(program.main()),
        QStringLiteral("the keys back in the main window after the help closed"));
}

// Alt+X: no menu of the plot window has an X. In the plot's title it types
// nothing; the plain key after it types as ever.
void tst_KeysInHelpAndPlots::anAltKeyNoOneTakesTypesNothing()
{
    ProgramOnDesktop program;
    auto* plot = qobject_cast<frmTimeChild*>(program.open(QStringLiteral("time series")));
    QVERIFY(plot);
    auto* title = plot->findChild<QLineEdit*>(QStringLiteral("txtTitle"));
    QVERIFY(title);
    XInput::click(title);
    DESKTOP_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(title),
        QStringLiteral("the keys in the title box"));
    title->end(false);
    const QString before = title->text();

    XInput::key(QKeySequence(QStringLiteral("Alt+X")));
    XInput::key(QKeySequence(QStringLiteral("Y")));
    DESKTOP_TRY_COMPARE(title->text(), before + QStringLiteral("y"),
        QStringLiteral("the plain key typed after Alt+X"));
    QVERIFY(!QApplication::activePopupWidget());
}

// In Plot Options' boxes, a picker's Search box and Page Layout's margins,
// Alt+Q and Alt+Z (no tab, button or label has a Q or a Z) type nothing, as
// in the plot's own boxes.
void tst_KeysInHelpAndPlots::anAltKeyNoOneTakesTypesNothingInADialog_data()
{
    QTest::addColumn<QString>("dialog"); // the dialog's object name
    QTest::addColumn<QString>("box");
    QTest::newRow("Plot Options' maximum") << "frmEditPlot"
                                           << "txtMax_0";
    QTest::newRow("the adverse events' picker's Search") << "frmCons"
                                                         << "txtSearch";
    QTest::newRow("Page Layout's left margin") << "frmLayout"
                                               << "txtPortMargin_0";
}

void tst_KeysInHelpAndPlots::anAltKeyNoOneTakesTypesNothingInADialog()
{
    QFETCH(QString, dialog);
    QFETCH(QString, box);
    ProgramOnDesktop program;
    auto* plot = qobject_cast<frmTimeChild*>(program.open(QStringLiteral("time series")));
    QVERIFY(plot);
    plot->Document.PlotInfo.LeftAxis.Max = LimitManual; // the maximum's box shows
    QString typed;
    Steps steps;
    steps.when(
        dialog + QStringLiteral(" with the keys"),
        [&] {
            QWidget* modal = QApplication::activeModalWidget();
            return modal && modal->objectName() == dialog && XInput::hasKeys(modal);
        },
        [&] {
            auto* edit = QApplication::activeModalWidget()->findChild<QLineEdit*>(box);
            const QString kept = edit->text();
            XInput::click(edit);
            if (!DesktopPatience::waitFor(QStringLiteral("the keys on ") + box,
                    [&] { return QApplication::focusWidget() == edit; }))
                return;
            edit->selectAll();
            for (const char* keys : {"1", "0", "0", "Alt+Q", "Alt+Z", "5"})
                XInput::key(QKeySequence(QLatin1String(keys)));
            DesktopPatience::waitFor(QStringLiteral("the last key typed in ") + box,
                [&] { return edit->text().endsWith(QLatin1Char('5')); });
            typed = edit->text();
            // As it was, so that closing asks nothing.
            edit->setText(kept);
            XInput::key(Qt::Key_Escape);
        });
    steps.start();
    if (dialog == QLatin1String("frmEditPlot"))
        plot->action(QStringLiteral("mnuOptions"))->trigger();
    else if (dialog == QLatin1String("frmLayout"))
        plot->action(QStringLiteral("mnuPageLayout"))->trigger();
    else
        program.main()->runCommand(Command::SelectAE);
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QCOMPARE(typed, QStringLiteral("1005"));
}

// The keys start in the plot's title as a plot opens; the menus' keys work
// from there as the menus and the help promise: Ctrl+E, which the box would
// take as "end of line", runs Edit Sampling Data, and the title stays.
void tst_KeysInHelpAndPlots::theMenusKeysWorkFromTheTitle()
{
    ProgramOnDesktop program;
    QStringList ran;
    program.main()->setCommand(frmMain::Command::EditDatabase, [&] { ran << "EditDatabase"; });
    auto* plot = qobject_cast<frmTimeChild*>(program.open(QStringLiteral("time series")));
    QVERIFY(plot);
    auto* title = plot->findChild<QLineEdit*>(QStringLiteral("txtTitle"));
    QVERIFY(title);
    XInput::click(title);
    DESKTOP_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(title),
        QStringLiteral("the keys in the title box"));
    title->home(false);
    const QString before = title->text();

    XInput::key(QKeySequence(QStringLiteral("Ctrl+E")));
    DESKTOP_TRY_COMPARE(ran, QStringList {QStringLiteral("EditDatabase")},
        QStringLiteral("Edit Sampling Data run by Ctrl+E from the title box"));
    QCOMPARE(title->text(), before);
}

// A number the box refuses, then Alt+A: one message, then the keys back in
// the box; no second message over the first.
void tst_KeysInHelpAndPlots::altAAfterARefusedNumberTellsOnce()
{
    ProgramOnDesktop program;
    auto* plot = qobject_cast<frmTimeChild*>(program.open(QStringLiteral("time series")));
    QVERIFY(plot);
    plot->Document.PlotInfo.LeftAxis.Max = LimitManual; // the maximum's box shows
    MessagesSeen messages;
    qApp->installEventFilter(&messages);
    const auto stopWatching = qScopeGuard([&] { qApp->removeEventFilter(&messages); });
    QLineEdit* edit = nullptr;
    QString kept;
    int told = -1; // the messages shown once the first had the keys

    Steps steps;
    steps
        .when(
            QStringLiteral("Plot Options with the keys"),
            [] {
                auto* dialog = qobject_cast<frmEditPlot*>(QApplication::activeModalWidget());
                return dialog && XInput::hasKeys(dialog);
            },
            [&] {
                auto* dialog = qobject_cast<frmEditPlot*>(QApplication::activeModalWidget());
                edit = dialog->findChild<QLineEdit*>(QStringLiteral("txtMax_0"));
                kept = edit->text();
                XInput::click(edit);
                if (!DesktopPatience::waitFor(QStringLiteral("the keys on the maximum's box"),
                        [&] { return QApplication::focusWidget() == edit; }))
                    return;
                edit->selectAll();
                XInput::key(QKeySequence(QStringLiteral("Q")));
                if (!DesktopPatience::waitFor(QStringLiteral("the letter typed in the box"),
                        [&] { return edit->text() == QLatin1String("q"); }))
                    return;
                XInput::key(QKeySequence(QStringLiteral("Alt+A")));
            })
        .when(
            QStringLiteral("the refusal with the keys"), [] { return boxWithTheKeys() != nullptr; },
            [&] {
                told = messages.shown;
                XInput::key(Qt::Key_Return);
            })
        .when(
            QStringLiteral("the keys back in the refused box"),
            [&] {
                QWidget* modal = QApplication::activeModalWidget();
                return modal && !qobject_cast<QMessageBox*>(modal)
                    && QApplication::focusWidget() == edit;
            },
            [&] {
                // A good number again, so that Cancel leaves nothing to ask about.
                edit->setText(kept);
                XInput::key(Qt::Key_Escape);
            });
    steps.start();
    plot->action(QStringLiteral("mnuOptions"))->trigger();
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QCOMPARE(told, 1);
    QCOMPARE(messages.shown, 1);
}

// The plot's Page Layout: a margin the box refuses, then a click on OK: one
// "Invalid Value", then the keys back in the box; no second message.
void tst_KeysInHelpAndPlots::aRefusedMarginIsToldOnceWhenOkIsClicked()
{
    ProgramOnDesktop program;
    auto* plot = qobject_cast<frmTimeChild*>(program.open(QStringLiteral("time series")));
    QVERIFY(plot);
    MessagesSeen messages;
    qApp->installEventFilter(&messages);
    const auto stopWatching = qScopeGuard([&] { qApp->removeEventFilter(&messages); });
    QLineEdit* edit = nullptr;
    int told = -1; // the messages shown once the first had the keys

    Steps steps;
    steps
        .when(
            QStringLiteral("Page Layout with the keys"),
            [] {
                QWidget* modal = QApplication::activeModalWidget();
                return modal && modal->objectName() == QLatin1String("frmLayout")
                    && XInput::hasKeys(modal);
            },
            [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                edit = dialog->findChild<QLineEdit*>(QStringLiteral("txtPortMargin_0"));
                XInput::click(edit);
                if (!DesktopPatience::waitFor(QStringLiteral("the keys on the left margin's box"),
                        [&] { return QApplication::focusWidget() == edit; }))
                    return;
                edit->selectAll();
                for (const char* keys : {"A", "B", "C"})
                    XInput::key(QKeySequence(QLatin1String(keys)));
                if (!DesktopPatience::waitFor(QStringLiteral("the letters typed in the box"),
                        [&] { return edit->text() == QLatin1String("abc"); }))
                    return;
                // Pressed and let go without waiting for the program, whose
                // answer, a message, waits for the next step.
                XInput::press(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")));
                XInput::release();
            })
        .when(
            QStringLiteral("the refusal with the keys"), [] { return boxWithTheKeys() != nullptr; },
            [&] {
                told = messages.shown;
                XInput::key(Qt::Key_Return);
            })
        .when(
            QStringLiteral("the keys back in Page Layout"),
            [&] {
                QWidget* modal = QApplication::activeModalWidget();
                return modal && modal->objectName() == QLatin1String("frmLayout")
                    && XInput::hasKeys(modal);
            },
            [&] {
                // Any second message would come with the click's release.
                QTest::qWait(300);
                if (!boxWithTheKeys())
                    XInput::key(Qt::Key_Escape);
            });
    steps.start();
    plot->action(QStringLiteral("mnuPageLayout"))->trigger();
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QCOMPARE(told, 1);
    QCOMPARE(messages.shown, 1);
}

VIGITRAX_X11_TEST_MAIN(tst_KeysInHelpAndPlots)
#include "tst_KeysInHelpAndPlots.moc"
