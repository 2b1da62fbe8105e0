// frmLayout: the print-options dialog.
#include "printing/forms/frmLayout.h"

#include "app/forms/HelpService.h"
#include "app/forms/MousePointer.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Set through setGraphicalLayoutOpener and shared by every dialog. While it is null, the Graphical
// Layout button still stores the current tab in the tag and re-activates the dialog, but opens
// nothing.
void (*graphicalLayoutOpener)(QWidget*) = nullptr;

// Sets the object name and returns the same widget, so creating, naming and storing a control fit
// in one expression.
template <class T> [[nodiscard]] T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Builds names such as "sldLine_1" from a base name and an index, matching the arrays of controls
// they name.
[[nodiscard]] QString indexed(const char* name, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// Every slider runs from 1 to 9 with one step per page key and ticks below. Stored sizes are set
// straight into it, so QSlider keeps them inside that range.
[[nodiscard]] QSlider* slider(const QString& name)
{
    auto* s = named(new QSlider(Qt::Horizontal), name);
    s->setRange(1, 9);
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

// A sheet of paper with a large A, upright for portrait, wide for landscape.
[[nodiscard]] QIcon orientationPicture(bool landscape)
{
    // Landscape swaps the sides: 40 by 30 instead of 30 by 40.
    const QSize size = landscape ? QSize(40, 30) : QSize(30, 40);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The outline is one pixel smaller than the pixmap so that its right and bottom edges are
    // still drawn on it.
    p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    QFont font = p.font();
    // The letter is two thirds of the picture's height in whole pixels: 20 for landscape and 26
    // for portrait (40 * 2 / 3).
    font.setPixelSize(size.height() * 2 / 3);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("A"));
    return QIcon(pixmap);
}

// Two rows of two pages, numbered side by side (1 1 / 2 2) or in sequence (1 2 / 3 4).
[[nodiscard]] QIcon pageOrderPicture(bool sideBySide)
{
    QPixmap pixmap(56, 56);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const char* numbers[2][4] = {{"1", "1", "2", "2"}, {"1", "2", "3", "4"}};
    for (int i = 0; i < 4; ++i) {
        // Page i sits in column i % 2 and row i / 2 of a 28-pixel grid, inset by 2 pixels. Page 3,
        // for example, starts at (30, 30).
        const QRect page((i % 2) * 28 + 2, (i / 2) * 28 + 2, 24, 24);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(page);
        // Row 0 of the table holds the side-by-side numbering and row 1 the numbering in sequence.
        p.drawText(page, Qt::AlignCenter, QLatin1String(numbers[sideBySide ? 0 : 1][i]));
    }
    return QIcon(pixmap);
}

} // namespace

void frmLayout::setGraphicalLayoutOpener(void (*opener)(QWidget*))
{
    // Dialogs opened later use the new opener. Passing null turns the opener off again.
    graphicalLayoutOpener = opener;
}

// options is held by reference. OK writes the controls into the caller's object, and Cancel may
// reload it from the saved settings.
frmLayout::frmLayout(PrintOptions& options, int sortOrder, int tag, QWidget* parent)
    : QDialog(parent), options(options), m_sortOrder(sortOrder), m_tag(tag)
{
    setObjectName(QStringLiteral("frmLayout"));
    setWindowTitle(QStringLiteral("Page Layouts"));
    setModal(true);
    // The hourglass stays for the whole construction, including the filling of the font lists, and
    // goes when the scope ends.
    MousePointer::HourglassScope hourglass;
    // build must come first, because every caption, visibility and value set below needs its
    // widget.
    build();
    // The captions follow the grouping of the graphs.
    if (m_sortOrder != 0) {
        // A nonzero sort order renames the graph isolate box, and the worksheet and power-chart
        // boxes copy that caption.
        chkIsolateCon->setText(QStringLiteral("Isolate Drugs"));
        chkIsolateWrkCon->setText(chkIsolateCon->text());
        chkIsolatePowerCon->setText(chkIsolateCon->text());
    }
    // Standards mode is never on: no group legend, no power-chart layout.
    chkLocationLegend->setVisible(false);
    chkLocationLegend->setEnabled(false);
    cmdPowerLayout->setVisible(false);
    chkIsolatePowerCon->setVisible(false);
    // The controls are filled before activate, which may move the current tab away from Graphs to
    // the one the tag asks for.
    showOptions();
    // Graphs stays current when the tag names no tab.
    tabLayout->setCurrentIndex(GraphsTab);
    activate();
}

