// frmTimeChild: the legend of the time-series window: its menus, popups,
// mouse handling, and the window's plot clicks and keys.
#include "timeseries/forms/frmTimeChild.h"

#include "app/FileUtils.h"
#include "app/forms/HelpService.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/Twips.h"
#include "app/forms/UnclaimedAltKeys.h"
#include "platform/Prompt.h"
#include "printing/PageText.h"
#include "studydb/StudyChecks.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/data/AxisRescaling.h"
#include "timeseries/data/OffScaleList.h"
#include "timeseries/data/SeriesSamples.h"
#include "timeseries/forms/LegendSymbolDelegate.h"
#include "timeseries/forms/SeriesPickers.h"
#include "timeseries/forms/TimePlotPicture.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/model/TimeSeriesBase.h"
#include "timeseries/operations/LegendRules.h"
#include "timeseries/operations/SeriesOperations.h"
#include "timeseries/render/PlotRendering.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QToolTip>

#include <algorithm>

namespace {

// Turns a Qt button into the code the legend handlers test: left gives 1, right gives 2, and any
// other button gives 4, which neither handler acts on.
[[nodiscard]] int buttonCode(Qt::MouseButton button)
{
    return button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 4;
}

} // namespace

// --- menus ------------------------------------------------------------------

QAction* frmTimeChild::addItem(QMenu* menu, const char* name, const QString& caption,
    HelpTopic help, std::function<void()> handler)
{
    // Each item is named and also filed in actions under that name, because the rest of the window
    // finds its items by name (actions["mnuPopSelect"] and so on) rather than by pointer.
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    HelpService::setContext(action, help);
    // A null handler leaves the item unconnected here.
    if (handler)
        connect(action, &QAction::triggered, this, std::move(handler));
    // A second insert under the same name would replace the first in the lookup, so every name
    // given to addItem or key must be unique.
    actions.insert(QLatin1String(name), action);
    return action;
}

