// frmTimeChild: the time-series window: load, public members, refresh and
// paint, layout and closing.
#include "timeseries/forms/frmTimeChild.h"

#include "app/FileUtils.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/Twips.h"
#include "app/forms/WindowHook.h"
#include "platform/Prompt.h"
#include "studydb/StudyChecks.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/data/AxisRescaling.h"
#include "timeseries/data/OffScaleList.h"
#include "timeseries/data/SeriesSamples.h"
#include "timeseries/forms/LegendSymbolDelegate.h"
#include "timeseries/forms/SeriesPickers.h"
#include "timeseries/forms/TextBoxLines.h"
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
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextCursor>
#include <QToolTip>

#include <algorithm>

namespace {

// Turns a twip box from the layout into a pixel rectangle.
[[nodiscard]] QRect pixels(const TimeChildLayout::Box& b)
{
    return Twips::toPixels(b.Left, b.Top, b.Width, b.Height);
}

} // namespace

// --- construction and load ---------------------------------------------------

frmTimeChild::frmTimeChild(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTimeChild"));
    setProperty("Tag", QStringLiteral("MDIChild"));
    HelpService::setContext(this, HelpTopic::TimeSeriesWindow);
    // An accepted close deletes the window, and the destructor then removes the window hooks.
    setAttribute(Qt::WA_DeleteOnClose);

    txtTitle = new QLineEdit(QStringLiteral("Title"), this);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setAlignment(Qt::AlignCenter);
    txtTitle->setFrame(false);
    QFont titleFont(QStringLiteral("MS Sans Serif"), 8);
    titleFont.setPointSizeF(8.25);
    titleFont.setBold(true);
    txtTitle->setFont(titleFont);
    // The box takes no more than the document keeps.
    txtTitle->setMaxLength(PlotDocument::UserTitleWidth);

    txtUserText = new QPlainTextEdit(this);
    txtUserText->setObjectName(QStringLiteral("txtUserText"));
    QFont userFont(QStringLiteral("Arial"));
    userFont.setPointSizeF(8.25);
    txtUserText->setFont(userFont);
    txtUserText->setFrameShape(QFrame::NoFrame);
    txtUserText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtUserText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no document margin, the text starts at the box's edge, matching the width that
    // MeasureUserText measures for.
    txtUserText->document()->setDocumentMargin(0);

    picView = new QFrame(this);
    picView->setObjectName(QStringLiteral("picView"));
    picView->setAutoFillBackground(true);
    QPalette grey = picView->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    picView->setPalette(grey);
    // The plot is drawn on picMem inside the grey picView. It is scrolled by moving picMem to
    // negative offsets, and every render sets the scale from PlotInfo and then draws the whole
    // document.
    picMem = new TimePlotPicture(picView);
    picMem->setRenderer([this](ImageSurface& surface) {
        TimeSeriesBase::SetPlotScale(surface, Document.PlotInfo);
        TimeSeriesBase::DrawPlot(surface, Document, false, 0, 1);
    });
    connect(picMem, &TimePlotPicture::released, this,
        [this](int button, double x, double y) { picMem_MouseUp(button, x, y); });

    scrHor = new QScrollBar(Qt::Horizontal, this);
    scrHor->setObjectName(QStringLiteral("scrHor"));
    scrVert = new QScrollBar(Qt::Vertical, this);
    scrVert->setObjectName(QStringLiteral("scrVert"));
    // A scroll value v moves the picture to -v on its axis; Form_Paint puts both back at 0.
    connect(
        scrHor, &QScrollBar::valueChanged, this, [this](int v) { picMem->move(-v, picMem->y()); });
    connect(
        scrVert, &QScrollBar::valueChanged, this, [this](int v) { picMem->move(picMem->x(), -v); });
    shpCorner = new QFrame(this);
    shpCorner->setObjectName(QStringLiteral("shpCorner"));
    // The scroll bars and corner start hidden, and ApplyLayout hides them again on every pass.
    for (QWidget* w : {static_cast<QWidget*>(scrHor), static_cast<QWidget*>(scrVert),
             static_cast<QWidget*>(shpCorner)})
        w->hide();

    // The symbol strip of each legend row is 255 twips wide.
    const int strip = Twips::toPixelsX(255);
    for (int i = 0; i < 2; ++i) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("lstLegend%1").arg(i));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setUniformItemSizes(true);
        list->setMouseTracking(true);
        list->setItemDelegate(new LegendSymbolDelegate(
            [this, i](int row, int& symbol, qint32& colour) {
                if (row < 0 || row >= Document.TimeSeriesCount[i])
                    return false;
                const PlotLine& line = Document.TimeSeriesLines(i, row + 1);
                symbol = line.Symbol;
                colour = line.Colour;
                return true;
            },
            strip, RowHeightPixels(), list));
        // Events of both the list and its viewport reach this window's event filter.
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        // The list's index is its side: side 0's lines set the left axis's units and side 1's
        // lines the right axis's.
        lstLegend[std::size_t(i)] = list;
    }

    lblOffScale = new QLabel(QStringLiteral("Off Scale:"), this);
    lblOffScale->setObjectName(QStringLiteral("lblOffScale"));
    cboOffScale = new QComboBox(this);
    cboOffScale->setObjectName(QStringLiteral("cboOffScale"));
    // The combo box shows this model, and ShowOffScale replaces its whole list.
    offScaleModel = new QStringListModel(this);
    cboOffScale->setModel(offScaleModel);
    picScroll = new QWidget(this);
    picScroll->setObjectName(QStringLiteral("picScroll"));

    txtTitle->installEventFilter(this);
    txtUserText->installEventFilter(this);
    connect(txtTitle, &QLineEdit::textChanged, this, &frmTimeChild::txtTitle_Change);
    connect(txtUserText, &QPlainTextEdit::textChanged, this, &frmTimeChild::txtUserText_Change);

    BuildMenus();
    BuildDocumentMenus();
    // The Database menu is the open study's: it follows the study as it
    // opens and closes, not only the commands that check the plot's study.
    connect(&DBWrapper(), &clsDBWrapper::studyChanged, this, &frmTimeChild::UpdateDatabaseMenu);
    // By default a popup menu runs modally at the given point; this member can be replaced to show
    // menus another way.
    popupShower = [](QMenu* menu, const QPoint& at) { menu->exec(at); };
    resize(sizeHint());
}

