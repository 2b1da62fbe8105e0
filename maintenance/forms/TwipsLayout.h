// TwipsLayout: places a window's controls at positions given in twips. Each
// placed control keeps its rectangle in twips in the property "twips" (a
// QRectF), so a layout rule can work on the exact measures and a test can read
// them back without pixel rounding.
#pragma once

#include <QRectF>

class QWidget;

namespace TwipsLayout {

// Places the control (relative to its parent) and keeps the rectangle.
void place(QWidget* control, double left, double top, double width, double height);
void place(QWidget* control, const QRectF& twips);
// The rectangle last placed; an empty one for a control never placed.
QRectF of(const QWidget* control);

} // namespace TwipsLayout
