// Tests of the report index around a merge: a large merge adds its records
// without it and builds it again however it ends, a cancel or an exception
// from a handler while it is built, the share of the study that keeps it, a
// full disk that leaves room for the merge's end but not for the index, a
// disk that fills up once every record is stored, the opening that builds a
// missing one (or says why not), and what the user asks for while it is built
// (another study, the study's close, a second merge).
#include "MergeTestSupport.h"
#include "SmallDisk.h"
#include "SmallDiskVfs.h"
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "app/HelpTopic.h"
#include "app/clsMRU.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/RecordFilter.h"
#include "studydb/RecordListKeys.h"
#include "studydb/ReportIndex.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudyOpener.h"
#include "studydb/StudySql.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>

using namespace MergeTests;

namespace {

// Calls onBeat for every progress signal raised while the report index is
// built: those repeat the share of the file shown last, where each line's
// shows more than the one before.
std::unique_ptr<QObject> whileTheIndexIsBuilt(
    clsDB32API& db, std::function<void(qint16& cancel)> onBeat)
{
    // The beats after the merge said a cancel comes too late, short of the
    // end the commit shows, are the index's; connected for as long as the
    // answer lives.
    auto watch = std::make_unique<QObject>();
    auto late = std::make_shared<bool>(false);
    QObject::connect(&db, &clsDB32API::CancelTooLate, watch.get(),
        [late](const QString&, qint16&) { *late = true; });
    QObject::connect(&db, &clsDB32API::PercentComplete, watch.get(),
        [late, onBeat](float fraction, qint16& cancel) {
            if (*late && fraction < 1.0f)
                onBeat(cancel);
        });
    return watch;
}

// The report index as a new study has it.
QString reportKeyOf(const QSqlDatabase& db)
{
    return StudyFixture::column(
        db, QStringLiteral("SELECT \"sql\" FROM \"sqlite_master\" WHERE \"name\" = 'Key'"))
        .value(0);
}

// A disk under a folder that fills up on demand: a real small one (tmpfs)
// where one can be mounted, else SQLite's file layer with a quota, which must
// then be made before the study opens.
class FillingDisk {
public:
    explicit FillingDisk(const QString& folder) : folder(folder)
    {
        if (!disk.mount(folder, 8192).isEmpty()) {
            QDir().mkpath(folder);
            layer.emplace();
        }
    }
    // Leaves `room` bytes free.
    bool fill(qint64 room)
    {
        if (!layer)
            return disk.fill(room);
        layer->quota = layer->used() + room;
        return true;
    }
    void empty()
    {
        if (layer)
            layer->quota = -1;
        else
            disk.empty();
    }

    const QString folder;

private:
    SmallDisk disk;
    std::optional<SmallDiskVfs> layer;
};

// The reports as a query that may read the index lists them.
QList<qint32> listedReports(clsDB32API& db)
{
    ReportKeyList rows;
    db.ReportKeys(rows);
    QList<qint32> ids;
    for (const ReportKeyRow& row : rows)
        ids << row.id;
    return ids;
}

// What the study answers the windows and the analyses that read its reports
// in an order the index serves: the record list, the record editor's grid,
// the export and an analysis run's data file.
QStringList answers(clsDB32API& db)
{
    QStringList rows;
    for (const qint32 id : listedReports(db))
        rows << QStringLiteral("listed %1").arg(id);
    const auto take = [&rows](const QString& what, std::optional<QSqlQuery> query) {
        while (query && query->next()) {
            QStringList fields;
            for (int i = 0; i < query->record().count(); ++i)
                fields << query->value(i).toString();
            rows << what + QLatin1Char(' ') + fields.join(QLatin1Char('|'));
        }
    };
    take(QStringLiteral("grid"), db.EditGrid({RecordSortKey::Date, RecordSortKey::Drug}));
    take(QStringLiteral("export"), db.PrintExport(RecordFilter()));
    const qint64 written = db.WriteData(WriteDataSelection(), [&rows](const WriteDataRow& row) {
        rows << QStringLiteral("data %1|%2|%3|%4|%5")
                    .arg(row.AEID)
                    .arg(row.DrugID)
                    .arg(row.Date.toString(Qt::ISODate))
                    .arg(row.NumAEs)
                    .arg(row.NumRisk);
    });
    rows << QStringLiteral("rows written %1").arg(written);
    return rows;
}

} // namespace

