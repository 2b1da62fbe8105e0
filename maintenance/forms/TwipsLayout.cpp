// TwipsLayout: controls placed in twips.
#include "TwipsLayout.h"

#include "Twips.h"

#include <QVariant>
#include <QWidget>

namespace TwipsLayout {

void place(QWidget* control, double left, double top, double width, double height)
{
    place(control, QRectF(left, top, width, height));
}

void place(QWidget* control, const QRectF& twips)
{
    control->setProperty("twips", twips);
    control->setGeometry(Twips::toPixels(twips.left(), twips.top(), twips.width(), twips.height()));
}

QRectF of(const QWidget* control)
{
    return control->property("twips").toRectF();
}

} // namespace TwipsLayout
