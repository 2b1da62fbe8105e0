// Window tests of the print-options dialog.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/forms/UnclaimedAltKeys.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/ScriptedPrompts.h"
#include "platform/forms/QtPromptBackend.h"
#include "printing/forms/frmLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each test gets a fresh settings file and a recording printer with three fonts, and cleanup
// checks that every dialog and message box built during the test is gone.
class tst_frmLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();
    void tabRequest_data();
    void tabRequest();
    void okSavesAndKeepsTheValue();
    void cancelOfAKeptDialogRestoresStoredValues();
    void cancelOfAPlainDialogChangesNothing();
    void numberBoxesKeepOrRefuse_data();
    void numberBoxesKeepOrRefuse();
    void upDownStepsFromTheTypedSize();
    void numbersInTheUsersLocale_data();
    void numbersInTheUsersLocale();
    void drugMajorOrder();
    void screenSafeWhileLoading();
    void graphicalLayoutKeepsTheTab();
    void aRefusedMarginIsToldOnce_data();
    void aRefusedMarginIsToldOnce();
    void cancelWithARefusedMarginTellsNothing_data();
    void cancelWithARefusedMarginTellsNothing();
    void altKeysNoButtonTakesTypeNothingInAMargin();

private:
    static QString stored(const char* section, const char* key)
    {
        return INISettings::ReadINIValue(QLatin1String(section), QLatin1String(key),
            QStringLiteral("<none>"), INISettings::TypeWholeText)
            .toString();
    }

    // Replaced in each init; the old folder and its settings file are removed as the previous
    // QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> dir;
    RecordingPrintDevice printer;
    PrintOptions options;
};

void tst_frmLayout::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // Points the user-scope INI store at this test's own file, so stored() reads only what this
    // test wrote.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->filePath("settings"));
    printer.fonts = {"Courier New", "Arial", "Times"};
    Print::SetPrinter(&printer);
    // Options are rebuilt and loaded from the new, empty store, so no value lingers from an
    // earlier test.
    options = PrintOptions();
    options.load(0);
}

void tst_frmLayout::cleanup()
{
    Print::SetPrinter(nullptr);
    // Any dialog left open, or message box not answered, fails the test here.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmLayout::tabRequest_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QList<int>>("usable");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("keep");
    // The tag decides which tabs are enabled, which one is shown and whether the dialog is kept
    // loaded.
    QTest::newRow("273 page layout of a graph window") << 273 << QList<int> {0, 4} << 0 << false;
    QTest::newRow("4369 graph print") << 4369 << QList<int> {0, 4} << 0 << true;
    QTest::newRow("281 print current graph") << 281 << QList<int> {0, 3, 4} << 0 << false;
    QTest::newRow("4626 tables") << 4626 << QList<int> {1, 4} << 1 << true;
}

