// GraphIndexFile: writing, checking and reading the index file beside a graph file.
#include "results/graphs/GraphIndexFile.h"

#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"
#include "results/tables/ResultTableDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace GraphIndexFile {

namespace {

constexpr char kMagic[8] = {'V', 'X', 'G', 'I', 'D', 'X', '0', '2'};
constexpr qint64 kEdgeBytes = 64; // first and last bytes of the graph file kept

// The identity of the file whose status is info and whose bytes are read by read(offset,
// size): the same answer for the file on disk and for its bytes mapped.
template <typename ReadAt>
[[nodiscard]] std::optional<Identity> identityFrom(const struct stat& info, const ReadAt& read)
{
    Identity id;
    id.size = qint64(info.st_size);
    id.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    id.inode = quint64(info.st_ino);
    id.device = quint64(info.st_dev);
    const qint64 tailFrom = std::max<qint64>(0, id.size - kEdgeBytes);
    const std::optional<QByteArray> head = read(0, std::min(kEdgeBytes, id.size));
    const std::optional<QByteArray> tail = read(tailFrom, id.size - tailFrom);
    if (!head || !tail)
        return std::nullopt;
    id.head = *head;
    id.tail = *tail;
    return id;
}

// The identity of the file open in `file`, its bytes mapped at mapped (or read from it).
[[nodiscard]] std::optional<Identity> identityOfOpen(QFile& file, const uchar* mapped)
{
    struct stat info { };
    if (::fstat(file.handle(), &info) != 0)
        return std::nullopt;
    return identityFrom(info, [&](qint64 from, qint64 size) -> std::optional<QByteArray> {
        if (mapped)
            return QByteArray(reinterpret_cast<const char*>(mapped) + from, qsizetype(size));
        if (!file.seek(from))
            return std::nullopt;
        QByteArray bytes = file.read(size);
        if (bytes.size() != size)
            return std::nullopt;
        return bytes;
    });
}

// The CRC-32 that ends an index file, of every byte before it, carried on over more bytes.
[[nodiscard]] quint32 checksum(quint32 crc, const void* bytes, qint64 size)
{
    const auto* at = static_cast<const Bytef*>(bytes);
    // zlib takes at most 4 GiB at once.
    constexpr qint64 kMostAtOnce = qint64(1) << 30;
    for (qint64 done = 0; done < size; done += kMostAtOnce)
        crc = quint32(::crc32(crc, at + done, uInt(std::min(kMostAtOnce, size - done))));
    return crc;
}

void put(QByteArray& out, const void* bytes, qsizetype size)
{
    out.append(static_cast<const char*>(bytes), size);
}

template <typename T> void putValue(QByteArray& out, T value)
{
    put(out, &value, sizeof value);
}

void putBytes(QByteArray& out, const QByteArray& bytes)
{
    putValue(out, qint64(bytes.size()));
    out.append(bytes);
}

// Reads from a whole index file, each read checked against its end.
class Reader {
public:
    Reader(const char* data, qint64 size) : m_data(data), m_size(size) { }
    bool get(void* bytes, qint64 size)
    {
        if (size < 0 || size > m_size - m_at) {
            m_cut = m_cut || size >= 0;
            return false;
        }
        std::memcpy(bytes, m_data + m_at, std::size_t(size));
        m_at += size;
        return true;
    }
    template <typename T> bool getValue(T& value) { return get(&value, sizeof value); }
    bool getBytes(QByteArray& bytes)
    {
        qint64 size = 0;
        if (!getValue(size) || size < 0)
            return false;
        if (size > m_size - m_at) {
            m_cut = true;
            return false;
        }
        bytes = QByteArray(m_data + m_at, qsizetype(size));
        m_at += size;
        return true;
    }
    qint64 offset() const { return m_at; }
    // A read went past the end of the bytes given.
    bool cut() const { return m_cut; }

private:
    const char* m_data;
    qint64 m_size;
    qint64 m_at = 0;
    bool m_cut = false;
};

// What comes before the rows.
struct Head {
    Identity identity; // of the graph file the index was made from
    qint32 sortOrder = 0;
    std::vector<QString> texts;
    qint64 rowCount = 0;
    qint64 rowsAt = 0; // where the rows begin
};

// The head at the start of `bytes`; nothing when it is not whole there (cut tells whether
// the bytes ended too soon) or not an index file's.
[[nodiscard]] std::optional<Head> readHead(const QByteArray& bytes, bool& cut)
{
    Reader in(bytes.constData(), bytes.size());
    Head head;
    Identity& id = head.identity;
    char magic[sizeof kMagic] = {};
    qint64 textCount = 0;
    const bool read = in.get(magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof kMagic) == 0
        && in.getValue(id.size) && in.getValue(id.modified) && in.getValue(id.inode)
        && in.getValue(id.device) && in.getBytes(id.head) && in.getBytes(id.tail)
        && in.getValue(head.sortOrder) && in.getValue(textCount) && textCount >= 1
        && textCount <= qint64(INT_MAX);
    if (!read) {
        cut = in.cut();
        return std::nullopt;
    }
    head.texts.reserve(std::size_t(std::min<qint64>(textCount, bytes.size())));
    for (qint64 i = 0; i < textCount; ++i) {
        QByteArray text;
        if (!in.getBytes(text)) {
            cut = in.cut();
            return std::nullopt;
        }
        head.texts.push_back(QString::fromUtf8(text));
    }
    if (!in.getValue(head.rowCount)) {
        cut = in.cut();
        return std::nullopt;
    }
    head.rowsAt = in.offset();
    return head;
}

// Offers the whole 2 MiB pages of fresh memory not yet touched to the kernel's transparent
// huge pages (as HugePageAllocator does): the rows of a million graphs then cost a few page
// faults instead of thousands, which under a hypervisor are most of the time of reading them.
void offerHugePages(void* memory, qint64 bytes)
{
    constexpr quintptr kHugePage = quintptr(2) << 20;
    const quintptr from = (quintptr(memory) + kHugePage - 1) / kHugePage * kHugePage;
    const quintptr to = (quintptr(memory) + quintptr(bytes)) / kHugePage * kHugePage;
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), std::size_t(to - from), MADV_HUGEPAGE);
}

} // namespace

