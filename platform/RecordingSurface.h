// RecordingSurface: the test back end of the drawing surface. It draws nothing;
// it keeps every primitive (Surface::DrawOp: user and device coordinates,
// colour, fill, pen width and style, text, font) in the order drawn, and it
// measures text with fixed metrics so that tests do not depend on the fonts
// installed: each character is half the font size wide and a line is 1.25
// times the font size high (a 12-point font at 96 DPI: 8 by 20 pixels, 120 by
// 300 twips), whatever the face, bold or italic.
#pragma once

#include "platform/DrawingSurface.h"

class RecordingSurface : public DrawingSurface {
public:
    // A device of the given pixels at a resolution (96 DPI: 15 twips a pixel).
    explicit RecordingSurface(
        QSize pixels = QSize(640, 480), double dpi = 96.0, bool printer = false);

    [[nodiscard]] int deviceWidth() const override { return m_pixels.width(); }
    [[nodiscard]] int deviceHeight() const override { return m_pixels.height(); }
    [[nodiscard]] bool isPrinter() const override { return m_printer; }
    void resize(QSize pixels) { m_pixels = pixels; }

    // Everything drawn since construction or the last forget().
    [[nodiscard]] const QList<Surface::DrawOp>& ops() const { return m_ops; }
    // The primitives of one kind, in the order drawn.
    [[nodiscard]] QList<Surface::DrawOp> ops(Surface::DrawOp::Kind kind) const;
    void forget() { m_ops.clear(); }

protected:
    [[nodiscard]] double dpiX() const override { return m_dpi; }
    [[nodiscard]] double dpiY() const override { return m_dpi; }
    [[nodiscard]] QSizeF measureText(const QString& line, const Surface::Font& font) const override;
    void render(const Surface::DrawOp& op) override { m_ops.append(op); }

private:
    QSize m_pixels;
    double m_dpi;
    bool m_printer;
    QList<Surface::DrawOp> m_ops;
};