class tst_MergeReportIndex : public QObject, private MergeStudy {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mergesWithoutTheReportIndexEndWithIt_data();
    void mergesWithoutTheReportIndexEndWithIt();
    void aCancelWhileTheIndexIsBuiltIsTooLate_data();
    void aCancelWhileTheIndexIsBuiltIsTooLate();
    void theIndexIsKeptOnlyForASmallShareOfTheStudy_data();
    void theIndexIsKeptOnlyForASmallShareOfTheStudy();
    void theOpeningBuildsAMissingIndexOrSaysWhyNot_data();
    void theOpeningBuildsAMissingIndexOrSaysWhyNot();
    void aDiskFullOnceTheRecordsAreStoredKeepsThemAll_data();
    void aDiskFullOnceTheRecordsAreStoredKeepsThemAll();
    void anExceptionFromAHandlerStopsTheIndexOutsideSQLite();
    void noHandlerRunsInsideTheIndexBuilding();
    void aFullDiskRecordsTheEndBeforeTheIndex();
    void theStudyStaysWithTheMergeWhileTheIndexIsBuilt_data();
    void theStudyStaysWithTheMergeWhileTheIndexIsBuilt();
};

void tst_MergeReportIndex::initTestCase()
{
    TestEnvironment::init();
}

void tst_MergeReportIndex::init()
{
    QVERIFY(freshStudy());
}

void tst_MergeReportIndex::cleanup()
{
    FileUtils::SetFileLayerHook({});
}

void tst_MergeReportIndex::mergesWithoutTheReportIndexEndWithIt_data()
{
    QTest::addColumn<int>("cancelBeforeLine");
    QTest::addColumn<int>("code");
    QTest::newRow("completed") << 0 << 0;
    QTest::newRow("cancelled, kept") << 400 << 1;
    QTest::newRow("cancelled, discarded") << 400 << 2;
}

// A merge that adds its records without the report index (every merge, here)
// leaves the study as one that kept it does, index included, however it ends.
void tst_MergeReportIndex::mergesWithoutTheReportIndexEndWithIt()
{
    QFETCH(int, cancelBeforeLine);
    QFETCH(int, code);
    QList<QByteArray> bad;
    const QString file = writeImport(QStringLiteral("many.csv"), recordsWithBadLines(1200, bad));
    const QString freshKey = reportKeyOf(db->connection());
    QVERIFY(freshKey.contains(QLatin1String("\"AEID\", \"DrugID\", \"SampleDateID\"")));

    const QString otherPath = work.file(QStringLiteral("other.vxs"));
    StudyFixture::makeStudy(otherPath);
    clsDB32API other;
    QVERIFY(other.LoadSite(otherPath));
    other.SetRecordsPerCommit(25);
    other.SetMergeIndexThreshold(std::numeric_limits<qint64>::max());
    db->SetRecordsPerCommit(25);
    db->SetMergeIndexThreshold(0);
    // The study is refused while it merges: another connection looks at
    // what it committed.
    QSqlDatabase looking = StudySql::Open(studyPath, true);
    const auto closeLooking = qScopeGuard([&] { StudySql::Close(looking); });
    bool indexMissingMeanwhile = false;
    QObject::connect(db.get(), &clsDB32API::PercentComplete, [&](float fraction, qint16&) {
        if (fraction < 1.0f && reportKeyOf(looking).isEmpty())
            indexMissingMeanwhile = true;
    });
    const Told told = merge(*db, file, cancelBeforeLine, qint16(code));
    merge(other, file, cancelBeforeLine, qint16(code));
    // A kept cancel never shows all of the file done, even while the index
    // is built again, and the gauge never goes back. After a discard the
    // removal (with the index built again) is a step of its own: its gauge
    // starts again from nothing and is full once the records are removed;
    // then it shows what the study holds of the file: nothing.
    QList<float> merging = told.percents;
    if (code == 2) {
        // Where the gauge starts again: the merge stopped well into the file.
        const auto back = std::adjacent_find(told.percents.begin(), told.percents.end(),
            [](float before, float after) { return after < before; });
        QVERIFY(back != told.percents.end());
        const qsizetype removal = back - told.percents.begin() + 1;
        QCOMPARE(told.percents.at(removal), 0.0f);
        merging = told.percents.mid(0, removal);
        QList<float> removing = told.percents.mid(removal);
        QCOMPARE(removing.takeLast(), 0.0f);
        QVERIFY(std::is_sorted(removing.begin(), removing.end()));
        QCOMPARE(removing.last(), 1.0f);
    }
    if (code != 0)
        QVERIFY(merging.last() < 1.0f);
    QVERIFY(std::is_sorted(merging.begin(), merging.end()));

    QVERIFY(indexMissingMeanwhile);
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    QStringList merged = snapshot(*db), kept = snapshot(other);
    // The log rows differ only in their study's time stamps and file names.
    const auto untimed = [](QStringList rows) {
        rows.removeIf([](const QString& row) {
            return row.startsWith(QLatin1String("Edits|"))
                || row.startsWith(QLatin1String("INISettings|"));
        });
        return rows;
    };
    QCOMPARE(untimed(merged), untimed(kept));
    QVERIFY(count(*db, QStringLiteral("Report")) > 0 || code == 2);
}

