// GotoGraphModel: the go-to dialog's list of graphs.
#include "results/graphs/GotoGraphModel.h"

#include "studydb/NameCollation.h"

#include <algorithm>

GotoGraphModel::GotoGraphModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void GotoGraphModel::setIndex(const GraphIndex& index, bool failuresOnly)
{
    // The copy is stored before listing because fill reads only m_index; a later call to fill
    // alone lists again from this same copy.
    m_index = index;
    fill(failuresOnly);
}

void GotoGraphModel::fill(bool failuresOnly)
{
    // The reset brackets the whole rebuild, so attached views discard their rows and selection and
    // then ask rowCount and data again.
    beginResetModel();
    m_graphs.clear();
    // A negative count is clamped to 0 before the size_t cast, which would otherwise turn it into
    // a huge reservation.
    m_graphs.reserve(std::size_t(std::max(0, m_index.count())));
    // Graph numbers run from 1 to count in ascending order, so m_graphs stays sorted, which the
    // binary search in rowOfGraph relies on. With count 4, statuses 0, 1, 0, 2 and failuresOnly,
    // the rows are graphs {2, 4}.
    for (int g = 1; g <= m_index.count(); ++g)
        if (!failuresOnly || m_index.status(g) != 0)
            m_graphs.push_back(g);
    endResetModel();
}

int GotoGraphModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invalid root parent has rows.
    return parent.isValid() ? 0 : int(m_graphs.size());
}

int GotoGraphModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

GraphIndexRow GotoGraphModel::indexRow(int row) const
{
    // There is no bounds check here; callers pass a row already checked against rowCount, as data
    // does.
    return m_index.row(m_graphs[std::size_t(row)]);
}

QVariant GotoGraphModel::data(const QModelIndex& index, int role) const
{
    // Rows outside the list are rejected before any indexing into m_graphs.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    // GraphRole gives the graph number, not the row, for every column.
    if (role == GraphRole)
        return m_graphs[std::size_t(index.row())];
    if (role != Qt::DisplayRole)
        return {};
    const GraphIndexRow& r = indexRow(index.row());
    switch (index.column()) {
    case MarkerColumn:
        return r.Status != 0 ? QStringLiteral("*") : QStringLiteral(" ");
    case MajorColumn:
        return r.MajorCaption;
    case MinorColumn:
        return r.MinorCaption;
    default:
        return {};
    }
}

int GotoGraphModel::graphAt(int row) const
{
    // A row outside the list gives 0, which no listed graph has because numbering starts at 1.
    return row >= 0 && row < rowCount() ? m_graphs[std::size_t(row)] : 0;
}

int GotoGraphModel::rowOfGraph(int graph) const
{
    // lower_bound finds the first listed number not below graph, and that is the graph's row only
    // when it is equal. With rows {2, 4}, graph 4 gives row 1; graph 3 lands on 4, does not match,
    // and gives -1.
    const auto it = std::lower_bound(m_graphs.begin(), m_graphs.end(), graph);
    return it != m_graphs.end() && *it == graph ? int(it - m_graphs.begin()) : -1;
}

namespace {

// The widest of the captions of the graphs, each distinct caption measured once.
[[nodiscard]] int widest(const GraphIndex& index, const std::vector<int>& graphs, bool major,
    const std::function<int(const QString&)>& measure)
{
    int width = 0;
    // The flags are indexed by caption number, so caption numbers must lie within texts().
    std::vector<bool> measured(index.texts().size(), false);
    for (int g : graphs) {
        const qint32 number = major ? index.majorCaptionNumber(g) : index.minorCaptionNumber(g);
        // Graphs that share a caption number share its text, so measure runs once per distinct
        // caption. For example, 1000 graphs with 3 major captions are measured 3 times.
        if (!measured[std::size_t(number)]) {
            measured[std::size_t(number)] = true;
            width = std::max(width, measure(major ? index.majorCaption(g) : index.minorCaption(g)));
        }
    }
    return width;
}

} // namespace

int GotoGraphModel::widestMajor(const std::function<int(const QString&)>& measure) const
{
    return widest(m_index, m_graphs, true, measure);
}

int GotoGraphModel::widestMinor(const std::function<int(const QString&)>& measure) const
{
    return widest(m_index, m_graphs, false, measure);
}

int GotoGraphModel::search(const QString& major, const QString& minor, int topRow) const
{
    const int count = rowCount();
    // The result stays at topRow unless a match replaces it.
    int result = topRow;
    int from = 0;
    if (!major.isEmpty()) {
        // from is set to count before the scan, so a major text that matches nothing makes the
        // minor loop run zero times.
        from = count;
        for (int row = 0; row < count; ++row) {
            if (NameCollation::startsWith(
                    m_index.majorCaption(m_graphs[std::size_t(row)]), major)) {
                // The matching row becomes both the result and the start of the minor search, so
                // minor can only move the result to this row or a later one.
                result = from = row;
                break;
            }
        }
    }
    if (!minor.isEmpty()) {
        for (int row = from; row < count; ++row) {
            const QString& caption = m_index.minorCaption(m_graphs[std::size_t(row)]);
            qsizetype blanks = 0;
            // Leading blanks are skipped, so the minor text is compared from the caption's first
            // non-blank character: "  Unit 5" matches "un".
            while (blanks < caption.size() && caption.at(blanks) == QLatin1Char(' '))
                ++blanks;
            if (NameCollation::startsWith(QStringView(caption).mid(blanks), minor)) {
                result = row;
                break;
            }
        }
    }
    return result;
}
