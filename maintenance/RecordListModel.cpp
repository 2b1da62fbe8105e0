// RecordListModel: the record browser's rows, ordered in memory, counts read
// by blocks.
#include "RecordListModel.h"

#include "DatabaseError.h"
#include "RecordExportFormat.h"
#include "TypedDate.h"
#include "clsDB32API.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

// Positions of IDs in a sorted list: a table indexed by ID while the IDs are
// reasonably dense (as the study's increasing IDs are), else a hash.
class IdPositions {
public:
    explicit IdPositions(const QList<qint32>& ids)
    {
        qint32 largest = 0;
        for (qint32 id : ids)
            largest = qMax(largest, id);
        dense = largest < 4 * qint64(ids.size()) + 65536;
        if (dense)
            table.assign(size_t(largest) + 1, -1);
        for (int i = 0; i < ids.size(); ++i) {
            if (ids[i] < 0)
                continue;
            if (dense)
                table[size_t(ids[i])] = i;
            else
                hash.insert(ids[i], i);
        }
    }
    // The position of the ID; -1 when it is not in the list.
    qint32 of(qint32 id) const
    {
        if (!dense)
            return hash.value(id, -1);
        return id >= 0 && size_t(id) < table.size() ? table[size_t(id)] : -1;
    }

private:
    bool dense = true;
    std::vector<qint32> table;
    QHash<qint32, qint32> hash;
};

QStringList trimmedAll(const QStringList& names)
{
    QStringList trimmed;
    trimmed.reserve(names.size());
    for (const QString& name : names)
        trimmed << name.trimmed();
    return trimmed;
}

// A list entry's position in the list of key k (0 adverse event, 1 drug, 2 date).
qint32 keyAt(const ReportKeyRow& entry, int k)
{
    return k == 0 ? entry.aeID : k == 1 ? entry.drugID : entry.dateID;
}

