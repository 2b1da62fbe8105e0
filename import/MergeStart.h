// MergeStart: where and how a merge begins in its file, as the questions
// before it were answered. A file that begins with the whole of what an
// earlier merge read may be merged from the line after that part only; the
// merge reads the part again, checks that it is still the part the user was
// asked about (its digest, ImportTextReader's), and stores from there on,
// counting the lines of the whole file in everything it tells. A file that
// holds most of earlier merges may be merged in their place: their records
// are removed once the whole file is merged. A file the study holds records
// of may be merged for the records the study does not hold yet only.
// It carries too how the file is read where that is the file's own (the
// user's answers for it), which the merge keeps in its log for the
// continuation files it makes. The length the read before the merge found
// tells the merge whether the file grew since: one that did is still being
// written, and its last line, while it has no line end, is not read.
#pragma once

#include "import/FileAnswers.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

struct MergeStart {
    qint64 offset = 0;          // the first line merged starts here; 0: the whole file
    QByteArray digest;          // the digest of the file's lines before offset
    QList<qint32> replace = {}; // the earlier merges (edit-log rows) the file replaces
    bool onlyNotHeld = false;   // store only the records the study does not hold yet
    FileAnswers answers {};     // the file's own reading, kept in the merge log
    qint64 readLength = -1;     // the file's length at the read before the merge; -1: not read
};
