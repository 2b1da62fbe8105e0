// frmSetColours: the colour editor of the graph windows.
#include "results/graphs/forms/frmSetColours.h"

#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "results/graphs/ColourSwatches.h"
#include "results/graphs/LegendEntries.h"
#include "results/graphs/forms/GraphPicture.h"
#include "results/graphs/forms/PlotWindows.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>

namespace {

constexpr qint32 ButtonFace = qint32(0x8000000F); // the box's back colour, as the dialog's
constexpr double LabelLeft = 420;                 // twips, in the swatch box
// There is one top for each swatch, in display order, 420 twips apart. The array size is tied to
// Count, so a new swatch needs a new top.
constexpr double LabelTops[ColourSwatches::Count] = {180, 600, 1020, 1440, 1860, 2280};
// Minimum label height in twips. Shorter labels are stretched so that every name gets a focus
// frame of the same height.
constexpr double LabelHeight = 195;
constexpr double FocusMargin = 30; // twips round the selected name
constexpr double NameMargin = 120; // twips at least between a name and the box's edge

} // namespace

frmSetColours::frmSetColours(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetColours"));
    setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Set Graph Colors"));
    // The designed size, which may grow below to fit the names.
    setFixedSize(Twips::toPixels(3720, 3030));
    HelpService::setContext(this, HelpContextID);

    picColourBox = new QFrame(this);
    picColourBox->setObjectName(QStringLiteral("picColourBox"));
    picColourBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    picColourBox->setFocusPolicy(Qt::StrongFocus);
    picColourBox->setGeometry(Twips::toPixels(120, 120, 2415, 2772));
    picSwatches = new GraphPicture(QStringLiteral("picSwatches"), picColourBox);
    // The picture fills the area inside the box's sunken frame.
    picSwatches->setGeometry(picColourBox->contentsRect());
    for (int k = 0; k < ColourSwatches::Count; ++k) {
        QLabel* label = new QLabel(ColourSwatches::NameOf(k), picSwatches);
        label->setObjectName(QStringLiteral("lblColourNames_%1").arg(k));
        // A zero-size rectangle is converted only to turn the twip position into a pixel top-left.
        label->move(Twips::toPixels(LabelLeft, LabelTops[k], 0, 0).topLeft());
        label->adjustSize();
        label->resize(label->width(), std::max(label->height(), Twips::toPixelsY(LabelHeight)));
        // Filtered so that a click on a name picks that swatch's colour (see eventFilter).
        label->installEventFilter(this);
        lblColourNames[k] = label;
    }
    // The names keep their designed place. Where the longest does not fit the
    // box (a font wider than the design's), box and editor grow by the rest.
    int namesRight = 0;
    for (const QLabel* label : lblColourNames)
        namesRight = std::max(namesRight, label->geometry().right() + 1);
    // For example, a longest name ending at 150 px, an 8 px margin and a 140 px picture give grow
    // = 18. The dialog, box and picture widen by 18 px, and the buttons shift right by 18 px.
    const int grow = std::max(0, namesRight + Twips::toPixelsX(NameMargin) - picSwatches->width());
    if (grow > 0) {
        setFixedSize(width() + grow, height());
        picColourBox->resize(picColourBox->width() + grow, picColourBox->height());
        picSwatches->resize(picSwatches->width() + grow, picSwatches->height());
    }
    // A child of the picture, so it shares the labels' coordinates.
    shpFakeFocus = new QFrame(picSwatches);
    shpFakeFocus->setObjectName(QStringLiteral("shpFakeFocus"));
    shpFakeFocus->setFrameStyle(QFrame::Box | QFrame::Plain);
    shpFakeFocus->setLineWidth(1);
    // Lets a click on a name under the frame reach the label.
    shpFakeFocus->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpFakeFocus->hide();

    // Captures grow so each button moves right with the widened box.
    const auto button = [this, grow](const char* name, const char* caption, double top) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(Twips::toPixels(2640, top, 972, 372).translated(grow, 0));
        return b;
    };
    cmdOK = button("cmdOK", "OK", 120);
    cmdCancel = button("cmdCancel", "Cancel", 600);
    cmdApply = button("cmdApply", "&Apply", 1560);
    cmdDefault = button("cmdDefault", "&Defaults", 2040);
    cmdHelp = button("cmdHelp", "&Help", 2520);
    HelpService::setContext(cmdHelp, HelpContextID);
    // The box first, so that Tab from Help wraps round to the first swatch.
    setTabOrder(picColourBox, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdApply);
    setTabOrder(cmdApply, cmdDefault);
    setTabOrder(cmdDefault, cmdHelp);

    // The box gets focus and key events; the picture gets mouse presses.
    picColourBox->installEventFilter(this);
    picSwatches->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmSetColours::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetColours::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmSetColours::cmdApply_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmSetColours::cmdDefault_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmSetColours::cmdHelp_Click);

    // Both copies start from the colours in force. Cancel restores m_starting.
    m_starting = m_edited = MainPlot::GraphColours();
    // Places the frame on the first name. It is hidden again at once because the box does not have
    // the focus yet.
    SelectSwatch(0);
    shpFakeFocus->hide(); // shown while the box has the focus
    picColourBox_Paint();
}

