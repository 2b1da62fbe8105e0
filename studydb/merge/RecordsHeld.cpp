// RecordsHeld: the file's sampled records looked up in the study.
#include "studydb/merge/RecordsHeld.h"

#include "app/TypedDate.h"
#include "import/MergeRecordCut.h"
#include "import/RecordSample.h"
#include "studydb/BatchAddState.h"
#include "studydb/CountText.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/merge/MergeLog.h"

#include <QLocale>

#include <QSet>

#include <algorithm>
#include <cmath>

namespace RecordsHeld {

namespace {

// A sampled record as the study would store it: the rows its names and day
// find, and its two counts.
struct Key {
    qint64 ae = 0, drug = 0, date = 0; // AEID, DrugID, SampleDateID (aliases followed)
    qint64 orgAE = 0, orgDrug = 0;     // the rows the names found
    double count = 0, atRisk = 0;      // as stored
};

bool operator==(const Key& a, const Key& b)
{
    return a.ae == b.ae && a.drug == b.drug && a.date == b.date && a.orgAE == b.orgAE
        && a.orgDrug == b.orgDrug && a.count == b.count && a.atRisk == b.atRisk;
}

[[nodiscard]] size_t qHash(const Key& k, size_t seed = 0)
{
    return qHashMulti(seed, k.ae, k.drug, k.date, k.orgAE, k.orgDrug, k.count, k.atRisk);
}

// A sampled line whose names and day the study has.
struct Wanted {
    Key key;
    const RecordSample::Line* line = nullptr;
};

// A sampled record's adverse event, drug and day, without its counts: the
// reports it may be a correction of.
[[nodiscard]] Key dayOf(Key key)
{
    key.count = 0;
    key.atRisk = 0;
    return key;
}

// A report of the study of a sampled record's adverse event, drug and day.
struct Report {
    double count = 0, atRisk = 0; // as stored
    qint32 batch = 0;             // the merge it came by
    bool answered = false;        // a record of the file matches or corrects it
};

// Of the sampled line's places, those whose record the study holds, of the
// study's `reports` of it: a record the file holds more often than the study
// is held as often as the study holds it (the file's last so many of it), the
// rest not.
[[nodiscard]] qint64 heldOf(const RecordSample::Line& line, qint64 reports)
{
    if (line.onwards.isEmpty())
        return std::min(line.times, reports);
    return std::count_if(line.onwards.cbegin(), line.onwards.cend(),
        [reports](qint64 onwards) { return onwards <= reports; });
}

[[nodiscard]] bool hasReportIndex(sqlite3* study)
{
    SqliteStatement present(
        study, "SELECT 1 FROM \"sqlite_master\" WHERE \"type\" = 'index' AND \"name\" = 'Key'");
    return present.step();
}

// The merge that gave most of the held records: its file and day.
void nameSource(sqlite3* study, Look& look)
{
    SqliteStatement row(study,
        "SELECT \"Date\", \"Settings\" FROM \"Edits\" WHERE \"ID\" = ? AND \"EditType\" = 3");
    row.bind(1, qint64(look.mostFrom));
    if (!row.step())
        return;
    look.mergedAs = MergeLog::Value(row.textAt(1), QStringLiteral("MergeFileName"));
    look.mergedOn = StudySql::DateOf(row.textAt(0));
}

} // namespace

Look Find(sqlite3* study, const RecordSample& sample, const clsMergeFormat& format)
{
    Look look;
    const QList<RecordSample::Line> lines = sample.sample();
    look.sampled = int(lines.size());
    look.exact = sample.whole();
    if (lines.isEmpty())
        return look;

    // The names and days are found as a merge finds them: the first row of a
    // name that folds alike, the first row of a day.
    const BatchAddState known(study);
    MergeRecordCut cut(format);
    qint64 weight = 0;    // the sample's lines, repeats counted
    qint64 records = 0;   // of those, records
    QList<Wanted> wanted; // the records whose names and day the study has
    for (const RecordSample::Line& line : lines) {
        weight += line.times;
        bool valid = false;
        try {
            valid = cut.cut(line.bytes);
        } catch (const std::exception&) {
            valid = false; // a leftover to the merge
        }
        if (!valid)
            continue;
        records += line.times;
        const MergeLineCutter::Record& record = cut.record();
        const auto ae
            = known.adverseEvents.rows.constFind(BatchAddState::nameKey(*record.adverseEvent));
        const auto drug = known.drugs.rows.constFind(BatchAddState::nameKey(*record.drug));
        const auto day = known.dates.constFind(record.reportDate.toJulianDay());
        if (ae == known.adverseEvents.rows.constEnd() || drug == known.drugs.rows.constEnd()
            || day == known.dates.constEnd())
            continue; // a name or a day the study has never had
        wanted << Wanted {Key {ae->aliasedTo, drug->aliasedTo, day.value(), ae->id, drug->id,
                              CountText::value(record.count), CountText::value(record.atRisk)},
            &line};
    }

    // The study's reports of each wanted record's adverse event, drug and day,
    // in the order of their IDs: those of its counts hold it, the others it
    // may correct.
    QHash<Key, QList<Report>> days;
    for (const Wanted& w : wanted)
        days.insert(dayOf(w.key), {});
    const auto keep = [&days](const Key& report, qint64 batch) {
        const auto day = days.find(dayOf(report));
        if (day != days.end())
            day->append(Report {report.count, report.atRisk, qint32(batch)});
    };
    if (hasReportIndex(study)) {
        // One look by the index for each adverse event, drug and day reads
        // the same rows a look for each record's counts would.
        SqliteStatement find(study,
            "SELECT \"OrgAEID\", \"OrgDrugID\", \"Count\", \"AtRisk\", \"BatchID\" FROM"
            " \"Report\" WHERE \"AEID\" = ? AND \"DrugID\" = ? AND \"SampleDateID\" = ?"
            " ORDER BY \"ID\"");
        QSet<Key> looked; // by AEID, DrugID and SampleDateID alone
        for (const Wanted& w : wanted) {
            Key indexed = dayOf(w.key);
            indexed.orgAE = indexed.orgDrug = 0;
            if (looked.contains(indexed))
                continue;
            looked.insert(indexed);
            find.bind(1, w.key.ae);
            find.bind(2, w.key.drug);
            find.bind(3, w.key.date);
            while (find.step())
                keep(Key {w.key.ae, w.key.drug, w.key.date, find.intAt(0), find.intAt(1),
                         find.doubleAt(2), find.doubleAt(3)},
                    find.intAt(4));
            find.reset();
        }
    } else if (!wanted.isEmpty()) {
        // Without the index each look would read every report: one read
        // through them all serves every sampled record instead.
        SqliteStatement all(study,
            "SELECT \"AEID\", \"DrugID\", \"SampleDateID\", \"OrgAEID\", \"OrgDrugID\", \"Count\","
            " \"AtRisk\", \"BatchID\" FROM \"Report\" ORDER BY \"ID\"");
        while (all.step())
            keep(Key {all.intAt(0), all.intAt(1), all.intAt(2), all.intAt(3), all.intAt(4),
                     all.doubleAt(5), all.doubleAt(6)},
                all.intAt(7));
    }
    qint64 held = 0;
    QHash<qint32, qint64> byBatch; // held lines by the batch their report came by
    QHash<Key, qint64> unmatched;  // the lines of each day that no report holds
    for (const Wanted& w : wanted) {
        QList<Report>& reports = days[dayOf(w.key)];
        qint64 same = 0, open = 0; // the reports of its counts, and those not answered
        const Report* first = nullptr;
        for (const Report& report : std::as_const(reports))
            if (report.count == w.key.count && report.atRisk == w.key.atRisk) {
                first = first ? first : &report;
                ++same;
                open += report.answered ? 0 : 1;
            }
        // Two spellings of one record ("1" and "1.0") share its reports: a
        // whole sample takes those it holds.
        const qint64 lineHeld
            = same == 0 ? 0 : heldOf(*w.line, w.line->onwards.isEmpty() ? open : same);
        unmatched[dayOf(w.key)] += w.line->times - lineHeld;
        if (lineHeld == 0)
            continue;
        held += lineHeld;
        // Each held line answers for a report of its counts, and is told by
        // the batch of that report (a sample's line held beyond them by the
        // first's).
        const qint32 firstBatch = first->batch;
        qint64 left = lineHeld;
        for (Report& report : reports)
            if (left > 0 && !report.answered && report.count == w.key.count
                && report.atRisk == w.key.atRisk) {
                report.answered = true;
                ++byBatch[report.batch];
                --left;
            }
        byBatch[firstBatch] += left;
    }
    // The lines of a day no report holds correct its reports no line holds,
    // one each.
    qint64 corrected = 0;
    for (auto day = unmatched.constBegin(); day != unmatched.constEnd(); ++day) {
        qint64 left = day.value();
        for (Report& report : days[day.key()])
            if (left > 0 && !report.answered) {
                report.answered = true;
                ++corrected;
                --left;
            }
    }
    for (const QList<Report>& reports : std::as_const(days))
        for (const Report& report : reports)
            ++look.inFileByMerge[report.batch];

    // The sample stands for the whole file: its shares, scaled to the lines.
    const double scale = look.exact || weight == 0 ? 1.0 : double(sample.lines()) / double(weight);
    look.records = qint64(std::llround(double(records) * scale));
    look.recordsCounted = look.exact || (weight > 0 && records == weight);
    look.held = qint64(std::llround(double(held) * scale));
    for (auto it = byBatch.constBegin(); it != byBatch.constEnd(); ++it)
        look.heldByMerge.insert(it.key(), qint64(std::llround(double(it.value()) * scale)));
    look.corrected = qint64(std::llround(double(corrected) * scale));
    qint64 most = 0;
    for (auto it = byBatch.constBegin(); it != byBatch.constEnd(); ++it)
        if (it.value() > most || (it.value() == most && it.key() > look.mostFrom)) {
            most = it.value();
            look.mostFrom = it.key();
        }
    if (look.mostFrom != 0)
        nameSource(study, look);
    return look;
}

QString ShareFrom(qint64 held, bool allFromOne)
{
    if (held == 1)
        return QStringLiteral("from ");
    return allFromOne ? QStringLiteral("all of them from ") : QStringLiteral("most of them from ");
}

QString Statement(const QString& file, const Look& look)
{
    const QLocale locale;
    // "About" goes only with what the sample estimated, before the number
    // it qualifies.
    const QString about = look.exact ? QString() : QStringLiteral("about ");
    const QString records
        = look.records == 1 ? QStringLiteral(" record") : QStringLiteral(" records");
    QString text = QStringLiteral("The study already holds ") + about + locale.toString(look.held)
        + (look.exact || look.recordsCounted
                ? QStringLiteral(" of the ") + locale.toString(look.records) + records
                    + QStringLiteral(" of the file ") + file
                : QStringLiteral(" of the records of the file ") + file + QStringLiteral(", about ")
                    + locale.toString(look.records) + QStringLiteral(" in all"));
    // The same file again (written over since, or changed a little) is not
    // named twice.
    const QString share = ShareFrom(look.held, look.allFromOne());
    if (MergeLog::SameFile(look.mergedAs, file))
        text += QStringLiteral(", ") + share + QStringLiteral("its merge into this study on ")
            + TypedDate::ShortText(look.mergedOn);
    else if (!look.mergedAs.isEmpty())
        text += QStringLiteral(", ") + share + QStringLiteral("the file ") + look.mergedAs
            + QStringLiteral(", which was merged into this study on ")
            + TypedDate::ShortText(look.mergedOn);
    text += QLatin1Char('.');
    if (!look.exact)
        text += QStringLiteral(" (Counted in a sample of %1 of its lines.)")
                    .arg(locale.toString(look.sampled));
    return text;
}

QString Question(const QString& file, const Look& look)
{
    return Statement(file, look)
        + QStringLiteral("\r\nMerging it adds those records a second time; the same records "
                         "twice are counted twice in every analysis.\r\n\r\nMerge the file all "
                         "the same?");
}

} // namespace RecordsHeld
