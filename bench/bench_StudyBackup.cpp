// bench_StudyBackup: what the backup made as a study opens costs at each size,
// so that the size up to which studies are copied is chosen on figures. A
// study is generated at each size (its tables, then filler rows of random
// bytes up to the size), and its backup is made as opening makes it
// (StudyBackup::Make, SQLite's online backup into a hidden file renamed into
// place). The reference, in the same run on the same file, is a plain copy of
// the file (read and write in 1 MiB blocks); beside it, the two copies that let
// the kernel do the work: copy_file_range(2), which shares blocks where the
// file system can, and the FICLONE ioctl, which shares all of them or fails
// (told as "not on this file system"). Both copies are file copies: unlike the
// backup they would take a crashed session's half-written pages without the
// journal that undoes them.
//
// Then the two steps of closing a study whose file was replaced while it was
// open (another file moved over it): keeping its backup (StudyBackup::
// KeepIfLeft, a small mark beside it, whatever the study's size) and copying
// the study as it closed, through the connection that still reads it
// (StudyBackup::SaveLastState), each beside the same plain file copy.
//
// Usage: bench_StudyBackup [folder [megabytes...]]
//   folder: where the studies are made (default: the current folder; a folder
//           in memory gives memory's speed, not a disk's)
//   megabytes: the study sizes (default 10 100 400)
#include "BenchStudy.h"
#include "BenchTiming.h"
#include "studydb/StudyLock.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Grows the study at path with rows of random bytes until it is megabytes long.
bool growTo(const QString& path, qint64 megabytes)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const qint64 rows = qMax<qint64>(0, (megabytes * 1024 * 1024 - QFileInfo(path).size()) / 4096);
    const QByteArray sql
        = "CREATE TABLE BenchFiller (Filler BLOB); "
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        + QByteArray::number(rows) + ") INSERT INTO BenchFiller SELECT randomblob(4000) FROM n";
    const bool grown = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return grown;
}

// A copy of the file through one of the ways below; 0 or the errno of the failure.
enum class Way { ReadWrite, CopyFileRange, Clone };

int copyFile(const QString& from, const QString& to, Way way)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out
        = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    if (way == Way::Clone) {
        if (::ioctl(out, FICLONE, in) != 0)
            error = errno;
    } else if (way == Way::CopyFileRange) {
        for (;;) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
        }
    } else {
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in, block.data(), size_t(block.size()));
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            if (::write(out, block.constData(), size_t(n)) != n) {
                error = errno ? errno : EIO;
                break;
            }
        }
    }
    // Synced, as SQLite's commit of the backup is: every way is measured to the
    // same point, the copy on the disk.
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    ::close(out);
    ::close(in);
    return error;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QList<qint64> sizes;
    for (int i = 2; i < argc; ++i)
        sizes << QByteArray(argv[i]).toLongLong();
    if (sizes.isEmpty())
        sizes = {10, 100, 400};
    QTemporaryDir dir(parent + QStringLiteral("/bench_StudyBackup-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "No folder can be made in %s\n", qPrintable(parent));
        return 1;
    }
    std::printf("Studies in %s\n", qPrintable(dir.path()));
    for (const qint64 megabytes : sizes) {
        const QString study = dir.filePath(QStringLiteral("S%1.VXS").arg(megabytes));
        if (!BenchStudy::Make(study, QStringLiteral("Bench")) || !growTo(study, megabytes)) {
            std::fprintf(stderr, "The study of %lld MB could not be made\n", megabytes);
            return 1;
        }
        const QString copy = dir.filePath(QStringLiteral("copy"));
        const int runs = 3;
        QString failure;
        bool backedUp = true;
        const BenchTiming::Time backup = BenchTiming::Best(
            runs, [&] { backedUp = StudyBackup::Make(study, &failure) && backedUp; });
        if (!backedUp) {
            std::fprintf(
                stderr, "No backup of the %lld MB study: %s\n", megabytes, qPrintable(failure));
            return 1;
        }
        QFile::remove(StudyBackup::PathOf(study));
        int plainError = 0;
        const BenchTiming::Time plain = BenchTiming::Best(runs, [&] {
            if (const int error = copyFile(study, copy, Way::ReadWrite))
                plainError = error;
        });
        if (plainError != 0) {
            std::fprintf(stderr, "No plain copy of the %lld MB study: %s\n", megabytes,
                std::strerror(plainError));
            return 1;
        }
        const QString what = QStringLiteral("%1 MB study").arg(megabytes);
        BenchTiming::PrintLine(what + QStringLiteral(": backup (SQLite online backup)"), backup,
            QStringLiteral("plain file copy"), plain, QString());
        for (const auto& kernelCopy : {std::pair {Way::CopyFileRange, "copy_file_range"},
                 std::pair {Way::Clone, "FICLONE"}}) {
            // Named apart: a lambda below takes the way, and clang before 16
            // cannot capture a structured binding.
            const Way way = kernelCopy.first;
            const char* const name = kernelCopy.second;
            int error = 0;
            const BenchTiming::Time kernel
                = BenchTiming::Best(runs, [&] { error = copyFile(study, copy, way); });
            if (error != 0)
                std::printf("%-46s not on this file system (%s)\n",
                    qPrintable(what + QStringLiteral(": ") + QLatin1String(name)),
                    std::strerror(error));
            else
                BenchTiming::PrintLine(what + QStringLiteral(": ") + QLatin1String(name), kernel,
                    QStringLiteral("plain file copy"), plain, QString());
        }

        // The study replaced while open: its lock and a connection still on
        // the file that went, its backup made, another file moved over it.
        StudyLock lock;
        sqlite3* open = nullptr;
        if (!lock.acquire(study) || !StudyBackup::Make(study, &failure)
            || sqlite3_open_v2(
                   QFile::encodeName(study).constData(), &open, SQLITE_OPEN_READONLY, nullptr)
                != SQLITE_OK
            || sqlite3_exec(open, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)
                != SQLITE_OK
            || copyFile(study, copy, Way::ReadWrite) != 0
            || ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(study).constData())
                != 0) {
            std::fprintf(stderr, "The %lld MB study could not be replaced while open: %s\n",
                megabytes, qPrintable(failure));
            sqlite3_close(open);
            return 1;
        }
        QString kept;
        QString notMarked;
        const BenchTiming::Time keep = BenchTiming::Best(
            1, [&] { kept = StudyBackup::KeepIfLeft(study, lock, false, &notMarked); });
        QString lastState;
        const BenchTiming::Time save = BenchTiming::Best(1, [&] {
            lastState
                = StudyBackup::SaveLastState(open, study, lock.lockedPath(), kept, {}, &failure);
        });
        sqlite3_close(open);
        if (kept.isEmpty() || !notMarked.isEmpty() || lastState.isEmpty()) {
            std::fprintf(stderr, "The %lld MB study's closing kept nothing: %s%s\n", megabytes,
                qPrintable(notMarked), qPrintable(failure));
            return 1;
        }
        BenchTiming::PrintLine(what + QStringLiteral(": backup kept as it closes"), keep,
            QStringLiteral("plain file copy"), plain, QString());
        BenchTiming::PrintLine(what + QStringLiteral(": study copied as it closes"), save,
            QStringLiteral("plain file copy"), plain, QString());
        lock.release();
        QFile::remove(lastState);
        QFile::remove(kept);
        QFile::remove(study);
    }
    return 0;
}
