// TableWindowOpeners: the table windows in the main window's opener table.
#include "results/tables/forms/TableWindowOpeners.h"

#include "app/forms/frmMain.h"
#include "results/tables/forms/frmTableChild.h"

namespace TableWindowOpeners {

void Register(frmMain& main)
{
    const struct {
        RunKind run;
        Command view;
        const char* file;
    } kinds[] = {
        {RunKind::Inter, Command::ViewInterTables, "inter.mdb"},
        {RunKind::Intra, Command::ViewIntraTables, "intra.mdb"},
    };
    for (const auto& k : kinds) {
        const QString file = QString::fromLatin1(k.file);
        main.registerResultWindow({ResultWindowKind::Tables(k.run), k.view, file,
            [run = k.run, file](
                frmMain& m) -> QWidget* { return new frmTableChild(&m, run, file); },
            [](QWidget* window) {
                if (auto* table = qobject_cast<frmTableChild*>(window))
                    table->Refresh_Table();
            }});
    }
}

} // namespace TableWindowOpeners
