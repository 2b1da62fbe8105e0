// frmTablePrint: the "Print Review" dialog of the result-table window.
#include "printing/forms/frmTablePrint.h"

#include "app/forms/ControlManipulation.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/MousePointer.h"
#include "app/forms/Twips.h"
#include "platform/Prompt.h"
#include "printing/Print.h"
#include "printing/TablePreview.h"
#include "printing/forms/CopiesBox.h"
#include "printing/forms/TablePageView.h"
#include "results/tables/ResultTableDatabase.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The combo's index is what is stored as PagePosition and passed to the preview as the page-number
// position, so the order of this list fixes what each saved number means.
const QStringList PagePositions {QStringLiteral("bottom left"), QStringLiteral("bottom right"),
    QStringLiteral("bottom center"), QStringLiteral("top left"), QStringLiteral("top right"),
    QStringLiteral("top center")};

// The preview panel's drawing is placed in the dialog's twips; the widget that
// holds it starts at this point of the dialog, above the panel's outline so the
// title label can sit on the outline like a frame caption.
constexpr double PanelLeft = 120;
constexpr double PanelTop = 75;
// The drawn panel's right and bottom edges in dialog twips; the panel widget is at least
// PanelRight - PanelLeft + 15 = 5895 twips wide and exactly PanelBottom - PanelTop + 15 = 2040
// twips high.
constexpr double PanelRight = 6000;
constexpr double PanelBottom = 2100;
// The outline is painted from here, 40 twips below the widget's top, so a label placed at the
// widget's top straddles the line.
constexpr double OutlineTop = 115;

// Converts dialog twips into the panel widget's pixels by taking away the panel's origin:
// InPanel(225, 75, 0, 0) becomes Twips::toPixels(105, 0, 0, 0), the widget's top edge.
[[nodiscard]] QRect InPanel(double left, double top, double width, double height)
{
    return Twips::toPixels(left - PanelLeft, top - PanelTop, width, height);
}

// Sets the object name and hands back the same pointer, so a widget can be created and named in
// one expression.
template <typename Widget> [[nodiscard]] Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A panel label that sizes to its text, keeping its left edge, right edge or
// centre at anchor (dialog twips).
void FitLabel(QLabel* label, double anchor, Qt::Alignment keep)
{
    // Sizes to the current text first, so the width used below is that of the new text.
    label->adjustSize();
    const int width = label->width();
    const int x = Twips::toPixelsX(anchor - PanelLeft);
    // Example: with anchor 3037 and AlignHCenter, x is the pixel value of 2917 twips and a label
    // 80 pixels wide moves to x - 40; AlignRight would give x - 80, any other alignment x. The
    // vertical position is left as it is.
    const int left = keep == Qt::AlignRight ? x - width
        : keep == Qt::AlignHCenter          ? x - width / 2
                                            : x;
    label->move(left, label->y());
}

} // namespace

frmTablePrint::frmTablePrint(const QString& path, TablePrintServices services, QWidget* parent)
    : QDialog(parent), services(std::move(services)), databasePath(path)
{
    // The hourglass lasts until the constructor returns, covering the load, the first page count
    // and the first drawing.
    MousePointer::HourglassScope hourglass;
    setObjectName(QStringLiteral("frmTablePrint"));
    setWindowTitle(QStringLiteral("Print Review"));
    HelpService::setContext(this, HelpContextID);
    buildControls();
    layout()->activate(); // the panel's width places the warning

    // Form_Load: the tables, the saved selection and settings, the count.
    IsUpdating = true;
    // The parameter was moved into the member, so the chosen table is read through this->services.
    state.Load(databasePath, this->services.chosenTable);
    txtNumCopies->setText(state.Copies);
    RefreshTableLists();
    for (int i = 0; i < lstVisibleCon->count(); ++i)
        lstVisibleCon->item(i)->setSelected(state.selected.value(i));
    if (state.current >= 0)
        lstVisibleCon->setCurrentRow(state.current, QItemSelectionModel::NoUpdate);
    RestoreSettings();
    IsUpdating = false;
    // Counts only now that IsUpdating is false; Recount does nothing while it is set.
    Recount();
    // Called directly because toggled fires only on a change: an unchanged stored value would
    // otherwise leave the page-number controls' enabled state and the preview unset.
    chkPageNumbers_Click();
    if (QWidget* main = FormManipulation::MainWindow())
        FormManipulation::CenterFormOver(this, main);
    DrawLayoutPages();
}

