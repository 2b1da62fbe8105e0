// Fixups: the rewrite of an engine graph file (intra.plt, inter.plt) after a
// run, before it is stamped and before any graph window reads it.
//
// Each graph record's series-count line becomes two right-aligned 12-column
// fields (the series count, including a status series the rewrite adds, and
// the highest symbol code of the record's points, at least 9), and each
// series line naming a known point status ("Detect", "ND", ..., compared
// without regard to case) gains its slot number, symbol code and flag in
// columns 17-28. Every other line keeps its text. Lines end with CR LF.
#pragma once

#include "results/graphs/GraphIndex.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Fixups {

// Rewrites the graph file fileName: a full path, or a bare name of the working
// folder (the program state's userDataFolder, read only for a bare name, so a
// full path may be rewritten on any thread). The new text is written to
// plot.tmp in the graph file's folder and renamed over the graph file in one
// step, so the graph file is either the engine's or the rewritten one, never
// lost. True when rewritten.
//
// A record that cannot be read (a count that is no number, the file ending
// inside a record, a point symbol code of 11 or more) shows "Error reading
// file <name>" with the byte position (from 1) of the next read, and plot.tmp
// keeps the records rewritten before it; a failed rename shows "File Error
// <name>" and removes plot.tmp. When plot.tmp cannot be written (a full disk)
// it is removed and the reason, naming plot.tmp, goes to *writeFailure (shown
// as "File Error plot.tmp" when writeFailure is null). In every failure the
// graph file stays as the engine wrote it.
//
// A firstLine that is not empty is written before the records, as its own
// line: the result-file stamp, so that a run need not copy the whole graph
// file once more to put it in front (every rewritten line ends in CR LF, as a
// stamped file's lines do).
//
// Records are rewritten apart from each other: the file is cut at record
// boundaries into chunks of about chunkSize bytes, rewritten on all cores and
// written in their order, so the result is the same bytes for any chunk size.
//
// With index given and a firstLine, the rewrite also makes the graph index of the
// rewritten file from the lines it reads anyway (the same index BuildGraphIndex makes of
// the file); *index holds it when the file is rewritten, and stays empty when the rewrite
// fails or meets a line the index would read otherwise than the rewrite does.
inline constexpr qsizetype DefaultChunkSize = qsizetype(1) << 18;
[[nodiscard]] bool FixupPlotFile(const QString& fileName, QString* writeFailure = nullptr,
    const QByteArray& firstLine = QByteArray(), qsizetype chunkSize = DefaultChunkSize,
    std::optional<GraphIndex>* index = nullptr);

// A graph file an engine wrote in the shown form (GraphSeriesForm), stampLine its first
// line, needs no rewrite: its records are read on all cores, as FixupPlotFile reads an
// engine's own form, only to make the graph index of the file (the same index
// BuildGraphIndex makes of it), which *index then holds. No value when the file does not
// begin with the stamp line (the engine wrote its own form, for FixupPlotFile), or cannot
// be opened; false when a record cannot be read, told as FixupPlotFile tells it ("Error
// reading file <name>"), the index then empty.
[[nodiscard]] std::optional<bool> IndexShownPlotFile(const QString& path,
    const QByteArray& stampLine, qsizetype chunkSize, std::optional<GraphIndex>& index);

} // namespace Fixups