int keyOf(RecordSortKey key)
{
    switch (key) {
    case RecordSortKey::AdverseEvent:
        return 0;
    case RecordSortKey::Drug:
        return 1;
    case RecordSortKey::Date:
        return 2;
    }
    return 2;
}

} // namespace

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void RecordListModel::load(clsDB32API* study, const QList<RecordSortKey>& order)
{
    if (!study || !study->hasOpenStudy()) {
        unload();
        return;
    }
    const RecordListKeys keys = study->ListKeys();
    std::vector<ReportKeyRow> listed;
    study->ReportKeys(listed);

    // Each record's IDs become the positions of its adverse event, drug and
    // date in their lists, in place; one whose adverse event, drug or date is
    // gone is left out, as the study's joined listing does.
    const IdPositions positions[3]
        = {IdPositions(keys.aeIDs), IdPositions(keys.drugIDs), IdPositions(keys.dateIDs)};
    size_t kept = 0;
    for (const ReportKeyRow& row : listed) {
        const ReportKeyRow entry {row.id, positions[0].of(row.aeID), positions[1].of(row.drugID),
            positions[2].of(row.dateID)};
        if (entry.aeID >= 0 && entry.drugID >= 0 && entry.dateID >= 0)
            listed[kept++] = entry;
    }
    listed.resize(kept);

    // Stable counting passes from the last key to the first. The keys not
    // named follow in their own order, so that records alike in all three
    // stay in the order they came in: by record ID, their adverse event, drug
    // and date IDs being equal.
    QList<int> passes;
    for (RecordSortKey key : order)
        if (!passes.contains(keyOf(key)))
            passes << keyOf(key);
    for (int k = 0; k < 3; ++k)
        if (!passes.contains(k))
            passes << k;
    const int sizes[3]
        = {int(keys.aeIDs.size()), int(keys.drugIDs.size()), int(keys.dateIDs.size())};
    std::vector<ReportKeyRow> spare(listed.size());
    std::vector<qint64> start;
    for (auto pass = passes.crbegin(); pass != passes.crend(); ++pass) {
        const int k = *pass;
        start.assign(size_t(sizes[k]) + 1, 0);
        for (const ReportKeyRow& entry : listed)
            ++start[size_t(keyAt(entry, k)) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (const ReportKeyRow& entry : listed)
            spare[size_t(start[size_t(keyAt(entry, k))]++)] = entry;
        listed.swap(spare);
    }

    beginResetModel();
    db = study;
    entries = std::move(listed);
    aeNames = trimmedAll(keys.aeNames);
    drugNames = trimmedAll(keys.drugNames);
    drugIDs = keys.drugIDs;
    dates = keys.dates;
    dateTexts.clear();
    dateTexts.reserve(dates.size());
    for (const QDate& date : dates)
        dateTexts << TypedDate::ShortText(date);
    blocks.clear();
    endResetModel();
}

void RecordListModel::unload()
{
    beginResetModel();
    db = nullptr;
    std::vector<ReportKeyRow>().swap(entries);
    aeNames.clear();
    drugNames.clear();
    drugIDs.clear();
    dates.clear();
    dateTexts.clear();
    blocks.clear();
    endResetModel();
}

bool RecordListModel::ensureRow(int row) const
{
    return row >= 0 && size_t(row) < entries.size();
}

qint32 RecordListModel::pkidAt(int row) const
{
    return entries[size_t(row)].id;
}

QDate RecordListModel::dateAt(int row) const
{
    return dates.at(entries[size_t(row)].dateID);
}

QString RecordListModel::nameAt(int row, Column column) const
{
    const ReportKeyRow& entry = entries[size_t(row)];
    return column == Drug ? drugNames.at(entry.drugID) : aeNames.at(entry.aeID);
}

RecordListModel::Row RecordListModel::rowAt(int row) const
{
    const ReportKeyRow& entry = entries[size_t(row)];
    Row r;
    r.pkid = entry.id;
    r.adverseEvent = aeNames.at(entry.aeID);
    r.drug = drugNames.at(entry.drugID);
    r.date = dates.at(entry.dateID);
    r.dateText = dateTexts.at(entry.dateID);
    r.numAEs = data(index(row, NumAEs)).toString();
    r.numAtRisk = data(index(row, NumAtRisk)).toString();
    return r;
}

int RecordListModel::rowOfRecord(qint32 pkid) const
{
    const auto found = std::find_if(
        entries.cbegin(), entries.cend(), [pkid](const ReportKeyRow& e) { return e.id == pkid; });
    return found == entries.cend() ? -1 : int(found - entries.cbegin());
}

template <typename Matches> int RecordListModel::findFrom(int from, int key, Matches matches) const
{
    for (size_t row = size_t(qMax(0, from)); row < entries.size(); ++row)
        if (matches[size_t(keyAt(entries[row], key))])
            return int(row);
    return -1;
}

int RecordListModel::findName(int from, Column column, const QString& prefix) const
{
    // Each name is tried once, not once per record.
    const QString folded = prefix.toCaseFolded();
    const QStringList& names = column == Drug ? drugNames : aeNames;
    std::vector<char> matches(size_t(names.size()));
    for (int i = 0; i < names.size(); ++i)
        matches[size_t(i)] = names.at(i).toCaseFolded().startsWith(folded);
    return findFrom(from, column == Drug ? 1 : 0, matches);
}

int RecordListModel::findDate(int from, const QDate& date) const
{
    std::vector<char> matches(size_t(dates.size()));
    for (int i = 0; i < dates.size(); ++i)
        matches[size_t(i)] = dates.at(i) >= date;
    return findFrom(from, 2, matches);
}

const RecordListModel::Counts* RecordListModel::countsOf(int row) const
{
    const int block = row / BlockRows;
    if (const Counts* held = blocks.object(block))
        return held;
    const int first = block * BlockRows;
    const int last = qMin(int(entries.size()), first + BlockRows);
    QList<qint32> ids;
    ids.reserve(last - first);
    for (int r = first; r < last; ++r)
        ids << entries[size_t(r)].id;
    QList<ReportCountRow> read;
    try {
        read = db ? db->ReportCounts(ids) : QList<ReportCountRow>();
    } catch (const DatabaseError&) {
        // A view cannot show an error while it paints: the counts stay blank
        // and are asked for again next time.
        return nullptr;
    }
    QHash<qint32, int> place;
    for (int i = 0; i < ids.size(); ++i)
        place.insert(ids[i], i);
    auto* counts = new Counts;
    counts->numAEs.resize(ids.size());
    counts->numAtRisk.resize(ids.size());
    for (const ReportCountRow& c : read) {
        const int i = place.value(c.id, -1);
        if (i < 0)
            continue;
        counts->numAEs[i] = RecordExportFormat::CountText(float(c.numAEs));
        counts->numAtRisk[i] = RecordExportFormat::CountText(float(c.numAtRisk));
    }
    blocks.insert(block, counts);
    return counts;
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid()
        || !ensureRow(index.row()))
        return {};
    const ReportKeyRow& entry = entries[size_t(index.row())];
    switch (index.column()) {
    case Pkid:
        return entry.id;
    case DrugID:
        return drugIDs.at(entry.drugID);
    case AdverseEvent:
        return aeNames.at(entry.aeID);
    case Drug:
        return drugNames.at(entry.drugID);
    case Date:
        return dateTexts.at(entry.dateID);
    case NumAEs:
    case NumAtRisk: {
        const Counts* counts = countsOf(index.row());
        if (!counts)
            return QString();
        const int i = index.row() % BlockRows;
        return index.column() == NumAEs ? counts->numAEs.at(i) : counts->numAtRisk.at(i);
    }
    default:
        return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions = {QStringLiteral("pkid"), QStringLiteral("DrugID"),
        QStringLiteral("Adverse Event"), QStringLiteral("Drug"), QStringLiteral("Date"),
        QStringLiteral("# of AEs"), QStringLiteral("# at Risk")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions.value(section);
}
