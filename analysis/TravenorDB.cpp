// TravenorDB: the engine input files and the selection lists.
#include "analysis/TravenorDB.h"

#include "analysis/AnalysisError.h"
#include "app/ProgramState.h"
#include "app/StringUtils.h"
#include "app/TypeConvUtils.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/FixedColumns.h"
#include "engines/common/OrderedParallel.h"
#include "platform/SafeFile.h"
#include "studydb/NameCollation.h"
#include "studydb/SortedReports.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace TravenorDB {

namespace {

// Written lines are gathered and handed to the file in blocks of about this size.
constexpr qsizetype FlushSize = 1 << 20;

// One engine input file, written through SafeFile and put in place by
// commit(); a file left uncommitted (an exception on the way) is discarded.
// A failure names the file and its reason ("Disk full"). The inputs are made
// again by every run, so they are not synced to the disk.
class InputFile {
public:
    // In folder (with a trailing "/"): writers off the user-interface thread
    // are handed it, since only that thread reads the program state.
    explicit InputFile(const QString& name, const QString& folder = WorkingFolder())
        : name(name), folder(folder), file(QDir(folder).filePath(name), NamedBy::Program, false)
    {
        if (!file.open(QIODevice::WriteOnly))
            fail();
    }

    void line(const QByteArray& text)
    {
        buffer += text;
        buffer += "\r\n";
        if (buffer.size() >= FlushSize)
            flush();
    }

    // The line being built, for writers that append its fields in place;
    // endLine() closes it.
    QByteArray& current() { return buffer; }
    void endLine()
    {
        buffer += "\r\n";
        if (buffer.size() >= FlushSize)
            flush();
    }

    // Bytes made elsewhere, after the lines gathered so far.
    void write(const char* bytes, qint64 size)
    {
        flush();
        if (file.write(bytes, size) != size)
            fail();
    }

    void commit()
    {
        flush();
        if (!file.commit())
            fail();
    }

private:
    void flush()
    {
        if (!buffer.isEmpty() && file.write(buffer) != buffer.size())
            fail();
        buffer.clear();
    }

    [[noreturn]] void fail()
    {
        throw AnalysisError(
            QStringLiteral("The file %1 could not be written in the working folder %2: %3")
                .arg(name, QDir::toNativeSeparators(folder), file.errorText()));
    }

    QString name;      // bare file name, for messages
    QString folder;    // the folder it is written in
    SafeFile file;     // the file being written
    QByteArray buffer; // lines not yet handed to the file
};

// Checks that a study ID fits the eight digits of a code of the engine files.
void CheckCode(qint64 id, const char* what)
{
    if (id < 0 || id > 99999999)
        throw AnalysisError(
            QStringLiteral("The %1 with the ID %2 cannot be written to the engine files, "
                           "whose codes have eight digits.")
                .arg(QLatin1String(what))
                .arg(id));
}

[[nodiscard]] QByteArray YYYYMMDD(const QDate& date, const QString& what)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw AnalysisError(QStringLiteral("%1 has no valid date.").arg(what));
    return QByteArray::number(TypeConvUtils::DateToYYYYMMDD(date)).rightJustified(8, '0');
}

// A number of 0 to 99999999 as eight digits at `at`.
void PutEightDigits(char* at, qint64 value)
{
    for (int i = 7; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}

// Room for the lines of one piece; its bytes are left as they are until written.
struct LineBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t room = 0; // bytes there is room for
    std::size_t used = 0; // bytes written

    [[nodiscard]] char* reserve(std::size_t size)
    {
        if (room < size) {
            bytes.reset(new char[size]);
            room = size;
        }
        used = size;
        return bytes.get();
    }
};

// Buffers handed from the threads that format lines to the one that writes
// them and back, so that the same memory serves piece after piece (fresh
// memory for each would be mapped, zeroed and unmapped again every time).
class BufferPool {
public:
    std::unique_ptr<LineBuffer> take()
    {
        const std::lock_guard lock(mutex);
        if (spare.empty())
            return std::make_unique<LineBuffer>();
        std::unique_ptr<LineBuffer> buffer = std::move(spare.back());
        spare.pop_back();
        return buffer;
    }
    void give(std::unique_ptr<LineBuffer> buffer)
    {
        const std::lock_guard lock(mutex);
        spare.push_back(std::move(buffer));
    }

private:
    std::mutex mutex;
    std::vector<std::unique_ptr<LineBuffer>> spare;
};

