// Planted: a window of a lower layer in widget-free logic.
#include "platform/forms/frmPrompt.h"