frmTablePrint::~frmTablePrint() = default;

// The preview keeps its drawn geometry (the sheets are a picture of the page);
// everything below it is laid out, so the texts fit whatever font the system
// substitutes for "MS Sans Serif".
void frmTablePrint::buildControls()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);

    // The preview keeps fixed twips geometry; everything else below it is placed by layouts.
    previewPanel = Named(new QWidget(this), "picPreview");
    // As wide as the dialog, at least as wide as the drawn panel.
    previewPanel->setMinimumWidth(Twips::toPixelsX(PanelRight - PanelLeft + 15));
    previewPanel->setFixedHeight(Twips::toPixelsY(PanelBottom - PanelTop + 15));
    // Three sheets, each an image view and a page view; a click on either toggles the orientation
    // through picLayout_Click.
    for (int i = 0; i < 3; ++i) {
        imgLayout[i] = new TablePageView(true, previewPanel);
        imgLayout[i]->setObjectName(QStringLiteral("imgLayout%1").arg(i));
        picLayout[i] = new TablePageView(false, previewPanel);
        picLayout[i]->setObjectName(QStringLiteral("picLayout%1").arg(i));
        connect(imgLayout[i], &TablePageView::clicked, this, &frmTablePrint::picLayout_Click);
        connect(picLayout[i], &TablePageView::clicked, this, &frmTablePrint::picLayout_Click);
    }
    lblPreviewTitle
        = Named(new QLabel(QStringLiteral(" Preview "), previewPanel), "lblPreviewTitle");
    lblPreviewTitle->move(InPanel(225, 75, 0, 0).topLeft());
    lblNoPrintWarning = Named(new QLabel(previewPanel), "lblNoPrintWarning");
    lblNoPrintWarning->move(InPanel(5685, 75, 0, 0).topLeft());
    lblNoPrintWarning->setAlignment(Qt::AlignRight);
    lblHowWide = Named(new QLabel(previewPanel), "lblHowWide");
    lblHowWide->move(InPanel(3000, 1140, 0, 0).topLeft());
    lblHowWide->setAlignment(Qt::AlignHCenter);
    // Filled backgrounds let the labels hide the outline and sheets drawn beneath them.
    for (QLabel* label : {lblPreviewTitle, lblNoPrintWarning, lblHowWide})
        label->setAutoFillBackground(true);

    lblPages = Named(new QLabel(QStringLiteral("Pages to Print:")), "lblPages");
    // A "<" shown before the page count only while noted rows only is checked.
    lblNotedOnly = Named(new QLabel(QStringLiteral("<")), "lblNotedOnly");
    lblNumPages = Named(new QLabel(QStringLiteral("1")), "lblNumPages");
    auto* pagesRow = new QHBoxLayout;
    pagesRow->setContentsMargins(Twips::toPixelsX(120), 0, 0, 0);
    pagesRow->addWidget(lblPages);
    pagesRow->addSpacing(Twips::toPixelsX(60));
    pagesRow->addWidget(lblNotedOnly);
    pagesRow->addWidget(lblNumPages);
    pagesRow->addStretch();

    fraOptions = Named(new QGroupBox(QStringLiteral("Print Options")), "fraOptions");
    lblNumCopies = Named(new QLabel(QStringLiteral("Number of Copies:")), "lblNumCopies");
    txtNumCopies = Named(new QLineEdit(QStringLiteral("1")), "txtNumCopies");
    // Restricts typing in the copies box to digits; CheckedCopies still checks the value when
    // focus leaves.
    CopiesBox::DigitsOnly(txtNumCopies);
    chkPageNumbers
        = Named(new QCheckBox(QStringLiteral(" Include Page Numbers")), "chkPageNumbers");
    lblPageStart = Named(new QLabel(QStringLiteral(" First Page Number:")), "lblPageStart");
    txtPageStart = Named(new QLineEdit, "txtPageStart");
    lblPagePos = Named(new QLabel(QStringLiteral(" Position on Page:")), "lblPagePos");
    cboPagePos = Named(new QComboBox, "cboPagePos");
    cboPagePos->addItems(PagePositions);
    chkNotedOnly = Named(new QCheckBox(QStringLiteral(" Print Noted Rows Only")), "chkNotedOnly");
    // Both boxes get the same fixed width of 675 twips.
    for (QLineEdit* box : {txtNumCopies, txtPageStart})
        box->setFixedWidth(Twips::toPixelsX(675));
    auto* options = new QGridLayout(fraOptions);
    options->addWidget(lblNumCopies, 0, 0);
    options->addWidget(txtNumCopies, 0, 1, Qt::AlignLeft);
    options->addWidget(chkPageNumbers, 1, 0, 1, 2);
    options->addWidget(lblPageStart, 2, 0);
    options->addWidget(txtPageStart, 2, 1, Qt::AlignLeft);
    options->addWidget(lblPagePos, 3, 0);
    options->addWidget(cboPagePos, 3, 1);
    options->addWidget(chkNotedOnly, 4, 0, 1, 2);
    options->setColumnStretch(1, 1);
    // An empty stretching row keeps the option rows at the top of the frame.
    options->setRowStretch(5, 1);

    fraPrintRange = Named(new QGroupBox(QStringLiteral("Tables")), "fraPrintRange");
    optSelect[0] = Named(new QRadioButton(QStringLiteral("Print All")), "optSelect0");
    optSelect[1] = Named(new QRadioButton(QStringLiteral("Print Selected")), "optSelect1");
    lstVisibleCon = Named(new QListWidget, "lstVisibleCon");
    // Lets several tables be chosen with Shift and Ctrl.
    lstVisibleCon->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view's own scroll extent follows its widest entry.
    lstVisibleCon->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Sized as designed rather than by its entries, so that showing it only
    // lengthens the frame and the dialog keeps its width.
    lstVisibleCon->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The designed minimum; RefreshTableLists widens it to the longest table name.
    lstVisibleCon->setMinimumWidth(Twips::toPixelsX(1215));
    lstVisibleCon->setFixedHeight(Twips::toPixelsY(1095));
    cmdAll = Named(new QPushButton(QStringLiteral("&All")), "cmdAll");
    cmdNone = Named(new QPushButton(QStringLiteral("&None")), "cmdNone");
    auto* range = new QGridLayout(fraPrintRange);
    range->addWidget(optSelect[0], 0, 0, 1, 2);
    range->addWidget(optSelect[1], 1, 0, 1, 2);
    range->addWidget(lstVisibleCon, 2, 0, 3, 1);
    range->addWidget(cmdAll, 2, 1);
    range->addWidget(cmdNone, 3, 1);
    range->setRowStretch(4, 1);
    // As wide with Print All, which hides the list and its buttons.
    range->setColumnMinimumWidth(0, lstVisibleCon->minimumWidth());
    range->setColumnMinimumWidth(
        1, std::max(cmdAll->sizeHint().width(), cmdNone->sizeHint().width()));
    range->setColumnStretch(0, 1);

    auto* frames = new QHBoxLayout;
    // The options frame takes three parts of spare width to the table frame's two.
    frames->addWidget(fraOptions, 3);
    frames->addWidget(fraPrintRange, 2, Qt::AlignTop);

    cmdClose = Named(new QPushButton(QStringLiteral("&Close")), "cmdClose");
    cmdOrientation = Named(new QPushButton(QStringLiteral("&Layout...")), "cmdOrientation");
    cmdPrintSetup = Named(new QPushButton(QStringLiteral("Print &Setup...")), "cmdPrintSetup");
    cmdPrint = Named(new QPushButton(QStringLiteral("&Print")), "cmdPrint");
    cmdHelp = Named(new QPushButton(QStringLiteral("&Help")), "cmdHelp");
    // Enter presses Print.
    cmdPrint->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmdClose, cmdOrientation, cmdPrintSetup, cmdPrint, cmdHelp})
        buttons->addWidget(button);

    auto* form = new QVBoxLayout(this);
    // The dialog takes the layout's size and cannot be resized by the user; a wider list widens
    // the whole dialog.
    form->setSizeConstraint(QLayout::SetFixedSize);
    form->setContentsMargins(Twips::toPixelsX(PanelLeft), Twips::toPixelsY(PanelTop),
        Twips::toPixelsX(PanelLeft), Twips::toPixelsY(PanelLeft));
    form->addWidget(previewPanel);
    form->addLayout(pagesRow);
    form->addLayout(frames);
    form->addLayout(buttons);

    connect(cboPagePos, &QComboBox::currentIndexChanged, this, &frmTablePrint::cboPagePos_Click);
    connect(chkPageNumbers, &QCheckBox::toggled, this, &frmTablePrint::chkPageNumbers_Click);
    connect(chkNotedOnly, &QCheckBox::toggled, this, &frmTablePrint::chkNotedOnly_Click);
    for (int i = 0; i < 2; ++i)
        connect(optSelect[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optSelect_Click(i);
        });
    connect(cmdAll, &QPushButton::clicked, this, &frmTablePrint::cmdAll_Click);
    connect(cmdNone, &QPushButton::clicked, this, &frmTablePrint::cmdNone_Click);
    // Both selection and current-row changes copy the list into the state and recount the total.
    connect(lstVisibleCon, &QListWidget::itemSelectionChanged, this,
        &frmTablePrint::lstVisibleCon_Click);
    connect(
        lstVisibleCon, &QListWidget::currentRowChanged, this, &frmTablePrint::lstVisibleCon_Click);
    connect(
        txtNumCopies, &QLineEdit::editingFinished, this, &frmTablePrint::txtNumCopies_LostFocus);
    // Focus leaving the box also checks the copies, besides editingFinished.
    txtNumCopies->installEventFilter(this);
    previewPanel->installEventFilter(this);
    // textEdited fires only on the user's typing, not on setText, so the start number is read
    // again from the box before printing and on unload.
    connect(txtPageStart, &QLineEdit::textEdited, this,
        [this](const QString& text) { state.StartNumber = text; });
    connect(cmdClose, &QPushButton::clicked, this, &frmTablePrint::cmdClose_Click);
    connect(cmdOrientation, &QPushButton::clicked, this, &frmTablePrint::cmdOrientation_Click);
    connect(cmdPrintSetup, &QPushButton::clicked, this, &frmTablePrint::cmdPrintSetup_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmTablePrint::cmdPrint_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmTablePrint::cmdHelp_Click);
}

