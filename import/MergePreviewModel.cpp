// MergePreviewModel: on-demand rows of the merge preview.
#include "import/MergePreviewModel.h"

#include <QBrush>
#include <QColor>
#include <QThread>
#include <QTimer>

namespace {

// How often a read beside the window tells its progress.
constexpr int ReadBeatMs = 100;

// One gate for the whole program: setReadGate writes it, and readFile copies it into each new
// thread, so a change made while a read runs does not reach that read.
std::function<void()>& readGate()
{
    static std::function<void()> gate;
    return gate;
}

} // namespace

struct MergePreviewModel::Read {
    std::unique_ptr<PreviewLineIndex> index = std::make_unique<PreviewLineIndex>();
    PreviewLineIndex::Progress progress;
    bool whole = false; // written by the thread before it finishes
    std::unique_ptr<QThread> thread;
};

MergePreviewModel::MergePreviewModel(QObject* parent)
    : QAbstractTableModel(parent), fileLines(std::make_unique<PreviewLineIndex>())
{
    // Ticks only while a read runs (readFile starts it; stopReading and readFinished stop it), so
    // readProgressed comes about ten times a second.
    readBeat = new QTimer(this);
    readBeat->setInterval(ReadBeatMs);
    connect(readBeat, &QTimer::timeout, this, [this] { emit readProgressed(readFraction()); });
}

MergePreviewModel::~MergePreviewModel()
{
    // The thread writes into *read, so it is stopped and waited for before the Read is destroyed.
    if (read) {
        read->progress.stop = true;
        read->thread->wait();
    }
}

bool MergePreviewModel::setFile(const QString& path, QString* error)
{
    // A read still going on would otherwise replace the index built here when it finishes.
    stopReading();
    beginResetModel();
    cache.clear();
    const bool ok = fileLines->build(path, error);
    endResetModel();
    return ok;
}

bool MergePreviewModel::readFile(const QString& path, QString* error)
{
    stopReading();
    auto index = std::make_unique<PreviewLineIndex>();
    // Opened here: the checks on opening hold nothing, and a file that cannot
    // be opened is told at once.
    if (!index->open(path, error)) {
        show(std::make_unique<PreviewLineIndex>());
        return false;
    }
    // A small file is scanned on the calling thread; on failure an empty index is shown, so
    // rowCount is kRowsWithoutFile and no rows are read.
    if (index->fileSize() <= ReadAtOnce) {
        const bool ok = index->scan(error);
        show(ok ? std::move(index) : std::make_unique<PreviewLineIndex>());
        return ok;
    }
    // While read is set, rowCount is 0, so the views hold no rows of the previous file.
    beginResetModel(); // no rows while the file is read
    cache.clear();
    fileLines = std::make_unique<PreviewLineIndex>();
    read = std::make_unique<Read>();
    read->index = std::move(index);
    endResetModel();
    // The raw pointer stays valid because the Read is only reset after the thread has been waited
    // for.
    Read* r = read.get();
    read->thread.reset(QThread::create([r, gate = readGate()] {
        if (gate)
            gate();
        r->whole = r->index->scan(nullptr, &r->progress);
    }));
    connect(read->thread.get(), &QThread::finished, this, &MergePreviewModel::readFinished);
    read->thread->start();
    readBeat->start();
    emit readStarted();
    return true;
}

void MergePreviewModel::setReadGate(std::function<void()> gate)
{
    readGate() = std::move(gate);
}

double MergePreviewModel::readFraction() const
{
    if (!read)
        return 0.0;
    // For example, 25,000,000 of 100,000,000 bytes gives 0.25. An empty file gives 1.
    const qint64 size = read->index->fileSize();
    const qint64 done = read->progress.read.load(std::memory_order_relaxed);
    return size > 0 ? qBound(0.0, double(done) / double(size), 1.0) : 1.0;
}

void MergePreviewModel::stopReading()
{
    if (!read)
        return;
    // Order matters: the flag ends the scan, disconnecting keeps its finished signal from reaching
    // readFinished, and the wait comes before the Read is freed.
    read->progress.stop = true;
    read->thread->disconnect(this);
    read->thread->wait();
    readBeat->stop();
    beginResetModel();
    read.reset();
    endResetModel();
    emit readEnded(false);
}

