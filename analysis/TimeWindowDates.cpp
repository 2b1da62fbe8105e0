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
    switch (changed) {
    case StartDisplay:
        if (d[1].isValid() && d[2].isValid() && d[0].isValid()) {
            if (d[0] > d[2])
                d[0] = d[2];
            if (d[0] > d[1])
                d[1] = d[0];
        }
        break;
    case StartWindow:
        if (d[0].isValid() && d[2].isValid() && d[1].isValid()) {
            if (d[1] > d[2])
                d[1] = d[2];
            if (d[1] < d[0])
                d[0] = d[1];
        }
        break;
    case EndWindow:
        if (d[1].isValid() && d[2].isValid() && d[2] < d[1])
            d[2] = d[1];
        break;
    default:
        break;
    }
    return d;
}

} // namespace TimeWindowDates
