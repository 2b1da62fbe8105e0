// Tablbase: conversion of an engine table file into a result table database.
#include "results/tables/Tablbase.h"

#include "app/BlockLineReader.h"
#include "app/File.h"
#include "app/FileUtils.h"
#include "app/ProgramState.h"
#include "app/StringUtils.h"
#include "engines/common/OrderedParallel.h"
#include "platform/FileErrors.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"
#include "platform/RegularFile.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/TableDates.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QVector>

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace RTD = ResultTableDatabase;

namespace Tablbase {

namespace {

// Thrown inside one conversion when the table file or the database lets it
// down; caught at the top of ConvertTableFile, never beyond.
struct ConversionFailure { };

// Zero-length texts are stored as texts, never as Null (a null QString binds
// as Null).
[[nodiscard]] QString NotNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

[[nodiscard]] bool Exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    return query.exec(sql);
}

constexpr int NullFlags = -1;     // a row whose flags are Null
constexpr int MostBatchRows = 64; // rows of a full batch, when the columns allow it
constexpr int ChunkBatches = 16;  // full batches of rows handed on at a time

// Data rows of a table, cut from their lines and waiting to be stored.
struct RowChunk {
    std::string cellBytes;             // the cells, one after another
    std::vector<std::size_t> cellEnds; // where each cell ends in cellBytes
    std::vector<int> rowFlags;         // each row's flags, NullFlags for none

    [[nodiscard]] int rows() const { return int(rowFlags.size()); }
    void clear()
    {
        cellBytes.clear();
        cellEnds.clear();
        rowFlags.clear();
    }
};

// The inserts of a data table's rows: batchRows rows a step through batch,
// one a step through one for the rows that do not fill a batch.
struct RowStatements {
    sqlite3_stmt* batch = nullptr;
    sqlite3_stmt* one = nullptr;
    int batchRows = 1;
    int columns = 0; // cells of a row, its flags not counted
};

// Stores the rows of the chunk in order: full batches in one step each, the
// rest one by one. False when a step failed.
[[nodiscard]] bool StoreRows(const RowStatements& insert, const RowChunk& chunk)
{
    const char* base = chunk.cellBytes.data();
    std::size_t from = 0; // where the next cell begins
    std::size_t cell = 0;
    const int rows = chunk.rows();
    for (int r = 0; r < rows;) {
        sqlite3_stmt* statement = rows - r >= insert.batchRows ? insert.batch : insert.one;
        const int take = statement == insert.batch ? insert.batchRows : 1;
        int index = 0; // the statement's last bound parameter
        for (const int end = r + take; r < end; ++r) {
            const int flags = chunk.rowFlags[std::size_t(r)];
            if ((flags == NullFlags ? sqlite3_bind_null(statement, ++index)
                                    : sqlite3_bind_int(statement, ++index, flags))
                != SQLITE_OK)
                return false;
            for (int c = 0; c < insert.columns; ++c, ++cell) {
                const std::size_t to = chunk.cellEnds[cell];
                // Zero-length texts are stored as texts, never as Null.
                if (sqlite3_bind_text(statement, ++index, to > from ? base + from : "",
                        int(to - from), SQLITE_STATIC)
                    != SQLITE_OK)
                    return false;
                from = to;
            }
        }
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            return false;
    }
    return true;
}

// Stores the chunks of rows handed to it on a thread of its own, in the
// order they were handed, while the caller reads and cuts the next lines:
// the inserts are most of a conversion's time, and the reading no longer
// adds to them. The caller does not use the connection until Finish() has
// answered. Chunks are recycled, so their memory serves chunk after chunk.
class RowStorer {
public:
    explicit RowStorer(const RowStatements& insert) : insert(insert), worker([this] { Work(); }) { }

    // Stops (dropping what is not yet stored) and waits for the thread.
    ~RowStorer()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        worker.join();
    }

    RowStorer(const RowStorer&) = delete;
    RowStorer& operator=(const RowStorer&) = delete;

    // Takes the chunk's rows for storing and hands back an empty chunk. Waits
    // while two chunks are pending; throws ConversionFailure once a step failed.
    void Hand(RowChunk& chunk)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return failed || pending.size() < 2; });
        if (failed)
            throw ConversionFailure {};
        pending.push_back(std::move(chunk));
        if (spare.empty()) {
            chunk = RowChunk();
        } else {
            chunk = std::move(spare.back());
            spare.pop_back();
        }
        lock.unlock();
        changed.notify_all();
    }

    // Waits until every chunk handed is stored; throws ConversionFailure when
    // a step failed.
    void Finish()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return failed || (pending.empty() && !storing); });
        if (failed)
            throw ConversionFailure {};
    }

