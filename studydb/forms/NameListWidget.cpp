// NameListWidget: typing in a list of names by the names' order.
#include "studydb/forms/NameListWidget.h"

#include "studydb/NameCollation.h"

#include <QApplication>

NameListWidget::NameListWidget(QWidget* parent) : QListWidget(parent)
{
}

void NameListWidget::keyboardSearch(const QString& search)
{
    if (search.isEmpty() || count() == 0)
        return;
    if (!since.isValid() || since.elapsed() > QApplication::keyboardInputInterval())
        typed.clear();
    since.restart();
    typed += search;

    // One key pressed over and over steps through the names it begins.
    const bool oneKeyAgain = typed.size() > 1 && typed.count(typed.front()) == typed.size();
    const QString text = oneKeyAgain ? typed.left(1) : typed;
    // A new search, or the same key again, begins after the current name.
    const int current = currentRow();
    const int first = current < 0 ? 0 : oneKeyAgain || typed.size() == 1 ? current + 1 : current;
    for (int k = 0; k < count(); ++k) {
        const int row = (first + k) % count();
        if (NameCollation::startsWith(item(row)->text(), text)) {
            setCurrentIndex(model()->index(row, 0));
            scrollToItem(item(row));
            return;
        }
    }
}
