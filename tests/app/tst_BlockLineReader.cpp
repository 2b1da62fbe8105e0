// Tests of the block line reader against the line-at-a-time reader it stands
// in for: the same lines, positions and CR LF flag on generated files whose
// line ends fall on and around the edges of its blocks.
#include "TestEnvironment.h"
#include "app/BlockLineReader.h"
#include "app/FileUtils.h"

#include <QBuffer>
#include <QTest>

#include <algorithm>
#include <cstring>

class tst_BlockLineReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void sameLinesAsTheLineReader_data();
    void sameLinesAsTheLineReader();
    void seekGoesBackAndOn();
    void limitStopsTheReading_data();
    void limitStopsTheReading();
    void failedReadStops();
};

namespace {

constexpr qsizetype Block = BlockLineReader::BlockSize;

// Lines of pseudo-random lengths, ends drawn from `ends` in turn.
QByteArray Generated(qsizetype size, const QList<QByteArray>& ends, int seed)
{
    QByteArray text;
    quint32 h = quint32(seed);
    int turn = 0;
    while (text.size() < size) {
        h = h * 1103515245u + 12345u;
        const int length = int((h >> 8) % 200);
        for (int i = 0; i < length; ++i)
            text += char('a' + (h >> (i % 16)) % 26);
        text += ends[turn++ % ends.size()];
    }
    return text;
}

} // namespace

void tst_BlockLineReader::sameLinesAsTheLineReader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("longest"); // the longest line held whole; -1 for every one
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("one line, no end") << QByteArray("abc") << -1;
    QTest::newRow("blank lines") << QByteArray("\r\n\n\r\r\n\n") << -1;
    QTest::newRow("lone CR last") << QByteArray("a\rb\r") << -1;
    QTest::newRow("LF CR") << QByteArray("a\n\rb\n\r") << -1;
    QTest::newRow("LF, three blocks") << Generated(3 * Block, {"\n"}, 1) << -1;
    QTest::newRow("CR LF, three blocks") << Generated(3 * Block, {"\r\n"}, 2) << -1;
    QTest::newRow("mixed ends, three blocks")
        << Generated(3 * Block, {"\r\n", "\r", "\n"}, 3) << -1;
    QTest::newRow("CR LF split by the block edge") << QByteArray(Block - 1, 'x') + "\r\nnext\r\n"
                                                   << -1;
    QTest::newRow("lone CR on the block edge") << QByteArray(Block - 1, 'x') + "\rnext" << -1;
    QTest::newRow("CR the last byte of a block and of the file")
        << QByteArray(Block - 1, 'x') + "\r" << -1;
    QTest::newRow("LF on the block edge") << QByteArray(Block - 1, 'x') + "\nnext\n" << -1;
    QTest::newRow("a line longer than two blocks")
        << "first\r\n" + QByteArray(2 * Block + 17, 'y') + "\r\nlast" << -1;
    // Lines longer than the longest held whole come in pieces that make
    // the same lines, their ends wherever the pieces and blocks fall.
    QTest::newRow("in pieces: mixed ends, three blocks")
        << Generated(3 * Block, {"\r\n", "\r", "\n"}, 4) << 50;
    QTest::newRow("in pieces: the longest held whole") << QByteArray("12345\r\n123456\n") << 5;
    QTest::newRow("in pieces: a line of two blocks")
        << "first\r\n" + QByteArray(2 * Block + 17, 'y') + "\r\nlast" << int(Block / 2);
    QTest::newRow("in pieces: CR LF split by the block edge") << QByteArray(Block - 1, 'x')
            + "\r\nnext\r\n" << 1000;
    QTest::newRow("in pieces: CR the last byte of a block and of the file")
        << QByteArray(Block - 1, 'x') + "\r" << 1000;
    QTest::newRow("in pieces: a last line without its end")
        << "a\n" + QByteArray(3 * Block, 'z') << 1000;
}

