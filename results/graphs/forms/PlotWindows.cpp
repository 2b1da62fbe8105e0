// PlotWindows: the graph windows' shared state and the scroll tip.
#include "results/graphs/forms/PlotWindows.h"

#include "app/HelpTopic.h"
#include "app/forms/Balloon.h"
#include "app/forms/Twips.h"
#include "app/forms/frmBalloon.h"
#include "platform/DrawingSurface.h"
#include "platform/Prompt.h"
#include "results/graphs/forms/frmPlotChild.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

namespace MainPlot {

namespace {

QList<frmPlotChild*>& openWindowList()
{
    // Created on first use and kept for the program's life.
    static QList<frmPlotChild*> windows;
    return windows;
}

} // namespace

void RegisterPlotWindow(frmPlotChild* window)
{
    QList<frmPlotChild*>& openWindows = openWindowList();
    if (!openWindows.contains(window))
        openWindows.append(window);
}

void UnregisterPlotWindow(frmPlotChild* window)
{
    openWindowList().removeAll(window);
}

const QList<frmPlotChild*>& OpenPlotWindows()
{
    return openWindowList();
}

void ApplyPlotOptions(int yScaling, int yOffset, int failuresOnly, int showUserLimit)
{
    Q_UNUSED(showUserLimit) // graph windows have no user-limit item
    const QList<frmPlotChild*>& openWindows = openWindowList();
    // A copy, because a repaint can close a window, which would take it out of the list being
    // walked.
    const QList<frmPlotChild*> windows = openWindows;
    for (frmPlotChild* w : windows) {
        if (!openWindows.contains(w))
            continue; // closed by an earlier repaint's message
        // 1 leaves the filter unchanged; -1 turns significant-only on, 0 turns it off.
        if (failuresOnly == -1 || failuresOnly == 0) {
            w->setFailuresOnly(failuresOnly == -1);
            w->showFilterPane();
        }
        if (yScaling != -1) {
            w->setLogYAxis(yScaling);
            // 2 (auto) checks its menu item but leaves the per-graph log flag as it was; 1 and 0
            // also set it.
            if (yScaling == 2) {
                w->mnuAutoScale->setChecked(true);
            } else if (yScaling == 1) {
                w->mnuLogarithmic->setChecked(true);
                w->setThisPlotLog(true);
            } else {
                w->mnuLinear->setChecked(true);
                w->setThisPlotLog(false);
            }
            w->setYstageSet(0);
        }
        if (yOffset != -1) {
            w->setOffYAxis(yOffset);
            if (yOffset == 2) {
                w->mnuOffAuto->setChecked(true);
            } else if (yOffset == 1) {
                w->mnuOffFloat->setChecked(true);
                w->setThisPlotFloat(true);
            } else {
                w->mnuOffFixed->setChecked(true);
                w->setThisPlotFloat(false);
            }
        }
        // Every window is repainted, even when every option passed is unchanged.
        w->Form_Paint();
    }
}

QString FilterPaneText(const frmPlotChild& window)
{
    if (!window.failuresOnly())
        return QStringLiteral("All Graphs");
    const QFontMetrics metrics(window.font());
    const int w = window.statusBar()->width();
    // Each test measures a longer text than the one returned, leaving some room; e.g. a bar
    // narrower than "Significant Diff" gets "Sig. Diffs".
    if (w < metrics.horizontalAdvance(QStringLiteral("Significant Diff")))
        return QStringLiteral("Sig. Diffs");
    if (w < metrics.horizontalAdvance(QStringLiteral("Significant Difference")))
        return QStringLiteral("Significant Diffs");
    return QStringLiteral("Significant Differences");
}

bool ResourcesAvailable()
{
    return true;
}

void ShowResourcesMessage()
{
    Prompt::show({QStringLiteral("Exhausted Available Resources"),
        QStringLiteral("Your computer has run out of the limited resources required to display "
                       "your selection.  You must close some windows before anything else can be "
                       "displayed."),
        Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
}

void PickColour(qint32& colour)
{
    // The same choice in the legend and in the colour editor: one page.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::GraphColours));
    const Prompt::ColourChoice choice = Prompt::colour(QString(), Surface::toQColor(colour));
    // A cancelled dialog or an invalid colour leaves colour unchanged.
    if (choice.accepted && choice.colour.isValid())
        colour = Surface::fromQColor(choice.colour);
}

} // namespace MainPlot

namespace PlotWindows {

QTimer& ScrollTipTimer()
{
    // Built once on first call and never deleted; the timeout hides whatever balloon is showing.
    static QTimer* timer = [] {
        auto* t = new QTimer();
        t->setSingleShot(true);
        t->setInterval(3000);
        QObject::connect(t, &QTimer::timeout, [] { Balloon::HideBalloon(); });
        return t;
    }();
    return *timer;
}

void ShowScrollTip(frmPlotChild& window, const QString& text)
{
    // Stopped first so that an earlier tip's timeout cannot hide this one early.
    ScrollTipTimer().stop();
    Balloon::HideBalloon();
    frmBalloon* balloon = Balloon::Window();
    // text is written for a caption where "&&" shows one "&"; the balloon's
    // label shows plain text, so each "&&" is shown as the one "&" it stands for.
    const QString shown = QString(text).replace(QStringLiteral("&&"), QStringLiteral("&"));

    // Bounds come from the MDI frame when the window sits in one, so the tip can reach the frame's
    // edges.
    QWidget* child = window.parentWidget() && qobject_cast<QMdiSubWindow*>(window.parentWidget())
        ? window.parentWidget()
        : &window;
    const QRect childRect(child->mapToGlobal(QPoint(0, 0)), child->size());
    const QScrollBar* bar = window.scrollBar();
    const QPoint barTopLeft = bar->mapToGlobal(QPoint(0, 0));
    const int top = barTopLeft.y() + bar->height() + 2;
    const int width = balloon->fitText(shown).width();
    int left = 0;
    if (bar->maximum() > 0) {
        // Follows the thumb: bar at x 100, 400 wide, value 50 of 100, tip 80 wide gives 260, plus
        // 50 twips; a maximum of 0 leaves 0, which the bounds then lift.
        left = barTopLeft.x() + bar->width() * bar->value() / bar->maximum() - width / 2
            + Twips::toPixelsX(50);
    }
    const int leftBound = childRect.left() + Twips::toPixelsX(150);
    const int rightBound = childRect.left() + childRect.width() - Twips::toPixelsX(50);
    // The left bound is tested first, so a tip wider than the room starts 150 twips in.
    if (left < leftBound)
        left = leftBound;
    else if (left + width > rightBound)
        left = rightBound - width;
    balloon->showText(shown, QPoint(left, top));
    Balloon::SetBalloonShowing(true);
    ScrollTipTimer().start();
}

} // namespace PlotWindows
