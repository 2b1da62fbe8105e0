// ControlManipulation: searches, selections and settings of list, text and
// option controls.
#include "app/forms/ControlManipulation.h"

#include "app/StringUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTextOption>

#include <algorithm>

namespace ControlManipulation {

namespace {

// Draws item texts with the tab stops kept in the list's "TabStops" property.
class TabStopDelegate : public QStyledItemDelegate {
public:
    // The list is the delegate's parent, so the delegate goes with it; the stops are read from the
    // list on every paint, so new stops need no new delegate.
    explicit TabStopDelegate(QListWidget* list) : QStyledItemDelegate(list), list(list) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        // The style draws the background, selection and focus with the text blanked; the text is
        // then drawn here so that its tab characters land on the stored stops.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        QTextOption to(Qt::AlignLeft | Qt::AlignVCenter);
        QList<qreal> stops;
        // Stops are kept in quarters of the average character width: a stop of 40 with an 8-pixel
        // average width lies at 80 pixels.
        const double unit = QFontMetrics(opt.font).averageCharWidth() / 4.0;
        for (const QVariant& v : list->property("TabStops").toList())
            stops << v.toInt() * unit;
        to.setTabArray(stops);
        painter->save();
        // The pen follows the selection state because the style no longer draws the text.
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(textRect, text, to);
        painter->restore();
    }

private:
    QListWidget* list;
};

// Returns the UserRole data of row i of a list box or combo box, or an invalid QVariant for any
// other widget; for a list box, i must be an existing row.
[[nodiscard]] QVariant itemData(const QWidget* list, int i)
{
    if (auto* l = qobject_cast<const QListWidget*>(list))
        return l->item(i)->data(Qt::UserRole);
    if (auto* c = qobject_cast<const QComboBox*>(list))
        return c->itemData(i, Qt::UserRole);
    return {};
}

// The tab-separated field `column` (1-based) of a text.
[[nodiscard]] QString field(const QString& text, int column)
{
    // section counts from 0, so column 1 is the text before the first tab, and a column past the
    // last tab gives an empty string.
    return text.section(QLatin1Char('\t'), column - 1, column - 1);
}

} // namespace

// Negative, zero or positive as in QString::compare, ignoring case; every search below that
// compares texts uses it.
int TextCompare(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Any widget other than a list box or combo box, null included, gives an empty list.
QStringList ListTexts(const QWidget* list)
{
    QStringList texts;
    if (auto* l = qobject_cast<const QListWidget*>(list)) {
        for (int i = 0; i < l->count(); ++i)
            texts << l->item(i)->text();
    } else if (auto* c = qobject_cast<const QComboBox*>(list)) {
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
    }
    return texts;
}

int GetSelectedOptionIndex(const QButtonGroup* group)
{
    if (!group)
        return -1;
    QList<int> ids;
    for (QAbstractButton* b : group->buttons()) {
        if (b->isChecked())
            ids << group->id(b);
    }
    // Of several checked buttons the lowest id wins; a null group or one with no button checked
    // gives -1.
    return ids.isEmpty() ? -1 : *std::min_element(ids.begin(), ids.end());
}

int SetListTabStops(QListWidget* list, const QVariantList& positions)
{
    if (!list)
        return 0;
    QVariantList stops;
    for (const QVariant& p : positions) {
        // Positions are read only up to the first non-numeric value, so {8, "x", 16} sets one
        // stop.
        if (!StringUtils::IsNumeric(p))
            break;
        stops << StringUtils::CLng(StringUtils::ToDouble(p.toString()));
    }
    list->setProperty("TabStops", stops);
    // The delegate is installed only once; later calls just replace the stored stops.
    if (!dynamic_cast<TabStopDelegate*>(list->itemDelegate()))
        list->setItemDelegate(new TabStopDelegate(list));
    // The repaint is needed because changing a property does not repaint the items by itself.
    list->viewport()->update();
    return int(stops.size());
}

// Widgets other than the three text kinds are left as they are.
void SetTextReadOnly(QWidget* textBox, bool readOnly)
{
    if (auto* e = qobject_cast<QLineEdit*>(textBox))
        e->setReadOnly(readOnly);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(textBox))
        p->setReadOnly(readOnly);
    else if (auto* t = qobject_cast<QTextEdit*>(textBox))
        t->setReadOnly(readOnly);
}

