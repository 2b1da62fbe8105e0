// MergePreviewCheck: the text the merge wizard's preview shows beside a line,
// the merge's own verdict on it.
//
// A line the merge would refuse shows the reason it would give; the heading
// line of the program's own CSV export (OwnCsvExport), which the merge passes
// over, says so. A line it
// would take shows "OK: " and each count and its date as they will be stored
// beside the text they were read from, "# of AEs 6,978 → 6978; # at Risk 100
// → 100; Date 01.03.2019 → 1 Mar 2019", so that a file whose numbers are read
// in another language than the one it was written in, or whose dates are read
// in another order, is seen before anything is merged. The stored number is
// shown as the desktop shows numbers, without group separators, in all its
// digits; the day with its month named in the desktop's language
// (DateOrderLook::Spelled), which no order of parts can misread.
//
// Where the file's counts look like thousands grouped in another language
// (ThousandsLook), a line with such a count says so after its check, and a
// line the merge would take then shows its counts without "OK: ", so that it
// stands out in red: "# of AEs 6.978 → 6,978; # at Risk 100 → 100; Date
// 15/01/2010 → 15 janv. 2010. The file's counts look like thousands written
// with a point: ..."
#pragma once

#include "import/ThousandsLook.h"
#include "import/clsMergeFormat.h"

#include <QLocale>
#include <QString>

namespace MergePreviewCheck {

// The check text of line under format; counts are read in the format's
// CountLanguage and shown in desktop. file, when given, is the tally of the
// file's counts the line is checked in.
[[nodiscard]] QString LineCheck(const QString& line, const clsMergeFormat& format,
    const QLocale& desktop = QLocale(), const ThousandsLook::Tally* file = nullptr);

// A stored count as the preview shows it in desktop: "6978", "6,978" (German).
[[nodiscard]] QString ShownCount(double value, const QLocale& desktop = QLocale());

} // namespace MergePreviewCheck
