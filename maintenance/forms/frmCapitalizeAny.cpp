// frmCapitalizeAny: the capitalisation window.
#include "maintenance/forms/frmCapitalizeAny.h"

#include "app/TypeConvUtils.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "maintenance/CaseOnlyEdit.h"
#include "maintenance/MemoryRecordsetModel.h"
#include "maintenance/forms/WindowTransaction.h"
#include "studydb/DBUtils.h"
#include "studydb/clsDBWrapper.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Index 0 is constituents, 1 sample points and 2 units. The same index selects the button id, the
// recordset in optNameList_Click, changed[] and the setter in applyRecasing.
const char* const Captions[] = {"Constituents", "Sample Points", "Units"};
constexpr HelpTopic CapitalizeHelp = HelpTopic::Capitalization;

} // namespace

frmCapitalizeAny::frmCapitalizeAny(QWidget* parent) : NameListDialog(parent)
{
    setObjectName(QStringLiteral("frmCapitalizeAny"));
    setWindowTitle(QStringLiteral("Set Capitalization"));
    HelpService::setContext(this, CapitalizeHelp);

    auto* top = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        optButtons[i] = new QRadioButton(QLatin1String(Captions[i]), this);
        optButtons[i]->setObjectName(QStringLiteral("optNameList%1").arg(i));
        optNameList->addButton(optButtons[i], i);
        top->addWidget(optButtons[i]);
    }
    addSearchBox(top, 1095);

    tdbNames = makeGrid(QStringLiteral("tdbNames"));
    // The last column takes the remaining width, so the name column fills the grid.
    tdbNames->horizontalHeader()->setStretchLastSection(true);
    txtCapName = new QLineEdit(this);
    txtCapName->setObjectName(QStringLiteral("txtCapName"));
    txtCapName->setToolTip(QStringLiteral(
        " Set the capitalization as desired. You may not change the spelling or the spacing."));

    cmdOK = makeButton("cmdOK", QStringLiteral("OK"));
    cmdCancel = makeButton("cmdCancel", QStringLiteral("Cancel"));
    cmdHelp = makeButton("cmdHelp", QStringLiteral("&Help"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(tdbNames, 1);
    column->addWidget(txtCapName);
    column->addLayout(buttons);
    // Never smaller than at opening, nor than its controls need.
    const QSize opening = Twips::toPixels(5745, 3165).expandedTo(sizeHint());
    resize(opening);
    setMinimumSize(opening);
    // Tab goes from the grid straight to the name box.
    setTabOrder(tdbNames, txtCapName);
    tdbNames->setFocus();

    // Rows are reported as view rows, with -1 when there is no current row. This lets
    // tdbNames_RowColChange store what was typed for the row being left.
    connect(tdbNames->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& now, const QModelIndex& before) {
            tdbNames_RowColChange(
                now.isValid() ? now.row() : -1, before.isValid() ? before.row() : -1);
        });
    // Both widgets pass through eventFilter: the grid for typing, and the box for focus, clicks
    // and caret keys.
    tdbNames->installEventFilter(this);
    txtCapName->installEventFilter(this);
    connect(optNameList, &QButtonGroup::idClicked, this, &frmCapitalizeAny::optNameList_Click);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmCapitalizeAny::txtSearch_Change);
    // textEdited fires only on user edits, so the setText in txtCapName_Change does not call it
    // again.
    connect(txtCapName, &QLineEdit::textEdited, this, &frmCapitalizeAny::txtCapName_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmCapitalizeAny::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCapitalizeAny::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { HelpService::showTopic(CapitalizeHelp); });
}

frmCapitalizeAny::~frmCapitalizeAny() = default;

bool frmCapitalizeAny::setMyDB(clsDBWrapper* wrapper)
{
    // Only a missing transaction stops the window from being shown.
    if (beginTransaction(wrapper) == nullptr)
        return false;
    optNameList_Click(0);
    return true;
}

