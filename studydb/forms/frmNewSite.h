// frmNewSite: the "Study Information" dialog that asks for a study's name,
// author and comment, when a study is created and when its properties are
// edited. It neither reads nor writes the study: the caller fills the boxes,
// shows it modally and reads OKPressed and the three texts afterwards.
#pragma once

#include "app/HelpTopic.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmNewSite : public QDialog {
    Q_OBJECT
public:
    explicit frmNewSite(QWidget* parent = nullptr);

    // Help topic of the dialog in the program's help file.
    static constexpr HelpTopic HelpContextID = HelpTopic::StudyInformation;

    bool OKPressed = false; // true when the dialog was closed with OK

    QLineEdit* txtSiteName;     // the study's name (required), at most 32 characters
    QLineEdit* txtAuthor;       // author, at most 32 characters
    QPlainTextEdit* txtComment; // free comment, no limit

signals:
    // The user asked for the dialog's help topic; the program's help service opens it.
    void helpRequested(int contextId);

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

private:
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};
