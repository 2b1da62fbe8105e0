// PlotDocumentFile: writing and reading plot document files.
#include "PlotDocumentFile.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlField>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>
#include <optional>

namespace PlotDocumentFile {
namespace {

// ---- columns of the copied levels ---------------------------------------------------------

enum class ColumnType { Parent, Integer, Single, Double, Boolean, Text };

struct Column {
    const char* Name; // column name as written
    ColumnType Type;  // how the value is written and read
    int Width;        // fixed text width; 0: any length
};

// Date selections of the major item and of each line. DateIndex is not kept in
// memory (the rows are in date order), so it is written only when a row has it.
// parentkey is the relation to the row above; it is written, never kept.
const Column DateSelectionColumns[] = {
    {"DateIndex", ColumnType::Integer, 0},
    {"parentkey", ColumnType::Parent, 0},
    {"Selected", ColumnType::Integer, 0},
    {"DateGroupCode", ColumnType::Integer, 0},
    {"Date", ColumnType::Text, 8},
};

// Sample rows of a line, as the study's time-series query delivers them.
const Column SampleColumns[] = {
    {"parentkey", ColumnType::Parent, 0},
    {"chkIncludeSample", ColumnType::Boolean, 0},
    {"Well", ColumnType::Text, 32},
    {"Date", ColumnType::Integer, 0},
    {"Constituent", ColumnType::Text, 64},
    {"Unit", ColumnType::Text, 16},
    {"Result", ColumnType::Single, 0},
    {"Limit", ColumnType::Single, 0},
    {"boolDetected", ColumnType::Boolean, 0},
    {"boolOutlier", ColumnType::Boolean, 0},
};

template <std::size_t N> QSqlRecord structureOf(const Column (&columns)[N])
{
    QSqlRecord record;
    for (const Column& column : columns) {
        QMetaType type(QMetaType::QString);
        switch (column.Type) {
        case ColumnType::Parent:
            continue;
        case ColumnType::Integer:
            type = QMetaType(QMetaType::Int);
            break;
        case ColumnType::Single:
        case ColumnType::Double:
            type = QMetaType(QMetaType::Double);
            break;
        case ColumnType::Boolean:
            type = QMetaType(QMetaType::Bool);
            break;
        case ColumnType::Text:
            break;
        }
        QSqlField field(QString::fromLatin1(column.Name), type);
        if (column.Width > 0)
            field.setLength(column.Width);
        record.append(field);
    }
    return record;
}

// ---- value texts ---------------------------------------------------------------------------

QString integerText(qint64 value)
{
    return QString::number(value);
}

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString truthText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString dateText(const QDateTime& value)
{
    return value.isValid() ? value.toString(Qt::ISODate) : QString();
}

// XML 1.0 cannot carry most control characters; they are dropped rather than
// making the file unreadable. Tabs and line breaks are kept (escaped).
QString xmlSafe(const QString& text)
{
    auto bad = [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF;
    };
    bool clean = true;
    for (qsizetype i = 0; i < text.size() && clean; ++i)
        clean = !bad(text[i]) && !text[i].isSurrogate();
    if (clean)
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result.append(c);
            result.append(text[++i]);
        } else if (!bad(c) && !c.isSurrogate()) {
            result.append(c);
        }
    }
    return result;
}

// ---- writer --------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(QByteArray* bytes) : m_xml(bytes)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(1);
    }

    void document(const PlotDocument& doc);

private:
    QXmlStreamWriter m_xml;

    void text(const char* name, const QString& value)
    {
        m_xml.writeAttribute(QLatin1String(name), xmlSafe(value));
    }
    void integer(const char* name, qint64 value)
    {
        m_xml.writeAttribute(QLatin1String(name), integerText(value));
    }
    void real(const char* name, double value)
    {
        m_xml.writeAttribute(QLatin1String(name), realText(value));
    }
    void truth(const char* name, bool value)
    {
        m_xml.writeAttribute(QLatin1String(name), truthText(value));
    }
    void date(const char* name, const QDateTime& value)
    {
        m_xml.writeAttribute(QLatin1String(name), dateText(value));
    }
    void startLevel(const char* name) { m_xml.writeStartElement(QLatin1String(name)); }
    void startRow() { m_xml.writeStartElement(QStringLiteral("row")); }
    void end() { m_xml.writeEndElement(); }

    template <std::size_t N>
    void copiedRows(const char* level, const Column (&columns)[N], const MemoryRecordset* rows,
        qint64 parentkey);
    void plotInfo(const PlotInfo& info);
    void axis(const PlotAxis& axis, int axisIndex);
    void timeAxis(const TimeAxis& axis);
    void labels(const char* level, const QStringList& labels, int parentkey);
    void lines(const char* level, const PlotLines& lines, const PlotDocument& doc);
};

