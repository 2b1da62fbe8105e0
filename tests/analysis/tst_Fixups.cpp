// tst_Fixups: the rewrite of engine graph files.
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "analysis/Fixups.h"
#include "app/ProgramState.h"
#include "engines/common/GraphSeriesForm.h"
#include "platform/FileErrors.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/GraphIndexFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// One graph record as an engine writes it, with the given series lines and
// the symbol codes of its point and base lines (two lines per point).
QByteArrayList Record(const QByteArrayList& series, const QList<int>& codes)
{
    QByteArrayList lines {" 1", "HEADACHE", "FOR DRUG ASPIRIN"};
    lines << " " + QByteArray::number(series.size());
    lines << series;
    lines << " AE Rate/1000"
          << " 1"
          << "      1.00"
          << " 1"
          << " 2020     "
          << "          ";
    lines << " " + QByteArray::number(codes.size() / 2);
    for (const int code : codes)
        lines << QByteArray("    2020.250000       0.500000  ")
                + QByteArray::number(code).rightJustified(2, ' ');
    lines << " 1"
          << "    2020.000000       0.500000"
          << "    2020.250000       0.500000";
    return lines;
}

QByteArray Text(const QByteArrayList& lines)
{
    return lines.join("\r\n") + "\r\n";
}

} // namespace

class tst_Fixups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();

    void rewritesEngineFile_data();
    void rewritesEngineFile();
    void rewritesSeriesLines_data();
    void rewritesSeriesLines();
    void refusesUnreadableRecords_data();
    void refusesUnreadableRecords();
    void chunksGiveTheBytesOfOneChunk_data();
    void chunksGiveTheBytesOfOneChunk();
    void indexesAsAWalkOfTheRewrittenFile_data();
    void indexesAsAWalkOfTheRewrittenFile();
    void anEngineWritesWhatTheRewriteMakes_data();
    void anEngineWritesWhatTheRewriteMakes();
    void removesLeftoverWorkFiles();
    void leavesAWorkFileThatIsNoFile_data();
    void leavesAWorkFileThatIsNoFile();
    void namesTheWorkFileOnAFullDisk_data();
    void namesTheWorkFileOnAFullDisk();
    void aWriteCutShortSaysWhy();

private:
    QString Path(const QString& name) const { return QDir(folder->path()).filePath(name); }
    QStringList Files() const
    {
        return QDir(folder->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<QTemporaryDir> folder;
};

void tst_Fixups::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    ProgramState::Current().userDataFolder = folder->path();
}

void tst_Fixups::rewritesEngineFile_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<QByteArray>("output");

    const QByteArray engine = TestEnvironment::readFile(VIGITRAX_TEST_DATA "/engine.plt");
    const QByteArray rewritten = TestEnvironment::readFile(VIGITRAX_TEST_DATA "/rewritten.plt");
    QVERIFY(!engine.isEmpty() && !rewritten.isEmpty());
    // Two records: the four labels of the intra-drug engine, then a record
    // with a point of code 10, a mixed-case status, an outlier and a blank
    // series line. Every other line is kept byte for byte, CR LF included.
    QTest::newRow("engine output") << engine << QByteArray() << rewritten;
    QTest::newRow("line feeds become CR LF")
        << QByteArray(engine).replace("\r\n", "\n") << QByteArray() << rewritten;
    QTest::newRow("empty file stays empty") << QByteArray() << QByteArray() << QByteArray();
    // The stamp put in front as the stamp of a result file puts it.
    QTest::newRow("a first line, line feeds in") << QByteArray(engine).replace(
        "\r\n", "\n") << QByteArray("1.0.0AS00") << "1.0.0AS00\r\n" + rewritten;
    QTest::newRow("an empty file takes only the first line")
        << QByteArray() << QByteArray("1.0.0AS01") << QByteArray("1.0.0AS01\r\n");
    QTest::newRow("lone CRs become CR LF")
        << QByteArray(engine).replace("\r\n", "\r") << QByteArray() << rewritten;

    // The file is read in blocks of a few MiB: records, and line ends of
    // every kind, fall across the block edges.
    const QByteArrayList ends {"\r\n", "\n", "\r"};
    QByteArray records;
    QByteArray recordsRewritten;
    for (int i = 0; records.size() < 9 * 1024 * 1024; ++i) {
        records += QByteArray(engine).replace("\r\n", ends[i % 3]);
        recordsRewritten += rewritten;
    }
    QTest::newRow("records across block edges") << records << QByteArray() << recordsRewritten;
    // A record of 300,000 point lines is longer than a block.
    const QByteArrayList longRecord = Record({"DETECT"}, QList<int>(300000, 1));
    QByteArrayList longRewritten = longRecord;
    longRewritten[3] = "           1           9";
    longRewritten[4] = "DETECT             1  17   0";
    QTest::newRow("a record longer than a block")
        << Text(longRecord) << QByteArray() << Text(longRewritten);
}

