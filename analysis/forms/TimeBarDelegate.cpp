// TimeBarDelegate: the time-bar column of the time-window editor's grid.
#include "analysis/forms/TimeBarDelegate.h"

#include "analysis/TimeWindowGridModel.h"
#include "platform/ImageSurface.h"

#include <QPainter>

TimeBarDelegate::TimeBarDelegate(BarPainter drawBar, QObject* parent)
    : QStyledItemDelegate(parent), drawBar(std::move(drawBar))
{
}

TimeBarDelegate::~TimeBarDelegate() = default;

void TimeBarDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Cells outside the bar column, and every cell when no painter was given, are drawn as the
    // base delegate draws them.
    if (index.column() != TimeWindowGridModel::BarColumn || !drawBar) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect cell = option.rect;
    // A pixel smaller than the cell each way and at least 1 by 1: a 200 by 20 cell gives a 199 by
    // 19 canvas.
    const QSize size(qMax(cell.width() - 1, 1), qMax(cell.height() - 1, 1));
    // Made once and resized only when the cell size changes.
    if (!canvas)
        canvas = std::make_unique<ImageSurface>(size);
    else if (QSize(canvas->deviceWidth(), canvas->deviceHeight()) != size)
        canvas->resize(size);
    drawBar(*canvas, index.data(TimeWindowGridModel::ListRowRole).toInt(),
        index.data(TimeWindowGridModel::HatchedRole).toBool());
    // Copied in one block, a pixel in and two down, four pixels narrower.
    painter->save();
    painter->setClipRect(cell);
    // From a 199 by 19 canvas a 195 by 19 block is copied; the clip cuts off whatever lands below
    // the cell.
    painter->drawImage(QPoint(cell.left() + 1, cell.top() + 2), canvas->image(),
        QRect(0, 0, qMax(size.width() - 4, 0), size.height()));
    painter->restore();
}