QSize frmTimeChild::sizeHint() const
{
    return Twips::toPixels(6975, 6795);
}

frmTimeChild::~frmTimeChild()
{
    // The hooks exist only once Form_Load has run.
    if (loaded) {
        WindowHook::UnhookWindow(picScroll);
        WindowHook::UnhookWindow(this);
    }
}

// Every entry point (SetCaption, Add, GetMajor) calls this, so the first one to run loads the
// window and later calls return at once.
void frmTimeChild::Form_Load()
{
    if (loaded)
        return;
    loaded = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    NextSeriesNumber = 1;
    // The site is reset first, so a window opened without a study carries an empty site.
    Document.Site = clsSite();
    if (clsDB32API* db = DBWrapper().clsMyDB())
        Document.Site.copy(db->Site());
    if (!Document.Site.Name.isEmpty()) {
        // With a site name, the picture and the vertical bar start right below the title, and the
        // title shows the site's name. settingTitle marks that text as set by the program.
        geometry.picView.Top = geometry.txtTitle.Top + geometry.txtTitle.Height;
        geometry.scrVert.Top = geometry.picView.Top;
        settingTitle = true;
        txtTitle->setText(Document.Site.Name);
        settingTitle = false;
    }
    // The document takes the boxes' trimmed texts as they stand at load.
    Document.UserTitle = txtTitle->text().trimmed();
    Document.UserText = txtUserText->toPlainText().trimmed();
    Document.TimeSeriesCount = {0, 0};
    Document.TimeSeriesLines.resize(0);
    Document.ScatterLines.resize(0);
    TimeSeriesBase::LoadDefaultAxesFromIni(
        Document.PlotInfo, QString(), QStringLiteral("TimeSeries"));
    for (QListWidget* list : lstLegend)
        list->clear();
    // One row's height: the lists' rows are all alike, so this holds from the
    // start, empty lists included.
    LegendItemHeight = RowHeightPixels() * Twips::perPixelY();
    VisibleRows = {0, 0};
    PopupReady = true;
    QApplication::restoreOverrideCursor();
    ShowSeriesEditMenu(false);
    // Units are looked up only with a study open. In a constituent plot both Y axes take the major
    // constituent's unit, and a scatter plot against a constituent gives its X axis that
    // constituent's unit.
    if (DBWrapper().clsMyDB()) {
        PlotInfo& info = Document.PlotInfo;
        if (Document.ConGraph) {
            const QString unit
                = TimeSeriesService::GetUnit(TimeSeriesBase::TextBeforeTab(Document.MajorItem));
            info.LeftAxis.Units = unit;
            info.RightAxis.Units = unit;
        }
        if (info.ScatterGraph && info.ScatterConGraph)
            info.ScatterXAxis.Units
                = TimeSeriesService::GetUnit(TimeSeriesBase::TextBeforeTab(info.ScatterAxisCon));
    }
    WindowHook::HookWindow(this);
    WindowHook::HookWindow(picScroll);
}

