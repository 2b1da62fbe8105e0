// Wiring: the top, which joins windows outside a forms/ folder.
#include "platform/forms/frmPrompt.h"
#include "timeseries/forms/frmTimeChild.h"
#include <QApplication>
