// GraphFileError: the text of a graph-file failure.
#include "results/graphs/GraphFileError.h"

QString GraphFileError::message() const
{
    if (line <= 0)
        return QStringLiteral("%1: %2").arg(file, expected);
    return QStringLiteral("%1, line %2: expected %3").arg(file).arg(line).arg(expected);
}
