// GridText: what a window's grid shows, as text a test can compare: each row
// of the view's model with its visible cells joined by "|".
#pragma once

#include <QStringList>

class QTableView;

namespace GridText {

// The rows of view's model in view order, hidden columns left out.
QStringList visibleRows(const QTableView& view);

} // namespace GridText
