// frmPlotsPrint: the graph print dialog.
#include "printing/forms/frmPlotsPrint.h"

#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/ControlManipulation.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "platform/Prompt.h"
#include "printing/Plotpage.h"
#include "printing/Print.h"
#include "printing/PrintOptions.h"
#include "printing/ReviewSelection.h"
#include "printing/TablePrintSetup.h"
#include "printing/Viewers.h"
#include "printing/forms/CopiesBox.h"
#include "printing/forms/frmLayout.h"
#include "results/graphs/GraphCaptions.h"
#include "results/graphs/forms/GraphPicture.h"
#include "studydb/forms/NameListWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Null until setPageLayoutOpener is called; while null, a click on the preview still rereads the
// stored layout but opens nothing.
void (*pageLayoutOpener)(QWidget*) = nullptr;

const QString Section = QStringLiteral("PlotsPrint");

// A text value of section PlotsPrint, with defaultText when the key is absent.
[[nodiscard]] QString stored(const char* key, const char* defaultText)
{
    return INISettings::ReadINIValue(
        Section, QLatin1String(key), QLatin1String(defaultText), INISettings::TypeText)
        .toString();
}

// A whole-word match that ignores case: "failures" and "FAILURES" both match "Failures", while
// "Failure" does not.
[[nodiscard]] bool is(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Reads section Plots, not PlotsPrint, and matches case-sensitively: for YScaling, "Auto" gives 2,
// "Logarithmic" gives 1, and "Linear" or any other text gives 0.
[[nodiscard]] int modeOf(const char* key, const char* defaultText, const char* one, const char* two)
{
    const QString value = INISettings::ReadINIValue(QStringLiteral("Plots"), QLatin1String(key),
        QLatin1String(defaultText), INISettings::TypeText)
                              .toString();
    return value == QLatin1String(two) ? 2 : value == QLatin1String(one) ? 1 : 0;
}

// Names the widget and places it by twips, then hands back the same pointer so that each control
// is made, named and placed in one expression.
template <class T>
[[nodiscard]] T* placed(
    T* widget, const char* name, double left, double top, double width, double height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(Twips::toPixels(left, top, width, height));
    return widget;
}

// Heights of the range frame with "Print All" and with "Print Selected".
constexpr double RangeAll = 675;
// The frame's height when the list and its All and None buttons show below the options.
constexpr double RangeSelected = 1995;
// The range frame's top; the buttons and the dialog's height are laid out from it in
// optSelect_Click.
constexpr double RangeTop = 2280;

} // namespace

void frmPlotsPrint::setPageLayoutOpener(void (*opener)(QWidget*))
{
    pageLayoutOpener = opener;
}

frmPlotsPrint::frmPlotsPrint(PrintOptions& options, const GraphIndex& printGraphList,
    const QString& graphFile, QWidget* parent)
    : QDialog(parent), options(options), printGraphList(printGraphList), graphFile(graphFile)
{
    setObjectName(QStringLiteral("frmPlotsPrint"));
    setWindowTitle(QStringLiteral("Print Review"));
    setModal(true);
    // While loading, UpdatePageCount returns at once, so the clicks that build and readSettings
    // make do not count pages over a list that is only half filled.
    loading = true;
    // The last four characters of graphFile are dropped, so "run1.abc" gives the root "run1" in
    // the user's data folder.
    selectionRoot = QDir(ProgramState::Current().userDataFolder)
                        .filePath(graphFile.left(graphFile.size() - 4));
    build();
    HelpService::setContext(this, HelpTopic::PrintReviewGraphs);
    HelpService::setContext(cmdPageLayout, HelpTopic::PageLayout);

    // One entry per group, the groups saved last time selected again.
    const QList<plotbase::GraphGroupLine> lines = plotbase::FillGraphList(printGraphList);
    QStringList captions;
    for (const plotbase::GraphGroupLine& line : lines) {
        captions << line.Caption;
        groupMap.append({line.Graphs, line.Significant});
    }
    lstCon->addItems(captions);
    QList<bool> chosen;
    Settings::LoadListSelections(
        ReviewSelection::FileToRead(selectionRoot, ReviewSelection::Window::Graphs), captions,
        chosen);
    // The saved selections are applied to the rows by index.
    for (qsizetype i = 0; i < chosen.size(); ++i)
        lstCon->item(int(i))->setSelected(chosen.at(i));
    // This must come before readSettings, whose optSelect_Click widens the range frame and the
    // dialog by extraWidth.
    widenForWholeNames();

    readSettings();
    // The layout must be read before ApplyPageLayout, which takes Across, Down and Orientation
    // from it.
    layout = Settings::ReadPageLayout();
    fraPrintRange->setTitle(
        plotbase::MajorItemName(1, printGraphList.SortOrder) + QLatin1Char('s'));
    // setChecked in readSettings does not emit clicked, so this call is what sets the page-number
    // controls' enabled state and paints the first preview.
    chkPageNumbers_Click();
    ApplyPageLayout();
    if (parent)
        FormManipulation::CenterFormOver(this, parent);
    // Pages are first counted in showEvent, once loading is false.
    loading = false;
}

