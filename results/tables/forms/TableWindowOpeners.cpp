// TableWindowOpeners: the table windows in the main window's opener table.
#include "results/tables/forms/TableWindowOpeners.h"

#include "app/forms/frmMain.h"
#include "results/tables/forms/frmTableChild.h"

namespace TableWindowOpeners {

// Registers one opener entry per run kind: a factory that builds the window and a refresh hook
// that reloads it.
void Register(frmMain& main)
{
    // The kind's file name is captured by value, so each factory opens its own kind's database.
    for (const RunKind run : {RunKind::Inter, RunKind::Intra}) {
        const ResultWindowKind kind = ResultWindowKind::Tables(run);
        main.registerResultWindow({kind,
            [run, file = kind.fileName()](
                frmMain& m) -> QWidget* { return new frmTableChild(&m, run, file); },
            [](QWidget* window) {
                // The refresh hook gets a plain widget and ignores any that is not a table window.
                if (auto* table = qobject_cast<frmTableChild*>(window))
                    table->Refresh_Table();
            }});
    }
}

} // namespace TableWindowOpeners
