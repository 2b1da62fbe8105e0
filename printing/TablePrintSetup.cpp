// TablePrintSetup: the table print dialog's lists, settings and page count.
#include "printing/TablePrintSetup.h"

#include "app/INISettings.h"
#include "app/StringUtils.h"
#include "platform/DrawingSurface.h"
#include "platform/Prompt.h"
#include "printing/Print.h"
#include "printing/ReviewSelection.h"
#include "printing/TablePagination.h"
#include "printing/TablePrintOptions.h"
#include "printing/Tableprt.h"
#include "results/tables/MainTable.h"
#include "results/tables/ResultTableDatabase.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QVariantList>

#include <cmath>

namespace {

const QString Section = QStringLiteral("TablePrint");

// Reads key from section TablePrint, giving defaultText when the key is missing.
[[nodiscard]] QString ReadText(const QString& key, const QString& defaultText)
{
    return INISettings::ReadINIValue(Section, key, defaultText, INISettings::TypeText).toString();
}

void Save(const QString& key, const QString& value)
{
    INISettings::SaveINISetting(Section, key, value);
}

// The setting that remembers that the user cleared the selection of the result
// tables at root: a cleared selection leaves no file, and must not come back as
// the table chosen in the table window.
[[nodiscard]] QString ClearedKey(const QString& root)
{
    // The key is "Cleared " followed by the 40 hex digits of the root's SHA-1, one key for each
    // database root.
    return QStringLiteral("Cleared ")
        + QString::fromLatin1(
            QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha1).toHex());
}

[[nodiscard]] bool Is(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The shortest decimal text that reads back as the same single-precision number.
[[nodiscard]] QString ShortestSingle(float value)
{
    // Tries one to eight significant digits. 0.09f already reads back at one digit, so it stays
    // "0.09" rather than a long expansion; nine digits always read back a float.
    for (int digits = 1; digits < 9; ++digits) {
        const QString text = QString::number(value, 'g', digits);
        if (text.toFloat() == value)
            return text;
    }
    return QString::number(value, 'g', 9);
}

// Four numbers of a margins setting, written back each in its shortest form.
[[nodiscard]] QString ReadMargins(const QString& key, const QString& defaultText)
{
    QVariantList values;
    // Reads four single-precision numbers, using defaultText when the key is missing, and the
    // results are joined with commas.
    INISettings::ReadINISetting(
        Section, key, defaultText, QString(), values, 4, INISettings::TypeSingle);
    QStringList texts;
    for (const QVariant& value : values)
        texts << ShortestSingle(value.toFloat());
    return texts.join(QLatin1Char(','));
}

// A number as the print job reads it back from its job file: written with
// seven digits, read as a single-precision number.
[[nodiscard]] double AsJobReadsIt(double value)
{
    // Counting then uses the same margins and font size the print gets from its job file; for
    // example, 0.025 becomes the float nearest it.
    return double(QString::number(value, 'g', 7).toFloat());
}

[[nodiscard]] TablePageMargins AsJobReadsIt(const TablePageMargins& m)
{
    return {
        AsJobReadsIt(m.top), AsJobReadsIt(m.bottom), AsJobReadsIt(m.left), AsJobReadsIt(m.right)};
}

} // namespace

void TablePrintSetup::Load(const QString& databasePath, int chosen)
{
    // Drops the last four characters, the extension; the job and the messages add ".mdb" back.
    TableFileRoot = databasePath.left(databasePath.size() - 4);
    tables = MainTable::ListResultTables(databasePath);
    // A list holding one empty name means there are no tables.
    if (tables == QStringList {QString()})
        tables.clear();
    // selected and counts are sized to the tables, with all flags false and all counts empty.
    selected = QList<bool>(tables.size(), false);
    counts = QList<TablePageCount>(tables.size());
    LoadSelection();
    // When nothing saved is selected, the table chosen in the table window is selected, unless
    // this root's selection was cleared on purpose.
    if (!selected.contains(true) && chosen >= 0 && chosen < selected.size()
        && !Is(ReadText(ClearedKey(TableFileRoot), QStringLiteral("False")), "True"))
        selected[chosen] = true;
    // current is the first selected table, else the first table, else -1 when there are none.
    current = tables.isEmpty() ? -1 : 0;
    const qsizetype first = selected.indexOf(true);
    if (first >= 0)
        current = int(first);
    RestoreSettings();
    // Copies starts from the program's print copies setting.
    Copies = QString::number(Print::Copies());
}

