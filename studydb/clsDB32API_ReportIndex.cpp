// clsDB32API: the study's report index "Key" around a large merge.
//
// A merge that adds many records beside those the study holds drops the index
// first and builds it once they are committed (mergeDropsReportKey): sorting
// them all at once costs far less than placing each as it comes. The building
// cannot tell how far it is, so SQLite's progress handler counts its steps on
// a thread of its own and the gauge moves by that count. A study left without
// the index (a full disk as it was built) answers every query without it, and
// has it built at its next opening or merge (BuildReportIndex, ReportIndex).
#include "studydb/clsDB32API.h"

#include "studydb/ReportIndex.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySchema.h"
#include "studydb/StudyStepThread.h"
#include "studydb/merge/StudyMerge.h"

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <sqlite3.h>

namespace {

// Bytes of the shortest plausible record line, for the estimate of a file's records.
constexpr qint64 ShortestLine = 32;

// The report index's building as SQLite runs it: the progress handler is
// called every IndexBeatSteps of its virtual machine's steps, and building
// the index takes about IndexStepsPerReport steps a report (read off SQLite
// 3.40: seven or eight to sort each row, three or four to write it).
constexpr int IndexBeatSteps = 1000;
constexpr double IndexStepsPerReport = 11;

// A merge that may add at least 1/ReportKeyShare of the records the study
// holds builds the report index again rather than keep it.
constexpr qint64 ReportKeyShare = 4;

// The report index a large merge drops while it adds records, as the schema
// makes it, built only when missing.
[[nodiscard]] QByteArray ReportKeyStatement()
{
    for (const QString& sql : StudySchema::TableStatements(QStringLiteral("Report")))
        if (sql.startsWith(QLatin1String("CREATE INDEX \"Key\"")))
            return QString(sql)
                .replace(QLatin1String("CREATE INDEX"), QLatin1String("CREATE INDEX IF NOT EXISTS"))
                .toUtf8();
    return QByteArray();
}

} // namespace

bool StudyMerge::mergeDropsReportKey(qint64 fileLength)
{
    SqliteStatement highest(SqliteStatement::handleOf(studyConnection()),
        "SELECT COALESCE(MAX(\"ID\"), 0) FROM \"Report\"");
    const qint64 held = highest.step() ? highest.intAt(0) : 0;
    // Building the index costs a little for every record the study will
    // hold; keeping it costs more for every record added, since each lands
    // on a page of its own somewhere in the index, which is read, changed,
    // journaled and written. Measured, building wins from about a fifth as
    // many records added as held (a quarter in this estimate, which counts
    // short lines), and always in a study still empty.
    const qint64 records = fileLength / ShortestLine;
    return records >= mergeIndexThreshold && records >= held / ReportKeyShare;
}

bool clsDB32API::ReportIndexMissing()
{
    if (!hasOpenStudy())
        return false;
    SqliteStatement present(SqliteStatement::handleOf(studyConnection()),
        "SELECT 1 FROM \"sqlite_master\" WHERE \"type\" = 'index' AND \"name\" = 'Key'");
    return !present.step();
}

void clsDB32API::BuildReportIndex(const QString& whyMissing)
{
    if (!ReportIndexMissing())
        return;
    qint16 ignored = 0;
    raise(&clsDB32API::ProgressMessage, QStringLiteral("Building the report index"), ignored);
    raise(&clsDB32API::InfoMessage,
        QStringLiteral("The study has no report index: %1. It is being built now.")
            .arg(whyMissing.isEmpty()
                    ? QStringLiteral("a merge stored its records but could not build the index "
                                     "after them")
                    : whyMissing),
        ignored);
    raise(&clsDB32API::PercentComplete, 0.0f, ignored);
    try {
        merging->restoreReportKey(0, 1);
    } catch (const DatabaseError& failure) {
        // Told where the building was seen, before the window goes, as a
        // failure: the window then waits for the user, as after every
        // failure, rather than counting down as after a success.
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("The report index could not be built: ")
                + ReportIndex::Why(failure, SiteAsRead().filename),
            ignored);
        throw;
    }
    raise(&clsDB32API::PercentComplete, 1.0f, ignored);
    raise(&clsDB32API::InfoMessage, QStringLiteral("The report index is built."), ignored);
}

void StudyMerge::restoreReportKey(float from, float to)
{
    if (!owner.ReportIndexMissing())
        return;
    sqlite3* handle = SqliteStatement::handleOf(studyConnection());
    // Building the index cannot report how far it is. SQLite calls the
    // handler every IndexBeatSteps of its steps, about IndexStepsPerReport a
    // report, scanning the table and then writing the index: the gauge goes
    // from `from` towards `to` by that count (short of it, which the end of
    // the merge shows), at the merge's progress rate. The index must come
    // back, so a cancel does not stop the building.
    //
    // The building runs on a thread of its own, which has the connection to
    // itself until it returns: the progress signals, whose handlers let the
    // window's events run, are raised on this thread, never inside SQLite,
    // and the object is busy throughout, so that nothing run meanwhile can
    // reach the study. The handler only counts. Something thrown by a
    // progress handler stops the building, and is thrown again once SQLite has
    // returned.
    qint64 reports = 0;
    {
        SqliteStatement highest(handle, "SELECT COALESCE(MAX(\"ID\"), 0) FROM \"Report\"");
        if (highest.step())
            reports = highest.intAt(0);
    }
    // SQLite sorts the index's entries in runs as large as the page cache:
    // one run of a large merge's cache is sorted far from the processor's
    // caches, at a cost per record that grows with the study. Runs of a few
    // MB, merged from temporary files, build it two to three times as fast,
    // at a cost per record that stays the same.
    qint64 cacheSize = 0;
    {
        SqliteStatement current(handle, "PRAGMA cache_size");
        if (current.step())
            cacheSize = current.intAt(0);
    }
    SqliteStatement::exec(handle, "PRAGMA cache_size = -4096");
    const auto restoreCache = qScopeGuard([handle, cacheSize] {
        const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(cacheSize);
        sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
    });

    ++owner.busyDepth;
    const auto idle = qScopeGuard([this] { --owner.busyDepth; });
    const double expected = std::max(1.0, double(reports) * IndexStepsPerReport / IndexBeatSteps);
    // With no progress interval every beat is shown, the building waiting
    // for it: a test sees each beat where the building is.
    (void)StudyStepThread::Run(
        handle, {IndexBeatSteps, mergeProgressInterval, mergeProgressInterval <= 0},
        [handle](const std::atomic<bool>&) {
            SqliteStatement::exec(handle, ReportKeyStatement().constData());
        },
        [&](qint64 beats) {
            const double built = std::min(0.99, double(beats) / expected);
            qint16 ignored = 0;
            raise(&clsDB32API::PercentComplete, float(from + (to - from) * built), ignored);
            return true; // never stopped: the index must come back
        });
}
