// GraphRecord: one result graph in memory, as the graph reader fills it from a
// graph file and the axis preparation finishes it for drawing; GraphLimitLine,
// one straight line of a graph (a limit, a user limit, a non-detect level, the
// background period).
//
// Units. In the file every x is a decimal year (or a location number) and
// every y a fraction of the top value (value label 0 read as a number). After
// the axis preparation every x of a point and of the converted lines is a
// fraction of the date axis (0 at its start, 1 at its end).
//
// Counts and series numbers are 32-bit here (a graph file may hold more than
// 32767 of anything); the fields keep the names the renderer uses.
#pragma once

#include <QList>
#include <QString>

struct GraphLimitLine {
    QString Label; // label of the line
    float X1 = 0;  // first end
    float Y1 = 0;
    float X2 = 0; // second end
    float Y2 = 0;
};

// Empty label and four zeros.
void ClearLimitLine(GraphLimitLine& line);

// One point of a point layer: x, y and the series number that ties it to its
// series label and marker symbol, as the graph file writes them (the file's six
// decimals are more than single precision keeps of a decimal year).
struct GraphPoint {
    double X = 0;
    double Y = 0;
    double Series = 0;
};

// The graph-file kinds. This program's engines write Intra and Inter; the
// others name graph files of the earlier product and only matter if a file of
// such a name is read.
enum class GraphKind {
    Intra,   // intra.plt
    Inter,   // inter.plt
    Plot1,   // plot1.plt   control-chart kinds
    Plot2,   // plot2.plt
    LPlot1,  // lplot1.plt
    LPlot2,  // lplot2.plt
    Plot3,   // plot3.plt   background-line kinds
    CPlot3,  // cplot3.plt
    Plot4,   // plot4.plt   limit kinds
    CPlot4,  // cplot4.plt
    Plot5,   // plot5.plt
    Plot6,   // plot6.plt
    CPlot6,  // cplot6.plt
    Plot7,   // plot7.plt   standards kinds
    CPlot7,  // cplot7.plt
    LPlot7,  // lplot7.plt
    Plot14,  // plot14.plt  up/down and in/out kinds
    Plot15,  // plot15.plt
    LPlot15, // lplot15.plt
    Other,   // any other name
};

// The kind of a graph file name (compared without regard to case).
[[nodiscard]] GraphKind GraphKindOf(const QString& plotFile);
// The control-chart kinds: their distribution texts end in " Prediction" or " Control".
[[nodiscard]] bool IsControlChartKind(GraphKind kind);

struct GraphRecord {
    QString PlotFile;            // graph file name: the kind key
    int Status = 0;              // status line; 1 marks a significant graph
    QString Title;               // first title line, trimmed (the adverse event)
    QString ItemName;            // the drug named by the second title line
    QString Caption1;            // caption of the major item (caption style)
    QString Caption2;            // caption of the minor item (caption style)
    int SeriesCount = 0;         // series lines that are series (not keywords, not empty)
    QList<QString> SeriesLabels; // 0..M: display label per series number
    QString ValueAxisTitle;      // "AE Rate/1000"
    int ValueLabelCount = 0;
    QList<QString> ValueLabels;     // top first; label 0 read as a number is the top value
    int TickCount = 0;              // date-axis (or location) ticks
    QList<QString> TickLabels;      // month names or location names
    QList<QString> TickSubLabels;   // two-digit years
    int PointCount = 0;             // points in each layer
    QList<GraphPoint> MainPoints;   // first point layer
    QList<GraphPoint> SecondPoints; // second point layer
    GraphLimitLine LimitLines[5];   // unlabelled limit lines from slot 1; slot 0 never filled
    GraphLimitLine BackgroundLine;  // the block's last pair: the background period
    GraphLimitLine UserLimitLine;   // last labelled line that is not a non-detect line
    GraphLimitLine NDLine;          // last line labelled with a non-detect marker
    QString NDLabel;                // label of the first non-detect level
    float NDValue = -1;             // first non-detect level; -1 none
    int NDSymbol = 0;               // marker code of the first level
    QString NDLabel2;
    float NDValue2 = -1;
    int NDSymbol2 = 0;
    bool Scatter = false;        // SCATTER series line
    bool Average = false;        // AVERAGE series line: points of one x averaged
    bool Location = false;       // LOCATION series line: x counts locations
    bool HasNDLimit = false;     // earlier product's kinds only
    bool ShowThirdLimit = false; // copied from the reader's argument
    QString BandLabel;           // "Overall Rate" (inter.plt) or "Conf. Limit"
    QString ConfidenceText;      // from CONF= or "90% LCL"
    QString PercentileText;      // from PERCENT=
    QString LimitTypeText;       // "LCL", "UCL", "95% UCL"
    qint32 ResultBits = 0;       // result and distribution bits of keyword lines
    QString StatusText;          // status text of the graph
    int FirstPositiveIndex = 0;  // lowest second-layer index with y > 0
    // Per series number 0..M: row 1 marker code (-1 none), row 2 the
    // averaging-exclusion flag (0 or -1); row 0 is not used.
    QList<int> SymbolTable[3];
    QString DataLegendName;    // "Rates", "Samples" or "Average"
    bool LogScale = false;     // logarithmic value axis
    bool FloatingAxis = false; // linear value axis not starting at 0
    double TopValue = 0;       // top of a logarithmic axis
    int LowDecade = 0;         // decades of a logarithmic axis
    int HighDecade = 0;
    double LogTop = 0;        // log10 of TopValue
    bool ZeroPresent = false; // a value of 0 occurs: log positions lifted 0.04
    double ValueMin = 0;      // smallest non-zero value, label units
    double ValueMax = 0;      // largest value, label units
    double DisplayMin = 0;    // displayed range of a linear axis
    double DisplayMax = 0;
    int DivisionCount = 0; // divisions of a nice linear axis; 0 plain axis

    // The highest series number (the upper bound of SeriesLabels).
    [[nodiscard]] int MaxSeries() const { return int(SeriesLabels.size()) - 1; }
    // Value label 0 read as a number (0 when there is none or it is no number).
    [[nodiscard]] double TopLabelValue() const;
};
