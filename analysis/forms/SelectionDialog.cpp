// SelectionDialog: the shared behaviour of the selection dialogs.
#include "analysis/forms/SelectionDialog.h"

#include "analysis/forms/TravenorDBLists.h"
#include "app/forms/ControlManipulation.h"
#include "app/forms/HelpService.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/NameCollation.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/NameListWidget.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace {

[[nodiscard]] QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

SelectionDialog::SelectionDialog(const QString& listName, QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    list = new NameListWidget(this);
    list->setObjectName(listName);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblSearch = new QLabel(QStringLiteral("&Search for: "), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    lblSearch->setBuddy(txtSearch);
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdSelectAll = Button(this, "cmdSelectAll", QStringLiteral("&All"));
    cmdDeselectAll = Button(this, "cmdDeselectAll", QStringLiteral("&None"));
    cmdHelp = Button(this, "cmdHelp", QStringLiteral("&Help"));

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (TakeHighlightedPick())
            cmdOK_Click();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { SetAllSelected(true); });
    connect(cmdDeselectAll, &QPushButton::clicked, this, [this] { SetAllSelected(false); });
    connect(cmdHelp, &QPushButton::clicked, this, &SelectionDialog::cmdHelp_Click);
    connect(list, &QListWidget::itemSelectionChanged, this, &SelectionDialog::list_Click);
    connect(list, &QListWidget::itemDoubleClicked, this, &SelectionDialog::list_DblClick);
    connect(txtSearch, &QLineEdit::textChanged, this, &SelectionDialog::txtSearch_Change);
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
}

clsDB32API* SelectionDialog::Study() const
{
    return myDB ? myDB->clsMyDB() : nullptr;
}

void SelectionDialog::Fill(const QString& dataMember, bool preselect, std::optional<DrugRole> role)
{
    const bool ignoring = bIgnoreClick;
    bIgnoreClick = true;
    TravenorDB::FillListFromTable(list, Study(), dataMember, preselect, role);
    bIgnoreClick = ignoring;
}

bool SelectionDialog::Save(const QString& field, const QString& table)
{
    return field.isEmpty() || store([&](clsDB32API& db, const QList<QPair<qint32, bool>>& states) {
        db.SaveSelectionsFromListbox(states, field, table);
    });
}

bool SelectionDialog::Save(std::optional<DrugRole> role)
{
    return !role || store([role = *role](clsDB32API& db, const QList<QPair<qint32, bool>>& states) {
        db.SaveDrugSelections(states, role);
    });
}

bool SelectionDialog::store(
    const std::function<void(clsDB32API&, const QList<QPair<qint32, bool>>&)>& save)
{
    clsDB32API* db = Study();
    if (!savesSelection || db == nullptr || list->count() == 0)
        return true;
    QList<QPair<qint32, bool>> states;
    for (int i = 0; i < list->count(); ++i)
        states.append({list->item(i)->data(Qt::UserRole).toInt(), list->item(i)->isSelected()});
    // Every item's state is written, and the study stores them together, so
    // the new choice replaces the role's old one whole or (after a failure)
    // leaves it whole.
    try {
        save(*db, states);
        return true;
    } catch (const DatabaseError& e) {
        StudyWriteFailure::Show(e, db);
        return false;
    }
}

QString SelectionDialog::PickText(int row) const
{
    return list->item(row)->text();
}

QStringList SelectionDialog::Picks() const
{
    QStringList picks;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            picks << PickText(i);
    return picks;
}

void SelectionDialog::cmdHelp_Click()
{
    HelpService::showTopic(HelpService::contextOf(this));
}

bool SelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton)
            intMouseDownIndex = list->indexAt(press->position().toPoint()).row();
    }
    // The press on OK takes the focus, and the frame, from the list before OK
    // acts; the row the user saw framed when clicking still counts. The focus
    // has moved on when the list hears of it.
    // What is typed in a picker's list is a search, as in the search box,
    // which takes it and the keys from there on: the search highlights what
    // it finds, and Enter after a search that found nothing says so instead
    // of taking the row the list happened to be on. A space still selects.
    if (watched == list && event->type() == QEvent::KeyPress && Picking()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            txtSearch->setFocus(Qt::OtherFocusReason);
            txtSearch->setText(text);
            return true;
        }
    }
    if (watched == list && event->type() == QEvent::FocusOut)
        framedUntilOK = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason
            && QApplication::focusWidget() == cmdOK;
    return QDialog::eventFilter(watched, event);
}

