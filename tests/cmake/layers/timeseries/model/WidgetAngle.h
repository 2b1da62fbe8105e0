// Planted: a widget class header in widget-free logic.
#include <QWidget>
