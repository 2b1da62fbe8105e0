// PlotDocumentFile: writing and reading plot document files.
#include "timeseries/model/PlotDocumentFile.h"

#include "timeseries/model/PlotDocumentFields.h"
#include "timeseries/model/XmlRowReader.h"
#include "timeseries/model/XmlRowWriter.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlField>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <future>
#include <limits>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace PlotDocumentFile {
namespace {

using namespace PlotDocumentFields;

// A field type the lists may not use: the writer and reader know no form for it.
template <typename> struct UnknownFieldType : std::false_type {
};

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

template <std::size_t N> [[nodiscard]] QSqlRecord structureOf(const Column (&columns)[N])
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

[[nodiscard]] QString dateText(const QDateTime& value)
{
    return value.isValid() ? value.toString(Qt::ISODate) : QString();
}

// ---- writer --------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(XmlRowWriter& xml) : m_xml(xml) { }

    void document(const PlotDocument& doc);

private:
    XmlRowWriter& m_xml;

    void text(const char* name, const QString& value) { m_xml.text(name, value); }
    void integer(const char* name, qint64 value) { m_xml.integer(name, value); }
    void real(const char* name, double value) { m_xml.real(name, value); }
    void truth(const char* name, bool value) { m_xml.truth(name, value); }
    void date(const char* name, const QDateTime& value) { m_xml.text(name, dateText(value)); }
    void startLevel(const char* name) { m_xml.startElement(name); }
    void startRow() { m_xml.startElement("row"); }
    void end() { m_xml.endElement(); }

    template <typename Record> void fields(const Record& record);
    template <std::size_t N>
    void copiedRows(const char* level, const Column (&columns)[N], const MemoryRecordset* rows,
        qint64 parentkey);
    void plotInfo(const PlotInfo& info);
    void axis(const PlotAxis& axis, int axisIndex);
    void timeAxis(const TimeAxis& axis);
    void labels(const char* level, const QStringList& labels, int parentkey);
    void lines(const char* level, const PlotLines& lines, const PlotDocument& doc);
    void line(int index, const PlotLine& line);
};

void Writer::document(const PlotDocument& doc)
{
    m_xml.startElement("PlotDocument");
    integer("version", FormatVersion);
    startRow();
    integer("PlotIndex", 1);
    fields(doc);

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
}

// A record's fields, each in the form its entry gives.
template <typename Record> void Writer::fields(const Record& record)
{
    ForEachField(
        [this](const Field& field, const auto& value) {
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) {
                if (field.Form == MinusOneForTrue)
                    integer(field.Column, value ? -1 : 0);
                else
                    truth(field.Column, value);
            } else if constexpr (std::is_integral_v<T>) {
                if (field.Form == TickCount)
                    real(field.Column, value);
                else
                    integer(field.Column, value);
            } else if constexpr (std::is_same_v<T, double>) {
                real(field.Column, value);
            } else if constexpr (std::is_same_v<T, QString>) {
                text(field.Column, field.Width > 0 ? value.left(field.Width) : value);
            } else if constexpr (std::is_same_v<T, QDateTime>) {
                date(field.Column, value);
            } else {
                static_assert(UnknownFieldType<T>::value, "no file form for this field type");
            }
        },
        record);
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
    fields(info);
    startLevel("Axes");
    for (const ValueAxis& valueAxis : ValueAxes)
        axis(info.*valueAxis.Member, valueAxis.Index);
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
    fields(a);
    labels("YLabel", a.YLabel, axisIndex);
    end();
}

