// frmTimeChild: the series commands of the time-series window: append,
// remove, delete, move, refill, adding series through the pickers and
// changing the plot's item.
#include "timeseries/forms/frmTimeChild.h"

#include "analysis/forms/AnalysisCommands.h"
#include "app/FileUtils.h"
#include "app/forms/HelpService.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/Twips.h"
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

const QString Tab = QStringLiteral("\t");

} // namespace

// --- series operations -------------------------------------------------------

QString frmTimeChild::LegendEntryText(const PlotLine& line) const
{
    // On a ConGraph plot every line shares the MajorItem as its Constituent and differs by Well,
    // so the entry shows the Well; otherwise it shows the Constituent. The leading Tab matches the
    // text ReplaceSelectedSeries writes.
    return Tab + (Document.ConGraph ? line.Well : line.Constituent);
}

void frmTimeChild::UpdateEditMenus()
{
    // A side with no lines has a count of 0, so this is true only while at least one side holds a
    // series.
    const bool any = Document.TimeSeriesCount[0] > 0 || Document.TimeSeriesCount[1] > 0;
    // The menus are switched only when their visibility disagrees with the series count, so
    // repeated calls with no change do nothing. The legend menus are refreshed only on the switch
    // to the series menu.
    if (any && mnuEditEmpty->menuAction()->isVisible()) {
        ShowSeriesEditMenu(true);
        UpdateLegendMenus();
    } else if (!any && mnuEdit->menuAction()->isVisible()) {
        ShowSeriesEditMenu(false);
    }
}

void frmTimeChild::RefreshSeries(const QList<int>& sides)
{
    // RefreshAxes recomputes the given sides' axes and returns the off-scale list. The whole plot
    // is then repainted, but only the strips of the listed sides are redrawn, side 0 before side
    // 1.
    ShowOffScale(SeriesOperations::RefreshAxes(Document, sides));
    Form_Paint();
    for (int side : {0, 1})
        if (sides.contains(side))
            RefreshStrip(side);
}

void frmTimeChild::AppendLine(const QString& constituentName, const QString& wellName)
{
    // The line goes to the side whose legend is active. Each appended line takes the next series
    // number, and the counter is advanced so no two lines share one.
    const int s = ActiveLegend;
    PlotLine line = SeriesOperations::NewLine(constituentName, wellName, NextSeriesNumber,
        TimeSeriesService::DefaultSymbolSize(), ScatterGraph());
    ++NextSeriesNumber;
    // Position is the zero-based legend row the line will take, the current entry count. With 3
    // entries it is 3.
    line.Position = qint16(lstLegend[std::size_t(s)]->count());
    const int n = SeriesOperations::AppendLine(Document, s, line);
    // The entry is built from the line as the document stores it, at the 1-based index AppendLine
    // returned.
    lstLegend[std::size_t(s)]->addItem(LegendEntryText(Document.TimeSeriesLines(s, n)));
    RefreshStrip(s);
    UpdateEditMenus();
}

void frmTimeChild::RemoveLine(int row, int side)
{
    // Rows are 1-based. Row 0, or a row past the side's count, is ignored with no change.
    if (row < 1 || row > Document.TimeSeriesCount[std::size_t(side)])
        return;
    SeriesOperations::RemoveLine(Document, row, side);
    // takeItem gives the item up to the caller, and delete frees it. The legend row is one less
    // than the document row.
    delete lstLegend[std::size_t(side)]->takeItem(row - 1);
    UpdateEditMenus();
    RefreshSeries({side});
}

void frmTimeChild::DeleteSelectedLines(int side)
{
    QListWidget* list = lstLegend[std::size_t(side)];
    // The selected rows, zero-based and in ascending order.
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    SeriesOperations::RemoveRows(Document, side, rows);
    // Items are taken from the highest row down so the lower indexes stay valid. For rows {1,3},
    // taking 1 first would shift the old row 3 to 2.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        delete list->takeItem(*it);
    // Once the side is empty, no row stays current.
    if (Document.TimeSeriesCount[std::size_t(side)] == 0)
        list->setCurrentRow(-1);
    UpdateEditMenus();
    RefreshSeries({side});
}

