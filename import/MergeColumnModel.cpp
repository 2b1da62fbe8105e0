// MergeColumnModel: the preview grid's columns and the merge format they show.
#include "import/MergeColumnModel.h"

#include "import/MergeHeadings.h"
#include "import/ParseLabData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPlaceholderWidth = 5.85; // an unused delimited entry: five characters

} // namespace

MergeColumnModel::MergeColumnModel()
{
    for (int f = 1; f <= 5; ++f)
        cols.push_back({kDefaultWidth, true, fieldCaption(f)});
    cols.push_back({kDefaultWidth, false, kCheckCaption});
    for (int i = 0; i < columnCount(); ++i)
        display.push_back(i);
    resizeLines();
    for (auto& s : span)
        s = {-1, -1};
}

int MergeColumnModel::nearest(double x)
{
    return int(std::nearbyint(x)); // the default rounding mode rounds halves to even
}

QString MergeColumnModel::fieldCaption(int field)
{
    return ParseLabData::GetImportFieldNames(field);
}

int MergeColumnModel::fieldFromCaption(const QString& caption)
{
    return ParseLabData::FieldIndexFromCaption(caption);
}

QString MergeColumnModel::line(const std::vector<QString>& lines, int c)
{
    return c >= 0 && size_t(c) < lines.size() ? lines[size_t(c)] : QString();
}

void MergeColumnModel::setLine(std::vector<QString>& lines, int c, const QString& text)
{
    if (c < 0)
        return;
    if (size_t(c) >= lines.size())
        lines.resize(size_t(c) + 1);
    lines[size_t(c)] = text;
}

void MergeColumnModel::resizeLines()
{
    const size_t n = size_t(columnCount()) + 1;
    if (line1.size() < n)
        line1.resize(n);
    if (line2.size() < n)
        line2.resize(n);
}

int MergeColumnModel::order(int index) const
{
    const auto it = std::find(display.begin(), display.end(), index);
    return it == display.end() ? -1 : int(it - display.begin());
}

void MergeColumnModel::setOrder(int index, int pos)
{
    const auto it = std::find(display.begin(), display.end(), index);
    if (it != display.end())
        display.erase(it);
    pos = std::clamp(pos, 0, int(display.size()));
    display.insert(display.begin() + pos, index);
}

std::vector<int> MergeColumnModel::visibleColumns() const
{
    std::vector<int> out;
    for (int i : display)
        if (cols[size_t(i)].visible)
            out.push_back(i);
    return out;
}

int MergeColumnModel::addColumnBeforeCheck()
{
    // The new column takes the grid index of "Syntax Check", which moves up one;
    // heading lines are kept by column number, so the check's (empty) lines move too.
    const int at = checkColumn();
    cols.insert(cols.begin() + at, GridColumn {});
    for (int& i : display)
        if (i >= at)
            ++i;
    display.insert(display.end() - 1, at); // before the check column; callers place it
    resizeLines();
    line1.insert(line1.begin() + at + 1, QString());
    line2.insert(line2.begin() + at + 1, QString());
    return at;
}

int MergeColumnModel::InsertColumn(int CurrentCol)
{
    const int at = addColumnBeforeCheck();
    setOrder(at, CurrentCol);
    return at;
}

void MergeColumnModel::RemoveColumn(int index)
{
    if (index < 0 || index >= checkColumn())
        return;
    cols.erase(cols.begin() + index);
    display.erase(std::find(display.begin(), display.end(), index));
    for (int& i : display)
        if (i > index)
            --i;
    if (size_t(index) + 1 < line1.size())
        line1.erase(line1.begin() + index + 1);
    if (size_t(index) + 1 < line2.size())
        line2.erase(line2.begin() + index + 1);
    resizeLines();
}

// ---- geometry ----

void MergeColumnModel::VisibleColPosInfo(
    int c, int& VisibleEntry, int& VisibleCol, int& ColumnWidth) const
{
    const int k = c - 1;
    if (k < 0 || k > columnCount() - 1) {
        VisibleEntry = VisibleCol = ColumnWidth = 0;
        return;
    }
    VisibleEntry = 1;
    VisibleCol = 1;
    const int ord = order(k);
    for (int pos = 0; pos < ord; ++pos) {
        const GridColumn& col = cols[size_t(display[size_t(pos)])];
        if (!col.visible)
            continue;
        ++VisibleEntry;
        VisibleCol = nearest(VisibleCol + col.width - kCellExtra);
    }
    ColumnWidth = charsOf(cols[size_t(k)].width);
}

int MergeColumnModel::VisibleColumnOrder(int c) const
{
    if (c < 1 || c > columnCount())
        return 0;
    int n = 1;
    const int ord = order(c - 1);
    for (int pos = 0; pos < ord; ++pos)
        if (cols[size_t(display[size_t(pos)])].visible)
            ++n;
    return n;
}

int MergeColumnModel::AbsoluteColumnFromOrder(int Order, bool VisibleOnly) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (VisibleOnly) {
            if (cols[size_t(i)].visible && VisibleColumnOrder(i + 1) == Order)
                return i + 1;
        } else if (order(i) == Order - 1) {
            return i + 1;
        }
    }
    return 0;
}

