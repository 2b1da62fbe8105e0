// Tests of PreviewLineIndex: the lines of an import file as the merge reads them.
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "import/ImportTextReader.h"
#include "import/PreviewLineIndex.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The lines of the file as the merge reads them; none when it cannot be opened
// (which the index, built from the same file, then tells).
QStringList mergedLines(const QString& path)
{
    ImportTextReader reader;
    QStringList merged;
    QString text;
    if (reader.open(path))
        while (reader.readLine(text))
            merged << text;
    return merged;
}

} // namespace

class tst_PreviewLineIndex : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lines_data();
    void lines();
    void latin1LinesAreCounted_data();
    void latin1LinesAreCounted();
    void sameLinesAsTheMerge_data();
    void sameLinesAsTheMerge();
    void linesFarIntoTheFileInAnyOrder();
    void longLines_data();
    void longLines();
    void missingFile();
    void onlyARegularFileIsIndexed_data();
    void onlyARegularFileIsIndexed();

private:
    QString write(const QByteArray& bytes);
    QTemporaryDir dir;
    int count = 0;
};

void tst_PreviewLineIndex::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

QString tst_PreviewLineIndex::write(const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("f%1.txt").arg(++count));
    if (!TestEnvironment::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_PreviewLineIndex::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("LF, last line ended") << QByteArray("a\nb\n") << QStringList {"a", "b"};
    QTest::newRow("LF, last line open") << QByteArray("a\nb") << QStringList {"a", "b"};
    QTest::newRow("CR LF") << QByteArray("x\r\ny\r\n") << QStringList {"x", "y"};
    QTest::newRow("CR only") << QByteArray("x\ry\rz") << QStringList {"x", "y", "z"};
    QTest::newRow("mixed ends") << QByteArray("a\r\nb\nc\rd") << QStringList {"a", "b", "c", "d"};
    QTest::newRow("empty lines kept")
        << QByteArray("a\n\n\r\n\rb\n") << QStringList {"a", "", "", "", "b"};
    QTest::newRow("LF then CR is two ends") << QByteArray("a\n\rb") << QStringList {"a", "", "b"};
    QTest::newRow("first character LF") << QByteArray("\nx") << QStringList {"", "x"};
    QTest::newRow("CR as last byte") << QByteArray("a\r") << QStringList {"a"};
    QTest::newRow("empty file") << QByteArray() << QStringList {};
    QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBFM\xC3\xA9ni\xC3\xA8re\n")
                                             << QStringList {QStringLiteral("Ménière")};
    QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QStringList {};
    QTest::newRow("Latin-1 line, UTF-8 line")
        << QByteArray("M\xE9ni\xE8re\r\nM\xC3\xA9ni\xC3\xA8re")
        << QStringList {QStringLiteral("Ménière"), QStringLiteral("Ménière")};
    QTest::newRow("mark skipped before a Latin-1 line")
        << QByteArray("\xEF\xBB\xBFx\xE9") << QStringList {QStringLiteral("xé")};
    QTest::newRow("UTF-8 cut short at the end")
        << QByteArray("ab\n\xC3") << QStringList {"ab", QStringLiteral("Ã")};
}

void tst_PreviewLineIndex::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    PreviewLineIndex index;
    QVERIFY(index.build(write(bytes)));
    QCOMPARE(index.lineCount(), qint64(expected.size()));
    QStringList got;
    for (qint64 i = 0; i < index.lineCount(); ++i)
        got << index.line(i);
    QCOMPARE(got, expected);
    QCOMPARE(index.line(index.lineCount()), QString()); // past the end: nothing
    QCOMPARE(index.line(-1), QString());
}

void tst_PreviewLineIndex::latin1LinesAreCounted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("latin1"); // lines that are not UTF-8
    QTest::addColumn<qint64>("first");  // the first of them, from 0
    QTest::newRow("UTF-8 and ASCII") << QByteArray("a\nM\xC3\xA9\n") << qint64(0) << qint64(-1);
    QTest::newRow("a mark, then Latin-1")
        << QByteArray("\xEF\xBB\xBFx\xE9\r\ny") << qint64(1) << qint64(0);
    QTest::newRow("bytes that are no UTF-8 in the second line, then the last")
        << QByteArray("ok\nBad\xFF\xFEUtf\r\nx\xE9") << qint64(2) << qint64(1);
    QTest::newRow("UTF-8 cut short at the end") << QByteArray("ab\n\xC3") << qint64(1) << qint64(1);
}

// The lines the reader takes as Latin-1, to be told before the merge.
void tst_PreviewLineIndex::latin1LinesAreCounted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, latin1);
    QFETCH(qint64, first);
    PreviewLineIndex index;
    QVERIFY(index.build(write(bytes)));
    QCOMPARE(index.latin1Lines(), latin1);
    QCOMPARE(index.firstLatin1Line(), first);
}

void tst_PreviewLineIndex::sameLinesAsTheMerge_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("mixed, Latin-1") << QByteArray("\xE9t\xE9\r\r\n\n\rend\r");
    QTest::newRow("UTF-8 with mark, CR only")
        << QByteArray("\xEF\xBB\xBF\xC3\xA9\r\xE2\x82\xAC;1;2\r\r");
    // A block boundary between CR and LF must not make an empty line.
    QByteArray big;
    while (big.size() < (1 << 20) - 2000)
        big += QByteArray(1000, 'a') + "\r\n";
    big += QByteArray((1 << 20) - 1 - big.size(), 'b') + "\r\nnext\n"; // CR at the edge
    QTest::newRow("CR LF across the read block") << big;
}

