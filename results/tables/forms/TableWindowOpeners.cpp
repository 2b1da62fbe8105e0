// TableWindowOpeners: the table windows in the main window's opener table.
#include "results/tables/forms/TableWindowOpeners.h"

#include "app/forms/frmMain.h"
#include "results/tables/forms/frmTableChild.h"

namespace TableWindowOpeners {

void Register(frmMain& main)
{
    const struct {
        const char* caption;
        Command view;
        const char* file;
    } kinds[] = {
        {"Inter-Drug Tables", Command::ViewInterTables, "inter.mdb"},
        {"Intra-Drug Table", Command::ViewIntraTables, "intra.mdb"},
    };
    for (const auto& k : kinds) {
        const QString file = QString::fromLatin1(k.file);
        main.registerResultWindow({QString::fromLatin1(k.caption), k.view, file,
            [file](frmMain& m) -> QWidget* { return new frmTableChild(&m, file); },
            [](QWidget* window) {
                if (auto* table = qobject_cast<frmTableChild*>(window))
                    table->Refresh_Table();
            }});
    }
}

} // namespace TableWindowOpeners
