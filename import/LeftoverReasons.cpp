// LeftoverReasons: the leftover lines of a merge counted by kind of reason.
#include "import/LeftoverReasons.h"

#include "import/ImportTextReader.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

using Kind = ParseLabData::Refusal::Kind;

// "1 line", "92,142 lines", grouped as the user's locale groups numbers.
[[nodiscard]] QString lineCount(qint64 count)
{
    return QLocale().toString(count)
        + (count == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

// Whether the merge's help page says how to write what this kind refuses:
// its numbers section covers the forms of a count, not its size.
[[nodiscard]] bool toldOnTheHelpPage(Kind kind)
{
    return kind == Kind::CountTwoWays || kind == Kind::CountNotNumber;
}

// The rule a reason in words tells, without the values of its line: a
// date's fault without what was found, any other reason without its quoted
// values and the characters it names in brackets ("but got (x)"). Counts
// that read two ways are one rule, whatever the readings.
[[nodiscard]] QString ruleOf(const ParseLabData::Refusal& refusal, const QString& text)
{
    if (refusal.kind == Kind::CountTwoWays || refusal.kind == Kind::QuotedDelimiter
        || refusal.kind == Kind::LineTooLong)
        return QString();
    if (refusal.kind == Kind::Date) {
        const qsizetype found = text.indexOf(QLatin1String(" (found \""));
        return found < 0 ? text : text.left(found);
    }
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression bracketed(QStringLiteral("\\([^()]*\\)"));
    return QString(text)
        .replace(quoted, QStringLiteral("\"\""))
        .replace(bracketed, QStringLiteral("()"));
}

} // namespace

LeftoverReasons::LeftoverReasons(const clsMergeFormat& format)
{
    this->format.copy(format);
}

void LeftoverReasons::addRefused(qint64 line, QByteArrayView bytes)
{
    ParseLabData::RecordFields record;
    ParseLabData::Refusal refusal;
    QString error;
    const QString text = ImportTextReader::decodeLine(bytes);
    ParseLabData::ExtractRecordFields(record, text, format, error, &refusal);
    // Each check leaves its reason in error, which is all this needs.
    if (error.trimmed().isEmpty())
        (void)ParseLabData::ValidateRecord(record, format, error, QStringLiteral("Drug"), &refusal);
    // What the checks refused may be values a quote the format does not read
    // moved into the wrong columns: that is then the line's reason.
    (void)ParseLabData::QuotedDelimiterReason(text, format, error, &refusal);
    add(line, refusal, error.trimmed());
}

void LeftoverReasons::add(qint64 line, const ParseLabData::Refusal& refusal, const QString& text)
{
    ++counted;
    const QString rule = ruleOf(refusal, text);
    const auto same = std::find_if(reasons.begin(), reasons.end(),
        [&](const Reason& reason) { return reason.refusal == refusal && reason.rule == rule; });
    if (same != reasons.end()) {
        ++same->lines;
        return;
    }
    reasons.push_back({refusal, rule, 1, line, text});
}

std::vector<const LeftoverReasons::Reason*> LeftoverReasons::byLines() const
{
    std::vector<const Reason*> order;
    for (const Reason& reason : reasons)
        order.push_back(&reason);
    // Among equals the order kept is the order met.
    std::stable_sort(order.begin(), order.end(),
        [](const Reason* a, const Reason* b) { return a->lines > b->lines; });
    return order;
}

bool LeftoverReasons::pointsToNumbers(int shown) const
{
    const std::vector<const Reason*> order = byLines();
    const std::size_t told = std::min(order.size(), std::size_t(std::max(shown, 0)));
    return std::any_of(order.begin(), order.begin() + qsizetype(told),
        [](const Reason* reason) { return toldOnTheHelpPage(reason->refusal.kind); });
}

QStringList LeftoverReasons::summary(int shown) const
{
    if (reasons.empty())
        return {};
    const std::vector<const Reason*> order = byLines();

    QStringList told;
    told << (reasons.size() == 1
            ? QStringLiteral("Why the lines were left over:")
            : QStringLiteral("Why the lines were left over, most often first:"));
    qint64 others = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Reason& reason = *order[i];
        if (i >= std::size_t(std::max(shown, 0))) {
            others += reason.lines;
            continue;
        }
        told << lineCount(reason.lines) + QStringLiteral(" (first at line ")
                + QLocale().toString(reason.firstLine) + QStringLiteral("): ") + reason.text;
    }
    if (others > 0)
        told << lineCount(others)
                + QStringLiteral(" for other reasons, which the Merge Data "
                                 "window's Syntax Check gives line by line.");
    if (pointsToNumbers(shown))
        told << QStringLiteral(
            "How to write numbers in the file: see Numbers in the file on the merge's help page "
            "(F1).");
    return told;
}
