// bench_PlotRewrite: the rewrite of an engine graph file on all cores and on
// one, beside a plain copy of the same file measured in the
// same run (1 MiB blocks through the page cache). The rewrite on all cores is also
// taken as a run does it, making the graph index from the lines it reads, and, as
// runs did before, followed by a walk of the rewritten file for the index. They are
// taken in turn, five rounds, and the best of each is shown.
//
// The file is either one an engine wrote (a run's graph file saved before its
// rewrite, as bench_EndToEnd's "keep" saves it) or generated: records as the
// intra-drug engine writes them, four series lines, eleven value labels, monthly
// dates and points, two limit pairs.
//
// Usage: bench_PlotRewrite [records | engine graph file] [folder] (default 20000
// generated records, about 150 MB, as a run on 1,000,000 reports writes; a
// temporary folder)
#include "BenchTiming.h"
#include "analysis/Fixups.h"
#include "app/ProgramState.h"
#include "results/graphs/GraphIndexFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

QByteArray Record(int index, int points)
{
    QByteArray text;
    text += " " + QByteArray::number(index % 7) + "\r\n";
    text += "ADVERSE EVENT " + QByteArray::number(index) + "\r\n";
    text += "FOR DRUG " + QByteArray::number(index / 3) + "\r\n";
    text += " 4\r\n DETECT \r\n EXCEEDANCE\r\n POISSON\r\n SIG. TREND\r\n";
    text += " AE Rate/1000\r\n 11\r\n";
    for (int i = 0; i <= 10; ++i)
        text += QByteArray::number(i * 0.5, 'f', 2).rightJustified(10, ' ') + "\r\n";
    text += " " + QByteArray::number(points / 12) + "\r\n";
    for (int i = 0; i < points / 12; ++i)
        text += " " + QByteArray::number(2010 + i) + "     \r\n          \r\n";
    text += " " + QByteArray::number(points) + "\r\n";
    for (int i = 0; i < points; ++i) {
        const QByteArray x = QByteArray::number(2010 + i / 12.0, 'f', 6).rightJustified(15, ' ');
        const QByteArray y
            = QByteArray::number((i * 37 % 101) / 10.0, 'f', 6).rightJustified(15, ' ');
        text += x + y + "  " + QByteArray::number(i % 5 == 0 ? 5 : 1).rightJustified(2, ' ')
            + "\r\n";
        text += x + "       0.500000   0\r\n";
    }
    text += " 2\r\n";
    text += "    2010.000000       0.500000\r\n    2020.000000       0.500000\r\n";
    text += "    2010.000000       1.500000\r\n    2020.000000       1.500000\r\n";
    return text;
}

bool CopyFile(const QString& from, const QString& to)
{
    std::FILE* in = std::fopen(QFile::encodeName(from).constData(), "rb");
    if (!in)
        return false;
    std::FILE* out = std::fopen(QFile::encodeName(to).constData(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<char> block(1 << 20);
    bool written = true;
    for (std::size_t n; written && (n = std::fread(block.data(), 1, block.size(), in)) > 0;)
        written = std::fwrite(block.data(), 1, n, out) == n;
    written = written && !std::ferror(in);
    std::fclose(in);
    return std::fclose(out) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool engineFile = !given.isEmpty() && QFileInfo(given).isFile();
    const int records = engineFile ? 0 : BenchTiming::CountArgument(argc, argv, 20000);
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    ProgramState::Current().userDataFolder = folder;
    const QDir dir(folder);
    const QString engine = engineFile ? given : dir.filePath(QStringLiteral("engine.plt"));
    const QString graph = dir.filePath(QStringLiteral("intra.plt"));
    if (!engineFile) {
        QFile out(engine);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(engine));
            return 1;
        }
        for (int i = 0; i < records; ++i)
            out.write(Record(i, 120));
        if (!out.flush() || out.error() != QFileDevice::NoError) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(engine));
            return 1;
        }
    }
    const qint64 size = QFileInfo(engine).size();
    if (engineFile)
        std::printf("%s, %.0f MB\n", qPrintable(engine), size / 1e6);
    else
        std::printf("%d records, %.0f MB\n", records, size / 1e6);

    // Each rewrite starts from a fresh copy of the engine's file, not timed.
    enum class Index { None, FromRewrite, WalkAfter };
    bool failed = false; // a copy or a rewrite that did not do its work times nothing
    const auto rewrite = [&](BenchTiming::Time& best, Index index = Index::None) {
        if (!CopyFile(engine, graph)) {
            std::printf("the copy of %s failed\n", qPrintable(engine));
            failed = true;
        }
        const double cpu = BenchTiming::CpuMs();
        bool done = false;
        const double wall = BenchTiming::Ms([&] {
            std::optional<GraphIndex> made;
            done = Fixups::FixupPlotFile("intra.plt", nullptr, "1.0.0AS00",
                Fixups::DefaultChunkSize, index == Index::FromRewrite ? &made : nullptr);
            if (made)
                done = GraphIndexFile::Write(
                    graph, *made, GraphIndexFile::IdentityOf(graph).value());
            else if (done && index != Index::None)
                done = GraphIndexFile::Refresh(graph);
        });
        if (!done) {
            std::printf("the rewrite failed\n");
            failed = true;
        }
        if (wall < best.wall)
            best = {wall, BenchTiming::CpuMs() - cpu};
    };
    BenchTiming::Time copy, allCores, oneCore, indexed, walked;
    for (int round = 0; round < 5; ++round) {
        bool copiedWhole = false;
        const BenchTiming::Time copied
            = BenchTiming::Best(1, [&] { copiedWhole = CopyFile(engine, graph); });
        if (!copiedWhole) {
            std::printf("the copy of %s failed\n", qPrintable(engine));
            failed = true;
        }
        QFile::remove(graph);
        if (copied.wall < copy.wall)
            copy = copied;
        rewrite(allCores);
        rewrite(indexed, Index::FromRewrite);
        rewrite(walked, Index::WalkAfter);
        // One thread rewrites the chunks one after the other.
        qputenv("VIGITRAX_ENGINE_THREADS", "1");
        rewrite(oneCore);
        qunsetenv("VIGITRAX_ENGINE_THREADS");
    }
    BenchTiming::PrintLine(QStringLiteral("rewrite, one core"), oneCore,
        QStringLiteral("copy of the file"), copy, QString());
    BenchTiming::PrintLine(QStringLiteral("rewrite, all cores"), allCores,
        QStringLiteral("copy of the file"), copy, QStringLiteral("about a copy"));
    BenchTiming::PrintLine(QStringLiteral("rewrite making the index"), indexed,
        QStringLiteral("copy of the file"), copy, QString());
    BenchTiming::PrintLine(QStringLiteral("rewrite, then a walk"), walked,
        QStringLiteral("copy of the file"), copy, QString());
    if (!engineFile)
        QFile::remove(engine);
    QFile::remove(graph);
    return failed ? 1 : 0;
}
