// LegendSymbolDelegate: draws a legend row with its series' marker in a strip
// at the row's left edge, in the series' colour and at the strip's size
// whatever the series' size class, so every row shows its own marker
// wherever the list is scrolled.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

class LegendSymbolDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The marker code and colour of a row (0-based); false: the row has none.
    using RowLook = std::function<bool(int row, int& symbol, qint32& colour)>;

    // stripWidth: the strip's width in pixels; rowHeight: every row's height.
    LegendSymbolDelegate(RowLook look, int stripWidth, int rowHeight, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(
        const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    [[nodiscard]] int stripWidth() const { return strip; }

private:
    RowLook look;
    int strip;
    int rowHeight;
};
