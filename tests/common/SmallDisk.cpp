// SmallDisk: a tmpfs mounted for a test.
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// All filling goes into this one file, so removing it gives every filled block back.
const char kFiller[] = "/.filling";

} // namespace

SmallDisk::~SmallDisk()
{
    // A detached unmount takes the mount away at once even while files on it are still open.
    if (!m_folder.isEmpty())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

QString SmallDisk::mount(const QString& folder, int kilobytes)
{
    // Checked before the folder is made, so without root nothing is created.
    if (::geteuid() != 0)
        return QStringLiteral("mounting a small disk needs root");
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make %1").arg(folder);
    // 64 kilobytes give "size=64k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData())
        != 0)
        return QStringLiteral("cannot mount a tmpfs on %1: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    // Set only after a successful mount; every other member takes an empty m_folder for no disk.
    m_folder = folder;
    return QString();
}

QString SmallDisk::makeReadOnly()
{
    if (m_folder.isEmpty())
        return QStringLiteral("no disk is mounted");
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
            nullptr)
        != 0)
        return QStringLiteral("cannot make the disk on %1 read-only: %2")
            .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

bool SmallDisk::fill(qint64 bytesFree)
{
    if (m_folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(m_folder + QLatin1String(kFiller));
    // O_APPEND makes a second fill add to the filler already there.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const QByteArray block(4096, 'x');
    // Writes 4096-byte blocks until a write fails or writes nothing; an interrupted write is tried
    // again.
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
    }
    // Only a stop for lack of space counts as full; any other end of the loop makes fill false.
    const bool full = errno == ENOSPC;
    struct stat st { };
    bool ok = full && ::fstat(fd, &st) == 0;
    if (ok && bytesFree > 0) {
        // Whole blocks come back: a partly used block holds nothing else.
        const qint64 blocks = (bytesFree + 4095) / 4096;
        // A filler shorter than what is to be freed fails; a bytesFree of zero or less leaves the
        // disk full.
        ok = st.st_size >= blocks * 4096 && ::ftruncate(fd, st.st_size - blocks * 4096) == 0;
    }
    ::close(fd);
    return ok;
}

void SmallDisk::empty()
{
    // The mount stays; only the filling goes.
    if (!m_folder.isEmpty())
        QFile::remove(m_folder + QLatin1String(kFiller));
}