// Whatever the progress signals' handlers run while the report index is
// built (the progress window lets the program's events run) runs outside
// SQLite's call that builds it, so no event can reach SQLite under it.
void tst_MergeReportIndex::noHandlerRunsInsideTheIndexBuilding()
{
    QList<QByteArray> bad;
    const QString file = writeImport(QStringLiteral("many.csv"), recordsWithBadLines(3000, bad));
    db->SetMergeIndexThreshold(0);
    // Set on the thread that runs the statement, from its start to its end.
    static thread_local bool building = false;
    sqlite3* handle = SqliteStatement::handleOf(db->connection());
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE,
        [](unsigned type, void*, void* statement, void*) {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (sql && QByteArray(sql).contains("INDEX IF NOT EXISTS \"Key\""))
                building = type == SQLITE_TRACE_STMT;
            return 0;
        },
        nullptr);
    const auto untrace = qScopeGuard([handle] { sqlite3_trace_v2(handle, 0, nullptr, nullptr); });
    int beats = 0, inside = 0;
    const auto watching = whileTheIndexIsBuilt(*db, [&](qint16&) {
        ++beats;
        if (building)
            ++inside;
    });
    merge(*db, file);
    QVERIFY(beats > 0);
    QCOMPARE(inside, 0);
    QCOMPARE(count(*db, QStringLiteral("Report")), 3000 - int(bad.size()));
}

void tst_MergeReportIndex::theIndexIsKeptOnlyForASmallShareOfTheStudy_data()
{
    QTest::addColumn<int>("heldLines"); // lines merged before, a tenth of them bad
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("a few records into a new study") << 0 << 40 << true;
    QTest::newRow("a third of the study") << 300 << 100 << true;
    QTest::newRow("a twentieth of the study") << 2000 << 100 << false;
}

// Building the report index after the rows is cheaper than keeping it unless
// the merge adds only a small share of what the study holds.
void tst_MergeReportIndex::theIndexIsKeptOnlyForASmallShareOfTheStudy()
{
    QFETCH(int, heldLines);
    QFETCH(int, lines);
    QFETCH(bool, dropped);
    const QString freshKey = reportKeyOf(db->connection());
    QList<QByteArray> bad;
    if (heldLines > 0)
        merge(*db, writeImport(QStringLiteral("held.csv"), recordsWithBadLines(heldLines, bad)));
    const int held = count(*db, QStringLiteral("Report"));
    // The study is refused while it merges: another connection looks at
    // what it committed.
    db->SetRecordsPerCommit(10);
    QSqlDatabase looking = StudySql::Open(studyPath, true);
    const auto closeLooking = qScopeGuard([&] { StudySql::Close(looking); });
    bool indexMissingMeanwhile = false;
    const auto watching
        = QObject::connect(db.get(), &clsDB32API::PercentComplete, [&](float fraction, qint16&) {
              if (fraction < 1.0f && reportKeyOf(looking).isEmpty())
                  indexMissingMeanwhile = true;
          });
    bad.clear();
    merge(*db, writeImport(QStringLiteral("more.csv"), recordsWithBadLines(lines, bad)));
    QObject::disconnect(watching);

    QCOMPARE(indexMissingMeanwhile, dropped);
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    QCOMPARE(count(*db, QStringLiteral("Report")), held + lines - bad.size());
}

void tst_MergeReportIndex::aCancelWhileTheIndexIsBuiltIsTooLate_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("kept") << 1;
    QTest::newRow("discarded") << 2;
    QTest::newRow("no keep question") << -1;
}

