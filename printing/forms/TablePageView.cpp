// TablePageView: a miniature sheet of the table print preview.
#include "printing/forms/TablePageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TablePageView::TablePageView(bool sheet, QWidget* parent)
    : QWidget(parent), isSheet(sheet), page(QSize(1, 1))
{
}

ImageSurface& TablePageView::surface()
{
    if (page.image().size() != size() && !size().isEmpty())
        page.resize(size());
    return page;
}

void TablePageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isSheet) {
        painter.drawImage(0, 0, surface().image());
        return;
    }
    // A white sheet with its top right corner folded and a shadow on the
    // right and bottom edges, stretched to the widget.
    const QRectF r = QRectF(rect()).adjusted(0, 0, -4, -4);
    const double fold = std::min(r.width(), r.height()) * 0.15;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    painter.fillPath(sheet.translated(4, 4), QColor(64, 64, 64));
    painter.fillPath(sheet, Qt::white);
    painter.setPen(Qt::black);
    painter.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    painter.drawPath(corner);
}

void TablePageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void TablePageView::resizeEvent(QResizeEvent*)
{
    // A resize that arrives after the page was drawn at this size (the event is
    // held back until the dialog shows) must not wipe the drawing.
    if (!isSheet && !size().isEmpty() && page.image().size() != size())
        page.resize(size());
}
