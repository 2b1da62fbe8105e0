// frmTablePrint: the "Print Review" dialog of the result-table window.
#include "frmTablePrint.h"

#include "FormManipulation.h"
#include "HelpService.h"
#include "MousePointer.h"
#include "Prompt.h"
#include "ResultTableDatabase.h"
#include "TablePageView.h"
#include "TablePreview.h"
#include "Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

const QStringList PagePositions {QStringLiteral("bottom left"), QStringLiteral("bottom right"),
    QStringLiteral("bottom center"), QStringLiteral("top left"), QStringLiteral("top right"),
    QStringLiteral("top center")};

template <typename Widget>
Widget* Place(
    Widget* widget, const char* name, double left, double top, double width, double height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(Twips::toPixels(left, top, width, height));
    return widget;
}

// A label that sizes to its text, keeping its left edge, right edge or centre.
void FitLabel(QLabel* label, double anchor, Qt::Alignment keep)
{
    label->adjustSize();
    const int width = label->width();
    const int x = Twips::toPixelsX(anchor);
    const int left = keep == Qt::AlignRight ? x - width
        : keep == Qt::AlignHCenter          ? x - width / 2
                                            : x;
    label->move(left, label->y());
}

} // namespace

frmTablePrint::frmTablePrint(const QString& path, TablePrintServices services, QWidget* parent)
    : QDialog(parent), services(std::move(services)), databasePath(path)
{
    MousePointer::HourglassScope hourglass;
    setObjectName(QStringLiteral("frmTablePrint"));
    setWindowTitle(QStringLiteral("Print Review"));
    setProperty(HelpService::ContextProperty, HelpContextID);
    buildControls();

    // Form_Load: the tables, the saved selection and settings, the count.
    IsUpdating = true;
    state.Load(databasePath);
    RefreshTableLists();
    for (int i = 0; i < lstVisibleCon->count(); ++i)
        lstVisibleCon->item(i)->setSelected(state.selected.value(i));
    if (state.current >= 0)
        lstVisibleCon->setCurrentRow(state.current, QItemSelectionModel::NoUpdate);
    RestoreSettings();
    IsUpdating = false;
    Recount();
    chkPageNumbers_Click();
    if (QWidget* main = FormManipulation::MainWindow())
        FormManipulation::CenterFormOver(this, main);
    DrawLayoutPages();
}

frmTablePrint::~frmTablePrint() = default;

