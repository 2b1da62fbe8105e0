// NotAFile: FIFOs, device links and folders where a file is expected.
#include "NotAFile.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace NotAFile {

bool Make(Kind kind, const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Kind::Fifo:
        return ::mkfifo(native.constData(), 0600) == 0;
    case Kind::DeviceLink: {
        const QString node = QFileInfo(path).absolutePath() + QStringLiteral("/null-device");
        const bool made = QFileInfo::exists(node)
            || ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        return QFile::link(made ? node : QStringLiteral("/dev/null"), path);
    }
    case Kind::Folder:
        return QDir().mkpath(path);
    case Kind::FileLink:
        return TestEnvironment::writeFile(path + QStringLiteral(".real"), bytes)
            && QFile::link(path + QStringLiteral(".real"), path);
    }
    return false;
}

QByteArray State(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat link { };
    struct stat end { };
    if (::lstat(native.constData(), &link) != 0)
        return "missing";
    QByteArray state = QByteArray::number(link.st_mode) + ' ' + QByteArray::number(link.st_ino);
    if (::stat(native.constData(), &end) == 0) {
        state += " -> " + QByteArray::number(end.st_mode) + ' ' + QByteArray::number(end.st_ino)
            + ' ' + QByteArray::number(quint64(end.st_rdev));
        if (S_ISREG(end.st_mode))
            state += ' ' + TestEnvironment::readFile(path);
    }
    return state;
}

void AddRows(bool withFileLink)
{
    QTest::addColumn<int>("kind");
    QTest::newRow("FIFO") << int(Kind::Fifo);
    QTest::newRow("link to a device") << int(Kind::DeviceLink);
    QTest::newRow("folder") << int(Kind::Folder);
    if (withFileLink)
        QTest::newRow("link to a file") << int(Kind::FileLink);
}

} // namespace NotAFile
