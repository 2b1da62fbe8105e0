// SeriesPickers: the adverse-event and drug pickers of the time-series window:
// the selection dialogs opened modally in pick mode, handing their picks back
// in memory. They fill their lists from the open study and leave the study's
// selections as they were.
#pragma once

#include "app/HelpTopic.h"
#include "studydb/DrugRole.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace SeriesPickers {

struct Request {
    bool Constituents = true;     // the adverse-event dialog, else the drug dialog
    bool Single = false;          // one pick at a time
    QString Caption;              // "" keeps the dialog's own title
    QString Preselection;         // the adverse event the adverse-event dialog selects ("" none)
    std::optional<DrugRole> Role; // the role whose drugs the drug dialog preselects, if any
    HelpTopic Help = HelpTopic::None; // what F1 in the dialog opens; None: the dialog's own
};

// The picked names in the dialog's order; nothing when the user cancelled.
[[nodiscard]] std::optional<QStringList> Pick(const Request& request, QWidget* parent);

// Tests may answer in place of the dialogs; empty restores them.
using Picker = std::function<std::optional<QStringList>(const Request&)>;
void SetPicker(Picker picker);

} // namespace SeriesPickers
