// frmPageLayout: the graphs-per-page dialog.
#include "printing/forms/frmPageLayout.h"

#include "app/INISettings.h"
#include "app/StringUtils.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "app/forms/UnclaimedAltKeys.h"
#include "platform/DrawingSurface.h"
#include "platform/Prompt.h"
#include "printing/Print.h"
#include "results/graphs/forms/GraphPicture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <optional>

namespace {

const QString AcrossName = QStringLiteral("number of graphs across the page");
const QString DownName = QStringLiteral("number of graphs down the page");

// A page with across × down grey graphs.
[[nodiscard]] QIcon presetPicture(int across, int down, bool landscape)
{
    const QSize size = landscape ? QSize(72, 56) : QSize(56, 72);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    const double w = (size.width() - 8.0) / across, h = (size.height() - 8.0) / down;
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    for (int r = 0; r < down; ++r)
        for (int c = 0; c < across; ++c)
            p.drawRect(QRectF(4 + c * w + 1, 4 + r * h + 1, w - 2, h - 2));
    return QIcon(pixmap);
}

// A grid entry read as a number in the user's locale; nothing when it is no number.
[[nodiscard]] std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double v = StringUtils::ReadTypedNumber(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

[[nodiscard]] std::optional<int> gridValue(const QString& text)
{
    const std::optional<double> v = numberOf(text);
    if (!v)
        return std::nullopt;
    const int whole = int(StringUtils::RoundHalfEven(*v));
    return whole >= 1 && whole <= 5 ? std::optional<int>(whole) : std::nullopt;
}

// The keys go back to a refused box with its text selected, so that what the
// user types next replaces the value refused rather than adding to it.
void returnToRefused(QLineEdit* box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

} // namespace

frmPageLayout::frmPageLayout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPageLayout"));
    setWindowTitle(QStringLiteral("Graphical Layout"));
    setModal(true);
    build();
    Configure(0);
}

void frmPageLayout::showFor(QWidget* parent)
{
    frmPageLayout dialog(parent);
    if (parent)
        FormManipulation::CenterFormOver(&dialog, parent);
    dialog.Configure(0);
    dialog.exec();
}

void frmPageLayout::build()
{
    const struct {
        const char* name;
        int across, down;
        bool landscape;
    } presets[5] = {{"imgPortrait", 1, 2, false}, {"imgLand1", 1, 1, true},
        {"imgLand4", 2, 2, true}, {"imgLand9", 3, 3, true}, {"imgCustom", 1, 3, false}};
    for (int i = 0; i < 5; ++i) {
        imgLayout[i] = new QToolButton(this);
        imgLayout[i]->setObjectName(QLatin1String(presets[i].name));
        imgLayout[i]->setAutoRaise(true);
        imgLayout[i]->setGeometry(Twips::toPixels(180 + i * 1320, 180, 1200, 1200));
        imgLayout[i]->setIconSize(QSize(72, 72));
        if (i < 4)
            imgLayout[i]->setIcon(
                presetPicture(presets[i].across, presets[i].down, presets[i].landscape));
        optLayout[i] = new QRadioButton(i == 4 ? QStringLiteral("Custom") : QString(), this);
        optLayout[i]->setObjectName(QStringLiteral("optLayout_%1").arg(i));
        optLayout[i]->setGeometry(Twips::toPixels(420 + i * 1320, 1440, 1000, 285));
        connect(optLayout[i], &QRadioButton::clicked, this, [this, i] { optLayout_Click(i); });
        connect(imgLayout[i], &QToolButton::clicked, this, [this, i] { SelectLayoutOption(i); });
    }
    // A group of their own: left to the buttons' automatic exclusivity, the five
    // would count the orientation options in the frame below as their partners,
    // and a click on the chosen layout would then un-choose it.
    auto* layouts = new QButtonGroup(this);
    for (QRadioButton* option : optLayout)
        layouts->addButton(option);
    picCustom = new GraphPicture(QStringLiteral("picCustom"), imgLayout[4]);
    picCustom->setGeometry(Twips::toPixels(150, 150, 660, 910));
    picCustom->setAttribute(Qt::WA_TransparentForMouseEvents);

    frmCustom = new QGroupBox(QStringLiteral("Custom Layout Settings"), this);
    frmCustom->setObjectName(QStringLiteral("frmCustom"));
    frmCustom->setGeometry(Twips::toPixels(180, 1800, 6420, 1080));
    optOrientation[0] = new QRadioButton(QStringLiteral("Portrait"), frmCustom);
    optOrientation[1] = new QRadioButton(QStringLiteral("Landscape"), frmCustom);
    for (int i = 0; i < 2; ++i) {
        optOrientation[i]->setObjectName(QStringLiteral("optOrientation_%1").arg(i));
        optOrientation[i]->setGeometry(Twips::toPixels(120, 300 + i * 360, 1500, 285));
        connect(optOrientation[i], &QRadioButton::clicked, this,
            [this, i] { optOrientation_Click(i); });
    }
    Label2 = new QLabel(QStringLiteral("Number of Graphs Across the Page:"), frmCustom);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(Twips::toPixels(1800, 300, 3600, 285));
    txtAcross = new QLineEdit(frmCustom);
    txtAcross->setObjectName(QStringLiteral("txtAcross"));
    txtAcross->setGeometry(Twips::toPixels(5520, 270, 600, 315));
    Label3 = new QLabel(QStringLiteral("Number of Graphs Down the Page:"), frmCustom);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(Twips::toPixels(1800, 660, 3600, 285));
    txtDown = new QLineEdit(frmCustom);
    txtDown->setObjectName(QStringLiteral("txtDown"));
    txtDown->setGeometry(Twips::toPixels(5520, 630, 600, 315));
    // Enter in a box whose value is refused is told once, by the box (see
    // eventFilter); an Alt key no control took types nothing.
    txtAcross->installEventFilter(this);
    txtDown->installEventFilter(this);
    connect(txtAcross, &QLineEdit::editingFinished, this,
        [this] { gridBoxLostFocus(txtAcross, AcrossName); });
    connect(txtDown, &QLineEdit::editingFinished, this,
        [this] { gridBoxLostFocus(txtDown, DownName); });

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmPageLayout::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPageLayout::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmPageLayout::cmdHelp_Click);
}

