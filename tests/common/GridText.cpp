// GridText: the display texts of a table view's model.
#include "GridText.h"

#include <QTableView>

namespace GridText {

QStringList visibleRows(const QTableView& view)
{
    const QAbstractItemModel* model = view.model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            if (!view.isColumnHidden(c))
                cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace GridText
