// tst_MergeFileScan: the one read of an import file before its merge -- the
// tally of its counts and the digests of its first parts, taken together,
// stopped when asked, and not made at all when nothing is asked.
#include "TestEnvironment.h"
#include "import/ImportTextReader.h"
#include "import/MergeFileScan.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

clsMergeFormat semicolons(const QString& numbers = QString())
{
    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral(";");
    format.DateFormat = 1; // dd/mm/yyyy
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;
    format.NumberLanguage = numbers;
    return format;
}

// `lines` report lines, the counts grouped with a point from line `grouped`
// on (none when negative); mixed line ends and a blank line, which the digest
// takes as the merge reads them.
QByteArray reports(int lines, int grouped = -1)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        const QByteArray atRisk = grouped >= 0 && i >= grouped
            ? QByteArray::number(1 + i % 900) + '.' + QByteArray::number(100 + i % 900)
            : QByteArray::number(100 + i % 900);
        bytes += "Rash;Aspirin;" + QByteArray::number(i % 7) + ';' + atRisk + ";15.01.2010"
            + (i % 3 == 0 ? "\r\n" : "\n");
        if (i == 2)
            bytes += "\r\n";
    }
    return bytes;
}

// The offset at which line `n` (from 0) of the file starts.
qint64 lineStart(const QString& path, int n)
{
    ImportTextReader reader;
    if (!reader.open(path))
        return -1;
    QByteArrayView line;
    for (int i = 0; i < n && reader.readLineBytes(line); ++i) { }
    return reader.pos();
}

} // namespace

class tst_MergeFileScan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneReadTalliesAndTakesEveryDigest();
    void theReadStopsWhenItKnowsAllItWasAsked();
    void theLinesAfterAnEarlierPartAreSampledAlone_data();
    void theLinesAfterAnEarlierPartAreSampledAlone();
    void nothingIsReadWhenNothingIsAsked();
    void theDatesAreReadForTheirOrder();
    void aStopEndsTheRead();
    void aHeadingIsNoRecordOfTheSample_data();
    void aHeadingIsNoRecordOfTheSample();

private:
    QString write(const QByteArray& bytes);
    QTemporaryDir dir;
    int files = 0;
};

void tst_MergeFileScan::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

QString tst_MergeFileScan::write(const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("reports%1.txt").arg(++files));
    if (!TestEnvironment::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The tally is the whole file's, as ThousandsLook::OfFile tallies it, and
// each digest is the one a read of the file cut at its offset takes: of the
// first part up to a line start, the whole file, nothing at all, or, at an
// offset inside a line or its line end, of the lines before and that line
// as a last line without its end (a read made while the line was still being
// written); past the end there is none.
void tst_MergeFileScan::oneReadTalliesAndTakesEveryDigest()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    // Large enough for the digest to fold several blocks.
    const QByteArray bytes = reports(20000, 19990);
    const QString path = write(bytes);
    const qint64 size = bytes.size();
    const qint64 crlf = bytes.indexOf("\r\n", lineStart(path, 7000)) + 1; // between CR and LF
    const QList<qint64> ends {lineStart(path, 5000), 0, size, lineStart(path, 3),
        lineStart(path, 5000) + 1, lineStart(path, 5000) - 1, crlf, size - 1, size + 40,
        lineStart(path, 19999)};
    MergeFileScan::EarlierParts earlier;
    for (const qint64 end : ends)
        earlier.insert(end, "0123456789abcdef");

    MergeFileScan::Result result;
    MergeFileScan::Progress progress;
    QVERIFY(
        MergeFileScan::Run(MergeFileScan::ForMerge(path, semicolons(), earlier), result, progress));

    const ThousandsLook::Tally whole = ThousandsLook::OfFile(path, semicolons());
    QCOMPARE(result.tally.point.grouped, whole.point.grouped);
    QCOMPARE(result.tally.point.grouped, qint64(10));
    QCOMPARE(result.tally.point.example, whole.point.example);
    QCOMPARE(result.tally.groupedBy(), QLatin1Char('.'));
    for (const qint64 end : ends) {
        const QString cut = write(bytes.left(end));
        const QByteArray digest = end > size ? QByteArray() : ImportTextReader::Digest(cut, end);
        QCOMPARE(result.digests.value(end), digest);
        QCOMPARE(result.digests.contains(end), !digest.isEmpty());
    }
    QVERIFY(result.linesAfter.isEmpty()); // no digest is an earlier one
    QCOMPARE(progress.read.load(), size);
    QCOMPARE(progress.total.load(), size);
}

