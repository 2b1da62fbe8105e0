// GraphIndexFile: a graph file's index kept in a file beside it (the graph file's name
// with ".idx" added), so that a graph window opens on a file of millions of graphs without
// walking all of it.
//
// The index file names the graph file it was made from: its size, modification time,
// inode and device, and its first and last bytes. An index file that does not name the
// graph file as it is now, or that cannot be read whole, is ignored and made again. It is
// written under a temporary name and renamed into place, so it is either whole or absent.
// The run makes it from the lines its rewrite of the graph file reads; a graph window makes
// it when it finds none that fits.
#pragma once

#include "results/graphs/GraphFileError.h"
#include "results/graphs/GraphIndex.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace GraphIndexFile {

QString IndexPath(const QString& graphPath);

// Writes the index of the graph file at graphPath beside it; false when it cannot (the
// graph file is unchanged either way).
bool Write(const QString& graphPath, const GraphIndex& index);

// Reads the index beside the graph file when it belongs to the graph file as it is now;
// false (index and count unchanged) otherwise.
bool Read(const QString& graphPath, GraphIndex& index, int& count);

// The index of the graph file, as BuildGraphIndex gives it: read from beside the file when
// that fits, else built and then written beside it. On failure index and count keep their
// contents and the error is BuildGraphIndex's.
std::optional<GraphFileError> LoadGraphIndex(
    const QString& graphPath, GraphIndex& index, int& count);

// Builds the index of the graph file and writes it beside the file, for the windows that
// open it later; false when the file cannot be indexed or the index not written.
bool Refresh(const QString& graphPath);

// Builds the index of the graph file (walking it, the index file aside), letting go of
// the pages walked as it goes. Index and count are left alone on failure, and when stop
// (if given) turns true during the walk, which then ends early.
std::optional<GraphFileError> Build(
    const QString& graphPath, GraphIndex& index, int& count, const std::atomic<bool>* stop);

// The index of the graph file's first records only: up to and with the first record for
// whose status wanted answers true (all records when none does). What a window shows at
// once while the whole index is made behind it.
std::optional<GraphFileError> FirstGraphs(const QString& graphPath, GraphIndex& index, int& count,
    const std::function<bool(qint32 status)>& wanted);

} // namespace GraphIndexFile
