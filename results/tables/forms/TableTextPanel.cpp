// TableTextPanel: titles and footnotes of a result table.
#include "results/tables/forms/TableTextPanel.h"

#include "results/tables/TableDisplayOptions.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

TableTextPanel::TableTextPanel(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

int TableTextPanel::layOut(const QStringList& texts, bool footer, int width, bool colours)
{
    const QFontMetricsF metrics(font());
    const auto measure
        = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    laidOut = footer ? TableTextLayout::Footnotes(texts, width, measure)
                     : TableTextLayout::Titles(texts, width, measure);
    useColours = colours;
    update();
    return int(std::ceil(TableTextLayout::Height(laidOut.size(), metrics.height())));
}

void TableTextPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetricsF metrics(font());
    const QColor text = palette().color(QPalette::WindowText);
    double y = metrics.ascent();
    for (const TableTextLayout::Line& line : laidOut) {
        // A footnote with stars is drawn in its colour while colours are on;
        // the stars stay in the text.
        painter.setPen(useColours && line.colourFlag > 0
                ? TableDisplayOptions::FooterColour(line.colourFlag)
                : text);
        painter.drawText(QPointF(line.x, y), line.text);
        y += metrics.height();
    }
}
