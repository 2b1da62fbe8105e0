// clsMRU: showing the recent-studies list in a window's menu.
#include "app/forms/clsMRU_Menu.h"

#include "app/clsMRU.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

const QString EntryName = QStringLiteral("mnuMRU");
const char IndexProperty[] = "Index";

// The window's entries by element number; element 0 is the one without an
// "Index" property or with Index 0.
[[nodiscard]] QMap<int, QAction*> elementsOf(QWidget* form)
{
    QMap<int, QAction*> elements;
    for (QAction* a : form->findChildren<QAction*>(EntryName))
        elements.insert(a->property(IndexProperty).toInt(), a);
    return elements;
}

} // namespace

namespace clsMRU_Menu {

void SetMenuForMRU(const clsMRU& mru, QWidget* MyForm)
{
    if (!MyForm)
        return;
    QMap<int, QAction*> elements = elementsOf(MyForm);
    QAction* first = elements.value(0);
    if (!first)
        return; // a window without the list's menu entry
    QMenu* menu = nullptr;
    for (QObject* o : first->associatedObjects())
        if ((menu = qobject_cast<QMenu*>(o)))
            break;

    for (int n = 1; n <= mru.Count(); ++n) {
        QAction* element = elements.value(n - 1);
        if (!element) {
            element = new QAction(MyForm);
            element->setObjectName(EntryName);
            element->setProperty(IndexProperty, n - 1);
            // After the element before it, so the menu keeps the list's order.
            if (menu) {
                const QList<QAction*> shown = menu->actions();
                const qsizetype at = shown.indexOf(elements.value(n - 2));
                menu->insertAction(at + 1 < shown.size() ? shown.at(at + 1) : nullptr, element);
            }
            elements.insert(n - 1, element);
        }
        // The bare path; an "&" in it is shown, not taken as an accelerator.
        element->setText(mru.ITEM(n).replace(QLatin1Char('&'), QStringLiteral("&&")));
        element->setVisible(true);
        element->setEnabled(true);
    }
    // Elements past the list go; element 0 belongs to the window and stays,
    // hidden when the list is empty so that no stale path can be chosen.
    if (mru.Count() == 0)
        first->setVisible(false);
    for (auto it = elements.begin(); it != elements.end(); ++it)
        if (it.key() >= mru.Count() && it.key() > 0)
            delete it.value();
}

} // namespace clsMRU_Menu
