// DelimiterName: one character or a named delimiter.
#include "import/DelimiterName.h"

#include <QStringList>

namespace DelimiterName {

namespace {

// One list shared by every call, built on first use; Check tries its names in this order.
[[nodiscard]] const QStringList& names()
{
    static const QStringList list {
        QStringLiteral("<space>"), QStringLiteral("<tab>"), QStringLiteral("<CSV>")};
    return list;
}

} // namespace

Typed Check(const QString& text)
{
    // Empty text and any single character are whole delimiters, so the box takes them as typed.
    if (text.size() <= 1)
        return Typed::Whole;
    for (const QString& name : names()) {
        if (text.compare(name, Qt::CaseInsensitive) == 0)
            return Typed::Whole;
        // A text that begins some name in any case is Partial: "<TA" on the way to "<tab>", and
        // "<" already at "<space>".
        if (name.startsWith(text, Qt::CaseInsensitive))
            return Typed::Partial;
    }
    // Two or more characters that neither are nor begin a name, such as ";;".
    return Typed::Refused;
}

QString Rule()
{
    return QStringLiteral("A delimiter is one character, or one of <space>, <tab> and <CSV>.");
}

} // namespace DelimiterName