// The list as wide as its widest name, so that every name shows whole: the
// range frame and the dialog widen with it, and the preview column moves over.
void frmPlotsPrint::widenForWholeNames()
{
    // Never negative: a list that already shows every name whole gives 0, and nothing moves.
    extraWidth = std::max(0, ControlManipulation::WholeItemsWidth(lstCon) - lstCon->width());
    if (extraWidth == 0)
        return;
    lstCon->resize(lstCon->width() + extraWidth, lstCon->height());
    // lblPages is found by its object name because build keeps it only in a local variable.
    for (QWidget* w : {static_cast<QWidget*>(fraPreview),
             findChild<QWidget*>(QStringLiteral("lblPages")), static_cast<QWidget*>(lblNumPages)})
        w->move(w->pos() + QPoint(extraWidth, 0));
}

void frmPlotsPrint::build()
{
    fraOptions = placed(
        new QGroupBox(QStringLiteral("Print Options"), this), "fraOptions", 120, 60, 3960, 2100);
    auto* lblNumCopies = placed(new QLabel(QStringLiteral("Number of Copies:"), fraOptions),
        "lblNumCopies", 120, 300, 2400, 285);
    txtNumCopies = placed(new QLineEdit(QString::number(Print::Copies()), fraOptions),
        "txtNumCopies", 2640, 270, 600, 315);
    lblNumCopies->setBuddy(txtNumCopies);
    CopiesBox::DigitsOnly(txtNumCopies);
    chkPageNumbers = placed(new QCheckBox(QStringLiteral("Include Page Numbers"), fraOptions),
        "chkPageNumbers", 120, 660, 3600, 285);
    lblPageStart = placed(new QLabel(QStringLiteral(" First Page Number:"), fraOptions),
        "lblPageStart", 360, 1005, 2160, 285);
    txtPageStart = placed(
        new QLineEdit(QStringLiteral("1"), fraOptions), "txtPageStart", 2640, 975, 600, 315);
    lblPagePos = placed(new QLabel(QStringLiteral(" Position on Page:"), fraOptions), "lblPagePos",
        360, 1380, 1800, 285);
    // Its index is what gets stored and passed on: 0 to 5 in the order of the items below.
    cboPagePos = placed(new QComboBox(fraOptions), "cboPagePos", 2160, 1350, 1680, 315);
    cboPagePos->addItems({QStringLiteral("bottom left"), QStringLiteral("bottom right"),
        QStringLiteral("bottom center"), QStringLiteral("top left"), QStringLiteral("top right"),
        QStringLiteral("top center")});
    chkFailuresOnly
        = placed(new QCheckBox(QStringLiteral("Print Significant Differences Only"), fraOptions),
            "chkFailuresOnly", 120, 1740, 3720, 285);

    fraPreview = placed(
        new QGroupBox(QStringLiteral("Preview"), this), "fraPreview", 4200, 60, 2160, 2100);
    // imgLayout is only the page's border; picLayout, set over it, holds the drawing. Both are
    // watched so that a press on either opens the graphs-per-page dialog.
    imgLayout = placed(new QLabel(fraPreview), "imgLayout", 0, 0, 1272, 1692);
    imgLayout->setFrameStyle(QFrame::Box | QFrame::Plain);
    picLayout = new GraphPicture(QStringLiteral("picLayout"), fraPreview);
    picLayout->installEventFilter(this);
    imgLayout->installEventFilter(this);
    auto* lblPages = placed(
        new QLabel(QStringLiteral("Pages to Print:"), this), "lblPages", 4260, 2220, 1440, 285);
    lblNumPages
        = placed(new QLabel(QStringLiteral("1"), this), "lblNumPages", 5760, 2220, 600, 285);
    Q_UNUSED(lblPages);

    // It starts at the "Print All" height; optSelect_Click resizes it.
    fraPrintRange = placed(new QGroupBox(this), "fraPrintRange", 120, RangeTop, 3960, RangeAll);
    optSelect[0] = placed(new QRadioButton(QStringLiteral("Print All"), fraPrintRange),
        "optSelect_0", 120, 300, 1680, 285);
    optSelect[1] = placed(new QRadioButton(QStringLiteral("Print Selected"), fraPrintRange),
        "optSelect_1", 1920, 300, 1920, 285);
    lstCon = placed(new NameListWidget(fraPrintRange), "lstCon", 120, 660, 3720, 915);
    // Each click toggles one row without clearing the others.
    lstCon->setSelectionMode(QAbstractItemView::MultiSelection);
    cmdAll = placed(
        new QPushButton(QStringLiteral("&All"), fraPrintRange), "cmdAll", 120, 1620, 1200, 315);
    cmdNone = placed(
        new QPushButton(QStringLiteral("&None"), fraPrintRange), "cmdNone", 1440, 1620, 1200, 315);

    cmdPrint
        = placed(new QPushButton(QStringLiteral("&Print"), this), "cmdPrint", 120, 0, 1140, 375);
    cmdPageLayout = placed(
        new QPushButton(QStringLiteral("&Layout..."), this), "cmdPageLayout", 1380, 0, 1140, 375);
    cmdPrintSetup = placed(new QPushButton(QStringLiteral("Print &Setup..."), this),
        "cmdPrintSetup", 2640, 0, 1380, 375);
    cmdHelp = placed(new QPushButton(QStringLiteral("&Help"), this), "cmdHelp", 4140, 0, 1020, 375);
    cmdClose
        = placed(new QPushButton(QStringLiteral("&Close"), this), "cmdClose", 5280, 0, 1080, 375);
    cmdPrint->setDefault(true);

    connect(cmdPrint, &QPushButton::clicked, this, &frmPlotsPrint::cmdPrint_Click);
    connect(cmdPageLayout, &QPushButton::clicked, this, &frmPlotsPrint::cmdPageLayout_Click);
    connect(cmdPrintSetup, &QPushButton::clicked, this, &frmPlotsPrint::cmdPrintSetup_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmPlotsPrint::cmdHelp_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPlotsPrint::cmdClose_Click);
    connect(cmdAll, &QPushButton::clicked, this, &frmPlotsPrint::cmdAll_Click);
    connect(cmdNone, &QPushButton::clicked, this, &frmPlotsPrint::cmdNone_Click);
    connect(chkPageNumbers, &QCheckBox::clicked, this, &frmPlotsPrint::chkPageNumbers_Click);
    connect(chkFailuresOnly, &QCheckBox::clicked, this, &frmPlotsPrint::UpdatePageCount);
    connect(lstCon, &QListWidget::itemSelectionChanged, this, &frmPlotsPrint::UpdatePageCount);
    connect(
        txtNumCopies, &QLineEdit::editingFinished, this, &frmPlotsPrint::txtNumCopies_LostFocus);
    // A new number position changes only the preview, not the page count.
    connect(cboPagePos, &QComboBox::currentIndexChanged, this, [this] { paintPreview(); });
    for (int i = 0; i < 2; ++i)
        connect(optSelect[i], &QRadioButton::clicked, this, [this, i] { optSelect_Click(i); });
}

