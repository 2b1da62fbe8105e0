// frmSamplePicker: the record picker.
#include "maintenance/forms/frmSamplePicker.h"

#include "app/INISettings.h"
#include "app/StringUtils.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "maintenance/MemoryRecordsetModel.h"
#include "maintenance/RecordPickerPrint.h"
#include "platform/ProgramPrinter.h"
#include "platform/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The settings section and key under which the window rectangle is kept, in twips, as
// "x,y,width,height".
const QString Section = QStringLiteral("Travenor");
const QString PositionKey = QStringLiteral("PickWindowPosition");
// Minimum window size, also the floor for a stored size.
constexpr double MinWidth = 5250;  // twips
constexpr double MinHeight = 2800; // twips

} // namespace

frmSamplePicker::frmSamplePicker(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSamplePicker"));
    setWindowTitle(QStringLiteral("Select Samples to Include in Analysis"));
    setMinimumSize(Twips::toPixels(MinWidth, MinHeight));

    lblInstructions = new QLabel(QStringLiteral("Use the checkbox in the leftmost column to "
                                                "indicate which samples to include in the "
                                                "analysis."),
        this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);
    tgdFlatList = new QTableView(this);
    tgdFlatList->setObjectName(QStringLiteral("tgdFlatList"));
    tgdFlatList->horizontalHeader()->setSectionsClickable(true);
    model = new MemoryRecordsetModel(this);
    tgdFlatList->setModel(model);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    lblRecordCount = new QLabel(this);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblRecordCount, 1);
    // None is default or auto-default, so Enter presses none of them.
    for (QPushButton* b : {cmdOK, cmdCancel, cmdPrint, cmdHelp}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(Twips::toPixelsX(1125));
        buttons->addWidget(b);
    }
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblInstructions);
    column->addWidget(tgdFlatList, 1);
    column->addLayout(buttons);

    QVariantList position;
    INISettings::ReadINISetting(Section, PositionKey, QStringLiteral("-9999,-9999,-9999,-9999"),
        QString(), position, 4, INISettings::TypeLong);
    // The first read, with -9999 defaults, only detects whether a position is stored; placed stays
    // false without one, and showEvent then sizes and centres the window.
    placed = position.value(0).toInt() != -9999 && position.value(1).toInt() != -9999;
    INISettings::ReadINISetting(Section, PositionKey, QStringLiteral("30,30,6285,6585"), QString(),
        position, 4, INISettings::TypeWindowRect);
    move(Twips::toPixelsX(position.value(0).toDouble()),
        Twips::toPixelsY(position.value(1).toDouble()));
    // A stored size below the minimum is raised to it: width 4000 becomes 5250.
    resize(Twips::toPixels(qMax(MinWidth, position.value(2).toDouble()),
        qMax(MinHeight, position.value(3).toDouble())));

    connect(cmdOK, &QPushButton::clicked, this, &frmSamplePicker::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSamplePicker::reject);
    connect(cmdPrint, &QPushButton::clicked, this, &frmSamplePicker::cmdPrint_Click);
    connect(cmdHelp, &QPushButton::clicked, this,
        [this] { HelpService::showTopic(HelpService::contextOf(this)); });
    connect(tgdFlatList->horizontalHeader(), &QHeaderView::sectionClicked, this,
        &frmSamplePicker::HeadClick);
    connect(model, &QAbstractItemModel::modelReset, this, &frmSamplePicker::showRecordCount);
}

frmSamplePicker::~frmSamplePicker() = default;

void frmSamplePicker::setRecordset(MemoryRecordset* handed)
{
    rows = handed;
    // A copy of the rows as handed over, which reject puts back.
    backup = rows ? rows->rows : QList<QSqlRecord>();
    model->setRecordset(rows, boolShowAllLower);
    for (int c = 0; c < model->columnCount(); ++c)
        tgdFlatList->setColumnHidden(
            c, model->presentation(c).kind == GridColumnRule::Kind::Hidden);
    // The next paint sizes the columns to the new contents.
    columnsSized = false;
    showRecordCount();
    update();
}

void frmSamplePicker::setInstructions(const QString& text)
{
    lblInstructions->setText(text);
}

QString frmSamplePicker::instructions() const
{
    return lblInstructions->text();
}