void tst_Fixups::rewritesEngineFile()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, firstLine);
    QFETCH(QByteArray, output);

    QVERIFY(TestEnvironment::writeFile(Path("intra.plt"), input));
    ScriptedPrompts prompts;
    QVERIFY(Fixups::FixupPlotFile("intra.plt", nullptr, firstLine));
    QCOMPARE(TestEnvironment::readFile(Path("intra.plt")), output);
    QCOMPARE(prompts.shown.size(), 0);
    QCOMPARE(Files(), QStringList {"intra.plt"});
}

void tst_Fixups::rewritesSeriesLines_data()
{
    QTest::addColumn<QByteArrayList>("series");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QByteArrayList>("rewritten"); // count line and series lines

    QTest::newRow("engine labels")
        << QByteArrayList {" DETECT ", " EXCEEDANCE", " POISSON", " SIG. TREND"}
        << QList<int> {1, 5}
        << QByteArrayList {"           4           9", "DETECT             1  17   0", "EXCEEDANCE",
               "POISSON", "SIG. TREND"};
    QTest::newRow("every named status, any case")
        << QByteArrayList {"Detect", "nd", "J/TRACE", "outlier", "Cusum", "VERIFY", "tie"}
        << QList<int> {1, 5}
        << QByteArrayList {"           7           9", "Detect             1  17   0",
               "nd                 2   1   0", "J/TRACE            3  16   0",
               "outlier            4   0  -1", "Cusum              5  14   0",
               "VERIFY             6   3   0", "tie                7   2   0"};
    QTest::newRow("blank series line takes the first empty slot")
        << QByteArrayList {"   "} << QList<int> {1, 5}
        << QByteArrayList {"           1           9", "                   8   0   0"};
    QTest::newRow("code 10 adds a series and raises the top")
        << QByteArrayList {"DETECT"} << QList<int> {10, 5, 1, 5}
        << QByteArrayList {"           2          10", "DETECT             1  17   0",
               "                  10   0   0"};
    QTest::newRow("codes up to 9 keep the top at 9")
        << QByteArrayList {"DETECT"} << QList<int> {9, 0, -1, 7}
        << QByteArrayList {"           1           9", "DETECT             1  17   0"};
    QTest::newRow("no points") << QByteArrayList {"DETECT"} << QList<int> {}
                               << QByteArrayList {
                                      "           1           9", "DETECT             1  17   0"};
}

void tst_Fixups::rewritesSeriesLines()
{
    QFETCH(QByteArrayList, series);
    QFETCH(QList<int>, codes);
    QFETCH(QByteArrayList, rewritten);

    const QByteArrayList input = Record(series, codes);
    QByteArrayList expected = input.mid(0, 3);
    expected << rewritten << input.mid(4 + series.size());
    // A second record after it is rewritten on its own: the first record's
    // code 10 does not carry over.
    const QByteArrayList next = Record({"DETECT"}, {1, 5});
    QByteArrayList nextExpected = next;
    nextExpected.replace(3, "           1           9");
    nextExpected.replace(4, "DETECT             1  17   0");

    QVERIFY(TestEnvironment::writeFile(Path("inter.plt"), Text(input + next)));
    QVERIFY(Fixups::FixupPlotFile("inter.plt"));
    QCOMPARE(TestEnvironment::readFile(Path("inter.plt")), Text(expected + nextExpected));
}