// ---- settings ------------------------------------------------------------------

void frmPlotsPrint::readSettings()
{
    // Missing keys give failures-only off, all groups, page numbers on, first page 1 and position
    // 1 ("bottom right").
    chkFailuresOnly->setChecked(is(stored("Print", "All"), "Failures"));
    // optSelect_Click, not setChecked, so that the frame, the list and the buttons are laid out
    // for the stored choice.
    optSelect_Click(is(stored("Selections", "All"), "Selection") ? 1 : 0);
    chkPageNumbers->setChecked(is(stored("PageNumbers", "True"), "True"));
    txtPageStart->setText(QString::number(INISettings::ReadINIValue(
        Section, QStringLiteral("StartNumber"), QStringLiteral("1"), INISettings::TypeLong)
                                              .toInt()));
    // An out-of-range stored index is pulled to the nearest end: 9 becomes 5 and -1 becomes 0.
    cboPagePos->setCurrentIndex(
        std::clamp(INISettings::ReadINIValue(Section, QStringLiteral("PagePosition"),
                       QStringLiteral("1"), INISettings::TypeInteger)
                       .toInt(),
            0, 5));
    // Read from section Plots and passed to PrintPlots; this dialog never saves them.
    YScaling = modeOf("YScaling", "Linear", "Logarithmic", "Auto");
    YOffset = modeOf("YOffset", "Fixed", "Floating", "Auto");
}