// Every line is read and stored when the index is built again: a cancel
// answered then stops nothing, whatever it asks for. The merge completes,
// its index back, and the window had been told beforehand what a Cancel
// pressed now is answered with; the gauge goes on while the index is built.
void tst_MergeReportIndex::aCancelWhileTheIndexIsBuiltIsTooLate()
{
    QFETCH(int, code);
    const QString freshKey = reportKeyOf(db->connection());
    QList<QByteArray> bad;
    const QString file = writeImport(QStringLiteral("many.csv"), recordsWithBadLines(1000, bad));
    db->SetMergeIndexThreshold(0);
    QStringList late;
    QObject listening;
    QObject::connect(db.get(), &clsDB32API::CancelTooLate, &listening,
        [&late](const QString& text, qint16&) { late << text; });
    int beats = 0;
    auto cancelling = whileTheIndexIsBuilt(*db, [&](qint16& cancel) {
        ++beats;
        cancel = qint16(code);
    });
    const Told told = merge(*db, file);
    cancelling.reset();

    QVERIFY(beats > 0);
    QCOMPARE(late,
        QStringList {QStringLiteral("Cancel came too late: the merge had already read its last "
                                    "line, so nothing was cancelled; it finishes storing what it "
                                    "read.")});
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    QCOMPARE(count(*db, QStringLiteral("Report")), 1000 - bad.size());
    QVERIFY(mergeLogOf(*db).contains(QLatin1String("Status=Merge completed with leftovers")));
    QVERIFY(!told.alerts.contains(
        QStringLiteral("Merge cancelled, discarding any items merged so far...")));
    QCOMPARE(told.percents.last(), 1.0f);
    // The gauge never goes back, and reaches its end only as the merge does.
    QVERIFY(std::is_sorted(told.percents.begin(), told.percents.end()));
    QCOMPARE(std::count(told.percents.begin(), told.percents.end(), 1.0f), 1);
}

void tst_MergeReportIndex::theOpeningBuildsAMissingIndexOrSaysWhyNot_data()
{
    QTest::addColumn<QString>("disk"); // "room", "full" or "read-only study"
    QTest::addColumn<QString>("why");  // what the message says is in the way; "" for none
    QTest::addColumn<QString>("remedy");
    QTest::newRow("room for it") << "room"
                                 << ""
                                 << "";
    QTest::newRow("a full disk")
        << "full"
        << "it could not be built now either: the study cannot be written to. Disk "
           "full.\r\n"
        << "Make room on the disk that holds the study, then open it again: the index is built "
           "as it opens, or at the end of the next merge.";
    QTest::newRow("a read-only study")
        << "read-only study"
        << "it could not be built now either: the study cannot be written to. Permission "
           "denied.\r\n"
        << "Once the study can be written to, open it again: the index is built as it opens.";
}

