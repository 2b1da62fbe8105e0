// Balloon: the one help balloon of the program and its flag BalloonShowing.
// The time-window editor shows dates in it, the graph window's scroll tip its
// own texts; the main window's free-running scroll timer hides a balloon that
// has been showing for a whole period (ScrollTimerTick), so a balloon shown
// just before a tick is not gone at once: it stays one to two periods, unless
// its owner hides it sooner.
//
// The window is made on first use and kept, hidden, until Unload; the flag
// belongs to this module and outlives the window.
#pragma once

#include <QPoint>
#include <QString>

class frmBalloon;

namespace Balloon {

// A non-empty text shows the balloon 18 pixels below and 2 pixels left of the
// mouse pointer, sized to the text, without taking the focus, and sets
// BalloonShowing; a further text moves and resizes it. An empty text hides a
// showing balloon and clears the flag, and otherwise does nothing (it does not
// make the window).
void ShowBalloon(const QString& text);
// The same with the pointer at pointer (screen pixels).
void ShowBalloonAt(const QString& text, const QPoint& pointer);

// True while the balloon is shown and not yet hidden.
[[nodiscard]] bool BalloonShowing();
// Sets the flag (a window that shows the balloon itself sets it; the
// time-window editor clears it when it opens). Setting it starts the balloon's
// time over, as a new text does.
void SetBalloonShowing(bool showing);
// When the flag is set, hides the window (keeping it) and clears the flag.
void HideBalloon();
// The main window's scroll timer's tick: hides a showing balloon (HideBalloon)
// when a tick has already passed since it was last shown; otherwise marks that
// one has, so that the next tick hides it.
void ScrollTimerTick();

// The window, made (hidden) on first use.
[[nodiscard]] frmBalloon* Window();
// True while the window exists.
[[nodiscard]] bool IsLoaded();
// Closes and deletes the window; the flag stays as it is.
void Unload();

} // namespace Balloon
