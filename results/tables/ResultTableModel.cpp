// ResultTableModel: a result table read block by block.
#include "results/tables/ResultTableModel.h"

#include "results/tables/ResultTableDatabase.h"
#include "results/tables/TableDates.h"
#include "results/tables/TableDisplayOptions.h"

#include <QAtomicInt>
#include <QColor>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace RTD = ResultTableDatabase;

namespace {

QAtomicInt connectionNumber;

} // namespace

ResultTableModel::ResultTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    connection = QStringLiteral("ResultTableModel.%1").arg(connectionNumber.fetchAndAddRelaxed(1));
}

ResultTableModel::~ResultTableModel()
{
    closeDatabase();
}

bool ResultTableModel::openDatabase(const QString& file)
{
    closeDatabase();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            // A missing file is no failure to tell: a run that left no tables
            // leaves its windows empty.
            if (QFileInfo::exists(file))
                fail(file + QStringLiteral(": ") + RTD::ReasonOf(db.lastError()));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            return false;
        }
    }
    path = file;
    return true;
}

void ResultTableModel::closeDatabase()
{
    if (path.isEmpty())
        return;
    beginResetModel();
    clearTable();
    path.clear();
    endResetModel();
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

bool ResultTableModel::isOpen() const
{
    return !path.isEmpty();
}

QStringList ResultTableModel::tableNames() const
{
    if (!isOpen())
        return {};
    QString error;
    const QStringList names = RTD::TableList(QSqlDatabase::database(connection, false), &error);
    if (!error.isEmpty())
        fail(path + QStringLiteral(": ") + error);
    return names;
}

void ResultTableModel::fail(const QString& reason) const
{
    emit readFailed(reason);
}

void ResultTableModel::clearTable()
{
    rows = 0;
    columns = 0;
    noSizes = false;
    byRowid = true;
    titles.clear();
    notes.clear();
    headings.clear();
    longestCells.clear();
    alignments.clear();
    columnStyles.clear();
    blocks.clear();
    recent.clear();
}

bool ResultTableModel::setTable(const QString& name)
{
    beginResetModel();
    clearTable();
    tableName = name;
    const bool known = isOpen() && !name.isEmpty() && tableNames().contains(name);
    if (known)
        readCatalog();
    endResetModel();
    return known;
}

// Reads what the window shows around the rows: titles, footnotes, headings,
// alignments, widest cells and the row count. Every catalog read takes the
// table name as a bound value and keeps the stored order.
void ResultTableModel::readCatalog()
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A query that failed, or broke off part of the way, is told once.
    bool told = false;
    const auto check = [&] {
        if (!told && query.lastError().isValid()) {
            told = true;
            fail(path + QStringLiteral(": ") + RTD::ReasonOf(query.lastError()));
        }
    };

    query.prepare(QStringLiteral("SELECT \"Footer\", \"Title\" FROM \"Titles\" WHERE \"Table\" = ? "
                                 "ORDER BY rowid"));
    query.addBindValue(tableName);
    if (query.exec()) {
        while (query.next()) {
            const QString text = query.value(1).toString().trimmed();
            (query.value(0).toInt() != 0 ? notes : titles) << text;
        }
    }
    check();

    query.prepare(QStringLiteral("SELECT \"FieldNum\", \"Style\", \"Heading\", \"Longest\" FROM "
                                 "\"Headings\" WHERE \"Table\" = ? ORDER BY rowid"));
    query.addBindValue(tableName);
    if (query.exec()) {
        // The catalog holds the heading rows one after another, each from
        // its first column on: a column number lower than the one before
        // begins the next row.
        int headingRow = 0;
        int previous = -1;
        while (query.next()) {
            const int column = query.value(0).toInt();
            if (column < previous)
                ++headingRow;
            previous = column;
            QStringList& rows = headings[column];
            if (rows.size() <= headingRow)
                rows.resize(headingRow + 1);
            rows[headingRow] = query.value(2).toString();
            // The first row carries the widest cell.
            if (!longestCells.contains(column))
                longestCells.insert(column, query.value(3).toString());
            const int styleBits = query.value(1).toInt();
            columnStyles.insert(column, styleBits);
            const int style = styleBits & 15;
            const Qt::Alignment horizontal = style == 0 ? Qt::AlignLeft
                : style == 1                            ? Qt::AlignHCenter
                                                        : Qt::AlignRight;
            alignments.insert(column, horizontal | Qt::AlignVCenter);
        }
        // Every column gets as many lines as the table has heading rows.
        qsizetype lines = 0;
        for (const QStringList& rows : std::as_const(headings))
            lines = std::max(lines, rows.size());
        for (QStringList& rows : headings) {
            rows.resize(lines);
            for (QString& text : rows)
                if (text.isEmpty())
                    text = QStringLiteral(" ");
        }
    }
    check();

    query.prepare(QStringLiteral(
        "SELECT \"ColumnCount\", \"RecordCount\" FROM \"Sizes\" WHERE \"Table\" = ? LIMIT 1"));
    query.addBindValue(tableName);
    bool counted = false;
    if (query.exec()) {
        noSizes = !query.next();
        if (!noSizes) {
            columns = std::max(0, query.value(0).toInt());
            if (!query.value(1).isNull()) {
                rows = std::max(0, query.value(1).toInt());
                counted = true;
            }
        }
    }
    noSizes = noSizes && !query.lastError().isValid();
    check();
    if (!counted
        && query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(RTD::QuoteName(tableName)))
        && query.next())
        rows = query.value(0).toInt();
    check();

    // Rows are read by rowid when the rowids run from 1 to the row count (two
    // look-ups at the ends of the table's b-tree, no scan); a block that then
    // comes back short shows a gap and turns reading by position on.
    // (SQLite answers a lone min() or max() from the b-tree's end; both in one
    // query would scan the table.)
    const auto end = [&](const char* which) -> qint64 {
        if (query.exec(QStringLiteral("SELECT %1(rowid) FROM %2")
                           .arg(QLatin1String(which), RTD::QuoteName(tableName)))
            && query.next())
            return query.value(0).toLongLong();
        return -1;
    };
    // An end that cannot be read (a damaged page) leaves reading by rowid,
    // which reaches the rows beyond the damage; reading by position does not.
    const qint64 low = end("min");
    const qint64 high = end("max");
    byRowid = rows == 0 || ((low == 1 || low < 0) && (high == rows || high < 0));
    check();
}

