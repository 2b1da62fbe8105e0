// tst_frmSetBackground: the time-window editor through its named controls:
// opening, the date boxes, the update, the row the boxes show, the OK and
// close questions, the colours, and a save the study refuses.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/forms/frmSetBackground.h"
#include "app/INISettings.h"
#include "app/TypedDate.h"
#include "app/forms/Balloon.h"
#include "app/forms/frmBalloon.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

// Formats a date as two-digit month and day with a four-digit year, the form the boxes show under
// the US English default set for every case. For example, QDate(2061, 6, 30) gives "06/30/2061".
QString Us(const QDate& date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

// A stored date in the tests' own short form.
QString Plain(const QDate& date)
{
    // Leading zeros are dropped, so a stored row reads like "Beta 1/1/2018 3/1/2018 6/30/2018".
    // Expected rows in the cases are written in this shape.
    return date.toString(QStringLiteral("M/d/yyyy"));
}

} // namespace

// Qt Test runs each private slot as one case between init and cleanup, so every case starts from a
// fresh study and fresh scripted prompts. Each slot ending in _data feeds rows to the slot of the
// same name through QFETCH.
class tst_frmSetBackground : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all cases. The default locale set here is what the cases that switch locale
    // restore through a scope guard.
    void initTestCase();
    // Runs before every case and builds the study that the case's dialog reads.
    void init();
    // Runs after every case, even one that failed part way, so nothing a case left behind reaches
    // the next one.
    void cleanup();

    // The slot names state, in words, the behaviour each case expects of the dialog.
    void opensOnTheIntraListWithRowOne();
    void theLatestDataIsTheLatestReportsAfterADeletion();
    void opensOnTheScreenWithNoControlOverAnother_data();
    void opensOnTheScreenWithNoControlOverAnother();
    void dateBoxesCompleteAndKeepOrder_data();
    void dateBoxesCompleteAndKeepOrder();
    void datesTypedLeftToRightAreKept();
    void enteringABoxSelectsItsWholeDate();
    void aDateTypedAfterAClickReplacesTheBoxsDate();
    void datesAreTypedMonthFirstInTheCLocale();
    void aRefusedDateKeepsTheFocusAndSaysWhy();
    void updateWritesTheBoxesIntoTheSelectedRows();
    void updateWithoutADifferenceRedrawsNothing();
    void boxesFollowTheCurrentRow_data();
    void boxesFollowTheCurrentRow();
    void selectAllKeepsTheDatesTyped_data();
    void selectAllKeepsTheDatesTyped();
    void typedDatesStayWhenTheRowsChange_data();
    void typedDatesStayWhenTheRowsChange();
    void eachListKeepsItsOwnRowsAndSelection();
    void theChosenListStaysChosen_data();
    void theChosenListStaysChosen();
    void okAsksWhenSelectedRowsDiffer_data();
    void okAsksWhenSelectedRowsDiffer();
    void closeAsksOnlyAfterChanges_data();
    void closeAsksOnlyAfterChanges();
    void aRefusedSaveKeepsTheWindowOpen();
    void coloursAreKeptOnEveryClose();
    void aNewColourRedrawsItsPictures();
    void theTimelineReadsOutTheDateOnItsBand();
    void theUncalledDateCheck_data();
    void theUncalledDateCheck();
    void refreshingTheCurrentDates();

private:
    // Finds a control by object name anywhere under the dialog. qFatal stops the whole run with
    // the missing name, instead of letting a case dereference a null pointer.
    template <typename W> W* Child(QWidget& d, const QString& name) const
    {
        W* w = d.findChild<W*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    QLineEdit* Box(QWidget& d, int k) const
    {
        // k runs from 0 to 2 over txtWindow_0..2. Alpha's first values (01/01/1950, 01/01/2000,
        // 12/31/2060) match the display start, window start and window end that Stored prints, in
        // that order.
        return Child<QLineEdit>(d, QStringLiteral("txtWindow_%1").arg(k));
    }
    QStringList Boxes(QWidget& d) const
    {
        // Returns the three box texts in box order, so a whole window can be compared in one
        // QCOMPARE.
        return {Box(d, 0)->text(), Box(d, 1)->text(), Box(d, 2)->text()};
    }
    // The box got the focus, was typed into and left.
    static void TypeAndLeave(QLineEdit* box, const QString& text)
    {
        // Sends a focus-in, then sets the text directly, then sends a focus-out. This runs the
        // dialog's enter and leave handling with no shown window and no keystrokes, so even text
        // that is no date reaches the leave handling unchanged.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(box, &in);
        // setText replaces the whole text, as typing over a box whose date was selected on entry
        // would.
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    // Selects the grid rows (1 and up) with row `current` the active one.
    void Select(QWidget& d, const QList<int>& rows, int current) const
    {
        // Row numbers are 1-based as the user counts them. The model index takes the row less one,
        // so row 1 is Alpha.
        auto* grid = Child<QTableView>(d, QStringLiteral("fpsTimebars"));
        // NoUpdate moves the active row without touching the selection. The selection is then
        // replaced in one ClearAndSelect, so the rows given are the only ones selected afterwards.
        grid->selectionModel()->setCurrentIndex(
            grid->model()->index(current - 1, 0), QItemSelectionModel::NoUpdate);
        QItemSelection selection;
        for (int r : rows)
            selection.select(grid->model()->index(r - 1, 0), grid->model()->index(r - 1, 1));
        grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // A button release with no press stands in for the end of a click. The cases expect the
        // boxes to follow the active row only after it.
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton);
    }
    // Reads one list straight from the database: false for the intra list, true for the background
    // list. value() is taken without a check, so a failed read ends the case there.
    QStringList Stored(bool inter) const
    {
        QStringList rows;
        // The cases expect the rows in name order (Alpha, Beta, Gamma), although init adds the
        // drugs as Gamma, Beta, Alpha.
        const QList<::TimeWindowRow> windows = study->db()->GetTimeWindows(inter).value();
        for (const ::TimeWindowRow& w : windows)
            rows << QStringList {w.Name, Plain(w.StartDisplay), Plain(w.StartWindow),
                Plain(w.EndWindow)}
                        .join(QLatin1Char(' '));
        return rows;
    }

    // Replaced in every init and reset in cleanup before the check for leftover windows.
    std::unique_ptr<StudyFixture> study;
    // Stands in for message boxes and the colour dialog. It records each question asked (titles,
    // shown) and each colour request, and each case sets an answer before the action that asks.
    std::unique_ptr<ScriptedPrompts> prompts;
    // Taken at the end of init. Cases compare against it to prove that a cancel, a refusal or a
    // background-only edit left the intra rows as they were.
    QStringList intraStored; // the intra list as the fixture stores it
};

