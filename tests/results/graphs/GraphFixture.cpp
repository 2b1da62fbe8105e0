// GraphFixture: graph-file lines for tests.
#include "GraphFixture.h"

#include <QFile>

namespace GraphFixture {

// x and y are each right-aligned in 15 characters with 6 decimals, and the series in 4:
// point(2019.2, 0.3, 1) gives a 34-character line.
QString point(double x, double y, int series)
{
    return QStringLiteral("%1%2%3").arg(x, 15, 'f', 6).arg(y, 15, 'f', 6).arg(series, 4);
}

QString limit(double x, double y, const QString& label)
{
    return QStringLiteral("%1%2").arg(x, 15, 'f', 6).arg(y, 15, 'f', 6) + label;
}

// The negative width left-aligns the label, padded to 16 characters, ahead of three numbers 4
// characters wide.
QString series(const QString& label, int number, int symbol, int flag)
{
    return QStringLiteral("%1%2%3%4").arg(label, -16).arg(number, 4).arg(symbol, 4).arg(flag, 4);
}

QString seriesCount(int count, int highest)
{
    return QStringLiteral("%1%2").arg(count, 12).arg(highest, 12);
}

// Order: status, two titles, the series count line, series lines, axis caption, then counted
// blocks; subTicks and secondPoints follow their lists with no count of their own, and the limit
// count is half the lines.
QStringList Record::lines() const
{
    QStringList out {status, title1, title2, seriesCount(int(seriesLines.size()), highest)};
    out += seriesLines;
    out << QStringLiteral(" AE Rate/1000");
    QStringList labels = valueLabels;
    // Default labels run from 50 down to 0 in steps of 5, which makes eleven labels.
    if (labels.isEmpty())
        for (int i = 0; i <= 10; ++i)
            labels << QStringLiteral("%1.  ").arg(50 - 5 * i, 8);
    out << QString::number(labels.size()) << labels;
    out << QString::number(ticks.size()) << ticks << subTicks;
    out << QString::number(mainPoints.size()) << mainPoints << secondPoints;
    out << QString::number(limitLines.size() / 2) << limitLines;
    return out;
}

Record twoPointRecord()
{
    Record r;
    r.mainPoints = {point(2019.2, 0.3, 1), point(2019.6, 0.4, 1)};
    r.secondPoints = {point(2019.2, 0, 1), point(2019.6, 0, 1)};
    return r;
}

QStringList letteredGraphs(const QStringList& graphs, const QString& drugPrefix)
{
    QStringList lines;
    for (qsizetype i = 0; i < graphs.size(); ++i) {
        Record r = twoPointRecord();
        // Each graph string gives its letter at [0] and its status at [1], so it needs at least
        // two characters.
        r.title1 = QStringLiteral("AE ") + graphs[i][0];
        r.title2 = drugPrefix + QString::number(i + 1);
        r.status = QString(graphs[i][1]);
        lines += r.lines();
    }
    return lines;
}

GraphIndex indexOf(const QStringList& graphs)
{
    GraphIndex index;
    for (const QString& g : graphs) {
        // Each entry reads "major/minor/status" and needs all three parts.
        const QStringList parts = g.split(QLatin1Char('/'));
        GraphIndexRow row;
        row.MajorCaption = parts[0];
        row.MinorCaption = parts[1];
        row.Status = parts[2].toInt();
        index.append(row);
    }
    return index;
}

bool write(const QString& path, const QStringList& lines, int sortOrder)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The header is "1.0.0AS" plus the sort order in two zero-padded digits, so 3 gives
    // "1.0.0AS03"; every line ends in CRLF.
    QByteArray bytes
        = QStringLiteral("1.0.0AS%1\r\n").arg(sortOrder, 2, 10, QLatin1Char('0')).toUtf8();
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    // Returns true only if every byte was written.
    return file.write(bytes) == bytes.size();
}

} // namespace GraphFixture
