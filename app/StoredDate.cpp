// StoredDate: dates in the fixed form the program keeps them in.
#include "app/StoredDate.h"

#include "app/TypedDate.h"

#include <QRegularExpression>

namespace StoredDate {

namespace {

const QString Form = QStringLiteral("yyyy-MM-dd");

} // namespace

QString Text(const QDate& date)
{
    return date.isValid() ? date.toString(Form) : QString();
}

QDate Read(const QString& text, int centuryLimit, const QLocale& locale)
{
    static const QRegularExpression fixed(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = text.trimmed();
    if (fixed.match(t).hasMatch())
        return QDate::fromString(t, Form);
    return TypedDate::Read(t, centuryLimit, TypedDate::MissingDay::Refuse, locale);
}

} // namespace StoredDate