void SelectionDialog::list_Click()
{
    if (bIgnoreClick || !singleSelect || list->count() == 0)
        return;
    bIgnoreClick = true;
    const int noted = list->currentRow();
    int keep = -1;
    if (intMouseDownIndex >= 0 && intMouseDownIndex < list->count()
        && list->item(intMouseDownIndex)->isSelected())
        keep = intMouseDownIndex;
    else if (noted >= 0 && list->item(noted)->isSelected())
        keep = noted;
    else
        for (int i = 0; i < list->count() && keep < 0; ++i)
            if (list->item(i)->isSelected())
                keep = i;
    if (keep < 0) {
        list->item(noted > 0 ? noted : 0)->setSelected(true);
    } else {
        for (int i = 0; i < list->count(); ++i)
            if (i != keep)
                list->item(i)->setSelected(false);
        if (noted >= 0)
            list->setCurrentRow(noted, QItemSelectionModel::NoUpdate);
    }
    intMouseDownIndex = -1;
    bIgnoreClick = false;
}

bool SelectionDialog::CurrentRowFramed() const
{
    const QListWidgetItem* current = list->currentItem();
    return current && (list->hasFocus() || (framedUntilOK && cmdOK->hasFocus()))
        && list->visualItemRect(current).intersects(list->viewport()->rect());
}

bool SelectionDialog::TakeHighlightedPick()
{
    if (!Picking() || !list->selectedItems().isEmpty())
        return true;
    if (CurrentRowFramed()) {
        const bool ignoring = bIgnoreClick;
        bIgnoreClick = true;
        list->currentItem()->setSelected(true);
        bIgnoreClick = ignoring;
        return true;
    }
    // Nothing highlighted (a search that found nothing leaves the list as it
    // was, the focus in the search box): the user has chosen nothing yet.
    const QString searched = txtSearch->text();
    QString text = QStringLiteral("Choose an entry in the list, or press Cancel.");
    if (list->count() == 0)
        text = QStringLiteral("There is nothing in the list to choose.");
    else if (!searched.isEmpty() && !anyBeginsWith(searched))
        text = QStringLiteral("Nothing in the list begins with \"%1\". ").arg(searched) + text;
    Prompt::information(windowTitle(), text);
    return false;
}

void SelectionDialog::list_DblClick()
{
    if (!singleSelect || list->currentItem() == nullptr)
        return;
    if (!list->currentItem()->isSelected())
        list->currentItem()->setSelected(true);
    cmdOK_Click();
}

bool SelectionDialog::anyBeginsWith(const QString& text) const
{
    for (int i = 0; i < list->count(); ++i)
        if (NameCollation::startsWith(list->item(i)->text(), text))
            return true;
    return false;
}

void SelectionDialog::txtSearch_Change()
{
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    const int topIndex = top.isValid() ? top.row() : (list->count() > 0 ? 0 : -1);
    const QString text = txtSearch->text();
    const int found = ControlManipulation::FindListPrefix(text, list, &NameCollation::startsWith);
    if (found < 0)
        return;
    // A picker highlights what the search found, also the row already at the
    // top, so that Enter takes what the user sees. A search that finds nothing
    // (the top row answered) takes the highlight away, so that Enter says so
    // instead of taking what an earlier letter of the search found.
    if (Picking() && !text.isEmpty()) {
        if (NameCollation::startsWith(list->item(found)->text(), text)) {
            list->scrollToItem(list->item(found), QAbstractItemView::PositionAtTop);
            list->setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
        } else {
            const bool ignoring = bIgnoreClick;
            bIgnoreClick = true;
            list->clearSelection();
            bIgnoreClick = ignoring;
        }
        return;
    }
    if (found == topIndex)
        return;
    list->scrollToItem(list->item(found), QAbstractItemView::PositionAtTop);
    list->setCurrentRow(found, QItemSelectionModel::NoUpdate);
}

void SelectionDialog::SetAllSelected(bool selected)
{
    const int noted = list->currentRow();
    const bool ignoring = bIgnoreClick;
    bIgnoreClick = true;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(selected);
    // None in a picker leaves nothing highlighted, the list's focus frame
    // included, for OK and Enter take the framed row: None by its Alt letter
    // leaves the keys in the list, where a click on None takes them away.
    if (!selected && Picking())
        list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    else if (noted >= 0)
        list->setCurrentRow(noted, QItemSelectionModel::NoUpdate);
    bIgnoreClick = ignoring;
}
