// Planted: a print support header by its file name.
#include <qprinterinfo.h>
