// tst_frmStatOps: the statistical options dialog through its named controls.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/forms/frmStatOps.h"
#include "app/ProgramState.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class tst_frmStatOps : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test, ahead of the per-row init and cleanup.
    void initTestCase() { TestEnvironment::init(); }
    // Qt Test calls init before each data row and cleanup after it, so every row starts with a new
    // study and an empty prompt script.
    void init();
    void cleanup();

    // Each _data slot supplies the rows for the test slot of the same name, and QFETCH reads the
    // columns back by name.
    void showsStoredOptionsClamped_data();
    void showsStoredOptionsClamped();
    void theMinimumShowsAsTheDesktopWritesIt_data();
    void theMinimumShowsAsTheDesktopWritesIt();
    void checksTheMinimumOnLeaving_data();
    void checksTheMinimumOnLeaving();
    void checksOnlyWhenAnotherControlTakesTheFocus_data();
    void checksOnlyWhenAnotherControlTakesTheFocus();
    void okStoresTheShownOptions_data();
    void okStoresTheShownOptions();
    void okAndEnterTakeOrRefuseTheMinimum_data();
    void okAndEnterTakeOrRefuseTheMinimum();

private:
    // Looks a control up by object name, so the tests depend on the dialog's control names rather
    // than its layout. findChild returns null when no child has that name.
    template <typename W> W* Child(QDialog& d, const char* name) const
    {
        return d.findChild<W*>(QLatin1String(name));
    }
    // Reads the saved options back in the order sort, minimum, trend, confidence. The data tables
    // write their expected lists in that same order.
    QList<int> Stored() const
    {
        qint16 order = 0, trend = 0, confidence = 0;
        qint32 minimum = 0;
        study->db()->GetStatisticalOptions(order, minimum, trend, confidence);
        return {order, minimum, trend, confidence};
    }
    // The box's text after it got the focus, was typed into and left.
    static void TypeAndLeave(QLineEdit* box, const QString& text)
    {
        // Sends focus events straight to the box rather than moving real focus, so the dialog
        // never has to be shown. The events carry Qt's default reason, OtherFocusReason, and
        // sendEvent delivers them synchronously, so any check on leaving has finished by the time
        // this returns.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(box, &in);
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
    }

    // Owned per row: made in init and released in cleanup.
    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
};

void tst_frmStatOps::init()
{
    study = std::make_unique<StudyFixture>();
    // Points the program-wide user data folder at the fixture's folder, so nothing a row does
    // reaches a real user folder.
    ProgramState::Current().userDataFolder = study->folder();
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_frmStatOps::cleanup()
{
    // Some rows set a default locale, and without this reset later rows would inherit its number
    // format.
    QLocale::setDefault(QLocale::c());
    prompts.reset();
    study.reset();
    // Every dialog lives on the stack of its test, so any top-level widget still present here
    // outlived the row that made it.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmStatOps::showsStoredOptionsClamped_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("trend");
    QTest::addColumn<bool>("ninetyFive");

    // An empty list means nothing is saved. The out-of-range row shows that 5 and 7 become the
    // last entries, 50 becomes 100 and 90 gives 99%. The below-zero row shows that -1 and -4
    // become the first entries, while 250 and 95 are kept.
    QTest::newRow("never saved") << QList<int>() << "Order by Adverse Events"
                                 << "100"
                                 << "Sen's Test" << false;
    QTest::newRow("out of range") << QList<int> {5, 50, 7, 90} << "Order by Drugs"
                                  << "100"
                                  << "Mann-Kendall" << false;
    QTest::newRow("below zero") << QList<int> {-1, 250, -4, 95} << "Order by Adverse Events"
                                << "250"
                                << "Sen's Test" << true;
}

void tst_frmStatOps::showsStoredOptionsClamped()
{
    QFETCH(QList<int>, stored);
    QFETCH(QString, sort);
    QFETCH(QString, minimum);
    QFETCH(QString, trend);
    QFETCH(bool, ninetyFive);

    // Saving is skipped for an empty list, so that row checks the dialog against a store with no
    // options written.
    if (!stored.isEmpty())
        study->db()->SaveStatisticalOptions(
            qint16(stored[0]), stored[1], qint16(stored[2]), qint16(stored[3]));
    frmStatOps dialog(study->db());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Statistical Options"));
    QCOMPARE(Child<QComboBox>(dialog, "cboSort")->currentText(), sort);
    QCOMPARE(Child<QLineEdit>(dialog, "txtBackMin")->text(), minimum);
    QCOMPARE(Child<QComboBox>(dialog, "cboTrend")->currentText(), trend);
    // optConf_0 is the 95% choice and optConf_1 the 99% one, and exactly one of them is checked.
    QCOMPARE(Child<QRadioButton>(dialog, "optConf_0")->isChecked(), ninetyFive);
    QCOMPARE(Child<QRadioButton>(dialog, "optConf_1")->isChecked(), !ninetyFive);
    // Enter is OK; no other button takes it.
    QVERIFY(Child<QPushButton>(dialog, "cmdOK")->isDefault());
    for (const char* name : {"cmdCancel", "cmdDefaults", "cmdHelp"})
        QVERIFY(!Child<QPushButton>(dialog, name)->isDefault());
}

void tst_frmStatOps::theMinimumShowsAsTheDesktopWritesIt_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("English") << "en_US" << 1500 << "1,500";
    QTest::newRow("German") << "de_DE" << 1500 << "1.500";
    // French groups thousands with U+202F, the narrow no-break space, so 1500 shows as "1 500"
    // with that character between.
    QTest::newRow("French") << "fr_FR" << 1500 << QStringLiteral("1\u202F500");
    // The largest 32-bit value is shown grouped, and OK must still read it back exactly.
    QTest::newRow("German, large") << "de_DE" << 2147483647 << "2.147.483.647";
}