void TablePrintSetup::RestoreSettings()
{
    // Only "Landscape", in any case, gives 1.
    PageOrientation
        = Is(ReadText(QStringLiteral("Orientation"), QStringLiteral("Portrait")), "Landscape") ? 1
                                                                                               : 0;
    PageNumbers = Is(ReadText(QStringLiteral("PageNumbers"), QStringLiteral("True")), "True");
    StartNumber = QString::number(INISettings::ReadINIValue(
        Section, QStringLiteral("StartNumber"), QStringLiteral("1"), INISettings::TypeInteger)
                                      .toInt());
    // Out-of-range positions are brought into 0 to 5, and the default 1 puts the number at the
    // bottom right.
    PagePosition = std::clamp(INISettings::ReadINIValue(Section, QStringLiteral("PagePosition"),
                                  QStringLiteral("1"), INISettings::TypeInteger)
                                  .toInt(),
        0, 5);
    PortraitMargins
        = ReadMargins(QStringLiteral("PortraitMargins"), QStringLiteral("0.09,0.91,0.025,0.94"));
    LandscapeMargins
        = ReadMargins(QStringLiteral("LandscapeMargins"), QStringLiteral("0.06,0.94,0.030,0.91"));
    // Only "Selection" prints the selection; any other text prints all tables.
    PrintSelected
        = Is(ReadText(QStringLiteral("Constituents"), QStringLiteral("All")), "Selection");
    NotedOnly = Is(ReadText(QStringLiteral("NotedOnly"), QStringLiteral("False")), "True");
}