void frmLayout::build()
{
    auto* main = new QVBoxLayout(this);
    tabLayout = named(new QTabWidget, QStringLiteral("tabLayout"));
    main->addWidget(tabLayout);
    tabLayout->addTab(buildGraphsTab(), QStringLiteral("&Graphs"));
    tabLayout->addTab(buildTablesTab(), QStringLiteral("&Tables"));
    tabLayout->addTab(buildWorksheetsTab(), QStringLiteral("&Worksheets"));
    tabLayout->addTab(buildPowerChartsTab(), QStringLiteral("&Power Charts"));
    tabLayout->addTab(buildMarginsTab(), QStringLiteral("&Margins"));
    // The list is created hidden with multiple selection, and nothing here fills or shows it.
    lstCon = named(new QListWidget(this), QStringLiteral("lstCon"));
    lstCon->setSelectionMode(QAbstractItemView::MultiSelection);
    lstCon->setVisible(false);

    // connectControls runs last, because it connects to members that the tab and button builders
    // create.
    main->addLayout(buildButtons());
    connectControls();
}

QWidget* frmLayout::buildGraphsTab()
{
    auto* graphs = new QWidget;
    auto* g = new QGridLayout(graphs);
    g->addWidget(new QLabel(QStringLiteral("Font:")), 0, 0);
    cboPlotFont = named(new QComboBox, QStringLiteral("cboPlotFont"));
    g->addWidget(cboPlotFont, 0, 1);
    chkPlotSafe
        = named(new QCheckBox(QStringLiteral("Screen Safe")), QStringLiteral("chkPlotSafe"));
    g->addWidget(chkPlotSafe, 0, 2);
    chkIncludeTitles = named(
        new QCheckBox(QStringLiteral("Include Titles")), QStringLiteral("chkIncludeTitles"));
    chkFixHoriz = named(
        new QCheckBox(QStringLiteral("Fix Horizontal Axis")), QStringLiteral("chkFixHoriz"));
    chkFixVert
        = named(new QCheckBox(QStringLiteral("Fix Vertical Axis")), QStringLiteral("chkFixVert"));
    chkPlotInColor
        = named(new QCheckBox(QStringLiteral("Print in Color")), QStringLiteral("chkPlotInColor"));
    chkIsolateCon = named(
        new QCheckBox(QStringLiteral("Isolate Adverse Events")), QStringLiteral("chkIsolateCon"));
    chkLocationLegend = named(new QCheckBox(QStringLiteral("Include Legend for Groups")),
        QStringLiteral("chkLocationLegend"));
    // The check boxes stand one under the other, apart from the frames beside them.
    auto* checks = new QVBoxLayout;
    // The order in this list is the top-to-bottom order of the boxes on the tab.
    for (QCheckBox* box : {chkIncludeTitles, chkFixHoriz, chkFixVert, chkPlotInColor, chkIsolateCon,
             chkLocationLegend})
        checks->addWidget(box);
    checks->addStretch();
    // The check boxes span columns 0 and 1 of row 1. The two frames take column 2 over rows 1 to
    // 3.
    g->addLayout(checks, 1, 0, 1, 2);
    // row counts the slider rows, Symbol Size at 2 and Line Thickness at 3. Afterwards it is 4,
    // the row under the frames that takes the Graphical Layout button.
    int row = 2;
    g->addWidget(new QLabel(QStringLiteral("Symbol Size:")), row, 0);
    sldSymbol[0] = slider(indexed("sldSymbol", 0));
    g->addWidget(sldSymbol[0], row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Line Thickness:")), row, 0);
    sldLine[0] = slider(indexed("sldLine", 0));
    g->addWidget(sldLine[0], row++, 1);
    auto* fraYScaling = named(
        new QGroupBox(QStringLiteral("Vertical Axis Scaling ")), QStringLiteral("fraYScaling"));
    auto* ys = new QVBoxLayout(fraYScaling);
    // The radio index is the YScaling value stored in the options: 0 linear, 1 logarithmic, 2
    // auto. readOptions and showOptions use the same numbering.
    const char* scalings[3] = {"Linear", "Logarithmic", "Auto"};
    for (int i = 0; i < 3; ++i) {
        optYScaling[i]
            = named(new QRadioButton(QLatin1String(scalings[i])), indexed("optYScaling", i));
        ys->addWidget(optYScaling[i]);
    }
    auto* fraYOffset = named(
        new QGroupBox(QStringLiteral("Vertical Axis Offset ")), QStringLiteral("fraYOffset"));
    auto* yo = new QVBoxLayout(fraYOffset);
    // The same scheme as the scaling buttons gives the YOffset values: 0 fixed at zero, 1
    // floating, 2 auto.
    const char* offsets[3] = {"Fixed at 0", "Floating", "Auto"};
    for (int i = 0; i < 3; ++i) {
        optYOffset[i]
            = named(new QRadioButton(QLatin1String(offsets[i])), indexed("optYOffset", i));
        yo->addWidget(optYOffset[i]);
    }
    auto* frames = new QVBoxLayout;
    frames->addWidget(fraYScaling);
    frames->addWidget(fraYOffset);
    g->addLayout(frames, 1, 2, 3, 1);
    cmdGraphicalLayout = named(new QPushButton(QStringLiteral("Graphical &Layout...")),
        QStringLiteral("cmdGraphicalLayout"));
    g->addWidget(cmdGraphicalLayout, row, 2);
    return graphs;
}

QWidget* frmLayout::buildTablesTab()
{
    auto* tables = new QWidget;
    auto* t = new QGridLayout(tables);
    t->addWidget(new QLabel(QStringLiteral("Font:")), 0, 0);
    cboTableFont = named(new QComboBox, QStringLiteral("cboTableFont"));
    t->addWidget(cboTableFont, 0, 1, 1, 2);
    t->addWidget(new QLabel(QStringLiteral("Font Size:")), 1, 0);
    txtFontSize = named(new QLineEdit, QStringLiteral("txtFontSize"));
    // The up-down is only its arrows, attached to the text box it steps.
    updTableFontSize = named(new QSpinBox, QStringLiteral("updTableFontSize"));
    // The arrows stop at 4 and 24, but the text box itself may hold other sizes, which
    // fontSizeRefusal judges. The 18-pixel width leaves only the arrows visible.
    updTableFontSize->setRange(4, 24);
    updTableFontSize->setFixedWidth(18);
    auto* fontSize = new QHBoxLayout;
    fontSize->setSpacing(0);
    fontSize->addWidget(txtFontSize);
    fontSize->addWidget(updTableFontSize);
    t->addLayout(fontSize, 1, 1);
    // Frame 0 owns optOrient 0 (portrait) and 1 (landscape) for tables.
    t->addWidget(orientationFrame(0), 2, 0, 1, 2);
    chkLockColumn = named(
        new QCheckBox(QStringLiteral("Repeat First Column")), QStringLiteral("chkLockColumn"));
    t->addWidget(chkLockColumn, 3, 0, 1, 2);
    auto* fraFootnotes
        = named(new QGroupBox(QStringLiteral("Footnotes")), QStringLiteral("fraFootnotes"));
    auto* fl = new QVBoxLayout(fraFootnotes);
    optFootnotes[0] = named(
        new QRadioButton(QStringLiteral("At the bottom of each page")), indexed("optFootnotes", 0));
    optFootnotes[1] = named(
        new QRadioButton(QStringLiteral("At the end of the table")), indexed("optFootnotes", 1));
    fl->addWidget(optFootnotes[0]);
    fl->addWidget(optFootnotes[1]);
    t->addWidget(fraFootnotes, 4, 0, 1, 2);
    auto* fraNumberSequence = named(new QGroupBox(QStringLiteral("Page Numbering Sequence")),
        QStringLiteral("fraNumberSequence"));
    auto* nl = new QGridLayout(fraNumberSequence);
    for (int i = 0; i < 2; ++i) {
        // The option buttons have no text. The page-order picture beside each one serves as its
        // label.
        optPageSequence[i] = named(new QRadioButton, indexed("optPageSequence", i));
        imgTableNum[i] = named(new QToolButton, indexed("imgTableNum", i));
        imgTableNum[i]->setAutoRaise(true);
        // Index 0 shows the side-by-side order, and readOptions maps it to PageSequence 0. Index 1
        // is the order in sequence.
        imgTableNum[i]->setIcon(pageOrderPicture(i == 0));
        imgTableNum[i]->setIconSize(QSize(56, 56));
        // The focus frame is a child of the picture button: 60 by 60 at its corner, hidden until
        // its option gets the focus or its picture is clicked.
        shpOptFocus[i] = named(new QFrame(imgTableNum[i]), indexed("shpOptFocus", i));
        shpOptFocus[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        shpOptFocus[i]->setGeometry(0, 0, 60, 60);
        shpOptFocus[i]->setVisible(false);
        nl->addWidget(optPageSequence[i], 0, i * 2);
        nl->addWidget(imgTableNum[i], 0, i * 2 + 1);
        // The dialog's eventFilter shows and hides the matching focus frame as this option gains
        // and loses the focus.
        optPageSequence[i]->installEventFilter(this);
        // A click on a picture selects that numbering, just as its option button does.
        connect(imgTableNum[i], &QToolButton::clicked, this, [this, i] { imgTableNum_Click(i); });
    }
    // The numbering frame takes column 2 over rows 2 to 4, beside the orientation, the Repeat
    // First Column box and the footnotes.
    t->addWidget(fraNumberSequence, 2, 2, 3, 1);
    return tables;
}

// The orientation frame of the tables (0), the worksheets (1) or the power charts
// (2): a picture and an option button for portrait and for landscape.
QGroupBox* frmLayout::orientationFrame(int index)
{
    auto* frame
        = named(new QGroupBox(QStringLiteral("Orientation")), indexed("fraOrientation", index));
    auto* l = new QGridLayout(frame);
    for (int k = 0; k < 2; ++k) {
        // Frame n owns optOrient 2n (portrait) and 2n + 1 (landscape). The power charts (n = 2),
        // for example, get 4 and 5. optOrient_Click decodes the index the same way.
        const int i = index * 2 + k;
        optOrient[i] = named(
            new QRadioButton(k == 0 ? QStringLiteral("Portrait") : QStringLiteral("Landscape")),
            indexed("optOrient", i));
        imgOrient[i] = named(new QToolButton, indexed("imgOrient", i));
        imgOrient[i]->setAutoRaise(true);
        imgOrient[i]->setIcon(orientationPicture(k == 1));
        imgOrient[i]->setIconSize(QSize(40, 40));
        l->addWidget(imgOrient[i], 0, k);
        l->addWidget(optOrient[i], 1, k);
        // The option and the picture lead to the same orientation. The picture's handler also
        // checks the option and unchecks its partner.
        connect(optOrient[i], &QRadioButton::clicked, this, [this, i] { optOrient_Click(i); });
        connect(imgOrient[i], &QToolButton::clicked, this, [this, i] { imgOrient_Click(i); });
    }
    return frame;
}

QWidget* frmLayout::buildWorksheetsTab()
{
    auto* sheets = new QWidget;
    auto* w = new QGridLayout(sheets);
    w->addWidget(new QLabel(QStringLiteral("Printer Font:")), 0, 0);
    cboWorkFont = named(new QComboBox, QStringLiteral("cboWorkFont"));
    w->addWidget(cboWorkFont, 0, 1);
    // Frame 1 owns optOrient 2 and 3 for worksheets.
    w->addWidget(orientationFrame(1), 1, 0, 1, 2);
    chkMultiplePerPage = named(new QCheckBox(QStringLiteral("Multiple Short Worksheets on a Page")),
        QStringLiteral("chkMultiplePerPage"));
    chkIsolateWrkCon = named(
        new QCheckBox(QStringLiteral("Isolate Constituents")), QStringLiteral("chkIsolateWrkCon"));
    // The isolate box is enabled only while Multiple Short Worksheets is checked, as set by
    // showOptions and chkMultiplePerPage_Click.
    w->addWidget(chkMultiplePerPage, 2, 0, 1, 2);
    w->addWidget(chkIsolateWrkCon, 3, 0, 1, 2);
    return sheets;
}

QWidget* frmLayout::buildPowerChartsTab()
{
    auto* power = new QWidget;
    auto* pw = new QGridLayout(power);
    pw->addWidget(new QLabel(QStringLiteral("Font:")), 0, 0);
    cboPowerFont = named(new QComboBox, QStringLiteral("cboPowerFont"));
    pw->addWidget(cboPowerFont, 0, 1);
    chkPowerSafe
        = named(new QCheckBox(QStringLiteral("Screen Safe")), QStringLiteral("chkPowerSafe"));
    chkShowPowerGrid = named(
        new QCheckBox(QStringLiteral("Show Grid Lines")), QStringLiteral("chkShowPowerGrid"));
    chkIsolatePowerCon = named(new QCheckBox(QStringLiteral("Isolate Constituents")),
        QStringLiteral("chkIsolatePowerCon"));
    chkPowerInColor
        = named(new QCheckBox(QStringLiteral("Print in Color")), QStringLiteral("chkPowerInColor"));
    int row = 1;
    // One check box per row, starting at row 1 under the font.
    for (QCheckBox* box : {chkPowerSafe, chkShowPowerGrid, chkIsolatePowerCon, chkPowerInColor})
        pw->addWidget(box, row++, 0, 1, 2);
    pw->addWidget(new QLabel(QStringLiteral("Line Thickness:")), row, 0);
    // The second slider is the power-chart line thickness. sldLine[0] belongs to the graphs.
    sldLine[1] = slider(indexed("sldLine", 1));
    pw->addWidget(sldLine[1], row++, 1);
    // Frame 2 owns optOrient 4 and 5 for power charts.
    pw->addWidget(orientationFrame(2), row++, 0, 1, 2);
    cmdPowerLayout = named(
        new QPushButton(QStringLiteral("Graphical &Layout...")), QStringLiteral("cmdPowerLayout"));
    pw->addWidget(cmdPowerLayout, row, 0);
    return power;
}

// Each page between its four boxes (left, right, top, bottom).
QWidget* frmLayout::buildMarginsTab()
{
    auto* margins = new QWidget;
    auto* m = new QHBoxLayout(margins);
    for (int page = 0; page < 2; ++page) {
        auto* box = new QWidget;
        auto* l = new QGridLayout(box);
        picLayout[page] = named(new QLabel, indexed("picLayout", page));
        // 970 by 1435 twips portrait, 1455 by 1010 landscape, at 15 twips a pixel.
        picLayout[page]->setFixedSize(page == 0 ? QSize(65, 96) : QSize(97, 67));
        // boxes points into one of the two member arrays, so filling it fills txtPortMargin or
        // txtLandMargin. Index 0 is left, 1 right, 2 top, 3 bottom.
        QLineEdit** boxes = page == 0 ? txtPortMargin : txtLandMargin;
        const char* name = page == 0 ? "txtPortMargin" : "txtLandMargin";
        for (int i = 0; i < 4; ++i) {
            boxes[i] = named(new QLineEdit, indexed(name, i));
            boxes[i]->setFixedWidth(48);
            QLineEdit* edit = boxes[i];
            // Finishing an edit checks the margin text and redraws both page pictures through
            // marginLostFocus.
            connect(
                edit, &QLineEdit::editingFinished, this, [this, edit] { marginLostFocus(edit); });
        }
        // The top box sits above the picture, left and right beside it, and bottom below it.
        l->addWidget(boxes[2], 0, 1, Qt::AlignCenter);
        l->addWidget(boxes[0], 1, 0);
        l->addWidget(picLayout[page], 1, 1, Qt::AlignCenter);
        l->addWidget(boxes[1], 1, 2);
        l->addWidget(boxes[3], 2, 1, Qt::AlignCenter);
        m->addWidget(box);
    }
    return margins;
}

QHBoxLayout* frmLayout::buildButtons()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = named(new QPushButton(QStringLiteral("OK")), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("cmdCancel"));
    cmdHelp = named(new QPushButton(QStringLiteral("&Help")), QStringLiteral("cmdHelp"));
    // Enter in a line edit presses OK as the dialog's default button. checkBox and cmdOK_Click
    // coordinate on that through refusedJustNow.
    cmdOK->setDefault(true);
    // A click leaves the focus in the box typed into: OK checks the boxes itself and
    // Cancel never does.
    for (QPushButton* button : {cmdOK, cmdCancel})
        button->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    return buttons;
}

void frmLayout::connectControls()
{
    connect(cmdOK, &QPushButton::clicked, this, &frmLayout::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLayout::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmLayout::cmdHelp_Click);
    connect(cmdGraphicalLayout, &QPushButton::clicked, this, &frmLayout::cmdGraphicalLayout_Click);
    connect(chkPlotSafe, &QCheckBox::clicked, this, &frmLayout::chkPlotSafe_Click);
    connect(chkMultiplePerPage, &QCheckBox::clicked, this, &frmLayout::chkMultiplePerPage_Click);
    // Each tab change redraws the margin pictures when Margins becomes current, and moves the help
    // context to the new tab.
    connect(tabLayout, &QTabWidget::currentChanged, this, &frmLayout::tabLayout_Click);
    // Leaving the font size box checks it in the same way the margin boxes are checked.
    connect(txtFontSize, &QLineEdit::editingFinished, this, [this] { checkBox(txtFontSize); });
    // A step writes the number into the box and records it as the last accepted text, so a later
    // refusal falls back to it without a check of its own.
    connect(updTableFontSize, &QSpinBox::valueChanged, this, [this](int value) {
        txtFontSize->setText(QString::number(value));
        lastTaken[txtFontSize] = txtFontSize->text();
    });
    // The arrows step from the size typed or loaded, not from where they last were.
    connect(txtFontSize, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text that is not a number leaves the arrows where they were.
        bool ok = false;
        const double size = PrintOptionsText::toNumber(text, &ok);
        if (!ok)
            return;
        // Blocking the spin box stops its valueChanged from writing the rounded value back into
        // the box. Otherwise typing "10.4" would turn the text into "10".
        const QSignalBlocker quiet(updTableFontSize);
        updTableFontSize->setValue(int(std::lround(size)));
    });
}