// The stored minimum is shown grouped as the desktop groups numbers, and OK
// reads it back as it was.
void tst_frmStatOps::theMinimumShowsAsTheDesktopWritesIt()
{
    QFETCH(QString, locale);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    // Set before the dialog is built, so the box's first text is formatted in this locale.
    QLocale::setDefault(QLocale(locale));
    study->db()->SaveStatisticalOptions(0, stored, 0, 99);
    frmStatOps dialog(study->db());
    QCOMPARE(Child<QLineEdit>(dialog, "txtBackMin")->text(), shown);
    QTest::mouseClick(Child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
    // OK reads the grouped text back without raising any prompt.
    QVERIFY(prompts->shown.isEmpty());
    QCOMPARE(Stored(), (QList<int> {0, stored, 0, 99}));
}

void tst_frmStatOps::checksTheMinimumOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refusal"); // the message's title; "" none

    // The box held "150" when it got the focus. What it takes stays as typed; what it does
    // not take is refused with a message, never rounded or cut to a limit.
    QTest::newRow("250") << "250"
                         << "250"
                         << "";
    // 40000 does not fit in 16 bits, yet it is kept, because the minimum is read back as a qint32.
    QTest::newRow("beyond 16 bits") << "40000"
                                    << "40000"
                                    << "";
    QTest::newRow("the largest") << "2147483647"
                                 << "2147483647"
                                 << "";
    // 2147483648 is one past the largest qint32.
    QTest::newRow("beyond the largest") << "2147483648"
                                        << "150"
                                        << "Invalid Value";
    // Only a whole number below 100 gets "Value Too Small". Fractions and words get "Invalid
    // Value".
    QTest::newRow("below 100") << "98"
                               << "150"
                               << "Value Too Small";
    QTest::newRow("a part of a patient") << "150.4"
                                         << "150"
                                         << "Invalid Value";
    QTest::newRow("99.5 is not rounded up to 100") << "99.5"
                                                   << "150"
                                                   << "Invalid Value";
    QTest::newRow("text") << "many"
                          << "150"
                          << "Invalid Value";
}

void tst_frmStatOps::checksTheMinimumOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);

    study->db()->SaveStatisticalOptions(0, 150, 0, 99);
    frmStatOps dialog(study->db());
    auto* box = Child<QLineEdit>(dialog, "txtBackMin");
    TypeAndLeave(box, typed);
    QCOMPARE(box->text(), shown);
    if (refusal.isEmpty()) {
        QVERIFY(prompts->shown.isEmpty());
        return;
    }
    // Exactly one prompt is shown per refusal, and the box goes back to 150.
    QCOMPARE(prompts->titles(), QStringList {refusal});
    QCOMPARE(prompts->shown[0].icon, Prompt::Icon::Information);
    // The "Value Too Small" text is compared in full. For the other refusals the test only checks
    // that the typed text is quoted.
    if (refusal == QLatin1String("Value Too Small"))
        QCOMPARE(prompts->shown[0].text,
            QStringLiteral("Patients at Risk (Minimum) does not take \"%1\". The minimum value "
                           "that Patients at Risk can be set to is 100.\r\n\r\nThe previous "
                           "value will be restored.")
                .arg(typed));
    else
        QVERIFY(prompts->shown[0].text.contains(QLatin1Char('"') + typed + QLatin1Char('"')));
}

