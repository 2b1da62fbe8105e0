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
// Usage: bench_PlotDocument [runs]   (default 5; the median is printed)
#include "BenchTiming.h"
#include "PlotDocumentFile.h"
#include "PlotDocumentSamples.h"
#include "PlotDocumentStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using BenchTiming::median;
using BenchTiming::timed;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    PlotDocument doc = PlotDocumentSamples::Large(100, 10000);
    doc.FileName = dir.filePath(QStringLiteral("large.TS"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.bin"));

    std::vector<double> save, plainWrite, safeWrite, open, plainRead, changed, reference;
    qint64 bytes = 0;
    for (int run = 0; run < runs; ++run) {
        QString error;
        save.push_back(timed([&] { PlotDocumentStore::SaveDocument(doc, doc.FileName, error); }));
        QFile saved(doc.FileName);
        saved.open(QIODevice::ReadOnly);
        const QByteArray content = saved.readAll();
        bytes = content.size();
        plainWrite.push_back(timed([&] {
            QFile out(plainPath);
            out.open(QIODevice::WriteOnly);
            out.write(content);
        }));
        safeWrite.push_back(timed([&] {
            QSaveFile out(plainPath);
            out.open(QIODevice::WriteOnly);
            out.write(content);
            out.commit();
        }));
        PlotDocument read;
        PlotDocumentFile::ReadError readError;
        open.push_back(
            timed([&] { PlotDocumentStore::OpenDocument(doc.FileName, read, readError); }));
        plainRead.push_back(timed([&] {
            QFile in(plainPath);
            in.open(QIODevice::ReadOnly);
            volatile qsizetype n = in.readAll().size();
            (void)n;
        }));
        changed.push_back(timed([&] {
            volatile bool c = PlotDocumentStore::DocumentChanged(read);
            (void)c;
        }));
        reference.push_back(timed([&] {
            volatile qsizetype n = PlotDocumentFile::Write(read).size();
            QFile in(doc.FileName);
            in.open(QIODevice::ReadOnly);
            n = in.readAll().size();
            (void)n;
        }));
    }
    const double mb = bytes / 1e6;
    std::printf("document: 100 lines x 10,000 points and samples, %.1f MB\n", mb);
    std::printf("save        %8.1f ms   plain write %8.1f ms   ratio %.2fx (goal >= 0.3x)\n",
        median(save), median(plainWrite), median(plainWrite) / median(save));
    std::printf("            %8s      safe write  %8.1f ms   ratio %.2fx\n", "", median(safeWrite),
        median(safeWrite) / median(save));
    std::printf("open        %8.1f ms   plain read  %8.1f ms   ratio %.2fx (goal >= 0.3x)\n",
        median(open), median(plainRead), median(plainRead) / median(open));
    std::printf("change test %8.1f ms   write+read  %8.1f ms   ratio %.2fx\n", median(changed),
        median(reference), median(reference) / median(changed));
    return 0;
}
