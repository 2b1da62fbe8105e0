// TablePrintFixture: converted result table databases and a recording device.
#include "TablePrintFixture.h"

#include "app/ProgramState.h"
#include "printing/Tableprt.h"
#include "results/tables/Tablbase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace TablePrintFixture {

// Every count line has a leading space: two titles give " 2\r\n" and then one line per title. The
// styles count is the number of characters, and the styles themselves go on a single line. The
// headings count is the number of heading rows, but every cell of those rows gets a line of its
// own.
QByteArray TableFileText(const QList<Table>& tables)
{
    QString text = QStringLiteral("1.0.0AS01\r\n");
    const auto count = [&text](qsizetype n) { text += QStringLiteral(" %1\r\n").arg(n); };
    for (const Table& table : tables) {
        count(table.titles.size());
        for (const QString& title : table.titles)
            text += title + QStringLiteral("\r\n");
        count(table.styles.size());
        text += table.styles + QStringLiteral("\r\n");
        count(table.headings.size());
        for (const QStringList& row : table.headings)
            for (const QString& cell : row)
                text += cell + QStringLiteral("\r\n");
        count(table.footnotes.size());
        for (const QString& footnote : table.footnotes)
            text += footnote + QStringLiteral("\r\n");
        // Body rows carry no count. A row that is exactly {"-"} is written as "-". Any other row
        // becomes its cells joined by " & " with " \\" added, so {"r1c1", "r1c2"} gives "r1c1 &
        // r1c2 \\".
        for (const QStringList& row : table.rows)
            text += (row == QStringList {QStringLiteral("-")}
                            ? QStringLiteral("-")
                            : row.join(QStringLiteral(" & ")) + QStringLiteral(" \\\\"))
                + QStringLiteral("\r\n");
        // "+" closes each table.
        text += QStringLiteral("+\r\n");
    }
    return text.toUtf8();
}

QString MakeDatabase(
    const QString& folder, const QString& tableFileName, const QList<Table>& tables)
{
    // The folder becomes the user data folder before ConvertTableFile is given only the bare file
    // name.
    ProgramState::Current().userDataFolder = folder;
    const QDir dir(folder);
    const QString tablePath = dir.filePath(tableFileName);
    const QString dbName = QFileInfo(tableFileName).completeBaseName() + QStringLiteral(".mdb");
    // An earlier database of the same stem is removed first: "intra.tbl" maps to "intra.mdb".
    QFile::remove(dir.filePath(dbName));
    QFile file(tablePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(TableFileText(tables));
    file.close();
    // An empty name from the conversion, or a table file that cannot be written, gives an empty
    // path.
    const QString name = Tablbase::ConvertTableFile(true, tableFileName);
    return name.isEmpty() ? QString() : dir.filePath(name);
}

// Cells are numbered from 1 and padded with dots to cellWidth, so row 3, column 2 at width 8 is
// "r3c2....". Longer text is not cut.
QList<QStringList> Rows(int n, int columns, int cellWidth)
{
    QList<QStringList> rows;
    for (int i = 1; i <= n; ++i) {
        QStringList row;
        for (int j = 1; j <= columns; ++j)
            row << QStringLiteral("r%1c%2").arg(i).arg(j).leftJustified(
                cellWidth, QLatin1Char('.'));
        rows << row;
    }
    return rows;
}

// b starts as a copy of a, but its title, styles, headings and rows are all replaced: 100 rows of
// five 20-wide cells. c keeps a's rows and changes only its title.
QString MakeThreeTables(const QString& folder, const QString& secondTitle)
{
    Table a;
    a.titles = {QStringLiteral("Table 1 first")};
    a.styles = QStringLiteral("ll");
    a.headings = {{QStringLiteral("A"), QStringLiteral("B")}};
    a.rows = Rows(30, 2);
    Table b = a;
    b.titles = {secondTitle};
    b.styles = QStringLiteral("lllll");
    b.headings = {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
        QStringLiteral("D"), QStringLiteral("E")}};
    b.rows = Rows(100, 5, 20);
    Table c = a;
    c.titles = {QStringLiteral("Table 3 third")};
    return MakeDatabase(folder, QStringLiteral("intra.tbl"), {a, b, c});
}

QSqlDatabase Open(const QString& path, const QString& name)
{
    // A named connection keeps this database apart from the default one.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.open();
    return db;
}

// Deletes the "Sizes" row of the index-th table that ListTablesToPrint lists. The table's name is
// returned only when exactly one row went; otherwise the result is empty.
QString CutSizesRow(const QString& path, int index)
{
    const QString connection = QStringLiteral("cut");
    QString cut;
    {
        QSqlDatabase db = Open(path, connection);
        QStringList names;
        QSqlQuery remove(db);
        if (Tableprt::ListTablesToPrint(db, names, false, {}) && index < names.size()
            && remove.prepare(QStringLiteral("DELETE FROM \"Sizes\" WHERE \"Table\" = ?"))) {
            remove.addBindValue(names.value(index));
            if (remove.exec() && remove.numRowsAffected() == 1)
                cut = names.value(index);
        }
        // The query and the database are finished and go out of scope before removeDatabase, so no
        // copy of the connection is still in use.
        remove.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return cut;
}

} // namespace TablePrintFixture

// The first page's list exists from the start, so ops drawn before any newPage have a place to go.
RecordingTableDevice::RecordingTableDevice() : recorder(QSize(816, 1056), 96.0, true)
{
    pages.append(QList<Surface::DrawOp>());
}

void RecordingTableDevice::setOrientation(int wanted)
{
    // A repeated orientation, or any request while canTurn is false, changes nothing and is not
    // counted. Orientation 1 swaps the size to 1056 x 816.
    if (wanted == orientation || !canTurn)
        return;
    orientation = wanted;
    ++orientationChanges;
    recorder.resize(orientation == 1 ? QSize(1056, 816) : QSize(816, 1056));
}

PrintArea RecordingTableDevice::pageArea(const TablePageMargins& margins)
{
    const double width = recorder.width();
    const double height = recorder.height();
    // Order is top, bottom, left, right. Bottom and right are measured back from the height and
    // width: a 0.5 margin gives top 720 and bottom height - 720.
    return {margins.top * 1440, height - margins.bottom * 1440, margins.left * 1440,
        width - margins.right * 1440};
}

void RecordingTableDevice::takePage()
{
    // Forgetting the ops after moving them keeps the next page from repeating them.
    pages.last() += recorder.ops();
    recorder.forget();
}

bool RecordingTableDevice::newPage()
{
    // With failNewPage set, the page list stays as it was.
    if (failNewPage)
        return false;
    takePage();
    pages.append(QList<Surface::DrawOp>());
    return true;
}

bool RecordingTableDevice::endDocument()
{
    takePage();
    ended = true;
    return true;
}

void RecordingTableDevice::pageHeading(
    int pageNumber, bool numbersOn, int position, const PrintArea&, const QString&, const QString&)
{
    // Page numbers and positions are recorded only while numbers are on. The font size is reset to
    // 10 either way.
    if (numbersOn) {
        numbers << pageNumber;
        positions << position;
    }
    recorder.setFontSize(10);
}

QStringList RecordingTableDevice::texts(int page) const
{
    QStringList result;
    // A page out of range gives an empty list through value().
    for (const Surface::DrawOp& op : pages.value(page))
        if (op.kind == Surface::DrawOp::Kind::Text)
            result << op.text;
    return result;
}