void frmTimeChild::MoveLine(int fromRow, int fromSide, int toRow, int toSide)
{
    // MoveTarget vets the move before anything changes. A negative target leaves the document and
    // both lists untouched.
    const int target = SeriesOperations::MoveTarget(Document, fromRow, fromSide, toRow, toSide);
    if (target < 0)
        return;
    QListWidget* from = lstLegend[std::size_t(fromSide)];
    QListWidget* to = lstLegend[std::size_t(toSide)];
    QListWidgetItem* item = from->takeItem(fromRow - 1);
    // After the item is taken out of the same list, every later row moves up by one. Moving row 2
    // to target 5 inserts at index 3 (5 − 2). Moving it to target 1, or to the other side, inserts
    // at target − 1.
    const int at = (fromSide == toSide && target > fromRow) ? target - 2 : target - 1;
    to->insertItem(at, item);
    // The series moved is the one the user took: it alone stays selected,
    // current in its list, so that the commands that follow act on it.
    for (QListWidget* list : lstLegend)
        list->clearSelection();
    to->setCurrentItem(item, QItemSelectionModel::Select);
    ActiveLegend = toSide;
    // MoveTarget above refused what MoveLine refuses.
    (void)SeriesOperations::MoveLine(Document, fromRow, fromSide, target, toSide);
    // A move can change both sides' lines, so both axes and strips are refreshed.
    RefreshSeries({0, 1});
}

