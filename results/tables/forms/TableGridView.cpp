// TableGridView: the result table grid with its lockable first column.
#include "results/tables/forms/TableGridView.h"

#include <QHeaderView>
#include <QScrollBar>

TableGridView::TableGridView(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);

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
    connect(frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
        &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen->verticalScrollBar(),
        &QAbstractSlider::setValue);
}

void TableGridView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &TableGridView::syncLockedView);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TableGridView::syncLockedView);
    }
    syncLockedView();
}

// Changing the default size visits every row's section: done only when the
// height changes.
void TableGridView::setUniformRowHeight(int height)
{
    if (verticalHeader()->defaultSectionSize() != height)
        verticalHeader()->setDefaultSectionSize(height);
    if (frozen->verticalHeader()->defaultSectionSize() != height)
        frozen->verticalHeader()->setDefaultSectionSize(height);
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
    frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozen->show();
    placeLockedView();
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
}

void TableGridView::updateGeometries()
{
    QTableView::updateGeometries();
    placeLockedView();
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

void TableGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!frozen || !frozen->isVisible() || index.column() != locked)
        QTableView::scrollTo(index, hint);
}
