// StudyLock: flock on an open study file.
#include "studydb/StudyLock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace {

QMutex& heldMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& heldPaths()
{
    static QSet<QString> paths;
    return paths;
}

// The files held here by device and inode: a second name of a held file (a hard
// link) is the same study, and probing it through a descriptor of its own would
// drop SQLite's fcntl locks on it.
using FileIdentity = std::pair<quint64, quint64>;

QSet<FileIdentity>& heldFiles()
{
    static QSet<FileIdentity> files;
    return files;
}

// The descriptors of the locks held here, by the canonical path each file was
// locked by: where a study's file went is asked by the name it had.
QHash<QString, int>& heldDescriptors()
{
    static QHash<QString, int> descriptors;
    return descriptors;
}

// The files held here that were found overwritten in place (markOverwritten).
QSet<FileIdentity>& overwrittenFiles()
{
    static QSet<FileIdentity> files;
    return files;
}

// The identity of the file at path, or of an open descriptor; nothing when
// there is none.
[[nodiscard]] std::optional<FileIdentity> identityAt(const QString& path)
{
    struct stat named { };
    if (::stat(QFile::encodeName(path).constData(), &named) != 0)
        return std::nullopt;
    return FileIdentity {quint64(named.st_dev), quint64(named.st_ino)};
}

[[nodiscard]] std::optional<FileIdentity> identityOf(int descriptor)
{
    struct stat open { };
    if (::fstat(descriptor, &open) != 0)
        return std::nullopt;
    return FileIdentity {quint64(open.st_dev), quint64(open.st_ino)};
}

[[nodiscard]] bool unlinked(int descriptor)
{
    struct stat open { };
    return descriptor >= 0 && ::fstat(descriptor, &open) == 0 && open.st_nlink == 0;
}

// See StudyLock::whereNow.
[[nodiscard]] QString whereNowOf(int descriptor)
{
    if (descriptor < 0 || unlinked(descriptor))
        return QString();
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return QString();
    const QString path = QFile::decodeName(QByteArray(target, int(length)));
    // The link's text of a name removed ends in " (deleted)", which no file
    // of that name answers to: only a path that leads to this file is told.
    return !path.isEmpty() && identityAt(path) == identityOf(descriptor) ? path : QString();
}

// The canonical path a file at path had, when path or its folder is there.
[[nodiscard]] QString canonicalOfName(const QString& path)
{
    const QFileInfo name(path);
    const QString file = name.canonicalFilePath();
    if (!file.isEmpty())
        return file;
    const QString folder = QFileInfo(name.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name.fileName();
}

} // namespace

StudyLock::~StudyLock()
{
    release();
}

StudyLock::StudyLock(StudyLock&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      canonicalPath(std::move(other.canonicalPath)),
      overwrittenMark(std::exchange(other.overwrittenMark, false))
{
    other.canonicalPath.clear();
}

StudyLock& StudyLock::operator=(StudyLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd = std::exchange(other.fd, -1);
        canonicalPath = std::move(other.canonicalPath);
        overwrittenMark = std::exchange(other.overwrittenMark, false);
        other.canonicalPath.clear();
    }
    return *this;
}

namespace {

// Opens path for reading when it is a regular file; -1 otherwise. The open
// itself never waits (a FIFO with no writer would hold it), and what was
// opened is what is checked.
[[nodiscard]] int openRegular(const QString& path)
{
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    struct stat opened;
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

bool StudyLock::acquire(const QString& path)
{
    release();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || heldHere(canonical))
        return false;
    const int descriptor = openRegular(canonical);
    if (descriptor < 0)
        return false;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    fd = descriptor;
    canonicalPath = canonical;
    const std::optional<FileIdentity> identity = identityOf(fd);
    QMutexLocker locker(&heldMutex());
    heldPaths().insert(canonical);
    heldDescriptors().insert(canonical, fd);
    if (identity)
        heldFiles().insert(*identity);
    return true;
}

void StudyLock::release()
{
    if (fd < 0)
        return;
    const std::optional<FileIdentity> identity = identityOf(fd);
    {
        // Out of the lists before the descriptor goes: another thread looking
        // where the file is now never reads a descriptor closed or reused.
        QMutexLocker locker(&heldMutex());
        heldPaths().remove(canonicalPath);
        heldDescriptors().remove(canonicalPath);
        if (identity) {
            heldFiles().remove(*identity);
            overwrittenFiles().remove(*identity);
        }
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
    canonicalPath.clear();
    overwrittenMark = false;
}

bool StudyLock::stillAt(const QString& path) const
{
    if (fd < 0 || overwrittenMark)
        return false;
    struct stat open { };
    struct stat named { };
    if (::fstat(fd, &open) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void StudyLock::markOverwritten() const
{
    if (fd < 0)
        return;
    overwrittenMark = true;
    if (const std::optional<FileIdentity> identity = identityOf(fd)) {
        QMutexLocker locker(&heldMutex());
        overwrittenFiles().insert(*identity);
    }
}

QByteArray StudyLock::header(int length) const
{
    if (fd < 0 || length <= 0)
        return QByteArray();
    // pread on the lock's descriptor: opening and closing one of our own
    // would drop SQLite's fcntl locks on the file.
    QByteArray bytes(length, Qt::Uninitialized);
    const ssize_t read = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    bytes.resize(read > 0 ? int(read) : 0);
    return bytes;
}

bool StudyLock::fileUnlinked() const
{
    return unlinked(fd);
}

QString StudyLock::whereNow() const
{
    return whereNowOf(fd);
}

QString StudyLock::WhereNowHere(const QString& path)
{
    const QString canonical = canonicalOfName(path);
    QMutexLocker locker(&heldMutex());
    const auto held = heldDescriptors().constFind(canonical);
    if (held == heldDescriptors().cend())
        return QString();
    const QString now = whereNowOf(held.value());
    return now == canonical ? QString() : now;
}

bool StudyLock::heldHere(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const std::optional<FileIdentity> identity = identityAt(path);
    QMutexLocker locker(&heldMutex());
    return (!canonical.isEmpty() && heldPaths().contains(canonical))
        || (identity && heldFiles().contains(*identity));
}

bool StudyLock::OverwrittenHere(const QString& path)
{
    const std::optional<FileIdentity> identity = identityAt(path);
    QMutexLocker locker(&heldMutex());
    return identity && overwrittenFiles().contains(*identity);
}

bool StudyLock::heldByAnyone(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    if (heldHere(path))
        return true;
    const int descriptor = openRegular(path);
    if (descriptor < 0)
        return true; // exists but cannot be opened, or no file: not usable here
    const bool taken = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return taken;
}

QString StudyLock::serverName(const QString& path)
{
    // The file itself, by device and inode, as the lock knows it: every name
    // of it (another spelling, a symbolic or a hard link) finds one server.
    const std::optional<FileIdentity> identity = identityAt(path);
    if (!identity)
        return QString();
    const QByteArray file
        = QByteArray::number(identity->first) + ':' + QByteArray::number(identity->second);
    const QByteArray hash = QCryptographicHash::hash(file, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("vigitrax-study-") + QString::fromLatin1(hash.left(24));
}
