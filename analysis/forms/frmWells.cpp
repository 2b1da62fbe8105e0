// frmWells: the drug selection dialog of one role.
#include "analysis/forms/frmWells.h"

#include "app/AppGlobals.h"
#include "app/FileUtils.h"
#include "platform/Prompt.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Hands the base the list name "lstWells" and keeps the role, then lays out the base's widgets:
// the search row above the list, and the buttons in a column to its right with a stretch below
// them.
frmWells::frmWells(clsDBWrapper* wrapper, std::optional<DrugRole> role, QWidget* parent)
    : SelectionDialog(QStringLiteral("lstWells"), parent), m_role(role)
{
    setObjectName(QStringLiteral("frmWells"));
    // Its own title until the opener names its role; never the program's name alone.
    setWindowTitle(QStringLiteral("Select Drugs"));
    // Set before Fill, which loads the drugs of this wrapper's study.
    setMyDB(wrapper);

    auto* grid = new QGridLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(lblSearch);
    search->addWidget(txtSearch);
    grid->addLayout(search, 0, 0);
    grid->addWidget(list, 1, 0);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdOK, cmdCancel, cmdSelectAll, cmdDeselectAll, cmdHelp})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    // Tab runs from the list down the button column, then back up to the search box.
    setTabOrder(list, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdSelectAll);
    setTabOrder(cmdSelectAll, cmdDeselectAll);
    setTabOrder(cmdDeselectAll, cmdHelp);
    setTabOrder(cmdHelp, txtSearch);

    // Raised only while Fill loads and preselects the items, and lowered right after.
    bIgnoreClick = true;
    Fill(QStringLiteral("Drug"), true, m_role);
    bIgnoreClick = false;
    list->setFocus();
}

// Hiding All and None changes only which buttons show; the mode itself is set by the base.
void frmWells::setSingleSelect(bool single)
{
    setSingleSelectMode(single);
    cmdSelectAll->setVisible(!single);
    cmdDeselectAll->setVisible(!single);
}

void frmWells::cmdOK_Click()
{
    // A refused save keeps the dialog open with the user's choice.
    if (!Save(m_role))
        return;
    accept();
}

void frmWells::WriteSelectedListFile()
{
    // AppFolder can be empty before start-up when no application object exists; the path then has
    // no folder.
    const QString path = QDir(AppGlobals::AppFolder()).filePath(QStringLiteral("travenor.spt"));
    QByteArray text;
    // Items are taken in list order, each as UTF-8 followed by CR LF: selected "A" and "B" give
    // "A\r\nB\r\n".
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            text += list->item(i)->text().toUtf8() + "\r\n";
    // With nothing selected, no empty file is left behind.
    if (text.isEmpty()) {
        FileUtils::DeleteFileIfExists(path);
        return;
    }
    QString reason;
    // A failed write only tells the user why, under the dialog's title; the selection in the list
    // stays as it was.
    if (!SafeFile::Write(path, text, &reason))
        Prompt::exclamation(windowTitle(),
            QStringLiteral("The selection could not be saved to ") + QDir::toNativeSeparators(path)
                + QStringLiteral(": ") + reason);
}
