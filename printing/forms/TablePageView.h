// TablePageView: one miniature sheet of the table print preview: the sheet
// picture (white with a folded top right corner and a grey shadow) or the
// page surface laid on it, which draws the page schematic. A click on either
// is reported, so the dialog can turn the page.
#pragma once

#include "platform/ImageSurface.h"

#include <QWidget>

#include <functional>

class TablePageView : public QWidget {
    Q_OBJECT
public:
    // sheet true: the sheet picture; false: the page surface.
    TablePageView(bool sheet, QWidget* parent);

    // The page surface to draw on (page views only), sized to the widget.
    ImageSurface& surface();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isSheet;
    ImageSurface page;
};