void tst_Fixups::refusesUnreadableRecords_data()
{
    QTest::addColumn<QByteArray>("input");
    // The first occurrence of this text ends with the last line read; the
    // message names the byte after it.
    QTest::addColumn<QByteArray>("failingAt");

    const QByteArray good = Text(Record({"DETECT"}, {1, 5}));
    QTest::newRow("symbol code 11") << Text(Record({"DETECT"}, {11, 5})) << QByteArray(" 11\r\n");
    QTest::newRow("symbol code 12 in a later record")
        << good + Text(Record({"DETECT"}, {1, 12})) << QByteArray("0.500000  12\r\n");
    QTest::newRow("symbol code that is no number") << QByteArray(good).replace(
        "0.500000   1\r\n", "0.500000   x\r\n") << QByteArray("0.500000   x\r\n");
    QTest::newRow("count that is no number")
        << QByteArray(good).replace(" 1\r\nDETECT", " one\r\nDETECT") << QByteArray(" one\r\n");
    QTest::newRow("file ends inside a record") << good + " 0\r\nTITLE\r\n"
                                               << QByteArray(" 0\r\nTITLE\r\n");
}

void tst_Fixups::refusesUnreadableRecords()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, failingAt);

    const qsizetype at = input.indexOf(failingAt);
    QVERIFY(at >= 0);
    QVERIFY(TestEnvironment::writeFile(Path("inter.plt"), input));
    ScriptedPrompts prompts;
    QVERIFY(!Fixups::FixupPlotFile("inter.plt"));
    QCOMPARE(TestEnvironment::readFile(Path("inter.plt")), input);
    // The work file keeps what was rewritten before the failure.
    QCOMPARE(Files(), (QStringList {"inter.plt", "plot.tmp"}));
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].title, QStringLiteral("Error reading file inter.plt"));
    QCOMPARE(prompts.shown[0].text,
        QStringLiteral("Unable to read data file at position %1.\rRe-run the analysis and if "
                       "the problem recurs, \rcontact Arbelon Systems.")
            .arg(at + failingAt.size() + 1));
    QCOMPARE(prompts.shown[0].icon, Prompt::Icon::Exclamation);
}

void tst_Fixups::chunksGiveTheBytesOfOneChunk_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("chunkSize");

    // Records of every size and line end, so that chunk edges fall inside
    // records, inside CR LF pairs and on record boundaries; a chunk size of 1
    // makes every record longer than its chunk.
    const QByteArray engine = TestEnvironment::readFile(VIGITRAX_TEST_DATA "/engine.plt");
    QVERIFY(!engine.isEmpty());
    const QByteArrayList ends {"\r\n", "\n", "\r"};
    QByteArray records;
    for (int i = 0; i < 60; ++i) {
        records += QByteArray(engine).replace("\r\n", ends[i % 3]);
        records += Text(Record({"DETECT", "nd"}, QList<int>(2 * (i % 7), i % 11)));
    }
    const QByteArray bad = Text(Record({"DETECT"}, {1, 11}));
    const QByteArray cases[][2] = {
        {"many records", records},
        {"no line end at the end", records + QByteArray(engine).chopped(2)},
        {"unreadable record late", records + bad + records},
        {"file ends inside a record", records + " 0\r\nTITLE\r\n"},
    };
    for (const auto& [name, input] : cases)
        for (const int size : {1, 7, 100, 829, 4093})
            QTest::addRow("%s, chunks of %d", name.constData(), size) << input << size;
}

void tst_Fixups::chunksGiveTheBytesOfOneChunk()
{
    QFETCH(QByteArray, input);
    QFETCH(int, chunkSize);

    // The graph file, the work file and the messages of a rewrite.
    const auto rewrite = [&](qsizetype size) {
        QFile::remove(Path("plot.tmp"));
        if (!TestEnvironment::writeFile(Path("inter.plt"), input))
            return QByteArrayList {};
        ScriptedPrompts prompts;
        const bool done = Fixups::FixupPlotFile("inter.plt", nullptr, "1.0.0AS01", size);
        QByteArrayList result {done ? "done" : "failed",
            TestEnvironment::readFile(Path("inter.plt")),
            TestEnvironment::readFile(Path("plot.tmp"))};
        for (const auto& shown : prompts.shown)
            result << (shown.title + shown.text).toUtf8();
        return result;
    };
    const QByteArrayList oneChunk = rewrite(input.size() + 1);
    QVERIFY(!oneChunk.isEmpty());
    QCOMPARE(rewrite(chunkSize), oneChunk);
}

