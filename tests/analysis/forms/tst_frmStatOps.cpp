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
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class tst_frmStatOps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void showsStoredOptionsClamped_data();
    void showsStoredOptionsClamped();
    void checksTheMinimumOnLeaving_data();
    void checksTheMinimumOnLeaving();
    void checksOnlyWhenAnotherControlTakesTheFocus_data();
    void checksOnlyWhenAnotherControlTakesTheFocus();
    void okStoresTheShownOptions_data();
    void okStoresTheShownOptions();

private:
    template <typename W> W* Child(QDialog& d, const char* name) const
    {
        return d.findChild<W*>(QLatin1String(name));
    }
    QList<int> Stored() const
    {
        qint16 order = 0, minimum = 0, trend = 0, confidence = 0;
        study->db()->GetStatisticalOptions(order, minimum, trend, confidence);
        return {order, minimum, trend, confidence};
    }
    // The box's text after it got the focus, was typed into and left.
    static void TypeAndLeave(QLineEdit* box, const QString& text)
    {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(box, &in);
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
    }

    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
};

void tst_frmStatOps::init()
{
    study = std::make_unique<StudyFixture>();
    ProgramState::Current().userDataFolder = study->folder();
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_frmStatOps::cleanup()
{
    prompts.reset();
    study.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmStatOps::showsStoredOptionsClamped_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("trend");
    QTest::addColumn<bool>("ninetyFive");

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

    if (!stored.isEmpty())
        study->db()->SaveStatisticalOptions(
            qint16(stored[0]), qint16(stored[1]), qint16(stored[2]), qint16(stored[3]));
    frmStatOps dialog(study->db());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Statistical Options"));
    QCOMPARE(Child<QComboBox>(dialog, "cboSort")->currentText(), sort);
    QCOMPARE(Child<QLineEdit>(dialog, "txtBackMin")->text(), minimum);
    QCOMPARE(Child<QComboBox>(dialog, "cboTrend")->currentText(), trend);
    QCOMPARE(Child<QRadioButton>(dialog, "optConf_0")->isChecked(), ninetyFive);
    QCOMPARE(Child<QRadioButton>(dialog, "optConf_1")->isChecked(), !ninetyFive);
    for (const char* name : {"cmdOK", "cmdCancel", "cmdDefaults", "cmdHelp"})
        QVERIFY(!Child<QPushButton>(dialog, name)->isDefault());
}

void tst_frmStatOps::checksTheMinimumOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("tooSmall");

    // The box held "150" when it got the focus.
    QTest::newRow("99.5 rounds to 100") << "99.5"
                                        << "100" << false;
    QTest::newRow("98.5 rounds to 98: refused") << "98.5"
                                                << "150" << true;
    QTest::newRow("100.5 rounds to the even 100") << "100.5"
                                                  << "100" << false;
    QTest::newRow("101.5 rounds to the even 102") << "101.5"
                                                  << "102" << false;
    QTest::newRow("150.4") << "150.4"
                           << "150" << false;
    QTest::newRow("text: restored without a message") << "many"
                                                      << "150" << false;
    QTest::newRow("beyond the option's range") << "40000"
                                               << "32767" << false;
}

void tst_frmStatOps::checksTheMinimumOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, tooSmall);

    study->db()->SaveStatisticalOptions(0, 150, 0, 99);
    frmStatOps dialog(study->db());
    auto* box = Child<QLineEdit>(dialog, "txtBackMin");
    TypeAndLeave(box, typed);
    QCOMPARE(box->text(), shown);
    if (tooSmall) {
        QCOMPARE(prompts->titles(), QStringList {"Value Too Small"});
        QCOMPARE(prompts->shown[0].text,
            QStringLiteral("The minimum value that Patients at Risk can be set to is "
                           "100.\r\n\r\nThe previous value will be restored."));
        QCOMPARE(prompts->shown[0].icon, Prompt::Icon::Information);
    } else {
        QVERIFY(prompts->shown.isEmpty());
    }
}

void tst_frmStatOps::checksOnlyWhenAnotherControlTakesTheFocus_data()
{
    QTest::addColumn<int>("reason"); // why the box loses the focus, then gets it back
    QTest::addColumn<bool>("checked");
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
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    box->setText(QStringLiteral("50"));
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(box, &out);
    QCOMPARE(box->text(), checked ? QStringLiteral("150") : QStringLiteral("50"));
    QCOMPARE(prompts->titles().size(), checked ? 1 : 0);
    if (checked)
        return;
    // Back in the box for the same reason, then on to the next control: the value is
    // checked against the text the box had before the interruption.
    QFocusEvent back(QEvent::FocusIn, Qt::FocusReason(reason));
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

    QTest::newRow("stored out of range: saved clamped")
        << QList<int> {5, 50, 7, 90} << QStringList {"cmdOK"} << QList<int> {1, 100, 1, 99};
    QTest::newRow("changed choices")
        << QList<int> {0, 100, 0, 99} << QStringList {"sort 1", "trend 1", "95", "min 250", "cmdOK"}
        << QList<int> {1, 250, 1, 95};
    QTest::newRow("a minimum typed but not left is still checked") << QList<int> {
        0, 300, 0, 99} << QStringList {"type 12", "cmdOK"} << QList<int> {0, 100, 0, 99};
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
        qint16(stored[0]), qint16(stored[1]), qint16(stored[2]), qint16(stored[3]));
    frmStatOps dialog(study->db());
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
    QCOMPARE(study->db()->TransactionDepth(), 0);
}

QTEST_MAIN(tst_frmStatOps)
#include "tst_frmStatOps.moc"
