// OwnCsvExport: the program's own CSV export, recognised by its heading line.
#include "import/OwnCsvExport.h"

#include "app/HelpTopic.h"
#include "app/TypedDate.h"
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

// The date formats (DateParser) of the export's two date orders; the formats
// with "/" read the desktop's "." or "-" between the parts alike.
constexpr qint16 MonthFirst = 5; // mm/dd/yyyy
constexpr qint16 DayFirst = 1;   // dd/mm/yyyy

// Counts of the forms the export writes, each with its value: three decimals
// after a point (a grouped thousand to some languages), one decimal, and a
// power of ten.
struct Probe {
    const char* text;
    double value;
};
constexpr Probe Probes[] = {{"381.621", 381.621}, {"2.5", 2.5}, {"1e20", 1e20}};

ReportCount::Language countLanguage(const clsMergeFormat& format, const QLocale& desktop)
{
    return format.NumberLanguage.isEmpty() ? ReportCount::Language(desktop)
                                           : format.CountLanguage();
}

// The first line of the file at path, when it may be the heading; empty for
// any other file or one that cannot be read.
QString firstLineOf(const QString& path)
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

QString DateText(const QDate& date, const QLocale& desktop)
{
    if (TypedDate::OrderOf(desktop) == TypedDate::PartOrder::MonthDayYear)
        return TypedDate::ShortText(date, desktop);
    const QString shown = TypedDate::ShownFormat(desktop);
    const auto mark = std::find_if(shown.begin(), shown.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-');
    });
    return date.toString(
        QStringLiteral("dd%1MM%1yyyy").arg(mark == shown.end() ? QLatin1Char('/') : *mark));
}

QString ProgramNumbers()
{
    return QStringLiteral("C");
}

std::optional<clsMergeFormat> FormatFor(
    const QString& firstLine, const clsMergeFormat& current, const QLocale& desktop)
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
    format.DateFormat
        = TypedDate::OrderOf(desktop) == TypedDate::PartOrder::MonthDayYear ? MonthFirst : DayFirst;
    format.NumberLanguage = ProgramNumbers();
    return format;
}

std::optional<clsMergeFormat> FormatOfFile(
    const QString& path, const clsMergeFormat& current, const QLocale& desktop)
{
    return FormatFor(firstLineOf(path), current, desktop);
}

QString RecognisedNote(const clsMergeFormat& format)
{
    return QStringLiteral("Recognised as records exported by Vigitrax: columns, dates (%1) and "
                          "numbers (as programs write them) set from the file.")
        .arg(ParseLabData::DateFormatNames().value(format.DateFormat));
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