void tst_Fixups::indexesAsAWalkOfTheRewrittenFile_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<int>("chunkSize");

    // Records with repeated and new titles, LOCATION series (in any letter case, with
    // blanks around), points of code 10 that add a series, statuses of every kind and
    // line ends of every kind, cut into chunks at every kind of place.
    const QByteArray engine = TestEnvironment::readFile(VIGITRAX_TEST_DATA "/engine.plt");
    QVERIFY(!engine.isEmpty());
    const QByteArrayList ends {"\r\n", "\n", "\r"};
    const QByteArrayList series[] = {{"DETECT", "nd"}, {" location "}, {"Location", "Verify"}, {}};
    QByteArray records;
    for (int i = 0; i < 40; ++i) {
        records += QByteArray(engine).replace("\r\n", ends[i % 3]);
        QByteArrayList record = Record(series[i % 4], QList<int>(2 * (i % 5), 6 + i % 5));
        record[0] = QByteArray::number(i % 3) + (i % 2 ? " " : "");
        record[1] = "EVENT " + QByteArray::number(i % 6) + (i % 4 ? "" : "  ");
        record[2] = "  FOR DRUG " + QByteArray::number(i % 9);
        records += Text(record);
    }
    for (const int size : {1, 333, 1 << 20})
        for (const QByteArray& stamp : {QByteArray("1.0.0AS00"), QByteArray("1.0.0AS01\tS")})
            QTest::addRow("records, sort order %s, chunks of %d", stamp.mid(7, 2).constData(), size)
                << records << stamp << size;
    QTest::newRow("no records") << QByteArray() << QByteArray("1.0.0AS01") << 100;
    // A status the index cannot read: the rewrite keeps the line, and the index is left
    // to the graph window, which says where the file went wrong.
    QByteArrayList noStatus = Record({"DETECT"}, {1, 1});
    noStatus[0] = "x";
    QTest::newRow("a status that is no number")
        << records + Text(noStatus) << QByteArray("1.0.0AS00") << 333;
    // Counts the rewrite reads as whole numbers whatever their form: the index reads
    // them alike, or leaves the index to the window.
    QByteArrayList decimalCount = Record({"DETECT"}, {1, 1});
    decimalCount[6] = " 1.0";
    QTest::newRow("a count written as a decimal")
        << records + Text(decimalCount) << QByteArray("1.0.0AS00") << 333;
    QByteArrayList tabbedCount = Record({"DETECT"}, {1, 1});
    tabbedCount[6] = "\t1";
    QTest::newRow("a count after a tab")
        << records + Text(tabbedCount) << QByteArray("1.0.0AS00") << 333;
    QTest::newRow("no first line") << records << QByteArray() << 333;
}

void tst_Fixups::indexesAsAWalkOfTheRewrittenFile()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, firstLine);
    QFETCH(int, chunkSize);

    QVERIFY(TestEnvironment::writeFile(Path("intra.plt"), input));
    ScriptedPrompts prompts;
    std::optional<GraphIndex> made;
    QVERIFY(Fixups::FixupPlotFile("intra.plt", nullptr, firstLine, chunkSize, &made));
    // The rewrite makes the index whenever a walk of the file it wrote can (and the file
    // has its stamp line), and then the index file written from the rewrite is the very
    // bytes of the one written from the walk.
    const QString graph = Path("intra.plt");
    GraphIndex walked;
    int count = 0;
    const bool walks = !BuildGraphIndex(graph, walked, count);
    QCOMPARE(made.has_value(), walks && !firstLine.isEmpty());
    if (!made)
        return;
    const std::optional<GraphIndexFile::Identity> rewritten = GraphIndexFile::IdentityOf(graph);
    QVERIFY(rewritten);
    QVERIFY(GraphIndexFile::Write(graph, *made, *rewritten));
    const QByteArray fromRewrite = TestEnvironment::readFile(GraphIndexFile::IndexPath(graph));
    QVERIFY(QFile::remove(GraphIndexFile::IndexPath(graph)));
    QVERIFY(GraphIndexFile::Refresh(graph));
    QCOMPARE(fromRewrite, TestEnvironment::readFile(GraphIndexFile::IndexPath(graph)));
    QVERIFY(made->count() > 0 || input.isEmpty());

    // The rewritten file is in the form an engine handed the stamp writes: read as such,
    // it gives the same index, whatever the chunks.
    std::optional<GraphIndex> shown;
    QCOMPARE(Fixups::IndexShownPlotFile(graph, firstLine, chunkSize, shown), true);
    QVERIFY(shown);
    QVERIFY(GraphIndexFile::Write(graph, *shown, *rewritten));
    QCOMPARE(TestEnvironment::readFile(GraphIndexFile::IndexPath(graph)), fromRewrite);
    // A file that does not begin with the stamp is left to the rewrite.
    QCOMPARE(Fixups::IndexShownPlotFile(graph, firstLine + "1", chunkSize, shown), std::nullopt);
}

