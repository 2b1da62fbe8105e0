// frmStatOps: "Set Statistical Options", the modal dialog of the study's four
// statistical options: the sort order of the output, the minimum number of
// patients at risk (AtRiskMinimum), the trend test and its confidence level
// (95 or 99). Nothing reaches the study before OK; OK (and Enter) refuses a
// minimum the box does not take and the dialog stays.
#pragma once

#include <QDialog>

class clsDB32API;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmStatOps : public QDialog {
    Q_OBJECT
public:
    // Shows the options of db (the stored defaults when db is null), clamped to
    // the dialog's ranges; DatabaseError when the study cannot be read.
    explicit frmStatOps(clsDB32API* db, QWidget* parent = nullptr);

private:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void cmdOK_Click();
    void cmdDefaults_Click();
    void cmdHelp_Click();
    // False, after saying why and restoring the text the box had, when the box
    // does not take its text.
    bool txtBackMin_Validate();

    clsDB32API* db; // the open study, not owned
    QLabel* lblSort = nullptr;
    QComboBox* cboSort = nullptr; // "Order by Adverse Events", "Order by Drugs"
    QLabel* lblBackMin = nullptr;
    QLineEdit* txtBackMin = nullptr; // minimum patients at risk
    QLabel* lblTrend = nullptr;
    QComboBox* cboTrend = nullptr; // "Sen's Test", "Mann-Kendall"
    QLabel* lblConf = nullptr;
    QRadioButton* optConf[2] = {}; // "95%", "99%"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdDefaults = nullptr;
    QPushButton* cmdHelp = nullptr;
    QString restoreText; // txtBackMin's text when it got the focus
};
