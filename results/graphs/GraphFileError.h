// GraphFileError: why a graph file could not be indexed or a graph read: the
// file, the line (counted from 1, the stamp being line 1; 0 when the file
// could not be opened) and what was expected there. Reading never throws; a
// failed read or index build hands one of these back and leaves the caller's
// index or count as they were.
#pragma once

#include <QString>

struct GraphFileError {
    QString file;    // the graph file's path
    qint64 line = 0; // 1-based line number; 0: the file itself
    // On a line: what was expected there ("a status number", "a point line with
    // its series number", ...); for the file itself (line 0): the whole reason
    // ("the file cannot be opened (Path not found)").
    QString expected;
    // The failure lies where the file ends (the line was missing, or it was the file's
    // last): a file cut short fails so, and the index beside it may tell how much is gone.
    bool fileEnded = false;
    // A file cut short: how many graphs before the cut are whole, whose index a walk of
    // the file hands back with the failure; -1 when the failure is no cut or says nothing
    // of the graphs before it.
    int graphsWhole = -1;

    // "<file>, line <n>: expected <what>" (or "<file>: <reason>").
    [[nodiscard]] QString message() const;
};
