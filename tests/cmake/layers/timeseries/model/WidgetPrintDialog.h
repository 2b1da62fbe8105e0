// Planted: a print dialog, a widget of QtPrintSupport.
#include <QPrintDialog>
