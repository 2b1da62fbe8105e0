// bench_RecentList: start-up's reading of the recent-studies list from a
// hand-edited settings store of many paths, and one save of the list, at
// 1,000, 2,000 and 4,000 paths (and the limit raised to keep them all). Both
// grow linearly: twice the paths, about twice the time.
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
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    std::printf("%-8s %16s %14s\n", "paths", "open+close (ms)", "save (ms)");
    for (const int paths : {1000, 2000, 4000}) {
        ProgramState::Current().helpFile = dir.filePath(QStringLiteral("recent%1.chm").arg(paths));
        QList<QPair<QString, QString>> keys {{"MaxCount", QString::number(2 * paths)}};
        for (int n = 1; n <= paths; ++n)
            keys.append({QString::number(n),
                QStringLiteral("/home/user/studies/trial %1/study.VXS").arg(n)});
        INISettings::SaveStoreSettings(clsMRU::Section, keys);
        const BenchTiming::Time load = BenchTiming::Best(runs, [] { clsMRU mru; });
        clsMRU mru;
        const BenchTiming::Time save = BenchTiming::Best(runs, [&] {
            mru.Click(mru.Count());
            mru.Save();
        });
        std::printf("%-8d %16.1f %14.1f\n", paths, load.wall, save.wall);
        std::fflush(stdout);
    }
    return 0;
}