// ---- tab request -------------------------------------------------------------

void frmLayout::activate()
{
    // Worksheets and Power Charts are hidden on every activation, whatever the tag says, but their
    // controls are still filled and read.
    tabLayout->setTabVisible(WorksheetsTab, false);
    tabLayout->setTabVisible(PowerChartsTab, false);
    // Bit i of the tag enables tab i. Tag 0x13, for example, enables Graphs, Tables and Margins
    // (bits 0, 1 and 4).
    for (int i = 0; i < tabLayout->count(); ++i)
        tabLayout->setTabEnabled(i, (m_tag >> i) & 1);
    // Bits 8 to 11 hold the tab to show plus one, and zero leaves the current tab alone. Tag
    // 0x213, for example, gives 2 - 1 = 1, so Tables is shown.
    const int shown = ((m_tag >> 8) & 0xF) - 1;
    if (shown >= 0 && shown < tabLayout->count())
        tabLayout->setCurrentIndex(shown);
    HelpService::setContext(this, helpTopic());
    // Bit 12 decides whether Cancel reloads the saved options.
    m_keepLoaded = (m_tag >> 12) & 1;
}

HelpTopic frmLayout::helpTopic() const
{
    // The tabs in their order: Graphs, Tables, Worksheets, Power Charts, Margins.
    static constexpr HelpTopic tabTopics[] = {HelpTopic::PageLayoutGraphs,
        HelpTopic::PageLayoutTables, HelpTopic::PageLayoutWorksheets,
        HelpTopic::PageLayoutPowerCharts, HelpTopic::PageLayoutMargins};
    const int tab = tabLayout->currentIndex();
    // An index outside the table, such as -1 with no current tab, falls back to the general
    // page-layout topic.
    return tab >= 0 && tab < int(std::size(tabTopics)) ? tabTopics[tab] : HelpTopic::PageLayout;
}