void tst_frmSetBackground::initTestCase()
{
    TestEnvironment::init();
    // Month-first US English makes Us() and the box texts agree. Cases that change the locale
    // restore this value through a scope guard, because a failing QCOMPARE returns from the case
    // early.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_frmSetBackground::init()
{
    // Each case gets its own study, so rows saved by one case never reach the next.
    study = std::make_unique<StudyFixture>();
    prompts = std::make_unique<ScriptedPrompts>();
    // Every case starts from the default colours (the store outlives a case).
    INISettings::SaveINISetting(
        QStringLiteral("Background"), QStringLiteral("Colors"), QStringLiteral("16776960,65535"));
    // Alpha's window leaves room on both sides for the date-box cases; the
    // background list has no Beta.
    const qint32 gamma = study->addDrug(QStringLiteral("Gamma"), false, false, false);
    // The grid and Stored list the drugs by name, so the row numbers used by Select are 1 for
    // Alpha, 2 for Beta and 3 for Gamma.
    const qint32 beta = study->addDrug(QStringLiteral("Beta"), false, false, false);
    const qint32 alpha = study->addDrug(QStringLiteral("Alpha"), false, false, false);
    // Alpha's intra window spans 1950 to 2060. Dates typed both before and after its bounds
    // therefore still fall on either side of some box.
    study->addWindow(alpha, false, QDate(1950, 1, 1), QDate(2000, 1, 1), QDate(2060, 12, 31));
    study->addWindow(beta, false, QDate(2018, 1, 1), QDate(2018, 3, 1), QDate(2018, 6, 30));
    study->addWindow(gamma, false, QDate(2019, 1, 1), QDate(2019, 2, 1), QDate(2019, 12, 31));
    // The background list (true) holds only Alpha and Gamma, so that grid has two rows against the
    // intra list's three.
    study->addWindow(alpha, true, QDate(2011, 1, 1), QDate(2011, 1, 1), QDate(2011, 12, 31));
    study->addWindow(gamma, true, QDate(2020, 1, 1), QDate(2020, 1, 1), QDate(2020, 12, 31));
    // The latest report, Alpha's on 05/01/2021, is the date the read-only txtAllData_1 box is
    // expected to show. Beta's report is older.
    const qint32 ae = study->addAE(QStringLiteral("Rash"), true);
    study->addReport(ae, alpha, QDate(2021, 5, 1), 1, 10);
    study->addReport(ae, beta, QDate(2019, 3, 1), 1, 10);
    intraStored = Stored(false);
}

void tst_frmSetBackground::cleanup()
{
    // Prompts go first, then the study, and only after both does the check for leftover top-level
    // windows run.
    prompts.reset();
    study.reset();
    // topLevelWidgets includes hidden windows too, so a dialog or helper window left alive by a
    // case fails here.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmSetBackground::opensOnTheIntraListWithRowOne()
{
    // The arguments are the background-time option, the ignore-after check and the ignore-after
    // date as yyyymmdd. They come back below as optBackTime_1 checked, chkIgnoreAfter checked and
    // 12/31/2010 in txtIgnoreAfter.
    study->db()->SaveBackgroundSettings(1, true, QStringLiteral("20101231"));
    frmSetBackground dialog(study->db());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Time Windows"));
    // optWells_0 is the intra list, the list the dialog is expected to open on.
    QVERIFY(Child<QRadioButton>(dialog, "optWells_0")->isChecked());
    auto* grid = Child<QTableView>(dialog, "fpsTimebars");
    QStringList names;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        names << grid->model()->index(r, 1).data().toString();
    QCOMPARE(names, QStringList({"Alpha", "Beta", "Gamma"}));
    // Row 0 (Alpha) is active and the only selected row, so the boxes show Alpha's window and
    // cmdSet is enabled.
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(Boxes(dialog), QStringList({"01/01/1950", "01/01/2000", "12/31/2060"}));
    QVERIFY(Child<QPushButton>(dialog, "cmdSet")->isEnabled());
    QCOMPARE(Child<QLineEdit>(dialog, "txtAllData_1")->text(), QStringLiteral("05/01/2021"));
    QVERIFY(Child<QLineEdit>(dialog, "txtAllData_1")->isReadOnly());
    QCOMPARE(Child<QLineEdit>(dialog, "txtIgnoreAfter")->text(), QStringLiteral("12/31/2010"));
    QVERIFY(Child<QCheckBox>(dialog, "chkIgnoreAfter")->isChecked());
    QVERIFY(Child<QRadioButton>(dialog, "optBackTime_1")->isChecked());
    QVERIFY(!Balloon::BalloonShowing());
    // Opening and closing changes nothing: no question.
    dialog.reject();
    QCOMPARE(prompts->titles(), QStringList());
    QCOMPARE(Stored(false), intraStored);
}

void tst_frmSetBackground::theLatestDataIsTheLatestReportsAfterADeletion()
{
    // A record added in the record editor and deleted again leaves no date.
    qint32 added = 0;
    // An id of 0 adds a new record, and its id comes back in added. Its date, 03/28/2022, is later
    // than any report, so a trace left by the deletion would show in txtAllData_1.
    QVERIFY(study->db()->UpdateSample(
        0, QDate(2022, 3, 28), QStringLiteral("Rash"), QStringLiteral("Alpha"), 1, 10, &added));
    study->db()->DeleteSample(added);
    frmSetBackground dialog(study->db());
    QCOMPARE(Child<QLineEdit>(dialog, "txtAllData_1")->text(), QStringLiteral("05/01/2021"));
    dialog.reject();
}

void tst_frmSetBackground::opensOnTheScreenWithNoControlOverAnother_data()
{
    QTest::addColumn<QString>("size"); // "minimum", "opening" or "large"
    // The owner's top is a percentage of the available height. At 90 the owner sits near the
    // bottom, so a dialog placed at its centre would run off the screen unless the dialog itself
    // keeps to the available area.
    QTest::addColumn<int>("ownerTop"); // owner's top as a share (percent) of the screen's height
    QTest::newRow("opening size, owner at the top") << "opening" << 0;
    QTest::newRow("opening size, owner near the bottom") << "opening" << 90;
    QTest::newRow("minimum size") << "minimum" << 50;
    QTest::newRow("large") << "large" << 0;
}

void tst_frmSetBackground::opensOnTheScreenWithNoControlOverAnother()
{
    QFETCH(QString, size);
    QFETCH(int, ownerTop);
    QWidget owner;
    // availableGeometry leaves out areas such as taskbars, and the dialog's frame must fit inside
    // it.
    const QRect available = owner.screen()->availableGeometry();
    owner.setGeometry(
        available.left() + 10, available.top() + available.height() * ownerTop / 100, 300, 200);
    owner.show();
    frmSetBackground dialog(study->db(), &owner);
    // "minimum" shrinks the dialog to its minimum size, and "large" grows it to the screen less 40
    // pixels each way. Both check that the layout still separates every control.
    if (size == QLatin1String("minimum"))
        dialog.resize(dialog.minimumSize());
    else if (size == QLatin1String("large"))
        dialog.resize(available.size() - QSize(40, 40));
    // Placed as the menu command places it: over its owner.
    dialog.move(owner.geometry().center() - QPoint(dialog.width() / 2, 0));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // frameGeometry includes the title bar and borders. The failure message prints the position
    // and size actually reached.
    QVERIFY2(available.contains(dialog.frameGeometry()),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(dialog.x())
                       .arg(dialog.y())
                       .arg(dialog.width())
                       .arg(dialog.height())));
    // Every shown control stands clear of every other one it does not hold.
    const QStringList names = {"picMaster", "cmdSet", "chkShow", "picColor_0", "picColor_1",
        "lblWindow_0", "lblWindow_1", "lblWindow_2", "txtWindow_0", "txtWindow_1", "txtWindow_2",
        "lblWells", "optWells_0", "optWells_1", "fpsTimebars", "picRange", "fraBackTime",
        "chkIgnoreAfter", "txtIgnoreAfter", "cmdOK", "cmdCancel", "cmdSelectAll", "cmdDeselectAll",
        "cmdRefresh", "cmdRebuild", "cmdHelp"};
    QList<QPair<QString, QRect>> placed;
    for (const QString& name : names) {
        auto* w = Child<QWidget>(dialog, name);
        QVERIFY2(w->isVisible(), qPrintable(name));
        // mapTo gives a control's position in dialog coordinates even when it sits inside a frame,
        // so controls in different containers compare fairly.
        const QRect r(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        QVERIFY2(
            dialog.rect().contains(r), qPrintable(name + QStringLiteral(" leaves the window")));
        placed.append({name, r});
    }
    // Checks every pair once. The 26 names make 325 pairs, and every overlap is gathered so one
    // failure names them all.
    QStringList overlaps;
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j)
            if (placed[i].second.intersects(placed[j].second))
                overlaps << placed[i].first + QStringLiteral(" / ") + placed[j].first;
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral(", "))));
    dialog.reject();
}