int frmCapitalizeAny::listIndex() const
{
    // checkedId is -1 before any button is checked, which counts as the constituent list.
    return std::max(0, optNameList->checkedId());
}

void frmCapitalizeAny::optNameList_Click(int index)
{
    // A pending re-casing belongs to the list it was typed on.
    if (!rebinding && currentRow() >= 0)
        applyRecasing(currentRow());
    // The index is clamped to 0–2, so any out-of-range index selects a valid button.
    optButtons[std::clamp(index, 0, 2)]->setChecked(true);
    // While rebinding, row changes caused by swapping the model do not reach
    // tdbNames_RowColChange. Otherwise they would apply or load names against half-built rows.
    rebinding = true;
    model->setRecordset(nullptr);
    rows = MemoryRecordset();
    static const NamedRecordset members[] = {NamedRecordset::ConstituentAndUnitNames,
        NamedRecordset::SamplePointNames, NamedRecordset::UnitNames};
    try {
        clsDB32API* db = study();
        if (db != nullptr)
            if (std::optional<QSqlQuery> query = db->DataMember(members[listIndex()]))
                rows = DBUtils::CloneRecordset(*query);
    } catch (const DatabaseError& failure) {
        WindowTransaction::ShowDatabaseError(failure, study());
    }
    model->setRecordset(&rows);
    // Only the constituent list hides its Unit column. The other lists show every field.
    for (int c = 0; c < model->columnCount(); ++c)
        tdbNames->setColumnHidden(
            c, listIndex() == 0 && rows.structure.fieldName(c) == QLatin1String("Unit"));
    clearSearchQuietly();
    // The stored name and the box are emptied, so no old text can be applied to a row of the new
    // list.
    storedName.clear();
    txtCapName->clear();
    // Cleared before setCurrentRow, so selecting the first row fills the box through
    // tdbNames_RowColChange.
    rebinding = false;
    setCurrentRow(rows.rows.isEmpty() ? -1 : 0);
}