void frmLayout::tabLayout_Click()
{
    // The margin pictures are painted again each time the Margins tab becomes current.
    if (tabLayout->currentIndex() == MarginsTab)
        DrawMarginPages();
    HelpService::setContext(this, helpTopic());
}

// ---- the value and the controls ----------------------------------------------

void frmLayout::fillCombo(QComboBox* combo, const Print::FontList& list)
{
    combo->clear();
    combo->addItems(list.entries);
    combo->setCurrentIndex(list.selected);
}

// The reverse of fillCombo: it collects every entry and the current index, so saving keeps the
// list the combo showed.
Print::FontList frmLayout::listOf(const QComboBox* combo)
{
    Print::FontList list;
    for (int i = 0; i < combo->count(); ++i)
        list.entries << combo->itemText(i);
    list.selected = combo->currentIndex();
    return list;
}

void frmLayout::showOptions()
{
    const PrintOptions& o = options;
    // Loading is saved and restored rather than simply cleared, so a call made while another load
    // is running leaves it set. chkPlotSafe_Click tests it.
    const bool wasLoading = Loading;
    Loading = true;
    chkIncludeTitles->setChecked(o.IncludeTitles);
    chkFixHoriz->setChecked(o.FixHoriz);
    chkFixVert->setChecked(o.FixVert);
    chkFixVert->setEnabled(o.FixVertEnabled);
    // Stored values are clamped to 0..2, so an unexpected value checks an end button instead of
    // indexing outside the array.
    optYScaling[std::clamp(o.YScaling, 0, 2)]->setChecked(true);
    optYOffset[std::clamp(o.YOffset, 0, 2)]->setChecked(true);
    chkIsolateCon->setChecked(o.IsolateCon);
    chkLocationLegend->setChecked(o.LocationLegend);
    chkPlotSafe->setChecked(o.PlotSafe);
    fillCombo(cboPlotFont, o.PlotFonts);
    chkPlotInColor->setChecked(o.PlotInColor);
    sldSymbol[0]->setValue(o.SymbolSize);
    sldLine[0]->setValue(o.LineThick);
    fillCombo(cboTableFont, o.TableFonts);
    txtFontSize->setText(o.FontSize);
    // The orientation goes through imgOrient_Click so that the TableOrient member, which
    // readOptions uses, follows the buttons. Any value other than 1 means portrait.
    imgOrient_Click(o.TableOrient == 1 ? 1 : 0);
    chkLockColumn->setChecked(o.LockColumn);
    optFootnotes[o.Footnotes == 1 ? 1 : 0]->setChecked(true);
    // Only 0 selects side-by-side numbering. Any other stored value selects the order in sequence.
    optPageSequence[o.PageSequence == 0 ? 0 : 1]->setChecked(true);
    // Worksheet landscape (1) maps to optOrient 3, and anything else to 2.
    imgOrient_Click(o.WorkOrient == 1 ? 3 : 2);
    fillCombo(cboWorkFont, o.WorkFonts);
    chkMultiplePerPage->setChecked(o.MultiplePerPage);
    chkIsolateWrkCon->setChecked(o.IsolateWrkCon);
    // The isolate box is enabled from the stored value, since no click handler runs while loading.
    chkIsolateWrkCon->setEnabled(o.MultiplePerPage);
    chkIsolatePowerCon->setChecked(o.IsolatePowerCon);
    chkShowPowerGrid->setChecked(o.ShowPowerGrid);
    // Here the test is reversed: only 0 is portrait (4), and any other value is landscape (5).
    imgOrient_Click(o.PowerOrient == 0 ? 4 : 5);
    chkPowerSafe->setChecked(o.PowerSafe);
    fillCombo(cboPowerFont, o.PowerFonts);
    chkPowerInColor->setChecked(o.PowerInColor);
    sldLine[1]->setValue(o.PowerLineThick);
    for (int i = 0; i < 4; ++i) {
        txtPortMargin[i]->setText(o.PortMargin[i]);
        txtLandMargin[i]->setText(o.LandMargin[i]);
    }
    // The loaded texts become the values a refused box falls back to.
    rememberBoxes();
    Loading = wasLoading;
}

