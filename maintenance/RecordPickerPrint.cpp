// RecordPickerPrint: the record picker's listing on a printer.
#include "maintenance/RecordPickerPrint.h"

#include "maintenance/MemoryRecordsetModel.h"
#include "platform/DrawingSurface.h"
#include "platform/PrintDevice.h"

#include <QSqlField>
#include <QVariant>

namespace RecordPickerPrint {

namespace {

// The text of a cell, a plain one as the picker's grid shows it.
[[nodiscard]] QString cellText(
    const QSqlField& field, const QVariant& value, GridColumnRule::Kind kind)
{
    // A null value prints blank whatever the column's kind, so an empty check box prints neither
    // "True" nor "False".
    if (value.isNull())
        return QString();
    // Check-box and True/False columns print as words because a printed page cannot show the
    // grid's box.
    if (kind == GridColumnRule::Kind::CheckBox || kind == GridColumnRule::Kind::TrueFalse)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Every other kind prints the text the picker's grid model shows for the field.
    return MemoryRecordsetModel::ShownText(field, value);
}

} // namespace

bool Print(PrintDevice& device, const QString& caption, const MemoryRecordset& rows,
    const QList<int>& order, const QList<Column>& columns, QString* error)
{
    DrawingSurface& surface = device.surface();
    surface.resetScale();
    Surface::Font font;
    font.size = 10;
    surface.setFont(font);
    surface.setFontTransparent(true);

    // A worked width: a widest text of 800 twips gives 800 * 1.25 + 90 = 1090 twips for that
    // column.
    constexpr double Gap = 90; // twips between columns
    QList<double> widths;
    for (const Column& column : columns) {
        double widest = surface.textWidth(column.caption);
        // The widest text is taken over every row in the order, not only one page's rows, so each
        // column keeps one width on every page.
        for (int row : order)
            widest = qMax(widest,
                surface.textWidth(cellText(rows.structure.field(column.field),
                    rows.rows.at(row).value(column.field), column.kind)));
        widths << widest * 1.25 + Gap;
    }
    const double lineHeight = surface.textHeight(QStringLiteral("Xg"));
    const double pageWidth = surface.width();
    const double pageHeight = surface.height();
    // Header and headings above, the footer line below.
    const int perPage = qMax(1, int((pageHeight - 4 * lineHeight) / lineHeight));

    auto drawLine = [&](double y, const QStringList& texts, bool bold) {
        surface.setFontBold(bold);
        double x = 0;
        // Columns that would start at or past the right edge are not drawn at all.
        for (int c = 0; c < texts.size() && x < pageWidth; ++c) {
            QString text = texts.at(c);
            // Cut to the page: a column never runs past the right edge.
            while (!text.isEmpty() && x + surface.textWidth(text) > pageWidth)
                text.chop(1);
            surface.setCurrentX(x);
            surface.setCurrentY(y);
            surface.print(text, true);
            x += widths.at(c);
        }
        surface.setFontBold(false);
    };
    QStringList headings;
    for (const Column& column : columns)
        headings << column.caption;

    if (!device.begin(error))
        return false;
    const qsizetype total = order.size();
    int page = 1;
    // The first == 0 test makes an empty order still print one page with its caption, headings and
    // footer; the break below then ends the loop.
    for (qsizetype first = 0; first == 0 || first < total; first += perPage, ++page) {
        // A failed new page aborts the whole document rather than ending it, and *error keeps the
        // reason.
        if (page > 1 && !device.newPage(error)) {
            device.abort();
            return false;
        }
        surface.setCurrentX(0);
        surface.setCurrentY(0);
        surface.print(caption, true);
        // Headings go one and a half lines down, leaving room under the caption printed at the
        // top.
        double y = 1.5 * lineHeight;
        drawLine(y, headings, true);
        y += lineHeight;
        for (qsizetype i = first; i < qMin(total, first + perPage); ++i) {
            QStringList texts;
            for (const Column& column : columns)
                texts << cellText(rows.structure.field(column.field),
                    rows.rows.at(order.at(i)).value(column.field), column.kind);
            drawLine(y, texts, false);
            y += lineHeight;
        }
        const QString footer = QStringLiteral("Page: ") + QString::number(page);
        surface.setCurrentX((pageWidth - surface.textWidth(footer)) / 2);
        // The footer sits on the last line of the page, the space perPage kept free.
        surface.setCurrentY(pageHeight - lineHeight);
        surface.print(footer, true);
        if (total == 0)
            break;
    }
    // The result is that of ending the document, so a failure at the end still answers false.
    return device.end(error);
}

} // namespace RecordPickerPrint
