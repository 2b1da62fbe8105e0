// GotoGraphModel: the go-to dialog's list of graphs.
#include "GotoGraphModel.h"

#include <QSet>

#include <algorithm>

GotoGraphModel::GotoGraphModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void GotoGraphModel::setIndex(const GraphIndex& index, bool failuresOnly)
{
    m_index = index;
    fill(failuresOnly);
}

void GotoGraphModel::fill(bool failuresOnly)
{
    beginResetModel();
    m_graphs.clear();
    m_graphs.reserve(std::size_t(std::max(0, m_index.count())));
    for (int g = 1; g <= m_index.count(); ++g)
        if (!failuresOnly || m_index.row(g).Status != 0)
            m_graphs.push_back(g);
    endResetModel();
}

int GotoGraphModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_graphs.size());
}

int GotoGraphModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const GraphIndexRow& GotoGraphModel::indexRow(int row) const
{
    return m_index.row(m_graphs[std::size_t(row)]);
}

QVariant GotoGraphModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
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
    return row >= 0 && row < rowCount() ? m_graphs[std::size_t(row)] : 0;
}

int GotoGraphModel::rowOfGraph(int graph) const
{
    const auto it = std::lower_bound(m_graphs.begin(), m_graphs.end(), graph);
    return it != m_graphs.end() && *it == graph ? int(it - m_graphs.begin()) : -1;
}

namespace {

template <typename Caption>
int widest(const std::vector<int>& graphs, Caption caption,
    const std::function<int(const QString&)>& measure)
{
    int width = 0;
    QSet<QString> measured;
    for (int g : graphs) {
        const QString& text = caption(g);
        if (!measured.contains(text)) {
            measured.insert(text);
            width = std::max(width, measure(text));
        }
    }
    return width;
}

} // namespace

int GotoGraphModel::widestMajor(const std::function<int(const QString&)>& measure) const
{
    return widest(
        m_graphs, [this](int g) -> const QString& { return m_index.row(g).MajorCaption; }, measure);
}

int GotoGraphModel::widestMinor(const std::function<int(const QString&)>& measure) const
{
    return widest(
        m_graphs, [this](int g) -> const QString& { return m_index.row(g).MinorCaption; }, measure);
}

int GotoGraphModel::search(const QString& major, const QString& minor, int topRow) const
{
    const int count = rowCount();
    int result = topRow;
    int from = 0;
    if (!major.isEmpty()) {
        from = count;
        for (int row = 0; row < count; ++row) {
            if (indexRow(row).MajorCaption.startsWith(major, Qt::CaseInsensitive)) {
                result = from = row;
                break;
            }
        }
    }
    if (!minor.isEmpty()) {
        for (int row = from; row < count; ++row) {
            const QString& caption = indexRow(row).MinorCaption;
            qsizetype blanks = 0;
            while (blanks < caption.size() && caption.at(blanks) == QLatin1Char(' '))
                ++blanks;
            if (QStringView(caption).mid(blanks).startsWith(minor, Qt::CaseInsensitive)) {
                result = row;
                break;
            }
        }
    }
    return result;
}
