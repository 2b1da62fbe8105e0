// bench_ResultWindows: each result window opened as the main window's menu opens it, on the
// results a run left in a folder (bench_EndToEnd's folder, say), timed to its first painted
// screen: both graph windows, the go-to dialog over the intra graphs, both table windows.
// Beside each graph window and the go-to dialog stands a same-run reference: a plain read of
// the graph file's first graph (its bytes up to the second graph's status line, found by
// walking the first record's counts), which is the least any window must read; beside each
// table window a plain SELECT of its first screen of rows.
//
// The first opening is shown apart: a graph window that finds no index file beside its graph
// file (none made by the run) walks the file and makes one.
//
// Usage: bench_ResultWindows folder [runs]   (the best of the runs after the first, default
// 3 runs, is shown)
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/graphs/forms/GraphWindowOpeners.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmGotoGraph.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "results/tables/forms/TableWindowOpeners.h"
#include "results/tables/forms/frmTableChild.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Notes the first paint of any widget it watches.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Events are handled until a watched widget has painted (at most 60 s).
void UntilPainted(PaintWatch& watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void WatchAll(QWidget* window, PaintWatch& watch)
{
    window->installEventFilter(&watch);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(&watch);
}

// The bytes of a graph file up to its second graph: the stamp line and the first record,
// whose extent its count lines give (4 + N, 1, K, 2P, 2Q, 2R lines).
double FirstGraphRead(const QString& path, qint64& bytes)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    bytes = 0;
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    auto line = [&]() {
        const QByteArray l = file.readLine();
        bytes += l.size();
        return l;
    };
    auto skip = [&](qint64 n) {
        for (qint64 i = 0; i < n; ++i)
            line();
    };
    skip(1 + 3); // stamp, status, two titles
    const qint64 n = line().left(12).trimmed().toLongLong();
    skip(n + 1);
    skip(line().trimmed().toLongLong());
    skip(2 * line().trimmed().toLongLong());
    skip(2 * line().trimmed().toLongLong());
    skip(2 * line().trimmed().toLongLong());
    return Ms(timer);
}

// A plain SELECT of the first 60 rows of the database's largest result table.
double FirstRowsRead(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
        db.setDatabaseName(path);
        if (!db.open())
            return -1;
        QSqlQuery names(db);
        names.exec(QStringLiteral("SELECT \"Table\" FROM \"Titles\" LIMIT 1"));
        QString table = names.next() ? names.value(0).toString() : QString();
        names.finish();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM \"%1\" LIMIT 60").arg(table));
        while (q.next())
            ++rows;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
    return rows > 0 ? Ms(timer) : -1;
}

void Print(const char* what, double ms, const char* reference, double referenceMs)
{
    std::printf("  %-28s %9.1f ms   %-30s %8.1f ms   %7.1f x\n", what, ms, reference, referenceMs,
        referenceMs > 0 ? ms / referenceMs : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ResultWindows folder [runs]\n");
        return 1;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    ProgramState::Current().userDataFolder = folder + QLatin1Char('/');

    frmMain main;
    GraphWindowOpeners::Register(main);
    TableWindowOpeners::Register(main);
    main.resize(1000, 750);
    main.show();
    QApplication::processEvents();

    std::printf("result windows on %s, best of %d\n", qPrintable(folder), runs);
    // A window that is not there, does not open or does not paint, or a reference that read
    // nothing, is told and fails the run.
    bool failed = false;
    const struct {
        ResultWindowKind kind;
        const char* file;
        bool graph;
    } windows[] = {
        {ResultWindowKind::Graphs(RunKind::Intra), "intra.plt", true},
        {ResultWindowKind::Graphs(RunKind::Inter), "inter.plt", true},
        {ResultWindowKind::Tables(RunKind::Intra), "intra.mdb", false},
        {ResultWindowKind::Tables(RunKind::Inter), "inter.mdb", false},
    };
    for (const auto& w : windows) {
        const QByteArray captionText = w.kind.caption().toLatin1();
        const char* caption = captionText.constData();
        const QString path = QDir(folder).filePath(QString::fromLatin1(w.file));
        if (!QFile::exists(path)) {
            std::printf("  %-28s (no %s)\n", caption, w.file);
            failed = true;
            continue;
        }
        double best = 1e300, first = 0, reference = 1e300, gotoBest = 1e300;
        qint64 bytes = 0;
        for (int run = 0; run < runs; ++run) {
            const double read = w.graph ? FirstGraphRead(path, bytes) : FirstRowsRead(path);
            if (read < 0) {
                std::printf("  %-28s its reference read nothing of %s\n", caption, w.file);
                failed = true;
                break;
            }
            reference = std::min(reference, read);
            QElapsedTimer timer;
            timer.start();
            main.ShowResultWindow(w.kind, false);
            QWidget* window = main.resultWindow(w.kind);
            if (!window) {
                std::printf("  %-28s did not open\n", caption);
                failed = true;
                break;
            }
            PaintWatch watch;
            WatchAll(window, watch);
            window->update();
            UntilPainted(watch);
            if (!watch.painted) {
                std::printf("  %-28s did not paint in 60 s\n", caption);
                failed = true;
            }
            if (run == 0)
                first = Ms(timer);
            else
                best = std::min(best, Ms(timer));

            if (auto* plot = qobject_cast<frmPlotChild*>(window);
                plot && w.graph && QString::fromLatin1(w.file) == QLatin1String("intra.plt")) {
                // The go-to dialog as the window's Go To opens it, closed once painted.
                QElapsedTimer gotoTimer;
                gotoTimer.start();
                frmGotoGraph dialog(plot->graphIndex(), 0, false, 1, plot);
                PaintWatch gotoWatch;
                WatchAll(&dialog, gotoWatch);
                dialog.show();
                UntilPainted(gotoWatch);
                if (!gotoWatch.painted) {
                    std::printf("  Go To did not paint in 60 s\n");
                    failed = true;
                }
                gotoBest = std::min(gotoBest, Ms(gotoTimer));
                dialog.hide();
            }
            // Closed, so the next run opens it afresh.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                sub->close();
            else
                window->close();
            QApplication::processEvents();
            QApplication::processEvents();
        }
        if (runs == 1)
            best = first;
        else
            std::printf("  %-28s %9.1f ms   (the first opening)\n", caption, first);
        if (w.graph) {
            GraphIndex index;
            int count = 0;
            QElapsedTimer read;
            read.start();
            const bool fits = GraphIndexFile::Read(path, index, count);
            std::printf("  %-28s %9.1f ms   (%s, %d graphs)\n", "  reading its index file",
                Ms(read), fits ? "fits" : "none that fits", count);
            Print(caption, best, "read of the first graph", reference);
            if (gotoBest < 1e300)
                Print("Go To (intra graphs)", gotoBest, "read of the first graph", reference);
        } else {
            Print(caption, best, "SELECT of 60 rows", reference);
        }
    }
    return failed ? 1 : 0;
}
