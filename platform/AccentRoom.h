// AccentRoom: how far the accents of capital letters (É, Ü, Å) rise above a
// font's ascent. A line of text is laid out from the font's ascent, which in
// common fonts stops below the top of those accents: a widget whose text
// starts at its top edge (a list row, a message's label) cuts them off unless
// it leaves this much room above the line.
#pragma once

class QFontMetrics;

namespace AccentRoom {

// The overhang in pixels; 0 for a font whose ascent covers its accents.
[[nodiscard]] int Overhang(const QFontMetrics& metrics);

} // namespace AccentRoom