void tst_frmSetBackground::dateBoxesCompleteAndKeepOrder_data()
{
    // The boxes hold 01/01/1950, 01/01/2000 and 12/31/2060; the ignore-after
    // box 12/31/2010. Box 3 is the ignore-after box.
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown"); // the three date boxes, then ignore-after

    const QString d0 = "01/01/1950", d1 = "01/01/2000", d2 = "12/31/2060", ia = "12/31/2010";
    // February 2004 is a leap month, so the end box completes "2/2004" to its last day, the 29th.
    QTest::newRow("month and year in an end: the month's real last day")
        << 2 << "2/2004" << QStringList {d0, d1, "02/29/2004", ia};
    QTest::newRow("month and year in a start: the first")
        << 1 << "2/2004" << QStringList {d0, "02/01/2004", d2, ia};
    // An end-style completion applies here too: "12/2010" becomes the last day of December.
    QTest::newRow("month and year in the ignore-after box")
        << 3 << "12/2010" << QStringList {d0, d1, d2, "12/31/2010"};
    QTest::newRow("ignore-after in February of a common year")
        << 3 << "2/2011" << QStringList {d0, d1, d2, "02/28/2011"};
    QTest::newRow("two-digit year 04") << 1 << "3/15/04" << QStringList {d0, "03/15/2004", d2, ia};
    // This row and the next fix where two-digit years split: 51 reads as 1951 and 50 as 2050.
    QTest::newRow("51 is 1951") << 0 << "3/15/51" << QStringList {"03/15/1951", d1, d2, ia};
    QTest::newRow("50 is 2050") << 2 << "3/15/50" << QStringList {d0, d1, "03/15/2050", ia};
    // "12/31" is read as month and two-digit year, not month and day. A start box therefore
    // completes it to the first day of December 2031.
    QTest::newRow("12/31 is December 2031, first day in a start")
        << 1 << "12/31" << QStringList {d0, "12/01/2031", d2, ia};
    // A text that is no date stays in the box as typed, and no message box is asked (the case
    // checks that titles stay empty).
    QTest::newRow("month 15 is no date: the box keeps what was typed")
        << 1 << "15/03/2004" << QStringList {d0, "15/03/2004", d2, ia};
    QTest::newRow("31 April is no date")
        << 2 << "04/31/2030" << QStringList {d0, d1, "04/31/2030", ia};
    // An empty box, or one holding only blanks, gets back the date it had before it was entered.
    QTest::newRow("an emptied box gets its date back") << 0 << "" << QStringList {d0, d1, d2, ia};
    QTest::newRow("a box of blanks too") << 0 << "   " << QStringList {d0, d1, d2, ia};
    QTest::newRow("an emptied ignore-after box too") << 3 << "" << QStringList {d0, d1, d2, ia};
    QTest::newRow("words are no date") << 2 << "soon" << QStringList {d0, d1, "soon", ia};
    QTest::newRow("words in the ignore-after box")
        << 3 << "soon" << QStringList {d0, d1, d2, "soon"};
    // A date typed is kept as typed; the others follow it.
    QTest::newRow("an end before the start pulls the start back")
        << 2 << "01/01/1990" << QStringList {d0, "01/01/1990", "01/01/1990", ia};
    // 1940 comes before both starts. Both move back to it so that display start ≤ window start ≤
    // end still holds.
    QTest::newRow("an end before both starts pulls both back")
        << 2 << "01/01/1940" << QStringList {"01/01/1940", "01/01/1940", "01/01/1940", ia};
    // The rule also runs forward: a start typed after the end moves the end up to that start.
    QTest::newRow("a start after the end pushes the end")
        << 1 << "01/01/2070" << QStringList {d0, "01/01/2070", "01/01/2070", ia};
    // 06/01/1940 as window start is before the display start of 01/01/1950, so the display start
    // moves back to it and the end stays.
    QTest::newRow("a start before the display start pulls it back")
        << 1 << "06/01/1940" << QStringList {"06/01/1940", "06/01/1940", d2, ia};
    QTest::newRow("a display start after the window start pushes it")
        << 0 << "01/01/2010" << QStringList {"01/01/2010", "01/01/2010", d2, ia};
    // The display start moved past both other dates drags the window start and the end to it as
    // well.
    QTest::newRow("a display start after the end pushes the start and the end")
        << 0 << "01/01/2070" << QStringList {"01/01/2070", "01/01/2070", "01/01/2070", ia};
}

// A window moved later, typed left to right: every box ends with the date
// typed into it, none changed on the way without a word.
void tst_frmSetBackground::datesTypedLeftToRightAreKept()
{
    frmSetBackground dialog(study->db());
    // Typing the display start of 01/01/2070 first moves start and end to 2070 too. Then the start
    // and the end (12/31/2075) are typed over those, so each box ends with its own typed date.
    const QStringList typed {"01/01/2070", "01/01/2070", "12/31/2075"};
    for (int box = 0; box < 3; ++box)
        TypeAndLeave(Box(dialog, box), typed[box]);
    QCOMPARE(Boxes(dialog), typed);
    QCOMPARE(prompts->titles(), QStringList());
    dialog.reject();
}

void tst_frmSetBackground::dateBoxesCompleteAndKeepOrder()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);

    // Option 0 and an unchecked ignore-after, but the date 12/31/2010 is still stored, so the
    // fourth expected entry is that date.
    study->db()->SaveBackgroundSettings(0, false, QStringLiteral("20101231"));
    frmSetBackground dialog(study->db());
    auto* ignore = Child<QLineEdit>(dialog, "txtIgnoreAfter");
    TypeAndLeave(box == 3 ? ignore : Box(dialog, box), typed);
    // The ignore-after text is appended as a fourth entry, matching the four-entry shown column.
    QCOMPARE(Boxes(dialog) << ignore->text(), shown);
    QCOMPARE(prompts->titles(), QStringList());
    // Leaving a box changes no row: only the update does.
    dialog.reject();
    // Leaving a box must not write a row, so the intra list still matches the snapshot after
    // reject.
    QCOMPARE(Stored(false), intraStored);
}

