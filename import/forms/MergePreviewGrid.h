// MergePreviewGrid: the merge wizard's preview grid, two views of one preview
// model side by side in a splitter: the field split (every column but the
// check, with the two-line headings the user edits) and the check split (only
// "Syntax Check"). They scroll up and down together; neither can be closed.
// Each split holds only the rows on screen (PreviewLinesView), its scroll bar
// spanning every line; the check split's is the one shown, at the right.
//
// Column widths are in character cells of the fixed-pitch font: a width of w
// cells is w times the width of "X". The model's columns are the field split's
// visible columns in display order followed by the check column, so the views
// never reorder or hide them themselves: a column the user moves or sizes is
// reported, and the wizard lays the columns out again.
#pragma once

#include <QSplitter>

class MergeHeaderView;
class MergePreviewModel;
class PreviewLinesView;

class MergePreviewGrid : public QSplitter {
    Q_OBJECT
public:
    // What lies under a point of the field split's headings.
    struct Hit {
        int column = -1;        // model column, -1 when none
        int line = 0;           // heading line 1 or 2
        double offsetChars = 0; // distance from the column's left edge, in character cells
    };

    explicit MergePreviewGrid(QWidget* parent = nullptr);

    void setPreviewModel(MergePreviewModel* model);
    [[nodiscard]] PreviewLinesView* fieldView() const { return fields; }
    [[nodiscard]] PreviewLinesView* checkView() const { return check; }
    [[nodiscard]] MergeHeaderView* fieldHeader() const { return header; }

    // Width of one character cell in pixels.
    [[nodiscard]] double cellPixels() const;
    [[nodiscard]] int pixelsFor(double cells) const;
    [[nodiscard]] double cellsFor(int pixels) const;

    // Sets the width of every model column but the check (in cells) and shows
    // each column in its own split.
    void applyColumns(const QList<double>& widths);
    [[nodiscard]] Hit hitAt(const QPoint& headerPos) const;

signals:
    void columnResized(int column, double cells);
    void columnMoved(int column, int newPosition);
    void headingPressed(Qt::MouseButton button, const MergePreviewGrid::Hit& hit);
    void headingReleased(Qt::MouseButton button, const MergePreviewGrid::Hit& hit);
    void insertRequested(int column);

private:
    void sectionResized(int logical, int oldSize, int newSize);
    void sectionMoved(int logical, int oldVisual, int newVisual);

    PreviewLinesView* fields = nullptr;
    PreviewLinesView* check = nullptr;
    MergeHeaderView* header = nullptr;
    bool applying = false;  // the grid itself is changing sections
    int resizedColumn = -1; // column being sized with the mouse
};
