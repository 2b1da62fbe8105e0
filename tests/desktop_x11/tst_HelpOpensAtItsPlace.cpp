// F1 in a window on a real desktop opens the help at the window's own section:
// the section's heading stands at the top of the help window, whatever place
// on its page the section has, with the page taller than the window.
#include "DesktopPatience.h"
#include "HelpAnchor.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/Command.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmMain.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

class tst_HelpOpensAtItsPlace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void f1OpensTheWindowsSection_data();
    void f1OpensTheWindowsSection();
};

// Each row names a menu command, the objectName of the modal dialog it opens, and the anchor
// expected on selections.html; the three drug commands share frmWells but expect different
// sections.
void tst_HelpOpensAtItsPlace::f1OpensTheWindowsSection_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("place");
    QTest::newRow("Select Background Drugs") << int(Command::SelectBackgroundDrug) << "frmWells"
                                             << "background";
    QTest::newRow("Select Comparator Drugs") << int(Command::SelectComparatorDrug) << "frmWells"
                                             << "comparator";
    QTest::newRow("Select Intra-Drugs") << int(Command::SelectIntraDrug) << "frmWells"
                                        << "intra";
    QTest::newRow("Select Adverse Events") << int(Command::SelectAE) << "frmCons"
                                           << "ae";
}

// The steps run in order: once the dialog is the active modal with the keys, F1 is sent; once the
// help shows a page, the section's heading is measured and the help and dialog are closed; the
// last step waits until no modal remains.
void tst_HelpOpensAtItsPlace::f1OpensTheWindowsSection()
{
    QFETCH(int, command);
    QFETCH(QString, dialog);
    QFETCH(QString, place);
    ProgramOnDesktop program;
    // The -1 starts make the final check fail if the measuring step never ran, since top must be
    // at least 0.
    int top = -1, value = -1, maximum = -1, line = 0;
    QUrl shown;
    Steps steps;
    steps
        .when(
            dialog + QStringLiteral(" with the keys"),
            [&] {
                QWidget* modal = QApplication::activeModalWidget();
                return modal && modal->objectName() == dialog && XInput::hasKeys(modal);
            },
            [] { XInput::key(Qt::Key_F1); })
        .when(
            QStringLiteral("the help window shown after F1"),
            [] {
                return frmHelp::Current() && frmHelp::Current()->isVisible()
                    && !ProgramOnDesktop::shownPage().isEmpty();
            },
            [&] {
                QTest::qWait(200); // as long as the desktop takes to settle the window
                auto* text
                    = frmHelp::Current()->findChild<QTextBrowser*>(QStringLiteral("txtPage"));
                shown = ProgramOnDesktop::shownPage();
                QTextCursor cursor(text->document());
                // Any negative position is raised to 0, so the cursor then stands at the
                // document's start.
                cursor.setPosition(qMax(0, HelpAnchor::positionOf(*text->document(), place)));
                // cursorRect is in viewport coordinates, so top is the heading's distance below
                // the visible top of the page after scrolling.
                top = text->cursorRect(cursor).top();
                // The scroll value and maximum serve only the failure message.
                value = text->verticalScrollBar()->value();
                maximum = text->verticalScrollBar()->maximum();
                line = text->fontMetrics().height();
                ProgramOnDesktop::closeHelp();
                // With the help closed first, Escape reaches the dialog, whose closing the next
                // step waits for.
                XInput::key(Qt::Key_Escape);
            })
        .when(
            dialog + QStringLiteral(" closed"), [] { return !QApplication::activeModalWidget(); },
            [] {});
    // Started before the command, so the steps are already watching as the dialog opens.
    steps.start();
    program.main()->runCommand(Command(command));
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QCOMPARE(shown, ProgramOnDesktop::helpPage(QStringLiteral("selections.html#") + place));
    // With a 16 px line, the heading's top must fall between 0 and 31 px, within two lines of the
    // window's top.
    QVERIFY2(top >= 0 && top < 2 * line,
        qPrintable(QStringLiteral("the section stands %1 px from the top (scrolled %2 of %3)")
                       .arg(top)
                       .arg(value)
                       .arg(maximum)));
}

VIGITRAX_X11_TEST_MAIN(tst_HelpOpensAtItsPlace)
#include "tst_HelpOpensAtItsPlace.moc"
