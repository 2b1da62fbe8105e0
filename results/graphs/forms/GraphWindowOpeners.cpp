// GraphWindowOpeners: the graph windows in the main window's opener table.
#include "results/graphs/forms/GraphWindowOpeners.h"

#include "app/forms/frmMain.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmPlotChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace GraphWindowOpeners {

// The main window opens a kind only on a whole result of a finished run: the
// program installs that test in it (frmMain::setResultTest).
void Register(frmMain& main)
{
    const struct {
        const char* caption;
        Command view;
        const char* file;
    } kinds[] = {
        {"Inter-Drug Graphs", Command::ViewInterGraphs, "inter.plt"},
        {"Intra-Drug Graphs", Command::ViewIntraGraphs, "intra.plt"},
    };
    for (const auto& k : kinds) {
        const QString file = QString::fromLatin1(k.file);
        main.registerResultWindow({QString::fromLatin1(k.caption), k.view, file,
            [file](frmMain& m) -> QWidget* {
                auto* plot = new frmPlotChild(&m, file);
                QObject::connect(m.mdiArea(), &QMdiArea::subWindowActivated, plot,
                    [plot](QMdiSubWindow* active) {
                        if (active && active->widget() == plot)
                            plot->Form_Activate();
                    });
                return plot;
            },
            [](QWidget* window) {
                if (auto* plot = qobject_cast<frmPlotChild*>(window))
                    plot->Refresh_Plot();
            }});
    }
}

} // namespace GraphWindowOpeners
