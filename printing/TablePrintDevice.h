// TablePrintDevice: what the table page printing asks of a printer: its page
// surface, orientation and font, the page area inside margins, new pages, the
// end of the document and the page furniture. The print job hands the
// program's printer over through it; tests hand a recorder.
#pragma once

#include "printing/TableMeasure.h"

#include <QString>

class DrawingSurface;

// Margins in inches, each from its own edge of the paper.
struct TablePageMargins {
    double top = 1;
    double bottom = 1;
    double left = 1;
    double right = 1;
};

class TablePrintDevice {
public:
    virtual ~TablePrintDevice() = default;

    // The surface of the current page (the same object on every page).
    virtual DrawingSurface& surface() = 0;
    // 0 portrait, 1 landscape: the orientation of the pages now.
    [[nodiscard]] virtual int pageOrientation() const = 0;
    // Turns the pages to orientation (0 portrait, 1 landscape); a device that
    // cannot turn them keeps the orientation it has (pageOrientation says).
    virtual void setOrientation(int orientation) = 0;
    // Makes name the surface's font when the printer offers it (exact name).
    virtual void setFontName(const QString& name) = 0;
    // Begins the document once the orientation is set; false when it cannot
    // (error says why; an empty error is the user's Cancel).
    [[nodiscard]] virtual bool beginDocument(QString& error) = 0;
    // The printable rectangle inside the margins, in twips on the surface.
    [[nodiscard]] virtual PrintArea pageArea(const TablePageMargins& margins) = 0;
    // Ends the current page and starts the next; false when the printer failed.
    [[nodiscard]] virtual bool newPage() = 0;
    // Ends the document; false when the printer failed.
    [[nodiscard]] virtual bool endDocument() = 0;
    // The cause of the last failure of the printer, "" when it gave none.
    [[nodiscard]] virtual QString failure() const { return {}; }
    // The page furniture: the page number (when numbersOn) at position 0..5,
    // the heading text right-aligned at the top, the study's name at the top.
    virtual void pageHeading(int pageNumber, bool numbersOn, int position, const PrintArea& area,
        const QString& leftText, const QString& rightText)
        = 0;
};

// The device's pages turned to an orientation while this lives, and turned
// back to the orientation they had as it goes, so that the printer keeps the
// user's. turned() is false when the device could not turn them: what is laid
// out then would print in the other orientation, so the caller stops.
class TurnedPages {
public:
    TurnedPages(TablePrintDevice& device, int orientation)
        : device(device), before(device.pageOrientation())
    {
        if (before != orientation)
            device.setOrientation(orientation);
        ok = device.pageOrientation() == orientation;
    }
    ~TurnedPages()
    {
        if (device.pageOrientation() != before)
            device.setOrientation(before);
    }
    TurnedPages(const TurnedPages&) = delete;
    TurnedPages& operator=(const TurnedPages&) = delete;

    [[nodiscard]] bool turned() const { return ok; }

private:
    TablePrintDevice& device;
    const int before; // the orientation the pages had
    bool ok = false;  // they have the one asked for
};
