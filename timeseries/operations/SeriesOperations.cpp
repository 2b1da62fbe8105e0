// SeriesOperations: document side of the series commands.
#include "timeseries/operations/SeriesOperations.h"

#include "timeseries/data/AxisRescaling.h"
#include "timeseries/data/OffScaleList.h"
#include "timeseries/data/SeriesSamples.h"

#include <algorithm>
#include <array>

namespace SeriesOperations {

namespace {

// Packs the channels with red in the low byte, green in the next and blue in the third, so rgb(0,
// 0, 128) is 128 << 16.
[[nodiscard]] constexpr qint32 rgb(int red, int green, int blue)
{
    return qint32(red | (green << 8) | (blue << 16));
}

// The first 13 colours of the classic 16-colour palette.
constexpr std::array<qint32, 13> Palette {rgb(0, 0, 128), rgb(0, 128, 0), rgb(0, 128, 128),
    rgb(128, 0, 0), rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192), rgb(128, 128, 128),
    rgb(0, 0, 255), rgb(0, 255, 0), rgb(0, 255, 255), rgb(255, 0, 0), rgb(255, 0, 255)};

// Marker indexes a series may take: 1 to 79 without the outlier marker 7.
constexpr int OutlierMarker = 7;
constexpr int LastMarker = 79;
constexpr int SeriesMarkers = LastMarker - 1;

// C++ % keeps the dividend's sign, so the second add and modulo fold negatives in: wrapped(-1, 13)
// is (-1 + 13) % 13 = 12.
[[nodiscard]] int wrapped(int value, int period) // 0..period-1, also for negative values
{
    return ((value % period) + period) % period;
}

// The companion is copied only in a scatter plot, the only case in which Redimension sizes
// ScatterLines.
void copyLine(PlotDocument& document, int side, int to, int from)
{
    document.TimeSeriesLines(side, to) = document.TimeSeriesLines(side, from);
    if (document.PlotInfo.ScatterGraph)
        document.ScatterLines(side, to) = document.ScatterLines(side, from);
}

// Called after a count drops; a side that still has lines keeps its units.
void sideEmptied(PlotDocument& document, int side)
{
    if (document.TimeSeriesCount[side] == 0)
        SideAxis(document.PlotInfo, side).Units.clear();
}

} // namespace

qint32 PaletteColour(int number)
{
    // Wraps number - 1 into 0..12: palette number 14 gives index 0, the same entry as number 1.
    return Palette[std::size_t(wrapped(number - 1, int(Palette.size())))];
}

qint32 SeriesColour(int seriesNumber)
{
    return PaletteColour(wrapped(seriesNumber - 1, 13) + 1);
}

int SeriesMarker(int seriesNumber)
{
    // For series 79, wrapped(78, 78) is 0, so k is 1 and the markers start again.
    const int k = wrapped(seriesNumber - 1, SeriesMarkers) + 1; // 1..78
    // k = 6 stays 6 and k = 7 becomes 8, so the seventh series skips the outlier marker and k = 78
    // reaches 79.
    return k < OutlierMarker ? k : k + 1;
}

qint16 SeriesSymbol(int sizeClass, int seriesNumber)
{
    // The size class takes the high byte; with the marker at most 79 the low byte never spills
    // into it.
    return qint16(sizeClass * 256 + SeriesMarker(seriesNumber));
}

int NextSeriesNumber(const PlotDocument& document)
{
    int highest = 0;
    for (int side : {0, 1})
        for (int n = 1; n <= document.TimeSeriesCount[std::size_t(side)]; ++n) {
            const qint16 symbol = document.TimeSeriesLines(side, n).Symbol;
            if (symbol < 0) // drawn without a marker
                continue;
            // Only k above the highest so far are tried, and SeriesMarker is one-to-one on 1..78,
            // so at most one k matches: symbol 2 * 256 + 8 = 520 has marker 8, found at k = 7, and
            // the next number is 8.
            for (int k = highest + 1; k <= SeriesMarkers; ++k)
                if (SeriesMarker(k) == symbol % 256)
                    highest = k;
        }
    return highest + 1;
}

PlotLine NewLine(const QString& constituent, const QString& well, int seriesNumber, int sizeClass,
    bool scatterGraph)
{
    PlotLine line;
    line.Constituent = constituent;
    line.Well = well;
    line.Colour = SeriesColour(seriesNumber);
    line.Symbol = SeriesSymbol(sizeClass, seriesNumber);
    line.Line = 0;
    line.CorrelationCoefficient = -2;
    line.ShowRegressionLine = scatterGraph;
    return line;
}

void Redimension(PlotDocument& document)
{
    // Both sides index the same tables, so their length follows the side with more lines.
    const int m = std::max(document.TimeSeriesCount[0], document.TimeSeriesCount[1]);
    document.TimeSeriesLines.resize(m);
    if (document.PlotInfo.ScatterGraph)
        document.ScatterLines.resize(m);
    document.PlotInfo.LeftAxis.AxisNumber = document.TimeSeriesCount[0];
    document.PlotInfo.RightAxis.AxisNumber = document.TimeSeriesCount[1];
}

