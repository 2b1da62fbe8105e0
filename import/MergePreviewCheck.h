// MergePreviewCheck: the text the merge wizard's preview shows beside a line,
// the merge's own verdict on it.
//
// A line the merge would refuse shows the reason it would give. A line it
// would take shows "OK: " and each count as it will be stored beside the text
// it was read from, "# of AEs 6,978 → 6978; # at Risk 100 → 100", so that a
// file whose numbers are read in another language than the one it was written
// in is seen before anything is merged. The stored number is shown as the
// desktop shows numbers, without group separators, in all its digits.
#pragma once

#include "import/clsMergeFormat.h"

#include <QLocale>
#include <QString>

namespace MergePreviewCheck {

// The check text of line under format; counts are read in the format's
// CountLanguage and shown in desktop.
QString LineCheck(
    const QString& line, const clsMergeFormat& format, const QLocale& desktop = QLocale());

// A stored count as the preview shows it in desktop: "6978", "6,978" (German).
QString ShownCount(double value, const QLocale& desktop = QLocale());

} // namespace MergePreviewCheck
