// RecordingPrintDevice: a print device for tests. It prints on a recording
// surface and keeps the primitives of every page, so that tests can check
// what a print driver put on which page without fonts or a printer. The
// sheet, the printable area and the resolution are the test's choice; turning
// the page swaps both.
#pragma once

#include "platform/PrintDevice.h"
#include "platform/RecordingSurface.h"

#include <QList>

class RecordingPrintDevice final : public PrintDevice {
public:
    // A US Letter sheet (8.5 by 11 inches) with a printable area a quarter
    // inch in from each edge, at 96 dots per inch, in portrait.
    explicit RecordingPrintDevice(QSizeF paperTwips = QSizeF(12240, 15840),
        QSizeF printableTwips = QSizeF(11520, 15120), double dpi = 96.0);

    [[nodiscard]] QString deviceName() const override { return name; }
    [[nodiscard]] bool printsToFile() const override { return toFile; }
    DrawingSurface& surface() override { return recorder; }
    RecordingSurface& recording() { return recorder; }
    [[nodiscard]] QSizeF paperSize() const override;
    [[nodiscard]] int orientation() const override { return m_orientation; }
    void setOrientation(int orientation) override;
    [[nodiscard]] QStringList fontNames() const override { return fonts; }
    [[nodiscard]] bool printsCopies() const override { return copiesByDevice; }
    void setCopies(int count) override { copies = count; }
    void setDocumentName(const QString& name) override { nextName = name; }
    [[nodiscard]] bool begin(QString* error) override;
    [[nodiscard]] bool newPage(QString* error) override;
    [[nodiscard]] bool end(QString* error) override;
    void abort() override;
    [[nodiscard]] bool isPrinting() const override { return printing; }

    // Every finished page's primitives, in order; the page being drawn is in
    // recording().ops() until newPage() or end().
    QList<QList<Surface::DrawOp>> pages;
    QString name = QStringLiteral("Recorder"); // deviceName()
    QStringList fonts = {QStringLiteral("Arial"), QStringLiteral("Courier New")};
    bool toFile = false;         // printsToFile()
    bool copiesByDevice = false; // printsCopies()
    bool landscape = true;       // the device can turn the page
    int copies = 1;              // as set by the print code
    int begins = 0, ends = 0, aborts = 0;
    QString failNewPage;      // when set, newPage() fails with this cause
    bool cancelBegin = false; // begin() answers the user's Cancel
    QString documentName;     // the name of the document begun last

private:
    void resizeSurface();

    RecordingSurface recorder;
    QSizeF paper, printable; // portrait twips
    double dpi;
    int m_orientation = 1;
    bool printing = false;
    QString nextName; // set for the next document
};