bool frmTablePrint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtNumCopies && event->type() == QEvent::FocusOut)
        txtNumCopies_LostFocus();
    // The panel is as wide as the window, which the window manager and the
    // layout size only as it shows: the warning follows its right edge.
    if (watched == previewPanel && event->type() == QEvent::Resize)
        PlaceNoPrintWarning();
    // The events are handed on to the base filter, so the watched widgets still receive them.
    return QDialog::eventFilter(watched, event);
}

void frmTablePrint::RefreshTableLists()
{
    // Row i shows state.tables[i], so list rows and state.selected share their indices.
    lstVisibleCon->clear();
    for (const QString& name : state.tables)
        lstVisibleCon->addItem(ResultTableDatabase::DisplayName(name));
    // As wide as its widest name, so that every table's name shows whole; the
    // frame keeps that width with Print All too.
    lstVisibleCon->setMinimumWidth(
        std::max(Twips::toPixelsX(1215), ControlManipulation::WholeItemsWidth(lstVisibleCon)));
    // The range frame's first column follows the list's new minimum, keeping the frame's width the
    // same when Print All hides the list.
    if (auto* range = qobject_cast<QGridLayout*>(fraPrintRange->layout()))
        range->setColumnMinimumWidth(0, lstVisibleCon->minimumWidth());
}

