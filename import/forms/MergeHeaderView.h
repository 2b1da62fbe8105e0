// MergeHeaderView: the two-line column headings of the merge preview's field
// split. It paints both heading lines in the preview's fixed-pitch font, aligned
// with the characters of the cells below, and reports right-button presses and
// releases and double clicks on the headings; the left button keeps the
// ordinary moving and sizing of columns.
#pragma once

#include <QHeaderView>

class MergeHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit MergeHeaderView(QWidget* parent = nullptr);

    // Left margin of the text in a cell and in a heading, in pixels.
    [[nodiscard]] int textMargin() const;
    // The heading line (1 or 2) at a y position in the header.
    [[nodiscard]] int headingLineAt(int y) const;

    [[nodiscard]] QSize sizeHint() const override;

signals:
    // A mouse button went down or up at pos (header coordinates).
    void headingPressed(Qt::MouseButton button, const QPoint& pos);
    void headingReleased(Qt::MouseButton button, const QPoint& pos);
    // A double click on a heading (not on a divider).
    void headingDoubleClicked(const QPoint& pos);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
