// GroupMemberList: reading and writing a group's quoted member list.
#include "studydb/GroupMemberList.h"

namespace GroupMemberList {

QStringList Parse(const QString& text)
{
    QStringList names;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString name;
        // In a quoted item a doubled quote gives one quote and a single quote ends the name, so
        // 'O''Brien' gives O'Brien.
        if (text.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
                        name += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text.at(i++);
            }
            // Whatever stands between the closing quote and the comma is not
            // part of any name.
            while (i < n && text.at(i) != QLatin1Char(','))
                ++i;
        } else {
            // An unquoted item runs to the next comma or to the end of the text and is trimmed, so
            // " Alpha , Beta" gives Alpha first.
            const qsizetype comma = text.indexOf(QLatin1Char(','), i);
            const qsizetype end = comma < 0 ? n : comma;
            name = text.mid(i, end - i).trimmed();
            i = end;
        }
        // The separating comma is stepped over so that the next item starts after it.
        if (i < n && text.at(i) == QLatin1Char(','))
            ++i;
        // Blank items, such as the one between two adjacent commas or an empty pair of quotes, are
        // dropped.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace GroupMemberList
