// RecordListModel: the report records of the open study as the record browser
// lists them, one row per record, in the columns of the study's record listing
// (pkid, DrugID, "Adverse Event", "Drug", "Date", "# of AEs", "# at Risk").
//
// Loading reads each record's adverse event, drug and date IDs (16 bytes a
// record, from the study's index of them) and orders them here by the
// positions of their names and dates in the study's own sorted lists, three
// stable counting passes, so any order of the keys costs one read of that
// index and no sort in the study. Ties in all three keys go by record ID. The counts are read as
// the view asks for them, a block of rows at a time, and only the latest blocks are kept, so
// scrolling through a large study does not grow memory.
//
// Names show trimmed, the date in the user's short date form with a four-digit
// year, the counts as the shortest text of the stored value (blank for a record deleted since
// loading). The model is a snapshot: load it again after the study changes, or, when one record
// changed, place just that record again (reloadRecord, removeRecord). It is read-only.
#pragma once

#include "studydb/RecordFilter.h"
#include "studydb/RecordListKeys.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QDate>
#include <QStringList>

#include <vector>

class clsDB32API;
struct RecordSearchText;

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Pkid, DrugID, AdverseEvent, Drug, Date, NumAEs, NumAtRisk, ColumnCount };

    // One record's values as the browser shows them.
    struct Row {
        qint32 pkid = 0;      // the report record's ID
        QString adverseEvent; // trimmed name
        QString drug;         // trimmed name
        QDate date;           // report date
        QString dateText;     // the date as shown
        QString numAEs;       // count as the editor takes it typed
        QString numAtRisk;    // count as the editor takes it typed
    };

    static constexpr int BlockRows = 256; // rows whose counts are read together
    static constexpr int MaxBlocks = 64;  // blocks of counts kept at most

    explicit RecordListModel(QObject* parent = nullptr);

    // Lists the study's records in the order of the keys; keys not given
    // follow in the order adverse event, drug, date.
    // DatabaseError when the study refuses; with no study open the model is
    // empty.
    void load(clsDB32API* db, const QList<RecordSortKey>& order);
    // Empties the model (the browser detaches its grid while it writes).
    void unload();
    // After the study changed or added the record with this ID: moves it to
    // where a fresh load would put it (rows move, the others keep their
    // order), or takes it out when the study no longer lists it, reading only
    // that record and the lists of names and dates. False, the model
    // unchanged, when those lists changed otherwise than by additions and by
    // the loss of a date only this record had: load again then. DatabaseError
    // when the study refuses.
    [[nodiscard]] bool reloadRecord(qint32 pkid);
    // After the study deleted the record with this ID: takes its row out.
    void removeRecord(qint32 pkid);

    // Whether the list has this row.
    [[nodiscard]] bool ensureRow(int row) const;
    // The values of a row (one the list has).
    [[nodiscard]] Row rowAt(int row) const;
    [[nodiscard]] qint32 pkidAt(int row) const;
    [[nodiscard]] QString nameAt(int row, Column column) const;
    // The row of the record with this ID; -1 when there is none.
    [[nodiscard]] int rowOfRecord(qint32 pkid) const;
    // The first row at or after `from` whose name in `column` (AdverseEvent or
    // Drug) begins with `prefix`, both read by the key of the name order
    // (NameCollation::startsWith: accents and letter case aside, "ae" for "æ"),
    // or whose date is on or after `date`; -1 when none.
    [[nodiscard]] int findName(int from, Column column, const QString& prefix) const;
    [[nodiscard]] int findDate(int from, const QDate& date) const;
    // The rows whose adverse event and drug begin with the texts of `text`
    // (a blank text: any name), read as findName reads them, and whose date
    // is on or after its date (invalid: any date): the first at or after
    // `from`, or with `last` the last of them; -1 when none.
    [[nodiscard]] int findMatch(int from, const RecordSearchText& text, bool last = false) const;
    // Blocks of counts held now (never more than MaxBlocks).
    [[nodiscard]] int blocksHeld() const { return int(blocks.count()); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(
        const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Counts {
        QList<double> numAEs;    // "# of AEs" by row in the block; NaN where none was read
        QList<double> numAtRisk; // "# at Risk"
    };

    [[nodiscard]] const Counts* countsOf(int row) const;
    [[nodiscard]] bool listsFollow(
        const RecordListKeys& keys, qint32 pkid, std::vector<qint32> (&renumbered)[3]) const;
    void showLists(const RecordListKeys& keys);
    template <typename Matches>
    [[nodiscard]] int findFrom(int from, int key, Matches matches) const;

    clsDB32API* db = nullptr; // study the counts are read from
    // The records in list order; in place of the IDs of its adverse event,
    // drug and date each holds their positions in the lists below.
    ReportKeyList entries;
    int keyOrder[3] = {0, 1, 2};                    // keys by rank (0 AE, 1 drug, 2 date)
    QList<qint32> aeIDs;                            // adverse event IDs in name order
    QStringList aeNames;                            // adverse event names, trimmed, in name order
    QList<qint32> drugIDs;                          // drug IDs in name order
    QStringList drugNames;                          // drug names, trimmed, in name order
    QList<qint32> dateIDs;                          // report date IDs in date order
    QList<QDate> dates;                             // report dates in date order
    QStringList dateTexts;                          // the dates as shown
    mutable QCache<int, Counts> blocks {MaxBlocks}; // latest blocks of counts, by block number
};
