// Window tests of the graphs-per-page dialog.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/ScriptedPrompts.h"
#include "printing/PageLayout.h"
#include "printing/Print.h"
#include "printing/forms/frmPageLayout.h"
#include "results/graphs/forms/GraphPicture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

// Drives the graphs-per-page dialog through its widgets and checks what it stores and what it
// asks. Each test builds a frmPageLayout, types into its boxes or clicks its options, presses OK
// or Cancel, then reads back Settings::ReadPageLayout or the prompts recorded by ScriptedPrompts.
// init points QSettings at a fresh temporary directory and installs a RecordingPrintDevice through
// Print::SetPrinter, so each test starts with no stored layout. cleanup removes that printer and
// checks that no top-level window is left behind. Data-driven tests pair a _data row table with
// one test body.
class tst_frmPageLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();
    void firstUse();
    void roundedEntrySaved();
    void invalidEntries_data();
    void invalidEntries();
    void emptyBoxKeepsStoredValue();
    void landscapeWarningStillSaves();
    void cancelAsksWhenChanged_data();
    void cancelAsksWhenChanged();
    void aClickOnTheChosenLayoutKeepsIt_data();
    void aClickOnTheChosenLayoutKeepsIt();
    void refusedValueKeepsTheLastLayoutDrawn_data();
    void refusedValueKeepsTheLastLayoutDrawn();

private:
    // A new directory per test holds the settings file, so values stored by one test never reach
    // the next.
    std::unique_ptr<QTemporaryDir> dir;
    // Records each prompt the dialog raises (read through shown and titles) and gives back the
    // answer set with answer().
    std::unique_ptr<ScriptedPrompts> prompts;
    // Handed to Print::SetPrinter by address, so it must outlive each dialog; a test sets its
    // landscape flag before building the dialog.
    RecordingPrintDevice printer;
};

void tst_frmPageLayout::init()
{
    // Replacing the directory and repointing the user-scope INI path means every PageLayout key
    // starts out unset.
    dir = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->filePath("s"));
    prompts = std::make_unique<ScriptedPrompts>();
    // Reset to a default device so a landscape flag set in one test does not carry into the next.
    printer = RecordingPrintDevice();
    Print::SetPrinter(&printer);
}

void tst_frmPageLayout::cleanup()
{
    // Cleared before the member is reset, so the print module holds no pointer to it between
    // tests.
    Print::SetPrinter(nullptr);
    prompts.reset();
    // Every dialog here lives on the stack, so none may still be a top-level widget once the test
    // returns.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmPageLayout::firstUse()
{
    // With nothing stored, the dialog shows the custom layout (option 4), the first orientation,
    // and 1 across by 3 down.
    frmPageLayout dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Graphical Layout"));
    QVERIFY(dialog.optLayout[4]->isChecked());
    QVERIFY(dialog.optOrientation[0]->isChecked());
    QCOMPARE(dialog.txtAcross->text(), QStringLiteral("1"));
    QCOMPARE(dialog.txtDown->text(), QStringLiteral("3"));
    QVERIFY(!dialog.frmCustom->isHidden());
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    const GraphPageLayout layout = Settings::ReadPageLayout();
    // OK with the custom layout stores GraphsPerPage as 0, together with the custom down count of
    // 3.
    QCOMPARE(layout.GraphsPerPage, 0);
    QCOMPARE(layout.GraphsDown, 3);
    QVERIFY(prompts->shown.isEmpty());
}

void tst_frmPageLayout::roundedEntrySaved()
{
    frmPageLayout dialog;
    // A fractional entry is accepted without a prompt and stored rounded: 2.6 is saved as 3
    // across.
    dialog.txtAcross->setText(QStringLiteral("2.6"));
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QVERIFY(prompts->shown.isEmpty());
    QCOMPARE(Settings::ReadPageLayout().GraphsAcross, 3);
}

void tst_frmPageLayout::invalidEntries_data()
{
    // across picks which box gets the typed text, and text is the exact message expected. The rows
    // cover a value below the range (0), one above it (6), and a non-number.
    QTest::addColumn<bool>("across");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 across") << true << "0"
                              << "Please enter a value between 1 and 5 for the number of graphs "
                                 "across the page.";
    QTest::newRow("6 down") << false << "6"
                            << "Please enter a value between 1 and 5 for the number of graphs down "
                               "the page.";
    QTest::newRow("a letter") << true << "x"
                              << "A non-numeric value has been entered for the number of graphs "
                                 "across the page.  Please enter a numeric value between 1 and 5.";
}

void tst_frmPageLayout::invalidEntries()
{
    QFETCH(bool, across);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    // A stored four-a-page layout opens with option 2 checked; the test then checks that a refused
    // entry switches the view to custom without overwriting the stored 4.
    INISettings::SaveINISetting("PageLayout", "GraphsPerPage", "4");
    frmPageLayout dialog;
    dialog.show();
    // The dialog must be active so that the focus check after the refusal is meaningful.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(dialog.optLayout[2]->isChecked());
    QLineEdit* box = across ? dialog.txtAcross : dialog.txtDown;
    box->setText(typed);
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QCOMPARE(prompts->titles(), QStringList {"Invalid Entry"});
    QCOMPARE(prompts->shown[0].text, text);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.optLayout[4]->isChecked()); // the custom layout is shown
    QCOMPARE(Settings::ReadPageLayout().GraphsPerPage, 4);
    // The keys are back in the refused box, its text selected: what is typed
    // next replaces it.
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->selectedText(), typed);
    // Typing 2 replaces the selected text; the second OK is then accepted and stores 0, the custom
    // layout.
    QTest::keyClicks(box, QStringLiteral("2"));
    QCOMPARE(box->text(), QStringLiteral("2"));
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QCOMPARE(Settings::ReadPageLayout().GraphsPerPage, 0);
}

