// TwipsLayout: controls placed in twips.
#include "maintenance/forms/TwipsLayout.h"

#include "app/forms/Twips.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QVariant>
#include <QWidget>

namespace TwipsLayout {

void place(QWidget* control, double left, double top, double width, double height)
{
    place(control, QRectF(left, top, width, height));
}

void place(QWidget* control, const QRectF& twips)
{
    // The exact rectangle is stored before the pixel geometry is set, so callers such as
    // RecordFilterWindow::arrange can read it back with of() and shift it without pixel rounding.
    control->setProperty("twips", twips);
    control->setGeometry(Twips::toPixels(twips.left(), twips.top(), twips.width(), twips.height()));
}

QRectF of(const QWidget* control)
{
    // An unplaced control has no such property, and the invalid QVariant converts to an empty
    // QRectF.
    return control->property("twips").toRectF();
}

void captionOnTopLine(QGroupBox* frame)
{
    // The line runs through the middle of the caption.
    const int half = QFontMetrics(frame->font()).height() / 2;
    // The top margin is half the font height, with integer division (15px gives 7px), and the
    // title sits in that margin, so the border runs through it.
    frame->setStyleSheet(QStringLiteral("QGroupBox { margin-top: %1px; border: 1px solid "
                                        "palette(mid); border-radius: 2px; }"
                                        " QGroupBox::title { subcontrol-origin: margin;"
                                        " subcontrol-position: top left; left: 6px;"
                                        " padding: 0px 2px; }")
                             .arg(half));
}

} // namespace TwipsLayout