void frmTablePrint::buildControls()
{
    setFixedSize(Twips::toPixels(6135, 5235));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);

    for (int i = 0; i < 3; ++i) {
        imgLayout[i] = new TablePageView(true, this);
        imgLayout[i]->setObjectName(QStringLiteral("imgLayout%1").arg(i));
        picLayout[i] = new TablePageView(false, this);
        picLayout[i]->setObjectName(QStringLiteral("picLayout%1").arg(i));
        connect(imgLayout[i], &TablePageView::clicked, this, &frmTablePrint::picLayout_Click);
        connect(picLayout[i], &TablePageView::clicked, this, &frmTablePrint::picLayout_Click);
    }
    lblPreviewTitle
        = Place(new QLabel(QStringLiteral(" Preview "), this), "lblPreviewTitle", 225, 75, 0, 195);
    lblNoPrintWarning = Place(new QLabel(this), "lblNoPrintWarning", 5685, 75, 0, 195);
    lblNoPrintWarning->setAlignment(Qt::AlignRight);
    lblHowWide = Place(new QLabel(this), "lblHowWide", 3000, 1140, 0, 195);
    lblHowWide->setAlignment(Qt::AlignHCenter);
    for (QLabel* label : {lblPreviewTitle, lblNoPrintWarning, lblHowWide})
        label->setAutoFillBackground(true);
    lblPages = Place(
        new QLabel(QStringLiteral("Pages to Print:"), this), "lblPages", 240, 2280, 1155, 195);
    lblNotedOnly
        = Place(new QLabel(QStringLiteral("<"), this), "lblNotedOnly", 1380, 2280, 135, 195);
    lblNotedOnly->setAlignment(Qt::AlignRight);
    lblNumPages = Place(new QLabel(QStringLiteral("1"), this), "lblNumPages", 1560, 2280, 615, 195);

    fraOptions = Place(
        new QGroupBox(QStringLiteral("Print Options"), this), "fraOptions", 120, 2580, 3495, 2055);
    lblNumCopies = Place(new QLabel(QStringLiteral("Number of Copies:"), fraOptions),
        "lblNumCopies", 1200, 180, 1515, 195);
    txtNumCopies = Place(
        new QLineEdit(QStringLiteral("1"), fraOptions), "txtNumCopies", 2760, 120, 675, 285);
    chkPageNumbers = Place(new QCheckBox(QStringLiteral(" Include Page Numbers"), fraOptions),
        "chkPageNumbers", 180, 360, 2532, 252);
    lblPageStart = Place(new QLabel(QStringLiteral(" First Page Number:"), fraOptions),
        "lblPageStart", 180, 780, 1575, 195);
    txtPageStart = Place(new QLineEdit(fraOptions), "txtPageStart", 1800, 720, 675, 285);
    lblPagePos = Place(new QLabel(QStringLiteral(" Position on Page:"), fraOptions), "lblPagePos",
        180, 1200, 1575, 195);
    cboPagePos = Place(new QComboBox(fraOptions), "cboPagePos", 1800, 1140, 1575, 315);
    cboPagePos->addItems(PagePositions);
    chkNotedOnly = Place(new QCheckBox(QStringLiteral(" Print Noted Rows Only"), fraOptions),
        "chkNotedOnly", 180, 1620, 2475, 255);

    fraPrintRange = Place(
        new QGroupBox(QStringLiteral("Tables"), this), "fraPrintRange", 3720, 2580, 2295, 2055);
    optSelect[0] = Place(new QRadioButton(QStringLiteral("Print All"), fraPrintRange), "optSelect0",
        180, 300, 1035, 255);
    optSelect[1] = Place(new QRadioButton(QStringLiteral("Print Selected"), fraPrintRange),
        "optSelect1", 180, 600, 1395, 255);
    lstVisibleCon = Place(new QListWidget(fraPrintRange), "lstVisibleCon", 120, 1020, 1215, 840);
    lstVisibleCon->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstVisibleCon->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cmdAll = Place(
        new QPushButton(QStringLiteral("&All"), fraPrintRange), "cmdAll", 1440, 1020, 735, 345);
    cmdNone = Place(
        new QPushButton(QStringLiteral("&None"), fraPrintRange), "cmdNone", 1440, 1500, 735, 345);

    cmdClose
        = Place(new QPushButton(QStringLiteral("&Close"), this), "cmdClose", 120, 4740, 972, 345);
    cmdOrientation = Place(new QPushButton(QStringLiteral("&Layout..."), this), "cmdOrientation",
        1320, 4740, 975, 345);
    cmdPrintSetup = Place(new QPushButton(QStringLiteral("Print &Setup..."), this), "cmdPrintSetup",
        2400, 4740, 1455, 345);
    cmdPrint
        = Place(new QPushButton(QStringLiteral("&Print"), this), "cmdPrint", 3960, 4740, 975, 345);
    cmdHelp
        = Place(new QPushButton(QStringLiteral("&Help"), this), "cmdHelp", 5040, 4740, 972, 345);
    cmdPrint->setDefault(true);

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
    connect(lstVisibleCon, &QListWidget::itemSelectionChanged, this,
        &frmTablePrint::lstVisibleCon_Click);
    connect(
        lstVisibleCon, &QListWidget::currentRowChanged, this, &frmTablePrint::lstVisibleCon_Click);
    connect(
        txtNumCopies, &QLineEdit::editingFinished, this, &frmTablePrint::txtNumCopies_LostFocus);
    txtNumCopies->installEventFilter(this);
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
    return QDialog::eventFilter(watched, event);
}

void frmTablePrint::RefreshTableLists()
{
    lstVisibleCon->clear();
    int widest = 0;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const QString& name : state.tables) {
        const QString shown = ResultTableDatabase::DisplayName(name);
        lstVisibleCon->addItem(shown);
        widest = std::max(widest, metrics.horizontalAdvance(shown));
    }
    lstVisibleCon->horizontalScrollBar()->setRange(
        0, std::max(0, widest + 2 - lstVisibleCon->viewport()->width()));
}

void frmTablePrint::RestoreSettings()
{
    const bool updating = IsUpdating;
    IsUpdating = true;
    state.RestoreSettings();
    chkPageNumbers->setChecked(state.PageNumbers);
    txtPageStart->setText(state.StartNumber);
    cboPagePos->setCurrentIndex(state.PagePosition);
    optSelect[state.PrintSelected ? 1 : 0]->setChecked(true);
    chkNotedOnly->setChecked(state.NotedOnly);
    IsUpdating = updating;
    optSelect_Click(state.PrintSelected ? 1 : 0);
    chkNotedOnly_Click();
}

void frmTablePrint::Recount()
{
    if (IsUpdating)
        return;
    state.Copies = txtNumCopies->text();
    if (services.measuring && services.layout) {
        std::unique_ptr<TablePrintDevice> device = services.measuring();
        if (device)
            state.CountPagesToPrint(databasePath, *device, services.layout());
    }
    ShowTotal();
}

void frmTablePrint::ShowTotal()
{
    state.Copies = txtNumCopies->text();
    state.current = lstVisibleCon->currentRow();
    numPages = state.TotalPagesToPrint();
    lblNumPages->setText(QString::number(numPages));
    lblPreviewTitle->setText(state.PreviewTitle());
    lblPreviewTitle->adjustSize();
    const QString warning = state.NoPrintWarning();
    lblNoPrintWarning->setText(warning);
    lblNoPrintWarning->setVisible(!warning.isEmpty());
    FitLabel(lblNoPrintWarning, 5730, Qt::AlignRight);
    lblHowWide->setText(state.HowWide());
    FitLabel(lblHowWide, 3037, Qt::AlignHCenter);
}

