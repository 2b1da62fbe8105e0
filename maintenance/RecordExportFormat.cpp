// RecordExportFormat: the lines of the CSV and formatted record exports.
#include "RecordExportFormat.h"

#include "TypedDate.h"

#include <charconv>
#include <cmath>

namespace RecordExportFormat {

namespace {

const QString AdverseEventTitle = QStringLiteral("Adverse Event");
const QString DrugTitle = QStringLiteral("Drug");
const QString DateTitle = QStringLiteral("Date");
const QString NumAEsTitle = QStringLiteral("# of AEs");
const QString NumAtRiskTitle = QStringLiteral("# at Risk");

constexpr int DateWidth = 10;
constexpr int CountWidth = 9;

int widthOf(int titleLength, const QStringList& names)
{
    int width = titleLength;
    for (const QString& name : names)
        width = qMax(width, int(name.size()));
    return width + 1;
}

QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString printed(float value)
{
    const QString digits = CountText(std::fabs(value));
    return (value < 0 ? QLatin1Char('-') : QLatin1Char(' ')) + digits + QLatin1Char(' ');
}

QString rounded(float value)
{
    return QString::number(std::llround(double(value)));
}

QString left(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

QString right(const QString& text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

} // namespace

QString CountText(float value)
{
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

Widths CalcExportColumnWidths(
    const QStringList& consideredAdverseEvents, const QStringList& consideredDrugs)
{
    return {widthOf(AdverseEventTitle.size(), consideredAdverseEvents),
        widthOf(DrugTitle.size(), consideredDrugs)};
}

QString CsvHeader()
{
    return QStringList {quoted(AdverseEventTitle), quoted(DrugTitle), quoted(DateTitle),
        quoted(NumAEsTitle), quoted(NumAtRiskTitle)}
        .join(QLatin1Char(','));
}

QString TitleLine(const QString& studyName)
{
    QString line = QStringLiteral("Database Records");
    if (!studyName.isEmpty())
        line += QStringLiteral(" for ") + studyName;
    return line;
}

QString TextHeader(const Widths& widths)
{
    return left(AdverseEventTitle, widths.adverseEvent) + left(DrugTitle, widths.drug)
        + right(DateTitle, DateWidth) + right(NumAEsTitle, CountWidth) + QLatin1Char(' ')
        + right(NumAtRiskTitle, CountWidth);
}

QString CsvRecord(const QString& adverseEvent, const QString& drug, const QDate& date, float numAEs,
    float numAtRisk)
{
    return CsvRecord(adverseEvent, drug, TypedDate::ShortText(date), numAEs, numAtRisk);
}

QString TextRecord(const Widths& widths, const QString& adverseEvent, const QString& drug,
    const QDate& date, float numAEs, float numAtRisk)
{
    return TextRecord(widths, adverseEvent, drug, TypedDate::ShortText(date), numAEs, numAtRisk);
}

QString CsvRecord(const QString& adverseEvent, const QString& drug, const QString& dateText,
    float numAEs, float numAtRisk)
{
    return quoted(adverseEvent) + QLatin1Char(',') + quoted(drug) + QLatin1Char(',') + dateText
        + QLatin1Char(',') + printed(numAEs) + QLatin1Char(',') + printed(numAtRisk);
}

QString TextRecord(const Widths& widths, const QString& adverseEvent, const QString& drug,
    const QString& dateText, float numAEs, float numAtRisk)
{
    return left(adverseEvent, widths.adverseEvent) + left(drug, widths.drug)
        + right(dateText, DateWidth) + right(rounded(numAEs), CountWidth) + QLatin1Char(' ')
        + right(rounded(numAtRisk), CountWidth);
}

} // namespace RecordExportFormat
