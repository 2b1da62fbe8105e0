// TableGridView: the result table grid with its lockable first column.
#include "results/tables/forms/TableGridView.h"

#include "app/RowWindowModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>

TableGridView::TableGridView(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);

    window = new RowWindowModel(this);
    QTableView::setModel(window);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &TableGridView::windowSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TableGridView::windowCurrentChanged);
    connect(window, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        selected.clear();
        dragged.clear();
        tableCurrent = QPersistentModelIndex();
        anchor = QPersistentModelIndex();
    });
    connect(window, &QAbstractItemModel::modelReset, this, &TableGridView::syncLockedView);
    connect(window, &QAbstractItemModel::layoutChanged, this, &TableGridView::syncLockedView);

    frozen = new QTableView(this);
    frozen->setObjectName(QStringLiteral("lockedColumnView"));
    frozen->setFocusPolicy(Qt::NoFocus);
    frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen->verticalHeader()->hide();
    frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen->horizontalHeader()->setHighlightSections(false);
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setFrameShape(QFrame::NoFrame);
    frozen->hide();
    viewport()->stackUnder(frozen);

    connect(
        horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (section == locked) {
                frozen->setColumnWidth(section, size);
                placeLockedView();
            }
        });
    // The locked view shows the same window of rows; a scroll it makes of
    // its own (the wheel over it, a click on the part-shown last row) scrolls
    // the grid instead.
    // Its own scroll bar rests at 0, or at its end while the grid's is at
    // its end, so that it places the rows as the grid does.
    connect(frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        QScrollBar* own = frozen->verticalScrollBar();
        const int rest = atEnd ? own->maximum() : 0;
        if (aligning || value == rest)
            return;
        aligning = true;
        own->setValue(rest);
        aligning = false;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + value - rest);
        alignRows();
    });
}

void TableGridView::setModel(QAbstractItemModel* model)
{
    window->setSourceModel(model);
    syncLockedView();
    updateGeometries();
}

QAbstractItemModel* TableGridView::tableModel() const
{
    return window->sourceModel();
}

int TableGridView::topRow() const
{
    return window->firstRow();
}

// Changing the default size visits every row's section: done only when the
// height changes.
void TableGridView::setUniformRowHeight(int height)
{
    if (verticalHeader()->defaultSectionSize() != height)
        verticalHeader()->setDefaultSectionSize(height);
    if (frozen->verticalHeader()->defaultSectionSize() != height)
        frozen->verticalHeader()->setDefaultSectionSize(height);
    updateGeometries();
}

void TableGridView::setLockedColumn(int column)
{
    locked = column;
    syncLockedView();
}

// The locked view shares the model only while a column is locked, so a hidden
// one costs nothing when the grid changes tables.
void TableGridView::syncLockedView()
{
    QAbstractItemModel* m = model();
    const bool show = m && locked >= 0 && locked < m->columnCount();
    if (!show) {
        frozen->hide();
        if (frozen->model())
            frozen->setModel(nullptr);
        return;
    }
    if (frozen->model() != m) {
        frozen->setModel(m);
        frozen->setSelectionModel(selectionModel());
    }
    frozen->setFont(font());
    frozen->horizontalHeader()->setFont(horizontalHeader()->font());
    setUniformRowHeight(verticalHeader()->defaultSectionSize());
    for (int c = 0; c < m->columnCount(); ++c)
        frozen->setColumnHidden(c, c != locked);
    frozen->setColumnWidth(locked, columnWidth(locked));
    frozen->verticalScrollBar()->setValue(0);
    frozen->show();
    placeLockedView();
    alignRows();
}

void TableGridView::placeLockedView()
{
    // The base class lays itself out before the locked view exists.
    if (!frozen || !frozen->isVisible())
        return;
    frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(locked),
        viewport()->height() + horizontalHeader()->height());
}

void TableGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeLockedView();
    alignRows();
}

int TableGridView::rowPixels() const
{
    return std::max(1, verticalHeader()->defaultSectionSize());
}

int TableGridView::rowsInView() const
{
    return std::max(1, viewport()->height() / rowPixels());
}

// The base class sets the vertical scroll bar over the window's rows; it is
// set back over the table's, one step a row, as many rows to a page as fit.
void TableGridView::updateGeometries()
{
    // The base class lays itself out before the window exists.
    if (!window) {
        QTableView::updateGeometries();
        return;
    }
    if (adjusting)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int top = bar->value();
    adjusting = true;
    QTableView::updateGeometries();
    const int rows = window->sourceRowCount();
    const int fit = rowsInView();
    bar->setRange(0, std::max(0, rows - fit));
    bar->setPageStep(fit);
    bar->setSingleStep(1);
    bar->setValue(top);
    adjusting = false;
    showRowsFrom(bar->value());
    placeLockedView();
    alignRows();
}