std::vector<ColumnPlace> MergeColumnModel::GetColumnLayout() const
{
    std::vector<ColumnPlace> layout(static_cast<size_t>(columnCount()));
    int pos = 0;
    int first = 1;
    for (int i : display) {
        const GridColumn& col = cols[size_t(i)];
        ColumnPlace& place = layout[size_t(i)];
        if (col.heading == kCheckCaption && i == checkColumn()) {
            place = {0, 0, -1};
            continue;
        }
        const int chars = charsOf(col.width);
        if (col.visible) {
            place = {pos++, first, chars};
            first += chars;
        } else {
            place = {order(i), 0, chars};
        }
    }
    return layout;
}

int MergeColumnModel::CharPosFromX(double offsetChars, int c) const
{
    int entry = 0, first = 0, chars = 0;
    VisibleColPosInfo(c, entry, first, chars);
    if (c < 1 || c > columnCount())
        return 0;
    const double w = width(c - 1) - kCellExtra;
    const double d = std::max(offsetChars, 0.0);
    double p = w > 0 ? (chars * d) / w : 0.0;
    p = std::max(std::min(p, w - 1), 0.0);
    return int(std::floor(first + p));
}

// ---- format -> columns ----

void MergeColumnModel::SetColumnsFromFormat(const clsMergeFormat& fmt)
{
    delimited = fmt.Delimited;
    // Keep the five field columns and "Syntax Check".
    while (5 < columnCount() - 1)
        RemoveColumn(5);
    line1.assign(7, QString());
    line2.assign(7, QString());

    for (int f = 1; f <= 5; ++f) {
        line1[size_t(f)] = fieldCaption(f);
        cols[size_t(f - 1)].heading = fieldCaption(f) + u'\n';
        const MergeValue& length = fmt.Field(f).FieldLength;
        if (length.isNumber())
            cols[size_t(f - 1)].width = std::max(length.toInt(), 0) + kCellExtra;
    }
    cols[size_t(checkColumn())].visible = false;

    if (delimited) {
        int maxEntry = 0;
        for (int f = 1; f <= 5; ++f)
            maxEntry = std::max(maxEntry, fmt.Field(f).Entry.toInt());
        layOutDelimited(fmt, maxEntry);
    } else {
        layOutFixed(fmt);
    }
    MergeHeadings::FixUpColumnDisplay(*this);
}

void MergeColumnModel::layOutDelimited(const clsMergeFormat& fmt, int maxEntry)
{
    // Fields sharing an entry share the first one's column; the column names
    // the second field on its second heading line.
    for (int f = 1; f <= 5; ++f) {
        if (line1[size_t(f)].isEmpty())
            continue;
        for (int g = f + 1; g <= 5; ++g) {
            if (fmt.Field(g).Entry.toInt() != fmt.Field(f).Entry.toInt()
                || line1[size_t(g)].isEmpty())
                continue;
            line2[size_t(f)] = fieldCaption(g);
            cols[size_t(f - 1)].heading = line1[size_t(f)] + u'\n' + line2[size_t(f)];
            line1[size_t(g)].clear();
            cols[size_t(g - 1)].heading.clear();
        }
    }

    // Every entry 1..maxEntry gets exactly one visible column, in entry order:
    // its field column, else a placeholder (a spare column, or a new one).
    std::vector<int> spare;
    for (int f = 1; f <= 5; ++f)
        if (line1[size_t(f)].isEmpty())
            spare.push_back(f - 1);
    std::vector<int> sequence;
    std::vector<bool> placed(size_t(columnCount()), false);
    for (int e = 1; e <= maxEntry; ++e) {
        int owner = -1;
        for (int f = 1; f <= 5 && owner < 0; ++f)
            if (!line1[size_t(f)].isEmpty() && fmt.Field(f).Entry.toInt() == e)
                owner = f - 1;
        if (owner < 0) {
            if (!spare.empty()) {
                owner = spare.front();
                spare.erase(spare.begin());
            } else {
                owner = addColumnBeforeCheck();
                placed.resize(size_t(columnCount()), false);
            }
            cols[size_t(owner)].width = kPlaceholderWidth;
        }
        cols[size_t(owner)].visible = true;
        placed[size_t(owner)] = true;
        sequence.push_back(owner);
    }
    // A field without a usable entry still shows, after the entries, so that
    // the user can see and place it.
    for (int f = 1; f <= 5; ++f) {
        if (!line1[size_t(f)].isEmpty() && !placed[size_t(f - 1)]) {
            cols[size_t(f - 1)].visible = true;
            placed[size_t(f - 1)] = true;
            sequence.push_back(f - 1);
        }
    }
    for (int i = 0; i < checkColumn(); ++i) {
        if (!placed[size_t(i)]) {
            cols[size_t(i)].visible = false;
            cols[size_t(i)].width = kPlaceholderWidth;
            sequence.push_back(i);
        }
    }
    sequence.push_back(checkColumn());
    display = sequence;
    resizeLines();
}

