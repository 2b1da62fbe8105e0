// AccentRoom: the room accented capitals need above a font's ascent.
#include "platform/AccentRoom.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>

namespace AccentRoom {

namespace {

// The capitals whose accents rise highest in common fonts.
const QString AccentedCapitals = QStringLiteral("\u00C1\u00C5\u00C9\u00CA\u00D6\u00DC\u0150");

} // namespace

int Overhang(const QFontMetrics& metrics)
{
    return std::max(0, -metrics.tightBoundingRect(AccentedCapitals).top() - metrics.ascent());
}

} // namespace AccentRoom
