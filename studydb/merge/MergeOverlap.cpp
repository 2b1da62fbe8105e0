// MergeOverlap: the earlier merges a file holds most of, and the question.
#include "studydb/merge/MergeOverlap.h"

#include "app/TypedDate.h"
#include "import/LineSketch.h"
#include "studydb/DBUtils.h"
#include "studydb/StudySql.h"
#include "studydb/merge/MergeLog.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace MergeOverlap {

namespace {

const QString SketchColumn = QStringLiteral("LineSketch");

// A merge of the log with what the study holds of it.
struct Logged {
    Merge merge;
    QByteArray sketch; // its line sketch; empty for none
};

// The merges of the log whose records the study holds, oldest first.
[[nodiscard]] QList<Logged> merges(const QSqlDatabase& study)
{
    const QSqlRecord columns = study.record(QStringLiteral("Edits"));
    const bool counted = DBUtils::HasField(columns, QStringLiteral("RecordsHeld"));
    const bool sketched = DBUtils::HasField(columns, SketchColumn);
    if (!DBUtils::HasField(columns, QStringLiteral("Settings")))
        return {};
    QSqlQuery rows = StudySql::Prepare(study,
        QStringLiteral("SELECT \"ID\", \"Date\", \"Settings\", %1, %2 FROM \"Edits\""
                       " WHERE \"EditType\" = 3 ORDER BY \"ID\"")
            .arg(counted ? QStringLiteral("\"RecordsHeld\"") : QStringLiteral("NULL"),
                sketched ? QStringLiteral("\"LineSketch\"") : QStringLiteral("NULL")));
    StudySql::Exec(rows);
    QList<Logged> found;
    while (rows.next()) {
        const QString log = rows.value(2).toString();
        // A merge without its count holds what it merged, as far as the log
        // tells; one that never finished holds nothing told.
        const qint64 records = rows.value(3).isNull()
            ? MergeLog::Value(log, QStringLiteral("RecordsMerged")).toLongLong()
            : rows.value(3).toLongLong();
        if (records <= 0)
            continue;
        found << Logged {
            {qint32(rows.value(0).toInt()), MergeLog::Value(log, QStringLiteral("MergeFileName")),
                StudySql::DateOf(rows.value(1)), records},
            rows.value(4).toByteArray()};
    }
    return found;
}

} // namespace

void KeepSketches(const QSqlDatabase& study)
{
    DBUtils::AddMissingColumn(study, QStringLiteral("Edits"), SketchColumn, QStringLiteral("BLOB"));
}

void SetSketch(const QSqlDatabase& study, qint32 batchID, const LineSketch& sketch)
{
    QSqlQuery set = StudySql::Prepare(
        study, QStringLiteral("UPDATE \"Edits\" SET \"LineSketch\" = ? WHERE \"ID\" = ?"));
    set.bindValue(0, sketch.toBytes());
    set.bindValue(1, batchID);
    StudySql::Exec(set);
}

MergeFileScan::Sketches Sketches(const QSqlDatabase& study)
{
    MergeFileScan::Sketches sketches;
    for (const Logged& logged : merges(study)) {
        const QList<quint64> hashes = LineSketch::fromBytes(logged.sketch);
        if (!hashes.isEmpty())
            sketches.insert(logged.merge.batchID, hashes);
    }
    return sketches;
}

QList<Merge> MostHeld(
    const QSqlDatabase& study, const MergeFileScan::Result& read, const RecordsHeld::Look& look)
{
    QList<Merge> held;
    for (const Logged& logged : merges(study)) {
        const qsizetype sketched = logged.sketch.size() / 8;
        const bool most = sketched > 0
            ? 2 * qint64(read.sketchFound.value(logged.merge.batchID)) > sketched
            : 2 * look.heldByMerge.value(logged.merge.batchID) > logged.merge.records;
        if (most)
            held << logged.merge;
    }
    return held;
}

qint64 Withdrawn(const RecordsHeld::Look& look, const QList<Merge>& held)
{
    if (!look.exact)
        return 0;
    qint64 withdrawn = 0;
    for (const Merge& merge : held)
        withdrawn += std::max<qint64>(0, merge.records - look.inFileByMerge.value(merge.batchID));
    return withdrawn;
}