void Writer::document(const PlotDocument& doc)
{
    m_xml.writeStartDocument();
    m_xml.writeStartElement(QStringLiteral("PlotDocument"));
    integer("version", FormatVersion);
    startRow();
    integer("PlotIndex", 1);
    text("FileName", doc.FileName.left(128));
    text("UserTitle", doc.UserTitle.left(128));
    text("UserText", doc.UserText.left(255));
    integer("ConGraph", doc.ConGraph ? -1 : 0);
    text("MajorItem", doc.MajorItem);
    integer("TimeSeriesCount0", doc.TimeSeriesCount[0]);
    integer("TimeSeriesCount1", doc.TimeSeriesCount[1]);
    text("MajorItemDateTimeWindow", doc.MajorItemDateTimeWindow.left(12));
    // The study identity follows the root's own columns.
    text("SiteName", doc.Site.Name.left(32));
    text("SiteID", doc.Site.StudyID.left(40));
    date("DBModTime", doc.Site.DBModTime);
    text("DBModDescription", doc.Site.DBModDescription.left(128));
    date("DBAddTime", doc.Site.DBAddTime);
    text("DBAddDescription", doc.Site.DBAddDescription.left(128));

    copiedRows(
        "MajorItemDateSelections", DateSelectionColumns, doc.MajorItemDateSelections.get(), 1);
    startLevel("PlotInfo");
    plotInfo(doc.PlotInfo);
    end();
    lines("TimeSeriesLines", doc.TimeSeriesLines, doc);
    if (doc.PlotInfo.ScatterGraph)
        lines("ScatterLines", doc.ScatterLines, doc);
    else {
        startLevel("ScatterLines");
        end();
    }
    end(); // root row
    end(); // PlotDocument
    m_xml.writeEndDocument();
}

template <std::size_t N>
void Writer::copiedRows(
    const char* level, const Column (&columns)[N], const MemoryRecordset* rows, qint64 parentkey)
{
    startLevel(level);
    if (rows) {
        // Source fields by name, looked up once per level.
        int source[N];
        for (std::size_t c = 0; c < N; ++c) {
            source[c] = -1;
            const QString name = QLatin1String(columns[c].Name);
            for (int f = 0; f < rows->structure.count(); ++f)
                if (rows->structure.fieldName(f).compare(name, Qt::CaseInsensitive) == 0) {
                    source[c] = f;
                    break;
                }
        }
        for (const QSqlRecord& row : rows->rows) {
            startRow();
            for (std::size_t c = 0; c < N; ++c) {
                if (columns[c].Type == ColumnType::Parent) {
                    integer("parentkey", parentkey);
                    continue;
                }
                if (source[c] < 0 || source[c] >= row.count())
                    continue;
                const QVariant value = row.value(source[c]);
                if (value.isNull() || !value.isValid())
                    continue;
                const Column& column = columns[c];
                switch (column.Type) {
                case ColumnType::Parent:
                    break;
                case ColumnType::Integer:
                    integer(column.Name, value.toLongLong());
                    break;
                case ColumnType::Single:
                case ColumnType::Double:
                    real(column.Name, value.toDouble());
                    break;
                case ColumnType::Boolean:
                    truth(column.Name, value.toBool());
                    break;
                case ColumnType::Text: {
                    const QString textValue = value.toString();
                    text(column.Name, column.Width > 0 ? textValue.left(column.Width) : textValue);
                    break;
                }
                }
            }
            end();
        }
    }
    end();
}

void Writer::plotInfo(const PlotInfo& info)
{
    startRow();
    integer("InfoIndex", 1);
    integer("parentkey", 1);
    truth("ScatterGraph", info.ScatterGraph);
    truth("ManualOutliers", info.ManualOutliers);
    truth("ScatterConGraph", info.ScatterConGraph);
    text("ScatterAxisCon", info.ScatterAxisCon);
    text("ScatterAxisWell", info.ScatterAxisWell);
    startLevel("Axes");
    axis(info.LeftAxis, 1);
    axis(info.RightAxis, 2);
    axis(info.ScatterXAxis, 3);
    end();
    startLevel("TimeAxis");
    timeAxis(info.TimeAxis);
    end();
    end();
}