void frmTimeChild::BuildMenus()
{
    // Menus are parented to the window, so they are deleted with it; each carries its help topic
    // on its menu action.
    auto menu = [this](const char* name, const QString& title, HelpTopic help) {
        auto* m = new QMenu(title, this);
        m->setObjectName(QLatin1String(name));
        HelpService::setContext(m->menuAction(), help);
        return m;
    };
    // The Edit menu shown while the plot has no series; its one item adds the first series.
    mnuEditEmpty = menu("mnuEditEmpty", QStringLiteral("&Edit"), HelpTopic::PlotEditMenu);
    addItem(mnuEditEmpty, "mnuAdd", QStringLiteral("&Add Series..."), HelpTopic::PlotAddSeries,
        [this] { mnuEmptyAdd_Click(); });

    // The Edit menu for a plot with series; mnuEdit_Click runs just before it opens, choosing the
    // legend and current row that its items act on.
    mnuEdit = menu("mnuEdit", QStringLiteral("&Edit"), HelpTopic::PlotEditMenu);
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmTimeChild::mnuEdit_Click);
    addItem(mnuEdit, "mnuPopInserti", QStringLiteral("&Insert Series..."),
        HelpTopic::PlotInsertSeries, [this] { AddSeries(false, false); });
    mnuEdit->addSeparator();
    // Hidden at first; UpdateLegendMenus shows and enables it only for scatter graphs.
    addItem(mnuEdit, "mnuPopDatesi", QStringLiteral("Set &Dates..."), HelpTopic::PlotSetDates, {})
        ->setVisible(false);
    addItem(mnuEdit, "mnuPopSelecti", QStringLiteral("Set"), HelpTopic::PlotSetItems,
        [this] { AddSeries(true, true); });
    addItem(mnuEdit, "mnuSetMajor", QStringLiteral("Set Major"), HelpTopic::PlotSetMajor, [this] {
        mnuSetMajor_Click();
    })->setShortcut(QKeySequence(Qt::Key_F2));
    mnuEdit->addSeparator();
    addItem(
        mnuEdit, "mnuPopColori", QStringLiteral("Set &Color..."), HelpTopic::PlotSeriesColour, {});
    addItem(mnuEdit, "mnuPopSymboli", QStringLiteral("Set &Symbol..."), HelpTopic::PlotSeriesSymbol,
        {});
    addItem(mnuEdit, "mnuPopShowRegressioni", QStringLiteral("Show &Regression Line"),
        HelpTopic::PlotSeriesRegression, {})
        ->setCheckable(true);
    mnuEdit->addSeparator();
    // side is read once, before either call, so the second call takes the list opposite the one
    // active at the click, whatever the first call leaves in ActiveLegend; selected series go from
    // both lists.
    addItem(mnuEdit, "mnuPopDeletei", QStringLiteral("De&lete Series"), HelpTopic::PlotDeleteSeries,
        [this] {
            const int side = ActiveLegend;
            DeleteSelectedLines(side);
            DeleteSelectedLines(1 - side);
        })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEdit->addSeparator();
    // The Edit menu's Select All and Select None cover both legends, unlike the popup's, which
    // cover only the active one.
    addItem(mnuEdit, "mnuPopSelectAlli", QStringLiteral("Select &All"), HelpTopic::PlotSelectAll,
        [this] {
            SetLegendSelection(0, true);
            SetLegendSelection(1, true);
        })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    addItem(mnuEdit, "mnuPopSelectNonei", QStringLiteral("Select &None"), HelpTopic::PlotSelectNone,
        [this] {
            SetLegendSelection(0, false);
            SetLegendSelection(1, false);
        })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // The window starts with the empty Edit menu shown, and that menu holds Alt+E.
    ShowSeriesEditMenu(false);

    mnuView = menu("mnuView", QStringLiteral("&View"), HelpTopic::PlotViewMenu);
    connect(mnuView, &QMenu::aboutToShow, this, &frmTimeChild::mnuView_Click);
    addItem(mnuView, "mnuShowLeftRegression", QStringLiteral("Show &Left Regression Line"),
        HelpTopic::PlotAxisRegression, [this] { mnuShowRegression(0); })
        ->setCheckable(true);
    addItem(mnuView, "mnuShowRightRegression", QStringLiteral("Show &Right Regression Line"),
        HelpTopic::PlotAxisRegression, [this] { mnuShowRegression(1); })
        ->setCheckable(true);
    addItem(
        mnuView, "mnuPopPickSamplesi", QStringLiteral("&View Samples"), HelpTopic::PlotSamples, {});
    addItem(
        mnuView, "mnuSummary", QStringLiteral("View &Summary"), HelpTopic::RegressionSummary, {});
    mnuView->addSeparator();
    addItem(mnuView, "mnuRefresh", QStringLiteral("Re&fresh"), HelpTopic::PlotRefresh, [this] {
        RefreshView(QStringLiteral("Database"));
    })->setShortcut(QKeySequence(Qt::Key_F5));
    // View Samples and View Summary follow the legends as series come and go,
    // not only when the View menu opens.
    for (QListWidget* list : lstLegend)
        for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(list->model(), change, this, &frmTimeChild::UpdateViewItems);
    // Sets the two View items once now, before any legend row has been added or removed.
    UpdateViewItems();

    // The popup of a legend entry; its delete and select items act on ActiveLegend only, the list
    // that was clicked.
    mnuPopup = menu("mnuPopup", QStringLiteral("Popup"), HelpTopic::PlotSeriesPopup);
    addItem(mnuPopup, "mnuPopInsert", QStringLiteral("Insert Series..."),
        HelpTopic::PlotInsertSeries, [this] { AddSeries(false, false); });
    mnuPopup->addSeparator();
    addItem(mnuPopup, "mnuPopDates", QStringLiteral("Set Dates..."), HelpTopic::PlotSetDates, {})
        ->setVisible(false);
    addItem(mnuPopup, "mnuPopSelect", QStringLiteral("Set"), HelpTopic::PlotSetItems,
        [this] { AddSeries(true, false); });
    mnuPopup->addSeparator();
    addItem(
        mnuPopup, "mnuPopColor", QStringLiteral("Set Color..."), HelpTopic::PlotSeriesColour, {});
    addItem(
        mnuPopup, "mnuPopSymbol", QStringLiteral("Set Symbol..."), HelpTopic::PlotSeriesSymbol, {});
    addItem(mnuPopup, "mnuPopShowRegression", QStringLiteral("Show Regression Line"),
        HelpTopic::PlotSeriesRegression, {})
        ->setCheckable(true);
    mnuPopup->addSeparator();
    addItem(
        mnuPopup, "mnuPopPickSamples", QStringLiteral("View Samples"), HelpTopic::PlotSamples, {});
    mnuPopup->addSeparator();
    addItem(mnuPopup, "mnuPopDelete", QStringLiteral("Delete Series"), HelpTopic::PlotDeleteSeries,
        [this] { DeleteSelectedLines(ActiveLegend); });
    mnuPopup->addSeparator();
    addItem(mnuPopup, "mnuPopSelectAll", QStringLiteral("Select All"), HelpTopic::PlotSelectAll,
        [this] { SetLegendSelection(ActiveLegend, true); });
    addItem(mnuPopup, "mnuPopSelectNone", QStringLiteral("Select None"), HelpTopic::PlotSelectNone,
        [this] { SetLegendSelection(ActiveLegend, false); });

    // Shown instead of mnuPopup when the clicked legend has no series.
    mnuEmpty = menu("mnuEmpty", QStringLiteral("Empty"), HelpTopic::PlotEmptyPopup);
    addItem(mnuEmpty, "mnuEmptyAdd", QStringLiteral("Select"), HelpTopic::PlotEmptyPopup, [this] {
        // With no major item chosen yet, the item asks for one (its text is then "Select Plot
        // Type") and refreshes the caption only when one is chosen; otherwise it adds a series.
        if (Document.MajorItem.isEmpty()) {
            if (GetMajor())
                SetCaption();
        } else {
            mnuEmptyAdd_Click();
        }
    });
    // The window's own keys, seen before its controls: each looks only at its
    // own modifier, so Ctrl+Shift+P prints too.
    auto key = [this](const char* name, QList<QKeySequence> keys, std::function<void()> handler) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        // The key fires only while the focus is inside this window, so several open plot windows
        // do not compete for it.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, std::move(handler));
        addAction(a);
        actions.insert(QLatin1String(name), a);
    };
    key("keyPrint",
        {QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        [this] {
            // printHook is set from outside; without it Ctrl+P does nothing.
            if (printHook)
                printHook();
        });
    key("keyLegendPopup",
        {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10)},
        [this] { ShiftF10(); });
    // The menus' shortcuts work while the window has the focus, whichever
    // menu bar is shown.
    for (QAction* a : std::as_const(actions))
        if (!a->shortcut().isEmpty()) {
            // The same context as the window's own keys, so a menu key fires only for the window
            // that has the focus.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
}

