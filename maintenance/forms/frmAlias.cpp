// frmAlias: the aliasing window.
#include "maintenance/forms/frmAlias.h"

#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "maintenance/MemoryRecordsetModel.h"
#include "maintenance/forms/WindowTransaction.h"
#include "platform/Prompt.h"
#include "studydb/DBUtils.h"
#include "studydb/StudyTransaction.h"
#include "studydb/clsDBWrapper.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Record field keys are matched exactly, including the two trailing spaces.
const QString NameField = QStringLiteral("Original Name  ");
const QString TargetField = QStringLiteral("Aliased To");
// Index 0 is the constituent list and 1 the sample-point list. This matches the button ids,
// listIndex() and changed[], and is passed to closeAsking.
const char* const Captions[] = {"Constituents", "Sample Points"};

} // namespace

frmAlias::frmAlias(QWidget* parent) : NameListDialog(parent)
{
    setObjectName(QStringLiteral("frmAlias"));
    setWindowTitle(QStringLiteral("Set Aliases"));

    auto* top = new QHBoxLayout;
    optConstituents = new QRadioButton(QLatin1String(Captions[0]), this);
    optConstituents->setObjectName(QStringLiteral("optNameList0"));
    optSamplePoints = new QRadioButton(QLatin1String(Captions[1]), this);
    optSamplePoints->setObjectName(QStringLiteral("optNameList1"));
    // These ids are what idClicked hands to optNameList_Click.
    optNameList->addButton(optConstituents, 0);
    optNameList->addButton(optSamplePoints, 1);
    top->addWidget(optConstituents);
    top->addWidget(optSamplePoints);
    addSearchBox(top, 1935);
    tdbAliases = makeGrid(QStringLiteral("tdbAliases"));
    tdbAliases->setToolTip(QStringLiteral(
        " Select the item that you wish to replace and use 'Set Alias' to re-map it."));

    cmdOK = makeButton("cmdOK", QStringLiteral("OK"));
    cmdCancel = makeButton("cmdCancel", QStringLiteral("Cancel"));
    cmdSetAlias = makeButton("cmdSetAlias", QStringLiteral("Set &Alias..."));
    cmdSetAlias->setToolTip(QStringLiteral(" Replace the selected item with another."));
    HelpService::setContext(cmdSetAlias, HelpTopic::ChooseAlias);
    cmdClearAlias = makeButton("cmdClearAlias", QStringLiteral("&Clear Alias..."));
    cmdClearAlias->setToolTip(QStringLiteral(" Revert to the orginal name."));
    cmdHelp = makeButton("cmdHelp", QStringLiteral("&Help"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdOK, cmdCancel, cmdSetAlias, cmdClearAlias, cmdHelp})
        buttons->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(tdbAliases, 1);
    column->addLayout(buttons);
    // Never smaller than at opening, nor than its controls need.
    const QSize opening = Twips::toPixels(6255, 3690).expandedTo(sizeHint());
    resize(opening);
    setMinimumSize(opening);
    tdbAliases->setFocus();

    connect(optNameList, &QButtonGroup::idClicked, this, &frmAlias::optNameList_Click);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmAlias::txtSearch_Change);
    connect(cmdSetAlias, &QPushButton::clicked, this, &frmAlias::cmdSetAlias_Click);
    connect(cmdClearAlias, &QPushButton::clicked, this, &frmAlias::cmdClearAlias_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAlias::commitAndAccept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAlias::reject);
    connect(cmdHelp, &QPushButton::clicked, this,
        [this] { HelpService::showTopic(HelpService::contextOf(this)); });
    // A double-click on a row does the same as Set Alias.
    connect(tdbAliases, &QTableView::doubleClicked, this, &frmAlias::cmdSetAlias_Click);
}

frmAlias::~frmAlias() = default;

bool frmAlias::setMyDB(clsDBWrapper* wrapper)
{
    const StudyTransaction* opened = beginTransaction(wrapper);
    // A transaction that failed to open, or is no longer active, keeps the window from being
    // shown.
    if (opened == nullptr || !opened->isActive())
        return false;
    optConstituents->setChecked(true);
    // Loads the constituent list, since that button was just checked.
    optNameList_Click(0);
    return true;
}

int frmAlias::listIndex() const
{
    return optSamplePoints->isChecked() ? 1 : 0;
}

void frmAlias::optNameList_Click(int index)
{
    (index == 1 ? optSamplePoints : optConstituents)->setChecked(true);
    HelpService::setContext(
        this, index == 1 ? HelpTopic::AliasDrugs : HelpTopic::AliasAdverseEvents);
    clearSearchQuietly();
    // 0 selects the first row, because no record id is to be kept.
    rebind(0);
}