void frmLayout::rememberBoxes()
{
    lastTaken[txtFontSize] = txtFontSize->text();
    for (int i = 0; i < 4; ++i) {
        lastTaken[txtPortMargin[i]] = txtPortMargin[i]->text();
        lastTaken[txtLandMargin[i]] = txtLandMargin[i]->text();
    }
}

void frmLayout::done(int result)
{
    // leaving is set before the dialog closes, so an edit that finishes because of the closing is
    // not checked. showEvent clears it for the next showing.
    leaving = true;
    QDialog::done(result);
}

void frmLayout::showEvent(QShowEvent* event)
{
    leaving = false;
    QDialog::showEvent(event);
}

bool frmLayout::checkBox(QLineEdit* box)
{
    // Cancel and Escape keep nothing typed; OK has checked every box before.
    if (leaving)
        return false;
    // An empty refusal means the text is accepted. The font size box and the margin boxes each use
    // their own test.
    const QString refusal = box == txtFontSize ? PrintOptionsText::fontSizeRefusal(box->text())
                                               : PrintOptionsText::marginRefusal(box->text());
    if (refusal.isEmpty()) {
        lastTaken[box] = box->text();
        return true;
    }
    // The message takes the keys from the box, which then reports its text
    // finished: OK's check of a box would have that box check itself again,
    // a second message over the first. The refusal on the screen is all.
    if (telling)
        return false;
    {
        const QScopedValueRollback<bool> shown(telling, true);
        Prompt::show({PrintOptionsText::RefusalTitle, refusal, Prompt::Icon::Information,
            Prompt::Buttons::Ok, 1});
    }
    // The box gets back its last accepted text, recorded by rememberBoxes, by the arrows or by an
    // earlier passed check.
    box->setText(lastTaken.value(box));
    // Enter in the box goes on to OK, which then keeps the dialog open.
    refusedJustNow = true;
    // The flag lasts until the event loop next runs its queued calls, so an OK click caused by the
    // same Enter press sees it and returns.
    QTimer::singleShot(0, this, [this] { refusedJustNow = false; });
    return false;
}