void tst_frmLayout::tabRequest()
{
    QFETCH(int, tag);
    QFETCH(QList<int>, usable);
    QFETCH(int, shown);
    QFETCH(bool, keep);
    frmLayout dialog(options, 0, tag);
    QList<int> enabled;
    for (int i = 0; i < dialog.tabLayout->count(); ++i)
        if (dialog.tabLayout->isTabEnabled(i))
            enabled << i;
    QCOMPARE(enabled, usable);
    QCOMPARE(dialog.tabLayout->currentIndex(), shown);
    QCOMPARE(dialog.keepLoaded(), keep);
    // The help topic follows the shown tab: 21610 plus ten per tab, so the tables row, showing tab
    // 1, gives 21620.
    QCOMPARE(HelpTopics::number(dialog.helpTopic()), 21610 + 10 * shown);
    // The worksheet and chart tabs and the legend box stay hidden whatever the tag, while the
    // margins tab is always visible.
    QVERIFY(!dialog.tabLayout->isTabVisible(frmLayout::WorksheetsTab));
    QVERIFY(!dialog.tabLayout->isTabVisible(frmLayout::PowerChartsTab));
    QVERIFY(dialog.tabLayout->isTabVisible(frmLayout::MarginsTab));
    QVERIFY(!dialog.chkLocationLegend->isVisibleTo(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Page Layouts"));
}

void tst_frmLayout::okSavesAndKeepsTheValue()
{
    frmLayout dialog(options, 0, 4369);
    dialog.chkIncludeTitles->setChecked(true);
    dialog.optYScaling[2]->setChecked(true);
    dialog.sldSymbol[0]->setValue(8);
    dialog.cboPlotFont->setCurrentText(QStringLiteral("Times"));
    dialog.txtPortMargin[2]->setText(QStringLiteral("2"));
    // OK writes both the options in memory and the store: third portrait margin 2 gives "1,1,2,1",
    // and scaling choice 2 is stored as "Auto".
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(options.IncludeTitles);
    QCOMPARE(options.YScaling, 2);
    QCOMPARE(options.SymbolSize, 8);
    QCOMPARE(options.plotFont(), QStringLiteral("Times"));
    QCOMPARE(options.portraitMargins().top, 2.0);
    QCOMPARE(stored("PlotsPrint", "ShowTitles"), QStringLiteral("True"));
    QCOMPARE(stored("Plots", "YScaling"), QStringLiteral("Auto"));
    QCOMPARE(stored("PlotsPrint", "Font"), QStringLiteral("Times"));
    QCOMPARE(stored("Margins", "Portrait"), QStringLiteral("1,1,2,1"));
}

void tst_frmLayout::cancelOfAKeptDialogRestoresStoredValues()
{
    // The store says True while the options say false, so what Cancel puts back can only have come
    // from the store.
    INISettings::SaveINISetting(
        QStringLiteral("PlotsPrint"), QStringLiteral("Isolate"), QStringLiteral("True"));
    options.IsolateCon = false; // the value drifted from the store
    frmLayout dialog(options, 0, 4369);
    dialog.chkIsolateCon->setChecked(false);
    dialog.chkFixHoriz->setChecked(true);
    // Cancel of a kept dialog reloads the stored values into options and boxes and writes nothing,
    // so HorizScaling stays unwritten.
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(options.IsolateCon);
    QVERIFY(!options.FixHoriz);
    QVERIFY(dialog.chkIsolateCon->isChecked());
    QCOMPARE(stored("PlotsPrint", "HorizScaling"), QStringLiteral("<none>"));
}

void tst_frmLayout::cancelOfAPlainDialogChangesNothing()
{
    options.IsolateCon = true;
    // Tag 273 is not kept loaded: Cancel leaves the options untouched and stores nothing.
    frmLayout dialog(options, 0, 273);
    QVERIFY(dialog.chkIsolateCon->isChecked());
    dialog.chkIsolateCon->setChecked(false);
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    QVERIFY(options.IsolateCon);
    QCOMPARE(stored("PlotsPrint", "Isolate"), QStringLiteral("<none>"));
}

// A number box keeps what it takes exactly as typed, in the desktop's own way of writing
// numbers, and refuses anything else with a message that names it; it never changes a
// value by itself. OK refuses the same, and the dialog stays.
void tst_frmLayout::numberBoxesKeepOrRefuse_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("margin"); // else the font size
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    // In C, margins take 0.5 to 3 inches with a point, so 0.2, 3.01 and "1,5" are refused; sizes
    // take 4 to 24 points, so 30 and 2 are refused.
    QTest::newRow("C margin 1.5") << "C" << true << "1.5" << true;
    QTest::newRow("C margin .75") << "C" << true << ".75" << true;
    QTest::newRow("C margin 0.5") << "C" << true << "0.5" << true;
    QTest::newRow("C margin 3") << "C" << true << "3" << true;
    QTest::newRow("C margin 1,5") << "C" << true << "1,5" << false;
    QTest::newRow("C margin abc") << "C" << true << "abc" << false;
    QTest::newRow("C margin 0.2") << "C" << true << "0.2" << false;
    QTest::newRow("C margin 3.01") << "C" << true << "3.01" << false;
    QTest::newRow("C size 24") << "C" << false << "24" << true;
    QTest::newRow("C size 30") << "C" << false << "30" << false;
    QTest::newRow("C size 2") << "C" << false << "2" << false;
    QTest::newRow("C size big") << "C" << false << "big" << false;
    QTest::newRow("de_DE margin 1,5") << "de_DE" << true << "1,5" << true;
    QTest::newRow("de_DE margin 1.5") << "de_DE" << true << "1.5" << false;
    QTest::newRow("de_DE size 9,5") << "de_DE" << false << "9,5" << true;
    QTest::newRow("de_DE size 9.5") << "de_DE" << false << "9.5" << false;
    QTest::newRow("fr_FR margin 1,5") << "fr_FR" << true << "1,5" << true;
    QTest::newRow("fr_FR margin 1.5") << "fr_FR" << true << "1.5" << false;
}

void tst_frmLayout::numberBoxesKeepOrRefuse()
{
    QFETCH(QString, locale);
    QFETCH(bool, margin);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    const QLocale before;
    // The default locale is switched for this row, and the guard restores it on every return.
    QLocale::setDefault(QLocale(locale));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    options = PrintOptions();
    options.load(0);
    // Each value is tried twice: once by finishing the edit in the box, once by OK, each with a
    // new dialog and fresh prompts.
    for (const bool byOk : {false, true}) {
        ScriptedPrompts prompts;
        frmLayout dialog(options, 0, 4369);
        dialog.show();
        dialog.tabLayout->setCurrentIndex(frmLayout::MarginsTab);
        QLineEdit* box = margin ? dialog.txtLandMargin[1] : dialog.txtFontSize;
        const QString shown = box->text();
        box->setFocus();
        box->setText(typed);
        if (byOk)
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        else
            emit box->editingFinished();
        // The dialog closes only when OK is clicked with a value the box takes.
        QCOMPARE(dialog.isVisible(), !(byOk && taken));
        if (taken) {
            QCOMPARE(box->text(), typed);
            QVERIFY(prompts.shown.isEmpty());
            if (byOk)
                QCOMPARE(margin ? options.LandMargin[1] : options.FontSize, typed);
            continue;
        }
        // A refused value puts back what the box showed and quotes the typed text in one "Invalid
        // Value".
        QCOMPARE(box->text(), shown);
        QCOMPARE(prompts.titles(), QStringList {"Invalid Value"});
        QVERIFY(prompts.shown[0].text.contains('"' + typed + '"'));
        const QLocale desktop(locale);
        // The lower margin bound is written the desktop's way: "0,5" in de_DE and fr_FR.
        QVERIFY(prompts.shown[0].text.contains(margin
                ? QStringLiteral("a number of inches from %1 to 3").arg(desktop.toString(0.5))
                : QStringLiteral("a number of points from 4 to 24")));
    }
}

void tst_frmLayout::upDownStepsFromTheTypedSize()
{
    frmLayout dialog(options, 0, 273);
    dialog.txtFontSize->setText(QStringLiteral("10"));
    // Stepping starts from the typed 10, so one step down gives 9.
    dialog.updTableFontSize->stepDown();
    QCOMPARE(dialog.txtFontSize->text(), QStringLiteral("9"));
}

// The boxes show the stored numbers, and read the typed ones, with the user's
// decimal separator; the store keeps the point.
void tst_frmLayout::numbersInTheUsersLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("point");
    QTest::newRow("C") << "C"
                       << ".";
    QTest::newRow("German") << "de_DE"
                            << ",";
    QTest::newRow("French") << "fr_FR"
                            << ",";
}

