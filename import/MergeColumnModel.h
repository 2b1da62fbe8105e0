// MergeColumnModel: the columns of the merge wizard's preview grid and their
// translation to and from a merge format.
//
// A delimited format shows one column per entry of the line (fields sharing an
// entry share a column, unused entries get a narrow placeholder column). A
// fixed-width format shows consecutive character ranges: one column per field,
// filler columns for gaps, and a field that overlaps an earlier one has no
// column of its own: it is a bracketed field, marked in the second heading
// line of the columns that cover it. The last grid column is always "Syntax
// Check", shown only in the check split of the grid.
//
// Widths are in character cells of the fixed-pitch preview font: a column of
// width w shows nearest(w - 0.85) characters (halves to even), so a column that
// must show n characters gets width n + 0.85. Column numbers (from 1) index the
// heading lines; grid indexes (from 0) index the columns themselves. The model
// holds no widget: the grid window mirrors it.
#pragma once

#include "import/clsMergeFormat.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

// Where one grid column's text lies in a preview line.
struct ColumnPlace {
    int VisiblePos = 0; // place among the visible columns of the field split, from 0
    int FirstChar = 0;  // first character in the line, from 1; 0 for a hidden column
    int CharWidth = 0;  // characters shown; -1 for "Syntax Check"
};

class MergeColumnModel {
public:
    static constexpr double kCellExtra = 0.85;     // width beyond the characters shown
    static constexpr double kDefaultWidth = 10.85; // a new column's width
    static inline const QString kCheckCaption = QStringLiteral("Syntax Check");

    MergeColumnModel();

    // nearest(x): x rounded to the nearest whole number, halves to even.
    [[nodiscard]] static int nearest(double x);
    // Characters a column of this width shows.
    [[nodiscard]] static int charsOf(double width) { return nearest(width - kCellExtra); }
    // The caption of field 1..5 ("" for any other number).
    [[nodiscard]] static QString fieldCaption(int field);
    // The field of a caption (1..5, "Location" is 2), 0 for any other text.
    [[nodiscard]] static int fieldFromCaption(const QString& caption);

    // ---- the grid's columns ----
    [[nodiscard]] int columnCount() const { return int(cols.size()); }
    [[nodiscard]] int checkColumn() const
    {
        return columnCount() - 1;
    } // grid index of "Syntax Check"
    [[nodiscard]] double width(int index) const { return cols.at(size_t(index)).width; }
    void setWidth(int index, double width) { cols.at(size_t(index)).width = width; }
    [[nodiscard]] bool isVisible(int index) const { return cols.at(size_t(index)).visible; }
    void setVisible(int index, bool visible) { cols.at(size_t(index)).visible = visible; }
    [[nodiscard]] QString heading(int index) const { return cols.at(size_t(index)).heading; }
    void setHeading(int index, const QString& text) { cols.at(size_t(index)).heading = text; }
    // Display order (from 0) of a grid column, among all columns.
    [[nodiscard]] int order(int index) const;
    // Moves a column to display order pos; the others keep their sequence.
    void setOrder(int index, int pos);
    // Grid indexes of the columns visible in the field split, in display order.
    [[nodiscard]] std::vector<int> visibleColumns() const;

    // Heading line 1 / 2 of column number c (from 1); "" beyond the columns.
    [[nodiscard]] QString headingLine1(int c) const { return line(line1, c); }
    [[nodiscard]] QString headingLine2(int c) const { return line(line2, c); }
    void setHeadingLine1(int c, const QString& text) { setLine(line1, c, text); }
    void setHeadingLine2(int c, const QString& text) { setLine(line2, c, text); }
    // First and last character of a bracketed field f (1..5); -1, -1 when the
    // field has its own column.
    [[nodiscard]] int spanStart(int f) const { return span[size_t(f)][0]; }
    [[nodiscard]] int spanEnd(int f) const { return span[size_t(f)][1]; }
    void setSpan(int f, int start, int end) { span[size_t(f)] = {start, end}; }

    // ---- column geometry ----
    // Place (from 1) among the visible columns, first character and character
    // width of column number c; zeros for a number outside the columns. The
    // column's own visibility is not tested.
    void VisibleColPosInfo(int c, int& VisibleEntry, int& VisibleCol, int& ColumnWidth) const;
    // 1 + the number of visible columns standing before column number c; 0
    // outside the columns.
    [[nodiscard]] int VisibleColumnOrder(int c) const;
    // The first column number whose visible place (VisibleOnly) or display
    // order + 1 equals Order; 0 when none.
    [[nodiscard]] int AbsoluteColumnFromOrder(int Order, bool VisibleOnly) const;
    // The layout table, one entry per grid column.
    [[nodiscard]] std::vector<ColumnPlace> GetColumnLayout() const;
    // The character of the preview line under a point offsetChars character
    // cells right of the left edge of column number c.
    [[nodiscard]] int CharPosFromX(double offsetChars, int c) const;

    // ---- format <-> columns ----
    // Rebuilds every column from a format (segmentation, entries, positions)
    // and draws the headings.
    void SetColumnsFromFormat(const clsMergeFormat& fmt);
    // Reads the fields of fmt back from the columns. delimitedShown: the
    // segmentation selected in the window; Reverse: the columns are still laid
    // out for the other segmentation. Columns laid out for a delimited format
    // give only the entries (the fixed-width positions are kept); columns laid
    // out for a fixed-width format give every value, a bracketed field's from
    // its span.
    void GetFormatFromColumns(clsMergeFormat& fmt, bool delimitedShown, bool Reverse) const;
    [[nodiscard]] bool delimitedLayout() const { return delimited; }
    void setDelimitedLayout(bool on) { delimited = on; }

    // Adds a visible column with an empty heading at display order CurrentCol
    // (before "Syntax Check" among the grid indexes); returns its grid index.
    int InsertColumn(int CurrentCol);
    // Removes grid column index (never "Syntax Check").
    void RemoveColumn(int index);

private:
    struct GridColumn {
        double width = kDefaultWidth; // in character cells
        bool visible = true;          // visible in the field split
        QString heading;              // line 1 "\n" line 2
    };
    [[nodiscard]] static QString line(const std::vector<QString>& lines, int c);
    static void setLine(std::vector<QString>& lines, int c, const QString& text);
    void resizeLines();
    void layOutDelimited(const clsMergeFormat& fmt, int maxEntry);
    void layOutFixed(const clsMergeFormat& fmt);
    [[nodiscard]] int addColumnBeforeCheck();

    std::vector<GridColumn> cols;
    std::vector<int> display;               // grid indexes in display order
    std::vector<QString> line1, line2;      // heading lines by column number
    std::array<std::array<int, 2>, 6> span; // bracket span by field (row 0 unused)
    bool delimited = false;                 // the layout the columns show
};
