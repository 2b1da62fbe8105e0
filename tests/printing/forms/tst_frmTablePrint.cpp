// Tests of the "Print Review" dialog with a recording device for the count.
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "platform/ScriptedPrompts.h"
#include "printing/ReviewSelection.h"
#include "printing/forms/TablePageView.h"
#include "printing/forms/frmTablePrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace Fixture = TablePrintFixture;

// Exercises the Print Review dialog over three tables that TablePrintFixture writes into one
// temporary directory. services() replaces the layout values, the measuring device and the print
// call: page counts come from a RecordingTableDevice, and print only counts its calls and returns
// printAnswer. Controls are looked up by object name through child. init empties the stored
// TablePrint options, every Cleared key and the saved selection file, so each test opens with the
// defaults. Tests then click, set text or emit editingFinished, and check shownPages, the labels,
// the stored settings and the prompts recorded by ScriptedPrompts.
class tst_frmTablePrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void allOrSelected();
    void longNamesShowWhole();
    void selectionSurvivesReopen();
    void selectionThatCannotBeSavedIsTold();
    void copies();
    void copiesTakeDigitsOnly_data();
    void copiesTakeDigitsOnly();
    void startsFromTheChosenTable_data();
    void startsFromTheChosenTable();
    void notedOnlyMark();
    void turningThePage();
    void nothingSelected();
    void printOutcome_data();
    void printOutcome();
    void previewDrawnAtLoad();
    void notPrintingPreview();
    void notPrintingWarningKeepsItsPlaceWhenOpenedAgain();

private:
    TablePrintServices services();
    // qFatal ends the whole run, so a renamed control stops the tests at once and is never used as
    // a null pointer.
    template <typename T> T* child(QWidget& form, const char* name)
    {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    // Shared by every test; it holds the fixture's tables file and the saved selection file beside
    // it.
    QTemporaryDir dir;
    // The tables file is made once in initTestCase and reopened by each test.
    QString path;
    // Counted and answered by the print service from services(); both are reset in init.
    int printCalls = 0;
    bool printAnswer = true;
};

void tst_frmTablePrint::initTestCase()
{
    TestEnvironment::init();
    // The middle of the three tables gets the wide name; later tests expect it to need more than
    // one page across in portrait.
    path = Fixture::MakeThreeTables(dir.path(), QStringLiteral("Table 2 wide"));
    QVERIFY(!path.isEmpty());
}

void tst_frmTablePrint::init()
{
    // Storing an empty value for each print option makes the dialog open with its defaults.
    for (const char* key :
        {"Orientation", "PageNumbers", "StartNumber", "PagePosition", "Constituents", "NotedOnly"})
        INISettings::SaveINISetting(
            QStringLiteral("TablePrint"), QString::fromLatin1(key), QString());
    // Whether the selection was cleared last time, kept by the result tables' path.
    const QHash<QString, QString> kept
        = INISettings::ReadStoreSection(QStringLiteral("TablePrint"));
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        if (it.key().startsWith(QLatin1String("Cleared"), Qt::CaseInsensitive))
            INISettings::SaveINISetting(QStringLiteral("TablePrint"), it.key(), QString());
    // Removing the saved selection means Print Selected starts with nothing kept from an earlier
    // test.
    QFile::remove(dir.filePath(QStringLiteral("intra.tables.sel")));
    printCalls = 0;
    printAnswer = true;
}

void tst_frmTablePrint::cleanup()
{
    // Forms live on the stack; the check fails only if a frmTablePrint window lingers, and other
    // top-level widgets are allowed.
    QVERIFY(QApplication::topLevelWidgets().isEmpty()
        || std::none_of(QApplication::topLevelWidgets().cbegin(),
            QApplication::topLevelWidgets().cend(),
            [](QWidget* w) { return w->objectName() == QLatin1String("frmTablePrint"); }));
}

TablePrintServices tst_frmTablePrint::services()
{
    TablePrintServices s;
    // A fixed font size of 10 keeps the measured page counts the same from run to run.
    s.layout = [] {
        TableLayoutValues layout;
        layout.fontSize = 10;
        return layout;
    };
    // Each measuring request gets a new recording device.
    s.measuring = [] { return std::make_unique<RecordingTableDevice>(); };
    // The print step only counts calls and returns printAnswer, so the dialog's reaction to
    // success or failure is checked without a printer.
    s.print = [this](TablePrintSetup&) {
        ++printCalls;
        return printAnswer;
    };
    return s;
}

