// frmSetBackground: the time-window editor window.
#include "analysis/forms/frmSetBackground.h"

#include "analysis/TimeWindowGridModel.h"
#include "analysis/forms/TimeBarDelegate.h"
#include "app/INISettings.h"
#include "app/TypeConvUtils.h"
#include "app/TypedDate.h"
#include "app/forms/Balloon.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/MousePointer.h"
#include "app/forms/Twips.h"
#include "platform/ImageSurface.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudyWriteFailure.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

using TimeWindowDates::BoxDate;
using TimeWindowLists::BoxDates;

namespace {

// Sets the object name and hands the same widget back, so a control is made and named in one
// expression.
template <typename W> [[nodiscard]] W* Named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Neither default nor auto-default, so Enter does not press whichever button last had the focus;
// in this window only cmdSet is ever made the default, while a date box is active.
[[nodiscard]] QPushButton* Button(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = Named(new QPushButton(text, parent), name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// For example Indexed("txtWindow", 2) gives "txtWindow_2".
[[nodiscard]] QString Indexed(const char* name, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// The colours are kept as 0x00BBGGRR numbers.
[[nodiscard]] QColor ColourOf(qint32 bgr)
{
    // For example 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

[[nodiscard]] qint32 BgrOf(const QColor& colour)
{
    // The inverse of ColourOf. Alpha is dropped, so picColor_Click compares colours on the three
    // channels only.
    return qint32(colour.red()) | (qint32(colour.green()) << 8) | (qint32(colour.blue()) << 16);
}

[[nodiscard]] bool IsEnter(const QKeyEvent* key)
{
    // Both the main Return key and the keypad Enter count.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// The controls must exist before Form_Load fills them. A DatabaseError from Form_Load leaves the
// constructor.
frmSetBackground::frmSetBackground(clsDB32API* db, QWidget* parent) : QDialog(parent), db(db)
{
    buildControls();
    Form_Load();
}

frmSetBackground::~frmSetBackground()
{
    // Takes the balloon down with the window, also when the window goes without passing through
    // Form_Unload.
    Balloon::Unload();
}

void frmSetBackground::buildControls()
{
    setObjectName(QStringLiteral("frmSetBackground"));
    setWindowTitle(QStringLiteral("Set Time Windows"));
    // No minimize or maximize hint, and no context-help button.
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    HelpService::setContext(this, HelpTopic::TimeWindows);
    // Made in tab order: the keys go from control to control as they are made.
    makeDateControls();
    makeGrid();
    makeBackgroundControls();
    makeButtons();
    layOutControls();
    connectControls();
}

// The timeline, the date boxes, the colours and the choice of list.
void frmSetBackground::makeDateControls()
{
    picMaster = Named(new QWidget(this), QStringLiteral("picMaster"));
    picMaster->setMinimumWidth(Twips::toPixelsX(7515));
    picMaster->setFixedHeight(Twips::toPixelsY(795));
    cmdSet = Button(this, QStringLiteral("cmdSet"), QStringLiteral("&Update Selected Drugs"));
    // Stays disabled until picMaster_Paint finds a current row and three valid dates.
    cmdSet->setEnabled(false);
    chkShow = Named(
        new QCheckBox(QStringLiteral(" Show individual dates"), this), QStringLiteral("chkShow"));
    const QString windowCaptions[3] = {QStringLiteral("Start &Display:"),
        QStringLiteral("&Start Window:"), QStringLiteral("&End Window:")};
    for (int k = 0; k < 3; ++k) {
        lblWindow[k] = Named(new QLabel(windowCaptions[k], this), Indexed("lblWindow", k));
        txtWindow[k] = Named(new QLineEdit(this), Indexed("txtWindow", k));
        lblWindow[k]->setBuddy(txtWindow[k]);
    }
    const QString colourCaptions[2]
        = {QStringLiteral("Display Period Color"), QStringLiteral("Time Window Color")};
    for (int i = 0; i < 2; ++i) {
        picColor[i] = Named(new QWidget(this), Indexed("picColor", i));
        // StrongFocus lets Tab or a click give a swatch the focus, so that Space can then open the
        // colour choice (see eventFilter).
        picColor[i]->setFocusPolicy(Qt::StrongFocus);
        picColor[i]->setFixedSize(Twips::toPixels(2205, 255));
        // A child of its swatch, so it is drawn over the swatch and takes the clicks that land on
        // it; eventFilter handles those as clicks on the swatch.
        lblColor[i] = Named(new QLabel(colourCaptions[i], picColor[i]), Indexed("lblColor", i));
        lblColor[i]->move(Twips::toPixelsX(300), Twips::toPixelsY(45));
    }
    lblWells
        = Named(new QLabel(QStringLiteral("&Time Periods for:"), this), QStringLiteral("lblWells"));
    optWells[0]
        = Named(new QRadioButton(QStringLiteral("Intra-Drug"), this), Indexed("optWells", 0));
    optWells[1]
        = Named(new QRadioButton(QStringLiteral("Background Drugs"), this), Indexed("optWells", 1));
    // A group of their own: left to the buttons' automatic exclusivity, the two
    // would count the background-period options below as their partners, and a
    // click on the chosen one would then un-choose it, leaving neither chosen.
    auto* wellsGroup = new QButtonGroup(this);
    wellsGroup->addButton(optWells[0]);
    wellsGroup->addButton(optWells[1]);
    // Intra-Drug is the list shown first; Form_Load sets the model to List::Intra to match.
    optWells[0]->setChecked(true);
    // The label's mnemonic moves the focus to Intra-Drug.
    lblWells->setBuddy(optWells[0]);
}

// The grid of time bars and the date range under it.
void frmSetBackground::makeGrid()
{
    model = new TimeWindowGridModel(&editor, this);
    fpsTimebars = Named(new QTableView(this), QStringLiteral("fpsTimebars"));
    fpsTimebars->setModel(model);
    // The delegate calls drawBar for each bar cell at paint time, so a repaint always shows the
    // editor's current dates and colours.
    fpsTimebars->setItemDelegate(
        new TimeBarDelegate([this](DrawingSurface& canvas, int listRow,
                                bool hatched) { drawBar(canvas, listRow, hatched); },
            fpsTimebars));
    // Whole rows are selected, several at once with Shift or Ctrl; ReadGridSelection copies them
    // into the editor.
    fpsTimebars->setSelectionBehavior(QAbstractItemView::SelectRows);
    fpsTimebars->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fpsTimebars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fpsTimebars->horizontalHeader()->hide();
    fpsTimebars->verticalHeader()->hide();
    fpsTimebars->horizontalHeader()->setStretchLastSection(true);
    // The last section stretches, so only the bar column has a fixed width.
    fpsTimebars->setColumnWidth(TimeWindowGridModel::BarColumn, Twips::toPixelsX(2800));
    // The grid opens at its design size (below) but may give up rows, down to
    // about three, so that the window fits on a small screen.
    fpsTimebars->setMinimumSize(Twips::toPixels(5655, 1300));
    fpsTimebars->setWordWrap(false);
    // Holds the year scale of the bars; paintPicture lines it up with the bar column.
    picRange = Named(new QWidget(this), QStringLiteral("picRange"));
    picRange->setFixedHeight(Twips::toPixelsY(300));
    picRange->setFocusPolicy(Qt::NoFocus);
}

// The inter-drug background period and the last date of the data.
void frmSetBackground::makeBackgroundControls()
{
    fraBackTime = Named(new QGroupBox(QStringLiteral("Inter-Drug background period  "), this),
        QStringLiteral("fraBackTime"));
    optBackTime[0] = Named(
        new QRadioButton(QStringLiteral("Automatically include most recent data:"), fraBackTime),
        Indexed("optBackTime", 0));
    optBackTime[1] = Named(new QRadioButton(QStringLiteral("Use background windows"), fraBackTime),
        Indexed("optBackTime", 1));
    // Shows the last sample date; read-only and outside the tab order.
    txtAllData = Named(new QLineEdit(fraBackTime), Indexed("txtAllData", 1));
    txtAllData->setReadOnly(true);
    txtAllData->setFocusPolicy(Qt::NoFocus);
    chkIgnoreAfter
        = Named(new QCheckBox(QStringLiteral(" Ignore all measurements after the date:  "), this),
            QStringLiteral("chkIgnoreAfter"));
    txtIgnoreAfter = Named(new QLineEdit(this), QStringLiteral("txtIgnoreAfter"));
}

void frmSetBackground::makeButtons()
{
    cmdOK = Button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = Button(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdSelectAll = Button(this, QStringLiteral("cmdSelectAll"), QStringLiteral("Select &All"));
    cmdDeselectAll = Button(this, QStringLiteral("cmdDeselectAll"), QStringLiteral("Select &None"));
    cmdRefresh = Button(this, QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh Dates"));
    cmdRebuild = Button(this, QStringLiteral("cmdRebuild"), QStringLiteral("Rebuild Drug List"));
    cmdHelp = Button(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    // Made hidden; eventFilter hides it again whenever it loses the focus.
    cboCons = Named(new QComboBox(this), QStringLiteral("cboCons"));
    cboCons->hide();
}

void frmSetBackground::layOutControls()
{
    // Timeline across the top; the date boxes under it with "Update Selected
    // Drugs" at their end, so that no control covers the timeline.
    auto* dates = new QGridLayout;
    for (int k = 0; k < 3; ++k) {
        dates->addWidget(lblWindow[k], 0, k);
        dates->addWidget(txtWindow[k], 1, k);
    }
    dates->addWidget(cmdSet, 1, 3);
    auto* colours = new QVBoxLayout;
    colours->addWidget(picColor[0]);
    colours->addWidget(picColor[1]);
    auto* show = new QHBoxLayout;
    show->addWidget(chkShow, 1);
    show->addLayout(colours);
    auto* wells = new QHBoxLayout;
    wells->addWidget(lblWells);
    wells->addWidget(optWells[0]);
    wells->addWidget(optWells[1]);
    wells->addStretch();
    auto* gridColumn = new QVBoxLayout;
    // No spacing puts picRange right under the grid, so its scale sits directly under the bars.
    gridColumn->setSpacing(0);
    gridColumn->addWidget(fpsTimebars, 1);
    gridColumn->addWidget(picRange);
    auto* background = new QGridLayout(fraBackTime);
    background->addWidget(optBackTime[0], 0, 0);
    background->addWidget(txtAllData, 0, 1);
    background->addWidget(optBackTime[1], 1, 0, 1, 2);
    auto* ignore = new QHBoxLayout;
    ignore->addWidget(chkIgnoreAfter);
    ignore->addWidget(txtIgnoreAfter);
    // The list commands beside the grid, OK, Cancel and Help beside the
    // background settings: the grid can then give up rows down to its minimum.
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {cmdSelectAll, cmdDeselectAll, cmdRefresh, cmdRebuild})
        side->addWidget(b);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(gridColumn, 1);
    middle->addLayout(side);
    auto* settings = new QVBoxLayout;
    settings->addWidget(fraBackTime);
    settings->addLayout(ignore);
    auto* closing = new QVBoxLayout;
    closing->addStretch();
    for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp})
        closing->addWidget(b);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(settings, 1);
    bottom->addLayout(closing);
    auto* all = new QVBoxLayout(this);
    all->addWidget(picMaster);
    all->addLayout(dates);
    all->addLayout(show);
    all->addLayout(wells);
    // The only stretch in the window's column: extra height goes to the grid.
    all->addLayout(middle, 1);
    all->addLayout(bottom);
    // The sizeHint is grown, never shrunk, to the design height of the grid: with a grid hint of
    // 150 px and a design height of 210 px the window opens 60 px taller.
    const int designHeight = Twips::toPixelsY(3150);
    resize(sizeHint().grownBy(
        QMargins(0, 0, 0, std::max(0, designHeight - fpsTimebars->sizeHint().height()))));
}

void frmSetBackground::connectControls()
{
    // Only the first option is connected: a switch between the two toggles both, and one
    // connection gives one call per switch.
    connect(optWells[0], &QRadioButton::toggled, this, [this](bool) { optWells_Click(); });
    connect(cmdSet, &QPushButton::clicked, this, &frmSetBackground::cmdSet_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSetBackground::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSelectAll, &QPushButton::clicked, this, &frmSetBackground::cmdSelectAll_Click);
    connect(cmdDeselectAll, &QPushButton::clicked, this, &frmSetBackground::cmdDeselectAll_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmSetBackground::cmdRefresh_Click);
    connect(cmdRebuild, &QPushButton::clicked, this, &frmSetBackground::cmdRebuild_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmSetBackground::cmdHelp_Click);
    connect(chkShow, &QCheckBox::clicked, this, &frmSetBackground::chkShow_Click);
    // Every selection change in the grid reaches the editor, unless syncingSelection says the
    // window itself is setting the selection.
    connect(fpsTimebars->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { ReadGridSelection(); });
    // The tip under a refused date has done its work once the user types.
    for (QLineEdit* box : {txtWindow[0], txtWindow[1], txtWindow[2], txtIgnoreAfter})
        connect(box, &QLineEdit::textEdited, this, [] { Balloon::ShowBalloon(QString()); });
    // eventFilter paints the picture widgets and handles the focus, keys and clicks of the date
    // boxes, the grid, the timeline and the swatches.
    for (QWidget* w : {static_cast<QWidget*>(txtWindow[0]), static_cast<QWidget*>(txtWindow[1]),
             static_cast<QWidget*>(txtWindow[2]), static_cast<QWidget*>(txtIgnoreAfter), picMaster,
             picRange, picColor[0], picColor[1], static_cast<QWidget*>(lblColor[0]),
             static_cast<QWidget*>(lblColor[1]), static_cast<QWidget*>(fpsTimebars),
             fpsTimebars->viewport(), static_cast<QWidget*>(cboCons)})
        w->installEventFilter(this);
}

// ---- loading, saving, closing -------------------------------------------------

void frmSetBackground::Form_Load()
{
    // EditorBusy makes the handlers that check it (chkShow_Click, txtWindow_Validate,
    // RefreshCurrentDates) do nothing while the controls are filled.
    EditorBusy = true;
    PreviousDateText.clear();
    // -1: no date box is active.
    ActiveDateBox = -1;
    MousePointer::setHourglass();
    // A study that cannot be read ends the opening (DatabaseError): whoever
    // opens the dialog tells why, once, and the dialog does not show, nor its
    // balloon, which its destructor would otherwise unload.
    auto pointer = qScopeGuard([] {
        MousePointer::setDefault();
        Balloon::Unload();
    });
    (void)Balloon::Window(); // made now, hidden, for the tips that follow
    Balloon::SetBalloonShowing(false);

    // With no db the settings keep their defaults and the editor stays unloaded.
    TimeWindowEditor::BackgroundSettings settings;
    if (db != nullptr) {
        settings = TimeWindowEditor::ReadBackgroundSettings(*db);
        editor.Load(*db);
    }
    BackgroundTimeWindow = settings.BackgroundTimeWindow;
    SavedBackgroundTimeWindow = BackgroundTimeWindow;
    // Any other value checks neither option; backgroundChanged then reports a change on every
    // close.
    if (BackgroundTimeWindow == 0 || BackgroundTimeWindow == 1)
        optBackTime[BackgroundTimeWindow]->setChecked(true);
    chkIgnoreAfter->setChecked(settings.ClipData);
    SavedIgnoreAfterChecked = settings.ClipData;
    txtIgnoreAfter->setText(TypedDate::ShortText(settings.IgnoreAfter));
    SavedIgnoreAfterText = txtIgnoreAfter->text();

    QVariantList colours;
    // Two numbers, read as longs; a missing entry leaves colours short, and value() then gives 0.
    INISettings::ReadINISetting(QStringLiteral("Background"), QStringLiteral("Colors"),
        QStringLiteral("16776960,65535"), QString(), colours, 2, INISettings::TypeLong);
    DisplayPeriodColour = colours.value(0).toInt();
    TimeWindowColour = colours.value(1).toInt();
    for (QWidget* swatch : picColor)
        swatch->update();

    LoadSampleDates();
    rebuildBarScale();
    EditorBusy = false;

    // Set only after EditorBusy is cleared, so the selection handlers triggered below do their
    // work.
    model->setShownList(List::Intra);
    if (model->rowCount() > 0) {
        // Row 1 is the active row and, as the grid's active row, selected.
        fpsTimebars->setCurrentIndex(model->index(0, TimeWindowGridModel::BarColumn));
    }
    // Fills the date boxes and the timeline from the active row.
    ShowRowDates(false);
    // On success the pointer is reset but the balloon kept.
    pointer.dismiss();
    MousePointer::setDefault();
}

void frmSetBackground::LoadSampleDates()
{
    if (db != nullptr)
        editor.LoadSampleDates(*db);
    const QList<qint32>& dates = editor.sampleDates();
    // The last sample date is taken as the latest, as picMaster_Paint also takes it; with no
    // samples the box keeps its text.
    if (!dates.isEmpty())
        txtAllData->setText(TypedDate::ShortText(TypeConvUtils::YYYYMMDDToDate(dates.last())));
}

bool frmSetBackground::SaveTimeWindowSettings()
{
    MousePointer::setHourglass();
    // Neither option checked keeps the value read at load.
    if (optBackTime[0]->isChecked())
        BackgroundTimeWindow = 0;
    else if (optBackTime[1]->isChecked())
        BackgroundTimeWindow = 1;
    TimeWindowEditor::BackgroundSettings settings;
    settings.BackgroundTimeWindow = BackgroundTimeWindow;
    settings.ClipData = chkIgnoreAfter->isChecked();
    // A text that is no date gives an invalid QDate, passed on as it is.
    settings.IgnoreAfter = BoxDate(txtIgnoreAfter->text(), TimeWindowDates::IgnoreAfter);
    // The saved copies below are updated only after a successful save, so after a failure
    // backgroundChanged still reports the change.
    try {
        if (db != nullptr)
            editor.Save(*db, settings);
    } catch (const DatabaseError& e) {
        MousePointer::setDefault();
        StudyWriteFailure::Show(e, db);
        return false;
    }
    SavedBackgroundTimeWindow = BackgroundTimeWindow;
    SavedIgnoreAfterChecked = chkIgnoreAfter->isChecked();
    SavedIgnoreAfterText = txtIgnoreAfter->text();
    MousePointer::setDefault();
    return true;
}

bool frmSetBackground::backgroundChanged() const
{
    // Texts that differ only in letter case count as unchanged.
    return txtIgnoreAfter->text().compare(SavedIgnoreAfterText, Qt::CaseInsensitive) != 0
        || chkIgnoreAfter->isChecked() != SavedIgnoreAfterChecked
        || !(SavedBackgroundTimeWindow >= 0 && SavedBackgroundTimeWindow <= 1
            && optBackTime[SavedBackgroundTimeWindow]->isChecked());
}

bool frmSetBackground::Form_QueryUnload()
{
    // Nothing changed: the window closes without asking.
    if (!(backgroundChanged() || editor.TimeWindowsChanged))
        return true;
    const Prompt::Answer answer = Prompt::show({QStringLiteral("Time Window"),
        QStringLiteral("The time windows have changed.  Do you wish to save your changes?"),
        Prompt::Icon::Question, Prompt::Buttons::YesNo, 1});
    // No closes the window and drops the changes.
    if (answer != Prompt::Yes)
        return true;
    // A save that fails keeps the window, and the user's dates, open.
    if (!SaveTimeWindowSettings())
        return false;
    // Cleared so that nothing is asked again on this close.
    editor.TimeWindowsChanged = false;
    return true;
}

void frmSetBackground::Form_Unload()
{
    // Written back as "a,b" decimal numbers, the form Form_Load reads.
    INISettings::SaveINISetting(QStringLiteral("Background"), QStringLiteral("Colors"),
        QStringLiteral("%1,%2").arg(DisplayPeriodColour).arg(TimeWindowColour));
    Balloon::Unload();
}

// OK's accept, Cancel's reject and the close box all come here; a refused query keeps the window
// open.
void frmSetBackground::done(int result)
{
    if (!Form_QueryUnload())
        return;
    Form_Unload();
    QDialog::done(result);
}

void frmSetBackground::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed over its owner, the window may still reach past the screen's edge.
    FormManipulation::KeepOnScreen(this);
    // The grid starts with the focus, not the first date box.
    fpsTimebars->setFocus();
}

void frmSetBackground::cmdOK_Click()
{
    const List shown = shownList();
    // The selected drugs of the shown list are checked against the dates in the three boxes.
    if (!editor.SelectedRowsMatchDates(shown, boxDates())) {
        const Prompt::Answer answer = Prompt::show({QStringLiteral("Update Selected Drugs"),
            QStringLiteral("The currently selected drugs have not been updated to reflect the "
                           "Time Window dates.\n\rWould you like to update them before saving?"),
            Prompt::Icon::Exclamation, Prompt::Buttons::YesNoCancel, 1});
        if (answer == Prompt::Cancel)
            return;
        // Yes applies the dates before saving; No saves without them.
        if (answer == Prompt::Yes)
            cmdSet_Click();
    } else if (!editor.AnySelected(shown) && editor.DatesTyped(boxDates())) {
        // Dates typed and then every drug deselected (Select None): the boxes
        // still show them, and nothing would take them. Asked as when they
        // differ from the drugs selected; Cancel, the default, leaves the
        // window open to select the drugs and update them.
        const Prompt::Answer answer = Prompt::show({QStringLiteral("Update Selected Drugs"),
            QStringLiteral("No drugs are selected, so the Time Window dates have not been given "
                           "to any drug.\n\rWould you like to save without them?"),
            Prompt::Icon::Exclamation, Prompt::Buttons::OkCancel, 2});
        if (answer != Prompt::Ok)
            return;
    }
    // A failed save has been told and keeps the window open.
    if (!SaveTimeWindowSettings())
        return;
    // Cleared so that done()'s query does not ask again after this save.
    editor.TimeWindowsChanged = false;
    accept();
}

void frmSetBackground::cmdHelp_Click()
{
    HelpService::showTopic(HelpTopic::TimeWindows);
}

// ---- lists and selection ------------------------------------------------------

frmSetBackground::List frmSetBackground::shownList() const
{
    // Intra-Drug checked means the intra list; anything else means the background list.
    return optWells[0]->isChecked() ? List::Intra : List::Background;
}

BoxDates frmSetBackground::boxDates() const
{
    BoxDates dates;
    // Each box is parsed by its own rule; an empty or unreadable box gives an invalid date.
    for (int k = 0; k < 3; ++k)
        dates[k] = BoxDate(txtWindow[k]->text(), TimeWindowDates::Box(k));
    return dates;
}

void frmSetBackground::rebuildBarScale()
{
    const List shown = shownList();
    // The bar scale follows the shown list and its adverse events, so it is rebuilt whenever the
    // shown list changes.
    barScale = TimeScale::BuildTimeBarScale(editor.list(shown), editor.aeList(shown));
    picRange->update();
}

void frmSetBackground::RestoreGridSelection()
{
    const TimeWindowLists::DrugTable& list = editor.list(shownList());
    QItemSelection selection;
    // List row 0 is never a grid row: list row r is grid row r - 1, so list rows 1 to 3 are grid
    // rows 0 to 2.
    for (qsizetype r = 1; r < list.size(); ++r)
        if (list.at(r).RowSelected)
            selection.select(model->index(int(r - 1), 0), model->index(int(r - 1), 1));
    // Keeps ReadGridSelection from writing the selection back while it is being set.
    syncingSelection = true;
    // ClearAndSelect drops the grid rows the editor does not hold as selected.
    fpsTimebars->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncingSelection = false;
}

void frmSetBackground::ReadGridSelection()
{
    if (syncingSelection)
        return;
    QList<int> rows;
    for (const QModelIndex& index : fpsTimebars->selectionModel()->selectedRows())
        rows << index.row() + 1;
    editor.SetSelectedRows(shownList(), rows);
}

void frmSetBackground::SelectAllRows(bool flag)
{
    MousePointer::setHourglass();
    // selectAll and clearSelection emit selectionChanged; the flag skips ReadGridSelection, and
    // the editor is set in one call below.
    syncingSelection = true;
    if (flag)
        fpsTimebars->selectAll();
    else
        fpsTimebars->clearSelection();
    syncingSelection = false;
    editor.SelectAllRows(shownList(), flag);
    ShowRowDates(false);
    // Repaints the bars, whose hatching follows the selection.
    model->refreshBars();
    MousePointer::setDefault();
}

void frmSetBackground::ShowRowDates(bool fromFirstRow)
{
    const QModelIndex current = fpsTimebars->currentIndex();
    // A 1-based list row, or -1 when the grid has no current index.
    const int activeRow = current.isValid() ? current.row() + 1 : -1;
    EditorBusy = true;
    // nullopt leaves the boxes and the timeline as they were.
    if (const std::optional<BoxDates> dates
        = editor.ShowRowDates(shownList(), activeRow, fromFirstRow, boxDates())) {
        for (int k = 0; k < 3; ++k)
            txtWindow[k]->setText(TypedDate::ShortText((*dates)[k]));
        picMaster_Paint();
    }
    EditorBusy = false;
}

bool frmSetBackground::CheckWindowDateFormat(int index)
{
    // An index outside 0 to 2 is passed as valid.
    if (index < 0 || index > 2)
        return true;
    QLineEdit* box = txtWindow[index];
    // An empty box is accepted.
    if (box->text().isEmpty() || BoxDate(box->text(), TimeWindowDates::Box(index)).isValid())
        return true;
    Prompt::show({MainTravenor::ApplicationTitle,
        QStringLiteral("Date format is invalid.  Please re-enter the start date in the format "
                       "%1.")
            .arg(TypedDate::OrderName()),
        Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
    box->setFocus();
    return false;
}

void frmSetBackground::RefreshCurrentDates()
{
    // Keeps a second call from starting while one is running.
    if (EditorBusy)
        return;
    EditorBusy = true;
    MousePointer::setHourglass();
    // Only the intra list is filled from its first row.
    ShowRowDates(shownList() == List::Intra);
    MousePointer::setDefault();
    EditorBusy = false;
}

void frmSetBackground::optWells_Click()
{
    const List shown = shownList();
    // The model changes list before any index is taken from it.
    model->setShownList(shown);
    if (model->rowCount() > 0)
        fpsTimebars->selectionModel()->setCurrentIndex(
            model->index(0, TimeWindowGridModel::BarColumn), QItemSelectionModel::NoUpdate);
    RestoreGridSelection();
    TimeWindowLists::NumberGridRows(editor.list(shown), 1);
    rebuildBarScale();
    ShowRowDates(true);
    model->refreshBars();
}

void frmSetBackground::cmdRefresh_Click()
{
    MousePointer::setHourglass();
    // A study that can no longer be read is told; the window keeps the dates
    // it shows and the user's edits.
    const bool read = StudyReadFailure::Run([this] { LoadSampleDates(); }, db);
    MousePointer::setDefault();
    if (read)
        picMaster_Paint();
}

void frmSetBackground::cmdRebuild_Click()
{
    MousePointer::setHourglass();
    TimeWindowLists::NumberGridRows(editor.list(shownList()), 1);
    rebuildBarScale();
    ShowRowDates(false);
    MousePointer::setDefault();
}

// True for the keys that move the current row: on their release the grid's selection is handed to
// the editor and the boxes show the new row.
bool frmSetBackground::gridKeyUp(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        ReadGridSelection();
        ShowRowDates(false);
        return true;
    default:
        return false;
    }
}

// ---- date boxes and the update ------------------------------------------------

void frmSetBackground::txtWindow_GotFocus(int index)
{
    // While a date box is active, Enter means Update Selected Drugs.
    cmdSet->setDefault(true);
    // The whole date, however long the locale writes it, so typing replaces it.
    txtWindow[index]->selectAll();
    ActiveDateBox = index;
    // A refused text taken back into its box keeps the date the box had.
    if (RefusedBox != txtWindow[index]) {
        const QString text = txtWindow[index]->text();
        // Only a valid text is kept: it goes back into the box if the user empties it.
        PreviousDateText = BoxDate(text, TimeWindowDates::Box(index)).isValid() ? text : QString();
    }
}

bool frmSetBackground::txtWindow_Validate(int index)
{
    cmdSet->setDefault(false);
    // While busy the text is not checked; the box just stops being active.
    if (!EditorBusy) {
        const auto box = TimeWindowDates::Box(index);
        const QDate typed = BoxDate(txtWindow[index]->text(), box);
        if (typed.isValid()) {
            EditorBusy = true;
            // The date is rewritten in the short form, whatever form was typed.
            txtWindow[index]->setText(TypedDate::ShortText(typed));
            const BoxDates before = boxDates();
            // KeepInOrder may move the other boxes so the three dates keep their order around the
            // one just changed.
            const BoxDates after = TimeWindowDates::KeepInOrder(before, box);
            for (int k = 0; k < 3; ++k)
                if (after[k] != before[k])
                    txtWindow[k]->setText(TypedDate::ShortText(after[k]));
            EditorBusy = false;
            picMaster_Paint();
        } else if (txtWindow[index]->text().trimmed().isEmpty()) {
            // An emptied box gets its last valid date back, or stays empty if it had none.
            txtWindow[index]->setText(PreviousDateText);
        } else {
            // The box keeps the focus: it stays the active box, and the
            // update stays the default button.
            cmdSet->setDefault(true);
            RefuseDate(txtWindow[index]);
            return false;
        }
    }
    ActiveDateBox = -1;
    return true;
}

void frmSetBackground::RefuseDate(QLineEdit* box)
{
    // The focus comes straight back, while it is still leaving the box: the
    // control it was going to never gets it (RefusedBox tells the other date
    // boxes so), and the box keeps its text, selected.
    RefusedBox = box;
    if (!box->hasFocus())
        box->setFocus(Qt::OtherFocusReason);
    RefusedBox = nullptr;
    box->selectAll();
    const QPoint below = box->mapToGlobal(QPoint(2, box->height() - 16));
    Balloon::ShowBalloonAt(
        QStringLiteral("Not a date: type it as %1, or as mm/yyyy for a whole month.")
            .arg(TypedDate::OrderName()),
        below);
}

void frmSetBackground::txtIgnoreAfter_GotFocus()
{
    txtIgnoreAfter->selectAll();
    if (RefusedBox != txtIgnoreAfter) {
        const QString text = txtIgnoreAfter->text();
        PreviousDateText = BoxDate(text, TimeWindowDates::IgnoreAfter).isValid() ? text : QString();
    }
}

bool frmSetBackground::txtIgnoreAfter_Validate()
{
    // While busy any text passes.
    if (EditorBusy)
        return true;
    const QDate typed = BoxDate(txtIgnoreAfter->text(), TimeWindowDates::IgnoreAfter);
    if (typed.isValid()) {
        txtIgnoreAfter->setText(TypedDate::ShortText(typed));
    } else if (txtIgnoreAfter->text().trimmed().isEmpty()) {
        txtIgnoreAfter->setText(PreviousDateText);
    } else {
        RefuseDate(txtIgnoreAfter);
        return false;
    }
    return true;
}

bool frmSetBackground::refocusing(QObject* box) const
{
    // True only while a box other than this one is being given its focus back.
    return RefusedBox && RefusedBox != box;
}

void frmSetBackground::cmdSet_Click()
{
    // Enter on the default button leaves the focus in its box, unvalidated.
    if (ActiveDateBox >= 0 && !txtWindow_Validate(ActiveDateBox))
        return;
    MousePointer::setHourglass();
    // ApplyDates reports whether anything changed; only then are the scale and the bars redrawn.
    if (editor.ApplyDates(shownList(), boxDates())) {
        rebuildBarScale();
        model->refreshBars();
    }
    MousePointer::setDefault();
    // Moving the focus here also ends the active box's validation cycle.
    cmdSet->setFocus();
}

// ---- timeline, readout and colours --------------------------------------------

void frmSetBackground::picMaster_Paint()
{
    const BoxDates dates = boxDates();
    const bool datesValid = dates[0].isValid() && dates[1].isValid() && dates[2].isValid();
    const QList<qint32>& samples = editor.sampleDates();
    qint32 earliest = 0, latest = 0;
    // The timeline spans the samples, widened to the start and end dates when all three are valid:
    // samples 20010315 to 20030601 with dates 20000101 and 20020101 give 20000101 to 20030601.
    bool any = !samples.isEmpty();
    if (any) {
        earliest = samples.first();
        latest = samples.last();
    }
    TimeWindowDrawing::TimelinePicture picture;
    if (datesValid) {
        for (int k = 0; k < 3; ++k)
            picture.Dates[k]
                = TimeScale::DateNumberToDecimalYear(TypeConvUtils::DateToYYYYMMDD(dates[k]));
        const qint32 start = TypeConvUtils::DateToYYYYMMDD(dates[0]);
        const qint32 end = TypeConvUtils::DateToYYYYMMDD(dates[2]);
        earliest = any ? qMin(earliest, start) : start;
        latest = any ? qMax(latest, end) : end;
        any = true;
    }
    // With no samples and invalid dates the scale keeps its default.
    if (any)
        picture.Scale = TimeScale::BuildTimelineScale(TimeScale::DateNumberToDecimalYear(earliest),
            TimeScale::DateNumberToDecimalYear(latest));
    picture.DatesValid = datesValid;
    picture.Marks.reserve(samples.size());
    for (qint32 date : samples)
        picture.Marks.append(TimeScale::DateNumberToDecimalYear(date));
    picture.DisplayPeriodColour = DisplayPeriodColour;
    picture.TimeWindowColour = TimeWindowColour;
    // Kept for paintPicture and for the right-click readout.
    timeline = std::move(picture);
    cmdSet->setEnabled(editor.CurrentRow() >= 0 && datesValid);
    picMaster->update();
}

void frmSetBackground::picMaster_MouseDown(const QPoint& at)
{
    // The click is mapped back to a year through the same scale the timeline was drawn with.
    const std::optional<double> year = TimeWindowDrawing::TimelineYearAt(
        Twips::fromPixelsX(at.x()), Twips::fromPixelsX(picMaster->width()), timeline.Scale);
    if (year)
        Balloon::ShowBalloon(TimeScale::DecimalYearToText(*year));
}

void frmSetBackground::drawBar(DrawingSurface& canvas, int listRow, bool hatched) const
{
    const TimeWindowLists::DrugTable& list = editor.list(shownList());
    if (listRow < 1 || listRow >= list.size())
        return;
    TimeWindowDrawing::DrawTimeBar(
        canvas, list.at(listRow).Dates, barScale, DisplayPeriodColour, TimeWindowColour, hatched);
}

void frmSetBackground::paintPicture(QWidget* picture)
{
    // An empty widget draws nothing.
    if (picture->width() <= 0 || picture->height() <= 0)
        return;
    // A fresh surface for each paint, in the widget's palette colours.
    ImageSurface surface(picture->size());
    surface.setBackColor(Surface::fromQColor(picture->palette().color(QPalette::Window)));
    surface.setForeColor(Surface::fromQColor(picture->palette().color(QPalette::WindowText)));
    if (picture == picMaster) {
        TimeWindowDrawing::DrawTimeline(surface, timeline);
    } else if (picture == picRange) {
        // The bars' scale spans one bar cell from the grid's left edge.
        const double left = Twips::fromPixelsX(fpsTimebars->frameWidth()
            + fpsTimebars->columnViewportPosition(TimeWindowGridModel::BarColumn) + 1);
        const double width
            = Twips::fromPixelsX(fpsTimebars->columnWidth(TimeWindowGridModel::BarColumn) - 1);
        TimeWindowDrawing::DrawYearScale(surface, barScale, 15, left, width);
    } else {
        TimeWindowDrawing::DrawSwatch(
            surface, picture == picColor[0] ? DisplayPeriodColour : TimeWindowColour);
    }
    QPainter painter(picture);
    painter.drawImage(0, 0, surface.image());
}

void frmSetBackground::chkShow_Click()
{
    if (!EditorBusy)
        picMaster_Paint();
}

void frmSetBackground::picColor_Click(int index)
{
    // A reference, so the chosen colour is written into the member the swatch shows.
    qint32& colour = index == 0 ? DisplayPeriodColour : TimeWindowColour;
    const Prompt::ColourChoice choice = Prompt::colour(
        index == 0 ? QStringLiteral("Display Indicator") : QStringLiteral("Background Indicator"),
        ColourOf(colour));
    // Cancel, an invalid colour or the same colour changes nothing and repaints nothing.
    if (!choice.accepted || !choice.colour.isValid() || BgrOf(choice.colour) == colour)
        return;
    colour = BgrOf(choice.colour);
    // The new colour is shown by the timeline, the range scale, every bar and the swatch.
    picMaster_Paint();
    picRange->update();
    model->refreshBars();
    picColor[index]->update();
}

// ---- events -------------------------------------------------------------------

bool frmSetBackground::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The four picture widgets are drawn here and the event goes no further.
    if (type == QEvent::Paint
        && (watched == picMaster || watched == picRange || watched == picColor[0]
            || watched == picColor[1])) {
        paintPicture(static_cast<QWidget*>(watched));
        return true;
    }
    // The press of a click that gives a date box the focus puts the caret
    // where it fell, undoing the selection of the whole date, so a date typed
    // next would run into the old one and be put back as no date. The release
    // selects the whole date again, unless the press dragged out a selection.
    if (watched == txtWindow[0] || watched == txtWindow[1] || watched == txtWindow[2]
        || watched == txtIgnoreAfter) {
        if (type == QEvent::FocusIn
            && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            ClickedIntoBox = watched;
        } else if (type == QEvent::FocusOut) {
            ClickedIntoBox = nullptr;
        } else if (type == QEvent::MouseButtonRelease && watched == ClickedIntoBox) {
            ClickedIntoBox = nullptr;
            auto* box = static_cast<QLineEdit*>(watched);
            if (!box->hasSelectedText())
                box->selectAll();
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (watched != txtWindow[k])
            continue;
        if (type == QEvent::FocusIn) {
            txtWindow_GotFocus(k);
        } else if (type == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Another window taking the focus is no leaving of the box; nor is
            // the focus passing through a box on its way back to a refused one.
            // A refused box has its focus back: its own leaving (which would
            // drop the selection) does not happen.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                && !refocusing(watched) && !txtWindow_Validate(k))
                return true;
        } else if (type == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
            // Enter is always taken here: it updates when the update is enabled, else moves on
            // only from a valid date.
            if (cmdSet->isEnabled())
                cmdSet_Click();
            else if (BoxDate(txtWindow[k]->text(), TimeWindowDates::Box(k)).isValid())
                focusNextChild();
            return true;
        }
        // A date box's event has been handled; none of the checks below applies to it.
        return QDialog::eventFilter(watched, event);
    }
    if (watched == txtIgnoreAfter) {
        if (type == QEvent::FocusIn) {
            txtIgnoreAfter_GotFocus();
        } else if (type == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                && !refocusing(watched) && !txtIgnoreAfter_Validate())
                return true;
        } else if (type == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
            if (BoxDate(txtIgnoreAfter->text(), TimeWindowDates::IgnoreAfter).isValid())
                focusNextChild();
            return true;
        }
    } else if (watched == fpsTimebars && type == QEvent::KeyRelease) {
        // The return value is ignored, so the key still reaches the grid.
        gridKeyUp(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == fpsTimebars->viewport() && type == QEvent::MouseButtonRelease) {
        // A click or drag in the grid has settled its selection by the release.
        ReadGridSelection();
        ShowRowDates(false);
    } else if (watched == picMaster && type == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the right button shows the year; its release hides the balloon again.
        if (mouse->button() == Qt::RightButton)
            picMaster_MouseDown(mouse->position().toPoint());
    } else if (watched == picMaster && type == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            Balloon::ShowBalloon(QString());
    } else if (watched == cboCons && type == QEvent::FocusOut) {
        cboCons->hide();
    } else {
        for (int i = 0; i < 2; ++i) {
            if (watched == picColor[i] && type == QEvent::MouseButtonRelease) {
                picColor_Click(i);
                return true;
            }
            // A click on the caption also gives its swatch the focus before opening the colour
            // choice.
            if (watched == lblColor[i] && type == QEvent::MouseButtonRelease) {
                picColor[i]->setFocus();
                picColor_Click(i);
                return true;
            }
            if (watched == picColor[i] && type == QEvent::KeyPress
                && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
                picColor_Click(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