void tst_frmLayout::numbersInTheUsersLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, point);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    INISettings::SaveINISetting(
        QStringLiteral("Margins"), QStringLiteral("Portrait"), QStringLiteral("0.75,1,1,1"));
    INISettings::SaveINISetting(
        QStringLiteral("TablePrint"), QStringLiteral("FontSize"), QStringLiteral("9.5"));
    options = PrintOptions();
    options.load(0);
    frmLayout dialog(options, 0, 4369);
    // Stored 0.75 and 9.5 show as "0,75" and "9,5" in de_DE and fr_FR.
    QCOMPARE(dialog.txtPortMargin[0]->text(), "0" + point + "75");
    QCOMPARE(dialog.txtFontSize->text(), "9" + point + "5");
    dialog.txtPortMargin[2]->setText("1" + point + "25");
    dialog.txtFontSize->setText("10" + point + "25");
    // The spin box takes the whole part of the typed size: "10,25" gives 10.
    QCOMPARE(dialog.updTableFontSize->value(), 10);
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QCOMPARE(options.portraitMargins().top, 1.25);
    // Whatever the desktop locale, the store keeps the point: "0.75,1,1.25,1" and "10.25".
    QCOMPARE(stored("Margins", "Portrait"), QStringLiteral("0.75,1,1.25,1"));
    QCOMPARE(stored("TablePrint", "FontSize"), QStringLiteral("10.25"));
}