void frmTimeChild::ShowSeriesEditMenu(bool series)
{
    // The two Edit menus share a place on the menu bar and the key Alt+E. A
    // menu bar answers the access key of a hidden menu too, taking turns with
    // the shown one, so only the shown menu carries it.
    const QString withKey = QStringLiteral("&Edit");
    const QString withoutKey = QStringLiteral("Edit");
    // For example, series = true gives mnuEdit "&Edit" and shows it, while mnuEditEmpty becomes
    // "Edit" and is hidden.
    mnuEdit->setTitle(series ? withKey : withoutKey);
    mnuEditEmpty->setTitle(series ? withoutKey : withKey);
    mnuEdit->menuAction()->setVisible(series);
    mnuEditEmpty->menuAction()->setVisible(!series);
}

QList<QMenu*> frmTimeChild::childMenus() const
{
    // The first document menu comes first, then both Edit menus and View, then the rest of the
    // document menus; value(0) gives null when there are no document menus, and MenuKey skips null
    // entries.
    QList<QMenu*> menus {documentMenus.value(0), mnuEditEmpty, mnuEdit, mnuView};
    menus += documentMenus.mid(1);
    return menus;
}

void frmTimeChild::mnuShowRegression(int side)
{
    // side 0 is the left axis and 1 the right, as the View items call it; the flag flips and the
    // plot is painted again.
    PlotAxis& axis = SideAxis(Document.PlotInfo, side);
    axis.ShowRegressionLine = !axis.ShowRegressionLine;
    Form_Paint();
}

