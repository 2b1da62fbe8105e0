// Planted: a window of the same layer, relative to the including file.
#include "../forms/frmTimeChild.h"
