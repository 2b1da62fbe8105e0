// PlotDocumentStore: saving and opening plot documents and the test whether a
// plot differs from its file, apart from any window.
//
// A document is written whole or not at all: the new file is written beside
// the old one and renamed over it when complete, so a failed save leaves the
// previous file as it was. The change test writes the document in memory and
// compares it with the file; no temporary file is made. Files are read whole,
// never mapped, so that one changed underneath is at worst refused.
#pragma once

#include "timeseries/model/PlotDocument.h"
#include "timeseries/model/PlotDocumentFile.h"

#include <QString>

#include <functional>

namespace PlotDocumentStore {

// Writes the document's file to path. False when it could not be written, with
// the reason in error; the file at path is then unchanged.
[[nodiscard]] bool SaveDocument(const PlotDocument& document, const QString& path, QString& error);

// A document as it was opened: digests of its file's bytes and of the
// document read from them, written again.
struct OpenedState {
    QString path;              // the file opened; empty: nothing opened
    QByteArray fileDigest;     // of the file's bytes
    QByteArray documentDigest; // of the document's write right after reading
};

// Reads the file at path into document, and describes it in opened when given.
// False when the file cannot be opened or read (ErrorFileAccess) or is no plot
// document; document and opened are then unchanged.
[[nodiscard]] bool OpenDocument(const QString& path, PlotDocument& document,
    PlotDocumentFile::ReadError& error, OpenedState* opened = nullptr);

// True when the plot differs from its file: without a file name, when it has a
// line; with one, when a fresh write, read back, differs from the file read
// back (texts trimmed as the reader trims them), or the file cannot be read (a
// file that has gone counts as changed). The file's own FileName column is not
// compared, so a moved or copied file is unchanged. A document that still
// writes what it wrote when opened, from a file still as it was opened, is
// unchanged too, though its file lacks columns a save would write (a file of
// an older writer).
[[nodiscard]] bool DocumentChanged(
    const PlotDocument& document, const OpenedState* opened = nullptr);

// The file name offered by Save As: the title, or without one the study's
// name, with \ / : * ? < > | and " removed.
[[nodiscard]] QString SuggestedFileName(const PlotDocument& document);

// The window caption of a saved or opened document: "Scatter Plot: " or
// "Time Series: " followed by the file part of FileName, trimmed.
[[nodiscard]] QString DocumentCaption(const PlotDocument& document);

// The save dialog's kind and extension: "Scatter Plot"/"SP" or
// "Time Series Plot"/"TS".
[[nodiscard]] QString DocumentKind(const PlotDocument& document);
[[nodiscard]] QString DocumentExtension(const PlotDocument& document);

// Seam for tests: when set, asked before a written file replaces the old one;
// a non-empty answer makes the save fail with that text.
using CommitHook = std::function<QString(const QString& path)>;
void SetCommitHook(CommitHook hook); // empty removes it
// Seam for tests: when set, called with the path of a document's file once it
// is open and before its bytes are read (to change the file underneath).
using ReadHook = std::function<void(const QString& path)>;
void SetReadHook(ReadHook hook); // empty removes it

} // namespace PlotDocumentStore
