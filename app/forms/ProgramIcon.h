// ProgramIcon: the program's own icon, drawn in code like the About box's
// picture: a report sheet with a signal rising out of the noise under a
// magnifying glass, simplified at the small sizes a title bar shows. The
// start-up makes it the application's icon, which every window then shows.
#pragma once

#include <QIcon>

namespace ProgramIcon {

// The icon at 16, 24, 32, 48, 64 and 128 pixels.
[[nodiscard]] QIcon Icon();

} // namespace ProgramIcon
