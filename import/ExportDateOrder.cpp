// ExportDateOrder: what the dates of an exported file say of their order.
#include "import/ExportDateOrder.h"

#include "app/HelpTopic.h"
#include "app/TypedDate.h"
#include "import/DateOrderLook.h"
#include "platform/Prompt.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <optional>

namespace ExportDateOrder {

namespace {

// DateParser's indexes of the three orders the export has written.
constexpr int YearFirstFormat = 9;  // yyyy/mm/dd
// These must match rows of DateParser's table: 9 is yyyy/mm/dd, 5 mm/dd/yyyy and 1 dd/mm/yyyy;
// DateFormatOf and OrderOf map them to and from Order.
constexpr int MonthFirstFormat = 5; // mm/dd/yyyy
constexpr int DayFirstFormat = 1;   // dd/mm/yyyy

// A date's three parts as numbers, cut at the first of "/", "." and "-" in it
// (the marks every desktop's short date has used), each 1 to 4 digits; the
// first part's digit count tells a year written first.
struct Parts {
    // value holds each part's number and digits how many digits it had; both stay zero for a part
    // never reached.
    std::array<int, 3> value {};
    std::array<int, 3> digits {};
};

// Nothing unless the trimmed text is exactly three parts of 1 to 4 digits, split by the first of
// "/", "." and "-" met: "12/17/2019" gives 12, 17, 2019 with 2, 2, 4 digits, while in "12-17/2019"
// the slash is no mark and, being no digit, refuses the text.
[[nodiscard]] std::optional<Parts> partsOf(QByteArrayView text)
{
    text = text.trimmed();
    const auto markAt = std::find_if(
        text.begin(), text.end(), [](char c) { return c == '/' || c == '.' || c == '-'; });
    if (markAt == text.end())
        return std::nullopt;
    const char mark = *markAt;
    Parts parts;
    int part = 0;
    for (const char c : text) {
        if (c == mark) {
            // A third mark would open a fourth part.
            if (++part > 2)
                return std::nullopt;
            continue;
        }
        // A fifth digit in one part refuses the text, so no value exceeds 9999.
        if (c < '0' || c > '9' || parts.digits[size_t(part)] == 4)
            return std::nullopt;
        int& value = parts.value[size_t(part)];
        value = value * 10 + (c - '0');
        ++parts.digits[size_t(part)];
    }
    // Both marks must be met and no part may be empty: "12//2019" and "12/17/" fail here.
    if (part != 2 || parts.digits[0] == 0 || parts.digits[1] == 0 || parts.digits[2] == 0)
        return std::nullopt;
    return parts;
}

[[nodiscard]] bool isDay(int value)
{
    return value >= 1 && value <= 31;
}

[[nodiscard]] bool isMonth(int value)
{
    return value >= 1 && value <= 12;
}

// A date as every question of the merge spells it, in the desktop's language
// ("4 Mar 2019", German "4. März 2019"); "no date" where the parts make none.
[[nodiscard]] QString spelled(int year, int month, int day, const QLocale& desktop)
{
    // An impossible date such as 31 April makes an invalid QDate and is spelled "no date".
    const QDate date(year, month, day);
    return date.isValid() ? DateOrderLook::Spelled(date, desktop) : QStringLiteral("no date");
}

} // namespace

// Counts a date in at most one counter; a date partsOf refuses is counted nowhere, and only the
// first date of monthFirst, dayFirst and eitherWay is kept as its example.
void Tally::add(QByteArrayView date)
{
    const std::optional<Parts> parts = partsOf(date);
    if (!parts)
        return;
    // A four-digit first part counts as year first without any check of month or day: "2019-13-40"
    // counts too.
    if (parts->digits[0] == 4) {
        ++yearFirst;
        return;
    }
    const int first = parts->value[0];
    const int second = parts->value[1];
    // Each reading asks only for a plausible month and day, not a real date: "02/30/2019" reads
    // month first, while "13/13/2019" reads neither way and is counted nowhere.
    const bool monthFirstReads = isMonth(first) && isDay(second);
    const bool dayFirstReads = isDay(first) && isMonth(second);
    // Bumps the counter and keeps the trimmed text as the example only when the counter was still
    // zero.
    const auto note = [&date](qint64& count, QString& example) {
        if (count++ == 0)
            example = QString::fromLatin1(date.trimmed());
    };
    if (monthFirstReads && dayFirstReads) {
        // The 3rd of March reads the same either way: it tells nothing, but
        // it is no year-first date either.
        if (first == second)
            ++alike;
        else
            note(eitherWay, eitherWayExample);
    } else if (monthFirstReads) {
        note(monthFirst, monthFirstExample);
    } else if (dayFirstReads) {
        note(dayFirst, dayFirstExample);
    }
}

// Decides in priority order: single readings of both orders give Both, then one single reading
// beats any number of two-way dates, so one 17/12/2019 among many 03/04/2019 gives DayFirst.
Order Tally::order() const
{
    if (monthFirst > 0 && dayFirst > 0)
        return Order::Both;
    if (monthFirst > 0)
        return Order::MonthFirst;
    if (dayFirst > 0)
        return Order::DayFirst;
    if (eitherWay > 0)
        return Order::Unknown;
    // Beside year-first dates they decide nothing; alone, either order reads them.
    if (alike > 0 && yearFirst == 0)
        return Order::Alike;
    // Reached with only year-first dates, alike dates beside year-first ones, or nothing counted
    // at all, as for an empty file.
    return Order::YearFirst;
}

// Cuts at commas outside quotes; the result is a view into line, quotes kept: in 1,"a,b",x entry 2
// is "a,b" with its quotes. An entry of 0 or below matches no field and gives an empty view.
QByteArrayView CsvField(QByteArrayView line, int entry)
{
    qsizetype start = 0;
    bool quoted = false;
    int field = 1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted; // a doubled quote inside a name turns it off and on again
        } else if (c == ',' && !quoted) {
            if (field == entry)
                return line.sliced(start, i - start);
            ++field;
            start = i + 1;
        }
    }
    // The last field runs to the line's end, so a trailing comma leaves an empty last field.
    return field == entry ? line.sliced(start) : QByteArrayView();
}