void frmTablePrint::RestoreSettings()
{
    // The caller's flag is put back afterwards, so a call made while updating (as from
    // cmdOrientation_Click) leaves the updates suppressed.
    const bool updating = IsUpdating;
    IsUpdating = true;
    state.RestoreSettings();
    chkPageNumbers->setChecked(state.PageNumbers);
    txtPageStart->setText(state.StartNumber);
    cboPagePos->setCurrentIndex(state.PagePosition);
    optSelect[state.PrintSelected ? 1 : 0]->setChecked(true);
    chkNotedOnly->setChecked(state.NotedOnly);
    IsUpdating = updating;
    // Run directly, since setChecked emits no toggled when that button is already on; ShowTotal
    // inside it still runs, while its Repaint waits for IsUpdating to be false.
    optSelect_Click(state.PrintSelected ? 1 : 0);
    chkNotedOnly_Click();
}

void frmTablePrint::Recount()
{
    if (IsUpdating)
        return;
    // The count uses the copies as typed, even before they are checked.
    state.Copies = txtNumCopies->text();
    // Pages are counted only when both a measuring device and the layout values are supplied and a
    // device is actually returned; otherwise the previous counts stay.
    if (services.measuring && services.layout) {
        std::unique_ptr<TablePrintDevice> device = services.measuring();
        if (device)
            // A database that cannot be read shows no total; printing it then tells why.
            (void)state.CountPagesToPrint(databasePath, *device, services.layout());
    }
    // Tables without their Sizes row are told once, at the first count, before
    // any file is asked for: every count after it, the one as the dialog goes
    // too, finds them again and says nothing.
    (void)state.TellLackingSizesOnce();
    ShowTotal();
}

