// AtRiskMinimum: the "Patients at Risk (Minimum):" option as the user types it.
//
// The box takes a whole number from 100 to 2147483647 (the largest the study's
// settings keep as a number), written as the desktop writes numbers: its digit
// grouping is allowed ("40.000" on a German desktop, "40,000" in the C locale),
// a decimal part is not, as no number of patients has one. A text the box does
// not take is refused with a message that says what was found and what the box
// takes; nothing typed is ever rounded, cut to a limit or replaced silently.
#pragma once

#include <QLocale>
#include <QString>

namespace AtRiskMinimum {

inline constexpr qint32 Least = 100;
inline constexpr qint32 Largest = 2147483647;

struct Reading {
    qint32 value = 0; // the number typed, when taken
    QString title;    // the refusal's title; "" when taken
    QString text;     // the refusal's text
    [[nodiscard]] bool taken() const { return title.isEmpty(); }
};

// Reads the text as typed in the locale. Below 100 gives "Value Too Small",
// naming the text; anything else not taken "Invalid Value", naming the text
// and the range.
[[nodiscard]] Reading Read(const QString& text, const QLocale& locale = QLocale());

} // namespace AtRiskMinimum