// A tally both separators settle needs no more lines; the digests still
// reach their offsets. A file whose language is named is read only as far as
// the digests ask, unless it begins with an earlier part: then it is read to
// its end, and the lines after that part counted.
void tst_MergeFileScan::theReadStopsWhenItKnowsAllItWasAsked()
{
    QByteArray bytes = "Rash;Aspirin;2.5;1,5;15.01.2010\r\n" + reports(20000);
    const QString path = write(bytes);
    const qint64 middle = lineStart(path, 10000);
    const qint64 later = lineStart(path, 15000);
    const QByteArray other = "0123456789abcdef";

    MergeFileScan::Result result;
    MergeFileScan::Progress settled;
    QVERIFY(MergeFileScan::Run(MergeFileScan::ForMerge(path, semicolons(), {}), result, settled));
    QVERIFY(result.tally.settled());
    QVERIFY(settled.read.load() < middle);

    MergeFileScan::Progress named;
    QVERIFY(MergeFileScan::Run(
        MergeFileScan::ForMerge(path, semicolons(QStringLiteral("de_DE")), {{middle, other}}),
        result, named));
    QCOMPARE(result.digests.value(middle), ImportTextReader::Digest(path, middle));
    QVERIFY(named.read.load() <= middle + 100);
    QCOMPARE(result.tally.point.decimals, qint64(0));
    QVERIFY(result.linesAfter.isEmpty());

    MergeFileScan::Progress counted;
    const MergeFileScan::EarlierParts parts {
        {middle, other}, {middle, ImportTextReader::Digest(path, middle)}, {later, other}};
    QVERIFY(MergeFileScan::Run(
        MergeFileScan::ForMerge(path, semicolons(QStringLiteral("de_DE")), parts), result,
        counted));
    QCOMPARE(counted.read.load(), qint64(bytes.size()));
    // 20,002 lines: the first, a blank one, and the reports.
    QCOMPARE(result.linesAfter, (QHash<qint64, qint64> {{middle, 10002}}));
}

// The lines after a part an earlier merge read are sampled by themselves,
// those that may be records (no blank line, no heading): the line the part
// ends in (a last line the merge read before it had its end) is no line after
// it. A file that does not begin with that part has no such sample.
void tst_MergeFileScan::theLinesAfterAnEarlierPartAreSampledAlone_data()
{
    QTest::addColumn<QByteArray>("part");   // what the earlier merge read
    QTest::addColumn<QByteArray>("file");   // the file read now
    QTest::addColumn<QStringList>("after"); // the lines sampled after the part; {"-"}: none
    const QByteArray first = reports(30);
    QTest::newRow("a report file that grew")
        << first << first + "New;Aspirin;1;2;15.01.2010\n\r\nOther;Aspirin;1;2;15.01.2010\n"
        << QStringList {"New;Aspirin;1;2;15.01.2010", "Other;Aspirin;1;2;15.01.2010"};
    QTest::newRow("its last line ended after the merge")
        << first + "Last;Aspirin;1;2;15.01.2010"
        << first + "Last;Aspirin;1;2;15.01.2010\nNew;Aspirin;1;2;15.01.2010\n"
        << QStringList {"New;Aspirin;1;2;15.01.2010"};
    QTest::newRow("nothing follows") << first << first << QStringList {};
    QTest::newRow("another beginning")
        << first << "Changed" + first.mid(4) + "New;Aspirin;1;2;15.01.2010\n"
        << QStringList {"-"};
}

void tst_MergeFileScan::theLinesAfterAnEarlierPartAreSampledAlone()
{
    QFETCH(QByteArray, part);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, after);
    const qint64 end = part.size();
    const QByteArray digest = ImportTextReader::Digest(write(part), end);
    MergeFileScan::Request request
        = MergeFileScan::ForMerge(write(file), semicolons(), {{end, digest}});
    request.sample = true;
    MergeFileScan::Result result;
    MergeFileScan::Progress progress;
    QVERIFY(MergeFileScan::Run(request, result, progress));
    if (after == QStringList {"-"}) {
        QVERIFY(result.samplesAfter.isEmpty());
        return;
    }
    QVERIFY(result.samplesAfter.contains(end));
    const RecordSample& sampled = result.samplesAfter.value(end);
    QVERIFY(sampled.whole());
    QStringList lines;
    for (const RecordSample::Line& line : sampled.sample())
        lines << QString::fromLatin1(line.bytes);
    lines.sort();
    QCOMPARE(lines, after);
    QCOMPARE(sampled.lines(), qint64(after.size()));
}

