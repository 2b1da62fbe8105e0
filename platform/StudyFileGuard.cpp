// StudyFileGuard: the open study's file, by device and inode.
#include "platform/StudyFileGuard.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <utility>

namespace {

using Identity = std::pair<quint64, quint64>;

QMutex& guardMutex()
{
    static QMutex mutex;
    return mutex;
}

// The studies held, by their files' identities; the program holds one study,
// a test may hold more.
QHash<Identity, QString>& held()
{
    static QHash<Identity, QString> files;
    return files;
}

} // namespace

namespace StudyFileGuard {

void Hold(const QString& path, quint64 device, quint64 inode)
{
    QMutexLocker locker(&guardMutex());
    held().insert({device, inode}, path);
}

void Release(quint64 device, quint64 inode)
{
    QMutexLocker locker(&guardMutex());
    held().remove({device, inode});
}

QString StudyOf(const struct stat& info)
{
    QMutexLocker locker(&guardMutex());
    return held().value({quint64(info.st_dev), quint64(info.st_ino)});
}

QString StudyAt(const QString& path, bool followLinks)
{
    struct stat info { };
    const QByteArray native = QFile::encodeName(path);
    const int found
        = followLinks ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
    return found == 0 && S_ISREG(info.st_mode) ? StudyOf(info) : QString();
}

QString HeldStudy()
{
    QMutexLocker locker(&guardMutex());
    return held().isEmpty() ? QString() : held().cbegin().value();
}

} // namespace StudyFileGuard
