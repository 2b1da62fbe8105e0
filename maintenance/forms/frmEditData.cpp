// frmEditData: the record browser.
#include "maintenance/forms/frmEditData.h"

#include "app/INISettings.h"
#include "app/TypedDate.h"
#include "app/forms/HelpService.h"
#include "app/forms/MousePointer.h"
#include "app/forms/Twips.h"
#include "import/DateParser.h"
#include "import/ParseLabData.h"
#include "maintenance/RecordListModel.h"
#include "maintenance/RecordSearch.h"
#include "maintenance/forms/frmEditItem.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDBWrapper.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

namespace {

const QString Section = QStringLiteral("Editor");
constexpr double MinWidth = 7935;
constexpr double MinHeight = 5100;

frmEditData::EditorRunner editorRunner;

// The grid column of a sort list's entry.
[[nodiscard]] int columnOf(int index)
{
    switch (index) {
    case 0:
        return RecordListModel::AdverseEvent;
    case 1:
        return RecordListModel::Drug;
    default:
        return RecordListModel::Date;
    }
}

[[nodiscard]] QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

[[nodiscard]] QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A control never narrower than its width at design (in twips) nor than its
// text needs in the user's font.
void atLeast(QWidget* control, double twipsWidth)
{
    control->setMinimumWidth(qMax(Twips::toPixelsX(twipsWidth), control->sizeHint().width()));
}

} // namespace

void frmEditData::setEditorRunner(EditorRunner runner)
{
    editorRunner = std::move(runner);
}