int frmTimeChild::RowHeightPixels() const
{
    return fontMetrics().height() + 2;
}

// --- public members -----------------------------------------------------------

void frmTimeChild::setCongraph(bool on)
{
    Document.ConGraph = on;
}

void frmTimeChild::setMajorItem(const QString& item)
{
    Document.MajorItem = item;
}

void frmTimeChild::setScatterGraph(bool on)
{
    Document.PlotInfo.ScatterGraph = on;
    HelpService::setContext(this, on ? HelpTopic::ScatterPlotWindow : HelpTopic::TimeSeriesWindow);
    // A scatter plot carries the program's icon; a time-series plot keeps its own.
    if (on)
        FormManipulation::SetFormIcon(this, 101);
}

// The scatter item goes to the constituent or the well field according to ScatterConGraph, and
// ScatterMajorItem reads by the same flag, so that flag must be set before the item.
void frmTimeChild::setScatterMajorItem(const QString& item)
{
    if (Document.PlotInfo.ScatterConGraph)
        Document.PlotInfo.ScatterAxisCon = item;
    else
        Document.PlotInfo.ScatterAxisWell = item;
}

QString frmTimeChild::ScatterMajorItem() const
{
    return Document.PlotInfo.ScatterConGraph ? Document.PlotInfo.ScatterAxisCon
                                             : Document.PlotInfo.ScatterAxisWell;
}

void frmTimeChild::SetCaption()
{
    using TimeSeriesBase::TextBeforeTab;
    const QString major = Document.MajorItem;
    const QString scatter = ScatterMajorItem();
    QString caption;
    // There are five captions. The part before a tab is taken only from items that are
    // constituents, except in a plain time-series plot, where the major item is always cut at the
    // tab.
    if (!ScatterGraph())
        caption = QStringLiteral("Time Series Plot for ") + TextBeforeTab(major);
    else if (Congraph() && ScatterConGraph())
        caption = QStringLiteral("Scatter Plot for ") + TextBeforeTab(major)
            + QStringLiteral(" (Y) vs. ") + TextBeforeTab(scatter) + QStringLiteral(" (X)");
    else if (Congraph())
        caption = QStringLiteral("Scatter Plot for ") + TextBeforeTab(major)
            + QStringLiteral(" at ") + scatter + QStringLiteral(" (X)");
    else if (ScatterConGraph())
        caption = QStringLiteral("Scatter Plot for ") + TextBeforeTab(scatter)
            + QStringLiteral(" at ") + major;
    else
        caption = QStringLiteral("Scatter Plot for ") + major + QStringLiteral(" vs. ") + scatter;
    // Form_Load copies the box into Document.UserText, so it runs first and the caption set
    // afterwards wins.
    Form_Load();
    // The window title may gain a ":n" suffix, while the user text keeps the plain caption.
    ShowCaption(caption);
    txtUserText->setPlainText(caption);
    Document.UserText = caption;
}

