// FontFaces: the faces the program's texts are laid out in (Arial, Times New
// Roman, Courier New) are not on a Linux machine. The program is installed
// with the Liberation family (Debian fonts-liberation), whose faces have the
// same widths, and draws each named face in its Liberation twin, on the screen
// and on the printer alike, so that text fits where it was laid out to fit:
// Arial in Liberation Sans, Times New Roman in Liberation Serif, Courier New
// in Liberation Mono. Without the family the font system's own choice stands.
#pragma once

#include <QString>

namespace FontFaces {

// Tells Qt's font matching to draw each of the three faces in its twin. Run
// once, after the application object is made; running it again does nothing
// more.
void Install();

// The family a face is drawn in: its twin for the three faces (any case), the
// name itself otherwise.
[[nodiscard]] QString Installed(const QString& face);

} // namespace FontFaces
