// GraphWindowOpeners: the graph windows in the main window's opener table.
#include "results/graphs/forms/GraphWindowOpeners.h"

#include "analysis/ResultFiles.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmPlotChild.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace GraphWindowOpeners {

void Register(frmMain& main)
{
    for (const bool isInter : {true, false}) {
        const QString file = ResultFiles::GraphFileName(isInter);
        main.registerResultWindow(
            {isInter ? QStringLiteral("Inter-Drug Graphs") : QStringLiteral("Intra-Drug Graphs"),
                isInter ? Command::ViewInterGraphs : Command::ViewIntraGraphs, file,
                [file, isInter](frmMain& m) -> QWidget* {
                    if (!ResultFiles::IsWholeResult(
                            QDir(ProgramState::Current().userDataFolder).filePath(file)))
                        return nullptr;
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
