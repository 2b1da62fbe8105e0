// PlotDocumentFields: every field of a plot document, named once, with how the
// document file writes and reads it, whether the Plot Options dialog's change
// test compares it, and under which settings key and default it is kept as a
// default of new plots.
//
// Each record of the document has its list, in the order of its row's columns
// in the file: the document itself, the axis settings (PlotInfo), a value axis,
// the time axis, a line and a point. ForEachField hands every entry with its
// field to a visitor, for one record or for several of one kind at once:
//
//   ForEachField(visit, a, b) calls visit(entry, a.ShowAxis, b.ShowAxis),
//   visit(entry, a.Min, b.Min), ... for two PlotAxis a and b.
//
// The document writer and reader (PlotDocumentFile), the settings comparison
// and the settings save (PlotSettingsCompare) and the settings load
// (TimeSeriesBase) all walk these lists, so a field added here reaches each of
// them; where one of them treats a field otherwise, the entry says so. What is
// not a field of a record (row indexes, parentkey, the levels below a row, the
// tick labels, the copied date-selection and sample rows) is the file's layout
// and stays with PlotDocumentFile.
#pragma once

#include "timeseries/model/PlotDocument.h"

#include <concepts>
#include <type_traits>

namespace PlotDocumentFields {

// How the file holds a field.
enum FileForm : quint8 {
    AsType,          // as its type says: a truth value "true"/"false", a whole number in
                     // decimal, a double in its shortest form, a text, a date in ISO 8601
                     // ("" when invalid)
    MinusOneForTrue, // a truth value as the whole number -1 (true) or 0 (false)
    TickCount,       // a 16-bit whole number written as a double; read back rounded to the
                     // nearest, a value out of range refused as "a tick count"
};

// What the reader does with a field when the row lacks its column (a file of
// an older writer). Texts are read trimmed.
enum Reading : quint8 {
    Keeps,          // the field keeps the value it had
    Required,       // the file is damaged: it is refused
    Cleared,        // the field takes the value a new document has
    TrueWhenAbsent, // the field becomes true
    NotRead,        // never read: the reader sets it (the path read, the lines counted)
};

// Whether the change test of the Plot Options dialog compares the field:
// exactly, texts with regard to case.
enum Comparison : quint8 {
    NotCompared,
    Compared,
    ComparedOnVerticalAxes, // on the left and right axes, not on the scatter X axis
};

// How a default of new plots is kept in the settings.
enum SettingForm : quint8 {
    NotStored,
    LimitWord,   // "Zero", "Fixed", "Fit Data", "Manual" (an AxisLimitMode; others "Zero")
    TickWord,    // "Auto", "Manual" (a TickMode)
    Number,      // a number with "." in its shortest form
    WholeNumber, // a 16-bit whole number; a double is stored rounded half to even
};

// Which values the reader takes for a field; any other makes the file corrupt.
// The bounds keep the drawing and the rescaling of any document read to a
// bounded amount of work.
enum ValueRange : quint8 {
    AnyValue,   // whatever the field's type holds
    CountRange, // a tick count: a finite number from -32768 to 32767, as the time axis'
                // 16-bit count holds
    YearRange,  // a position on the time axis: a finite decimal year from -65536 to
                // 65536, beyond any the program makes (its years are 16-bit numbers)
};

struct Setting {
    const char* Key = nullptr;     // after the axis' prefix ("Left", "Right", "ScatterX")
    SettingForm Form = NotStored;  // how the value is kept
    const char* Default = nullptr; // the text read when the store has no value
};

struct Field {
    const char* Column;               // the column (attribute) name in the file
    int Width = 0;                    // texts are written cut to this many characters; 0: whole
    FileForm Form = AsType;           // how the file holds the value
    Reading Read = Keeps;             // what the reader does with it
    Comparison Compare = NotCompared; // whether the settings comparison looks at it
    Setting Stored = {};              // kept as a default of new plots
    ValueRange Values = AnyValue;     // the values the reader takes
};

// The value axes of the axis settings, in the file's order.
struct ValueAxis {
    PlotAxis PlotInfo::*Member; // the axis
    int Index;                  // its AxisIndex in the file
    const char* Prefix;         // its settings keys' prefix
    bool Vertical;              // a vertical (left or right) axis
};
inline constexpr ValueAxis ValueAxes[] = {
    {&PlotInfo::LeftAxis, 1, "Left", true},
    {&PlotInfo::RightAxis, 2, "Right", true},
    {&PlotInfo::ScatterXAxis, 3, "ScatterX", false},
};

template <typename Record, typename... Records>
concept AllOf = (std::same_as<std::remove_const_t<Records>, Record> && ...);

// The document's own row: its own columns, then the study identity.
template <typename Visit, typename... Document>
requires AllOf<PlotDocument, Document...>
void ForEachField(Visit&& visit, Document&... d)
{
    visit(Field {.Column = "FileName", .Width = 128, .Read = NotRead}, d.FileName...);
    visit(Field {.Column = "UserTitle", .Width = PlotDocument::UserTitleWidth, .Read = Cleared},
        d.UserTitle...);
    visit(Field {.Column = "UserText", .Width = PlotDocument::UserTextWidth, .Read = Cleared},
        d.UserText...);
    visit(Field {.Column = "ConGraph", .Form = MinusOneForTrue}, d.ConGraph...);
    visit(Field {.Column = "MajorItem"}, d.MajorItem...);
    visit(Field {.Column = "TimeSeriesCount0", .Read = NotRead}, d.TimeSeriesCount[0]...);
    visit(Field {.Column = "TimeSeriesCount1", .Read = NotRead}, d.TimeSeriesCount[1]...);
    visit(Field {.Column = "MajorItemDateTimeWindow", .Width = 12}, d.MajorItemDateTimeWindow...);
    // The widths are those of clsSite::CopySiteToRecordset.
    visit(Field {.Column = "SiteName", .Width = 32, .Read = Cleared}, d.Site.Name...);
    visit(Field {.Column = "SiteID", .Width = 40, .Read = Cleared}, d.Site.StudyID...);
    visit(Field {.Column = "DBModTime", .Read = Cleared}, d.Site.DBModTime...);
    visit(Field {.Column = "DBModDescription", .Width = 128, .Read = Cleared},
        d.Site.DBModDescription...);
    visit(Field {.Column = "DBAddTime", .Read = Cleared}, d.Site.DBAddTime...);
    visit(Field {.Column = "DBAddDescription", .Width = 128, .Read = Cleared},
        d.Site.DBAddDescription...);
}

// The axis settings' row. A file from before ManualOutliers plotted no
// outliers; one from before ScatterConGraph plotted against an adverse event.
template <typename Visit, typename... Info>
requires AllOf<PlotInfo, Info...>
void ForEachField(Visit&& visit, Info&... i)
{
    visit(Field {.Column = "ScatterGraph", .Compare = Compared}, i.ScatterGraph...);
    visit(Field {.Column = "ManualOutliers", .Read = Cleared}, i.ManualOutliers...);
    visit(Field {.Column = "ScatterConGraph", .Read = TrueWhenAbsent}, i.ScatterConGraph...);
    visit(Field {.Column = "ScatterAxisCon", .Compare = Compared}, i.ScatterAxisCon...);
    visit(Field {.Column = "ScatterAxisWell", .Compare = Compared}, i.ScatterAxisWell...);
}

// A value axis' row. The current scale and the labels are the drawing's, not
// the user's settings: neither compared nor stored. A column the row lacks
// leaves only its own field as it was; the others and the labels are read, so
// that saving the plot again keeps all the file held.
template <typename Visit, typename... Axis>
requires AllOf<PlotAxis, Axis...>
void ForEachField(Visit&& visit, Axis&... a)
{
    visit(Field {.Column = "ShowAxis", .Compare = ComparedOnVerticalAxes}, a.ShowAxis...);
    visit(Field {.Column = "Min", .Compare = Compared, .Stored = {"Min", LimitWord, "Zero"}},
        a.Min...);
    visit(Field {.Column = "ManualMinVal", .Compare = Compared, .Stored = {"MinVal", Number, "0"}},
        a.ManualMinVal...);
    visit(Field {.Column = "MinVal"}, a.MinVal...);
    visit(Field {.Column = "Max", .Compare = Compared, .Stored = {"Max", LimitWord, "Fit Data"}},
        a.Max...);
    visit(
        Field {.Column = "ManualMaxVal", .Compare = Compared, .Stored = {"MaxVal", Number, "100"}},
        a.ManualMaxVal...);
    visit(Field {.Column = "MaxVal"}, a.MaxVal...);
    visit(Field {.Column = "Ticks", .Compare = Compared, .Stored = {"Ticks", TickWord, "Auto"}},
        a.Ticks...);
    visit(Field {.Column = "ManualTicksVal",
              .Compare = Compared,
              .Stored = {"TicksVal", WholeNumber, "10"},
              .Values = CountRange},
        a.ManualTicksVal...);
    visit(Field {.Column = "TicksVal", .Values = CountRange}, a.TicksVal...);
    visit(Field {.Column = "Units", .Compare = Compared}, a.Units...);
    visit(Field {.Column = "AxisNumber", .Compare = Compared}, a.AxisNumber...);
    visit(Field {.Column = "ShowRegressionLine", .Compare = Compared}, a.ShowRegressionLine...);
    visit(Field {.Column = "RegressionSlope", .Compare = Compared}, a.RegressionSlope...);
    visit(Field {.Column = "RegressionYIntercept", .Compare = Compared}, a.RegressionYIntercept...);
    visit(Field {.Column = "CorrelationCoefficient", .Compare = Compared},
        a.CorrelationCoefficient...);
}

// The time axis' row; its settings keys have no prefix. The current range and
// tick count are the drawing's. A column the row lacks leaves only its own
// field as it was, as on a value axis.
template <typename Visit, typename... Axis>
requires AllOf<TimeAxis, Axis...>
void ForEachField(Visit&& visit, Axis&... t)
{
    visit(Field {.Column = "TimeEntry",
              .Compare = Compared,
              .Stored = {"TimeEntry", LimitWord, "Fit Data"}},
        t.TimeEntry...);
    visit(Field {.Column = "TimeMonthStart",
              .Compare = Compared,
              .Stored = {"TimeMonthStart", WholeNumber, "1"}},
        t.TimeMonthStart...);
    visit(Field {.Column = "TimeYearStart",
              .Compare = Compared,
              .Stored = {"TimeYearStart", WholeNumber, "1990"}},
        t.TimeYearStart...);
    visit(Field {.Column = "TimeMonthEnd",
              .Compare = Compared,
              .Stored = {"TimeMonthEnd", WholeNumber, "12"}},
        t.TimeMonthEnd...);
    visit(Field {.Column = "TimeYearEnd",
              .Compare = Compared,
              .Stored = {"TimeYearEnd", WholeNumber, "2002"}},
        t.TimeYearEnd...);
    visit(Field {.Column = "MinVal", .Values = YearRange}, t.MinVal...);
    visit(Field {.Column = "MaxVal", .Values = YearRange}, t.MaxVal...);
    visit(
        Field {
            .Column = "TimeTicks", .Compare = Compared, .Stored = {"TimeTicks", TickWord, "Auto"}},
        t.TimeTicks...);
    visit(Field {.Column = "ManualTimeTicksVal",
              .Compare = Compared,
              .Stored = {"TimeTicksVal", WholeNumber, "10"},
              .Values = CountRange},
        t.ManualTimeTicksVal...);
    visit(Field {.Column = "TimeTicksVal", .Form = TickCount}, t.TimeTicksVal...);
}

// A line's row. Its points and rows are levels below it.
template <typename Visit, typename... Line>
requires AllOf<PlotLine, Line...>
void ForEachField(Visit&& visit, Line&... l)
{
    visit(Field {.Column = "Colour", .Read = Required}, l.Colour...);
    visit(Field {.Column = "Symbol", .Read = Required}, l.Symbol...);
    visit(Field {.Column = "Line", .Read = Required}, l.Line...);
    visit(Field {.Column = "Position", .Read = Required}, l.Position...);
    visit(Field {.Column = "Constituent", .Read = Required}, l.Constituent...);
    visit(Field {.Column = "Well", .Read = Required}, l.Well...);
    visit(Field {.Column = "Units", .Read = Required}, l.Units...);
    visit(Field {.Column = "ContainsData", .Read = Required}, l.ContainsData...);
    visit(Field {.Column = "ShowRegressionLine", .Read = Required}, l.ShowRegressionLine...);
    visit(Field {.Column = "RegressionSlope", .Read = Required}, l.RegressionSlope...);
    visit(Field {.Column = "RegressionYIntercept", .Read = Required}, l.RegressionYIntercept...);
    visit(
        Field {.Column = "CorrelationCoefficient", .Read = Required}, l.CorrelationCoefficient...);
    visit(Field {.Column = "DateTimeWindow", .Width = 12, .Read = Required}, l.DateTimeWindow...);
}

// A point's row.
template <typename Visit, typename... Point>
requires AllOf<PlotPoint, Point...>
void ForEachField(Visit&& visit, Point&... p)
{
    visit(Field {.Column = "Status"}, p.Status...);
    visit(Field {.Column = "Concentration"}, p.Concentration...);
    visit(Field {.Column = "RawDate"}, p.RawDate...);
    visit(Field {.Column = "DecimalDate", .Values = YearRange}, p.DecimalDate...);
}

} // namespace PlotDocumentFields