void frmLayout::readOptions()
{
    PrintOptions& o = options;
    o.IncludeTitles = chkIncludeTitles->isChecked();
    o.FixHoriz = chkFixHoriz->isChecked();
    o.FixVert = chkFixVert->isChecked();
    // The highest checked button wins, and with none checked the value is 0.
    o.YScaling = optYScaling[2]->isChecked() ? 2 : optYScaling[1]->isChecked() ? 1 : 0;
    o.YOffset = optYOffset[2]->isChecked() ? 2 : optYOffset[1]->isChecked() ? 1 : 0;
    o.IsolateCon = chkIsolateCon->isChecked();
    o.LocationLegend = chkLocationLegend->isChecked();
    o.PlotSafe = chkPlotSafe->isChecked();
    o.PlotFonts = listOf(cboPlotFont);
    o.PlotInColor = chkPlotInColor->isChecked();
    o.SymbolSize = sldSymbol[0]->value();
    o.LineThick = sldLine[0]->value();
    o.TableFonts = listOf(cboTableFont);
    o.FontSize = txtFontSize->text();
    // The orientations come from the members set by optOrient_Click, not from reading the buttons.
    o.TableOrient = TableOrient;
    o.LockColumn = chkLockColumn->isChecked();
    o.Footnotes = optFootnotes[1]->isChecked() ? 1 : 0;
    // Only the side-by-side option gives 0, which matches showOptions.
    o.PageSequence = optPageSequence[0]->isChecked() ? 0 : 1;
    o.WorkOrient = WorkOrient;
    o.WorkFonts = listOf(cboWorkFont);
    o.MultiplePerPage = chkMultiplePerPage->isChecked();
    o.IsolateWrkCon = chkIsolateWrkCon->isChecked();
    o.IsolatePowerCon = chkIsolatePowerCon->isChecked();
    o.ShowPowerGrid = chkShowPowerGrid->isChecked();
    o.PowerOrient = PowerOrient;
    o.PowerSafe = chkPowerSafe->isChecked();
    o.PowerFonts = listOf(cboPowerFont);
    o.PowerInColor = chkPowerInColor->isChecked();
    o.PowerLineThick = sldLine[1]->value();
    for (int i = 0; i < 4; ++i) {
        o.PortMargin[i] = txtPortMargin[i]->text();
        o.LandMargin[i] = txtLandMargin[i]->text();
    }
}

