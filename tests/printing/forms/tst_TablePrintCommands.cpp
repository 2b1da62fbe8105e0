// The table window's print commands end to end: Print Current Table and
// Print through the "Print Review" dialog, printed to PDF on the program's PDF
// printer, and the messages when not even that printer is there.
#include "PdfReader.h"
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/forms/frmMain.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"
#include "printing/Print.h"
#include "printing/Tableprt.h"
#include "printing/forms/frmLayout.h"
#include "printing/forms/frmTablePrint.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/TableDisplayOptions.h"
#include "results/tables/forms/TableGridView.h"
#include "results/tables/forms/TableWindowOpeners.h"
#include "results/tables/forms/frmTableChild.h"
#include "wiring/TablePrintCommands.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace Fixture = TablePrintFixture;

class tst_TablePrintCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printCurrentTable();
    void printCurrentTableTellsOfNotedRowsOnly_data();
    void printCurrentTableTellsOfNotedRowsOnly();
    void printThroughTheDialog();
    void aTableWithoutItsSizesRowIsToldOnce_data();
    void aTableWithoutItsSizesRowIsToldOnce();
    void dialogShowsThePagesPrinted_data();
    void dialogShowsThePagesPrinted();
    void pageLayoutKeepsTheWindowsFont();
    void layoutFromThePrintDialog();
    void printSetupInTheDialog_data();
    void printSetupInTheDialog();
    void copiesOfPrintSetup_data();
    void copiesOfPrintSetup();
    void noPrinter_data();
    void noPrinter();

private:
    frmTableChild* window();
    // Runs check on the modal dialog of type T once the event loop has shown it.
    template <typename T> static void OnModal(std::function<void(T*)> check, bool* shown)
    {
        // The zero-delay timer fires only once the event loop runs again, which is inside the
        // dialog's own modal loop after the triggering call has opened it. Every caller arms this
        // before the action that opens the dialog, and each check closes the dialog itself so that
        // action can return.
        QTimer::singleShot(0, [check, shown] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            // QVERIFY returns only from this lambda, so a missing dialog leaves *shown false, and
            // the caller's QVERIFY(shown) reports it.
            QVERIFY(dialog);
            *shown = true;
            check(dialog);
        });
    }
    // Replaces the platform printer queries: no installed printers and no default, so the
    // program's PDF printer is the only possible target, and available says whether even that one
    // exists.
    static void UsePdfPrinter(bool available);
    // Static so the capture-less font lambda in UsePdfPrinter can reach it; it is never reset, so
    // tests compare a before and after count rather than its value.
    static inline int fontQueries = 0; // the printer's font list asked for
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<frmMain> main;
    QString pdf;
};

void tst_TablePrintCommands::UsePdfPrinter(bool available)
{
    ProgramPrinter::System system;
    system.installed = [] { return QStringList(); };
    system.defaultPrinter = [] { return QString(); };
    system.fonts = [] {
        // Counting each font-list request lets printSetupInTheDialog tell whether Print Setup
        // reloaded the printer's fonts.
        ++fontQueries;
        return QFontDatabase::families();
    };
    // Every printer name is answered true here.
    system.canTurn = [](const QString&) { return true; };
    system.pdfPrinter = available;
    // Called again in cleanup, so the PDF printer that noPrinter turns off is back for the next
    // test.
    ProgramPrinter::setSystem(system);
}

void tst_TablePrintCommands::initTestCase()
{
    TestEnvironment::init();
    TablePrintCommands::Install();
}