void tst_BlockLineReader::sameLinesAsTheLineReader()
{
    QFETCH(QByteArray, text);
    QFETCH(int, longest);
    QBuffer expectedSource(&text);
    QVERIFY(expectedSource.open(QIODevice::ReadOnly));
    QBuffer source(&text);
    QVERIFY(source.open(QIODevice::ReadOnly));

    BlockLineReader reader(source);
    reader.setLongestLine(longest);
    bool crlf = false;
    QByteArray expected;
    int lines = 0;
    while (!expectedSource.atEnd()) {
        FileUtils::ReadRawLineAnyEol(expectedSource, expected, crlf);
        QVERIFY(!reader.atEnd());
        QByteArrayView piece;
        QVERIFY(reader.next(piece));
        // A line comes whole when it is no longer than the longest, else
        // its first `longest` bytes and then pieces of at most a block.
        QByteArray line = piece.toByteArray();
        QCOMPARE(reader.lineGoesOn(), longest >= 0 && expected.size() > longest);
        if (reader.lineGoesOn())
            QCOMPARE(piece.size(), qsizetype(longest));
        while (reader.lineGoesOn()) {
            QVERIFY(reader.next(piece));
            QVERIFY(piece.size() <= std::max<qsizetype>(longest, Block));
            line += piece.toByteArray();
        }
        QCOMPARE(line, expected);
        QCOMPARE(reader.pos(), expectedSource.pos());
        QCOMPARE(reader.crlfSeen(), crlf);
        ++lines;
    }
    QVERIFY(reader.atEnd());
    QByteArrayView line;
    QVERIFY(!reader.next(line));
    QVERIFY(!reader.failed());
    QCOMPARE(lines,
        int(text.count('\n') + text.count('\r') - text.count("\r\n")
            + (text.isEmpty() || text.endsWith('\n') || text.endsWith('\r') ? 0 : 1)));
}

// Seeking to line starts near (inside the bytes read) and far (beyond them,
// back and on) reads the same lines as reading through, from a device that
// does not begin at its start.
void tst_BlockLineReader::seekGoesBackAndOn()
{
    QByteArray text = "skipped\n" + Generated(3 * Block, {"\r\n", "\n", "\r"}, 4);
    QBuffer source(&text);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QVERIFY(source.seek(8));
    BlockLineReader reader(source);
    QList<qint64> starts;
    QList<QByteArray> lines;
    QByteArrayView line;
    for (qint64 at = reader.pos(); reader.next(line); at = reader.pos()) {
        starts << at;
        lines << line.toByteArray();
    }
    QVERIFY(lines.size() > 100);
    const qsizetype last = lines.size() - 1;
    for (const qsizetype i : {qsizetype(0), qsizetype(1), last, last / 2, last / 2 + 1,
             qsizetype(2), last - 1, last / 3}) {
        QVERIFY(reader.seek(starts[i]));
        QCOMPARE(reader.pos(), starts[i]);
        QVERIFY(reader.next(line));
        QCOMPARE(line.toByteArray(), lines[i]);
        if (i < last) {
            QVERIFY(reader.next(line));
            QCOMPARE(line.toByteArray(), lines[i + 1]);
        }
    }
}

void tst_BlockLineReader::limitStopsTheReading_data()
{
    QTest::addColumn<qint64>("limit");
    // Past the first block, so the limit cuts a read that the block size
    // alone would not.
    QTest::newRow("within the first block") << qint64(Block / 3);
    QTest::newRow("past the first block") << qint64(Block + Block / 2);
    QTest::newRow("at a block's edge") << qint64(Block);
}

// With a limit, the lines are those of the device's first `limit` bytes, the
// last one cut there; lifting the limit reads on from there to the end, as
// for a file that grew while it was read.
void tst_BlockLineReader::limitStopsTheReading()
{
    QFETCH(qint64, limit);
    QByteArray text = Generated(3 * Block, {"\r\n", "\n"}, 7);
    QBuffer source(&text);
    QVERIFY(source.open(QIODevice::ReadOnly));
    BlockLineReader reader(source);
    reader.setLimit(limit);
    QList<QByteArray> lines;
    QByteArrayView line;
    while (reader.next(line))
        lines << line.toByteArray();
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.failed());
    QCOMPARE(reader.pos(), limit);
    const QByteArray head = text.left(limit);
    QVERIFY2(head.back() != '\r' && head.back() != '\n', "the limit cuts a line in two");
    QCOMPARE(lines.last(), head.mid(head.lastIndexOf('\n') + 1));
    QCOMPARE(lines.size(), head.count('\n') + 1);

    reader.setLimit(-1);
    QVERIFY(!reader.atEnd());
    QByteArray rest;
    while (reader.next(line))
        rest += line.toByteArray() + '|';
    QByteArray expected = text.mid(limit);
    expected.replace("\r\n", "|").replace('\n', '|');
    QCOMPARE(rest, expected);
}

void tst_BlockLineReader::failedReadStops()
{
    // A device that fails after its first block.
    class Failing : public QIODevice {
    public:
        qint64 readData(char* data, qint64 size) override
        {
            if (given)
                return -1;
            given = true;
            std::memset(data, 'z', size_t(size));
            data[10] = '\n';
            return size;
        }
        qint64 writeData(const char*, qint64) override { return -1; }
        bool given = false;
    } device;
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    BlockLineReader reader(device);
    QByteArrayView line;
    QVERIFY(reader.next(line));
    QCOMPARE(line.size(), 10);
    while (reader.next(line)) { }
    QVERIFY(reader.failed());
    QVERIFY(reader.atEnd());
}

QTEST_GUILESS_MAIN(tst_BlockLineReader)
#include "tst_BlockLineReader.moc"
