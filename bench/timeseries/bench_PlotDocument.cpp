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
#include "PlotDocumentSamples.h"
#include "timeseries/model/PlotDocumentFile.h"
#include "timeseries/model/PlotDocumentStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using BenchTiming::Median;
using BenchTiming::Ms;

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
        save.push_back(Ms([&] { PlotDocumentStore::SaveDocument(doc, doc.FileName, error); }));
        QFile saved(doc.FileName);
        saved.open(QIODevice::ReadOnly);
        const QByteArray content = saved.readAll();
        bytes = content.size();
        plainWrite.push_back(Ms([&] {
            QFile out(plainPath);
            out.open(QIODevice::WriteOnly);
            out.write(content);
        }));
        safeWrite.push_back(Ms([&] {
            QSaveFile out(plainPath);
            out.open(QIODevice::WriteOnly);
            out.write(content);
            out.commit();
        }));
        PlotDocument read;
        PlotDocumentFile::ReadError readError;
        open.push_back(Ms([&] { PlotDocumentStore::OpenDocument(doc.FileName, read, readError); }));
        plainRead.push_back(Ms([&] {
            QFile in(plainPath);
            in.open(QIODevice::ReadOnly);
            volatile qsizetype n = in.readAll().size();
            (void)n;
        }));
        changed.push_back(Ms([&] {
            volatile bool c = PlotDocumentStore::DocumentChanged(read);
            (void)c;
        }));
        reference.push_back(Ms([&] {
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
        Median(save), Median(plainWrite), Median(plainWrite) / Median(save));
    std::printf("            %8s      safe write  %8.1f ms   ratio %.2fx\n", "", Median(safeWrite),
        Median(safeWrite) / Median(save));
    std::printf("open        %8.1f ms   plain read  %8.1f ms   ratio %.2fx (goal >= 0.3x)\n",
        Median(open), Median(plainRead), Median(plainRead) / Median(open));
    std::printf("change test %8.1f ms   write+read  %8.1f ms   ratio %.2fx\n", Median(changed),
        Median(reference), Median(reference) / Median(changed));
    return 0;
}