void tst_frmSetBackground::enteringABoxSelectsItsWholeDate()
{
    // The C locale too shows the whole date, as month/day/year.
    QLocale::setDefault(QLocale::c());
    // The guard restores US English however the case ends.
    const auto restore = qScopeGuard(
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    frmSetBackground dialog(study->db());
    for (QLineEdit* box :
        {Box(dialog, 0), Box(dialog, 2), Child<QLineEdit>(dialog, "txtIgnoreAfter")}) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(box, &in);
        // At least ten characters, the length of mm/dd/yyyy, so a shortened date such as one with
        // a two-digit year fails here.
        QVERIFY2(box->text().size() >= 10, qPrintable(box->text()));
        // On entry the whole date is selected, so the first key typed replaces it.
        QCOMPARE(box->selectedText(), box->text());
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    dialog.reject();
}

void tst_frmSetBackground::aDateTypedAfterAClickReplacesTheBoxsDate()
{
    frmSetBackground dialog(study->db());
    dialog.show();
    dialog.activateWindow();
    // A real, active window is needed for the mouse click below to move the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* end = Box(dialog, 2);
    QLineEdit* ignore = Child<QLineEdit>(dialog, "txtIgnoreAfter");
    for (QLineEdit* box : {end, ignore}) {
        // A click in the middle of the box must still leave the whole date selected, so keyClicks
        // replace it rather than insert into it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QVERIFY(box->hasFocus());
        QCOMPARE(box->selectedText(), box->text());
        QTest::keyClicks(box, QStringLiteral("06/30/2061"));
        QCOMPARE(box->text(), QStringLiteral("06/30/2061"));
    }
    // Leaving the boxes keeps both dates.
    Box(dialog, 0)->setFocus();
    // 06/30/2061 is after Alpha's end of 12/31/2060, so a box that had fallen back to its old date
    // would show that date here instead.
    QCOMPARE(end->text(), Us(QDate(2061, 6, 30)));
    QCOMPARE(ignore->text(), Us(QDate(2061, 6, 30)));
    dialog.reject();
}

// C.UTF-8, the default of a fresh machine: the boxes show and read month
// first, as the window's messages say, and typed dates are saved as typed.
void tst_frmSetBackground::datesAreTypedMonthFirstInTheCLocale()
{
    QLocale::setDefault(QLocale::c());
    const auto restore = qScopeGuard(
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    frmSetBackground dialog(study->db());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Row 1 (Alpha) is selected and active, so Set below writes into Alpha only.
    Select(dialog, {1}, 1);
    QCOMPARE(Boxes(dialog), QStringList({"01/01/1950", "01/01/2000", "12/31/2060"}));
    // A real click, keys and a Tab, so focus moves by the keyboard the way a user would do it.
    const auto typeInto = [](QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    // Typed from end back to display start, each earlier than the box to its right. No box is
    // moved to keep the order.
    typeInto(Box(dialog, 2), QStringLiteral("12/31/2021"));
    typeInto(Box(dialog, 1), QStringLiteral("01/01/2018"));
    // 03/04/2017 is ambiguous. Stored as 3/4/2017 by Plain, it proves the C locale read month
    // first (March 4).
    typeInto(Box(dialog, 0), QStringLiteral("03/04/2017"));
    QCOMPARE(Boxes(dialog), QStringList({"03/04/2017", "01/01/2018", "12/31/2021"}));
    // Set writes the boxes into the selected row, and OK saves without asking, since the boxes now
    // match that row.
    Child<QPushButton>(dialog, "cmdSet")->click();
    Child<QPushButton>(dialog, "cmdOK")->click();
    QCOMPARE(prompts->titles(), QStringList());
    QCOMPARE(Stored(false).at(0), QStringLiteral("Alpha 3/4/2017 1/1/2018 12/31/2021"));
}

// A text that is no date is not put back without a word: the box keeps the
// focus and the text, selected, and the help balloon says what it expects,
// long enough to be read or until the user types.
void tst_frmSetBackground::aRefusedDateKeepsTheFocusAndSaysWhy()
{
    frmSetBackground dialog(study->db());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (QLineEdit* box : {Box(dialog, 2), Child<QLineEdit>(dialog, "txtIgnoreAfter")}) {
        box->setFocus();
        // Ctrl+A selects the box's whole text, so the keys typed next replace it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Read month first, 31 is no month, so this text is refused.
        QTest::keyClicks(box, QStringLiteral("31/12/2021"));
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(box->hasFocus());
        QCOMPARE(box->text(), QStringLiteral("31/12/2021"));
        QCOMPARE(box->selectedText(), box->text());
        QVERIFY(Balloon::BalloonShowing());
        // The balloon's help label must name the expected mm/dd/yyyy form.
        const QString said = Balloon::Window()->findChild<QLabel*>("lblHelp")->text();
        QVERIFY2(said.contains(QLatin1String("mm/dd/yyyy")), qPrintable(said));
        QCOMPARE(prompts->titles(), QStringList());
        // The main window's timer ticking right after the refusal leaves the
        // tip up to be read; typing the correction puts it away.
        Balloon::ScrollTimerTick();
        QVERIFY(Balloon::BalloonShowing());
        QVERIFY(Balloon::Window()->isVisible());
        // The first key typed puts the balloon away.
        QTest::keyClicks(box, QStringLiteral("12/31/2021"));
        QVERIFY(!Balloon::BalloonShowing());
        QVERIFY(!Balloon::Window()->isVisible());
        // Corrected, the box lets the focus go.
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(!box->hasFocus());
        QCOMPARE(box->text(), QStringLiteral("12/31/2021"));
    }
    dialog.reject();
}

void tst_frmSetBackground::updateWritesTheBoxesIntoTheSelectedRows()
{
    frmSetBackground dialog(study->db());
    // Rows 1 and 3 are selected with Gamma active, so the boxes show Gamma's window.
    Select(dialog, {1, 3}, 3);
    QCOMPARE(Boxes(dialog), QStringList({"01/01/2019", "02/01/2019", "12/31/2019"}));
    // A typed end survives a second click on the same row.
    TypeAndLeave(Box(dialog, 2), QStringLiteral("6/2021"));
    // Repeating the same selection and active row must not reload Gamma's end over the typed one.
    Select(dialog, {1, 3}, 3);
    QCOMPARE(Box(dialog, 2)->text(), QStringLiteral("06/30/2021"));
    // Enter in a box presses the update without leaving the box: the typed
    // text is completed first.
    QLineEdit* start = Box(dialog, 1);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(start, &in);
    start->setText(QStringLiteral("3/2019"));
    // Return must complete "3/2019" as a start (03/01/2019) before the update uses it.
    QTest::keyClick(start, Qt::Key_Return);
    QCOMPARE(start->text(), QStringLiteral("03/01/2019"));
    // Saved with OK: the two selected rows, all three of their dates.
    Child<QPushButton>(dialog, "cmdOK")->click();
    QCOMPARE(prompts->titles(), QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Stored(false),
        QStringList({"Alpha 1/1/2019 3/1/2019 6/30/2021", intraStored.at(1),
            "Gamma 1/1/2019 3/1/2019 6/30/2021"}));
}

void tst_frmSetBackground::updateWithoutADifferenceRedrawsNothing()
{
    frmSetBackground dialog(study->db());
    auto* grid = Child<QTableView>(dialog, "fpsTimebars");
    // Counts the grid model's dataChanged signals, the sign that bars are redrawn.
    QSignalSpy redrawn(grid->model(), &QAbstractItemModel::dataChanged);
    // Beta's own dates into Beta: nothing is redrawn, and closing asks nothing.
    Select(dialog, {2}, 2);
    Child<QPushButton>(dialog, "cmdSet")->click();
    QCOMPARE(redrawn.size(), 0);
    dialog.reject();
    QCOMPARE(prompts->titles(), QStringList());
    // Into Alpha as well: the bars are redrawn and closing asks.
    frmSetBackground second(study->db());
    QSignalSpy redrawnSecond(
        Child<QTableView>(second, "fpsTimebars")->model(), &QAbstractItemModel::dataChanged);
    // Beta's dates go into Alpha and Beta. Alpha differs, so one dataChanged is expected and the
    // close then asks.
    Select(second, {1, 2}, 2);
    Child<QPushButton>(second, "cmdSet")->click();
    QCOMPARE(redrawnSecond.size(), 1);
    // No to the close question: nothing is saved, so the intra list stays as it was.
    prompts->answer(Prompt::No);
    second.reject();
    QCOMPARE(prompts->titles(), QStringList {"Time Window"});
    QCOMPARE(Stored(false), intraStored);
}

void tst_frmSetBackground::boxesFollowTheCurrentRow_data()
{
    QTest::addColumn<int>("key");
    // Row 3 is made active with no release, so before the key the boxes still show Alpha's window.
    QTest::addColumn<QStringList>("boxes"); // after the key, row 3 made current silently

    const QStringList alpha {"01/01/1950", "01/01/2000", "12/31/2060"};
    const QStringList beta {"01/01/2018", "03/01/2018", "06/30/2018"};
    const QStringList gamma {"01/01/2019", "02/01/2019", "12/31/2019"};
    // Up from row 3 lands on Beta. Page Up, in a three-row grid, reaches Alpha.
    QTest::newRow("Up") << int(Qt::Key_Up) << beta;
    QTest::newRow("Down") << int(Qt::Key_Down) << gamma;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << alpha;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << gamma;
    QTest::newRow("Home") << int(Qt::Key_Home) << gamma;
    QTest::newRow("End") << int(Qt::Key_End) << gamma;
    // Left, Right and F5 leave the boxes on Alpha, although the active row is Gamma.
    QTest::newRow("Left changes nothing") << int(Qt::Key_Left) << alpha;
    QTest::newRow("Right changes nothing") << int(Qt::Key_Right) << alpha;
    QTest::newRow("F5 changes nothing") << int(Qt::Key_F5) << alpha;
}

void tst_frmSetBackground::boxesFollowTheCurrentRow()
{
    QFETCH(int, key);
    QFETCH(QStringList, boxes);

    frmSetBackground dialog(study->db());
    // Row 3 becomes the grid's active, selected row without a release.
    auto* grid = Child<QTableView>(dialog, "fpsTimebars");
    // Column 1 with the Rows flag selects all of Gamma's row, yet sends no release, so no refresh
    // follows.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(2, 1),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Keys move and select as the grid does; only the release refreshes.
    QTest::keyPress(grid, Qt::Key(key));
    QTest::keyRelease(grid, Qt::Key(key));
    QCOMPARE(Boxes(dialog), boxes);
}

void tst_frmSetBackground::selectAllKeepsTheDatesTyped_data()
{
    QTest::addColumn<QString>("desktop");
    // An invalid date marks a box left untyped.
    QTest::addColumn<QList<QDate>>("typed"); // into the three boxes; invalid: not typed
    QTest::addColumn<QList<QDate>>("dates"); // in the boxes after Select All, then stored

    const QDate none;
    // The same typed dates under three default locales. TypedDate::ShortText writes each date in
    // the locale that is current, and the dialog must read it back.
    for (const char* desktop : {"en_US", "de_DE", "fr_FR"}) {
        const QByteArray on = QByteArray(" on ") + desktop;
        // Alpha's background display start is 1/1/2011. The empty display box takes it, and it is
        // then pulled back to the typed start of 1/1/2010.
        QTest::newRow("start and end typed" + on)
            << desktop << QList<QDate> {none, QDate(2010, 1, 1), QDate(2019, 12, 31)}
            << QList<QDate> {QDate(2010, 1, 1), QDate(2010, 1, 1), QDate(2019, 12, 31)};
    }
    QTest::newRow("all three typed")
        << "en_US" << QList<QDate> {QDate(2009, 6, 1), QDate(2010, 1, 1), QDate(2019, 12, 31)}
        << QList<QDate> {QDate(2009, 6, 1), QDate(2010, 1, 1), QDate(2019, 12, 31)};
    // 06/30/2010 is before Alpha's 1/1/2011 window. Both empty boxes take Alpha's dates and are
    // then pulled back to the typed end, so all three boxes read 06/30/2010.
    QTest::newRow("an end typed before the first drug's window")
        << "de_DE" << QList<QDate> {none, none, QDate(2010, 6, 30)}
        << QList<QDate> {QDate(2010, 6, 30), QDate(2010, 6, 30), QDate(2010, 6, 30)};
}

// Background Drugs with no row chosen, dates typed, then Select All: the boxes
// keep what was typed (a box left empty gets the first drug's date, in the
// order of the typed ones), and Update and OK store it in every drug.
void tst_frmSetBackground::selectAllKeepsTheDatesTyped()
{
    QFETCH(QString, desktop);
    QFETCH(QList<QDate>, typed);
    QFETCH(QList<QDate>, dates);
    QLocale::setDefault(QLocale(desktop));
    const auto english = qScopeGuard(
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });

    frmSetBackground dialog(study->db());
    dialog.show();
    Child<QRadioButton>(dialog, "optWells_1")->click();
    // The background list opens with nothing selected, so the boxes start empty.
    QCOMPARE(Boxes(dialog), QStringList({"", "", ""}));
    // Last box first, so that no box's date is moved to keep the order.
    for (int k = 2; k >= 0; --k)
        if (typed[k].isValid())
            TypeAndLeave(Box(dialog, k), TypedDate::ShortText(typed[k]));
    QTest::mouseClick(Child<QPushButton>(dialog, "cmdSelectAll"), Qt::LeftButton);
    QStringList shown;
    for (const QDate& date : dates)
        shown << TypedDate::ShortText(date);
    QCOMPARE(Boxes(dialog), shown);
    QTest::mouseClick(Child<QPushButton>(dialog, "cmdSet"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(prompts->titles(), QStringList());
    // The window closed on OK, with no question asked.
    QVERIFY(!dialog.isVisible());
    const QString window
        = QStringLiteral(" %1 %2 %3").arg(Plain(dates[0]), Plain(dates[1]), Plain(dates[2]));
    // Both background rows get the same window, and the intra list is unchanged.
    QCOMPARE(Stored(true), QStringList({"Alpha" + window, "Gamma" + window}));
    QCOMPARE(Stored(false), intraStored);
}

void tst_frmSetBackground::typedDatesStayWhenTheRowsChange_data()
{
    QTest::addColumn<QString>("step");      // what the user does after typing
    QTest::addColumn<QStringList>("boxes"); // then
    const QStringList typed {"01/01/1950", "01/01/2000", "06/30/2021"};
    QTest::newRow("a click on another row") << "click" << typed;
    QTest::newRow("Down in the grid") << "down" << typed;
    QTest::newRow("Select None") << "none" << typed;
    QTest::newRow("the other list") << "other list" << typed;
    // Applied, they stand in the rows: the boxes follow the rows again.
    QTest::newRow("updated, then a click on another row")
        << "update, click" << QStringList {"01/01/2019", "02/01/2019", "12/31/2019"};
}

// An end typed over Alpha's and not applied stays in its box whatever the
// user does to the rows: nothing takes it away without a word, and Update
// gives it to the rows then selected.
void tst_frmSetBackground::typedDatesStayWhenTheRowsChange()
{
    QFETCH(QString, step);
    QFETCH(QStringList, boxes);

    frmSetBackground dialog(study->db());
    dialog.show();
    auto* grid = Child<QTableView>(dialog, "fpsTimebars");
    // Typed over Alpha's end of 12/31/2060 and not yet applied.
    TypeAndLeave(Box(dialog, 2), QStringLiteral("06/30/2021"));
    if (step == QLatin1String("click")) {
        Select(dialog, {3}, 3);
    } else if (step == QLatin1String("down")) {
        // Focus on the grid, so that Down moves the grid's active row rather than a box's cursor.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
    } else if (step == QLatin1String("none")) {
        Child<QPushButton>(dialog, "cmdDeselectAll")->click();
    } else if (step == QLatin1String("other list")) {
        Child<QRadioButton>(dialog, "optWells_1")->click();
    } else if (step == QLatin1String("update, click")) {
        // Set puts the typed end into Alpha. A click on Gamma afterwards loads Gamma's own dates
        // into the boxes.
        Child<QPushButton>(dialog, "cmdSet")->click();
        Select(dialog, {3}, 3);
    }
    QCOMPARE(Boxes(dialog), boxes);
    // Only the applied update counts as a change, so only that step needs an answer to the close
    // question.
    if (step.startsWith(QLatin1String("update")))
        prompts->answer(Prompt::No);
    dialog.reject();
}

void tst_frmSetBackground::eachListKeepsItsOwnRowsAndSelection()
{
    frmSetBackground dialog(study->db());
    auto* grid = Child<QTableView>(dialog, "fpsTimebars");
    // The intra selection is rows 2 and 3, with Gamma active. It must come back when this list is
    // shown again.
    Select(dialog, {2, 3}, 3);
    Child<QRadioButton>(dialog, "optWells_1")->click();
    // The background grid shows only Alpha and Gamma, with a selection of its own that starts
    // empty.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("Gamma"));
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 0);
    // Nothing selected in this list: empty boxes, no update.
    QCOMPARE(Boxes(dialog), QStringList({"", "", ""}));
    QVERIFY(!Child<QPushButton>(dialog, "cmdSet")->isEnabled());
    Child<QPushButton>(dialog, "cmdSelectAll")->click();
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
    // Select All in the background list shows the first row's dates, Alpha's 2011 window.
    QCOMPARE(Boxes(dialog), QStringList({"01/01/2011", "01/01/2011", "12/31/2011"}));
    // A new start of 06/01/2011, set into both background rows.
    TypeAndLeave(Box(dialog, 1), QStringLiteral("06/01/2011"));
    Child<QPushButton>(dialog, "cmdSet")->click();
    // Back to the intra list: its own selection, and row 1 is not selected.
    Child<QRadioButton>(dialog, "optWells_0")->click();
    QCOMPARE(grid->model()->rowCount(), 3);
    QList<int> selected;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        selected << index.row() + 1;
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected, QList<int>({2, 3}));
    // Back in the intra list, the boxes show Beta's window, row 2, the first of the restored
    // selection.
    QCOMPARE(Boxes(dialog), QStringList({"01/01/2018", "03/01/2018", "06/30/2018"}));
    Child<QPushButton>(dialog, "cmdDeselectAll")->click();
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 0);
    Child<QPushButton>(dialog, "cmdOK")->click();
    // The intra list is unchanged, and both background rows carry the updated start.
    QCOMPARE(Stored(false), intraStored);
    QCOMPARE(Stored(true),
        QStringList({"Alpha 1/1/2011 6/1/2011 12/31/2011", "Gamma 1/1/2011 6/1/2011 12/31/2011"}));
}

void tst_frmSetBackground::theChosenListStaysChosen_data()
{
    // What the user does to the "Time Periods for" options, in order: "intra"
    // and "background" click an option, "alt+t" presses the label's key.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("inter"); // the list then chosen: false intra, true background
    QTest::newRow("click on the chosen Intra-Drug") << QStringList {"intra"} << false;
    QTest::newRow("Alt+T on the chosen Intra-Drug") << QStringList {"alt+t"} << false;
    QTest::newRow("click on the chosen Background Drugs")
        << QStringList {"background", "background"} << true;
    QTest::newRow("Alt+T from Background Drugs") << QStringList {"background", "alt+t"} << false;
}

// One option is always chosen and the grid shows its list, so the dates the
// user updates land in the list chosen and nowhere else.
void tst_frmSetBackground::theChosenListStaysChosen()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, inter);
    // Snapshot of the list not chosen, to prove below that the saved dates go only into the chosen
    // list.
    const QStringList otherStored = Stored(!inter);
    frmSetBackground dialog(study->db());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* intra = Child<QRadioButton>(dialog, "optWells_0");
    auto* background = Child<QRadioButton>(dialog, "optWells_1");
    for (const QString& step : steps) {
        if (step == QLatin1String("alt+t")) {
            // Alt+T is the option label's key. The case expects it to move focus to the intra
            // option and choose that list.
            QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
            // QTRY_VERIFY keeps polling, so the focus and the released button state have time to
            // settle.
            QTRY_VERIFY(intra->hasFocus() && !intra->isDown());
        } else {
            QTest::mouseClick(step == QLatin1String("intra") ? intra : background, Qt::LeftButton);
        }
    }
    QCOMPARE(intra->isChecked(), !inter);
    QCOMPARE(background->isChecked(), inter);
    auto* grid = Child<QTableView>(dialog, "fpsTimebars");
    // Two rows for the background list and three for the intra list.
    QCOMPARE(grid->model()->rowCount(), inter ? 2 : 3);

    QTest::mouseClick(Child<QPushButton>(dialog, "cmdSelectAll"), Qt::LeftButton);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), inter ? 2 : 3);
    // Last box first, so that no box's date is moved to keep the order.
    TypeAndLeave(Box(dialog, 2), QStringLiteral("11/30/2015"));
    TypeAndLeave(Box(dialog, 1), QStringLiteral("02/01/2015"));
    TypeAndLeave(Box(dialog, 0), QStringLiteral("01/01/2015"));
    QTest::mouseClick(Child<QPushButton>(dialog, "cmdSet"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    const QStringList names
        = inter ? QStringList {"Alpha", "Gamma"} : QStringList {"Alpha", "Beta", "Gamma"};
    QStringList updated;
    for (const QString& name : names)
        updated << name + QStringLiteral(" 1/1/2015 2/1/2015 11/30/2015");
    QCOMPARE(Stored(inter), updated);
    QCOMPARE(Stored(!inter), otherStored);
}

void tst_frmSetBackground::okAsksWhenSelectedRowsDiffer_data()
{
    QTest::addColumn<QList<int>>("selected");
    // The typed end, 08/31/2018, differs from Beta's stored 06/30/2018, so OK has a difference to
    // ask about.
    QTest::addColumn<QString>("typedEnd"); // empty: the boxes keep the row's dates
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("betaEnd"); // as stored afterwards

    QTest::newRow("no row selected") << QList<int> {} << "" << 0 << false << true << "06/30/2018";
    QTest::newRow("the boxes match") << QList<int> {2} << "" << 0 << false << true << "06/30/2018";
    QTest::newRow("differs, Cancel: stays open, nothing saved")
        << QList<int> {2} << "08/31/2018" << int(Prompt::Cancel) << true << false << "06/30/2018";
    QTest::newRow("differs, No: saved as the rows are")
        << QList<int> {2} << "08/31/2018" << int(Prompt::No) << true << true << "06/30/2018";
    QTest::newRow("differs, Yes: updated, then saved")
        << QList<int> {2} << "08/31/2018" << int(Prompt::Yes) << true << true << "08/31/2018";
    // Typing and then Select None gives the second question, an Ok/Cancel form about saving
    // without the dates.
    QTest::newRow("typed, then none selected, Cancel: stays open, nothing saved")
        << QList<int> {} << "08/31/2018" << int(Prompt::Cancel) << true << false << "06/30/2018";
    QTest::newRow("typed, then none selected, OK: saved without them")
        << QList<int> {} << "08/31/2018" << int(Prompt::Ok) << true << true << "06/30/2018";
}

void tst_frmSetBackground::okAsksWhenSelectedRowsDiffer()
{
    QFETCH(QList<int>, selected);
    QFETCH(QString, typedEnd);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(QString, betaEnd);

    frmSetBackground dialog(study->db());
    dialog.show();
    // Beta is selected and active first, so any end typed below is compared against Beta's row.
    Select(dialog, {2}, 2);
    if (!typedEnd.isEmpty())
        TypeAndLeave(Box(dialog, 2), typedEnd);
    // Every drug deselected after typing, as Select None does it; the boxes
    // still show what was typed.
    if (selected.isEmpty() && !typedEnd.isEmpty()) {
        QTest::mouseClick(Child<QPushButton>(dialog, "cmdDeselectAll"), Qt::LeftButton);
        QCOMPARE(Box(dialog, 2)->text(), typedEnd);
    } else {
        Select(dialog, selected, 2);
    }
    // The background option also changes, so a save shows in the study.
    Child<QRadioButton>(dialog, "optBackTime_1")->setChecked(true);
    if (asked)
        prompts->answer(Prompt::Answer(answer));
    Child<QPushButton>(dialog, "cmdOK")->click();
    if (asked) {
        QCOMPARE(prompts->shown.size(), 1);
        const Prompt::Message& m = prompts->shown.at(0);
        QCOMPARE(m.title, QStringLiteral("Update Selected Drugs"));
        QCOMPARE(m.icon, Prompt::Icon::Exclamation);
        if (selected.isEmpty()) {
            QCOMPARE(m.text,
                QStringLiteral("No drugs are selected, so the Time Window dates have not been "
                               "given to any drug.\n\rWould you like to save without them?"));
            QCOMPARE(m.buttons, Prompt::Buttons::OkCancel);
            // With nothing selected, Cancel is the default answer.
            QCOMPARE(Prompt::defaultAnswer(m), Prompt::Cancel);
        } else {
            QCOMPARE(m.text,
                QStringLiteral("The currently selected drugs have not been updated to reflect "
                               "the Time Window dates.\n\rWould you like to update them before "
                               "saving?"));
            QCOMPARE(m.buttons, Prompt::Buttons::YesNoCancel);
        }
    } else {
        QCOMPARE(prompts->titles(), QStringList());
    }
    QCOMPARE(dialog.isVisible(), !closed);
    QCOMPARE(TimeWindowEditor::ReadBackgroundSettings(*study->db()).BackgroundTimeWindow,
        qint16(closed ? 1 : 0));
    // Beta's stored end is read back. betaEnd is the MM/dd/yyyy form, converted to the stored
    // short form.
    QCOMPARE(Stored(false).at(1),
        QStringLiteral("Beta 1/1/2018 3/1/2018 ")
            + Plain(QDate::fromString(betaEnd, QStringLiteral("MM/dd/yyyy"))));
    if (!closed) {
        // Still open with the option changed, so the close asks. No closes it without saving.
        prompts->answer(Prompt::No);
        dialog.reject();
    }
}

void tst_frmSetBackground::closeAsksOnlyAfterChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer"); // to the close question
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");

    QTest::newRow("lists switched and rows selected: no question")
        << "select" << 0 << false << false;
    QTest::newRow("a box typed but not applied: no question") << "box" << 0 << false << false;
    QTest::newRow("rows updated, Yes saves") << "update" << int(Prompt::Yes) << true << true;
    QTest::newRow("rows updated, No keeps the study")
        << "update" << int(Prompt::No) << true << false;
    QTest::newRow("the check box") << "check" << int(Prompt::Yes) << true << true;
    QTest::newRow("the background option") << "option" << int(Prompt::Yes) << true << true;
    QTest::newRow("the ignore-after date") << "ignore" << int(Prompt::Yes) << true << true;
}