void frmTimeChild::Add(QString& itemSpec)
{
    Form_Load();
    // An empty or one-character spec is ignored.
    if (itemSpec.size() <= 1)
        return;
    ActiveLegend = 0;
    // The spec splits at its first '~'. In a constituent plot the new line pairs the major item
    // with the part after it; otherwise it pairs the part before it with the major item. For
    // example, "W1~C2" gives (major, "C2") or ("W1", major). A spec with no '~' leaves the
    // after-part empty.
    const qsizetype tilde = itemSpec.indexOf(QLatin1Char('~'));
    const QString before = tilde < 0 ? itemSpec : itemSpec.left(tilde);
    const QString after = tilde < 0 ? QString() : itemSpec.mid(tilde + 1);
    if (Document.ConGraph)
        AppendLine(Document.MajorItem, after);
    else
        AppendLine(before, Document.MajorItem);
    Document.UserText = ownCaption;
    txtUserText->setPlainText(Document.UserText);
    // The copy that RefreshView restores is taken after the append, so a failed requery would keep
    // the new line; removing the side's last line drops it.
    if (!RefreshView(QStringLiteral("Database")))
        RemoveLine(Document.TimeSeriesCount[std::size_t(ActiveLegend)], ActiveLegend);
}

bool frmTimeChild::GetMajor()
{
    Form_Load();
    // The plot's item is picked as Change Constituent / Change Well would; F1
    // there opens the page's section of a new plot, which tells of the box.
    const bool adverseEvent = Document.ConGraph;
    const HelpTopic newPlot
        = ScatterGraph() ? HelpTopic::PlotNewScatter : HelpTopic::PlotNewTimeSeries;
    // A scatter plot asks twice: each dialog says which axis its item is for.
    const QString y = ScatterGraph() ? QStringLiteral(" for the Y Axis") : QString();
    const QString name = adverseEvent
        ? PickConstituent(Document.MajorItem, QStringLiteral("Select Constituent") + y, newPlot)
        : PickWell(Document.MajorItem, QStringLiteral("Select Well") + y, newPlot);
    if (name.trimmed().isEmpty())
        return false;
    Document.MajorItem = name.trimmed();
    if (ScatterGraph()) {
        const QString x = QStringLiteral(" for the X Axis");
        const QString picked = ScatterConGraph()
            ? PickConstituent(ScatterMajorItem(), QStringLiteral("Select Constituent") + x, newPlot)
            : PickWell(ScatterMajorItem(), QStringLiteral("Select Well") + x, newPlot);
        // When the X pick is left empty, the Y choice already made stays in the document and the
        // method returns false.
        if (picked.trimmed().isEmpty())
            return false;
        setScatterMajorItem(picked.trimmed());
    }
    return true;
}

// --- refresh and paint -------------------------------------------------------

bool frmTimeChild::LoadLine(int side, int number, bool reload, QString* error)
{
    const PlotLine& line = Document.TimeSeriesLines(side, number);
    const auto result = TimeSeriesBase::LoadLineSamples(Document, line.Constituent, line.Well, side,
        number, reload, TimeSeriesService::Source(), TimeSeriesService::Reader());
    // Only a failed source counts as failure; any other result returns true. The error text is
    // written only when a buffer is given.
    if (result.Result == TimeSeriesBase::LoadLineResult::SourceFailed) {
        if (error)
            *error = result.Error;
        return false;
    }
    return true;
}

