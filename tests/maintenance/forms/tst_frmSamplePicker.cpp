// tst_frmSamplePicker: the record picker: columns by their field names,
// ticking, header-click sorting, Cancel putting the rows back as handed over,
// the kept window place, and printing to a PDF read back page by page.
#include "PdfReader.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "maintenance/forms/frmSamplePicker.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSqlField>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a recordset of count rows with the fields chkIncludeSample, boolFlag, Well and pkid. Row
// i is ticked when i is even, flagged when i is a multiple of 3, named Well with count-i padded to
// three digits, and numbered i+1. For count 3 this gives true/true/Well 003/1, false/false/Well
// 002/2 and true/false/Well 001/3.
MemoryRecordset samples(int count)
{
    MemoryRecordset set;
    set.structure.append(QSqlField(QStringLiteral("chkIncludeSample"), QMetaType(QMetaType::Bool)));
    set.structure.append(QSqlField(QStringLiteral("boolFlag"), QMetaType(QMetaType::Bool)));
    set.structure.append(QSqlField(QStringLiteral("Well"), QMetaType(QMetaType::QString)));
    set.structure.append(QSqlField(QStringLiteral("pkid"), QMetaType(QMetaType::Int)));
    for (int i = 0; i < count; ++i) {
        // Each row starts as a copy of the structure, so it has every field and can be filled by
        // column index.
        QSqlRecord row = set.structure;
        row.setValue(0, i % 2 == 0);
        row.setValue(1, i % 3 == 0);
        row.setValue(2, QStringLiteral("Well %1").arg(count - i, 3, 10, QLatin1Char('0')));
        row.setValue(3, i + 1);
        set.rows << row;
    }
    return set;
}

// Summarises each row as its tick and its Well, in recordset order, so one comparison covers both
// the ticks and the row order. A bool value prints as "true" or "false".
QStringList texts(const MemoryRecordset& set)
{
    QStringList out;
    for (const QSqlRecord& row : set.rows)
        out << row.value(0).toString() + QLatin1Char('|') + row.value(2).toString();
    return out;
}

} // namespace

class tst_frmSamplePicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnsFollowTheFieldNames();
    void lowerCaseColumnsOnRequest();
    void ticksSortsAndOK();
    void cancelRestoresTheRowsAsHandedOver();
    void cancelOnEmptyRows();
    void positionIsKept();
    void firstOpeningShowsTheTitleAndEveryColumn();
    void printsHeaderHeadingsAndPageNumbers();
    void printsNumbersAsTheGridShowsThem();

private:
    // The grid is found by object name. headings() and every test read the view's model through
    // it.
    QTableView* grid(frmSamplePicker& w)
    {
        return w.findChild<QTableView*>(QStringLiteral("tgdFlatList"));
    }
    // Headings come in model order with hidden columns skipped, so a field the picker hides, such
    // as pkid, is absent from the list.
    QStringList headings(frmSamplePicker& w)
    {
        QStringList out;
        for (int c = 0; c < grid(w)->model()->columnCount(); ++c)
            if (!grid(w)->isColumnHidden(c))
                out << grid(w)->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    QTemporaryDir folder;
    // Created in init and destroyed in cleanup, so each test gets a fresh recorder with its own
    // queued answers.
    std::unique_ptr<ScriptedPrompts> prompts;
};

void tst_frmSamplePicker::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(folder.isValid());
}