void frmTimeChild::UpdateLegendMenus()
{
    // The item texts follow the document: whether a major item is chosen, and whether it is a
    // constituent graph (ConGraph) or a well graph.
    actions["mnuEmptyAdd"]->setText(Document.MajorItem.isEmpty()
            ? QStringLiteral("Select Plot Type")
            : QStringLiteral("Add Series..."));
    const bool con = Document.ConGraph;
    actions["mnuPopSelect"]->setText(
        con ? QStringLiteral("Set Wells...") : QStringLiteral("Set Constituents..."));
    actions["mnuPopSelecti"]->setText(
        con ? QStringLiteral("Set &Wells...") : QStringLiteral("Set Cons&tituents..."));
    actions["mnuSetMajor"]->setText(
        con ? QStringLiteral("Change Constituent") : QStringLiteral("Change Well"));
    const int side = ActiveLegend;
    QAction* dates = actions["mnuPopDates"];
    QAction* datesi = actions["mnuPopDatesi"];
    if (ScatterGraph()) {
        // CurrentLine is a 1-based row; the Set Dates texts change only when it is within the
        // series count, but the items are shown and enabled for any scatter graph.
        if (CurrentLine[std::size_t(side)] <= Document.TimeSeriesCount[std::size_t(side)]) {
            dates->setText(
                con ? QStringLiteral("Set Dates...") : QStringLiteral("Set Dates for Plot..."));
            datesi->setText(
                con ? QStringLiteral("Set &Dates...") : QStringLiteral("Set &Dates for Plot..."));
        }
        for (QAction* a : {dates, datesi}) {
            a->setVisible(true);
            a->setEnabled(true);
        }
    } else {
        for (QAction* a : {dates, datesi}) {
            a->setVisible(false);
            a->setEnabled(false);
        }
    }
    const int row = CurrentLine[std::size_t(side)];
    // Unchecked when there is no current row (0) or it lies past the last series; otherwise it
    // mirrors that series' own ShowRegressionLine.
    const bool shown = row >= 1 && row <= Document.TimeSeriesCount[std::size_t(side)]
        && Document.TimeSeriesLines(side, row).ShowRegressionLine;
    actions["mnuPopShowRegression"]->setChecked(shown);
    actions["mnuPopShowRegressioni"]->setChecked(shown);
}

// The list a menu acts on: the active one, or the other when only it has
// entries; -1 when both are empty.
[[nodiscard]] static int legendInUse(const std::array<QListWidget*, 2>& lists, int active)
{
    // For example, with active = 0, list 0 empty and list 1 holding three entries, the result is
    // 1.
    if (lists[std::size_t(active)]->count() > 0)
        return active;
    if (lists[std::size_t(1 - active)]->count() > 0)
        return 1 - active;
    return -1;
}

void frmTimeChild::mnuEdit_Click()
{
    // Runs as the Edit menu opens: the legend that has entries becomes active, gets a current row
    // (row 0 when it had none, set with NoUpdate so the selection is not cleared), and CurrentLine
    // takes that row 1-based.
    const int side = legendInUse(lstLegend, ActiveLegend);
    if (side >= 0) {
        ActiveLegend = side;
        QListWidget* list = lstLegend[std::size_t(side)];
        if (list->currentRow() < 0)
            list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        CurrentLine[std::size_t(side)] = list->currentRow() + 1;
        // The list has entries and a current row here, so currentItem is not null; selecting it
        // gives Delete and Set a series to act on.
        list->currentItem()->setSelected(true);
    }
    UpdateLegendMenus();
}

void frmTimeChild::mnuView_Click()
{
    // The two check marks are read from the axes each time the menu opens, since other commands
    // can change them.
    actions["mnuShowLeftRegression"]->setChecked(Document.PlotInfo.LeftAxis.ShowRegressionLine);
    actions["mnuShowRightRegression"]->setChecked(Document.PlotInfo.RightAxis.ShowRegressionLine);
    // Sets the active legend and current line as mnuEdit_Click does, but changes no selection.
    const int side = legendInUse(lstLegend, ActiveLegend);
    if (side >= 0) {
        ActiveLegend = side;
        QListWidget* list = lstLegend[std::size_t(side)];
        if (list->currentRow() < 0)
            list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        CurrentLine[std::size_t(side)] = list->currentRow() + 1;
    }
    UpdateViewItems();
}

