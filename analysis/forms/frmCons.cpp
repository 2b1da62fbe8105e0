// frmCons: the adverse-event selection dialog.
#include "analysis/forms/frmCons.h"

#include "analysis/TravenorDB.h"
#include "app/forms/ControlManipulation.h"
#include "app/forms/HelpService.h"

#include <QCollator>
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
    Fill(QStringLiteral("AE"), true, QStringLiteral("I"));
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

namespace {

// The user's language orders the list, letter case aside, so that "ähnlich"
// stands beside "ahnlich" and not after "Zeta". The C locale names no
// language: it takes the common order of the Latin letters, as English has it.
QCollator listCollator()
{
    const QLocale locale;
    QCollator collator(locale.language() == QLocale::C
            ? QLocale(QLocale::English, QLocale::UnitedStates)
            : locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

void frmCons::SortList()
{
    // The study keeps its names in code-point order, which its engine files
    // follow; the list shows them in the user's order instead. Names the
    // collation holds equal keep the study's order.
    // A taken item loses its selection, which lives in the list's model.
    QList<QPair<QListWidgetItem*, bool>> items;
    while (list->count() > 0) {
        const bool selected = list->item(0)->isSelected();
        items.append({list->takeItem(0), selected});
    }
    const QCollator collator = listCollator();
    std::stable_sort(items.begin(), items.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.first->text(), b.first->text()) < 0;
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
        Fill(QStringLiteral("AE"), false, QStringLiteral("I"));
    }
    SortList();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(preselect, Qt::CaseInsensitive) == 0)
            list->item(i)->setSelected(true);
    bIgnoreClick = ignoring;
}

void frmCons::cmdOK_Click()
{
    // In groups mode the items stand for names and groups, not for rows.
    if (!includeGroups)
        Save(QStringLiteral("Selected"), QStringLiteral("AE"));
    accept();
}

QString frmCons::PickText(int row) const
{
    const int data = list->item(row)->data(Qt::UserRole).toInt();
    if (includeGroups && data > 0 && data < strGroupTexts.size())
        return strGroupTexts.at(data);
    return list->item(row)->text();
}