void tst_frmPageLayout::emptyBoxKeepsStoredValue()
{
    INISettings::SaveINISetting("PageLayout", "GraphsDown", "4");
    frmPageLayout dialog;
    // An empty box is not refused, and OK leaves the stored value of 4 in place.
    dialog.txtDown->clear();
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QVERIFY(prompts->shown.isEmpty());
    QCOMPARE(Settings::ReadPageLayout().GraphsDown, 4);
}

void tst_frmPageLayout::landscapeWarningStillSaves()
{
    // With a portrait printer, choosing layout 2 (four a page) raises a Page Layout prompt, but OK
    // still stores 4.
    printer.landscape = false;
    frmPageLayout dialog;
    dialog.optLayout[2]->click();
    QCOMPARE(prompts->titles(), QStringList {"Page Layout"});
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QCOMPARE(Settings::ReadPageLayout().GraphsPerPage, 4);
}

void tst_frmPageLayout::cancelAsksWhenChanged_data()
{
    // saved is 0 unless the orientation was changed to the second option and the answer was Yes,
    // which stores 1.
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("saved"); // stored Orientation afterwards
    QTest::newRow("unchanged: no question") << false << int(Prompt::Yes) << 0;
    QTest::newRow("changed, Yes saves") << true << int(Prompt::Yes) << 1;
    QTest::newRow("changed, No leaves") << true << int(Prompt::No) << 0;
}

void tst_frmPageLayout::cancelAsksWhenChanged()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(int, saved);
    frmPageLayout dialog;
    if (change)
        dialog.optOrientation[1]->click();
    // The answer is scripted before Cancel, so the save question gets it if it is asked.
    prompts->answer(Prompt::Answer(answer));
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    const QStringList titles = prompts->titles();
    // The save question is found by its title, and it is asked only when something changed.
    QCOMPARE(titles.contains("Vigitrax"), change);
    if (change)
        QCOMPARE(prompts->shown.last().text,
            QStringLiteral("The information has changed.  Do you wish to save your changes?"));
    QCOMPARE(Settings::ReadPageLayout().Orientation, saved);
}

void tst_frmPageLayout::aClickOnTheChosenLayoutKeepsIt_data()
{
    // The graphsPerPage value stored before opening, and the option expected checked: two a page
    // is option 0, custom (0) is option 4.
    QTest::addColumn<int>("graphsPerPage");
    QTest::addColumn<int>("option");
    QTest::newRow("two a page") << 2 << 0;
    QTest::newRow("custom") << 0 << 4;
}

