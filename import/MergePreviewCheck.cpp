// MergePreviewCheck: the merge's verdict on a line, with its counts as stored.
#include "import/MergePreviewCheck.h"

#include "import/DateOrderLook.h"
#include "import/OwnCsvExport.h"
#include "import/ParseLabData.h"

namespace MergePreviewCheck {

QString ShownCount(double value, const QLocale& desktop)
{
    QLocale shown = desktop;
    shown.setNumberOptions(QLocale::OmitGroupSeparator);
    return shown.toString(value, 'f', QLocale::FloatingPointShortest);
}

QString LineCheck(const QString& line, const clsMergeFormat& format, const QLocale& desktop,
    const ThousandsLook::Tally* file)
{
    // The merge passes over the heading of the program's own export.
    if (OwnCsvExport::IsHeadingLine(line))
        return QStringLiteral("OK: the heading of exported records, passed over by the merge");
    ParseLabData::RecordFields record;
    QString error;
    ParseLabData::ExtractRecordFields(record, line, format, error);
    // A refused line whose quotes the format does not read is told by that
    // cause, as the merge tells it, whatever check refused the values.
    if (!error.trimmed().isEmpty()) {
        (void)ParseLabData::QuotedDelimiterReason(
            line, format, error); // its reason, if any, in error
        return error;
    }
    // The date as written: the record holds its yyyymmdd text once checked.
    const QString dateText = record.date.trimmed();
    // Read by the one reader the check and the merge use.
    const ReportCount::Language numbers = format.CountLanguage();
    const QString warning = file && !numbers.named
        ? ThousandsLook::LineWarning(record.numAEs, record.numRisk, *file, numbers)
        : QString();
    const auto warned = [&](const QString& check) {
        return warning.isEmpty() ? check : check + QLatin1Char(' ') + warning;
    };
    ParseLabData::Refusal refusal;
    if (!ParseLabData::ValidateRecord(record, format, error, QStringLiteral("Drug"), &refusal)) {
        (void)ParseLabData::QuotedDelimiterReason(
            line, format, error, &refusal); // its reason, if any, in error
        // A count that reads two ways is not invalid: it is told so, with
        // what settles it.
        if (refusal.kind == ParseLabData::Refusal::Kind::CountTwoWays) {
            const bool atRisk = refusal.field == clsMergeFormat::NumRisk;
            const QString told = ThousandsLook::TwoReadings(
                atRisk ? record.numRisk : record.numAEs, file, numbers);
            if (!told.isEmpty())
                return (atRisk ? QStringLiteral("Number At Risk ")
                               : QStringLiteral("Number of Adverse Events "))
                    + told;
        }
        return warned(error);
    }
    const auto stored = [&](const QString& caption, const QString& text) {
        return caption + QLatin1Char(' ') + text + QStringLiteral(" \u2192 ")
            + ShownCount(ParseLabData::CountValue(text, nullptr, numbers), desktop);
    };
    const QString counts
        = stored(ParseLabData::GetImportFieldNames(clsMergeFormat::NumAEs), record.numAEs)
        + QStringLiteral("; ")
        + stored(ParseLabData::GetImportFieldNames(clsMergeFormat::NumRisk), record.numRisk)
        + QStringLiteral("; ") + ParseLabData::GetImportFieldNames(clsMergeFormat::Date)
        + QLatin1Char(' ') + dateText + QStringLiteral(" \u2192 ")
        + DateOrderLook::Spelled(record.reportDate, desktop);
    // A line in doubt is not OK: it shows in red.
    return warning.isEmpty() ? QStringLiteral("OK: ") + counts : warned(counts + QLatin1Char('.'));
}

} // namespace MergePreviewCheck
