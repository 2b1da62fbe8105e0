// MergeStart: where a merge begins in its file. A file that begins with the
// whole of what an earlier merge read may be merged from the line after that
// part only; the merge reads the part again, checks that it is still the part
// the user was asked about (its digest, ImportTextReader's), and stores from
// there on, counting the lines of the whole file in everything it tells.
// It carries too how the file is read where that is the file's own (the
// user's answers for it), which the merge keeps in its log for the
// continuation files it makes.
// The length the read before the merge found tells the merge whether the file
// grew since: one that did is still being written, and its last line, while
// it has no line end, is not read.
#pragma once

#include "import/FileAnswers.h"

#include <QByteArray>
#include <QtGlobal>

struct MergeStart {
    qint64 offset = 0;      // the first line merged starts here; 0: the whole file
    QByteArray digest;      // the digest of the file's lines before offset
    FileAnswers answers {}; // the file's own reading, kept in the merge log
    qint64 readLength = -1; // the file's length at the read before the merge; -1: not read
};