int DateFormatOf(Order order)
{
    switch (order) {
    case Order::YearFirst:
        return YearFirstFormat;
    case Order::MonthFirst:
        return MonthFirstFormat;
    case Order::DayFirst:
        return DayFirstFormat;
    case Order::Unknown:
    case Order::Both:
    case Order::Alike:
        break;
    }
    // SettleBeforeMerge settles these three itself and calls this only for the other orders.
    return -1;
}

int DesktopDateFormat(const QLocale& desktop)
{
    // Only a month-day-year desktop picks mm/dd/yyyy; every other order TypedDate reports falls to
    // dd/mm/yyyy.
    return TypedDate::OrderOf(desktop) == TypedDate::PartOrder::MonthDayYear ? MonthFirstFormat
                                                                             : DayFirstFormat;
}

// Inverse of DateFormatOf for its three indexes; any other, such as 0 (dd/mm/yy), is Unknown.
Order OrderOf(int dateFormat)
{
    switch (dateFormat) {
    case YearFirstFormat:
        return Order::YearFirst;
    case MonthFirstFormat:
        return Order::MonthFirst;
    case DayFirstFormat:
        return Order::DayFirst;
    default:
        return Order::Unknown;
    }
}

int SettleBeforeMerge(const Tally& tally, const QString& path, const QLocale& desktop)
{
    // Both refuses, Alike takes the desktop's order, the three single orders their format, and
    // only Unknown goes on to the question.
    const Order order = tally.order();
    if (order == Order::Both) {
        Prompt::Message refusal {QStringLiteral("Dates in Two Orders"),
            path
                + QStringLiteral(
                    " holds records exported by an earlier version of Vigitrax, whose dates "
                    "are written as the desktop that exported them shows dates, and it holds "
                    "dates written month first (%1) as well as dates written day first (%2): no "
                    "one date format reads them all, and a date such as 03/04/2019 could be "
                    "either. Nothing was merged.\r\nTo merge the file all the same, choose its "
                    "date format under Date Format: the dates that format does not read are "
                    "left over.")
                      .arg(tally.monthFirstExample, tally.dayFirstExample),
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1};
        refusal.helpTopic = HelpTopics::number(HelpTopic::MergeData);
        Prompt::show(refusal);
        // Nothing merges here: the message tells the user to choose the date format by hand.
        return -1;
    }
    if (order == Order::Alike)
        return DesktopDateFormat(desktop);
    if (order != Order::Unknown)
        return DateFormatOf(order);

    // Only Unknown gets here, so eitherWayExample holds the first two-way date; its parts are read
    // again to spell both readings: "03/04/2019" is 4 March 2019 month first and 3 April 2019 day
    // first. Should the parse fail, the zeros spell "no date".
    const std::optional<Parts> example = partsOf(tally.eitherWayExample.toLatin1());
    const int year = example ? example->value[2] : 0;
    const int first = example ? example->value[0] : 0;
    const int second = example ? example->value[1] : 0;
    Prompt::Message question {QStringLiteral("Order of Dates"),
        path
            + QStringLiteral(
                " holds records exported by an earlier version of Vigitrax, whose dates are "
                "written as the desktop that exported them shows dates: month first on an "
                "English desktop, day first on a German or French one. No date in the file "
                "says which, since in every one the day is 12 or less: %1 is %2 month first "
                "and %3 day first.\r\nAnswer Yes if the file was exported month first "
                "(mm/dd/yyyy), No if it was exported day first (dd/mm/yyyy), or Cancel to "
                "merge nothing.")
                  .arg(tally.eitherWayExample, spelled(year, first, second, desktop),
                      spelled(year, second, first, desktop)),
        Prompt::Icon::Question, Prompt::Buttons::YesNoCancel, 3};
    question.helpTopic = HelpTopics::number(HelpTopic::MergeData);
    // Yes and No pick the two orders; Cancel or any other result returns -1 and nothing is merged.
    switch (Prompt::show(question)) {
    case Prompt::Yes:
        return MonthFirstFormat;
    case Prompt::No:
        return DayFirstFormat;
    default:
        return -1;
    }
}

} // namespace ExportDateOrder
