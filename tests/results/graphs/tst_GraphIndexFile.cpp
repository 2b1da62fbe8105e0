// Tests of the index file beside a graph file and of the compact index: the rows read back
// are those of a walk of the graph file, whose captions are those each row's titles give;
// an index file that no longer fits its graph file, or is damaged, is made again; the walk
// of a graph file replaced meanwhile is never saved for the new one; a write that fails or
// is killed leaves nothing that the next write does not remove; a graph file cut short is
// told so, with the graphs it keeps, wherever the cut lies.
#include "GraphFixture.h"
#include "TestEnvironment.h"
#include "platform/FileLayer.h"
#include "results/graphs/GraphCaptions.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphIndexFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using GraphFixture::Record;

namespace {

// Titles met in graph files: blanks around them, the keywords the captions cut, letters
// beyond ASCII, a title equal to another's caption, an empty one.
const QStringList kFirstTitles = {QStringLiteral("HEADACHE"), QStringLiteral("  NAUSEA  "),
    QStringLiteral("Ménière's disease"), QStringLiteral("ASPIRIN"), QString(),
    QStringLiteral("RASH   ")};
const QStringList kSecondTitles = {QStringLiteral("FOR DRUG ASPIRIN"),
    QStringLiteral("  FOR DRUG  MORPHINE FOR DRUG USE "), QStringLiteral("FOR WELL W1"),
    QStringLiteral("FOR SAMPLE POINTS A AND B"), QStringLiteral("FOR   X"),
    QStringLiteral("FORMULA"), QStringLiteral("for drug lower case"), QString()};

// Records of every pair of titles, some significant, some LOCATION records.
QStringList manyRecords(int& count)
{
    QStringList lines;
    count = 0;
    for (int i = 0; i < 40; ++i) {
        Record r;
        r.title1 = kFirstTitles[i % kFirstTitles.size()];
        r.title2 = kSecondTitles[(i / 3) % kSecondTitles.size()];
        r.status = i % 5 == 0 ? QStringLiteral("1") : QStringLiteral("0");
        if (i % 7 == 3) {
            r.seriesLines << QStringLiteral("LOCATION");
            r.ticks = QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
            r.subTicks = QStringList {QString(), QString(), QString()};
        }
        lines += r.lines();
        ++count;
    }
    return lines;
}

// Records of one title each, status 0.
QStringList titledRecords(const QStringList& titles)
{
    QStringList lines;
    for (const QString& title : titles) {
        Record r;
        r.title1 = title;
        r.status = QStringLiteral("0");
        lines += r.lines();
    }
    return lines;
}

void compareRows(const GraphIndex& got, const GraphIndex& want)
{
    QCOMPARE(got.count(), want.count());
    QCOMPARE(got.SortOrder, want.SortOrder);
    for (int g = 0; g <= want.count(); ++g) {
        const GraphIndexRow a = got.row(g);
        const GraphIndexRow b = want.row(g);
        QCOMPARE(a.Position, b.Position);
        QCOMPARE(a.Status, b.Status);
        QCOMPARE(a.Title, b.Title);
        QCOMPARE(a.Subtitle, b.Subtitle);
        QCOMPARE(a.LocationCount, b.LocationCount);
        QCOMPARE(a.MajorCaption, b.MajorCaption);
        QCOMPARE(a.MinorCaption, b.MinorCaption);
    }
}

} // namespace

