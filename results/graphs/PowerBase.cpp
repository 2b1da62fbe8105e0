// PowerBase: power-chart colours, power-file index and reader, print settings.
#include "results/graphs/PowerBase.h"

#include "app/INISettings.h"
#include "app/StringUtils.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace PowerBase {

namespace {

// The lines of a power file with the byte offset where each starts.
class PowerFileLines {
public:
    // The whole file is read into memory and positions count bytes from its start. If opening
    // fails, the call returns false and the buffer is left as it was.
    bool open(const QString& path)
    {
        QFile file;
        if (!ReadableFile::Open(file, path, nullptr, QIODevice::NotOpen, NamedBy::Program))
            return false;
        bytes = file.readAll();
        return true;
    }
    // A position past the end is clamped to the end, so the next Next throws ReadFailure.
    void seek(qint64 position) { at = std::clamp<qint64>(position, 0, bytes.size()); }
    qint64 position() const { return at; }
    bool atEnd() const { return at >= bytes.size(); }

    // The next line without its line end; nothing past the end of the file.
    std::optional<QString> readLine()
    {
        // Stops at CR or LF and decodes the bytes between as UTF-8. One CR, one LF or one CRLF is
        // then consumed. "\n\r" counts as two line ends, which yields an empty line. A last line
        // with no line end is still returned.
        if (atEnd())
            return std::nullopt;
        qint64 end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QString line = QString::fromUtf8(bytes.constData() + at, end - at);
        at = end;
        if (at < bytes.size() && bytes[at] == '\r')
            ++at;
        if (at < bytes.size() && bytes[at] == '\n')
            ++at;
        return line;
    }

private:
    QByteArray bytes;
    qint64 at = 0;
};

// Reading stopped: the file ends early or a field is no number.
struct ReadFailure { };

// Running out of lines throws ReadFailure, so each reader below stops at its first missing line.
// The public functions catch it.
[[nodiscard]] QString Next(PowerFileLines& lines)
{
    std::optional<QString> line = lines.readLine();
    if (!line)
        throw ReadFailure {};
    return *line;
}

void Skip(PowerFileLines& lines, int n)
{
    for (int i = 0; i < n; ++i)
        (void)Next(lines); // skipped
}

// Only trailing spaces are removed; tabs stay.
[[nodiscard]] QString RightTrimmed(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}

// Columns first..last (1-based) of a line, as far as the line reaches.
[[nodiscard]] QString Columns(const QString& line, int first, int last)
{
    return line.mid(first - 1, last - first + 1);
}

// Surrounding whitespace is trimmed first. Empty text, non-numbers, infinities and NaN all give no
// value.
[[nodiscard]] std::optional<double> NumberOf(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

[[nodiscard]] double Number(const QString& text)
{
    const std::optional<double> v = NumberOf(text);
    if (!v)
        throw ReadFailure {};
    return *v;
}

void ShowReadError(const QString& file, qint64 position)
{
    // Shows the byte position counted from 1.
    Prompt::show({QStringLiteral("Error reading file ") + file,
        QStringLiteral("Unable to read data file at position ") + QString::number(position + 1)
            + QStringLiteral(".\rRe-run the analysis and if the problem recurs, \rcontact Arbelon "
                             "Systems."),
        Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
}

// The name is matched against the list without regard to case; any name not listed gets the
// general subtitle.
[[nodiscard]] QString Kind1Subtitle(const QString& name)
{
    static const char* const titles[][2] = {
        {"power1.out", "Upgradient vs. Downgradient Monitoring Program"},
        {"power2.out", "Intra-Well Control Charts Monitoring Program"},
        {"power3.out", "Intra-Well Sublist Control Charts Program"},
        {"power4.out", "Intra-Well Prediction Limits Monitoring Program"},
        {"power5.out", "Intra-Well Sublist Prediction Limits Program"},
        {"cpower1.out", "Comparison to Background Program"},
    };
    for (const auto& t : titles)
        if (name.compare(QLatin1String(t[0]), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(t[1]);
    return QStringLiteral("Detection Monitoring Program");
}

// The file-name part of a name or path: the text after the last "\", "/" or ":".
[[nodiscard]] QString FileNamePart(const QString& fileName)
{
    // Example: "C:\out\power2.out" gives "power2.out" and "C:power1.out" gives "power1.out". With
    // no separator, cut is -1 and the whole name is returned.
    const qsizetype cut = std::max(
        {fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u':')});
    return fileName.mid(cut + 1);
}

// Reads a title line with one trailing "A" dropped, then three header lines, then six data lines.
// Each data line holds a label (columns 1 to 6), a concentration (8 to 15) and a power percent (23
// to 32). The labels fill XLabels slots 0, 2, ..., 10.
void ReadKind2(PowerChartRecord& r, PowerFileLines& lines)
{
    QString title = RightTrimmed(Next(lines));
    if (title.endsWith(u'A'))
        title.chop(1);
    r.Title = StringUtils::TitleCase(title.trimmed());
    r.Header2 = Next(lines).trimmed();
    r.Header3 = Next(lines).trimmed();
    r.Header4 = Next(lines).trimmed();
    // MinX starts at 1000 and MaxX at 0, so the six concentrations replace them. StandardX is
    // taken from the line labelled "1.00X" or "1.0X".
    r.MaxX = 0;
    r.StandardX = 0;
    r.MinX = 1000;
    for (int k = 0; k < 6; ++k) {
        const QString line = Next(lines);
        const QString label = Columns(line, 1, 6).trimmed();
        r.XLabels[size_t(2 * k)] = label;
        const float concentration = float(Number(Columns(line, 8, 15)));
        r.Curve[size_t(k + 1)].X = concentration;
        r.Curve[size_t(k + 1)].Y = float(Number(Columns(line, 23, 32)) / 100);
        r.MinX = std::min(r.MinX, concentration);
        r.MaxX = std::max(r.MaxX, concentration);
        if (label == QLatin1String("1.00X") || label == QLatin1String("1.0X"))
            r.StandardX = concentration;
    }
    // Curve X becomes a fraction of the largest concentration: 5, 10 and 20 with a maximum of 20
    // give 0.25, 0.5 and 1. MinX, MaxX and StandardX keep the raw units.
    if (r.MaxX > 0)
        for (int k = 1; k <= 6; ++k)
            r.Curve[size_t(k)].X /= r.MaxX;
    if (r.StandardX == 0)
        r.StandardX = r.MaxX;
    // When no concentration is above 0, MaxX is taken from the last label minus its final
    // character: "2.00X" gives 2, and text that is no number gives 0.
    if (r.MaxX == 0) {
        QString label = r.XLabels[10];
        label.chop(1);
        r.MaxX = float(NumberOf(label).value_or(0));
    }
    r.YCaption = QStringLiteral("Power %");
    r.XCaption = QStringLiteral("True Concentration as fraction of Standard");
    r.Subtitle = StringUtils::TitleCase(r.Header2) + QStringLiteral(" at Location ") + r.Header4;
}

void ReadKind1(PowerChartRecord& r, PowerFileLines& lines, const QString& name)
{
    r.Title = QStringLiteral("False Positive and False Negative Rates for Current");
    r.XCaption = QStringLiteral("S. D. Units");
    r.YCaption = QStringLiteral("Power %");
    // XLabels run from "0.0" to "5.0" in steps of 0.5.
    for (int k = 0; k <= 10; ++k)
        r.XLabels[size_t(k)] = StringUtils::Format(k * 0.5, QStringLiteral("0.0"));
    for (int k = 0; k < 6; ++k) {
        QString line = RightTrimmed(Next(lines));
        // If columns 6 to 15 are not a number, one character is cut from the end of the
        // space-trimmed line and the columns are read again; Number below throws if they still
        // fail.
        if (!NumberOf(Columns(line, 6, 15)))
            line.chop(1); // a flag character after the power
        // Columns 1 to 5 hold standard-deviation units, divided by 5; columns 6 to 15 hold the
        // power percent, divided by 100.
        r.Curve[size_t(k + 1)].X = float(Number(Columns(line, 1, 5)) / 5);
        r.Curve[size_t(k + 1)].Y = float(Number(Columns(line, 6, 15)) / 100);
    }
    r.Subtitle = Kind1Subtitle(name);
}

} // namespace

void DefaultPowerColours(PowerColourTable& table)
{
    table[PowerColourTable::Curve] = 16711680;      // RGB (0, 0, 255)
    table[PowerColourTable::Background] = 12632256; // RGB (192, 192, 192)
}

// Starts from the defaults, then reads two values. An entry is replaced only when its value
// converts to an integer, so a missing or bad entry keeps its default.
void ReadPowerColours(PowerColourTable& table, const QString& store)
{
    DefaultPowerColours(table);
    const QString defaults
        = QString::number(table[0]) + QLatin1Char(',') + QString::number(table[1]);
    QVariantList values;
    INISettings::ReadINISetting(QStringLiteral("StatPower"), QStringLiteral("Colors"), defaults,
        store, values, 2, INISettings::TypeLong, INISettings::UseAutomatic, QStringLiteral(","),
        QStringLiteral("."), false);
    for (int k = 0; k < 2 && k < values.size(); ++k) {
        bool ok = false;
        const qint32 value = values[k].toInt(&ok);
        if (ok)
            table[k] = value;
    }
}

// Writes entries 0 and 1 as one comma list, the form ReadPowerColours reads back.
void SavePowerColours(const PowerColourTable& table, const QString& store)
{
    INISettings::SaveINISetting(QStringLiteral("StatPower"), QStringLiteral("Colors"),
        QString::number(table[0]) + QLatin1Char(',') + QString::number(table[1]), store,
        INISettings::UseAutomatic, QStringLiteral(","));
}

bool BuildPowerIndex(const QString& path, GraphIndex& index, int& count)
{
    // A missing file is not an error: the call returns true and leaves index and count untouched.
    if (!QFile::exists(path))
        return true;
    PowerFileLines lines;
    GraphIndex built;
    int n = 0;
    try {
        if (!lines.open(path))
            throw ReadFailure {};
        // Seven header lines come before the first record.
        Skip(lines, 7);
        while (!lines.atEnd()) {
            ++n;
            GraphIndexRow row;
            // Each row records the byte position of the record's first line.
            row.Position = lines.position();
            const QString first = Next(lines);
            // A record that starts with "POWER" spans ten lines and supplies its own title and
            // subtitle. Any other record spans six lines and gets a fixed title.
            if (first.trimmed().left(5) == QLatin1String("POWER")) {
                row.Title = Next(lines).trimmed();
                Skip(lines, 1);
                row.Subtitle = Next(lines).trimmed();
                Skip(lines, 1);
            } else {
                row.Title = QStringLiteral("Statistical Power");
                row.Subtitle = row.Title;
            }
            Skip(lines, 5);
            built.append(row);
        }
    } catch (const ReadFailure&) {
        // On failure the user sees the position, the index is emptied and the count set to 0. On
        // success both are replaced together.
        ShowReadError(path, lines.position());
        index = GraphIndex {};
        count = 0;
        return false;
    }
    index = built;
    count = n;
    return true;
}

bool ReadPowerFile(
    PowerChartRecord& record, const QString& fileName, const QString& path, qint64 position)
{
    // The file-name part chooses the kind and names the file in an error message; path is the file
    // actually opened.
    const QString name = FileNamePart(fileName);
    PowerFileLines lines;
    try {
        if (!lines.open(path))
            throw ReadFailure {};
        lines.seek(position);
        // The Y labels run from "100." down to "0." in steps of 10: k = 3 gives "70.".
        for (int k = 0; k <= 10; ++k)
            record.YLabels[size_t(k)] = QString::number(100 - 10 * k) + QLatin1Char('.');
        if (name.compare(QLatin1String("cpower2.out"), Qt::CaseInsensitive) == 0) {
            record.Kind = 2;
            ReadKind2(record, lines);
        } else {
            record.Kind = 1;
            ReadKind1(record, lines, name);
        }
        // Point 0 extends the line through points 1 and 2 back one step: X1 = 0.2 and X2 = 0.4
        // give X0 = 0. Point 7 sits at X 1.2 with point 6's Y.
        PowerPoint& p0 = record.Curve[0];
        p0.X = 2 * record.Curve[1].X - record.Curve[2].X;
        p0.Y = 2 * record.Curve[1].Y - record.Curve[2].Y;
        record.Curve[7].X = 6.0f / 5;
        record.Curve[7].Y = record.Curve[6].Y;
    } catch (const ReadFailure&) {
        // By the time a read fails, the record may already hold some fields from this read.
        ShowReadError(name, lines.position());
        return false;
    }
    return true;
}

bool PowerChartHasData(const PowerChartRecord& record)
{
    // Only the Y values of points 1 to 6 count; points 0 and 7 are derived from them.
    for (int k = 1; k <= 6; ++k)
        if (record.Curve[size_t(k)].Y != 0)
            return true;
    return false;
}

namespace {

// The power print options have their own section; the colours are written to "StatPower"/"Colors"
// through SavePowerColours.
const QString PrintSection = QStringLiteral("StatPowerPrint");

[[nodiscard]] QString ReadWord(const QString& key, const QString& defaultText, const QString& store)
{
    QVariantList values;
    INISettings::ReadINISetting(PrintSection, key, defaultText, store, values, 1,
        INISettings::TypeText, INISettings::UseAutomatic, QStringLiteral(","), QStringLiteral("."),
        false);
    return values.value(0).toString();
}

// Reads one integer and narrows it to qint16; an empty read gives 0.
[[nodiscard]] qint16 ReadInteger(
    const QString& key, const QString& defaultText, const QString& store)
{
    QVariantList values;
    INISettings::ReadINISetting(PrintSection, key, defaultText, store, values, 1,
        INISettings::TypeInteger, INISettings::UseAutomatic, QStringLiteral(","),
        QStringLiteral("."), false);
    return qint16(values.value(0).toInt());
}

void Write(const QString& key, const QString& value, const QString& store)
{
    INISettings::SaveINISetting(
        PrintSection, key, value, store, INISettings::UseAutomatic, QStringLiteral(","));
}

[[nodiscard]] bool Is(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

[[nodiscard]] QString TrueFalse(qint16 value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void ReadWriteStatPowerPrintSettings(
    SettingsDirection direction, StatPowerPrintSettings& s, const QString& store)
{
    if (direction == SettingsDirection::Write) {
        Write(QStringLiteral("Isolate"), TrueFalse(s.Isolate), store);
        Write(QStringLiteral("ShowGrid"), TrueFalse(s.ShowGrid), store);
        Write(QStringLiteral("Across"), QString::number(s.Across), store);
        Write(QStringLiteral("Down"), QString::number(s.Down), store);
        Write(QStringLiteral("Filter"),
            s.Filter ? QStringLiteral("All") : QStringLiteral("Selected"), store);
        SavePowerColours(s.Colours, store);
        Write(QStringLiteral("LineThick"), QString::number(s.LineThick), store);
        return;
    }
    s.Isolate = Is(ReadWord(QStringLiteral("Isolate"), QStringLiteral("False"), store), "True");
    s.ShowGrid = Is(ReadWord(QStringLiteral("ShowGrid"), QStringLiteral("False"), store), "True");
    s.Across = ReadInteger(QStringLiteral("Across"), QStringLiteral("1"), store);
    s.Down = ReadInteger(QStringLiteral("Down"), QStringLiteral("1"), store);
    // "All" in any case reads as -1 and any other word as 0, the reverse of the write just above.
    s.Filter = Is(ReadWord(QStringLiteral("Filter"), QStringLiteral("All"), store), "All") ? -1 : 0;
    ReadPowerColours(s.Colours, store);
    // LineThick defaults to 2 and is clamped to 1 to 9; Across and Down are taken as read.
    s.LineThick = std::max<qint16>(
        std::min<qint16>(ReadInteger(QStringLiteral("LineThick"), QStringLiteral("2"), store), 9),
        1);
}

} // namespace PowerBase