void frmPlotsPrint::saveSettings() const
{
    const auto save = [](const char* key, const QString& value) {
        INISettings::SaveINISetting(Section, QLatin1String(key), value);
    };
    save(
        "Print", chkFailuresOnly->isChecked() ? QStringLiteral("Failures") : QStringLiteral("All"));
    save("Selections",
        optSelect[1]->isChecked() ? QStringLiteral("Selection") : QStringLiteral("All"));
    save("PageNumbers",
        chkPageNumbers->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    // Saved as typed; readSettings and storedChoices read it back as a whole number.
    save("StartNumber", txtPageStart->text());
    save("PagePosition", QString::number(cboPagePos->currentIndex()));
}

// The same stored choices that readSettings shows, for printing without the dialog; PageCount and
// SelectedGroups are left empty, and Copies is the printer's current count.
GraphPrintChoices frmPlotsPrint::storedChoices()
{
    GraphPrintChoices c;
    c.Copies = QString::number(Print::Copies());
    c.FailuresOnly = is(stored("Print", "All"), "Failures");
    c.PrintAll = !is(stored("Selections", "All"), "Selection");
    c.PageNumbers = is(stored("PageNumbers", "True"), "True");
    c.StartNumber = QString::number(INISettings::ReadINIValue(
        Section, QStringLiteral("StartNumber"), QStringLiteral("1"), INISettings::TypeLong)
                                        .toInt());
    c.PagePosition = std::clamp(INISettings::ReadINIValue(Section, QStringLiteral("PagePosition"),
                                    QStringLiteral("1"), INISettings::TypeInteger)
                                    .toInt(),
        0, 5);
    return c;
}

// A snapshot of the controls as they stand; the selected group names come in list order.
GraphPrintChoices frmPlotsPrint::choices() const
{
    GraphPrintChoices c;
    c.Copies = txtNumCopies->text();
    c.PageCount = lblNumPages->text();
    c.PageNumbers = chkPageNumbers->isChecked();
    c.PagePosition = cboPagePos->currentIndex();
    c.StartNumber = txtPageStart->text();
    c.FailuresOnly = chkFailuresOnly->isChecked();
    c.PrintAll = optSelect[0]->isChecked();
    for (int i = 0; i < lstCon->count(); ++i)
        if (lstCon->item(i)->isSelected())
            c.SelectedGroups << lstCon->item(i)->text();
    return c;
}

// ---- counting and the page layout ---------------------------------------------------

void frmPlotsPrint::UpdatePageCount()
{
    if (loading)
        return;
    QList<bool> selected;
    for (int i = 0; i < lstCon->count(); ++i)
        selected << lstCon->item(i)->isSelected();
    // The pages of all copies, as the tables' Print Review counts them.
    const int copies = std::max(1, txtNumCopies->text().toInt());
    lblNumPages->setText(Plotpage::CountSelectionPages(optSelect[0]->isChecked(),
        chkFailuresOnly->isChecked(), copies, selected, groupMap, options.IsolateCon,
        layout.GraphsPerPage, layout.GraphsAcross, layout.GraphsDown));
}

void frmPlotsPrint::optSelect_Click(int index)
{
    // Checked here as well because readSettings calls this without any click.
    optSelect[index]->setChecked(true);
    const bool selected = index == 1;
    const double height = selected ? RangeSelected : RangeAll;
    // With "Print Selected" the frame is 1995 twips high, the buttons' top is 2280 + 1995 + 105 =
    // 4380 and the dialog is 4380 + 375 + 180 = 4935 high; with "Print All" the buttons' top is
    // 3060 and the dialog is 3615 high.
    fraPrintRange->setGeometry(
        Twips::toPixels(120, RangeTop, 3960, height).adjusted(0, 0, extraWidth, 0));
    for (QWidget* w : std::initializer_list<QWidget*> {lstCon, cmdAll, cmdNone}) {
        // Hidden and disabled together, so that neither the keys nor Tab reach the list while
        // every group is printed.
        w->setVisible(selected);
        w->setEnabled(selected);
    }
    const double buttonTop = RangeTop + height + 105;
    for (QPushButton* b : {cmdPrint, cmdPageLayout, cmdPrintSetup, cmdHelp, cmdClose}) {
        QRect r = b->geometry();
        r.moveTop(Twips::toPixelsY(buttonTop));
        b->setGeometry(r);
    }
    setFixedSize(Twips::toPixels(6480, buttonTop + 375 + 180) + QSize(extraWidth, 0));
    UpdatePageCount();
}

void frmPlotsPrint::ApplyPageLayout()
{
    // Preset 2 is portrait and presets 1, 4 and 9 are landscape; only the custom grid (0) takes
    // its orientation from the stored layout.
    const bool portrait
        = layout.GraphsPerPage == 2 || (layout.GraphsPerPage == 0 && layout.Orientation == 0);
    const QSizeF frame(portrait ? 1272 : 1692, portrait ? 1692 : 1272);
    const QSizeF picture(portrait ? 970 : 1435, portrait ? 1435 : 990);
    const double w = 2160, h = 2100;
    // Page and picture are centred in the 2160 by 2100 preview frame and moved 80 twips down: a
    // portrait page's frame sits at (2160 - 1272) / 2 = 444 across and (2100 - 1692) / 2 + 80 =
    // 284 down.
    imgLayout->setGeometry(Twips::toPixels(
        (w - frame.width()) / 2, (h - frame.height()) / 2 + 80, frame.width(), frame.height()));
    picLayout->setGeometry(Twips::toPixels((w - picture.width()) / 2,
        (h - picture.height()) / 2 + 80, picture.width(), picture.height()));
    switch (layout.GraphsPerPage) {
    case 0:
        Across = layout.GraphsAcross;
        Down = layout.GraphsDown;
        Orientation = layout.Orientation;
        break;
    case 1:
        Across = Down = 1;
        Orientation = 1;
        break;
    case 2:
        Across = 1;
        Down = 2;
        Orientation = 0;
        break;
    case 4:
        Across = Down = 2;
        Orientation = 1;
        break;
    case 9:
        Across = Down = 3;
        Orientation = 1;
        break;
    // Any other GraphsPerPage leaves Across, Down and Orientation as they were before.
    default:
        break;
    }
    paintPreview();
}

void frmPlotsPrint::paintPreview()
{
    // Down is passed before Across, and portrait is Orientation 0.
    Viewers::DrawPagePreview(picLayout->surface(), Down, Across, Orientation == 0,
        chkPageNumbers->isChecked(), cboPagePos->currentIndex());
    picLayout->update();
}

// ---- events ---------------------------------------------------------------------

void frmPlotsPrint::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first page count happens here, because the constructor's count was suppressed by
    // loading.
    UpdatePageCount();
    paintPreview();
}

