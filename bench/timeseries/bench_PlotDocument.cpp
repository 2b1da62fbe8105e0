// bench_PlotDocument: saving and opening a plot document of 100 lines with
// 10,000 points and 10,000 sample rows each, beside plain references measured
// in the same run:
//   1. SaveDocument against one plain write of the same bytes to a file
//      (goal: at least 0.3x the plain speed), and against the same bytes
//      written safely (QSaveFile: a new file, flushed to disk and renamed over
//      the old one, as a save must be);
//   2. OpenDocument against one plain read of the file (goal: at least 0.3x);
//   3. the change test against one in-memory write plus one plain read.
// The peak memory of opening is measured apart, e.g. with heaptrack.
//
// Usage: bench_PlotDocument [runs [points]]   (default 5 runs, 10,000 points and samples a
// line; the median is printed)
#include "BenchTiming.h"
#include "PlotDocumentSamples.h"
#include "timeseries/model/PlotDocumentFile.h"
#include "timeseries/model/PlotDocumentStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using BenchTiming::Median;
using BenchTiming::Ms;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int points = argc > 2 ? std::max(10, atoi(argv[2])) : 10000;
    QTemporaryDir dir;
    PlotDocument doc = PlotDocumentSamples::Large(100, points);
    doc.FileName = dir.filePath(QStringLiteral("large.TS"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.bin"));

    std::vector<double> save, plainWrite, safeWrite, open, plainRead, changed, reference;
    qint64 bytes = 0;
    // Every file opened is checked: a step that read or wrote nothing timed nothing.
    QStringList failures;
    const auto check = [&failures](bool done, const QString& what) {
        if (!done)
            failures << what;
    };
    for (int run = 0; run < runs; ++run) {
        QString error;
        bool saved = false;
        save.push_back(
            Ms([&] { saved = PlotDocumentStore::SaveDocument(doc, doc.FileName, error); }));
        check(saved, QStringLiteral("save: ") + error);
        QFile savedFile(doc.FileName);
        check(savedFile.open(QIODevice::ReadOnly), QStringLiteral("read back ") + doc.FileName);
        const QByteArray content = savedFile.readAll();
        bytes = content.size();
        plainWrite.push_back(Ms([&] {
            QFile out(plainPath);
            check(out.open(QIODevice::WriteOnly) && out.write(content) == content.size(),
                QStringLiteral("plain write of ") + plainPath);
        }));
        safeWrite.push_back(Ms([&] {
            QSaveFile out(plainPath);
            check(out.open(QIODevice::WriteOnly) && out.write(content) == content.size()
                    && out.commit(),
                QStringLiteral("safe write of ") + plainPath);
        }));
        PlotDocument read;
        PlotDocumentFile::ReadError readError;
        bool opened = false;
        open.push_back(
            Ms([&] { opened = PlotDocumentStore::OpenDocument(doc.FileName, read, readError); }));
        check(opened, QStringLiteral("open ") + doc.FileName);
        plainRead.push_back(Ms([&] {
            QFile in(plainPath);
            check(in.open(QIODevice::ReadOnly) && in.readAll().size() == content.size(),
                QStringLiteral("plain read of ") + plainPath);
        }));
        changed.push_back(Ms([&] {
            volatile bool c = PlotDocumentStore::DocumentChanged(read);
            (void)c;
        }));
        reference.push_back(Ms([&] {
            volatile qsizetype n = PlotDocumentFile::Write(read).size();
            QFile in(doc.FileName);
            check(in.open(QIODevice::ReadOnly), QStringLiteral("read of ") + doc.FileName);
            n = in.readAll().size();
            (void)n;
        }));
    }
    if (!failures.isEmpty()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(failures.join(QStringLiteral("; "))));
        return 1;
    }
    const double mb = bytes / 1e6;
    std::printf("document: 100 lines x %d points and samples, %.1f MB\n", points, mb);
    std::printf("save        %8.1f ms   plain write %8.1f ms   ratio %.2fx (goal >= 0.3x)\n",
        Median(save), Median(plainWrite), Median(plainWrite) / Median(save));
    std::printf("            %8s      safe write  %8.1f ms   ratio %.2fx\n", "", Median(safeWrite),
        Median(safeWrite) / Median(save));
    std::printf("open        %8.1f ms   plain read  %8.1f ms   ratio %.2fx (goal >= 0.3x)\n",
        Median(open), Median(plainRead), Median(plainRead) / Median(open));
    std::printf("change test %8.1f ms   write+read  %8.1f ms   ratio %.2fx\n", Median(changed),
        Median(reference), Median(reference) / Median(changed));
    return 0;
}