private:
    void Work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !pending.empty(); });
            if (stopping)
                return;
            RowChunk chunk = std::move(pending.front());
            pending.pop_front();
            storing = true;
            lock.unlock();
            const bool stored = StoreRows(insert, chunk);
            chunk.clear();
            lock.lock();
            storing = false;
            spare.push_back(std::move(chunk));
            if (!stored) {
                failed = true;
                pending.clear();
            }
            changed.notify_all();
        }
    }

    const RowStatements insert;
    std::mutex mutex;
    std::condition_variable changed; // anything below changed
    std::deque<RowChunk> pending;    // chunks handed and not yet taken
    std::vector<RowChunk> spare;     // stored chunks, emptied for reuse
    bool storing = false;            // the thread is storing a chunk
    bool failed = false;             // a step failed: nothing more is stored
    bool stopping = false;
    std::thread worker; // last: it starts once the rest is made
};

// What a table's lines before its data rows say of it.
struct TableHead {
    QString name;                 // the data table's name
    int titleCount = 0;           // title lines
    int columnCount = 0;          // columns, at least 1
    int headerCount = 0;          // heading rows
    int footnoteCount = 0;        // footnotes stored, continuation lines joined
    std::vector<bool> dateColumn; // each column's dates, by its heading
};

// One conversion: the table file being read and the database being built.
class TableFileConversion {
public:
    TableFileConversion(QFile& file, QSqlDatabase& db) : lines(file), db(db) { }

    // Creates the catalog tables and prepares their inserts.
    void CreateCatalog();
    // Converts the next table of the file; ordinal counts tables from 1.
    void ConvertTable(int ordinal);
    bool LinesLeft() { return !lines.atEnd() || lines.failed(); }
    // Bytes of the table file read so far by the conversion.
    qint64 Consumed() const { return lines.pos(); }

private:
    QString ReadLine();
    QByteArrayView ReadBytes();
    void StoreRow(
        QByteArrayView bytes, bool ascii, int columnCount, int bandBit, QStringList& longest);
    int ReadCount();
    // The steps of ConvertTable, in the order they read the table's lines.
    void StoreTitles(int ordinal, TableHead& head);
    void StoreHeadings(TableHead& head);
    void StoreFootnotes(TableHead& head);
    QString CreateDataTable(const TableHead& head);
    int StoreDataRows(const TableHead& head, const QString& line, QStringList& longest);
    void StoreLongest(const TableHead& head, const QStringList& longest);
    void MarkDateColumns(const TableHead& head);
    void StoreRecordCount(const TableHead& head, int recordCount);
    void Begin();
    void Commit();
    void Run(QSqlQuery& query);
    void Run(const QString& sql);
    QString NameFor(const QString& firstTitleLine) const;

    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    Statement Prepare(const QString& name, int columnCount, int rows);
    void HandRows();

    BlockLineReader lines; // the table file after its stamp line
    QSqlDatabase& db;
    QStringList dataTables;       // names of the data tables made so far
    QSqlQuery insertTitle {db};   // Titles row
    QSqlQuery insertHeading {db}; // Headings row
    QSqlQuery insertSize {db};    // Sizes row

    // The current data table's rows go in batches, each through one
    // statement of many rows: a statement's step costs about as much as the
    // rows it stores, so fewer, wider steps halve the cost of the inserts.
    // The cells are copied out of the line (whose view ends with the next
    // read) into a chunk of several batches, handed to the storer when full
    // (or stored here when the run is to use one thread).
    Statement insertBatch {nullptr, &sqlite3_finalize}; // batchRows rows a step
    Statement insertOne {nullptr, &sqlite3_finalize};   // one row a step, for the last rows
    RowStatements insert;                               // the two, for storing
    int chunkRows = 1;                                  // rows of a full chunk
    RowChunk chunk;                                     // rows cut and not yet handed on
    RowStorer* storer = nullptr; // the current table's storer; none: stored here
};

QByteArrayView TableFileConversion::ReadBytes()
{
    QByteArrayView line;
    if (!lines.next(line) || lines.failed())
        throw ConversionFailure {};
    return line;
}

