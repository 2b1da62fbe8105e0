// A date box refused when it is left, on a real desktop: the press on the
// window's Cancel or Close takes the focus from the box before its release
// ends the click. One click still closes the window, and no message comes.
#include "DesktopPatience.h"
#include "MessagesSeen.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class tst_ClickAfterRefusedDate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void oneClickClosesTheWindow_data();
    void oneClickClosesTheWindow();
};

void tst_ClickAfterRefusedDate::initTestCase()
{
    TestEnvironment::init();
}

void tst_ClickAfterRefusedDate::oneClickClosesTheWindow_data()
{
    QTest::addColumn<QString>("item");   // the Database menu's item
    QTest::addColumn<QString>("window"); // the window it opens
    QTest::addColumn<QString>("box");    // the date box typed into
    QTest::addColumn<QString>("close");  // the button that closes it
    QTest::newRow("Delete Records, start") << "mnuDeleteDBRecords"
                                           << "frmBlockDelete"
                                           << "txtStartDate"
                                           << "cmdCancel";
    QTest::newRow("Delete Records, end") << "mnuDeleteDBRecords"
                                         << "frmBlockDelete"
                                         << "txtEndDate"
                                         << "cmdCancel";
    QTest::newRow("Export Records, start") << "mnuExportDatabase"
                                           << "frmDataPrint"
                                           << "txtStartDate"
                                           << "cmdClose";
    QTest::newRow("Export Records, end") << "mnuExportDatabase"
                                         << "frmDataPrint"
                                         << "txtEndDate"
                                         << "cmdClose";
}

// The user clicks into a date box, types a date that is none and clicks
// Cancel (Close) at once.
void tst_ClickAfterRefusedDate::oneClickClosesTheWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, close);
    ProgramOnDesktop program;
    MessagesSeen messages;
    qApp->installEventFilter(&messages);
    const auto stopWatching = qScopeGuard([&] { qApp->removeEventFilter(&messages); });
    const QString typed = QStringLiteral("13/45/2020");
    QString held; // what the box held when Cancel was clicked

    QAction* command = program.main()->findChild<QAction*>(item);
    QVERIFY(command && command->isEnabled());
    Steps steps;
    steps
        .when(
            window + QStringLiteral(" active"), [&] { return ProgramOnDesktop::isActive(window); },
            [&] {
                QWidget* w = ProgramOnDesktop::topLevel(window);
                // The window comes back with the dates it was closed with: the
                // case before left a refused one.
                for (auto* date : w->findChildren<QLineEdit*>())
                    date->clear();
                auto* edit = w->findChild<QLineEdit*>(box);
                XInput::click(edit);
                // Typed only once the box has the keys, so that none goes astray.
                if (!DesktopPatience::waitFor(QStringLiteral("the keys on the date box"),
                        [edit] { return QApplication::focusWidget() == edit; }))
                    return;
                for (const QChar c : typed)
                    XInput::key(QKeySequence(QString(c)));
                if (!DesktopPatience::waitFor(QStringLiteral("the date typed to show in its box"),
                        [edit, &typed] { return edit->text() == typed; }))
                    return;
                held = edit->text();
                // A user's click: the press comes, and its release some time after.
                XInput::press(w->findChild<QPushButton*>(close));
            })
        .when(
            QStringLiteral("the press on ") + close,
            [] { return QGuiApplication::mouseButtons() == Qt::LeftButton; },
            [] { XInput::release(); });
    steps.start();
    XInput::key(QKeySequence(QStringLiteral("Alt+D")));
    QVERIFY(ProgramOnDesktop::moveTo(command));
    XInput::key(Qt::Key_Return);
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QCOMPARE(held, typed);
    DESKTOP_TRY_VERIFY(!ProgramOnDesktop::topLevel(window), window + QStringLiteral(" to close"));
    QCOMPARE(messages.shown, 0);
}

VIGITRAX_X11_TEST_MAIN(tst_ClickAfterRefusedDate)
#include "tst_ClickAfterRefusedDate.moc"