void Writer::axis(const PlotAxis& a, int axisIndex)
{
    startRow();
    integer("AxisIndex", axisIndex);
    integer("parentkey", 1);
    truth("ShowAxis", a.ShowAxis);
    integer("Min", a.Min);
    real("ManualMinVal", a.ManualMinVal);
    real("MinVal", a.MinVal);
    integer("Max", a.Max);
    real("ManualMaxVal", a.ManualMaxVal);
    real("MaxVal", a.MaxVal);
    integer("Ticks", a.Ticks);
    real("ManualTicksVal", a.ManualTicksVal);
    real("TicksVal", a.TicksVal);
    text("Units", a.Units);
    integer("AxisNumber", a.AxisNumber);
    truth("ShowRegressionLine", a.ShowRegressionLine);
    real("RegressionSlope", a.RegressionSlope);
    real("RegressionYIntercept", a.RegressionYIntercept);
    real("CorrelationCoefficient", a.CorrelationCoefficient);
    labels("YLabel", a.YLabel, axisIndex);
    end();
}

void Writer::timeAxis(const TimeAxis& t)
{
    startRow();
    integer("AxisIndex", 1);
    integer("parentkey", 1);
    integer("TimeEntry", t.TimeEntry);
    integer("TimeMonthStart", t.TimeMonthStart);
    integer("TimeYearStart", t.TimeYearStart);
    integer("TimeMonthEnd", t.TimeMonthEnd);
    integer("TimeYearEnd", t.TimeYearEnd);
    real("MinVal", t.MinVal);
    real("MaxVal", t.MaxVal);
    integer("TimeTicks", t.TimeTicks);
    real("ManualTimeTicksVal", t.ManualTimeTicksVal);
    real("TimeTicksVal", t.TimeTicksVal);
    labels("XLabel1", t.XLabel1, 1);
    labels("XLabel2", t.XLabel2, 1);
    end();
}

void Writer::labels(const char* level, const QStringList& labels, int parentkey)
{
    startLevel(level);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        startRow();
        integer("LabelIndex", i);
        integer("parentkey", parentkey);
        text("TickLabel", labels[i]);
        end();
    }
    end();
}

void Writer::lines(const char* level, const PlotLines& lines, const PlotDocument& doc)
{
    startLevel(level);
    const int right = qMin<int>(doc.TimeSeriesCount[1], lines.upperBound());
    const int left = qMin<int>(doc.TimeSeriesCount[0], lines.upperBound());
    for (int index = -right; index <= left; ++index) {
        if (index == 0)
            continue;
        const PlotLine& line = lines(index < 0 ? 1 : 0, std::abs(index));
        startRow();
        integer("LineIndex", index);
        integer("parentkey", 1);
        integer("Colour", line.Colour);
        integer("Symbol", line.Symbol);
        integer("Line", line.Line);
        integer("Position", line.Position);
        text("Constituent", line.Constituent);
        text("Well", line.Well);
        text("Units", line.Units);
        truth("ContainsData", line.ContainsData);
        truth("ShowRegressionLine", line.ShowRegressionLine);
        real("RegressionSlope", line.RegressionSlope);
        real("RegressionYIntercept", line.RegressionYIntercept);
        real("CorrelationCoefficient", line.CorrelationCoefficient);
        text("DateTimeWindow", line.DateTimeWindow.left(12));
        startLevel("Points");
        if (line.ContainsData)
            for (qsizetype p = 1; p < line.Points.size(); ++p) {
                const PlotPoint& point = line.Points[p];
                startRow();
                integer("PointIndex", p);
                integer("parentkey", index);
                integer("Status", point.Status);
                real("Concentration", point.Concentration);
                integer("RawDate", point.RawDate);
                real("DecimalDate", point.DecimalDate);
                end();
            }
        end();
        copiedRows("DateSelections", DateSelectionColumns, line.DateSelections.get(), index);
        copiedRows("DBSamples", SampleColumns, line.DBSamples.get(), index);
        end();
    }
    end();
}