void tst_MergeFileScan::nothingIsReadWhenNothingIsAsked()
{
    const MergeFileScan::Request request = MergeFileScan::ForMerge(
        dir.filePath(QStringLiteral("none.txt")), semicolons(QStringLiteral("en_US")), {});
    QVERIFY(!MergeFileScan::Needed(request));
    QVERIFY(MergeFileScan::Needed(MergeFileScan::ForMerge(request.path, semicolons(), {})));
    MergeFileScan::Result result;
    MergeFileScan::Progress progress;
    QVERIFY(MergeFileScan::Run(request, result, progress));
    QCOMPARE(progress.total.load(), qint64(0));
    QCOMPARE(progress.read.load(), qint64(0));
}

// The dates of the whole file are read for the order the format reads them
// in, a file whose language is named too; dates that settle the question stop
// the read.
void tst_MergeFileScan::theDatesAreReadForTheirOrder()
{
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes
            += QByteArray("Rash;Aspirin;1;2;") + (i == 19999 ? "03.13.2019" : "01.03.2019") + "\n";
    const QString path = write(bytes);
    const clsMergeFormat german = semicolons(QStringLiteral("de_DE")); // dd/mm/yyyy
    MergeFileScan::Request request = MergeFileScan::ForMerge(path, german, {});
    QVERIFY(!MergeFileScan::Needed(request));
    request.dateOrder = DateOrderLook::ReadingOf(german);
    QVERIFY(MergeFileScan::Needed(request));

    MergeFileScan::Result result;
    MergeFileScan::Progress whole;
    QVERIFY(MergeFileScan::Run(request, result, whole));
    QCOMPARE(whole.read.load(), qint64(bytes.size()));
    QCOMPARE(result.dateOrder.eitherWay, qint64(19999));
    QCOMPARE(result.dateOrder.other, qint64(1));
    QCOMPARE(result.dateOrder.otherExample, QStringLiteral("03.13.2019"));
    QVERIFY(result.dateOrder.inDoubt(true));

    bytes.prepend("Rash;Aspirin;1;2;03.13.2019\n");
    request.path = write(bytes);
    MergeFileScan::Progress settled;
    QVERIFY(MergeFileScan::Run(request, result, settled));
    QVERIFY(result.dateOrder.settled());
    QVERIFY(settled.read.load() < bytes.size() / 2);
}

// A stop asked for ends the read within a few thousand lines, and says it
// did not read all it was asked.
void tst_MergeFileScan::aStopEndsTheRead()
{
    const QString path = write(reports(50000));
    MergeFileScan::Result result;
    MergeFileScan::Progress progress;
    progress.stop = true;
    QVERIFY(!MergeFileScan::Run(MergeFileScan::ForMerge(path, semicolons(), {}), result, progress));
    QVERIFY(progress.read.load() < QFileInfo(path).size() / 2);
}

void tst_MergeFileScan::aHeadingIsNoRecordOfTheSample_data()
{
    QTest::addColumn<QByteArray>("heading");
    QTest::addColumn<int>("records");
    const QByteArray german = "Nebenwirkung;Arzneimittel;Anzahl;Exponierte;Datum\r\n";
    QTest::newRow("a spreadsheet's heading, a file sampled whole") << german << 50;
    QTest::newRow("a spreadsheet's heading, a file sampled in part") << german << 30000;
    QTest::newRow("no heading") << QByteArray() << 30000;
    QTest::newRow("a blank line before the heading") << "  \r\n" + german << 30000;
}

// The sample counts the file's records: a heading line, whatever its
// language, is none of them, even where the sample stands for the file.
void tst_MergeFileScan::aHeadingIsNoRecordOfTheSample()
{
    QFETCH(QByteArray, heading);
    QFETCH(int, records);
    const QString path = write(heading + reports(records));
    MergeFileScan::Request request
        = MergeFileScan::ForMerge(path, semicolons(QStringLiteral("C")), {});
    request.sample = true;
    MergeFileScan::Result result;
    MergeFileScan::Progress progress;
    QVERIFY(MergeFileScan::Run(request, result, progress));
    QCOMPARE(result.sample.lines(), qint64(records));
    QCOMPARE(result.sample.whole(), records < RecordSample::Size);
}

QTEST_GUILESS_MAIN(tst_MergeFileScan)
#include "tst_MergeFileScan.moc"