void frmTimeChild::FillLegendLists()
{
    for (int side : {0, 1}) {
        QListWidget* list = lstLegend[std::size_t(side)];
        // Both lists are rebuilt from the document alone, one entry per line, in document order.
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
    // The document is copied by value. Its MajorItemDateSelections pointer is shared with the
    // copy, not duplicated.
    snapshot.document = Document;
    snapshot.nextSeriesNumber = NextSeriesNumber;
    for (std::size_t side = 0; side < 2; ++side) {
        const QListWidget* list = lstLegend[side];
        for (int i = 0; i < list->count(); ++i)
            snapshot.entries[side].append({list->item(i)->text(), list->item(i)->isSelected()});
        // −1 when the list has no current row.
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
        // Entries come back with their own selection marks. Setting the current row with NoUpdate
        // keeps those marks unchanged.
        list->clear();
        for (const auto& [text, selected] : snapshot.entries[side]) {
            list->addItem(text);
            list->item(list->count() - 1)->setSelected(selected);
        }
        list->setCurrentRow(snapshot.current[side], QItemSelectionModel::NoUpdate);
    }
    // The off-scale list is taken from the restored document as it stands, with no axis
    // recomputation. Repainting is left to the caller.
    ShowOffScale(TimeSeriesBase::OffScaleEntries(Document));
    UpdateEditMenus();
}

QStringList frmTimeChild::readPicks(bool constituents, bool single, const QString& caption,
    const QString& preselection, HelpTopic help)
{
    // The drug picker preselects the drugs of the role the drug commands last
    // opened, as their dialog would.
    const auto picks = SeriesPickers::Pick(
        {constituents, single, caption, preselection, AnalysisCommands::LastDrugRole(), help},
        this);
    // A cancelled picker and an empty pick both give an empty list. Callers treat the two alike.
    QStringList names;
    if (picks)
        for (const QString& name : *picks)
            names << name.trimmed();
    return names;
}

QString frmTimeChild::PickConstituent(
    const QString& currentName, const QString& caption, HelpTopic help)
{
    const QStringList names = readPicks(true, true, caption, currentName, help);
    // A null QString when nothing was picked, so callers test isEmpty.
    return names.isEmpty() ? QString() : names.first();
}

QString frmTimeChild::PickWell(const QString& currentName, const QString& caption, HelpTopic help)
{
    const QStringList names = readPicks(false, true, caption, currentName, help);
    return names.isEmpty() ? QString() : names.first();
}

void frmTimeChild::mnuEmptyAdd_Click()
{
    // With no series on either side, only an open database is required; otherwise the plot's site
    // is checked. A true result stops the command.
    const bool empty = Document.TimeSeriesCount[0] <= 0 && Document.TimeSeriesCount[1] <= 0;
    const bool stop = empty ? StudyChecks::CheckDatabaseOpen(QStringLiteral("adding series"))
                            : CheckSite(QStringLiteral("adding series"));
    if (stop)
        return;
    // The date selections of a plot are chosen by no dialog of this program,
    // so the date step of a scatter plot that follows a drug does nothing.
    AddSeries(false, false, HelpTopic::PlotAddSeries);
    Form_Paint();
    RefreshStrip(ActiveLegend);
}

void frmTimeChild::AddSeries(bool replaceSelected, bool bothSides, HelpTopic help)
{
    // When no help topic is given, the topic follows the mode: setting the items when replacing,
    // inserting otherwise.
    if (help == HelpTopic::None)
        help = replaceSelected ? HelpTopic::PlotSetItems : HelpTopic::PlotInsertSeries;
    if (CheckSite(QStringLiteral("adding series")))
        return;
    const int s0 = ActiveLegend;
    const std::optional<QStringList> names = PickSeriesNames(s0, replaceSelected, help);
    // Only the replace mode yields no list, when no legend row is current or selected.
    if (!names)
        return;
    // An empty pick changes nothing, but the edit menus are still brought in line with the counts.
    if (replaceSelected && !names->isEmpty())
        ReplaceSelectedSeries(s0, names->first(), bothSides);
    else if (!replaceSelected && !names->isEmpty())
        InsertSeries(s0, *names);
    UpdateEditMenus();
}

std::optional<QStringList> frmTimeChild::PickSeriesNames(
    int s0, bool replaceSelected, HelpTopic help)
{
    const bool byDrug = Document.ConGraph; // the series differ by drug
    // Inserting picks several names with no caption. A ConGraph plot picks wells, other plots
    // constituents.
    if (!replaceSelected)
        return readPicks(!byDrug, false, QString(), QString(), help);
    // The current entry, else the first selected one.
    QListWidget* active = lstLegend[std::size_t(s0)];
    int row = active->currentRow();
    for (int i = 0; i < active->count() && row < 0; ++i)
        if (active->item(i)->isSelected())
            row = i;
    // Replacing needs a row to preselect from. With none, the command ends quietly.
    if (row < 0)
        return std::nullopt;
    // The legend row is zero-based, while TimeSeriesLines is 1-based.
    const PlotLine& line = Document.TimeSeriesLines(s0, row + 1);
    const QString preselection = byDrug ? line.Well : line.Constituent;
    return readPicks(!byDrug, true,
        byDrug ? QStringLiteral("Select Well") : QStringLiteral("Select Constituent"), preselection,
        help);
}

void frmTimeChild::ReplaceSelectedSeries(int s0, const QString& name, bool bothSides)
{
    const bool byDrug = Document.ConGraph; // the series differ by drug
    const bool scatter = ScatterGraph();
    QString failure;
    // The current rows of both lists are noted, to be put back once the loop and any restore are
    // done.
    const std::array<int, 2> current {lstLegend[0]->currentRow(), lstLegend[1]->currentRow()};
    QList<int> sides {s0};
    if (bothSides)
        sides << 1 - s0;
    const Snapshot before = TakeSnapshot();
    for (int s : sides) {
        QListWidget* list = lstLegend[std::size_t(s)];
        // A failure ends this loop, and the same test keeps the loop for the other side from
        // starting.
        for (int k = 0; k < list->count() && failure.isNull(); ++k) {
            if (!list->item(k)->isSelected())
                continue;
            PlotLine& line = Document.TimeSeriesLines(s, k + 1);
            QString& field = byDrug ? line.Well : line.Constituent;
            // A line that already names the pick, compared without regard to case, keeps its
            // samples and is not reloaded.
            if (name.compare(field, Qt::CaseInsensitive) == 0)
                continue;
            field = name;
            if (scatter) {
                PlotLine& companion = Document.ScatterLines(s, k + 1);
                // The scatter companion takes the new name only when its own plot follows the same
                // kind of item as the series: both ConGraph or neither.
                if (Document.ConGraph && ScatterConGraph())
                    companion.Well = name;
                else if (!Document.ConGraph && !ScatterConGraph())
                    companion.Constituent = name;
            }
            if (!LoadLine(s, k + 1, true, &failure)) {
                // An empty but non-null text marks a failure that LoadLine gave no message for, so
                // the isNull tests below still see it.
                if (failure.isNull())
                    failure = QStringLiteral("");
                break;
            }
            // The entry is renamed only after its samples load, so a failed line keeps its old
            // text until the restore.
            list->item(k)->setText(Tab + name);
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
}

void frmTimeChild::InsertSeries(int s0, const QStringList& names)
{
    const int s = s0;
    QListWidget* list = lstLegend[std::size_t(s)];
    const int c = Document.TimeSeriesCount[std::size_t(s)];
    const int n = int(names.size());
    // New series go before CurrentLine. Outside 1..count, they are appended instead, and
    // CurrentLine is moved there. With 3 lines and CurrentLine 0, p becomes 4.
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
        // Blank entries occupy the legend rows p−1 .. p+n−2 until FillInsertedSeries names them.
        list->insertItem(p - 1 + i, item);
        item->setSelected(false);
    }
    // Null on success. A non-null text, even an empty one, means the whole insertion is undone.
    const QString failure = FillInsertedSeries(s, p, names);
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

QString frmTimeChild::FillInsertedSeries(int s, int p, const QStringList& names)
{
    QListWidget* list = lstLegend[std::size_t(s)];
    const bool byDrug = Document.ConGraph; // the series differ by drug
    const bool scatter = ScatterGraph();
    QString failure;
    int n = int(names.size());
    const int n0Series = NextSeriesNumber;
    // The template carries no names. It is what a blank pick stores.
    PlotLine templ = SeriesOperations::NewLine(
        QString(), QString(), n0Series, TimeSeriesService::DefaultSymbolSize(), scatter);
    PlotLine companionTemplate = templ;
    // A scatter companion never draws its own regression line.
    companionTemplate.ShowRegressionLine = false;
    int j = p;
    int k = 0;
    // n shrinks when a series is dropped, so the range covers only the lines still present.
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
            // An empty name stores the template as is. Nothing is loaded, and no series number is
            // used.
            Document.TimeSeriesLines(s, j) = templ;
            if (scatter)
                Document.ScatterLines(s, j) = companionTemplate;
        } else {
            if (scatter && !Document.ConGraph)
                line.DateSelections = Document.MajorItemDateSelections;
            // Colour and symbol come from the series number, and the number is used up even if the
            // line is later dropped.
            line.Colour = SeriesOperations::SeriesColour(NextSeriesNumber);
            line.Symbol = SeriesOperations::SeriesSymbol(
                TimeSeriesService::DefaultSymbolSize(), NextSeriesNumber);
            line.Line = 0;
            ++NextSeriesNumber;
            Document.TimeSeriesLines(s, j) = line;
            if (scatter)
                Document.ScatterLines(s, j) = companionTemplate;
            const PlotLine& stored = Document.TimeSeriesLines(s, j);
            const auto result = TimeSeriesBase::LoadLineSamples(Document, stored.Constituent,
                stored.Well, s, j, true, TimeSeriesService::Source(), TimeSeriesService::Reader());
            // On a ReaderError100 result, the line and its legend entry are removed. The next name
            // then fills the same row j, so only k advances. With p=2 and names {A,B}, a dropped A
            // leaves B at row 2, and n falls to 1.
            if (result.Result == TimeSeriesBase::LoadLineResult::ReaderError100) {
                SeriesOperations::RemoveLine(Document, j, s);
                delete list->takeItem(j - 1);
                --n;
                ++k;
                continue;
            }
            if (result.Result == TimeSeriesBase::LoadLineResult::SourceFailed) {
                // A source failure stops the filling. The lines not yet filled stay as the
                // template or blank entries until the caller restores.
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
    return failure;
}

void frmTimeChild::mnuSetMajor_Click()
{
    // Scatter plots have no major item to switch.
    if (CheckSite(QStringLiteral("switching the current constituent or sample point"))
        || ScatterGraph())
        return;
    const QString name = Document.ConGraph
        ? PickConstituent(
            Document.MajorItem, QStringLiteral("Select Constituent"), HelpTopic::PlotSetMajor)
        : PickWell(Document.MajorItem, QStringLiteral("Select Well"), HelpTopic::PlotSetMajor);
    if (name.isEmpty())
        return;
    // Document and caption are kept so a refused refresh can put them back.
    const PlotDocument before = Document;
    const QString caption = ownCaption;
    if (Document.ConGraph) {
        // A ConGraph plot's units belong to its constituent, so the units of both axes are cleared
        // for the new one.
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
    // Every line is reread from the database under a wait cursor. The cursor is restored whether
    // the refresh succeeds or not.
    const bool ok = RefreshView(QStringLiteral("Database"));
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // A declined check or a failed read: the plot keeps its old item.
        Document = before;
        ShowCaption(caption);
        // The text box is reset from the restored document's UserText.
        txtUserText->setPlainText(Document.UserText);
        Form_Paint();
    }
}
