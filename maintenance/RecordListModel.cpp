// RecordListModel: the record browser's rows, ordered in memory, counts read
// by blocks.
#include "maintenance/RecordListModel.h"

#include "app/StringUtils.h"
#include "app/TypedDate.h"
#include "maintenance/RecordExportFormat.h"
#include "maintenance/RecordSearch.h"
#include "studydb/DatabaseError.h"
#include "studydb/NameCollation.h"
#include "studydb/clsDB32API.h"

#include <QHash>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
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

[[nodiscard]] QStringList trimmedAll(const QStringList& names)
{
    QStringList trimmed;
    trimmed.reserve(names.size());
    for (const QString& name : names)
        trimmed << name.trimmed();
    return trimmed;
}

// A list entry's position in the list of key k (0 adverse event, 1 drug, 2 date).
[[nodiscard]] qint32 keyAt(const ReportKeyRow& entry, int k)
{
    return k == 0 ? entry.aeID : k == 1 ? entry.drugID : entry.dateID;
}

[[nodiscard]] int keyOf(RecordSortKey key)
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
    ReportKeyList listed;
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
    ReportKeyList spare(listed.size());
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
    std::copy(passes.cbegin(), passes.cend(), keyOrder);
    showLists(keys);
    blocks.clear();
    endResetModel();
}

void RecordListModel::showLists(const RecordListKeys& keys)
{
    aeIDs = keys.aeIDs;
    aeNames = trimmedAll(keys.aeNames);
    drugIDs = keys.drugIDs;
    drugNames = trimmedAll(keys.drugNames);
    dateIDs = keys.dateIDs;
    dates = keys.dates;
    dateTexts.clear();
    dateTexts.reserve(dates.size());
    for (const QDate& date : dates)
        dateTexts << TypedDate::ShortText(date);
}

bool RecordListModel::listsFollow(
    const RecordListKeys& keys, qint32 pkid, std::vector<qint32> (&renumbered)[3]) const
{
    // Every entry listed now must be there still, with its name or date, and
    // in the same order among the others; new ones may come between them. A
    // date may have left with the last report that had it (only the changed
    // record can have had it): it is numbered -1.
    const QList<qint32>* const before[3] = {&aeIDs, &drugIDs, &dateIDs};
    const QList<qint32>* const after[3] = {&keys.aeIDs, &keys.drugIDs, &keys.dateIDs};
    for (int k = 0; k < 3; ++k) {
        renumbered[k].clear();
        const IdPositions at(*after[k]);
        qint32 previous = -1;
        for (int i = 0; i < before[k]->size(); ++i) {
            const qint32 p = at.of(before[k]->at(i));
            if (p < 0 && k == 2) {
                const bool used = std::any_of(entries.begin(), entries.end(),
                    [&](const ReportKeyRow& e) { return e.id != pkid && e.dateID == i; });
                if (used)
                    return false;
                renumbered[k].push_back(-1);
                continue;
            }
            if (p <= previous)
                return false;
            const bool same = k == 0 ? keys.aeNames.at(p).trimmed() == aeNames.at(i)
                : k == 1             ? keys.drugNames.at(p).trimmed() == drugNames.at(i)
                                     : keys.dates.at(p) == dates.at(i);
            if (!same)
                return false;
            renumbered[k].push_back(p);
            previous = p;
        }
    }
    return true;
}

bool RecordListModel::reloadRecord(qint32 pkid)
{
    if (!db || !db->hasOpenStudy())
        return false;
    const RecordListKeys keys = db->ListKeys();
    std::vector<qint32> renumbered[3];
    if (!listsFollow(keys, pkid, renumbered))
        return false;
    ReportKeyRow fresh;
    bool listed = db->ReportKey(pkid, fresh);
    if (listed) {
        fresh = {pkid, qint32(keys.aeIDs.indexOf(fresh.aeID)),
            qint32(keys.drugIDs.indexOf(fresh.drugID)), qint32(keys.dateIDs.indexOf(fresh.dateID))};
        listed = fresh.aeID >= 0 && fresh.drugID >= 0 && fresh.dateID >= 0;
    }

    // The other entries take the positions of their names and dates in the
    // new lists; their order stays.
    bool added[3];
    for (int k = 0; k < 3; ++k) {
        added[k] = false;
        for (size_t i = 0; i < renumbered[k].size() && !added[k]; ++i)
            added[k] = renumbered[k][i] != qint32(i);
    }
    if (added[0] || added[1] || added[2])
        for (ReportKeyRow& entry : entries) {
            if (added[0])
                entry.aeID = renumbered[0][size_t(entry.aeID)];
            if (added[1])
                entry.drugID = renumbered[1][size_t(entry.drugID)];
            if (added[2])
                entry.dateID = renumbered[2][size_t(entry.dateID)];
        }
    showLists(keys);
    blocks.clear();

    const int from = rowOfRecord(pkid);
    if (!listed) {
        if (from >= 0) {
            beginRemoveRows({}, from, from);
            entries.erase(entries.begin() + from);
            endRemoveRows();
        }
        return true;
    }
    // Where the record goes among the others: the list's order is that of
    // the keys by rank, then the record ID.
    const auto before = [this](const ReportKeyRow& a, const ReportKeyRow& b) {
        for (int k : keyOrder)
            if (keyAt(a, k) != keyAt(b, k))
                return keyAt(a, k) < keyAt(b, k);
        return a.id < b.id;
    };
    // The record's old entry is left out of the search: its date may have
    // left the lists with it, so it may stand out of order until it moves.
    const auto goesBefore = [&](const ReportKeyRow& e) { return before(e, fresh); };
    int at = 0;
    if (from < 0) {
        at = int(
            std::partition_point(entries.cbegin(), entries.cend(), goesBefore) - entries.cbegin());
    } else {
        entries[size_t(from)] = fresh;
        at = int(std::partition_point(entries.cbegin(), entries.cbegin() + from, goesBefore)
            - entries.cbegin());
        if (at == from)
            at = int(std::partition_point(entries.cbegin() + from + 1, entries.cend(), goesBefore)
                - entries.cbegin());
    }
    if (from < 0) {
        beginInsertRows({}, at, at);
        entries.insert(entries.begin() + at, fresh);
        endInsertRows();
        return true;
    }
    // `at` counts the record's old entry when that comes before it.
    const int to = at > from ? at - 1 : at;
    if (to != from) {
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        if (to > from)
            std::rotate(
                entries.begin() + from, entries.begin() + from + 1, entries.begin() + to + 1);
        else
            std::rotate(entries.begin() + to, entries.begin() + from, entries.begin() + from + 1);
        entries[size_t(to)] = fresh;
        endMoveRows();
    } else {
        entries[size_t(to)] = fresh;
    }
    emit dataChanged(index(to, 0), index(to, ColumnCount - 1));
    return true;
}