void TablePrintSetup::SaveSettings() const
{
    // Writes every key that RestoreSettings reads, in the texts it recognises.
    const auto yes = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    Save(QStringLiteral("Orientation"),
        PageOrientation == 1 ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
    Save(QStringLiteral("PageNumbers"), yes(PageNumbers));
    Save(QStringLiteral("NotedOnly"), yes(NotedOnly));
    Save(QStringLiteral("StartNumber"), StartNumber);
    Save(QStringLiteral("PagePosition"), QString::number(PagePosition));
    Save(QStringLiteral("PortraitMargins"), PortraitMargins);
    Save(QStringLiteral("LandscapeMargins"), LandscapeMargins);
    Save(QStringLiteral("Constituents"),
        PrintSelected ? QStringLiteral("Selection") : QStringLiteral("All"));
}

void TablePrintSetup::LoadSelection()
{
    // Names in the saved file that are not among the tables are ignored, and tables already
    // selected stay selected.
    const QSet<QString> chosen = Tableprt::LoadSelection(
        ReviewSelection::FileToRead(TableFileRoot, ReviewSelection::Window::Tables), tables);
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (chosen.contains(tables[i]))
            selected[i] = true;
}

bool TablePrintSetup::SaveSelection(QString* failedFile, QString* reason) const
{
    QStringList chosen;
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (selected.value(i))
            chosen << tables[i];
    // A failed save returns false before the cleared flag changes.
    if (!ReviewSelection::Save(
            TableFileRoot, ReviewSelection::Window::Tables, tables, chosen, failedFile, reason))
        return false;
    // Records an empty selection as cleared, so Load does not select the window's table in its
    // place.
    Save(ClearedKey(TableFileRoot),
        chosen.isEmpty() ? QStringLiteral("True") : QStringLiteral("False"));
    return true;
}

bool TablePrintSetup::WillPrint(int i) const
{
    // With PrintSelected on, an index outside the list reads as not selected.
    return !PrintSelected || selected.value(i);
}

// Measures every table in the print's orientation, font and margins and fills counts. It returns
// false when the device cannot take that orientation (counts are then all empty) or when the
// database does not open (counts are left unchanged).
bool TablePrintSetup::CountPagesToPrint(
    const QString& databasePath, TablePrintDevice& device, const TableLayoutValues& layout)
{
    // The job the print will run, with its numbers as its job file gives them back.
    TablePrintJobValues job;
    job.Orientation = PageOrientation;
    job.PortraitMargins = AsJobReadsIt(layout.portrait);
    job.LandscapeMargins = AsJobReadsIt(layout.landscape);
    const double fontSize = AsJobReadsIt(layout.fontSize);
    TablePrintOptions options;
    options.RepeatCol1 = layout.repeatFirstColumn;
    options.PageSequence = layout.sideBySide;
    options.Footnotes = layout.footnotesOnEachPage;

    static QAtomicInt number;
    const QString connection
        = QStringLiteral("TablePrintSetup.%1").arg(number.fetchAndAddRelaxed(1));
    bool read = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            DrawingSurface& surface = device.surface();
            surface.setScaleMode(Surface::ScaleMode::Twips);
            // Counted in the orientation the print takes, the device turned
            // back afterwards; a device that cannot turn to it counts nothing
            // (its print then says why).
            const TurnedPages turned(device, PageOrientation);
            read = turned.turned();
            device.setFontName(layout.fontName);
            // The surface's size and bold are restored after counting, and each table starts from
            // the layout size and the remembered bold.
            const double rememberedSize = surface.fontSize();
            const bool rememberedBold = surface.fontBold();
            // The area comes from the margins as the layout gives them, while page counting gets
            // their job-file form.
            const PrintArea area
                = device.pageArea(PageOrientation == 0 ? layout.portrait : layout.landscape);
            bool repeatEnds = false;
            if (!read)
                counts = QList<TablePageCount>(tables.size());
            for (qsizetype i = 0; read && i < tables.size(); ++i) {
                surface.setFontSize(layout.fontSize);
                surface.setFontBold(rememberedBold);
                ColumnWidthTable widths;
                TablePageCount& count = counts[i];
                // A table without its Sizes row counts no pages: it is told
                // once (TellLackingSizesOnce) and left out of the print.
                if (!TableMeasure::ComputeColumnWidths(widths, db, tables[i], surface)) {
                    count = TablePageCount {};
                    count.lacksSizes = true;
                    continue;
                }
                count.lacksSizes = false;
                count.across = TablePagination::CountPagesAcross(
                    layout.repeatFirstColumn, widths, area, FirstColumnShare);
                TablePrintOptions tableOptions = options;
                // CountTablePages gets its own copy of the options; if it returns with RepeatCol1
                // cleared while the repeat was asked for, that table ends the repeat.
                count.pages = Tableprt::CountTablePages(
                    job, tableOptions, db, layout.fontName, fontSize, device, tables[i]);
                count.endsRepeat = options.RepeatCol1 && !tableOptions.RepeatCol1;
                // Until the second pass, a table's unrepeated count equals its count.
                count.pagesUnrepeated = count.pages;
                repeatEnds = repeatEnds || count.endsRepeat;
            }
            // The tables after one that stops the repeat print without it.
            if (repeatEnds) {
                options.RepeatCol1 = false;
                for (qsizetype i = 0; i < tables.size(); ++i) {
                    // Tables that end the repeat, and those without sizes, keep their first
                    // counts.
                    if (counts[i].endsRepeat || counts[i].lacksSizes)
                        continue;
                    TablePrintOptions tableOptions = options;
                    counts[i].pagesUnrepeated = Tableprt::CountTablePages(
                        job, tableOptions, db, layout.fontName, fontSize, device, tables[i]);
                }
            }
            surface.setFontSize(rememberedSize);
            surface.setFontBold(rememberedBold);
        }
        db.close();
    }
    // The connection is removed once its handle has gone out of scope.
    QSqlDatabase::removeDatabase(connection);
    return read;
}

