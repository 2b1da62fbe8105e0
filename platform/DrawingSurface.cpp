// DrawingSurface: coordinate system, state and primitives shared by every back end.
#include "platform/DrawingSurface.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace Surface {

namespace {

// System colour indexes (the low byte of a value with the high bit set) that
// the program's windows use, and the palette role that stands for each.
[[nodiscard]] QColor systemColour(int index)
{
    // With no application object a default QPalette supplies the colours; an unlisted index falls
    // back to the window text colour.
    const QPalette palette = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    switch (index) {
    case 0x05:
        return palette.color(QPalette::Base); // window background
    case 0x06:
        return palette.color(QPalette::Shadow); // window frame
    case 0x08:
        return palette.color(QPalette::Text); // window text
    case 0x0F:
        return palette.color(QPalette::Button); // button face
    case 0x10:
        return palette.color(QPalette::Dark); // button shadow
    case 0x12:
        return palette.color(QPalette::ButtonText); // button text
    case 0x14:
        return palette.color(QPalette::Light); // button highlight
    case 0x0D:
        return palette.color(QPalette::Highlight); // selection
    case 0x0E:
        return palette.color(QPalette::HighlightedText);
    default:
        return palette.color(QPalette::WindowText);
    }
}

} // namespace

// High bit set: the low byte is a system index, so 0x8000000F is the button colour. Otherwise the
// low three bytes are red, green and blue: 0x0000FF is pure red.
QColor toQColor(qint32 colour)
{
    const quint32 value = quint32(colour);
    if (value & 0x80000000u)
        return systemColour(int(value & 0xFF));
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Alpha is dropped, so a system colour resolved by toQColor comes back as its plain RGB, not as
// its index.
qint32 fromQColor(const QColor& colour)
{
    return rgb(colour.red(), colour.green(), colour.blue());
}

} // namespace Surface

using namespace Surface;

double DrawingSurface::width() const
{
    return deviceWidth() * twipsPerPixelX();
}

double DrawingSurface::height() const
{
    return deviceHeight() * twipsPerPixelY();
}

// Twips per unit: 20 a point, 1440 an inch, 56.7 a millimetre, 567 a centimetre; so 14400 twips
// are 720 points or 10 inches.
double DrawingSurface::unitsPerTwip() const
{
    switch (m_mode) {
    case ScaleMode::Points:
        return 1.0 / 20.0;
    case ScaleMode::Inches:
        return 1.0 / 1440.0;
    case ScaleMode::Millimetres:
        return 1.0 / 56.7;
    case ScaleMode::Centimetres:
        return 1.0 / 567.0;
    default:
        return 1.0;
    }
}

void DrawingSurface::setScaleMode(ScaleMode mode)
{
    // The getters are read while m_mode still holds the old mode, so leaving twips keeps origin 0,
    // 0 and the twip extents; setting m_mode first would make them return the stale user numbers.
    if (mode == ScaleMode::User) {
        // Freeze the numbers in force as the user scale.
        const double left = scaleLeft(), top = scaleTop(), w = scaleWidth(), h = scaleHeight();
        m_left = left;
        m_top = top;
        m_width = w;
        m_height = h;
    }
    m_mode = mode;
}

double DrawingSurface::scaleLeft() const
{
    return m_mode == ScaleMode::User ? m_left : 0.0;
}

double DrawingSurface::scaleTop() const
{
    return m_mode == ScaleMode::User ? m_top : 0.0;
}

// Characters divides twips by 120 itself rather than through unitsPerTwip (240 for the height):
// 14400 twips give 120 characters.
double DrawingSurface::scaleWidth() const
{
    switch (m_mode) {
    case ScaleMode::User:
        return m_width;
    case ScaleMode::Pixels:
        return deviceWidth();
    case ScaleMode::Characters:
        return width() / 120.0;
    default:
        return width() * unitsPerTwip();
    }
}

double DrawingSurface::scaleHeight() const
{
    switch (m_mode) {
    case ScaleMode::User:
        return m_height;
    case ScaleMode::Pixels:
        return deviceHeight();
    case ScaleMode::Characters:
        return height() / 240.0;
    default:
        return height() * unitsPerTwip();
    }
}

void DrawingSurface::setScaleLeft(double value)
{
    // Switching to User first freezes the present four numbers, so only this one changes:
    // setScaleWidth(100) from twips keeps origin 0, 0 and the twip height.
    setScaleMode(ScaleMode::User);
    m_left = value;
}

