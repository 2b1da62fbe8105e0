// TableGridView: the result table grid. A QTableView whose first shown column
// can be locked: it then stays in view, drawn by a second view laid over the
// grid's left edge that shares the model, the selection and the vertical
// scrolling, while the other columns scroll sideways beneath it.
#pragma once

#include <QTableView>

class TableGridView : public QTableView {
    Q_OBJECT
public:
    explicit TableGridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Every row this many pixels high, in the locked column too.
    void setUniformRowHeight(int height);
    // Locks the model column `column` at the left edge; -1 unlocks.
    void setLockedColumn(int column);
    int lockedColumn() const { return locked; }
    // The view that draws the locked column (hidden while none is locked).
    QTableView* lockedView() const { return frozen; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void syncLockedView();
    void placeLockedView();

    QTableView* frozen = nullptr;
    int locked = -1;
};
