// The grid boxes of Graphical Layout on a real desktop. A value the dialog
// refuses and one Enter, or one click on OK, bring one message, however it is
// closed, and the keys come back to the box with its text selected, the
// dialog still open; one click on Cancel then closes it without a word. An
// Alt letter that no button takes types nothing into the box.
#include "DesktopPatience.h"
#include "MessagesSeen.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/frmMain.h"
#include "printing/forms/frmPageLayout.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

class tst_KeysInGraphicalLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void oneMessageForOneAsking_data();
    void oneMessageForOneAsking();
    void oneClickOnCancelDropsARefusedValue_data();
    void oneClickOnCancelDropsARefusedValue();
    void altLetterTypesNothing_data();
    void altLetterTypesNothing();
};

namespace {

frmPageLayout* dialog()
{
    return qobject_cast<frmPageLayout*>(
        ProgramOnDesktop::topLevel(QStringLiteral("frmPageLayout")));
}

QLineEdit* boxNamed(const QString& name)
{
    return dialog() ? dialog()->findChild<QLineEdit*>(name) : nullptr;
}

QMessageBox* message()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Types text as the user does, each character once the one before shows.
bool type(QLineEdit* box, const QString& text)
{
    const QString before = box->hasSelectedText() ? QString() : box->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        XInput::key(QKeySequence(QString(text.at(i))));
        const QString expected = before + text.left(i + 1);
        if (!DesktopPatience::waitFor(QStringLiteral("\"%1\" typed into the box").arg(expected),
                [box, expected] { return box->text() == expected; }))
            return false;
    }
    return true;
}

// The first step of every case: the dialog open with the keys, the user
// clicks into box and its text is selected.
Steps& intoTheBox(Steps& steps, const QString& box)
{
    return steps.when(
        QStringLiteral("Graphical Layout with the keys"),
        [] { return dialog() && XInput::hasKeys(dialog()); },
        [box] {
            QLineEdit* edit = boxNamed(box);
            XInput::click(edit);
            if (DesktopPatience::waitFor(QStringLiteral("the keys in the box"),
                    [edit] { return QApplication::focusWidget() == edit; }))
                edit->selectAll();
        });
}

} // namespace

void tst_KeysInGraphicalLayout::oneMessageForOneAsking_data()
{
    QTest::addColumn<QString>("box");     // the box typed into
    QTest::addColumn<QString>("typed");   // a value it refuses
    QTest::addColumn<QString>("asked");   // how OK is asked for: "Enter", "click on OK"
    QTest::addColumn<QString>("closing"); // how the message is closed: "Enter", "click"
    QTest::newRow("7 across, Enter, message closed with Enter") << "txtAcross"
                                                                << "7"
                                                                << "Enter"
                                                                << "Enter";
    QTest::newRow("7 across, Enter, message closed with a click") << "txtAcross"
                                                                  << "7"
                                                                  << "Enter"
                                                                  << "click";
    QTest::newRow("a letter down, Enter, message closed with Enter") << "txtDown"
                                                                     << "x"
                                                                     << "Enter"
                                                                     << "Enter";
    QTest::newRow("7 across, a click on OK, message closed with Enter") << "txtAcross"
                                                                        << "7"
                                                                        << "click on OK"
                                                                        << "Enter";
    QTest::newRow("0 down, a click on OK, message closed with a click") << "txtDown"
                                                                        << "0"
                                                                        << "click on OK"
                                                                        << "click";
}