void tst_frmLayout::drugMajorOrder()
{
    INISettings::SaveINISetting(
        QStringLiteral("PlotsPrint"), QStringLiteral("VertScaling"), QStringLiteral("Fixed"));
    // Mode 1 loads the stored Fixed vertical scaling, yet the dialog shows its box unchecked and
    // disabled, and OK leaves the stored Fixed as it was.
    options.load(1);
    frmLayout dialog(options, 1, 273);
    QVERIFY(!dialog.chkFixVert->isChecked());
    QVERIFY(!dialog.chkFixVert->isEnabled());
    QCOMPARE(dialog.chkIsolateCon->text(), QStringLiteral("Isolate Drugs"));
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QCOMPARE(stored("PlotsPrint", "VertScaling"), QStringLiteral("Fixed"));
}

void tst_frmLayout::screenSafeWhileLoading()
{
    frmLayout dialog(options, 0, 273);
    dialog.cboPlotFont->setCurrentText(QStringLiteral("Times"));
    printer.fonts = {"Times"};
    // While Loading is set, clicking the box leaves the three fonts listed; once cleared, the list
    // drops to the printer's only font, Times, which stays chosen.
    dialog.Loading = true;
    dialog.chkPlotSafe->click();
    QCOMPARE(dialog.cboPlotFont->count(), 3);
    dialog.Loading = false;
    dialog.chkPlotSafe->click();
    QCOMPARE(dialog.cboPlotFont->count(), 1);
    QCOMPARE(dialog.cboPlotFont->currentText(), QStringLiteral("Times"));
}

void tst_frmLayout::graphicalLayoutKeepsTheTab()
{
    int opened = 0;
    // The opener takes a lambda without captures, so it reaches the local count through this
    // static pointer.
    static int* counter = nullptr;
    counter = &opened;
    frmLayout::setGraphicalLayoutOpener([](QWidget*) { ++*counter; });
    frmLayout dialog(options, 0, 0x1511); // Graphs and Margins, Margins shown, kept loaded
    dialog.tabLayout->setCurrentIndex(frmLayout::GraphsTab);
    dialog.cmdGraphicalLayout->click();
    // Cleared before the checks, so a failing comparison cannot leave the opener pointing at a
    // local that is gone.
    frmLayout::setGraphicalLayoutOpener(nullptr);
    QCOMPARE(opened, 1);
    QCOMPARE(dialog.tabLayout->currentIndex(), int(frmLayout::GraphsTab));
    QVERIFY(dialog.tabLayout->isTabEnabled(frmLayout::MarginsTab));
    QVERIFY(!dialog.tabLayout->isTabEnabled(frmLayout::TablesTab));
    QVERIFY(dialog.keepLoaded());
    QVERIFY(dialog.cmdGraphicalLayout->isEnabled());
}

namespace {

// Answers every message box as it shows, once it has taken the keys from the
// window below as a box does, and counts them.
class MessagesAnswered : public QObject {
public:
    int shown = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts each message box as it is shown; returning false lets the show event go on as
        // usual.
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
            ++shown;
            auto* box = static_cast<QMessageBox*>(watched);
            // The box as context drops the queued answer if the box is destroyed first; the answer
            // waits a turn so the box has taken the keys.
            QTimer::singleShot(0, box, [box] {
                (void)QTest::qWaitForWindowActive(box); // accepted active or not
                box->accept();
            });
        }
        return false;
    }
};

} // namespace

void tst_frmLayout::aRefusedMarginIsToldOnce_data()
{
    QTest::addColumn<bool>("byEnter"); // else a click on OK
    QTest::newRow("Enter in the box") << true;
    QTest::newRow("a click on OK") << false;
}