void tst_TablePrintCommands::init()
{
    // Each test starts with the PDF printer present, whatever the last one left.
    UsePdfPrinter(true);
    // Overwrites with an empty value the font, orientation, repeat, footnote and copies settings
    // that tests here write, so one test's choices do not reach the next.
    for (const auto& [section, key] : {std::pair {"Tables", "FontSize"}, {"TablePrint", "FontSize"},
             {"TablePrint", "Orientation"}, {"TablePrint", "RepeatCol1"},
             {"TablePrint", "Footnotes"}, {"Printer", "Copies"}})
        INISettings::SaveINISetting(
            QString::fromLatin1(section), QString::fromLatin1(key), QString());
    // Rereads the table font after the Tables FontSize setting is overwritten, before any window
    // opens with it.
    TableDisplayOptions::instance().ReReadFont();
    folder = std::make_unique<QTemporaryDir>();
    // Each table has three rows of two columns and a footnote naming its title, so a PDF page can
    // be matched to its table by text.
    const auto table = [](const QString& title) {
        Fixture::Table t;
        t.titles = {title};
        t.styles = QStringLiteral("lr");
        t.headings = {{QStringLiteral("Event"), QStringLiteral("Rate")}};
        t.footnotes = {QStringLiteral("Footnote of ") + title};
        t.rows = Fixture::Rows(3, 2);
        return t;
    };
    // MakeDatabase returns an empty path when it fails.
    QVERIFY(!Fixture::MakeDatabase(folder->path(), QStringLiteral("intra.tbl"),
        {table(QStringLiteral("Table 1 first")), table(QStringLiteral("Table 2 second")),
            table(QStringLiteral("Table 3 third"))})
                 .isEmpty());
    // The PDF goes in the same temporary folder, so resetting folder removes it with the database.
    pdf = QDir(folder->path()).filePath(QStringLiteral("tables.pdf"));
    prompts = std::make_unique<ScriptedPrompts>();
    main = std::make_unique<frmMain>();
    TableWindowOpeners::Register(*main);
    main->show();
    // Opens the intra-run tables window that window() then finds.
    main->ShowResultTables(RunKind::Intra, false);
    QVERIFY(window());
}

void tst_TablePrintCommands::cleanup()
{
    // The main window goes first, so its windows close while the scripted prompts and the folder
    // with its database still exist.
    main.reset();
    prompts.reset();
    folder.reset();
    UsePdfPrinter(true);
}

frmTableChild* tst_TablePrintCommands::window()
{
    return qobject_cast<frmTableChild*>(
        main->resultWindow(ResultWindowKind::Tables(RunKind::Intra)));
}

