// PainterSurface: primitives through QPainter, in device pixels.
#include "platform/PainterSurface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

using namespace Surface;

namespace {

// "Small Fonts", the face text fitting turns to below 7 points on screen, is a
// Windows bitmap face made for tiny sizes; a narrow outline face stands in for
// it, the first of these that is installed.
void substituteSmallFonts()
{
    // The lambda runs only on the first call; later calls just read the stored flag, so the
    // substitution list is registered once per process.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("Small Fonts"),
            {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Nimbus Sans Narrow"),
                QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    Q_UNUSED(done);
}

// A size of zero or less becomes 0.1 points, because QFont ignores a point size that is not
// positive and would keep its default size.
[[nodiscard]] QFont qtFont(const Font& font, QPaintDevice* device)
{
    substituteSmallFonts();
    QFont result(font.name);
    result.setPointSizeF(font.size > 0 ? font.size : 0.1);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    // Measures and drawings use the device's own resolution, not the screen's.
    return device ? QFont(result, device) : result;
}

// Any style not listed here, including an unknown value, draws a solid line.
[[nodiscard]] Qt::PenStyle penStyle(DrawStyle style)
{
    switch (style) {
    case DrawStyle::Dash:
        return Qt::DashLine;
    case DrawStyle::Dot:
        return Qt::DotLine;
    case DrawStyle::DashDot:
        return Qt::DashDotLine;
    case DrawStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case DrawStyle::Invisible:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// Hatched patterns are drawn in the fill colour; any style not listed gives no brush, so the
// shape's inside is left as it was.
[[nodiscard]] QBrush brush(FillStyle style, qint32 colour)
{
    const QColor c = toQColor(colour);
    switch (style) {
    case FillStyle::Solid:
        return QBrush(c, Qt::SolidPattern);
    case FillStyle::HorizontalLine:
        return QBrush(c, Qt::HorPattern);
    case FillStyle::VerticalLine:
        return QBrush(c, Qt::VerPattern);
    case FillStyle::UpwardDiagonal:
        return QBrush(c, Qt::BDiagPattern);
    case FillStyle::DownwardDiagonal:
        return QBrush(c, Qt::FDiagPattern);
    case FillStyle::Cross:
        return QBrush(c, Qt::CrossPattern);
    case FillStyle::DiagonalCross:
        return QBrush(c, Qt::DiagCrossPattern);
    default:
        return Qt::NoBrush;
    }
}

// Square caps and mitred joins keep line ends and box corners square; the width is in device
// pixels, which on a printer are its dots.
[[nodiscard]] QPen pen(const DrawOp& op)
{
    QPen result(
        toQColor(op.colour), op.drawWidth, penStyle(op.drawStyle), Qt::SquareCap, Qt::MiterJoin);
    return result;
}

} // namespace

// The metrics cache is emptied because metrics made at one device's resolution do not hold on
// another device.
void PainterSurface::attach(QPainter* painter, QPaintDevice* device)
{
    m_painter = painter;
    m_device = device;
    m_metrics.clear();
}

int PainterSurface::deviceWidth() const
{
    return m_device ? m_device->width() : 0;
}

int PainterSurface::deviceHeight() const
{
    return m_device ? m_device->height() : 0;
}

// No device, or one that reports no resolution, is taken as 96 dots per inch.
double PainterSurface::dpiX() const
{
    return m_device && m_device->logicalDpiX() > 0 ? m_device->logicalDpiX() : 96.0;
}

double PainterSurface::dpiY() const
{
    return m_device && m_device->logicalDpiY() > 0 ? m_device->logicalDpiY() : 96.0;
}

// The style field packs bold, italic and underline as bits 1, 2 and 4, so bold underlined text
// keys as 5. When the cache already holds MetricsKept fonts it is emptied whole before the new
// entry goes in, rather than dropping single entries.
const QFontMetricsF& PainterSurface::metrics(const Font& font) const
{
    const FontKey key {
        font.name, font.size, int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2};
    auto found = m_metrics.constFind(key);
    if (found != m_metrics.cend())
        return *found;
    if (m_metrics.size() >= MetricsKept)
        m_metrics.clear();
    return *m_metrics.insert(key, QFontMetricsF(qtFont(font, m_device)));
}

QSizeF PainterSurface::measureText(const QString& line, const Font& font) const
{
    const QFontMetricsF& m = metrics(font);
    // The height is the font's full line height, not the ink of this line, so lines of one font
    // always measure equally tall.
    return {m.horizontalAdvance(line), m.height()};
}

void PainterSurface::render(const DrawOp& op)
{
    // Without a painter, or with one not begun on a device, the operation is dropped silently.
    if (!m_painter || !m_painter->isActive())
        return;
    QPainter& p = *m_painter;
    // Each operation runs between save() and restore(), so the pen, brush, font, render hint and
    // transform set below never carry over to the next operation.
    p.save();
    switch (op.kind) {
    case DrawOp::Kind::Clear:
        // Clear fills the whole device with the back colour and uses no pen.
        p.fillRect(QRect(0, 0, deviceWidth(), deviceHeight()), toQColor(op.backColour));
        break;
    case DrawOp::Kind::Line:
        p.setPen(pen(op));
        p.drawLine(op.device1, op.device2);
        break;
    case DrawOp::Kind::Box:
    case DrawOp::Kind::FilledBox:
        p.setPen(pen(op));
        p.setBrush(brush(op.fillStyle, op.fillColour));
        // normalized() accepts the corners in any order: (50,40) and (10,20) give a box at
        // (10,20), 40 wide and 20 high.
        p.drawRect(QRectF(op.device1, op.device2).normalized());
        break;
    case DrawOp::Kind::Circle:
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(pen(op));
        p.setBrush(brush(op.fillStyle, op.fillColour));
        // device1 is the centre and deviceRadius serves for both axes, so the ellipse is always a
        // circle.
        p.drawEllipse(op.device1, op.deviceRadius, op.deviceRadius);
        break;
    case DrawOp::Kind::Polygon:
        p.setPen(pen(op));
        p.setBrush(brush(op.fillStyle, op.fillColour));
        p.drawPolygon(op.devicePoints);
        break;
    case DrawOp::Kind::Text: {
        const QFont font = qtFont(op.font, m_device);
        const QFontMetricsF metrics(font);
        p.setFont(font);
        // Opaque text first fills its own box with the back colour: from device1, the line's
        // advance wide and one line high.
        if (!op.fontTransparent)
            p.fillRect(
                QRectF(op.device1, QSizeF(metrics.horizontalAdvance(op.text), metrics.height())),
                toQColor(op.backColour));
        p.setPen(toQColor(op.colour));
        // device1 is the text's top-left corner, while drawText takes a baseline point, so the
        // ascent is added to y.
        p.drawText(QPointF(op.device1.x(), op.device1.y() + metrics.ascent()), op.text);
        break;
    }
    case DrawOp::Kind::RotatedText: {
        const QFont font = qtFont(op.font, m_device);
        p.setFont(font);
        p.setPen(toQColor(op.colour));
        p.translate(op.device1);
        // Qt turns positive angles clockwise on a y-down device, so the angle is negated to turn
        // the text counterclockwise about device1.
        p.rotate(-op.angle);
        p.drawText(QPointF(0, QFontMetricsF(font).ascent()), op.text);
        break;
    }
    }
    p.restore();
}