void MergePreviewModel::readFinished()
{
    // The end of a read stopped since may still be on its way.
    if (!read || !read->thread->isFinished())
        return;
    // The thread has ended, so whole and index are no longer written. A scan that did not reach
    // the end shows an empty index rather than part of the file.
    read->thread->wait();
    readBeat->stop();
    const bool whole = read->whole;
    std::unique_ptr<PreviewLineIndex> index = std::move(read->index);
    read.reset();
    show(whole ? std::move(index) : std::make_unique<PreviewLineIndex>());
    emit readEnded(whole);
}

void MergePreviewModel::show(std::unique_ptr<PreviewLineIndex> index)
{
    beginResetModel();
    cache.clear();
    fileLines = std::move(index);
    endResetModel();
}

void MergePreviewModel::setColumns(const QList<PreviewColumn>& columns)
{
    // A different count of columns needs a full reset. The same count keeps the rows and only
    // refreshes the headings and cells.
    if (columns.size() != cols.size()) {
        beginResetModel();
        cols = columns;
        cache.clear();
        endResetModel();
        return;
    }
    cols = columns;
    if (!cols.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(cols.size()) - 1);
    recut();
}

void MergePreviewModel::setCutting(bool isDelimited, LineSplitter split, LineChecker check)
{
    delimited = isDelimited;
    splitter = std::move(split);
    checker = std::move(check);
    recut();
}

void MergePreviewModel::recut()
{
    // Rows are rebuilt lazily: only the rows the views fetch again after dataChanged are cut and
    // checked.
    cache.clear();
    const int rows = rowCount();
    if (rows > 0 && !cols.isEmpty())
        emit dataChanged(createIndex(0, 0), createIndex(rows - 1, int(cols.size()) - 1),
            {Qt::DisplayRole, Qt::ForegroundRole});
}

int MergePreviewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (read)
        return 0;
    if (fileLines->fileName().isEmpty())
        return kRowsWithoutFile;
    // The count is capped at the largest int, since the model's rows are indexed by int.
    return int(qMin<qint64>(fileLines->lineCount(), std::numeric_limits<int>::max()));
}

int MergePreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(cols.size());
}

const MergePreviewModel::Row* MergePreviewModel::row(int r) const
{
    if (fileLines->fileName().isEmpty() || r < 0 || r >= fileLines->lineCount())
        return nullptr;
    // QCache owns each Row and holds at most 512 of them. The pointer returned is used at once,
    // before another insert can evict it.
    if (const Row* hit = cache.object(r))
        return hit;
    auto* made = new Row;
    made->line = fileLines->line(r);
    if (delimited && splitter)
        made->parts = splitter(made->line);
    if (checker)
        made->check = checker(made->line);
    cache.insert(r, made);
    return made;
}

QString MergePreviewModel::checkText(int r) const
{
    const Row* cut = row(r);
    return cut ? cut->check : QString();
}

bool MergePreviewModel::isFailedCheck(const QString& text)
{
    // For example, "OK: ..." is not red, while "Date ..." is ('D' is not 'O' and 'a' is not 'K').
    return text.size() >= 2 && text[0] != u'O' && text[1] != u'K';
}

QVariant MergePreviewModel::data(const QModelIndex& idx, int role) const
{
    if (!checkIndex(idx, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::ToolTipRole)
        return {};
    const PreviewColumn& col = cols[idx.column()];
    // The check's text is often wider than its pane (the day a date is stored
    // as comes last): the whole of it shows when the pointer rests on it.
    if (role == Qt::ToolTipRole && col.charWidth >= 0)
        return {};
    const Row* cut = row(idx.row());
    QString text;
    if (cut) {
        // charWidth below 0 shows the check. In fixed width, firstChar 3 with charWidth 4 shows
        // characters 3 to 6. QStringList::value gives an empty text for a part beyond the line.
        if (col.charWidth < 0)
            text = cut->check;
        else if (col.charWidth == 0)
            text.clear();
        else if (delimited)
            text = cut->parts.value(col.visiblePos);
        else if (col.firstChar > 0)
            text = cut->line.mid(col.firstChar - 1, col.charWidth);
    }
    if (role == Qt::ForegroundRole) {
        if (col.charWidth < 0 && isFailedCheck(text))
            return QBrush(QColor(255, 0, 0));
        return {};
    }
    return text;
}

QVariant MergePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1, as lines of the file.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= cols.size())
        return {};
    return cols[section].heading;
}