void tst_frmTablePrint::allOrSelected()
{
    frmTablePrint form(path, services());
    auto* list = child<QListWidget>(form, "lstVisibleCon");
    auto* frame = child<QGroupBox>(form, "fraPrintRange");
    auto* pages = child<QLabel>(form, "lblNumPages");
    // All three tables are listed, and print-all (optSelect0) is the default with the list hidden.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Table 2 wide"));
    QVERIFY(child<QRadioButton>(form, "optSelect0")->isChecked());
    QVERIFY(list->isHidden());
    form.show();
    QApplication::processEvents();
    const QSize allSize = form.size();
    const int allHeight = frame->height();
    // Two across (1.51) x 3 down for the wide table, one page each for the others.
    const qint64 all = form.shownPages();
    QVERIFY(all >= 5);
    QCOMPARE(pages->text(), QString::number(all));

    // Switching to selected shows the list; with nothing selected, the count drops to 0.
    child<QRadioButton>(form, "optSelect1")->setChecked(true);
    QVERIFY(!list->isHidden());
    QApplication::processEvents(); // the layouts follow what was shown or hidden
    // The frame lengthens for the list; the dialog keeps its size.
    QVERIFY(frame->height() > allHeight);
    QVERIFY(frame->geometry().contains(list->geometry().translated(frame->pos())));
    QCOMPARE(form.size(), allSize);
    QCOMPARE(form.shownPages(), 0);
    // Selecting the first table counts its single page; All then restores the print-all count, and
    // None brings it back to 0.
    list->item(0)->setSelected(true);
    QCOMPARE(form.shownPages(), 1);
    QTest::mouseClick(child<QPushButton>(form, "cmdAll"), Qt::LeftButton);
    QCOMPARE(form.shownPages(), all);
    QTest::mouseClick(child<QPushButton>(form, "cmdNone"), Qt::LeftButton);
    QCOMPARE(form.shownPages(), 0);
    form.close();
}

// Every table's name shows whole in the list, however long: no name needs
// scrolling sideways.
void tst_frmTablePrint::longNamesShowWhole()
{
    QTemporaryDir other;
    const QString tables = Fixture::MakeThreeTables(
        other.path(), QStringLiteral("Table A - Background Drugs by Adverse Event"));
    QVERIFY(!tables.isEmpty());
    frmTablePrint form(tables, services());
    auto* list = child<QListWidget>(form, "lstVisibleCon");
    QCOMPARE(list->findItems(QStringLiteral("Table A - Background Drugs by Adverse Event"),
                     Qt::MatchExactly)
                 .size(),
        1);
    form.show();
    QTest::mouseClick(child<QRadioButton>(form, "optSelect1"), Qt::LeftButton);
    QVERIFY(list->isVisible());
    QApplication::processEvents(); // the list lays its items out
    // A horizontal scrollbar range of 0 means every item fits within the list's width.
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    form.close();
}

void tst_frmTablePrint::selectionSurvivesReopen()
{
    {
        frmTablePrint form(path, services());
        child<QRadioButton>(form, "optSelect1")->setChecked(true);
        child<QListWidget>(form, "lstVisibleCon")->item(2)->setSelected(true);
        // Close saves the selection to intra.tables.sel beside the tables.
        QTest::mouseClick(child<QPushButton>(form, "cmdClose"), Qt::LeftButton);
    }
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("intra.tables.sel"))));
    frmTablePrint again(path, services());
    auto* list = child<QListWidget>(again, "lstVisibleCon");
    // On reopening, the dialog restores the mode, the selected row, the current row, and a
    // one-page count.
    QVERIFY(child<QRadioButton>(again, "optSelect1")->isChecked());
    QVERIFY(list->item(2)->isSelected());
    QVERIFY(!list->item(0)->isSelected());
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(again.shownPages(), 1);
}

// A selection that cannot be saved on closing keeps the one saved before, and
// the user is told why.
void tst_frmTablePrint::selectionThatCannotBeSavedIsTold()
{
    const QString sel = dir.filePath(QStringLiteral("intra.tables.sel"));
    // A selection saved earlier, which has to survive the failed write.
    QVERIFY(TestEnvironment::writeFile(sel, "Table 2 wide\r\n"));
    ScriptedPrompts prompts;
    {
        frmTablePrint form(path, services());
        child<QRadioButton>(form, "optSelect1")->setChecked(true);
        child<QListWidget>(form, "lstVisibleCon")->item(0)->setSelected(true);
        // The hook fails only writes to the selection file, with ENOSPC. It is removed right after
        // Close so that later file work behaves normally.
        FileUtils::SetFileLayerHook([&](const QString& operation, const QString& file) {
            return operation == QLatin1String("write") && file == sel ? ENOSPC : 0;
        });
        QTest::mouseClick(child<QPushButton>(form, "cmdClose"), Qt::LeftButton);
        FileUtils::SetFileLayerHook({});
    }
    QCOMPARE(TestEnvironment::readFile(sel), QByteArray("Table 2 wide\r\n"));
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Table Printing")});
    // The message ends with the file name followed by the system text for ENOSPC.
    QVERIFY2(prompts.shown[0].text.endsWith(QLatin1String("intra.tables.sel: Disk full")),
        qPrintable(prompts.shown[0].text));
}

