// TimeSeriesViews: opening views of the time-series and scatter-plot window.
#include "app/forms/TimeSeriesViews.h"

#include "app/forms/FormManipulation.h"
#include "app/forms/TimeSeriesWindow.h"
#include "app/forms/frmMain.h"

#include <QDebug>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace MainTravenor {

namespace {

TimeSeriesWindowFactory& factory()
{
    static TimeSeriesWindowFactory made;
    return made;
}

// The views a new time-series window is made for (exact spelling).
const char* const TimeSeriesViews[] = {"Time Series for Con", "Time Series for Well", "Time Series",
    "Scatter Plot for Con", "Scatter Plot for Well", "Scatter Plot"};

[[nodiscard]] bool isTimeSeriesView(const QString& view)
{
    for (const char* name : TimeSeriesViews)
        if (view == QLatin1String(name))
            return true;
    return false;
}

// The open window that shows the view: captioned with the view name and not
// minimised, or, for a time-series view, the time-series plot whose item is
// the requested one (letter case aside). The item is compared whole, so a
// request for "Asp" never lands in the plot of "Aspirin".
[[nodiscard]] QMdiSubWindow* openWindowFor(frmMain& main, const QString& view, const QString& item)
{
    const QList<QMdiSubWindow*> windows = main.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* window : windows) {
        const QString caption = window->windowTitle();
        if (caption.compare(view, Qt::CaseInsensitive) == 0) {
            if (!window->isMinimized())
                return window;
            continue; // minimised: passed over
        }
        QWidget* content = window->widget();
        const auto* plot = dynamic_cast<const TimeSeriesWindow*>(content);
        const QString tag = content ? content->property("Tag").toString() : QString();
        if (plot && tag != QLatin1String("MDIParent") && !plot->ScatterGraph()
            && view.contains(QLatin1String("Time Series"), Qt::CaseInsensitive)
            && caption.contains(QLatin1String("Time Series"), Qt::CaseInsensitive)
            && plot->MajorItem().compare(item, Qt::CaseInsensitive) == 0)
            return window;
    }
    return nullptr;
}

} // namespace

void SetTimeSeriesWindowFactory(TimeSeriesWindowFactory made)
{
    factory() = std::move(made);
}

bool ShowPlotWindow(frmMain& main, const QString& spec, const QString& file)
{
    const QString view = spec.left(30).trimmed();
    QString itemSpec = spec.mid(30).trimmed();
    const bool adverseEventView = !view.contains(QLatin1String("for Well"), Qt::CaseInsensitive);
    // Adverse event before the "~", drug after it; an item text without one
    // names an adverse event only.
    const qsizetype separator = itemSpec.indexOf(QLatin1Char('~'));
    const QString item = adverseEventView
        ? (separator < 0 ? itemSpec : itemSpec.left(separator))
        : (separator < 0 ? QString() : itemSpec.mid(separator + 1));

    if (!itemSpec.isEmpty()) {
        if (QMdiSubWindow* open = openWindowFor(main, view, item)) {
            // A child window of the area: the area hands the keys to its active child.
            main.mdiArea()->setActiveSubWindow(open);
            open->raise();
            if (auto* plot = dynamic_cast<TimeSeriesWindow*>(open->widget()))
                plot->Add(itemSpec);
            return true;
        }
    }
    if (itemSpec.isEmpty())
        itemSpec = QStringLiteral("~");
    if (!isTimeSeriesView(view))
        return true;
    if (!factory()) {
        qWarning().noquote() << "no time-series window registered; not opened:" << view;
        return true;
    }
    TimeSeriesWindow* plot = factory()();
    if (!plot)
        return true;
    plot->setScatterGraph(view.contains(QLatin1String("Scatter Plot"), Qt::CaseInsensitive));
    if (itemSpec.size() >= 2) {
        plot->setCongraph(adverseEventView);
        plot->setMajorItem(item);
        plot->SetCaption();
        plot->Add(itemSpec);
    } else if (file.isEmpty()) {
        if (!plot->GetMajor()) {
            delete plot->widget();
            return false;
        }
        plot->SetCaption();
    } else if (!plot->OpenFile(file)) {
        // A document read in part is never shown or bound to its file.
        delete plot->widget();
        return false;
    }
    QMdiSubWindow* window = main.mdiArea()->addSubWindow(plot->widget());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    main.mdiArea()->setActiveSubWindow(window); // the area hands the keys to its active child
    window->raise();
    return true;
}

bool ShowPlotWindow(const QString& spec, const QString& file)
{
    auto* main = qobject_cast<frmMain*>(FormManipulation::MainWindow());
    return main ? ShowPlotWindow(*main, spec, file) : true;
}

} // namespace MainTravenor