// The data record (EngineInputs.h) and its line end.
constexpr std::size_t DataLineSize = EngineInputs::kDataRecordSize + 2;

// Writes data.in from the sorted reports (none: an empty file). Pieces of the
// rows are formatted on all cores and written in their order.
[[nodiscard]] qint64 WriteDataLines(const SortedReports* reports, const QString& folder)
{
    InputFile file(QString::fromLatin1(EngineInputs::kDataFile), folder);
    if (reports != nullptr) {
        // Each date's digits once; none for a date no file can hold.
        const std::vector<QDate>& dates = reports->dates();
        std::vector<std::array<char, 8>> dateDigits(dates.size());
        std::vector<bool> validDates(dates.size(), false);
        for (std::size_t i = 0; i < dates.size(); ++i) {
            int year = 0, month = 0, day = 0;
            dates[i].getDate(&year, &month, &day);
            validDates[i] = dates[i].isValid() && year >= 1 && year <= 9999;
            PutEightDigits(
                dateDigits[i].data(), validDates[i] ? year * 10000 + month * 100 + day : 0);
        }
        BufferPool buffers;
        OrderedParallel::runInOrder(
            reports->pieceCount(),
            [&](std::size_t index) {
                thread_local std::vector<SortedReports::Row> rows;
                reports->piece(index, rows);
                std::unique_ptr<LineBuffer> text = buffers.take();
                char* line = text->reserve(rows.size() * DataLineSize);
                // Lines of one adverse event and drug follow each other: their
                // codes are copied from the line before.
                const char* previous = nullptr;
                qint32 previousAE = -1, previousDrug = -1;
                for (const SortedReports::Row& row : rows) {
                    if (!validDates[row.date])
                        (void)YYYYMMDD(dates[row.date],
                            QStringLiteral("A report")); // checked only: throws with the reason
                    using namespace EngineInputs;
                    if (previous != nullptr && row.AEID == previousAE) {
                        std::memcpy(line + kDataAdverseEventAt, previous + kDataAdverseEventAt, 8);
                    } else {
                        CheckCode(row.AEID, "adverse event");
                        PutEightDigits(line + kDataAdverseEventAt, row.AEID);
                    }
                    if (previous != nullptr && row.DrugID == previousDrug) {
                        std::memcpy(line + kDataDrugAt, previous + kDataDrugAt, 8);
                    } else {
                        CheckCode(row.DrugID, "drug");
                        PutEightDigits(line + kDataDrugAt, row.DrugID);
                    }
                    if (!writeDataCount(line + kDataAesAt, row.NumAEs))
                        throw ReportCountError(row.AEID, row.DrugID, dates[row.date], row.NumAEs);
                    if (!writeDataCount(line + kDataAtRiskAt, row.NumRisk))
                        throw ReportCountError(row.AEID, row.DrugID, dates[row.date], row.NumRisk);
                    std::memcpy(line + kDataDateAt, dateDigits[row.date].data(), 8);
                    line[0] = line[kDataAdverseEventAt + 8] = line[kDataDateAt - 1] = ' ';
                    line[kDataRecordSize] = '\r';
                    line[kDataRecordSize + 1] = '\n';
                    previous = line;
                    previousAE = row.AEID;
                    previousDrug = row.DrugID;
                    line += DataLineSize;
                }
                return text;
            },
            [&](std::size_t, std::unique_ptr<LineBuffer>& text) {
                file.write(text->bytes.get(), qint64(text->used));
                buffers.give(std::move(text));
            });
    }
    file.commit();
    return reports != nullptr ? qint64(reports->size()) : 0;
}

[[nodiscard]] bool Flag(const QSqlQuery& query, const QString& field)
{
    const int column = query.record().indexOf(field);
    return column >= 0 && query.value(column).toInt() != 0;
}

// The selection list of each drug role, in the order of DrugRole::Role.
constexpr SelectionListKind RoleLists[] = {BackgroundDrugs, ComparatorDrugs, IntraDrugs};
static_assert(std::size(RoleLists) == std::size(DrugRoles));

// The rows of the "AE" or "Drug" list; no value when no study is open.
[[nodiscard]] std::optional<QSqlQuery> ListQuery(clsDB32API* db, bool adverseEvents)
{
    if (db == nullptr || !db->hasOpenStudy())
        return std::nullopt;
    return db->DataMember(adverseEvents ? NamedRecordset::AE : NamedRecordset::Drug);
}

