// SplashWait: start-up's wait while the splash shows. The main window takes
// no input meanwhile, but a key typed then is not lost: it ends the wait at
// once (the splash closes, as a click on its picture does) and goes on to the
// main window, where it does what it does there (Alt+F opens the File menu,
// Ctrl+O Open Existing Study).
#pragma once

class QWidget;

namespace SplashWait {

// Disables the window and waits, letting events run, while the window named
// "frmSplash" is visible and for at most the given seconds; the window is
// enabled again when the wait ends. True when a splash was loaded.
bool WaitForSplash(QWidget& window, int seconds);

} // namespace SplashWait
