// frmSymbols: the Select Symbol dialog.
#include "timeseries/forms/frmSymbols.h"

#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "platform/ImageSurface.h"
#include "results/graphs/MarkerSymbols.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

// One cell of the grid: a raised button showing a marker (or "No Symbol"), or
// pressed in with a single-line border while it is the chosen cell.
class SymbolCell : public QWidget {
public:
    // Each cell keeps its grid index for its whole life, and every press, key and focus change is
    // passed back to the dialog with that index. Indexes 0 to 79 are marker shapes and
    // NoSymbolCell (80) is the "No Symbol" cell.
    SymbolCell(frmSymbols* dialog, int index) : QWidget(dialog), m_dialog(dialog), m_index(index)
    {
        setObjectName(QStringLiteral("picSymbol_%1").arg(index));
        // The dialog's FocusCell hands out the only StrongFocus among the cells, so Tab stops at
        // one cell of the grid and not at all 81 of them.
        setFocusPolicy(Qt::NoFocus);
    }
    // Set by the dialog's SelectCell for the chosen cell only; when true the raised bevel is left
    // out and a one-pixel box is drawn over the image.
    bool Bordered = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The face is drawn on an off-screen surface in its own scale units, then copied onto the
        // widget in one piece.
        ImageSurface surface(size());
        const QPalette& palette = QApplication::palette();
        surface.setBackColor(Surface::fromQColor(palette.color(QPalette::Button)));
        surface.clear();
        surface.resetScale();
        const double w = surface.scaleWidth(), h = surface.scaleHeight();
        if (!Bordered) {
            const qint32 shadow = Surface::fromQColor(palette.color(QPalette::Dark));
            const qint32 light = Surface::fromQColor(palette.color(QPalette::Light));
            const qint32 face = Surface::fromQColor(palette.color(QPalette::Button));
            // The raised bevel is drawn in the surface's scale units: 15-unit dark strips on the
            // right and bottom, then 5-unit light strips on the left and top. Face-coloured
            // squares at the bottom-left and top-right corners then trim the ends of the dark
            // strips.
            surface.filledBox(w - 15, 0, w, h, shadow);
            surface.filledBox(0, h - 15, w, h, shadow);
            surface.filledBox(0, 0, 5, h, light);
            surface.filledBox(0, 0, w, 5, light);
            surface.filledBox(0, h - 15, 5, h, face);
            surface.filledBox(w - 15, 0, w, 5, face);
        }
        const qint32 text = Surface::fromQColor(palette.color(QPalette::ButtonText));
        if (m_index < frmSymbols::NoSymbolCell) {
            // The marker is centred in the cell and sized to a third of the cell's width, so it
            // scales with the cell's geometry.
            RenderGraph::DrawSymbol(surface, w / 2, h / 2, m_index, text, float(w / 3));
        } else {
            const QString caption = QStringLiteral("No Symbol");
            surface.setForeColor(text);
            surface.setCurrentX((w - surface.textWidth(caption)) / 2);
            surface.setCurrentY((h - surface.textHeight(caption)) / 2);
            surface.print(caption);
        }
        QPainter painter(this);
        painter.drawImage(0, 0, surface.image());
        if (Bordered) {
            painter.setPen(palette.color(QPalette::WindowText));
            // The rectangle is shrunk by one pixel on the right and bottom so that all four sides
            // of the border fall inside the widget.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent*) override
    {
        // The cell is focused before it is chosen, so the focus frame and the chosen border end up
        // on the same cell.
        m_dialog->FocusCell(m_index);
        m_dialog->SelectCell(m_index);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Space chooses the focused cell, and the arrows move only the focus. Any other key goes
        // to QWidget, which ignores it so that it reaches the dialog, for example Enter for the
        // default OK button.
        if (event->key() == Qt::Key_Space)
            m_dialog->SelectCell(m_index);
        else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down
            || event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
            m_dialog->CellKey(m_index, event->key());
        else
            QWidget::keyPressEvent(event);
    }
    // Focus changes move the dialog's focus frame around this cell, or hide it.
    void focusInEvent(QFocusEvent*) override { m_dialog->cellFocus(m_index, true); }
    void focusOutEvent(QFocusEvent*) override { m_dialog->cellFocus(m_index, false); }

private:
    frmSymbols* m_dialog;
    int m_index;
};

namespace {

// Geometry is designed in twips and converted to pixels for the current screen.
[[nodiscard]] int px(int twips)
{
    return Twips::toPixelsX(twips);
}

} // namespace

frmSymbols::frmSymbols(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSymbols"));
    setWindowTitle(QStringLiteral("Select Symbol"));
    setModal(true);
    HelpService::setContext(this, HelpTopic::PlotSymbols);
    // The fixed size is in twips; it may widen below if the check box's text needs more room.
    setFixedSize(px(5535), px(5340));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    // The three buttons share one row at 4890 twips, each 1125 wide, with their left edges 1200
    // twips apart.
    const int buttonLefts[] = {1920, 3120, 4320};
    QPushButton* buttons[] = {cmdOK, cmdCancel, cmdHelp};
    for (int b = 0; b < 3; ++b)
        buttons[b]->setGeometry(px(buttonLefts[b]), px(4890), px(1125), px(345));

    shpFocus = new QFrame(this);
    shpFocus->setObjectName(QStringLiteral("shpFocus"));
    shpFocus->setFrameShape(QFrame::Box);
    shpFocus->hide();
    // Cells 0 to 79 form 8 rows of 10 on a 540-twip pitch, each 435 twips square. For example,
    // cell 23 is at column 3, row 2, so its left edge is 120 + 1620 = 1740 twips and its top is
    // 120 + 1080 = 1200 twips.
    for (int i = 0; i < NoSymbolCell; ++i) {
        m_cells[i] = new SymbolCell(this, i);
        m_cells[i]->setGeometry(
            px(120 + 540 * (i % 10)), px(120 + 540 * (i / 10)), px(435), px(435));
    }
    m_cells[NoSymbolCell] = new SymbolCell(this, NoSymbolCell);
    // The wider "No Symbol" cell sits below the grid's last row, whose bottom is 3900 + 435 = 4335
    // twips.
    m_cells[NoSymbolCell]->setGeometry(px(120), px(4440), px(975), px(345));

    auto* label = new QLabel(QStringLiteral("Size:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(px(1260), px(4500));
    sldSize = new QSlider(Qt::Horizontal, this);
    sldSize->setObjectName(QStringLiteral("sldSize"));
    sldSize->setRange(1, 9);
    sldSize->setValue(5);
    sldSize->setGeometry(px(1860), px(4500), px(1215), px(210));
    chkSizeDef = new QCheckBox(QStringLiteral("Use as default symbol size"), this);
    chkSizeDef->setObjectName(QStringLiteral("chkSizeDef"));
    chkSizeDef->move(px(3120), px(4500));
    // The platform's font may set the check box's text wider than the design
    // allows for: the dialog then widens to show it whole.
    const int needed = chkSizeDef->x() + chkSizeDef->sizeHint().width() + px(120);
    if (needed > width())
        setFixedSize(needed, height());
    // Both share the row above the buttons with the "No Symbol" cell.
    m_cells[NoSymbolCell]->move(px(120), px(4440));

    // Tab runs OK, Cancel, Help, then the cell chain, then the slider and the check box. Only the
    // cell that FocusCell gave StrongFocus actually takes a stop in the chain.
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);
    setTabOrder(cmdHelp, m_cells[0]);
    for (int i = 0; i < NoSymbolCell; ++i)
        setTabOrder(m_cells[i], m_cells[i + 1]);
    setTabOrder(m_cells[NoSymbolCell], sldSize);
    setTabOrder(sldSize, chkSizeDef);

    connect(cmdOK, &QPushButton::clicked, this, &frmSymbols::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSymbols::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmSymbols::cmdHelp_Click);
    // Moving the slider rewrites only the size byte and keeps the marker index. For example, code
    // 1292 (size 5, index 12) becomes 7 × 256 + 12 = 1804 at size 7. The "No Symbol" choice is
    // left alone.
    connect(sldSize, &QSlider::valueChanged, this, [this](int value) {
        if (UserSelection != NoSymbolCell)
            UserSelection = qint16(256 * value + (UserSelection & 0xFF));
    });

    // Load.
    const QString useAsDefault
        = INISettings::ReadINIValue(QStringLiteral("Main"), QStringLiteral("UseAsDefSymbolSize"),
            QStringLiteral("False"), INISettings::TypeText, QString(), INISettings::UseStore)
              .toString();
    // Only "True", in any case, ticks the box; any other stored text, and the "False" default,
    // leave it clear.
    chkSizeDef->setChecked(useAsDefault.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
}

void frmSymbols::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Activate runs on the first show only, so hiding and showing the dialog again does not reset
    // the user's choice.
    if (!m_activated) {
        m_activated = true;
        Activate();
    }
}

void frmSymbols::Activate()
{
    // A start of -1 (no marker) is mapped to the "No Symbol" cell at size 5. UserSelection is set
    // to -1 after the slider, so any rewrite by the slider's handler is overwritten; SelectCell
    // then sets it to 80.
    if (InitialSymbol == -1) {
        InitialSymbol = NoSymbolCell;
        sldSize->setValue(5);
        UserSelection = -1;
    } else {
        // A marker index above 79 is clamped to 79 and the size byte is kept. For example, 0x0563
        // becomes 0x054F. A start of exactly 80 is therefore treated as index 79, not as "No
        // Symbol".
        if ((InitialSymbol & 0xFF) > 79)
            InitialSymbol = qint16((InitialSymbol & ~0xFF) | 79);
        UserSelection = InitialSymbol;
        const int size = (InitialSymbol >> 8) & 0xFF;
        // The slider's own change handling would rewrite the selection with the
        // size shown, so a size outside 1 to 9 is taken as 5 from here on.
        sldSize->setValue(size >= 1 && size <= 9 ? size : 5);
    }
    // The start cell is the low byte of the code, or 80 for "No Symbol".
    const int start = InitialSymbol == NoSymbolCell ? NoSymbolCell : (InitialSymbol & 0xFF);
    FocusCell(start);
    SelectCell(start);
    Cancelled = false;
}

void frmSymbols::SelectCell(int c)
{
    // Only one cell carries the border: the previous choice loses it and repaints before the new
    // cell gains it.
    if (m_chosen >= 0) {
        m_cells[m_chosen]->Bordered = false;
        m_cells[m_chosen]->update();
    }
    // The code is built from the slider's current size. For example, cell 12 at size 5 gives 1292,
    // while the "No Symbol" cell gives plain 80.
    UserSelection = qint16(c != NoSymbolCell ? 256 * sldSize->value() + c : NoSymbolCell);
    m_chosen = c;
    m_cells[c]->Bordered = true;
    m_cells[c]->update();
}

void frmSymbols::FocusCell(int c)
{
    // An index outside 0 to 80 is ignored, so CellKey may pass -1 safely.
    if (c < 0 || c > NoSymbolCell)
        return;
    m_focused = c;
    // This clears every cell's tab stop and then gives it back only to the target cell.
    for (SymbolCell* cell : m_cells)
        cell->setFocusPolicy(Qt::NoFocus);
    m_cells[c]->setFocusPolicy(Qt::StrongFocus);
    m_cells[c]->setFocus();
    // The focus frame is placed directly, without waiting for the focus-in event to arrive.
    cellFocus(c, true);
}

void frmSymbols::cellFocus(int i, bool in)
{
    if (!in) {
        shpFocus->hide();
        return;
    }
    const QRect cell = m_cells[i]->geometry();
    const int margin = px(45);
    // The frame is grown by 45 twips on each side and lowered beneath its siblings, so the cell
    // covers its middle and only a ring shows around the cell.
    shpFocus->setGeometry(cell.adjusted(-margin, -margin, margin, margin));
    shpFocus->show();
    shpFocus->lower();
}

void frmSymbols::CellKey(int i, int key)
{
    int next = -1;
    switch (key) {
    case Qt::Key_Up:
        // Up from "No Symbol" goes to cell 70, the first cell of the last row; from the top row (0
        // to 9) it goes nowhere.
        if (i == NoSymbolCell)
            next = 70;
        else if (i > 9)
            next = i - 10;
        break;
    case Qt::Key_Down:
        // Down goes to the cell 10 on. From 70 or 71 it goes to "No Symbol", and from 72 to 79 it
        // goes nowhere.
        if (i < 71)
            next = i + 10 == 80 ? NoSymbolCell : i + 10;
        else if (i == 71)
            next = NoSymbolCell;
        break;
    case Qt::Key_Left:
        // Left and Right stop at the row's ends. The "No Symbol" cell takes neither key, as 80 %
        // 10 is 0 and 80 is not below NoSymbolCell.
        if (i % 10 != 0 && i != NoSymbolCell)
            next = i - 1;
        break;
    case Qt::Key_Right:
        if (i % 10 != 9 && i < NoSymbolCell)
            next = i + 1;
        break;
    }
    if (next >= 0)
        FocusCell(next);
}

void frmSymbols::cmdOK_Click()
{
    // The caller sees -1 for no marker, never the internal 80.
    if (UserSelection == NoSymbolCell)
        UserSelection = -1;
    // With the box ticked, the size becomes the program's default and both settings are stored.
    // Unticked, only the flag is stored as "False".
    if (chkSizeDef->isChecked()) {
        ProgramState::Current().defaultSymbolSize = sldSize->value();
        INISettings::SaveINISetting(QStringLiteral("Main"), QStringLiteral("DefaultSymbolSize"),
            QString::number(sldSize->value()), QString(), INISettings::UseStore);
        INISettings::SaveINISetting(QStringLiteral("Main"), QStringLiteral("UseAsDefSymbolSize"),
            QStringLiteral("True"), QString(), INISettings::UseStore);
    } else {
        INISettings::SaveINISetting(QStringLiteral("Main"), QStringLiteral("UseAsDefSymbolSize"),
            QStringLiteral("False"), QString(), INISettings::UseStore);
    }
    Cancelled = false;
    QDialog::accept();
}

void frmSymbols::cmdCancel_Click()
{
    reject();
}

void frmSymbols::reject()
{
    // Cancel, Escape and closing the window all come here. They restore the start code, and a
    // start that Activate mapped to 80 is returned as -1.
    UserSelection = InitialSymbol == NoSymbolCell ? qint16(-1) : InitialSymbol;
    Cancelled = true;
    QDialog::reject();
}

void frmSymbols::cmdHelp_Click()
{
    HelpService::showTopic(HelpTopic::PlotSymbols);
    FocusCell(
        UserSelection == NoSymbolCell || UserSelection < 0 ? NoSymbolCell : (UserSelection & 0xFF));
}

QWidget* frmSymbols::cell(int i) const
{
    // There is no range check: i must be between 0 and 80.
    return m_cells[i];
}
