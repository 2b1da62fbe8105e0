// RecordExportFormat: the lines of the CSV and formatted record exports.
#include "maintenance/RecordExportFormat.h"

#include "app/TypedDate.h"
#include "import/OwnCsvExport.h"
#include "import/ParseLabData.h"

#include <algorithm>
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

[[nodiscard]] int widthOf(int titleLength, const QStringList& names)
{
    int width = titleLength;
    for (const QString& name : names)
        width = qMax(width, int(name.size()));
    return width + 1;
}

[[nodiscard]] QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// Room for the shortest fixed-point text of any double: 309 digits before the
// point of the largest, 2 + 323 zeros and a digit of the smallest, and a sign.
constexpr int CountTextRoom = 400;

// The shortest text of the value that reads back as it, as programs write
// numbers: in fixed point while that fits the characters a merge keeps a
// count's text in ("2.5", "20000001"), else the shorter of that and its
// shortest digits without a point with the power of ten they need ("1e20",
// "15e15", "12345678901e-15"), which is never longer than any text the study
// could have read the count from (the fewest digits, no point, no "+").
[[nodiscard]] char* countDigits(char* first, char* last, double value)
{
    char* fixed = std::to_chars(first, last, value, std::chars_format::fixed).ptr;
    if (fixed - first <= ParseLabData::MaxCountTextLength)
        return fixed;
    char scientific[64]; // "-d.ddddddddddddddddde-308" at most
    const char* end = std::to_chars(
        scientific, scientific + sizeof scientific, value, std::chars_format::scientific)
                          .ptr;
    const char* e = std::find(static_cast<const char*>(scientific), end, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    char powered[64];
    char* out = powered;
    bool fraction = false;
    for (const char* c = scientific; c != e; ++c) {
        if (*c == '.') {
            fraction = true;
            continue;
        }
        *out++ = *c;
        if (fraction)
            --exponent; // each digit after the point moves the power of ten down
    }
    *out++ = 'e';
    out = std::to_chars(out, powered + sizeof powered, exponent).ptr;
    if (out - powered >= fixed - first)
        return fixed;
    return std::copy(powered, out, first);
}

// A CSV count: its digits alone (with a minus sign when negative), no blanks.
void appendPrinted(QByteArray& line, double value)
{
    char buffer[CountTextRoom];
    line.append(buffer, countDigits(buffer, buffer + sizeof buffer, value) - buffer);
}

// A formatted count: rounded, halves away from zero, right-aligned. A whole
// double is written exactly at every size (adding 0 turns -0 into 0). With
// blankBefore, one that fills its column or more is written whole after a
// blank, so that it never runs into the value before it.
void appendRounded(QByteArray& line, double value, bool blankBefore)
{
    char buffer[CountTextRoom];
    const char* end = std::to_chars(
        buffer, buffer + sizeof buffer, std::round(value) + 0.0, std::chars_format::fixed, 0)
                          .ptr;
    const int length = int(end - buffer);
    line.append(std::max(CountWidth - length, blankBefore ? 1 : 0), ' ');
    line.append(buffer, length);
}

[[nodiscard]] QString left(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

[[nodiscard]] QString right(const QString& text, int width)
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
    // The merge knows the export by this line.
    return OwnCsvExport::HeadingLine();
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
    return CsvRecord(adverseEvent, drug, OwnCsvExport::DateText(date), numAEs, numAtRisk);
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
    // The date comes right before the number of AEs; the extra blank before
    // the number at risk keeps it apart.
    appendRounded(line, numAEs, true);
    line += ' ';
    appendRounded(line, numAtRisk, false);
}

} // namespace RecordExportFormat
