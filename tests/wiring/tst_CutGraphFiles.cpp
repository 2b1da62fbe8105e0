// Graph files made by the real engines, then cut short: wherever the cut lies (inside the
// first line, where a record ends, inside a title, a tick label, a point or a limit line,
// inside the last line end), the graph window, whether it indexes the file at once or
// behind itself, and the printing of the graphs tell that the file has been cut short and
// how many of the graphs it was written with are left, from the index the run made beside
// it; that index stays, to tell it again. Without the index (gone, or a FIFO in its place),
// the count of graphs the run kept in its result database beside the file tells the same,
// wherever the cut lies; a database without that count (an older one) or with another
// stamp leaves a file that ends inside a graph told as cut short after the last whole
// graph, and one cut where a graph ends taken for whole. The window shows the graphs left
// whole either way.
#include "EngineFolder.h"
#include "NotAFile.h"
#include "ReportRuns.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/AnalysisRun.h"
#include "app/File.h"
#include "app/ProgramState.h"
#include "app/ResultOwner.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/ScriptedPrompts.h"
#include "printing/Plotsprt.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "results/tables/ResultTableDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// A graph file as the run left it, with the index the run wrote beside it and its result
// database: as the run left it ("counted"), as an older run left it, without the count of
// graphs ("older"), and with the count but another stamp ("other stamp").
struct Made {
    QByteArray bytes;
    QByteArray index;
    GraphIndex rows; // where each graph starts
    QHash<QString, QByteArray> databases;
};

// The bytes of the database at path once statements have run on it.
QByteArray databaseAfter(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("CutGraphFiles");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString& statement : statements)
            ok = ok && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok ? TestEnvironment::readFile(path) : QByteArray();
}

// Where the lines of a record start, by kind (-1 where the record has none of them).
struct RecordLines {
    qint64 title = -1;
    qint64 tick = -1;
    qint64 point = -1;
    qint64 limit = -1;
};

// The start of each line of bytes from position on.
class Lines {
public:
    Lines(const QByteArray& bytes, qint64 position) : m_bytes(bytes), m_at(position) { }
    // The start of the next line, and the line.
    qint64 next(QByteArray* line = nullptr)
    {
        const qint64 start = m_at;
        const qint64 end = m_bytes.indexOf('\n', start);
        if (line)
            *line = m_bytes.mid(start, end - start).trimmed();
        m_at = end + 1;
        return start;
    }
    int count()
    {
        QByteArray line;
        next(&line);
        return line.left(12).trimmed().toInt();
    }
    void skip(qint64 n)
    {
        for (qint64 i = 0; i < n; ++i)
            next();
    }

private:
    const QByteArray& m_bytes;
    qint64 m_at;
};

// The lines of the record at position: status, two titles, series, value-axis title and
// labels, ticks, points and limit lines, each block after its count.
RecordLines recordLines(const QByteArray& bytes, qint64 position)
{
    RecordLines r;
    Lines lines(bytes, position);
    lines.next();
    r.title = lines.next();
    lines.next();
    lines.skip(lines.count());
    lines.next();
    lines.skip(lines.count());
    const int ticks = lines.count();
    if (ticks > 0)
        r.tick = lines.next();
    lines.skip(2 * ticks - (ticks > 0 ? 1 : 0));
    const int points = lines.count();
    if (points > 0)
        r.point = lines.next();
    lines.skip(2 * points - (points > 0 ? 1 : 0));
    if (lines.count() > 0)
        r.limit = lines.next();
    return r;
}

} // namespace

class tst_CutGraphFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cutFileIsToldAsCutShort_data();
    void cutFileIsToldAsCutShort();

private:
    QString path(const QString& file) const { return study->file(file); }
    // What the graph window opened on file says (nothing when it shows graphs), with its
    // index made at once or behind it; graphs receives how many it shows.
    QStringList windowSays(const QString& file, bool behind, int& graphs);
    // What printing the graphs of file says (nothing when it prints).
    QString printingSays(const QString& file);

    std::unique_ptr<StudyFixture> study;
    QHash<QString, Made> made;
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<QWidget> host;
};

