// AccentedRowsStyle: item rows with room for accented capitals.
#include "app/forms/AccentedRowsStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyleOption>

namespace {

// The capitals whose accents rise highest in common fonts.
const QString AccentedCapitals = QStringLiteral("\u00C1\u00C5\u00C9\u00CA\u00D6\u00DC\u0150");

// How far the font's accented capitals rise above its ascent, in pixels.
int AccentOverhang(const QFontMetrics& metrics)
{
    return qMax(0, -metrics.tightBoundingRect(AccentedCapitals).top() - metrics.ascent());
}

} // namespace

AccentedRowsStyle::AccentedRowsStyle() : QProxyStyle()
{
}

QSize AccentedRowsStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ItemViewItem && option != nullptr) {
        const QFontMetrics& metrics = option->fontMetrics;
        result.setHeight(qMax(result.height(), metrics.height() + 2 * AccentOverhang(metrics)));
    }
    return result;
}

void AccentedRowsStyle::Install()
{
    QApplication::setStyle(new AccentedRowsStyle);
}
