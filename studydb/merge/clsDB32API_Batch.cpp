// clsDB32API: batch add, find-or-add and batch identity.
//
// Every row a batch adds carries the batch identity (the ID of its edit-log
// row) in BatchID; adverse events and drugs added by a merge still running
// carry it negated until the merge ends. Names and dates are looked up in
// memory (BatchAddState) and the rows written through prepared sqlite3
// statements on the study connection. Work is committed every
// RecordsPerCommit records; a discarded merge is removed by its identity,
// among the report IDs its log says it added.
#include "studydb/merge/StudyMerge.h"

#include "studydb/BatchAddState.h"
#include "studydb/CountText.h"
#include "studydb/ReportRemoval.h"
#include "studydb/StudySql.h"
#include "studydb/StudyStepThread.h"
#include "studydb/StudyTransaction.h"
#include "studydb/backup/ChangeJournal.h"
#include "studydb/backup/SessionBackup.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// SQLite's steps between two beats of a removal beside the window: with no
// progress interval (tests) every beat is told, the removal waiting for it.
constexpr int RemovalBeatSteps = 1000;

// The find-or-add members and the record add work inside a batch only.
void requireBatch(const std::shared_ptr<BatchAddState>& batch)
{
    if (!batch)
        throw DatabaseError(QStringLiteral("No batch of additions is open."));
}

[[nodiscard]] QByteArray reportsStatement()
{
    QByteArray sql("INSERT INTO \"Report\" (\"DrugID\", \"AEID\", \"SampleDateID\", \"OrgDrugID\", "
                   "\"OrgAEID\", \"Count\", \"AtRisk\", \"OrgCount\", \"OrgAtRisk\", "
                   "\"FilePosition\", \"BatchID\") VALUES ");
    for (int i = 0; i < BatchAddState::ReportsPerStatement; ++i)
        sql += i == 0 ? "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    return sql;
}

// A name of a record the batch has met, in the spelling met or in another that folds alike
// (other letter case, blanks at its edges): then that spelling is remembered as it stands.
[[nodiscard]] bool knownName(BatchNames& names, const QString& name, BatchNamedRow& row)
{
    auto found = names.seen.constFind(name);
    if (found == names.seen.constEnd()) {
        found = names.rows.constFind(BatchAddState::nameKey(name));
        if (found == names.rows.constEnd())
            return false;
        names.seen.insert(name, found.value());
    }
    row = found.value();
    return true;
}

} // namespace

BatchNames::BatchNames(sqlite3* db, const QByteArray& table)
    : insert(db,
        ("INSERT INTO \"" + table + "\" (\"Name\", \"AliasedTo\", \"BatchID\") VALUES (?, 0, ?)")
            .constData()),
      alias(
          db, ("UPDATE \"" + table + "\" SET \"AliasedTo\" = \"ID\" WHERE \"ID\" = ?").constData())
{
    // Ordered by ID: of two names that fold alike, the older row is found.
    SqliteStatement read(db,
        ("SELECT \"ID\", \"Name\", \"AliasedTo\" FROM \"" + table + "\" ORDER BY \"ID\"")
            .constData());
    while (read.step()) {
        const QString key = BatchAddState::nameKey(read.textAt(1));
        if (!rows.contains(key))
            rows.insert(key, BatchNamedRow {qint32(read.intAt(0)), qint32(read.intAt(2))});
    }
}

void BatchReportRow::OrgText::set(QStringView text)
{
    text = text.left(15);
    size = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            // Three bytes a character at most: 45 fit.
            const QByteArray utf8 = text.toUtf8();
            size = quint8(std::min<qsizetype>(utf8.size(), sizeof bytes));
            std::memcpy(bytes, utf8.constData(), size);
            return;
        }
        bytes[size++] = char(c.unicode());
    }
}