void frmTablePrint::ShowTotal()
{
    // The typed copies and current row go into the state first, so the total covers the copies.
    state.Copies = txtNumCopies->text();
    state.current = lstVisibleCon->currentRow();
    // Kept in numPages, which cmdPrint_Click checks before printing.
    numPages = state.TotalPagesToPrint();
    lblNumPages->setText(QString::number(numPages));
    lblPreviewTitle->setText(state.PreviewTitle());
    lblPreviewTitle->adjustSize();
    const QString warning = state.NoPrintWarning();
    lblNoPrintWarning->setText(warning);
    lblNoPrintWarning->setVisible(!warning.isEmpty());
    // Placed after the text is set, because FitLabel sizes the label to its text.
    PlaceNoPrintWarning();
    lblHowWide->setText(state.HowWide());
    // Centred on 3037 twips whatever the text's length.
    FitLabel(lblHowWide, 3037, Qt::AlignHCenter);
}

void frmTablePrint::PlaceNoPrintWarning()
{
    // The warning keeps its right edge as far inside the panel's as designed.
    FitLabel(lblNoPrintWarning,
        5730 + Twips::fromPixelsX(previewPanel->width()) - (PanelRight - PanelLeft),
        Qt::AlignRight);
}

void frmTablePrint::Repaint()
{
    // Nothing is redrawn while controls are being set in a batch.
    if (IsUpdating)
        return;
    DrawLayoutPages();
    update();
}

void frmTablePrint::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QRect panel
        = previewPanel->geometry().adjusted(0, Twips::toPixelsY(OutlineTop - PanelTop), -1, -1);
    painter.fillRect(panel, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawRect(panel.adjusted(0, 0, -1, -1));
}

