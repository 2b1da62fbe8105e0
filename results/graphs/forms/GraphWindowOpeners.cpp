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
    for (const RunKind run : {RunKind::Inter, RunKind::Intra}) {
        const ResultWindowKind kind = ResultWindowKind::Graphs(run);
        main.registerResultWindow({kind,
            [run, file = kind.fileName()](frmMain& m) -> QWidget* {
                auto* plot = new frmPlotChild(&m, run, file);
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