// A margin the box refuses, then Enter or OK, with the program's own message
// boxes, which take the keys from the box and so finish its editing once
// more: one "Invalid Value", the dialog open, the keys back in the box.
void tst_frmLayout::aRefusedMarginIsToldOnce()
{
    QFETCH(bool, byEnter);
    QtPromptBackend boxes;
    // Real message boxes through the program's backend, seen by a filter on the whole application;
    // the guard removes both on every return.
    Prompt::setBackend(&boxes);
    MessagesAnswered messages;
    qApp->installEventFilter(&messages);
    const auto back = qScopeGuard([&] {
        qApp->removeEventFilter(&messages);
        Prompt::setBackend(nullptr);
    });
    frmLayout dialog(options, 0, 4369);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.tabLayout->setCurrentIndex(frmLayout::MarginsTab);
    QLineEdit* box = dialog.txtPortMargin[0];
    const QString shown = box->text();
    box->setFocus();
    // Focus arrives through the event loop, so it is waited for before typing.
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("abc"));
    if (byEnter)
        QTest::keyClick(box, Qt::Key_Return);
    else
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    // Waits until no modal window but the dialog remains, that is until every message box has been
    // answered.
    QTRY_VERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &dialog);
    // Exactly one message, although the box's editing finishes again when the keys come back from
    // the message box.
    QCOMPARE(messages.shown, 1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(box->text(), shown);
    // Closed here so cleanup finds no top-level widget.
    dialog.reject();
}

void tst_frmLayout::cancelWithARefusedMarginTellsNothing_data()
{
    QTest::addColumn<bool>("byEscape"); // else a click on Cancel
    QTest::newRow("a click on Cancel") << false;
    QTest::newRow("Escape") << true;
}

// A margin the box refuses, then Cancel or Escape, with the program's own
// message boxes: the window goes at once, keeping nothing typed, with no
// "Invalid Value" about what the user has just thrown away.
void tst_frmLayout::cancelWithARefusedMarginTellsNothing()
{
    QFETCH(bool, byEscape);
    QtPromptBackend boxes;
    Prompt::setBackend(&boxes);
    MessagesAnswered messages;
    qApp->installEventFilter(&messages);
    const auto back = qScopeGuard([&] {
        qApp->removeEventFilter(&messages);
        Prompt::setBackend(nullptr);
    });
    frmLayout dialog(options, 0, 4369);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.tabLayout->setCurrentIndex(frmLayout::MarginsTab);
    QLineEdit* box = dialog.txtPortMargin[0];
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("abc"));
    if (byEscape)
        QTest::keyClick(box, Qt::Key_Escape);
    else
        QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    // Waits for the dialog to go, then checks it was rejected and that no message box was shown at
    // all.
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(messages.shown, 0);
}

// In a margin's box, "1" and then Alt+Q, Alt+Z, Alt+W and Alt+J, letters no
// tab or button of the dialog has, as the program guards its boxes: the box
// holds "1", and the refusal of what it holds quotes what was typed.
void tst_frmLayout::altKeysNoButtonTakesTypeNothingInAMargin()
{
    // Installs the guard on Alt keys that no tab or button claims.
    UnclaimedAltKeys::install();
    ScriptedPrompts prompts;
    frmLayout dialog(options, 0, 273);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* box = dialog.txtPortMargin[0];
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClick(box, Qt::Key_1);
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_Z, Qt::Key_W, Qt::Key_J})
        QTest::keyClick(box, key, Qt::AltModifier);
    QCOMPARE(box->text(), QStringLiteral("1"));
    // A "0" after the kept "1" makes "10", more than the 3 inches a margin takes, so OK refuses it
    // and quotes exactly "10".
    QTest::keyClick(box, Qt::Key_0);
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList {"Invalid Value"});
    QVERIFY2(prompts.shown[0].text.contains(QStringLiteral("\"10\"")),
        qPrintable(prompts.shown[0].text));
    dialog.reject();
}

QTEST_MAIN(tst_frmLayout)
#include "tst_frmLayout.moc"