void tst_frmSetBackground::closeAsksOnlyAfterChanges()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, saved);

    frmSetBackground dialog(study->db());
    dialog.show();
    // Rows 1 and 2 are selected with Beta active, so the boxes hold Beta's dates.
    Select(dialog, {1, 2}, 2);
    if (change == QLatin1String("select")) {
        // Switching lists and changing the other list's selection counts as no change: cancel asks
        // nothing.
        Child<QRadioButton>(dialog, "optWells_1")->click();
        Child<QPushButton>(dialog, "cmdSelectAll")->click();
        Child<QRadioButton>(dialog, "optWells_0")->click();
    } else if (change == QLatin1String("box")) {
        TypeAndLeave(Box(dialog, 0), QStringLiteral("01/01/2017"));
    } else if (change == QLatin1String("update")) {
        // The display start of 01/01/2017 is set into Alpha and Beta, which counts as a change.
        TypeAndLeave(Box(dialog, 0), QStringLiteral("01/01/2017"));
        Child<QPushButton>(dialog, "cmdSet")->click();
    } else if (change == QLatin1String("check")) {
        Child<QCheckBox>(dialog, "chkIgnoreAfter")->click();
    } else if (change == QLatin1String("option")) {
        Child<QRadioButton>(dialog, "optBackTime_1")->click();
    } else if (change == QLatin1String("ignore")) {
        // "3/2012" completes to 03/31/2012, the last day of March, as checked below.
        TypeAndLeave(Child<QLineEdit>(dialog, "txtIgnoreAfter"), QStringLiteral("3/2012"));
    }
    if (asked)
        prompts->answer(Prompt::Answer(answer));
    Child<QPushButton>(dialog, "cmdCancel")->click();
    QVERIFY(!dialog.isVisible());
    if (asked) {
        QCOMPARE(prompts->shown.size(), 1);
        const Prompt::Message& m = prompts->shown.at(0);
        QCOMPARE(m.title, QStringLiteral("Time Window"));
        QCOMPARE(m.text,
            QStringLiteral("The time windows have changed.  Do you wish to save your changes?"));
        QCOMPARE(m.icon, Prompt::Icon::Question);
        QCOMPARE(m.buttons, Prompt::Buttons::YesNo);
    } else {
        QCOMPARE(prompts->titles(), QStringList());
    }
    const auto settings = TimeWindowEditor::ReadBackgroundSettings(*study->db());
    if (change == QLatin1String("update"))
        QCOMPARE(Stored(false).at(1).startsWith(QLatin1String("Beta 1/1/2017 ")), saved);
    if (change == QLatin1String("check"))
        QCOMPARE(settings.ClipData, saved);
    if (change == QLatin1String("option"))
        QCOMPARE(settings.BackgroundTimeWindow, qint16(saved ? 1 : 0));
    // When not saved, the ignore-after date is still the study's 12/31/2010.
    if (change == QLatin1String("ignore"))
        QCOMPARE(settings.IgnoreAfter, saved ? QDate(2012, 3, 31) : QDate(2010, 12, 31));
    if (!saved)
        QCOMPARE(Stored(false), intraStored);
}

