// GraphIndexFile: a graph file's index kept in a file beside it (the graph file's name
// with ".idx" added), so that a graph window opens on a file of millions of graphs without
// walking all of it.
//
// The index file names the graph file it was made from: its size, modification time,
// inode and device, and its first and last bytes; it ends with a CRC-32 of all its other
// bytes. An index file that does not name the graph file as it is now, that cannot be read
// whole, or whose bytes do not give its CRC (damaged) is ignored and made again. That
// identity is taken before the walk that makes the index, never when it is written: a graph
// file replaced during a walk (a run's new results) must not lend its identity to the walk
// of the file it replaced. It is written through SafeFile, so it is either whole or absent,
// and the temporary of a writer that was killed is recognised and removed by the next one.
// The run makes it from the lines its rewrite of the graph file reads; a graph window makes
// it when it finds none that fits.
//
// A graph file cut short fails its walk where it ends (inside its first line, or inside a
// record), or, cut exactly where one of its records ends, walks as a whole file of fewer
// graphs. An index beside it that was made from the longer file it was (the same first
// bytes, and more of them) knows how many graphs the file was written with: the walk then
// fails with "the file ends after graph k of the n graphs it was written with: it has been
// cut short", wherever the cut lies, and that index is kept, so the file is told so at every
// opening. Without an index file beside it (none, or no regular file), the count of graphs
// the run kept in the result database beside the graph file tells the same, when that
// database's stamp is the graph file's. A fault that is not where the file ends is told as
// the walk finds it, line and all.
//
// The index file is the program's own: a FIFO, a device or a folder in its place is neither
// read nor replaced; the graphs are read without it, and the window tells what stands there
// (IndexRefusal), so that the user learns why every opening walks the whole file.
#pragma once

#include "results/graphs/GraphFileError.h"
#include "results/graphs/GraphIndex.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace GraphIndexFile {

[[nodiscard]] QString IndexPath(const QString& graphPath);

// What names a graph file as it is at one moment.
struct Identity {
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    quint64 inode = 0;
    quint64 device = 0;
    QByteArray head; // the first bytes (the result-file stamp among them)
    QByteArray tail; // the last bytes

    bool operator==(const Identity&) const = default;
};

// The graph file's identity now; nothing when it cannot be read.
[[nodiscard]] std::optional<Identity> IdentityOf(const QString& graphPath);

// Writes the index of the graph file at graphPath beside it, naming the file as it was
// when the index was made (walked). False, with nothing written and an index file already
// there left as it was, when the graph file is no longer that one or the index cannot be
// written. The graph file is unchanged either way.
[[nodiscard]] bool Write(const QString& graphPath, const GraphIndex& index, const Identity& walked);

// The failure "the file ends after graph k of the n graphs it was written with: it has been
// cut short" when the index beside the graph file at graphPath tells that the file was cut
// short where one of its records ends (see above); nothing otherwise. now describes the bytes
// walked (those of the file, or of a copy of it), count the graphs the walk found in them.
[[nodiscard]] std::optional<GraphFileError> CutShort(
    const QString& graphPath, const Identity& now, int count);

// What to tell of a walk or a read of those bytes that failed: the same failure when the
// index beside the graph file tells that the file was cut short and the failure lies where
// the file ends (failure.fileEnded), naming the graphs left whole before the cut; without such
// an index, a failure where the file ends that knows the records whole before it
// (graphsWhole) is told as the file's being cut short after them; the failure itself
// otherwise.
[[nodiscard]] GraphFileError CutShort(
    const QString& graphPath, const Identity& now, const GraphFileError& failure);
// The same for the graph file as it is now.
[[nodiscard]] GraphFileError CutShort(const QString& graphPath, const GraphFileError& failure);

// What to tell when something that is no regular file (a FIFO, a device, a folder) stands
// where the graph file's index is kept; empty otherwise (no index file, or a regular one).
[[nodiscard]] QString IndexRefusal(const QString& graphPath);

// Reads the index beside the graph file when it belongs to the graph file as it is now;
// false (index and count unchanged) otherwise.
[[nodiscard]] bool Read(const QString& graphPath, GraphIndex& index, int& count);

// The index of the graph file, as BuildGraphIndex gives it: read from beside the file when
// that fits, else built and then written beside it. On failure index and count keep their
// contents and the error is BuildGraphIndex's, told as the file's being cut short when the
// index beside it knows so, or when the file ends inside a record ("the file ends after
// graph k: it has been cut short"). A file cut short is the one failure that hands back an
// index too: index and count then hold the graphs left whole before the cut
// (GraphFileError::graphsWhole of them), for the windows to show.
[[nodiscard]] std::optional<GraphFileError> LoadGraphIndex(
    const QString& graphPath, GraphIndex& index, int& count);

// Builds the index of the graph file and writes it beside the file, for the windows that
// open it later; false when the file cannot be indexed or the index not written.
[[nodiscard]] bool Refresh(const QString& graphPath);

// Builds the index of the graph file (walking it, the index file aside), letting go of
// the pages walked as it goes; walked receives the identity of the file walked, taken as
// the walk opens it (nothing when it could not be taken). goOn (if given) is asked after
// each record; when it answers false the walk ends early. Index and count are left alone
// on failure and after an early end. A file cut short fails as LoadGraphIndex tells it, and
// hands back the index of the graphs left whole as LoadGraphIndex does.
[[nodiscard]] std::optional<GraphFileError> Build(const QString& graphPath, GraphIndex& index,
    int& count, std::optional<Identity>& walked, const std::function<bool()>& goOn = {});

// The index of the graph file's first records only: up to and with the first record for
// whose status wanted answers true (all records when none does). What a window shows at
// once while the whole index is made behind it. Failures as LoadGraphIndex's.
[[nodiscard]] std::optional<GraphFileError> FirstGraphs(const QString& graphPath, GraphIndex& index,
    int& count, const std::function<bool(qint32 status)>& wanted);

} // namespace GraphIndexFile
