// OwnCsvExport: the program's own CSV export, recognised by its heading line.
#include "import/OwnCsvExport.h"

#include "app/HelpTopic.h"
#include "import/DateParser.h"
#include "import/ImportTextReader.h"
#include "import/MergePreviewCheck.h"
#include "import/NumberLanguages.h"
#include "import/ReportCount.h"
#include "platform/Prompt.h"

#include <QFile>

#include <algorithm>

namespace OwnCsvExport {

namespace {

constexpr char Heading[] = R"("Adverse Event","Drug","Date","# of AEs","# at Risk")";

// Counts of the forms the export writes, each with its value: three decimals
// after a point (a grouped thousand to some languages), one decimal, and a
// power of ten.
struct Probe {
    const char* text;
    double value;
};
constexpr Probe Probes[] = {{"381.621", 381.621}, {"2.5", 2.5}, {"1e20", 1e20}};

[[nodiscard]] ReportCount::Language countLanguage(
    const clsMergeFormat& format, const QLocale& desktop)
{
    return format.NumberLanguage.isEmpty() ? ReportCount::Language(desktop)
                                           : format.CountLanguage();
}

// The first line of the file at path, when it may be the heading; empty for
// any other file or one that cannot be read.
[[nodiscard]] QString firstLineOf(const QString& path)
{
    QFile file;
    if (ImportTextReader::OpenAtFirstLine(file, path) < 0)
        return {};
    // The heading and its line end: no more is read of a file of any size.
    QByteArray start = file.read(qsizetype(sizeof Heading) + 1);
    const auto end
        = std::find_if(start.begin(), start.end(), [](char c) { return c == '\r' || c == '\n'; });
    start.truncate(end - start.begin());
    return QString::fromUtf8(start);
}

} // namespace

QString HeadingLine()
{
    return QString::fromLatin1(Heading);
}

bool IsHeadingLine(QByteArrayView line)
{
    return line == QByteArrayView(Heading);
}

bool IsHeadingLine(const QString& line)
{
    return line == QLatin1String(Heading);
}

QString DateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString ProgramNumbers()
{
    return QStringLiteral("C");
}

std::optional<clsMergeFormat> FormatFor(const QString& firstLine, const clsMergeFormat& current,
    ExportDateOrder::Order dates, const QLocale& desktop)
{
    if (!IsHeadingLine(firstLine))
        return std::nullopt;
    clsMergeFormat format;
    format.copy(current);
    format.Delimited = true;
    format.Delimiter = QStringLiteral("<CSV>");
    // The export's columns: names, the date, then the two counts.
    format.Field(clsMergeFormat::AdverseEvent).Entry = 1;
    format.Field(clsMergeFormat::Drug).Entry = 2;
    format.Field(clsMergeFormat::Date).Entry = 3;
    format.Field(clsMergeFormat::NumAEs).Entry = 4;
    format.Field(clsMergeFormat::NumRisk).Entry = 5;
    int dateFormat = ExportDateOrder::DateFormatOf(dates);
    if (dateFormat < 0)
        // Until the merge reads the order from every date, or asks.
        dateFormat = ExportDateOrder::DesktopDateFormat(desktop);
    format.DateFormat = qint16(dateFormat);
    format.NumberLanguage = ProgramNumbers();
    return format;
}

std::optional<Recognition> Recognise(
    const QString& path, const clsMergeFormat& current, const QLocale& desktop)
{
    if (!IsHeadingLine(firstLineOf(path)))
        return std::nullopt;
    // The dates of the first lines: the export's third field. A year-first
    // date is the export as it is written today; past a date of the older
    // form the lines are read on, since a later one may be of the other order.
    ExportDateOrder::Tally dates;
    bool allRead = false;
    ImportTextReader file;
    QByteArrayView line;
    if (file.open(path) && file.readLineBytes(line)) { // the heading
        for (qint64 read = 0; dates.yearFirst == 0 && !dates.settled(); ++read) {
            if (!file.readLineBytes(line)) {
                allRead = !file.failed();
                break;
            }
            if (read == SampleLines)
                break; // a line past them: the file goes on
            if (file.longLine())
                break; // no record, and not worth reading through
            dates.add(ExportDateOrder::CsvField(line, 3));
        }
    }
    Recognition recognition;
    recognition.dates = dates.order();
    recognition.allRead = allRead;
    recognition.format = *FormatFor(HeadingLine(), current, recognition.dates, desktop);
    return recognition;
}

QString RecognisedNote(
    const clsMergeFormat& format, int parts, ExportDateOrder::Order dates, bool allRead)
{
    using ExportDateOrder::Order;
    const QString dateFormat = ParseLabData::DateFormatNames().value(format.DateFormat);
    QStringList set;
    bool twoOrders = false;
    if (parts & Columns)
        set << QStringLiteral("columns");
    if (parts & Dates) {
        if (dates == Order::Both)
            twoOrders = true;
        else if (dates == Order::Unknown || (dates == Order::Alike && !allRead))
            set << QStringLiteral("dates (order read at Merge)");
        else if (dates == Order::YearFirst || allRead)
            set << QStringLiteral("dates (%1)").arg(dateFormat);
        else
            set << QStringLiteral("dates (%1 in the first %2 records)")
                       .arg(dateFormat)
                       .arg(SampleLines);
    }
    if (parts & Numbers)
        set << QStringLiteral("numbers (as programs write them)");
    if (set.isEmpty() && !twoOrders)
        return {};
    QString note = QStringLiteral("Recognised as records exported by Vigitrax");
    const bool anySet = !set.isEmpty();
    if (anySet) {
        const QString last = set.takeLast();
        note += QStringLiteral(": %1 set from the file")
                    .arg(set.isEmpty()
                            ? last
                            : set.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
    }
    if (twoOrders)
        note += (anySet ? QStringLiteral("; ") : QStringLiteral(": "))
            + QStringLiteral("dates in two orders");
    return note + u'.';
}

QString CountsReadOtherwise(const clsMergeFormat& format, const QLocale& desktop)
{
    const ReportCount::Language language = countLanguage(format, desktop);
    QStringList otherwise;
    for (const Probe& probe : Probes) {
        const QString text = QString::fromLatin1(probe.text);
        const ReportCount::Reading reading = ReportCount::Read(text, language);
        if (reading.ok && reading.value == probe.value)
            continue;
        otherwise << (reading.ok
                ? QStringLiteral("%1 would be stored as %2")
                      .arg(text, MergePreviewCheck::ShownCount(reading.value, desktop))
                : QStringLiteral("%1 would not be merged").arg(text));
    }
    return otherwise.join(QStringLiteral("; "));
}

bool MergeAsSet(const QString& path, const clsMergeFormat& format, const QLocale& desktop)
{
    if (!IsHeadingLine(firstLineOf(path)))
        return true;
    const QString otherwise = CountsReadOtherwise(format, desktop);
    if (otherwise.isEmpty())
        return true;
    const QString setting = format.NumberLanguage.isEmpty()
        ? QStringLiteral("the desktop's language, ") + NumberLanguages::Name(desktop)
        : NumberLanguages::Name(QLocale(format.NumberLanguage));
    const QString text = QStringLiteral(
        "%1 holds records exported by Vigitrax, whose counts are written as programs write "
        "numbers: with a point and no thousands separator, and a power of ten for the "
        "largest (2.5, 381.621, 1e20). Numbers is set to %2, which reads them otherwise: "
        "%3.\r\nTo merge the counts as they were exported, answer No and choose \"As "
        "programs write them\" under Numbers > Language, or select the file again.\r\nMerge the "
        "file with its "
        "numbers read as %2 all the same?")
                             .arg(path, setting, otherwise);
    Prompt::Message question {QStringLiteral("Numbers of Exported Records"), text,
        Prompt::Icon::Question, Prompt::Buttons::YesNo, 2};
    question.helpTopic = HelpTopics::number(HelpTopic::MergeNumbers);
    return Prompt::show(question) == Prompt::Yes;
}

} // namespace OwnCsvExport
