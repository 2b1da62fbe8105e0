// frmTimeChild: the time-series and scatter-plot window.
#include "frmTimeChild.h"

#include "AxisRescaling.h"
#include "FileUtils.h"
#include "HelpService.h"
#include "LegendRules.h"
#include "LegendSymbolDelegate.h"
#include "MainTravenor.h"
#include "OffScaleList.h"
#include "PageText.h"
#include "PlotRendering.h"
#include "Prompt.h"
#include "SeriesOperations.h"
#include "SeriesPickers.h"
#include "SeriesSamples.h"
#include "StudyChecks.h"
#include "TimePlotPicture.h"
#include "TimeSeriesBase.h"
#include "TimeSeriesService.h"
#include "TimeSeriesViews.h"
#include "Twips.h"
#include "clsDB32API.h"
#include "clsDBWrapper.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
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

QRect pixels(const TimeChildLayout::Box& b)
{
    return Twips::toPixels(b.Left, b.Top, b.Width, b.Height);
}

int buttonCode(Qt::MouseButton button)
{
    return button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 4;
}

const QString Tab = QStringLiteral("\t");

// The box's text with its line breaks as CR LF, where the line counter breaks.
QString crlfLines(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return out;
}

} // namespace

// --- construction and load ---------------------------------------------------

frmTimeChild::frmTimeChild(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTimeChild"));
    setProperty("Tag", QStringLiteral("MDIChild"));
    setProperty(HelpService::ContextProperty, 17506);
    setAttribute(Qt::WA_DeleteOnClose);

    txtTitle = new QLineEdit(QStringLiteral("Title"), this);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setAlignment(Qt::AlignCenter);
    txtTitle->setFrame(false);
    QFont titleFont(QStringLiteral("MS Sans Serif"), 8);
    titleFont.setPointSizeF(8.25);
    titleFont.setBold(true);
    txtTitle->setFont(titleFont);

    txtUserText = new QPlainTextEdit(this);
    txtUserText->setObjectName(QStringLiteral("txtUserText"));
    QFont userFont(QStringLiteral("Arial"));
    userFont.setPointSizeF(8.25);
    txtUserText->setFont(userFont);
    txtUserText->setFrameShape(QFrame::NoFrame);
    txtUserText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtUserText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtUserText->document()->setDocumentMargin(0);

    picView = new QFrame(this);
    picView->setObjectName(QStringLiteral("picView"));
    picView->setAutoFillBackground(true);
    QPalette grey = picView->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    picView->setPalette(grey);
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
    connect(
        scrHor, &QScrollBar::valueChanged, this, [this](int v) { picMem->move(-v, picMem->y()); });
    connect(
        scrVert, &QScrollBar::valueChanged, this, [this](int v) { picMem->move(picMem->x(), -v); });
    shpCorner = new QFrame(this);
    shpCorner->setObjectName(QStringLiteral("shpCorner"));
    for (QWidget* w : {static_cast<QWidget*>(scrHor), static_cast<QWidget*>(scrVert),
             static_cast<QWidget*>(shpCorner)})
        w->hide();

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
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        lstLegend[std::size_t(i)] = list;
    }

    lblOffScale = new QLabel(QStringLiteral("Off Scale:"), this);
    lblOffScale->setObjectName(QStringLiteral("lblOffScale"));
    cboOffScale = new QComboBox(this);
    cboOffScale->setObjectName(QStringLiteral("cboOffScale"));
    offScaleModel = new QStringListModel(this);
    cboOffScale->setModel(offScaleModel);
    picScroll = new QWidget(this);
    picScroll->setObjectName(QStringLiteral("picScroll"));

    connect(txtTitle, &QLineEdit::textChanged, this, &frmTimeChild::txtTitle_Change);
    connect(txtUserText, &QPlainTextEdit::textChanged, this, &frmTimeChild::txtUserText_Change);

    BuildMenus();
    popupShower = [](QMenu* menu, const QPoint& at) { menu->exec(at); };
    const QSize design = Twips::toPixels(6975, 6795);
    resize(design);
}

frmTimeChild::~frmTimeChild() = default;

void frmTimeChild::Form_Load()
{
    if (loaded)
        return;
    loaded = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    NextSeriesNumber = 1;
    Document.Site = clsSite();
    if (clsDB32API* db = DBWrapper().clsMyDB())
        Document.Site.copy(db->Site());
    if (!Document.Site.Name.isEmpty()) {
        geometry.picView.Top = geometry.txtTitle.Top + geometry.txtTitle.Height;
        geometry.scrVert.Top = geometry.picView.Top;
        settingTitle = true;
        txtTitle->setText(Document.Site.Name);
        settingTitle = false;
    }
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
    mnuEditEmpty->menuAction()->setVisible(true);
    mnuEdit->menuAction()->setVisible(false);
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
    setProperty(HelpService::ContextProperty, on ? 17508 : 17506);
}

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
    Form_Load();
    setWindowTitle(caption);
    txtUserText->setPlainText(caption);
    Document.UserText = caption;
}