void TableGridView::scrollContentsBy(int dx, int dy)
{
    if (dx)
        QTableView::scrollContentsBy(dx, 0);
    if (dy && !adjusting)
        showRowsFrom(verticalScrollBar()->value());
}

// The rows above the window count in the offset, so that a point the view
// remembers (where a drag began) stays on its table row while the grid
// scrolls.
int TableGridView::verticalOffset() const
{
    return window ? window->firstRow() * rowPixels() + verticalHeader()->offset() : 0;
}

void TableGridView::showRowsFrom(int first)
{
    const int total = window->sourceRowCount();
    const int fit = rowsInView();
    // At the end of the scroll bar the last row sits on the bottom edge and
    // the row above the whole ones shows in part, as in a view of all rows.
    const bool end = first > 0 && first + fit >= total;
    const int from = end ? first - 1 : first;
    const int rows = fit + 1;
    const bool moved
        = from != window->firstRow() || window->rowCount() != std::min(rows, total - from);
    // Rows that leave the window leave the view's selection, not the table's.
    if (moved)
        follow([&] { window->setWindow(from, rows); });
    atEnd = end;
    alignRows();
    if (moved)
        showSelection();
}

// The cells are drawn at the rows' places in the header, but a new offset of
// the header moves only the header itself: the cells of both views are drawn
// again whenever it changes, or they would stay where the rows were (at the
// end of the table a step up can leave the window of rows as it was and move
// only this offset, by the part-shown row).
void TableGridView::alignRows()
{
    const int before = verticalHeader()->offset();
    if (atEnd)
        verticalHeader()->setOffsetToLastSection();
    else
        verticalHeader()->setOffset(0);
    const bool moved = verticalHeader()->offset() != before;
    if (moved)
        viewport()->update();
    if (frozen && frozen->isVisible()) {
        const int frozenBefore = frozen->verticalHeader()->offset();
        QScrollBar* own = frozen->verticalScrollBar();
        aligning = true;
        own->setValue(atEnd ? own->maximum() : 0);
        aligning = false;
        frozen->verticalHeader()->setOffset(verticalHeader()->offset());
        if (moved || frozen->verticalHeader()->offset() != frozenBefore)
            frozen->viewport()->update();
    }
}

void TableGridView::bringIntoView(int row)
{
    QScrollBar* bar = verticalScrollBar();
    const int fit = rowsInView();
    if (row < bar->value())
        bar->setValue(row);
    else if (row > bar->value() + fit - 1)
        bar->setValue(row - fit + 1);
}

QItemSelection TableGridView::tableRange(int top, int left, int bottom, int right) const
{
    QItemSelection range;
    QAbstractItemModel* table = tableModel();
    if (!table)
        return range;
    const int rows = table->rowCount();
    const int columns = table->columnCount();
    if (rows == 0 || columns == 0)
        return range;
    top = std::clamp(top, 0, rows - 1);
    bottom = std::clamp(bottom, 0, rows - 1);
    left = std::clamp(left, 0, columns - 1);
    right = std::clamp(right, 0, columns - 1);
    range.select(table->index(std::min(top, bottom), std::min(left, right)),
        table->index(std::max(top, bottom), std::max(left, right)));
    return range;
}

void TableGridView::follow(const std::function<void()>& change)
{
    const bool wasSyncing = syncing;
    const bool autoScrolls = hasAutoScroll();
    syncing = true;
    setAutoScroll(false);
    if (frozen)
        frozen->setAutoScroll(false);
    change();
    setAutoScroll(autoScrolls);
    if (frozen)
        frozen->setAutoScroll(autoScrolls);
    syncing = wasSyncing;
}

void TableGridView::showSelection()
{
    if (!selectionModel())
        return;
    follow([this] {
        const int first = window->firstRow();
        const int last = first + window->rowCount() - 1;
        QItemSelection shown;
        for (const QItemSelectionRange& range : selected) {
            const int top = std::max(range.top(), first);
            const int bottom = std::min(range.bottom(), last);
            if (top <= bottom)
                shown.select(window->index(top - first, range.left()),
                    window->index(bottom - first, range.right()));
        }
        selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
        selectionModel()->setCurrentIndex(
            window->mapFromSource(tableCurrent), QItemSelectionModel::NoUpdate);
    });
}

