// MergeStart: where a merge begins in its file. A file that begins with the
// whole of what an earlier merge read may be merged from the line after that
// part only; the merge reads the part again, checks that it is still the part
// the user was asked about (its digest, ImportTextReader's), and stores from
// there on, counting the lines of the whole file in everything it tells.
// The length the read before the merge found tells the merge whether the file
// grew since: one that did is still being written, and its last line, while
// it has no line end, is not read.
#pragma once

#include <QByteArray>
#include <QtGlobal>

struct MergeStart {
    qint64 offset = 0;      // the first line merged starts here; 0: the whole file
    QByteArray digest;      // the digest of the file's lines before offset
    qint64 readLength = -1; // the file's length at the read before the merge; -1: not read
};
