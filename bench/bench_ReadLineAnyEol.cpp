// bench_ReadLineAnyEol: how long reading a large LF file line by line takes
// next to `wc -l` on the same file. Run on demand:
//   bench_ReadLineAnyEol [megabytes=100] [folder=temporary folder]
// Prints both times and their ratio; the file is generated and removed.
#include "app/FileUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Lines of 20 to 99 characters, like the records of an import file.
bool writeFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    quint32 seed = 12345;
    qint64 written = 0;
    while (written < bytes) {
        block.clear();
        for (int i = 0; i < 4096; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int length = 20 + int((seed >> 16) % 80);
            block += QByteArray(length, char('a' + (seed >> 8) % 26));
            block += '\n';
        }
        if (f.write(block) != block.size())
            return false;
        written += block.size();
    }
    return true;
}

double secondsOf(QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 ? args.at(1).toLongLong() : 100;
    QTemporaryDir dir(args.size() > 2 ? args.at(2) + QStringLiteral("/benchXXXXXX") : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    if (!writeFile(path, megabytes * 1024 * 1024)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    // Warm the page cache so both readers see the same conditions.
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        while (!f.read(1 << 20).isEmpty()) { }
    }

    QElapsedTimer t;
    t.start();
    QProcess wc;
    wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
    wc.waitForFinished(-1);
    const double wcSeconds = secondsOf(t);
    const QByteArray wcOut = wc.readAllStandardOutput().trimmed();
    // The reference is measured only when wc ran and counted the file.
    if (wc.exitStatus() != QProcess::NormalExit || wc.exitCode() != 0 || wcOut.isEmpty()) {
        std::fprintf(stderr, "wc -l did not run: %s\n", qPrintable(wc.errorString()));
        return 1;
    }

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    t.restart();
    qint64 lines = 0;
    qint64 characters = 0;
    bool crlfSeen = false;
    QString line;
    while (!f.atEnd()) {
        FileUtils::ReadLineAnyEol(f, line, crlfSeen);
        ++lines;
        characters += line.size();
    }
    const double readSeconds = secondsOf(t);

    f.seek(0);
    t.restart();
    qint64 rawLines = 0;
    QByteArray raw;
    while (!f.atEnd()) {
        FileUtils::ReadRawLineAnyEol(f, raw, crlfSeen);
        ++rawLines;
    }
    const double rawSeconds = secondsOf(t);

    std::printf(
        "file:                %lld MB, %lld lines (wc: %s)\n", megabytes, lines, wcOut.constData());
    std::printf("wc -l:               %.3f s\n", wcSeconds);
    std::printf("ReadRawLineAnyEol:   %.3f s  (ratio to wc -l: %.1f)\n", rawSeconds,
        rawSeconds / wcSeconds);
    std::printf("ReadLineAnyEol:      %.3f s  (ratio to wc -l: %.1f)\n", readSeconds,
        readSeconds / wcSeconds);
    return (lines == rawLines && characters > 0 && wcOut.split(' ').first().toLongLong() == lines)
        ? 0
        : 1;
}
