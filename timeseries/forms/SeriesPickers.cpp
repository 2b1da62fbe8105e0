// SeriesPickers: the selection dialogs as pickers.
#include "timeseries/forms/SeriesPickers.h"

#include "analysis/forms/frmCons.h"
#include "analysis/forms/frmWells.h"
#include "app/forms/HelpService.h"
#include "studydb/clsDBWrapper.h"

namespace SeriesPickers {

namespace {

Picker& picker()
{
    static Picker p;
    return p;
}

} // namespace

void SetPicker(Picker p)
{
    picker() = std::move(p);
}

std::optional<QStringList> Pick(const Request& request, QWidget* parent)
{
    if (picker())
        return picker()(request);
    clsDBWrapper* wrapper = &DBWrapper();
    std::unique_ptr<SelectionDialog> dialog;
    if (request.Constituents) {
        auto* cons = new frmCons(wrapper, parent);
        if (request.Single)
            cons->setSingleSelect(true);
        cons->setIncludeGroups(true, request.Preselection);
        dialog.reset(cons);
    } else {
        auto* wells = new frmWells(wrapper, request.Role, parent);
        if (request.Single)
            wells->setSingleSelect(true);
        dialog.reset(wells);
    }
    dialog->setSavesSelection(false);
    if (!request.Caption.isEmpty())
        dialog->setWindowTitle(request.Caption);
    // The dialogs' own pages tell of choosing for an analysis, where OK stores
    // the choice in the study; here the pick only goes to the plot.
    if (request.Help != HelpTopic::None)
        HelpService::setContext(dialog.get(), request.Help);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->Picks();
}

} // namespace SeriesPickers
