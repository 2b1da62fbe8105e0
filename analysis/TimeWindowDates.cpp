// TimeWindowDates: reading the editor's date boxes and keeping their order.
#include "analysis/TimeWindowDates.h"

#include "app/TypedDate.h"

namespace TimeWindowDates {

namespace {

// Two-digit years at or above this are in the 1900s.
constexpr int CenturyLimit = 51;

} // namespace

QDate BoxDate(const QString& text, Box box)
{
    const TypedDate::MissingDay day = box == StartDisplay || box == StartWindow
        ? TypedDate::MissingDay::FirstOfMonth
        : TypedDate::MissingDay::LastOfMonth;
    return TypedDate::Read(text, CenturyLimit, day);
}

TimeWindowLists::BoxDates KeepInOrder(TimeWindowLists::BoxDates d, Box changed)
{
    if (changed != StartDisplay && changed != StartWindow && changed != EndWindow)
        return d;
    // The date typed stays; the dates after it are moved up to it, the
    // dates before it back to it, wherever they hold dates.
    const int typed = changed;
    if (!d[typed].isValid())
        return d;
    for (int later = typed + 1; later <= EndWindow; ++later)
        if (d[later].isValid() && d[later] < d[typed])
            d[later] = d[typed];
    for (int earlier = typed - 1; earlier >= StartDisplay; --earlier)
        if (d[earlier].isValid() && d[earlier] > d[typed])
            d[earlier] = d[typed];
    return d;
}

} // namespace TimeWindowDates
