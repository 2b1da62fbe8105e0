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

#include <functional>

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

namespace {

// The merges of the study, latest first, that may have read the file's lines
// as they are now: their merge log keeps a digest of the lines they read,
// either of the whole file as long as it is now, under any name, or of the
// first part of the file of this name (a merge kept after a cancel, or of a
// file that has grown since). `each` gets the log's row and the offset its
// digest reaches.
void forEachCandidate(const QSqlDatabase& study, const QString& file,
    const std::function<void(const QSqlQuery& log, qint64 end)>& each)
{
    if (!DBUtils::HasField(study.record(QStringLiteral("Edits")), QStringLiteral("Settings")))
        return;
    const QFileInfo info(file);
    if (!info.isFile() || unmergedContinuation(study, file))
        return;
    const qint64 size = info.size();
    QSqlQuery logs = StudySql::Prepare(study,
        QStringLiteral("SELECT \"ID\", \"Date\", \"Settings\" FROM \"Edits\" WHERE \"EditType\" = 3"
                       " AND instr(\"Settings\", 'MergeFileDigest=') > 0 ORDER BY \"ID\" DESC"));
    StudySql::Exec(logs);
    while (logs.next()) {
        const QString log = logs.value(2).toString();
        bool known = false;
        const qint64 end = Value(log, QStringLiteral("MergeFileDigestEnd")).toLongLong(&known);
        const QString mergedAs = Value(log, QStringLiteral("MergeFileName"));
        if (!known || end > size || (end < size && !SameFile(mergedAs, file)))
            continue;
        each(logs, end);
    }
}

} // namespace

QList<qint64> DigestEnds(const QSqlDatabase& study, const QString& file)
{
    QList<qint64> ends;
    forEachCandidate(study, file, [&ends](const QSqlQuery&, qint64 end) {
        if (!ends.contains(end))
            ends << end;
    });
    return ends;
}

std::optional<EarlierMerge> EarlierMergeOf(
    const QSqlDatabase& study, const QString& file, const DigestOf& digestOf)
{
    QSqlQuery countMergedRecords = StudySql::Prepare(
        study, QStringLiteral("SELECT COUNT(*) FROM \"Report\" WHERE \"BatchID\" = ?"));
    const qint64 size = QFileInfo(file).size();
    QHash<qint64, QByteArray> digests; // the file's digest up to an offset, read once
    std::optional<EarlierMerge> latest;
    forEachCandidate(study, file, [&](const QSqlQuery& logs, qint64 end) {
        const QString log = logs.value(2).toString();
        if (!digests.contains(end))
            digests.insert(end, digestOf ? digestOf(end) : ImportTextReader::Digest(file, end));
        const QByteArray digest = digests.value(end);
        if (digest.isEmpty() || digest != Value(log, QStringLiteral("MergeFileDigest")).toLatin1())
            return;
        // A merge whose records are gone (none read, or all deleted since)
        // adds nothing twice.
        countMergedRecords.bindValue(0, logs.value(0).toInt());
        StudySql::Exec(countMergedRecords);
        const qint64 records
            = countMergedRecords.next() ? countMergedRecords.value(0).toLongLong() : 0;
        countMergedRecords.finish();
        if (records == 0)
            return;
        if (latest) {
            ++latest->times;
            return;
        }
        latest = EarlierMerge {logs.value(0).toInt(), StudySql::DateOf(logs.value(1)),
            Value(log, QStringLiteral("MergeFileName")), records, end == size,
            Value(log, QStringLiteral("ContinueFile")), 1};
    });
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
