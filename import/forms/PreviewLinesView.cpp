// PreviewLinesView: a split of the merge preview that holds only the rows on
// screen.
#include "import/forms/PreviewLinesView.h"

#include "app/RowWindowModel.h"
#include "import/MergePreviewModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

PreviewLinesView::PreviewLinesView(QWidget* parent)
    : QTableView(parent), window(new RowWindowModel(this))
{
    setModel(window);
}

void PreviewLinesView::setPreviewModel(MergePreviewModel* model)
{
    window->setSourceModel(model);
}

int PreviewLinesView::topLine() const
{
    return verticalScrollBar()->value();
}

void PreviewLinesView::setTopLine(int line)
{
    verticalScrollBar()->setValue(line);
}

void PreviewLinesView::reset()
{
    QTableView::reset();
    currentLine = -1;
    currentColumn = -1;
}

int PreviewLinesView::rowPixels() const
{
    return std::max(1, verticalHeader()->defaultSectionSize());
}

int PreviewLinesView::rowsInView() const
{
    return std::max(1, viewport()->height() / rowPixels());
}

// The base class sets the vertical scroll bar over the window's rows; it is
// set back over every line, one step a line, as many lines to a page as fit.
void PreviewLinesView::updateGeometries()
{
    // The base class lays itself out before the window is made.
    if (!window || adjusting) {
        QTableView::updateGeometries();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int top = bar->value();
    adjusting = true;
    QTableView::updateGeometries();
    const int fit = rowsInView();
    bar->setRange(0, std::max(0, window->sourceRowCount() - fit));
    bar->setPageStep(fit);
    bar->setSingleStep(1);
    bar->setValue(top);
    adjusting = false;
    showLinesFrom(bar->value());
}

void PreviewLinesView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    alignRows();
}

void PreviewLinesView::scrollContentsBy(int dx, int dy)
{
    if (dx)
        QTableView::scrollContentsBy(dx, 0);
    if (dy && !adjusting)
        showLinesFrom(verticalScrollBar()->value());
}

void PreviewLinesView::showLinesFrom(int first)
{
    const int total = window->sourceRowCount();
    const int fit = rowsInView();
    // At the end of the scroll bar the last line sits on the bottom edge and
    // the line above the whole ones shows in part, as in a view of every line.
    atEnd = first > 0 && first + fit >= total;
    const int from = atEnd ? first - 1 : first;
    if (from != window->firstRow() || window->rowCount() != std::min(fit + 1, total - from)) {
        // Rows leaving the window take the view's current index with them,
        // not the current cell's line.
        following = true;
        window->setWindow(from, fit + 1);
        following = false;
        showCurrent();
    }
    alignRows();
    if (first != shownTop) {
        shownTop = first;
        emit topLineChanged(first);
    }
}

// The cells are drawn at the rows' places in the header, but a new offset of
// the header moves only the header itself: the cells are drawn again whenever
// it changes (at the end a step up can leave the window as it was and move
// only this offset, by the part-shown line).
void PreviewLinesView::alignRows()
{
    const int before = verticalHeader()->offset();
    if (atEnd)
        verticalHeader()->setOffsetToLastSection();
    else
        verticalHeader()->setOffset(0);
    if (verticalHeader()->offset() != before)
        viewport()->update();
}

void PreviewLinesView::bringIntoView(int line)
{
    QScrollBar* bar = verticalScrollBar();
    const int fit = rowsInView();
    if (line < bar->value())
        bar->setValue(line);
    else if (line > bar->value() + fit - 1)
        bar->setValue(line - fit + 1);
}

void PreviewLinesView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (following || !index.isValid() || index.model() != window)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int line = window->firstRow() + index.row();
    const int fit = rowsInView();
    switch (hint) {
    case PositionAtTop:
        bar->setValue(line);
        break;
    case PositionAtBottom:
        bar->setValue(line - fit + 1);
        break;
    case PositionAtCenter:
        bar->setValue(line - fit / 2);
        break;
    case EnsureVisible:
        bringIntoView(line);
        break;
    }
    const int shown = line - window->firstRow();
    if (shown < 0 || shown >= window->rowCount())
        return;
    // The base class scrolls sideways; its vertical move (by the window's
    // rows) is undone.
    const int top = bar->value();
    adjusting = true;
    QTableView::scrollTo(window->index(shown, index.column()), hint);
    bar->setValue(top);
    adjusting = false;
    alignRows();
}

void PreviewLinesView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (following)
        return;
    currentLine = current.isValid() ? window->firstRow() + current.row() : -1;
    currentColumn = current.isValid() ? current.column() : -1;
}

void PreviewLinesView::showCurrent()
{
    if (currentLine < 0 || !selectionModel())
        return;
    const int row = currentLine - window->firstRow();
    following = true;
    if (row >= 0 && row < window->rowCount())
        selectionModel()->setCurrentIndex(
            window->index(row, currentColumn), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->clearCurrentIndex();
    following = false;
}

// Keys that move the current cell up and down move it by line, through every
// line of the file; the others (sideways) are the base class's.
void PreviewLinesView::keyPressEvent(QKeyEvent* event)
{
    const int total = window->sourceRowCount();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A page is the whole rows in view, as a view of every line moves by.
    const int page = rowsInView();
    int step = 0;
    bool toStart = false;
    bool toEnd = false;
    switch (event->key()) {
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_PageUp:
        step = -page;
        break;
    case Qt::Key_PageDown:
        step = page;
        break;
    case Qt::Key_Home:
        toStart = ctrl;
        break;
    case Qt::Key_End:
        toEnd = ctrl;
        break;
    default:
        break;
    }
    if ((step == 0 && !toStart && !toEnd) || total == 0 || columnCount() == 0) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    int column = currentColumn;
    if (currentLine < 0 || column < 0) {
        // As a view of every line: the first key goes to the first shown cell.
        column = 0;
        while (
            column < columnCount() - 1 && isColumnHidden(horizontalHeader()->logicalIndex(column)))
            ++column;
        column = horizontalHeader()->logicalIndex(column);
        step = 0;
        toEnd = false;
    }
    int line = currentLine < 0 ? 0 : currentLine + step;
    if (toStart)
        line = 0;
    if (toEnd)
        line = total - 1;
    line = std::clamp(line, 0, total - 1);
    bringIntoView(line);
    currentLine = line;
    currentColumn = column;
    showCurrent();
}

int PreviewLinesView::columnCount() const
{
    return window->columnCount();
}
