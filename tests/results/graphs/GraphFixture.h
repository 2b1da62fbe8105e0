// GraphFixture: small graph files for the graph tests, written as the engines
// and the rewrite leave them (CR LF line ends, the stamp line first), and
// graph indexes made without a file.
#pragma once

#include "results/graphs/GraphIndex.h"

#include <QString>
#include <QStringList>

namespace GraphFixture {

// "    2019.500000       0.400000   1": a point line (2F15.6,1X,I3 as rewritten).
QString point(double x, double y, int series);
// A limit-line line, with an optional label from column 31.
QString limit(double x, double y, const QString& label = QString());
// A series line: label in columns 1 to 16, then series, symbol and flag (4 columns each).
QString series(const QString& label, int number, int symbol, int flag);
// The rewritten series count line: count in columns 1 to 12, highest number in 13 to 24.
QString seriesCount(int count, int highest);

// A whole record as lines. Value labels default to 50. ... 0. (11 labels);
// ticks to one year "2019" under jan.
struct Record {
    QString status = QStringLiteral("0");
    QString title1 = QStringLiteral("HEADACHE");
    QString title2 = QStringLiteral("FOR DRUG ASPIRIN");
    QStringList seriesLines = {series(QStringLiteral("DETECT"), 1, 17, 0)};
    int highest = 9;
    QStringList valueLabels;
    QStringList ticks = {QStringLiteral(" jan"), QStringLiteral("")};
    QStringList subTicks = {QStringLiteral(" 2019"), QStringLiteral("")};
    QStringList mainPoints;   // point lines
    QStringList secondPoints; // as many as mainPoints
    QStringList limitLines
        = {limit(2019, 0.5), limit(2019.75, 0.5), limit(2019.2, 1), limit(2019.9, 1)};
    QStringList lines() const;
};

// A record of two points, (2019.2, 0.3) and (2019.6, 0.4), over a second
// series of zeros: the plain graph the window tests step through.
Record twoPointRecord();
// Two-point records, one an entry of graphs ("A1": the group letter and the
// status): adverse event "AE <letter>", drug "<drugPrefix><n>" counting from 1.
QStringList letteredGraphs(const QStringList& graphs, const QString& drugPrefix);

// The index of graphs given as "major/minor/status", numbered from 1, as if
// read from a graph file.
GraphIndex indexOf(const QStringList& graphs);

// Writes the stamp (sort order) and the lines, each ending in CR LF, to path.
bool write(const QString& path, const QStringList& lines, int sortOrder = 0);

} // namespace GraphFixture