// One layout is always chosen: a click on the chosen one leaves it chosen,
// whatever orientation the custom frame holds.
void tst_frmPageLayout::aClickOnTheChosenLayoutKeepsIt()
{
    QFETCH(int, graphsPerPage);
    QFETCH(int, option);
    INISettings::SaveINISetting("PageLayout", "GraphsPerPage", QString::number(graphsPerPage));
    frmPageLayout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.optLayout[option]->isChecked());
    // The preset layouts' options have no caption: click their round mark.
    QRadioButton* chosen = dialog.optLayout[option];
    // A style option is built as the button would paint itself, so subElementRect gives where its
    // indicator is drawn; clicking at its center hits the button even though it has no caption.
    QStyleOptionButton mark;
    mark.initFrom(chosen);
    mark.text = chosen->text();
    const QPoint at
        = chosen->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &mark, chosen).center();
    QTest::mouseClick(chosen, Qt::LeftButton, {}, at);
    // Exactly one layout option stays checked, and it is the one clicked.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(dialog.optLayout[i]->isChecked(), i == option);
    QVERIFY(dialog.optOrientation[0]->isChecked());
    // OK then stores the same GraphsPerPage that was there before the click.
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QCOMPARE(Settings::ReadPageLayout().GraphsPerPage, graphsPerPage);
}

void tst_frmPageLayout::refusedValueKeepsTheLastLayoutDrawn_data()
{
    QTest::addColumn<bool>("across");     // the box that holds the refused value
    QTest::addColumn<QString>("typed");   // the value refused
    QTest::addColumn<QString>("redrawn"); // what draws the picture again
    // The "other box" rows redraw the picture by finishing editing in the other box; the
    // "orientation" rows redraw it by switching to the second orientation and back.
    QTest::newRow("7 across, the down box left") << true << "7"
                                                 << "other box";
    QTest::newRow("0 down, the across box left") << false << "0"
                                                 << "other box";
    QTest::newRow("a letter across, landscape and back") << true << "x"
                                                         << "orientation";
    QTest::newRow("6 down, landscape and back") << false << "6"
                                                << "orientation";
}

// The custom picture shows the last layout accepted while a box holds a
// value that is refused, never an empty page.
void tst_frmPageLayout::refusedValueKeepsTheLastLayoutDrawn()
{
    QFETCH(bool, across);
    QFETCH(QString, typed);
    QFETCH(QString, redrawn);
    frmPageLayout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.optLayout[4]->isChecked());
    // A valid 2 across, then editingFinished, draws that layout; good is a deep copy, so later
    // drawing cannot change it.
    dialog.txtAcross->setText(QStringLiteral("2"));
    emit dialog.txtAcross->editingFinished();
    const QImage good = dialog.picCustom->surface().image().copy();
    qsizetype grey = 0; // the graphs' cells
    // Counts the pixels in the grey cells. More than a quarter of the image must be grey, which
    // shows that good holds a drawn layout and not a blank page.
    for (int y = 0; y < good.height(); ++y)
        for (int x = 0; x < good.width(); ++x)
            grey += good.pixelColor(x, y) == QColor(0xC0, 0xC0, 0xC0);
    QVERIFY(grey > good.width() * good.height() / 4);

    QLineEdit* box = across ? dialog.txtAcross : dialog.txtDown;
    QLineEdit* other = across ? dialog.txtDown : dialog.txtAcross;
    // Only setText is used on this box, with no editingFinished, so the redraw comes from the
    // other trigger and no prompt may appear.
    box->setText(typed);
    if (redrawn == QLatin1String("other box")) {
        emit other->editingFinished();
    } else {
        dialog.optOrientation[1]->click();
        dialog.optOrientation[0]->click();
    }
    QVERIFY(prompts->shown.isEmpty());
    // The picture still matches the last layout accepted.
    QCOMPARE(dialog.picCustom->surface().image(), good);
}

QTEST_MAIN(tst_frmPageLayout)
#include "tst_frmPageLayout.moc"
