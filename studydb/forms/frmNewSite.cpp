// frmNewSite: the "Study Information" dialog.
#include "studydb/forms/frmNewSite.h"

#include "platform/Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the widgets, layout and button connections only; the boxes start empty, so the caller
// fills them after construction and before showing the dialog modally.
frmNewSite::frmNewSite(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewSite"));
    setWindowTitle(QStringLiteral("Study Information"));

    auto* lblSiteName = new QLabel(QStringLiteral("* Study Name:"), this);
    QFont bold = lblSiteName->font();
    bold.setBold(true);
    lblSiteName->setFont(bold);
    txtSiteName = new QLineEdit(this);
    txtSiteName->setObjectName(QStringLiteral("txtSiteName"));
    txtSiteName->setMaxLength(32);
    txtSiteName->setToolTip(
        QStringLiteral(" Descriptive name unique to this site (required field)."));

    auto* lblAuthor = new QLabel(QStringLiteral("Author:"), this);
    txtAuthor = new QLineEdit(this);
    txtAuthor->setObjectName(QStringLiteral("txtAuthor"));
    txtAuthor->setMaxLength(32);
    txtAuthor->setToolTip(
        QStringLiteral(" Author/Creator of the study or Principal Investigator."));

    auto* lblComment = new QLabel(QStringLiteral("Comment:"), this);
    txtComment = new QPlainTextEdit(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    // Tab moves focus on instead of typing a tab into the comment, so the tab order set below runs
    // through the whole dialog.
    txtComment->setTabChangesFocus(true);
    txtComment->setToolTip(
        QStringLiteral(" Any additional information you wish to associate with this site."));

    auto* lblRequired = new QLabel(QStringLiteral("* Required field"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK answers Enter in either line edit, which runs cmdOK_Click and its
    // name check.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));

    auto* fields = new QGridLayout;
    fields->addWidget(lblSiteName, 0, 0);
    fields->addWidget(txtSiteName, 0, 1);
    fields->addWidget(lblAuthor, 1, 0);
    fields->addWidget(txtAuthor, 1, 1);
    fields->addWidget(lblComment, 2, 0, Qt::AlignTop);
    fields->addWidget(txtComment, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblRequired);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Each call chains one pair, giving the order name, author, comment, OK, Cancel, Help.
    setTabOrder(txtSiteName, txtAuthor);
    setTabOrder(txtAuthor, txtComment);
    setTabOrder(txtComment, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);

    connect(cmdOK, &QPushButton::clicked, this, &frmNewSite::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewSite::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmNewSite::cmdHelp_Click);
    OKPressed = false;
}

void frmNewSite::cmdOK_Click()
{
    // A name of blanks alone counts as empty: "   " trims to "" and the dialog stays open. The
    // text itself is not trimmed, so the caller reads it as typed.
    if (txtSiteName->text().trimmed().isEmpty()) {
        Prompt::exclamation(QStringLiteral("New Study Information"),
            QStringLiteral("You must enter a study name."));
        return;
    }
    // Set before accept() because only this path sets it; Escape or the close box reject the
    // dialog and leave it false.
    OKPressed = true;
    accept();
}

void frmNewSite::cmdCancel_Click()
{
    OKPressed = false;
    reject();
}

void frmNewSite::cmdHelp_Click()
{
    // The dialog opens no help itself: it only sends the topic number out, so nothing happens
    // unless a receiver is connected to helpRequested.
    emit helpRequested(HelpTopics::number(HelpContextID));
}
