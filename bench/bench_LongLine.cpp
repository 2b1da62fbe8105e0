// bench_LongLine: the memory an import file with one very long line costs,
// beside the file's size: a few records, then a line of NUL bytes without a
// line end inside it (as `truncate -s` makes a file), then a few records more.
// For each step that reads the file, its time and the peak of the process's
// resident memory while it ran (VmHWM, reset before each step), and the
// memory the step added to what the process held before it:
//
//   Select File         the preview's index of the file and the look for
//                       thousands among its first lines, as the merge wizard
//                       makes them when a file is chosen
//   read before merge   the one read before the merge (MergeFileScan: the
//                       tally of the counts)
//   merge alone         clsDB32API::MergeSampleData into a new study: the long
//                       line goes to the leftover file, piece by piece
//
// Reference: the file's size. A step that held the line whole would add at
// least that much.
//
// Usage: bench_LongLine [megabytes of the long line]   (default 512)
#include "BenchImport.h"
#include "import/ImportTextReader.h"
#include "import/MergeFileScan.h"
#include "import/PreviewLineIndex.h"
#include "import/ThousandsLook.h"
#include "studydb/clsDB32API.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS"); -1 when unknown.
qint64 StatusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak anew at what the process holds now.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        qFatal("cannot reset the peak memory through /proc/self/clear_refs");
}

void Step(const char* name, qint64 fileSize, const std::function<void()>& work)
{
    const qint64 held = StatusKilobytes("VmRSS");
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    work();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 peak = StatusKilobytes("VmHWM");
    if (held < 0 || peak < 0)
        qFatal("the process's memory cannot be read from /proc/self/status");
    std::printf("  %-18s %8.3f s   peak %7.1f MB, %7.1f MB added   file %8.1f MB\n", name, seconds,
        peak / 1024.0, (peak - held) / 1024.0, fileSize / 1048576.0);
    std::fflush(stdout);
}

const QByteArray Records[] = {"Rash,Aspirin,1,10,01/02/2001", "Nausea,Aspirin,2,20,02/03/2001",
    "Rash,Ibuprofen,3,30,03/04/2001", "Headache,Aspirin,4,40,04/05/2001",
    "Nausea,Ibuprofen,5,50,05/06/2001"};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 512;
    QTemporaryDir folder;
    if (!folder.isValid() || megabytes <= 0)
        qFatal("usage: bench_LongLine [megabytes of the long line]");
    const QString path = folder.filePath(QStringLiteral("long.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        for (int i = 0; i < 3; ++i)
            file.write(Records[i] + "\r\n");
        file.close();
        // The long line: a hole of NUL bytes, as truncate -s leaves it.
        if (!file.resize(file.size() + (megabytes << 20)) || !file.open(QIODevice::Append))
            qFatal("cannot make the long line of %s", qPrintable(path));
        file.write("\r\n");
        for (int i = 3; i < 5; ++i)
            file.write(Records[i] + "\r\n");
    }
    const qint64 size = QFileInfo(path).size();
    const clsMergeFormat format = BenchImport::Format();

    std::printf("a line of %lld MB among 5 records; lines longer than %lld MB are read in "
                "pieces\n",
        megabytes, qint64(ImportTextReader::LongestLine >> 20));
    Step("Select File", size, [&] {
        PreviewLineIndex index;
        if (!index.build(path) || index.lineCount() != 4)
            qFatal("the preview's index has %lld lines, not 4", index.lineCount());
        // The preview's look for thousands reads the file too: its cost, not its answer.
        (void)ThousandsLook::OfFile(path, format, ThousandsLook::PreviewLines);
    });
    Step("read before merge", size, [&] {
        MergeFileScan::Result result;
        MergeFileScan::Progress progress;
        if (!MergeFileScan::Run(MergeFileScan::ForMerge(path, format, {}), result, progress)
            || progress.read.load() != size)
            qFatal("the read before the merge stopped at %lld of %lld bytes", progress.read.load(),
                size);
    });
    Step("merge alone", size, [&] {
        const QString study = folder.filePath(QStringLiteral("long.vxs"));
        clsDB32API db;
        db.MakeVigitraxDatabase(study, 1.0f, QStringLiteral("Bench"), QString(), QString());
        if (!db.LoadSite(study))
            qFatal("cannot open the study %s", qPrintable(study));
        db.MergeSampleData(path, format, QStringLiteral("Merged File"));
    });
    const QString leftovers = folder.filePath(QStringLiteral("LONG.REC"));
    if (QFileInfo(leftovers).size() != (megabytes << 20) + 2)
        qFatal("the leftover file holds %lld bytes, not the long line's %lld and its line end",
            QFileInfo(leftovers).size(), (megabytes << 20) + 2);
    return 0;
}
