// NotAFile: FIFOs, device links and folders where a file is expected.
#include "NotAFile.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace NotAFile {

namespace {

// The null device's node of the links to a device, beside them.
QString nullDevice(const QString& path)
{
    // The node sits beside the link, so "/t/in.csv" gets "/t/null-device", and every device link
    // in one folder shares that node.
    return QFileInfo(path).absolutePath() + QStringLiteral("/null-device");
}

} // namespace

// On failure the answer is errno's text, as when the process lacks the right to make device nodes.
QString MakeDevice(const QString& path, unsigned major, unsigned minor)
{
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(major, minor)) == 0)
        return QString();
    return QStringLiteral("no device node can be made in the test's folder (%1)")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

// Only a device link can be unavailable, and only while its node is missing and cannot be made; a
// node made here is the one Make then finds and reuses.
QString Unavailable(Kind kind, const QString& path, const QByteArray&)
{
    if (kind != Kind::DeviceLink || QFileInfo::exists(nullDevice(path)))
        return QString();
    return MakeDevice(nullDevice(path), 1, 3);
}

bool Make(Kind kind, const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Kind::Fifo:
        // Fails when anything already stands at path.
        return ::mkfifo(native.constData(), 0600) == 0;
    case Kind::DeviceLink: {
        const QString node = nullDevice(path);
        // The link is made only once the node exists, whether it was there before or made now.
        return (QFileInfo::exists(node) || MakeDevice(node, 1, 3).isEmpty())
            && QFile::link(node, path);
    }
    case Kind::Folder:
        return QDir().mkpath(path);
    case Kind::FileLink:
        // The bytes go to path + ".real" and path becomes a link to it, so what is read through
        // path is those bytes.
        return TestEnvironment::writeFile(path + QStringLiteral(".real"), bytes)
            && QFile::link(path + QStringLiteral(".real"), path);
    }
    // Reached only by a Kind outside the enum's four values.
    return false;
}

QByteArray State(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat link { };
    struct stat end { };
    // lstat describes path itself, a link as a link, so a missing path is told apart from a
    // dangling link, which keeps only this first part.
    if (::lstat(native.constData(), &link) != 0)
        return "missing";
    QByteArray state = QByteArray::number(link.st_mode) + ' ' + QByteArray::number(link.st_ino);
    // stat follows the link to its end; st_rdev tells one device node from another, and a regular
    // file's bytes are added so a changed content changes the state.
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