// A line is UTF-8 when it is valid UTF-8, else Latin-1.
[[nodiscard]] QString Decoded(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

// Every byte is looked at, with no early exit, so the loop runs many bytes a
// step: almost every line of a table file is ASCII.
[[nodiscard]] bool IsAscii(QByteArrayView bytes)
{
    uchar seen = 0;
    for (const char c : bytes)
        seen |= uchar(c);
    return seen < 0x80;
}

QString TableFileConversion::ReadLine()
{
    return Decoded(ReadBytes());
}

int TableFileConversion::ReadCount()
{
    const QString text = ReadLine().trimmed();
    if (!StringUtils::IsNumeric(text))
        throw ConversionFailure {};
    bool ok = false;
    const int count = StringUtils::CInt(StringUtils::ToDouble(text), &ok);
    if (!ok || count < 0)
        throw ConversionFailure {};
    return count;
}

void TableFileConversion::Begin()
{
    if (!db.transaction())
        throw ConversionFailure {};
}

void TableFileConversion::Commit()
{
    if (!db.commit())
        throw ConversionFailure {};
}

void TableFileConversion::Run(QSqlQuery& query)
{
    if (!query.exec())
        throw ConversionFailure {};
}

void TableFileConversion::Run(const QString& sql)
{
    if (!Exec(db, sql))
        throw ConversionFailure {};
}

// The data table's name from its first title line: sort prefix and line,
// the prefix raised by one while a table of that name (ignoring case) exists.
QString TableFileConversion::NameFor(const QString& firstTitleLine) const
{
    const std::optional<int> prefix = RTD::TableSortPrefix(firstTitleLine);
    if (!prefix)
        throw ConversionFailure {};
    const auto taken = [this](const QString& name) {
        const QString folded = name.toCaseFolded();
        for (const QString& other : dataTables)
            if (other.toCaseFolded() == folded)
                return true;
        return false;
    };
    for (int value = *prefix; value <= std::numeric_limits<qint16>::max(); ++value) {
        const QString name = RTD::SortPrefixText(value) + firstTitleLine;
        if (!taken(name))
            return name;
    }
    throw ConversionFailure {};
}

void TableFileConversion::CreateCatalog()
{
    Begin();
    if (!CreateTitlesTable(db, RTD::TitlesTable))
        throw ConversionFailure {};
    if (!CreateHeadingsTable(db, RTD::HeadingsTable))
        throw ConversionFailure {};
    if (!CreateSizesTable(db, RTD::SizesTable))
        throw ConversionFailure {};
    Commit();

    const bool prepared
        = insertTitle.prepare(QStringLiteral("INSERT INTO %1 (\"Table\", \"Footer\", \"Title\") "
                                             "VALUES (?, ?, ?)")
                                  .arg(RTD::QuoteName(RTD::TitlesTable)))
        && insertHeading.prepare(
            QStringLiteral("INSERT INTO %1 (\"Table\", \"Longest\", \"FieldNum\", \"Style\", "
                           "\"Heading\") VALUES (?, '', ?, ?, ?)")
                .arg(RTD::QuoteName(RTD::HeadingsTable)))
        && insertSize.prepare(
            QStringLiteral("INSERT INTO %1 (\"Table\", \"ColumnCount\", \"HeaderCount\", "
                           "\"TitleCount\", \"FooterCount\") VALUES (?, ?, ?, ?, ?)")
                .arg(RTD::QuoteName(RTD::SizesTable)));
    if (!prepared)
        throw ConversionFailure {};
}

void TableFileConversion::ConvertTable(int ordinal)
{
    TableHead head;
    StoreTitles(ordinal, head);
    StoreHeadings(head);
    StoreFootnotes(head);
    const QString firstRowLine = CreateDataTable(head);
    QStringList longest(head.columnCount);
    const int recordCount = StoreDataRows(head, firstRowLine, longest);
    StoreLongest(head, longest);
    MarkDateColumns(head);
    StoreRecordCount(head, recordCount);
}

// Titles: the first one, when not empty, names the table.
void TableFileConversion::StoreTitles(int ordinal, TableHead& head)
{
    head.name = QStringLiteral("0000Table %1").arg(ordinal);
    head.titleCount = ReadCount();
    Begin();
    for (int i = 0; i < head.titleCount; ++i) {
        const QString line = ReadLine().trimmed();
        if (i == 0 && !line.isEmpty())
            head.name = NameFor(line);
        insertTitle.addBindValue(head.name);
        insertTitle.addBindValue(0);
        insertTitle.addBindValue(NotNull(line));
        Run(insertTitle);
    }
    Commit();
}

// Columns, their alignment and the heading cells, row by row.
void TableFileConversion::StoreHeadings(TableHead& head)
{
    head.columnCount = ReadCount();
    if (head.columnCount < 1)
        throw ConversionFailure {};
    const QString style = ReadLine();
    QVector<int> alignment(head.columnCount, 2);
    for (int c = 0; c < head.columnCount && c < style.size(); ++c) {
        const QChar letter = style.at(c).toLower();
        alignment[c] = letter == QLatin1Char('l') ? 0 : letter == QLatin1Char('c') ? 1 : 2;
    }
    head.headerCount = ReadCount();
    head.dateColumn.assign(static_cast<std::size_t>(head.columnCount), false);
    Begin();
    for (int h = 0; h < head.headerCount; ++h) {
        for (int c = 0; c < head.columnCount; ++c) {
            const QString heading = ReadLine().trimmed();
            if (TableDates::IsDateHeading(heading))
                head.dateColumn[std::size_t(c)] = true;
            insertHeading.addBindValue(head.name);
            insertHeading.addBindValue(c + 1);
            insertHeading.addBindValue(alignment[c] + 8192);
            insertHeading.addBindValue(NotNull(heading));
            Run(insertHeading);
        }
    }
    Commit();
}

// Footnotes: a line beginning with a lower-case letter continues the
// footnote before it; any other line starts a new one.
void TableFileConversion::StoreFootnotes(TableHead& head)
{
    const int footerCount = ReadCount();
    head.footnoteCount = 0;
    Begin();
    QString footnote;
    const auto saveFootnote = [&] {
        insertTitle.addBindValue(head.name);
        insertTitle.addBindValue(-1);
        insertTitle.addBindValue(NotNull(footnote));
        Run(insertTitle);
        ++head.footnoteCount;
    };
    for (int i = 0; i < footerCount; ++i) {
        const QString line = ReadLine();
        const bool startsNew = i == 0 || line.isEmpty() || line.at(0) == line.at(0).toUpper();
        if (startsNew) {
            if (i > 0)
                saveFootnote();
            footnote = line.trimmed();
        } else {
            footnote += QLatin1Char(' ') + line.trimmed();
        }
    }
    if (footerCount > 0)
        saveFootnote();
    Commit();
}

// The Sizes row and the data table, its text columns as wide as the cells
// of the first data row (at least 16); "0" holds the row flags. Answers that
// first data row's line, already read.
QString TableFileConversion::CreateDataTable(const TableHead& head)
{
    Begin();
    insertSize.addBindValue(head.name);
    insertSize.addBindValue(head.columnCount);
    insertSize.addBindValue(head.headerCount);
    insertSize.addBindValue(head.titleCount);
    insertSize.addBindValue(head.footnoteCount);
    Run(insertSize);

    QString line = ReadLine();
    QStringList columns {QStringLiteral("\"0\" SMALLINT")};
    if (head.columnCount >= 2)
        while (line.trimmed() == QLatin1String("-") && LinesLeft())
            line = ReadLine();
    QString rest = line;
    for (int c = 1; c < head.columnCount; ++c) {
        const qsizetype amp = rest.indexOf(QLatin1Char('&'));
        int size = 1;
        if (amp >= 0) {
            size = std::max<int>(16, int(amp));
            rest = rest.mid(amp + 1);
        }
        columns
            << QStringLiteral("%1 VARCHAR(%2)").arg(RTD::QuoteName(QString::number(c))).arg(size);
    }
    const int lastSize = rest.size() > 2 ? std::max<int>(16, int(rest.size()) - 2) : 16;
    columns << QStringLiteral("%1 VARCHAR(%2)")
                   .arg(RTD::QuoteName(QString::number(head.columnCount)))
                   .arg(lastSize);
    Run(QStringLiteral("CREATE TABLE %1 (%2)").arg(RTD::QuoteName(head.name), columns.join(", ")));
    dataTables << head.name;
    Commit();
    return line;
}

// The data rows, from line on to the table's closing "+" line, in file
// order, in one transaction: the file being built is private and thrown away
// on any failure, so shorter transactions would protect nothing and each
// commit costs a round of locks and page writes. Answers how many rows were
// stored; longest gets each column's widest cell.
int TableFileConversion::StoreDataRows(
    const TableHead& head, const QString& line, QStringList& longest)
{
    const int columnCount = head.columnCount;
    sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
    const int variables = sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    const int batchRows = std::clamp(variables / (columnCount + 1), 1, MostBatchRows);
    insertBatch = Prepare(head.name, columnCount, batchRows);
    insertOne = Prepare(head.name, columnCount, 1);
    insert = {insertBatch.get(), insertOne.get(), batchRows, columnCount};
    chunkRows = batchRows * ChunkBatches;
    chunk.clear();
    // Beside the reading on a thread of its own, unless the run is to use one.
    std::optional<RowStorer> ownStorer;
    if (OrderedParallel::threadCount() > 1)
        storer = &ownStorer.emplace(insert);
    const auto storerGone = qScopeGuard([this] { storer = nullptr; });
    int bandBit = 0;
    int recordCount = 0;
    bool rowStored = false; // a row was stored since the table began or the band last changed
    QByteArray pending = line.toUtf8(); // the line in hand, as bytes
    QByteArrayView bytes = pending;
    Begin();
    for (;;) {
        const QByteArrayView trimmed = bytes.trimmed();
        const bool ascii = IsAscii(bytes);
        const QString decoded = ascii ? QString() : Decoded(bytes);
        const bool closing = ascii ? trimmed == "+" : decoded.trimmed() == QLatin1String("+");
        if (closing)
            break;
        const bool separator = ascii ? trimmed == "-" : decoded.trimmed() == QLatin1String("-");
        if (separator) {
            if (rowStored) {
                bandBit ^= 1;
                rowStored = false;
            }
        } else {
            rowStored = true;
            if (ascii)
                StoreRow(bytes, true, columnCount, bandBit, longest);
            else
                StoreRow(decoded.toUtf8(), false, columnCount, bandBit, longest);
            ++recordCount;
        }
        // A table must be closed by its "+" line; a file that ends before it
        // was cut short and is not converted as if it were whole (asked only
        // now: the question may move the line in hand).
        if (!LinesLeft())
            throw ConversionFailure {};
        bytes = ReadBytes();
    }
    HandRows();
    if (storer != nullptr)
        storer->Finish();
    Commit();
    ownStorer.reset();
    insertBatch.reset();
    insertOne.reset();
    return recordCount;
}

// The widest cell of each column, on the column's first heading row.
void TableFileConversion::StoreLongest(const TableHead& head, const QStringList& longest)
{
    Begin();
    QSqlQuery findHeading(db);
    QSqlQuery setLongest(db);
    if (!findHeading.prepare(QStringLiteral("SELECT rowid, \"Longest\" FROM %1 WHERE \"Table\" = ? "
                                            "AND \"FieldNum\" = ? ORDER BY rowid LIMIT 1")
                                 .arg(RTD::QuoteName(RTD::HeadingsTable)))
        || !setLongest.prepare(QStringLiteral("UPDATE %1 SET \"Longest\" = ? WHERE rowid = ?")
                                   .arg(RTD::QuoteName(RTD::HeadingsTable))))
        throw ConversionFailure {};
    for (int c = 0; c < head.columnCount; ++c) {
        findHeading.addBindValue(head.name);
        findHeading.addBindValue(c + 1);
        Run(findHeading);
        if (!findHeading.next())
            throw ConversionFailure {};
        const qint64 rowid = findHeading.value(0).toLongLong();
        const QString held = findHeading.value(1).toString();
        findHeading.finish();
        if (!held.isEmpty() && longest[c].size() <= held.size())
            continue;
        setLongest.addBindValue(NotNull(longest[c]));
        setLongest.addBindValue(rowid);
        Run(setLongest);
    }
    Commit();
}

// Columns of dates are marked, so that readers show them in the user's order;
// a column is one by its heading, never by cells that look like dates.
void TableFileConversion::MarkDateColumns(const TableHead& head)
{
    QSqlQuery markDates(db);
    if (!markDates.prepare(
            QStringLiteral("UPDATE %1 SET \"Style\" = \"Style\" | ? WHERE \"Table\" = ? "
                           "AND \"FieldNum\" = ?")
                .arg(RTD::QuoteName(RTD::HeadingsTable))))
        throw ConversionFailure {};
    for (int c = 0; c < head.columnCount; ++c) {
        if (!head.dateColumn[std::size_t(c)])
            continue;
        markDates.addBindValue(TableDates::DateColumnStyle);
        markDates.addBindValue(head.name);
        markDates.addBindValue(c + 1);
        Run(markDates);
    }
}

void TableFileConversion::StoreRecordCount(const TableHead& head, int recordCount)
{
    QSqlQuery setCount(db);
    if (!setCount.prepare(QStringLiteral("UPDATE %1 SET \"RecordCount\" = ? WHERE \"Table\" = ?")
                              .arg(RTD::QuoteName(RTD::SizesTable))))
        throw ConversionFailure {};
    setCount.addBindValue(recordCount);
    setCount.addBindValue(head.name);
    Run(setCount);
}

// The insert of rows rows into the data table name, its flags and cells
// bound in row order.
TableFileConversion::Statement TableFileConversion::Prepare(
    const QString& name, int columnCount, int rows)
{
    const QString row = QLatin1Char('(')
        + QStringList(columnCount + 1, QStringLiteral("?")).join(", ") + QLatin1Char(')');
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES %2")
                               .arg(RTD::QuoteName(name), QStringList(rows, row).join(", "))
                               .toUtf8();
    sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
    sqlite3_stmt* statement = nullptr;
    const int rc
        = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr);
    Statement owner(statement, &sqlite3_finalize);
    if (rc != SQLITE_OK)
        throw ConversionFailure {};
    return owner;
}