void frmAlias::rebind(qint32 currentID)
{
    // The model is detached before rows is replaced, because it is given a pointer to rows below.
    model->setRecordset(nullptr);
    // Emptied first, so a missing study, an empty query or a thrown error leaves an empty list
    // rather than the previous one.
    rows = MemoryRecordset();
    clsDB32API* db = study();
    try {
        if (db != nullptr) {
            if (std::optional<QSqlQuery> query
                = db->DataMember(listIndex() == 1 ? NamedRecordset::SamplePointAliases
                                                  : NamedRecordset::ConstituentAliases))
                rows = DBUtils::CloneRecordset(*query);
        }
    } catch (const DatabaseError& failure) {
        WindowTransaction::ShowDatabaseError(failure, study());
    }
    model->setRecordset(&rows);
    for (int c = 0; c < model->columnCount(); ++c)
        tdbAliases->setColumnHidden(c, model->presentation(c).kind == GridColumnRule::Kind::Hidden);
    tdbAliases->resizeColumnsToContents();
    // The default is the first row, or none when the list is empty. A nonzero id instead finds its
    // record and maps it to its view row. For example, after aliasing id 17 the grid reselects 17
    // wherever sorting placed it. An id that is not found keeps the first row.
    int row = rows.rows.isEmpty() ? -1 : 0;
    if (currentID != 0)
        for (int i = 0; i < rows.rows.size(); ++i)
            if (rows.rows.at(i).value(QStringLiteral("id")).toInt() == currentID)
                row = model->viewRow(i);
    setCurrentRow(row);
}

int frmAlias::currentRow() const
{
    const QModelIndex index = tdbAliases->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void frmAlias::setCurrentRow(int row)
{
    // An out-of-range row, such as -1 from a failed search, leaves no current item and no
    // selection.
    if (row < 0 || row >= model->rowCount()) {
        tdbAliases->setCurrentIndex(QModelIndex());
        tdbAliases->clearSelection();
        return;
    }
    // The current cell goes in the first visible column, so the current index is never on a hidden
    // column.
    int column = 0;
    while (column < model->columnCount() && tdbAliases->isColumnHidden(column))
        ++column;
    tdbAliases->setCurrentIndex(model->index(row, column));
    tdbAliases->selectRow(row);
}

QVariant frmAlias::current(const QString& field) const
{
    // The view row is mapped to its index in rows. With no current row this gives -1 and a null
    // QVariant.
    const int row = model->sourceRow(currentRow());
    return row < 0 ? QVariant() : rows.rows.at(row).value(field);
}

void frmAlias::txtSearch_Change()
{
    // An empty search box or an empty list leaves the selection as it is.
    if (txtSearch->text().isEmpty() || rows.rows.isEmpty())
        return;
    const int found = findTypedName(
        [this](int source) { return rows.rows.at(source).value(NameField).toString(); });
    // A name that is not found clears the selection, because setCurrentRow takes -1 as no row.
    setCurrentRow(found);
    if (found >= 0)
        tdbAliases->scrollTo(model->index(found, 0));
}

void frmAlias::cmdSetAlias_Click()
{
    if (currentRow() < 0 || study() == nullptr)
        return;
    // The id, name and list are read before the chooser opens, because the rebind afterwards
    // replaces rows.
    const qint32 source = current(QStringLiteral("id")).toInt();
    const QString name = current(NameField).toString();
    const bool drugs = listIndex() == 1;
    clsDB32API* db = study();
    try {
        qint32 target = 0;
        // ChooseAliasTarget fills target and reports whether one was chosen. If none was chosen,
        // nothing is written.
        if (myDB->ChooseAliasTarget(
                drugs ? QStringLiteral("SamplePoints") : QStringLiteral("Constituents"), name,
                source, target)) {
            if (drugs) {
                db->AliasSamplePoint(source, target, false, false);
                changed[1] = true;
            } else {
                // A constituent is aliased only after its values convert to the target's unit. If
                // ConvertUnits returns false, there is no alias and no change is marked.
                const qint32 unit = db->GetUnitID(target);
                if (db->ConvertUnits(source, unit)) {
                    db->AliasConstituent(source, target, false, false);
                    changed[0] = true;
                }
            }
        }
    } catch (const DatabaseError& failure) {
        WindowTransaction::ShowDatabaseError(failure, study());
    }
    // The list is rebuilt even after a refusal or a cancelled choice, and the aliased record stays
    // selected.
    rebind(source);
}

void frmAlias::cmdClearAlias_Click()
{
    if (currentRow() < 0 || study() == nullptr)
        return;
    const QString aliased = current(TargetField).toString().trimmed();
    // A row with no target is not aliased, so there is nothing to clear.
    if (aliased.isEmpty())
        return;
    const QString name = current(NameField).toString().trimmed();
    const Prompt::Answer answer = Prompt::show({QStringLiteral("Clear Alias Confirmation"),
        QStringLiteral("All samples originally merged for ") + name
            + QStringLiteral(" but currently showing as ") + aliased
            + QStringLiteral(" will now revert to ") + name + QLatin1Char('.'),
        Prompt::Icon::None, Prompt::Buttons::OkCancel});
    // Anything but OK leaves the alias.
    if (answer != Prompt::Ok)
        return;
    const qint32 id = current(QStringLiteral("id")).toInt();
    try {
        if (listIndex() == 1) {
            study()->UnaliasSamplePoint(id);
            changed[1] = true;
        } else {
            study()->UnaliasConstituent(id);
            changed[0] = true;
        }
    } catch (const DatabaseError& failure) {
        WindowTransaction::ShowDatabaseError(failure, study());
    }
    // Reloads the list so the row shows its original name again, still selected by id.
    rebind(id);
}

void frmAlias::reject()
{
    // closeAsking receives the per-list change flags and their captions, and then deals with the
    // transaction.
    closeAsking(changed, Captions, QStringLiteral("Save Aliasing Changes"),
        QStringLiteral(" aliases have changed.  Do you wish to save your changes?"));
    QDialog::reject();
}
