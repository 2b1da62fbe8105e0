// ResultWindowKind: which result window a window is: the kind of run whose results it shows,
// and whether it shows them as tables or as graphs. The main window opens, finds and
// refreshes result windows by their kind, the analysis run closes them by it and each
// window knows its own; the caption is only shown, and caption() alone makes it.
#pragma once

#include "app/RunKind.h"

#include <QString>

#include <cstddef>

struct ResultWindowKind {
    enum class Shows { Tables, Graphs };

    RunKind run = RunKind::Inter; // the run whose results the window shows
    Shows shows = Shows::Tables;  // its table database (.mdb) or its graph file (.plt)

    static ResultWindowKind Tables(RunKind run) { return {run, Shows::Tables}; }
    static ResultWindowKind Graphs(RunKind run) { return {run, Shows::Graphs}; }

    // The window's caption: "Inter-Drug Tables", "Intra-Drug Table", "Inter-Drug Graphs",
    // "Intra-Drug Graphs".
    QString caption() const;

    friend bool operator==(ResultWindowKind, ResultWindowKind) = default;
};

// For QHash keys.
inline std::size_t qHash(ResultWindowKind kind, std::size_t seed = 0) noexcept
{
    return seed ^ (std::size_t(kind.run) * 2 + std::size_t(kind.shows));
}
