// frmCons: the adverse-event selection dialog.
#include "analysis/forms/frmCons.h"

#include "analysis/TravenorDB.h"
#include "app/forms/ControlManipulation.h"
#include "app/forms/HelpService.h"
#include "studydb/NameCollation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

frmCons::frmCons(clsDBWrapper* wrapper, QWidget* parent)
    : SelectionDialog(QStringLiteral("lstCons"), parent)
{
    setObjectName(QStringLiteral("frmCons"));
    setWindowTitle(QStringLiteral("Select Adverse Events"));
    HelpService::setContext(this, HelpTopic::SelectAdverseEvents);
    setMyDB(wrapper);

    auto* grid = new QGridLayout(this);
    auto* search = new QHBoxLayout;
    search->addStretch();
    search->addWidget(lblSearch);
    search->addWidget(txtSearch);
    grid->addLayout(search, 0, 0);
    grid->addWidget(list, 1, 0);
    buttonRow = new QHBoxLayout;
    grid->addLayout(buttonRow, 2, 0);
    LayoutButtons();
    setTabOrder(list, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdSelectAll);
    setTabOrder(cmdSelectAll, cmdDeselectAll);
    setTabOrder(cmdDeselectAll, cmdHelp);
    setTabOrder(cmdHelp, txtSearch);

    bIgnoreClick = true;
    Fill(QStringLiteral("AE"), true);
    SortList();
    bIgnoreClick = false;
    list->setFocus();
}

void frmCons::LayoutButtons()
{
    while (buttonRow->count() > 0)
        delete buttonRow->takeAt(0);
    const bool single = SingleSelect();
    cmdSelectAll->setVisible(!single);
    cmdDeselectAll->setVisible(!single);
    if (single) {
        buttonRow->addStretch();
        buttonRow->addWidget(cmdOK);
        buttonRow->addWidget(cmdCancel);
        buttonRow->addWidget(cmdHelp);
    } else {
        for (QPushButton* b : {cmdOK, cmdCancel, cmdSelectAll, cmdDeselectAll, cmdHelp})
            buttonRow->addWidget(b);
        buttonRow->addStretch();
    }
}

void frmCons::setSingleSelect(bool single)
{
    setSingleSelectMode(single);
    LayoutButtons();
}

void frmCons::SortList()
{
    // The study's one order of names, the same on every machine, in which its
    // engine files list them: "ähnlich" stands beside "ahnlich", not after
    // "Zeta". Groups and the names find their places alike; texts the order
    // holds equal keep the order they came in.
    // A taken item loses its selection, which lives in the list's model.
    QList<QPair<QListWidgetItem*, bool>> items;
    while (list->count() > 0) {
        const bool selected = list->item(0)->isSelected();
        items.append({list->takeItem(0), selected});
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return NameCollation::lessThan(a.first->text(), b.first->text());
    });
    for (const auto& [item, selected] : items) {
        list->addItem(item);
        item->setSelected(selected);
    }
}

void frmCons::setIncludeGroups(bool include, const QString& preselect)
{
    includeGroups = include;
    if (Study() == nullptr)
        return;
    const bool ignoring = bIgnoreClick;
    bIgnoreClick = true;
    if (include) {
        ControlManipulation::SetListTabStops(list, {1000});
        list->clear();
        const auto entries = TravenorDB::GroupListEntries(Study(), strGroupTexts);
        for (const TravenorDB::ListEntry& entry : entries) {
            auto* item = new QListWidgetItem(entry.Text, list);
            item->setData(Qt::UserRole, entry.ItemData);
        }
    } else {
        Fill(QStringLiteral("AE"), false);
    }
    SortList();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(preselect, Qt::CaseInsensitive) == 0)
            list->item(i)->setSelected(true);
    bIgnoreClick = ignoring;
}

void frmCons::cmdOK_Click()
{
    // In groups mode the items stand for names and groups, not for rows. A
    // refused save keeps the dialog open with the user's choice.
    if (!includeGroups && !Save(QStringLiteral("Selected"), QStringLiteral("AE")))
        return;
    accept();
}

QString frmCons::PickText(int row) const
{
    const int data = list->item(row)->data(Qt::UserRole).toInt();
    if (includeGroups && data > 0 && data < strGroupTexts.size())
        return strGroupTexts.at(data);
    return list->item(row)->text();
}