frmSetColours::~frmSetColours() = default;

void frmSetColours::ShowSetColours(QWidget* parent)
{
    // Without resources only the message is shown and no editor is built.
    if (!MainPlot::ResourcesAvailable()) {
        MainPlot::ShowResourcesMessage();
        return;
    }
    // A stack object: exec blocks until accept or reject, and the editor is destroyed on return.
    frmSetColours editor(parent);
    editor.exec();
}

void frmSetColours::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    picColourBox_Paint();
    // FocusIn with this reason keeps m_selected, which is 0 for a new editor.
    picColourBox->setFocus(Qt::ActiveWindowFocusReason);
}

// ---- swatches ------------------------------------------------------------------

double frmSetColours::swatchSide()
{
    DrawingSurface& s = picSwatches->surface();
    const double dialogTwips
        = std::min(width() * Twips::perPixelX(), height() * Twips::perPixelY());
    // The font is sized from the smaller side in twips. For 3720 × 3030 that is 3030 / 300 = 10.1.
    // The later 7.8 restores the surface's font for other drawing.
    s.setFontSize(dialogTwips / 300);
    // Taken as an absolute value so the side is positive whatever sign the surface reports.
    const double h = std::fabs(s.textHeight(QStringLiteral("B")));
    s.setFontSize(7.8);
    return h;
}

QPoint frmSetColours::swatchCentre(int swatch)
{
    const double h = swatchSide();
    DrawingSurface& s = picSwatches->surface();
    const double top = ColourSwatches::TopOf(s.scaleTop(), s.scaleHeight(), swatch);
    // The centre is half a side right of SwatchLeft and half a side below the swatch top, in scale
    // units, then converted to device pixels.
    return s.toDevice(ColourSwatches::SwatchLeft + h / 2, top + h / 2).toPoint();
}

void frmSetColours::picColourBox_Paint()
{
    const double h = swatchSide();
    DrawingSurface& s = picSwatches->surface();
    // The whole picture is cleared to the button-face colour before each swatch is redrawn.
    s.setBackColor(ButtonFace);
    s.clear();
    for (int k = 0; k < ColourSwatches::Count; ++k) {
        const double top = ColourSwatches::TopOf(s.scaleTop(), s.scaleHeight(), k);
        // Each swatch is a legend entry square of side h, drawn in the edited colour of its slot,
        // with no captions.
        RenderGraph::DrawLegendEntry(s,
            {float(ColourSwatches::SwatchLeft), float(top), float(h), float(h)}, false, false,
            QString(), QString(), m_edited[ColourSwatches::SlotOf(k)], 100, 0, false);
    }
    picSwatches->update();
}

void frmSetColours::SelectSwatch(int index)
{
    shpFakeFocus->hide();
    // index must be 0 to 5; it is used unchecked as an array index.
    const QRect label = lblColourNames[index]->geometry();
    const int mx = Twips::toPixelsX(FocusMargin), my = Twips::toPixelsY(FocusMargin);
    // The frame extends 30 twips past the label on each side.
    shpFakeFocus->setGeometry(label.adjusted(-mx, -my, mx, my));
    shpFakeFocus->raise(); // over the swatches in this window: no window or keys move
    shpFakeFocus->show();
    m_selected = index;
}

void frmSetColours::ChooseColour(int index)
{
    // A negative slot means the swatch has no colour slot, and nothing is picked.
    const int slot = ColourSwatches::SlotOf(index);
    // Only the edited copy changes. The colours in force change on Apply or OK.
    if (slot >= 0)
        MainPlot::PickColour(m_edited[slot]);
}

void frmSetColours::picColourBox_MouseDown(Qt::MouseButton button, QPointF at)
{
    if (button != Qt::LeftButton)
        return;
    const double h = swatchSide();
    DrawingSurface& s = picSwatches->surface();
    // Converted to the surface's scale before the hit test.
    const QPointF p = s.fromDevice(at.x(), at.y());
    const std::optional<int> hit
        = ColourSwatches::SwatchAt(p.x(), p.y(), s.scaleTop(), s.scaleHeight(), h);
    if (!hit)
        return;
    // Picks first, then selects, focuses and repaints so the new colour shows at once.
    ChooseColour(*hit);
    SelectSwatch(*hit);
    picColourBox->setFocus(Qt::MouseFocusReason);
    picColourBox_Paint();
}