void tst_Fixups::anEngineWritesWhatTheRewriteMakes_data()
{
    QTest::addColumn<QByteArrayList>("labels");

    QTest::newRow("intra-drug, every label")
        << QByteArrayList {"DETECT ", "EXCEEDANCE", "POISSON", "SIG. TREND"};
    QTest::newRow("intra-drug, detection alone") << QByteArrayList {"DETECT "};
    QTest::newRow("inter-drug, a method")
        << QByteArrayList {"DETECT ", "POISSON      ", "EXCEEDANCE"};
    QTest::newRow("inter-drug without reports: a blank method")
        << QByteArrayList {"DETECT ", QByteArray(13, ' ')};
    QTest::newRow("statuses in any letter case, with blanks")
        << QByteArrayList {"cusum", " Outlier ", "j/trace\t", "tie", "ND", "verify"};
    QTest::newRow("a status label of 16 and a label of more")
        << QByteArrayList {"DETECT          ", "NOT A STATUS, BUT LONGER THAN 16"};
    QTest::newRow("no series") << QByteArrayList {};
}

// The shown form an engine handed the stamp writes is, byte for byte, what the rewrite
// makes of the engine's own form.
void tst_Fixups::anEngineWritesWhatTheRewriteMakes()
{
    QFETCH(QByteArrayList, labels);

    std::vector<std::string_view> views;
    for (const QByteArray& label : labels)
        views.emplace_back(label.constData(), size_t(label.size()));
    // Records as the engines write them, their points of symbol codes 1 and 5.
    const auto records = [&](bool shown) {
        const QByteArrayList lines = Record({}, {1, 5, 1, 5, 1, 5});
        EngineTextWriter out;
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; i < 3; ++i)
                out.writeLine(lines[i].toStdString());
            GraphSeriesForm::writeSeries(out, views.data(), int(views.size()), shown);
            for (qsizetype i = 4; i < lines.size(); ++i)
                out.writeLine(lines[i].toStdString());
        }
        return QByteArray::fromStdString(out.take());
    };
    const QByteArray stamp("1.0.0AS01\tS1\t/studies/a.vxs");
    QVERIFY(TestEnvironment::writeFile(Path("intra.plt"), records(false)));
    ScriptedPrompts prompts;
    QVERIFY(Fixups::FixupPlotFile("intra.plt", nullptr, stamp));
    QCOMPARE(TestEnvironment::readFile(Path("intra.plt")), stamp + "\r\n" + records(true));
}

void tst_Fixups::removesLeftoverWorkFiles()
{
    const QByteArray input = Text(Record({"DETECT"}, {1, 5}));
    QVERIFY(TestEnvironment::writeFile(Path("intra.plt"), input));
    QVERIFY(TestEnvironment::writeFile(Path("plot.tmp"), "stale work file of an earlier run"));
    QVERIFY(TestEnvironment::writeFile(Path("plot2.tmp"), "engine file of an earlier run"));
    QVERIFY(Fixups::FixupPlotFile("intra.plt"));
    QCOMPARE(Files(), QStringList {"intra.plt"});
    QVERIFY(TestEnvironment::readFile(Path("intra.plt")).contains("DETECT             1  17   0"));
}