void tst_frmStatOps::checksOnlyWhenAnotherControlTakesTheFocus_data()
{
    // The reason is passed as an int because the column type is int, and it is cast back to
    // Qt::FocusReason when the event is built.
    QTest::addColumn<int>("reason"); // why the box loses the focus, then gets it back
    QTest::addColumn<bool>("checked");
    // Tab, Shift+Tab and a click move the focus on to another control, so the check runs. Popups,
    // window switches and the menu bar only pause editing, so it does not.
    QTest::newRow("Tab to the next control") << int(Qt::TabFocusReason) << true;
    QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("a click on another control") << int(Qt::MouseFocusReason) << true;
    QTest::newRow("a right-click menu on the box") << int(Qt::PopupFocusReason) << false;
    QTest::newRow("another window activated") << int(Qt::ActiveWindowFocusReason) << false;
    QTest::newRow("the menu bar") << int(Qt::MenuBarFocusReason) << false;
}

void tst_frmStatOps::checksOnlyWhenAnotherControlTakesTheFocus()
{
    QFETCH(int, reason);
    QFETCH(bool, checked);

    study->db()->SaveStatisticalOptions(0, 150, 0, 99);
    frmStatOps dialog(study->db());
    auto* box = Child<QLineEdit>(dialog, "txtBackMin");
    // The box holds 150 when it gains the focus, and that is the value it falls back to.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    box->setText(QStringLiteral("50"));
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(box, &out);
    // In a checked row, 50 is below 100, so it is refused and 150 comes back with one prompt. In
    // the other rows the 50 stays and no prompt is shown.
    QCOMPARE(box->text(), checked ? QStringLiteral("150") : QStringLiteral("50"));
    QCOMPARE(prompts->titles().size(), checked ? 1 : 0);
    if (checked)
        return;
    // Back in the box for the same reason, then on to the next control: the value is
    // checked against the text the box had before the interruption.
    QFocusEvent back(QEvent::FocusIn, Qt::FocusReason(reason));
    // Getting the focus back must not make the 50 now in the box the value to fall back to. The
    // final refusal restores 150.
    QApplication::sendEvent(box, &back);
    QFocusEvent next(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &next);
    QCOMPARE(prompts->titles(), QStringList {"Value Too Small"});
    QCOMPARE(box->text(), QStringLiteral("150"));
}

void tst_frmStatOps::okStoresTheShownOptions_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<int>>("expected");

    // Saved out of range as {5, 50, 7, 90}, the options come back as {1, 100, 1, 99}, the same
    // clamping the dialog showed on opening.
    QTest::newRow("stored out of range: saved clamped")
        << QList<int> {5, 50, 7, 90} << QStringList {"cmdOK"} << QList<int> {1, 100, 1, 99};
    QTest::newRow("changed choices")
        << QList<int> {0, 100, 0, 99} << QStringList {"sort 1", "trend 1", "95", "min 250", "cmdOK"}
        << QList<int> {1, 250, 1, 95};
    // "type" sets the text with no focus events. OK still checks it, so 12 is refused and the
    // earlier 300 stays saved.
    QTest::newRow("a minimum typed but not left is still checked: refused, nothing saved")
        << QList<int> {0, 300, 0, 99} << QStringList {"type 12", "cmdOK"}
        << QList<int> {0, 300, 0, 99};
    QTest::newRow("a minimum beyond 16 bits is saved as typed") << QList<int> {
        0, 300, 0, 99} << QStringList {"type 130000", "cmdOK"} << QList<int> {0, 130000, 0, 99};
    // Defaults are sort 0, minimum 100, trend 0 and 99%. They reach the store only through OK.
    QTest::newRow("Defaults then OK")
        << QList<int> {1, 400, 1, 95} << QStringList {"cmdDefaults", "cmdOK"}
        << QList<int> {0, 100, 0, 99};
    QTest::newRow("Defaults then Cancel changes nothing") << QList<int> {1, 400, 1,
        95} << QStringList {"cmdDefaults", "cmdCancel"} << QList<int> {1, 400, 1, 95};
}

