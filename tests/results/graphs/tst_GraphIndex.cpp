// Tests of the graph index: where records start and end, what each row keeps,
// and failures that name the line and leave the holder's index alone.
#include "GraphFixture.h"
#include "TestEnvironment.h"
#include "results/graphs/GraphIndex.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using GraphFixture::Record;

class tst_GraphIndex : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void walk_data();
    void walk();
    void positionsSeekToStatusLines();
    void titlesRepeatedAndMetAgain();
    void theStampGivesTheSortOrder_data();
    void theStampGivesTheSortOrder();
    void failures_data();
    void failures();

private:
    QTemporaryDir m_dir;
};

namespace {

// The nine lines of a record without series, labels, ticks, points or limits.
QStringList emptyRecord(const QString& status = QStringLiteral("0"))
{
    return {status, QStringLiteral("T1"), QStringLiteral("FOR DRUG D"), QStringLiteral("0"),
        QStringLiteral("title"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("0")};
}

} // namespace

void tst_GraphIndex::walk_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QList<int>>("locationCounts");

    QTest::newRow("stamp only") << QStringList() << QList<int>() << QList<int>();
    QTest::newRow("nine-line empty records, status with a trailing letter")
        << emptyRecord(QStringLiteral(" 1x ")) + emptyRecord(QStringLiteral("0"))
        << QList<int> {1, 0} << QList<int> {0, 0};
    {
        Record r;
        r.seriesLines << QStringLiteral("  location  ");
        r.ticks = QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        r.subTicks = QStringList {QString(), QString(), QString()};
        Record notLocation = r;
        notLocation.seriesLines.last() = QStringLiteral("LOCATION AXIS");
        QTest::newRow("location in any case; more text on the line is not")
            << r.lines() + notLocation.lines() << QList<int> {0, 0} << QList<int> {3, 0};
    }
    {
        Record r;
        r.status = QStringLiteral("1");
        r.mainPoints = QStringList {GraphFixture::point(2019.5, 0.4, 1)};
        r.secondPoints = QStringList {GraphFixture::point(2019.5, 0, 5)};
        r.limitLines = QStringList(6, GraphFixture::limit(2019, 0.5));
        QTest::newRow("limit count 3 ends six lines later")
            << r.lines() + emptyRecord() << QList<int> {1, 0} << QList<int> {0, 0};
    }
}

void tst_GraphIndex::walk()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, statuses);
    QFETCH(QList<int>, locationCounts);
    const QString path = m_dir.filePath(QStringLiteral("walk.plt"));
    QVERIFY(GraphFixture::write(path, lines));
    GraphIndex index;
    int count = -1;
    const auto error = BuildGraphIndex(path, index, count);
    QVERIFY2(!error, error ? qPrintable(error->message()) : "");
    QCOMPARE(count, int(statuses.size()));
    QCOMPARE(index.count(), int(statuses.size()));
    QCOMPARE(index.row(0).Title, QString()); // row 0 stays empty
    for (int n = 1; n <= count; ++n) {
        QCOMPARE(index.row(n).Status, statuses[n - 1]);
        QCOMPARE(index.row(n).LocationCount, locationCounts[n - 1]);
    }
}

void tst_GraphIndex::positionsSeekToStatusLines()
{
    Record a, b;
    a.status = QStringLiteral("1");
    a.title2 = QStringLiteral("  FOR DRUG ASPIRIN   ");
    b.title1 = QStringLiteral("NAUSEA");
    b.title2 = QStringLiteral("FOR DRUG  MORPHINE FOR DRUG USE");
    const QString path = m_dir.filePath(QStringLiteral("seek.plt"));
    QVERIFY(GraphFixture::write(path, a.lines() + b.lines(), 1));
    GraphIndex index;
    int count = 0;
    QVERIFY(!BuildGraphIndex(path, index, count));
    QCOMPARE(count, 2);
    QCOMPARE(index.row(1).Position, qint64(QByteArray("1.0.0AS01\r\n").size()));
    QVERIFY(index.row(2).Position > index.row(1).Position);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.seek(index.row(2).Position));
    QCOMPARE(file.readLine(), QByteArray("0\r\n"));
    // Titles are trimmed; the file's sort order (drug major) names the drug first.
    QCOMPARE(index.SortOrder, 1);
    QCOMPARE(index.row(1).Subtitle, QStringLiteral("FOR DRUG ASPIRIN"));
    QCOMPARE(index.row(1).MajorCaption, QStringLiteral("ASPIRIN"));
    QCOMPARE(index.row(1).MinorCaption, QStringLiteral("HEADACHE"));
    QCOMPARE(index.row(2).MajorCaption, QStringLiteral("MORPHINE FOR DRUG USE"));
}

// The index takes the file's sort order from its stamp as the graph window reads it, the older
// layout without a signature included: by drug, the drug is the major caption.
void tst_GraphIndex::theStampGivesTheSortOrder_data()
{
    QTest::addColumn<QByteArray>("stamp");
    QTest::addColumn<int>("sortOrder");
    QTest::newRow("by adverse event") << QByteArray("1.0.0AS00") << 0;
    QTest::newRow("by drug") << QByteArray("1.0.0AS01") << 1;
    QTest::newRow("by drug, with its study")
        << QByteArray("1.0.0AS01\t{AAAAAAAA-0000-0000-0000-000000000001}\ta.vxs") << 1;
    QTest::newRow("older layout, by drug") << QByteArray("1.001") << 1;
    QTest::newRow("older layout, by adverse event") << QByteArray("1.000") << 0;
}

