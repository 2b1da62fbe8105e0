// FileUtils: file and folder operations; failures reported through Prompt.
//
// The file-layer failures are POSIX errno values. FileErrors gives each its
// run-time error number; each operation's table of reasons (and whether the
// failure is repeated silently before asking) is keyed by those numbers.
#include "app/FileUtils.h"

#include "platform/FileErrors.h"
#include "platform/FileLayer.h"
#include "platform/Folders.h"
#include "platform/Prompt.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSilentRepeats = 3; // transient failures repeated before asking

[[nodiscard]] int injected(const char* operation, const QString& path)
{
    return FileLayer::Injected(operation, path);
}

FileUtils::BusyHook g_busy; // the program's wait pointer, when installed

void showBusy(bool busy)
{
    if (g_busy)
        g_busy(busy);
}

[[nodiscard]] QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// stat(2) of a path: 0, or the errno of the failure.
[[nodiscard]] int statPath(const QString& path, struct stat& st)
{
    if (const int e = injected("stat", path))
        return e;
    return ::stat(nativePath(path).constData(), &st) == 0 ? 0 : errno;
}

[[nodiscard]] int deletePath(const QString& path)
{
    if (const int e = injected("delete", path))
        return e;
    if (::unlink(nativePath(path).constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

struct Reason {
    QString text; // the reason shown
    bool repeat;  // repeated silently before the user is asked
};

// One row of an operation's table of reasons: the run-time error numbers it
// covers, its reason, and whether the failure is repeated silently first.
struct ReasonRow {
    int numbers[2]; // a 0 ends the list
    const char* text;
    bool repeat;
};

const char* const kReadOnly = "because the file is read-only.  Change the file attribute to "
                              "read/write to continue.";

constexpr int kInUse = 75; // the number whose delete reason depends on the file

const ReasonRow kDeleteReasons[] = {
    {{52, 64}, "Bad File Name", false},
    {{61}, "Disk Full", false},
    {{68}, "Disk Not Available", true},
    {{70},
        "because you do not have sufficient user privileges for this operation, or the file "
        "is in use.",
        true},
    {{71}, "Disk Not Ready", true},
    {{kInUse}, "because it is currently in use by another person or process.", false},
    {{76}, "Invalid Path", false},
    {{320}, "Illegal File Name", false},
    {{57}, "Disk I/O Error", true},
};

template <std::size_t N>
[[nodiscard]] Reason reasonFrom(const ReasonRow (&rows)[N], int number, int error)
{
    for (const ReasonRow& row : rows)
        for (const int n : row.numbers)
            if (n != 0 && n == number)
                return {QString::fromLatin1(row.text), row.repeat};
    return {QStringLiteral("Unspecified Error #") + QString::number(error), true};
}

[[nodiscard]] Reason deleteReason(int error, const QString& path)
{
    const int number = FileErrors::Of(error).number;
    if (number == kInUse) {
        // A file that may not be written reads as read-only; a busy one as in use.
        const QFileInfo info(path);
        if (error == EROFS || (info.exists() && !info.isWritable()))
            return {QString::fromLatin1(kReadOnly), false};
    }
    return reasonFrom(kDeleteReasons, number, error);
}

// Repeats a step until it succeeds, repeating transient failures silently and
// then asking Retry/Cancel. True when the step finally succeeded.
template <typename Step, typename Ask> [[nodiscard]] bool withRetries(Step step, Ask ask)
{
    int failures = 0;
    for (;;) {
        const int error = step();
        if (error == 0)
            return true;
        ++failures;
        if (!ask(error, failures))
            return false;
    }
}

[[nodiscard]] qsizetype lastSeparator(const QString& path)
{
    return path.lastIndexOf(QLatin1Char('/'));
}

[[nodiscard]] bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

namespace FileUtils {

void SetFileLayerHook(FileLayerHook hook)
{
    FileLayer::SetHook(std::move(hook));
}

int AppendWhole(const QString& path, QByteArrayView bytes)
{
    if (const int e = injected("append", path))
        return e;
    // Opened without waiting for a reader (a FIFO), and only a regular file is written to:
    // a FIFO, a device or a folder is left as it is.
    struct stat st { };
    int error = 0;
    const int fd = RegularFile::Open(path, O_WRONLY | O_APPEND | O_CREAT, &error, &st);
    if (fd < 0)
        return error;
    error = FileErrors::WriteAll(fd, bytes.data(), bytes.size());
    // What did go in is taken out again: the file keeps whole pieces only.
    if (error)
        while (::ftruncate(fd, st.st_size) != 0 && errno == EINTR) { }
    if (::close(fd) != 0 && !error && errno != EINTR)
        error = errno;
    return error;
}

AppendInParts::AppendInParts(const QString& path)
{
    failure = injected("append", path);
    if (failure)
        return;
    struct stat st { };
    fd = RegularFile::Open(path, O_WRONLY | O_APPEND | O_CREAT, &failure, &st);
    before = st.st_size;
}

AppendInParts::~AppendInParts()
{
    abandon();
}

bool AppendInParts::write(QByteArrayView part)
{
    if (fd < 0)
        return false;
    failure = FileErrors::WriteAll(fd, part.data(), part.size());
    if (failure)
        abandon();
    return failure == 0;
}

int AppendInParts::finish()
{
    if (fd < 0)
        return failure ? failure : EBADF;
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        failure = errno;
    return failure;
}

void AppendInParts::abandon()
{
    if (fd < 0)
        return;
    while (::ftruncate(fd, before) != 0 && errno == EINTR) { }
    ::close(fd);
    fd = -1;
}

void SetBusyHook(BusyHook hook)
{
    g_busy = std::move(hook);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    for (;;) {
        struct stat st { };
        const int error = statPath(path, st);
        if (error == 0)
            return S_ISREG(st.st_mode);
        QString title, text;
        const int number = FileErrors::Of(error).number;
        if (number == 57 || number == 68) {
            title = QStringLiteral("I/O Error");
            text = QStringLiteral("Cannot access the file: ") + path;
        } else if (number == 71) {
            title = QStringLiteral("Error reading diskette");
            text = QStringLiteral("Cannot access the file: ") + path
                + QStringLiteral(".  Insert the diskette and try again.");
        } else {
            return false; // missing, not reachable: no file, no message
        }
        if (!Prompt::retryCancel(title, text))
            return false;
    }
}

bool FileExistsByVal(QString path)
{
    return FileExists(path);
}

bool DirExists(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.isEmpty())
        return false;
    struct stat st { };
    return statPath(p, st) == 0;
}

void DeleteFileIfExists(const QString& path)
{
    if (!FileExists(path))
        return;
    // A delete the user cancelled leaves the file, as the user chose.
    (void)withRetries([&] { return deletePath(path); },
        [&](int error, int failures) {
            const Reason reason = deleteReason(error, path);
            if (reason.repeat && failures <= kSilentRepeats)
                return true;
            return Prompt::retryCancel(QStringLiteral("Cannot delete file"),
                QStringLiteral("Cannot delete the file: ") + path + QStringLiteral("\r\n")
                    + reason.text);
        });
}

bool ReplaceFile(const QString& source, const QString& target, int* errorNumber, NamedBy namedBy)
{
    // As every writer does: a link is taken as the one rule says, and only a
    // regular file is replaced.
    const QString replaced = RegularFile::Replaced(target, namedBy);
    if (const int refused = RegularFile::WriteRefusal(replaced, namedBy)) {
        if (errorNumber)
            *errorNumber = refused;
        return false;
    }
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(replaced);
#ifdef RENAME_EXCHANGE
    // Exchanging the two names puts the new file in place in one step, as a
    // rename does, without what ext4 adds to a rename that replaces a file:
    // writing out the new file's data there and then (seconds for a result
    // file of a GB whose pages are not on disk yet). The old bytes, under
    // the source's name now, then go. Where names cannot be exchanged (the
    // target missing, another file system) a rename does it.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        // Giving back the pages of a large file takes a while (some tens of ms
        // for 100 MB). It happens when the last descriptor of a file without a
        // name closes, so the name goes here and now, free for the next file,
        // and the file is closed on a pool thread.
        const int old = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        ::unlink(from.constData());
        if (old >= 0)
            QThreadPool::globalInstance()->start([old] { ::close(old); });
        return true;
    }
#endif
    if (std::rename(from.constData(), to.constData()) == 0)
        return true;
    if (errorNumber)
        *errorNumber = errno;
    return false;
}

bool CreateDirectoryPath(const QString& path)
{
    showBusy(true);
    const bool ok = !path.trimmed().isEmpty() && Folders::Make(path).isEmpty();
    showBusy(false);
    if (ok)
        return true;
    QString withSlash = path;
    if (!withSlash.endsWith(QLatin1Char('/')))
        withSlash += QLatin1Char('/');
    Prompt::exclamation(QStringLiteral("Directory Creation Error"),
        QStringLiteral("Error while attempting to create the directory ") + withSlash
            + QLatin1Char('.'));
    return false;
}

QString StripIllegalFileChars(QString& name)
{
    for (const QChar c : QStringLiteral("\\/:*?<>|\""))
        name.remove(c);
    return name;
}

QString GetFolderOfPath(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QString();
    if (QFileInfo(path).isDir())
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    const qsizetype p = lastSeparator(path);
    if (p < 0)
        return QStringLiteral("./");
    return path.left(p + 1);
}

QString GetFileNameOfPath(const QString& path)
{
    const qsizetype p = lastSeparator(path);
    if (p < 0)
        return path;
    QString name = path.mid(p + 1);
    // blanks only, as the rest of the program trims
    while (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

QString GetFileExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString StripFileExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot > lastSeparator(path))
        return path.left(dot);
    return path;
}

QString GetDriveLetter(const QString& path)
{
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return path.left(1);
    return QString();
}

QString GetTempFileNameFor(const QString& prefix)
{
    QTemporaryFile file(
        QDir::tempPath() + QLatin1Char('/') + prefix.left(3) + QStringLiteral("XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QString name = file.fileName();
    file.close();
    return name;
}

double GetDiskFreeBytes(const QString& path)
{
    const QStorageInfo storage(path.trimmed());
    if (!storage.isValid() || !storage.isReady())
        return -1.0;
    return double(storage.bytesAvailable());
}

QString MakeUniqueFileName(const QString& path, const QString& extension)
{
    const QString folder = GetFolderOfPath(path);
    const QString base = StripFileExtension(GetFileNameOfPath(path)).toUpper();
    QString ext = extension.trimmed();
    if (ext.isEmpty())
        ext = QStringLiteral(".TMP");
    else if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    ext = ext.toUpper();
    // Only the file-name part is upper-cased; existence is checked on the very
    // name returned, since file names here are case-sensitive.
    const QString plain = folder + base + ext;
    if (!QFileInfo::exists(plain))
        return plain;
    for (qsizetype k = base.size(); k >= 0; --k) {
        const QString stem = base.left(k);
        const int digits = int(base.size() + 1 - k);
        qint64 limit = 1;
        for (int d = 0; d < digits && limit <= 1'000'000'000'000'000LL; ++d)
            limit *= 10;
        for (qint64 n = 0; n < limit; ++n) {
            const QString candidate
                = folder + stem + QString::number(n).rightJustified(digits, QLatin1Char('0')) + ext;
            if (!QFileInfo::exists(candidate))
                return candidate;
        }
    }
    const QString leftover = folder + QStringLiteral("LEFTOVER") + ext;
    DeleteFileIfExists(leftover);
    return leftover;
}

void ReadRawLineAnyEol(QIODevice& file, QByteArray& line, bool& crlfSeen)
{
    line.resize(0); // keeps the caller's capacity: no allocation per line
    // Look ahead through the device's own buffer and consume exactly the line
    // and its end, so a lone CR needs no seeking back.
    char chunk[256]; // look-ahead window: most records fit in one
    for (;;) {
        const qint64 n = file.peek(chunk, sizeof chunk);
        if (n <= 0)
            return; // end of file or read error: keep what was read
        const char* cr = static_cast<const char*>(std::memchr(chunk, '\r', size_t(n)));
        const char* lf
            = static_cast<const char*>(std::memchr(chunk, '\n', size_t(cr ? cr - chunk : n)));
        const char* end = lf ? lf : cr;
        if (!end) {
            line.append(chunk, qsizetype(n));
            file.skip(n);
            continue;
        }
        const qint64 k = end - chunk;
        line.append(chunk, qsizetype(k));
        if (*end == '\n') {
            file.skip(k + 1);
            return;
        }
        if (k + 1 < n) { // the byte after the CR is in hand
            const bool pair = chunk[k + 1] == '\n';
            crlfSeen = crlfSeen || pair;
            file.skip(pair ? k + 2 : k + 1);
            return;
        }
        file.skip(k + 1);
        char next = 0;
        if (file.peek(&next, 1) == 1 && next == '\n') {
            file.skip(1);
            crlfSeen = true;
        }
        return;
    }
}

void ReadLineAnyEol(QIODevice& file, QString& line, bool& crlfSeen)
{
    const bool atStart = !file.isSequential() && file.pos() == 0;
    thread_local QByteArray bytes; // reused from line to line
    ReadRawLineAnyEol(file, bytes, crlfSeen);
    if (atStart && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (isAscii(bytes)) {
        line = QLatin1StringView(bytes); // reuses the line's storage
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    line = utf8.decode(bytes);
    if (utf8.hasError())
        line = QString::fromLatin1(bytes);
}

} // namespace FileUtils
