// tst_frmEditItem: the record editor's highlighting, change test, checking
// and closing, through its named controls.
#include "AltLetters.h"
#include "TestEnvironment.h"
#include "maintenance/forms/frmEditItem.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

class tst_frmEditItem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Each test must close or destroy every window it opens, message boxes included, because any
    // top-level widget still alive here fails the test.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void highlightsAndSaves_data();
    void highlightsAndSaves();
    void addLayoutNeverHighlights();
    void invalidValuesKeepTheDialogOpen_data();
    void invalidValuesKeepTheDialogOpen();
    void closeBoxIsCancel_data();
    void closeBoxIsCancel();
    void opensInTheFirstBoxThatTakesTyping_data();
    void opensInTheFirstBoxThatTakesTyping();
    void keysGoBackToTheRefusedBox_data();
    void keysGoBackToTheRefusedBox();
    void theDateBoxShowsItsOrder_data();
    void theDateBoxShowsItsOrder();
    void altCFromABoxIsCancel_data();
    void altCFromABoxIsCancel();

private:
    // The name must match an object name in the dialog exactly, since callers use the result
    // without a null check.
    static QLineEdit* box(frmEditItem& d, const char* name)
    {
        return d.findChild<QLineEdit*>(QLatin1String(name));
    }
    // The button is looked up by object name, as in box(), and gets a left click at its centre, so
    // it goes through the button's normal click handling.
    static void click(frmEditItem& d, const char* name)
    {
        QTest::mouseClick(d.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // The tests below expect these values in the current boxes after setOriginal: txtCurCon Rash,
    // txtCurWell Aspirin, txtCurResult 5, txtCurLimit 120 and txtCurDate 1/5/2001.
    static ParseLabData::EditFields original()
    {
        return {QStringLiteral("Rash"), QStringLiteral("Aspirin"), QStringLiteral("5"),
            QStringLiteral("120"), QStringLiteral("1/5/2001")};
    }
};

void tst_frmEditItem::initTestCase()
{
    TestEnvironment::init();
    // US English makes dates month first, so 1/5/2001 is January 5. Tests that need another locale
    // set it themselves and restore this one with a scope guard.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_frmEditItem::highlightsAndSaves_data()
{
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QStringList>("typed"); // texts typed one after the other
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("stored"); // the box's text after OK
    // Letter case counts as a change: "rash" against the original "Rash" is highlighted and saved.
    QTest::newRow("letter case of the adverse event")
        << QByteArray("txtCurCon") << QStringList {"rash"} << true << true << "rash";
    // The highlight compares numbers, so 5.0 against 5 stays plain. The text still differs,
    // though, and OK saves it.
    QTest::newRow("5 and 5.0 are equal numbers but a change")
        << QByteArray("txtCurResult") << QStringList {"5.0"} << false << true << "5.0";
    // Only the last text is compared with the original, so typing Beta and then Aspirin again
    // leaves no highlight and nothing to save.
    QTest::newRow("changed and back") << QByteArray("txtCurWell") << QStringList {"Beta", "Aspirin"}
                                      << false << false << "Aspirin";
    // Leading and trailing blanks are ignored by the comparison, and OK writes the trimmed text
    // back, so the box ends as "Rash".
    QTest::newRow("blanks alone are no change")
        << QByteArray("txtCurCon") << QStringList {"  Rash "} << false << false << "Rash";
    QTest::newRow("date letter case aside, another date highlighted")
        << QByteArray("txtCurDate") << QStringList {"1/6/2001"} << true << true << "1/6/2001";
    // The check on OK removes the quotes, so the stored text is Beta. That differs from the
    // original, so it is highlighted and saved.
    QTest::newRow("name cleaned by the check")
        << QByteArray("txtCurWell") << QStringList {"\"Beta\""} << true << true << "Beta";
}

void tst_frmEditItem::highlightsAndSaves()
{
    QFETCH(QByteArray, box);
    QFETCH(QStringList, typed);
    QFETCH(bool, highlighted);
    QFETCH(bool, saved);
    QFETCH(QString, stored);
    // The prompt recorder is created before the dialog, so every message the dialog raises ends up
    // in prompts.shown. A valid OK must leave that list empty.
    ScriptedPrompts prompts;
    frmEditItem dialog;
    dialog.setOriginal(original());
    // Edit layout. Only this layout compares against an original and highlights boxes, as
    // addLayoutNeverHighlights shows.
    dialog.setEditFlag(true);
    dialog.show();
    QLineEdit* edit = tst_frmEditItem::box(dialog, box.constData());
    // Each setText fires the box's change handling in turn, so the highlight checked below
    // reflects only the final text.
    for (const QString& text : typed)
        edit->setText(text);
    QCOMPARE(edit->property("highlighted").toBool(), highlighted);
    // The highlight must show both ways: as the "highlighted" property and as a pure green Base
    // colour. Changing either one breaks this test.
    QCOMPARE(edit->palette().color(QPalette::Base) == QColor(0, 255, 0), highlighted);
    click(dialog, "cmdOK");
    // The dialog closes only when every box passes the check, so being hidden here means the typed
    // value was accepted.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.SaveNeeded(), saved);
    // The box still exists after the dialog hides, because the dialog lives until the end of this
    // function. Its text therefore shows what the check wrote back.
    QCOMPARE(edit->text(), stored);
    QVERIFY(prompts.shown.isEmpty());
}

void tst_frmEditItem::addLayoutNeverHighlights()
{
    ScriptedPrompts prompts;
    frmEditItem dialog;
    // Add layout, with no original set. Its title must read "Add Record".
    dialog.setEditFlag(false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Record"));
    for (const char* name : {"txtCurCon", "txtCurWell", "txtCurDate"}) {
        box(dialog, name)->setText(QStringLiteral("x"));
        QVERIFY(!box(dialog, name)->property("highlighted").toBool());
    }
    // Nothing typed: OK saves nothing and says nothing.
    frmEditItem empty;
    empty.setEditFlag(false);
    empty.show();
    click(empty, "cmdOK");
    QVERIFY(!empty.SaveNeeded());
    QVERIFY(prompts.shown.isEmpty());
}

void tst_frmEditItem::invalidValuesKeepTheDialogOpen_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("OK") << QByteArray("cmdOK");
    // In this row the queued Yes answers the save question, so Cancel goes on to the same validity
    // check as OK.
    QTest::newRow("Cancel, then Yes") << QByteArray("cmdCancel");
}

void tst_frmEditItem::invalidValuesKeepTheDialogOpen()
{
    QFETCH(QByteArray, button);
    ScriptedPrompts prompts;
    // A single queued answer, used for the save question that the Cancel row raises.
    prompts.answer(Prompt::Yes);
    frmEditItem dialog;
    dialog.setOriginal(original());
    dialog.show();
    // With month first, month 13 does not exist, so the check refuses the date.
    box(dialog, "txtCurDate")->setText(QStringLiteral("13/45/2001"));
    click(dialog, button.constData());
    QVERIFY(dialog.isVisible());
    // Only the last prompt is checked, because the Cancel row shows the save question before the
    // validity message.
    const Prompt::Message last = prompts.shown.last();
    QCOMPARE(last.title, QStringLiteral("Validity Test"));
    // The message says why, and in which order a date is typed.
    QCOMPARE(last.text,
        QStringLiteral("Invalid Date entry. \"13/45/2001\" is not a date of the calendar.\r\n"
                       "Type the date as mm/dd/yyyy, for example 03/15/2010.\r\n"
                       "Please correct it and try again."));
    // The refused text is left in the box rather than cleared or reset to the original.
    QCOMPARE(box(dialog, "txtCurDate")->text(), QStringLiteral("13/45/2001"));
    dialog.hide();
}

void tst_frmEditItem::closeBoxIsCancel_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("Edit Record") << true;
    QTest::newRow("Add Record") << false;
}

// The close box asks as Cancel does, under the window's own title.
void tst_frmEditItem::closeBoxIsCancel()
{
    QFETCH(bool, edit);
    ScriptedPrompts prompts;
    // No means discard the changes: the window closes and SaveNeeded stays false even though
    // Nausea was typed.
    prompts.answer(Prompt::No);
    frmEditItem dialog;
    dialog.setOriginal(original());
    dialog.setEditFlag(edit);
    dialog.show();
    box(dialog, "txtCurCon")->setText(QStringLiteral("Nausea"));
    // close() goes through the close event, the same path a click on the title-bar close box
    // takes.
    dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(prompts.shown.size(), 1);
    // The prompt's title must equal the window title, so these row tags must match the titles set
    // by setEditFlag exactly.
    QCOMPARE(prompts.shown[0].title, QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(prompts.shown[0].text,
        QStringLiteral("You have edited this item.  Do you wish to save your changes?"));
    QVERIFY(!dialog.SaveNeeded());
}

void tst_frmEditItem::opensInTheFirstBoxThatTakesTyping_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("Edit Record") << true;
    QTest::newRow("Add Record") << false;
}

void tst_frmEditItem::opensInTheFirstBoxThatTakesTyping()
{
    QFETCH(bool, edit);
    frmEditItem dialog;
    dialog.setOriginal(original());
    dialog.setEditFlag(edit);
    dialog.show();
    // Focus is only meaningful once the window is active, so the test waits for activation before
    // reading focusWidget.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // In the edit layout the original boxes, such as txtOrgCon, come earlier but are passed over.
    // Focus must land on txtCurCon in both layouts.
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtCurCon"));
    // The box is entered with its text selected: typing replaces it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Itch"));
    QCOMPARE(box(dialog, "txtCurCon")->text(), QStringLiteral("Itch"));
    QCOMPARE(box(dialog, "txtOrgCon")->text(), QStringLiteral("Rash"));
    dialog.reject();
}

void tst_frmEditItem::keysGoBackToTheRefusedBox_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("refused"); // the box whose text is refused
    QTest::addColumn<QString>("text");
    // In German the decimal separator is a comma, so "300.5" is refused as a count of adverse
    // events.
    QTest::newRow("# of AEs with a point on a German desktop") << "de_DE"
                                                               << "txtCurResult"
                                                               << "300.5";
    QTest::newRow("# at Risk that is no number") << "en_US"
                                                 << "txtCurLimit"
                                                 << "many";
    QTest::newRow("no adverse event") << "en_US"
                                      << "txtCurCon"
                                      << "";
    // April has only 30 days, so 4/31/2001 is refused even though both numbers are in range.
    QTest::newRow("no date of the calendar") << "en_US"
                                             << "txtCurDate"
                                             << "4/31/2001";
}