void frmTimeChild::UpdateViewItems()
{
    // legendInUse gives -1 only when both legends are empty, so the items stay enabled while
    // either list has a series.
    const bool any = legendInUse(lstLegend, ActiveLegend) >= 0;
    actions["mnuPopPickSamplesi"]->setEnabled(any);
    actions["mnuSummary"]->setEnabled(any);
}

void frmTimeChild::SetLegendSelection(int side, bool selected)
{
    // ActiveLegend is read before and written back after, so whatever the selection changes set it
    // to, the active list stays the one it was.
    const int active = ActiveLegend;
    QListWidget* list = lstLegend[std::size_t(side)];
    const int current = list->currentRow();
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(selected);
    // The current row is put back with NoUpdate, which moves the current marker without changing
    // the selection just set.
    if (current >= 0)
        list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    ActiveLegend = active;
}

void frmTimeChild::setPopupShower(std::function<void(QMenu*, const QPoint&)> shower)
{
    // lstLegend_MouseUp calls this for every right-button popup, so it is to be set before the
    // legends take clicks.
    popupShower = std::move(shower);
}

void frmTimeChild::setSaveHooks(std::function<bool()> save, std::function<bool()> saveAs)
{
    saveHook = std::move(save);
    saveAsHook = std::move(saveAs);
}

// --- legend mouse -------------------------------------------------------------

