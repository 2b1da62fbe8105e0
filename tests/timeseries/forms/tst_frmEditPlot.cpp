// Tests of the Plot Options dialog: pages by mode value, the mode rules, the
// unit list, reading the controls (time range exchange, tick counts, range
// checks), Apply, OK and the questions on closing, and the stored defaults.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "platform/ScriptedPrompts.h"
#include "timeseries/forms/frmEditPlot.h"
#include "timeseries/model/PlotSettingsCompare.h"
#include "timeseries/model/TimeSeriesBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <memory>
#include <stdexcept>

// Each test builds its own dialog with open(); init and cleanup give each test fresh scripted
// prompts, a zero refresh count and the C locale, so no prompt, answer or separator carries over
// from another test.
class tst_frmEditPlot : public QObject {
    Q_OBJECT
private:
    // Recreated in init and released in cleanup, so shown and the queued answers hold only what
    // the current test did.
    std::unique_ptr<ScriptedPrompts> prompts;
    // Counts calls of the CallingForm installed by open(); tests compare it to tell whether Apply,
    // OK or a save on closing reached the window.
    int refreshes = 0;
    // Only the lambda installed by open() writes it, so tests that set their own CallingForm leave
    // it as it was.
    PlotInfo applied; // what the window took at its last refresh

    // Baseline settings for most tests: both value axes shown in "mg/l", a left axis from zero to
    // Fit Data, and a manual time range from January 2001 to December 2003 with 10 time ticks.
    // Tests compare against a fresh call, as in PlotSettingsEqual(applied, opening()), to check
    // that the window got the opening settings back.
    PlotInfo opening()
    {
        PlotInfo info;
        info.LeftAxis.ShowAxis = true;
        info.LeftAxis.Units = QStringLiteral("mg/l");
        info.RightAxis.ShowAxis = true;
        info.RightAxis.Units = QStringLiteral("mg/l");
        info.LeftAxis.Min = LimitZero;
        info.LeftAxis.Max = LimitFitData;
        // Kept although Max is Fit Data; tests that switch Max to LimitManual expect txtMax_0 to
        // show this value as "100".
        info.LeftAxis.ManualMaxVal = 100;
        // Manual time entry makes the year and month boxes the ones readingTheControls and the
        // range checks type into.
        info.TimeAxis.TimeEntry = LimitManual;
        info.TimeAxis.TimeYearStart = 2001;
        info.TimeAxis.TimeMonthStart = 1;
        info.TimeAxis.TimeYearEnd = 2003;
        info.TimeAxis.TimeMonthEnd = 12;
        info.TimeAxis.TimeTicks = TicksManual;
        info.TimeAxis.ManualTimeTicksVal = 10;
        return info;
    }
    // With withWindow false no CallingForm is set, so the test can install a window that refuses
    // or throws. Otherwise the lambda counts each call, keeps the settings in applied and always
    // accepts them.
    std::unique_ptr<frmEditPlot> open(const PlotInfo& info, bool withWindow = true)
    {
        auto dialog = std::make_unique<frmEditPlot>(info);
        if (withWindow)
            dialog->CallingForm = [this](const PlotInfo& settings) {
                ++refreshes;
                applied = settings;
                return true;
            };
        return dialog;
    }
    // Looks the control up by object name. The suffix picks the axis: txtMax_0 feeds
    // LeftAxis.ManualMaxVal and txtMin_1 feeds RightAxis.ManualMinVal.
    template <class T> T* child(frmEditPlot& dialog, const char* name)
    {
        return dialog.findChild<T*>(QLatin1String(name));
    }
    // Sets the text without keystrokes or focus, so the box never loses focus and no check on
    // leaving it runs; tests that need that check type with QTest::keyClick instead.
    void type(frmEditPlot& dialog, const char* box, const QString& text)
    {
        child<QLineEdit>(dialog, box)->setText(text);
    }

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init()
    {
        prompts = std::make_unique<ScriptedPrompts>();
        refreshes = 0;
        // Locale tests set de_DE or fr_FR as the default; resetting it here keeps "." as the
        // separator for every later test.
        QLocale::setDefault(QLocale::c());
    }
    void cleanup() { prompts.reset(); }

