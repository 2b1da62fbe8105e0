// LegendSymbolDelegate: legend rows with their markers.
#include "timeseries/forms/LegendSymbolDelegate.h"

#include "platform/DrawingSurface.h"
#include "platform/ImageSurface.h"
#include "results/graphs/MarkerSymbols.h"

#include <QPainter>

LegendSymbolDelegate::LegendSymbolDelegate(
    RowLook look, int stripWidth, int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), look(std::move(look)), strip(stripWidth), rowHeight(rowHeight)
{
}

QSize LegendSymbolDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width() + strip, rowHeight);
}

void LegendSymbolDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The name starts after the strip; the tab before it is not drawn.
    QStyleOptionViewItem text = option;
    initStyleOption(&text, index);
    text.text = text.text.trimmed();
    text.rect.setLeft(option.rect.left() + strip);
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : nullptr;
    if (style) {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, view);
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, view);
    } else {
        QStyledItemDelegate::paint(painter, text, index);
    }

    int symbol = 0;
    qint32 colour = 0;
    if (!look || !look(index.row(), symbol, colour))
        return;
    // The marker is drawn on a strip surface of the row's cell in twips, like
    // any other marker of the program, then copied into the row.
    const QSize cell(strip, option.rect.height());
    ImageSurface surface(cell);
    surface.setBackColor(Surface::fromQColor(option.palette.base().color()));
    surface.clear();
    const double w = surface.width();
    const double h = surface.height();
    // The size byte is dropped: every marker shows at the strip's base size.
    RenderGraph::DrawSymbol(surface, w / 2, h / 2, symbol & 0xFF, colour, float(w / 3.5));
    painter->drawImage(option.rect.topLeft(), surface.image());
}