void tst_GraphIndex::theStampGivesTheSortOrder()
{
    QFETCH(QByteArray, stamp);
    QFETCH(int, sortOrder);
    QByteArray bytes = stamp + "\r\n";
    for (const QString& line : Record().lines())
        bytes += line.toUtf8() + "\r\n";
    const QString path = m_dir.filePath(QStringLiteral("order.plt"));
    QVERIFY(TestEnvironment::writeFile(path, bytes));
    GraphIndex index;
    int count = 0;
    const auto error = BuildGraphIndex(path, index, count);
    QVERIFY2(!error, error ? qPrintable(error->message()) : "");
    QCOMPARE(index.SortOrder, sortOrder);
    QCOMPARE(index.row(1).MajorCaption,
        sortOrder == 1 ? QStringLiteral("ASPIRIN") : QStringLiteral("HEADACHE"));
}

// Neighbouring records share a title or not, and titles come back after others: each row
// names its own, and each distinct text is kept once.
void tst_GraphIndex::titlesRepeatedAndMetAgain()
{
    const QList<QPair<QString, QString>> titles {{"RASH", "FOR DRUG A"}, {"RASH", "FOR DRUG B"},
        {" RASH  ", "FOR DRUG B"}, {"ITCH", "FOR DRUG B"}, {"RASH", "FOR DRUG A"},
        {"ITCH", "FOR DRUG A "}};
    QStringList lines;
    for (const auto& [title, subtitle] : titles) {
        Record r;
        r.title1 = title;
        r.title2 = subtitle;
        lines += r.lines();
    }
    const QString path = m_dir.filePath(QStringLiteral("titles.plt"));
    QVERIFY(GraphFixture::write(path, lines));
    GraphIndex index;
    int count = 0;
    QVERIFY(!BuildGraphIndex(path, index, count));
    QCOMPARE(count, int(titles.size()));
    for (int n = 1; n <= count; ++n) {
        QCOMPARE(index.row(n).Title, titles[n - 1].first.trimmed());
        QCOMPARE(index.row(n).Subtitle, titles[n - 1].second.trimmed());
    }
    for (const char* text : {"RASH", "ITCH", "FOR DRUG A", "FOR DRUG B"})
        QCOMPARE(std::count(index.texts().begin(), index.texts().end(), QString(text)), 1);
}

void tst_GraphIndex::failures_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("cut"); // bytes cut off the end of the file written
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty line after the last record")
        << emptyRecord() + QStringList {QString()} << 0 << qint64(11) << "a status number";
    QStringList shortRecord = emptyRecord();
    shortRecord.removeLast();
    QTest::newRow("file ends inside a record")
        << shortRecord << 0 << qint64(10) << "a limit-line count";
    QStringList badCount = emptyRecord();
    badCount[5] = QStringLiteral("eleven");
    QTest::newRow("count that is no number") << badCount << 0 << qint64(7) << "a value-label count";
    QStringList negative = emptyRecord();
    negative[7] = QStringLiteral("-2");
    QTest::newRow("negative point count") << negative << 0 << qint64(9) << "a point count";

    // A file cut inside a line (its line end gone, or part of it) is cut, never a
    // file of fewer records: the part of the line is no line.
    Record limited;
    limited.limitLines = QStringList {GraphFixture::limit(2019, 0.5), GraphFixture::limit(2020, 1)};
    const QStringList two = limited.lines() + limited.lines();
    const qint64 lastLine = two.size() + 1; // the stamp is line 1
    QTest::newRow("cut inside the last limit line") << two << 5 << lastLine << "a limit line";
    QTest::newRow("cut between CR and LF") << two << 1 << lastLine << "a limit line";
    QTest::newRow("cut inside the limit-line count of a record without limits")
        << emptyRecord() + emptyRecord() << 2 << qint64(19) << "a limit-line count";
    QTest::newRow("cut inside the next record's status line")
        << emptyRecord() + QStringList {QStringLiteral("12")} << 3 << qint64(11)
        << "a status number";
    // A file that ends inside its first line is no graph file that lacks a stamp:
    // the file itself was cut short (line 0, the reason whole).
    QTest::newRow("cut inside the stamp")
        << QStringList() << 2 << qint64(0)
        << "the file ends inside its first line: it has been cut short";
}

void tst_GraphIndex::failures()
{
    QFETCH(QStringList, lines);
    QFETCH(int, cut);
    QFETCH(qint64, line);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("bad.plt"));
    QVERIFY(GraphFixture::write(path, lines));
    QVERIFY(QFile::resize(path, QFileInfo(path).size() - cut));

    // The holder's previous index and count survive a failed build.
    const QString good = m_dir.filePath(QStringLiteral("good.plt"));
    QVERIFY(GraphFixture::write(good, emptyRecord(QStringLiteral("1"))));
    GraphIndex index;
    int count = 0;
    QVERIFY(!BuildGraphIndex(good, index, count));

    const auto error = BuildGraphIndex(path, index, count);
    QVERIFY(error);
    QCOMPARE(error->file, path);
    QCOMPARE(error->line, line);
    QCOMPARE(error->expected, expected);
    QVERIFY(error->message().contains(
        line > 0 ? QStringLiteral(", line %1: ").arg(line) : QStringLiteral(": ") + expected));
    QCOMPARE(count, 1);
    QCOMPARE(index.row(1).Status, 1);

    QVERIFY(BuildGraphIndex(m_dir.filePath(QStringLiteral("missing.plt")), index, count));
}

QTEST_MAIN(tst_GraphIndex)
#include "tst_GraphIndex.moc"
