// frmMain: the main multiple-document window.
#pragma once

#include <QMainWindow>

class QMdiArea;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

private:
    QMdiArea* mdiArea = nullptr;
};
