// ControlManipulation: free functions over the standard controls of the
// program's windows, and the saving and restoring of a window's control values
// through the settings store.
//
// Control kinds: a list box is a QListWidget, a combo box a QComboBox (item
// data is the item's Qt::UserRole value, a whole number); an option group is a
// QButtonGroup whose object name is the group's name and whose button ids are
// the buttons' indexes; a text box is a QLineEdit, QPlainTextEdit or QTextEdit;
// a check box is a QCheckBox. Texts are compared case-insensitively with
// TextCompare. No search assumes the items stand in any order: the study's
// lists come in its own order of names, which no QString comparison follows.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QButtonGroup;
class QListWidget;
class QWidget;

namespace ControlManipulation {

// Case-insensitive comparison (<0, 0, >0) used by every search below.
[[nodiscard]] int TextCompare(const QString& a, const QString& b);

// The texts of a list box's or combo box's items, in order (empty for any
// other widget).
[[nodiscard]] QStringList ListTexts(const QWidget* list);

// Index (button id) of the first checked button of the group in id order;
// -1 when none is checked or there is no group.
[[nodiscard]] int GetSelectedOptionIndex(const QButtonGroup* group);
// Sets a list box's tab stops from positions in dialog units (a quarter of the
// list font's average character width). Positions are read up to the first
// that is not a number; a first entry that is not a number restores the
// default stops. Answers the number of stops set. The stops are kept in the
// list's property "TabStops" (a list of ints).
int SetListTabStops(QListWidget* list, const QVariantList& positions);
// Makes a text box read-only (or editable again).
void SetTextReadOnly(QWidget* textBox, bool readOnly);
// Replaces the target's items (list or combo box) by copies of the source's
// items with their item data.
void FillListWithItems(QWidget* target, const QWidget* source);
// The selected state of the first item whose trimmed text equals the value's
// trimmed text; false when none does.
[[nodiscard]] bool IsListItemSelected(const QVariant& value, const QListWidget* list);

// Searches on item texts, for list and combo boxes alike (-1: not found).
[[nodiscard]] int FindItem(const QString& text, const QStringList& items);
// How FindPrefix and FindListPrefix match an item's beginning; none: letter
// case aside. Lists of names pass NameCollation::startsWith, so that a search
// finds names as their order files them.
using PrefixMatch = bool (*)(QStringView item, QStringView text);
[[nodiscard]] int FindPrefix(
    const QString& text, const QStringList& items, int topIndex, PrefixMatch startsWith = nullptr);
// The first item equal to the text (no trimming).
[[nodiscard]] int FindListItem(const QString& text, const QWidget* list);
// The index of each text's first equal item, letter case aside (Unicode case
// folding), -1 for a text no item equals, whatever order the items stand in.
// The items are read once, so finding many texts costs one pass over the list.
[[nodiscard]] QList<int> FindListItems(const QStringList& texts, const QWidget* list);
// The first item that begins with the text; the list's top visible row when
// none does or the text is empty.
[[nodiscard]] int FindListPrefix(
    const QString& text, const QListWidget* list, PrefixMatch startsWith = nullptr);
// The width (pixels) a list box needs to show every item whole, its frame and a
// vertical scroll bar included, so that no name needs scrolling sideways.
[[nodiscard]] int WholeItemsWidth(const QListWidget* list);

// The selected items as "(a,b,...)", each value enclosed in quote (quote
// characters inside doubled); column > 0 takes that tab-separated field of the
// text, column -1 the item data, anything else the whole text. "" and count 0
// when nothing is selected.
[[nodiscard]] QString GetSelectedListItems(
    const QListWidget* list, int column, const QString& quote, int& count);

// Saves (restore false) or restores (restore true) the values of the form's
// named option groups, list boxes, text boxes, combo boxes and check boxes in a
// section of the settings store ("" file name: the ordinary store). A control
// whose dynamic property "Tag" is exactly "NoSave" is skipped.
void SaveRestoreControls(
    QWidget* form, const QString& section, bool restore, const QString& fileName = QString());

} // namespace ControlManipulation