// ---- reader --------------------------------------------------------------------------------

// One element of the file: its name, its attributes and its child elements.
struct Node {
    QString Name;
    QXmlStreamAttributes Attributes;
    qint64 Line = 0;
    QList<Node> Children;
};

// The deepest nesting a valid file has: document, root row, PlotInfo, its row,
// Axes, an axis row, YLabel, a label row.
constexpr int MaxDepth = 8;

struct Failure {
    ReadError Error;
};

[[noreturn]] void fail(int number, const QString& description)
{
    throw Failure {ReadError {number, description}};
}

bool sameName(QStringView a, QLatin1String b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Parses the whole file into nodes; a depth beyond MaxDepth is refused before
// anything below it is kept.
Node parse(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    Node document;
    QList<Node*> open;
    bool seenRoot = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (open.size() >= MaxDepth)
                fail(ErrorUnexpectedElement,
                    QStringLiteral("Element <%1> nested too deeply at line %2")
                        .arg(xml.name().toString())
                        .arg(xml.lineNumber()));
            Node* parent = open.isEmpty() ? nullptr : open.last();
            Node* node;
            if (!parent) {
                if (seenRoot)
                    fail(ErrorNotWellFormed, QStringLiteral("Second document element"));
                seenRoot = true;
                node = &document;
            } else {
                parent->Children.append(Node());
                node = &parent->Children.last();
            }
            node->Name = xml.name().toString();
            node->Attributes = xml.attributes();
            node->Line = xml.lineNumber();
            open.append(node);
        } else if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()
            && !open.isEmpty()) {
            fail(ErrorUnexpectedElement,
                QStringLiteral("Unexpected text at line %1").arg(xml.lineNumber()));
        }
    }
    if (xml.hasError())
        fail(ErrorNotWellFormed,
            QStringLiteral("%1 at line %2, column %3")
                .arg(xml.errorString())
                .arg(xml.lineNumber())
                .arg(xml.columnNumber()));
    if (!seenRoot)
        fail(ErrorNotWellFormed, QStringLiteral("The file holds no XML document"));
    return document;
}

// A row's column by name (without regard to case); nullopt when the row has no
// such column.
std::optional<QString> column(const Node& row, const char* name)
{
    const QLatin1String wanted(name);
    for (const QXmlStreamAttribute& attribute : row.Attributes)
        if (sameName(attribute.name(), wanted))
            return attribute.value().toString();
    return std::nullopt;
}

[[noreturn]] void badValue(
    const Node& row, const char* name, const QString& value, const char* kind)
{
    fail(ErrorBadValue,
        QStringLiteral("Column %1 holds \"%2\", not %3, at line %4")
            .arg(QLatin1String(name), value.left(40), QLatin1String(kind))
            .arg(row.Line));
}

qint64 parseInteger(
    const Node& row, const char* name, const QString& value, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < low || number > high)
        badValue(row, name, value, "a whole number in range");
    return number;
}

double parseReal(const Node& row, const char* name, const QString& value)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(value, &ok);
    if (ok)
        return number;
    if (value == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (value == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (value == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    badValue(row, name, value, "a number");
}

bool parseTruth(const Node& row, const char* name, const QString& value)
{
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || value == QLatin1String("-1") || value == QLatin1String("1"))
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
        || value == QLatin1String("0"))
        return false;
    badValue(row, name, value, "a truth value");
}

QDateTime parseDate(const Node& row, const char* name, const QString& value)
{
    if (value.isEmpty())
        return clsSite::EmptyDate();
    const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
    if (!when.isValid())
        badValue(row, name, value, "a date");
    return when;
}

