// Planted: the whole widget module, in quotes.
#include "QtWidgets"