bool frmTimeChild::LoadAll(QString* error)
{
    // Every line of both sides is reloaded in order; the first failure stops the loop and returns
    // false.
    for (int side : {0, 1})
        for (int line = 1; line <= Document.TimeSeriesCount[std::size_t(side)]; ++line)
            if (!LoadLine(side, line, true, error))
                return false;
    return true;
}

void frmTimeChild::ReportFailure(const QString& text)
{
    Prompt::show({QStringLiteral("Database Error"),
        QStringLiteral("The plot's samples could not be read from the study.")
            + (text.isEmpty() ? QString() : QStringLiteral("\n") + text),
        Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
}

// The steps can combine in a fixed order: a Database requery, then new axes, then a Dates reload,
// then painting. False means a failed requery, which returns before painting, or an axis rescale
// that failed.
bool frmTimeChild::RefreshView(const QString& what, const PlotInfo* axes)
{
    bool ok = true;
    PlotInfo& info = Document.PlotInfo;
    const auto& counts = Document.TimeSeriesCount;
    auto units = [&] {
        TimeSeriesBase::SetAxisUnits(counts[0], info.LeftAxis, 0, Document.TimeSeriesLines);
        TimeSeriesBase::SetAxisUnits(counts[1], info.RightAxis, 1, Document.TimeSeriesLines);
        if (info.ScatterGraph) {
            TimeSeriesBase::SetAxisUnits(counts[0], info.ScatterXAxis, 0, Document.ScatterLines);
            TimeSeriesBase::SetAxisUnits(counts[1], info.ScatterXAxis, 1, Document.ScatterLines);
        }
    };
    auto regression = [&](int side) {
        TimeSeriesBase::ComputeAxisRegression(SideAxis(info, side), side, counts[side],
            info.ScatterGraph, Document.TimeSeriesLines, Document.ScatterLines);
    };
    auto tail = [&] {
        units();
        // Rescaling always runs, and ok keeps any earlier failure. The off-scale list is refreshed
        // only while everything has succeeded.
        ok = TimeSeriesBase::RescaleAxes(Document.TimeSeriesLines, Document.ScatterLines, info)
            && ok;
        if (ok)
            ShowOffScale(TimeSeriesBase::OffScaleEntries(Document));
    };
    // A failed read leaves the plot as it was before the command.
    const PlotDocument before = Document;
    if (what.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0) {
        // A true result from CheckSite stops the requery before anything is read.
        if (CheckSite(QStringLiteral("a database requery")))
            return false;
        QString error;
        if (!LoadAll(&error)) {
            Document = before;
            ReportFailure(error);
            return false;
        }
        regression(0);
        regression(1);
        tail();
    }
    if (axes) {
        // The given axes replace PlotInfo. Units are set before the rescale and set again after it
        // succeeds; on failure the given axes stay and painting still follows.
        info = *axes;
        units();
        if (TimeSeriesBase::RescaleAxes(Document.TimeSeriesLines, Document.ScatterLines, info)) {
            units();
            ShowOffScale(TimeSeriesBase::OffScaleEntries(Document));
        } else {
            ok = false;
        }
    }
    if (what.compare(QLatin1String("Dates"), Qt::CaseInsensitive) == 0) {
        // A constituent plot reloads only the active side's current line, when it is in range. A
        // well plot gives every line the major item's date selections and reloads them all. Load
        // failures are not checked on this path.
        if (Document.ConGraph) {
            const int side = ActiveLegend;
            const int line = CurrentLine[std::size_t(side)];
            if (line >= 1 && line <= counts[std::size_t(side)])
                LoadLine(side, line, false, nullptr);
            regression(side);
        } else {
            for (int side : {0, 1})
                for (int line = 1; line <= counts[std::size_t(side)]; ++line) {
                    Document.TimeSeriesLines(side, line).DateSelections
                        = Document.MajorItemDateSelections;
                    LoadLine(side, line, false, nullptr);
                }
            regression(0);
            regression(1);
        }
        tail();
    }
    Form_Paint();
    return ok;
}

void frmTimeChild::Form_Paint()
{
    // Painting is skipped while this window or its frame is minimised. Otherwise it scrolls back
    // to the origin, re-renders the plot and redraws both legends' symbols.
    if (isMinimized() || (parentWidget() && parentWidget()->isMinimized()))
        return;
    picMem->move(0, 0);
    scrHor->setValue(0);
    scrVert->setValue(0);
    picMem->render();
    for (QListWidget* list : lstLegend)
        list->viewport()->update();
}

void frmTimeChild::ShowOffScale(const QStringList& entries)
{
    offScaleModel->setStringList(entries);
    // Index -1 leaves the combo box blank when nothing is off scale.
    cboOffScale->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

void frmTimeChild::RefreshStrip(int side)
{
    lstLegend[std::size_t(side)]->viewport()->update();
}

// --- layout ------------------------------------------------------------------

void frmTimeChild::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmTimeChild::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmTimeChild::Form_Resize()
{
    // Resizing the frame or main window below can call this again; the flag turns those nested
    // calls away.
    if (layingOut)
        return;
    layingOut = true;
    // Outer sizes come from the MDI frame when there is one and inner sizes from this widget, so
    // their differences are the frame's borders.
    QWidget* frame
        = parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    // The main window takes part only when this widget is not itself top-level.
    QWidget* main = window() != this ? window() : nullptr;
    TimeChildLayout::Input in;
    in.Width = Twips::fromPixelsX(frame->width());
    in.Height = Twips::fromPixelsY(frame->height());
    in.InnerWidth = Twips::fromPixelsX(width());
    in.InnerHeight = Twips::fromPixelsY(height());
    in.FrameWidth = in.Width - in.InnerWidth;
    in.FrameHeight = in.Height - in.InnerHeight;
    in.Minimised = frame->isMinimized();
    in.Maximised = frame->isMaximized();
    // A maximised window fills the main window's client area. The state
    // changes before the size does, so the pass is told the size the window
    // takes, not the one it leaves (an icon's, after a minimised state, would
    // make the main window shrink to the window's minimum).
    const auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    if (in.Maximised && sub && sub->mdiArea()) {
        const QSize filled = sub->mdiArea()->viewport()->size();
        in.Width = Twips::fromPixelsX(filled.width());
        in.Height = Twips::fromPixelsY(filled.height());
        in.InnerWidth = in.Width;
        in.InnerHeight = in.Height;
        in.FrameWidth = 0;
        in.FrameHeight = 0;
    }
    in.MainMinimised = main && main->isMinimized();
    // The user text's lines at the width the pass gives its box.
    const double boxWidth = TimeChildLayout::UserTextWidth(geometry,
        std::max(in.Width, in.Minimised || in.Maximised ? 0.0 : TimeChildLayout::MinimumWidth));
    const UserTextMeasure measured = MeasureUserText(txtUserText->toPlainText(), boxWidth);
    in.UserTextLines = measured.Lines;
    in.UserTextLineHeight = measured.LineHeight;
    const TimeChildLayout::Result result = TimeChildLayout::Pass(geometry, in);
    // Only a framed window in the normal state is resized to the pass's size, and only when that
    // size differs.
    if (!in.Minimised && !in.Maximised && frame != this
        && (result.Width != in.Width || result.Height != in.Height))
        frame->resize(Twips::toPixelsX(result.Width), Twips::toPixelsY(result.Height));
    // A main size of 0 on an axis keeps the main window's current size there.
    if (main && (result.MainWidth > 0 || result.MainHeight > 0))
        main->resize(result.MainWidth > 0 ? Twips::toPixelsX(result.MainWidth) : main->width(),
            result.MainHeight > 0 ? Twips::toPixelsY(result.MainHeight) : main->height());
    // A stopped pass places no controls, and the guard is cleared in every case.
    if (!result.Stopped)
        ApplyLayout();
    layingOut = false;
}

void frmTimeChild::ApplyLayout()
{
    const TimeChildLayout::Controls& g = geometry;
    txtTitle->setGeometry(pixels(g.txtTitle));
    txtUserText->setGeometry(pixels(g.txtUserText));
    picView->setGeometry(pixels(g.picView));
    picMem->setGeometry(pixels(g.picMem));
    scrHor->setGeometry(pixels(g.scrHor));
    scrVert->setGeometry(pixels(g.scrVert));
    for (QWidget* w : {static_cast<QWidget*>(scrHor), static_cast<QWidget*>(scrVert),
             static_cast<QWidget*>(shpCorner)})
        w->hide();
    // Both scroll bars were just hidden, so neither can hold the focus.
    ScrHorHasFocus = false;
    ScrVertHasFocus = false;
    lstLegend[0]->setGeometry(pixels(g.lstLegend0));
    lstLegend[1]->setGeometry(pixels(g.lstLegend1));
    QRect label = pixels(g.lblOffScale);
    // The label is widened to the width its own text needs.
    label.setWidth(std::max(label.width(), lblOffScale->sizeHint().width()));
    lblOffScale->setGeometry(label);
    cboOffScale->setGeometry(pixels(g.cboOffScale));
    picScroll->setGeometry(pixels(g.picScroll));
    // A title wider than its box shows its beginning.
    QFont bold = font();
    bold.setBold(true);
    const bool wide = QFontMetrics(bold).horizontalAdvance(Document.UserTitle) > txtTitle->width();
    if (wide) {
        txtTitle->setAlignment(Qt::AlignLeft);
        txtTitle->setAlignment(Qt::AlignCenter);
    }
    // The title box shows the document's trimmed title.
    settingTitle = true;
    txtTitle->setText(Document.UserTitle.trimmed());
    settingTitle = false;
}

frmTimeChild::UserTextMeasure frmTimeChild::MeasureUserText(const QString& text, double width)
{
    // As the box lays the text out at the width it is given, so that it is
    // tall enough for every line it shows.
    const TextBoxLines::Measure measured
        = TextBoxLines::measure(*txtUserText, text, Twips::toPixelsX(width));
    return {measured.lines, Twips::fromPixelsY(measured.height) / measured.lines};
}

void frmTimeChild::txtTitle_Change()
{
    Document.UserTitle = txtTitle->text().trimmed();
}

bool frmTimeChild::KeepUserTextWidth()
{
    // Excess is the number of characters past the document's limit; a text within the limit is
    // left alone.
    const qsizetype excess = txtUserText->toPlainText().size() - PlotDocument::UserTextWidth;
    if (excess <= 0)
        return false;
    // What was typed or pasted ends at the cursor; a text set whole leaves
    // the cursor at its start, and loses its end.
    QTextCursor cut = txtUserText->textCursor();
    cut.clearSelection();
    // The excess is cut just before the cursor when that many characters precede it, and otherwise
    // from the text's end. For example, with a limit of 100, text of 105 and the cursor at 60,
    // characters 55 to 60 go; with the cursor at 3, the last 5 go.
    if (cut.position() >= excess)
        cut.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, int(excess));
    else {
        cut.movePosition(QTextCursor::End);
        cut.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, int(excess));
    }
    cut.removeSelectedText(); // changes the text again, within the width now
    return true;
}

void frmTimeChild::txtUserText_Change()
{
    // A cut re-enters this handler with the shortened text, which updates the document, so the
    // outer call stops here.
    if (KeepUserTextWidth())
        return;
    Document.UserText = txtUserText->toPlainText();
    // The text is measured at the box's current width, and heights within 2 twips of the current
    // one are ignored. A visible window then runs a full layout pass.
    const UserTextMeasure measured = MeasureUserText(Document.UserText, geometry.txtUserText.Width);
    const double h = TimeChildLayout::TypedUserTextHeight(measured.Lines, measured.LineHeight);
    // While typing the box grows to seven lines at most; a layout pass sizes
    // it for all its lines.
    if (h > 0 && std::abs(h - geometry.txtUserText.Height) > 2) {
        geometry.txtUserText.Height = h;
        txtUserText->setGeometry(pixels(geometry.txtUserText));
        if (isVisible())
            Form_Resize();
    }
}

// --- closing -------------------------------------------------------------------

bool frmTimeChild::QueryUnload()
{
    // An unchanged plot closes without asking.
    if (!DocumentChanged())
        return true;
    // Several plots may ask in turn (Exit): the one asked about is in front,
    // and named by its file; a plot not saved yet by its caption, which no
    // other plot of the area shares (new plots of one study share their title).
    BringForward();
    const QString file = QFileInfo(Document.FileName.trimmed()).fileName().trimmed();
    // The file's name is used when there is one, and otherwise the window title; when both are
    // empty the parentheses are left out.
    const QString name = file.isEmpty() ? windowTitle().trimmed() : file;
    const QString namePart
        = name.isEmpty() ? QString() : QStringLiteral("(") + name + QStringLiteral(") ");
    const QString text = QStringLiteral("This ")
        + (ScatterGraph() ? QStringLiteral("Scatter plot ") : QStringLiteral("Time Series plot "))
        + namePart + QStringLiteral("has changed.  Do you wish to save your changes?");
    // F1 on the question opens the window's page of closing (saving has its own).
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PlotClose));
    const Prompt::Answer answer = Prompt::show({MainTravenor::ApplicationTitle, text,
        Prompt::Icon::Question, Prompt::Buttons::YesNoCancel, 1});
    // No closes without saving. Cancel, or any answer other than Yes, keeps the window open.
    if (answer == Prompt::No)
        return true;
    if (answer != Prompt::Yes)
        return false;
    // Closing goes on only when the document was written: a failed save has
    // told the user and keeps the window open.
    if (!Document.FileName.isEmpty())
        return saveHook && saveHook();
    // Closing goes on only when the document was saved somewhere.
    return saveAsHook && saveAsHook();
}