void frmTimeChild::Add(QString& itemSpec)
{
    Form_Load();
    if (itemSpec.size() <= 1)
        return;
    ActiveLegend = 0;
    const qsizetype tilde = itemSpec.indexOf(QLatin1Char('~'));
    const QString before = tilde < 0 ? itemSpec : itemSpec.left(tilde);
    const QString after = tilde < 0 ? QString() : itemSpec.mid(tilde + 1);
    if (Document.ConGraph)
        AppendLine(Document.MajorItem, after);
    else
        AppendLine(before, Document.MajorItem);
    Document.UserText = windowTitle();
    txtUserText->setPlainText(Document.UserText);
    if (!RefreshView(QStringLiteral("Database"), false))
        RemoveLine(Document.TimeSeriesCount[std::size_t(ActiveLegend)], ActiveLegend);
}

bool frmTimeChild::GetMajor()
{
    Form_Load();
    // The plot's item is picked as Change Constituent / Change Well would.
    const bool adverseEvent = Document.ConGraph;
    const QString name = adverseEvent
        ? PickConstituent(Document.MajorItem, QStringLiteral("Select Constituent"))
        : PickWell(Document.MajorItem, QStringLiteral("Select Well"));
    if (name.trimmed().isEmpty())
        return false;
    Document.MajorItem = name.trimmed();
    if (ScatterGraph()) {
        const QString x = ScatterConGraph()
            ? PickConstituent(ScatterMajorItem(), QStringLiteral("Select Constituent"))
            : PickWell(ScatterMajorItem(), QStringLiteral("Select Well"));
        if (x.trimmed().isEmpty())
            return false;
        setScatterMajorItem(x.trimmed());
    }
    return true;
}

void frmTimeChild::OpenFile(const QString& file)
{
    // Plot documents are read by the document code, which is not part of
    // this window yet: the window stays empty.
    Form_Load();
    Q_UNUSED(file);
}

// --- refresh and paint -------------------------------------------------------

bool frmTimeChild::LoadLine(int side, int number, bool reload, QString* error)
{
    const PlotLine& line = Document.TimeSeriesLines(side, number);
    const auto result = TimeSeriesBase::LoadLineSamples(Document, line.Constituent, line.Well, side,
        number, reload, TimeSeriesService::Source(), TimeSeriesService::Reader());
    if (result.Result == TimeSeriesBase::LoadLineResult::SourceFailed) {
        if (error)
            *error = result.Error;
        return false;
    }
    return true;
}

