// Fixups: the rewrite of an engine graph file after a run.
#include "Fixups.h"

#include "AppGlobals.h"
#include "BlockLineReader.h"
#include "File.h"
#include "FileUtils.h"
#include "Prompt.h"
#include "StringUtils.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Fixups {

namespace {

// The point statuses a series line can name, with the symbol code and flag
// the graph reader draws them with. The last three slots are empty; a blank
// series line takes slot 8, and slot 10 is the series added for points of
// symbol code 10.
struct StatusSlot {
    const char* name; // series label, compared without regard to case
    int symbolCode;   // marker drawn for the series
    int flag;         // -1 for outliers, else 0
};
constexpr StatusSlot StatusTable[10] = {
    {"Detect", 17, 0},
    {"ND", 1, 0},
    {"J/Trace", 16, 0},
    {"Outlier", 0, -1},
    {"CUSUM", 14, 0},
    {"Verify", 3, 0},
    {"Tie", 2, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
};
constexpr int AddedSlot = 10;    // slot of the series added for code-10 points
constexpr int LowestTopCode = 9; // the highest symbol code is never below this

// Thrown when a record cannot be read; caught in FixupPlotFile.
struct ReadFailure { };

// ASCII white space, as QByteArray::trimmed() takes it.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && IsSpace(text[from]))
        ++from;
    while (to > from && IsSpace(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// A whole number of at most nine digits, as the file's counts and codes are
// written; -1 for any other text.
int PlainNumber(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Any other text is read as the string utilities read a number.
double ReadNumber(QByteArrayView text, bool& ok)
{
    const QString value = QString::fromLatin1(text);
    ok = StringUtils::IsNumeric(value);
    return ok ? StringUtils::ToDouble(value) : 0;
}

// The output of one graph record, built in memory because its series-count
// line depends on the points that follow it.
struct PlotRecord {
    QByteArray head;             // status line and the two title lines, with their ends
    int seriesCount = 0;         // N of the series-count line
    QByteArray series;           // the N rewritten series lines, with their ends
    QByteArray tail;             // axis label, the K, P, Q and R blocks, with their ends
    int topCode = LowestTopCode; // highest symbol code among the points
    bool hasCode10 = false;      // a point of symbol code 10 was met

    void clear()
    {
        head.clear();
        series.clear();
        tail.clear();
        seriesCount = 0;
        topCode = LowestTopCode;
        hasCode10 = false;
    }
};

// A series line of a known status: the label padded to 16 columns, then the
// slot number, symbol code and flag in four columns each.
void AppendStatusSeriesLine(QByteArray& out, QByteArrayView label, int slot)
{
    const StatusSlot& entry = StatusTable[slot - 1];
    char fields[32];
    const int n
        = std::snprintf(fields, sizeof fields, "%4d%4d%4d", slot, entry.symbolCode, entry.flag);
    out += label;
    if (label.size() < 16)
        out.append(16 - label.size(), ' ');
    out.append(fields, n);
    out += "\r\n";
}

void AppendSeriesLine(QByteArray& out, QByteArrayView line)
{
    const QByteArrayView label = Trimmed(line);
    for (int slot = 1; slot <= 10; ++slot)
        if (label.compare(QByteArrayView(StatusTable[slot - 1].name), Qt::CaseInsensitive) == 0) {
            AppendStatusSeriesLine(out, label, slot);
            return;
        }
    out += label;
    out += "\r\n";
}

class PlotReader {
public:
    explicit PlotReader(QFile& file) : lines(file) { }

    bool AtEnd() { return lines.atEnd() && !lines.failed(); }
    qint64 NextPosition() const { return lines.pos() + 1; }

    QByteArrayView Line()
    {
        QByteArrayView line;
        if (!lines.next(line) || lines.failed())
            throw ReadFailure {};
        return line;
    }

    static void Keep(QByteArray& out, QByteArrayView line)
    {
        out += line;
        out += "\r\n";
    }

    // A count line, kept as it is: its trimmed text read as a whole number, not negative.
    int Count(QByteArray& keep)
    {
        const QByteArrayView line = Line();
        Keep(keep, line);
        return Number(Trimmed(line));
    }

    static int Number(QByteArrayView text)
    {
        const int plain = PlainNumber(text);
        if (plain >= 0)
            return plain;
        bool ok = false;
        const double value = ReadNumber(text, ok);
        if (!ok)
            throw ReadFailure {};
        // Counts are not held to 16 bits: a pair may have any number of points.
        const qint32 number = StringUtils::CLng(value, &ok);
        if (!ok || number < 0)
            throw ReadFailure {};
        return number;
    }

    // The symbol code at the end of a point line (its last two characters).
    static int PointCode(QByteArrayView line)
    {
        const QByteArrayView trimmed = Trimmed(line);
        const QByteArrayView codeText
            = Trimmed(trimmed.last(std::min<qsizetype>(2, trimmed.size())));
        int code = PlainNumber(codeText);
        if (code < 0) {
            bool ok = false;
            const double value = ReadNumber(codeText, ok);
            if (!ok)
                throw ReadFailure {};
            code = StringUtils::CInt(value, &ok);
            if (!ok)
                throw ReadFailure {};
        }
        if (code > AddedSlot)
            throw ReadFailure {};
        return code;
    }

    void Record(PlotRecord& record)
    {
        record.clear();
        for (int i = 0; i < 3; ++i)
            Keep(record.head, Line());
        QByteArray countLine;
        record.seriesCount = Count(countLine);
        for (int i = 0; i < record.seriesCount; ++i)
            AppendSeriesLine(record.series, Line());
        Keep(record.tail, Line()); // value-axis label
        const int valueLabels = Count(record.tail);
        for (int i = 0; i < valueLabels; ++i)
            Keep(record.tail, Line());
        const int dateLabels = Count(record.tail);
        for (int i = 0; i < 2 * dateLabels; ++i)
            Keep(record.tail, Line());
        const int points = Count(record.tail);
        for (int i = 0; i < 2 * points; ++i) {
            const QByteArrayView line = Line();
            Keep(record.tail, line);
            const int code = PointCode(line);
            if (code == AddedSlot)
                record.hasCode10 = true;
            record.topCode = std::max(record.topCode, code);
        }
        const int limitLines = Count(record.tail);
        for (int i = 0; i < 2 * limitLines; ++i)
            Keep(record.tail, Line());
    }

private:
    BlockLineReader lines; // the graph file's lines
};

// The rewritten file, handed to the work file in large blocks. False from
// write() when the work file could not take them.
class PlotWriter {
public:
    PlotWriter(QFile& out, const QByteArray& firstLine) : out(out)
    {
        if (!firstLine.isEmpty())
            buffer = firstLine + "\r\n";
    }

    bool Write(const PlotRecord& record)
    {
        const int extra = record.hasCode10 ? 1 : 0;
        char counts[32];
        const int n = std::snprintf(
            counts, sizeof counts, "%12d%12d\r\n", record.seriesCount + extra, record.topCode);
        buffer += record.head;
        buffer.append(counts, n);
        buffer += record.series;
        if (record.hasCode10)
            AppendStatusSeriesLine(buffer, QByteArrayView(), AddedSlot);
        buffer += record.tail;
        return buffer.size() < BlockLineReader::BlockSize || Flush();
    }

    bool Flush()
    {
        const bool written = out.write(buffer) == buffer.size();
        buffer.clear();
        return written;
    }

private:
    QFile& out;
    QByteArray buffer; // rewritten records not yet handed to the file
};

void ShowReadError(const QString& fileName, qint64 position)
{
    Prompt::Message message;
    message.title = QStringLiteral("Error reading file ") + fileName;
    message.text = QStringLiteral("Unable to read data file at position %1.").arg(position)
        + QStringLiteral("\rRe-run the analysis and if the problem recurs, \rcontact Arbelon "
                         "Systems.");
    message.icon = Prompt::Icon::Exclamation;
    message.buttons = Prompt::Buttons::Ok;
    Prompt::show(message);
}

// The work file could not be written: the caller hears why (naming the file) when it asks,
// else the user does.
void ReportWriteFailure(const QString& name, const QString& reason, QString* writeFailure)
{
    const QString text
        = QStringLiteral("The file %1 could not be written in the working folder %2: %3")
              .arg(name, QDir::toNativeSeparators(AppGlobals::UserDataFolder()), reason);
    if (writeFailure) {
        *writeFailure = text;
        return;
    }
    Prompt::Message message;
    message.title = QStringLiteral("File Error ") + name;
    message.text = text;
    message.icon = Prompt::Icon::Exclamation;
    message.buttons = Prompt::Buttons::Ok;
    Prompt::show(message);
}

void ShowRenameError(const QString& fileName, int errorNumber)
{
    Prompt::Message message;
    message.title = QStringLiteral("File Error ") + fileName;
    message.text = QStringLiteral("Unable to rename temporary plot files while converting manual "
                                  "outliers.\r%1\rContact Arbelon Systems.")
                       .arg(errorNumber);
    message.icon = Prompt::Icon::Exclamation;
    message.buttons = Prompt::Buttons::Ok;
    Prompt::show(message);
}

} // namespace

bool FixupPlotFile(const QString& fileName, QString* writeFailure, const QByteArray& firstLine)
{
    const QDir folder(AppGlobals::UserDataFolder());
    const QString graphPath = folder.filePath(fileName);
    const QString workName = QStringLiteral("plot.tmp");
    const QString workPath = folder.filePath(workName);

    QFile in(graphPath);
    QFile out(workPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ReportWriteFailure(workName, out.errorString(), writeFailure);
        return false;
    }
    qint64 failedAt = 0;
    bool readFailed = false;
    if (!in.open(QIODevice::ReadOnly)) {
        readFailed = true;
        failedAt = 1;
    } else {
        PlotReader reader(in);
        PlotWriter writer(out, firstLine);
        PlotRecord record;
        bool writing = true;
        try {
            while (writing && !reader.AtEnd()) {
                reader.Record(record);
                writing = writer.Write(record);
            }
        } catch (const ReadFailure&) {
            readFailed = true;
            failedAt = reader.NextPosition();
        }
        // The records rewritten before a failure stay in the work file.
        if (writing)
            writer.Flush();
    }
    in.close();
    // A file that cannot be written whole (a full disk) is a write failure, not a read one:
    // the work file is of no use and goes.
    const bool written = out.error() == QFileDevice::NoError && out.flush();
    const QString writeError = out.errorString();
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        QFile::remove(workPath);
        ReportWriteFailure(workName, writeError, writeFailure);
        return false;
    }
    if (readFailed) {
        // The work file keeps what was rewritten before the failure.
        ShowReadError(fileName, failedAt);
        return false;
    }

    // A work file of an earlier, interrupted rewrite is of no use any more.
    File::KillFileIfExists(folder.filePath(QStringLiteral("plot2.tmp")));
    // One rename replaces the engine's file, so no moment passes without a
    // graph file under its own name.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(workPath).toStdString()),
        std::filesystem::path(QFile::encodeName(graphPath).toStdString()), error);
    if (error) {
        QFile::remove(workPath);
        ShowRenameError(fileName, error.value());
        return false;
    }
    return true;
}

} // namespace Fixups