void RecordListModel::removeRecord(qint32 pkid)
{
    const int row = rowOfRecord(pkid);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    entries.erase(entries.begin() + row);
    // The counts of the rows after it moved up a row.
    blocks.clear();
    endRemoveRows();
}

void RecordListModel::unload()
{
    beginResetModel();
    db = nullptr;
    ReportKeyList().swap(entries);
    aeIDs.clear();
    aeNames.clear();
    drugIDs.clear();
    drugNames.clear();
    dateIDs.clear();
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
    r.numAEs = data(index(row, NumAEs), Qt::EditRole).toString();
    r.numAtRisk = data(index(row, NumAtRisk), Qt::EditRole).toString();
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
    const QStringList& names = column == Drug ? drugNames : aeNames;
    std::vector<char> matches(size_t(names.size()));
    for (int i = 0; i < names.size(); ++i)
        matches[size_t(i)] = NameCollation::startsWith(names.at(i), prefix);
    return findFrom(from, column == Drug ? 1 : 0, matches);
}

int RecordListModel::findDate(int from, const QDate& date) const
{
    std::vector<char> matches(size_t(dates.size()));
    for (int i = 0; i < dates.size(); ++i)
        matches[size_t(i)] = dates.at(i) >= date;
    return findFrom(from, 2, matches);
}

int RecordListModel::findMatch(int from, const RecordSearchText& text, bool last) const
{
    // Each name and date is tried once, not once per record.
    const auto namesMatching = [](const QStringList& names, const QString& prefix) {
        std::vector<char> matches(size_t(names.size()), 1);
        if (!prefix.trimmed().isEmpty())
            for (int i = 0; i < names.size(); ++i)
                matches[size_t(i)] = NameCollation::startsWith(names.at(i), prefix);
        return matches;
    };
    const std::vector<char> ae = namesMatching(aeNames, text.adverseEvent);
    const std::vector<char> drug = namesMatching(drugNames, text.drug);
    std::vector<char> date(size_t(dates.size()), 1);
    if (text.date.isValid())
        for (int i = 0; i < dates.size(); ++i)
            date[size_t(i)] = dates.at(i) >= text.date;
    const auto matches = [&](size_t row) {
        const ReportKeyRow& entry = entries[row];
        return ae[size_t(keyAt(entry, 0))] && drug[size_t(keyAt(entry, 1))]
            && date[size_t(keyAt(entry, 2))];
    };
    if (last) {
        for (size_t row = entries.size(); row-- > 0;)
            if (matches(row))
                return int(row);
        return -1;
    }
    for (size_t row = size_t(qMax(0, from)); row < entries.size(); ++row)
        if (matches(row))
            return int(row);
    return -1;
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
    counts->numAEs.fill(qQNaN(), ids.size());
    counts->numAtRisk.fill(qQNaN(), ids.size());
    for (const ReportCountRow& c : read) {
        const int i = place.value(c.id, -1);
        if (i < 0)
            continue;
        counts->numAEs[i] = c.numAEs;
        counts->numAtRisk[i] = c.numAtRisk;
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
        const double count
            = index.column() == NumAEs ? counts->numAEs.at(i) : counts->numAtRisk.at(i);
        if (std::isnan(count))
            return QString();
        // Shown as every count is shown, in the user's language and written
        // out in full up to 10^21 (1250000000000000); the editor takes the
        // short form, which it reads back typed within a count's characters
        // ("125e13"), with the user's decimal separator.
        return role == Qt::EditRole ? StringUtils::ShownNumber(RecordExportFormat::CountText(count))
                                    : StringUtils::ShownNumber(count);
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
