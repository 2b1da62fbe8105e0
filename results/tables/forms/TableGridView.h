// TableGridView: the result table grid. A QTableView whose first shown column
// can be locked: it then stays in view, drawn by a second view laid over the
// grid's left edge that shares the model, the selection and the vertical
// scrolling, while the other columns scroll sideways beneath it.
//
// The view itself holds only the rows in view (a RowWindowModel over the
// table model): a table view keeps an entry per model row in its vertical
// header, which at millions of rows cost most of the time before the first
// paint. The vertical scroll bar still runs over every row of the table, one
// step a row; moving it moves the window. Rows are all one height
// (setUniformRowHeight). The row headers show the table's row numbers, the
// current cell and the selection are kept by table row, and keys and the
// mouse move, select and scroll as in a view of all rows.
#pragma once

#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QTableView>

#include <functional>

class RowWindowModel;

class TableGridView : public QTableView {
    Q_OBJECT
public:
    explicit TableGridView(QWidget* parent = nullptr);

    // The table model; the view's own model() is the window of its rows.
    void setModel(QAbstractItemModel* model) override;
    [[nodiscard]] QAbstractItemModel* tableModel() const;
    [[nodiscard]] RowWindowModel* rowWindow() const { return window; }
    // The table row shown at the top.
    [[nodiscard]] int topRow() const;
    // The table cell of the current index (invalid when none).
    [[nodiscard]] QModelIndex currentTableIndex() const { return tableCurrent; }
    // The selected cells, by table row.
    [[nodiscard]] QItemSelection tableSelection() const { return selected; }

    // Every row this many pixels high, in the locked column too.
    void setUniformRowHeight(int height);
    // Locks the model column `column` at the left edge; -1 unlocks.
    void setLockedColumn(int column);
    [[nodiscard]] int lockedColumn() const { return locked; }
    // The view that draws the locked column (hidden while none is locked).
    [[nodiscard]] QTableView* lockedView() const { return frozen; }
    // Shows a table bound anew from its start: its first rows and columns in
    // view and its first shown cell current, as Ctrl+Home leaves it.
    void showStart();

    // The user's place in a table: the current cell and the scroll position.
    struct Place {
        int row = -1;    // table row of the current cell, -1 for none
        int column = -1; // its model column
        int top = 0;     // the table row shown at the top
        int left = 0;    // the sideways scroll position, in pixels
    };
    [[nodiscard]] Place place() const;
    // Shows the same table bound anew at a place kept from before, the current
    // cell held to the table's last row and column; the start when the place
    // has no current cell.
    void showPlace(const Place& place);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    [[nodiscard]] QModelIndex moveCursor(
        CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    [[nodiscard]] int verticalOffset() const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;

private:
    void syncLockedView();
    void placeLockedView();
    [[nodiscard]] int rowPixels() const;
    // The first and the last column not hidden, in the header's order.
    [[nodiscard]] int firstShownColumn() const;
    [[nodiscard]] int lastShownColumn() const;
    // Whole rows that fit the viewport (at least 1).
    [[nodiscard]] int rowsInView() const;
    // Shows the table rows from `first` on: the window, its selection and
    // current cell.
    void showRowsFrom(int first);
    // The rows' place in the viewport: from its top edge, or at the end the
    // last row on its bottom edge; the locked view alike.
    void alignRows();
    // Scrolls so that table row `row` is in view.
    void bringIntoView(int row);
    // The view's selection and current index from the table's.
    void showSelection();
    // Runs a change that makes the view follow the table (its window moved,
    // the table's selection shown): what the view signals meanwhile is no
    // choice of the user's and no request to scroll.
    void follow(const std::function<void()>& change);
    void windowSelectionChanged(const QItemSelection& on, const QItemSelection& off);
    void windowCurrentChanged(const QModelIndex& current);
    // Selects the table cells from the anchor to (row, column) (or that cell
    // alone, which becomes the anchor) and makes the cell current.
    void selectTo(int row, int column, bool extend);
    [[nodiscard]] QItemSelection tableRange(int top, int left, int bottom, int right) const;

    RowWindowModel* window = nullptr;
    QTableView* frozen = nullptr;
    int locked = -1;
    QItemSelection selected;            // by table row
    QItemSelection dragged;             // the part a drag is still changing
    QPersistentModelIndex tableCurrent; // table cell of the current index
    QPersistentModelIndex anchor;       // where a Shift selection starts
    bool atEnd = false;                 // the scroll bar is at its end
    bool aligning = false;              // the locked view's scroll bar is being set
    bool adjusting = false;             // the base class is moving the scroll bar
    bool syncing = false;               // the view's selection is being set from the table's
};