// A study left without its report index has it built as it opens, the
// progress window shown before the building begins and closed once it has
// ended; where it cannot be built, the study opens without it, every query
// answering as before, and the user is told why and what to do. The next
// opening with room builds it.
void tst_MergeReportIndex::theOpeningBuildsAMissingIndexOrSaysWhyNot()
{
    QFETCH(QString, disk);
    QFETCH(QString, why);
    QFETCH(QString, remedy);
    const QString freshKey = reportKeyOf(db->connection());
    merge(*db, writeImport(QStringLiteral("held.csv"), fewNamesLines(300)));
    // Every adverse event and drug taken by an analysis run.
    db.reset();
    StudyFixture::run(studyPath,
        {QStringLiteral("UPDATE \"AE\" SET \"Selected\" = 1"),
            QStringLiteral("UPDATE \"Drug\" SET \"Background\" = 1")});
    QVERIFY(openStudy());
    const QStringList answered = answers(*db);
    QCOMPARE(answered.filter(QRegularExpression(QStringLiteral("^data "))).size(), 300);
    QCOMPARE(answered.filter(QRegularExpression(QStringLiteral("^grid "))).size(), 300);
    db.reset();

    FillingDisk small(work.file(QStringLiteral("small")));
    const QString study = small.folder + QStringLiteral("/study.vxs");
    QVERIFY(QFile::copy(studyPath, study));
    StudyFixture::run(study, {QStringLiteral("DROP INDEX \"Key\"")});
    if (disk == QLatin1String("full"))
        QVERIFY(small.fill(0));
    if (disk == QLatin1String("read-only study"))
        QVERIFY(QFile::setPermissions(study, QFile::ReadOwner));
    const auto writable
        = qScopeGuard([&] { QFile::setPermissions(study, QFile::ReadOwner | QFile::WriteOwner); });

    ScriptedPrompts prompts;
    clsDBWrapper wrapper;
    clsMRU recent;
    StudyOpener opener(wrapper, recent);
    // The progress window as the program's relay fills it: what it was
    // shown, and whether the index was missing when it came and went.
    QStringList window;
    bool showing = false;
    ReportIndex::SetProgressWindow({[&](const QString& title) {
                                        showing = true;
                                        window << QStringLiteral("shown: ") + title
                                                + (wrapper.clsMyDB()->ReportIndexMissing()
                                                        ? QStringLiteral(", index missing")
                                                        : QString());
                                    },
        [&] {
            showing = false;
            window << QStringLiteral("hidden")
                    + (wrapper.clsMyDB()->ReportIndexMissing() ? QStringLiteral(", index missing")
                                                               : QString());
        }});
    const auto unregister = qScopeGuard([] { ReportIndex::SetProgressWindow({}); });
    float lastShare = -1;
    bool unseen = false; // progress while no window was shown
    connect(&wrapper, &clsDBWrapper::PercentComplete, this, [&](float fraction, qint16&) {
        lastShare = fraction;
        unseen = unseen || !showing;
    });
    QStringList infos;
    connect(&wrapper, &clsDBWrapper::InfoMessage, this,
        [&](const QString& text, qint16&) { infos << text; });
    QStringList alerts; // what the window tells as a failure, and then waits for Close
    connect(&wrapper, &clsDBWrapper::AlertMessage, this,
        [&](const QString& text, qint16&) { alerts << text; });
    const auto closeFirst = qScopeGuard([&] { opener.CloseStudy(); });

    opener.OpenTravenorSite(study, -1);
    QVERIFY(opener.StudyOpen());
    clsDB32API& opened = *wrapper.clsMyDB();
    // Each message with the topic F1 finds on it.
    QList<int> toldTopics;
    QCOMPARE(prompts.helpTopics.size(), prompts.shown.size());
    const QList<Prompt::Message> told = [&] {
        QList<Prompt::Message> found;
        for (qsizetype i = 0; i < prompts.shown.size(); ++i)
            if (prompts.shown[i].title == QLatin1String("Report Index Missing")) {
                found << prompts.shown[i];
                toldTopics << prompts.helpTopics[i];
            }
        return found;
    }();
    QVERIFY(!unseen);
    if (disk == QLatin1String("room")) {
        QCOMPARE(window,
            QStringList({QStringLiteral("shown: Building the Report Index, index missing"),
                QStringLiteral("hidden")}));
        QCOMPARE(lastShare, 1.0f);
        QVERIFY(infos.contains(QStringLiteral("The report index is built.")));
        QVERIFY(alerts.isEmpty());
        QVERIFY(told.isEmpty());
        QCOMPARE(reportKeyOf(opened.connection()), freshKey);
    } else {
        QCOMPARE(told.size(), 1);
        // F1 opens the place that explains the report index.
        QCOMPARE(toldTopics, QList<int> {HelpTopics::number(HelpTopic::ReportIndexMissing)});
        QVERIFY2(told[0].text.startsWith(
                     QStringLiteral("The study ") + study + QStringLiteral(" has no report index")),
            qPrintable(told[0].text));
        QVERIFY2(told[0].text.contains(why), qPrintable(told[0].text));
        QVERIFY2(
            told[0].text.endsWith(
                QStringLiteral(
                    "The study works without it: every analysis, list and query gives the same "
                    "results, more slowly. ")
                + remedy),
            qPrintable(told[0].text));
        // A study that may not be written is not tried; a building that
        // fails says so in the window as a failure, so that the window waits
        // for the user rather than counting down as after a success.
        if (disk == QLatin1String("read-only study")) {
            QCOMPARE(window, QStringList());
        } else {
            QCOMPARE(window,
                QStringList({QStringLiteral("shown: Building the Report Index, index missing"),
                    QStringLiteral("hidden, index missing")}));
            QCOMPARE(alerts,
                QStringList {QStringLiteral("The report index could not be built: the study "
                                            "cannot be written to. Disk full.")});
        }
        QVERIFY(opened.ReportIndexMissing());
    }
    QCOMPARE(answers(opened), answered);
    QCOMPARE(column(opened, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});

    // With room, and a study that can be written, the next opening builds it.
    opener.CloseStudy();
    small.empty();
    QVERIFY(QFile::setPermissions(study, QFile::ReadOwner | QFile::WriteOwner));
    prompts.shown.clear();
    opener.OpenTravenorSite(study, -1);
    QVERIFY(opener.StudyOpen());
    QCOMPARE(reportKeyOf(wrapper.clsMyDB()->connection()), freshKey);
    QVERIFY(!prompts.titles().contains(QStringLiteral("Report Index Missing")));
}

