// PrinterSurface: the surface over a paged device.
#include "platform/PrinterSurface.h"

#include <QPagedPaintDevice>

PrinterSurface::PrinterSurface(QPainter& painter, QPagedPaintDevice& device) : m_painter(painter)
{
    attach(&painter, &device);
}

void PrinterSurface::setDevice(QPagedPaintDevice& device)
{
    attach(&m_painter, &device);
}