QString Question(
    const QString& file, const RecordsHeld::Look& look, const QList<Merge>& held, qint64 lines)
{
    const QLocale locale;
    // "About" goes with what the sample estimated alone, and before the
    // number it qualifies: the file's records are counted when the sample
    // held every line, or when every line it looked at was a record (they
    // are then as many as the read counted); those the study holds, and so
    // those it does not, are counted only in the first case.
    const bool recordsCounted = look.exact || look.recordsCounted || look.records == lines;
    const auto records = [&](qint64 count, bool counted) {
        return (counted ? QString() : QStringLiteral("about ")) + locale.toString(count)
            + (count == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
    };
    QString text;
    qint64 replaced = 0;
    if (!held.isEmpty()) {
        QStringList merges;
        for (const Merge& merge : held) {
            replaced += merge.records;
            // The file's own earlier merge (cut short, then continued) is
            // its merge, not another file it holds most of.
            merges << (MergeLog::SameFile(merge.file, file)
                              ? QStringLiteral("its merge into this study on ")
                              : QStringLiteral("the file ") + merge.file
                                  + QStringLiteral(", merged into this study on "))
                    + TypedDate::ShortText(merge.date) + QStringLiteral(" (")
                    + records(merge.records, true) + QLatin1Char(')');
        }
        text = QStringLiteral("The file ") + file + QStringLiteral(" holds most of the records of ")
            + merges.join(QStringLiteral("; of ")) + QStringLiteral(".\r\n");
    }
    // The merges named already are not named again as where the records
    // came from.
    RecordsHeld::Look told = look;
    if (!held.isEmpty())
        told.mergedAs.clear();
    text += RecordsHeld::Statement(file, told);
    const QString about = look.exact ? QString() : QStringLiteral("about ");
    if (look.corrected > 0)
        text += QStringLiteral("\r\nOf the records the study does not hold, ") + about
            + locale.toString(look.corrected)
            + (look.corrected == 1
                    ? QStringLiteral(" shares its adverse event, drug and day with a record the "
                                     "study holds, but not its counts: a correction.")
                    : QStringLiteral(" share their adverse event, drug and day with records the "
                                     "study holds, but not their counts: corrections."));
    const qint64 withdrawn = Withdrawn(look, held);
    if (withdrawn > 0)
        text += QStringLiteral("\r\nOf the records of ")
            + (held.size() == 1 ? QStringLiteral("that merge, ") : QStringLiteral("those merges, "))
            + locale.toString(withdrawn)
            + (withdrawn == 1 ? QStringLiteral(" is") : QStringLiteral(" are"))
            + QStringLiteral(" no longer in the file: withdrawn since.");
    text += QStringLiteral("\r\n\r\n");
    if (!held.isEmpty())
        text += QStringLiteral("Replace removes the ") + records(replaced, true)
            + (held.size() == 1 ? QStringLiteral(" of that merge")
                                : QStringLiteral(" of those merges"))
            + QStringLiteral(" and merges the whole file in their place (")
            + records(look.records, recordsCounted)
            + QStringLiteral("): a report withdrawn since goes, a corrected count takes its new "
                             "value.\r\n");
    const qint64 notHeld = std::max<qint64>(0, look.records - look.held);
    text += look.exact ? QStringLiteral("New Records merges only the ") + records(notHeld, true)
            + QStringLiteral(" the study does not hold yet")
                       : QStringLiteral("New Records merges only the records the study does not "
                                        "hold yet, about ")
            + locale.toString(notHeld);
    // What New Records leaves as it is: the earlier counts of the corrected
    // reports, beside the new ones, and the reports withdrawn since.
    QStringList kept;
    if (look.corrected > 0)
        kept << QStringLiteral("it keeps both counts of ")
                + (look.exact && look.corrected == 1 ? QStringLiteral("the corrected report")
                        : look.exact ? QStringLiteral("the ") + locale.toString(look.corrected)
                            + QStringLiteral(" corrected reports")
                                     : QStringLiteral("about ") + locale.toString(look.corrected)
                            + (look.corrected == 1 ? QStringLiteral(" corrected report")
                                                   : QStringLiteral(" corrected reports")))
                + QStringLiteral(", which every analysis adds");
    if (withdrawn > 0)
        kept << (withdrawn == 1 ? QStringLiteral("the withdrawn report stays")
                                : QStringLiteral("the ") + locale.toString(withdrawn)
                    + QStringLiteral(" withdrawn reports stay"));
    text
        += (kept.isEmpty() ? QString() : QStringLiteral(": ") + kept.join(QStringLiteral(", and ")))
        + QStringLiteral(".\r\n");
    text += (recordsCounted ? QStringLiteral("Whole File merges all ") + records(look.records, true)
                            : QStringLiteral("Whole File merges the whole file, ")
                        + records(look.records, false))
        + QStringLiteral(", adding those it holds a second time: the same records twice are "
                         "counted twice in every analysis.\r\n");
    return text + QStringLiteral("Cancel merges nothing.");
}

} // namespace MergeOverlap