void frmTablePrint::DrawLayoutPages()
{
    const auto sheets = TablePreview::LayoutPages(state.PageOrientation, state.PagesAcross);
    // -1 when page numbers are off, otherwise the combo's index into PagePositions.
    const int position = chkPageNumbers->isChecked() ? cboPagePos->currentIndex() : -1;
    const TableLayoutValues layout = services.layout ? services.layout() : TableLayoutValues();
    // The sheets are drawn as printable only while no warning is shown; ShowTotal must run first
    // to set that text.
    const bool willPrint = lblNoPrintWarning->text().isEmpty();
    for (int i = 0; i < 3; ++i) {
        const QRect image = sheets[i].image;
        const QRect page = sheets[i].page;
        imgLayout[i]->setGeometry(InPanel(image.x(), image.y(), image.width(), image.height()));
        picLayout[i]->setGeometry(InPanel(page.x(), page.y(), page.width(), page.height()));
        imgLayout[i]->setVisible(sheets[i].visible);
        picLayout[i]->setVisible(sheets[i].visible);
        // A hidden sheet is moved and hidden but not drawn.
        if (!sheets[i].visible)
            continue;
        TablePreview::DrawTablePage(picLayout[i]->surface(), i, state.PagesAcross,
            layout.repeatFirstColumn, position, state.FirstColumnShare, willPrint,
            state.PageOrientation);
        // Stacking among this window's own controls (the pages under the
        // labels): no window comes forward, no keys move.
        picLayout[i]->raise();
        picLayout[i]->update();
    }
    // Raised after the sheets, which each loop pass raises, so the labels stay on top.
    lblPreviewTitle->raise();
    if (!lblNoPrintWarning->text().isEmpty())
        lblNoPrintWarning->raise();
    lblHowWide->setVisible(!lblHowWide->text().isEmpty());
    if (!lblHowWide->text().isEmpty())
        lblHowWide->raise();
}

void frmTablePrint::cboPagePos_Click()
{
    // currentIndex is -1 when the combo has no current item; the stored position then becomes 0.
    state.PagePosition = std::max(0, cboPagePos->currentIndex());
    Repaint();
}

void frmTablePrint::chkPageNumbers_Click()
{
    const bool on = chkPageNumbers->isChecked();
    state.PageNumbers = on;
    for (QWidget* widget :
        {static_cast<QWidget*>(lblPageStart), static_cast<QWidget*>(txtPageStart),
            static_cast<QWidget*>(lblPagePos), static_cast<QWidget*>(cboPagePos)})
        widget->setEnabled(on);
    Repaint();
}

void frmTablePrint::chkNotedOnly_Click()
{
    // The count covers every row, so with noted rows only it is an upper bound.
    const bool on = chkNotedOnly->isChecked();
    state.NotedOnly = on;
    // The "<" before the total marks the bound.
    lblNotedOnly->setVisible(on);
}

void frmTablePrint::optSelect_Click(int index)
{
    const bool selected = index == 1;
    state.PrintSelected = selected;
    for (QWidget* widget : {static_cast<QWidget*>(lstVisibleCon), static_cast<QWidget*>(cmdAll),
             static_cast<QWidget*>(cmdNone)}) {
        // The list and its buttons are hidden and disabled together for Print All.
        widget->setVisible(selected);
        widget->setEnabled(selected);
    }
    // ShowTotal runs before Repaint, since the drawing reads the warning text that ShowTotal sets.
    ShowTotal();
    Repaint();
}

void frmTablePrint::cmdAll_Click()
{
    // Suppresses lstVisibleCon_Click for each item; the state is set directly and the total
    // recomputed once after the loop.
    IsUpdating = true;
    const int current = lstVisibleCon->currentRow();
    for (int i = 0; i < lstVisibleCon->count(); ++i) {
        lstVisibleCon->item(i)->setSelected(true);
        state.selected[i] = true;
    }
    // The current row is put back without touching the selection just made.
    lstVisibleCon->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    IsUpdating = false;
    ShowTotal();
    Repaint();
}

void frmTablePrint::cmdNone_Click()
{
    IsUpdating = true;
    const int current = lstVisibleCon->currentRow();
    for (int i = 0; i < lstVisibleCon->count(); ++i) {
        lstVisibleCon->item(i)->setSelected(false);
        state.selected[i] = false;
    }
    lstVisibleCon->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    IsUpdating = false;
    ShowTotal();
    Repaint();
}

