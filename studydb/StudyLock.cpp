// StudyLock: flock on an open study file.
#include "studydb/StudyLock.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

StudyLock::~StudyLock()
{
    release();
}

StudyLock::StudyLock(StudyLock&& other) noexcept
    : fd(std::exchange(other.fd, -1)), canonicalPath(std::move(other.canonicalPath))
{
    other.canonicalPath.clear();
}

StudyLock& StudyLock::operator=(StudyLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd = std::exchange(other.fd, -1);
        canonicalPath = std::move(other.canonicalPath);
        other.canonicalPath.clear();
    }
    return *this;
}

bool StudyLock::acquire(const QString& path)
{
    release();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || heldHere(canonical))
        return false;
    const int descriptor = ::open(QFile::encodeName(canonical).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    fd = descriptor;
    canonicalPath = canonical;
    QMutexLocker locker(&heldMutex());
    heldPaths().insert(canonical);
    return true;
}

void StudyLock::release()
{
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
    QMutexLocker locker(&heldMutex());
    heldPaths().remove(canonicalPath);
    canonicalPath.clear();
}

bool StudyLock::stillAt(const QString& path) const
{
    if (fd < 0)
        return false;
    struct stat open { };
    struct stat named { };
    if (::fstat(fd, &open) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool StudyLock::heldHere(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QMutexLocker locker(&heldMutex());
    return !canonical.isEmpty() && heldPaths().contains(canonical);
}

bool StudyLock::heldByAnyone(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    if (heldHere(path))
        return true;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return true; // exists but cannot be opened: not usable here
    const bool taken = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return taken;
}

QString StudyLock::serverName(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    const QByteArray hash
        = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("vigitrax-study-") + QString::fromLatin1(hash.left(24));
}