void frmPageLayout::Configure(int powerFlag)
{
    power = powerFlag;
    loaded = Settings::ReadPageLayout(
        power != 0 ? QStringLiteral("PowerPageLayout") : QStringLiteral("PageLayout"));
    HelpService::setContext(this, HelpTopic::GraphicalLayout);
    okPressed = false;
    closing = false;
    txtAcross->setText(QString::number(loaded.GraphsAcross));
    txtDown->setText(QString::number(loaded.GraphsDown));
    const int option = optionOf(loaded.GraphsPerPage);
    optLayout[option]->setChecked(true); // the group un-chooses the others
    // Only the chosen orientation; the landscape warning belongs to the user's choices.
    optOrientation[loaded.Orientation == 1 ? 1 : 0]->setChecked(true);
    const bool custom = option == 4;
    ShowCustomFrame(custom);
    DrawCustomGrid();
}

void frmPageLayout::ShowCustomFrame(bool custom)
{
    frmCustom->setVisible(custom);
    const double top = custom ? 3000 : 1800;
    QPushButton* const buttons[] = {cmdOK, cmdCancel, cmdHelp};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setGeometry(Twips::toPixels(3180 + i * 1200, top, 1080, 375));
    setFixedSize(Twips::toPixels(6780, custom ? 3960 - 480 : 2760 - 480));
}

int frmPageLayout::optionOf(int graphsPerPage) const
{
    switch (graphsPerPage) {
    case 2:
        return 0;
    case 1:
        return 1;
    case 4:
        return 2;
    case 9:
        return 3;
    default:
        return 4;
    }
}

void frmPageLayout::warnLandscape()
{
    if (Print::CheckPrinterState())
        return;
    Prompt::Message message;
    message.title = QStringLiteral("Page Layout");
    message.icon = Prompt::Icon::Exclamation;
    message.text = QStringLiteral(
        "The current default printer does not support Landscape mode.  To use this format use "
        "Print Setup to set the default printer to one which supports Landscape printing.");
    Prompt::show(message);
}

void frmPageLayout::optLayout_Click(int index)
{
    const bool custom = index == 4;
    ShowCustomFrame(custom);
    if ((index > 0 && index < 4) || (custom && optOrientation[1]->isChecked()))
        warnLandscape();
}