// Whether a row of a list belongs in a selection file of the kind.
[[nodiscard]] bool Qualifies(const QSqlQuery& row, int kind)
{
    if (kind == AdverseEventsSelected)
        return Flag(row, QStringLiteral("Selected"));
    if (kind == BackgroundOrComparator)
        return Flag(row, DrugRole(DrugRole::Background).field())
            || Flag(row, DrugRole(DrugRole::Comparator).field());
    for (const DrugRole role : DrugRoles)
        if (RoleLists[role.value()] == kind)
            return Flag(row, role.field());
    // Kinds below 0 read as adverse events' width but take no row.
    return false;
}

[[nodiscard]] QString EmptyMessage(int kind)
{
    switch (kind) {
    case AdverseEventsSelected:
        return QStringLiteral("there are no adverse events selected.");
    case BackgroundOrComparator:
        return QStringLiteral("there are no background or comparator drugs selected.");
    case BackgroundDrugs:
        return QStringLiteral("there are no background drugs selected.");
    case ComparatorDrugs:
        return QStringLiteral("there are no comparator drugs selected.");
    case IntraDrugs:
        return QStringLiteral("there are no drugs selected for intra-drug analysis.");
    default:
        return QString();
    }
}

// The latest report date of the study, or today when it has none.
[[nodiscard]] QDate LastReportDate(clsDB32API* db)
{
    QDate last;
    if (db != nullptr && db->hasOpenStudy()) {
        if (std::optional<QSqlQuery> dates = db->DataMember(NamedRecordset::SampleDate)) {
            const int column = dates->record().indexOf(QStringLiteral("Date"));
            while (dates->next()) {
                const QDate date = StudySql::DateOf(dates->value(column));
                if (date.isValid())
                    last = date;
            }
        }
    }
    return last.isValid() ? last : QDate::currentDate();
}

} // namespace

QString WorkingFolder()
{
    QString folder = ProgramState::Current().userDataFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void WriteOptionsFile(clsDB32API* db, qint16& Order, const QString& folder)
{
    qint16 order = 0, trend = 0, confidence = 99;
    qint32 minimum = 100;
    if (db != nullptr)
        db->GetStatisticalOptions(order, minimum, trend, confidence);
    order = qint16(qBound(0, int(order), 1));
    minimum = qMax(minimum, 100);
    trend = qint16(qBound(0, int(trend), 1));

    // Values in the order of the labels; the engines read each as a free integer.
    const qint32 values[] = {minimum, order, trend, confidence};
    static_assert(std::size(values) == EngineInputs::kOptionLabels.size());
    InputFile file(QString::fromLatin1(EngineInputs::kOptionsFile), folder);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        file.line(EngineInputs::kOptionLabels[i]);
        file.line(QByteArray::number(values[i]));
    }
    file.commit();
    Order = order;
}

void WriteGraphStampFile(const QByteArray& stamp, const QString& folder)
{
    InputFile file(QString::fromLatin1(EngineInputs::kGraphStampFile), folder);
    file.line(stamp);
    file.commit();
}

QString WriteSelectionFile(clsDB32API* db, const QString& TableName, const QString& FileName,
    int Kind, const QString& folder)
{
    const int width
        = Kind <= 0 ? EngineInputs::kAdverseEventNameWidth : EngineInputs::kDrugNameWidth;
    const bool adverseEvents = TableName == QLatin1String("AE");

    // Both passes of the count line and the records read one copy of the
    // qualifying rows: the lists are the study's names, never its reports.
    struct Record {
        QByteArray name; // the stored name in UTF-8, as the study's collation reads it
        qint64 id;       // the tie-break of equal names, as in data.in
        QByteArray line;
    };
    QList<Record> records;
    if (std::optional<QSqlQuery> rows = ListQuery(db, adverseEvents)) {
        const int id = rows->record().indexOf(QStringLiteral("ID"));
        const int name = rows->record().indexOf(QStringLiteral("Name"));
        while (rows->next()) {
            if (rows->value(name).isNull() || !Qualifies(*rows, Kind))
                continue;
            const QString stored = rows->value(name).toString();
            const QString cleaned = StringUtils::RemoveAmpersands(stored.trimmed());
            const qint64 rowId = rows->value(id).toLongLong();
            CheckCode(rowId, adverseEvents ? "adverse event" : "drug");
            records.append({stored.toUtf8(), rowId,
                QByteArray::fromStdString(FixedColumns::formatRecord(
                    EngineInputs::selectionRecordWritten(width), {rowId, cleaned.toStdString()}))});
        }
    }
    // The engines pair data.in with these lists by position, so both follow the
    // one order data.in is written in: name by the study's collation, then ID.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        const int names = NameCollation::compareUtf8(a.name, b.name);
        return names != 0 ? names < 0 : a.id < b.id;
    });

    InputFile file(FileName, folder);
    file.line(QByteArray::number(records.size()));
    for (const Record& record : records)
        file.line(record.line);
    file.commit();
    return records.isEmpty() ? EmptyMessage(Kind) : QString();
}