void tst_frmTablePrint::copies()
{
    frmTablePrint form(path, services());
    const qint64 one = form.shownPages();
    auto* copies = child<QLineEdit>(form, "txtNumCopies");
    // A zero, a negative or a non-numeric entry each resets to 1 once editing finishes.
    for (const char* typed : {"0", "-3", "abc"}) {
        copies->setText(QString::fromLatin1(typed));
        emit copies->editingFinished();
        QCOMPARE(copies->text(), QStringLiteral("1"));
    }
    copies->setText(QStringLiteral("3"));
    emit copies->editingFinished();
    // The shown count scales with copies, so 3 copies give three times the one-copy count.
    QCOMPARE(form.shownPages(), 3 * one);
}

// The box takes digits only: a letter typed beside a number is never quietly left out of
// the count, and a box left empty goes back to 1.
void tst_frmTablePrint::copiesTakeDigitsOnly_data()
{
    // keys are typed one at a time, and shown is the box text after editing finishes. Non-digits
    // are dropped as they are typed, so 2.5 becomes 25 and -3 becomes 3; an empty or zero box goes
    // back to 1.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1u") << "1u"
                        << "1";
    QTest::newRow("u2") << "u2"
                        << "2";
    QTest::newRow("3 with a sign") << "-3"
                                   << "3";
    QTest::newRow("2.5") << "2.5"
                         << "25";
    QTest::newRow("nothing") << ""
                             << "1";
    QTest::newRow("letters only") << "abc"
                                  << "1";
    QTest::newRow("0") << "0"
                       << "1";
}

void tst_frmTablePrint::copiesTakeDigitsOnly()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    frmTablePrint form(path, services());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const qint64 one = form.shownPages();
    auto* copies = child<QLineEdit>(form, "txtNumCopies");
    // Focus and clear come first so keyClicks types into an empty box.
    copies->setFocus();
    copies->clear();
    QTest::keyClicks(copies, keys);
    emit copies->editingFinished();
    QCOMPARE(copies->text(), shown);
    // The count is shown.toInt() times the one-copy count; for example, 25 copies give 25 times
    // one.
    QCOMPARE(form.shownPages(), shown.toInt() * one);
    form.close();
}

// With nothing selected from an earlier print, the table chosen in the table window is
// the one selected, so Print Selected starts from it rather than from no page at all;
// a selection kept from an earlier print stays as it was, and so does one the user
// cleared: it does not come back as the chosen table, nor is that saved.
void tst_frmTablePrint::startsFromTheChosenTable_data()
{
    // chosen is the index passed as chosenTable (-1 for none); selected is the only row expected
    // to be selected (-1 for none).
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("kept"); // selected at the earlier print, -1 none, -2 cleared then
    QTest::addColumn<int>("selected");
    QTest::newRow("second chosen") << 1 << -1 << 1;
    QTest::newRow("third chosen") << 2 << -1 << 2;
    QTest::newRow("none chosen") << -1 << -1 << -1;
    QTest::newRow("an earlier selection stays") << 1 << 2 << 2;
    QTest::newRow("a cleared selection stays cleared") << 0 << -2 << -1;
    QTest::newRow("a cleared selection stays cleared, another table chosen") << 1 << -2 << -1;
}

