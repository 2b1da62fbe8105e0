// MergeHeadings: column headings and bracket marks of the merge preview grid.
#include "import/MergeHeadings.h"

#include "import/MergeColumnModel.h"

#include <vector>

namespace MergeHeadings {

namespace {

// Both layouts give this width to a hidden column that has a heading, and unhide it, so that its
// heading can be seen.
constexpr double kNarrowWidth = 2.85; // a named column sized to nothing comes back this wide

// Writes text into ruler from position pos (from 1), at most maxChars
// characters (all when negative), never past the ruler's end.
void writeInto(QString& ruler, int pos, const QString& text, int maxChars = -1)
{
    // Positions before 1 are skipped but still use up characters: writeInto(r, 0, "Date", 2)
    // writes only 'a', at position 1, so text is clipped from its left.
    const int count = maxChars < 0 ? int(text.size()) : std::min<int>(maxChars, int(text.size()));
    for (int i = 0; i < count; ++i) {
        const int at = pos + i;
        if (at < 1)
            continue;
        if (at > ruler.size())
            break;
        ruler[at - 1] = text[i];
    }
}

// A position outside 1..size is ignored, so a bracket that falls past a column's ruler is dropped.
void putChar(QString& ruler, int pos, QChar c)
{
    if (pos >= 1 && pos <= ruler.size())
        ruler[pos - 1] = c;
}

// An empty text counts as all spaces.
[[nodiscard]] bool allSpaces(const QString& text)
{
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

// Model columns count from 0 while headingLine1/headingLine2 count from 1, hence i + 1. Each named
// column other than the check column is rebuilt as two lines, each clipped to the column's width
// in characters.
void delimitedHeadings(MergeColumnModel& m)
{
    for (int i = 0; i < m.columnCount(); ++i) {
        const QString heading = m.heading(i);
        if (heading.isEmpty()
            || heading.compare(MergeColumnModel::kCheckCaption, Qt::CaseInsensitive) == 0)
            continue;
        if (!m.isVisible(i)) {
            m.setWidth(i, kNarrowWidth);
            m.setVisible(i, true);
        }
        const QString second = m.headingLine2(i + 1);
        if (!second.isEmpty()) {
            const int chars = MergeColumnModel::charsOf(m.width(i));
            m.setHeading(i,
                m.headingLine1(i + 1).left(qMax(chars, 0)) + u'\n' + second.left(qMax(chars, 0)));
        }
    }
}

void fixedHeadings(MergeColumnModel& m)
{
    const int count = m.columnCount();
    // Indexed by column number from 1, so element 0 stays unused; each entry holds only that
    // column's brackets and single-character names, laid over the ruler at the end.
    std::vector<QString> marks(size_t(count) + 1);

    // The first pass gives columns 1..count-1 their name line and a blank ruler as wide as the
    // column; the last column is left as it is.
    for (int c = 1; c <= count - 1; ++c) {
        const int i = c - 1;
        const QString name = m.headingLine1(c);
        if (!name.isEmpty()) {
            if (!m.isVisible(i)) {
                m.setWidth(i, kNarrowWidth);
                m.setVisible(i, true);
            }
            m.setHeading(i, name.left(qMax(MergeColumnModel::nearest(m.width(i)), 0)) + u'\n');
        } else {
            m.setHeading(i, QStringLiteral("\n"));
        }
        const QString blank(qMax(MergeColumnModel::charsOf(m.width(i)), 0), u' ');
        m.setHeadingLine2(c, blank);
        marks[size_t(c)] = blank;
    }

    // The first visible column (by column number) holding character pos.
    auto columnHolding = [&](int pos, int& E, int& C, int& W) {
        for (int c = 1; c <= count; ++c) {
            if (!m.isVisible(c - 1))
                continue;
            // Fills C (the column's first character), W (its width) and E, which the walk below
            // uses as the column's place in display order; 0 is returned when no visible column
            // covers pos.
            m.VisibleColPosInfo(c, E, C, W);
            if (C <= pos && pos <= C + W - 1)
                return c;
        }
        return 0;
    };

    // Fields 1 to 5 each may hold a span of characters s..e; a negative start means the field has
    // no span.
    for (int f = 1; f <= 5; ++f) {
        int s = m.spanStart(f);
        int e = m.spanEnd(f);
        if (s < 0)
            continue;
        if (e < s) {
            // A mark dragged past the other one: the field runs the other way.
            std::swap(s, e);
            m.setSpan(f, s, e);
        }
        const QString name = MergeColumnModel::fieldCaption(f);

        int E = 0, C = 0, W = 0;
        const int c = columnHolding(s, E, C, W);
        if (c == 0)
            continue; // its first character lies beyond the columns: no mark to place
        QString ruler = m.headingLine2(c);

        // A bracketed field inside one column: for s = 12, e = 15, C = 10, '[' lands at ruler
        // position 3, at most 2 name characters at 4 and 5, and ']' at 6.
        if (e <= C + W - 1) {
            if (m.headingLine1(c).isEmpty()) {
                // A filler column holding the whole field becomes its column.
                m.setHeadingLine1(c, name);
                // The span is cleared because the field is now known by the column's name instead.
                m.setSpan(f, -1, -1);
                const int chars = MergeColumnModel::charsOf(m.width(c - 1));
                m.setHeading(c - 1, name.left(qMax(chars, 0)) + u'\n');
            } else if (s == e) {
                // A one-character field gets its name written from that character onward, not
                // limited to the field.
                writeInto(ruler, s - C + 1, name);
                writeInto(marks[size_t(c)], s - C + 1, name);
                m.setHeadingLine2(c, ruler);
            } else {
                putChar(ruler, s - C + 1, u'[');
                writeInto(ruler, s - C + 2, name, e - s - 1);
                putChar(ruler, e - C + 1, u']');
                InsertBracket(marks[size_t(c)], s - C + 1, QStringLiteral("["));
                InsertBracket(marks[size_t(c)], e - C + 1, QStringLiteral("]"));
                m.setHeadingLine2(c, ruler);
            }
            continue;
        }

        // The field runs on beyond this column.
        putChar(ruler, s - C + 1, u'[');
        InsertBracket(marks[size_t(c)], s - C + 1, QStringLiteral("["));
        // The name characters that fit after '[' in the first column: for C = 10, W = 8, s = 15,
        // '[' is at 6 and room is 2, positions 7 and 8.
        int room = W - (s - C) - 1;
        if (room > 0)
            writeInto(ruler, s - C + 2, name, room);
        room = qMax(room, 0);
        m.setHeadingLine2(c, ruler);
        int place = E;

        int E2 = 0, C2 = 0, W2 = 0;
        const int c2 = columnHolding(e, E2, C2, W2);
        if (c2 == 0)
            continue; // its last character lies beyond the columns: no closing mark
        // Each column between the first and the last in display order takes the next part of the
        // name, if its ruler is not empty; room grows by its width either way.
        if (place + 1 < E2) {
            ++place;
            while (room < name.size() && place < E2) {
                const int a = m.AbsoluteColumnFromOrder(place, true);
                if (a > 0 && !m.headingLine2(a).isEmpty()) {
                    QString middle = m.headingLine2(a);
                    writeInto(middle, 1, name.mid(room));
                    m.setHeadingLine2(a, middle);
                }
                if (a > 0)
                    room += MergeColumnModel::charsOf(m.width(a - 1));
                ++place;
            }
        }
        QString closing = m.headingLine2(c2);
        if (room < name.size())
            writeInto(closing, 1, name.mid(room), e - C2);
        putChar(closing, e - C2 + 1, u']');
        InsertBracket(marks[size_t(c2)], e - C2 + 1, QStringLiteral("]"));
        m.setHeadingLine2(c2, closing);
    }

    // Marks are laid over the names last, so that no name hides a mark.
    for (int c = 1; c <= count - 1; ++c) {
        if (!m.isVisible(c - 1) || allSpaces(marks[size_t(c)]))
            continue;
        QString ruler = m.headingLine2(c);
        const QString& mark = marks[size_t(c)];
        // Only non-space mark characters replace ruler characters, up to the shorter of the two.
        for (int k = 0; k < mark.size() && k < ruler.size(); ++k)
            if (mark[k] != u' ')
                ruler[k] = mark[k];
        m.setHeadingLine2(c, ruler);
    }
    for (int c = 1; c <= count - 1; ++c)
        m.setHeading(c - 1, m.heading(c - 1) + m.headingLine2(c));
}

} // namespace

void InsertBracket(QString& strTarget, int Position, const QString& strBracket)
{
    // Only a bracket, a space or nothing marked is overwritten, so a one-character field's name in
    // marks is kept; a later bracket at the same place replaces an earlier one.
    if (Position < 1 || Position > strTarget.size() || strBracket.isEmpty())
        return;
    const QChar c = strTarget[Position - 1];
    if (c == u'[' || c == u' ' || c == u']')
        strTarget[Position - 1] = strBracket[0];
}

void FixUpColumnDisplay(MergeColumnModel& model)
{
    // The layout alone picks the heading builder: delimited columns keep their names, fixed ones
    // also get the field rulers.
    if (model.delimitedLayout())
        delimitedHeadings(model);
    else
        fixedHeadings(model);
}

} // namespace MergeHeadings
