// Planted: a window found beside the including file.
#include "forms/frmTimeChild.h"