void tst_MergeReportIndex::aDiskFullOnceTheRecordsAreStoredKeepsThemAll_data()
{
    QTest::addColumn<QByteArray>("after"); // the file's lines after its records
    QTest::addColumn<bool>("kept");        // a Cancel that keeps answered before them
    QTest::newRow("every line read") << QByteArray() << false;
    // The merge stops short of the file's end, but what it did not read
    // holds no record.
    QTest::newRow("kept cancel before blank lines alone") << QByteArray("\n   \n\n") << true;
}

// A disk that fills up once every record is stored, as the report index is
// built: the records stay, each once, and no line is left to merge again (a
// Cancel that kept them before lines of blanks alone leaves none either), so
// no continuation file is made; the message says so, why the index is
// missing, and what to do. Every query answers without the index, and the
// next merge, with room, builds it.
void tst_MergeReportIndex::aDiskFullOnceTheRecordsAreStoredKeepsThemAll()
{
    QFETCH(QByteArray, after);
    QFETCH(bool, kept);
    db.reset();
    FillingDisk small(work.file(QStringLiteral("small")));
    const QString study = small.folder + QStringLiteral("/study.vxs");
    QVERIFY(QFile::copy(studyPath, study));
    studyPath = study;
    const auto closeFirst = qScopeGuard([this] { db.reset(); });
    QVERIFY(openStudy());
    const QString freshKey = reportKeyOf(db->connection());
    // Every record committed before the index is built, as a large merge's
    // are but its last part.
    const int lines = 20000;
    db->SetRecordsPerCommit(500);
    db->SetMergeIndexThreshold(0);
    const QString file = small.folder + QStringLiteral("/big.csv");
    QVERIFY(TestEnvironment::writeFile(file, fewNamesLines(lines) + after));
    // Room for the end of the merge, not for the index.
    bool filled = false;
    const auto filling = whileTheIndexIsBuilt(*db, [&](qint16&) {
        if (!filled)
            filled = small.fill(64 * 1024);
    });
    QStringList alerts;
    QObject listening;
    connect(db.get(), &clsDB32API::AlertMessage, &listening,
        [&alerts](const QString& text, qint16&) { alerts << text; });
    QString failure;
    try {
        merge(*db, file, kept ? lines + 1 : 0, 1);
    } catch (const DatabaseError& error) {
        failure = error.description();
    }

    QVERIFY(filled);
    QCOMPARE(failure,
        QStringLiteral("Merged %1 records: every one is stored in the study. The study's report "
                       "index could not be built: the study cannot be written to. Disk full. The "
                       "study works without it: every analysis, list and query gives the same "
                       "results, more slowly. Make room on the disk that holds the study %2: the "
                       "index is built when the study is next opened, or at the end of the next "
                       "merge.")
            .arg(QLocale().toString(lines), study));
    QCOMPARE(count(*db, QStringLiteral("Report")), lines);
    QVERIFY(db->ReportIndexMissing());
    // Nothing offers to resume: the merge's words, and its log, name no
    // continuation file. A merge that read every line tells its end with the
    // index it could not build.
    if (kept) {
        QCOMPARE(alerts,
            QStringList {QStringLiteral("Merge cancelled, keeping the %1 records merged so far.")
                             .arg(QLocale().toString(lines))});
    } else {
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().startsWith(
                     QStringLiteral("Merged %1 records in ").arg(QLocale().toString(lines)))
                && alerts.first().endsWith(
                    QStringLiteral(", but the study's report index could not be built.")),
            qPrintable(alerts.first()));
    }
    const QString status = kept
        ? QStringLiteral("Merge interrupted after %1 records, without leftovers").arg(lines)
        : QStringLiteral("Merge completed without leftovers");
    QVERIFY2(mergeLogOf(*db).contains(
                 QStringLiteral("\r\nStatus=%1\r\nRecordsMerged=%2").arg(status).arg(lines)),
        qPrintable(mergeLogOf(*db)));
    QVERIFY2(
        !mergeLogOf(*db).contains(QLatin1String("ContinueFile=")), qPrintable(mergeLogOf(*db)));
    QVERIFY(db->UnfinishedMerges().isEmpty());
    QCOMPARE(filesLike(small.folder, QStringLiteral("*.DAT")), QStringList());
    const QList<qint32> listed = listedReports(*db);
    QCOMPARE(listed.size(), lines);
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});

    small.empty();
    merge(*db, writeImport(QStringLiteral("more.csv"), fewNamesLines(10)));
    QCOMPARE(count(*db, QStringLiteral("Report")), lines + 10);
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
}

