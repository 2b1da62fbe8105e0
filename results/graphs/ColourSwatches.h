// ColourSwatches: the six colours the colour editor shows, one swatch a row
// (rates, overall rate, limit, background time, graph background, significant
// background), where each swatch lies in the swatch box, which swatch a mouse
// press hits, and what the keys do to the selection. Positions are in the
// swatch box's twips, y downwards from its top.
#pragma once

#include <QString>

#include <optional>

namespace ColourSwatches {

constexpr int Count = 6;
constexpr double SwatchLeft = 80; // twips: the swatches' left edge
constexpr double HitLimit = 1920; // twips: a press must lie left of this less 100

// The colour slot a swatch shows (GraphColourTable), -1 outside 0 to 5.
[[nodiscard]] int SlotOf(int swatch);
// The swatch's name as its label shows it.
[[nodiscard]] QString NameOf(int swatch);

// The top edge of a swatch: the box's height cut into 6.6 equal rows, the
// first swatch 0.4 of a row down.
[[nodiscard]] double TopOf(double boxTop, double boxHeight, int swatch);

// The swatch a left press at (x, y) hits, each swatch being a square of side
// h: strictly right of SwatchLeft - 100 and left of HitLimit - 100, strictly
// between a swatch's top and its top + h. Nothing between the rows.
[[nodiscard]] std::optional<int> SwatchAt(
    double x, double y, double boxTop, double boxHeight, double h);

// What a key pressed in the swatch box, or Tab leaving it, does.
enum class KeyAction {
    None,      // the key is not the box's
    Choose,    // the colour dialog on the selected swatch
    Select,    // another swatch is selected; the box keeps the focus
    FocusOk,   // the focus goes on to OK (past the last swatch)
    FocusHelp, // the focus goes back to Help (before the first swatch)
};
struct KeyStep {
    KeyAction action = KeyAction::None;
    int swatch = 0; // the swatch selected afterwards
};
// Enter and Space choose; Left and Up go back a swatch, Right and Down on one
// (key is a Qt::Key value).
[[nodiscard]] KeyStep KeyDown(int key, int selected);
// Tab (backwards false) and Shift+Tab step through the swatches before they
// leave the box.
[[nodiscard]] KeyStep TabStep(bool backwards, int selected);

} // namespace ColourSwatches