QString IndexPath(const QString& graphPath)
{
    return graphPath + QStringLiteral(".idx");
}

std::optional<Identity> IdentityOf(const QString& graphPath)
{
    // Status and bytes of one open file, so that a file replaced between the two reads
    // cannot mix into one identity.
    QFile file;
    if (!ReadableFile::Open(file, graphPath, nullptr, QIODevice::NotOpen, NamedBy::Program))
        return std::nullopt;
    return identityOfOpen(file, nullptr);
}

bool Write(const QString& graphPath, const GraphIndex& index, const Identity& walked)
{
    // A graph file replaced since the walk began is not the one the index describes.
    const std::optional<Identity> now = IdentityOf(graphPath);
    if (!now || *now != walked)
        return false;
    QByteArray out;
    put(out, kMagic, sizeof kMagic);
    putValue(out, walked.size);
    putValue(out, walked.modified);
    putValue(out, walked.inode);
    putValue(out, walked.device);
    putBytes(out, walked.head);
    putBytes(out, walked.tail);
    putValue(out, qint32(index.SortOrder));
    const std::vector<QString>& texts = index.texts();
    putValue(out, qint64(texts.size()));
    for (const QString& text : texts)
        putBytes(out, text.toUtf8());
    const std::vector<GraphIndex::CompactRow>& rows = index.compactRows();
    putValue(out, qint64(rows.size()));
    put(out, rows.data(), qsizetype(rows.size() * sizeof(GraphIndex::CompactRow)));
    putValue(out, checksum(0, out.constData(), out.size()));

    return SafeFile::Write(IndexPath(graphPath), out, nullptr, NamedBy::Program);
}