frmEditData::frmEditData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditData"));
    setWindowTitle(QStringLiteral("Edit Database"));
    HelpService::setContext(this, HelpTopic::EditRecords);
    sortChangeGuard = true;

    model = new RecordListModel(this);
    tgdData = new QTableView(this);
    tgdData->setObjectName(QStringLiteral("tgdData"));
    tgdData->setModel(model);
    tgdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    tgdData->setSelectionMode(QAbstractItemView::SingleSelection);
    tgdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tgdData->verticalHeader()->hide();
    tgdData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tgdData->horizontalHeader()->setSectionsMovable(false);
    tgdData->horizontalHeader()->setStretchLastSection(true);
    tgdData->setContextMenuPolicy(Qt::CustomContextMenu);

    // The controls stand in the rows and at the widths of the design, each
    // wide enough for its text in the user's font: the window's minimum size
    // grows when the font needs it, so no caption is ever cut off.
    frmOrder = new QGroupBox(QStringLiteral("Ordering Options"), this);
    frmOrder->setObjectName(QStringLiteral("frmOrder"));
    auto* orderRow = new QHBoxLayout(frmOrder);
    const char* sortLabels[] = {"lblMajor", "lblMiddle", "lblMinor"};
    const QString sortCaptions[]
        = {QStringLiteral("Sort by:"), QStringLiteral("then by:"), QStringLiteral("then by:")};
    for (int i = 0; i < 3; ++i) {
        orderRow->addWidget(label(frmOrder, sortLabels[i], sortCaptions[i]));
        cboSort[i] = new QComboBox(frmOrder);
        cboSort[i]->setObjectName(QStringLiteral("cboSort%1").arg(i));
        cboSort[i]->addItems(RecordSortOrder::Entries());
        atLeast(cboSort[i], 1455);
        orderRow->addWidget(cboSort[i]);
        connect(cboSort[i], &QComboBox::currentIndexChanged, this,
            [this, i](int value) { cboSort_Click(i, value); });
    }
    cmd_Sort = button(frmOrder, "cmd_Sort", QStringLiteral("&Sort"));
    HelpService::setContext(cmd_Sort, HelpTopic::SortRecords);
    atLeast(cmd_Sort, 675);
    orderRow->addWidget(cmd_Sort);
    orderRow->addStretch();

    frmSearch = new QGroupBox(QStringLiteral("Search Options"), this);
    frmSearch->setObjectName(QStringLiteral("frmSearch"));
    auto* searchRow = new QHBoxLayout(frmSearch);
    txtCon = new QLineEdit(frmSearch);
    txtCon->setObjectName(QStringLiteral("txtCon"));
    txtWell = new QLineEdit(frmSearch);
    txtWell->setObjectName(QStringLiteral("txtWell"));
    txtDate = new QLineEdit(frmSearch);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    searchRow->addWidget(label(frmSearch, "lblCon", QStringLiteral("Adverse Event:")));
    searchRow->addWidget(txtCon);
    searchRow->addWidget(label(frmSearch, "lblWell", QStringLiteral("Drug:")));
    searchRow->addWidget(txtWell);
    searchRow->addWidget(label(frmSearch, "lblDate", QStringLiteral("Date:")));
    searchRow->addWidget(txtDate);
    for (QLineEdit* box : {txtCon, txtWell, txtDate})
        box->setMinimumWidth(Twips::toPixelsX(1335));
    cmdSearch = button(frmSearch, "cmdSearch", QStringLiteral("&Find"));
    HelpService::setContext(cmdSearch, HelpTopic::SearchRecords);
    atLeast(cmdSearch, 675);
    searchRow->addWidget(cmdSearch);
    searchRow->addStretch();

    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"));
    cmdEdit = button(this, "cmdEdit", QStringLiteral("&Edit..."));
    HelpService::setContext(cmdEdit, HelpTopic::EditRecord);
    cmdAdd = button(this, "cmdAdd", QStringLiteral("&Add..."));
    HelpService::setContext(cmdAdd, HelpTopic::AddRecord);
    cmdDelete = button(this, "cmdDelete", QStringLiteral("&Delete"));
    cmdHelp = button(this, "cmdHelp", QStringLiteral("&Help"));
    // The buttons keep to the right edge, Help last.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (QPushButton* b : {cmdClose, cmdEdit, cmdAdd, cmdDelete, cmdHelp}) {
        atLeast(b, 1125);
        buttonRow->addWidget(b);
    }

    auto* column = new QVBoxLayout(this);
    column->addWidget(tgdData, 1);
    column->addWidget(frmOrder);
    column->addWidget(frmSearch);
    column->addLayout(buttonRow);

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    QAction* mnuEdit = mnuPopup->addAction(QStringLiteral("Edit..."));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    QAction* mnuAdd = mnuPopup->addAction(QStringLiteral("Add..."));
    mnuAdd->setObjectName(QStringLiteral("mnuAdd"));
    mnuPopup->addSeparator()->setObjectName(QStringLiteral("mnuSep0"));
    QAction* mnuDelete = mnuPopup->addAction(QStringLiteral("Delete"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));

    connect(cmd_Sort, &QPushButton::clicked, this, &frmEditData::RefreshGrid);
    connect(cmdSearch, &QPushButton::clicked, this, &frmEditData::cmdSearch_Click);
    for (QLineEdit* box : {txtCon, txtWell, txtDate})
        connect(box, &QLineEdit::returnPressed, this, &frmEditData::cmdSearch_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdEdit, &QPushButton::clicked, this, &frmEditData::cmdEdit_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmEditData::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmEditData::cmdDelete_Click);
    connect(cmdHelp, &QPushButton::clicked, this,
        [this] { HelpService::showTopic(HelpService::contextOf(this)); });
    connect(mnuEdit, &QAction::triggered, this, &frmEditData::cmdEdit_Click);
    connect(mnuAdd, &QAction::triggered, this, &frmEditData::cmdAdd_Click);
    connect(mnuDelete, &QAction::triggered, this, &frmEditData::cmdDelete_Click);
    connect(tgdData, &QWidget::customContextMenuRequested, this, &frmEditData::tgdData_MouseUp);
    // A wider text scrolled (or grown) into view widens its column.
    connect(
        tgdData->verticalScrollBar(), &QScrollBar::valueChanged, this, &frmEditData::growColumns);
    connect(
        tgdData->verticalScrollBar(), &QScrollBar::rangeChanged, this, &frmEditData::growColumns);

    // Settings: the window's place and size, and the sort order.
    setMinimumSize(Twips::toPixels(MinWidth, MinHeight).expandedTo(column->minimumSize()));
    QVariantList position;
    INISettings::ReadINISetting(Section, QStringLiteral("Position"),
        QStringLiteral("540,735,7335,4320"), QString(), position, 4, INISettings::TypeWindowRect);
    move(Twips::toPixelsX(position.value(0).toDouble()),
        Twips::toPixelsY(position.value(1).toDouble()));
    resize(Twips::toPixels(qMax(MinWidth, position.value(2).toDouble()),
        qMax(MinHeight, position.value(3).toDouble())));
    QVariantList stored;
    INISettings::ReadINISetting(Section, QStringLiteral("Order"), QStringLiteral("1,2,3"),
        QString(), stored, 3, INISettings::TypeInteger);
    order = RecordSortOrder::FromStored(stored);
    showSortLists();
    sortChangeGuard = false;
}