// Hands the rows cut so far to the storer, or stores them here.
void TableFileConversion::HandRows()
{
    if (chunk.rows() == 0)
        return;
    if (storer != nullptr) {
        storer->Hand(chunk);
    } else {
        if (!StoreRows(insert, chunk))
            throw ConversionFailure {};
        chunk.clear();
    }
}

// One data row: its cells between the "&" marks, the last one before the
// two-character row end, each trimmed; the row's flags from the marks in its
// last cell. `bytes` is UTF-8 (the decoded line written back when it was not);
// `ascii` says whether it is all ASCII, which decoding never changes.
void TableFileConversion::StoreRow(
    QByteArrayView bytes, bool ascii, int columnCount, int bandBit, QStringList& longest)
{
    const auto cellLength = [ascii](QByteArrayView cell) {
        return ascii ? cell.size() : QString::fromUtf8(cell).size();
    };
    // Cells are trimmed as texts: beyond ASCII, white space is Unicode's.
    const auto trim = [ascii](QByteArrayView cell, QByteArray& holder) -> QByteArrayView {
        if (ascii)
            return cell.trimmed();
        holder = QString::fromUtf8(cell).trimmed().toUtf8();
        return holder;
    };
    QByteArray holders[2];
    const auto keep = [&](QByteArrayView cell) {
        chunk.cellBytes.append(cell.data(), std::size_t(cell.size()));
        chunk.cellEnds.push_back(chunk.cellBytes.size());
    };
    qsizetype from = 0;
    for (int c = 1; c < columnCount; ++c) {
        const qsizetype amp = bytes.indexOf('&', from);
        if (amp < 0)
            throw ConversionFailure {};
        const QByteArrayView cell = trim(bytes.sliced(from, amp - from), holders[0]);
        if (cellLength(cell) > longest[c - 1].size())
            longest[c - 1] = QString::fromUtf8(cell);
        keep(cell);
        from = amp + 1;
    }
    const QByteArrayView rest = bytes.sliced(from);
    // The row end is two characters, not two bytes.
    const QByteArrayView chopped
        = ascii ? (rest.size() < 2 ? QByteArrayView() : rest.chopped(2)) : QByteArrayView();
    if (ascii ? rest.size() < 2 : QString::fromUtf8(rest).size() < 2)
        throw ConversionFailure {};
    if (!ascii)
        holders[1] = QString::fromUtf8(rest).chopped(2).toUtf8();
    const QByteArrayView last = trim(ascii ? chopped : QByteArrayView(holders[1]), holders[0]);
    if (cellLength(last) > longest[columnCount - 1].size())
        longest[columnCount - 1] = QString::fromUtf8(last);
    keep(last);

    // The engines put a row's marks into its last cell; a "*" in a
    // name elsewhere on the row is no mark.
    const QVariant flags = RTD::TableRowFlags(bandBit, int(last.count('*')));
    chunk.rowFlags.push_back(flags.isNull() ? NullFlags : flags.toInt());
    if (chunk.rows() == chunkRows)
        HandRows();
}

