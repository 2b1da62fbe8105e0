// Planted: the whole print support module, which includes every widget.
#include <QtPrintSupport>