void tst_frmSamplePicker::init()
{
    // User-scope INI settings are redirected into the temporary folder, and the picker's position
    // is seeded with four numbers. positionIsKept shows the last two are pixels times 15.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath("settings"));
    INISettings::SaveINISetting(QStringLiteral("Travenor"), QStringLiteral("PickWindowPosition"),
        QStringLiteral("30,30,6285,6585"));
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_frmSamplePicker::cleanup()
{
    prompts.reset();
    // Printing tests substitute the printer system. An empty one is set back here so later tests
    // do not see it.
    ProgramPrinter::setSystem({});
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmSamplePicker::columnsFollowTheFieldNames()
{
    MemoryRecordset rows = samples(3);
    frmSamplePicker window;
    window.setRecordset(&rows);
    // The chk and bool prefixes are dropped from the headings, and pkid is hidden.
    QCOMPARE(headings(window), (QStringList {"IncludeSample", "Flag", "Well"}));
    // Bool fields display as True and False. Row 0 is flagged and row 1 is not.
    QCOMPARE(grid(window)->model()->index(0, 1).data().toString(), QStringLiteral("True"));
    QCOMPARE(grid(window)->model()->index(1, 1).data().toString(), QStringLiteral("False"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblRecordCount"))->text(),
        QStringLiteral("3 records"));
}

void tst_frmSamplePicker::lowerCaseColumnsOnRequest()
{
    MemoryRecordset rows = samples(1);
    frmSamplePicker window;
    // The flag must be set before setRecordset. With it set, the all-lower-case field pkid is
    // shown as a fourth column.
    window.boolShowAllLower = true;
    window.setRecordset(&rows);
    QCOMPARE(headings(window), (QStringList {"IncludeSample", "Flag", "Well", "pkid"}));
}

void tst_frmSamplePicker::ticksSortsAndOK()
{
    MemoryRecordset rows = samples(3);
    frmSamplePicker window;
    window.setRecordset(&rows);
    window.show();
    QHeaderView* header = grid(window)->horizontalHeader();
    auto firstWell = [&] { return grid(window)->model()->index(0, 2).data().toString(); };
    // Clicks 5 pixels inside the Well heading at half the header's height. The first click sorts
    // ascending, so Well 001 comes first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(firstWell(), QStringLiteral("Well 001"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(firstWell(), QStringLiteral("Well 003"));
    // A third click goes back to ascending rather than to the unsorted order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(firstWell(), QStringLiteral("Well 001"));
    // Untick the shown first row (the recordset's last).
    QVERIFY(grid(window)->model()->setData(
        grid(window)->model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QVERIFY(window.OKPressed);
    // OK writes the ticks back in the recordset's own order, which the sorting never changed. Only
    // Well 001, the row unticked above, differs from samples(3).
    QCOMPARE(texts(rows), (QStringList {"true|Well 003", "false|Well 002", "false|Well 001"}));
}

void tst_frmSamplePicker::cancelRestoresTheRowsAsHandedOver()
{
    MemoryRecordset rows = samples(3);
    const QStringList before = texts(rows);
    frmSamplePicker window;
    window.setRecordset(&rows);
    window.show();
    // Sorting and ticking every row go straight through the model. Cancel must undo both: the rows
    // keep their original ticks, order and count.
    grid(window)->model()->sort(2);
    for (int r = 0; r < 3; ++r)
        grid(window)->model()->setData(
            grid(window)->model()->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    QVERIFY(!window.OKPressed);
    QCOMPARE(texts(rows), before);
    QCOMPARE(rows.rows.size(), 3);
}

void tst_frmSamplePicker::cancelOnEmptyRows()
{
    MemoryRecordset rows = samples(0);
    frmSamplePicker window;
    window.setRecordset(&rows);
    // Rejecting a window that was never shown must leave an empty recordset empty and its four
    // fields intact.
    window.reject();
    QVERIFY(rows.rows.isEmpty());
    QCOMPARE(rows.structure.count(), 4);
}

void tst_frmSamplePicker::positionIsKept()
{
    MemoryRecordset rows = samples(1);
    {
        frmSamplePicker window;
        window.setRecordset(&rows);
        window.show();
        window.resize(700, 500);
        window.reject();
    }
    QVariantList stored;
    INISettings::ReadINISetting(QStringLiteral("Travenor"), QStringLiteral("PickWindowPosition"),
        QString(), QString(), stored, 4, INISettings::TypeText);
    // Width and height are kept as pixels times 15, so 700 by 500 is stored as 10500 by 7500.
    QCOMPARE(stored.value(2).toString().toDouble(), 700 * 15.0);
    QCOMPARE(stored.value(3).toString().toDouble(), 500 * 15.0);
}

// Before a place is kept, the window opens wide enough for its title and
// every column, centred over the window it belongs to, not at the screen's
// corner at its design size.
void tst_frmSamplePicker::firstOpeningShowsTheTitleAndEveryColumn()
{
    // Settings where no place is kept yet.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath("unplaced"));
    MemoryRecordset rows;
    // Wider than the window's design size, narrower than the screen.
    for (const char* name :
        {"chkInclude", "Adverse Event", "Drug", "Slope per Year", "Intercept", "Correlation"})
        rows.structure.append(QSqlField(QLatin1String(name), QMetaType(QMetaType::QString)));
    QSqlRecord row = rows.structure;
    for (int c = 1; c < row.count(); ++c)
        row.setValue(c, QStringLiteral("a longer value %1").arg(c));
    rows.rows << row;
    // The owner sits at 100,80 and is 500 by 400 pixels. The picker is parented to it, and its
    // centre is compared with the owner's below.
    QWidget owner;
    owner.setGeometry(100, 80, 500, 400);
    owner.show();
    frmSamplePicker window(&owner);
    const QString title = QStringLiteral("Time Series for Headache                 "
                                         "Aspirin~Drug A - Regression Summary");
    window.setWindowTitle(title);
    window.setRecordset(&rows);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    QTableView* table = grid(window);
    // A scroll-bar maximum of 0 means every column fits without horizontal scrolling.
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    QVERIFY(window.width() >= window.fontMetrics().horizontalAdvance(title));
    QVERIFY(area.contains(window.frameGeometry()));
    // Wider than its owner, past both its edges alike, as the screen allows.
    const QPoint off = window.frameGeometry().center() - owner.frameGeometry().center();
    QVERIFY2(
        qAbs(off.y()) <= 1, qPrintable(QStringLiteral("%1 pixels below the middle").arg(off.y())));
    // The window must be centred within 1 pixel across, unless the screen pushed it against its
    // left or right edge. The check is skipped when the window is as wide as the screen.
    if (window.width() < area.width())
        QVERIFY2(qAbs(off.x()) <= 1 || window.frameGeometry().left() == area.left()
                || window.frameGeometry().right() == area.right(),
            qPrintable(QStringLiteral("%1 pixels right of the middle").arg(off.x())));
    window.reject();
}

void tst_frmSamplePicker::printsHeaderHeadingsAndPageNumbers()
{
    ProgramPrinter::System system;
    // No installed printers and no default printer leave the program's PDF printer as the only
    // choice, selected by its title.
    system.installed = [] { return QStringList(); };
    system.defaultPrinter = [] { return QString(); };
    ProgramPrinter::setSystem(system);
    ProgramPrinter::instance().select(ProgramPrinter::pdfPrinterTitle());
    ProgramPrinter::instance().setPaperKey(QStringLiteral("Letter"));
    ProgramPrinter::instance().setOrientation(1);
    const QString pdf = folder.filePath(QStringLiteral("picked.pdf"));
    // Queues the path that the print's file prompt receives, so the PDF is written into the
    // temporary folder.
    prompts->chooseFile(pdf);
    // 120 rows are enough to need at least two pages.
    MemoryRecordset rows = samples(120);
    frmSamplePicker window;
    window.setWindowTitle(QStringLiteral("Picked Samples"));
    window.setRecordset(&rows);
    grid(window)->model()->sort(2); // printed in the order shown
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    const int pages = PdfReader::Pages(pdf);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfReader::Text(pdf, page);
        QVERIFY(text.contains(QStringLiteral("Picked Samples")));
        QVERIFY(text.contains(QStringLiteral("IncludeSample")));
        QVERIFY(text.contains(QStringLiteral("Page: %1").arg(page)));
        // pkid is hidden in the grid and must not be printed, not even as a heading.
        QVERIFY(!text.contains(QStringLiteral("pkid")));
    }
    const QString first = PdfReader::Text(pdf, 1);
    QVERIFY(first.indexOf(QStringLiteral("Well 001")) < first.indexOf(QStringLiteral("Well 002")));
    // The ascending sort puts Well 120 last, so it must appear on the final page.
    QVERIFY(PdfReader::Text(pdf, pages).contains(QStringLiteral("Well 120")));
    window.reject();
}

// A number prints as the grid shows it: one of a field rounded to significant
// digits as those digits, never a double's digits beyond them.
void tst_frmSamplePicker::printsNumbersAsTheGridShowsThem()
{
    ProgramPrinter::System system;
    system.installed = [] { return QStringList(); };
    system.defaultPrinter = [] { return QString(); };
    ProgramPrinter::setSystem(system);
    ProgramPrinter::instance().select(ProgramPrinter::pdfPrinterTitle());
    const QString pdf = folder.filePath(QStringLiteral("numbers.pdf"));
    prompts->chooseFile(pdf);
    MemoryRecordset rows;
    rows.structure.append(QSqlField(QStringLiteral("Well"), QMetaType(QMetaType::QString)));
    QSqlField slope(QStringLiteral("Slope"), QMetaType(QMetaType::Double));
    // Precision 5 gives five significant digits: 8.0469e16 displays as 80469000000000000 and
    // 0.000123456789 as 0.00012346. Count has no precision, so 1e20 and 2.5 display in full
    // without an exponent.
    slope.setPrecision(5);
    rows.structure.append(slope);
    rows.structure.append(QSqlField(QStringLiteral("Count"), QMetaType(QMetaType::Double)));
    const QList<std::tuple<QString, double, double>> values
        = {{"Steep", 1e16 * 8.0469, 1e20}, {"Flat", 0.000123456789, 2.5}};
    for (const auto& [well, value, count] : values) {
        QSqlRecord row = rows.structure;
        row.setValue(0, well);
        row.setValue(1, value);
        row.setValue(2, count);
        rows.rows << row;
    }
    frmSamplePicker window;
    window.setRecordset(&rows);
    const QStringList shown
        = {QStringLiteral("80469000000000000"), QStringLiteral("100000000000000000000"),
            QStringLiteral("0.00012346"), QStringLiteral("2.5")};
    QAbstractItemModel* model = grid(window)->model();
    QCOMPARE(
        (QStringList {model->index(0, 1).data().toString(), model->index(0, 2).data().toString(),
            model->index(1, 1).data().toString(), model->index(1, 2).data().toString()}),
        shown);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    const QString text = PdfReader::Text(pdf, 1);
    for (const QString& number : shown)
        QVERIFY2(text.contains(number), qPrintable(text));
    // 016 would appear only if the printout used digits of the double beyond the five kept, so its
    // absence shows the rounded text was printed.
    QVERIFY2(!text.contains(QStringLiteral("016")), qPrintable(text));
    window.reject();
}

// Provides main with a QApplication. The moc output is included because the test class is declared
// in this file.
QTEST_MAIN(tst_frmSamplePicker)
#include "tst_frmSamplePicker.moc"
