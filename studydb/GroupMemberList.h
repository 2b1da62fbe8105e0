// GroupMemberList: the member list of an adverse-event group as the group
// lists carry it after the group's name and a tab: names in single quotes,
// each with its own single quotes doubled, separated by commas
// ('Alpha','O''Brien'). The list is read here into names, so that no such
// text ever becomes part of a statement.
#pragma once

#include <QString>
#include <QStringList>

namespace GroupMemberList {

// The names of a member list. Blanks around the items are skipped; an item
// not in quotes is read up to the next comma and trimmed; an unclosed quote
// gives the characters read so far. Empty names are left out.
[[nodiscard]] QStringList Parse(const QString& text);

} // namespace GroupMemberList