bool frmTimeChild::LoadAll(QString* error)
{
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

bool frmTimeChild::RefreshView(const QString& what, bool axesChanged)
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
        ok = TimeSeriesBase::RescaleAxes(Document.TimeSeriesLines, Document.ScatterLines, info)
            && ok;
        if (ok)
            ShowOffScale(TimeSeriesBase::OffScaleEntries(Document));
    };
    // A failed read leaves the plot as it was before the command.
    const PlotDocument before = Document;
    if (what.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0) {
        if (MainTravenor::CheckPlotSite(Document.Site, QStringLiteral("a database requery")))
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
    if (axesChanged) {
        info = TimeSeriesBase::PlotInfoEditBuffer();
        units();
        if (TimeSeriesBase::RescaleAxes(Document.TimeSeriesLines, Document.ScatterLines, info)) {
            units();
            ShowOffScale(TimeSeriesBase::OffScaleEntries(Document));
        } else {
            ok = false;
        }
    }
    if (what.compare(QLatin1String("Dates"), Qt::CaseInsensitive) == 0) {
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
    cboOffScale->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

void frmTimeChild::RefreshStrip(int side)
{
    lstLegend[std::size_t(side)]->viewport()->update();
}

// --- series operations -------------------------------------------------------

QString frmTimeChild::LegendEntryText(const PlotLine& line) const
{
    return Tab + (Document.ConGraph ? line.Well : line.Constituent);
}

void frmTimeChild::UpdateEditMenus()
{
    const bool any = Document.TimeSeriesCount[0] > 0 || Document.TimeSeriesCount[1] > 0;
    if (any && mnuEditEmpty->menuAction()->isVisible()) {
        mnuEditEmpty->menuAction()->setVisible(false);
        mnuEdit->menuAction()->setVisible(true);
        UpdateLegendMenus();
    } else if (!any && mnuEdit->menuAction()->isVisible()) {
        mnuEdit->menuAction()->setVisible(false);
        mnuEditEmpty->menuAction()->setVisible(true);
    }
}

void frmTimeChild::RefreshSeries(const QList<int>& sides)
{
    ShowOffScale(SeriesOperations::RefreshAxes(Document, sides));
    Form_Paint();
    for (int side : {0, 1})
        if (sides.contains(side))
            RefreshStrip(side);
}

void frmTimeChild::AppendLine(const QString& constituentName, const QString& wellName)
{
    const int s = ActiveLegend;
    PlotLine line = SeriesOperations::NewLine(constituentName, wellName, NextSeriesNumber,
        TimeSeriesService::DefaultSymbolSize(), ScatterGraph());
    ++NextSeriesNumber;
    line.Position = qint16(lstLegend[std::size_t(s)]->count());
    const int n = SeriesOperations::AppendLine(Document, s, line);
    lstLegend[std::size_t(s)]->addItem(LegendEntryText(Document.TimeSeriesLines(s, n)));
    RefreshStrip(s);
    UpdateEditMenus();
}

void frmTimeChild::RemoveLine(int row, int side)
{
    if (row < 1 || row > Document.TimeSeriesCount[std::size_t(side)])
        return;
    SeriesOperations::RemoveLine(Document, row, side);
    delete lstLegend[std::size_t(side)]->takeItem(row - 1);
    UpdateEditMenus();
    RefreshSeries({side});
}

void frmTimeChild::DeleteSelectedLines(int side)
{
    QListWidget* list = lstLegend[std::size_t(side)];
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    SeriesOperations::RemoveRows(Document, side, rows);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        delete list->takeItem(*it);
    if (Document.TimeSeriesCount[std::size_t(side)] == 0)
        list->setCurrentRow(-1);
    UpdateEditMenus();
    RefreshSeries({side});
}

void frmTimeChild::MoveLine(int fromRow, int fromSide, int toRow, int toSide)
{
    const int target = SeriesOperations::MoveTarget(Document, fromRow, fromSide, toRow, toSide);
    if (target < 0)
        return;
    QListWidget* from = lstLegend[std::size_t(fromSide)];
    QListWidget* to = lstLegend[std::size_t(toSide)];
    QListWidgetItem* item = from->takeItem(fromRow - 1);
    const bool selected = item->isSelected();
    const int at = (fromSide == toSide && target > fromRow) ? target - 2 : target - 1;
    to->insertItem(at, item);
    item->setSelected(selected);
    SeriesOperations::MoveLine(Document, fromRow, fromSide, target, toSide);
    RefreshSeries({0, 1});
}

void frmTimeChild::FillLegendLists()
{
    for (int side : {0, 1}) {
        QListWidget* list = lstLegend[std::size_t(side)];
        list->clear();
        for (int i = 1; i <= Document.TimeSeriesCount[std::size_t(side)]; ++i)
            list->addItem(LegendEntryText(Document.TimeSeriesLines(side, i)));
        RefreshStrip(side);
    }
}

// --- adding series and the major item ---------------------------------------

frmTimeChild::Snapshot frmTimeChild::TakeSnapshot() const
{
    Snapshot snapshot;
    snapshot.document = Document;
    snapshot.nextSeriesNumber = NextSeriesNumber;
    for (std::size_t side = 0; side < 2; ++side) {
        const QListWidget* list = lstLegend[side];
        for (int i = 0; i < list->count(); ++i)
            snapshot.entries[side].append({list->item(i)->text(), list->item(i)->isSelected()});
        snapshot.current[side] = list->currentRow();
    }
    return snapshot;
}

void frmTimeChild::Restore(const Snapshot& snapshot)
{
    Document = snapshot.document;
    NextSeriesNumber = snapshot.nextSeriesNumber;
    for (std::size_t side = 0; side < 2; ++side) {
        QListWidget* list = lstLegend[side];
        list->clear();
        for (const auto& [text, selected] : snapshot.entries[side]) {
            list->addItem(text);
            list->item(list->count() - 1)->setSelected(selected);
        }
        list->setCurrentRow(snapshot.current[side], QItemSelectionModel::NoUpdate);
    }
    ShowOffScale(TimeSeriesBase::OffScaleEntries(Document));
    UpdateEditMenus();
}

QStringList frmTimeChild::readPicks(bool constituents, bool single, const QString& caption)
{
    const auto picks = SeriesPickers::Pick({constituents, single, caption}, this);
    QStringList names;
    if (picks)
        for (const QString& name : *picks)
            names << name.trimmed();
    return names;
}

QString frmTimeChild::PickConstituent(const QString& currentName, const QString& caption)
{
    TimeSeriesService::SetConstituentPreselection(currentName);
    const QStringList names = readPicks(true, true, caption);
    return names.isEmpty() ? QString() : names.first();
}

QString frmTimeChild::PickWell(const QString& currentName, const QString& caption)
{
    TimeSeriesService::SetWellPreselection(currentName);
    const QStringList names = readPicks(false, true, caption);
    return names.isEmpty() ? QString() : names.first();
}

void frmTimeChild::mnuEmptyAdd_Click()
{
    const bool empty = Document.TimeSeriesCount[0] <= 0 && Document.TimeSeriesCount[1] <= 0;
    const bool stop = empty
        ? MainTravenor::CheckDatabaseOpen(QStringLiteral("adding series"))
        : MainTravenor::CheckPlotSite(Document.Site, QStringLiteral("adding series"));
    if (stop)
        return;
    // The date selections of a plot are chosen by no dialog of this program,
    // so the date step of a scatter plot that follows a drug does nothing.
    AddSeries(false, false);
    Form_Paint();
    RefreshStrip(ActiveLegend);
}

void frmTimeChild::AddSeries(bool replaceSelected, bool bothSides)
{
    if (MainTravenor::CheckPlotSite(Document.Site, QStringLiteral("adding series")))
        return;
    const int s0 = ActiveLegend;
    const bool byDrug = Document.ConGraph; // the series differ by drug
    QListWidget* active = lstLegend[std::size_t(s0)];
    QStringList names;
    QString preselection;
    if (!replaceSelected) {
        if (byDrug)
            TimeSeriesService::SetWellPreselection(QString());
        else
            TimeSeriesService::SetConstituentPreselection(QString());
        names = readPicks(!byDrug, false, QString());
    } else {
        // The current entry, else the first selected one.
        int row = active->currentRow();
        for (int i = 0; i < active->count() && row < 0; ++i)
            if (active->item(i)->isSelected())
                row = i;
        if (row < 0)
            return;
        const PlotLine& line = Document.TimeSeriesLines(s0, row + 1);
        preselection = byDrug ? line.Well : line.Constituent;
        if (byDrug)
            TimeSeriesService::SetWellPreselection(preselection);
        else
            TimeSeriesService::SetConstituentPreselection(preselection);
        names = readPicks(!byDrug, true,
            byDrug ? QStringLiteral("Select Well") : QStringLiteral("Select Constituent"));
    }
    const int n0 = names.size();
    const bool scatter = ScatterGraph();
    QString failure;

    if (replaceSelected && n0 >= 1) {
        const std::array<int, 2> current {lstLegend[0]->currentRow(), lstLegend[1]->currentRow()};
        QList<int> sides {s0};
        if (bothSides)
            sides << 1 - s0;
        const Snapshot before = TakeSnapshot();
        for (int s : sides) {
            QListWidget* list = lstLegend[std::size_t(s)];
            for (int k = 0; k < list->count() && failure.isNull(); ++k) {
                if (!list->item(k)->isSelected())
                    continue;
                PlotLine& line = Document.TimeSeriesLines(s, k + 1);
                QString& field = byDrug ? line.Well : line.Constituent;
                if (names.first().compare(field, Qt::CaseInsensitive) == 0)
                    continue;
                field = names.first();
                if (scatter) {
                    PlotLine& companion = Document.ScatterLines(s, k + 1);
                    if (Document.ConGraph && ScatterConGraph())
                        companion.Well = names.first();
                    else if (!Document.ConGraph && !ScatterConGraph())
                        companion.Constituent = names.first();
                }
                if (!LoadLine(s, k + 1, true, &failure)) {
                    if (failure.isNull())
                        failure = QStringLiteral("");
                    break;
                }
                list->item(k)->setText(Tab + names.first());
            }
        }
        lstLegend[0]->setCurrentRow(current[0], QItemSelectionModel::NoUpdate);
        lstLegend[1]->setCurrentRow(current[1], QItemSelectionModel::NoUpdate);
        ActiveLegend = s0;
        // Nothing of a failed command stays: the plot and its legend as before.
        if (!failure.isNull())
            Restore(before);
        ShowOffScale(SeriesOperations::RefreshAxes(Document, sides));
        Form_Paint();
        RefreshStrip(s0);
        if (bothSides)
            RefreshStrip(1 - s0);
        if (!failure.isNull())
            ReportFailure(failure);
    } else if (!replaceSelected && n0 >= 1) {
        const int s = s0;
        QListWidget* list = lstLegend[std::size_t(s)];
        const int c = Document.TimeSeriesCount[std::size_t(s)];
        int n = n0;
        int p = CurrentLine[std::size_t(s)];
        if (p < 1 || p > c) {
            p = c + 1;
            CurrentLine[std::size_t(s)] = p;
        }
        const std::array<int, 2> current {lstLegend[0]->currentRow(), lstLegend[1]->currentRow()};
        const Snapshot before = TakeSnapshot();
        // Room for the new series before p; their legend entries start
        // unselected, the moved entries keep their marks.
        SeriesOperations::InsertLines(Document, s, p, n);
        for (int i = 0; i < n; ++i) {
            auto* item = new QListWidgetItem(QString());
            list->insertItem(p - 1 + i, item);
            item->setSelected(false);
        }
        const int n0Series = NextSeriesNumber;
        PlotLine templ = SeriesOperations::NewLine(
            QString(), QString(), n0Series, TimeSeriesService::DefaultSymbolSize(), scatter);
        PlotLine companionTemplate = templ;
        companionTemplate.ShowRegressionLine = false;
        int j = p;
        int k = 0;
        while (j <= p + n - 1) {
            PlotLine line = templ;
            const QString& name = names.at(k);
            if (byDrug) {
                line.Well = name;
                line.Constituent = Document.MajorItem;
            } else {
                line.Constituent = name;
                line.Well = Document.MajorItem;
            }
            const bool blank = name.isEmpty();
            if (blank) {
                Document.TimeSeriesLines(s, j) = templ;
                if (scatter)
                    Document.ScatterLines(s, j) = companionTemplate;
            } else {
                if (scatter && !Document.ConGraph)
                    line.DateSelections = Document.MajorItemDateSelections;
                line.Colour = SeriesOperations::SeriesColour(NextSeriesNumber);
                line.Symbol = SeriesOperations::SeriesSymbol(
                    TimeSeriesService::DefaultSymbolSize(), NextSeriesNumber);
                line.Line = 0;
                ++NextSeriesNumber;
                Document.TimeSeriesLines(s, j) = line;
                if (scatter)
                    Document.ScatterLines(s, j) = companionTemplate;
                const PlotLine& stored = Document.TimeSeriesLines(s, j);
                const auto result
                    = TimeSeriesBase::LoadLineSamples(Document, stored.Constituent, stored.Well, s,
                        j, true, TimeSeriesService::Source(), TimeSeriesService::Reader());
                if (result.Result == TimeSeriesBase::LoadLineResult::ReaderError100) {
                    SeriesOperations::RemoveLine(Document, j, s);
                    delete list->takeItem(j - 1);
                    --n;
                    ++k;
                    continue;
                }
                if (result.Result == TimeSeriesBase::LoadLineResult::SourceFailed) {
                    failure = result.Error.isNull() ? QStringLiteral("") : result.Error;
                    break;
                }
            }
            list->item(j - 1)->setText(LegendEntryText(Document.TimeSeriesLines(s, j)));
            // Every series read stays: no dialog chooses date selections, so
            // keeping a scatter series does not wait for them.
            j = j + 1;
            ++k;
        }
        lstLegend[0]->setCurrentRow(current[0], QItemSelectionModel::NoUpdate);
        lstLegend[1]->setCurrentRow(current[1], QItemSelectionModel::NoUpdate);
        ActiveLegend = s0;
        if (!failure.isNull())
            Restore(before);
        // Units, scales and the off-scale list once for all the new series.
        ShowOffScale(SeriesOperations::RefreshAxes(Document, {s0}));
        Form_Paint();
        RefreshStrip(s0);
        if (!failure.isNull())
            ReportFailure(failure);
    }
    UpdateEditMenus();
}

void frmTimeChild::mnuSetMajor_Click()
{
    if (MainTravenor::CheckPlotSite(
            Document.Site, QStringLiteral("switching the current constituent or sample point"))
        || ScatterGraph())
        return;
    const QString name = Document.ConGraph
        ? PickConstituent(Document.MajorItem, QStringLiteral("Select Constituent"))
        : PickWell(Document.MajorItem, QStringLiteral("Select Well"));
    if (name.isEmpty())
        return;
    const PlotDocument before = Document;
    const QString caption = windowTitle();
    if (Document.ConGraph) {
        Document.PlotInfo.LeftAxis.Units.clear();
        Document.PlotInfo.RightAxis.Units.clear();
    }
    Document.MajorItem = name.trimmed();
    SetCaption();
    for (int side : {0, 1})
        for (int i = 1; i <= Document.TimeSeriesCount[std::size_t(side)]; ++i) {
            PlotLine& line = Document.TimeSeriesLines(side, i);
            (Document.ConGraph ? line.Constituent : line.Well) = Document.MajorItem;
        }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = RefreshView(QStringLiteral("Database"), false);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // A declined check or a failed read: the plot keeps its old item.
        Document = before;
        setWindowTitle(caption);
        txtUserText->setPlainText(Document.UserText);
        Form_Paint();
    }
}

// --- menus ------------------------------------------------------------------

QAction* frmTimeChild::addItem(
    QMenu* menu, const char* name, const QString& caption, std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (handler)
        connect(action, &QAction::triggered, this, std::move(handler));
    actions.insert(QLatin1String(name), action);
    return action;
}

void frmTimeChild::BuildMenus()
{
    auto menu = [this](const char* name, const QString& title) {
        auto* m = new QMenu(title, this);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    mnuEditEmpty = menu("mnuEditEmpty", QStringLiteral("&Edit"));
    addItem(
        mnuEditEmpty, "mnuAdd", QStringLiteral("&Add Series..."), [this] { mnuEmptyAdd_Click(); });

    mnuEdit = menu("mnuEdit", QStringLiteral("&Edit"));
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmTimeChild::mnuEdit_Click);
    addItem(mnuEdit, "mnuPopInserti", QStringLiteral("&Insert Series..."),
        [this] { AddSeries(false, false); });
    mnuEdit->addSeparator();
    addItem(mnuEdit, "mnuPopDatesi", QStringLiteral("Set &Dates..."), {})->setVisible(false);
    addItem(mnuEdit, "mnuPopSelecti", QStringLiteral("Set"), [this] { AddSeries(true, true); });
    addItem(mnuEdit, "mnuSetMajor", QStringLiteral("Set Major"), [this] {
        mnuSetMajor_Click();
    })->setShortcut(QKeySequence(Qt::Key_F2));
    mnuEdit->addSeparator();
    addItem(mnuEdit, "mnuPopColori", QStringLiteral("Set &Color..."), {});
    addItem(mnuEdit, "mnuPopSymboli", QStringLiteral("Set &Symbol..."), {});
    addItem(mnuEdit, "mnuPopShowRegressioni", QStringLiteral("Show &Regression Line"), {})
        ->setCheckable(true);
    mnuEdit->addSeparator();
    addItem(mnuEdit, "mnuPopDeletei", QStringLiteral("De&lete Series"), [this] {
        const int side = ActiveLegend;
        DeleteSelectedLines(side);
        DeleteSelectedLines(1 - side);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEdit->addSeparator();
    addItem(mnuEdit, "mnuPopSelectAlli", QStringLiteral("Select &All"), [this] {
        SetLegendSelection(0, true);
        SetLegendSelection(1, true);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    addItem(mnuEdit, "mnuPopSelectNonei", QStringLiteral("Select &None"), [this] {
        SetLegendSelection(0, false);
        SetLegendSelection(1, false);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuEdit->menuAction()->setVisible(false);

    mnuView = menu("mnuView", QStringLiteral("&View"));
    connect(mnuView, &QMenu::aboutToShow, this, &frmTimeChild::mnuView_Click);
    addItem(mnuView, "mnuShowLeftRegression", QStringLiteral("Show &Left Regression Line"), [this] {
        mnuShowRegression(0);
    })->setCheckable(true);
    addItem(mnuView, "mnuShowRightRegression", QStringLiteral("Show &Right Regression Line"),
        [this] { mnuShowRegression(1); })
        ->setCheckable(true);
    addItem(mnuView, "mnuPopPickSamplesi", QStringLiteral("&View Samples"), {});
    addItem(mnuView, "mnuSummary", QStringLiteral("View &Summary"), {});
    mnuView->addSeparator();
    addItem(mnuView, "mnuRefresh", QStringLiteral("Re&fresh"), [this] {
        RefreshView(QStringLiteral("Database"), false);
    })->setShortcut(QKeySequence(Qt::Key_F5));

    mnuPopup = menu("mnuPopup", QStringLiteral("Popup"));
    addItem(mnuPopup, "mnuPopInsert", QStringLiteral("Insert Series..."),
        [this] { AddSeries(false, false); });
    mnuPopup->addSeparator();
    addItem(mnuPopup, "mnuPopDates", QStringLiteral("Set Dates..."), {})->setVisible(false);
    addItem(mnuPopup, "mnuPopSelect", QStringLiteral("Set"), [this] { AddSeries(true, false); });
    mnuPopup->addSeparator();
    addItem(mnuPopup, "mnuPopColor", QStringLiteral("Set Color..."), {});
    addItem(mnuPopup, "mnuPopSymbol", QStringLiteral("Set Symbol..."), {});
    addItem(mnuPopup, "mnuPopShowRegression", QStringLiteral("Show Regression Line"), {})
        ->setCheckable(true);
    mnuPopup->addSeparator();
    addItem(mnuPopup, "mnuPopPickSamples", QStringLiteral("View Samples"), {});
    mnuPopup->addSeparator();
    addItem(mnuPopup, "mnuPopDelete", QStringLiteral("Delete Series"),
        [this] { DeleteSelectedLines(ActiveLegend); });
    mnuPopup->addSeparator();
    addItem(mnuPopup, "mnuPopSelectAll", QStringLiteral("Select All"),
        [this] { SetLegendSelection(ActiveLegend, true); });
    addItem(mnuPopup, "mnuPopSelectNone", QStringLiteral("Select None"),
        [this] { SetLegendSelection(ActiveLegend, false); });

    mnuEmpty = menu("mnuEmpty", QStringLiteral("Empty"));
    addItem(mnuEmpty, "mnuEmptyAdd", QStringLiteral("Select"), [this] {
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
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, std::move(handler));
        addAction(a);
        actions.insert(QLatin1String(name), a);
    };
    key("keyPrint",
        {QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        [this] {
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
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
}

QList<QMenu*> frmTimeChild::childMenus() const
{
    return {mnuEditEmpty, mnuEdit, mnuView};
}

void frmTimeChild::mnuShowRegression(int side)
{
    PlotAxis& axis = SideAxis(Document.PlotInfo, side);
    axis.ShowRegressionLine = !axis.ShowRegressionLine;
    Form_Paint();
}

void frmTimeChild::UpdateLegendMenus()
{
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
    const bool shown = row >= 1 && row <= Document.TimeSeriesCount[std::size_t(side)]
        && Document.TimeSeriesLines(side, row).ShowRegressionLine;
    actions["mnuPopShowRegression"]->setChecked(shown);
    actions["mnuPopShowRegressioni"]->setChecked(shown);
}

// The list a menu acts on: the active one, or the other when only it has
// entries; -1 when both are empty.
static int legendInUse(const std::array<QListWidget*, 2>& lists, int active)
{
    if (lists[std::size_t(active)]->count() > 0)
        return active;
    if (lists[std::size_t(1 - active)]->count() > 0)
        return 1 - active;
    return -1;
}

void frmTimeChild::mnuEdit_Click()
{
    const int side = legendInUse(lstLegend, ActiveLegend);
    if (side >= 0) {
        ActiveLegend = side;
        QListWidget* list = lstLegend[std::size_t(side)];
        if (list->currentRow() < 0)
            list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        CurrentLine[std::size_t(side)] = list->currentRow() + 1;
        list->currentItem()->setSelected(true);
    }
    UpdateLegendMenus();
}

void frmTimeChild::mnuView_Click()
{
    actions["mnuShowLeftRegression"]->setChecked(Document.PlotInfo.LeftAxis.ShowRegressionLine);
    actions["mnuShowRightRegression"]->setChecked(Document.PlotInfo.RightAxis.ShowRegressionLine);
    const int side = legendInUse(lstLegend, ActiveLegend);
    if (side >= 0) {
        ActiveLegend = side;
        QListWidget* list = lstLegend[std::size_t(side)];
        if (list->currentRow() < 0)
            list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        CurrentLine[std::size_t(side)] = list->currentRow() + 1;
    }
    actions["mnuPopPickSamplesi"]->setEnabled(side >= 0);
    actions["mnuSummary"]->setEnabled(side >= 0);
}

void frmTimeChild::SetLegendSelection(int side, bool selected)
{
    const int active = ActiveLegend;
    QListWidget* list = lstLegend[std::size_t(side)];
    const int current = list->currentRow();
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(selected);
    if (current >= 0)
        list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    ActiveLegend = active;
}

void frmTimeChild::setPopupShower(std::function<void(QMenu*, const QPoint&)> shower)
{
    popupShower = std::move(shower);
}

void frmTimeChild::setSaveHooks(std::function<bool()> save, std::function<bool()> saveAs)
{
    saveHook = std::move(save);
    saveAsHook = std::move(saveAs);
}

// --- legend mouse -------------------------------------------------------------

static int topIndexOf(const QListWidget* list)
{
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void frmTimeChild::lstLegend_MouseDown(int index, int button, double, double y)
{
    if (button != 1)
        return;
    QListWidget* list = lstLegend[std::size_t(index)];
    const int row = LegendRules::RowAt(y, LegendItemHeight, topIndexOf(list));
    if (row >= 1 && row <= list->count()) {
        DragRow = row;
        DragSide = index;
        TimeSeriesService::SetLegendDragPointer(list->viewport()->cursor().shape());
        list->viewport()->setCursor(Qt::SizeVerCursor);
    } else {
        DragRow = -1;
        DragSide = -1;
    }
}

void frmTimeChild::lstLegend_MouseMove(int index, double, double y)
{
    QListWidget* list = lstLegend[std::size_t(index)];
    if (list->count() == 0)
        return;
    const int r = LegendRules::RowAt(y, LegendItemHeight, topIndexOf(list)) - 1;
    QString tip;
    if (r >= 0 && r < list->count() && r < Document.TimeSeriesCount[std::size_t(index)])
        tip = LegendRules::RegressionTip(Document.TimeSeriesLines(index, r + 1));
    list->setToolTip(tip);
}

void frmTimeChild::lstLegend_MouseUp(int index, int button, double x, double y)
{
    ActiveLegend = index;
    QListWidget* list = lstLegend[std::size_t(index)];
    list->setFocus();
    if (button == 2) {
        if (!PopupReady)
            return;
        PopupReady = false;
        CurrentLine[std::size_t(index)] = LegendRules::RowAt(y, LegendItemHeight, topIndexOf(list));
        const QPoint at
            = list->viewport()->mapToGlobal(QPoint(Twips::toPixelsX(x), Twips::toPixelsY(y)));
        const int row = CurrentLine[std::size_t(index)];
        if (Document.TimeSeriesCount[std::size_t(index)] == 0) {
            UpdateLegendMenus();
            popupShower(mnuEmpty, at);
        } else if (row >= 1 && row <= Document.TimeSeriesCount[std::size_t(index)]) {
            list->item(row - 1)->setSelected(true);
            list->setCurrentRow(row - 1, QItemSelectionModel::NoUpdate);
            UpdateLegendMenus();
            popupShower(mnuPopup, at);
        }
        PopupReady = true;
        return;
    }
    if (button != 1 || DragRow < 1 || DragSide < 0)
        return;
    QListWidget* started = lstLegend[std::size_t(DragSide)];
    const double w0 = Twips::fromPixelsX(lstLegend[0]->width());
    const double w1 = Twips::fromPixelsX(lstLegend[1]->width());
    const int target = LegendRules::DropSide(DragSide, x, w0, w1);
    if (target >= 0) {
        DropRow
            = LegendRules::RowAt(y, LegendItemHeight, topIndexOf(lstLegend[std::size_t(target)]));
        if (DropRow != DragRow || target != DragSide)
            MoveLine(DragRow, DragSide, DropRow, target);
        ActiveLegend = DragSide;
    }
    started->viewport()->setCursor(Qt::CursorShape(TimeSeriesService::LegendDragPointer()));
    DragRow = -1;
    DragSide = -1;
}

bool frmTimeChild::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 2; ++i) {
        QListWidget* list = lstLegend[std::size_t(i)];
        if (watched == list && event->type() == QEvent::FocusIn)
            ActiveLegend = i;
        if (watched != list->viewport())
            continue;
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
            && type != QEvent::MouseButtonRelease)
            break;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Positions relative to the list where the press began, in twips.
        const QPointF p = mouse->position();
        const double x = Twips::fromPixelsX(int(p.x()));
        const double y = Twips::fromPixelsY(int(p.y()));
        if (type == QEvent::MouseButtonPress)
            lstLegend_MouseDown(i, buttonCode(mouse->button()), x, y);
        else if (type == QEvent::MouseMove)
            lstLegend_MouseMove(i, x, y);
        else
            lstLegend_MouseUp(i, buttonCode(mouse->button()), x, y);
        // A right press selects nothing by itself; the release decides.
        if (mouse->button() == Qt::RightButton)
            return true;
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- plot clicks and keys ----------------------------------------------------

void frmTimeChild::picMem_MouseUp(int button, double x, double y)
{
    if (button != 2)
        return;
    const PlotInfo& info = Document.PlotInfo;
    int page = 0;
    if (y >= 0 && y <= 1 && x < 0 && info.LeftAxis.ShowAxis)
        page = 1;
    else if (y >= 0 && y <= 1 && x > 1 && info.RightAxis.ShowAxis)
        page = 1;
    else if (y < 0 && x >= 0 && x <= 1)
        page = info.ScatterGraph ? 3 : 2;
    if (page == 0)
        return;
    TimeSeriesBase::PlotInfoEditBuffer() = Document.PlotInfo;
    const int mode = (info.ScatterGraph ? 5 : 3) + 256 * page;
    if (plotOptionsOpener)
        plotOptionsOpener(*this, mode);
}

void frmTimeChild::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

void frmTimeChild::ShiftF10()
{
    if (lstLegend[std::size_t(ActiveLegend)]->count() == 0)
        ActiveLegend = 1 - ActiveLegend;
    QListWidget* list = lstLegend[std::size_t(ActiveLegend)];
    if (list->currentRow() >= 0)
        lstLegend_MouseUp(
            ActiveLegend, 2, 0, (list->currentRow() - topIndexOf(list) + 0.5) * LegendItemHeight);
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
    if (layingOut)
        return;
    layingOut = true;
    QWidget* frame
        = parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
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
    in.MainMinimised = main && main->isMinimized();
    // The user text's lines at the width the pass gives its box, counted in
    // the box's font on the plot's surface.
    ImageSurface& surface = picMem->Surface();
    surface.setFontName(txtUserText->font().family());
    surface.setFontBold(txtUserText->font().bold());
    surface.setFontSize(txtUserText->font().pointSizeF());
    surface.setScaleMode(Surface::ScaleMode::Twips);
    const double boxWidth = TimeChildLayout::UserTextWidth(geometry,
        std::max(in.Width, in.Minimised || in.Maximised ? 0.0 : TimeChildLayout::MinimumWidth));
    in.UserTextLines = Fixups::PrintWrappedLines(
        surface, crlfLines(txtUserText->toPlainText()), 0, 0, boxWidth, false, false);
    in.UserTextLineHeight = surface.textHeight(QStringLiteral("X"));
    const TimeChildLayout::Result result = TimeChildLayout::Pass(geometry, in);
    if (!in.Minimised && !in.Maximised && frame != this
        && (result.Width != in.Width || result.Height != in.Height))
        frame->resize(Twips::toPixelsX(result.Width), Twips::toPixelsY(result.Height));
    if (main && (result.MainWidth > 0 || result.MainHeight > 0))
        main->resize(result.MainWidth > 0 ? Twips::toPixelsX(result.MainWidth) : main->width(),
            result.MainHeight > 0 ? Twips::toPixelsY(result.MainHeight) : main->height());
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
    ScrHorHasFocus = false;
    ScrVertHasFocus = false;
    lstLegend[0]->setGeometry(pixels(g.lstLegend0));
    lstLegend[1]->setGeometry(pixels(g.lstLegend1));
    QRect label = pixels(g.lblOffScale);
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
    settingTitle = true;
    txtTitle->setText(Document.UserTitle.trimmed());
    settingTitle = false;
}

void frmTimeChild::txtTitle_Change()
{
    Document.UserTitle = txtTitle->text().trimmed();
}

void frmTimeChild::txtUserText_Change()
{
    Document.UserText = txtUserText->toPlainText();
    ImageSurface& surface = picMem->Surface();
    surface.setFontName(txtUserText->font().family());
    surface.setFontBold(txtUserText->font().bold());
    surface.setFontSize(txtUserText->font().pointSizeF());
    surface.setScaleMode(Surface::ScaleMode::Twips);
    const int n = Fixups::PrintWrappedLines(
        surface, crlfLines(Document.UserText), 0, 0, geometry.txtUserText.Width, false, false);
    const double h
        = TimeChildLayout::TypedUserTextHeight(n, surface.textHeight(QStringLiteral("X")));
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

bool frmTimeChild::DocumentChanged() const
{
    return Document.FileName.isEmpty()
        && (Document.TimeSeriesCount[0] > 0 || Document.TimeSeriesCount[1] > 0);
}

bool frmTimeChild::QueryUnload()
{
    if (!DocumentChanged())
        return true;
    QString name = FileUtils::GetFileNameOfPath(Document.FileName).trimmed();
    if (name.isEmpty())
        name = Document.UserTitle.trimmed();
    const QString namePart
        = name.isEmpty() ? QString() : QStringLiteral("(") + name + QStringLiteral(") ");
    const QString text = QStringLiteral("This ")
        + (ScatterGraph() ? QStringLiteral("Scatter plot ") : QStringLiteral("Time Series plot "))
        + namePart + QStringLiteral("has changed.  Do you wish to save your changes?");
    const Prompt::Answer answer = Prompt::show({MainTravenor::ApplicationTitle, text,
        Prompt::Icon::Question, Prompt::Buttons::YesNoCancel, 1});
    if (answer == Prompt::No)
        return true;
    if (answer != Prompt::Yes)
        return false;
    if (!Document.FileName.isEmpty()) {
        if (saveHook)
            saveHook();
        return true;
    }
    // Closing goes on only when the document was saved somewhere.
    return saveAsHook && saveAsHook();
}

void frmTimeChild::closeEvent(QCloseEvent* event)
{
    if (QueryUnload())
        event->accept();
    else
        event->ignore();
}

// --- registration ------------------------------------------------------------

void RegisterTimeSeriesWindow()
{
    MainTravenor::SetTimeSeriesWindowFactory(
        []() -> TimeSeriesWindow* { return new frmTimeChild; });
}
