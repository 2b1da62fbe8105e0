// frmTimeChild: a window, which may include widgets and its own logic.
#include "../model/PlotDocument.h"
#include "ui_frmTimeChild.h"
#include <QPrinter>
#include <QWidget>
#include <QtWidgets/QMdiSubWindow>
