// RecordingPrintDevice: pages of recorded primitives.
#include "platform/RecordingPrintDevice.h"

#include <utility>

#include <cmath>

// The recorder starts with no size and is sized at once from the portrait printable area; with the
// defaults, 11520 by 15120 twips at 96 DPI gives 768 by 1008 pixels.
RecordingPrintDevice::RecordingPrintDevice(QSizeF paperTwips, QSizeF printableTwips, double dpi)
    : recorder(QSize(), dpi, true), paper(paperTwips), printable(printableTwips), dpi(dpi)
{
    resizeSurface();
}

QSizeF RecordingPrintDevice::paperSize() const
{
    return m_orientation == 2 ? paper.transposed() : paper;
}

void RecordingPrintDevice::setOrientation(int orientation)
{
    // Landscape is taken only when the device can turn the page, and any other value means
    // portrait; an unchanged orientation leaves the surface alone.
    const int wanted = (orientation == 2 && landscape) ? 2 : 1;
    if (wanted == m_orientation)
        return;
    m_orientation = wanted;
    resizeSurface();
}

void RecordingPrintDevice::resizeSurface()
{
    // Landscape swaps the printable sides, so the defaults give 1008 by 768 pixels; twips become
    // pixels at 1440 twips an inch, rounded.
    const QSizeF twips = m_orientation == 2 ? printable.transposed() : printable;
    recorder.resize(QSize(int(std::lround(twips.width() * dpi / 1440.0)),
        int(std::lround(twips.height() * dpi / 1440.0))));
}

bool RecordingPrintDevice::begin(QString* error)
{
    if (error)
        error->clear();
    // The name is taken even when begin is cancelled, and cleared, so each document needs its own
    // setDocumentName.
    documentName = std::exchange(nextName, QString());
    // A cancelled begin leaves the counters, pages and recorded primitives as they were.
    if (cancelBegin)
        return false;
    ++begins;
    printing = true;
    pages.clear();
    recorder.forget();
    return true;
}

bool RecordingPrintDevice::newPage(QString* error)
{
    if (!failNewPage.isEmpty()) {
        if (error)
            *error = failNewPage;
        return false;
    }
    // The page drawn so far is kept and the recorder emptied, so the next page starts blank.
    pages.append(recorder.ops());
    recorder.forget();
    return true;
}

bool RecordingPrintDevice::end(QString*)
{
    // An end with no print under way, such as after abort, adds no page and is not counted.
    if (printing) {
        pages.append(recorder.ops());
        recorder.forget();
        ++ends;
    }
    printing = false;
    return true;
}

void RecordingPrintDevice::abort()
{
    // Abort drops the finished pages as well, but counts only when a print was under way.
    if (printing)
        ++aborts;
    printing = false;
    pages.clear();
    recorder.forget();
}
