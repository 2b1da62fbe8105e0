// frmDataPrint: "Export Database Records", the modeless window that writes the
// report records the filter panel selects into a CSV or a formatted text file
// (RecordExport), with the progress window showing the run.
#pragma once

#include "maintenance/forms/RecordFilterWindow.h"

class QButtonGroup;

class frmDataPrint : public RecordFilterWindow {
    Q_OBJECT
public:
    explicit frmDataPrint(QWidget* parent = nullptr);

    // The export: save dialog, then the run under the progress window. Does
    // nothing when either name list is empty or the dialog is cancelled.
    void ExportRecords();

private:
    QButtonGroup* optOutputFormat = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdExport = nullptr;
};