// A handler that lets an exception go while the report index is built (here
// the refusal of the busy study) stops the building without passing through
// SQLite: SQLite returns first. The records were stored before, and stay; the
// merge ends as a completed one, each line once in the study or in its files,
// and says that the index could not be built, and why.
void tst_MergeReportIndex::anExceptionFromAHandlerStopsTheIndexOutsideSQLite()
{
    const QString freshKey = reportKeyOf(db->connection());
    QList<QByteArray> bad;
    const int lines = 1000;
    const QString file = writeImport(QStringLiteral("escape.csv"), recordsWithBadLines(lines, bad));
    db->SetMergeIndexThreshold(0);
    QString connectionRefused;
    int beats = 0;
    auto escaping = whileTheIndexIsBuilt(*db, [&](qint16&) {
        if (++beats > 1)
            return;
        // Nothing reaches the study meanwhile, its connection included.
        try {
            (void)db->connection(); // refused: throws
        } catch (const DatabaseError& refusal) {
            connectionRefused = refusal.description();
        }
        db->Site();
    });
    const QString failure = mergeFailure(*db, file);
    escaping.reset();

    QCOMPARE(connectionRefused, clsDB32API::StudyBusyText());
    const int merged = lines - int(bad.size());
    QCOMPARE(failure,
        QStringLiteral("Merged %1 records: every one is stored in the study. The study's report "
                       "index could not be built: ")
                .arg(QLocale().toString(merged))
            + clsDB32API::StudyBusyText()
            + QStringLiteral(" The study works without it: every analysis, list and query gives "
                             "the same results, more slowly. The index is built when the study is "
                             "next opened, or at the end of the next merge."));
    QCOMPARE(count(*db, QStringLiteral("Report")), merged);
    QCOMPARE(filledLines(work.file(QStringLiteral("ESCAPE.REC"))), bad);
    QVERIFY(!QFile::exists(work.file(QStringLiteral("ESCAPE.DAT"))));
    QVERIFY(
        mergeLogOf(*db).contains(QStringLiteral("\r\nStatus=Merge completed with leftovers\r\n")));
    QVERIFY(db->ReportIndexMissing());
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});

    // The study goes on: its index is built as it would be at its next opening.
    db->BuildReportIndex();
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    QCOMPARE(count(*db, QStringLiteral("Report")), merged);
}

// A large merge that a full disk stops leaves room for its end, but not for
// the report index it dropped: the merge log still records the end, so the
// next opening does not offer the merge again (with a continuation file of
// its own); the one continuation file, merged once there is room, gives
// every line of the import once, and the index comes back.
void tst_MergeReportIndex::aFullDiskRecordsTheEndBeforeTheIndex()
{
    const QString freshKey = reportKeyOf(db->connection());
    const int lines = 6000;
    const QString file = writeImport(QStringLiteral("big.csv"), fewNamesLines(lines));

    db.reset();
    SmallDiskVfs disk;
    const auto closeFirst = qScopeGuard([this] { db.reset(); });
    QVERIFY(openStudy());
    db->SetRecordsPerCommit(500);
    db->SetMergeIndexThreshold(0);
    int linesRead = 0;
    const auto fillUp = connect(db.get(), &clsDB32API::PercentComplete, this, [&](float, qint16&) {
        if (++linesRead == 4000)
            disk.quota = disk.used() + 4096;
    });
    // Once the failed part is rolled back: room for the end, not for the index.
    whenContinuationWritten([&] { disk.quota = disk.used() + 32 * 1024; });
    const QString failure = mergeFailure(*db, file);
    disconnect(fillUp);
    FileUtils::SetFileLayerHook({});

    const int merged = count(*db, QStringLiteral("Report"));
    QVERIFY2(merged > 0 && merged < lines, qPrintable(QString::number(merged)));
    // The count as the desktop writes numbers, as every message of the merge;
    // the index it could not build is told too.
    QCOMPARE(failure,
        QStringLiteral("Merge interrupted after %1 records: the study cannot be written to. "
                       "Disk full. The study holds what it held before this merge and the first "
                       "%1 records of %3; the lines after them were not stored. First make room "
                       "on the disk that holds the study (the folder %4); then merge the file %5: "
                       "it holds the rest of %3, and merging it brings every record of %3 in "
                       "once. The study's report index could not be built either. The study "
                       "works without it: every analysis, list and query gives the same results, "
                       "more slowly. Make room on the disk that holds the study %2: the index is "
                       "built when the study is next opened, or at the end of the next merge.")
            .arg(QLocale().toString(merged), studyPath, file, work.path(),
                work.file(QStringLiteral("BIG.DAT"))));
    QVERIFY(db->ReportIndexMissing());
    QVERIFY2(mergeLogOf(*db).contains(
                 QStringLiteral("\r\nStatus=Merge interrupted after %1 records").arg(merged)),
        qPrintable(mergeLogOf(*db)));
    QVERIFY(db->UnfinishedMerges().isEmpty());
    QCOMPARE(filesLike(work.path(), QStringLiteral("*.DAT")), QStringList {"BIG.DAT"});
    QCOMPARE(merged + filledLines(work.file(QStringLiteral("BIG.DAT"))).size(), lines);

    disk.quota = -1;
    merge(*db, work.file(QStringLiteral("BIG.DAT")));
    QCOMPARE(count(*db, QStringLiteral("Report")), lines);
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
}

