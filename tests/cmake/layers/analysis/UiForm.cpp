// Planted: a form made by uic in widget-free logic.
#include "ui_frmRun.h"