// The user types the record, the last box being # at Risk, and presses Enter:
// after the message the keys are in the box refused, its text selected, so
// the correction replaces it and no other box.
void tst_frmEditItem::keysGoBackToTheRefusedBox()
{
    QFETCH(QString, locale);
    QFETCH(QString, refused);
    QFETCH(QString, text);
    // Captures the default in effect on entry, which is US English from initTestCase. The guard
    // restores it even when a check returns early.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    ScriptedPrompts prompts;
    frmEditItem dialog;
    dialog.setEditFlag(false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const ParseLabData::EditFields good = original();
    // Every box first gets a valid value, so the only box the check can refuse is the one
    // overwritten on the next line.
    box(dialog, "txtCurCon")->setText(good.adverseEvent);
    box(dialog, "txtCurWell")->setText(good.drug);
    box(dialog, "txtCurDate")->setText(good.date);
    box(dialog, "txtCurResult")->setText(good.numAEs);
    box(dialog, "txtCurLimit")->setText(good.numRisk);
    dialog.findChild<QLineEdit*>(refused)->setText(text);
    QLineEdit* last = box(dialog, "txtCurLimit");
    last->setFocus();
    // Return in a line edit triggers the dialog's default button. The check must run on OK without
    // the mouse.
    QTest::keyClick(last, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompts.titles(), QStringList {"Validity Test"});
    QLineEdit* keys = dialog.findChild<QLineEdit*>(refused);
    // Focus moves back to the refused box through the event loop after the message, so this
    // comparison retries until it holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), keys);
    QCOMPARE(keys->selectedText(), text);
    // The refused box has its text selected, so the next keys replace it. txtCurLimit must keep
    // its good value unless it is itself the refused box.
    QCOMPARE(box(dialog, "txtCurLimit")->text(), refused == "txtCurLimit" ? text : good.numRisk);
    dialog.hide();
}

// The dialog shows the order a date is typed in, under the box that takes it,
// in the edit and the add layout alike, and in the user's order: the help
// tells the user to type it so.
void tst_frmEditItem::theDateBoxShowsItsOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("order");
    QTest::newRow("edit, month first") << "en_US" << true << "mm/dd/yyyy";
    QTest::newRow("add, month first") << "en_US" << false << "mm/dd/yyyy";
    // Both German and French put the day first, but German separates with dots and French with
    // slashes. The expected order follows the locale's separator.
    QTest::newRow("edit, day first") << "de_DE" << true << "dd.mm.yyyy";
    QTest::newRow("add, day first") << "fr_FR" << false << "dd/mm/yyyy";
}

