// PrinterSurface: the printer back end of the drawing surface, over any paged
// device (QPrinter, QPdfWriter). Documents and pages stay the caller's
// business: the caller begins a QPainter on the device, draws through this
// surface, calls the device's newPage() between pages and ends the painter.
// The device is the printable area; its pixels are the printer's dots, so
// drawWidth() is in dots and width()/height() are the printable area in twips.
#pragma once

#include "platform/PainterSurface.h"

class QPagedPaintDevice;

class PrinterSurface : public PainterSurface {
public:
    // Neither is owned; both must outlive the surface.
    PrinterSurface(QPainter& painter, QPagedPaintDevice& device);
    // Draws on another device from now on (one with the same page and
    // resolution, so what was measured holds).
    void setDevice(QPagedPaintDevice& device);
    [[nodiscard]] bool isPrinter() const override { return true; }

private:
    QPainter& m_painter;
};
