// frmPlotLegend: the legend window of a graph's time-axis labels.
#include "results/graphs/forms/frmPlotLegend.h"

#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "results/graphs/GraphReader.h"
#include "results/graphs/GraphRecord.h"
#include "results/graphs/PlotLegendLines.h"

#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextOption>

namespace {

const QString Section = QStringLiteral("Plots");
const QString Key = QStringLiteral("LegendPos");
constexpr double DefaultWidth = 3500;  // twips
constexpr double DefaultHeight = 4000; // twips
constexpr double MinimumWidth = 2295;  // twips
constexpr double MinimumHeight = 1860; // twips
constexpr double ButtonWidth = 1035;   // twips
constexpr double ButtonHeight = 375;   // twips
constexpr int TabStopUnits = 15;       // dialog units: where a label starts after its number

// Draws an item's text with its tab expanded to one tab stop.
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(double tabStop, QObject* parent)
        : QStyledItemDelegate(parent), m_tabStop(tabStop)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        // Clears the text from the copied option so the style draws only the background, selection
        // and focus. The text is then drawn once, below, with the tab stop.
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear();
        const QWidget* view = item.widget;
        // With no view there is no style to draw with, and the item is left unpainted.
        QStyle* style = view ? view->style() : nullptr;
        if (!style)
            return;
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
        // Text goes in the rectangle the style reserves for it, so it lines up with the style's
        // margins.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setWrapMode(QTextOption::NoWrap);
        // The tab in "1.\tlabel" jumps to m_tabStop pixels from the text rectangle's left edge, so
        // labels line up whatever the width of their number.
        layout.setTabStopDistance(m_tabStop);
        // save and restore keep the pen change from reaching other items painted with this
        // painter.
        painter->save();
        // Selected rows use the highlighted-text colour so the text stays readable on the
        // selection.
        painter->setPen(item.palette.color(QPalette::Normal,
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(textRect, text, layout);
        painter->restore();
    }

private:
    double m_tabStop; // pixels
};

} // namespace

// Qt::Tool makes this a tool window of the parent rather than an ordinary top-level window.
frmPlotLegend::frmPlotLegend(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmPlotLegend"));
    // Closing deletes the object, so a caller must not keep the pointer once the window is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    HelpService::setContext(this, HelpContextID);
    lstLegend = new QListWidget(this);
    lstLegend->setObjectName(QStringLiteral("lstLegend"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    connect(cmdClose, &QPushButton::clicked, this, &frmPlotLegend::cmdClose_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmPlotLegend::cmdHelp_Click);

    // A dialog unit is a quarter of the font's average character width.
    const QFontMetricsF metrics(lstLegend->font());
    // Averages the advance of the 52 letters, then takes a quarter. For example, 416 px for the
    // letters gives 8 px a character and a 2 px unit, so the tab stop is 15 × 2 = 30 px.
    const double unit = metrics.horizontalAdvance(
                            QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        / 52.0 / 4.0;
    // The delegate is parented to the list, so it is deleted with it.
    lstLegend->setItemDelegate(new TabStopDelegate(TabStopUnits * unit, lstLegend));

    // The minimum keeps the list height in resizeEvent positive: at 1860 twips high the list is
    // 860 twips tall.
    setMinimumSize(Twips::toPixels(MinimumWidth, MinimumHeight));
    QVariantList stored;
    // A missing key yields "0,0,0,0", which fails the check below and leads to the default
    // placement.
    INISettings::ReadINISetting(
        Section, Key, QStringLiteral("0,0,0,0"), QString(), stored, 4, INISettings::TypeWindowRect);
    // A count other than four, or any single zero, rejects the stored rectangle. For example, a
    // stored x of 0 (a window at the screen's left edge) falls back to the default size and place.
    bool allSet = stored.size() == 4;
    for (const QVariant& v : std::as_const(stored))
        allSet = allSet && v.toDouble() != 0;
    if (allSet) {
        // Stored values are twips; each is converted back to pixels along its own axis.
        move(Twips::toPixelsX(stored[0].toDouble()), Twips::toPixelsY(stored[1].toDouble()));
        resize(Twips::toPixels(stored[2].toDouble(), stored[3].toDouble()));
    } else {
        resize(Twips::toPixels(DefaultWidth, DefaultHeight));
        FormManipulation::PositionFormOver(this, FormManipulation::MainWindow());
    }
}

frmPlotLegend::~frmPlotLegend() = default;

// Only records the graph. The list is filled by Load_data, and each call to Load_data appends,
// since nothing clears the list.
void frmPlotLegend::setGraph(const QString& graphFile, qint64 position)
{
    m_graphFile = graphFile;
    m_position = position;
}

void frmPlotLegend::Load_data()
{
    // With no graph set, the list stays empty.
    if (m_graphFile.isEmpty())
        return;
    GraphRecord graph;
    int legendRows = 0;
    // A bare file name is resolved against the current user data folder.
    const QString path = QDir(ProgramState::Current().userDataFolder).filePath(m_graphFile);
    // The order words only the captions, which the legend does not list.
    if (ReadGraph(graph, legendRows, path, m_position, ReadGraphOptions(0)))
        return;
    lstLegend->addItems(PlotLegend::Lines(graph));
}

void frmPlotLegend::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list and the buttons follow the window's size (twips).
    const double w = width() * Twips::perPixelX(), h = height() * Twips::perPixelY();
    // There is a 120-twip margin on each side, and h − 1000 leaves room for the buttons. The
    // default 3500 × 4000 gives a 3260 × 3000 list and buttons at top 3150.
    lstLegend->setGeometry(Twips::toPixels(120, 120, w - 240, h - 1000));
    cmdClose->setGeometry(Twips::toPixels(120, h - 850, ButtonWidth, ButtonHeight));
    // Help is aligned right: 1155 is the 120 margin plus the 1035 button width.
    cmdHelp->setGeometry(Twips::toPixels(w - 1155, h - 850, ButtonWidth, ButtonHeight));
    // The rectangle is saved on each resize as well as on close, so the stored place follows the
    // window.
    SavePosition();
}

void frmPlotLegend::closeEvent(QCloseEvent* event)
{
    // Saves before the base handling; because of WA_DeleteOnClose the widget is deleted after the
    // close.
    SavePosition();
    QWidget::closeEvent(event);
}

void frmPlotLegend::SavePosition() const
{
    // Written in the order the constructor reads back: x, y, width, height, all in twips.
    const QStringList numbers = {QString::number(x() * Twips::perPixelX()),
        QString::number(y() * Twips::perPixelY()), QString::number(width() * Twips::perPixelX()),
        QString::number(height() * Twips::perPixelY())};
    INISettings::SaveINISetting(Section, Key, numbers.join(QLatin1Char(',')));
}

void frmPlotLegend::cmdClose_Click()
{
    close();
}

void frmPlotLegend::cmdHelp_Click()
{
    HelpService::showTopic(HelpContextID);
}