void TableGridView::windowSelectionChanged(const QItemSelection& on, const QItemSelection& off)
{
    if (syncing)
        return;
    const auto toTable = [this](const QItemSelection& part) {
        QItemSelection mapped;
        for (const QItemSelectionRange& range : part)
            mapped.select(
                window->mapToSource(range.topLeft()), window->mapToSource(range.bottomRight()));
        return mapped;
    };
    selected.merge(toTable(off), QItemSelectionModel::Deselect);
    selected.merge(toTable(on), QItemSelectionModel::Select);
}

void TableGridView::windowCurrentChanged(const QModelIndex& current)
{
    if (syncing)
        return;
    tableCurrent = window->mapToSource(current);
}

// A command that clears the selection clears the rows out of view too.
QItemSelectionModel::SelectionFlags TableGridView::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (command & QItemSelectionModel::Clear) {
        auto* self = const_cast<TableGridView*>(this);
        self->selected.clear();
        self->dragged.clear();
    }
    return command;
}

// The rectangle (in the viewport, reaching above or below it when a drag
// began on rows since scrolled away) is turned into table rows.
void TableGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    QAbstractItemModel* table = tableModel();
    if (!table || !selectionModel())
        return;
    const QRect r = rect.normalized();
    // At the end of the table the rows sit lower by the header's offset.
    const auto rowAtY
        = [&](int y) { return int(std::floor(double(y + verticalOffset()) / rowPixels())); };
    const auto columnAtX = [&](int x, bool right) {
        int column = columnAt(x);
        if (column < 0)
            column = right ? horizontalHeader()->logicalIndexAt(viewport()->width() - 1)
                           : horizontalHeader()->logicalIndexAt(0);
        return column < 0 ? (right ? table->columnCount() - 1 : 0) : column;
    };
    QItemSelection range = tableRange(rowAtY(r.top()), columnAtX(r.left(), false),
        rowAtY(r.bottom()), columnAtX(r.right(), true));
    if (selectionBehavior() == SelectRows && !range.isEmpty())
        range
            = tableRange(range.first().top(), 0, range.first().bottom(), table->columnCount() - 1);
    if (command & QItemSelectionModel::Clear)
        selected.clear();
    if (command & QItemSelectionModel::Current) {
        // A drag replaces what it selected before.
        selected.merge(dragged, QItemSelectionModel::Deselect);
        dragged = range;
    } else {
        dragged.clear();
    }
    if (command & QItemSelectionModel::Toggle)
        selected.merge(range, QItemSelectionModel::Toggle);
    else if (command & QItemSelectionModel::Deselect)
        selected.merge(range, QItemSelectionModel::Deselect);
    else if (command & QItemSelectionModel::Select)
        selected.merge(range, QItemSelectionModel::Select);
    showSelection();
}

void TableGridView::selectTo(int row, int column, bool extend)
{
    QAbstractItemModel* table = tableModel();
    if (!table)
        return;
    bringIntoView(row);
    const QModelIndex cell = table->index(row, column);
    if (!extend || !anchor.isValid())
        anchor = cell;
    dragged.clear();
    if (selectionMode() != NoSelection) {
        selected = selectionBehavior() == SelectRows
            ? tableRange(anchor.row(), 0, row, table->columnCount() - 1)
            : tableRange(anchor.row(), anchor.column(), row, column);
        if (selectionMode() == SingleSelection)
            selected = tableRange(row, column, row, column);
    }
    tableCurrent = cell;
    showSelection();
    scrollTo(window->mapFromSource(cell));
}

int TableGridView::firstShownColumn() const
{
    for (int v = 0; v < horizontalHeader()->count(); ++v)
        if (!isColumnHidden(horizontalHeader()->logicalIndex(v)))
            return horizontalHeader()->logicalIndex(v);
    return 0;
}

int TableGridView::lastShownColumn() const
{
    for (int v = horizontalHeader()->count() - 1; v >= 0; --v)
        if (!isColumnHidden(horizontalHeader()->logicalIndex(v)))
            return horizontalHeader()->logicalIndex(v);
    return 0;
}

void TableGridView::showStart()
{
    horizontalScrollBar()->setValue(0);
    // The scroll bar may stand at 0 already while the window of rows still
    // holds the rows of the table before.
    verticalScrollBar()->setValue(0);
    showRowsFrom(0);
    const QAbstractItemModel* table = tableModel();
    if (table && table->rowCount() > 0 && table->columnCount() > 0)
        selectTo(0, firstShownColumn(), false);
}

