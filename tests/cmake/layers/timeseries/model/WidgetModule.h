// Planted: a widget header named with its module.
#include <QtWidgets/QDialog>