void tst_TablePrintCommands::printCurrentTable()
{
    frmTableChild* table = window();
    // Two steps forward from the first table reach index 2, the third table.
    table->mnuForward_Click();
    table->mnuForward_Click();
    QCOMPARE(table->currentTable(), 2);
    prompts->chooseFile(pdf);
    // Shift+Ctrl+P prints the current table to the file scripted just above.
    QTest::keyClick(table, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(PdfReader::Pages(pdf), 1);
    const QString text = PdfReader::Text(pdf, 1);
    QVERIFY(text.contains(QStringLiteral("Table 3 third")));
    // The footnote wraps to the narrow table's width.
    QVERIFY2(
        text.simplified().contains(QStringLiteral("Footnote of Table 3 third")), qPrintable(text));
    // The window has its database again and shows the same table.
    QCOMPARE(table->boolRunning, false);
    QCOMPARE(table->currentTable(), 2);
    QCOMPARE(table->tableModel()->rowCount(), 3);
}

// Print Current Table takes Print Noted Rows Only over from the last Print
// Review; the Print to File dialog says so in its title.
void tst_TablePrintCommands::printCurrentTableTellsOfNotedRowsOnly_data()
{
    QTest::addColumn<bool>("notedOnly");
    QTest::addColumn<QString>("title");
    QTest::newRow("every row") << false << "Print to File";
    QTest::newRow("noted rows only")
        << true << "Print to File - Noted Rows Only, as last chosen in Print Review";
}

void tst_TablePrintCommands::printCurrentTableTellsOfNotedRowsOnly()
{
    QFETCH(bool, notedOnly);
    QFETCH(QString, title);
    // The setting is stored as the text True or False; the guard below blanks it again on every
    // return, a failed comparison included.
    INISettings::SaveINISetting(QStringLiteral("TablePrint"), QStringLiteral("NotedOnly"),
        notedOnly ? QStringLiteral("True") : QStringLiteral("False"));
    const auto restore = qScopeGuard([] {
        INISettings::SaveINISetting(
            QStringLiteral("TablePrint"), QStringLiteral("NotedOnly"), QString());
    });
    prompts->chooseFile(pdf);
    QTest::keyClick(window(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    // The key press asked for exactly one file, and its title tells whether noted rows only were
    // printed.
    QCOMPARE(prompts->fileRequests.size(), 1);
    QCOMPARE(prompts->fileRequests.first().title, title);
    // The print after it, through Print Review, is not named after it.
    prompts->chooseFile(pdf);
    // The replace question comes only when the file already exists, so the Yes answer is scripted
    // only then.
    if (QFile::exists(pdf))
        prompts->answer(Prompt::Yes); // replace the table's document
    QString error;
    PrintDevice& printer = Print::Printer();
    // Beginning the shared printer directly asks for a file once more; abort ends it without
    // printing a page, and the last request's title shows the noted-rows wording was not carried
    // over.
    QVERIFY(printer.begin(&error));
    printer.abort();
    QCOMPARE(prompts->fileRequests.last().title, QStringLiteral("Print to File"));
}

void tst_TablePrintCommands::printThroughTheDialog()
{
    frmTableChild* table = window();
    prompts->chooseFile(pdf);
    bool shown = false;
    // Queued before the menu action, whose call blocks while Print Review is modal; the review
    // shows 3 pages, one per table.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<frmTablePrint*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = true;
        QCOMPARE(dialog->shownPages(), 3);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    });
    table->findChild<QAction*>(QStringLiteral("mnuPrint"))->trigger();
    QVERIFY(shown);
    QCOMPARE(PdfReader::Pages(pdf), 3);
    // Page 2 of the three holds the second table, so the pages keep the tables' order.
    QVERIFY(PdfReader::Text(pdf, 2).contains(QStringLiteral("Table 2 second")));
    QCOMPARE(table->tableModel()->rowCount(), 3);
}

// A table file without the Sizes row of its second table, printed both ways:
// the table is told once, by the name the window shows, before any file is
// asked for (and not at all where the print does not take it), and the whole
// tables print; Escape on Print Review tells it no second time.
void tst_TablePrintCommands::aTableWithoutItsSizesRowIsToldOnce_data()
{
    // With the Sizes row cut from index 1, "Table 2 second" is the broken table; Print Current
    // Table tells of it only when it is the current one.
    QTest::addColumn<QString>("how");         // "current" (Shift+Ctrl+P), "review" or "escape"
    QTest::addColumn<int>("current");         // the table the window shows
    QTest::addColumn<bool>("told");           // the table is told of
    QTest::addColumn<QStringList>("printed"); // the tables in the PDF, one a page
    QTest::newRow("Print Current Table of that table") << "current" << 1 << true << QStringList();
    QTest::newRow("Print Current Table of a whole table")
        << "current" << 0 << false << QStringList {QStringLiteral("Table 1 first")};
    QTest::newRow("Print Review, Print")
        << "review" << 0 << true
        << QStringList {QStringLiteral("Table 1 first"), QStringLiteral("Table 3 third")};
    QTest::newRow("Print Review, Escape") << "escape" << 0 << true << QStringList();
}

void tst_TablePrintCommands::aTableWithoutItsSizesRowIsToldOnce()
{
    QFETCH(QString, how);
    QFETCH(int, current);
    QFETCH(bool, told);
    QFETCH(QStringList, printed);
    frmTableChild* table = window();
    // Steps forward from the first table to the one this row wants current.
    for (int i = 0; i < current; ++i)
        table->mnuForward_Click();
    QCOMPARE(table->currentTable(), current);
    const QString path = table->databasePath();
    // Cuts the Sizes row of the second table from the very database the window reads; an empty
    // return means the cut failed.
    QVERIFY(!Fixture::CutSizesRow(path, 1).isEmpty());

    prompts->chooseFile(pdf);
    if (how == QLatin1String("current")) {
        QTest::keyClick(table, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        // What was told and asked when the dialog came up.
        int toldBefore = -1;
        qsizetype askedBefore = -1;
        bool shown = false;
        OnModal<frmTablePrint>(
            [&](frmTablePrint* dialog) {
                // Read while the dialog is up: one message already shown and no file yet asked
                // gives the told-before-asked order.
                toldBefore = int(prompts->shown.size());
                askedBefore = prompts->fileRequests.size();
                if (how == QLatin1String("escape"))
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    dialog->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
            },
            &shown);
        table->findChild<QAction*>(QStringLiteral("mnuPrint"))->trigger();
        QVERIFY(shown);
        QCOMPARE(toldBefore, 1);
        QCOMPARE(askedBefore, 0);
    }
    // Only the format error may appear, and only in the rows that expect it; Escape must add no
    // second one.
    QCOMPARE(prompts->titles(),
        told ? QStringList {QStringLiteral("Table File Format Error")} : QStringList());
    if (told) {
        QString text = QStringLiteral("Table 2 second cannot be printed: the table file %1 has "
                                      "no 'size' entry for it.")
                           .arg(path);
        // Print Review prints the other tables, so its message says so and Print Current Table's
        // does not.
        if (how != QLatin1String("current"))
            text += QStringLiteral(" The other tables can be printed.");
        QCOMPARE(prompts->shown.first().text, text);
    }
    // A file is asked for exactly when something prints: the "that table" and Escape rows print
    // nothing, so no request is made and no PDF exists.
    QCOMPARE(prompts->fileRequests.size(), printed.isEmpty() ? 0 : 1);
    QCOMPARE(QFile::exists(pdf), !printed.isEmpty());
    if (printed.isEmpty())
        return;
    // Page i+1 must hold printed[i]; in the review row the two pages hold the first and third
    // tables, the second being skipped.
    QCOMPARE(PdfReader::Pages(pdf), printed.size());
    for (qsizetype page = 0; page < printed.size(); ++page)
        QVERIFY(PdfReader::Text(pdf, int(page) + 1).contains(printed[page]));
}

void tst_TablePrintCommands::dialogShowsThePagesPrinted_data()
{
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("footnotes"); // "Page": on each page, "Table": after the table
    QTest::addColumn<bool>("repeatFirstColumn");
    QTest::addColumn<int>("rows"); // of the long table; the wide one has half as many
    QTest::newRow("portrait, footnotes on each page") << "Portrait"
                                                      << "Page" << false << 183;
    QTest::newRow("portrait, footnotes after the table") << "Portrait"
                                                         << "Table" << false << 317;
    QTest::newRow("landscape, footnotes after the table") << "Landscape"
                                                          << "Table" << false << 79;
    QTest::newRow("first column repeated") << "Portrait"
                                           << "Page" << true << 365;
}

// Long tables, one wider than the page, with footnotes of several lines: the
// page count the print dialog shows is the number of pages in the PDF.
void tst_TablePrintCommands::dialogShowsThePagesPrinted()
{
    QFETCH(QString, orientation);
    QFETCH(QString, footnotes);
    QFETCH(bool, repeatFirstColumn);
    QFETCH(int, rows);
    // Closes the tables window before its database is rewritten in the same folder; a new window
    // is opened only after the layout settings below are stored.
    main.reset();
    const QStringList notes {QStringLiteral("Rows marked ** exceed the upper limit of the "
                                            "background rate for this adverse event and drug"),
        QStringLiteral("Rates are per 1000 reports of the drug within its time window")};
    Fixture::Table longTable;
    longTable.titles = {QStringLiteral("Table 1 long"), QStringLiteral("Second title line")};
    longTable.styles = QStringLiteral("lcr");
    longTable.headings
        = {{QStringLiteral("Adverse"), QStringLiteral("Drug"), QStringLiteral("Rate")},
            {QStringLiteral("Event"), QStringLiteral("Name"), QStringLiteral("per 1000")}};
    longTable.footnotes = notes;
    // Three columns, matching the three letters of the styles and the three headings per line.
    longTable.rows = Fixture::Rows(rows, 3);
    Fixture::Table wide;
    wide.titles = {QStringLiteral("Table 2 wide")};
    wide.styles = QStringLiteral("lrrrrrr");
    wide.headings = {{QStringLiteral("Event"), QStringLiteral("A"), QStringLiteral("B"),
        QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")}};
    wide.footnotes = notes;
    // Half the long table's row count, by integer division: 183 rows give the wide table 91.
    wide.rows = Fixture::Rows(rows / 2, 7, 24);
    QVERIFY(!Fixture::MakeDatabase(folder->path(), QStringLiteral("intra.tbl"), {longTable, wide})
                 .isEmpty());
    const auto store = [](const char* key, const QString& value) {
        INISettings::SaveINISetting(QStringLiteral("TablePrint"), QString::fromLatin1(key), value);
    };
    store("Orientation", orientation);
    store("Footnotes", footnotes);
    store("RepeatCol1", repeatFirstColumn ? QStringLiteral("True") : QStringLiteral("False"));
    main = std::make_unique<frmMain>();
    TableWindowOpeners::Register(*main);
    main->show();
    main->ShowResultTables(RunKind::Intra, false);
    QVERIFY(window());

    prompts->chooseFile(pdf);
    qint64 shownPages = 0;
    bool shown = false;
    OnModal<frmTablePrint>(
        [&shownPages](frmTablePrint* dialog) {
            shownPages = dialog->shownPages();
            // The page label must show the same number the dialog reports.
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lblNumPages"))->text(),
                QString::number(shownPages));
            dialog->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
        },
        &shown);
    window()->findChild<QAction*>(QStringLiteral("mnuPrint"))->trigger();
    QVERIFY(shown);
    // More than 3 pages ensures the tables really run over several pages before the page counts
    // are compared.
    QVERIFY(shownPages > 3);
    QCOMPARE(PdfReader::Pages(pdf), shownPages);
}

// The font chosen in the page layout is the printer's: the table windows keep
// theirs.
void tst_TablePrintCommands::pageLayoutKeepsTheWindowsFont()
{
    // The window's size is checked before and after, so only the printer's FontSize setting may
    // change.
    QCOMPARE(TableDisplayOptions::instance().TableFontSize(), 8.25);
    bool shown = false;
    OnModal<frmLayout>(
        [](frmLayout* layout) {
            layout->txtFontSize->setText(QStringLiteral("12"));
            layout->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        },
        &shown);
    window()->findChild<QAction*>(QStringLiteral("mnuPageLayout"))->trigger();
    QVERIFY(shown);
    QCOMPARE(TableDisplayOptions::instance().TableFontSize(), 8.25);
    // The open grid keeps its font too, not just the stored display option.
    QCOMPARE(window()->grid()->font().pointSizeF(), 8.25);
    // The layout's size is stored as the text "12" in the TablePrint section.
    QCOMPARE(INISettings::ReadINIValue(QStringLiteral("TablePrint"), QStringLiteral("FontSize"),
                 QString(), INISettings::TypeText)
                 .toString(),
        QStringLiteral("12"));
}

// "Layout..." in Print Review: the orientation chosen there is the dialog's,
// and the font chosen there is the printer's, not the table window's.
void tst_TablePrintCommands::layoutFromThePrintDialog()
{
    bool reviewShown = false;
    bool layoutShown = false;
    OnModal<frmTablePrint>(
        [&layoutShown](frmTablePrint* review) {
            QCOMPARE(review->setup().PageOrientation, 0);
            // Armed inside the review's check because the Orientation button opens the layout
            // modally and blocks until it closes.
            OnModal<frmLayout>(
                [](frmLayout* layout) {
                    // The layout opens on the review's orientation, 0, and choosing optOrient[1]
                    // turns the review's setup to 1.
                    QVERIFY(layout->optOrient[0]->isChecked());
                    layout->txtFontSize->setText(QStringLiteral("12"));
                    layout->optOrient[1]->click();
                    layout->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                },
                &layoutShown);
            review->findChild<QPushButton*>(QStringLiteral("cmdOrientation"))->click();
            QCOMPARE(review->setup().PageOrientation, 1);
            // Landscape still gives one page to each of the three small tables.
            QCOMPARE(review->shownPages(), 3);
            // The display font is unchanged while the review is still open, not just after it
            // closes.
            QCOMPARE(TableDisplayOptions::instance().TableFontSize(), 8.25);
            review->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        },
        &reviewShown);
    window()->findChild<QAction*>(QStringLiteral("mnuPrint"))->trigger();
    QVERIFY(reviewShown);
    QVERIFY(layoutShown);
    QCOMPARE(TableDisplayOptions::instance().TableFontSize(), 8.25);
    QCOMPARE(INISettings::ReadINIValue(QStringLiteral("TablePrint"), QStringLiteral("Orientation"),
                 QString(), INISettings::TypeText)
                 .toString(),
        QStringLiteral("Landscape"));
}

void tst_TablePrintCommands::printSetupInTheDialog_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("copies");    // chosen in Print Setup
    QTest::addColumn<QString>("shown"); // Print Review's copies after it
    QTest::newRow("Cancel: the font list and copies stay") << false << 1 << "2";
    QTest::newRow("OK: the new printer's fonts") << true << 1 << "2";
    QTest::newRow("OK with other copies: they are this print's") << true << 3 << "3";
}

void tst_TablePrintCommands::printSetupInTheDialog()
{
    QFETCH(bool, confirmed);
    QFETCH(int, copies);
    QFETCH(QString, shown);
    if (confirmed)
        prompts->choosePrinter({true, QString(), 1, QString(), copies});
    bool opened = false;
    bool fontsAsked = false;
    QString copiesAfter;
    qint64 pages = 0;
    qint64 pagesAfter = 0;
    OnModal<frmTablePrint>(
        [&](frmTablePrint* review) {
            auto* typed = review->findChild<QLineEdit*>(QStringLiteral("txtNumCopies"));
            // setText does not emit editingFinished, so the signal is sent by hand for the dialog
            // to take 2 copies.
            typed->setText(QStringLiteral("2"));
            emit typed->editingFinished();
            // shownPages counts every copy, so with 2 copies half of it is one copy's pages, 3
            // here.
            pages = review->shownPages() / 2;
            // Comparing the counter around the click tells whether Print Setup asked for the new
            // printer's fonts.
            const int before = fontQueries;
            review->findChild<QPushButton*>(QStringLiteral("cmdPrintSetup"))->click();
            fontsAsked = fontQueries > before;
            copiesAfter = typed->text();
            pagesAfter = review->shownPages();
            // reject closes Print Review without printing, so no file is scripted for this test.
            review->reject();
        },
        &opened);
    window()->findChild<QAction*>(QStringLiteral("mnuPrint"))->trigger();
    QVERIFY(opened);
    QCOMPARE(prompts->printerRequests.size(), 1);
    QCOMPARE(prompts->printerRequests[0].helpContext, 3600);
    QCOMPARE(fontsAsked, confirmed);
    QCOMPARE(copiesAfter, shown);
    // The pages follow the copies shown: OK with 3 copies gives 3 × 3 = 9, Cancel keeps 2 × 3 = 6.
    QCOMPARE(pagesAfter, shown.toInt() * pages);
}

void tst_TablePrintCommands::copiesOfPrintSetup_data()
{
    QTest::addColumn<bool>("review"); // through Print Review, else Print Current Table
    QTest::addColumn<int>("pages");   // of one copy
    QTest::newRow("Print Current Table") << false << 1;
    QTest::newRow("Print Review") << true << 3;
}

// The copies chosen in Print Setup are the next print's, and the dialog opens
// with them again.
void tst_TablePrintCommands::copiesOfPrintSetup()
{
    QFETCH(bool, review);
    QFETCH(int, pages);
    prompts->choosePrinter({true, QString(), 1, QString(), 3});
    // Print Setup with 3 copies is confirmed before either print, so the print takes them without
    // Print Review being touched.
    Print::ShowPrinterDialog();
    prompts->chooseFile(pdf);
    if (review) {
        bool shown = false;
        QString copies;
        qint64 shownPages = 0;
        OnModal<frmTablePrint>(
            [&](frmTablePrint* dialog) {
                copies = dialog->findChild<QLineEdit*>(QStringLiteral("txtNumCopies"))->text();
                shownPages = dialog->shownPages();
                dialog->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
            },
            &shown);
        window()->findChild<QAction*>(QStringLiteral("mnuPrint"))->trigger();
        QVERIFY(shown);
        QCOMPARE(copies, QStringLiteral("3"));
        // Three copies of three pages: the review reports 9.
        QCOMPARE(shownPages, 3 * pages);
    } else {
        QTest::keyClick(window(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // Copies follow one another in the PDF, so page 2 × pages + 1 starts the third copy: page 3
    // for the current table, page 7 for the review.
    QCOMPARE(PdfReader::Pages(pdf), 3 * pages);
    QVERIFY(PdfReader::Text(pdf, 2 * pages + 1).contains(QStringLiteral("Table 1 first")));

    // No printer choice is scripted this time, and its request must still carry the 3 copies
    // chosen before.
    Print::ShowPrinterDialog(); // Cancel
    QCOMPARE(prompts->printerRequests.size(), 2);
    QCOMPARE(prompts->printerRequests.last().copies, 3);
}

void tst_TablePrintCommands::noPrinter_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The Print and Print Current Table messages differ only in their last mark, and Page Layout
    // has its own title and text.
    QTest::newRow("Print") << "mnuPrint"
                           << "Printing Unavailable"
                           << "There is no default printer selected, Vigitrax cannot print.";
    QTest::newRow("Print Current Table")
        << "mnuPrintCurrent"
        << "Printing Unavailable"
        << "There is no default printer selected, Vigitrax cannot print!";
    QTest::newRow("Page Layout")
        << "mnuPageLayout"
        << "Feature Unavailable"
        << "The page layouts are unavailable because there is no default printer selected.";
}

void tst_TablePrintCommands::noPrinter()
{
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // With the PDF printer gone too, reselecting the default leaves no printer at all, and each
    // menu item must show one exclamation message.
    UsePdfPrinter(false);
    Print::SelectDefaultPrinter();
    window()->findChild<QAction*>(item)->trigger();
    QCOMPARE(prompts->titles(), QStringList {title});
    QCOMPARE(prompts->shown[0].text, text);
    QCOMPARE(prompts->shown[0].icon, Prompt::Icon::Exclamation);
}

QTEST_MAIN(tst_TablePrintCommands)
#include "tst_TablePrintCommands.moc"
