// TextBoxLines: a text laid out as a plain-text box lays it out.
#include "timeseries/forms/TextBoxLines.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace TextBoxLines {

Measure measure(const QPlainTextEdit& box, const QString& text, int width)
{
    // Each paragraph as the box's document layout lays its blocks out: the
    // document's text option, the width less the document's margins, every
    // line as tall as the font's line spacing.
    const QTextDocument& document = *box.document();
    const QTextOption option = document.defaultTextOption();
    const double margin = document.documentMargin();
    double available = width - 2 * margin;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        available -= QFontMetrics(box.font()).horizontalAdvance(QChar(0x21B5));
    Measure measured;
    int lines = 0;
    double height = 2 * margin;
    QString paragraphs = text;
    paragraphs.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& paragraph : paragraphs.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, box.font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(available);
            height += line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
            ++lines;
        }
        layout.endLayout();
    }
    measured.lines = std::max(lines, 1);
    // The box shows its last line only with a pixel to spare below it.
    measured.height = int(std::ceil(height)) + 1;
    return measured;
}

} // namespace TextBoxLines
