// SafeFile: temporary beside the target, checked writes, sync, rename.
#include "platform/SafeFile.h"

#include "platform/FileErrors.h"
#include "platform/FileLayer.h"
#include "platform/LockedTemporary.h"
#include "platform/ReadableFile.h"
#include "platform/RegularFile.h"
#include "platform/WrittenFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qsizetype kBlock = 1 << 16; // writes smaller than this are gathered

// The temporaries' names end in this tag and six letters or digits: a name a
// user would not give a file, so what the clean-up removes is the program's
// own beyond doubt.
const QLatin1String kPartTag(".vigitrax-part-");

[[nodiscard]] QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A file replaced at least this large is given back to the disk on a thread
// of its own (putInPlace).
constexpr qint64 kLargeReplaced = qint64(1) << 25;

// Puts the temporary in place of the target. A large file replaced is
// exchanged with the temporary in one step, which leaves it at the
// temporary's name, and removed there on a thread of its own: the system
// gives the blocks of a file of hundreds of megabytes back as it goes, for a
// good part of a second, which a rename over it would make the writer wait
// for (an export's Cancel among them). Killed before that removal, the
// program leaves it as a temporary of its own, which the next clean-up of the
// folder removes. Where the file system cannot exchange, the rename replaces
// it as ever. The errno of the failure, or 0.
[[nodiscard]] int putInPlace(const QByteArray& temporary, const QByteArray& target, bool large)
{
    if (large
        && ::renameat2(
               AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE)
            == 0) {
        std::thread([replaced = temporary] { ::unlink(replaced.constData()); }).detach();
        return 0;
    }
    return ::rename(temporary.constData(), target.constData()) == 0 ? 0 : errno;
}

[[nodiscard]] QString randomTag()
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    return tag;
}

} // namespace

SafeFile::SafeFile(const QString& target, NamedBy namedBy, bool syncToDisk)
    : m_target(target), m_namedBy(namedBy), m_sync(syncToDisk)
{
}

SafeFile::~SafeFile()
{
    discard();
}

QString SafeFile::errorText() const
{
    return m_error ? FileErrors::Text(m_error) : QString();
}

bool SafeFile::fail(int error)
{
    if (!m_error) {
        m_error = error;
        setErrorString(FileErrors::Text(error));
    }
    return false;
}

bool SafeFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & ReadOnly))
        return false;
    m_error = 0;
    m_buffer.clear();
    m_real = RegularFile::Replaced(m_target, m_namedBy);
    if (const int e = RegularFile::WriteRefusal(m_real, m_namedBy))
        return fail(e);
    const QFileInfo real(m_real);
    RemoveStaleTemporaries(real.absolutePath(), real.fileName());
    if (const int e = FileLayer::Injected("create", m_target))
        return fail(e);
    const int fd = LockedTemporary::Make(
        [&real] {
            return real.absolutePath() + QStringLiteral("/.") + real.fileName() + kPartTag
                + randomTag();
        },
        O_WRONLY, m_temporary);
    if (fd < 0)
        return fail(errno);
    m_fd = fd;
    // Beside the user's files, a writer killed now leaves the temporary where
    // the user may never write again: the folder is noted for the next start.
    if (m_namedBy == NamedBy::User)
        WrittenFolders::Remember(real.absolutePath());
    QIODevice::open(WriteOnly | Unbuffered);
    return true;
}

bool SafeFile::writeAll(const char* data, qint64 size)
{
    if (m_error)
        return false;
    if (const int e = FileLayer::Injected("write", m_target))
        return fail(e);
    // A short write is carried on: the next one says why it stopped.
    if (const int e = FileErrors::WriteAll(m_fd, data, size))
        return fail(e);
    return true;
}

bool SafeFile::flushBuffer()
{
    const bool ok
        = m_buffer.isEmpty() ? m_error == 0 : writeAll(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0);
    return ok;
}

