// RecordExportFormat: the lines of the CSV and formatted record exports.
#include "maintenance/RecordExportFormat.h"

#include "app/TypedDate.h"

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

// Room for the shortest fixed-point text of any double: 309 digits before the
// point of the largest, 2 + 323 zeros and a digit of the smallest, and a sign.
constexpr int CountTextRoom = 400;

// The shortest fixed-point text of the value that reads back as it.
char* countDigits(char* first, char* last, double value)
{
    return std::to_chars(first, last, value, std::chars_format::fixed).ptr;
}

// A CSV count: its digits alone (with a minus sign when negative), no blanks.
void appendPrinted(QByteArray& line, double value)
{
    char buffer[CountTextRoom];
    line.append(buffer, countDigits(buffer, buffer + sizeof buffer, value) - buffer);
}

// A formatted count: rounded, halves away from zero, right-aligned. A whole
// double is written exactly at every size (adding 0 turns -0 into 0).
void appendRounded(QByteArray& line, double value)
{
    char buffer[CountTextRoom];
    const char* end = std::to_chars(
        buffer, buffer + sizeof buffer, std::round(value) + 0.0, std::chars_format::fixed, 0)
                          .ptr;
    const int length = int(end - buffer);
    if (length < CountWidth)
        line.append(CountWidth - length, ' ');
    line.append(buffer, length);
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

QString CountText(double value)
{
    char buffer[CountTextRoom];
    return QString::fromLatin1(buffer, countDigits(buffer, buffer + sizeof buffer, value) - buffer);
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

QString CsvRecord(const QString& adverseEvent, const QString& drug, const QDate& date,
    double numAEs, double numAtRisk)
{
    return CsvRecord(adverseEvent, drug, TypedDate::ShortText(date), numAEs, numAtRisk);
}

QString TextRecord(const Widths& widths, const QString& adverseEvent, const QString& drug,
    const QDate& date, double numAEs, double numAtRisk)
{
    return TextRecord(widths, adverseEvent, drug, TypedDate::ShortText(date), numAEs, numAtRisk);
}

QString CsvRecord(const QString& adverseEvent, const QString& drug, const QString& dateText,
    double numAEs, double numAtRisk)
{
    QByteArray line = CsvName(adverseEvent) + ',' + CsvName(drug) + ',' + dateText.toUtf8();
    AppendCsvCounts(line, numAEs, numAtRisk);
    return QString::fromUtf8(line);
}

QString TextRecord(const Widths& widths, const QString& adverseEvent, const QString& drug,
    const QString& dateText, double numAEs, double numAtRisk)
{
    QByteArray line = TextName(adverseEvent, widths.adverseEvent) + TextName(drug, widths.drug)
        + TextDate(dateText);
    AppendTextCounts(line, numAEs, numAtRisk);
    return QString::fromUtf8(line);
}

QByteArray CsvName(const QString& name)
{
    return quoted(name).toUtf8();
}

void AppendCsvCounts(QByteArray& line, double numAEs, double numAtRisk)
{
    line += ',';
    appendPrinted(line, numAEs);
    line += ',';
    appendPrinted(line, numAtRisk);
}

QByteArray TextName(const QString& name, int width)
{
    // Widths count the name's UTF-16 code units, as its length does.
    return left(name, width).toUtf8();
}

QByteArray TextDate(const QString& dateText)
{
    return right(dateText, DateWidth).toUtf8();
}

void AppendTextCounts(QByteArray& line, double numAEs, double numAtRisk)
{
    appendRounded(line, numAEs);
    line += ' ';
    appendRounded(line, numAtRisk);
}

} // namespace RecordExportFormat
