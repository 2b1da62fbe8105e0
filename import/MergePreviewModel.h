// MergePreviewModel: the rows of the merge wizard's preview, one per line of the
// chosen import file, cut into the wizard's columns, with the line's check.
//
// Rows are produced on demand: the file is indexed once (PreviewLineIndex) and a
// row is read, cut and checked only when a view asks for it; a small cache keeps
// the rows on screen. A change of the format only drops the cache and tells the
// views that every cell changed, so they fetch again just the rows they show.
// Before a file is chosen the model shows a fixed number of empty rows.
//
// A large file is indexed beside the window's thread (readFile), so that the
// window stays live while its lines are counted: the model shows no rows
// meanwhile, tells how far the read is, and shows the file's rows once the
// whole file is indexed.
#pragma once

#include "app/BlockLineReader.h"
#include "import/PreviewLineIndex.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;
class QTimer;

// Where one model column takes its text from.
struct PreviewColumn {
    int visiblePos = 0; // delimited: the column shows part visiblePos + 1 of the line
    int firstChar = 0;  // fixed width: first character shown, from 1; 0 shows nothing
    int charWidth = 0;  // characters shown; 0 nothing; -1 the line's check text
    QString heading;    // two lines joined by "\n"
};

class MergePreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The parts of a delimited line, part 1 first.
    using LineSplitter = std::function<QStringList(const QString& line)>;
    // "OK" or the reason the merge would reject the line.
    using LineChecker = std::function<QString(const QString& line)>;

    static constexpr int kRowsWithoutFile = 100;

    // A file of up to this many bytes is indexed at once, in one read of the
    // line reader's block; a larger one beside the calling thread.
    static constexpr qint64 ReadAtOnce = BlockLineReader::BlockSize;

    explicit MergePreviewModel(QObject* parent = nullptr);
    // Stops a read that is still going on, and waits for it.
    ~MergePreviewModel() override;

    // Indexes a file and shows its lines; false (and no rows) when it cannot be read.
    [[nodiscard]] bool setFile(const QString& path, QString* error = nullptr);
    // The same, but a file larger than ReadAtOnce is only opened here, and
    // indexed on a thread of its own: true then means the read has started
    // (readStarted() was emitted); its rows show when readEnded(true) comes.
    // A file that cannot be opened gives false and no rows, as setFile. A
    // read still going on stops first.
    [[nodiscard]] bool readFile(const QString& path, QString* error = nullptr);
    // True while a file is read beside the calling thread.
    [[nodiscard]] bool reading() const { return read != nullptr; }
    // How far that read is, 0..1.
    [[nodiscard]] double readFraction() const;
    // Stops that read; the model shows no file.
    void stopReading();
    // Runs on the thread of each read beside the window before the file's
    // lines are read (nothing by default): tests hold a read there, as a slow
    // disk does. An empty function restores the default.
    static void setReadGate(std::function<void()> gate);

    [[nodiscard]] QString fileName() const { return fileLines->fileName(); }
    [[nodiscard]] qint64 lineCount() const { return fileLines->lineCount(); }
    [[nodiscard]] const PreviewLineIndex& lines() const { return *fileLines; }

    // New columns: headings and cells change, rows stay.
    void setColumns(const QList<PreviewColumn>& columns);
    [[nodiscard]] const QList<PreviewColumn>& columns() const { return cols; }
    // How lines are cut and checked; every row is cut again when next shown.
    void setCutting(bool delimited, LineSplitter splitter, LineChecker checker);
    // The check text shown for a row (for tests and the status of a line).
    [[nodiscard]] QString checkText(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(
        const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(
        int section, Qt::Orientation orientation, int role) const override;

    // True when a check text is shown in red: at least two characters, the
    // first not "O" and the second not "K".
    [[nodiscard]] static bool isFailedCheck(const QString& text);

signals:
    // A read beside the window has begun (readFile).
    void readStarted();
    // ... has gone on: fraction of the file indexed, 0..1, a few times a second.
    void readProgressed(double fraction);
    // ... has ended: whole when the file's rows now show; false when it was
    // stopped or the file could not be read to its end (no rows then).
    void readEnded(bool whole);

private:
    struct Read; // a read beside the window: its index, progress and thread
    void readFinished();
    void show(std::unique_ptr<PreviewLineIndex> index);

    struct Row {
        QString line;
        QStringList parts; // delimited parts, part 1 first
        QString check;
    };
    [[nodiscard]] const Row* row(int r) const;
    void recut();

    std::unique_ptr<PreviewLineIndex> fileLines;
    std::unique_ptr<Read> read; // while a file is read beside the window
    QTimer* readBeat = nullptr; // tells the read's progress
    QList<PreviewColumn> cols;
    bool delimited = false;
    LineSplitter splitter;
    LineChecker checker;
    mutable QCache<int, Row> cache {512};
};
