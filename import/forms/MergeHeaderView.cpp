// MergeHeaderView: two-line headings of the merge preview.
#include "import/forms/MergeHeaderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

MergeHeaderView::MergeHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    // Clicking a heading neither sorts nor selects; the left button still moves and sizes columns,
    // and every press also reaches the signals below.
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
}

int MergeHeaderView::textMargin() const
{
    // The focus frame's horizontal margin plus one pixel; with a margin of 2, text starts 3 pixels
    // in from the section's left edge, and hitAt in the grid measures character offsets from this
    // same point.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

int MergeHeaderView::headingLineAt(int y) const
{
    return y <= fontMetrics().height() + 2 ? 1 : 2;
}

QSize MergeHeaderView::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    // Room for two lines: 2 pixels above, 1 between and 3 below, so a font height of 14 gives 34
    // pixels.
    hint.setHeight(2 * fontMetrics().height() + 6);
    return hint;
}

void MergeHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    // The style draws only the section's frame and background; both text lines are drawn below by
    // hand.
    opt.text.clear();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    const QString text
        = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const QStringList lines = text.split(u'\n');
    painter->save();
    // The clip stops one pixel short of the right edge so that text cut off by a narrow column
    // does not cover the divider; TextDontClip leaves this clip as the only limit.
    painter->setClipRect(rect.adjusted(0, 0, -1, 0));
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::ButtonText));
    const int h = fontMetrics().height();
    // Only the first two lines of the heading text are drawn; any text after a second newline is
    // not shown.
    for (int k = 0; k < lines.size() && k < 2; ++k)
        painter->drawText(
            QRect(rect.left() + textMargin(), rect.top() + 2 + k * (h + 1), rect.width(), h),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lines[k]);
    painter->restore();
}

void MergeHeaderView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button reaches the base class, so the right button never starts a move or
    // resize, while the signal is emitted for every button.
    if (event->button() == Qt::LeftButton)
        QHeaderView::mousePressEvent(event);
    emit headingPressed(event->button(), event->position().toPoint());
}

void MergeHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QHeaderView::mouseReleaseEvent(event);
    emit headingReleased(event->button(), event->position().toPoint());
}

void MergeHeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on a divider keeps its usual meaning of nothing here: the
    // widths are set in whole characters by the wizard.
    const int x = event->position().toPoint().x();
    const int logical = logicalIndexAt(x);
    if (event->button() != Qt::LeftButton || logical < 0)
        return;
    const int left = sectionViewportPosition(logical);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    // A double click within the grip margin of either edge counts as a click on a divider and is
    // ignored.
    if (x - left <= grip || left + sectionSize(logical) - x <= grip)
        return;
    emit headingDoubleClicked(event->position().toPoint());
}