int AppendLine(PlotDocument& document, int side, const PlotLine& line)
{
    // The count grows before Redimension so the table already has row n when it is written.
    const int n = ++document.TimeSeriesCount[side];
    Redimension(document);
    document.TimeSeriesLines(side, n) = line;
    if (document.PlotInfo.ScatterGraph) {
        PlotLine companion;
        companion.CorrelationCoefficient = -2;
        document.ScatterLines(side, n) = companion;
    }
    return n;
}

void RemoveLine(PlotDocument& document, int row, int side)
{
    const int count = document.TimeSeriesCount[side];
    if (row < 1 || row > count)
        return;
    // Each later line moves up one; the old last row is dropped by the count's decrease.
    for (int i = row; i < count; ++i)
        copyLine(document, side, i, i + 1);
    --document.TimeSeriesCount[side];
    Redimension(document);
    sideEmptied(document, side);
}

void InsertLines(PlotDocument& document, int side, int p, int n)
{
    const int c = document.TimeSeriesCount[side];
    document.TimeSeriesCount[side] = qint16(c + n);
    Redimension(document);
    for (int j = c + n; j >= p + n; --j)
        copyLine(document, side, j, j - n);
}

void RemoveRows(PlotDocument& document, int side, QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // Duplicates go so that a row is not removed twice, which would drop the line that moved into
    // its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the last, so the rows still to go keep their numbers.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (*it >= 0 && *it < document.TimeSeriesCount[side]) {
            for (int i = *it + 1; i < document.TimeSeriesCount[side]; ++i)
                copyLine(document, side, i, i + 1);
            --document.TimeSeriesCount[side];
        }
    Redimension(document);
    sideEmptied(document, side);
}

int MoveTarget(const PlotDocument& document, int fromRow, int fromSide, int toRow, int toSide)
{
    if (fromRow < 1 || toRow < 1 || fromSide < 0 || fromSide > 1 || toSide < 0 || toSide > 1)
        return -1;
    if (fromRow > document.TimeSeriesCount[fromSide])
        return -1;
    // With 3 lines on toSide a toRow of 10 becomes 4, just past the last.
    return std::min(toRow, document.TimeSeriesCount[toSide] + 1);
}

bool MoveLine(PlotDocument& document, int fromRow, int fromSide, int toRow, int toSide)
{
    toRow = MoveTarget(document, fromRow, fromSide, toRow, toSide);
    if (toRow < 0)
        return false;
    const bool scatter = document.PlotInfo.ScatterGraph;
    // Copied before the shift below, which may overwrite row fromRow.
    const PlotLine kept = document.TimeSeriesLines(fromSide, fromRow);
    const PlotLine keptCompanion = scatter ? document.ScatterLines(fromSide, fromRow) : PlotLine();

    // The target side grows first, so in a move within one side the line briefly exists twice.
    const int toCount = ++document.TimeSeriesCount[toSide];
    Redimension(document);
    for (int i = toCount; i >= toRow + 1; --i)
        copyLine(document, toSide, i, i - 1);
    document.TimeSeriesLines(toSide, toRow) = kept;
    if (scatter)
        document.ScatterLines(toSide, toRow) = keptCompanion;

    // On one side an insertion above the source pushes it down one: from 5 to 2 the old copy is at
    // 6; from 2 to 5 it stays at 2, and removing it brings the moved line up to 4.
    const int k = (fromSide == toSide && toRow < fromRow) ? fromRow + 1 : fromRow;
    const int fromCount = document.TimeSeriesCount[fromSide];
    for (int i = k; i < fromCount; ++i)
        copyLine(document, fromSide, i, i + 1);
    --document.TimeSeriesCount[fromSide];
    Redimension(document);
    sideEmptied(document, fromSide);
    return true;
}

QStringList RefreshAxes(PlotDocument& document, const QList<int>& sides)
{
    PlotInfo& info = document.PlotInfo;
    const auto& counts = document.TimeSeriesCount;
    TimeSeriesBase::SetAxisUnits(counts[0], info.LeftAxis, 0, document.TimeSeriesLines);
    TimeSeriesBase::SetAxisUnits(counts[1], info.RightAxis, 1, document.TimeSeriesLines);
    if (info.ScatterGraph) {
        TimeSeriesBase::SetAxisUnits(counts[0], info.ScatterXAxis, 0, document.ScatterLines);
        TimeSeriesBase::SetAxisUnits(counts[1], info.ScatterXAxis, 1, document.ScatterLines);
    }
    // Scales come after all units are set, and the off-scale list is read after the rescale.
    TimeSeriesBase::RescaleAxes(document.TimeSeriesLines, document.ScatterLines, info);
    const QStringList offScale = TimeSeriesBase::OffScaleEntries(document);
    // Regression runs only for the sides listed, left before right whatever their order in sides.
    for (int side : {0, 1})
        if (sides.contains(side))
            TimeSeriesBase::ComputeAxisRegression(SideAxis(info, side), side, counts[side],
                info.ScatterGraph, document.TimeSeriesLines, document.ScatterLines);
    return offScale;
}

} // namespace SeriesOperations