void tst_frmSetBackground::aRefusedSaveKeepsTheWindowOpen()
{
    // The trigger makes the database abort, with this message, any update that writes a row whose
    // Inter is 1. The assertions below expect OK to store neither the intra rows nor the option.
    QSqlQuery refuse(study->db()->connection());
    QVERIFY(refuse.exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON TimeWindow WHEN NEW.Inter = 1"
                       " BEGIN SELECT RAISE(ABORT, 'the study is read-only'); END")));
    frmSetBackground dialog(study->db());
    dialog.show();
    Select(dialog, {1, 3}, 1);
    TypeAndLeave(Box(dialog, 2), QStringLiteral("05/31/2021"));
    Child<QPushButton>(dialog, "cmdSet")->click();
    Child<QRadioButton>(dialog, "optBackTime_1")->click();
    Child<QPushButton>(dialog, "cmdOK")->click();
    // The refusal is reported once under "Database Error", and its text carries the database's
    // message.
    QCOMPARE(prompts->titles(), QStringList {"Database Error"});
    QVERIFY(prompts->shown.at(0).text.contains(QLatin1String("the study is read-only")));
    QVERIFY(dialog.isVisible());
    // The window stays open with the typed end still in its box, so the user's edit is not lost.
    QCOMPARE(Box(dialog, 2)->text(), QStringLiteral("05/31/2021"));
    QCOMPARE(Stored(false), intraStored);
    QCOMPARE(
        TimeWindowEditor::ReadBackgroundSettings(*study->db()).BackgroundTimeWindow, qint16(0));
    // Yes to the close question fails the same way and keeps the window; No
    // closes it.
    prompts->answer(Prompt::Yes);
    dialog.reject();
    QVERIFY(dialog.isVisible());
    prompts->answer(Prompt::No);
    dialog.reject();
    QVERIFY(!dialog.isVisible());
    // The trigger is dropped before the last read of the intra list.
    QVERIFY(refuse.exec(QStringLiteral("DROP TRIGGER refuse")));
    QCOMPARE(Stored(false), intraStored);
}

