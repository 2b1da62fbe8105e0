// DrawableText: a text as the desktop's fonts can draw it. A character no
// installed font has (a separator of a script the desktop lacks, such as the
// reversed comma of Adlam) would show as an empty box; it is written as its
// code instead ("<U+2E41>"), which every font draws.
#pragma once

#include <QFont>
#include <QString>

namespace DrawableText {

// True when every character of text is drawn by font or a font the desktop
// falls back to.
[[nodiscard]] bool CanDraw(const QString& text, const QFont& font);

// text with each character CanDraw refuses written as "<U+", its code in
// four to six hexadecimal digits and ">"; text itself when all can be drawn.
[[nodiscard]] QString For(const QString& text, const QFont& font);

} // namespace DrawableText
