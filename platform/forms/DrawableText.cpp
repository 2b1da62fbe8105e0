// DrawableText: texts with the characters no font draws written as codes.
#include "platform/forms/DrawableText.h"

#include <QGlyphRun>
#include <QTextLayout>

namespace DrawableText {

bool CanDraw(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return true;
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Glyph 0 is the font's "missing glyph": what shows as an empty box.
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return false;
    return true;
}

QString For(const QString& text, const QFont& font)
{
    if (CanDraw(text, font))
        return text;
    QString drawable;
    for (const char32_t c : QStringView(text).toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (CanDraw(character, font))
            drawable += character;
        else
            drawable += QStringLiteral("<U+%1>").arg(
                QString::number(uint(c), 16).toUpper(), 4, QLatin1Char('0'));
    }
    return drawable;
}

} // namespace DrawableText