void frmEditData::showSortLists()
{
    const bool guard = std::exchange(sortChangeGuard, true);
    for (int i = 0; i < 3; ++i)
        cboSort[i]->setCurrentIndex(order[i]);
    sortChangeGuard = guard;
}

bool frmEditData::setMyDB(clsDBWrapper* wrapper)
{
    myDB = wrapper;
    // A study whose file was replaced or moved away while it was open would
    // list the records of the study as it was, which take no change: refused
    // before anything is listed, naming the cause.
    clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr;
    try {
        if (db)
            db->RefuseIfNotAtItsPath(QStringLiteral("edit the records of"),
                QStringLiteral("Edit Records did not open."));
    } catch (const DatabaseError& e) {
        StudyWriteFailure::Show(e, db);
        return false;
    }
    return RefreshGrid();
}

void frmEditData::cboSort_Click(int list, int value)
{
    if (sortChangeGuard)
        return;
    RecordSortOrder::Choose(order, list, value);
    showSortLists();
    RefreshGrid();
}

bool frmEditData::RefreshGrid()
{
    MousePointer::setHourglass();
    try {
        model->load(myDB ? myDB->clsMyDB() : nullptr, RecordSortOrder::Keys(order));
    } catch (const DatabaseError& e) {
        MousePointer::setDefault();
        model->unload();
        StudyReadFailure::Show(e, myDB ? myDB->clsMyDB() : nullptr);
        return false;
    }
    QHeaderView* header = tgdData->horizontalHeader();
    tgdData->setColumnHidden(RecordListModel::Pkid, true);
    tgdData->setColumnHidden(RecordListModel::DrugID, true);
    // The sort columns first, in key order, then the counts.
    QList<int> columns = {RecordListModel::Pkid, RecordListModel::DrugID};
    for (int index : order)
        columns << columnOf(index);
    columns << RecordListModel::NumAEs << RecordListModel::NumAtRisk;
    for (int visual = 0; visual < columns.size(); ++visual)
        header->moveSection(header->visualIndex(columns[visual]), visual);
    sizeColumns();
    setCurrentRow(model->rowCount() > 0 ? 0 : -1);
    MousePointer::setDefault();
    return true;
}

void frmEditData::sizeColumns()
{
    // Columns are sized from as many rows as a screen shows, never from all
    // rows (before the window is shown Qt would otherwise read every row).
    const QScreen* screen = tgdData->screen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 1080;
    tgdData->horizontalHeader()->setResizeContentsPrecision(
        screenHeight / qMax(1, tgdData->verticalHeader()->defaultSectionSize()) + 1);
    tgdData->resizeColumnsToContents();
}

void frmEditData::growColumns()
{
    // The view measures from the top row it shows, in its own font.
    const QAbstractItemView* view = tgdData;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (tgdData->isColumnHidden(c))
            continue;
        const int wanted = view->sizeHintForColumn(c);
        if (wanted > tgdData->columnWidth(c))
            tgdData->setColumnWidth(c, wanted);
    }
}

