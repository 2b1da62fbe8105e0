// frmYesNoAll: the modal question with the answers Yes, No and No to All.
// The caller sets the message (lblMessage), the title and NoToAll, shows the
// dialog with exec() and reads Answer: 6 Yes, 7 No, 3 No to All, 0 when the
// window was closed without a button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmYesNoAll : public QDialog {
    Q_OBJECT
public:
    // Answer codes, those of the standard message box (No to All is "Abort").
    enum : int { AnswerNone = 0, AnswerNoToAll = 3, AnswerYes = 6, AnswerNo = 7 };

    explicit frmYesNoAll(QWidget* parent = nullptr);

    int Answer = AnswerNone; // the button pressed, 0 until one is
    // Offers No to All (true) or only Yes and No, and centres the buttons.
    void setNoToAll(bool offered);
    void setMessage(const QString& text);

private slots:
    void cmdYes_Click();
    void cmdNo_Click();
    void cmdNoAll_Click();

private:
    void answer(int code);

    QLabel* lblMessage = nullptr;
    QPushButton* cmdYes = nullptr;
    QPushButton* cmdNo = nullptr;
    QPushButton* cmdNoAll = nullptr;
};
