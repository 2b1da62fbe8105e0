// RecordingSurface: primitives kept in a list, text measured by fixed rules.
#include "platform/RecordingSurface.h"

RecordingSurface::RecordingSurface(QSize pixels, double dpi, bool printer)
    : m_pixels(pixels), m_dpi(dpi), m_printer(printer)
{
}

QList<Surface::DrawOp> RecordingSurface::ops(Surface::DrawOp::Kind kind) const
{
    QList<Surface::DrawOp> result;
    // Matching primitives are returned as copies, in the order drawn.
    for (const Surface::DrawOp& op : m_ops)
        if (op.kind == kind)
            result.append(op);
    return result;
}

QSizeF RecordingSurface::measureText(const QString& line, const Surface::Font& font) const
{
    const double pixelsPerPoint = m_dpi / 72.0;
    // The width is counted in UTF-16 units of the line: 10 of them in a 12-point font at 96 DPI
    // give 10 × 12 × 0.5 × 96/72 = 80 pixels, and the height is 12 × 1.25 × 96/72 = 20.
    return {line.size() * font.size * 0.5 * pixelsPerPoint, font.size * 1.25 * pixelsPerPoint};
}