qint64 SafeFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_error)
        return -1;
    if (m_buffer.size() + size <= kBlock) {
        m_buffer.append(data, size);
        return size;
    }
    if (!flushBuffer())
        return -1;
    if (size < kBlock) {
        m_buffer.append(data, size);
        return size;
    }
    return writeAll(data, size) ? size : -1;
}

bool SafeFile::commit()
{
    if (m_fd < 0)
        return false;
    bool ok = flushBuffer();
    bool largeReplaced = false;
    if (ok) {
        // The new file gets the permissions of the one it replaces.
        struct stat old { };
        if (::stat(native(m_real).constData(), &old) == 0) {
            ::fchmod(m_fd, old.st_mode & 07777);
            largeReplaced = S_ISREG(old.st_mode) && old.st_size >= kLargeReplaced;
        }
        if (m_sync) {
            int e = FileLayer::Injected("sync", m_target);
            if (!e && ::fsync(m_fd) != 0 && errno != EINVAL)
                e = errno;
            if (e)
                ok = fail(e);
        }
    }
    const int closed = ::close(m_fd);
    const int closeError = errno;
    m_fd = -1;
    if (ok && closed != 0 && closeError != EINTR)
        ok = fail(closeError);
    if (ok) {
        // Looked at again: something other than a file may have taken the name meanwhile.
        int e = RegularFile::WriteRefusal(m_real, m_namedBy);
        if (!e)
            e = FileLayer::Injected("rename", m_target);
        if (!e)
            e = putInPlace(native(m_temporary), native(m_real), largeReplaced);
        if (e)
            ok = fail(e);
    }
    if (ok)
        m_temporary.clear();
    else
        removeTemporary();
    QIODevice::close();
    return ok;
}

void SafeFile::removeTemporary()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty())
        ::unlink(native(m_temporary).constData());
    m_temporary.clear();
    m_buffer.clear();
}

void SafeFile::discard()
{
    removeTemporary();
    if (isOpen())
        QIODevice::close();
}

void SafeFile::close()
{
    discard();
}

bool SafeFile::Write(const QString& target, QByteArrayView bytes, QString* reason, NamedBy namedBy)
{
    SafeFile file(target, namedBy);
    const bool ok = file.open(WriteOnly) && file.write(bytes.data(), bytes.size()) == bytes.size()
        && file.commit();
    if (!ok && reason)
        *reason = file.errorText();
    return ok;
}

bool SafeFile::Copy(const QString& source, const QString& target, QString* reason)
{
    QFile in;
    QString why;
    if (!ReadableFile::Open(in, source, &why)) {
        if (reason)
            *reason = why;
        return false;
    }
    SafeFile out(target);
    bool ok = out.open(WriteOnly);
    QByteArray block(kBlock, Qt::Uninitialized);
    while (ok) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) {
            why = in.errorString();
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            ok = out.write(block.constData(), n) == n;
        }
    }
    ok = ok && out.commit();
    if (!ok && reason)
        *reason = why.isEmpty() ? out.errorText() : why;
    return ok;
}

int SafeFile::OpenInPlace(QFile& file, const QString& path)
{
    file.setFileName(path);
    int error = 0;
    const int fd = RegularFile::Open(path, O_WRONLY | O_CREAT, &error, nullptr, NamedBy::Program);
    if (fd < 0)
        return error;
    if (::ftruncate(fd, 0) != 0)
        error = errno;
    else if (!file.open(
                 fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        error = EIO;
    if (error)
        ::close(fd);
    return error;
}

int SafeFile::RemoveStaleTemporaries(const QString& folder, const QString& targetName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.vigitrax-part-[0-9a-z]{6}$"));
    const QString prefix
        = targetName.isEmpty() ? QStringLiteral(".") : QLatin1Char('.') + targetName + kPartTag;
    const QDir dir(folder);
    const QStringList names
        = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    // One still written, or that cannot go, is left for a later clean-up.
    int staying = 0;
    for (const QString& name : names)
        if (name.startsWith(prefix) && pattern.match(name).hasMatch())
            staying += LockedTemporary::RemoveIfAbandoned(dir.filePath(name)) ? 0 : 1;
    return staying;
}
