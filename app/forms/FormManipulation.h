// FormManipulation: placing dialogs over their owner or over the main window's
// active child window, waiting until a named window has closed, and restoring a
// minimised window. Placement works in twips (Twips.h) on outer window frames;
// the placement rules are also offered as pure functions on rectangles.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QWidget;

namespace FormManipulation {

// Top-left corner (twips) of a form of size `form` centred over `owner`: in the
// owner's height below a band of 700 and above one of 400, horizontally in its
// middle, pulled back so that the right and bottom edges stay on the screen.
[[nodiscard]] QPointF centeredOver(const QSizeF& form, const QRectF& owner, const QSizeF& screen);
// Without an owner: the middle of the screen, never above or left of 0.
[[nodiscard]] QPointF centeredOnScreen(const QSizeF& form, const QSizeF& screen);
// Over a child window whose rectangle is given in the frame's client area
// (childInFrame), the frame's top-left corner being frameTopLeft.
[[nodiscard]] QPointF positionedOverChild(const QSizeF& form, const QPointF& frameTopLeft,
    const QRectF& childInFrame, const QSizeF& screen);

// A window's outer frame (pixels) kept wholly within the available area of its
// screen: moved in, and shrunk where it is larger than the area, but never
// below minimum (then its top-left corner stays in the area).
[[nodiscard]] QRect keptInArea(const QRect& frame, const QSize& minimum, const QRect& available);
// Top-left corner (pixels) of a window frame of size `frame` whose middle is
// the middle of the frame `owner`, kept within `available` (a frame larger
// than the area keeps its top-left corner in it).
[[nodiscard]] QPoint centredFrame(const QSize& frame, const QRect& owner, const QRect& available);

// Moves form centred over owner (or the screen when owner is null).
void CenterFormOver(QWidget* form, QWidget* owner);
// Moves form so that its whole frame, as the window manager draws it (before
// it has, as wide as its owner's), stands in the middle of owner's frame, on
// the available area of owner's screen: wider than owner, it reaches past
// both of owner's edges alike.
void CentreFrameOver(QWidget* form, QWidget* owner);
// Moves form over the active child window of the main window; when the main
// window has no active child window the form is centred over the main window.
void PositionFormOver(QWidget* form, QWidget* mainWindow);
// Gives the form the program's icon (the program has one icon).
void SetFormIcon(QWidget* form, int iconNumber);
// True when a top-level window of this object name existed at any check.
// Keeps events running while that window stays visible, for at most
// timeoutSeconds (counted in second boundaries; negative = 1,000,000 s).
// A time-out of 0 checks once.
bool WaitForFormClosed(const QString& formName, int timeoutSeconds);
// Moves (and if need be shrinks) a top-level window so that its frame lies on
// the available area of its screen. Before the window manager has framed it
// the frame is taken to be as wide as that of its owner's window.
void KeepOnScreen(QWidget* form);
// Shows a minimised window normally again; other states are left alone.
void RestoreIfMinimized(QWidget* window);

// The loaded top-level window of this object name, or nullptr.
[[nodiscard]] QWidget* FindForm(const QString& formName);
// The program's main window (object name "frmMain"), or nullptr.
[[nodiscard]] QWidget* MainWindow();

} // namespace FormManipulation