void tst_frmSetBackground::coloursAreKeptOnEveryClose()
{
    // Reads the two colours back as integers. The default string is the fallback when nothing is
    // stored.
    auto stored = [] {
        QVariantList values;
        INISettings::ReadINISetting(QStringLiteral("Background"), QStringLiteral("Colors"),
            QStringLiteral("16776960,65535"), QString(), values, 2, INISettings::TypeLong);
        return QList<int> {values.value(0).toInt(), values.value(1).toInt()};
    };
    // The case starts from 255 and 65280, not init's default, so a change to either is visible.
    INISettings::SaveINISetting(
        QStringLiteral("Background"), QStringLiteral("Colors"), QStringLiteral("255,65280"));
    {
        // A cancelled colour dialog changes nothing; a chosen colour is kept
        // (as blue-green-red) on a close that asks nothing.
        frmSetBackground dialog(study->db());
        QWidget* swatch = Child<QWidget>(dialog, "picColor_0");
        // No colour is queued yet, so this dialog is cancelled and nothing changes. The same holds
        // for the second swatch.
        QTest::mouseClick(swatch, Qt::LeftButton);
        QTest::mouseClick(Child<QWidget>(dialog, "picColor_1"), Qt::LeftButton);
        // Queues a chosen colour for the next colour request.
        prompts->chooseColour(QColor(0x10, 0x20, 0x30));
        QTest::mouseClick(swatch, Qt::LeftButton);
        dialog.reject();
    }
    QCOMPARE(prompts->titles(), QStringList());
    // QColor(0x10, 0x20, 0x30) is kept as blue-green-red, with red in the low byte, which gives
    // 0x302010. The second colour is untouched.
    QCOMPARE(stored(), QList<int>({0x302010, 65280}));
    // Each swatch opens the dialog under its own title, from its colour as it
    // stands (the stored 255 and 65280 are red and green).
    QStringList requests;
    // colourTitles and colourRequests are read in step by index. There are three requests, the
    // cancelled ones included.
    for (int i = 0; i < prompts->colourTitles.size(); ++i)
        requests << prompts->colourTitles.at(i) + QLatin1Char(' ')
                + prompts->colourRequests.value(i).name();
    QCOMPARE(requests,
        QStringList({"Display Indicator #ff0000", "Background Indicator #00ff00",
            "Display Indicator #ff0000"}));
}

