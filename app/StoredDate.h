// StoredDate: a date the program writes and reads back later (a remembered
// filter date), in one fixed form that means the same date on every desktop:
// "yyyy-mm-dd". Boxes show it in the user's order (TypedDate::ShortText).
//
// Earlier versions kept such a date as the text the user typed; a stored text
// that is not in the fixed form is read as those versions read it, as a date
// typed on this desktop (TypedDate::Read), so nothing stored before changes.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace StoredDate {

// The fixed form of a date ("2011-01-02"); empty for an invalid date.
[[nodiscard]] QString Text(const QDate& date);

// The date a stored text stands for, or an invalid QDate (empty text, no
// date). The fixed form reads alike in every locale; any other text is read as
// typed in locale, its two-digit year put in a century by centuryLimit.
[[nodiscard]] QDate Read(const QString& text, int centuryLimit, const QLocale& locale = QLocale());

} // namespace StoredDate
