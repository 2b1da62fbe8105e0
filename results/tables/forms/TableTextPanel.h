// TableTextPanel: a panel that draws the title lines or the footnotes of a
// result table as TableTextLayout placed them. The table window lays the lines
// out once for a width, takes the height from the same lines and hands them
// here, so what is measured is what is drawn.
#pragma once

#include "results/tables/TableTextLayout.h"

#include <QWidget>

class TableTextPanel : public QWidget {
    Q_OBJECT
public:
    explicit TableTextPanel(QWidget* parent = nullptr);

    // Lays out titles (footer false) or footnotes for the given width in this
    // panel's font, keeps the lines and answers their height in pixels.
    [[nodiscard]] int layOut(const QStringList& texts, bool footer, int width, bool colours);

    // The lines last laid out (tests read them).
    [[nodiscard]] const QList<TableTextLayout::Line>& lines() const { return laidOut; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<TableTextLayout::Line> laidOut;
    bool useColours = false;
};
