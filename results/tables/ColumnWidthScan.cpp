// ColumnWidthScan: the widest cell texts of a result table, off the GUI thread.
#include "results/tables/ColumnWidthScan.h"

#include "results/tables/ResultTableDatabase.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace RTD = ResultTableDatabase;

namespace {

constexpr int ChunkRows = 50000; // rows read between two looks at the stop flag

// Each scan takes a new number, so every scan gets its own connection name, and scans running at
// the same time or one after another never share a connection.
QAtomicInt connectionNumber;

[[nodiscard]] QString Key(const ColumnWidthScan::Job& job)
{
    const QFileInfo file(job.path);
    // The file's size and modification time are part of the key, so a file rewritten since a scan
    // gets a new key and misses the kept answer; the font's key separates two fonts measuring the
    // same table.
    return QStringLiteral("%1\n%2\n%3\n%4\n%5")
        .arg(file.absoluteFilePath())
        .arg(file.size())
        .arg(file.lastModified().toMSecsSinceEpoch())
        .arg(job.table, job.font.key());
}

// Answers of finished scans (GUI thread only).
QHash<QString, QList<double>>& Answers()
{
    static QHash<QString, QList<double>> answers;
    return answers;
}

} // namespace

ColumnWidthScan::ColumnWidthScan(QObject* parent) : QObject(parent)
{
}

ColumnWidthScan::~ColumnWidthScan()
{
    // Joins the worker before the member thread is destroyed; destroying a std::thread that can
    // still be joined calls std::terminate.
    cancel();
}

std::optional<QList<double>> ColumnWidthScan::Measure(
    const Job& job, const std::atomic<bool>& stop, QString* failure)
{
    const QFontMetricsF metrics(job.font);
    // Clamped to 1 so that the divisions below never divide by zero.
    const double widestGlyph = std::max(1.0, metrics.maxWidth());
    const int columns = int(job.known.size());
    QList<double> widest = job.known;
    // With no columns the database is never opened.
    if (columns == 0)
        return widest;

    // Only a text at least this long (trimmed) can beat the known width.
    QStringList fields;
    QList<int> minLength;
    for (int c = 1; c <= columns; ++c) {
        const QString field = RTD::QuoteName(QString::number(c));
        fields << QStringLiteral("CASE WHEN length(trim(%1)) >= ? THEN trim(%1) END").arg(field);
        // A text of n characters is at most n * widestGlyph wide, so a text shorter than known /
        // widestGlyph cannot beat the known width. For example, known 90 and widestGlyph 12 give
        // 7: seven characters reach at most 84. Truncating keeps this a lower bound.
        minLength << int(job.known.at(c - 1) / widestGlyph);
    }
    // Each chunk resumes after the last rowid read, not at an offset, so no earlier rows are read
    // again. The placeholders are the C minimum lengths, then the rowid.
    const QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid "
                                       "LIMIT %3")
                            .arg(fields.join(QStringLiteral(", ")), RTD::QuoteName(job.table))
                            .arg(ChunkRows);

    const QString connection
        = QStringLiteral("ColumnWidthScan.%1").arg(connectionNumber.fetchAndAddRelaxed(1));
    bool read = true;
    QString reason;
    {
        // The database and query live in this block so that both are gone before removeDatabase
        // below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(job.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            read = false;
            reason = RTD::ReasonOf(db.lastError());
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (read && !query.prepare(sql)) {
            read = false;
            reason = RTD::ReasonOf(query.lastError());
        }
        // Texts already measured in each column, so a repeated value costs one lookup rather than
        // another measurement.
        std::vector<QSet<QString>> seen(columns);
        qint64 after = 0;
        while (read && !stop.load(std::memory_order_relaxed)) {
            // The columns found wider so far ask for longer texts.
            for (int c = 0; c < columns; ++c)
                query.bindValue(c, std::max(minLength.at(c), int(widest.at(c) / widestGlyph)));
            query.bindValue(columns, after);
            if (!query.exec()) {
                read = false;
                reason = RTD::ReasonOf(query.lastError());
                break;
            }
            int got = 0;
            while (query.next()) {
                // A stop is heard within a chunk, since the window waits for it.
                if (++got % 1024 == 0 && stop.load(std::memory_order_relaxed))
                    break;
                // Kept per row, so the next chunk starts right after the last row handled.
                after = query.value(0).toLongLong();
                for (int c = 0; c < columns; ++c) {
                    const QVariant cell = query.value(c + 1);
                    if (cell.isNull())
                        continue;
                    QString text = cell.toString().trimmed();
                    if (seen[c].contains(text))
                        continue;
                    // Widths only grow, so each result is at least its known width.
                    widest[c] = std::max(widest.at(c), metrics.horizontalAdvance(text));
                    seen[c].insert(std::move(text));
                }
            }
            // next() also returns false when a read fails part of the way, for example on a
            // damaged page. Only the error tells this apart from the end of the chunk.
            if (query.lastError().isValid()) {
                read = false;
                reason = RTD::ReasonOf(query.lastError());
            }
            // A chunk shorter than ChunkRows means the table is read to its end. A stop breaking
            // off inside a chunk lands here too.
            if (got < ChunkRows)
                break;
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // A stop wins over a failure, so a stopped scan reports neither.
    if (stop.load())
        return std::nullopt;
    if (!read) {
        if (failure)
            *failure = job.path + QStringLiteral(": ") + reason;
        return std::nullopt;
    }
    return widest;
}

std::optional<QList<double>> ColumnWidthScan::Kept(const Job& job)
{
    const auto found = Answers().constFind(Key(job));
    if (found == Answers().constEnd())
        return std::nullopt;
    return *found;
}

void ColumnWidthScan::start(const Job& job)
{
    // Joins any earlier worker and bumps generation, so answers it may still have queued are
    // dropped.
    cancel();
    stopping = false;
    const quint64 mine = generation;
    const QString key = Key(job);
    worker = std::thread([this, job, mine, key] {
        QString failure;
        const std::optional<QList<double>> widest = Measure(job, stopping, &failure);
        // A stopped scan leaves failure empty and emits nothing.
        if (!widest && !failure.isEmpty()) {
            QMetaObject::invokeMethod(
                this,
                [this, mine, failure] {
                    if (mine == generation)
                        emit failed(failure);
                },
                Qt::QueuedConnection);
        }
        if (!widest)
            return;
        // Handed to the GUI thread; dropped there when the scan was stopped
        // (or another began) in the meantime.
        QMetaObject::invokeMethod(
            this,
            [this, mine, key, answer = *widest] {
                if (mine != generation)
                    return;
                // The worker has already computed its answer, so this join waits at most for the
                // thread to return; isRunning() is false by the time finished() is seen.
                if (worker.joinable())
                    worker.join();
                Answers().insert(key, answer);
                emit finished(answer);
            },
            Qt::QueuedConnection);
    });
}

void ColumnWidthScan::cancel()
{
    // Bumped before the join, so an answer already queued but not yet delivered no longer matches
    // its generation.
    ++generation;
    stopping = true;
    if (worker.joinable())
        worker.join();
}
