// NameListDialog: the name-list windows' common part.
#include "maintenance/forms/NameListDialog.h"

#include "app/StringUtils.h"
#include "app/forms/Twips.h"
#include "maintenance/MemoryRecordsetModel.h"
#include "maintenance/forms/WindowTransaction.h"
#include "studydb/NameCollation.h"
#include "studydb/StudyTransaction.h"
#include "studydb/clsDBWrapper.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

NameListDialog::NameListDialog(QWidget* parent) : QDialog(parent)
{
    // The model is parented to the dialog, so every grid made below shares this one model and the
    // dialog owns it.
    model = new MemoryRecordsetModel(this);
    optNameList = new QButtonGroup(this);
    optNameList->setObjectName(QStringLiteral("optNameList"));
}

NameListDialog::~NameListDialog() = default;

QTableView* NameListDialog::makeGrid(const QString& name)
{
    // Each grid is read-only and selects one whole row, and it shows the dialog's shared model.
    auto* grid = new QTableView(this);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setModel(model);
    return grid;
}

void NameListDialog::addSearchBox(QHBoxLayout* row, int widthTwips)
{
    auto* lblSearch = new QLabel(QStringLiteral("&Search:"), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    // txtSearch is only created here, so addSearchBox must run before clearSearchQuietly or
    // findTypedName use it.
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setFixedWidth(Twips::toPixelsX(widthTwips));
    lblSearch->setBuddy(txtSearch);
    row->addStretch();
    row->addWidget(lblSearch);
    row->addWidget(txtSearch);
}

QPushButton* NameListDialog::makeButton(const char* name, const QString& text)
{
    auto* made = new QPushButton(text, this);
    made->setObjectName(QLatin1String(name));
    // With autoDefault off, pressing Enter in the search box does not press one of these buttons.
    made->setAutoDefault(false);
    made->setMinimumWidth(Twips::toPixelsX(1125));
    return made;
}

StudyTransaction* NameListDialog::beginTransaction(clsDBWrapper* wrapper)
{
    // The wrapper is kept even when no study is open, so study() answers for it afterwards.
    myDB = wrapper;
    clsDB32API* db = study();
    if (db == nullptr || !db->hasOpenStudy())
        return nullptr;
    // Each call replaces the dialog's earlier transaction object with a new one on the study.
    transaction = std::make_unique<StudyTransaction>(*db);
    return transaction.get();
}

clsDB32API* NameListDialog::study() const
{
    return myDB ? myDB->clsMyDB() : nullptr;
}

void NameListDialog::clearSearchQuietly()
{
    // With signals blocked, clearing the box does not fire the handlers of a typed search.
    txtSearch->blockSignals(true);
    txtSearch->clear();
    txtSearch->blockSignals(false);
}

int NameListDialog::findTypedName(const std::function<QString(int sourceRow)>& nameOf) const
{
    // Matched by comparing the names' beginnings, so any character typed is
    // just a character of the name; read by the key of the name order, as
    // every search box reads names.
    const QString text = txtSearch->text();
    // An empty search box finds nothing rather than the first row.
    if (text.isEmpty())
        return -1;
    // Rows are walked in view order and mapped to source rows for nameOf. The name is trimmed
    // before comparing; the typed text is not.
    for (int viewRow = 0; viewRow < model->rowCount(); ++viewRow)
        if (NameCollation::startsWith(nameOf(model->sourceRow(viewRow)).trimmed(), text))
            return viewRow;
    return -1;
}

void NameListDialog::commitAndAccept()
{
    // The grid's recordset is detached before the commit, so the model no longer shows rows while
    // they are written.
    model->setRecordset(nullptr);
    WindowTransaction::Commit(transaction, study());
    QDialog::accept();
}

void NameListDialog::closeAsking(std::span<const bool> changed,
    std::span<const char* const> captions, const QString& title, const QString& questionEnd)
{
    QString list;
    // Only the captions of changed lists are joined, walking as far as the shorter of the two
    // spans reaches.
    for (size_t i = 0; i < changed.size() && i < captions.size(); ++i)
        if (changed[i])
            list = StringUtils::JoinWithAnd(list, QLatin1String(captions[i]));
    model->setRecordset(nullptr);
    // The joined list serves both as the list of changes and as the start of the question, with
    // questionEnd appended.
    WindowTransaction::CloseAsking(transaction, study(), list, title, list + questionEnd);
}
