// MergeChain: a merge finished through its continuation files, taken as one
// merge of the whole file it began with.
//
// A merge that stops before its file's end (a full disk, a kill kept at the
// next opening, a Cancel that kept its records) names a continuation file of
// the lines it did not reach, and keeps in its log the digest of its whole
// file up to the end the continuation was copied to (ContinueWholeDigest,
// ContinueWholeEnd). Once that continuation file is merged to its end,
// itself or through continuations of its own, the study holds the whole file
// once: for every later question the merges of the chain are one merge of
// that file, so that the next cumulative extract, which begins with it, is
// offered exactly the lines that follow it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace MergeChain {

// The log lines that keep the whole file's digest, up to end, beside a
// continuation file; none when the digest is not known.
[[nodiscard]] QStringList WholeFileLines(const QByteArray& digest, qint64 end);

// A merge as its log row keeps it.
struct Logged {
    qint32 id = 0; // its edit-log row
    QVariant date; // the day it was made, as stored
    QString log;   // its merge log
    QVariant held; // the records it holds, by the log; Null when not kept
};

// A merge finished through its continuation files.
struct Whole {
    qint32 first = 0;      // the merge of the file itself, whose log names the file
    QList<qint32> members; // every merge of the chain, the first one first
    QVariant date;         // the day the last of them was made: the file was whole then
    QVariant held;         // the records they hold together; Null when one did not keep it
    qint64 end = 0;        // the offset after the whole file's lines
    QByteArray digest;     // the digest of those lines
};

// The chains among the merges, given oldest first: each merge that kept its
// whole file's digest beside a continuation file, followed by the merge of
// that file, and of its continuation in turn, until one that completed.
// A chain whose last continuation is not merged yet, or whose merge stopped
// without a continuation, is not whole and not given.
[[nodiscard]] QList<Whole> Finished(const QList<Logged>& logs);

} // namespace MergeChain
