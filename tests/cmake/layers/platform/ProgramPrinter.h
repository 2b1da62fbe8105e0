// Planted: the printer's header, which would hand print support to every user.
#include <QPrinter>
