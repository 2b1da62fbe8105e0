// TravenorDB: the engine input files and the selection lists.
#include "TravenorDB.h"

#include "AnalysisError.h"
#include "AppGlobals.h"
#include "EngineInputs.h"
#include "FixedColumns.h"
#include "SelectionRole.h"
#include "StringUtils.h"
#include "StudySql.h"
#include "TypeConvUtils.h"
#include "clsDB32API.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace TravenorDB {

namespace {

// Written lines are gathered and handed to the file in blocks of about this size.
constexpr qsizetype FlushSize = 1 << 20;

// One engine input file, written under a temporary name and renamed into place
// by commit(); a file left uncommitted (an exception on the way) is discarded.
class InputFile {
public:
    explicit InputFile(const QString& name) : name(name), file(QDir(WorkingFolder()).filePath(name))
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
                .arg(name, QDir::toNativeSeparators(WorkingFolder()), file.errorString()));
    }

    QString name;      // bare file name, for messages
    QSaveFile file;    // the file being written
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

// A count of data.in: one decimal, right-aligned in 20 columns.
QByteArray Count(double value)
{
    const std::string text = FixedColumns::formatReal(value, 20, 1);
    if (text.find('*') != std::string::npos)
        throw AnalysisError(
            QStringLiteral("The count %1 of a report does not fit the 20 columns of the "
                           "engines' data file.")
                .arg(StringUtils::CStr(value)));
    return QByteArray::fromStdString(text);
}

QByteArray YYYYMMDD(const QDate& date, const QString& what)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw AnalysisError(QStringLiteral("%1 has no valid date.").arg(what));
    return QByteArray::number(TypeConvUtils::DateToYYYYMMDD(date)).rightJustified(8, '0');
}

// A name as SQLite's NOCASE collation compares it: its UTF-8 bytes with the
// ASCII capitals folded, compared byte by byte.
QByteArray NoCaseKey(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}

// A number of 0 to 99999999 as eight digits, zero-filled (I8.8).
void AppendEightDigits(QByteArray& out, qint64 value)
{
    char digits[8];
    for (int i = 7; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, 8);
}

bool Flag(const QSqlQuery& query, const char* field)
{
    const int column = query.record().indexOf(QLatin1String(field));
    return column >= 0 && query.value(column).toInt() != 0;
}

// The rows of the "AE" or "Drug" list; no value when no study is open.
std::optional<QSqlQuery> ListQuery(clsDB32API* db, bool adverseEvents)
{
    if (db == nullptr || !db->hasOpenStudy())
        return std::nullopt;
    return db->DataMember(adverseEvents ? NamedRecordset::AE : NamedRecordset::Drug);
}

// Whether a row of a list belongs in a selection file of the kind.
bool Qualifies(const QSqlQuery& row, int kind)
{
    switch (kind) {
    case AdverseEventsSelected:
        return Flag(row, "Selected");
    case BackgroundOrComparator:
        return Flag(row, "Background") || Flag(row, "Comparator");
    case BackgroundDrugs:
        return Flag(row, "Background");
    case ComparatorDrugs:
        return Flag(row, "Comparator");
    case IntraDrugs:
        return Flag(row, "Intra");
    default:
        // Kinds below 0 read as adverse events' width but take no row.
        return false;
    }
}

QString EmptyMessage(int kind)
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
QDate LastReportDate(clsDB32API* db)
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
    QString folder = AppGlobals::UserDataFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void WriteOptionsFile(clsDB32API* db, qint16& Order)
{
    qint16 order = 0, minimum = 100, trend = 0, confidence = 99;
    if (db != nullptr)
        db->GetStatisticalOptions(order, minimum, trend, confidence);
    order = qint16(qBound(0, int(order), 1));
    minimum = qint16(qMax(int(minimum), 100));
    trend = qint16(qBound(0, int(trend), 1));

    // Values in the order of the labels.
    const qint16 values[] = {minimum, order, trend, confidence};
    static_assert(std::size(values) == EngineInputs::kOptionLabels.size());
    InputFile file(QString::fromLatin1(EngineInputs::kOptionsFile));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        file.line(EngineInputs::kOptionLabels[i]);
        file.line(QByteArray::number(values[i]));
    }
    file.commit();
    Order = order;
}

