// TableTextLayout: where the title lines and the footnotes of a result table go
// on a panel of a given width. The table window measures a panel's height and
// draws it from the same lines, so the two always agree.
//
// Titles: one line each, centred, never wrapped or coloured; an empty title
// still takes its line. Footnotes: a footnote that fits in the panel width
// less the width of "II" is one line indented by the width of "I". A longer
// one is broken at its last blank that leaves the first part fitting, the
// rest continuing on lines indented by the width of "IN" and fitting in the
// width less "INI". A word that does not fit on its own line at all is cut at
// its last character that fits (at least one character a line, so the
// wrapping always ends). On a panel too narrow to leave any width beside the
// indents a footnote is not wrapped: it takes one line. A footnote's lines
// carry its colour flag 2^stars (0 when it has no "*").
//
// Widths are in the measuring function's unit (pixels in the window); the
// height of n lines is (n + 0.5) times the line height.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace TableTextLayout {

struct Line {
    QString text;       // the text drawn
    double x = 0;       // left edge
    int colourFlag = 0; // 2^stars of its footnote, 0 for a title or no stars
};

using Measure = std::function<double(const QString&)>;

[[nodiscard]] QList<Line> Titles(const QStringList& titles, double width, const Measure& measure);
[[nodiscard]] QList<Line> Footnotes(
    const QStringList& footnotes, double width, const Measure& measure);

// The panel height for a number of lines of the given line height.
[[nodiscard]] double Height(qsizetype lineCount, double lineHeight);

} // namespace TableTextLayout