void tst_PreviewLineIndex::sameLinesAsTheMerge()
{
    QFETCH(QByteArray, bytes);
    const QString path = write(bytes);

    const QStringList merged = mergedLines(path);

    PreviewLineIndex index;
    QVERIFY(index.build(path));
    QStringList previewed;
    for (qint64 i = 0; i < index.lineCount(); ++i)
        previewed << index.line(i);
    QCOMPARE(previewed, merged);
}

// The index keeps a few line starts and reads lines back in groups: every
// line of a file of many groups, read in any order (scrolled far down and up
// again), is the line the merge reads, whatever its length and line end.
void tst_PreviewLineIndex::linesFarIntoTheFileInAnyOrder()
{
    QRandomGenerator random(7);
    const QByteArray ends[] = {"\n", "\r\n", "\r"};
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i) {
        // Mostly short lines, some empty, some of nearly a long line's length.
        const int length = i % 997 == 0 ? 4095 : int(random.bounded(60));
        QByteArray line(length, 'a' + char(i % 26));
        if (length > 3 && i % 13 == 0)
            line[1] = '\xE9'; // Latin-1
        bytes += line + ends[random.bounded(3)];
    }
    bytes += "last line, no end";
    const QString path = write(bytes);

    const QStringList merged = mergedLines(path);

    PreviewLineIndex index;
    QVERIFY(index.build(path));
    QCOMPARE(index.lineCount(), qint64(merged.size()));
    QList<qint64> order;
    for (qint64 i = index.lineCount() - 1; i >= 0; i -= 3)
        order << i; // from the end up, a group at a time backwards
    for (int i = 0; i < 3000; ++i)
        order << qint64(random.bounded(int(index.lineCount()))); // jumps anywhere
    for (qint64 i = 0; i < index.lineCount(); ++i)
        order << i; // every line, in order
    for (const qint64 i : std::as_const(order))
        QCOMPARE(index.line(i), merged[i]);
}

void tst_PreviewLineIndex::longLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("cut"); // the index ends at a long line

    const QByteArray x4095(4095, 'x');
    const QByteArray x4096(4096, 'x');
    QTest::newRow("4095 characters: an ordinary line")
        << "short\n" + x4095 + "\nafter\n"
        << QStringList {"short", QString::fromLatin1(x4095), "after"} << false;
    QTest::newRow("CR LF after 4095 characters")
        << x4095 + "\r\nb" << QStringList {QString::fromLatin1(x4095), "b"} << false;
    QTest::newRow("4096 characters end the index")
        << "short\n" + x4096 + "\nafter\n"
        << QStringList {"short", QString::fromLatin1(x4096)} << true;
    QTest::newRow("no line end in several blocks: its first 4096 characters")
        << QByteArray(3 * (1 << 20) + 5, 'x') << QStringList {QString::fromLatin1(x4096)} << true;
    QByteArray accents("a");
    for (int i = 0; i < 3000; ++i)
        accents += "\xC3\xA9";
    QTest::newRow("UTF-8 cut inside a character")
        << accents << QStringList {"a" + QString(2047, QChar(0xE9))} << true;
    QByteArray afterMany;
    QStringList manyExpected;
    for (int i = 0; i < 1000; ++i) {
        afterMany += QByteArray::number(i) + "\r\n";
        manyExpected << QString::number(i);
    }
    QTest::newRow("UTF-8 cut inside a character, after many lines")
        << afterMany + accents << manyExpected + QStringList {"a" + QString(2047, QChar(0xE9))}
        << true;
    QTest::newRow("Latin-1 stays Latin-1 at the cut")
        << QByteArray(4095, 'y') + "\xE9z" << QStringList {QString(4095, 'y') + QChar(0xE9)}
        << true;
}

void tst_PreviewLineIndex::longLines()
{
    // A preview shows lines: a line of 4096 characters or more is its last row,
    // read no further than those 4096.
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QFETCH(bool, cut);
    PreviewLineIndex index;
    QVERIFY(index.build(write(bytes)));
    QCOMPARE(index.endsAtLongLine(), cut);
    QStringList got;
    for (qint64 i = 0; i < index.lineCount(); ++i)
        got << index.line(i);
    QCOMPARE(got, expected);
}

void tst_PreviewLineIndex::missingFile()
{
    PreviewLineIndex index;
    QString error;
    QVERIFY(!index.build(dir.filePath(QStringLiteral("none.txt")), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(index.lineCount(), 0);
}

// The file is opened once, without waiting, and what was opened is what is checked and
// indexed: a FIFO (which would hold the window), a device or a folder is refused as the
// merge refuses it; a link to the user's file is the user's way to it and is read.
void tst_PreviewLineIndex::onlyARegularFileIsIndexed_data()
{
    NotAFile::AddRows(true);
}

void tst_PreviewLineIndex::onlyARegularFileIsIndexed()
{
    QFETCH(int, kind);
    const QString path = dir.filePath(QStringLiteral("special%1.txt").arg(++count));
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), path,
        "\xEF\xBB\xBF"
        "first\r\nsecond\r\n");
    PreviewLineIndex index;
    QString error;
    bool built = false;
    {
        FifoWatchdog watchdog(path);
        built = index.build(path, &error);
        QVERIFY(watchdog.finished());
    }
    if (NotAFile::Kind(kind) == NotAFile::Kind::FileLink) {
        QVERIFY2(built, qPrintable(error));
        QCOMPARE(index.lineCount(), 2);
        QCOMPARE(index.line(0), QStringLiteral("first")); // past the byte-order mark
        return;
    }
    QVERIFY(!built);
    QCOMPARE(error, QStringLiteral("it is not a regular file"));
    QCOMPARE(index.lineCount(), 0);
}

QTEST_GUILESS_MAIN(tst_PreviewLineIndex)
#include "tst_PreviewLineIndex.moc"
