// frmGotoTable: choosing a result table by name.
#include "results/tables/forms/frmGotoTable.h"

#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "results/tables/MainTable.h"
#include "results/tables/ResultTableDatabase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// m_index starts at the given line, so a cancelled dialog hands that same line back through
// chosenIndex.
frmGotoTable::frmGotoTable(const QString& databasePath, int current, QWidget* parent)
    : QDialog(parent), m_index(current)
{
    setObjectName(QStringLiteral("frmGotoTable"));
    setWindowTitle(QStringLiteral("Go To"));
    HelpService::setContext(this, HelpContextID);

    lblAvailable = new QLabel(QStringLiteral("&Available Tables:"), this);
    lblAvailable->setObjectName(QStringLiteral("lblAvailable"));
    lstGoto = new QListWidget(this);
    lstGoto->setObjectName(QStringLiteral("lstGoto"));
    lblAvailable->setBuddy(lstGoto);
    cmdGoto = new QPushButton(QStringLiteral("&Go To"), this);
    cmdGoto->setObjectName(QStringLiteral("cmdGoto"));
    cmdGoto->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdGoto);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    auto* list = new QVBoxLayout;
    list->addWidget(lblAvailable);
    list->addWidget(lstGoto);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(buttons);

    connect(lstGoto, &QListWidget::itemClicked, this, &frmGotoTable::lstGoto_Click);
    // A click and a change of the current row by key both run the same check, so Go To is enabled
    // only while some line is current.
    connect(lstGoto, &QListWidget::currentRowChanged, this, &frmGotoTable::lstGoto_Click);
    connect(lstGoto, &QListWidget::itemDoubleClicked, this, &frmGotoTable::lstGoto_DblClick);
    connect(cmdGoto, &QPushButton::clicked, this, &frmGotoTable::cmdGoto_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmGotoTable::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmGotoTable::cmdHelp_Click);

    // Form_Load: the active window's tables, the current one selected.
    if (QWidget* main = FormManipulation::MainWindow())
        FormManipulation::PositionFormOver(this, main);
    // Lines follow the order ListResultTables returns; only the text shown is changed, so a line's
    // position matches its place in that list.
    for (const QString& name : MainTable::ListResultTables(databasePath))
        lstGoto->addItem(ResultTableDatabase::DisplayName(name));
    // A given line outside the list, such as -1 or a line past a shorter list, is not selected.
    if (current >= 0 && current < lstGoto->count())
        lstGoto->setCurrentRow(current);
    // Go To starts disabled when no line is current.
    cmdGoto->setEnabled(lstGoto->currentRow() >= 0);
}

void frmGotoTable::lstGoto_Click()
{
    cmdGoto->setEnabled(lstGoto->currentRow() >= 0);
}

// A double click acts as Go To on the line the click made current.
void frmGotoTable::lstGoto_DblClick()
{
    cmdGoto_Click();
}

void frmGotoTable::cmdGoto_Click()
{
    // With no line current the dialog stays open and m_index keeps the line it was given.
    if (lstGoto->currentRow() < 0)
        return;
    m_index = lstGoto->currentRow();
    accept();
}

void frmGotoTable::cmdCancel_Click()
{
    // reject leaves m_index untouched, so chosenIndex reports the line the dialog was given.
    reject();
}

void frmGotoTable::cmdHelp_Click()
{
    // Opens the same topic the constructor set as the dialog's help context.
    HelpService::showTopic(HelpContextID);
}
