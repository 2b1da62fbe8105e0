// frmGotoGraph: the go-to dialog of the graph windows.
#include "results/graphs/forms/frmGotoGraph.h"

#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "results/graphs/GotoGraphModel.h"
#include "results/graphs/GraphCaptions.h"
#include "results/graphs/GraphSearch.h"
#include "results/graphs/forms/PlotWindows.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Characters of the user's font a search box shows at least.
constexpr int SearchBoxCharacters = 16;

// The list of entries: a table of three columns that keys through as a list
// box does, Home and End going to the first and the last entry (a table's go
// to the first and the last column).
class EntryList : public QTableView {
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == MoveHome || action == MoveEnd)
            modifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(action, modifiers);
    }
};

} // namespace

frmGotoGraph::frmGotoGraph(
    const GraphIndex& index, int sortOrder, bool failuresOnly, int currentGraph, QWidget* parent)
    : QDialog(parent), m_model(new GotoGraphModel(this))
{
    setObjectName(QStringLiteral("frmGotoGraph"));
    setWindowTitle(QStringLiteral("Go To"));
    const QString major = plotbase::MajorItemName(1, sortOrder);
    const QString minor = plotbase::MajorItemName(2, sortOrder);

    // In the designed tab order.
    lblMajorTitle = new QLabel(QStringLiteral("&") + major + QStringLiteral(":"), this);
    lblMajorTitle->setObjectName(QStringLiteral("lblMajorTitle"));
    txtMajorSearch = new QLineEdit(this);
    txtMajorSearch->setObjectName(QStringLiteral("txtMajorSearch"));
    lblMinorTitle = new QLabel(QStringLiteral("&") + minor + QStringLiteral(":"), this);
    lblMinorTitle->setObjectName(QStringLiteral("lblMinorTitle"));
    txtMinorSearch = new QLineEdit(this);
    txtMinorSearch->setObjectName(QStringLiteral("txtMinorSearch"));
    lstGotoGraph = new EntryList(this);
    lstGotoGraph->setObjectName(QStringLiteral("lstGotoGraph"));
    Label1 = new QLabel(QStringLiteral("* - significant difference"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    chkFailuresOnly = new QCheckBox(QStringLiteral("Show significant only"), this);
    chkFailuresOnly->setObjectName(QStringLiteral("chkFailuresOnly"));
    cmdPreviousMajor = new QPushButton(QStringLiteral("&Previous ") + major, this);
    cmdPreviousMajor->setObjectName(QStringLiteral("cmdPreviousMajor"));
    cmdNextMajor = new QPushButton(QStringLiteral("&Next ") + major, this);
    cmdNextMajor->setObjectName(QStringLiteral("cmdNextMajor"));
    cmdGoto = new QPushButton(QStringLiteral("&Go To"), this);
    cmdGoto->setObjectName(QStringLiteral("cmdGoto"));
    cmdGoto->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    lblMajorTitle->setBuddy(txtMajorSearch);
    lblMinorTitle->setBuddy(txtMinorSearch);
    HelpService::setContext(this, HelpContextID);
    HelpService::setContext(cmdHelp, HelpContextID);

    // Laid out in the designed order, so that the titles, boxes and buttons
    // take the room their texts need in the user's font: each search box shows
    // a good part of what is typed, and the list takes whatever the dialog
    // gains when the user makes it larger.
    const int gap = Twips::toPixelsX(60);
    for (QLineEdit* box : {txtMajorSearch, txtMinorSearch})
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * SearchBoxCharacters);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(gap);
    searchRow->addWidget(lblMajorTitle);
    searchRow->addWidget(txtMajorSearch, 1);
    searchRow->addSpacing(2 * gap);
    searchRow->addWidget(lblMinorTitle);
    searchRow->addWidget(txtMinorSearch, 1);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(Label1);
    filterRow->addStretch();
    filterRow->addWidget(chkFailuresOnly);
    auto* majorRow = new QHBoxLayout;
    majorRow->addWidget(cmdPreviousMajor, 1);
    majorRow->addWidget(cmdNextMajor, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(cmdGoto);
    buttonRow->addWidget(cmdCancel);
    buttonRow->addStretch();
    buttonRow->addWidget(cmdHelp);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(
        Twips::toPixelsX(120), Twips::toPixelsY(90), Twips::toPixelsX(120), Twips::toPixelsY(120));
    form->addLayout(searchRow);
    form->addWidget(lstGotoGraph, 1);
    form->addLayout(filterRow);
    form->addLayout(majorRow);
    form->addLayout(buttonRow);
    lstGotoGraph->setMinimumHeight(Twips::toPixelsY(1980) / 2);
    resize(sizeHint().expandedTo(Twips::toPixels(4755, 3705)));

    // One line per graph, all alike, in a table view drawn as a plain list: a tree view
    // lays every row out (some 40 bytes each) before its first paint, which at a million
    // graphs is most of the dialog's opening; a table view keeps 8 bytes a row.
    lstGotoGraph->setModel(m_model);
    lstGotoGraph->setShowGrid(false);
    lstGotoGraph->setWordWrap(false);
    lstGotoGraph->setCornerButtonEnabled(false);
    lstGotoGraph->setTabKeyNavigation(false);
    lstGotoGraph->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstGotoGraph->horizontalHeader()->hide();
    lstGotoGraph->verticalHeader()->hide();
    lstGotoGraph->setSelectionMode(QAbstractItemView::SingleSelection);
    lstGotoGraph->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstGotoGraph->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole captions: a list wider than the view scrolls sideways.
    lstGotoGraph->setTextElideMode(Qt::ElideNone);
    lstGotoGraph->horizontalHeader()->setStretchLastSection(false);
    lstGotoGraph->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lstGotoGraph->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(txtMajorSearch, &QLineEdit::textChanged, this, &frmGotoGraph::txtSearch_Change);
    connect(txtMinorSearch, &QLineEdit::textChanged, this, &frmGotoGraph::txtSearch_Change);
    connect(chkFailuresOnly, &QCheckBox::toggled, this, &frmGotoGraph::chkFailuresOnly_Click);
    connect(cmdNextMajor, &QPushButton::clicked, this, &frmGotoGraph::cmdNextMajor_Click);
    connect(cmdPreviousMajor, &QPushButton::clicked, this, &frmGotoGraph::cmdPreviousMajor_Click);
    connect(cmdGoto, &QPushButton::clicked, this, &frmGotoGraph::cmdGoto_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmGotoGraph::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmGotoGraph::cmdHelp_Click);
    connect(lstGotoGraph, &QTableView::doubleClicked, this, &frmGotoGraph::cmdGoto_Click);
    connect(lstGotoGraph->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &frmGotoGraph::UpdateMajorButtons);

    // Every graph first, the current one selected; the significant ones only
    // when the window shows only those.
    m_model->setIndex(index, false);
    sizeColumns();
    fitWidthToColumns();
    FormManipulation::PositionFormOver(this, FormManipulation::MainWindow());
    // Every row as high as the first one's text, as a list of uniform rows has it. The
    // rows are not laid out yet: their resize signals (one per row) are not needed.
    if (m_model->rowCount() > 0) {
        QHeaderView* rows = lstGotoGraph->verticalHeader();
        const int height = static_cast<QAbstractItemView*>(lstGotoGraph)->sizeHintForRow(0);
        const QSignalBlocker quiet(rows);
        rows->setMinimumSectionSize(std::min(height, rows->minimumSectionSize()));
        rows->setDefaultSectionSize(height);
        select(std::max(0, m_model->rowOfGraph(currentGraph)));
    }
    if (failuresOnly)
        chkFailuresOnly->setChecked(true);
    cmdGoto->setEnabled(selectedRow() >= 0);
    UpdateMajorButtons();
}

frmGotoGraph::~frmGotoGraph() = default;

int frmGotoGraph::ShowGotoGraph(
    const GraphIndex& index, int sortOrder, bool failuresOnly, int currentGraph, QWidget* parent)
{
    if (!MainPlot::ResourcesAvailable()) {
        MainPlot::ShowResourcesMessage();
        return 0;
    }
    frmGotoGraph dialog(index, sortOrder, failuresOnly, currentGraph, parent);
    dialog.exec();
    return dialog.chosenGraph();
}

// Column widths from the widest captions, each distinct one measured once, so
// that every entry shows its whole captions: the marker 7 dialog units wide,
// the major caption at least 93 (the minor one begins 100 units in, as
// designed) or as wide as the widest one.
void frmGotoGraph::sizeColumns()
{
    const QFontMetrics metrics(lstGotoGraph->font());
    const double unit = metrics.horizontalAdvance(
                            QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        / 52.0 / 4.0;
    // The cell's own margins either side of its text, and a blank between the columns.
    const int margins = 2
        * (lstGotoGraph->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstGotoGraph)
            + 1);
    const int pad = metrics.horizontalAdvance(QLatin1Char(' '));
    lstGotoGraph->setColumnWidth(GotoGraphModel::MarkerColumn, int(7 * unit) + pad);
    const auto measure
        = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    lstGotoGraph->setColumnWidth(GotoGraphModel::MajorColumn,
        std::max(int(93 * unit), m_model->widestMajor(measure) + margins + pad));
    lstGotoGraph->setColumnWidth(
        GotoGraphModel::MinorColumn, m_model->widestMinor(measure) + margins + pad);
}

// The dialog opens wide enough for its list to show both captions of every
// entry side by side, as far as the screen allows; where it does not, the
// major column gives up width so that the minor one still begins in view (the
// list scrolls sideways to the rest).
void frmGotoGraph::fitWidthToColumns()
{
    const QMargins margins = layout()->contentsMargins();
    const int outside = margins.left() + margins.right() + 2 * lstGotoGraph->frameWidth()
        + lstGotoGraph->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstGotoGraph);
    const int marker = lstGotoGraph->columnWidth(GotoGraphModel::MarkerColumn);
    const int major = lstGotoGraph->columnWidth(GotoGraphModel::MajorColumn);
    const int minor = lstGotoGraph->columnWidth(GotoGraphModel::MinorColumn);
    const int widest = screen()->availableGeometry().width() * 9 / 10;
    const int wanted = std::min(widest, outside + marker + major + minor);
    if (wanted > width())
        resize(wanted, height());
    const int list = width() - outside;
    if (marker + major + minor > list) {
        const int minorShown = std::min(minor, list / 2);
        lstGotoGraph->setColumnWidth(GotoGraphModel::MajorColumn,
            std::max(list - marker - minorShown, std::min(major, list / 3)));
    }
}

int frmGotoGraph::selectedRow() const
{
    const QModelIndexList rows = lstGotoGraph->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int frmGotoGraph::SelectedGraph() const
{
    return m_model->graphAt(selectedRow());
}

void frmGotoGraph::select(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex at = m_model->index(row, 0);
    lstGotoGraph->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lstGotoGraph->scrollTo(at, QAbstractItemView::PositionAtTop);
}

// The row of the graph the search finds from the selected entry: 0 when it
// finds none.
int frmGotoGraph::FindListIndex(int level, int direction) const
{
    const int found = MainPlot::FindGraph(
        direction, level, chkFailuresOnly->isChecked(), SelectedGraph(), m_model->graphIndex());
    return found == 0 ? 0 : std::max(0, m_model->rowOfGraph(found));
}

void frmGotoGraph::UpdateMajorButtons()
{
    const int nextIndex = FindListIndex(MainPlot::GroupLevel, MainPlot::NextGraph);
    const int previousIndex = FindListIndex(MainPlot::GroupLevel, MainPlot::PreviousGraph);
    const int selected = selectedRow();
    if (nextIndex <= selected || selected < 0) {
        if (cmdNextMajor->hasFocus() && cmdPreviousMajor->isEnabled()
            && cmdPreviousMajor->isVisible())
            cmdPreviousMajor->setFocus();
        cmdNextMajor->setEnabled(false);
    } else {
        cmdNextMajor->setEnabled(true);
    }
    if (previousIndex >= selected) {
        if (cmdPreviousMajor->hasFocus() && cmdNextMajor->isEnabled() && cmdNextMajor->isVisible())
            cmdNextMajor->setFocus();
        cmdPreviousMajor->setEnabled(false);
    } else {
        cmdPreviousMajor->setEnabled(true);
    }
}

void frmGotoGraph::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    cmdGoto->setEnabled(selectedRow() >= 0);
    UpdateMajorButtons();
}

void frmGotoGraph::txtSearch_Change()
{
    const int top = lstGotoGraph->indexAt(QPoint(1, 1)).row();
    const int row
        = m_model->search(txtMajorSearch->text(), txtMinorSearch->text(), std::max(0, top));
    if (m_model->rowCount() > 0)
        select(row);
    UpdateMajorButtons();
}

void frmGotoGraph::chkFailuresOnly_Click()
{
    const int remembered = selectedRow() >= 0 ? SelectedGraph() : -1;
    m_model->fill(chkFailuresOnly->isChecked());
    sizeColumns();
    int row = 0;
    if (remembered > 0) {
        const int nearest = MainPlot::FindGraph(MainPlot::NearestGraph, MainPlot::ItemLevel,
            chkFailuresOnly->isChecked(), remembered, m_model->graphIndex());
        row = std::max(0, m_model->rowOfGraph(nearest));
    } else {
        row = FindListIndex(MainPlot::GroupLevel, MainPlot::NearestGraph);
    }
    if (m_model->rowCount() > 0) {
        select(row);
        cmdGoto->setEnabled(true);
    } else {
        cmdGoto->setEnabled(false);
    }
    UpdateMajorButtons();
}

void frmGotoGraph::cmdNextMajor_Click()
{
    if (m_model->rowCount() > 0)
        select(FindListIndex(MainPlot::GroupLevel, MainPlot::NextGraph));
    UpdateMajorButtons();
}

void frmGotoGraph::cmdPreviousMajor_Click()
{
    if (m_model->rowCount() > 0)
        select(FindListIndex(MainPlot::GroupLevel, MainPlot::PreviousGraph));
    UpdateMajorButtons();
}

void frmGotoGraph::cmdGoto_Click()
{
    m_chosen = SelectedGraph();
    accept();
}

void frmGotoGraph::cmdCancel_Click()
{
    m_chosen = 0;
    reject();
}

void frmGotoGraph::cmdHelp_Click()
{
    HelpService::showTopic(HelpContextID);
}