BatchAddState::BatchAddState(sqlite3* handle)
    : db(handle),
      adverseEvents(handle, "AE"),
      drugs(handle, "Drug"),
      insertTimeWindow(
          handle, "INSERT INTO \"TimeWindow\" (\"DrugID\", \"AEID\", \"Inter\") VALUES (?, 0, ?)"),
      insertDate(handle, "INSERT INTO \"SampleDate\" (\"Date\", \"BatchID\") VALUES (?, ?)"),
      insertReport(handle,
          "INSERT INTO \"Report\" (\"DrugID\", \"AEID\", \"SampleDateID\", \"OrgDrugID\", "
          "\"OrgAEID\","
          " \"Count\", \"AtRisk\", \"OrgCount\", \"OrgAtRisk\", \"FilePosition\", \"BatchID\")"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      insertReports(handle, reportsStatement().constData())
{
    pendingReports.reserve(ReportsPerStatement);
    SqliteStatement read(db, "SELECT \"ID\", \"Date\" FROM \"SampleDate\" ORDER BY \"ID\"");
    while (read.step()) {
        const QDate day = StudySql::DateOf(read.textAt(1));
        if (day.isValid() && !dates.contains(day.toJulianDay()))
            dates.insert(day.toJulianDay(), qint32(read.intAt(0)));
    }
}

bool StudyMerge::StartBatchAdd(qint32& MergeBatchID)
{
    Q_UNUSED(MergeBatchID);
    StudyTransaction transaction(owner);
    if (!transaction.isActive())
        return false;
    batch = std::make_shared<BatchAddState>(SqliteStatement::handleOf(studyConnection()));
    batch->cache.emplace(batch->db, LargerPageCache::BatchKiB);
    batch->added = 0;
    // The batch's level stays open until EndBatchAdd commits it.
    transaction.keepOpen();
    return true;
}

qint32 StudyMerge::addNamedRow(bool drug, const QString& name, qint32 batchID)
{
    BatchNames& names = drug ? batch->drugs : batch->adverseEvents;
    names.insert.bind(1, name);
    names.insert.bind(2, qint64(batchID));
    names.insert.run();
    const qint32 id = qint32(sqlite3_last_insert_rowid(batch->db));
    names.alias.bind(1, qint64(id));
    names.alias.run();
    if (drug) {
        // Every drug has its two windows, the intra-drug one first.
        for (qint64 inter : {0, 1}) {
            batch->insertTimeWindow.bind(1, qint64(id));
            batch->insertTimeWindow.bind(2, inter);
            batch->insertTimeWindow.run();
        }
    }
    return id;
}

bool StudyMerge::findAddName(
    bool drug, const QString& name, BatchNamedRow& row, qint32 EventID, bool Verbose)
{
    owner.refuseWhileBusy();
    requireBatch(batch);
    QHash<QString, BatchNamedRow>& rows = drug ? batch->drugs.rows : batch->adverseEvents.rows;
    const QString key = BatchAddState::nameKey(name);
    auto found = rows.constFind(key);
    const bool existed = found != rows.constEnd();
    if (!existed) {
        const qint32 id = addNamedRow(drug, StringUtils::Trim(name), Verbose ? EventID : -EventID);
        found = rows.insert(key, BatchNamedRow {id, id});
    }
    row = found.value();
    return existed;
}

bool StudyMerge::FindAddAE(const QString& Constituent, qint32& ConstituentIndex,
    qint32& ConstituentOrgIndex, qint32 EventID, bool Verbose)
{
    BatchNamedRow row;
    const bool existed = findAddName(false, Constituent, row, EventID, Verbose);
    ConstituentIndex = row.aliasedTo;
    ConstituentOrgIndex = row.id;
    return existed;
}

bool StudyMerge::FindAddSamplePoint(const QString& SamplePoint, qint32& SamplePointIndex,
    qint32& SamplePointOrgIndex, qint32 EventID, bool Verbose)
{
    BatchNamedRow row;
    (void)findAddName(true, SamplePoint, row, EventID, Verbose); // found or added alike
    SamplePointIndex = row.aliasedTo;
    SamplePointOrgIndex = row.id;
    return true;
}

bool StudyMerge::FindAddSampleDate(const QDate& SampleDate, qint32& SampleDateIndex, qint32 BatchID)
{
    owner.refuseWhileBusy();
    requireBatch(batch);
    if (!SampleDate.isValid())
        throw DatabaseError(QStringLiteral("A report record needs a valid date."));
    auto found = batch->dates.constFind(SampleDate.toJulianDay());
    if (found == batch->dates.constEnd()) {
        batch->insertDate.bind(1, StudySql::DateText(SampleDate));
        batch->insertDate.bind(2, qint64(BatchID));
        batch->insertDate.run();
        found = batch->dates.insert(
            SampleDate.toJulianDay(), qint32(sqlite3_last_insert_rowid(batch->db)));
    }
    SampleDateIndex = found.value();
    return true;
}

void StudyMerge::AddBatchSample(const QDate& SampleDate, const QString& Constituent,
    const QString& SamplePoint, double Result, double QLimit, const QString& orgQLimit,
    const QString& orgResult, qint64 FileSeek, qint32 BatchID)
{
    owner.refuseWhileBusy();
    requireBatch(batch);
    if (!SampleDate.isValid())
        throw DatabaseError(QStringLiteral("A report record needs a valid date."));
    // Most records of a merge repeat names met before: those are found by
    // their exact text, without folding. A new spelling of a name the study has
    // adds no row.
    BatchNamedRow ae, drug;
    const bool knownAE = knownName(batch->adverseEvents, Constituent, ae);
    const bool knownDrug = knownName(batch->drugs, SamplePoint, drug);
    auto seenDate = batch->dates.constFind(SampleDate.toJulianDay());
    const bool knownDate = seenDate != batch->dates.constEnd();
    qint32 dateID = knownDate ? seenDate.value() : 0;

    // A record that needs more than its own row is added whole or not at all:
    // a refused record must leave no adverse event, drug or date behind. The
    // rows waiting go in first, so that they are not part of its undoing.
    const bool guarded = !knownAE || !knownDrug || !knownDate;
    if (guarded)
        flushReports();
    bool addedAE = false, addedDrug = false;
    try {
        std::optional<StudyTransaction> record;
        if (guarded)
            record.emplace(owner);
        if (!knownAE)
            addedAE = !findAddName(false, Constituent, ae, BatchID, false);
        if (!knownDrug)
            addedDrug = !findAddName(true, SamplePoint, drug, BatchID, false);
        if (!knownDate)
            FindAddSampleDate(SampleDate, dateID, BatchID);
        BatchReportRow row;
        row.drug = drug.aliasedTo;
        row.ae = ae.aliasedTo;
        row.date = dateID;
        row.orgDrug = drug.id;
        row.orgAE = ae.id;
        row.count = CountText::value(Result);
        row.atRisk = CountText::value(QLimit);
        row.orgCount.set(orgResult);
        row.orgAtRisk.set(orgQLimit);
        row.filePosition = FileSeek;
        row.batchID = BatchID;
        if (record) {
            // Added at once, inside the record's own undoing.
            addReport(row);
            record->commit();
        } else {
            batch->pendingReports.push_back(row);
            if (batch->pendingReports.size() == size_t(BatchAddState::ReportsPerStatement))
                flushReports();
        }
    } catch (...) {
        if (guarded) {
            if (addedAE)
                batch->adverseEvents.rows.remove(BatchAddState::nameKey(Constituent));
            if (addedDrug)
                batch->drugs.rows.remove(BatchAddState::nameKey(SamplePoint));
            if (!knownDate)
                batch->dates.remove(SampleDate.toJulianDay());
        }
        throw;
    }
    if (!knownAE)
        batch->adverseEvents.seen.insert(Constituent, ae);
    if (!knownDrug)
        batch->drugs.seen.insert(SamplePoint, drug);
    ++batch->added;
    if (batch->added % std::max(recordsPerCommit, 1) == 0) {
        flushReports();
        if (batch->beforeCommit)
            batch->beforeCommit();
        CommitTrans();
        batch->committed = batch->added;
        (void)BeginTrans(); // false only with no study open, and a batch is open in one
    }
}

void StudyMerge::bindReport(SqliteStatement& statement, int first, const BatchReportRow& row)
{
    statement.bind(first + 1, row.drug);
    statement.bind(first + 2, row.ae);
    statement.bind(first + 3, row.date);
    statement.bind(first + 4, row.orgDrug);
    statement.bind(first + 5, row.orgAE);
    statement.bind(first + 6, row.count);
    statement.bind(first + 7, row.atRisk);
    statement.bindKeptUtf8(first + 8, row.orgCount.view());
    statement.bindKeptUtf8(first + 9, row.orgAtRisk.view());
    statement.bind(first + 10, row.filePosition);
    statement.bind(first + 11, row.batchID);
}

void StudyMerge::addReport(const BatchReportRow& row)
{
    bindReport(batch->insertReport, 0, row);
    {
        const ChangeJournal::Quiet quiet(owner.sessionBackup->changeJournal());
        batch->insertReport.run();
    }
    if (owner.sessionBackup->changeJournal())
        journalReports(&row, 1);
}

void StudyMerge::journalReports(const BatchReportRow* rows, size_t count)
{
    // One statement numbers its rows one after another, up to the last.
    const qint64 first = sqlite3_last_insert_rowid(batch->db) - qint64(count) + 1;
    // Two texts a row; a text's size is its own count of bytes (at most 48).
    ChangeJournal::Rows entries(owner.sessionBackup->changeJournal(), "Report", 12,
        qsizetype(count), qsizetype(2 * sizeof rows->orgCount.bytes + 2));
    for (size_t i = 0; i < count; ++i) {
        const BatchReportRow& row = rows[i];
        const qint64 id = first + qint64(i);
        entries.row(id);
        entries.integer(id);
        entries.integer(row.drug);
        entries.integer(row.ae);
        entries.integer(row.date);
        entries.integer(row.orgDrug);
        entries.integer(row.orgAE);
        entries.real(row.count);
        entries.real(row.atRisk);
        entries.text(row.orgCount.view());
        entries.text(row.orgAtRisk.view());
        entries.integer(row.filePosition);
        entries.integer(row.batchID);
    }
}

void StudyMerge::flushReports()
{
    if (!batch || batch->pendingReports.empty())
        return;
    std::vector<BatchReportRow> rows;
    rows.swap(batch->pendingReports);
    batch->pendingReports.reserve(BatchAddState::ReportsPerStatement);
    try {
        if (rows.size() == size_t(BatchAddState::ReportsPerStatement)) {
            for (size_t i = 0; i < rows.size(); ++i)
                bindReport(batch->insertReports, int(i) * 11, rows[i]);
            {
                // The session's journal takes the rows from here, as bound,
                // rather than reading each back as it is added: a merge adds
                // millions.
                const ChangeJournal::Quiet quiet(owner.sessionBackup->changeJournal());
                batch->insertReports.run();
            }
            if (owner.sessionBackup->changeJournal())
                journalReports(rows.data(), rows.size());
        } else {
            for (const BatchReportRow& row : rows)
                addReport(row);
        }
    } catch (const DatabaseError& failure) {
        // The rows belong to records the merge took already: whatever the
        // reason, this is a failure of the study, never a refusal of the
        // record at hand.
        const int number = failure.number() & 0xff;
        const bool refusal = number == 0 || number == SQLITE_CONSTRAINT || number == SQLITE_TOOBIG
            || number == SQLITE_MISMATCH || number == SQLITE_RANGE;
        if (refusal)
            throw DatabaseError(failure.description(), SQLITE_ERROR);
        throw;
    }
}

void StudyMerge::EndBatchAdd(bool DontAlias)
{
    owner.refuseWhileBusy();
    flushReports();
    CommitTrans();
    batch.reset();
    makePendingFinal(DontAlias);
    owner.CloseRecordsets();
}

void StudyMerge::makePendingFinal(bool DontAlias)
{
    // Pending rows of this batch, and any an earlier merge left pending, become
    // final; the aliasing questions are asked only when the caller wants them.
    for (const bool drug : {false, true}) {
        const QString table = drug ? QStringLiteral("\"Drug\"") : QStringLiteral("\"AE\"");
        QList<QPair<qint32, QString>> pending;
        if (!DontAlias) {
            QSqlQuery read = StudySql::Prepare(studyConnection(),
                QStringLiteral(
                    "SELECT \"ID\", \"Name\" FROM %1 WHERE \"BatchID\" < 0 ORDER BY \"ID\"")
                    .arg(table));
            StudySql::Exec(read);
            while (read.next())
                pending.append(
                    {read.value(0).toInt(), StringUtils::Trim(read.value(1).toString())});
        }
        bool noToAll = false;
        for (const auto& [id, name] : pending) {
            if (noToAll)
                break;
            if (drug)
                emit owner.NewSamplePoint(name, id, noToAll);
            else
                emit owner.NewConstituent(name, id, noToAll);
        }
        StudySql::Run(studyConnection(),
            QStringLiteral("UPDATE %1 SET \"BatchID\" = -\"BatchID\" WHERE \"BatchID\" < 0")
                .arg(table));
    }
}

bool StudyMerge::RemoveMergedBatch(qint32 id, bool stoppable, float from, float to)
{
    batch.reset();
    owner.CloseRecordsets();
    const QSqlDatabase& study = studyConnection();
    sqlite3* handle = SqliteStatement::handleOf(study);
    // Its reports have the IDs above the highest the study held as it began
    // (when its log says which): only those are walked.
    qint64 above = 0;
    {
        QSqlQuery log = StudySql::Prepare(
            study, QStringLiteral("SELECT \"Settings\" FROM \"Edits\" WHERE \"ID\" = ?"));
        log.bindValue(0, id);
        StudySql::Exec(log);
        if (log.next())
            above = MergeLog::ReportsAbove(log.value(0).toString());
    }
    // One transaction: the batch goes whole, with the windows of its drugs,
    // which nothing else would remove, or not at all. The count of records
    // held that the trigger would lower is its own log row's, which goes too.
    StudyTransaction transaction(owner);
    const bool counted = MergeLog::PauseRecordCounts(study);
    // The reports go on a thread of their own (seconds for a merge of
    // millions), which has the connection to itself meanwhile: the object is
    // busy, and the gauge is told here from the share the walk has done, so
    // that the window's events run throughout.
    qint16 cancel = 0;
    raise(&clsDB32API::PercentComplete, from, cancel);
    if (stoppable && cancel != 0)
        return false;
    const qint64 upTo = ReportRemoval::HighestID(handle);
    std::atomic<double> done {0};
    bool stopped = false;
    {
        ++owner.busyDepth;
        const auto idle = qScopeGuard([this] { --owner.busyDepth; });
        const bool whole = StudyStepThread::Run(
            handle, {RemovalBeatSteps, mergeProgressInterval, mergeProgressInterval <= 0},
            [&, gate = lookGates().unfinished](const std::atomic<bool>& stop) {
                if (gate)
                    gate(stop);
                stopped = ReportRemoval::Remove(handle,
                    "SELECT \"ID\", \"AEID\", \"DrugID\", \"SampleDateID\", \"BatchID\""
                    " FROM \"Report\" WHERE \"ID\" > ?1 AND \"ID\" <= ?2 AND \"BatchID\" = ?3",
                    {qint64(id)}, above, upTo, [&](double share) {
                        done.store(share, std::memory_order_relaxed);
                        return !stop.load(std::memory_order_relaxed);
                    }).stopped;
            },
            [&](qint64) {
                raise(&clsDB32API::PercentComplete,
                    float(from + (to - from) * done.load(std::memory_order_relaxed)), cancel);
                return !stoppable || cancel == 0;
            });
        stopped = stopped || !whole;
    }
    if (!stopped)
        raise(&clsDB32API::PercentComplete, to, cancel);
    // A cancel that came as the walk ended undoes it all the same: nothing
    // is committed yet.
    if (stopped || (stoppable && cancel != 0))
        return false;
    const QStringList removals = {
        QStringLiteral("DELETE FROM \"SampleDate\" WHERE \"BatchID\" = ?"),
        QStringLiteral("DELETE FROM \"TimeWindow\" WHERE \"DrugID\" IN"
                       " (SELECT \"ID\" FROM \"Drug\" WHERE \"BatchID\" = ? OR \"BatchID\" = ?)"),
        QStringLiteral("DELETE FROM \"AE\" WHERE \"BatchID\" = ? OR \"BatchID\" = ?"),
        QStringLiteral("DELETE FROM \"Drug\" WHERE \"BatchID\" = ? OR \"BatchID\" = ?"),
        QStringLiteral("DELETE FROM \"Edits\" WHERE \"ID\" = ?"),
    };
    for (const QString& sql : removals) {
        QSqlQuery remove = StudySql::Prepare(study, sql);
        remove.bindValue(0, id);
        if (sql.count(QLatin1Char('?')) > 1)
            remove.bindValue(1, -id);
        StudySql::Exec(remove);
    }
    if (counted)
        MergeLog::KeepRecordCounts(study);
    // Committed with the window's events running where this is the outermost
    // level: writing the pages of a large removal takes seconds, and a Cancel
    // meanwhile is answered (it can stop nothing then).
    transaction.commit([&] {
        qint16 ignored = 0;
        raise(&clsDB32API::PercentComplete, to, ignored);
    });
    return true;
}