[[nodiscard]] QString NewConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("Tablbase.ConvertTableFile.%1").arg(counter.fetchAndAddRelaxed(1));
}

// Builds the database at buildPath from the open table file (its stamp line
// already read). False on any failure; the caller then removes the file.
[[nodiscard]] bool BuildDatabase(
    QFile& tableFile, const QString& buildPath, bool& readFailed, qint64& consumed)
{
    readFailed = false;
    consumed = 0;
    const QString connection = NewConnectionName();
    bool built = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(buildPath);
        // The file only takes its real name once it is whole, so a crash part
        // way leaves nothing to protect: no journal, no syncing until the stamp
        // is written. A rollback is never needed: a failure throws the file
        // away. (A larger page cache only costs fresh memory here: every page
        // is written once, in order.)
        if (db.open() && Exec(db, QStringLiteral("PRAGMA journal_mode = OFF"))
            && Exec(db, QStringLiteral("PRAGMA synchronous = OFF"))) {
            try {
                TableFileConversion conversion(tableFile, db);
                conversion.CreateCatalog();
                int ordinal = 0;
                try {
                    do {
                        conversion.ConvertTable(++ordinal);
                    } while (conversion.LinesLeft());
                    built = true;
                } catch (const ConversionFailure&) {
                    consumed = conversion.Consumed();
                    throw;
                }
            } catch (const ConversionFailure&) {
                readFailed = true;
                db.rollback();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return built;
}

// Where a table file and its database lie: a full path, or a bare name of the
// user's data folder. The program state is read for a bare name only, so a
// conversion of a full path may run on any thread.
struct ConversionFiles {
    explicit ConversionFiles(const QString& tableFileName)
        : folder(QFileInfo(tableFileName).isAbsolute() ? QFileInfo(tableFileName).path()
                                                       : ProgramState::Current().userDataFolder),
          tableName(QFileInfo(tableFileName).isAbsolute() ? QFileInfo(tableFileName).fileName()
                                                          : tableFileName),
          databaseName(RTD::DatabaseFileName(tableName)),
          databasePath(folder.filePath(databaseName)),
          tablePath(folder.filePath(tableName))
    {
    }
    QDir folder;
    QString tableName;
    QString databaseName;
    QString databasePath;
    QString tablePath;
};

// Builds the database of the open table file from its position on and gives it
// its name once whole and stamped with sortOrder and the study of stampLine.
// With `stamped`, the table file is being stamped elsewhere meanwhile: that is
// waited for before the database is stamped, so the database is never older
// than its table file, and a stamp that failed leaves no database.
[[nodiscard]] QString BuildAndPublish(QFile& tableFile, const ConversionFiles& files,
    const QString& stampLine, int sortOrder, bool quiet, const std::function<bool()>* stamped)
{
    const QDir& folder = files.folder;
    const QString& databaseName = files.databaseName;
    if (QFileInfo::exists(files.databasePath))
        return QString();

    // Built beside the database under a name of its own kind ("mdb" at the
    // end, which is what the stamp goes by), put in place when whole as every
    // writer puts its file: never over what is no regular file.
    const QString buildPath
        = folder.filePath(databaseName.chopped(4) + QStringLiteral(".build.mdb"));
    const auto discard = [&] {
        QFile::remove(buildPath);
        QFile::remove(buildPath + QStringLiteral("-journal"));
    };
    discard();

    bool readFailed = false;
    qint64 consumed = 0;
    const qint64 stampEnd = tableFile.pos();
    const bool built = BuildDatabase(tableFile, buildPath, readFailed, consumed);
    const qint64 failurePosition = stampEnd + consumed + 1;
    tableFile.close();
    // The database is stamped as its table file was, with the study the run named.
    if (built && (!stamped || (*stamped)())
        && ResultTableDatabase::StampResultFile(
            buildPath, sortOrder, File::DecodeResultOwner(stampLine))
        && FileUtils::ReplaceFile(buildPath, files.databasePath, nullptr, NamedBy::Program))
        return databaseName;

    discard();
    if (readFailed && !quiet) {
        Prompt::Message message;
        message.title = QStringLiteral("Error reading file ") + files.tableName;
        message.text
            = QStringLiteral("Unable to read data file at position %1.").arg(failurePosition)
            + QStringLiteral("\nRe-run the analysis and if the problem recurs, contact Arbelon "
                             "Systems.");
        message.icon = Prompt::Icon::Exclamation;
        message.buttons = Prompt::Buttons::Ok;
        Prompt::show(message);
    }
    return QString();
}

} // namespace

QString ConvertTableFile(bool quiet, const QString& tableFileName)
{
    if (tableFileName.isEmpty())
        return QString();
    const ConversionFiles files(tableFileName);
    const QString& databaseName = files.databaseName;
    const QString& databasePath = files.databasePath;
    const QString& tablePath = files.tablePath;

    // A link at the database's name is no database of the program's: it is neither offered
    // nor read, deleted or replaced.
    if (RegularFile::Refusal(databasePath, NamedBy::Program) == FileErrors::SymbolicLink)
        return QString();
    // A database at least as new as its table file was made from it already.
    if (FileUtils::FileExists(databasePath)) {
        if (!FileUtils::FileExists(tablePath))
            return databaseName;
        const qint64 databaseTime = QFileInfo(databasePath).lastModified().toSecsSinceEpoch();
        const qint64 tableTime = QFileInfo(tablePath).lastModified().toSecsSinceEpoch();
        if (databaseTime >= tableTime)
            return databaseName;
        File::KillFileIfExists(databasePath);
        File::KillFileIfExists(databasePath + QStringLiteral("-journal"));
    }
    if (!FileUtils::FileExists(tablePath))
        return QString();

    QString version;
    int sortOrder = 0;
    if (!File::ReadResultFileStamp(tablePath, QString(), version, sortOrder))
        return QString();

    QFile tableFile;
    if (!ReadableFile::Open(tableFile, tablePath, nullptr, QIODevice::NotOpen, NamedBy::Program))
        return QString();
    QString stampLine;
    bool crlfSeen = false;
    FileUtils::ReadLineAnyEol(tableFile, stampLine, crlfSeen);
    return BuildAndPublish(tableFile, files, stampLine, sortOrder, quiet, nullptr);
}

QString ConvertTableFileWhileStamping(const QString& tableFileName, const QString& stampLine,
    const std::function<bool()>& stamp, bool& stamped)
{
    const ConversionFiles files(tableFileName);
    QFile tableFile(files.tablePath);
    QString version;
    int sortOrder = 0;
    // The file is opened before the stamp can take its name, so the conversion reads the
    // engine's file, whatever the stamp's pace.
    if (tableFileName.isEmpty()
        || !ReadableFile::Open(
            tableFile, files.tablePath, nullptr, QIODevice::NotOpen, NamedBy::Program)
        || !File::DecodeResultFileStamp(files.tablePath, stampLine, version, sortOrder)) {
        stamped = stamp();
        return QString();
    }
    const std::shared_future<bool> stamping = std::async(std::launch::async, stamp).share();
    const std::function<bool()> waitForStamp = [&stamping] { return stamping.get(); };
    // Any database there was made from the table file as it was before.
    File::KillFileIfExists(files.databasePath);
    File::KillFileIfExists(files.databasePath + QStringLiteral("-journal"));
    const QString converted
        = BuildAndPublish(tableFile, files, stampLine, sortOrder, true, &waitForStamp);
    stamped = waitForStamp();
    return converted;
}

bool CreateTitlesTable(QSqlDatabase& db, const QString& name)
{
    return Exec(db,
        QStringLiteral("CREATE TABLE %1 (\"Table\" VARCHAR(60), \"Footer\" SMALLINT, "
                       "\"Title\" TEXT)")
            .arg(RTD::QuoteName(name)));
}

bool CreateHeadingsTable(QSqlDatabase& db, const QString& name)
{
    return Exec(db,
               QStringLiteral("CREATE TABLE %1 (\"Table\" VARCHAR(60), \"Longest\" TEXT, "
                              "\"FieldNum\" SMALLINT, \"Style\" SMALLINT, \"Heading\" TEXT)")
                   .arg(RTD::QuoteName(name)))
        && Exec(db,
            QStringLiteral("CREATE INDEX \"FieldNum\" ON %1 (\"Table\", \"FieldNum\")")
                .arg(RTD::QuoteName(name)));
}

bool CreateSizesTable(QSqlDatabase& db, const QString& name)
{
    return Exec(db,
               QStringLiteral("CREATE TABLE %1 (\"Table\" VARCHAR(60) CHECK (\"Table\" <> ''), "
                              "\"ColumnCount\" SMALLINT, \"HeaderCount\" SMALLINT, "
                              "\"TitleCount\" SMALLINT, \"FooterCount\" SMALLINT, "
                              "\"RecordCount\" INTEGER)")
                   .arg(RTD::QuoteName(name)))
        && Exec(db,
            QStringLiteral("CREATE INDEX \"Table\" ON %1 (\"Table\")").arg(RTD::QuoteName(name)));
}

int CharSortCode(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    if (c == u' ')
        return 0;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 2;
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 2;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 28;
    return 1;
}

int CountStars(const QString& text)
{
    return int(text.count(QLatin1Char('*')));
}

} // namespace Tablbase
