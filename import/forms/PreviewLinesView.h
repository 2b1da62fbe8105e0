// PreviewLinesView: one split of the merge preview grid, a table view of the
// preview's lines that holds only the rows on screen.
//
// The view's model is a RowWindowModel over the preview: as many rows as fit
// the viewport and one more, so that the view's vertical header keeps a few
// entries, not one per line of the file. Its vertical scroll bar still spans
// every line, one step a line, as many lines to a page as fit; moving it
// moves the window. Rows are all one height (the vertical header's default
// section size). At the end of the bar the last line sits on the bottom edge,
// the wheel and the keys Up, Down, Page Up, Page Down, Ctrl+Home and Ctrl+End
// move and scroll as in a view of every line, and the current cell stays on
// its line while the view scrolls.
#pragma once

#include <QTableView>

class MergePreviewModel;
class RowWindowModel;

class PreviewLinesView : public QTableView {
    Q_OBJECT
public:
    explicit PreviewLinesView(QWidget* parent = nullptr);

    void setPreviewModel(MergePreviewModel* model);
    [[nodiscard]] RowWindowModel* rowWindow() const { return window; }
    // The line shown at the top (the scroll bar's value), from 0.
    [[nodiscard]] int topLine() const;
    void setTopLine(int line);

    void reset() override;

signals:
    // The line at the top changed (the user or the program scrolled).
    void topLineChanged(int line);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    [[nodiscard]] int columnCount() const;
    [[nodiscard]] int rowPixels() const;
    // Whole rows that fit the viewport (at least 1).
    [[nodiscard]] int rowsInView() const;
    // Shows the lines from `first` on.
    void showLinesFrom(int first);
    // The rows' place in the viewport: from its top edge, or at the end the
    // last line on its bottom edge.
    void alignRows();
    // Scrolls so that `line` is in view.
    void bringIntoView(int line);
    // The view's current index on the line of the current cell, none while
    // that line is off screen.
    void showCurrent();

    RowWindowModel* window = nullptr;
    bool atEnd = false;     // the scroll bar is at its end
    bool adjusting = false; // the base class is moving the scroll bar
    bool following = false; // the current index follows the window
    int shownTop = 0;       // the top line last told
    int currentLine = -1;   // line of the current cell, -1 for none
    int currentColumn = -1; // its column
};
