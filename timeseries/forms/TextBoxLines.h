// TextBoxLines: the lines a plain-text box lays a text out in at a width, and
// the height that shows them all, measured as the box itself lays them out:
// its font, its wrapping and its line spacing, the leading included. A box
// sized by another measure (a printer's, or the height of one capital) hides
// lines where the two wrap or space the lines apart differently.
#pragma once

class QPlainTextEdit;
class QString;

namespace TextBoxLines {

struct Measure {
    int lines = 1;  // the lines the text wraps to (an empty text has one)
    int height = 0; // pixels the box needs to show every one of them
};

// The text laid out in box at a box width of width pixels.
[[nodiscard]] Measure measure(const QPlainTextEdit& box, const QString& text, int width);

} // namespace TextBoxLines