namespace {

// An index file as it lies: its head and its rows, whole and with the CRC it ends in, but
// not held against any graph file. wanted (when given) is asked of the head first, and
// the rows are read only when it answers true.
struct Stored {
    Head head;
    std::vector<GraphIndex::CompactRow> rows;
};

[[nodiscard]] std::optional<Stored> readStored(
    const QString& graphPath, const std::function<bool(const Head&)>& wanted = {})
{
    QFile file;
    if (!ReadableFile::Open(
            file, IndexPath(graphPath), nullptr, QIODevice::NotOpen, NamedBy::Program))
        return std::nullopt;
    // The head (everything before the rows) is read whole, the rows straight into place;
    // a head longer than the first read (many distinct titles) is read again at its length.
    const qint64 size = file.size();
    std::optional<Head> head;
    QByteArray headBytes;
    for (qint64 part = qint64(1) << 20;; part *= 4) {
        if (!file.seek(0))
            return std::nullopt;
        headBytes = file.read(std::min(size, part));
        bool cut = false;
        head = readHead(headBytes, cut);
        if (head || !cut || headBytes.size() >= size)
            break;
    }
    if (!head || (wanted && !wanted(*head)))
        return std::nullopt;
    const qint64 rowCount = head->rowCount;
    constexpr qint64 rowSize = qint64(sizeof(GraphIndex::CompactRow));
    constexpr qint64 crcSize = qint64(sizeof(quint32));
    if (rowCount < 1 || rowCount > qint64(INT_MAX)
        || head->rowsAt + rowCount * rowSize + crcSize != size || !file.seek(head->rowsAt))
        return std::nullopt;
    std::vector<GraphIndex::CompactRow> rows;
    rows.reserve(static_cast<std::size_t>(rowCount));
    offerHugePages(rows.data(), rowCount * rowSize);
    rows.resize(static_cast<std::size_t>(rowCount));
    quint32 stored = 0;
    if (file.read(reinterpret_cast<char*>(rows.data()), rowCount * rowSize) != rowCount * rowSize
        || file.read(reinterpret_cast<char*>(&stored), crcSize) != crcSize)
        return std::nullopt;
    // The index is the program's own cache, so any damage to it (a disk's, a copy's, a
    // hand's) makes it unfit: it is made again rather than trusted.
    const quint32 crc = checksum(
        checksum(0, headBytes.constData(), head->rowsAt), rows.data(), rowCount * rowSize);
    if (crc != stored)
        return std::nullopt;
    // Records lie in the file in order, after the stamp line.
    for (std::size_t r = 1; r < rows.size(); ++r)
        if (rows[r].position <= rows[r - 1].position || rows[r].position >= head->identity.size)
            return std::nullopt;
    return Stored {std::move(*head), std::move(rows)};
}

} // namespace

namespace {

// The index beside the graph file when it was made from the longer file this one was before it
// was cut to the bytes now describes: the same first bytes, and more of them.
[[nodiscard]] std::optional<Stored> indexOfLongerFile(const QString& graphPath, const Identity& now)
{
    return readStored(graphPath, [&now](const Head& head) {
        const Identity& was = head.identity;
        return was.size > now.size && was.head.startsWith(now.head);
    });
}

// How many graphs the run wrote into the graph file, when no index file stands beside it to
// tell (none, or no regular file): the count the run kept in its result database beside the
// graph file, believed only when that database's stamp is the graph file's, and the bytes
// now describes open with it.
[[nodiscard]] std::optional<int> writtenWithoutIndex(const QString& graphPath, const Identity& now)
{
    if (QFileInfo(IndexPath(graphPath)).isFile())
        return std::nullopt;
    const std::optional<QString> stamp = ResultTableDatabase::ReadStampText(graphPath);
    if (!stamp || !ResultTableDatabase::IsResultStamp(*stamp))
        return std::nullopt;
    const QByteArray stampBytes = stamp->toUtf8();
    const qsizetype compared = std::min(stampBytes.size(), now.head.size());
    if (compared == 0 || now.head.left(compared) != stampBytes.left(compared))
        return std::nullopt;
    const QFileInfo graph(graphPath);
    return ResultTableDatabase::ReadGraphCount(
        graph.dir().filePath(ResultTableDatabase::DatabaseFileName(graph.fileName())), *stamp);
}

[[nodiscard]] GraphFileError cutShort(const QString& graphPath, int whole, int written)
{
    return GraphFileError {graphPath, 0,
        QStringLiteral("the file ends after graph %1 of the %2 graphs it was written with: it "
                       "has been cut short")
            .arg(whole)
            .arg(written),
        true, whole};
}

// A file that ends inside a record, without an index that knows what it was: the records
// before are whole, and the rest is gone, however much it was.
[[nodiscard]] GraphFileError cutShortAfter(const QString& graphPath, int whole)
{
    return GraphFileError {graphPath, 0,
        whole == 0
            ? QStringLiteral("the file ends before its first graph: it has been cut short")
            : QStringLiteral("the file ends after graph %1: it has been cut short").arg(whole),
        true, whole};
}

// The index of the first `whole` records of the file, the ones left whole before its cut;
// an empty index when the file no longer holds them.
void takeWholeRecords(const QString& graphPath, int whole, GraphIndex& built, int& builtCount)
{
    built = GraphIndex();
    builtCount = 0;
    if (whole <= 0)
        return;
    int seen = 0;
    GraphIndex index;
    int count = 0;
    if (!BuildGraphIndex(graphPath, index, count, [&](qint64, qint32) { return ++seen < whole; })
        && count == whole) {
        built = std::move(index);
        builtCount = count;
    }
}

} // namespace