void Writer::timeAxis(const TimeAxis& t)
{
    startRow();
    integer("AxisIndex", 1);
    integer("parentkey", 1);
    fields(t);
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
    std::vector<std::pair<int, const PlotLine*>> order;
    qsizetype rows = 0;
    for (int index = -right; index <= left; ++index)
        if (index != 0) {
            const PlotLine& line = lines(index < 0 ? 1 : 0, std::abs(index));
            order.emplace_back(index, &line);
            rows += line.Points.size() + (line.DBSamples ? line.DBSamples->rows.size() : 0);
        }
    // A large plot's lines are written side by side, each into its own piece,
    // and the pieces joined in order: taking the values out of the sample
    // rows is the slow part, and the lines share nothing.
    constexpr qsizetype RowsWorthThreads = 50000;
    if (rows < RowsWorthThreads || order.size() < 2) {
        for (const auto& [index, line] : order)
            this->line(index, *line);
    } else {
        const std::size_t inFlight = std::max(2u, std::thread::hardware_concurrency());
        std::deque<std::future<QByteArray>> pieces;
        for (std::size_t next = 0; next < order.size() || !pieces.empty();) {
            if (next < order.size() && pieces.size() < inFlight) {
                // Plain variables, not a structured binding: clang before 16
                // cannot capture a binding in a lambda.
                const int index = order[next].first;
                const PlotLine* const line = order[next++].second;
                pieces.push_back(std::async(std::launch::async, [index, line] {
                    XmlRowWriter piece(XmlRowWriter::Fragment, 3);
                    // Rows take some 160 bytes each; the piece is made
                    // that large at once.
                    piece.expect(160
                        * (line->Points.size()
                            + (line->DBSamples ? line->DBSamples->rows.size() : 0)
                            + (line->DateSelections ? line->DateSelections->rows.size() : 0)));
                    Writer(piece).line(index, *line);
                    return piece.takeBytes();
                }));
                continue;
            }
            m_xml.raw(pieces.front().get());
            pieces.pop_front();
        }
    }
    end();
}

void Writer::line(int index, const PlotLine& line)
{
    startRow();
    integer("LineIndex", index);
    integer("parentkey", 1);
    fields(line);
    startLevel("Points");
    if (line.ContainsData)
        for (qsizetype p = 1; p < line.Points.size(); ++p) {
            const PlotPoint& point = line.Points[p];
            startRow();
            integer("PointIndex", p);
            integer("parentkey", index);
            fields(point);
            end();
        }
    end();
    copiedRows("DateSelections", DateSelectionColumns, line.DateSelections.get(), index);
    copiedRows("DBSamples", SampleColumns, line.DBSamples.get(), index);
    end();
}

// ---- reader --------------------------------------------------------------------------------

// The reader walks the file once, level by level, keeping only the row it is
// on: what it builds is the document itself, so memory follows the plot, and
// an element out of place ends the reading at once (no nesting is followed
// further than the format has levels).

[[noreturn]] void fail(int number, const QString& description)
{
    throw ReadError {number, description};
}

