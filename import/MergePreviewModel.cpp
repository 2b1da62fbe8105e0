// MergePreviewModel: on-demand rows of the merge preview.
#include "import/MergePreviewModel.h"

#include <QBrush>
#include <QColor>

MergePreviewModel::MergePreviewModel(QObject* parent) : QAbstractTableModel(parent)
{
}

bool MergePreviewModel::setFile(const QString& path, QString* error)
{
    beginResetModel();
    cache.clear();
    const bool ok = fileLines.build(path, error);
    endResetModel();
    return ok;
}

void MergePreviewModel::setColumns(const QList<PreviewColumn>& columns)
{
    if (columns.size() != cols.size()) {
        beginResetModel();
        cols = columns;
        cache.clear();
        endResetModel();
        return;
    }
    cols = columns;
    if (!cols.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(cols.size()) - 1);
    recut();
}

void MergePreviewModel::setCutting(bool isDelimited, LineSplitter split, LineChecker check)
{
    delimited = isDelimited;
    splitter = std::move(split);
    checker = std::move(check);
    recut();
}

void MergePreviewModel::recut()
{
    cache.clear();
    const int rows = rowCount();
    if (rows > 0 && !cols.isEmpty())
        emit dataChanged(createIndex(0, 0), createIndex(rows - 1, int(cols.size()) - 1),
            {Qt::DisplayRole, Qt::ForegroundRole});
}

int MergePreviewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (fileLines.fileName().isEmpty())
        return kRowsWithoutFile;
    return int(qMin<qint64>(fileLines.lineCount(), std::numeric_limits<int>::max()));
}

int MergePreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(cols.size());
}

const MergePreviewModel::Row* MergePreviewModel::row(int r) const
{
    if (fileLines.fileName().isEmpty() || r < 0 || r >= fileLines.lineCount())
        return nullptr;
    if (const Row* hit = cache.object(r))
        return hit;
    auto* made = new Row;
    made->line = fileLines.line(r);
    if (delimited && splitter)
        made->parts = splitter(made->line);
    if (checker)
        made->check = checker(made->line);
    cache.insert(r, made);
    return made;
}

QString MergePreviewModel::checkText(int r) const
{
    const Row* cut = row(r);
    return cut ? cut->check : QString();
}

bool MergePreviewModel::isFailedCheck(const QString& text)
{
    return text.size() >= 2 && text[0] != u'O' && text[1] != u'K';
}

QVariant MergePreviewModel::data(const QModelIndex& idx, int role) const
{
    if (!checkIndex(idx, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
        return {};
    const PreviewColumn& col = cols[idx.column()];
    const Row* cut = row(idx.row());
    QString text;
    if (cut) {
        if (col.charWidth < 0)
            text = cut->check;
        else if (col.charWidth == 0)
            text.clear();
        else if (delimited)
            text = cut->parts.value(col.visiblePos);
        else if (col.firstChar > 0)
            text = cut->line.mid(col.firstChar - 1, col.charWidth);
    }
    if (role == Qt::ForegroundRole) {
        if (col.charWidth < 0 && isFailedCheck(text))
            return QBrush(QColor(255, 0, 0));
        return {};
    }
    return text;
}

QVariant MergePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= cols.size())
        return {};
    return cols[section].heading;
}
