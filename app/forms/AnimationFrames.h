// AnimationFrames: the small picture sequences the program animates: the pill
// of the splash and About windows and the globe of the progress window, 24
// frames each, drawn in code so that the program carries no image files.
#pragma once

#include <QPixmap>

class QLabel;

namespace AnimationFrames {

inline constexpr int FrameCount = 24;

// Frame 0..23 of the turning pill (splash and About windows); an index outside
// that range is taken modulo 24.
[[nodiscard]] QPixmap pill(int frame);
// One step of the pill animation on picture (shown first if hidden): frame is
// the next frame to draw; past the last it starts again at 0 and counts a
// completed round in cycle. Draws it and moves frame on.
void ShowNextPill(QLabel* picture, int& frame, int& cycle);
// Frame 0..23 of the turning globe (progress window).
[[nodiscard]] QPixmap globe(int frame);

} // namespace AnimationFrames