std::optional<GraphFileError> CutShort(const QString& graphPath, const Identity& now, int count)
{
    const std::optional<Stored> stored = indexOfLongerFile(graphPath, now);
    if (!stored) {
        const std::optional<int> written = writtenWithoutIndex(graphPath, now);
        if (written && *written > count)
            return cutShort(graphPath, count, *written);
        return std::nullopt;
    }
    const std::vector<GraphIndex::CompactRow>& rows = stored->rows;
    // The records before the first that starts at the file's end now are the ones it holds.
    const auto ends = std::lower_bound(rows.begin() + 1, rows.end(), now.size,
        [](const GraphIndex::CompactRow& row, qint64 size) { return row.position < size; });
    if (ends == rows.end() || ends->position != now.size || int(ends - rows.begin()) - 1 != count)
        return std::nullopt;
    return cutShort(graphPath, count, int(rows.size()) - 1);
}

GraphFileError CutShort(
    const QString& graphPath, const Identity& now, const GraphFileError& failure)
{
    if (!failure.fileEnded)
        return failure;
    const std::optional<Stored> stored = indexOfLongerFile(graphPath, now);
    if (!stored) {
        if (failure.graphsWhole < 0)
            return failure;
        const std::optional<int> written = writtenWithoutIndex(graphPath, now);
        return written && *written > failure.graphsWhole
            ? cutShort(graphPath, failure.graphsWhole, *written)
            : cutShortAfter(graphPath, failure.graphsWhole);
    }
    const std::vector<GraphIndex::CompactRow>& rows = stored->rows;
    // The file ends inside the last record that starts before its end (or at it); the records
    // before that one are whole. A file that ends inside its first line holds none.
    const auto after = std::upper_bound(rows.begin() + 1, rows.end(), now.size,
        [](qint64 size, const GraphIndex::CompactRow& row) { return size < row.position; });
    const int started = int(after - rows.begin()) - 1;
    return cutShort(graphPath, std::max(started - 1, 0), int(rows.size()) - 1);
}

GraphFileError CutShort(const QString& graphPath, const GraphFileError& failure)
{
    if (!failure.fileEnded)
        return failure;
    const std::optional<Identity> now = IdentityOf(graphPath);
    return now ? CutShort(graphPath, *now, failure) : failure;
}

QString IndexRefusal(const QString& graphPath)
{
    const QString indexPath = IndexPath(graphPath);
    if (ReadableFile::Refusal(indexPath, NamedBy::Program).isEmpty())
        return QString();
    return QStringLiteral("The file %1 beside the graph file %2 is not a regular file and is left "
                          "as it is; the graphs are read without it.")
        .arg(QDir::toNativeSeparators(indexPath), QDir::toNativeSeparators(graphPath));
}

bool Read(const QString& graphPath, GraphIndex& index, int& count)
{
    std::optional<Identity> now;
    std::optional<Stored> stored = readStored(graphPath, [&](const Head& head) {
        now = IdentityOf(graphPath);
        return now && *now == head.identity;
    });
    if (!stored)
        return false;
    GraphIndex read;
    if (!read.assign(
            std::move(stored->rows), std::move(stored->head.texts), stored->head.sortOrder))
        return false;
    index = std::move(read);
    count = index.count();
    return true;
}

namespace {
[[nodiscard]] std::optional<GraphFileError> walk(const QString& graphPath, GraphIndex& built,
    int& builtCount, std::optional<Identity>& walked, bool& ended, const GraphWalkStep& step);
} // namespace

std::optional<GraphFileError> LoadGraphIndex(
    const QString& graphPath, GraphIndex& index, int& count)
{
    if (Read(graphPath, index, count))
        return std::nullopt;
    std::optional<Identity> walked;
    GraphIndex built;
    int builtCount = 0;
    bool ended = false;
    if (std::optional<GraphFileError> error
        = walk(graphPath, built, builtCount, walked, ended, [](qint64, qint32) { return true; })) {
        // A file cut short shows the graphs left whole, and keeps the index of its whole
        // self, to be told again at every opening.
        if (error->graphsWhole >= 0) {
            index = std::move(built);
            count = builtCount;
        }
        return error;
    }
    // A later opening reads it; without it the file is walked again.
    if (walked)
        (void)Write(graphPath, built, *walked);
    index = std::move(built);
    count = builtCount;
    return std::nullopt;
}

