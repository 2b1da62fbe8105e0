// frmChooseAlias: "Select Alias", the small modal window in which the user
// picks the adverse event or drug that a name is to be aliased to. It lists
// the candidates it is given (sorted without regard to case, each keeping its
// ID) with an incremental search, and reports the choice; it never touches
// the study.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmChooseAlias : public QDialog {
    Q_OBJECT
public:
    explicit frmChooseAlias(QWidget* parent = nullptr);

    // Fills the list with the candidates (name, ID).
    void setRecordset(const QList<QPair<QString, qint32>>& targets);
    // 0 while open or closed otherwise, 1 after OK, 2 after Cancel.
    int retval = 0;
    // The chosen candidate's ID: after OK with a non-blank selection only.
    [[nodiscard]] std::optional<qint32> chosenTarget() const;

    // Shows the chooser modally with the title; the chosen ID or none.
    [[nodiscard]] static std::optional<qint32> Choose(
        QWidget* parent, const QString& title, const QList<QPair<QString, qint32>>& targets);

private:
    void txtSearch_Change();
    void ShowSelectedTarget();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* Label1 = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* txtSearch = nullptr;
    QListWidget* lstPotentialTargets = nullptr;
    QLabel* lblSourceName = nullptr;
    QLabel* lblTarget = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
};