void frmPageLayout::optOrientation_Click(int index)
{
    DrawCustomGrid();
    if (index == 1)
        warnLandscape();
}

void frmPageLayout::SelectLayoutOption(int index)
{
    optLayout[index]->setChecked(true);
    optLayout[index]->setFocus();
    optLayout_Click(index);
}

bool frmPageLayout::CheckGridEntry(const QString& value, const QString& name)
{
    if (value.trimmed().isEmpty())
        return false;
    Prompt::Message message;
    message.title = QStringLiteral("Invalid Entry");
    message.icon = Prompt::Icon::Exclamation;
    if (!numberOf(value)) {
        message.text = QStringLiteral("A non-numeric value has been entered for the ") + name
            + QStringLiteral(".  Please enter a numeric value between 1 and 5.");
    } else if (!gridValue(value)) {
        message.text = QStringLiteral("Please enter a value between 1 and 5 for the ") + name
            + QStringLiteral(".");
    } else {
        return false;
    }
    // The box loses the keys to the message: its own check, which that may
    // start, says nothing meanwhile.
    telling = true;
    Prompt::show(message);
    telling = false;
    return true;
}

void frmPageLayout::gridBoxLostFocus(QLineEdit* box, const QString& name)
{
    if (!box->isVisible() || telling || closing)
        return;
    // Left for OK, the box leaves the check to OK, which tells a refusal once
    // (a message shown now would stop the click, or come again with it); left
    // for Cancel, it tells nothing: what it holds is dropped. The picture
    // shows what it holds all the same, when it is accepted.
    const QWidget* to = QApplication::focusWidget();
    if (to == cmdOK || to == cmdCancel) {
        DrawCustomGrid();
        return;
    }
    if (!CheckGridEntry(box->text(), name)) {
        focusReturned = false;
        DrawCustomGrid();
    } else if (!focusReturned) {
        focusReturned = true;
        returnToRefused(box);
    }
}

bool frmPageLayout::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == txtAcross || watched == txtDown) && event->type() == QEvent::KeyPress) {
        auto* box = static_cast<QLineEdit*>(watched);
        const auto* key = static_cast<const QKeyEvent*>(event);
        // An Alt key that no button took (Alt+C: no button has a C) is a
        // command the user missed, not text for the box.
        if (UnclaimedAltKeys::IsOne(*key))
            return true;
        // Enter would have the box refuse its value and then, going on to
        // the default button, OK refuse it again: the box tells it once and
        // keeps the keys, its text selected, and OK is not pressed.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !telling
            && CheckGridEntry(box->text(), box == txtAcross ? AcrossName : DownName)) {
            returnToRefused(box);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPageLayout::DrawCustomGrid()
{
    const std::optional<double> across = numberOf(txtAcross->text());
    const std::optional<double> down = numberOf(txtDown->text());
    // While a box holds a value that is refused (or none), the picture keeps
    // the last layout that was accepted; an accepted value is drawn as typed
    // (2.6 gives three columns sized for 2.6).
    if (gridValue(txtAcross->text()) && gridValue(txtDown->text())) {
        drawnAcross = *across;
        drawnDown = *down;
    }
    // The picture turns with the orientation.
    const bool landscape = optOrientation[1]->isChecked();
    picCustom->setGeometry(
        landscape ? Twips::toPixels(80, 230, 920, 665) : Twips::toPixels(150, 150, 660, 910));
    DrawingSurface& s = picCustom->surface();
    s.setScaleMode(Surface::ScaleMode::Twips);
    s.clear();
    if (drawnAcross == 0 || drawnDown == 0) {
        picCustom->update();
        return;
    }
    const double W = s.scaleWidth(), H = s.scaleHeight();
    const auto whole = [](double v) { return StringUtils::RoundHalfEven(v); };
    const double gapX = drawnAcross > 1 ? whole(0.1 * W / (drawnAcross - 1)) : 0;
    const double cellW = drawnAcross > 1 ? whole(0.86 * W / drawnAcross) : whole(0.98 * W);
    const double gapY = drawnDown > 1 ? whole(0.1 * H / (drawnDown - 1)) : 0;
    const double cellH = drawnDown > 1 ? whole(0.86 * H / drawnDown) : whole(0.98 * H);
    const int columns = int(whole(drawnAcross)), rows = int(whole(drawnDown));
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const double x = (c - 1) * (gapX + cellW), y = (r - 1) * (gapY + cellH);
            s.filledBox(x, y, x + cellW, y + cellH, Surface::rgb(0xC0, 0xC0, 0xC0));
            s.setFillStyle(Surface::FillStyle::Transparent);
            s.box(x, y, x + cellW, y + cellH, 0);
        }
    }
    const QString label = QStringLiteral("Custom");
    const double tw = s.textWidth(label), th = s.textHeight(label);
    const double cx = (W - tw) / 2, cy = (H - th) / 2;
    s.filledBox(cx + 1.01 * tw, cy + th, cx - 0.02 * tw, cy, Surface::rgb(0xFF, 0xFF, 0));
    s.box(cx + 1.01 * tw, cy + th, cx - 0.02 * tw, cy, 0);
    s.setCurrentX(cx);
    s.setCurrentY(cy);
    s.print(label);
    picCustom->update();
}