void tst_CutGraphFiles::initTestCase()
{
    TestEnvironment::init();
    const EngineFolder engines;
    const EngineFolder interEngines(QStringLiteral("libOstrel1.so"));
    const EngineFolder graphEngine(QStringLiteral("libOstrel12.so"));
    if (!engines.built() || !interEngines.built() || !graphEngine.built())
        QSKIP("The engines are not built in the program folder.");
    study = std::make_unique<StudyFixture>();
    ProgramState::Current().userDataFolder = study->folder();
    clsDB32API* db = study->db();
    // Two adverse events and two drugs over the twelve months of 2010.
    db->MergeSampleData(QStringLiteral(VIGITRAX_REPORTS "/reports.csv"), StudyFixture::csvFormat(),
        QStringLiteral("Merged File"));
    ProgramState::Current().openStudy = ResultOwner::Of(db->Site().StudyID, db->Site().filename);
    ScriptedPrompts runPrompts;
    for (const bool inter : {true, false}) {
        QVERIFY(ReportRuns::selectForRuns(*db, inter));
        QVERIFY2(AnalysisRun(db, {}).RunAnalysis(inter ? RunKind::Inter : RunKind::Intra),
            qPrintable(runPrompts.titles().join(QLatin1String(", "))));
        const QString file = inter ? QStringLiteral("inter.plt") : QStringLiteral("intra.plt");
        Made m;
        m.bytes = TestEnvironment::readFile(path(file));
        m.index = TestEnvironment::readFile(GraphIndexFile::IndexPath(path(file)));
        int count = 0;
        QVERIFY(!BuildGraphIndex(path(file), m.rows, count));
        QVERIFY2(count >= 2, qPrintable(file));
        QVERIFY2(!m.index.isEmpty(), qPrintable(file));
        const QString database = path(ResultTableDatabase::DatabaseFileName(file));
        const QByteArray counted = TestEnvironment::readFile(database);
        const std::optional<QString> stamp = ResultTableDatabase::ReadStampText(path(file));
        QVERIFY(stamp);
        QCOMPARE(ResultTableDatabase::ReadGraphCount(database, *stamp), std::optional<int>(count));
        m.databases.insert(QStringLiteral("counted"), counted);
        m.databases.insert(QStringLiteral("older"),
            databaseAfter(database,
                {QStringLiteral("CREATE TABLE \"Old\" (\"Stamp\" TEXT)"),
                    QStringLiteral("INSERT INTO \"Old\" SELECT \"Stamp\" FROM \"ResultStamp\""),
                    QStringLiteral("DROP TABLE \"ResultStamp\""),
                    QStringLiteral("ALTER TABLE \"Old\" RENAME TO \"ResultStamp\"")}));
        QVERIFY(TestEnvironment::writeFile(database, counted));
        m.databases.insert(QStringLiteral("other stamp"),
            databaseAfter(database,
                {QStringLiteral("UPDATE \"ResultStamp\" SET \"Stamp\" = '%1'")
                        .arg(File::ResultFileStamp(99))}));
        QVERIFY(TestEnvironment::writeFile(database, counted));
        for (const QByteArray& bytes : std::as_const(m.databases))
            QVERIFY2(!bytes.isEmpty(), qPrintable(file));
        made.insert(file, m);
    }
    QCOMPARE(runPrompts.titles(), QStringList());
}

void tst_CutGraphFiles::init()
{
    prompts = new ScriptedPrompts();
    host = std::make_unique<QWidget>();
    host->resize(1200, 800);
    host->show();
}

void tst_CutGraphFiles::cleanup()
{
    host.reset();
    delete prompts;
    prompts = nullptr;
    frmPlotChild::SetIndexBehindFrom(qint64(32) << 20);
    QVERIFY(MainPlot::OpenPlotWindows().isEmpty());
}