QStringList TablePrintSetup::LackingSizes() const
{
    QStringList lacking;
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (counts.value(i).lacksSizes)
            lacking << tables[i];
    return lacking;
}

// Shows the lacking-sizes message at most once per set-up: for table only when only >= 0,
// otherwise for every table lacking sizes. It returns true when the message was shown.
bool TablePrintSetup::TellLackingSizesOnce(int only)
{
    if (lackingSizesTold)
        return false;
    const QStringList lacking = only >= 0
        ? (counts.value(only).lacksSizes ? QStringList {tables.value(only)} : QStringList())
        : LackingSizes();
    if (lacking.isEmpty())
        return false;
    lackingSizesTold = true;
    QString text
        = ResultTableDatabase::LackingSizesMessage(ResultTableDatabase::LackingSizesUse::Printed,
            TableFileRoot + QStringLiteral(".mdb"), lacking);
    // Added only for the whole list, and only when some tables do have sizes.
    if (only < 0 && lacking.size() < tables.size())
        text += QStringLiteral(" The other tables can be printed.");
    Prompt::exclamation(QStringLiteral("Table File Format Error"), text);
    return true;
}

// Sums the pages of the tables that will print; once a printed table ends the repeat, later tables
// count pagesUnrepeated. Table A with 5 pages that ends it, and table B counted 4 with the repeat
// and 6 without, give 5 + 6 = 11, or 22 with 2 copies. It also sets PagesAcross from the current
// table.
qint64 TablePrintSetup::TotalPagesToPrint()
{
    double sum = 0;
    bool repeating = true; // the first column's repeat as laid out, until a table stops it
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const TablePageCount& count = counts.value(i);
        if (WillPrint(int(i))) {
            sum += repeating ? count.pages : count.pagesUnrepeated;
            if (count.endsRepeat)
                repeating = false;
        }
        if (i == current)
            PagesAcross = count.across;
    }
    const double copies = CopiesValue();
    // Copies that are not numeric or not above 0 leave the sum as it is; 1.5 copies of 3 pages
    // give 4.5, which rounds half-even to 4.
    return copies > 0 ? qint64(StringUtils::RoundHalfEven(copies * sum)) : qint64(sum);
}

double TablePrintSetup::CopiesValue() const
{
    return StringUtils::IsNumeric(Copies) ? StringUtils::ToDouble(Copies) : 0;
}

// Non-numeric text, or text that rounds half-even below 1 ("0.5" rounds to 0), becomes "1";
// anything else is kept as typed, so "2.4" stays as it is.
QString TablePrintSetup::CheckedCopies(const QString& text)
{
    if (!StringUtils::IsNumeric(text))
        return QStringLiteral("1");
    return StringUtils::RoundHalfEven(StringUtils::ToDouble(text)) < 1 ? QStringLiteral("1") : text;
}

QString TablePrintSetup::PreviewTitle() const
{
    // With no current table, the plain title is shown.
    if (current < 0 || current >= tables.size())
        return QStringLiteral(" Preview ");
    return QStringLiteral(" Preview for ") + ResultTableDatabase::DisplayName(tables[current])
        + QStringLiteral(" ");
}

QString TablePrintSetup::NoPrintWarning() const
{
    // Empty unless the current table exists and will not print.
    if (current < 0 || current >= tables.size() || WillPrint(current))
        return QString();
    return QStringLiteral(" Not selected - will not print ");
}

QString TablePrintSetup::HowWide() const
{
    // Three or fewer pages across are drawn as sheets; 3.2 across gives "4 pages across...".
    if (PagesAcross <= 3)
        return QString();
    return QString::number(qint64(std::ceil(PagesAcross))) + QStringLiteral(" pages across...");
}