void frmTablePrint::Repaint()
{
    if (IsUpdating)
        return;
    DrawLayoutPages();
    update();
}

void frmTablePrint::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QRect panel = Twips::toPixels(120, 115, 6000 - 120, 2100 - 115);
    painter.fillRect(panel, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawRect(panel.adjusted(0, 0, -1, -1));
}

void frmTablePrint::DrawLayoutPages()
{
    const auto sheets = TablePreview::LayoutPages(state.PageOrientation, state.PagesAcross);
    const int position = chkPageNumbers->isChecked() ? cboPagePos->currentIndex() : -1;
    const TableLayoutValues layout = services.layout ? services.layout() : TableLayoutValues();
    const bool willPrint = lblNoPrintWarning->text().isEmpty();
    for (int i = 0; i < 3; ++i) {
        const QRect image = sheets[i].image;
        const QRect page = sheets[i].page;
        imgLayout[i]->setGeometry(
            Twips::toPixels(image.x(), image.y(), image.width(), image.height()));
        picLayout[i]->setGeometry(Twips::toPixels(page.x(), page.y(), page.width(), page.height()));
        imgLayout[i]->setVisible(sheets[i].visible);
        picLayout[i]->setVisible(sheets[i].visible);
        if (!sheets[i].visible)
            continue;
        TablePreview::DrawTablePage(picLayout[i]->surface(), i, state.PagesAcross,
            layout.repeatFirstColumn, position, state.FirstColumnShare, willPrint,
            state.PageOrientation);
        picLayout[i]->raise();
        picLayout[i]->update();
    }
    lblPreviewTitle->raise();
    if (!lblNoPrintWarning->text().isEmpty())
        lblNoPrintWarning->raise();
    lblHowWide->setVisible(!lblHowWide->text().isEmpty());
    if (!lblHowWide->text().isEmpty())
        lblHowWide->raise();
}

void frmTablePrint::cboPagePos_Click()
{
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
    lblNotedOnly->setVisible(on);
    lblNumPages->move(Twips::toPixelsX(on ? 1560 : 1380), lblNumPages->y());
}

void frmTablePrint::optSelect_Click(int index)
{
    const bool selected = index == 1;
    state.PrintSelected = selected;
    for (QWidget* widget : {static_cast<QWidget*>(lstVisibleCon), static_cast<QWidget*>(cmdAll),
             static_cast<QWidget*>(cmdNone)}) {
        widget->setVisible(selected);
        widget->setEnabled(selected);
    }
    fraPrintRange->resize(fraPrintRange->width(), Twips::toPixelsY(selected ? 2055 : 975));
    ShowTotal();
    Repaint();
}

void frmTablePrint::cmdAll_Click()
{
    IsUpdating = true;
    const int current = lstVisibleCon->currentRow();
    for (int i = 0; i < lstVisibleCon->count(); ++i) {
        lstVisibleCon->item(i)->setSelected(true);
        state.selected[i] = true;
    }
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
    for (int i = 0; i < lstVisibleCon->count(); ++i)
        state.selected[i] = lstVisibleCon->item(i)->isSelected();
    ShowTotal();
    Repaint();
}

void frmTablePrint::txtNumCopies_LostFocus()
{
    const QString checked = TablePrintSetup::CheckedCopies(txtNumCopies->text());
    if (checked != txtNumCopies->text())
        txtNumCopies->setText(checked);
    Recount();
}

void frmTablePrint::picLayout_Click()
{
    state.PageOrientation = state.PageOrientation == 0 ? 1 : 0;
    MousePointer::HourglassScope hourglass;
    setEnabled(false);
    Recount();
    Repaint();
    setEnabled(true);
}

void frmTablePrint::cmdOrientation_Click()
{
    MousePointer::HourglassScope hourglass;
    state.SaveSettings();
    if (services.showLayout) {
        const int orientation = services.showLayout(state.PageOrientation);
        IsUpdating = true;
        RestoreSettings();
        if (orientation == 0 || orientation == 1)
            state.PageOrientation = orientation;
        IsUpdating = false;
    }
    Recount();
    Repaint();
}

void frmTablePrint::cmdPrintSetup_Click()
{
    if (services.printSetup)
        services.printSetup();
}

void frmTablePrint::cmdHelp_Click()
{
    HelpService::showTopic(HelpContextID);
}

void frmTablePrint::cmdPrint_Click()
{
    txtNumCopies_LostFocus();
    if (numPages <= 0) {
        Prompt::information(QStringLiteral("Table Printing"),
            QStringLiteral("There is nothing selected to print."));
        return;
    }
    state.StartNumber = txtPageStart->text();
    setEnabled(false);
    const bool printed = services.print && services.print(state);
    setEnabled(true);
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
    unloaded = true;
    state.StartNumber = txtPageStart->text();
    state.SaveSettings();
    state.SaveSelection();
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
