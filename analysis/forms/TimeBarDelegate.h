// TimeBarDelegate: draws the time bars of the time-window editor's grid. One
// off-screen canvas, sized to a bar cell, serves every cell: each bar is drawn
// on it through the drawing surface and copied into its cell, so the grid
// keeps no picture per row. Other columns are drawn as usual.
#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class DrawingSurface;
class ImageSurface;

class TimeBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Draws the bar of a list row on the canvas (whole canvas, twips).
    using BarPainter = std::function<void(DrawingSurface& canvas, int listRow, bool hatched)>;

    explicit TimeBarDelegate(BarPainter drawBar, QObject* parent = nullptr);
    ~TimeBarDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

private:
    BarPainter drawBar;                           // the window's bar painter
    mutable std::unique_ptr<ImageSurface> canvas; // one bar cell, less a pixel each way
};
