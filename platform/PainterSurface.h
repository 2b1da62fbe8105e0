// PainterSurface: the part of the window and printer back ends that draws the
// surface's primitives with a QPainter on a paint device and measures text with
// that device's font metrics.
#pragma once

#include "DrawingSurface.h"

class QPainter;
class QPaintDevice;

class PainterSurface : public DrawingSurface {
public:
    int deviceWidth() const override;
    int deviceHeight() const override;

protected:
    // Neither pointer is owned; the painter is active on the device whenever
    // something is drawn. A null device measures nothing and has no extent.
    PainterSurface() = default;
    void attach(QPainter* painter, QPaintDevice* device);

    double dpiX() const override;
    double dpiY() const override;
    QSizeF measureText(const QString& line, const Surface::Font& font) const override;
    void render(const Surface::DrawOp& op) override;

private:
    QPainter* m_painter = nullptr;
    QPaintDevice* m_device = nullptr;
};