// The target's items are replaced by the source's texts and their UserRole data; a target that is
// neither a list box nor a combo box is left unchanged.
void FillListWithItems(QWidget* target, const QWidget* source)
{
    const QStringList texts = ListTexts(source);
    if (auto* l = qobject_cast<QListWidget*>(target)) {
        l->clear();
        for (int i = 0; i < texts.size(); ++i) {
            auto* item = new QListWidgetItem(texts.at(i), l);
            item->setData(Qt::UserRole, itemData(source, i));
        }
    } else if (auto* c = qobject_cast<QComboBox*>(target)) {
        c->clear();
        for (int i = 0; i < texts.size(); ++i)
            c->addItem(texts.at(i), itemData(source, i));
    }
}

bool IsListItemSelected(const QVariant& value, const QListWidget* list)
{
    if (!list)
        return false;
    const QString wanted = value.toString().trimmed();
    for (int i = 0; i < list->count(); ++i) {
        // Only the first item whose trimmed text matches, ignoring case, decides; a value that is
        // not listed counts as not selected.
        if (TextCompare(list->item(i)->text().trimmed(), wanted) == 0)
            return list->item(i)->isSelected();
    }
    return false;
}

int FindItem(const QString& text, const QStringList& items)
{
    for (int i = 0; i < items.size(); ++i) {
        if (TextCompare(items.at(i), text) == 0)
            return i;
    }
    return -1;
}

int FindPrefix(const QString& text, const QStringList& items, int topIndex, PrefixMatch startsWith)
{
    // An empty text, or one that no item starts with, gives topIndex back unchanged.
    if (text.isEmpty())
        return topIndex;
    for (int i = 0; i < items.size(); ++i) {
        // A given startsWith replaces the default test, which compares the item's first
        // text.size() characters ignoring case.
        if (startsWith ? startsWith(items.at(i), text)
                       : TextCompare(items.at(i).left(text.size()), text) == 0)
            return i;
    }
    return topIndex;
}

int FindListItem(const QString& text, const QWidget* list)
{
    return FindItem(text, ListTexts(list));
}

QList<int> FindListItems(const QStringList& texts, const QWidget* list)
{
    const QStringList items = ListTexts(list);
    QHash<QString, int> first;
    first.reserve(items.size());
    // Filling from the last item back lets earlier items overwrite later equal ones: for items "a"
    // and "A", "a" maps to 0. Each text then costs one lookup, and an unknown text gives -1.
    for (int i = int(items.size()) - 1; i >= 0; --i) // the first of equal items stays
        first.insert(items.at(i).toCaseFolded(), i);
    QList<int> found;
    found.reserve(texts.size());
    for (const QString& text : texts)
        found << first.value(text.toCaseFolded(), -1);
    return found;
}

int FindListPrefix(const QString& text, const QListWidget* list, PrefixMatch startsWith)
{
    if (!list)
        return -1;
    // The row under the view's top-left corner is the first one visible; when no row lies there, 0
    // is used, or -1 for an empty list.
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    const int topIndex = top.isValid() ? top.row() : (list->count() > 0 ? 0 : -1);
    return FindPrefix(text, ListTexts(list), topIndex, startsWith);
}

int WholeItemsWidth(const QListWidget* list)
{
    if (!list)
        return 0;
    // The width is that of the widest item plus both frame edges and a vertical scroll bar,
    // whether the bar is shown or not.
    return list->sizeHintForColumn(0) + 2 * list->frameWidth()
        + list->verticalScrollBar()->sizeHint().width();
}

// Builds a bracketed, comma-separated list of the selected items, each wrapped in quote, and sets
// count to their number: "ab" and "o'k" with quote ' give ('ab','o''k').
QString GetSelectedListItems(const QListWidget* list, int column, const QString& quote, int& count)
{
    count = 0;
    QString result = QStringLiteral("(");
    for (int i = 0; list && i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        if (!item->isSelected())
            continue;
        if (count >= 1)
            result += QLatin1Char(',');
        // A column above 0 takes that tab-separated field, -1 takes the UserRole data as a whole
        // number, and any other value takes the whole text.
        QString value = column > 0 ? field(item->text(), column)
            : column == -1         ? QString::number(item->data(Qt::UserRole).toLongLong())
                                   : item->text();
        if (!quote.isEmpty() && value.contains(quote, Qt::CaseInsensitive))
            value = StringUtils::ReplaceAll(value, quote, quote + quote, StringUtils::TextCompare);
        result += quote + value + quote;
        ++count;
    }
    // No selection gives an empty string rather than "()".
    return count == 0 ? QString() : result + QLatin1Char(')');
}

} // namespace ControlManipulation