void frmPageLayout::SavePageLayout()
{
    GraphPageLayout layout = loaded;
    layout.GraphsPerPage = optLayout[0]->isChecked() ? 2
        : optLayout[1]->isChecked()                  ? 1
        : optLayout[2]->isChecked()                  ? 4
        : optLayout[3]->isChecked()                  ? 9
                                                     : 0;
    layout.Orientation = optOrientation[0]->isChecked() ? 0 : 1;
    if (const std::optional<double> v = numberOf(txtAcross->text()))
        layout.GraphsAcross = int(StringUtils::RoundHalfEven(*v));
    if (const std::optional<double> v = numberOf(txtDown->text()))
        layout.GraphsDown = int(StringUtils::RoundHalfEven(*v));
    const QString section
        = power != 0 ? QStringLiteral("PowerPageLayout") : QStringLiteral("PageLayout");
    INISettings::SaveINISetting(
        section, QStringLiteral("GraphsPerPage"), QString::number(layout.GraphsPerPage));
    INISettings::SaveINISetting(
        section, QStringLiteral("Orientation"), QString::number(layout.Orientation));
    INISettings::SaveINISetting(
        section, QStringLiteral("GraphsAcross"), QString::number(layout.GraphsAcross));
    INISettings::SaveINISetting(
        section, QStringLiteral("GraphsDown"), QString::number(layout.GraphsDown));
}

void frmPageLayout::cmdOK_Click()
{
    for (const auto& [box, name] : {std::pair {txtAcross, AcrossName}, {txtDown, DownName}}) {
        if (CheckGridEntry(box->text(), name)) {
            SelectLayoutOption(4);
            returnToRefused(box);
            return;
        }
    }
    okPressed = true;
    SavePageLayout();
    accept();
}

void frmPageLayout::cmdCancel_Click()
{
    reject();
}

void frmPageLayout::cmdHelp_Click()
{
    HelpService::showTopic(HelpTopic::GraphicalLayout);
}

bool frmPageLayout::changed() const
{
    const int option = optionOf(loaded.GraphsPerPage);
    const bool known = QList<int> {0, 1, 2, 4, 9}.contains(loaded.GraphsPerPage);
    if (!optLayout[option]->isChecked() || !known)
        return true;
    if (!optOrientation[loaded.Orientation == 1 ? 1 : 0]->isChecked())
        return true;
    for (const auto& [box, stored] :
        {std::pair {txtAcross, loaded.GraphsAcross}, {txtDown, loaded.GraphsDown}})
        if (const std::optional<int> v = gridValue(box->text()); v && *v != stored)
            return true;
    return false;
}

void frmPageLayout::done(int result)
{
    // The boxes lose the keys as the dialog closes (to the save question,
    // then for good): a value they hold is dropped, not refused.
    closing = true;
    if (!okPressed && changed()) {
        if (Prompt::yesNo(QStringLiteral("Vigitrax"),
                QStringLiteral("The information has changed.  Do you wish to save your changes?"))
            == Prompt::Yes)
            SavePageLayout();
    }
    okPressed = true; // asked once
    QDialog::done(result);
}