QString WriteSelectionFile(clsDB32API* db, DrugRole Role, const QString& folder)
{
    return WriteSelectionFile(
        db, QStringLiteral("Drug"), Role.engineFile(), RoleLists[Role.value()], folder);
}

void WriteTimeWindowsFile(
    clsDB32API* db, const QString& FileName, RunKind kind, bool UseLastDate, const QString& folder)
{
    const QDate lastDate = UseLastDate ? LastReportDate(db) : QDate();

    InputFile file(FileName, folder);
    std::optional<QList<TimeWindowRow>> windows;
    if (db != nullptr)
        windows = db->GetTimeWindows(kind == RunKind::Inter);
    for (const TimeWindowRow& w : windows.value_or(QList<TimeWindowRow>())) {
        const QDate end = UseLastDate ? lastDate : w.EndWindow;
        const QString what = QStringLiteral("The time window of the drug %1").arg(w.Name.trimmed());
        // Checked only, before anything is written: each throws with the reason.
        (void)YYYYMMDD(w.StartDisplay, what);
        (void)YYYYMMDD(w.StartWindow, what);
        (void)YYYYMMDD(end, what);
        CheckCode(w.DrugID, "drug");
        const QDate& s = w.StartDisplay;
        const QDate& b = w.StartWindow;
        file.line(QByteArray::fromStdString(
            FixedColumns::formatRecord(EngineInputs::windowRecordWritten(),
                {qint64(w.DrugID), s.month(), s.year(), b.month(), b.year(), end.month(),
                    end.year(), s.day(), b.day(), end.day()})));
    }
    file.commit();
}

std::function<qint64()> DataInWriter(clsDB32API* db, RunKind kind, bool ClipData,
    const QString& IgnoreAfter, int Order, const QString& folder)
{
    WriteDataSelection selection;
    selection.run
        = kind == RunKind::Inter ? WriteDataSelection::Run::Inter : WriteDataSelection::Run::Intra;
    selection.order = Order == 0 ? WriteDataSelection::Order::AdverseEventDrugDate
                                 : WriteDataSelection::Order::DrugAdverseEventDate;
    if (ClipData) {
        selection.ignoreAfter = TypeConvUtils::YYYYMMDDToDate(IgnoreAfter);
        if (!selection.ignoreAfter.isValid())
            throw AnalysisError(
                QStringLiteral("The date after which reports are left out, %1, is not a date.")
                    .arg(IgnoreAfter));
    }
    if (db == nullptr || !db->hasOpenStudy())
        return [folder] { return WriteDataLines(nullptr, folder); };
    // With the file's header and marks: a file only touched while the run
    // reads it (its time set, a backup tool's look) lets the run go on.
    StudyContinuity::Snapshot stamp;
    const QString study = db->StudyFileToRead(QStringLiteral("analyse"),
        QStringLiteral("Nothing was run, and the earlier results stay as they were."), &stamp);
    if (study.isEmpty()) {
        // Changes of an open transaction are seen only through the study's own
        // connection, which belongs to this thread: the reports are read now.
        auto reports = std::make_shared<const SortedReports>(
            SortedReports::Read(SqliteStatement::handleOf(db->connection()), selection));
        return [reports, folder] { return WriteDataLines(reports.get(), folder); };
    }
    return [study, stamp, selection, folder] {
        const SortedReports reports
            = SortedReports::ReadFile(study, stamp, selection, OrderedParallel::threadCount());
        return WriteDataLines(&reports, folder);
    };
}

qint64 WriteDataInFile(
    clsDB32API* db, RunKind kind, bool ClipData, const QString& IgnoreAfter, int Order)
{
    try {
        return DataInWriter(db, kind, ClipData, IgnoreAfter, Order)();
    } catch (const ReportCountError& report) {
        throw AnalysisError(DescribeReport(db, report));
    }
}

ReportCountError::ReportCountError(qint32 aeId, qint32 drugId, const QDate& date, double count)
    : AnalysisError(
        QStringLiteral("The count %1 of a report is no number the engines' data file can hold.")
            .arg(StringUtils::CStr(count))),
      AEID(aeId),
      DrugID(drugId),
      Date(date),
      Count(count)
{
}