void tst_frmStatOps::okStoresTheShownOptions()
{
    QFETCH(QList<int>, stored);
    QFETCH(QStringList, actions);
    QFETCH(QList<int>, expected);

    study->db()->SaveStatisticalOptions(
        qint16(stored[0]), stored[1], qint16(stored[2]), qint16(stored[3]));
    frmStatOps dialog(study->db());
    // Each action names a step. "cmd…" clicks that button, "sort n" and "trend n" pick a combo
    // index, "95" checks 95%, "min t" types and leaves the box, and "type t" only sets its text.
    for (const QString& action : actions) {
        if (action.startsWith(QLatin1String("cmd")))
            QTest::mouseClick(
                Child<QPushButton>(dialog, action.toLatin1().constData()), Qt::LeftButton);
        else if (action.startsWith(QLatin1String("sort ")))
            Child<QComboBox>(dialog, "cboSort")->setCurrentIndex(action.mid(5).toInt());
        else if (action.startsWith(QLatin1String("trend ")))
            Child<QComboBox>(dialog, "cboTrend")->setCurrentIndex(action.mid(6).toInt());
        else if (action == QLatin1String("95"))
            Child<QRadioButton>(dialog, "optConf_0")->setChecked(true);
        else if (action.startsWith(QLatin1String("min ")))
            TypeAndLeave(Child<QLineEdit>(dialog, "txtBackMin"), action.mid(4));
        else if (action.startsWith(QLatin1String("type ")))
            Child<QLineEdit>(dialog, "txtBackMin")->setText(action.mid(5));
    }
    QCOMPARE(Stored(), expected);
    // After saving, refusing or cancelling, no database transaction may be left open.
    QCOMPARE(study->db()->TransactionDepth(), 0);
}

// OK and Enter alike keep the minimum as typed in the desktop's own way of writing
// numbers, or refuse it saying what was found, and the dialog then stays with the
// earlier value and nothing saved.
void tst_frmStatOps::okAndEnterTakeOrRefuseTheMinimum_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("stored");

    // The narrow no-break space that fr_FR uses to group thousands.
    const QString thin = QString(QChar(0x202F));
    // In the C locale a comma groups thousands, so "40,000" reads as 40000.
    QTest::newRow("C, 40,000, OK") << "C"
                                   << "40,000" << false << 40000;
    QTest::newRow("C, 300.5, Enter: refused") << "C"
                                              << "300.5" << true << 300;
    // Where "." groups thousands, "300.5" is still refused and not read as 3005.
    QTest::newRow("de_DE, 300.5, OK: refused") << "de_DE"
                                               << "300.5" << false << 300;
    QTest::newRow("de_DE, 300.5, Enter: refused") << "de_DE"
                                                  << "300.5" << true << 300;
    QTest::newRow("de_DE, 40.000, Enter") << "de_DE"
                                          << "40.000" << true << 40000;
    QTest::newRow("fr_FR, 300.5, OK: refused") << "fr_FR"
                                               << "300.5" << false << 300;
    QTest::newRow("fr_FR, 130 000, Enter")
        << "fr_FR" << QStringLiteral("130") + thin + QStringLiteral("000") << true << 130000;
}

void tst_frmStatOps::okAndEnterTakeOrRefuseTheMinimum()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(int, stored);

    QLocale::setDefault(QLocale(locale));
    study->db()->SaveStatisticalOptions(0, 300, 0, 99);
    frmStatOps dialog(study->db());
    // Shown and exposed so that setFocus and the Return key go through a real window, where Return
    // in the box reaches the default OK button.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* box = Child<QLineEdit>(dialog, "txtBackMin");
    box->setFocus();
    box->setText(typed);
    if (enter)
        QTest::keyClick(box, Qt::Key_Return);
    else
        QTest::mouseClick(Child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(Stored(), (QList<int> {0, stored, 0, 99}));
    // A refusal leaves the starting 300 saved. This works because no accepted row types 300.
    const bool refused = stored == 300;
    // An accepted minimum hides the dialog. A refused one keeps it open.
    QCOMPARE(dialog.isVisible(), refused);
    if (!refused) {
        QVERIFY(prompts->shown.isEmpty());
        return;
    }
    QCOMPARE(prompts->titles(), QStringList {"Invalid Value"});
    const QLocale shown(locale);
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("Patients at Risk (Minimum) does not take \"%1\".\r\n\r\nIt takes a whole "
                       "number from 100 to %2, written as this desktop writes numbers (for "
                       "example 1500 or %3).\r\n\r\nThe previous value will be restored.")
            .arg(typed, shown.toString(2147483647), shown.toString(1500)));
    // 300 needs no group separator, so the restored text is the same in every locale.
    QCOMPARE(box->text(), QStringLiteral("300"));
}

// QTEST_MAIN creates the QApplication and runs every slot. The moc include is needed because this
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_frmStatOps)
#include "tst_frmStatOps.moc"
