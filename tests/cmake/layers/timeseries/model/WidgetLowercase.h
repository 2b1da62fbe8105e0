// Planted: a widget header by its file name.
#include <qwidget.h>