// ---- buttons -------------------------------------------------------------------

void frmLayout::cmdOK_Click()
{
    // Every number box takes its text or says why not, and the dialog then stays.
    if (refusedJustNow)
        return;
    // The boxes are checked in this order: the font size, then the left, right, top and bottom
    // margins, each portrait before landscape. The first refusal stops the checking.
    QList<QLineEdit*> boxes {txtFontSize};
    for (int i = 0; i < 4; ++i)
        boxes << txtPortMargin[i] << txtLandMargin[i];
    for (QLineEdit* box : boxes) {
        if (!checkBox(box)) {
            // The flag is cleared here because this refusal came from OK itself, so the next OK
            // click is not ignored. Focus goes to the refused box.
            refusedJustNow = false;
            box->setFocus();
            return;
        }
    }
    readOptions();
    // The options are written and saved only after every box has passed, and before the dialog
    // closes.
    options.save();
    accept();
}

void frmLayout::cmdCancel_Click()
{
    // With tag bit 12 set, Cancel reloads the saved options for this sort order and shows them on
    // the controls before the dialog closes.
    if (m_keepLoaded) {
        options.load(m_sortOrder);
        showOptions();
    }
    reject();
}

void frmLayout::cmdHelp_Click()
{
    HelpService::showTopic(helpTopic());
}