bool Refresh(const QString& graphPath)
{
    GraphIndex built;
    int count = 0;
    std::optional<Identity> walked;
    return !Build(graphPath, built, count, walked) && walked && Write(graphPath, built, *walked);
}

namespace {

// The walk of Build: the records of the file at graphPath into built and builtCount, each told
// to step, which ends the walk early by answering false (ended then tells so); walked receives
// the identity of the bytes walked. A failure is what the walk tells of them: its own, or that
// the file has been cut short when the index beside it knows so.
[[nodiscard]] std::optional<GraphFileError> walk(const QString& graphPath, GraphIndex& built,
    int& builtCount, std::optional<Identity>& walked, bool& ended, const GraphWalkStep& step)
{
    walked.reset();
    ended = false;
    QFile file;
    const qint64 size
        = ReadableFile::Open(file, graphPath, nullptr, QIODevice::NotOpen, NamedBy::Program)
        ? file.size()
        : 0;
    uchar* const mapped = size > 0 ? file.map(0, size) : nullptr;
    std::optional<GraphFileError> error;
    if (!mapped) {
        walked = file.isOpen() ? identityOfOpen(file, nullptr) : std::nullopt;
        error = BuildGraphIndex(graphPath, built, builtCount, [&](qint64 position, qint32 status) {
            ended = !step(position, status);
            return !ended;
        });
    } else {
        // The identity of the bytes walked: the mapping keeps them even when the file is
        // replaced meanwhile.
        walked = identityOfOpen(file, mapped);
        // The pages walked are let go as the walk goes on, so that a file of a GB does not
        // stay in the run's memory (they stay in the page cache).
        constexpr qint64 kLetGoEvery = qint64(64) << 20;
        const qint64 page = qint64(::sysconf(_SC_PAGESIZE));
        qint64 letGo = 0;
        const auto letGoAndStep = [&](qint64 position, qint32 status) {
            const qint64 end = position / page * page;
            if (end - letGo >= kLetGoEvery) {
                ::madvise(mapped + letGo, std::size_t(end - letGo), MADV_DONTNEED);
                letGo = end;
            }
            ended = !step(position, status);
            return !ended;
        };
        error = BuildGraphIndex(graphPath, reinterpret_cast<const char*>(mapped), size, built,
            builtCount, letGoAndStep);
        file.unmap(mapped);
    }
    if (!walked)
        return error;
    if (error) {
        // The records before the cut of a file cut short are handed back with the failure.
        const GraphFileError told = CutShort(graphPath, *walked, *error);
        if (told.graphsWhole >= 0)
            takeWholeRecords(graphPath, told.graphsWhole, built, builtCount);
        return told;
    }
    // A walk that reached the end of a file cut where a record ends found no fault.
    return ended ? std::nullopt : CutShort(graphPath, *walked, builtCount);
}

} // namespace

std::optional<GraphFileError> Build(const QString& graphPath, GraphIndex& index, int& count,
    std::optional<Identity>& walked, const std::function<bool()>& goOn)
{
    GraphIndex built;
    int builtCount = 0;
    bool ended = false;
    const std::optional<GraphFileError> error = walk(graphPath, built, builtCount, walked, ended,
        [&goOn](qint64, qint32) { return !goOn || goOn(); });
    if ((!error || error->graphsWhole >= 0) && !ended) {
        index = std::move(built);
        count = builtCount;
    }
    return error;
}

std::optional<GraphFileError> FirstGraphs(const QString& graphPath, GraphIndex& index, int& count,
    const std::function<bool(qint32 status)>& wanted)
{
    GraphIndex built;
    int builtCount = 0;
    std::optional<Identity> walked;
    bool ended = false;
    const std::optional<GraphFileError> error = walk(graphPath, built, builtCount, walked, ended,
        [&wanted](qint64, qint32 status) { return !wanted(status); });
    if (!error || error->graphsWhole >= 0) {
        index = std::move(built);
        count = builtCount;
    }
    return error;
}

} // namespace GraphIndexFile