// Tab and Shift+Tab (tab true) and the keys of the box; true when the key was
// the box's.
bool frmSetColours::picColourBox_KeyDown(int key, bool tab, bool backwards)
{
    using ColourSwatches::KeyAction;
    // Tab keys step through TabStep, other keys through KeyDown; both start from the current
    // selection.
    const ColourSwatches::KeyStep step = tab ? ColourSwatches::TabStep(backwards, m_selected)
                                             : ColourSwatches::KeyDown(key, m_selected);
    switch (step.action) {
    case KeyAction::None:
        // false lets the filter pass the key on to normal handling.
        return false;
    case KeyAction::Choose:
        ChooseColour(m_selected);
        // Returns the focus to the box after the colour dialog, then repaints with the new colour.
        picColourBox->setFocus(Qt::OtherFocusReason);
        picColourBox_Paint();
        break;
    case KeyAction::Select:
        SelectSwatch(step.swatch);
        break;
    case KeyAction::FocusOk:
        cmdOK->setFocus(Qt::TabFocusReason);
        break;
    case KeyAction::FocusHelp:
        cmdHelp->setFocus(Qt::BacktabFocusReason);
        break;
    }
    return true;
}

// Reached by Tab from Help (past the end of the tab order) the box starts at
// the first swatch, by Shift+Tab from OK at the last; otherwise it keeps its
// selection.
void frmSetColours::picColourBox_GotFocus(Qt::FocusReason reason)
{
    if (reason == Qt::TabFocusReason)
        SelectSwatch(0);
    else if (reason == Qt::BacktabFocusReason)
        SelectSwatch(ColourSwatches::Count - 1);
    else
        SelectSwatch(m_selected);
}

bool frmSetColours::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picColourBox) {
        switch (event->type()) {
        case QEvent::FocusIn:
            picColourBox_GotFocus(static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::FocusOut:
            shpFakeFocus->hide();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl and Alt combinations are left to the dialog.
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                // Shift+Tab can arrive as Backtab or as Tab with Shift; both count as backwards.
                const bool backwards
                    = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                // A true result consumes the key so Qt's focus chain does not also move the focus.
                return picColourBox_KeyDown(key->key(), true, backwards);
            }
            if (plain)
                return picColourBox_KeyDown(key->key(), false, false);
            break;
        }
        default:
            break;
        }
    } else if (watched == picSwatches && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        picColourBox_MouseDown(press->button(), press->position());
        // Presses on the picture are always consumed, hit or miss.
        return true;
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A press on a name is the name's, not the box's.
        for (QLabel* label : lblColourNames)
            if (watched == label)
                return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        // Acts on the left-button release over a name. The focus is set before SelectSwatch
        // because gaining the focus reselects the old m_selected; the following SelectSwatch(k)
        // then wins.
        for (int k = 0; k < ColourSwatches::Count; ++k) {
            if (watched != lblColourNames[k] || release->button() != Qt::LeftButton)
                continue;
            ChooseColour(k);
            picColourBox->setFocus(Qt::MouseFocusReason);
            SelectSwatch(k);
            picColourBox_Paint();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- buttons -----------------------------------------------------------------------

void frmSetColours::keyPressEvent(QKeyEvent* event)
{
    // Routed to Cancel so applied colours are taken back; the base handling would reject without
    // restoring them.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSetColours::cmdApply_Click()
{
    MainPlot::GraphColours() = m_edited;
    // Puts the edited colours in force and redraws the graph windows.
    MainPlot::ApplyPlotOptions(-1, -1, 1, 1);
}

void frmSetColours::cmdOK_Click()
{
    // Saves first, then applies.
    plotbase::SavePlotColours(m_edited, QString());
    cmdApply_Click();
    accept();
}

// Colours applied while the editor was open are taken back; nothing is saved.
void frmSetColours::cmdCancel_Click()
{
    // Restoring and applying the starting colours undoes any earlier Apply.
    m_edited = m_starting;
    cmdApply_Click();
    QDialog::reject();
}

void frmSetColours::cmdDefault_Click()
{
    // Defaults go into the edited copy only; they take effect on Apply or OK.
    plotbase::DefaultPlotColours(m_edited);
    picColourBox_Paint();
}

void frmSetColours::cmdHelp_Click()
{
    HelpService::showTopic(HelpContextID);
}