void tst_frmEditItem::theDateBoxShowsItsOrder()
{
    QFETCH(QString, locale);
    QFETCH(bool, edit);
    QFETCH(QString, order);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    frmEditItem d;
    d.setEditFlag(edit);
    d.show();
    // Exposure is awaited because label and box geometry are only final once the window is laid
    // out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QLineEdit* date = box(d, "txtCurDate");
    auto* label = d.findChild<QLabel*>(QStringLiteral("lblCurDateOrder"));
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), order);
    // The same order also appears as grey placeholder text inside the empty date box.
    QCOMPARE(date->placeholderText(), order);
    // Under its box, whole, and clear of every other control of its frame.
    const QRect shown = label->geometry();
    QCOMPARE(shown.left(), date->geometry().left());
    QVERIFY(shown.top() >= date->geometry().bottom());
    // The label must be at least as wide as its size hint, so its text is never cut off.
    QVERIFY(shown.width() >= label->sizeHint().width());
    QVERIFY(label->parentWidget()->rect().contains(shown));
    for (QWidget* other : label->parentWidget()->findChildren<QWidget*>())
        if (other != label && other->isVisible())
            QVERIFY2(!other->geometry().intersects(shown), qPrintable(other->objectName()));
    // In the edit layout the original date shows its order too.
    if (edit) {
        // Only the edit layout has lblOrgDateOrder. It must show the same order as the current
        // date box.
        auto* original = d.findChild<QLabel*>(QStringLiteral("lblOrgDateOrder"));
        QVERIFY(original && original->isVisible());
        QCOMPARE(original->text(), order);
    }
    d.close();
}

