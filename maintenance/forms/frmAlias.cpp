// frmAlias: the aliasing window.
#include "frmAlias.h"

#include "DBUtils.h"
#include "HelpService.h"
#include "MemoryRecordsetModel.h"
#include "Prompt.h"
#include "StringUtils.h"
#include "StudyTransaction.h"
#include "Twips.h"
#include "WindowTransaction.h"
#include "clsDBWrapper.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString NameField = QStringLiteral("Original Name  ");
const QString TargetField = QStringLiteral("Aliased To");
const char* const Captions[] = {"Constituents", "Sample Points"};

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    made->setAutoDefault(false);
    made->setMinimumWidth(Twips::toPixelsX(1125));
    return made;
}

} // namespace

frmAlias::frmAlias(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlias"));
    setWindowTitle(QStringLiteral("Set Aliases"));

    optConstituents = new QRadioButton(QLatin1String(Captions[0]), this);
    optConstituents->setObjectName(QStringLiteral("optNameList0"));
    optSamplePoints = new QRadioButton(QLatin1String(Captions[1]), this);
    optSamplePoints->setObjectName(QStringLiteral("optNameList1"));
    optNameList = new QButtonGroup(this);
    optNameList->setObjectName(QStringLiteral("optNameList"));
    optNameList->addButton(optConstituents, 0);
    optNameList->addButton(optSamplePoints, 1);
    auto* lblSearch = new QLabel(QStringLiteral("&Search:"), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setFixedWidth(Twips::toPixelsX(1935));
    lblSearch->setBuddy(txtSearch);
    tdbAliases = new QTableView(this);
    tdbAliases->setObjectName(QStringLiteral("tdbAliases"));
    tdbAliases->setToolTip(QStringLiteral(
        " Select the item that you wish to replace and use 'Set Alias' to re-map it."));
    tdbAliases->setSelectionBehavior(QAbstractItemView::SelectRows);
    tdbAliases->setSelectionMode(QAbstractItemView::SingleSelection);
    tdbAliases->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tdbAliases->verticalHeader()->hide();
    model = new MemoryRecordsetModel(this);
    tdbAliases->setModel(model);

    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdSetAlias = button(this, "cmdSetAlias", QStringLiteral("Set &Alias..."));
    cmdSetAlias->setToolTip(QStringLiteral(" Replace the selected item with another."));
    cmdSetAlias->setProperty(HelpService::ContextProperty, 13225);
    cmdClearAlias = button(this, "cmdClearAlias", QStringLiteral("&Clear Alias..."));
    cmdClearAlias->setToolTip(QStringLiteral(" Revert to the orginal name."));
    cmdHelp = button(this, "cmdHelp", QStringLiteral("&Help"));

    auto* top = new QHBoxLayout;
    top->addWidget(optConstituents);
    top->addWidget(optSamplePoints);
    top->addStretch();
    top->addWidget(lblSearch);
    top->addWidget(txtSearch);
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
    connect(cmdOK, &QPushButton::clicked, this, &frmAlias::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAlias::reject);
    connect(cmdHelp, &QPushButton::clicked, this,
        [this] { HelpService::showTopic(HelpService::contextOf(this)); });
    connect(tdbAliases, &QTableView::doubleClicked, this, &frmAlias::cmdSetAlias_Click);
}

frmAlias::~frmAlias() = default;

bool frmAlias::setMyDB(clsDBWrapper* wrapper)
{
    myDB = wrapper;
    clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr;
    if (db == nullptr || !db->hasOpenStudy())
        return false;
    transaction = std::make_unique<StudyTransaction>(*db);
    if (!transaction->isActive())
        return false;
    optConstituents->setChecked(true);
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
    setProperty(HelpService::ContextProperty, index == 1 ? 13250 : 13200);
    txtSearch->blockSignals(true);
    txtSearch->clear();
    txtSearch->blockSignals(false);
    rebind(0);
}

void frmAlias::rebind(qint32 currentID)
{
    model->setRecordset(nullptr);
    rows = MemoryRecordset();
    clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr;
    try {
        if (db != nullptr) {
            if (std::optional<QSqlQuery> query
                = db->DataMember(listIndex() == 1 ? NamedRecordset::SamplePointAliases
                                                  : NamedRecordset::ConstituentAliases))
                rows = DBUtils::CloneRecordset(*query);
        }
    } catch (const DatabaseError& failure) {
        WindowTransaction::ShowDatabaseError(failure);
    }
    model->setRecordset(&rows);
    for (int c = 0; c < model->columnCount(); ++c)
        tdbAliases->setColumnHidden(c, model->presentation(c).kind == GridColumnRule::Kind::Hidden);
    tdbAliases->resizeColumnsToContents();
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
    if (row < 0 || row >= model->rowCount()) {
        tdbAliases->setCurrentIndex(QModelIndex());
        tdbAliases->clearSelection();
        return;
    }
    int column = 0;
    while (column < model->columnCount() && tdbAliases->isColumnHidden(column))
        ++column;
    tdbAliases->setCurrentIndex(model->index(row, column));
    tdbAliases->selectRow(row);
}

QVariant frmAlias::current(const QString& field) const
{
    const int row = model->sourceRow(currentRow());
    return row < 0 ? QVariant() : rows.rows.at(row).value(field);
}

void frmAlias::txtSearch_Change()
{
    // Matched by comparing the names' beginnings, so any character typed is
    // just a character of the name.
    const QString text = txtSearch->text();
    if (text.isEmpty() || rows.rows.isEmpty())
        return;
    for (int viewRow = 0; viewRow < model->rowCount(); ++viewRow) {
        const QString name
            = rows.rows.at(model->sourceRow(viewRow)).value(NameField).toString().trimmed();
        if (name.startsWith(text, Qt::CaseInsensitive)) {
            setCurrentRow(viewRow);
            tdbAliases->scrollTo(model->index(viewRow, 0));
            return;
        }
    }
    setCurrentRow(-1);
}

void frmAlias::cmdSetAlias_Click()
{
    if (currentRow() < 0 || myDB == nullptr || myDB->clsMyDB() == nullptr)
        return;
    const qint32 source = current(QStringLiteral("id")).toInt();
    const QString name = current(NameField).toString();
    const bool drugs = listIndex() == 1;
    clsDB32API* db = myDB->clsMyDB();
    try {
        qint32 target = 0;
        if (myDB->ChooseAliasTarget(
                drugs ? QStringLiteral("SamplePoints") : QStringLiteral("Constituents"), name,
                source, target)) {
            if (drugs) {
                db->AliasSamplePoint(source, target, false, false);
                changed[1] = true;
            } else {
                const qint32 unit = db->GetUnitID(target);
                if (db->ConvertUnits(source, unit)) {
                    db->AliasConstituent(source, target, false, false);
                    changed[0] = true;
                }
            }
        }
    } catch (const DatabaseError& failure) {
        WindowTransaction::ShowDatabaseError(failure);
    }
    rebind(source);
}

void frmAlias::cmdClearAlias_Click()
{
    if (currentRow() < 0 || myDB == nullptr || myDB->clsMyDB() == nullptr)
        return;
    const QString aliased = current(TargetField).toString().trimmed();
    if (aliased.isEmpty())
        return;
    const QString name = current(NameField).toString().trimmed();
    const Prompt::Answer answer = Prompt::show({QStringLiteral("Clear Alias Confirmation"),
        QStringLiteral("All samples originally merged for ") + name
            + QStringLiteral(" but currently showing as ") + aliased
            + QStringLiteral(" will now revert to ") + name + QLatin1Char('.'),
        Prompt::Icon::None, Prompt::Buttons::OkCancel});
    if (answer != Prompt::Ok)
        return;
    const qint32 id = current(QStringLiteral("id")).toInt();
    try {
        if (listIndex() == 1) {
            myDB->clsMyDB()->UnaliasSamplePoint(id);
            changed[1] = true;
        } else {
            myDB->clsMyDB()->UnaliasConstituent(id);
            changed[0] = true;
        }
    } catch (const DatabaseError& failure) {
        WindowTransaction::ShowDatabaseError(failure);
    }
    rebind(id);
}

void frmAlias::cmdOK_Click()
{
    model->setRecordset(nullptr);
    WindowTransaction::Commit(transaction);
    QDialog::accept();
}

void frmAlias::reject()
{
    QString list;
    for (int i = 0; i < 2; ++i)
        if (changed[i])
            list = StringUtils::JoinWithAnd(list, QLatin1String(Captions[i]));
    model->setRecordset(nullptr);
    WindowTransaction::CloseAsking(transaction, list, QStringLiteral("Save Aliasing Changes"),
        list + QStringLiteral(" aliases have changed.  Do you wish to save your changes?"));
    QDialog::reject();
}
