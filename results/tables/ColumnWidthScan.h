// ColumnWidthScan: the widest cell text of each column of a result table as
// drawn in a font, measured over every row on a thread of its own.
//
// A column's widest text need not be its longest in characters ("iiii"
// against "WW"), so every distinct text that could beat the width already
// known is measured; over the millions of rows of a large study that is
// seconds of reading, which the table window must not wait for before its
// first paint. The scan reads through its own read-only connection in rowid
// order, a chunk at a time, and can be stopped between chunks.
//
// Results are kept for the rest of the session, keyed by the file (its path,
// size and time), the table and the font, so a table shown again is sized at
// once.
#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>

class ColumnWidthScan : public QObject {
    Q_OBJECT
public:
    explicit ColumnWidthScan(QObject* parent = nullptr);
    ~ColumnWidthScan() override;

    // What to measure: table columns 1..C of `table` in the database `path`;
    // known[c - 1] the width of column c already known (its longest text in
    // characters as the conversion noted it): shorter texts, which cannot be
    // wider in this font, are not read.
    struct Job {
        QString path;
        QString table;
        QFont font;
        QList<double> known;
    };

    // The widest text of each column (index c - 1), at least the known width;
    // nothing when the database could not be read (with the reason in
    // *failure, when given: the file's path, ": " and SQLite's message) or
    // `stop` was raised.
    [[nodiscard]] static std::optional<QList<double>> Measure(
        const Job& job, const std::atomic<bool>& stop, QString* failure = nullptr);

    // The answer kept from an earlier scan of the same file, table and font.
    [[nodiscard]] static std::optional<QList<double>> Kept(const Job& job);

    // Starts measuring on a thread (a scan under way is stopped first);
    // finished() follows unless the scan is stopped or fails, failed() when it
    // fails. Reading every row, the scan is what first meets a damaged page
    // beyond the rows in view.
    void start(const Job& job);
    // Stops a scan under way and waits for its thread: its connection is
    // closed when this returns, and no finished() follows.
    void cancel();
    [[nodiscard]] bool isRunning() const { return worker.joinable(); }

signals:
    void finished(const QList<double>& widest);
    // The table could not be read to its end: the file's path and the reason.
    void failed(const QString& reason);

private:
    std::thread worker;
    std::atomic<bool> stopping {false};
    quint64 generation = 0; // the scan whose answer is still wanted
};
