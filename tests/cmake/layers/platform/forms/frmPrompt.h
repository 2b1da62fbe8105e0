// frmPrompt: a window of the bottom layer.
#include <QDialog>
