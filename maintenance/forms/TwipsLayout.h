// TwipsLayout: places a window's controls at positions given in twips. Each
// placed control keeps its rectangle in twips in the property "twips" (a
// QRectF), so a layout rule can work on the exact measures and a test can read
// them back without pixel rounding.
#pragma once

#include <QRectF>

class QGroupBox;
class QWidget;

namespace TwipsLayout {

// Places the control (relative to its parent) and keeps the rectangle.
void place(QWidget* control, double left, double top, double width, double height);
void place(QWidget* control, const QRectF& twips);
// The rectangle last placed; an empty one for a control never placed.
[[nodiscard]] QRectF of(const QWidget* control);

// Makes a frame whose controls are placed in twips draw its caption on its
// top line, as the design's frames do: its controls, placed a little below
// the frame's top, then stand clear of the line (a frame drawn in the usual
// way puts its line below the caption, across them).
void captionOnTopLine(QGroupBox* frame);

} // namespace TwipsLayout