[[nodiscard]] static int topIndexOf(const QListWidget* list)
{
    // The row shown at the top of the list, found at the viewport point (1,1); 0 when the list is
    // empty or no item is there. RowAt adds it to the row the pointer's y falls in.
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void frmTimeChild::lstLegend_MouseDown(int index, int button, double, double y)
{
    // Only a left press can begin dragging a series; right presses are settled on release.
    if (button != 1)
        return;
    QListWidget* list = lstLegend[std::size_t(index)];
    // RowAt gives a 1-based row, so rows 1 to count are entries and anything else is empty space
    // below or above them.
    const int row = LegendRules::RowAt(y, LegendItemHeight, topIndexOf(list));
    if (row >= 1 && row <= list->count()) {
        DragRow = row;
        DragSide = index;
        // The pointer shape in use is kept so the release can put it back after the
        // vertical-resize pointer of the drag.
        TimeSeriesService::SetLegendDragPointer(list->viewport()->cursor().shape());
        list->viewport()->setCursor(Qt::SizeVerCursor);
    } else {
        // A press outside the entries clears any drag, so the release moves nothing.
        DragRow = -1;
        DragSide = -1;
    }
}

void frmTimeChild::lstLegend_MouseMove(int index, double, double y)
{
    QListWidget* list = lstLegend[std::size_t(index)];
    if (list->count() == 0)
        return;
    // r is the 0-based row under the pointer; the tip is given only for a row that is both in the
    // list and within the document's series count, and an empty tip removes it.
    const int r = LegendRules::RowAt(y, LegendItemHeight, topIndexOf(list)) - 1;
    QString tip;
    if (r >= 0 && r < list->count() && r < Document.TimeSeriesCount[std::size_t(index)])
        tip = LegendRules::RegressionTip(Document.TimeSeriesLines(index, r + 1));
    list->setToolTip(tip);
}

bool frmTimeChild::lstLegend_MouseUp(int index, int button, double x, double y)
{
    // Any release on a legend makes it the active one and gives it the focus, so its keys and
    // menus act there.
    ActiveLegend = index;
    QListWidget* list = lstLegend[std::size_t(index)];
    list->setFocus();
    if (button == 2) {
        // PopupReady is false while a popup is being shown, so a second right release in that time
        // shows no other menu; it is set back after popupShower returns.
        if (!PopupReady)
            return false;
        PopupReady = false;
        CurrentLine[std::size_t(index)] = LegendRules::RowAt(y, LegendItemHeight, topIndexOf(list));
        // x and y come in twips relative to the viewport and are turned back into pixels to place
        // the menu on screen.
        const QPoint at
            = list->viewport()->mapToGlobal(QPoint(Twips::toPixelsX(x), Twips::toPixelsY(y)));
        const int row = CurrentLine[std::size_t(index)];
        // An empty side gets the empty menu; on a side with series, a release below the last entry
        // shows no menu at all.
        if (Document.TimeSeriesCount[std::size_t(index)] == 0) {
            UpdateLegendMenus();
            popupShower(mnuEmpty, at);
        } else if (row >= 1 && row <= Document.TimeSeriesCount[std::size_t(index)]) {
            // The clicked row is selected and made current without clearing the other selected
            // rows, so a popup command can act on several series.
            list->item(row - 1)->setSelected(true);
            list->setCurrentRow(row - 1, QItemSelectionModel::NoUpdate);
            UpdateLegendMenus();
            popupShower(mnuPopup, at);
        }
        PopupReady = true;
        return false;
    }
    // A left release ends only a drag begun on an entry by lstLegend_MouseDown.
    if (button != 1 || DragRow < 1 || DragSide < 0)
        return false;
    QListWidget* started = lstLegend[std::size_t(DragSide)];
    const double w0 = Twips::fromPixelsX(lstLegend[0]->width());
    const double w1 = Twips::fromPixelsX(lstLegend[1]->width());
    // DropSide chooses the list the pointer is over from x and the two widths in twips; -1 means
    // neither, and then only the pointer is put back.
    const int target = LegendRules::DropSide(DragSide, x, w0, w1);
    bool moved = false;
    if (target >= 0) {
        DropRow
            = LegendRules::RowAt(y, LegendItemHeight, topIndexOf(lstLegend[std::size_t(target)]));
        // For example, a series dragged from row 2 and dropped on row 2 of the same list does not
        // move, and its list stays the active one.
        moved = DropRow != DragRow || target != DragSide;
        if (moved) {
            // The keys and commands go on with the list that now holds the
            // series moved (MoveLine made it the active one).
            MoveLine(DragRow, DragSide, DropRow, target);
            lstLegend[std::size_t(target)]->setFocus();
        } else {
            ActiveLegend = DragSide;
        }
    }
    // The pointer is restored on the list the drag began in, and the drag state is cleared so the
    // next press starts afresh.
    started->viewport()->setCursor(Qt::CursorShape(TimeSeriesService::LegendDragPointer()));
    DragRow = -1;
    DragSide = -1;
    return moved;
}

bool frmTimeChild::MenuKey(const QKeyEvent& key) const
{
    // The typed key with its modifiers is compared as a whole sequence, so Ctrl+A matches only
    // Ctrl+A.
    const QKeySequence typed(key.keyCombination());
    const std::function<bool(const QMenu*)> holds = [&](const QMenu* menu) {
        for (const QAction* a : menu->actions()) {
            if (!a->isVisible())
                continue;
            // Submenus are searched through; hidden items and hidden menus do not count, so while
            // the plot has no series the Edit menu's Ctrl+A goes to the text box.
            if (a->menu() ? holds(a->menu()) : a->shortcuts().contains(typed))
                return true;
        }
        return false;
    };
    for (const QMenu* menu : childMenus())
        if (menu && menu->menuAction()->isVisible() && holds(menu))
            return true;
    return false;
}

bool frmTimeChild::eventFilter(QObject* watched, QEvent* event)
{
    // The menus' keys act wherever the keys are, as the menus and the help
    // say: the title and text boxes do not take them as their own editing keys
    // (select all and cut while the plot has series; Ctrl+E, which a box of
    // this desktop takes as "end of line", for Edit Sampling Data).
    if ((watched == txtTitle || watched == txtUserText) && event->type() == QEvent::ShortcutOverride
        && MenuKey(*static_cast<QKeyEvent*>(event)))
        return true;
    // An Alt key that no menu or control took (Alt+X: no menu of the window
    // has an X) types nothing: it is a command the user missed, not text.
    if ((watched == txtTitle || watched == txtUserText) && event->type() == QEvent::KeyPress
        && UnclaimedAltKeys::IsOne(*static_cast<QKeyEvent*>(event)))
        return true;
    // For both legends: focus tells which one is active, and mouse events are handled on each
    // list's viewport.
    for (int i = 0; i < 2; ++i) {
        QListWidget* list = lstLegend[std::size_t(i)];
        // The focus coming back to a list as a menu closes is no choice of
        // the user's: the list the menu chose when it opened stays the one
        // its command acts on.
        if (watched == list && event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
                ActiveLegend = i;
        }
        // Mouse events go to the viewport, not the list itself, so only the viewport's are handled
        // here.
        if (watched != list->viewport())
            continue;
        const auto type = event->type();
        // Any other event on a viewport passes on unchanged.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
            && type != QEvent::MouseButtonRelease)
            break;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Positions relative to the list where the press began, in twips.
        const QPointF p = mouse->position();
        // Pixel positions are cut to whole pixels before turning into twips, the unit the legend
        // handlers and LegendRules work in.
        const double x = Twips::fromPixelsX(int(p.x()));
        const double y = Twips::fromPixelsY(int(p.y()));
        // A left drag from an entry moves that series: the list does not
        // select the rows the pointer passes, and once the series has moved
        // its own rules for the release (which may clear the selection
        // there) have nothing to act on.
        const bool dragging = DragRow >= 1 && DragSide == i;
        if (type == QEvent::MouseButtonPress) {
            lstLegend_MouseDown(i, buttonCode(mouse->button()), x, y);
        } else if (type == QEvent::MouseMove) {
            lstLegend_MouseMove(i, x, y);
            // While the left button is held in a drag, moves are kept from the list so it does not
            // select the rows passed over.
            if (dragging && (mouse->buttons() & Qt::LeftButton))
                return true;
        } else if (lstLegend_MouseUp(i, buttonCode(mouse->button()), x, y)) {
            // A release that moved a series is kept from the list, whose selection rules would
            // otherwise act on rows that have changed.
            return true;
        }
        // A right press selects nothing by itself; the release decides.
        if (mouse->button() == Qt::RightButton)
            return true;
        // Left presses, other moves and releases that moved nothing go on to the list's own
        // handling.
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- plot clicks and keys ----------------------------------------------------

void frmTimeChild::picMem_MouseUp(int button, double x, double y)
{
    // Only a right click opens the options; x and y are positions in which the plot area spans 0
    // to 1 on each axis.
    if (button != 2)
        return;
    const PlotInfo& info = Document.PlotInfo;
    int page = 0;
    // Beside the plot area, left or right, and only where that axis is shown, gives page 1;
    // beneath it (y below 0 within the plot's width) gives page 3 for a scatter graph, else 2.
    if (y >= 0 && y <= 1 && x < 0 && info.LeftAxis.ShowAxis)
        page = 1;
    else if (y >= 0 && y <= 1 && x > 1 && info.RightAxis.ShowAxis)
        page = 1;
    else if (y < 0 && x >= 0 && x <= 1)
        page = info.ScatterGraph ? 3 : 2;
    // A click elsewhere opens nothing. For example, a right click beside a shown left axis of a
    // time-series plot passes 3 + 256 * 1 = 259, and one beneath a scatter graph passes 5 + 256 *
    // 3 = 773.
    if (page == 0)
        return;
    // The page mask offers the pages of this kind of plot; the page code
    // chooses the one shown.
    OpenPlotOptions((info.ScatterGraph ? 5 : 3) + 256 * page);
}

void frmTimeChild::keyPressEvent(QKeyEvent* event)
{
    // Keys go on to the base handling; the window's own keys and the menus' shortcuts come through
    // the actions made in BuildMenus.
    QWidget::keyPressEvent(event);
}

void frmTimeChild::ShiftF10()
{
    // When the active legend is empty, the other becomes active; if that one is empty too, its
    // current row is -1 and no popup opens.
    if (lstLegend[std::size_t(ActiveLegend)]->count() == 0)
        ActiveLegend = 1 - ActiveLegend;
    QListWidget* list = lstLegend[std::size_t(ActiveLegend)];
    // The popup is placed as a right release would be: x = 0 and y in the middle of the current
    // row, (current - top + 0.5) item heights down; for example current 5 with top 3 gives 2.5
    // heights.
    if (list->currentRow() >= 0)
        lstLegend_MouseUp(
            ActiveLegend, 2, 0, (list->currentRow() - topIndexOf(list) + 0.5) * LegendItemHeight);
}
