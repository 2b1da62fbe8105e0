// AccentedRowsStyle: the program's style, the desktop's own with one change:
// the rows of list boxes (every item view's items) are tall enough for the
// accents of capital letters. The desktop's style makes a row as tall as the
// font's line (ascent and descent), and the ascent of common fonts stops below
// the top of É, Ü or Å, so a list cut their accents off (É read as Ė). A row
// gets the room the font's accented capitals rise above its ascent, above and
// below alike, so that the text stays centred.
#pragma once

#include <QProxyStyle>

class AccentedRowsStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the desktop's default style.
    AccentedRowsStyle();

    [[nodiscard]] QSize sizeFromContents(ContentsType type, const QStyleOption* option,
        const QSize& size, const QWidget* widget) const override;

    // Makes it the application's style (the application owns it).
    static void Install();
};