[[nodiscard]] QString utf8Text(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Names are compared without regard to case; pure ASCII names (all the
// format's) without making strings.
[[nodiscard]] char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

[[nodiscard]] bool sameName(std::string_view a, std::string_view b)
{
    if (std::all_of(a.begin(), a.end(), [](char c) { return uchar(c) < 0x80; }))
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(),
                [](char x, char y) { return asciiLower(x) == asciiLower(y); });
    return utf8Text(a).compare(QLatin1String(b.data(), qsizetype(b.size())), Qt::CaseInsensitive)
        == 0;
}

// text holds exactly the ASCII bytes (a text with other characters is never
// taken as the same: it is made anew).
[[nodiscard]] bool sameText(const QString& text, std::string_view bytes)
{
    if (text.size() != qsizetype(bytes.size()))
        return false;
    const QChar* units = text.constData();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (uchar(bytes[i]) >= 0x80 || units[i].unicode() != uchar(bytes[i]))
            return false;
    return true;
}

// One row: its columns and where it stands.
struct Row {
    std::span<const XmlAttribute> Columns;
    qint64 Line = 0;
    mutable std::size_t Next = 0; // where the next column is looked for first: columns are
                                  // usually read in the order they are written
};

// A row's column by name (without regard to case); nullopt when the row has no
// such column. Columns usually carry the written spelling, which is tried
// first.
[[nodiscard]] std::optional<std::string_view> column(const Row& row, std::string_view wanted)
{
    const std::size_t count = row.Columns.size();
    if (row.Next < count && row.Columns[row.Next].Name == wanted)
        return row.Columns[row.Next++].Value;
    for (std::size_t i = 0; i < count; ++i)
        if (row.Columns[i].Name == wanted) {
            row.Next = i + 1;
            return row.Columns[i].Value;
        }
    for (const XmlAttribute& attribute : row.Columns)
        if (sameName(attribute.Name, wanted))
            return attribute.Value;
    return std::nullopt;
}

[[noreturn]] void badValue(const Row& row, const char* name, const QString& value, const char* kind)
{
    fail(ErrorBadValue,
        QStringLiteral("Column %1 holds \"%2\", not %3, at line %4")
            .arg(QLatin1String(name), value.left(40), QLatin1String(kind))
            .arg(row.Line));
}

[[noreturn]] void missingColumn(const Row& row, const char* name)
{
    fail(ErrorBadValue,
        QStringLiteral("Column %1 is missing from the row at line %2")
            .arg(QLatin1String(name))
            .arg(row.Line));
}

[[nodiscard]] bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The values as the writer writes them are read straight from their bytes;
// any other text goes through the C locale's reading, as it always has.

// -?[0-9]{1,18}
[[nodiscard]] bool isPlainInteger(std::string_view value)
{
    const std::string_view digits = value.starts_with('-') ? value.substr(1) : value;
    return !digits.empty() && digits.size() <= 18
        && std::all_of(digits.begin(), digits.end(), isDigit);
}

// -?[0-9]+(\.[0-9]+)?(e[+-]?[0-9]+)?
[[nodiscard]] bool isPlainReal(std::string_view value)
{
    std::size_t i = value.starts_with('-') ? 1 : 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < value.size() && isDigit(value[i]))
            ++i;
        return i > start;
    };
    if (!digits())
        return false;
    if (i < value.size() && value[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < value.size() && value[i] == 'e') {
        ++i;
        if (i < value.size() && (value[i] == '+' || value[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == value.size();
}

[[nodiscard]] qint64 parseInteger(
    const Row& row, const char* name, std::string_view value, qint64 low, qint64 high)
{
    qint64 number = 0;
    bool ok = true;
    if (isPlainInteger(value))
        std::from_chars(value.data(), value.data() + value.size(), number);
    else
        number = utf8Text(value).toLongLong(&ok);
    if (!ok || number < low || number > high)
        badValue(row, name, utf8Text(value), "a whole number in range");
    return number;
}

[[nodiscard]] double parseReal(const Row& row, const char* name, std::string_view bytes)
{
    if (isPlainReal(bytes)) {
        double number = 0;
        if (std::from_chars(bytes.data(), bytes.data() + bytes.size(), number).ec == std::errc())
            return number;
    }
    const QString value = utf8Text(bytes);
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

[[nodiscard]] bool parseTruth(const Row& row, const char* name, std::string_view bytes)
{
    if (bytes == "true")
        return true;
    if (bytes == "false")
        return false;
    const QString value = utf8Text(bytes);
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || value == QLatin1String("-1") || value == QLatin1String("1"))
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
        || value == QLatin1String("0"))
        return false;
    badValue(row, name, value, "a truth value");
}

[[nodiscard]] QDateTime parseDate(const Row& row, const char* name, std::string_view bytes)
{
    if (bytes.empty())
        return clsSite::EmptyDate();
    const QString value = utf8Text(bytes);
    const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
    if (!when.isValid())
        badValue(row, name, value, "a date");
    return when;
}

// Readers of one column into a field: false when the row lacks the column (the
// field keeps its value); a value that does not parse throws.
template <typename T, typename Parse>
[[nodiscard]] bool readColumn(const Row& row, const char* name, T& field, Parse parse)
{
    const std::optional<std::string_view> value = column(row, name);
    if (!value)
        return false;
    field = parse(*value);
    return true;
}

template <typename T> [[nodiscard]] bool readInteger(const Row& row, const char* name, T& field)
{
    return readColumn(row, name, field, [&](std::string_view value) {
        return T(parseInteger(
            row, name, value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    });
}

[[nodiscard]] bool readText(const Row& row, const char* name, QString& field)
{
    return readColumn(
        row, name, field, [](std::string_view value) { return utf8Text(value).trimmed(); });
}

// A field's value from its column's text, in the form its entry gives.
template <typename T>
[[nodiscard]] T parseField(const Row& row, const Field& field, std::string_view value)
{
    const char* name = field.Column;
    if constexpr (std::is_same_v<T, bool>) {
        if (field.Form == MinusOneForTrue)
            return parseInteger(row, name, value, INT_MIN, INT_MAX) != 0;
        return parseTruth(row, name, value);
    } else if constexpr (std::is_integral_v<T>) {
        constexpr T low = std::numeric_limits<T>::min();
        constexpr T high = std::numeric_limits<T>::max();
        if (field.Form == TickCount) {
            const double count = parseReal(row, name, value);
            if (!(count >= low && count <= high))
                badValue(row, name, XmlRowWriter::realText(count), "a tick count");
            return T(std::lround(count));
        }
        return T(parseInteger(row, name, value, low, high));
    } else if constexpr (std::is_same_v<T, double>) {
        const double number = parseReal(row, name, value);
        if (field.Values == CountRange && !(number >= -32768 && number <= 32767))
            badValue(row, name, utf8Text(value), "a count from -32768 to 32767");
        if (field.Values == YearRange && !(number >= -65536 && number <= 65536))
            badValue(row, name, utf8Text(value), "a year from -65536 to 65536");
        return number;
    } else if constexpr (std::is_same_v<T, QString>) {
        return utf8Text(value).trimmed();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return parseDate(row, name, value);
    } else {
        static_assert(UnknownFieldType<T>::value, "no file form for this field type");
    }
}

// Reads a row's fields into record, each as its entry says when the row lacks
// its column. A row without a Required column refuses the file: a document
// read without that row would lose it, and every row after it, at its next save.
template <typename Record> void readFields(const Row& row, Record& record)
{
    static const Record fresh {}; // a Cleared field's value
    ForEachField(
        [&](const Field& field, auto& value, const auto& freshValue) {
            if (field.Read == NotRead)
                return;
            using T = std::remove_cvref_t<decltype(value)>;
            const std::optional<std::string_view> text = column(row, field.Column);
            if (text)
                value = parseField<T>(row, field, *text);
            else if (field.Read == Required)
                missingColumn(row, field.Column);
            else if (field.Read == Cleared)
                value = freshValue;
            else if constexpr (std::is_same_v<T, bool>) {
                if (field.Read == TrueWhenAbsent)
                    value = true;
            }
        },
        record, fresh);
}

// The file as a stream of elements, with the checks every level shares.
class Stream {
public:
    explicit Stream(XmlRowReader& xml) : m_xml(xml) { }

    bool nextChild() { return m_xml.nextChild(); }
    void documentElement() { m_xml.documentElement(); }
    void end() { m_xml.end(); }

    std::string_view name() const { return m_xml.name(); }
    QString nameText() const { return utf8Text(m_xml.name()); }
    qint64 line() const { return m_xml.line(); }
    Row row() { return Row {m_xml.attributes(), m_xml.line()}; }

    // The current element is a row, or the file is corrupt.
    Row expectRow()
    {
        if (!sameName(name(), "row"))
            unexpected();
        return row();
    }
    // The current row has no levels.
    void leaf()
    {
        if (nextChild())
            unexpected();
    }
    [[noreturn]] void unexpected()
    {
        fail(ErrorUnexpectedElement,
            QStringLiteral("Unexpected element <%1> at line %2").arg(nameText()).arg(line()));
    }
    // Skips the rest of the current element, which must hold only rows and
    // levels this reader knows: used where a step is passed over.
    void skip()
    {
        int depth = 1;
        while (depth > 0) {
            if (nextChild()) {
                if (++depth > 8)
                    unexpected();
            } else {
                --depth;
            }
        }
    }

private:
    XmlRowReader& m_xml;
};

// Which levels of a row were met: a level given twice is refused.
class Levels {
public:
    Levels(Stream& stream, std::initializer_list<const char*> names)
        : m_stream(stream), m_names(names)
    {
    }
    // The index of the current element among the names; refuses others and
    // repeats.
    int which()
    {
        int index = 0;
        for (const char* name : m_names) {
            if (sameName(m_stream.name(), name)) {
                if (m_seen & (1u << index))
                    fail(ErrorUnexpectedElement,
                        QStringLiteral("Level <%1> repeated at line %2")
                            .arg(m_stream.nameText())
                            .arg(m_stream.line()));
                m_seen |= 1u << index;
                return index;
            }
            ++index;
        }
        m_stream.unexpected();
    }

private:
    Stream& m_stream;
    std::vector<const char*> m_names; // a copy: the caller's list lives only for the call
    unsigned m_seen = 0;
};

template <std::size_t N>
[[nodiscard]] std::shared_ptr<MemoryRecordset> readCopiedRows(
    Stream& stream, const Column (&columns)[N])
{
    auto result = std::make_shared<MemoryRecordset>();
    result->structure = structureOf(columns);
    // The rows of a level mostly repeat their texts (the item, the drug, the
    // unit): a text like the row before's shares that row's string.
    std::array<QString, N> lastText;
    while (stream.nextChild()) {
        const Row row = stream.expectRow();
        stream.leaf();
        QSqlRecord record = result->structure;
        int field = 0;
        for (std::size_t c = 0; c < N; ++c) {
            const Column& col = columns[c];
            if (col.Type == ColumnType::Parent)
                continue;
            const int f = field++;
            const std::optional<std::string_view> value = column(row, col.Name);
            if (!value)
                continue;
            switch (col.Type) {
            case ColumnType::Parent:
                break;
            case ColumnType::Integer:
                record.setValue(f, int(parseInteger(row, col.Name, *value, INT_MIN, INT_MAX)));
                break;
            case ColumnType::Single:
            case ColumnType::Double:
                record.setValue(f, parseReal(row, col.Name, *value));
                break;
            case ColumnType::Boolean:
                record.setValue(f, parseTruth(row, col.Name, *value));
                break;
            case ColumnType::Text:
                if (!sameText(lastText[c], *value))
                    lastText[c] = utf8Text(*value);
                record.setValue(f, lastText[c]);
                break;
            }
        }
        result->rows.append(record);
    }
    return result;
}

// Labels: LabelIndex must run 0, 1, 2, ... in order, one label per tick of an
// axis of at most 32767 ticks. A level without rows gives an empty list, as a
// new axis has, so that a document read back writes the same file again (and
// the change test finds it unchanged).
[[nodiscard]] QStringList readLabels(Stream& stream)
{
    constexpr qint32 MostLabels = 32768;
    QStringList result;
    while (stream.nextChild()) {
        const Row row = stream.expectRow();
        stream.leaf();
        qint32 index = -1;
        if (!readInteger(row, "LabelIndex", index) || index != result.size())
            fail(ErrorBadIndex,
                QStringLiteral("Label index out of sequence at line %1").arg(row.Line));
        if (index >= MostLabels)
            fail(ErrorBadIndex, QStringLiteral("Too many labels at line %1").arg(row.Line));
        QString label;
        (void)readText(row, "TickLabel", label); // a row without its text is an empty label
        result.append(label);
    }
    return result;
}

// One value axis with its labels; a column the row lacks leaves its field as
// it was.
void readAxis(Stream& stream, const Row& row, PlotAxis& a)
{
    readFields(row, a);
    Levels levels(stream, {"YLabel"});
    while (stream.nextChild()) {
        levels.which();
        a.YLabel = readLabels(stream);
    }
}

void readTimeAxis(Stream& stream, const Row& row, TimeAxis& t)
{
    readFields(row, t);
    Levels levels(stream, {"XLabel1", "XLabel2"});
    while (stream.nextChild()) {
        if (levels.which() == 0)
            t.XLabel1 = readLabels(stream);
        else
            t.XLabel2 = readLabels(stream);
    }
}

void readPlotInfo(Stream& stream, PlotInfo& info)
{
    bool first = true;
    while (stream.nextChild()) {
        const Row row = stream.expectRow();
        if (!first)
            fail(ErrorUnexpectedElement,
                QStringLiteral("PlotInfo row repeated at line %1").arg(row.Line));
        first = false;
        readFields(row, info);
        Levels levels(stream, {"Axes", "TimeAxis"});
        while (stream.nextChild()) {
            if (levels.which() == 0) {
                bool seen[std::size(ValueAxes)] = {};
                while (stream.nextChild()) {
                    const Row axisRow = stream.expectRow();
                    qint32 index = 0;
                    if (!readInteger(axisRow, "AxisIndex", index)) {
                        stream.skip();
                        continue;
                    }
                    // The axes are listed by their index, from 1.
                    if (index < 1 || index > qint32(std::size(ValueAxes)) || seen[index - 1])
                        fail(ErrorBadIndex,
                            QStringLiteral("Axis index %1 at line %2")
                                .arg(index)
                                .arg(axisRow.Line));
                    seen[index - 1] = true;
                    readAxis(stream, axisRow, info.*ValueAxes[index - 1].Member);
                }
            } else {
                bool firstTime = true;
                while (stream.nextChild()) {
                    const Row timeRow = stream.expectRow();
                    if (!firstTime)
                        fail(ErrorUnexpectedElement,
                            QStringLiteral("TimeAxis row repeated at line %1").arg(timeRow.Line));
                    firstTime = false;
                    readTimeAxis(stream, timeRow, info.TimeAxis);
                }
            }
        }
    }
}

// Points: PointIndex must run 1, 2, 3, ... in order.
[[nodiscard]] QList<PlotPoint> readPoints(Stream& stream)
{
    QList<PlotPoint> result {PlotPoint()};
    while (stream.nextChild()) {
        const Row row = stream.expectRow();
        stream.leaf();
        qint32 index = 0;
        if (!readInteger(row, "PointIndex", index) || index != result.size())
            fail(ErrorBadIndex,
                QStringLiteral("Point index out of sequence at line %1").arg(row.Line));
        PlotPoint point;
        readFields(row, point);
        result.append(point);
    }
    return result;
}

// One kind of lines. Returns the number of lines per side; a row without one
// of the line columns refuses the file. Line numbers must run 1..n on each
// side without gaps or repeats.
[[nodiscard]] std::array<int, 2> readLines(Stream& stream, PlotLines& lines)
{
    std::array<QHash<int, PlotLine>, 2> sides;
    while (stream.nextChild()) {
        const Row row = stream.expectRow();
        qint32 index = 0;
        if (!readInteger(row, "LineIndex", index))
            missingColumn(row, "LineIndex");
        if (index == 0 || index == INT_MIN)
            fail(
                ErrorBadIndex, QStringLiteral("Line index %1 at line %2").arg(index).arg(row.Line));
        const int side = index > 0 ? 0 : 1;
        const int number = std::abs(index);
        if (sides[side].contains(number))
            fail(ErrorBadIndex,
                QStringLiteral("Line index %1 repeated at line %2").arg(index).arg(row.Line));
        PlotLine line;
        readFields(row, line);
        line.DateSelections = std::make_shared<MemoryRecordset>();
        line.DateSelections->structure = structureOf(DateSelectionColumns);
        line.DBSamples = std::make_shared<MemoryRecordset>();
        line.DBSamples->structure = structureOf(SampleColumns);
        Levels levels(stream, {"Points", "DateSelections", "DBSamples"});
        while (stream.nextChild()) {
            switch (levels.which()) {
            case 0:
                line.Points = readPoints(stream);
                break;
            case 1:
                line.DateSelections = readCopiedRows(stream, DateSelectionColumns);
                break;
            default:
                line.DBSamples = readCopiedRows(stream, SampleColumns);
                break;
            }
        }
        sides[side].insert(number, std::move(line));
    }
    std::array<int, 2> counts {0, 0};
    for (int side = 0; side < 2; ++side) {
        counts[side] = int(sides[side].size());
        if (counts[side] > 32767)
            fail(ErrorBadIndex, QStringLiteral("Too many lines"));
        for (int n = 1; n <= counts[side]; ++n)
            if (!sides[side].contains(n))
                fail(ErrorBadIndex, QStringLiteral("The line numbers of a side have a gap"));
    }
    lines = PlotLines();
    lines.resize(qMax(counts[0], counts[1]));
    for (int side = 0; side < 2; ++side)
        for (int n = 1; n <= counts[side]; ++n)
            lines(side, n) = sides[side].take(n);
    return counts;
}

void readDocument(Stream& stream, const QString& path, PlotDocument& doc)
{
    stream.documentElement();
    if (!sameName(stream.name(), "PlotDocument"))
        fail(ErrorNotAPlotDocument,
            QStringLiteral("The document element is <%1>, not <PlotDocument>")
                .arg(stream.nameText()));
    const std::optional<std::string_view> version = column(stream.row(), "version");
    if (!version || utf8Text(*version) != QString::number(FormatVersion))
        fail(ErrorVersion,
            QStringLiteral("Format version \"%1\" is not known")
                .arg(utf8Text(version.value_or(std::string_view())).left(20)));
    int roots = 0;
    bool scatterRows = false;
    std::array<int, 2> scatterCounts {0, 0};
    while (stream.nextChild()) {
        const Row root = stream.expectRow();
        if (++roots > 1)
            fail(ErrorUnexpectedElement, QStringLiteral("The document must hold one row"));
        // The study identity is the file's alone: the study file's path,
        // which the file does not hold, is cleared with the rest.
        doc.Site = clsSite();
        readFields(root, doc);
        doc.FileName = path;
        // A file without the level still leaves the document with an (empty)
        // date selection of its own.
        doc.MajorItemDateSelections = std::make_shared<MemoryRecordset>();
        doc.MajorItemDateSelections->structure = structureOf(DateSelectionColumns);

        Levels levels(
            stream, {"MajorItemDateSelections", "PlotInfo", "TimeSeriesLines", "ScatterLines"});
        while (stream.nextChild()) {
            switch (levels.which()) {
            case 0:
                doc.MajorItemDateSelections = readCopiedRows(stream, DateSelectionColumns);
                break;
            case 1:
                readPlotInfo(stream, doc.PlotInfo);
                break;
            case 2: {
                // The line counts are what the file holds, whatever its count
                // columns say.
                const std::array<int, 2> counts = readLines(stream, doc.TimeSeriesLines);
                doc.TimeSeriesCount = {qint16(counts[0]), qint16(counts[1])};
                break;
            }
            default: {
                PlotLines scatter;
                scatterCounts = readLines(stream, scatter);
                if (scatterCounts[0] + scatterCounts[1] > 0) {
                    doc.ScatterLines = std::move(scatter);
                    scatterRows = true;
                }
                break;
            }
            }
        }
    }
    if (roots != 1)
        fail(ErrorUnexpectedElement, QStringLiteral("The document holds no row"));
    stream.end();

    const bool scatterPlot = doc.PlotInfo.ScatterGraph;
    if (scatterPlot
        && ((scatterRows
                && (scatterCounts[0] != doc.TimeSeriesCount[0]
                    || scatterCounts[1] != doc.TimeSeriesCount[1]))
            || doc.ScatterLines.upperBound()
                < qMax(doc.TimeSeriesCount[0], doc.TimeSeriesCount[1])))
        fail(ErrorBadIndex, QStringLiteral("The scatter lines do not pair with the plot's lines"));
    // A drug's scatter plot has one date selection, the plot's: its lines
    // share it rather than keep copies.
    if (scatterPlot && !doc.ConGraph)
        for (PlotLines* kind : {&doc.TimeSeriesLines, &doc.ScatterLines})
            for (int side = 0; side < 2; ++side)
                for (int n = 1; n <= kind->upperBound(); ++n)
                    (*kind)(side, n).DateSelections = doc.MajorItemDateSelections;
}

} // namespace

QByteArray Write(const PlotDocument& document)
{
    XmlRowWriter xml;
    Writer(xml).document(document);
    (void)xml.finish(); // no sink here to stop it: the bytes stay in xml
    return xml.takeBytes();
}

bool Write(const PlotDocument& document, const std::function<bool(QByteArrayView)>& sink)
{
    XmlRowWriter xml(sink);
    Writer(xml).document(document);
    return xml.finish();
}

bool Read(QByteArrayView bytes, const QString& path, PlotDocument& document, ReadError& error)
{
    // A file in the writer's own form reads quickly; any other, and any fault
    // (whose message must name the line), is read again by QXmlStreamReader,
    // whose verdict counts.
    try {
        const std::unique_ptr<XmlRowReader> xml = XmlRowReader::Quick(bytes);
        Stream stream(*xml);
        PlotDocument result = document;
        readDocument(stream, path, result);
        document = std::move(result);
        error = ReadError();
        return true;
    } catch (const ReadError&) {
    }
    return ReadByStreamReader(bytes, path, document, error);
}

bool ReadByStreamReader(
    QByteArrayView bytes, const QString& path, PlotDocument& document, ReadError& error)
{
    error = ReadError();
    try {
        const std::unique_ptr<XmlRowReader> xml = XmlRowReader::Stream(bytes);
        Stream stream(*xml);
        PlotDocument result = document;
        readDocument(stream, path, result);
        document = std::move(result);
        return true;
    } catch (const ReadError& failure) {
        error = failure;
        return false;
    }
}

std::optional<QString> StoredFileName(QByteArrayView bytes)
{
    // The root row comes first: the file is handed over in pieces so that only
    // its beginning is ever decoded.
    constexpr qsizetype Piece = 64 * 1024;
    QXmlStreamReader xml(bytes.first(qMin(Piece, bytes.size())).toByteArray());
    qsizetype fed = Piece;
    int depth = 0;
    while (true) {
        if (xml.atEnd()) {
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || fed >= bytes.size())
                return std::nullopt;
            xml.addData(bytes.sliced(fed, qMin(Piece, bytes.size() - fed)).toByteArray());
            fed += Piece;
        }
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth == 2) {
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                if (attribute.name().compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0)
                    return attribute.value().toString();
            return std::nullopt;
        }
    }
}

QString CorruptFileMessage(const ReadError& error)
{
    return QStringLiteral("Error ") + QString::number(error.Number) + QStringLiteral(" (")
        + error.Description + QStringLiteral(") while reading plot file. \n")
        + QStringLiteral("This file is corrupt or of the wrong type, and cannot be read.");
}

} // namespace PlotDocumentFile
