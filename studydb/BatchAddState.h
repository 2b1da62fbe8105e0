// BatchAddState: what the database object keeps while records are added in a
// batch -- the prepared statements of the additions and the lookups of names
// and dates already in the study, so that a merge asks the study nothing per
// record. Private to the database object's own files.
#pragma once

#include "app/StringUtils.h"
#include "studydb/LargerPageCache.h"
#include "studydb/SqliteStatement.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct BatchNamedRow {
    qint32 id = 0;        // the row's own ID
    qint32 aliasedTo = 0; // the row it stands for
};

// A report row waiting to be added with others in one statement. Its texts
// are held in place: a merge makes millions of rows.
struct BatchReportRow {
    // A count's text as cut, at most 15 characters, in UTF-8.
    struct OrgText {
        char bytes[48];
        quint8 size = 0;
        void set(QStringView text);
        [[nodiscard]] QByteArrayView view() const { return QByteArrayView(bytes, size); }
    };
    qint64 drug, ae, date, orgDrug, orgAE;
    double count, atRisk;
    OrgText orgCount, orgAtRisk;
    qint64 filePosition, batchID;
};

// The adverse events or the drugs of a study while a batch adds to them.
struct BatchNames {
    // table: "AE" or "Drug". Loads the table's names.
    BatchNames(sqlite3* db, const QByteArray& table);

    SqliteStatement insert;             // Name, BatchID
    SqliteStatement alias;              // AliasedTo = ID of the new row
    QHash<QString, BatchNamedRow> rows; // by nameKey; the first row of a name wins
    // Names exactly as met in this batch, so that a name seen before needs no
    // folding; filled only with rows that are in rows.
    QHash<QString, BatchNamedRow> seen;
};

struct BatchAddState {
    // Report rows added by one statement: each statement also updates the
    // table's sequence row, so adding rows one by one costs about half as much
    // again.
    static constexpr int ReportsPerStatement = 64;

    explicit BatchAddState(sqlite3* db);

    // The lookup key of an adverse-event or drug name: blanks at its edges
    // trimmed (a tab is part of the name), then folded with Unicode rules, so
    // "Ménière" and "MÉNIÈRE" are one name.
    [[nodiscard]] static QString nameKey(const QString& name)
    {
        return StringUtils::Trim(name).toCaseFolded();
    }

    sqlite3* db; // the study connection's handle
    // A merge's batch writes many pages: its page cache is larger while it
    // lasts, and set back when it ends, so that the pages it wrote do not
    // stay in memory after it. None for a batch that only finds names.
    std::optional<LargerPageCache> cache;
    BatchNames adverseEvents;                   // the AE table's names
    BatchNames drugs;                           // the Drug table's names
    SqliteStatement insertTimeWindow;           // DrugID, Inter
    SqliteStatement insertDate;                 // Date, BatchID
    SqliteStatement insertReport;               // the eleven columns of a record
    SqliteStatement insertReports;              // ReportsPerStatement records at once
    std::vector<BatchReportRow> pendingReports; // records not yet in the study
    QHash<qint64, qint32> dates;                // Julian day -> SampleDate ID
    qint32 added = 0;                           // records added since StartBatchAdd
    qint32 committed = 0; // of those, the records already committed to the study
    // Called in the transaction of each commit of the records, before it is
    // committed: a merge notes in its log how far it read its file.
    std::function<void()> beforeCommit;
};