void MergeColumnModel::layOutFixed(const clsMergeFormat& fmt)
{
    // Fields in order of their first characters; equal starts keep field order.
    std::array<int, 5> byStart = {1, 2, 3, 4, 5};
    std::stable_sort(byStart.begin(), byStart.end(),
        [&](int a, int b) { return fmt.Field(a).Start.toInt() < fmt.Field(b).Start.toInt(); });
    auto lastChar = [&](int f) {
        return nearest(fmt.Field(f).Start.toInt() + cols[size_t(f - 1)].width - kCellExtra - 1);
    };

    // A field starting inside the one before it has no column of its own.
    std::vector<int> kept = {byStart[0]};
    int lastEnd = lastChar(byStart[0]);
    for (size_t k = 1; k < byStart.size(); ++k) {
        const int f = byStart[k];
        if (fmt.Field(f).Start.toInt() <= lastEnd) {
            cols[size_t(f - 1)].heading.clear();
            line1[size_t(f)].clear();
        } else {
            kept.push_back(f);
            lastEnd = lastChar(f);
        }
    }

    // Kept field columns in start order, then the hidden ones, "Syntax Check" last.
    std::vector<int> sequence;
    for (int f : kept)
        sequence.push_back(f - 1);
    for (int i = 0; i < checkColumn(); ++i)
        if (std::find(sequence.begin(), sequence.end(), i) == sequence.end())
            sequence.push_back(i);
    sequence.push_back(checkColumn());
    display = sequence;
    for (int i = 0; i < columnCount(); ++i)
        cols[size_t(i)].visible = !line(line1, i + 1).isEmpty();

    // Filler columns close the gaps before the kept fields.
    for (int f : kept) {
        int entry = 0, first = 0, chars = 0;
        VisibleColPosInfo(f, entry, first, chars);
        const int start = fmt.Field(f).Start.toInt();
        if (start > first) {
            const int filler = addColumnBeforeCheck();
            setOrder(filler, order(f - 1));
            cols[size_t(filler)].width = (start - first) + kCellExtra;
        }
    }

    int maxEnd = 0;
    for (int f = 1; f <= 5; ++f) {
        const clsMergeField& field = fmt.Field(f);
        if (line1[size_t(f)].isEmpty()) {
            const int start = field.Start.toInt();
            const int end = field.FieldEnd.isNumber() ? field.FieldEnd.toInt()
                                                      : start + field.FieldLength.toInt() - 1;
            span[size_t(f)] = {start, end};
        } else {
            span[size_t(f)] = {-1, -1};
        }
        maxEnd = std::max(maxEnd, field.FieldEnd.toInt());
    }

    // The visible columns reach the last character of the furthest field.
    const std::vector<int> shown = visibleColumns();
    if (shown.empty())
        return;
    const int last = shown.back();
    int entry = 0, first = 0, chars = 0;
    VisibleColPosInfo(last + 1, entry, first, chars);
    const int lastShown = first + chars - 1;
    if (maxEnd > lastShown) {
        const int missing = maxEnd - lastShown;
        if (line(line1, last + 1).isEmpty()) {
            cols[size_t(last)].width += missing;
        } else {
            const int filler = addColumnBeforeCheck();
            setOrder(filler, order(last) + 1);
            cols[size_t(filler)].width = missing + kCellExtra;
        }
    }
}

// ---- columns -> format ----

void MergeColumnModel::GetFormatFromColumns(
    clsMergeFormat& fmt, bool delimitedShown, bool Reverse) const
{
    fmt.Delimited = delimitedShown;
    const bool byBrackets = Reverse ? delimitedShown : !delimitedShown;
    const int n = columnCount();

    for (int f = 1; f <= 5; ++f) {
        clsMergeField& field = fmt.Field(f);
        const QString caption = fieldCaption(f);
        int named = 0;
        for (int c = 1; c <= n && named == 0; ++c)
            if (line(line1, c).compare(caption, Qt::CaseInsensitive) == 0
                || line(line2, c).compare(caption, Qt::CaseInsensitive) == 0)
                named = c;

        int entry = 0, start = 0, length = 0;
        if (delimited) {
            // Delimited columns say only which entry a field takes; their widths
            // are not character positions, so the fixed-width values stay.
            if (named > 0)
                VisibleColPosInfo(named, entry, start, length);
            field.Entry = entry;
            continue;
        }
        // A bracketed field is read from its span; so is one that no column
        // names (it would otherwise lose its place).
        if (span[size_t(f)][0] >= 1 && (byBrackets || named == 0)) {
            const int s = span[size_t(f)][0];
            for (int c = 1; c <= n; ++c) {
                if (!cols[size_t(c - 1)].visible)
                    continue;
                int e = 0, first = 0, chars = 0;
                VisibleColPosInfo(c, e, first, chars);
                entry = e;
                if (first <= s && s <= first + chars - 1)
                    break;
            }
            start = s;
            length = span[size_t(f)][1] - s + 1;
        } else if (named > 0) {
            VisibleColPosInfo(named, entry, start, length);
        }
        field.Entry = entry;
        field.Start = start;
        field.FieldLength = length;
        field.FieldEnd = start + length - 1;
    }
}
