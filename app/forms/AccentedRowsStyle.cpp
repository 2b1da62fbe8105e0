// AccentedRowsStyle: item rows with room for accented capitals.
#include "app/forms/AccentedRowsStyle.h"

#include "platform/AccentRoom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyleOption>

// Item-view rows are the only elements changed, and only when an option supplies the font metrics;
// every other element keeps the base style's size.
AccentedRowsStyle::AccentedRowsStyle() : QProxyStyle()
{
}

QSize AccentedRowsStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ItemViewItem && option != nullptr) {
        const QFontMetrics& metrics = option->fontMetrics;
        // Pads the line height by the overhang on both sides without shrinking the base height: a
        // 16-pixel line with an overhang of 3 gives a row of at least 22 pixels.
        result.setHeight(
            qMax(result.height(), metrics.height() + 2 * AccentRoom::Overhang(metrics)));
    }
    return result;
}

void AccentedRowsStyle::Install()
{
    QApplication::setStyle(new AccentedRowsStyle);
}