void frmLayout::cmdGraphicalLayout_Click()
{
    // The button stays disabled while the opener runs, so it cannot be pressed a second time
    // meanwhile.
    cmdGraphicalLayout->setEnabled(false);
    if (graphicalLayoutOpener)
        graphicalLayoutOpener(this);
    // The next activation shows the same tab.
    m_tag = (m_tag & 0x10FF) | ((tabLayout->currentIndex() + 1) << 8);
    // activate applies the tab enabling again, restores the current tab, resets the help context
    // and rereads bit 12.
    activate();
    cmdGraphicalLayout->setEnabled(true);
}

void frmLayout::chkPlotSafe_Click()
{
    // Changes made while the options are loading must not rebuild the font list.
    if (Loading)
        return;
    MousePointer::HourglassScope hourglass;
    const QString font = cboPlotFont->currentText();
    // Rebuilds the font list for the current screen-safe setting, passing the font shown now to
    // the new list.
    fillCombo(cboPlotFont, Print::FillPrinterFontList(font, chkPlotSafe->isChecked()));
}

void frmLayout::chkMultiplePerPage_Click()
{
    chkIsolateWrkCon->setEnabled(chkMultiplePerPage->isChecked());
}

void frmLayout::optOrient_Click(int index)
{
    // Decodes the optOrient index: 0 and 1 are tables, 2 and 3 worksheets, 4 and 5 power charts.
    // The stored value is 0 for portrait and 1 for landscape.
    if (index < 2)
        TableOrient = index;
    else if (index < 4)
        WorkOrient = index - 2;
    else
        PowerOrient = index - 4;
}

void frmLayout::imgOrient_Click(int index)
{
    optOrient_Click(index);
    optOrient[index]->setChecked(true);
    // The partner is the other button of the pair: an odd index unchecks the one before it, an
    // even index the one after. Index 5, for example, unchecks 4.
    optOrient[index % 2 ? index - 1 : index + 1]->setChecked(false);
}

void frmLayout::imgTableNum_Click(int index)
{
    // The clicked picture's option is checked, its partner unchecked, and only the clicked picture
    // shows the focus frame.
    optPageSequence[index]->setChecked(true);
    optPageSequence[1 - index]->setChecked(false);
    shpOptFocus[index]->setVisible(true);
    shpOptFocus[1 - index]->setVisible(false);
}

// The page-order options show a dotted frame around their picture while they
// have the focus.
bool frmLayout::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 2; ++i) {
        if (watched == optPageSequence[i]) {
            if (event->type() == QEvent::FocusIn)
                shpOptFocus[i]->setVisible(true);
            else if (event->type() == QEvent::FocusOut)
                shpOptFocus[i]->setVisible(false);
        }
    }
    // No event is consumed here. Every event goes on to the base class.
    return QDialog::eventFilter(watched, event);
}

void frmLayout::marginLostFocus(QLineEdit* box)
{
    checkBox(box);
    // Both pictures are redrawn after every check, whether or not the text was accepted.
    DrawMarginPages();
}

void frmLayout::DrawMarginPages()
{
    for (int i = 0; i < 2; ++i) {
        const QSize size = picLayout[i]->size();
        QPixmap page(size);
        page.fill(Qt::white);
        QPainter p(&page);
        // The grey box is a fixed share of the picture. For the 65 by 96 portrait it rounds to x
        // 4, y 4, width 61 and height 86 before the one-pixel reduction.
        const double W = size.width(), H = size.height();
        const QRectF box = i == 0 ? QRectF(0.058 * W, 0.045 * H, 0.935 * W, 0.9 * H)
                                  : QRectF(0.05 * W, 0.03 * H, 0.89 * W, 0.89 * H);
        // One pixel comes off the width and height because the pen outline of drawRect reaches one
        // pixel past them.
        const QRect rounded(int(std::lround(box.x())), int(std::lround(box.y())),
            int(std::lround(box.width())) - 1, int(std::lround(box.height())) - 1);
        p.fillRect(rounded, QColor(0xC0, 0xC0, 0xC0));
        p.setPen(Qt::black);
        p.drawRect(rounded);
        // The label gets a newly painted pixmap each time.
        picLayout[i]->setPixmap(page);
    }
}