void frmTimeChild::BringForward()
{
    // Outside an MDI frame there is nothing to bring forward.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame)
        return;
    if (frame->isMinimized())
        frame->showNormal();
    if (QMdiArea* area = frame->mdiArea())
        area->setActiveSubWindow(frame);
    frame->raise();
}

void frmTimeChild::ShowCaption(const QString& caption)
{
    ownCaption = caption;
    // The titles of the area's other plot windows are collected, and ":2", ":3" and so on are
    // appended until the title matches none of them, ignoring case. For example, "Time Series Plot
    // for W1" taken once gives "Time Series Plot for W1:2".
    QStringList taken;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && frame->mdiArea())
        for (QMdiSubWindow* other : frame->mdiArea()->subWindowList())
            if (other != frame && qobject_cast<frmTimeChild*>(other->widget()))
                taken << other->widget()->windowTitle();
    QString shown = caption;
    for (int n = 2; taken.contains(shown, Qt::CaseInsensitive); ++n)
        shown = caption + QLatin1Char(':') + QString::number(n);
    setWindowTitle(shown);
}

void frmTimeChild::showEvent(QShowEvent* event)
{
    // A plot joins its area when first shown: only then are the others'
    // captions known.
    if (!ownCaption.isNull())
        ShowCaption(ownCaption);
    QWidget::showEvent(event);
}

void frmTimeChild::closeEvent(QCloseEvent* event)
{
    // Closing goes on only when QueryUnload allows it.
    if (QueryUnload())
        event->accept();
    else
        event->ignore();
}

// --- registration ------------------------------------------------------------

void RegisterTimeSeriesWindow()
{
    // The main window builds new time-series windows through this factory.
    MainTravenor::SetTimeSeriesWindowFactory(
        []() -> TimeSeriesWindow* { return new frmTimeChild; });
}