void DrawingSurface::setScaleTop(double value)
{
    setScaleMode(ScaleMode::User);
    m_top = value;
}

void DrawingSurface::setScaleWidth(double value)
{
    setScaleMode(ScaleMode::User);
    m_width = value;
}

void DrawingSurface::setScaleHeight(double value)
{
    setScaleMode(ScaleMode::User);
    m_height = value;
}

// All four numbers are given, so the old scale is not frozen first; scale(0, 100, 100, 0) gives
// top 100 and height -100, an upward y axis.
void DrawingSurface::scale(double x1, double y1, double x2, double y2)
{
    m_mode = ScaleMode::User;
    m_left = x1;
    m_top = y1;
    m_width = x2 - x1;
    m_height = y2 - y1;
}

// A device with no pixels gives 0 rather than a division by zero; a negative extent makes the
// factor negative.
double DrawingSurface::unitsPerPixelX() const
{
    const int pixels = deviceWidth();
    return pixels > 0 ? scaleWidth() / pixels : 0.0;
}

double DrawingSurface::unitsPerPixelY() const
{
    const int pixels = deviceHeight();
    return pixels > 0 ? scaleHeight() / pixels : 0.0;
}

// Twips at 96 DPI on 960 pixels: x 1440 maps to 1440 × 960 / 14400 = 96. With scale(0, 100, 100,
// 0) on 500 pixels high, y 0 maps to (0 - 100) × 500 / -100 = 500, the bottom edge.
QPointF DrawingSurface::toDevice(double x, double y) const
{
    const double w = scaleWidth(), h = scaleHeight();
    const double dx = w != 0 ? (x - scaleLeft()) * deviceWidth() / w : 0.0;
    const double dy = h != 0 ? (y - scaleTop()) * deviceHeight() / h : 0.0;
    return {dx, dy};
}

QPointF DrawingSurface::fromDevice(double deviceX, double deviceY) const
{
    return {scaleLeft() + deviceX * unitsPerPixelX(), scaleTop() + deviceY * unitsPerPixelY()};
}

// The op takes a copy of the state in force at this call, so setters called later never alter an
// op already rendered or recorded.
DrawOp DrawingSurface::newOp(DrawOp::Kind kind, qint32 colour) const
{
    DrawOp op;
    op.kind = kind;
    op.colour = colour;
    op.fillColour = m_fillColor;
    op.fillStyle = m_fillStyle;
    op.drawWidth = m_drawWidth;
    op.drawStyle = m_drawStyle;
    op.font = m_font;
    op.fontTransparent = m_fontTransparent;
    op.backColour = m_backColor;
    return op;
}

void DrawingSurface::clear()
{
    render(newOp(DrawOp::Kind::Clear, m_backColor));
    m_currentX = 0;
    m_currentY = 0;
}

void DrawingSurface::line(double x1, double y1, double x2, double y2)
{
    line(x1, y1, x2, y2, m_foreColor);
}

void DrawingSurface::line(double x1, double y1, double x2, double y2, qint32 colour)
{
    DrawOp op = newOp(DrawOp::Kind::Line, colour);
    op.p1 = {x1, y1};
    op.p2 = {x2, y2};
    op.device1 = toDevice(x1, y1);
    op.device2 = toDevice(x2, y2);
    render(op);
    // The position moves only after render, so lineTo(10, 10) then lineTo(20, 0) draws two joined
    // segments.
    m_currentX = x2;
    m_currentY = y2;
}

void DrawingSurface::lineTo(double x2, double y2)
{
    line(m_currentX, m_currentY, x2, y2, m_foreColor);
}

void DrawingSurface::lineTo(double x2, double y2, qint32 colour)
{
    line(m_currentX, m_currentY, x2, y2, colour);
}

void DrawingSurface::rectangle(
    DrawOp::Kind kind, double x1, double y1, double x2, double y2, qint32 colour)
{
    DrawOp op = newOp(kind, colour);
    op.p1 = {x1, y1};
    op.p2 = {x2, y2};
    op.device1 = toDevice(x1, y1);
    op.device2 = toDevice(x2, y2);
    // Only this op's fill is overridden, so border and inside share the colour whatever the fill
    // style; a plain Box keeps the surface's fill colour and style.
    if (kind == DrawOp::Kind::FilledBox) {
        op.fillColour = colour;
        op.fillStyle = FillStyle::Solid;
    }
    render(op);
    m_currentX = x2;
    m_currentY = y2;
}

