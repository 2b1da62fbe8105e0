// bench_RecentList: start-up's reading of the recent-studies list from a
// hand-edited settings store of many paths, and one save of the list, at
// 1,000, 2,000 and 4,000 paths (and the limit raised to keep them all). Both
// grow linearly: twice the paths, about twice the time. The reference, in the
// same run, is QSettings alone on the same file: every key of the section read
// once, and every key set once and the file written.
//
// Usage: bench_RecentList [runs]   (default 5)
#include "BenchTiming.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchTiming::CountArgument(argc, argv, 5);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
        return 1;
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    std::printf("%-8s %16s %14s %16s %16s\n", "paths", "open+close (ms)", "save (ms)",
        "QSettings read", "QSettings write");
    for (const int paths : {1000, 2000, 4000}) {
        ProgramState::Current().helpFile = dir.filePath(QStringLiteral("recent%1.chm").arg(paths));
        QList<QPair<QString, QString>> keys {{"MaxCount", QString::number(2 * paths)}};
        for (int n = 1; n <= paths; ++n)
            keys.append({QString::number(n),
                QStringLiteral("/home/user/studies/trial %1/study.VXS").arg(n)});
        INISettings::SaveStoreSettings(clsMRU::Section, keys);
        const BenchTiming::Time load = BenchTiming::Best(runs, [] { clsMRU mru; });
        clsMRU mru;
        // A list read short would time less than it names.
        if (mru.Count() != paths) {
            std::fprintf(stderr, "%d of %d paths read back\n", int(mru.Count()), paths);
            return 1;
        }
        const BenchTiming::Time save = BenchTiming::Best(runs, [&] {
            mru.Click(mru.Count());
            mru.Save();
        });
        const QString file = dir.filePath(QStringLiteral("reference%1.ini").arg(paths));
        const BenchTiming::Time write = BenchTiming::Best(runs, [&] {
            QSettings settings(file, QSettings::IniFormat);
            settings.beginGroup(clsMRU::Section);
            for (const auto& [key, value] : keys)
                settings.setValue(key, value);
            settings.endGroup();
            settings.sync();
        });
        qsizetype total = 0;
        const BenchTiming::Time read = BenchTiming::Best(runs, [&] {
            QSettings settings(file, QSettings::IniFormat);
            settings.beginGroup(clsMRU::Section);
            total = 0;
            for (const QString& key : settings.childKeys())
                total += settings.value(key).toString().size();
        });
        if (total == 0) {
            std::fprintf(stderr, "the reference read nothing from %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%-8d %16.1f %14.1f %16.1f %16.1f\n", paths, load.wall, save.wall, read.wall,
            write.wall);
        std::fflush(stdout);
    }
    return 0;
}