void tst_frmTablePrint::startsFromTheChosenTable()
{
    QFETCH(int, chosen);
    QFETCH(int, kept);
    QFETCH(int, selected);
    // The dialog opens in Print Selected mode.
    INISettings::SaveINISetting(
        QStringLiteral("TablePrint"), QStringLiteral("Constituents"), QStringLiteral("Selection"));
    // For kept >= 0, an earlier dialog selects that row and saves it by closing.
    if (kept >= 0) {
        frmTablePrint earlier(path, services());
        child<QListWidget>(earlier, "lstVisibleCon")->item(kept)->setSelected(true);
        QTest::mouseClick(child<QPushButton>(earlier, "cmdClose"), Qt::LeftButton);
    } else if (kept == -2) {
        // Print Selected from the first table, then None and Close.
        TablePrintServices first = services();
        first.chosenTable = 0;
        frmTablePrint earlier(path, first);
        QVERIFY(child<QListWidget>(earlier, "lstVisibleCon")->item(0)->isSelected());
        QTest::mouseClick(child<QPushButton>(earlier, "cmdNone"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(earlier, "cmdClose"), Qt::LeftButton);
    }
    // The selection file name is built from the tables path less its last four characters. It
    // exists only when a selection was kept, not after one was cleared.
    const QString selectionFile
        = ReviewSelection::FileName(path.chopped(4), ReviewSelection::Window::Tables);
    QCOMPARE(QFileInfo::exists(selectionFile), kept >= 0);
    TablePrintServices s = services();
    s.chosenTable = chosen;
    frmTablePrint form(path, s);
    auto* list = child<QListWidget>(form, "lstVisibleCon");
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(list->item(i)->isSelected(), i == selected);
    if (selected < 0) {
        QCOMPARE(form.shownPages(), 0);
        // Closed again as it came, it saves nothing for the next print either.
        QTest::mouseClick(child<QPushButton>(form, "cmdClose"), Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(selectionFile));
        return;
    }
    // The selected table is also the current row, and the preview title names it with a space on
    // each side.
    QCOMPARE(list->currentRow(), selected);
    QVERIFY(form.shownPages() > 0);
    QCOMPARE(child<QLabel>(form, "lblPreviewTitle")->text(),
        QStringLiteral(" Preview for ") + list->item(selected)->text() + QLatin1Char(' '));
}

void tst_frmTablePrint::notedOnlyMark()
{
    frmTablePrint form(path, services());
    form.show();
    auto* mark = child<QLabel>(form, "lblNotedOnly");
    auto* pages = child<QLabel>(form, "lblNumPages");
    const qint64 count = form.shownPages();
    QVERIFY(!mark->isVisible());
    const int x = pages->x();
    // Checking noted only shows the mark and moves the count to the right, while the count itself
    // stays the same.
    child<QCheckBox>(form, "chkNotedOnly")->setChecked(true);
    QApplication::processEvents(); // the layouts follow what was shown or hidden
    QVERIFY(mark->isVisible());
    // "<" stands between the caption and the unchanged count.
    QVERIFY(mark->x() > child<QLabel>(form, "lblPages")->geometry().right());
    QVERIFY(pages->x() > mark->geometry().right());
    QVERIFY(pages->x() > x);
    QCOMPARE(form.shownPages(), count);
    form.close();
}

void tst_frmTablePrint::turningThePage()
{
    {
        frmTablePrint form(path, services());
        form.show();
        auto* list = child<QListWidget>(form, "lstVisibleCon");
        // Makes the wide table current without selecting it; in portrait it needs the second page
        // view.
        list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        QVERIFY(child<TablePageView>(form, "picLayout1")->isVisible()); // 1.5 pages across
        const qint64 portrait = form.shownPages();
        // A click on the first page view switches to landscape (PageOrientation 1), which fits the
        // wide table on fewer pages.
        QTest::mouseClick(child<TablePageView>(form, "picLayout0"), Qt::LeftButton);
        QCOMPARE(form.setup().PageOrientation, 1);
        QVERIFY(form.shownPages() < portrait); // the wide table fits across a landscape page
        QVERIFY(!child<TablePageView>(form, "picLayout1")->isVisible());
        QVERIFY(child<TablePageView>(form, "picLayout0")->width()
            > child<TablePageView>(form, "picLayout0")->height());
        form.close();
    }
    // Closing stored the orientation as the text Landscape.
    QCOMPARE(INISettings::ReadINIValue(QStringLiteral("TablePrint"), QStringLiteral("Orientation"),
                 QString(), INISettings::TypeText)
                 .toString(),
        QStringLiteral("Landscape"));
}

void tst_frmTablePrint::nothingSelected()
{
    ScriptedPrompts prompts;
    frmTablePrint form(path, services());
    child<QRadioButton>(form, "optSelect1")->setChecked(true);
    // Print in selected mode with nothing selected raises an information prompt and never calls
    // print; result stays 0.
    QTest::mouseClick(child<QPushButton>(form, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Table Printing")});
    QCOMPARE(prompts.shown[0].text, QStringLiteral("There is nothing selected to print."));
    QCOMPARE(prompts.shown[0].icon, Prompt::Icon::Information);
    QCOMPARE(printCalls, 0);
    QCOMPARE(form.result(), 0);
}

void tst_frmTablePrint::printOutcome_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("printed: the dialog closes") << true;
    QTest::newRow("failed: the dialog stays") << false;
}

void tst_frmTablePrint::printOutcome()
{
    QFETCH(bool, printed);
    printAnswer = printed;
    frmTablePrint form(path, services());
    form.show();
    QTest::mouseClick(child<QPushButton>(form, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(printCalls, 1);
    // The dialog hides only when print reports success, and it is enabled either way.
    QCOMPARE(form.isVisible(), !printed);
    QVERIFY(form.isEnabled());
    form.close();
}

// The sheets drawn while the dialog loads are still there once it shows (the
// page views' first resize used to wipe them).
void tst_frmTablePrint::previewDrawnAtLoad()
{
    frmTablePrint form(path, services());
    form.show();
    const QImage image = child<TablePageView>(form, "picLayout0")->grab().toImage();
    // A point a tenth of the way across and halfway down lies in the table area, which is filled
    // grey 192 for a table that prints.
    QCOMPARE(QColor(image.pixel(image.width() / 10, image.height() / 2)), QColor(192, 192, 192));
    form.close();
}

void tst_frmTablePrint::notPrintingPreview()
{
    frmTablePrint form(path, services());
    form.show();
    child<QRadioButton>(form, "optSelect1")->setChecked(true);
    child<QListWidget>(form, "lstVisibleCon")->item(1)->setSelected(true);
    // Table 2 is selected but table 1 is made current, so the preview shows a table that will not
    // print.
    child<QListWidget>(form, "lstVisibleCon")->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    auto* warning = child<QLabel>(form, "lblNoPrintWarning");
    QCOMPARE(warning->text(), QStringLiteral(" Not selected - will not print "));
    QVERIFY(warning->isVisible());
    QCOMPARE(child<QLabel>(form, "lblPreviewTitle")->text(),
        QStringLiteral(" Preview for Table 1 first "));
    // The table area is outlined, not filled: the middle of the sheet stays white.
    auto* page = child<TablePageView>(form, "picLayout0");
    const QImage image = page->surface().image();
    QCOMPARE(QColor(image.pixel(image.width() / 10, image.height() / 2)), QColor(Qt::white));
    // Moving to the selected table hides the warning and fills the table area grey.
    child<QListWidget>(form, "lstVisibleCon")->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    QVERIFY(!warning->isVisible());
    const QImage printing = page->surface().image();
    QCOMPARE(QColor(printing.pixel(printing.width() / 10, printing.height() / 2)),
        QColor(192, 192, 192));
    form.close();
}

// The warning that the current table will not print stands at the panel's
// top right, where it stood when it came, also when the window opens with it
// (Print Selected with nothing selected, kept from the last time).
void tst_frmTablePrint::notPrintingWarningKeepsItsPlaceWhenOpenedAgain()
{
    // Gives the distance from the warning's right edge to the panel's width, or -1 while the
    // warning is hidden.
    const auto gapOnTheRight = [this](frmTablePrint& form) {
        auto* warning = child<QLabel>(form, "lblNoPrintWarning");
        auto* panel = child<QWidget>(form, "picPreview");
        return warning->isVisible() ? panel->width() - warning->geometry().right() : -1;
    };
    TablePrintServices first = services();
    first.chosenTable = 0;
    int gap = -1;
    {
        frmTablePrint form(path, first);
        // Closes the form on every exit, including an early return from a failed QVERIFY.
        const auto closed = qScopeGuard([&] { form.close(); });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Print Selected, then None, leaves the chosen first table unselected, so the warning
        // shows; the cleared choice is kept for the next opening.
        QTest::mouseClick(child<QRadioButton>(form, "optSelect1"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(form, "cmdNone"), Qt::LeftButton);
        QApplication::processEvents();
        gap = gapOnTheRight(form);
        QVERIFY(gap > 0);
    }
    // With the same chosen table, the cleared selection stays cleared, so the warning shows from
    // the start and must sit at the same gap.
    frmTablePrint again(path, first);
    const auto closed = qScopeGuard([&] { again.close(); });
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QApplication::processEvents();
    QCOMPARE(child<QLabel>(again, "lblNoPrintWarning")->text(),
        QStringLiteral(" Not selected - will not print "));
    QCOMPARE(gapOnTheRight(again), gap);
}

QTEST_MAIN(tst_frmTablePrint)
#include "tst_frmTablePrint.moc"
