// GraphReader: the record grammar, the series keyword table, the limit block
// and the non-detect levels.
#include "results/graphs/GraphReader.h"

#include "app/StringUtils.h"
#include "results/MainPlot.h"
#include "results/graphs/GraphAxisPreparation.h"
#include "results/graphs/GraphCaptions.h"
#include "results/graphs/GraphFile.h"
#include "results/graphs/GraphFileCursor.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

using GraphText::integer;
using GraphText::mid;
using GraphText::number;
using GraphText::trim;

// The record's bytes are taken as UTF-8 for every label and title.
[[nodiscard]] QString text(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Equal length is required, so a label matches only a whole keyword, without regard to case: "nd"
// matches ND, but "NDX" does not.
[[nodiscard]] bool sameText(std::string_view a, const char* b)
{
    const QLatin1String other(b);
    return qsizetype(a.size()) == other.size()
        && QLatin1String(a.data(), qsizetype(a.size())).compare(other, Qt::CaseInsensitive) == 0;
}

// This is a case-insensitive prefix test, and a line shorter than the prefix never matches.
[[nodiscard]] bool startsWith(std::string_view line, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return line.size() >= n && sameText(line.substr(0, n), prefix);
}

// A failure inside the record: the message is filled in by ReadGraph.
struct Failure {
    // The helpers below throw this, and only read catches it, handing it back as a value; expected
    // says what the cursor should have found.
    QString expected;
};

// Reader state of one call.
class RecordReader {
public:
    // kind is taken from record.PlotFile, so PlotFile must be set before the reader is built, as
    // ReadGraph does.
    RecordReader(GraphRecord& record, const GraphFile& file, qint64 position,
        const ReadGraphOptions& options)
        : r(record),
          cursor(file.data(), file.size(), position),
          options(options),
          kind(GraphKindOf(record.PlotFile))
    {
    }

    std::optional<Failure> read(int& legendRows);
    const GraphFileCursor& position() const { return cursor; }

private:
    // Every section of the record pulls its lines through this, so running out of lines anywhere
    // ends the read with a Failure naming the missing line.
    std::string_view line(const char* expected)
    {
        const auto next = cursor.next();
        if (!next)
            throw Failure {QString::fromLatin1(expected)};
        return *next;
    }
    // least defaults to 0, which refuses negative counts; the value-label and limit-line counts
    // pass 1 instead.
    qint32 count(std::string_view field, const char* expected, qint32 least = 0)
    {
        const std::optional<qint32> n = integer(field);
        if (!n || *n < least)
            throw Failure {QString::fromLatin1(expected)};
        return *n;
    }
    double real(std::string_view field, const char* expected)
    {
        const std::optional<double> v = number(field);
        if (!v)
            throw Failure {QString::fromLatin1(expected)};
        return *v;
    }
    float single(std::string_view field, const char* expected)
    {
        return float(real(field, expected));
    }

    void seriesLine(std::string_view line);
    GraphPoint pointLine(std::string_view line);
    void limitLines(GraphLimitLine& out);
    int limitBlock();
    void nonDetectLevels();
    int legendRowCount() const;
    bool isAny(std::initializer_list<GraphKind> kinds) const
    {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }

    GraphRecord& r;
    GraphFileCursor cursor;
    const ReadGraphOptions& options;
    GraphKind kind;
    // This is the series number given on the ND series line. It is 0 when the record has none, and
    // series 0 is then the one whose median is taken.
    int ndSeries = 0;
    plotbase::ResultQualifiers qualifiers;
    QString distribution;
    // The count limitBlock returns, handed on to the axis preparation.
    int limitCount = 0;
};

void RecordReader::seriesLine(std::string_view line)
{
    // The label is the trimmed field of columns 1 to 16. The series number, symbol and exclusion
    // flag follow it in four-column fields.
    const std::string_view label = trim(mid(line, 1, 16));
    int series = 0, symbol = -1;
    bool excluded = false;
    // Without a readable series number the line keeps series 0 and symbol -1 and is not excluded;
    // a missing symbol on its own gives -1.
    if (const auto n = integer(mid(line, 17, 4))) {
        series = *n;
        symbol = integer(mid(line, 21, 4)).value_or(-1);
        const auto flag = integer(mid(line, 25, 4));
        excluded = flag && *flag != 0;
    }
    // An empty label does not count as a series, so SeriesCount drops by one. Keywords below do
    // the same, which leaves SeriesCount as the number of labelled series stored.
    if (label.empty()) {
        --r.SeriesCount;
        return;
    }
    // Each stored label fills slot series of the label list and of table rows 1 and 2. Row 1 takes
    // the symbol, and row 2 takes -1 for an excluded series and 0 otherwise. A number outside 0 to
    // MaxSeries fails the record.
    auto store = [&](const QString& display) {
        if (series < 0 || series > r.MaxSeries())
            throw Failure {
                QStringLiteral("a series number within the series count line's highest number")};
        r.SeriesLabels[series] = display;
        r.SymbolTable[1][series] = symbol;
        r.SymbolTable[2][series] = excluded ? -1 : 0;
    };
    // A keyword line is a flag, not a series: it lowers SeriesCount and ORs its bits into
    // ResultBits. For example, a count of 5 holding POISSON and CUBE ROOT leaves SeriesCount at 3
    // and ResultBits at 0x1008.
    auto keyword = [&](qint32 bits = 0) {
        --r.SeriesCount;
        r.ResultBits |= bits;
    };
    // LEVEL and the two gradient keywords are read as keywords only in this kind; elsewhere they
    // end up stored as ordinary labels.
    const bool lplot15 = kind == GraphKind::LPlot15;

    // The chain is tested in order and the first match wins. Bits 0x40, 0x80 and 0x100 are each
    // set by several keywords, so the bit alone does not say which one. The startsWith keywords
    // are longer than the 16-character label field, so they are tested against the whole line
    // rather than the label.
    if (sameText(label, "DETECT"))
        store(QStringLiteral("Detect"));
    else if (lplot15 && sameText(label, "LEVEL")) {
        store(QStringLiteral("Level"));
        // Level also fills slot 7 as Tie with symbol 2 when the tables reach that far. A later TIE
        // line or series-7 line overwrites it.
        if (r.MaxSeries() >= 7) {
            r.SeriesLabels[7] = QStringLiteral("Tie");
            r.SymbolTable[1][7] = 2;
            r.SymbolTable[2][7] = 0;
        }
    } else if (sameText(label, "ND")) {
        store(QStringLiteral("ND"));
        // The series number is remembered so nonDetectLevels can take the median of this series.
        ndSeries = series;
    } else if (sameText(label, "J/TRACE"))
        store(QStringLiteral("J/Trace"));
    else if (sameText(label, "CUSUM"))
        store(QStringLiteral("CUSUM"));
    else if (sameText(label, "OUTLIER"))
        store(QStringLiteral("Outlier"));
    else if (sameText(label, "VERIFY"))
        store(QStringLiteral("Verify"));
    else if (sameText(label, "TIE"))
        store(QStringLiteral("Tie"));
    else if (sameText(label, "MANOUT"))
        store(QStringLiteral("Man. outlier"));
    else if (sameText(label, "SIG. TREND"))
        keyword(0x1);
    else if (sameText(label, "VERIFIED HIT")) {
        // VERIFIED HIT shares bit 0x2 with EXCEEDANCE, SIG. BETTER, SIG. WORSE and RECENT MANOUT.
        // The qualifier set alongside it is what tells them apart in the status text.
        keyword(0x2);
        qualifiers.verifiedHit = true;
    } else if (sameText(label, "NONPARAMETRIC"))
        keyword(0x4);
    else if (sameText(label, "POISSON")) {
        keyword(0x8);
        // The distribution name is passed on to the axis preparation; a later POISSON or GPL line
        // replaces it.
        distribution = QStringLiteral("Poisson");
    } else if (sameText(label, "GPL")) {
        keyword(0x800);
        distribution = QStringLiteral("Gamma Limit");
    } else if (sameText(label, "CUBE ROOT"))
        keyword(0x1000);
    else if (sameText(label, "SQUARE ROOT"))
        keyword(0x2000);
    else if (sameText(label, "SQUARE"))
        keyword(0x4000);
    else if (sameText(label, "CUBE"))
        keyword(0x8000);
    else if (sameText(label, "DEC TREND"))
        keyword(0x10);
    else if (sameText(label, "INC TREND"))
        keyword(0x20);
    else if (startsWith(line, "SIGNIFICANT INCREASE"))
        keyword(0x40);
    else if (startsWith(line, "INCREASING TREND DO"))
        keyword(0x80);
    else if (startsWith(line, "INCREASING TREND UP"))
        keyword(0x100);
    else if (lplot15 && sameText(label, "OUTWARD GRADIENT"))
        keyword(0x40);
    else if (lplot15 && sameText(label, "INWARD GRADIENT"))
        keyword(0x80);
    else if (sameText(label, "NEED MORE DATA"))
        keyword(0x100);
    else if (startsWith(line, "COMPLIANCE ACHIEVED"))
        keyword(0x40);
    else if (startsWith(line, "COMPLIANCE NOT ACHIEVED"))
        keyword(0x80);
    else if (sameText(label, "NORMAL"))
        keyword(0x200);
    else if (sameText(label, "LOGNORMAL"))
        keyword(0x400);
    else if (sameText(label, "EXCEEDANCE")) {
        keyword(0x2);
        qualifiers.exceedance = true;
    } else if (sameText(label, "SIG. BETTER")) {
        keyword(0x2);
        qualifiers.sigBetter = true;
    } else if (sameText(label, "SIG. WORSE")) {
        keyword(0x2);
        qualifiers.sigWorse = true;
    } else if (sameText(label, "RECENT MANOUT")) {
        keyword(0x2);
        qualifiers.recentExclusion = true;
    } else if (sameText(label, "SCATTER")) {
        keyword();
        r.Scatter = true;
    } else if (sameText(label, "AVERAGE")) {
        keyword();
        r.Average = true;
    } else if (sameText(label, "LOCATION")) {
        keyword();
        r.Location = true;
    } else if (sameText(label, "LCL")) {
        keyword();
        r.LimitTypeText = QStringLiteral("LCL");
    } else if (sameText(label, "UCL")) {
        keyword();
        r.LimitTypeText = QStringLiteral("UCL");
    } else if (sameText(label, "95% UCL")) {
        keyword();
        r.LimitTypeText = QStringLiteral("95% UCL");
    } else if (sameText(label, "90% LCL")) {
        keyword();
        r.ConfidenceText = QStringLiteral("90% LCL");
    } else if (startsWith(label, "CONF=")) {
        keyword();
        // The text after CONF= gets a percent sign: CONF=95 gives "95% ".
        r.ConfidenceText = text(trim(mid(label, 6))) + QStringLiteral("% ");
    } else if (sameText(label, "PERCENT=MEAN")) {
        keyword();
        r.PercentileText = QStringLiteral("for the mean");
    } else if (sameText(label, "PERCENT=50")) {
        keyword();
        r.PercentileText = QStringLiteral("for 50th %tile");
    } else if (sameText(label, "PERCENT=90")) {
        keyword();
        r.PercentileText = QStringLiteral("for 90th %tile");
    } else if (sameText(label, "PERCENT=95")) {
        keyword();
        r.PercentileText = QStringLiteral("for 95th %tile");
    } else if (sameText(label, "PERCENT=99")) {
        keyword();
        r.PercentileText = QStringLiteral("for 99th %tile");
    } else
        store(text(label));
}

GraphPoint RecordReader::pointLine(std::string_view line)
{
    GraphPoint p;
    p.X = real(mid(line, 1, 15), "a point line with x in columns 1 to 15");
    p.Y = real(mid(line, 16, 15), "a point line with y in columns 16 to 30");
    // The series field runs to the end of the line and may be fractional.
    p.Series = real(mid(line, 31), "a point line with its series number from column 31");
    // The value range looks every point's series up in the symbol table.
    const double s = StringUtils::RoundHalfEven(p.Series);
    // The value is rounded half to even, so 2.5 is checked as series 2 and 3.5 as series 4; the
    // stored Series stays unrounded. The check is skipped when the value axis is not prepared.
    if (options.prepareValueAxis && (s < 0 || s > r.MaxSeries()))
        throw Failure {QStringLiteral(
            "a point whose series number is within the series count line's highest number")};
    return p;
}

// A limit line spans two file lines, one for each end. The labels from column 31 are joined by a
// space and trimmed, so the label is empty only when both are. For example, "~~medND~~" followed
// by "~~manND~~" gives "~~medND~~ ~~manND~~". nonDetectLevels reads the text from index 10 of that
// label as the second level's marker.
void RecordReader::limitLines(GraphLimitLine& out)
{
    const std::string_view first = line("a limit line");
    out.X1 = single(mid(first, 1, 15), "a limit line with x in columns 1 to 15");
    out.Y1 = single(mid(first, 16, 15), "a limit line with y in columns 16 to 30");
    const QString label1 = text(trim(mid(first, 31)));
    const std::string_view second = line("the second end of a limit line");
    out.X2 = single(mid(second, 1, 15), "a limit line with x in columns 1 to 15");
    out.Y2 = single(mid(second, 16, 15), "a limit line with y in columns 16 to 30");
    const QString label2 = text(trim(mid(second, 31)));
    out.Label = (label1 + QLatin1Char(' ') + label2).trimmed();
}

int RecordReader::limitBlock()
{
    // Every limit slot is cleared first, so a slot this block does not fill keeps no value from an
    // earlier read into the same record.
    for (int k = 1; k <= 4; ++k)
        ClearLimitLine(r.LimitLines[k]);
    ClearLimitLine(r.UserLimitLine);
    ClearLimitLine(r.NDLine);

    // A block without pairs would take the next record's lines as its
    // background line: refused.
    int blockCount = count(line("a limit-line count"), "a limit-line count of 1 or more", 1);
    int k = 1;
    // The count includes the background line, which comes last. Each labelled pair lowers the
    // returned count, so it ends as the number of unlabelled lines plus the background line.
    const int before = blockCount - 1;
    for (int i = 0; i < before; ++i) {
        GraphLimitLine pair;
        limitLines(pair);
        // Unlabelled pairs fill LimitLines 1 to 4 in order, and k ends one past the last slot
        // filled. For example, a count of 4 with an unlabelled pair, a ~~medND~~ pair and another
        // unlabelled pair fills slots 1 and 2 and the ND line. That leaves k at 3 and a return
        // value of 3.
        if (pair.Label.isEmpty()) {
            if (k > 4)
                throw Failure {QStringLiteral(
                    "at most four unlabelled limit lines before the background line")};
            r.LimitLines[k++] = pair;
            continue;
        }
        const QString marker = pair.Label.left(9);
        --blockCount;
        // Only the first nine characters decide. Any other label becomes the user limit, and a
        // later labelled pair replaces an earlier one in the same slot.
        if (marker == QLatin1String("~~medND~~") || marker == QLatin1String("~~manND~~"))
            r.NDLine = pair;
        else
            r.UserLimitLine = pair;
    }
    // In water-level mode a fourth unlabelled line stays in LimitLines[4] but is dropped from the
    // count, and k is treated as if three lines had been read.
    if (MainPlot::WaterLevelMode != 0 && k == 5) {
        --blockCount;
        k = 4;
    }
    limitLines(r.BackgroundLine);
    // ShowThirdLimit here is still the option value ReadGraph copied in. For LPlot7 it is switched
    // on by exactly three unlabelled lines, or by four in water-level mode.
    if (kind == GraphKind::CPlot6)
        r.HasNDLimit = k == 4 || (!r.ShowThirdLimit && k == 3);
    if (kind == GraphKind::LPlot7 && k == 4)
        r.ShowThirdLimit = true;
    return blockCount;
}

void RecordReader::nonDetectLevels()
{
    // The ND label holds the first level's marker in its first nine characters and the second
    // level's text from index 10.
    const QString marker = r.NDLine.Label.left(9);
    QString rest = r.NDLine.Label.mid(10);
    const float from = r.BackgroundLine.X1, to = r.BackgroundLine.X2;
    const bool upDown = isAny({GraphKind::Plot14, GraphKind::Plot15, GraphKind::LPlot15});
    // For the up/down kinds an empty second part repeats the first marker, so both levels are of
    // the same kind.
    if (upDown && rest.trimmed().isEmpty())
        rest = marker;
    if (marker == QLatin1String("~~manND~~")) {
        // For these kinds a manual level is taken only when the ND series has a median of 0 or
        // more inside the background line's x range (every x when its ends are equal). Otherwise
        // NDValue stays at -1.
        if (isAny({GraphKind::CPlot6, GraphKind::Plot6, GraphKind::CPlot4, GraphKind::CPlot3})) {
            if (r.PointCount > 0 && SeriesMedian(ndSeries, r.MainPoints, from, to) >= 0)
                r.NDValue = r.NDLine.Y1;
        } else {
            // Other kinds take the manual level at once, and take a second level only when the
            // label has a second part.
            r.NDValue = r.NDLine.Y1;
            if (!rest.isEmpty())
                r.NDValue2 = r.NDLine.Y2;
        }
    } else if (marker == QLatin1String("~~medND~~")) {
        r.NDValue = r.NDLine.Y1;
        if (upDown)
            r.NDValue2 = r.NDLine.Y2;
    } else if (r.PointCount > 0) {
        // Without an ND marker the level is the median of the ND series over the background line's
        // x range. With no such points it stays at -1.
        r.NDValue = SeriesMedian(ndSeries, r.MainPoints, from, to);
    }
    if (r.NDValue > -1) {
        // The marker alone decides the wording, so a median marker always reads Median ND, and a
        // manual one does too in water-level mode.
        r.NDLabel = marker == QLatin1String("~~manND~~") && MainPlot::WaterLevelMode == 0
            ? QStringLiteral("Manual ND")
            : QStringLiteral("Median ND");
        if (kind == GraphKind::Plot14 || kind == GraphKind::Plot15)
            r.NDLabel.prepend(QStringLiteral("Up "));
        else if (kind == GraphKind::LPlot15)
            r.NDLabel.prepend(QStringLiteral("In "));
    }
    if (r.NDValue2 > -1) {
        // Only an exact ~~manND~~ as the second part makes the second level read as manual outside
        // water-level mode.
        r.NDLabel2 = MainPlot::WaterLevelMode != 0 ? QStringLiteral("Out Median ND")
            : rest == QLatin1String("~~manND~~")   ? QStringLiteral("Dn Manual ND")
                                                   : QStringLiteral("Dn Median ND");
    }
    if (isAny({GraphKind::CPlot7, GraphKind::Plot7, GraphKind::Plot14, GraphKind::Plot15,
            GraphKind::LPlot15})) {
        // These kinds plot half the level: a median of 0.8 becomes 0.4 and is labelled Median ND/2
        // (Up Median ND/2 for Plot14 and Plot15, In Median ND/2 for LPlot15).
        if (r.NDValue > -1) {
            r.NDValue /= 2;
            r.NDLabel += QStringLiteral("/2");
        }
        if (r.NDValue2 > -1) {
            r.NDValue2 /= 2;
            r.NDLabel2 += QStringLiteral("/2");
        }
    }
    r.NDSymbol = 4;
    r.NDSymbol2 = 3;
    // LPlot7 uses the second level for the mean taken from LimitLines[4]. It is set regardless of
    // the ND line, replaces anything set above, and has its own symbol.
    if (kind == GraphKind::LPlot7) {
        r.NDLabel2 = QStringLiteral("Mean");
        r.NDValue2 = r.LimitLines[4].Y2;
        r.NDSymbol2 = 5;
    }
}

int RecordReader::legendRowCount() const
{
    // The rows added to the series depend on the kind. Plot3 kinds need one row when the
    // background line has no x extent and two otherwise. A percentile text or water-level mode
    // adds a sixth row for LPlot7, Plot7 and CPlot7.
    int extra = 4;
    if (isAny({GraphKind::Plot3, GraphKind::CPlot3}))
        extra = r.BackgroundLine.X1 == r.BackgroundLine.X2 ? 1 : 2;
    else if (r.HasNDLimit)
        extra = 4;
    else if (isAny({GraphKind::Plot4, GraphKind::CPlot4, GraphKind::Plot5, GraphKind::Inter,
                 GraphKind::Intra, GraphKind::CPlot6}))
        extra = 3;
    else if (isAny({GraphKind::LPlot7, GraphKind::Plot7, GraphKind::CPlot7}))
        extra = !r.PercentileText.isEmpty() ? 6 : MainPlot::WaterLevelMode != 0 ? 6 : 5;
    else if (isAny({GraphKind::Plot14, GraphKind::Plot15, GraphKind::LPlot15}))
        extra = 3;
    // The result is the series count plus the extra rows plus one, raised to at least 11, then
    // plus 2. For example, 6 series with 3 extra rows give max(10, 11) + 2 = 13, and 12 series
    // with 4 give 17 + 2 = 19.
    return std::max(r.SeriesCount + extra + 1, 11) + 2;
}

std::optional<Failure> RecordReader::read(int& legendRows)
{
    try {
        // The sections are read in the fixed file order below, and the record's first line must
        // give a status number.
        r.Status = [&] {
            const auto s = GraphText::status(line("a status number"));
            if (!s)
                throw Failure {QStringLiteral("a status number at the start of a record")};
            return *s;
        }();
        const std::string_view title1 = line("the first title line");
        const std::string_view title2 = line("the second title line");
        r.Title = text(trim(title1));
        // The drug named after the keyword that starts the line.
        QString item = text(trim(title2));
        // The first keyword that starts the second title, in any case, is cut off by its length. A
        // title without one becomes the item name as it stands.
        for (const auto& [keyword, cut] : {std::pair {"FOR WELL", 8}, std::pair {"FOR DRUG", 8},
                 std::pair {"FOR SAMPLE POINTS", 17}}) {
            if (item.startsWith(QLatin1String(keyword), Qt::CaseInsensitive)) {
                item = item.mid(cut).trimmed();
                break;
            }
        }
        r.ItemName = item;
        // Both captions are built from the untrimmed title lines.
        r.Caption1 = plotbase::FormatGraphTitle(1, plotbase::CaptionStyle::Caption, text(title1),
            text(title2), r.PlotFile, options.sortOrder);
        r.Caption2 = plotbase::FormatGraphTitle(2, plotbase::CaptionStyle::Caption, text(title1),
            text(title2), r.PlotFile, options.sortOrder);

        const std::string_view countLine = line("the series count line");
        const int n = count(mid(countLine, 1, 12), "a series count in columns 1 to 12");
        // The highest series number from column 15 is optional. Without a number there it is 0,
        // and the tables get a single slot.
        const auto highest = number(mid(countLine, 15));
        const int m
            = highest ? count(mid(countLine, 15), "a highest series number of 0 or more") : 0;
        r.SeriesCount = n;
        // The label and symbol tables are indexed by series number 0 to m. Row 1 starts at -1
        // except for slot 0, and rows 0 and 2 start at 0.
        r.SeriesLabels = QList<QString>(m + 1);
        r.SymbolTable[0] = QList<int>(m + 1, 0);
        r.SymbolTable[1] = QList<int>(m + 1, -1);
        r.SymbolTable[2] = QList<int>(m + 1, 0);
        r.SymbolTable[1][0] = 0;
        for (int i = 0; i < n; ++i)
            seriesLine(line("a series line"));
        // A header-only read stops here, before the status text and everything after it, so
        // legendRows keeps the 13 that ReadGraph set.
        if (options.headerOnly)
            return std::nullopt;

        // This must follow the series lines, because they gathered ResultBits and the qualifiers.
        r.StatusText = plotbase::ResultStatusText(
            r.ResultBits, r.PlotFile, qualifiers, IsControlChartKind(kind));

        r.ValueAxisTitle = text(trim(line("the value-axis title")));
        const int k = count(line("a value-label count"), "a value-label count of 1 or more", 1);
        r.ValueLabelCount = k;
        r.ValueLabels = QList<QString>(k);
        for (int i = 0; i < k; ++i)
            r.ValueLabels[i] = text(trim(line("a value label")));

        const int p = count(line("a tick count"), "a tick count of 0 or more");
        r.TickCount = p;
        r.TickLabels = QList<QString>(p);
        r.TickSubLabels = QList<QString>(p);
        // All main tick labels come first and then all sub-labels, each kept untrimmed.
        for (int i = 0; i < p; ++i)
            r.TickLabels[i] = text(line("a tick label"));
        for (int i = 0; i < p; ++i)
            r.TickSubLabels[i] = text(line("a tick label"));

        const int q = count(line("a point count"), "a point count of 0 or more");
        r.PointCount = q;
        r.FirstPositiveIndex = q;
        // Both layers hold q points: q main point lines are read, then q second ones.
        r.MainPoints = QList<GraphPoint>(q);
        r.SecondPoints = QList<GraphPoint>(q);
        for (int i = 0; i < q; ++i)
            r.MainPoints[i] = pointLine(line("a point line"));
        for (int i = 0; i < q; ++i)
            r.SecondPoints[i] = pointLine(line("a point line"));
        // FirstPositiveIndex is the first point whose second-layer y is above 0, or q when none
        // is. The up/down kinds always start at 0.
        if (isAny({GraphKind::Plot14, GraphKind::Plot15, GraphKind::LPlot15})) {
            r.FirstPositiveIndex = 0;
        } else {
            for (int i = 0; i < q; ++i)
                if (r.SecondPoints[i].Y > 0) {
                    r.FirstPositiveIndex = i;
                    break;
                }
        }
        GraphAxisPreparation::Inputs inputs;
        // The date range spans the x values of both layers.
        for (int i = 0; i < q; ++i)
            for (const GraphPoint& point : {r.MainPoints[i], r.SecondPoints[i]}) {
                inputs.dateStart = std::min(inputs.dateStart, point.X);
                inputs.dateEnd = std::max(inputs.dateEnd, point.X);
            }

        // The limit block must come before nonDetectLevels, which reads the ND, background and
        // fourth limit lines. Both must come before Prepare, which takes limitCount.
        limitCount = limitBlock();
        nonDetectLevels();

        inputs.limitCount = limitCount;
        inputs.distribution = distribution;
        // A fixed date in the options makes the result independent of the day the record is read.
        const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
        GraphAxisPreparation::Prepare(r, inputs, options, today);
        // This comes last because the row count needs HasNDLimit, PercentileText and the
        // background line, all set above.
        legendRows = legendRowCount();
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

} // namespace

std::optional<GraphFileError> ReadGraph(GraphRecord& record, int& legendRows, const GraphFile& file,
    qint64 position, const QString& plotFile, const ReadGraphOptions& options)
{
    // These fields are set only on some paths of the read, so they are reset first for a record
    // reused across calls. PlotFile must be in place before the reader takes the kind from it.
    record.PlotFile = plotFile;
    record.NDValue = -1;
    record.NDLabel.clear();
    record.NDValue2 = -1;
    record.NDLabel2.clear();
    record.HasNDLimit = record.Scatter = record.Average = record.Location = false;
    record.BandLabel = GraphKindOf(plotFile) == GraphKind::Inter ? QStringLiteral("Overall Rate")
                                                                 : QStringLiteral("Conf. Limit");
    record.ConfidenceText.clear();
    record.PercentileText.clear();
    record.LimitTypeText.clear();
    record.ShowThirdLimit = options.showThirdLimit;
    record.ResultBits = 0;
    legendRows = 13;

    if (position < 0 || position > file.size())
        return GraphFileError {file.path(), 0,
            QStringLiteral("the index is older than the file (a graph's record would lie "
                           "beyond the file's end)"),
            position > file.size()};
    RecordReader reader(record, file, position, options);
    const std::optional<Failure> failure = reader.read(legendRows);
    // A change to the file during the read is reported in place of any parse failure.
    if (std::optional<GraphFileError> changed = file.changed())
        return changed;
    if (failure) {
        // The file line is the record's first line plus the cursor's failure line within the
        // record, less one.
        const qint64 firstLine = GraphFileCursor::lineNumberAt(file.data(), position);
        return GraphFileError {file.path(), firstLine + reader.position().failureLine() - 1,
            failure->expected, reader.position().endMet()};
    }
    return std::nullopt;
}

std::optional<GraphFileError> ReadGraph(GraphRecord& record, int& legendRows, const QString& path,
    qint64 position, const ReadGraphOptions& options)
{
    // The file is opened for this one read, and an open error is returned unchanged.
    GraphFile file;
    if (std::optional<GraphFileError> error = file.open(path))
        return error;
    return ReadGraph(record, legendRows, file, position, QFileInfo(path).fileName(), options);
}

float SeriesMedian(int series, const QList<GraphPoint>& points, float xFrom, float xTo)
{
    QList<float> values;
    for (const GraphPoint& p : points) {
        // The series is matched by exact float equality, so a point with a fractional series value
        // matches no series.
        if (p.Series != float(series))
            continue;
        // The range is inclusive at both ends.
        if (xFrom != xTo && (p.X < xFrom || p.X > xTo))
            continue;
        values.append(p.Y);
    }
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // An even count takes the lower middle value, so 1, 3, 5, 7 gives 3. An odd count takes the
    // middle, so 2, 4, 9 gives 4.
    return n % 2 == 0 ? values[n / 2 - 1] : values[(n + 1) / 2 - 1];
}