namespace {

// Pixels of a colour in a widget as it paints itself.
int PixelsOf(QWidget* widget, const QColor& colour)
{
    // grab renders the widget into an image. QColor::rgb() gives an opaque value on both sides, so
    // alpha plays no part in the count.
    const QImage image = widget->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

} // namespace

void tst_frmSetBackground::aNewColourRedrawsItsPictures()
{
    frmSetBackground dialog(study->db());
    // A fixed size gives the timeline, the swatch and the grid room enough to draw.
    dialog.resize(700, 600);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The colour shows in three places: the timeline, the first swatch and the grid's viewport.
    QWidget* pictures[] = {Child<QWidget>(dialog, "picMaster"),
        Child<QWidget>(dialog, "picColor_0"), Child<QTableView>(dialog, "fpsTimebars")->viewport()};
    const QColor cyan(0, 255, 255), red(255, 0, 0);
    for (QWidget* picture : pictures) {
        // The case expects the first colour to be drawn as cyan from the defaults, with no red in
        // any picture.
        QVERIFY2(PixelsOf(picture, cyan) > 0, qPrintable(picture->objectName()));
        QCOMPARE(PixelsOf(picture, red), 0);
    }
    // Cancelled: nothing changes.
    QTest::mouseClick(Child<QWidget>(dialog, "picColor_0"), Qt::LeftButton);
    for (QWidget* picture : pictures)
        QCOMPARE(PixelsOf(picture, red), 0);
    prompts->chooseColour(red);
    QTest::mouseClick(Child<QWidget>(dialog, "picColor_0"), Qt::LeftButton);
    // After the change, red must appear in all three pictures and no cyan must remain.
    for (QWidget* picture : pictures) {
        QVERIFY2(PixelsOf(picture, red) > 0, qPrintable(picture->objectName()));
        QCOMPARE(PixelsOf(picture, cyan), 0);
    }
    dialog.reject();
}

void tst_frmSetBackground::theTimelineReadsOutTheDateOnItsBand()
{
    frmSetBackground dialog(study->db());
    dialog.resize(700, 600);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget* timeline = Child<QWidget>(dialog, "picMaster");
    // The timeline's width less qRound(70.0) pixels. The case treats half of this width as a point
    // on the band.
    const int usable = timeline->width() - qRound(1050 / 15.0);
    const int middle = timeline->height() / 2;
    // Left of the band, and a left click: no balloon.
    QTest::mousePress(timeline, Qt::RightButton, {}, QPoint(1, middle));
    QVERIFY(!Balloon::BalloonShowing());
    QTest::mouseRelease(timeline, Qt::RightButton, {}, QPoint(1, middle));
    // A left click on the band shows no balloon either. Only the right button reads out a date.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(usable / 2, middle));
    QVERIFY(!Balloon::BalloonShowing());
    // On the band: a date, gone when the button is released.
    QTest::mousePress(timeline, Qt::RightButton, {}, QPoint(usable / 2, middle));
    QVERIFY(Balloon::BalloonShowing());
    const QString text = Balloon::Window()->findChild<QLabel*>("lblHelp")->text();
    // A month name, the day, a comma and a four-digit year, for example "June 5, 2020".
    QVERIFY2(
        QRegularExpression(QStringLiteral("^[A-Z][a-z]+ \\d{1,2}, \\d{4}$")).match(text).hasMatch(),
        qPrintable(text));
    QTest::mouseRelease(timeline, Qt::RightButton, {}, QPoint(usable / 2, middle));
    // Releasing the right button puts the balloon away.
    QVERIFY(!Balloon::BalloonShowing());
    dialog.reject();
}

void tst_frmSetBackground::theUncalledDateCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("complains");
    QTest::newRow("a date") << "03/15/2004" << false;
    QTest::newRow("month and year") << "2/2004" << false;
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("words") << "soon" << true;
    QTest::newRow("month 15") << "15/03/2004" << true;
}

void tst_frmSetBackground::theUncalledDateCheck()
{
    QFETCH(QString, typed);
    QFETCH(bool, complains);
    frmSetBackground dialog(study->db());
    // Focus starts on OK, so a complaint must move focus to box 1.
    Child<QPushButton>(dialog, "cmdOK")->setFocus();
    // setText sends no focus events, so the leave handling does not run and only the direct call
    // below checks the text.
    Box(dialog, 1)->setText(typed);
    // Returns true for text it accepts. The rows show that a full date, a month with year, and an
    // empty box all pass.
    QCOMPARE(dialog.CheckWindowDateFormat(1), !complains);
    if (complains) {
        QCOMPARE(prompts->shown.size(), 1);
        QCOMPARE(prompts->shown.at(0).title, QStringLiteral("Vigitrax"));
        QCOMPARE(prompts->shown.at(0).text,
            QStringLiteral("Date format is invalid.  Please re-enter the start date in the "
                           "format mm/dd/yyyy."));
        QCOMPARE(prompts->shown.at(0).icon, Prompt::Icon::Exclamation);
        QCOMPARE(dialog.focusWidget(), Box(dialog, 1));
    } else {
        QVERIFY(prompts->shown.isEmpty());
    }
    // The box keeps what was typed either way.
    QCOMPARE(Box(dialog, 1)->text(), typed);
    dialog.reject();
}

void tst_frmSetBackground::refreshingTheCurrentDates()
{
    frmSetBackground dialog(study->db());
    // Intra list: rows 2 and 3 selected, 3 active; the refresh starts from row 1,
    // which is not selected, so the first selected row shows.
    Select(dialog, {2, 3}, 3);
    // Rows 2 and 3 are selected with row 3 active, so the boxes show Gamma's intra window.
    QCOMPARE(Boxes(dialog), QStringList({"01/01/2019", "02/01/2019", "12/31/2019"}));
    dialog.RefreshCurrentDates();
    // After the refresh the boxes show Beta's window, row 2.
    QCOMPARE(Boxes(dialog), QStringList({"01/01/2018", "03/01/2018", "06/30/2018"}));
    // Background list: the active row, already shown, keeps an edit in its box.
    Child<QRadioButton>(dialog, "optWells_1")->click();
    Select(dialog, {2}, 2);
    // Typed without focus events, so the edit has gone through no leave handling.
    Box(dialog, 0)->setText(QStringLiteral("07/04/2020"));
    dialog.RefreshCurrentDates();
    // Only box 0 keeps the edit. The other two show Gamma's background dates, 01/01/2020 and
    // 12/31/2020.
    QCOMPARE(Boxes(dialog), QStringList({"07/04/2020", "01/01/2020", "12/31/2020"}));
    QVERIFY(prompts->shown.isEmpty());
    dialog.reject();
}

// QTEST_MAIN creates the QApplication and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_frmSetBackground)
#include "tst_frmSetBackground.moc"