class tst_GraphIndexFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }

    // The walk gives each row the captions its own titles give, made once for each
    // distinct title; the index file reads back the same rows.
    void indexFileGivesTheWalksRows_data()
    {
        QTest::addColumn<int>("sortOrder");
        QTest::newRow("adverse event major") << 0;
        QTest::newRow("drug major") << 1;
    }
    void indexFileGivesTheWalksRows()
    {
        QFETCH(int, sortOrder);
        int records = 0;
        const QString path = m_dir.filePath(QStringLiteral("intra.plt"));
        QVERIFY(GraphFixture::write(path, manyRecords(records), sortOrder));
        GraphIndex walked;
        int count = 0;
        QVERIFY(!BuildGraphIndex(path, walked, count));
        QCOMPARE(count, records);
        for (int g = 1; g <= count; ++g) {
            const GraphIndexRow row = walked.row(g);
            QCOMPARE(
                row.MajorCaption, plotbase::GraphCaption(1, row.Title, row.Subtitle, sortOrder));
            QCOMPARE(
                row.MinorCaption, plotbase::GraphCaption(2, row.Title, row.Subtitle, sortOrder));
            QCOMPARE(row.Title, kFirstTitles[(g - 1) % kFirstTitles.size()].trimmed());
            QCOMPARE(row.Status, (g - 1) % 5 == 0 ? 1 : 0);
            QCOMPARE(row.LocationCount, (g - 1) % 7 == 3 ? 3 : 0);
        }
        QVERIFY(walked.texts().size() < std::size_t(count)); // repeated titles kept once

        QVERIFY(GraphIndexFile::Write(path, walked, GraphIndexFile::IdentityOf(path).value()));
        GraphIndex read;
        int readCount = 0;
        QVERIFY(GraphIndexFile::Read(path, read, readCount));
        QCOMPARE(readCount, count);
        compareRows(read, walked);
        // The run's making of it gives the same.
        QVERIFY(QFile::remove(GraphIndexFile::IndexPath(path)));
        QVERIFY(GraphIndexFile::Refresh(path));
        QVERIFY(GraphIndexFile::Read(path, read, readCount));
        compareRows(read, walked);

        // A window's loading reads it, and without it walks the file and writes it.
        GraphIndex loaded;
        int loadedCount = 0;
        QVERIFY(!GraphIndexFile::LoadGraphIndex(path, loaded, loadedCount));
        compareRows(loaded, walked);
        QVERIFY(QFile::remove(GraphIndexFile::IndexPath(path)));
        QVERIFY(!GraphIndexFile::LoadGraphIndex(path, loaded, loadedCount));
        compareRows(loaded, walked);
        QVERIFY(QFile::exists(GraphIndexFile::IndexPath(path)));
    }

    // An index file that does not fit the graph file as it is now is not read: the graph
    // file is walked again and the index file made anew.
    void unfitIndexFileIsMadeAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("graph file replaced by another") << QStringLiteral("replace");
        QTest::newRow("status changed in place, time kept") << QStringLiteral("in place");
        QTest::newRow("last line changed in place, time kept") << QStringLiteral("last line");
        QTest::newRow("index file cut short") << QStringLiteral("cut");
        QTest::newRow("index file of other bytes") << QStringLiteral("garbage");
        QTest::newRow("index file of an older graph file") << QStringLiteral("older");
        QTest::newRow("index file with a title changed") << QStringLiteral("title");
    }
    void unfitIndexFileIsMadeAgain()
    {
        QFETCH(QString, change);
        const QString path = m_dir.filePath(QStringLiteral("inter.plt"));
        const QString indexPath = GraphIndexFile::IndexPath(path);
        Record first;
        first.status = QStringLiteral("0");
        Record second;
        second.title1 = QStringLiteral("NAUSEA");
        // A new graph file, as a run makes it: without the index of the file before it.
        QFile::remove(indexPath);
        QVERIFY(GraphFixture::write(path, first.lines() + second.lines()));
        QVERIFY(GraphIndexFile::Refresh(path));
        const QByteArray before = TestEnvironment::readFile(path);

        if (change == QLatin1String("replace")) {
            first.status = QStringLiteral("1");
            QVERIFY(GraphFixture::write(path, second.lines() + first.lines()));
        } else if (change == QLatin1String("in place") || change == QLatin1String("last line")) {
            QFile file(path);
            const QDateTime modified = QFileInfo(path).lastModified();
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            const qsizetype at = change == QLatin1String("in place")
                ? bytes.indexOf("\r\n0\r\n") + 2
                : bytes.size() - 3;
            bytes[at] = bytes[at] == '0' ? '1' : '2';
            QVERIFY(file.seek(0));
            QCOMPARE(file.write(bytes), bytes.size());
            file.close();
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        } else if (change == QLatin1String("cut")) {
            QFile index(indexPath);
            QVERIFY(index.resize(index.size() - 5));
        } else if (change == QLatin1String("garbage")) {
            QFile index(indexPath);
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write(QByteArray(300, 'x'));
        } else if (change == QLatin1String("title")) {
            QByteArray bytes = TestEnvironment::readFile(indexPath);
            const qsizetype at = bytes.indexOf("NAUSEA");
            QVERIFY(at > 0);
            bytes[at + 5] = 'O';
            QVERIFY(TestEnvironment::writeFile(indexPath, bytes));
        } else if (change == QLatin1String("older")) {
            const QByteArray older = TestEnvironment::readFile(indexPath);
            Record third;
            QVERIFY(GraphFixture::write(path, first.lines() + second.lines() + third.lines()));
            QFile index(indexPath);
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write(older);
        }

        GraphIndex unread;
        int unreadCount = -1;
        QVERIFY(!GraphIndexFile::Read(path, unread, unreadCount));
        QCOMPARE(unreadCount, -1);
        QCOMPARE(unread.count(), 0);

        GraphIndex walked;
        int count = 0;
        QVERIFY(!BuildGraphIndex(path, walked, count));
        GraphIndex loaded;
        int loadedCount = 0;
        QVERIFY(!GraphIndexFile::LoadGraphIndex(path, loaded, loadedCount));
        QCOMPARE(loadedCount, count);
        compareRows(loaded, walked);
        // Made anew, it now fits.
        GraphIndex read;
        QVERIFY(GraphIndexFile::Read(path, read, loadedCount));
        compareRows(read, walked);
        QVERIFY(TestEnvironment::readFile(path) != before || change == QLatin1String("cut")
            || change == QLatin1String("garbage") || change == QLatin1String("title"));
    }

    // A graph file cut short is told so by the index made of the whole file, wherever the cut
    // lies: inside the first line, where a record ends (the rest walks as a whole file of fewer
    // graphs), inside a record. It is told at every opening, and the index stays. A fault
    // that does not lie where the file ends is told as the walk finds it. Without an index, a
    // file that ends inside a record is told as cut short after the records before it; one cut
    // where a record ends walks as a whole file. The records left whole before a cut come back
    // with the failure, for the windows to show.
    void cutShortIsTold_data()
    {
        QTest::addColumn<int>("graph");    // the cut lies in (or at the start of) this record;
                                           // 0 the first line, 4 the file's end
        QTest::addColumn<qint64>("into");  // bytes into it
        QTest::addColumn<bool>("indexed"); // the index of the whole file lies beside it
        QTest::addColumn<bool>("faulty");  // graph 1 holds a value label count that is no number
        QTest::addColumn<int>("left");     // the graphs told left; -1 the walk's own failure,
                                           // -2 no failure
        QTest::newRow("whole") << 4 << qint64(0) << true << false << -2;
        QTest::newRow("inside the first line") << 0 << qint64(4) << true << false << 0;
        QTest::newRow("at the end of the first line") << 1 << qint64(0) << true << false << 0;
        QTest::newRow("after graph 1 of 3") << 2 << qint64(0) << true << false << 1;
        QTest::newRow("after graph 2 of 3") << 3 << qint64(0) << true << false << 2;
        QTest::newRow("inside graph 1's status line") << 1 << qint64(1) << true << false << 0;
        QTest::newRow("inside graph 2's first line end") << 2 << qint64(2) << true << false << 1;
        QTest::newRow("inside graph 3's second title") << 3 << qint64(8) << true << false << 2;
        QTest::newRow("inside graph 3's last line") << 4 << qint64(-5) << true << false << 2;
        QTest::newRow("inside graph 3's last line end") << 4 << qint64(-1) << true << false << 2;
        QTest::newRow("after graph 2, no index") << 3 << qint64(0) << false << false << -2;
        QTest::newRow("inside graph 2, no index") << 2 << qint64(8) << false << false << 1;
        QTest::newRow("inside graph 1's status line, no index")
            << 1 << qint64(1) << false << false << 0;
        QTest::newRow("inside graph 3's last line, no index")
            << 4 << qint64(-5) << false << false << 2;
        QTest::newRow("a fault in graph 1, cut inside graph 3")
            << 3 << qint64(8) << true << true << -1;
    }
    void cutShortIsTold()
    {
        QFETCH(int, graph);
        QFETCH(qint64, into);
        QFETCH(bool, indexed);
        QFETCH(bool, faulty);
        QFETCH(int, left);
        const QString path = m_dir.filePath(QStringLiteral("cut.plt"));
        const QString indexPath = GraphIndexFile::IndexPath(path);
        QFile::remove(indexPath);
        QStringList records = titledRecords({"A", "B", "C"});
        // As long as the count it replaces, so the records start where they did.
        if (faulty)
            records[records.indexOf(QStringLiteral(" AE Rate/1000")) + 1] = QStringLiteral("xx");
        QVERIFY(GraphFixture::write(path, records));
        GraphIndex whole;
        int wholeCount = 0;
        if (!faulty) {
            QVERIFY(!BuildGraphIndex(path, whole, wholeCount));
            QCOMPARE(wholeCount, 3);
        } else {
            // The index of the file as it was before the fault: the same places.
            QVERIFY(GraphFixture::write(
                m_dir.filePath(QStringLiteral("sound.plt")), titledRecords({"A", "B", "C"})));
            QVERIFY(
                !BuildGraphIndex(m_dir.filePath(QStringLiteral("sound.plt")), whole, wholeCount));
        }
        if (indexed) {
            const std::optional<GraphIndexFile::Identity> id = GraphIndexFile::IdentityOf(path);
            QVERIFY(id);
            QVERIFY(GraphIndexFile::Write(path, whole, *id));
        }
        const QByteArray index = TestEnvironment::readFile(indexPath);
        const qint64 size = graph == 0 ? into
            : graph == 4               ? QFileInfo(path).size() + into
                                       : whole.position(graph) + into;
        QVERIFY(QFile::resize(path, size));

        GraphIndex loaded;
        int count = -1;
        const std::optional<GraphFileError> error
            = GraphIndexFile::LoadGraphIndex(path, loaded, count);
        GraphIndex built;
        int builtCount = -1;
        std::optional<GraphIndexFile::Identity> walked;
        const std::optional<GraphFileError> buildError
            = GraphIndexFile::Build(path, built, builtCount, walked);
        GraphIndex first;
        int firstCount = -1;
        const std::optional<GraphFileError> firstError
            = GraphIndexFile::FirstGraphs(path, first, firstCount, [](qint32) { return false; });
        if (left == -2) {
            QVERIFY(!error);
            QVERIFY(!buildError);
            QVERIFY(!firstError);
            QCOMPARE(count, graph - 1);
            QCOMPARE(firstCount, graph - 1);
            return;
        }
        QVERIFY(error);
        QVERIFY(buildError);
        QVERIFY(firstError);
        QCOMPARE(error->message(), buildError->message());
        QCOMPARE(firstError->message(), error->message());
        if (left < 0) {
            QVERIFY(error->line > 0); // the walk's own finding
            QCOMPARE(error->message().contains(QStringLiteral("value-label count")), faulty);
            QCOMPARE(count, -1);
            QCOMPARE(builtCount, -1);
            QCOMPARE(firstCount, -1);
        } else {
            const QString told = indexed
                ? QStringLiteral("the file ends after graph %1 of the 3 graphs it was written "
                                 "with: it has been cut short")
                      .arg(left)
                : left == 0
                ? QStringLiteral("the file ends before its first graph: it has been cut short")
                : QStringLiteral("the file ends after graph %1: it has been cut short").arg(left);
            QCOMPARE(error->message(), path + QStringLiteral(": ") + told);
            QCOMPARE(error->graphsWhole, left);
            // The graphs before the cut, as the whole file's index has them.
            for (const auto& [got, n] :
                {std::pair {&loaded, count}, {&built, builtCount}, {&first, firstCount}}) {
                QCOMPARE(n, left);
                for (int g = 1; g <= left; ++g)
                    QCOMPARE(got->position(g), whole.position(g));
            }
        }
        // The index of the whole file stays, to tell it again.
        QCOMPARE(TestEnvironment::readFile(indexPath), index);
    }

    // Any one byte of an index file changed, wherever it lies (a title, a status, a
    // position, a count, the graph file's identity), makes the index unfit.
    void everyDamagedByteIsFound()
    {
        const QString path = m_dir.filePath(QStringLiteral("damaged.plt"));
        int count = 0;
        QVERIFY(GraphFixture::write(path, titledRecords({"RASH", "NAUSEA", "RASH"}), 1));
        QVERIFY(GraphIndexFile::Refresh(path));
        const QString indexPath = GraphIndexFile::IndexPath(path);
        const QByteArray whole = TestEnvironment::readFile(indexPath);
        GraphIndex index;
        QVERIFY(GraphIndexFile::Read(path, index, count));
        QCOMPARE(count, 3);
        for (qsizetype at = 0; at < whole.size(); ++at) {
            for (const char flip : {char(0x01), char(0x80)}) {
                QByteArray damaged = whole;
                damaged[at] = char(damaged[at] ^ flip);
                QVERIFY(TestEnvironment::writeFile(indexPath, damaged));
                GraphIndex read;
                int readCount = -1;
                QVERIFY2(!GraphIndexFile::Read(path, read, readCount),
                    qPrintable(QStringLiteral("byte %1 changed").arg(at)));
                QCOMPARE(readCount, -1);
            }
        }
    }

    // Titles of more than a MiB (a study of tens of thousands of adverse events) are read
    // whole, so their index file still fits.
    void manyLongTitlesAreReadWhole()
    {
        QStringList lines;
        for (int i = 0; i < 12000; ++i) {
            Record r;
            r.title1 = QStringLiteral("ADVERSE EVENT %1 ").arg(i) + QString(90, QLatin1Char('x'));
            r.title2 = QStringLiteral("FOR DRUG %1").arg(i);
            lines += r.lines();
        }
        const QString path = m_dir.filePath(QStringLiteral("long.plt"));
        QVERIFY(GraphFixture::write(path, lines));
        GraphIndex walked;
        int count = 0;
        QVERIFY(!BuildGraphIndex(path, walked, count));
        QVERIFY(GraphIndexFile::Write(path, walked, GraphIndexFile::IdentityOf(path).value()));
        QVERIFY(QFileInfo(GraphIndexFile::IndexPath(path)).size() > qint64(1) << 21);
        GraphIndex read;
        int readCount = 0;
        QVERIFY(GraphIndexFile::Read(path, read, readCount));
        QCOMPARE(readCount, 12000);
        compareRows(read, walked);
    }

    // A graph file that cannot be read keeps the holder's index and says why, as the walk
    // does; no index file is left for it.
    void unreadableGraphFileKeepsTheIndex()
    {
        const QString path = m_dir.filePath(QStringLiteral("missing.plt"));
        GraphIndex index = GraphFixture::indexOf({QStringLiteral("A/B/1")});
        int count = 7;
        const std::optional<GraphFileError> error
            = GraphIndexFile::LoadGraphIndex(path, index, count);
        QVERIFY(error);
        QCOMPARE(error->message(), BuildGraphIndex(path, index, count)->message());
        QCOMPARE(count, 7);
        QCOMPARE(index.count(), 1);
        QVERIFY(!QFile::exists(GraphIndexFile::IndexPath(path)));
    }

    // A run replaces the graph file while a window walks the old one (the walk keeps the
    // old bytes). The walk is not saved for the new file, whether the run's own index is
    // beside it already or not yet: a later opening gets the new file's graphs.
    void walkOfAReplacedFileIsNotSaved_data()
    {
        QTest::addColumn<bool>("runIndexFirst");
        QTest::newRow("the run's index written first") << true;
        QTest::newRow("no index beside the new file") << false;
    }
    void walkOfAReplacedFileIsNotSaved()
    {
        QFETCH(bool, runIndexFirst);
        const QString path = m_dir.filePath(QStringLiteral("replaced.plt"));
        QFile::remove(GraphIndexFile::IndexPath(path));
        QVERIFY(GraphFixture::write(path,
            titledRecords({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")})));
        // Larger than the old file: the old records' places all fall inside it.
        const QStringList newRecords = titledRecords(
            {QStringLiteral("G ") + QString(900, 'x'), QStringLiteral("H ") + QString(900, 'x')});

        bool replaced = false;
        const auto runReplacesFile = [&] {
            if (!replaced) {
                replaced = QFile::remove(path) && GraphFixture::write(path, newRecords)
                    && (!runIndexFirst || GraphIndexFile::Refresh(path));
            }
            return true;
        };
        GraphIndex old;
        int oldCount = 0;
        std::optional<GraphIndexFile::Identity> walked;
        QVERIFY(!GraphIndexFile::Build(path, old, oldCount, walked, runReplacesFile));
        QVERIFY(replaced);
        QCOMPARE(oldCount, 6); // the old file, walked whole
        QVERIFY(walked);
        QVERIFY(!GraphIndexFile::Write(path, old, *walked));

        GraphIndex fresh;
        int freshCount = 0;
        QVERIFY(!BuildGraphIndex(path, fresh, freshCount));
        QCOMPARE(freshCount, 2);
        GraphIndex read;
        int readCount = 0;
        QCOMPARE(GraphIndexFile::Read(path, read, readCount), runIndexFirst);
        GraphIndex loaded;
        int loadedCount = 0;
        QVERIFY(!GraphIndexFile::LoadGraphIndex(path, loaded, loadedCount));
        QCOMPARE(loadedCount, 2);
        compareRows(loaded, fresh);
    }

    // A write that fails (here as it renames its temporary into place) leaves the index
    // file as it was and nothing beside it; what a writer killed at that moment leaves is
    // the program's own temporary, which the next write removes.
    void failedOrKilledWriteLeavesNoTemporary()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("intra.plt"));
        const QString indexPath = GraphIndexFile::IndexPath(path);
        QVERIFY(GraphFixture::write(path, titledRecords({QStringLiteral("A")})));
        QVERIFY(GraphIndexFile::Refresh(path));
        const QByteArray before = TestEnvironment::readFile(indexPath);
        const auto files
            = [&dir] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
        const QStringList whole = files();
        QCOMPARE(
            whole, QStringList({QStringLiteral("intra.plt"), QStringLiteral("intra.plt.idx")}));

        QStringList leftByKill; // the files a kill just before the rename would leave
        FileLayer::SetHook([&](const QString& operation, const QString& target) {
            if (operation != QLatin1String("rename") || target != indexPath)
                return 0;
            for (const QString& name : files())
                if (!whole.contains(name))
                    leftByKill << name;
            return EIO;
        });
        const bool written = GraphIndexFile::Refresh(path);
        FileLayer::SetHook({});
        QVERIFY(!written);
        QCOMPARE(files(), whole);
        QCOMPARE(TestEnvironment::readFile(indexPath), before);

        QCOMPARE(leftByKill.size(), 1);
        QVERIFY(TestEnvironment::writeFile(dir.filePath(leftByKill.first()), "VXGIDX01 cut"));
        QVERIFY(GraphIndexFile::Refresh(path));
        QCOMPARE(files(), whole);
        GraphIndex read;
        int count = 0;
        QVERIFY(GraphIndexFile::Read(path, read, count));
        QCOMPARE(count, 1);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_GraphIndexFile)
#include "tst_GraphIndexFile.moc"