void tst_MergeReportIndex::theStudyStaysWithTheMergeWhileTheIndexIsBuilt_data()
{
    QTest::addColumn<QString>("asked"); // what the user asks for while the index is built
    QTest::newRow("another study") << "switch";
    QTest::newRow("the study's close") << "close";
    QTest::newRow("a second merge") << "merge";
}

// The progress of the index's building lets the program's events run inside
// SQLite's call. What the user may ask for meanwhile leaves the study with the
// merge: another study opens in a process of its own, the study does not
// close, a second merge is refused; the merge ends whole, its index with it.
void tst_MergeReportIndex::theStudyStaysWithTheMergeWhileTheIndexIsBuilt()
{
    QFETCH(QString, asked);
    // The study opened as the program opens it, with its backup.
    db.reset();
    ScriptedPrompts prompts;
    clsDBWrapper wrapper;
    clsMRU recent;
    StudyOpener opener(wrapper, recent);
    QStringList started;
    opener.setProcessStarter([&started](const QStringList& arguments) {
        started << arguments;
        return true;
    });
    opener.OpenTravenorSite(studyPath, -1);
    QVERIFY(opener.StudyOpen());
    // Held here too, so that a close let through would not take the object
    // from under the merge (the fault this test would show).
    std::shared_ptr<clsDB32API> study = wrapper.clsDB32();
    const QString other = work.file(QStringLiteral("other.vxs"));
    StudyFixture::makeStudy(other);
    const QString second = writeImport(QStringLiteral("second.csv"), fewNamesLines(10));
    const QString freshKey = reportKeyOf(study->connection());
    QList<QByteArray> bad;
    const QString file = writeImport(QStringLiteral("many.csv"), recordsWithBadLines(1000, bad));
    study->SetMergeIndexThreshold(0);

    int beats = 0;
    QString secondMerge;
    auto asking = whileTheIndexIsBuilt(*study, [&](qint16&) {
        if (++beats > 1)
            return;
        if (asked == QLatin1String("switch"))
            opener.OpenTravenorSite(other, -1);
        else if (asked == QLatin1String("close"))
            opener.CloseStudy();
        else
            secondMerge = mergeFailure(*study, second);
    });
    const Told told = merge(*study, file);
    asking.reset();

    QVERIFY(beats > 0);
    if (asked == QLatin1String("switch")) {
        QCOMPARE(started, QStringList {other});
        QCOMPARE(prompts.titles(), QStringList());
    } else if (asked == QLatin1String("close")) {
        QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Database Error")});
        QCOMPARE(prompts.shown[0].text, clsDB32API::StudyBusyText());
    } else {
        QCOMPARE(secondMerge, clsDB32API::StudyBusyText());
    }
    // The study is still the open one, merged whole, with its index and its
    // backup.
    QCOMPARE(wrapper.clsMyDB(), study.get());
    QVERIFY(StudyLock::heldHere(studyPath));
    QCOMPARE(reportKeyOf(study->connection()), freshKey);
    QCOMPARE(count(*study, QStringLiteral("Report")), 1000 - bad.size());
    QVERIFY(mergeLogOf(*study).contains(QLatin1String("Status=Merge completed with leftovers")));
    QCOMPARE(column(*study, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
    QVERIFY(QFileInfo::exists(StudyBackup::PathOf(studyPath)));
    opener.CloseStudy();
    QVERIFY(!opener.StudyOpen());
    study.reset();
    QVERIFY(!QFileInfo::exists(StudyBackup::PathOf(studyPath)));
}

QTEST_GUILESS_MAIN(tst_MergeReportIndex)
#include "tst_MergeReportIndex.moc"