TableGridView::Place TableGridView::place() const
{
    const QModelIndex current = currentTableIndex();
    return {current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1,
        verticalScrollBar()->value(), horizontalScrollBar()->value()};
}

void TableGridView::showPlace(const Place& place)
{
    const QAbstractItemModel* table = tableModel();
    if (place.row < 0 || !table || table->rowCount() == 0 || table->columnCount() == 0) {
        showStart();
        return;
    }
    // The scroll ranges of the table bound anew, before the places in them.
    updateGeometries();
    horizontalScrollBar()->setValue(place.left);
    verticalScrollBar()->setValue(place.top);
    showRowsFrom(verticalScrollBar()->value());
    selectTo(std::min(place.row, table->rowCount() - 1),
        std::clamp(place.column, firstShownColumn(), lastShownColumn()), false);
}

// Up, Down, Page Up, Page Down and Ctrl+Home, Ctrl+End move the current cell
// by table rows, scrolling as far as they need; Shift extends the selection
// from where it began. Other keys are the view's.
void TableGridView::keyPressEvent(QKeyEvent* event)
{
    QAbstractItemModel* table = tableModel();
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int rows = table ? table->rowCount() : 0;
    if (!table || rows == 0 || table->columnCount() == 0) {
        QTableView::keyPressEvent(event);
        return;
    }
    const int page = viewport()->height() / rowPixels();
    int row = tableCurrent.isValid() ? tableCurrent.row() : -1;
    int column = tableCurrent.isValid() ? tableCurrent.column() : -1;
    std::optional<int> target;
    switch (event->key()) {
    case Qt::Key_Up:
        target = row < 0 ? 0 : std::max(0, row - 1);
        break;
    case Qt::Key_Down:
        target = row < 0 ? 0 : std::min(rows - 1, row + 1);
        break;
    case Qt::Key_PageUp: {
        // As a view of all rows pages: to the row a viewport above the
        // current row's bottom.
        const int y = (row + 1) * rowPixels() - 1 - viewport()->height();
        target = row < 0 || y < 0 ? 0 : y / rowPixels();
        break;
    }
    case Qt::Key_PageDown:
        target = row < 0 ? 0 : std::min(rows - 1, row + page);
        break;
    case Qt::Key_Home:
        if (control) {
            target = 0;
            column = firstShownColumn();
        }
        break;
    case Qt::Key_End:
        if (control) {
            target = rows - 1;
            column = lastShownColumn();
        }
        break;
    default:
        break;
    }
    if (!target
        || (event->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier))) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (column < 0 || isColumnHidden(column))
        column = firstShownColumn();
    selectTo(*target, column, shift && selectionMode() != SingleSelection);
    event->accept();
}

// Shift+click selects from the anchor by table rows; a plain click makes the
// clicked cell the anchor.
void TableGridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    const QModelIndex cell = window->mapToSource(at);
    if (cell.isValid() && event->button() == Qt::LeftButton
        && (event->modifiers() & Qt::ShiftModifier) && selectionMode() == ExtendedSelection
        && anchor.isValid()) {
        selectTo(cell.row(), cell.column(), true);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    if (cell.isValid() && !(event->modifiers() & Qt::ShiftModifier))
        anchor = cell;
}

// Moving the current cell to the left keeps it out from under the locked
// column.
QModelIndex TableGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (frozen && frozen->isVisible() && cursorAction == MoveLeft && current.column() != locked) {
        const int hidden = visualRect(current).topLeft().x() - columnWidth(locked);
        if (hidden < 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + hidden);
    }
    return current;
}

// Sideways the view's own; up and down by table rows.
void TableGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const QModelIndex cell = index.model() == window ? window->mapToSource(index) : index;
    if (!cell.isValid())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int fit = rowsInView();
    const int row = cell.row();
    switch (hint) {
    case PositionAtTop:
        bar->setValue(row);
        break;
    case PositionAtBottom:
        bar->setValue(row - fit + 1);
        break;
    case PositionAtCenter:
        bar->setValue(row - fit / 2);
        break;
    case EnsureVisible:
        bringIntoView(row);
        break;
    }
    const QModelIndex shown = window->mapFromSource(cell);
    if (!shown.isValid() || (frozen && frozen->isVisible() && cell.column() == locked))
        return;
    // The base class scrolls sideways; its vertical move (by the window's
    // rows) is undone.
    const int top = bar->value();
    adjusting = true;
    QTableView::scrollTo(shown, hint);
    bar->setValue(top);
    adjusting = false;
    alignRows();
}