bool frmPlotsPrint::eventFilter(QObject* watched, QEvent* event)
{
    // The press is taken, so neither picture handles it itself.
    if ((watched == picLayout || watched == imgLayout)
        && event->type() == QEvent::MouseButtonPress) {
        ShowPageLayoutDialog();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPlotsPrint::chkPageNumbers_Click()
{
    const bool on = chkPageNumbers->isChecked();
    for (QWidget* w :
        std::initializer_list<QWidget*> {lblPageStart, txtPageStart, lblPagePos, cboPagePos})
        w->setEnabled(on);
    paintPreview();
}

void frmPlotsPrint::txtNumCopies_LostFocus()
{
    // The text is replaced only when the check changed it.
    const QString checked = TablePrintSetup::CheckedCopies(txtNumCopies->text());
    if (checked != txtNumCopies->text())
        txtNumCopies->setText(checked);
    UpdatePageCount();
}

void frmPlotsPrint::cmdAll_Click()
{
    lstCon->selectAll();
    UpdatePageCount();
}

void frmPlotsPrint::cmdNone_Click()
{
    lstCon->clearSelection();
    UpdatePageCount();
}

void frmPlotsPrint::cmdPrint_Click()
{
    // Recounted first so that the test below uses the controls as they are now; a count of 0, or
    // text that is no number, stops the print with a message.
    UpdatePageCount();
    if (lblNumPages->text().toInt() <= 0) {
        Prompt::Message message;
        message.title = QStringLiteral("Graph Printing");
        message.text = QStringLiteral("There is nothing selected to print.");
        message.icon = Prompt::Icon::Information;
        Prompt::show(message);
        return;
    }
    // The whole dialog is disabled while printing so that a second click cannot start another
    // print.
    setEnabled(false);
    const bool printed = PrintPlots::PrintPlots(YScaling, YOffset, 0, graphFile,
        printGraphList.SortOrder, Orientation, Across, Down, QString(), choices(), options);
    setEnabled(true);
    // The dialog closes only after a print that succeeded; otherwise it stays open with its
    // choices.
    if (printed)
        accept();
}

void frmPlotsPrint::cmdPageLayout_Click()
{
    // The choices are saved before frmLayout opens and are read back from the store once it has
    // closed.
    saveSettings();
    // Tag 4369 is 0x1111: bits 0-7 are 0x11, so tabs 0 (Graphs) and 4 (Margins) are usable; bits
    // 8-11 are 1, so the Graphs tab is shown; bit 12 sets keep-loaded, so Cancel reloads options
    // from the store.
    frmLayout dialog(options, printGraphList.SortOrder, 4369, this);
    FormManipulation::CenterFormOver(&dialog, this);
    dialog.exec();
    layout = Settings::ReadPageLayout();
    // loading keeps readSettings' optSelect_Click from counting pages, and the single count
    // follows.
    loading = true;
    readSettings();
    loading = false;
    UpdatePageCount();
    ApplyPageLayout();
}

void frmPlotsPrint::ShowPageLayoutDialog()
{
    if (pageLayoutOpener)
        pageLayoutOpener(this);
    // Reread whether or not an opener ran, so the count and the preview always follow the stored
    // layout.
    layout = Settings::ReadPageLayout();
    UpdatePageCount();
    ApplyPageLayout();
}

void frmPlotsPrint::cmdPrintSetup_Click()
{
    // Copies newly chosen there are this print's too; copies typed here stay
    // while Print Setup's are left as they were.
    const int copies = Print::Copies();
    // When the setup dialog reports false, the fonts and the copies box are left untouched.
    if (!Print::ShowPrinterSetup(HelpTopic::GraphPrintSetup))
        return;
    // The plot font list is rebuilt for the printer that may now be chosen.
    options.PlotFonts = Print::FillPrinterFontList(options.plotFont(), false);
    if (Print::Copies() != copies) {
        txtNumCopies->setText(QString::number(Print::Copies()));
        UpdatePageCount();
    }
}

void frmPlotsPrint::cmdHelp_Click()
{
    HelpService::showTopic(HelpTopic::PrintReviewGraphs);
}

void frmPlotsPrint::cmdClose_Click()
{
    reject();
}

void frmPlotsPrint::done(int result)
{
    // The unloaded flag makes the settings and the selection save only once, even when done runs
    // again.
    if (!unloaded) {
        unloaded = true;
        saveSettings();
        QStringList entries;
        QStringList chosen;
        for (int i = 0; i < lstCon->count(); ++i) {
            entries << lstCon->item(i)->text();
            if (lstCon->item(i)->isSelected())
                chosen << lstCon->item(i)->text();
        }
        QString file;
        QString reason;
        // A failure is reported with the file's name and the reason, but the dialog closes all the
        // same.
        if (!ReviewSelection::Save(
                selectionRoot, ReviewSelection::Window::Graphs, entries, chosen, &file, &reason))
            Prompt::exclamation(QStringLiteral("Graph Printing"),
                QStringLiteral("The selection of graphs could not be saved to ")
                    + QDir::toNativeSeparators(file) + QStringLiteral(": ") + reason);
    }
    QDialog::done(result);
}
