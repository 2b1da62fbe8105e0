// MergeLog: the merge log's lines, and the merges of a file before.
#include "studydb/MergeLog.h"

#include "app/TypedDate.h"
#include "import/ImportTextReader.h"
#include "studydb/DBUtils.h"
#include "studydb/StudySql.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace MergeLog {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Whether the file is a continuation file a merge made and no merge has read
// yet: it is merged without a question.
bool unmergedContinuation(const QSqlDatabase& study, const QString& file)
{
    QSqlQuery logs = StudySql::Prepare(
        study, QStringLiteral("SELECT \"Settings\" FROM \"Edits\" WHERE \"EditType\" = 3"));
    StudySql::Exec(logs);
    bool named = false;
    while (logs.next()) {
        const QString log = logs.value(0).toString();
        if (SameFile(Value(log, QStringLiteral("MergeFileName")), file))
            return false;
        named = named || SameFile(Value(log, QStringLiteral("ContinueFile")), file);
    }
    return named;
}

} // namespace

QString Value(const QString& log, const QString& key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : log.split(CRLF))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

std::optional<EarlierMerge> EarlierMergeOf(const QSqlDatabase& study, const QString& file)
{
    if (!DBUtils::HasField(study.record(QStringLiteral("Edits")), QStringLiteral("Settings")))
        return std::nullopt;
    const QFileInfo info(file);
    if (!info.isFile() || unmergedContinuation(study, file))
        return std::nullopt;
    const qint64 size = info.size();
    QSqlQuery logs = StudySql::Prepare(study,
        QStringLiteral("SELECT \"ID\", \"Date\", \"Settings\" FROM \"Edits\" WHERE \"EditType\" = 3"
                       " AND instr(\"Settings\", 'MergeFileDigest=') > 0 ORDER BY \"ID\" DESC"));
    StudySql::Exec(logs);
    QSqlQuery countMergedRecords = StudySql::Prepare(
        study, QStringLiteral("SELECT COUNT(*) FROM \"Report\" WHERE \"BatchID\" = ?"));
    QHash<qint64, QByteArray> digests; // the file's digest up to an offset, read once
    std::optional<EarlierMerge> latest;
    while (logs.next()) {
        const QString log = logs.value(2).toString();
        bool known = false;
        const qint64 end = Value(log, QStringLiteral("MergeFileDigestEnd")).toLongLong(&known);
        const QString mergedAs = Value(log, QStringLiteral("MergeFileName"));
        // The whole file as it is now, under any name; or the first part of
        // the file of this name (a merge kept after a cancel, or of a file
        // that has grown since).
        if (!known || end > size || (end < size && !SameFile(mergedAs, file)))
            continue;
        if (!digests.contains(end))
            digests.insert(end, ImportTextReader::Digest(file, end));
        const QByteArray digest = digests.value(end);
        if (digest.isEmpty() || digest != Value(log, QStringLiteral("MergeFileDigest")).toLatin1())
            continue;
        // A merge whose records are gone (none read, or all deleted since)
        // adds nothing twice.
        countMergedRecords.bindValue(0, logs.value(0).toInt());
        StudySql::Exec(countMergedRecords);
        const qint64 records
            = countMergedRecords.next() ? countMergedRecords.value(0).toLongLong() : 0;
        countMergedRecords.finish();
        if (records == 0)
            continue;
        if (latest) {
            ++latest->times;
            continue;
        }
        latest = EarlierMerge {logs.value(0).toInt(), StudySql::DateOf(logs.value(1)), mergedAs,
            records, end == size, Value(log, QStringLiteral("ContinueFile")), 1};
    }
    return latest;
}

QString Question(const QString& file, const EarlierMerge& earlier)
{
    const QLocale locale;
    const QString records = locale.toString(earlier.records)
        + (earlier.records == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
    const QString as = SameFile(earlier.mergedAs, file)
        ? QString()
        : QStringLiteral(" (as ") + earlier.mergedAs + QLatin1Char(')');
    QString text = earlier.whole
        ? QStringLiteral("The file ") + file + QStringLiteral(" was merged into this study before")
            + as + QStringLiteral(", on ") + TypedDate::ShortText(earlier.date)
            + QStringLiteral(": the study holds the ") + records + QStringLiteral(" it gave.")
        : QStringLiteral("The first part of the file ") + file
            + QStringLiteral(" was merged into this study before, on ")
            + TypedDate::ShortText(earlier.date) + QStringLiteral(": the study holds the ")
            + records + QStringLiteral(" it gave.");
    if (earlier.times > 1)
        text += QStringLiteral(" It was merged %1 times in all.").arg(earlier.times);
    text += QStringLiteral("\r\nMerging it again adds ")
        + (earlier.whole ? QStringLiteral("these records")
                         : QStringLiteral("the records of that part"))
        + QStringLiteral(" a second time.");
    if (!earlier.whole && !earlier.continuation.isEmpty())
        text += QStringLiteral(" To merge only the lines after that part, merge the file ")
            + earlier.continuation + QStringLiteral(" instead.");
    return text + QStringLiteral("\r\n\r\nMerge the file again?");
}

} // namespace MergeLog
