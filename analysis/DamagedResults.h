// DamagedResults: tells the user, as a study opens, of the result files in its working
// folder that are there but damaged (ResultFiles::Damage): the View item of such a file
// stays unavailable, and this is where the user learns why.
#pragma once

namespace DamagedResults {

// One message for each damaged result file of the working folder (the file of each
// ResultWindowKind, in the order of ResultWindowKinds), naming the file, the reason and the
// View item it keeps unavailable. Nothing when none is damaged.
void Tell();

} // namespace DamagedResults