void tst_frmEditItem::altCFromABoxIsCancel_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("Edit Record") << true;
    QTest::newRow("Add Record") << false;
}

// Cancel has its Alt letter, which no other control of the window has: Alt+C
// typed in a box closes the window unchanged, and the box gets no "c".
void tst_frmEditItem::altCFromABoxIsCancel()
{
    QFETCH(bool, edit);
    ScriptedPrompts prompts;
    frmEditItem dialog;
    dialog.setOriginal(original());
    dialog.setEditFlag(edit);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Gathers the window's Alt shortcuts as texts such as "Alt+C". The size comparison below fails
    // if any letter appears twice.
    const QStringList letters = AltLetters::of(&dialog);
    QVERIFY2(letters.contains(QStringLiteral("Alt+C")), qPrintable(letters.join(',')));
    QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
    QLineEdit* drug = box(dialog, "txtCurWell");
    drug->setFocus();
    // setFocus takes effect through the event loop, so the test waits until the drug box really
    // has focus before typing.
    QTRY_VERIFY(drug->hasFocus());
    const QString before = drug->text();
    QTest::keyClick(drug, Qt::Key_C, Qt::AltModifier);
    // The window may close through a queued event, so the test retries until it is hidden.
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(drug->text(), before);
    QVERIFY(prompts.shown.isEmpty());
    // With nothing changed, Cancel closes without the save question and leaves nothing to save.
    QVERIFY(!dialog.SaveNeeded());
}

// Creates the QApplication and runs every private slot in order. Because the test class is
// declared in this file, the moc output must be included below it.
QTEST_MAIN(tst_frmEditItem)
#include "tst_frmEditItem.moc"