int frmCapitalizeAny::currentRow() const
{
    const QModelIndex index = tdbNames->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void frmCapitalizeAny::setCurrentRow(int row)
{
    // An out-of-range row is ignored and the current row stays. This differs from frmAlias, which
    // clears it.
    if (row < 0 || row >= model->rowCount())
        return;
    tdbNames->setCurrentIndex(model->index(row, 0));
    tdbNames->selectRow(row);
}

void frmCapitalizeAny::tdbNames_RowColChange(int row, int previous)
{
    if (rebinding)
        return;
    // What was typed for the row being left is stored first.
    if (previous >= 0 && previous != row)
        applyRecasing(previous);
    const int source = model->sourceRow(row);
    // storedName keeps the untrimmed field value from column 0, which is what re-casing is checked
    // against. A null value becomes an empty string.
    storedName
        = source < 0 ? QString() : TypeConvUtils::NullToString(rows.rows.at(source).value(0));
    txtCapName->setText(storedName.trimmed());
}

void frmCapitalizeAny::txtCapName_Change(const QString& typed)
{
    // The box is rewritten with what ApplyCaseOnly makes of the typed text and the stored name.
    // The character at the old caret is then selected, so the next keystroke replaces one
    // character.
    const int caret = txtCapName->cursorPosition();
    txtCapName->setText(CaseOnlyEdit::ApplyCaseOnly(typed, storedName));
    selectOneCharacter(caret);
}

void frmCapitalizeAny::selectOneCharacter(int position)
{
    // A position past the end is clamped to the text length. At the end, the one-character
    // selection selects nothing.
    txtCapName->setSelection(std::clamp(position, 0, int(txtCapName->text().size())), 1);
}

void frmCapitalizeAny::txtCapName_LostFocus()
{
    if (currentRow() >= 0)
        applyRecasing(currentRow());
}

void frmCapitalizeAny::applyRecasing(int viewRow)
{
    const int source = model->sourceRow(viewRow);
    if (source < 0 || study() == nullptr)
        return;
    const QString renamed = txtCapName->text();
    const QString old = TypeConvUtils::NullToString(rows.rows.at(source).value(0));
    // Only text that IsRecasing accepts against the trimmed old name is written. Anything else is
    // left unstored, and no change is marked.
    if (!CaseOnlyEdit::IsRecasing(renamed, old.trimmed()))
        return;
    const int list = listIndex();
    try {
        clsDB32API* db = study();
        // The untrimmed old name identifies the record to the setter.
        if (list == 0)
            db->SetConstituentName(old, renamed);
        else if (list == 1)
            db->SetSamplePointName(old, renamed);
        else
            (void)db->SetUnitName(old, renamed); // a study has no units: refused, throws
    } catch (const DatabaseError& failure) {
        WindowTransaction::ShowDatabaseError(failure, study());
        // After a refusal, the row, the stored name and the change flags keep their old values.
        return;
    }
    // The in-memory row and the grid cell take the new casing without reloading the list.
    rows.rows[source].setValue(0, renamed);
    emit model->dataChanged(model->index(viewRow, 0), model->index(viewRow, 0));
    // When the row is still current, later edits are checked against the new casing.
    if (viewRow == currentRow())
        storedName = renamed;
    changed[list] = true;
}

bool frmCapitalizeAny::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tdbNames && event->type() == QEvent::KeyPress) {
        // Typing on the grid types into the name box; the arrows move on.
        const auto* key = static_cast<QKeyEvent*>(event);
        // On a printable key, focus moves to the box. The grid never sees that key, while arrows
        // and other keys still reach it.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            txtCapName->setFocus();
            return true;
        }
    }
    if (watched == txtCapName) {
        switch (event->type()) {
        // Leaving the box stores its text for the current row.
        case QEvent::FocusOut:
            txtCapName_LostFocus();
            break;
        case QEvent::FocusIn:
        case QEvent::MouseButtonRelease:
            // Queued so that it runs after the line edit has handled the focus or click and placed
            // its caret. The one-character selection then starts at that caret.
            QMetaObject::invokeMethod(
                this, [this] { selectOneCharacter(txtCapName->cursorPosition()); },
                Qt::QueuedConnection);
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Enter returns focus to the grid. The FocusOut that follows stores the text.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                tdbNames->setFocus();
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Right
                || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Backspace) {
                // After a caret key, the character before the selection or caret is selected, or
                // the first one at position 0. For example, with the caret at 4 and no selection,
                // character 3 is selected.
                int start = txtCapName->hasSelectedText() ? txtCapName->selectionStart()
                                                          : txtCapName->cursorPosition();
                if (start > 0)
                    --start;
                selectOneCharacter(start);
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCapitalizeAny::txtSearch_Change()
{
    if (txtSearch->text().isEmpty() || rows.rows.isEmpty())
        return;
    const int found = findTypedName(
        [this](int source) { return TypeConvUtils::NullToString(rows.rows.at(source).value(0)); });
    // When nothing matches, the current row is left as it is.
    if (found >= 0) {
        setCurrentRow(found);
        tdbNames->scrollTo(model->index(found, 0));
    }
}

void frmCapitalizeAny::cmdOK_Click()
{
    // The row being edited is stored first, so OK commits it too.
    if (currentRow() >= 0)
        applyRecasing(currentRow());
    commitAndAccept();
}

void frmCapitalizeAny::reject()
{
    // Removing the filter first means focus leaving the box during close no longer triggers
    // applyRecasing. Text typed but not yet stored is therefore not written by Cancel.
    txtCapName->removeEventFilter(this);
    closeAsking(changed, Captions, QStringLiteral("Save Captialization Changes"),
        QStringLiteral(" capitalizations have changed.  Do you wish to save your changes?"));
    QDialog::reject();
}