const ResultTableModel::Block* ResultTableModel::block(int number) const
{
    const auto found = blocks.constFind(number);
    if (found != blocks.constEnd()) {
        if (recent.last() != number) {
            recent.removeOne(number);
            recent.append(number);
        }
        return &*found;
    }
    if (!isOpen())
        return nullptr;

    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    const int first = number * BlockRows;
    if (byRowid) {
        query.prepare(
            QStringLiteral("SELECT * FROM %1 WHERE rowid > ? AND rowid <= ? ORDER BY rowid")
                .arg(RTD::QuoteName(tableName)));
        query.addBindValue(first);
        query.addBindValue(first + BlockRows);
    } else {
        query.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT ? OFFSET ?")
                          .arg(RTD::QuoteName(tableName)));
        query.addBindValue(BlockRows);
        query.addBindValue(first);
    }
    Block rowsRead;
    if (query.exec()) {
        rowsRead.reserve(BlockRows);
        while (query.next())
            rowsRead << rowOf(query);
    }
    const int expected = std::min(BlockRows, rows - first);
    if (query.lastError().isValid()) {
        fail(path + QStringLiteral(": ") + RTD::ReasonOf(query.lastError()));
        // A damaged page cut the block short: the rows after it that still
        // read (on other pages) are read one at a time, the others stay blank.
        if (byRowid) {
            query.finish();
            readOneByOne(rowsRead, first, expected);
        }
    } else if (byRowid && rowsRead.size() != expected) {
        byRowid = false;
        blocks.clear();
        recent.clear();
        return block(number);
    }
    if (recent.size() >= KeptBlocks)
        blocks.remove(recent.takeFirst());
    recent.append(number);
    return &*blocks.insert(number, rowsRead);
}

ResultTableModel::Row ResultTableModel::rowOf(const QSqlQuery& query) const
{
    Row r;
    const QVariant flags = query.value(0);
    if (!flags.isNull())
        r.flags = flags.toInt();
    r.cells.reserve(columns);
    for (int c = 1; c <= columns; ++c)
        r.cells << query.value(c).toString();
    return r;
}

void ResultTableModel::readOneByOne(Block& rowsRead, int first, int expected) const
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(RTD::QuoteName(tableName)));
    for (qsizetype at = rowsRead.size(); at < expected; ++at) {
        query.addBindValue(first + at + 1);
        rowsRead << (query.exec() && query.next() ? rowOf(query) : Row());
        query.finish();
    }
}

const ResultTableModel::Row* ResultTableModel::row(int r) const
{
    if (r < 0 || r >= rows)
        return nullptr;
    const Block* b = block(r / BlockRows);
    const int at = r % BlockRows;
    return b && at < b->size() ? &b->at(at) : nullptr;
}

void ResultTableModel::setShowColours(bool show)
{
    if (show == colours)
        return;
    colours = show;
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns), {Qt::ForegroundRole});
}

int ResultTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows;
}

int ResultTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || tableName.isEmpty() || columns == 0 ? 0 : columns + 1;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const Row* r = row(index.row());
        if (!r)
            return {};
        if (index.column() == 0)
            return r->flags;
        return TableDates::ShownCell(
            r->cells.value(index.column() - 1), columnStyles.value(index.column()));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            alignments.value(index.column(), Qt::AlignRight | Qt::AlignVCenter));
    case Qt::BackgroundRole: {
        const Row* r = row(index.row());
        if (!r || r->flags.isNull())
            return {};
        return TableDisplayOptions::BandColour(r->flags.toInt() & 1);
    }
    case Qt::ForegroundRole: {
        const Row* r = row(index.row());
        if (!r || r->flags.isNull())
            return {};
        const int flags = r->flags.toInt() & 255;
        return colours && flags >= 2 ? TableDisplayOptions::FooterColour(flags) : QColor(0, 0, 0);
    }
    default:
        return {};
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section >= 0 && section < rows ? QVariant(section + 1) : QVariant();
    if (section < 0 || section > columns)
        return {};
    const QStringList rows = headings.value(section);
    return rows.isEmpty() ? QStringLiteral(" ") : rows.join(QLatin1Char('\n'));
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