void frmTablePrint::lstVisibleCon_Click()
{
    if (IsUpdating)
        return;
    // Copies every row's selection into the state, the whole list on each change.
    for (int i = 0; i < lstVisibleCon->count(); ++i)
        state.selected[i] = lstVisibleCon->item(i)->isSelected();
    ShowTotal();
    Repaint();
}

void frmTablePrint::txtNumCopies_LostFocus()
{
    // CheckedCopies returns the value to use; the box is rewritten only when it differs, leaving
    // an accepted entry and its cursor alone.
    const QString checked = TablePrintSetup::CheckedCopies(txtNumCopies->text());
    if (checked != txtNumCopies->text())
        txtNumCopies->setText(checked);
    Recount();
}

void frmTablePrint::picLayout_Click()
{
    // Toggles 0 and 1; any other value becomes 0.
    state.PageOrientation = state.PageOrientation == 0 ? 1 : 0;
    MousePointer::HourglassScope hourglass;
    // The dialog takes no input while the pages are recounted and redrawn.
    setEnabled(false);
    Recount();
    Repaint();
    setEnabled(true);
}

void frmTablePrint::cmdOrientation_Click()
{
    MousePointer::HourglassScope hourglass;
    // Settings are written before the layout dialog opens and read back after it, so the controls
    // show what the store holds once it closes.
    state.SaveSettings();
    if (services.showLayout) {
        const int orientation = services.showLayout(state.PageOrientation);
        IsUpdating = true;
        RestoreSettings();
        // Only 0 or 1 replaces the restored orientation; any other result keeps it.
        if (orientation == 0 || orientation == 1)
            state.PageOrientation = orientation;
        IsUpdating = false;
    }
    Recount();
    Repaint();
}

void frmTablePrint::cmdPrintSetup_Click()
{
    if (!services.printSetup)
        return;
    // Copies newly chosen there are this print's too; copies typed here stay
    // while Print Setup's are left as they were.
    const int copies = Print::Copies();
    services.printSetup();
    if (Print::Copies() != copies) {
        // The copies box takes the count newly chosen in Print Setup, and the total is shown
        // again.
        txtNumCopies->setText(QString::number(Print::Copies()));
        ShowTotal();
    }
}

void frmTablePrint::cmdHelp_Click()
{
    HelpService::showTopic(HelpContextID);
}

void frmTablePrint::cmdPrint_Click()
{
    // Checks the typed copies and recounts, so numPages is current for the test below.
    txtNumCopies_LostFocus();
    if (numPages <= 0) {
        Prompt::information(QStringLiteral("Table Printing"),
            QStringLiteral("There is nothing selected to print."));
        return;
    }
    state.StartNumber = txtPageStart->text();
    setEnabled(false);
    // With no print service nothing is printed and the dialog stays open.
    const bool printed = services.print && services.print(state);
    setEnabled(true);
    // The dialog closes only after a print that succeeded; a failed one leaves it open with its
    // choices.
    if (printed)
        accept();
}

void frmTablePrint::cmdClose_Click()
{
    reject();
}

void frmTablePrint::Unload()
{
    if (unloaded)
        return;
    // done and closeEvent can both run for one close; the flag keeps settings and selection to one
    // save.
    unloaded = true;
    state.StartNumber = txtPageStart->text();
    state.SaveSettings();
    QString file;
    QString reason;
    // A failed selection save is reported with the file's native path and the reason, and the
    // dialog still closes.
    if (!state.SaveSelection(&file, &reason))
        Prompt::exclamation(QStringLiteral("Table Printing"),
            QStringLiteral("The selection of tables could not be saved to ")
                + QDir::toNativeSeparators(file) + QStringLiteral(": ") + reason);
}

void frmTablePrint::done(int result)
{
    Unload();
    QDialog::done(result);
}

void frmTablePrint::closeEvent(QCloseEvent* event)
{
    Unload();
    QDialog::closeEvent(event);
}
