// bench_GotoGraph: opens the go-to dialog of the graph windows on an index of
// 100,000 graphs and times the opening (made, listed, shown and painted; the
// aim is under 0.5 s) and each keystroke of a major and a minor search (under
// 50 ms each; the median and the slowest are printed). In the same run it
// times a reference: a QListView over a QStringListModel of the same 100,000
// entry texts, made, shown and painted.
//
// Usage: bench_GotoGraph [graphs]   (default 100000)
#include "BenchTiming.h"
#include "results/graphs/GotoGraphModel.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/forms/frmGotoGraph.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Groups of 25 graphs per adverse event, drugs named after their number.
GraphIndex makeIndex(int graphs)
{
    GraphIndex index;
    for (int g = 1; g <= graphs; ++g) {
        GraphIndexRow row;
        row.Status = g % 7 == 0 ? 1 : 0;
        row.MajorCaption
            = QStringLiteral("ADVERSE EVENT %1").arg((g - 1) / 25, 5, 10, QLatin1Char('0'));
        row.MinorCaption
            = QStringLiteral("DRUG %1").arg(g % 25 + (g / 25) % 400 * 25, 6, 10, QLatin1Char('0'));
        index.append(row);
    }
    return index;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int graphs = BenchTiming::CountArgument(argc, argv, 100000, 100);
    const GraphIndex index = makeIndex(graphs);

    QElapsedTimer timer;
    timer.start();
    auto* dialog = new frmGotoGraph(index, 0, false, graphs / 2);
    dialog->show();
    QApplication::processEvents();
    const double opening = timer.nsecsElapsed() / 1e6;

    // Each keystroke runs the search and moves the selection.
    std::vector<double> keys;
    const auto type = [&](QLineEdit* box, const QString& text) {
        for (QChar c : text) {
            timer.restart();
            QTest::keyClick(box, c.toLatin1());
            QApplication::processEvents();
            keys.push_back(timer.nsecsElapsed() / 1e6);
        }
    };
    type(dialog->txtMajorSearch, QStringLiteral("adverse event 039"));
    type(dialog->txtMinorSearch, QStringLiteral("drug 0099"));
    const int found = dialog->SelectedGraph();
    delete dialog;

    // Reference: the plain entry texts in a list view.
    timer.restart();
    QStringList texts;
    texts.reserve(graphs);
    for (int g = 1; g <= graphs; ++g)
        texts << QStringLiteral(" \t") + index.row(g).MajorCaption + QStringLiteral("\t")
                + index.row(g).MinorCaption;
    QStringListModel model(texts);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
    const double reference = timer.nsecsElapsed() / 1e6;

    std::printf(
        "go-to dialog on %d graphs: opening %.1f ms (aim: under 500 ms)\n", graphs, opening);
    std::printf("each keystroke's search: median %.2f ms, slowest %.2f ms over %zu keys (aim: "
                "under 50 ms); selected graph %d\n",
        BenchTiming::Median(keys), *std::max_element(keys.begin(), keys.end()), keys.size(), found);
    std::printf("reference, a list view over the %d entry texts: %.1f ms\n", graphs, reference);
    // The searches typed name a graph of every index of 1,000 graphs or more; one not found
    // was not searched for as a user searches.
    return found > 0 || graphs < 1000 ? 0 : 1;
}