void frmSamplePicker::showRecordCount()
{
    // Shows "0 records" when no recordset is set.
    lblRecordCount->setText(
        StringUtils::GroupedCount(rows ? rows->rows.size() : 0) + QStringLiteral(" records"));
}

void frmSamplePicker::showEvent(QShowEvent* event)
{
    if (!placed) {
        // Set first, so only the first show without a stored position fits and centres; later
        // shows keep where the user put the window.
        placed = true;
        fitToContents();
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        FormManipulation::CentreFrameOver(this, owner);
    }
    QDialog::showEvent(event);
}

void frmSamplePicker::fitToContents()
{
    tgdFlatList->resizeColumnsToContents();
    columnsSized = true;
    const QHeaderView* rowHeads = tgdFlatList->verticalHeader();
    // Column widths, plus the row header if shown, the frame on both sides and room for a vertical
    // scroll bar.
    const int grid = tgdFlatList->horizontalHeader()->length()
        + (rowHeads->isHidden() ? 0 : rowHeads->sizeHint().width()) + 2 * tgdFlatList->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins around = layout()->contentsMargins();
    // The title bar holds the program's icon and three buttons beside the title.
    const int title = fontMetrics().horizontalAdvance(windowTitle())
        + 4 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Never narrower than now, capped at the screen's available width, never below the minimum:
    // with grid 900 plus margins 22, title 500 and width 700 it wants 922, cut to 800 on an
    // 800-pixel screen.
    int wanted = std::max({width(), grid + around.left() + around.right(), title});
    if (screen())
        wanted = std::min(wanted, screen()->availableGeometry().width());
    resize(std::max(wanted, minimumWidth()), height());
}

void frmSamplePicker::paintEvent(QPaintEvent* event)
{
    // Columns are sized once after each new recordset or print; the count is refreshed on every
    // paint.
    if (!columnsSized) {
        tgdFlatList->resizeColumnsToContents();
        columnsSized = true;
    }
    showRecordCount();
    QDialog::paintEvent(event);
}

void frmSamplePicker::HeadClick(int column)
{
    model->sortByColumnClick(column);
}

void frmSamplePicker::cmdOK_Click()
{
    OKPressed = true;
    hide();
    QDialog::accept();
}

void frmSamplePicker::reject()
{
    // The rows go back as they were handed over, whatever was ticked.
    if (rows) {
        // The model is detached before the rows are restored so it never sees them change under
        // it; the hidden columns are set again after it is reattached.
        model->setRecordset(nullptr);
        rows->rows = backup;
        model->setRecordset(rows, boolShowAllLower);
        for (int c = 0; c < model->columnCount(); ++c)
            tgdFlatList->setColumnHidden(
                c, model->presentation(c).kind == GridColumnRule::Kind::Hidden);
    }
    OKPressed = false;
    hide();
    QDialog::reject();
}

void frmSamplePicker::done(int result)
{
    // The opener sees its rows in their own order again.
    model->clearSort();
    savePosition();
    QDialog::done(result);
}

void frmSamplePicker::savePosition()
{
    // A minimized or maximized window keeps the last normal rectangle stored.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    INISettings::SaveINISetting(Section, PositionKey,
        QStringLiteral("%1,%2,%3,%4")
            .arg(Twips::fromPixelsX(x()))
            .arg(Twips::fromPixelsY(y()))
            .arg(Twips::fromPixelsX(width()))
            .arg(Twips::fromPixelsY(height())));
}

void frmSamplePicker::cmdPrint_Click()
{
    if (!rows)
        return;
    QList<RecordPickerPrint::Column> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        const GridColumnRule::Presentation shown = model->presentation(c);
        // Only shown columns print, with their captions and kinds.
        if (shown.kind != GridColumnRule::Kind::Hidden)
            columns.append({c, shown.caption, shown.kind});
    }
    QList<int> order;
    // The rows print in the grid's current sorted order, mapped back to recordset rows.
    for (int r = 0; r < model->rowCount(); ++r)
        order << model->sourceRow(r);
    QString error;
    // A message appears only when printing fails and gives a reason.
    if (!RecordPickerPrint::Print(
            ProgramPrinter::instance(), windowTitle(), *rows, order, columns, &error)
        && !error.isEmpty())
        Prompt::exclamation(QStringLiteral("Unable to print to this printer"), error);
    // Columns are sized again on the next paint after printing.
    columnsSized = false;
    update();
}