    // Each row gives the value handed to Activate, which of the three tabs must be enabled, which
    // one is current and the help topic number expected.
    void pagesByModeValue_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("help");
        QTest::newRow("menu") << 263 << QList<bool> {true, true, true} << 0 << 44110;
        QTest::newRow("below a scatter plot")
            << 5 + 256 * 3 << QList<bool> {true, false, true} << 2 << 44130;
        QTest::newRow("time axis") << 3 + 256 * 2 << QList<bool> {true, true, false} << 1 << 44120;
    }
    // The loop checks exactly three pages, matching the three flags in each row's enabled list.
    void pagesByModeValue()
    {
        QFETCH(int, tag);
        QFETCH(QList<bool>, enabled);
        QFETCH(int, shown);
        QFETCH(int, help);
        auto dialog = open(opening());
        dialog->Activate(tag);
        auto* tabs = child<QTabWidget>(*dialog, "cmdTab");
        for (int page = 0; page < 3; ++page)
            QCOMPARE(tabs->isTabEnabled(page), enabled[page]);
        QCOMPARE(tabs->currentIndex(), shown);
        QCOMPARE(HelpTopics::number(dialog->helpTopic()), help);
    }

    // A stored LimitFixed has no list item: opening the dialog tells "Unimplemented Feature" once
    // and shows Manual with its value box. A right maximum with no item leaves the combo at index
    // -1, and ReadSettings reads that as 0.
    void storedFixedBecomesManual()
    {
        PlotInfo info = opening();
        info.LeftAxis.Min = LimitFixed;
        info.RightAxis.Max = LimitZero; // no item for it
        auto dialog = open(info);
        // The message comes from building the dialog in open(), before any command is given.
        QCOMPARE(prompts->shown.size(), 1);
        QCOMPARE(prompts->shown[0].title, QStringLiteral("Unimplemented Feature"));
        QCOMPARE(child<QComboBox>(*dialog, "cboMin_0")->currentText(), QStringLiteral("Manual"));
        QVERIFY(!child<QLineEdit>(*dialog, "txtMin_0")->isHidden());
        QCOMPARE(child<QComboBox>(*dialog, "cboMax_1")->currentIndex(), -1);
        // read starts as a copy of info, so fields the dialog does not set keep their opening
        // values.
        PlotInfo read = info;
        dialog->ReadSettings(read);
        QCOMPARE(read.RightAxis.Max, qint32(0));
        QCOMPARE(read.LeftAxis.Min, qint32(LimitManual));
        // Fit Data hides the value box.
        child<QComboBox>(*dialog, "cboMin_0")->setCurrentIndex(2);
        QVERIFY(child<QLineEdit>(*dialog, "txtMin_0")->isHidden());
    }

    // No study lists units: both shown axes' units, then "meq/l", duplicates kept.
    void unitListFromTheAxes()
    {
        auto dialog = open(opening());
        auto* units = child<QComboBox>(*dialog, "cboUnits_2");
        QStringList items;
        for (int i = 0; i < units->count(); ++i)
            items << units->itemText(i);
        // "mg/l" appears twice because both shown axes use it, and "meq/l" follows; so index 2 is
        // meq/l in every test that picks it.
        QCOMPARE(items, (QStringList {"mg/l", "mg/l", "meq/l"}));
        // The left axis's "mg/l" matches the first item, so that item is selected.
        QCOMPARE(child<QComboBox>(*dialog, "cboUnits_0")->currentIndex(), 0);
    }

    // The start is typed as 2005/3 and the end as 2001/7, later than the start. Apply exchanges
    // the two, giving a start of 2001/7 and an end of 2005/3, and writes 2001 back into txtYear_0.
    // Index 1 on cboTicks_0 makes the left ticks manual.
    void readingTheControls()
    {
        auto dialog = open(opening());
        type(*dialog, "txtYear_0", "2005");
        type(*dialog, "txtMonth_0", "3");
        type(*dialog, "txtYear_1", "2001");
        type(*dialog, "txtMonth_1", "7");
        child<QComboBox>(*dialog, "cboTicks_0")->setCurrentIndex(1);
        type(*dialog, "txtTicks_0", "7.5");
        type(*dialog, "txtTimeTicks", "7.5");
        dialog->cmdApply_Click();
        const TimeAxis& t = dialog->settings().TimeAxis;
        QCOMPARE(t.TimeYearStart, qint16(2001));
        QCOMPARE(t.TimeMonthStart, qint16(7));
        QCOMPARE(t.TimeYearEnd, qint16(2005));
        QCOMPARE(t.TimeMonthEnd, qint16(3));
        QCOMPARE(child<QLineEdit>(*dialog, "txtYear_0")->text(), QStringLiteral("2001"));
        // A value axis keeps the fractional tick count as typed.
        QCOMPARE(dialog->settings().LeftAxis.ManualTicksVal, 7.5);
        // Time ticks are stored as whole numbers, with halves going to the even neighbour: 7.5
        // becomes 8, and below 6.5 becomes 6.
        QCOMPARE(t.ManualTimeTicksVal, 8.0);
        type(*dialog, "txtTimeTicks", "6.5");
        // A month out of range keeps the month it had.
        type(*dialog, "txtMonth_1", "13");
        dialog->cmdApply_Click();
        QCOMPARE(dialog->settings().TimeAxis.ManualTimeTicksVal, 6.0);
        QCOMPARE(dialog->settings().TimeAxis.TimeMonthEnd, qint16(3));
        // Both Applies reached the window, the second one too, although a month box held 13 set
        // with setText.
        QCOMPARE(refreshes, 2);
    }

    // An empty message means the box accepts the text and no prompt is shown.
    void boxChecks_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty maximum") << "txtMax_1"
                                       << ""
                                       << "A numeric value is required for the axis maximum.";
        QTest::newRow("minimum") << "txtMin_0"
                                 << "abc"
                                 << "A numeric value is required for the axis Minimum.";
        QTest::newRow("ticks") << "txtTicks_2"
                               << "x"
                               << "A numeric value is required for the axis tick count.";
        QTest::newRow("no ticks")
            << "txtTimeTicks"
            << "0"
            << "A tick count from 1 to 32767 is required for the axis tick count.";
        // 32767 is the largest qint16, so 32768 is the first count refused at the top.
        QTest::newRow("ticks past a 16-bit count")
            << "txtTicks_0"
            << "32768"
            << "A tick count from 1 to 32767 is required for the axis tick count.";
        QTest::newRow("most ticks") << "txtTicks_1"
                                    << "32767"
                                    << "";
        QTest::newRow("month 13") << "txtMonth_1"
                                  << "13"
                                  << "A value from 1 to 12 is required for the Month.";
        QTest::newRow("month text") << "txtMonth_0"
                                    << "May"
                                    << "A numeric value is required for the Month.";
        QTest::newRow("year 99") << "txtYear_0"
                                 << "99"
                                 << "A value from 1000 to 9999 is required for the Year.";
        QTest::newRow("good year") << "txtYear_1"
                                   << "2010"
                                   << "";
    }
    // CheckBox returns true exactly when no message is expected, and shows at most one prompt.
    void boxChecks()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto dialog = open(opening());
        auto* edit = dialog->findChild<QLineEdit*>(box);
        edit->setText(text);
        QCOMPARE(dialog->CheckBox(edit), message.isEmpty());
        QCOMPARE(prompts->shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(prompts->shown[0].text, message);
    }

    // Numbers are typed and shown back with the user's decimal separator; the
    // other separator is no number there.
    void numbersInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refused");
        QTest::newRow("C") << "C"
                           << "300.5"
                           << "300,5";
        QTest::newRow("German") << "de_DE"
                                << "300,5"
                                << "300.5";
        QTest::newRow("French") << "fr_FR"
                                << "300,5"
                                << "300.5";
    }
    void numbersInTheUsersLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, refused);
        // Set before open() so the dialog formats and parses numbers with this locale.
        QLocale::setDefault(QLocale(locale));
        PlotInfo info = opening();
        info.LeftAxis.Max = LimitManual;
        auto dialog = open(info);
        auto* box = child<QLineEdit>(*dialog, "txtMax_0");
        // ManualMaxVal 100 from opening(), shown with no decimals.
        QCOMPARE(box->text(), QStringLiteral("100"));
        box->setText(refused);
        QVERIFY(!dialog->CheckBox(box));
        QCOMPARE(prompts->shown.size(), 1);
        box->setText(typed);
        QVERIFY(dialog->CheckBox(box));
        dialog->cmdApply_Click();
        QCOMPARE(dialog->settings().LeftAxis.ManualMaxVal, 300.5);
        // A second dialog opened on the applied settings shows the value in the same locale's
        // form, such as "300,5" under de_DE.
        auto again = open(dialog->settings());
        QCOMPARE(child<QLineEdit>(*again, "txtMax_0")->text(), typed);
    }

    // A typed tick count stands for the whole number it rounds to (halves to
    // even), at both ends of "1 to 32767" alike: typed and left with Tab, a
    // count inside passes and OK applies it (a value axis keeps the fraction,
    // the time axis the whole number); one outside is refused with the message.
    void tickCountsRoundAtBothEnds_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored"); // 0: refused
        // Worked rows: 0.6 rounds to 1 and passes, and a value axis stores 0.6; 0.5 rounds to the
        // even 0 and is refused; 32767.5 rounds to 32768 and is refused. On the time axis 0.6
        // stores 1 and 32767.4 stores 32767.
        QTest::newRow("0.6 on a value axis") << "txtTicks_0"
                                             << "0.6" << 0.6;
        QTest::newRow("0.5 on a value axis: 0") << "txtTicks_0"
                                                << "0.5" << 0.0;
        QTest::newRow("32767.4 on a value axis") << "txtTicks_0"
                                                 << "32767.4" << 32767.4;
        QTest::newRow("32767.5 on a value axis: 32768") << "txtTicks_0"
                                                        << "32767.5" << 0.0;
        QTest::newRow("0.6 on the time axis") << "txtTimeTicks"
                                              << "0.6" << 1.0;
        QTest::newRow("32767.4 on the time axis") << "txtTimeTicks"
                                                  << "32767.4" << 32767.0;
        QTest::newRow("32767.5 on the time axis: 32768") << "txtTimeTicks"
                                                         << "32767.5" << 0.0;
    }
    void tickCountsRoundAtBothEnds()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(double, stored);
        PlotInfo info = opening();
        // Manual left ticks, so the value typed in txtTicks_0 is what OK applies.
        info.LeftAxis.Ticks = TicksManual;
        info.LeftAxis.ManualTicksVal = 10;
        auto dialog = open(info);
        // A shown and active window is needed because the test drives focus and real key events.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto* tabs = child<QTabWidget>(*dialog, "cmdTab");
        auto* edit = dialog->findChild<QLineEdit*>(box);
        // The time ticks box is on page 1 and the value-axis boxes on page 0; clicking the tab
        // first makes the box visible so it can take focus.
        const int page = box == QLatin1String("txtTimeTicks") ? 1 : 0;
        QTest::mouseClick(
            tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        QWindow* window = dialog->windowHandle();
        // Ctrl+A selects the old text so the typed keys replace it.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        QCOMPARE(edit->text(), text);
        // Tab leaves the box, and leaving it runs the tick count check.
        QTest::keyClick(window, Qt::Key_Tab);
        if (stored == 0) {
            QCOMPARE(prompts->shown.size(), 1);
            QCOMPARE(prompts->shown[0].text,
                QStringLiteral(
                    "A tick count from 1 to 32767 is required for the axis tick count."));
            // On refusal the focus returns to the box the user typed in.
            QTRY_VERIFY(edit->hasFocus());
            return;
        }
        QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join(',')));
        QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);
        QCOMPARE(refreshes, 1);
        // Page 1 means a time ticks row, so the whole number stored on the time axis is compared;
        // otherwise the left axis's fractional value is compared.
        QCOMPARE(page == 1 ? applied.TimeAxis.ManualTimeTicksVal : applied.LeftAxis.ManualTicksVal,
            stored);
    }

    // Apply checks the box the user typed in, clicked or by Alt+A alike: a
    // refused text is told once, the keys go back to the box and the plot is
    // not redrawn; a good one is applied.
    void applyChecksTheBoxTypedIn_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // "": applied
        QTest::addColumn<bool>("byKey");      // Alt+A, else a click on Apply
        // Every case runs twice: once with a mouse click on Apply and once with Alt+A.
        for (const bool byKey : {false, true}) {
            const char* how = byKey ? "Alt+A" : "click";
            // Under de_DE "7.5" is no number, while "7,5" below is read as 7.5.
            QTest::addRow("point on a German desktop, %s", how)
                << "de_DE"
                << "txtMax_0"
                << "7.5"
                << "A numeric value is required for the axis maximum." << byKey;
            QTest::addRow("no number, %s", how)
                << "C"
                << "txtMax_0"
                << "abc"
                << "A numeric value is required for the axis maximum." << byKey;
            QTest::addRow("year of five digits, %s", how)
                << "C"
                << "txtYear_1"
                << "99999"
                << "A value from 1000 to 9999 is required for the Year." << byKey;
            QTest::addRow("comma on a German desktop, %s", how) << "de_DE"
                                                                << "txtMax_0"
                                                                << "7,5"
                                                                << "" << byKey;
        }
    }
    void applyChecksTheBoxTypedIn()
    {
        QFETCH(QString, locale);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, byKey);
        QLocale::setDefault(QLocale(locale));
        PlotInfo info = opening();
        info.LeftAxis.Max = LimitManual;
        auto dialog = open(info);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto* tabs = child<QTabWidget>(*dialog, "cmdTab");
        auto* edit = dialog->findChild<QLineEdit*>(box);
        // Year boxes sit on the time page (1); the maximum box is on page 0.
        const int page = box.startsWith(QLatin1String("txtYear")) ? 1 : 0;
        QTest::mouseClick(
            tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        QWindow* window = dialog->windowHandle();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        QCOMPARE(edit->text(), text);
        auto* apply = child<QPushButton>(*dialog, "cmdApply");
        if (byKey) {
            // The spy confirms that Alt+A fired the button's clicked signal; QTRY_COMPARE waits
            // for it to arrive.
            QSignalSpy clicked(apply, &QPushButton::clicked);
            QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
            QTRY_COMPARE(clicked.size(), 1);
        } else {
            QTest::mouseClick(apply, Qt::LeftButton);
        }
        // Accepted path: no prompt is shown and the window is refreshed once with 7.5.
        if (message.isEmpty()) {
            QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join(',')));
            QCOMPARE(refreshes, 1);
            QCOMPARE(applied.LeftAxis.ManualMaxVal, 7.5);
            return;
        }
        QCOMPARE(prompts->shown.size(), 1);
        QCOMPARE(prompts->shown[0].text, message);
        // Refused path: the window gets nothing, the focus goes back to the box and the typed text
        // stays.
        QCOMPARE(refreshes, 0);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), text);
    }

    // Escape with a change made, and Yes to saving it: a value a box refuses
    // is told as Apply tells it, on its page with the keys in the box, and
    // the dialog stays; the plot is not drawn again with the old value.
    void savingOnCloseChecksEveryBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("the maximum typed in, the keys in its box")
            << "txtMax_0"
            << "abc" << 0 << "A numeric value is required for the axis maximum.";
        // The year box is on page 1 while page 0 is shown; the dialog must switch to page 1 to
        // point at it.
        QTest::newRow("a year on the page not shown")
            << "txtYear_1"
            << "99999" << 1 << "A value from 1000 to 9999 is required for the Year.";
    }
    void savingOnCloseChecksEveryBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(int, page);
        QFETCH(QString, message);
        PlotInfo info = opening();
        info.LeftAxis.Max = LimitManual;
        auto dialog = open(info);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // Picking meq/l makes closing count as a change, so Escape asks whether to save.
        child<QComboBox>(*dialog, "cboUnits_0")->setCurrentIndex(2); // a change to save
        auto* edit = dialog->findChild<QLineEdit*>(box);
        QWindow* window = dialog->windowHandle();
        // A page-0 box is typed into with focus; the page-1 box is not shown, so setText puts its
        // text in place.
        if (page == 0) {
            QTest::mouseClick(edit, Qt::LeftButton);
            QTRY_VERIFY(edit->hasFocus());
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : text)
                QTest::keyClick(window, c.toLatin1());
        } else {
            edit->setText(text);
        }
        QCOMPARE(edit->text(), text);
        // Queued before Escape, so the save question is answered Yes.
        prompts->answer(Prompt::Yes);
        QTest::keyClick(window, Qt::Key_Escape);
        // Two prompts: first the save question, then the refusing box's own message.
        QCOMPARE(prompts->shown.size(), 2);
        QCOMPARE(prompts->shown[0].text,
            QStringLiteral("The plot settings have changed.  Do you want to save your changes?"));
        QCOMPARE(prompts->shown[1].text, message);
        QCOMPARE(refreshes, 0);
        QVERIFY(dialog->isVisible());
        QCOMPARE(child<QTabWidget>(*dialog, "cmdTab")->currentIndex(), page);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), text);
        // A good value then saves as ever.
        edit->setText(QStringLiteral("2002"));
        if (page == 0)
            edit->setText(QStringLiteral("50"));
        prompts->answer(Prompt::Yes);
        // Asked again and answered Yes: a third prompt, one refresh, and the dialog hides.
        dialog->cmdCancel_Click();
        QCOMPARE(prompts->shown.size(), 3);
        QCOMPARE(refreshes, 1);
        QVERIFY(!dialog->isVisible());
    }

    // Units the user left alone are no change, however the plot spelled
    // them: Cancel asks nothing and OK applies nothing.
    void untouchedUnitsAreNoChange_data()
    {
        QTest::addColumn<QString>("units");
        QTest::newRow("blank, as a plot read from a study has") << " ";
        QTest::newRow("padded") << " mg/l ";
        QTest::newRow("other case") << "MG/L";
    }
    void untouchedUnitsAreNoChange()
    {
        QFETCH(QString, units);
        PlotInfo info = opening();
        info.LeftAxis.Units = units;
        // Units that are not in the list, on an axis the user left alone, count as no change too.
        info.ScatterXAxis.Units = QStringLiteral("x"); // no item of the list
        auto dialog = open(info);
        // With nothing changed Cancel asks nothing and the result is Rejected.
        dialog->cmdCancel_Click();
        QCOMPARE(prompts->titles(), QStringList());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // Assigning to the unique_ptr destroys the previous dialog first.
        dialog = open(info);
        dialog->cmdOK_Click();
        QCOMPARE(prompts->titles(), QStringList());
        QCOMPARE(refreshes, 0);
        // A unit chosen is a change.
        dialog = open(info);
        // Index 2 is meq/l, a real choice, so OK hands it to the window.
        child<QComboBox>(*dialog, "cboUnits_0")->setCurrentIndex(2); // meq/l
        dialog->cmdOK_Click();
        QCOMPARE(refreshes, 1);
        QCOMPARE(applied.LeftAxis.Units, QStringLiteral("meq/l"));
    }

    // Cancel is answered Cancel: the result is Rejected and the window gets nothing. After an
    // Apply of 50, No to saving and No to keeping the last Apply hand the opening settings back
    // and clear CallingForm.
    void cancelQuestions()
    {
        auto dialog = open(opening());
        type(*dialog, "txtMax_0", "50");
        child<QComboBox>(*dialog, "cboMax_0")->setCurrentIndex(2);
        prompts->answer(Prompt::Cancel);
        dialog->cmdCancel_Click();
        QCOMPARE(prompts->shown.last().text,
            QStringLiteral("The plot settings have changed.  Do you want to save your changes?"));
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(refreshes, 0);
        // Apply, then No and No: the window goes back to the opening settings.
        dialog->cmdApply_Click();
        QCOMPARE(applied.LeftAxis.ManualMaxVal, 50.0);
        prompts->answer(Prompt::No);
        prompts->answer(Prompt::No);
        dialog->cmdCancel_Click();
        QCOMPARE(prompts->shown.last().text,
            QStringLiteral(
                "Do you wish to leave your plot with the current settings (from the last Apply)?"));
        QVERIFY(TimeSeriesBase::PlotSettingsEqual(applied, opening()));
        // Cleared, so the dialog no longer calls the window after closing this way.
        QVERIFY(!dialog->CallingForm);
    }

    // OK compares with what was applied last: controls set back to the opening
    // values after an Apply are applied; nothing changed since applies nothing.
    void okAfterApply()
    {
        auto dialog = open(opening());
        type(*dialog, "txtMax_0", "50");
        child<QComboBox>(*dialog, "cboMax_0")->setCurrentIndex(2);
        dialog->cmdApply_Click();
        QCOMPARE(refreshes, 1);
        child<QComboBox>(*dialog, "cboMax_0")->setCurrentIndex(1);
        type(*dialog, "txtMax_0", "100");
        dialog->cmdOK_Click();
        // The controls equal opening() but differ from the last Apply, so OK refreshes a second
        // time.
        QCOMPARE(refreshes, 2);
        QVERIFY(TimeSeriesBase::PlotSettingsEqual(applied, opening()));
        QVERIFY(prompts->shown.isEmpty());

        auto again = open(opening());
        type(*again, "txtMax_0", "50");
        again->cmdApply_Click();
        again->cmdOK_Click();
        // Three in all: the second dialog's Apply adds one, and its OK with nothing changed since
        // adds none.
        QCOMPARE(refreshes, 3);
    }

    // The window refuses "meq/l" and accepts "mg/l"; the dialog then hands the opening units over
    // again. Only the units go back, while the right minimum of 3 stays, and the units combo
    // returns to index 0.
    void refusedUnitsAreRestored()
    {
        auto dialog = open(opening(), false);
        // The window refuses the first settings and takes the second.
        QStringList units;
        dialog->CallingForm = [&units](const PlotInfo& settings) {
            units << settings.LeftAxis.Units;
            return units.size() > 1;
        };
        child<QComboBox>(*dialog, "cboUnits_0")->setCurrentIndex(2); // meq/l
        // txtMin_1 feeds RightAxis.ManualMinVal.
        type(*dialog, "txtMin_1", "3");
        dialog->cmdApply_Click();
        QCOMPARE(units, QStringList({"meq/l", "mg/l"}));
        QCOMPARE(dialog->settings().LeftAxis.Units, QStringLiteral("mg/l"));
        QCOMPARE(dialog->settings().RightAxis.ManualMinVal, 3.0);
        QCOMPARE(child<QComboBox>(*dialog, "cboUnits_0")->currentIndex(), 0);
    }

    // A window that fails on the settings has not taken them: the user hears
    // what failed, and the opening units are handed over again.
    void aFailingWindowIsToldAndUndone_data()
    {
        QTest::addColumn<int>("failures"); // calls of the window that throw
        QTest::addColumn<int>("messages"); // failures told
        QTest::newRow("the new units fail") << 1 << 1;
        QTest::newRow("the opening units fail too") << 2 << 2;
    }
    // The test goes on after the throws, so the dialog catches them. Each one is told under "Edit
    // Plot" with the exception's text, and the opening units are handed over again. When that
    // throws too, a second message follows; either way the settings and the combo end on mg/l.
    void aFailingWindowIsToldAndUndone()
    {
        QFETCH(int, failures);
        QFETCH(int, messages);
        auto dialog = open(opening(), false);
        QStringList units;
        dialog->CallingForm = [&units, failures](const PlotInfo& settings) -> bool {
            units << settings.LeftAxis.Units;
            // The first `failures` calls throw, and the next one accepts.
            if (units.size() <= failures)
                throw std::runtime_error("no room to draw the axis");
            return true;
        };
        child<QComboBox>(*dialog, "cboUnits_0")->setCurrentIndex(2); // meq/l
        QTest::mouseClick(child<QPushButton>(*dialog, "cmdApply"), Qt::LeftButton);
        QCOMPARE(units, QStringList({"meq/l", "mg/l"}));
        QCOMPARE(dialog->settings().LeftAxis.Units, QStringLiteral("mg/l"));
        QCOMPARE(child<QComboBox>(*dialog, "cboUnits_0")->currentIndex(), 0);
        QCOMPARE(prompts->shown.size(), messages);
        for (const Prompt::Message& shown : prompts->shown) {
            QCOMPARE(shown.title, QStringLiteral("Edit Plot"));
            QVERIFY2(shown.text.contains(QStringLiteral("no room to draw the axis")),
                qPrintable(shown.text));
        }
    }

    // With SetDefaults set before Activate the save-as-default box starts ticked and cannot be
    // cleared. OK then stores the settings under "TimeSeries", where LoadDefaultAxesFromIni reads
    // an end year of 2009 and manual time entry.
    void defaultsAreStoredWhenTicked()
    {
        auto dialog = open(opening());
        dialog->SetDefaults = true;
        dialog->Activate(263);
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("chkSaveAsDefault"));
        QVERIFY(box->isChecked());
        box->click(); // cannot be cleared
        QVERIFY(box->isChecked());
        type(*dialog, "txtYear_1", "2009");
        dialog->cmdOK_Click();
        PlotInfo read;
        // read starts as a default PlotInfo, not the dialog's settings, so the compared values are
        // the ones read from the store.
        TimeSeriesBase::LoadDefaultAxesFromIni(read, QString(), QStringLiteral("TimeSeries"));
        QCOMPARE(read.TimeAxis.TimeYearEnd, qint16(2009));
        QCOMPARE(read.TimeAxis.TimeEntry, qint32(LimitManual));
    }
};

// Supplies main(), which creates the application object the dialogs need and runs each private
// slot as a test, with init and cleanup around each.
QTEST_MAIN(tst_frmEditPlot)
#include "tst_frmEditPlot.moc"
