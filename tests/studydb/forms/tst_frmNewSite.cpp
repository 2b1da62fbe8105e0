// Tests of the "Study Information" dialog: its texts, limits and the checks of
// its buttons.
#include "TestEnvironment.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/forms/frmNewSite.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class tst_frmNewSite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    // Each test builds its dialog on the stack, so it is gone once the test returns; any top-level
    // window still listed here was left open by the code under test.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void textsAndLimits();
    void okChecksTheName_data();
    void okChecksTheName();
    void cancelAndHelp();
};

void tst_frmNewSite::textsAndLimits()
{
    frmNewSite dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Study Information"));
    QCOMPARE(dialog.OKPressed, false);
    QStringList labels;
    // findChildren walks the dialog's children in order, so the comparison fixes the labels' order
    // as well as their texts.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    QCOMPARE(labels, (QStringList {"* Study Name:", "Author:", "Comment:", "* Required field"}));
    // The first label found, "* Study Name:", is the one that must be bold.
    QVERIFY(dialog.findChildren<QLabel*>().first()->font().bold());
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtSiteName"));
    auto* author = dialog.findChild<QLineEdit*>(QStringLiteral("txtAuthor"));
    auto* comment = dialog.findChild<QPlainTextEdit*>(QStringLiteral("txtComment"));
    QVERIFY(name && author && comment);
    // Both line edits stop input at 32 characters.
    QCOMPARE(name->maxLength(), 32);
    QCOMPARE(author->maxLength(), 32);
    QCOMPARE(
        name->toolTip(), QStringLiteral(" Descriptive name unique to this site (required field)."));
    QCOMPARE(author->toolTip(),
        QStringLiteral(" Author/Creator of the study or Principal Investigator."));
    QCOMPARE(comment->toolTip(),
        QStringLiteral(" Any additional information you wish to associate with this site."));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(),
        QStringLiteral("Cancel"));
    QCOMPARE(
        dialog.findChild<QPushButton*>(QStringLiteral("cmdHelp"))->text(), QStringLiteral("&Help"));
    // Tab order: the focus chain with the widgets that take no tab focus skipped.
    QStringList order;
    // The focus chain is circular, so the walk ends when it comes back to the name field; it
    // passes labels and other widgets that take no tab focus, which the policy test drops.
    QWidget* widget = name;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != name);
    QCOMPARE(order,
        (QStringList {"txtSiteName", "txtAuthor", "txtComment", "cmdOK", "cmdCancel", "cmdHelp"}));
}

void tst_frmNewSite::okChecksTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // Blanks alone count as no name, so the check trims before testing for emptiness; a name with
    // blanks around it is still accepted and, as checked below, left in the field untrimmed.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "    " << false;
    QTest::newRow("a name") << "Trial, phase 2" << true;
    QTest::newRow("a name with blanks") << "  x " << true;
}

void tst_frmNewSite::okChecksTheName()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // The prompts raised while this object lives are gathered in its shown list and checked below.
    ScriptedPrompts prompts;
    frmNewSite dialog;
    // The dialog is shown so that isVisible tells whether the click closed it.
    dialog.show();
    dialog.txtSiteName->setText(name);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(dialog.OKPressed, accepted);
    // Acceptance closes the dialog; a refused name leaves it open behind the warning.
    QCOMPARE(dialog.isVisible(), !accepted);
    if (accepted) {
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.txtSiteName->text(), name);
    } else {
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].title, QStringLiteral("New Study Information"));
        QCOMPARE(prompts.shown[0].text, QStringLiteral("You must enter a study name."));
        QCOMPARE(prompts.shown[0].icon, Prompt::Icon::Exclamation);
    }
}

void tst_frmNewSite::cancelAndHelp()
{
    ScriptedPrompts prompts;
    frmNewSite dialog;
    dialog.show();
    dialog.txtSiteName->setText(QStringLiteral("Trial"));
    QSignalSpy help(&dialog, &frmNewSite::helpRequested);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdHelp")), Qt::LeftButton);
    QCOMPARE(help.size(), 1);
    // The help topic goes out as the signal's first argument.
    QCOMPARE(help[0][0].toInt(), 11800);
    // Asking for help does not close the dialog.
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    // Cancel closes the dialog with OKPressed still false and no prompt, even with a valid name
    // typed.
    QCOMPARE(dialog.OKPressed, false);
    QVERIFY(!dialog.isVisible());
    QVERIFY(prompts.shown.isEmpty());
}

QTEST_MAIN(tst_frmNewSite)
#include "tst_frmNewSite.moc"