void tst_KeysInGraphicalLayout::oneMessageForOneAsking()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, asked);
    QFETCH(QString, closing);
    ProgramOnDesktop program(false);
    MessagesSeen messages;
    qApp->installEventFilter(&messages);
    const auto stopWatching = qScopeGuard([&] { qApp->removeEventFilter(&messages); });
    bool typedIn = false;
    bool selected = false; // the refused text selected once the message closed

    Steps steps;
    steps.failWhen(QStringLiteral("a second message"), [&] { return messages.shown > 1; });
    intoTheBox(steps, box)
        .when(
            QStringLiteral("the keys in the box"),
            [&] { return QApplication::focusWidget() == boxNamed(box); },
            [&] {
                typedIn = type(boxNamed(box), typed);
                if (!typedIn)
                    return;
                if (asked == QLatin1String("Enter"))
                    XInput::key(Qt::Key_Return);
                else {
                    // Not waited for: its message holds the click until it closes.
                    XInput::press(dialog()->cmdOK);
                    XInput::release();
                }
            })
        .when(
            QStringLiteral("the message with the keys"),
            [] { return message() && XInput::hasKeys(message()); },
            [&] {
                if (closing == QLatin1String("Enter"))
                    XInput::key(Qt::Key_Return);
                else
                    XInput::click(message()->defaultButton());
            })
        .when(
            QStringLiteral("the keys back in the box, no message left"),
            [&] {
                return !message() && dialog() && XInput::hasKeys(dialog())
                    && QApplication::focusWidget() == boxNamed(box);
            },
            [&] {
                selected = boxNamed(box)->selectedText() == typed;
                // Cancel drops the refused value without a word.
                XInput::click(dialog()->cmdCancel);
            });
    steps.start();
    frmPageLayout::showFor(program.main());
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QVERIFY(typedIn);
    QVERIFY(selected);
    QCOMPARE(messages.shown, 1);
}

void tst_KeysInGraphicalLayout::oneClickOnCancelDropsARefusedValue_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::newRow("7 across") << "txtAcross"
                              << "7";
    QTest::newRow("a letter down") << "txtDown"
                                   << "x";
}

// The user types a value the dialog refuses and clicks Cancel at once: the
// dialog closes, and no message comes.
void tst_KeysInGraphicalLayout::oneClickOnCancelDropsARefusedValue()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    ProgramOnDesktop program(false);
    MessagesSeen messages;
    qApp->installEventFilter(&messages);
    const auto stopWatching = qScopeGuard([&] { qApp->removeEventFilter(&messages); });
    bool typedIn = false;

    Steps steps;
    steps.failWhen(QStringLiteral("a message"), [&] { return messages.shown > 0; });
    intoTheBox(steps, box)
        .when(
            QStringLiteral("the keys in the box"),
            [&] { return QApplication::focusWidget() == boxNamed(box); },
            [&] {
                typedIn = type(boxNamed(box), typed);
                if (typedIn) {
                    XInput::press(dialog()->cmdCancel);
                    XInput::release();
                }
            });
    steps.start();
    frmPageLayout::showFor(program.main());
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QVERIFY(typedIn);
    QVERIFY(!dialog());
    QCOMPARE(messages.shown, 0);
}

void tst_KeysInGraphicalLayout::altLetterTypesNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::newRow("Alt+C across") << "txtAcross"
                                  << "Alt+C";
    QTest::newRow("Alt+X down") << "txtDown"
                                << "Alt+X";
}

void tst_KeysInGraphicalLayout::altLetterTypesNothing()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    ProgramOnDesktop program(false);
    MessagesSeen messages;
    qApp->installEventFilter(&messages);
    const auto stopWatching = qScopeGuard([&] { qApp->removeEventFilter(&messages); });
    QString held; // the box's text once a digit typed after the Alt key shows

    Steps steps;
    intoTheBox(steps, box)
        .when(
            QStringLiteral("the keys in the box"),
            [&] { return QApplication::focusWidget() == boxNamed(box); },
            [&] {
                QLineEdit* edit = boxNamed(box);
                if (!type(edit, QStringLiteral("2")))
                    return;
                XInput::key(QKeySequence(key));
                // The digit after it shows once the Alt key has been handled.
                XInput::key(QKeySequence(QStringLiteral("3")));
                DesktopPatience::waitFor(QStringLiteral("the digit after the Alt key"),
                    [edit] { return edit->text().endsWith(QLatin1Char('3')); });
                held = edit->text();
                // Escape leaves the box unchecked: the dialog closes at once.
                XInput::key(Qt::Key_Escape);
            });
    steps.start();
    frmPageLayout::showFor(program.main());
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QCOMPARE(held, QStringLiteral("23"));
    QCOMPARE(messages.shown, 0);
}

VIGITRAX_X11_TEST_MAIN(tst_KeysInGraphicalLayout)
#include "tst_KeysInGraphicalLayout.moc"