void tst_Fixups::namesTheWorkFileOnAFullDisk_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<qsizetype>("chunkSize");

    const QByteArray record = Text(Record({"DETECT"}, {1, 5}));
    QTest::newRow("one record") << record << Fixups::DefaultChunkSize;
    // The first chunk's write fails while later chunks are being rewritten.
    QTest::newRow("many chunks") << record.repeated(200) << qsizetype(7);
}

void tst_Fixups::namesTheWorkFileOnAFullDisk()
{
    QFETCH(QByteArray, input);
    QFETCH(qsizetype, chunkSize);

    QVERIFY(TestEnvironment::writeFile(Path("intra.plt"), input));
    // Every write to plot.tmp fails as on a full disk (the file size limit stands for it).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit none = saved;
    none.rlim_cur = 1;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &none) == 0);
    ScriptedPrompts prompts;
    QString failure;
    const bool rewritten = Fixups::FixupPlotFile("intra.plt", &failure, QByteArray(), chunkSize);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!rewritten);
    QVERIFY2(failure.contains(QLatin1String("plot.tmp")), qPrintable(failure));
    QVERIFY2(failure.contains(FileErrors::Text(EFBIG)), qPrintable(failure));
    QCOMPARE(prompts.shown.size(), 0);
    QCOMPARE(Files(), QStringList {"intra.plt"});
    QCOMPARE(TestEnvironment::readFile(Path("intra.plt")), input);
}

// A work file name that something other than a file holds (a FIFO, which would keep the
// rewrite waiting; a link, here to a device; a folder) is neither waited on nor written:
// the rewrite says so and leaves it, and the graph file, as they were.
void tst_Fixups::leavesAWorkFileThatIsNoFile_data()
{
    NotAFile::AddRows();
}

void tst_Fixups::leavesAWorkFileThatIsNoFile()
{
    QFETCH(int, kind);
    const QByteArray input = Text(Record({"DETECT"}, {1, 5}));
    QVERIFY(TestEnvironment::writeFile(Path("intra.plt"), input));
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), Path("plot.tmp"));
    const QByteArray before = NotAFile::State(Path("plot.tmp"));
    ScriptedPrompts prompts;
    QString failure;
    QVERIFY(!Fixups::FixupPlotFile("intra.plt", &failure));
    const bool link = NotAFile::Kind(kind) == NotAFile::Kind::DeviceLink;
    QCOMPARE(failure,
        QStringLiteral("The file plot.tmp could not be written in the working folder %1/: %2")
            .arg(QDir::toNativeSeparators(QFileInfo(Path("intra.plt")).path()),
                link ? QStringLiteral("it is a symbolic link")
                     : QStringLiteral("it is not a regular file")));
    QCOMPARE(NotAFile::State(Path("plot.tmp")), before);
    QCOMPARE(TestEnvironment::readFile(Path("intra.plt")), input);
}

// A write that the system cuts short (the disk filled up part way, here the
// file size limit) is told with the reason the system gives for the rest, not
// as an unknown error.
void tst_Fixups::aWriteCutShortSaysWhy()
{
    const QByteArray input = Text(Record({"DETECT"}, {1, 5})).repeated(400);
    QVERIFY(input.size() > 3 * 16384);
    QVERIFY(TestEnvironment::writeFile(Path("intra.plt"), input));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit small = saved;
    small.rlim_cur = 16384 + 100; // ends inside a write
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    ScriptedPrompts prompts;
    QString failure;
    const bool rewritten = Fixups::FixupPlotFile("intra.plt", &failure, QByteArray(), 16384);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!rewritten);
    QVERIFY2(failure.contains(QLatin1String("plot.tmp")), qPrintable(failure));
    QVERIFY2(failure.endsWith(FileErrors::Text(EFBIG)), qPrintable(failure));
    QCOMPARE(Files(), QStringList {"intra.plt"});
    QCOMPARE(TestEnvironment::readFile(Path("intra.plt")), input);
}

QTEST_GUILESS_MAIN(tst_Fixups)
#include "tst_Fixups.moc"