QString DescribeReport(clsDB32API* db, const ReportCountError& report)
{
    const auto name = [&](const char* sql, qint32 id) {
        if (db == nullptr || !db->hasOpenStudy())
            return QStringLiteral("#%1").arg(id);
        SqliteStatement query(SqliteStatement::handleOf(db->connection()), sql);
        query.bind(1, qint64(id));
        return query.step() ? query.textAt(0) : QStringLiteral("#%1").arg(id);
    };
    return QStringLiteral(
        "The count %1 of the report of the adverse event \"%2\" with the drug \"%3\" on %4 "
        "is no number the engines' data file can hold. Correct the record and run the analysis "
        "again.")
        .arg(StringUtils::CStr(report.Count),
            name("SELECT \"Name\" FROM \"AE\" WHERE \"ID\" = ?", report.AEID),
            name("SELECT \"Name\" FROM \"Drug\" WHERE \"ID\" = ?", report.DrugID),
            report.Date.toString(QStringLiteral("MM/dd/yyyy")));
}

std::optional<QList<ListEntry>> ListEntriesFromTable(
    clsDB32API* db, const QString& DataMember, bool Preselect, std::optional<DrugRole> Role)
{
    const bool adverseEvents = DataMember == QLatin1String("AE");
    std::optional<QSqlQuery> rows = ListQuery(db, adverseEvents);
    if (!rows)
        return std::nullopt;
    QString flag = QStringLiteral("Selected");
    if (!adverseEvents)
        flag = Role ? Role->field() : QString();
    const int id = rows->record().indexOf(QStringLiteral("ID"));
    const int name = rows->record().indexOf(QStringLiteral("Name"));
    const int flagColumn = flag.isEmpty() ? -1 : rows->record().indexOf(flag);
    QList<ListEntry> entries;
    while (rows->next()) {
        if (rows->value(name).isNull())
            continue;
        ListEntry entry;
        entry.Text = rows->value(name).toString().trimmed();
        entry.ItemData = rows->value(id).toInt();
        entry.Selected = Preselect && flagColumn >= 0 && rows->value(flagColumn).toInt() != 0;
        entries.append(entry);
    }
    return entries;
}

QList<ListEntry> GroupListEntries(
    const QList<QVariant>& names, const QList<AEGroup>& groups, QStringList& GroupTexts)
{
    constexpr int MaxItemLength = 1024;
    GroupTexts = QStringList {QString()};
    QList<ListEntry> entries;
    for (const QVariant& name : names)
        if (!name.isNull())
            entries.append({name.toString().trimmed(), 0, false});
    for (const AEGroup& group : groups) {
        QStringList members;
        for (const QVariant& member : group.Members) {
            const QString text = member.isNull() ? QString() : member.toString().trimmed();
            if (!text.isEmpty())
                members << QLatin1Char('\'')
                        + StringUtils::ReplaceAll(text, QStringLiteral("'"), QStringLiteral("''"),
                            StringUtils::BinaryCompare)
                        + QLatin1Char('\'');
        }
        if (group.Name.isNull())
            continue;
        QString text = group.Name.toString().trimmed();
        if (!members.isEmpty())
            text += QLatin1Char('\t') + members.join(QLatin1Char(','));
        if (text.size() <= MaxItemLength) {
            entries.append({text, 0, false});
        } else {
            GroupTexts.append(text);
            entries.append({text.left(MaxItemLength), qint32(GroupTexts.size() - 1), false});
        }
    }
    return entries;
}

QList<ListEntry> GroupListEntries(clsDB32API* db, QStringList& GroupTexts)
{
    GroupTexts = QStringList {QString()};
    if (db == nullptr || !db->hasOpenStudy())
        return {};
    QList<QVariant> names;
    if (std::optional<QSqlQuery> rows = db->DataMember(NamedRecordset::ConstituentAndUnitNames))
        while (rows->next())
            names.append(rows->value(0));
    QList<AEGroup> groups;
    for (const clsDB32API::AggregateGroup& group : db->GetAggregateConstituents()) {
        AEGroup entry {group.Name, {}};
        for (const QString& member : group.GroupMembers.value_or(QStringList()))
            entry.Members.append(member);
        groups.append(entry);
    }
    return GroupListEntries(names, groups, GroupTexts);
}

} // namespace TravenorDB