void DrawingSurface::box(double x1, double y1, double x2, double y2)
{
    rectangle(DrawOp::Kind::Box, x1, y1, x2, y2, m_foreColor);
}

void DrawingSurface::box(double x1, double y1, double x2, double y2, qint32 colour)
{
    rectangle(DrawOp::Kind::Box, x1, y1, x2, y2, colour);
}

void DrawingSurface::filledBox(double x1, double y1, double x2, double y2)
{
    rectangle(DrawOp::Kind::FilledBox, x1, y1, x2, y2, m_foreColor);
}

void DrawingSurface::filledBox(double x1, double y1, double x2, double y2, qint32 colour)
{
    rectangle(DrawOp::Kind::FilledBox, x1, y1, x2, y2, colour);
}

void DrawingSurface::circle(double x, double y, double radius)
{
    circle(x, y, radius, m_foreColor);
}

void DrawingSurface::circle(double x, double y, double radius, qint32 colour)
{
    DrawOp op = newOp(DrawOp::Kind::Circle, colour);
    op.p1 = {x, y};
    op.device1 = toDevice(x, y);
    op.radius = radius;
    // The horizontal factor serves both axes so the circle stays round; abs keeps it positive on a
    // flipped axis, and a zero factor gives 0. Twips at 96 DPI: radius 150 is 150 / 15 = 10
    // pixels.
    op.deviceRadius = std::abs(unitsPerPixelX()) > 0 ? std::abs(radius / unitsPerPixelX()) : 0.0;
    render(op);
    m_currentX = x;
    m_currentY = y;
}

void DrawingSurface::polygon(const QPolygon& devicePoints)
{
    DrawOp op = newOp(DrawOp::Kind::Polygon, m_foreColor);
    op.devicePoints = devicePoints;
    render(op);
}

void DrawingSurface::print(const QString& text, bool stayOnLine)
{
    // Lines started by a break return to the starting x, not to scaleLeft. Empty parts draw
    // nothing yet still advance: "a\n" gives "a" and an empty part, moving down two lines.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double left = m_currentX;
    // One line's height in user units, negative on an upward y axis, so lines still step down the
    // device.
    const double lineHeight = textHeight(QString());
    for (int i = 0; i < lines.size(); ++i) {
        const QString& part = lines[i];
        if (!part.isEmpty()) {
            DrawOp op = newOp(DrawOp::Kind::Text, m_foreColor);
            op.p1 = {m_currentX, m_currentY};
            op.device1 = toDevice(m_currentX, m_currentY);
            op.text = part;
            render(op);
        }
        if (i + 1 < lines.size()) {
            m_currentX = left;
            m_currentY += lineHeight;
        } else if (stayOnLine) {
            // Only the last part's width counts: "ab\ncd" leaves x at the start plus the width of
            // "cd".
            m_currentX += textWidth(part);
        } else {
            m_currentX = scaleLeft();
            m_currentY += lineHeight;
        }
    }
}

void DrawingSurface::printRotated(const QString& text, double angle, int deviceX, int deviceY)
{
    DrawOp op = newOp(DrawOp::Kind::RotatedText, m_foreColor);
    op.text = text;
    op.angle = angle;
    op.devicePoints = QPolygon({QPoint(deviceX, deviceY)});
    op.device1 = QPointF(deviceX, deviceY);
    // Derived back from the device anchor, so the op carries user coordinates like every other
    // primitive.
    op.p1 = fromDevice(deviceX, deviceY);
    render(op);
}

double DrawingSurface::textWidth(const QString& text) const
{
    double widest = 0;
    for (const QString& part : text.split(QLatin1Char('\n')))
        widest = std::max(widest, measureText(part, m_font).width());
    // Measured per line in pixels and converted once, so the width carries the sign of the
    // horizontal axis.
    return widest * unitsPerPixelX();
}

double DrawingSurface::textHeight(const QString& text) const
{
    // Each line counts as high as an empty line of the font: "a\nb\nc" with 16-pixel lines at 15
    // twips a pixel is 3 × 16 × 15 = 720 twips.
    const int lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    return lines * measureText(QString(), m_font).height() * unitsPerPixelY();
}
