// AtRiskMinimum: reading and refusing the typed minimum patients at risk.
#include "analysis/AtRiskMinimum.h"

#include "app/StringUtils.h"

#include <cmath>

namespace AtRiskMinimum {

// Checks run in order: a whole number below Least is refused as too small before the range check.
// "40" gives "Value Too Small", "12.5" fails the floor test and gives "Invalid Value", and "1500"
// is taken as 1500.
Reading Read(const QString& text, const QLocale& locale)
{
    Reading reading;
    bool number = false;
    const double value = StringUtils::ReadTypedNumber(text, &number, locale);
    // Negative whole numbers also land here. A fraction never does, because its floor differs from
    // the value.
    if (number && value == std::floor(value) && value < Least) {
        reading.title = QStringLiteral("Value Too Small");
        reading.text = QStringLiteral("Patients at Risk (Minimum) does not take \"%1\". The "
                                      "minimum value that Patients at Risk can be set to is "
                                      "100.\r\n\r\nThe previous value will be restored.")
                           .arg(text.trimmed());
        return reading;
    }
    // The upper bound keeps the qint32 cast in range. A value above it falls through to "Invalid
    // Value", as does text that is no number.
    if (number && value == std::floor(value) && value <= Largest) {
        reading.value = qint32(value);
        return reading;
    }
    reading.title = QStringLiteral("Invalid Value");
    // The example appears twice, as plain digits and as the locale writes it, so the user sees the
    // desktop's grouping.
    reading.text = QStringLiteral("Patients at Risk (Minimum) does not take \"%1\".\r\n\r\n"
                                  "It takes a whole number from %2 to %3, written as this "
                                  "desktop writes numbers (for example %4 or %5).\r\n\r\n"
                                  "The previous value will be restored.")
                       .arg(text.trimmed(), locale.toString(Least), locale.toString(Largest),
                           QStringLiteral("1500"), locale.toString(1500));
    return reading;
}

} // namespace AtRiskMinimum