void tst_CutGraphFiles::cutFileIsToldAsCutShort_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size");      // the bytes the cut leaves
    QTest::addColumn<int>("left");         // the graphs left whole; -1 the file whole
    QTest::addColumn<QString>("index");    // beside the file: "present", "missing" or "FIFO"
    QTest::addColumn<bool>("inside");      // the cut lies inside a graph
    QTest::addColumn<QString>("database"); // the result database beside it (Made::databases)
    for (const QString& file : {QStringLiteral("inter.plt"), QStringLiteral("intra.plt")})
        for (const QString& index :
            {QStringLiteral("present"), QStringLiteral("missing"), QStringLiteral("FIFO")})
            for (const QString& database : {QStringLiteral("counted"), QStringLiteral("older"),
                     QStringLiteral("other stamp")}) {
                const Made& m = made.value(file);
                const int n = m.rows.count();
                const bool present = index == QLatin1String("present");
                // The index, where there is one, tells all the database could.
                if (present && database != QLatin1String("counted"))
                    continue;
                const auto row = [&](const QString& where, qint64 size, int left, bool inside) {
                    QTest::addRow("%s, %s, index %s, database %s", qPrintable(file),
                        qPrintable(where), qPrintable(index), qPrintable(database))
                        << file << size << left << index << inside << database;
                };
                row(QStringLiteral("whole"), m.bytes.size(), -1, false);
                // Without an index a file cut inside its first line is told by the opening of the
                // stamp, and one of the stamp alone holds no graph to tell of.
                if (present) {
                    row(QStringLiteral("inside the first line"), 5, 0, true);
                    row(QStringLiteral("where graph 0 ends"), m.rows.position(1), 0, false);
                }
                for (int g = 1; g < n; ++g)
                    row(QStringLiteral("where graph %1 ends").arg(g), m.rows.position(g + 1), g,
                        false);
                for (const int g : {1, n}) {
                    const RecordLines lines = recordLines(m.bytes, m.rows.position(g));
                    // A few bytes into the line, and never past its line end.
                    const auto inside = [&](const char* what, qint64 line) {
                        QVERIFY2(line > 0, what);
                        const qint64 length = m.bytes.indexOf('\n', line) - line;
                        row(QStringLiteral("inside a %1 of graph %2")
                                .arg(QLatin1String(what))
                                .arg(g),
                            line + std::min<qint64>(3, length), g - 1, true);
                    };
                    inside("title line", lines.title);
                    inside("tick label", lines.tick);
                    inside("point line", lines.point);
                    inside("limit line", lines.limit);
                }
                row(QStringLiteral("inside the last line end"), m.bytes.size() - 1, n - 1, true);
            }
}