int frmEditData::currentRow() const
{
    const QModelIndex current = tgdData->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void frmEditData::setCurrentRow(int row)
{
    if (row < 0 || !model->ensureRow(row)) {
        tgdData->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = model->index(row, columnOf(order[0]));
    tgdData->setCurrentIndex(index);
    tgdData->selectRow(row);
    tgdData->scrollTo(index);
}

void frmEditData::cmdSearch_Click()
{
    RecordSearchText text;
    text.adverseEvent = txtCon->text();
    text.drug = txtWell->text();
    text.date = TypedDate::Read(txtDate->text(), ParseLabData::CenturyLimit());
    MousePointer::setHourglass();
    const int row = RecordSearch::Find(*model, RecordSortOrder::Keys(order), text);
    MousePointer::setDefault();
    if (row == RecordSearch::NoMatch) {
        // The highlighted record stays: Find never offers another's to edit.
        Prompt::information(QStringLiteral("Find"), RecordSearch::NoMatchText(text));
        return;
    }
    setCurrentRow(row);
}

namespace {

// Shows the editor as the user sees it, unless a test plays the user.
void runEditor(frmEditItem& editor)
{
    if (editorRunner)
        editorRunner(editor);
    else
        editor.exec();
}

} // namespace

bool frmEditData::store(const frmEditItem& editor, qint32 pkid, qint32* added)
{
    const ParseLabData::EditFields values = editor.current();
    try {
        // A record gone meanwhile is told and not stored: the edit stays in its window.
        if (clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr)
            return db->UpdateSample(pkid, editor.currentDate(), values.adverseEvent, values.drug,
                ParseLabData::TypedCountValue(values.numAEs),
                ParseLabData::TypedCountValue(values.numRisk), added);
        return true;
    } catch (const DatabaseError& e) {
        StudyWriteFailure::Show(e, myDB ? myDB->clsMyDB() : nullptr);
        return false;
    }
}

void frmEditData::cmdAdd_Click()
{
    frmEditItem editor(this);
    editor.setEditFlag(false);
    qint32 added = 0;
    // Stored before the dialog ends: a record that cannot be stored stays in
    // it as typed, with the reason told.
    editor.setSave([&] { return store(editor, 0, &added); });
    runEditor(editor);
    if (!editor.SaveNeeded())
        return;
    // Only the new record's row goes in, as after an edit; the list is read
    // again when nothing was added or the study's names or dates changed
    // otherwise than by an addition.
    bool placed = false;
    try {
        placed = added > 0 && model->reloadRecord(added);
    } catch (const DatabaseError&) {
        // Reading the whole list again shows the error.
    }
    if (!placed) {
        RefreshGrid();
        return;
    }
    // The new record is current where the order puts it; the columns keep the
    // widths the user sees.
    setCurrentRow(qMax(0, model->rowOfRecord(added)));
}

void frmEditData::cmdEdit_Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const RecordListModel::Row shown = model->rowAt(row);
    frmEditItem editor(this);
    editor.setOriginal(
        {shown.adverseEvent, shown.drug, shown.numAEs, shown.numAtRisk, shown.dateText});
    editor.setEditFlag(true);
    editor.setSave([&] { return store(editor, shown.pkid, nullptr); });
    runEditor(editor);
    if (!editor.SaveNeeded())
        return;
    // Only the edited record moves; the list is read again only when the
    // study's names or dates changed otherwise than by an addition.
    bool placed = false;
    try {
        placed = model->reloadRecord(shown.pkid);
    } catch (const DatabaseError&) {
        // Reading the whole list again shows the error.
    }
    if (!placed)
        RefreshGrid();
    setCurrentRow(qMax(0, model->rowOfRecord(shown.pkid)));
}

void frmEditData::cmdDelete_Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const RecordListModel::Row shown = model->rowAt(row);
    if (Prompt::show({QStringLiteral("Delete Entry"),
            QStringLiteral("You are about to delete the entry for ") + shown.adverseEvent
                + QStringLiteral(" for ") + shown.drug + QStringLiteral(" reported on ")
                + shown.dateText + QStringLiteral(".  Are you sure you want to delete this entry?"),
            Prompt::Icon::Question, Prompt::Buttons::YesNo, 2})
        != Prompt::Yes)
        return;
    // The record after it becomes current, or before it when it was the last.
    qint32 next = 0;
    if (model->ensureRow(row + 1))
        next = model->pkidAt(row + 1);
    else if (row > 0)
        next = model->pkidAt(row - 1);
    try {
        if (clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr)
            db->DeleteSample(shown.pkid);
        model->removeRecord(shown.pkid);
    } catch (const DatabaseError& e) {
        StudyWriteFailure::Show(e, myDB ? myDB->clsMyDB() : nullptr);
        RefreshGrid();
    }
    if (next > 0)
        setCurrentRow(qMax(0, model->rowOfRecord(next)));
}

void frmEditData::tgdData_MouseUp(const QPoint& position)
{
    const QModelIndex index = tgdData->indexAt(position);
    if (index.isValid())
        setCurrentRow(index.row());
    mnuPopup->popup(tgdData->viewport()->mapToGlobal(position));
}

void frmEditData::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    savePosition();
}

void frmEditData::savePosition()
{
    if (!isVisible() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    INISettings::SaveINISetting(Section, QStringLiteral("Position"),
        QStringLiteral("%1,%2,%3,%4")
            .arg(Twips::fromPixelsX(x()))
            .arg(Twips::fromPixelsY(y()))
            .arg(Twips::fromPixelsX(width()))
            .arg(Twips::fromPixelsY(height())));
}

void frmEditData::saveSettings()
{
    savePosition();
    INISettings::SaveINISetting(
        Section, QStringLiteral("Order"), RecordSortOrder::StoredText(order));
    // Written for the record; no part of the program reads it.
    INISettings::SaveINISetting(QStringLiteral("Main"), QStringLiteral("DBModTime"),
        QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss MM-dd-yyyy")));
}

void frmEditData::done(int result)
{
    saveSettings();
    model->unload();
    QDialog::done(result);
}
