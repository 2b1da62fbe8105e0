// DrugWindow: one time-window record (time.sit, time2.sit, time3.sit or time4.sit) as the
// engines keep it, and the date comparisons made against it.
#pragma once

struct WindowDate {
    int year = 0;
    int month = 0;
    int day = 0; // for an end of window, 0 (or less) closes the window at the end of its month
};

struct DrugWindow {
    int drug = 0;         // position of the drug in its list (from 1), 0 when not there
    int adverseEvent = 0; // 0: every adverse event; else its position, -1 when no adverse event
    WindowDate startDisplay;
    WindowDate startWindow;
    WindowDate endWindow;
};

// True when (year, month, day) lies before `date`, comparing year, then month, then day.
[[nodiscard]] inline bool isBefore(int year, int month, int day, const WindowDate& date)
{
    if (year != date.year)
        return year < date.year;
    if (month != date.month)
        return month < date.month;
    return day < date.day;
}

// True when (year, month, day) lies after the end of a window; an end day of 0 or less
// keeps the whole end month inside.
[[nodiscard]] inline bool isAfterEnd(int year, int month, int day, const WindowDate& end)
{
    if (year != end.year)
        return year > end.year;
    if (month != end.month)
        return month > end.month;
    return end.day > 0 && day > end.day;
}