// Readers of one column into a field: false when the row lacks the column (the
// field keeps its value); a value that does not parse throws.
template <typename T> bool readInteger(const Node& row, const char* name, T& field)
{
    const std::optional<QString> value = column(row, name);
    if (!value)
        return false;
    field = T(parseInteger(
        row, name, *value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    return true;
}

bool readReal(const Node& row, const char* name, double& field)
{
    const std::optional<QString> value = column(row, name);
    if (!value)
        return false;
    field = parseReal(row, name, *value);
    return true;
}

bool readTruth(const Node& row, const char* name, bool& field)
{
    const std::optional<QString> value = column(row, name);
    if (!value)
        return false;
    field = parseTruth(row, name, *value);
    return true;
}

bool readText(const Node& row, const char* name, QString& field)
{
    const std::optional<QString> value = column(row, name);
    if (!value)
        return false;
    field = value->trimmed();
    return true;
}

// The one child level of a row with the name; nullptr when there is none. A
// level given twice, or a child that is no level of this row, is refused.
const Node* level(const Node& row, const char* name)
{
    const Node* found = nullptr;
    for (const Node& child : row.Children)
        if (sameName(child.Name, QLatin1String(name))) {
            if (found)
                fail(ErrorUnexpectedElement,
                    QStringLiteral("Level <%1> repeated at line %2")
                        .arg(child.Name)
                        .arg(child.Line));
            found = &child;
        }
    return found;
}

void onlyLevels(const Node& row, std::initializer_list<const char*> names)
{
    for (const Node& child : row.Children) {
        bool known = false;
        for (const char* name : names)
            known = known || sameName(child.Name, QLatin1String(name));
        if (!known)
            fail(ErrorUnexpectedElement,
                QStringLiteral("Unexpected element <%1> at line %2")
                    .arg(child.Name)
                    .arg(child.Line));
    }
}

// The rows of a level: every child must be a row.
const QList<Node>& rowsOf(const Node& level)
{
    for (const Node& child : level.Children)
        if (!sameName(child.Name, QLatin1String("row")))
            fail(ErrorUnexpectedElement,
                QStringLiteral("Unexpected element <%1> at line %2")
                    .arg(child.Name)
                    .arg(child.Line));
    return level.Children;
}

const QList<Node>& noRows()
{
    static const QList<Node> none;
    return none;
}

template <std::size_t N>
std::shared_ptr<MemoryRecordset> readCopiedRows(const Node* levelNode, const Column (&columns)[N])
{
    auto result = std::make_shared<MemoryRecordset>();
    result->structure = structureOf(columns);
    if (!levelNode)
        return result;
    for (const Node& row : rowsOf(*levelNode)) {
        if (!row.Children.isEmpty())
            fail(ErrorUnexpectedElement,
                QStringLiteral("Unexpected element <%1> at line %2")
                    .arg(row.Children[0].Name)
                    .arg(row.Children[0].Line));
        QSqlRecord record = result->structure;
        int field = 0;
        for (std::size_t c = 0; c < N; ++c) {
            if (columns[c].Type == ColumnType::Parent)
                continue;
            const int f = field++;
            const std::optional<QString> value = column(row, columns[c].Name);
            if (!value)
                continue;
            switch (columns[c].Type) {
            case ColumnType::Parent:
                break;
            case ColumnType::Integer:
                record.setValue(
                    f, int(parseInteger(row, columns[c].Name, *value, INT_MIN, INT_MAX)));
                break;
            case ColumnType::Single:
            case ColumnType::Double:
                record.setValue(f, parseReal(row, columns[c].Name, *value));
                break;
            case ColumnType::Boolean:
                record.setValue(f, parseTruth(row, columns[c].Name, *value));
                break;
            case ColumnType::Text:
                record.setValue(f, *value);
                break;
            }
        }
        result->rows.append(record);
    }
    return result;
}

// Labels: LabelIndex must run 0, 1, 2, ... in order. A level without rows
// gives an empty list, as a new axis has, so that a document read back writes
// the same file again (and the change test finds it unchanged).
void readLabels(const Node* levelNode, QStringList& labels)
{
    if (!levelNode)
        return;
    QStringList result;
    for (const Node& row : rowsOf(*levelNode)) {
        if (!row.Children.isEmpty())
            fail(ErrorUnexpectedElement,
                QStringLiteral("Unexpected element at line %1").arg(row.Line));
        qint32 index = -1;
        if (!readInteger(row, "LabelIndex", index) || index != result.size())
            fail(ErrorBadIndex,
                QStringLiteral("Label index out of sequence at line %1").arg(row.Line));
        QString label;
        readText(row, "TickLabel", label);
        result.append(label);
    }
    labels = result;
}

// One value axis; the first missing column ends the axis (the fields after it
// keep their values), and then its labels are not read.
void readAxis(const Node& row, PlotAxis& a)
{
    onlyLevels(row, {"YLabel"});
    const bool complete = readTruth(row, "ShowAxis", a.ShowAxis) && readInteger(row, "Min", a.Min)
        && readReal(row, "ManualMinVal", a.ManualMinVal) && readReal(row, "MinVal", a.MinVal)
        && readInteger(row, "Max", a.Max) && readReal(row, "ManualMaxVal", a.ManualMaxVal)
        && readReal(row, "MaxVal", a.MaxVal) && readInteger(row, "Ticks", a.Ticks)
        && readReal(row, "ManualTicksVal", a.ManualTicksVal)
        && readReal(row, "TicksVal", a.TicksVal) && readText(row, "Units", a.Units)
        && readInteger(row, "AxisNumber", a.AxisNumber)
        && readTruth(row, "ShowRegressionLine", a.ShowRegressionLine)
        && readReal(row, "RegressionSlope", a.RegressionSlope)
        && readReal(row, "RegressionYIntercept", a.RegressionYIntercept)
        && readReal(row, "CorrelationCoefficient", a.CorrelationCoefficient);
    if (complete)
        readLabels(level(row, "YLabel"), a.YLabel);
}

void readTimeAxis(const Node& row, TimeAxis& t)
{
    onlyLevels(row, {"XLabel1", "XLabel2"});
    double ticks = t.TimeTicksVal;
    const bool complete = readInteger(row, "TimeEntry", t.TimeEntry)
        && readInteger(row, "TimeMonthStart", t.TimeMonthStart)
        && readInteger(row, "TimeYearStart", t.TimeYearStart)
        && readInteger(row, "TimeMonthEnd", t.TimeMonthEnd)
        && readInteger(row, "TimeYearEnd", t.TimeYearEnd) && readReal(row, "MinVal", t.MinVal)
        && readReal(row, "MaxVal", t.MaxVal) && readInteger(row, "TimeTicks", t.TimeTicks)
        && readReal(row, "ManualTimeTicksVal", t.ManualTimeTicksVal)
        && readReal(row, "TimeTicksVal", ticks);
    if (!(ticks >= -32768 && ticks <= 32767))
        badValue(row, "TimeTicksVal", realText(ticks), "a tick count");
    t.TimeTicksVal = qint16(std::lround(ticks));
    if (complete) {
        readLabels(level(row, "XLabel1"), t.XLabel1);
        readLabels(level(row, "XLabel2"), t.XLabel2);
    }
}

void readPlotInfo(const Node& levelNode, PlotInfo& info)
{
    const QList<Node>& rows = rowsOf(levelNode);
    if (rows.isEmpty())
        return;
    if (rows.size() > 1)
        fail(ErrorUnexpectedElement,
            QStringLiteral("PlotInfo row repeated at line %1").arg(rows[1].Line));
    const Node& row = rows.first();
    onlyLevels(row, {"Axes", "TimeAxis"});
    readTruth(row, "ScatterGraph", info.ScatterGraph);
    info.ManualOutliers = false;
    readTruth(row, "ManualOutliers", info.ManualOutliers);
    info.ScatterConGraph = true;
    readTruth(row, "ScatterConGraph", info.ScatterConGraph);
    readText(row, "ScatterAxisCon", info.ScatterAxisCon);
    readText(row, "ScatterAxisWell", info.ScatterAxisWell);
    if (const Node* axes = level(row, "Axes")) {
        const QList<Node>& axisRows = rowsOf(*axes);
        bool seen[3] = {false, false, false};
        PlotAxis* targets[3] = {&info.LeftAxis, &info.RightAxis, &info.ScatterXAxis};
        for (const Node& axisRow : axisRows) {
            qint32 index = 0;
            if (!readInteger(axisRow, "AxisIndex", index))
                continue;
            if (index < 1 || index > 3 || seen[index - 1])
                fail(ErrorBadIndex,
                    QStringLiteral("Axis index %1 at line %2").arg(index).arg(axisRow.Line));
            seen[index - 1] = true;
            readAxis(axisRow, *targets[index - 1]);
        }
    }
    if (const Node* time = level(row, "TimeAxis")) {
        const QList<Node>& timeRows = rowsOf(*time);
        if (timeRows.size() > 1)
            fail(ErrorUnexpectedElement,
                QStringLiteral("TimeAxis row repeated at line %1").arg(timeRows[1].Line));
        if (!timeRows.isEmpty())
            readTimeAxis(timeRows.first(), info.TimeAxis);
    }
}

// Points: PointIndex must run 1, 2, 3, ... in order.
void readPoints(const Node* levelNode, QList<PlotPoint>& points)
{
    QList<PlotPoint> result {PlotPoint()};
    if (levelNode) {
        const QList<Node>& rows = rowsOf(*levelNode);
        result.reserve(rows.size() + 1);
        for (const Node& row : rows) {
            if (!row.Children.isEmpty())
                fail(ErrorUnexpectedElement,
                    QStringLiteral("Unexpected element at line %1").arg(row.Line));
            qint32 index = 0;
            if (!readInteger(row, "PointIndex", index) || index != result.size())
                fail(ErrorBadIndex,
                    QStringLiteral("Point index out of sequence at line %1").arg(row.Line));
            PlotPoint point;
            readInteger(row, "Status", point.Status);
            readReal(row, "Concentration", point.Concentration);
            readInteger(row, "RawDate", point.RawDate);
            readReal(row, "DecimalDate", point.DecimalDate);
            result.append(point);
        }
    }
    points = std::move(result);
}

// One kind of lines. Returns the number of lines read per side; a row without
// one of the line columns ends the level (the lines before it stay).
std::array<int, 2> readLines(const Node& levelNode, PlotDocument& doc, PlotLines& lines)
{
    const QList<Node>& rows = rowsOf(levelNode);
    QList<PlotLine> sides[2];
    QList<bool> seen[2];
    for (const Node& row : rows) {
        onlyLevels(row, {"Points", "DateSelections", "DBSamples"});
        qint32 index = 0;
        if (!readInteger(row, "LineIndex", index))
            break;
        if (index == 0 || index == INT_MIN)
            fail(
                ErrorBadIndex, QStringLiteral("Line index %1 at line %2").arg(index).arg(row.Line));
        const int side = index > 0 ? 0 : 1;
        const int number = std::abs(index);
        // Numbers must run 1..n on each side: a number beyond the rows of the
        // level cannot be part of a gapless run, so nothing is made for it.
        if (number > rows.size())
            fail(
                ErrorBadIndex, QStringLiteral("Line index %1 at line %2").arg(index).arg(row.Line));
        if (seen[side].size() < number)
            seen[side].resize(number, false);
        if (seen[side][number - 1])
            fail(ErrorBadIndex,
                QStringLiteral("Line index %1 repeated at line %2").arg(index).arg(row.Line));
        PlotLine line;
        const bool complete = readInteger(row, "Colour", line.Colour)
            && readInteger(row, "Symbol", line.Symbol) && readInteger(row, "Line", line.Line)
            && readInteger(row, "Position", line.Position)
            && readText(row, "Constituent", line.Constituent) && readText(row, "Well", line.Well)
            && readText(row, "Units", line.Units)
            && readTruth(row, "ContainsData", line.ContainsData)
            && readTruth(row, "ShowRegressionLine", line.ShowRegressionLine)
            && readReal(row, "RegressionSlope", line.RegressionSlope)
            && readReal(row, "RegressionYIntercept", line.RegressionYIntercept)
            && readReal(row, "CorrelationCoefficient", line.CorrelationCoefficient)
            && readText(row, "DateTimeWindow", line.DateTimeWindow);
        if (!complete)
            break;
        readPoints(level(row, "Points"), line.Points);
        if (doc.PlotInfo.ScatterGraph && !doc.ConGraph)
            line.DateSelections = doc.MajorItemDateSelections;
        else
            line.DateSelections
                = readCopiedRows(level(row, "DateSelections"), DateSelectionColumns);
        line.DBSamples = readCopiedRows(level(row, "DBSamples"), SampleColumns);
        seen[side][number - 1] = true;
        if (sides[side].size() < number)
            sides[side].resize(number);
        sides[side][number - 1] = std::move(line);
    }
    std::array<int, 2> counts {0, 0};
    for (int side = 0; side < 2; ++side) {
        counts[side] = int(seen[side].size());
        if (counts[side] > 32767)
            fail(ErrorBadIndex, QStringLiteral("Too many lines"));
        if (seen[side].contains(false))
            fail(ErrorBadIndex, QStringLiteral("The line numbers of a side have a gap"));
    }
    lines = PlotLines();
    lines.resize(qMax(counts[0], counts[1]));
    for (int side = 0; side < 2; ++side)
        for (int n = 1; n <= counts[side]; ++n)
            lines(side, n) = std::move(sides[side][n - 1]);
    return counts;
}

void readDocument(const Node& document, const QString& path, PlotDocument& doc)
{
    if (!sameName(document.Name, QLatin1String("PlotDocument")))
        fail(ErrorNotAPlotDocument,
            QStringLiteral("The document element is <%1>, not <PlotDocument>").arg(document.Name));
    const std::optional<QString> version = column(document, "version");
    if (!version || *version != QString::number(FormatVersion))
        fail(ErrorVersion,
            QStringLiteral("Format version \"%1\" is not known")
                .arg(version.value_or(QString()).left(20)));
    const QList<Node>& roots = rowsOf(document);
    if (roots.size() != 1)
        fail(ErrorUnexpectedElement,
            QStringLiteral("The document must hold one row, not %1").arg(roots.size()));
    const Node& root = roots.first();
    onlyLevels(root, {"MajorItemDateSelections", "PlotInfo", "TimeSeriesLines", "ScatterLines"});

    doc.UserTitle.clear();
    doc.UserText.clear();
    doc.FileName = path;
    clsSite site;
    readText(root, "SiteName", site.Name);
    readText(root, "SiteID", site.StudyID);
    if (const std::optional<QString> value = column(root, "DBModTime"))
        site.DBModTime = parseDate(root, "DBModTime", *value);
    readText(root, "DBModDescription", site.DBModDescription);
    if (const std::optional<QString> value = column(root, "DBAddTime"))
        site.DBAddTime = parseDate(root, "DBAddTime", *value);
    readText(root, "DBAddDescription", site.DBAddDescription);
    doc.Site = site;

    readText(root, "UserTitle", doc.UserTitle);
    readText(root, "UserText", doc.UserText);
    qint32 conGraph = doc.ConGraph ? -1 : 0;
    if (readInteger(root, "ConGraph", conGraph))
        doc.ConGraph = conGraph != 0;
    readText(root, "MajorItem", doc.MajorItem);
    readText(root, "MajorItemDateTimeWindow", doc.MajorItemDateTimeWindow);
    doc.MajorItemDateSelections
        = readCopiedRows(level(root, "MajorItemDateSelections"), DateSelectionColumns);
    if (const Node* info = level(root, "PlotInfo"))
        readPlotInfo(*info, doc.PlotInfo);

    // The line counts are what the file holds, whatever its count columns say.
    if (const Node* lines = level(root, "TimeSeriesLines")) {
        const std::array<int, 2> counts = readLines(*lines, doc, doc.TimeSeriesLines);
        doc.TimeSeriesCount = {qint16(counts[0]), qint16(counts[1])};
    }
    if (const Node* scatter = level(root, "ScatterLines")) {
        if (!rowsOf(*scatter).isEmpty()) {
            const std::array<int, 2> counts = readLines(*scatter, doc, doc.ScatterLines);
            if (doc.PlotInfo.ScatterGraph
                && (counts[0] != doc.TimeSeriesCount[0] || counts[1] != doc.TimeSeriesCount[1]))
                fail(ErrorBadIndex,
                    QStringLiteral("The scatter lines do not pair with the plot's lines"));
        }
    }
    if (doc.PlotInfo.ScatterGraph
        && doc.ScatterLines.upperBound() < qMax(doc.TimeSeriesCount[0], doc.TimeSeriesCount[1]))
        fail(ErrorBadIndex, QStringLiteral("The scatter lines do not pair with the plot's lines"));
}

} // namespace

QByteArray Write(const PlotDocument& document)
{
    QByteArray bytes;
    Writer writer(&bytes);
    writer.document(document);
    return bytes;
}

bool Read(const QByteArray& bytes, const QString& path, PlotDocument& document, ReadError& error)
{
    error = ReadError();
    try {
        const Node root = parse(bytes);
        PlotDocument result = document;
        readDocument(root, path, result);
        document = std::move(result);
        return true;
    } catch (const Failure& failure) {
        error = failure.Error;
        return false;
    }
}

QString CorruptFileMessage(const ReadError& error)
{
    return QStringLiteral("Error ") + QString::number(error.Number) + QStringLiteral(" (")
        + error.Description + QStringLiteral(") while reading plot file. \n")
        + QStringLiteral("This file is corrupt or of the wrong type, and cannot be read.");
}

} // namespace PlotDocumentFile