void tst_CutGraphFiles::cutFileIsToldAsCutShort()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(int, left);
    QFETCH(QString, index);
    QFETCH(bool, inside);
    QFETCH(QString, database);
    const Made& m = made.value(file);
    const QString indexPath = GraphIndexFile::IndexPath(path(file));
    QVERIFY(TestEnvironment::writeFile(path(file), m.bytes.left(size)));
    const QString databasePath = path(ResultTableDatabase::DatabaseFileName(file));
    const auto restoreDatabase = qScopeGuard([&] {
        TestEnvironment::writeFile(databasePath, m.databases.value(QStringLiteral("counted")));
    });
    QVERIFY(TestEnvironment::writeFile(databasePath, m.databases.value(database)));
    const auto cleanIndex = qScopeGuard([&] { QFile::remove(indexPath); });
    QFile::remove(indexPath);
    if (index == QLatin1String("present"))
        QVERIFY(TestEnvironment::writeFile(indexPath, m.index));
    else if (index == QLatin1String("FIFO"))
        MAKE_NOT_A_FILE(NotAFile::Kind::Fifo, indexPath);
    const QByteArray indexBefore = NotAFile::State(indexPath);
    const int n = m.rows.count();
    QString cut;
    const bool counted = index == QLatin1String("present") || database == QLatin1String("counted");
    if (left >= 0 && counted)
        cut = QStringLiteral("the file ends after graph %1 of the %2 graphs it was written with")
                  .arg(left)
                  .arg(n);
    else if (left >= 0 && inside)
        cut = left == 0 ? QStringLiteral("the file ends before its first graph")
                        : QStringLiteral("the file ends after graph %1").arg(left);
    const QStringList told = cut.isEmpty() ? QStringList()
                                           : QStringList {path(file) + QStringLiteral(": ") + cut
                                               + QStringLiteral(": it has been cut short")};

    // The window's message is a sentence; the window that still shows the graphs before the
    // cut says so, and how to see them all.
    QStringList windowTold = told.isEmpty() ? told : QStringList {told.first() + u'.'};
    if (!told.isEmpty() && left > 0)
        windowTold = QStringList {QStringLiteral("Some Graphs Not Available"),
            told.first()
                + QStringLiteral(".\r\n\r\nThe window shows the graphs before the cut; run the "
                                 "%1 analysis again to see them all.")
                      .arg(file.startsWith(QLatin1String("inter")) ? QStringLiteral("inter-drug")
                                                                   : QStringLiteral("intra-drug"))};
    for (const bool behind : {false, true}) {
        int graphs = -1;
        QCOMPARE(windowSays(file, behind, graphs), windowTold);
        // The graphs left whole before the cut are shown.
        QCOMPARE(graphs, left < 0 ? n : left);
    }
    QCOMPARE(printingSays(file), told.isEmpty() ? QString() : told.first());
    // The index of the whole file stays, to tell it at every opening; a thing in its place
    // is left as it is.
    if (index == QLatin1String("FIFO") || (index == QLatin1String("present") && left >= 0))
        QCOMPARE(NotAFile::State(indexPath), indexBefore);
}

QStringList tst_CutGraphFiles::windowSays(const QString& file, bool behind, int& graphs)
{
    prompts->shown.clear();
    frmPlotChild::SetIndexBehindFrom(behind ? 0 : qint64(32) << 20);
    const RunKind kind = file.startsWith(QLatin1String("inter")) ? RunKind::Inter : RunKind::Intra;
    auto w = std::make_unique<frmPlotChild>(nullptr, kind, file, host.get());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(800, 500);
    w->show();
    if (!QTest::qWaitFor([&] { return !w->indexing(); }))
        return {QStringLiteral("the index was never made")};
    graphs = w->graphCount();
    QStringList said;
    // What stands in the index's place is told apart from what became of the graph file.
    const QString refusal = GraphIndexFile::IndexRefusal(path(file));
    for (const Prompt::Message& shown : prompts->shown) {
        if (!refusal.isEmpty() && shown.text == refusal)
            continue;
        if (shown.title != QLatin1String("Graphs Not Available"))
            said << shown.title;
        said << shown.text;
    }
    return said;
}

QString tst_CutGraphFiles::printingSays(const QString& file)
{
    RecordingPrintDevice printer;
    PrintJobSettings job;
    job.OriginalDataFile = path(file);
    job.TempDataFile = path(QStringLiteral("print.tmp"));
    QFile::remove(job.TempDataFile);
    if (!QFile::copy(job.OriginalDataFile, job.TempDataFile))
        return QStringLiteral("no copy to print");
    job.Copies = 1;
    PlotsPrintSettings options;
    options.Filter = -1; // every graph
    options.Across = options.Down = 2;
    const Plotsprt::JobResult result = Plotsprt::PrintGraphJob(printer, job, options);
    if (result.outcome == Plotsprt::JobResult::Failed)
        return result.error;
    return printer.pages.isEmpty() ? QStringLiteral("no page printed") : QString();
}

QTEST_MAIN(tst_CutGraphFiles)
#include "tst_CutGraphFiles.moc"
