// PrinterSurface: the surface over a paged device.
#include "PrinterSurface.h"

#include <QPagedPaintDevice>

PrinterSurface::PrinterSurface(QPainter& painter, QPagedPaintDevice& device)
{
    attach(&painter, &device);
}
