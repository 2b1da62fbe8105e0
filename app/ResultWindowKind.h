// ResultWindowKind: which result window a window is: the kind of run whose results it shows,
// and whether it shows them as tables or as graphs. The main window opens, finds and
// refreshes result windows by their kind, the analysis run closes them by it and each
// window knows its own; the caption is only shown, and caption() alone makes it.
//
// The kind is also the one table of what each result is: the file in the working folder that
// holds it and the View command of the Analysis menu that shows it. Everything that names a
// result file or its View item asks the kind.
#pragma once

#include "app/Command.h"
#include "app/RunKind.h"

#include <QString>

#include <cstddef>

struct ResultWindowKind {
    enum class Shows { Tables, Graphs };

    RunKind run = RunKind::Inter; // the run whose results the window shows
    Shows shows = Shows::Tables;  // its table database (.mdb) or its graph file (.plt)

    [[nodiscard]] static ResultWindowKind Tables(RunKind run) { return {run, Shows::Tables}; }
    [[nodiscard]] static ResultWindowKind Graphs(RunKind run) { return {run, Shows::Graphs}; }

    // The window's caption: "Inter-Drug Tables", "Intra-Drug Table", "Inter-Drug Graphs",
    // "Intra-Drug Graphs".
    [[nodiscard]] QString caption() const;
    // The result file the window shows, a bare name in the working folder: the run's table
    // database ("inter.mdb", "intra.mdb") or the graph file its engines write ("inter.plt",
    // "intra.plt").
    [[nodiscard]] QString fileName() const;
    // The View command that opens the window: ViewInterTables, ViewIntraTables,
    // ViewInterGraphs, ViewIntraGraphs.
    [[nodiscard]] Command viewCommand() const;

    friend bool operator==(ResultWindowKind, ResultWindowKind) = default;
};

// Every kind: the inter-drug tables and graphs, then the intra-drug ones.
inline constexpr ResultWindowKind ResultWindowKinds[] = {
    {RunKind::Inter, ResultWindowKind::Shows::Tables},
    {RunKind::Inter, ResultWindowKind::Shows::Graphs},
    {RunKind::Intra, ResultWindowKind::Shows::Tables},
    {RunKind::Intra, ResultWindowKind::Shows::Graphs},
};

// For QHash keys.
[[nodiscard]] inline std::size_t qHash(ResultWindowKind kind, std::size_t seed = 0) noexcept
{
    return seed ^ (std::size_t(kind.run) * 2 + std::size_t(kind.shows));
}