QString WriteSelectionFile(
    clsDB32API* db, const QString& TableName, const QString& FileName, int Kind)
{
    const int width
        = Kind <= 0 ? EngineInputs::kAdverseEventNameWidth : EngineInputs::kDrugNameWidth;
    const bool adverseEvents = TableName == QLatin1String("AE");

    // Both passes of the count line and the records read one copy of the
    // qualifying rows: the lists are the study's names, never its reports.
    struct Record {
        QByteArray key; // the name as the study's NOCASE collation compares it
        qint64 id;      // the tie-break of equal names, as in data.in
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
            records.append({NoCaseKey(stored), rowId,
                QByteArray::fromStdString(FixedColumns::formatRecord(
                    EngineInputs::selectionRecordWritten(width), {rowId, cleaned.toStdString()}))});
        }
    }
    // The engines pair data.in with these lists by position, so both follow the
    // one order data.in is written in: name by the study's collation, then ID.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return a.key != b.key ? a.key < b.key : a.id < b.id;
    });

    InputFile file(FileName);
    file.line(QByteArray::number(records.size()));
    for (const Record& record : records)
        file.line(record.line);
    file.commit();
    return records.isEmpty() ? EmptyMessage(Kind) : QString();
}

void WriteTimeWindowsFile(clsDB32API* db, const QString& FileName, bool IsInter, bool UseLastDate)
{
    const QDate lastDate = UseLastDate ? LastReportDate(db) : QDate();

    InputFile file(FileName);
    std::optional<QList<TimeWindowRow>> windows;
    if (db != nullptr)
        windows = db->GetTimeWindows(IsInter);
    for (const TimeWindowRow& w : windows.value_or(QList<TimeWindowRow>())) {
        const QDate end = UseLastDate ? lastDate : w.EndWindow;
        const QString what = QStringLiteral("The time window of the drug %1").arg(w.Name.trimmed());
        YYYYMMDD(w.StartDisplay, what);
        YYYYMMDD(w.StartWindow, what);
        YYYYMMDD(end, what);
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

qint64 WriteDataInFile(
    clsDB32API* db, bool IsInter, bool ClipData, const QString& IgnoreAfter, int Order)
{
    WriteDataSelection selection;
    selection.run = IsInter ? WriteDataSelection::Run::Inter : WriteDataSelection::Run::Intra;
    selection.order = Order == 0 ? WriteDataSelection::Order::AdverseEventDrugDate
                                 : WriteDataSelection::Order::DrugAdverseEventDate;
    if (ClipData) {
        selection.ignoreAfter = TypeConvUtils::YYYYMMDDToDate(IgnoreAfter);
        if (!selection.ignoreAfter.isValid())
            throw AnalysisError(
                QStringLiteral("The date after which reports are left out, %1, is not a date.")
                    .arg(IgnoreAfter));
    }

    InputFile file(QString::fromLatin1(EngineInputs::kDataFile));
    qint64 lines = 0;
    std::string counts; // the two count fields of a line
    if (db != nullptr && db->hasOpenStudy()) {
        db->WriteData(selection, [&](const WriteDataRow& row) {
            int year = 0, month = 0, day = 0;
            row.Date.getDate(&year, &month, &day);
            if (!row.Date.isValid() || year < 1 || year > 9999)
                YYYYMMDD(row.Date, QStringLiteral("A report")); // throws with the reason
            CheckCode(row.AEID, "adverse event");
            CheckCode(row.DrugID, "drug");
            counts.clear();
            FixedColumns::appendReal(counts, row.NumAEs, 20, 1);
            FixedColumns::appendReal(counts, row.NumRisk, 20, 1);
            // Only a count can overflow its field (asterisks): say which.
            if (counts.find('*') != std::string::npos) {
                Count(row.NumAEs);
                Count(row.NumRisk);
            }
            // The data record's layout (1X,I8.8,1X,I8.8,2F20.1,1X,I8.8), written
            // straight into the file's buffer: codes and dates are eight digits.
            QByteArray& out = file.current();
            out += ' ';
            AppendEightDigits(out, row.AEID);
            out += ' ';
            AppendEightDigits(out, row.DrugID);
            out.append(counts.data(), qsizetype(counts.size()));
            out += ' ';
            AppendEightDigits(out, year * 10000 + month * 100 + day);
            file.endLine();
            ++lines;
        });
    }
    file.commit();
    return lines;
}

std::optional<QList<ListEntry>> ListEntriesFromTable(
    clsDB32API* db, const QString& DataMember, bool Preselect, const QString& Role)
{
    const bool adverseEvents = DataMember == QLatin1String("AE");
    std::optional<QSqlQuery> rows = ListQuery(db, adverseEvents);
    if (!rows)
        return std::nullopt;
    const QString flag
        = adverseEvents ? QStringLiteral("Selected") : SelectionRole::FieldName(Role);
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
