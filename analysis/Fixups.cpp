// Fixups: the rewrite of an engine graph file after a run.
#include "Fixups.h"

#include "AppGlobals.h"
#include "File.h"
#include "FileUtils.h"
#include "Prompt.h"
#include "StringUtils.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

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

// One graph record as read: the lines kept as they are, and the series
// lines and counts the rewrite changes.
struct PlotRecord {
    QByteArrayList head;         // status line and the two title lines
    int seriesCount = 0;         // N of the series-count line
    QByteArrayList series;       // the N series lines
    QByteArrayList tail;         // axis label, the K, P, Q and R blocks
    int topCode = LowestTopCode; // highest symbol code among the points
    bool hasCode10 = false;      // a point of symbol code 10 was met
};

class PlotReader {
public:
    explicit PlotReader(QFile& file) : file(file) { }

    bool AtEnd() const { return file.atEnd(); }
    qint64 NextPosition() const { return file.pos() + 1; }

    QByteArray Line()
    {
        if (file.atEnd())
            throw ReadFailure {};
        QByteArray line;
        FileUtils::ReadRawLineAnyEol(file, line, crlfSeen);
        if (file.error() != QFileDevice::NoError)
            throw ReadFailure {};
        return line;
    }

    // A count line: its trimmed text read as a whole number, not negative.
    int Count(QByteArrayList& keep)
    {
        const QByteArray line = Line();
        keep << line;
        return Number(line.trimmed());
    }

    static int Number(const QByteArray& text)
    {
        const QString value = QString::fromLatin1(text);
        if (!StringUtils::IsNumeric(value))
            throw ReadFailure {};
        // Counts are not held to 16 bits: a pair may have any number of points.
        bool ok = false;
        const qint32 number = StringUtils::CLng(StringUtils::ToDouble(value), &ok);
        if (!ok || number < 0)
            throw ReadFailure {};
        return number;
    }

    PlotRecord Record()
    {
        PlotRecord record;
        for (int i = 0; i < 3; ++i)
            record.head << Line();
        QByteArrayList countLine;
        record.seriesCount = Count(countLine);
        for (int i = 0; i < record.seriesCount; ++i)
            record.series << Line();
        record.tail << Line(); // value-axis label
        const int valueLabels = Count(record.tail);
        for (int i = 0; i < valueLabels; ++i)
            record.tail << Line();
        const int dateLabels = Count(record.tail);
        for (int i = 0; i < 2 * dateLabels; ++i)
            record.tail << Line();
        const int points = Count(record.tail);
        for (int i = 0; i < 2 * points; ++i) {
            const QByteArray line = Line();
            record.tail << line;
            const QByteArray codeText = line.trimmed().right(2).trimmed();
            const QString value = QString::fromLatin1(codeText);
            if (!StringUtils::IsNumeric(value))
                throw ReadFailure {};
            bool ok = false;
            const int code = StringUtils::CInt(StringUtils::ToDouble(value), &ok);
            if (!ok || code > AddedSlot)
                throw ReadFailure {};
            if (code == AddedSlot)
                record.hasCode10 = true;
            record.topCode = std::max(record.topCode, code);
        }
        const int limitLines = Count(record.tail);
        for (int i = 0; i < 2 * limitLines; ++i)
            record.tail << Line();
        return record;
    }

private:
    QFile& file;
    bool crlfSeen = false; // kept between line reads, as the reader asks
};

// A series line of a known status: the label padded to 16 columns, then the
// slot number, symbol code and flag in four columns each.
QByteArray StatusSeriesLine(const QByteArray& label, int slot)
{
    const StatusSlot& entry = StatusTable[slot - 1];
    return label.leftJustified(16, ' ') + QByteArray::number(slot).rightJustified(4, ' ')
        + QByteArray::number(entry.symbolCode).rightJustified(4, ' ')
        + QByteArray::number(entry.flag).rightJustified(4, ' ');
}

QByteArray SeriesLine(const QByteArray& line)
{
    const QByteArray label = line.trimmed();
    for (int slot = 1; slot <= 10; ++slot)
        if (label.compare(StatusTable[slot - 1].name, Qt::CaseInsensitive) == 0)
            return StatusSeriesLine(label, slot);
    return label;
}

// False when the work file could not take the record.
bool WriteRecord(QFile& out, const PlotRecord& record)
{
    QByteArrayList lines = record.head;
    const int extra = record.hasCode10 ? 1 : 0;
    lines << QByteArray::number(record.seriesCount + extra).rightJustified(12, ' ')
            + QByteArray::number(record.topCode).rightJustified(12, ' ');
    for (const QByteArray& line : record.series)
        lines << SeriesLine(line);
    if (record.hasCode10)
        lines << StatusSeriesLine(QByteArray(), AddedSlot);
    lines << record.tail;
    for (const QByteArray& line : std::as_const(lines))
        if (out.write(line + "\r\n") != line.size() + 2)
            return false;
    return true;
}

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

bool FixupPlotFile(const QString& fileName, QString* writeFailure)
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
        try {
            while (!reader.AtEnd()) {
                if (!WriteRecord(out, reader.Record()))
                    break;
            }
        } catch (const ReadFailure&) {
            readFailed = true;
            failedAt = reader.NextPosition();
        }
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
