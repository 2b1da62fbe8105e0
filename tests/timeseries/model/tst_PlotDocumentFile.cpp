// Tests of the plot document file: byte-exact round trips of the committed
// fixtures, field-by-field round trips, the order and reading of lines, the
// columns an older file may lack, corrupt files, and a fuzz run over mutations
// of the fixtures.
#include "PlotDocumentSamples.h"
#include "TestEnvironment.h"
#include "timeseries/model/PlotDocumentFile.h"
#include "timeseries/model/XmlValueLimit.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace PlotDocumentFile;

namespace {

// Checks that plot documents survive the file format. Committed fixtures must be what the writer
// makes of the sample documents, and fields, lines and sides must come back when read. Older files
// may lack columns, corrupt or oversized input must be refused without touching the target, and
// random mutations must be read or refused. The helpers load fixtures from the test data folder,
// read with a warning instead of a failure, and edit one attribute in raw bytes, so each case
// starts from a known good file. Most slots compare Write output or Samples::Difference, so any
// field the reader drops or misplaces shows as a byte or field mismatch. The oversize and fuzz
// slots also run ReadByStreamReader and require it to agree with Read.
QByteArray fixture(const char* name)
{
    return TestEnvironment::readFile(QStringLiteral(VIGITRAX_TEST_DATA "/") + QLatin1String(name));
}

// Returns the document even when Read fails, so a failed read shows up as a warning and then as a
// field mismatch in the caller's QCOMPARE.
PlotDocument readOk(const QByteArray& bytes, const QString& path = QStringLiteral("x.TS"))
{
    PlotDocument doc;
    ReadError error;
    if (!Read(bytes, path, doc, error))
        qWarning() << "read failed:" << error.Number << error.Description;
    return doc;
}

// Replaces the first attribute `name="..."` after `after` in the file.
QByteArray withAttribute(
    QByteArray bytes, const QByteArray& name, const QByteArray& value, qsizetype after = 0)
{
    // The leading space and trailing `="` match a whole attribute name only, so searching for Unit
    // does not hit Units or an attribute ending in Unit.
    const qsizetype at = bytes.indexOf(" " + name + "=\"", after);
    if (at < 0)
        return bytes;
    // Skips the space, the equals sign and the opening quote: with at = 10 and name Colour (6
    // bytes), start is 19, the first byte of the value.
    const qsizetype start = at + name.size() + 3;
    const qsizetype end = bytes.indexOf('"', start);
    return bytes.replace(start, end - start, value);
}

// Removes the first attribute `name="..."` after `after` from the file.
QByteArray withoutAttribute(QByteArray bytes, const QByteArray& name, qsizetype after = 0)
{
    const qsizetype at = bytes.indexOf(" " + name + "=\"", after);
    if (at < 0)
        return bytes;
    const qsizetype end = bytes.indexOf('"', at + name.size() + 3);
    // Removes from the leading space through the closing quote, so no double blank is left between
    // the neighbouring attributes.
    return bytes.remove(at, end + 1 - at);
}

} // namespace

class tst_PlotDocumentFile : public QObject {
    Q_OBJECT
private slots:
    // Must run before any slot, since fixture() and the samples rely on the test environment it
    // sets up.
    void initTestCase() { TestEnvironment::init(); }

    // The committed files are what the writer makes of the sample documents,
    // and each reads and writes back byte for byte.
    void fixturesRoundTripByteForByte_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("scatter");
        QTest::newRow("time series") << QStringLiteral("TimeSeries.TS") << false;
        QTest::newRow("scatter") << QStringLiteral("Scatter.SP") << true;
    }
    void fixturesRoundTripByteForByte()
    {
        QFETCH(QString, file);
        QFETCH(bool, scatter);
        const QByteArray bytes = fixture(file.toLatin1().constData());
        QVERIFY(!bytes.isEmpty());
        const PlotDocument sample
            = scatter ? PlotDocumentSamples::Scatter() : PlotDocumentSamples::TimeSeries();
        // The writer is checked against the committed bytes before any reading, so a change in the
        // writer fails here even if the reader would accept it.
        QCOMPARE(Write(sample), bytes);
        PlotDocument doc;
        ReadError error;
        // The sample's own FileName is passed because the reader takes the name from the path, and
        // Difference compares it too.
        QVERIFY2(Read(bytes, sample.FileName, doc, error), qPrintable(error.Description));
        QCOMPARE(Write(doc), bytes);
        QCOMPARE(PlotDocumentSamples::Difference(sample, doc), QString());
        // UTF-8, LF only, C-locale numbers, a version on the root.
        QVERIFY(!bytes.contains('\r'));
        QVERIFY(bytes.startsWith(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlotDocument version=\"1\">"));
        // Only the time series sample holds non-ASCII text, so this check shows its UTF-8 bytes
        // reach the file unchanged.
        QVERIFY(scatter || bytes.contains("ümlaut"));
    }

    // A plot large enough to be written line by line side by side reads back
    // equal, and the pieces handed to a sink join to the same bytes.
    void largePlotsRoundTrip()
    {
        // Twelve lines of 3000 samples make the writer hand its output to the sink in more than
        // one piece.
        const PlotDocument sample = PlotDocumentSamples::Large(12, 3000);
        const QByteArray bytes = Write(sample);
        QByteArray joined;
        int pieces = 0;
        // With a sink that accepts every piece, Write returns true.
        QVERIFY(Write(sample, [&](QByteArrayView piece) {
            joined += piece;
            ++pieces;
            return true;
        }));
        QVERIFY(pieces > 1);
        QCOMPARE(joined, bytes);
        PlotDocument doc;
        ReadError error;
        QVERIFY2(Read(bytes, sample.FileName, doc, error), qPrintable(error.Description));
        QCOMPARE(PlotDocumentSamples::Difference(sample, doc), QString());
        QCOMPARE(Write(doc), bytes);
        // A sink that stops ends the writing.
        pieces = 0;
        // The sink accepts the first piece (pieces becomes 1) and refuses the second (pieces
        // becomes 2). Write then returns false, and the count of exactly 2 proves it made no
        // further call.
        QVERIFY(!Write(sample, [&](QByteArrayView) { return ++pieces < 2; }));
        QCOMPARE(pieces, 2);
    }

    // The written file does not depend on the user's locale.
    void numbersIgnoreTheLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German));
        const QByteArray bytes = Write(PlotDocumentSamples::TimeSeries());
        // The locale is restored before the comparison, so a failing compare cannot leave German
        // number formatting in force for later slots.
        QLocale::setDefault(before);
        QCOMPARE(bytes, fixture("TimeSeries.TS"));
    }

    void linesAreWrittenRightFirstAndReadToTheirSides()
    {
        const QByteArray bytes = Write(PlotDocumentSamples::TimeSeries());
        // The optional minus captures the right-side line, which the writer numbers negatively.
        const QRegularExpression lineIndex(QStringLiteral("LineIndex=\"(-?\\d+)\""));
        QStringList order;
        for (const auto& match : lineIndex.globalMatch(QString::fromUtf8(bytes)))
            order << match.captured(1);
        // The right line (-1) comes first, then the left lines in order, and reading maps -1 to
        // side 1 and the positive indices to side 0.
        QCOMPARE(order, (QStringList {"-1", "1", "2"}));
        const PlotDocument doc = readOk(bytes);
        QCOMPARE(doc.TimeSeriesLines(1, 1).Well, QStringLiteral("Drug C"));
        QCOMPARE(doc.TimeSeriesLines(0, 1).Well, QStringLiteral("Drug A"));
        QCOMPARE(doc.TimeSeriesLines(0, 2).Well, QStringLiteral("Drug B"));
        // A group item keeps its tab and member list.
        QCOMPARE(doc.TimeSeriesLines(1, 1).Constituent,
            QStringLiteral("Headache\t'Migraine','Cluster'"));
    }

    void documentSpecifics()
    {
        PlotDocument sample = PlotDocumentSamples::TimeSeries();
        // 300 characters go in and 255 come back, so the reader caps the user text at 255.
        sample.UserText = QString(300, QLatin1Char('u'));
        // A line marked as holding no data, with four points, reads back with a single point, so
        // the three stale points are not kept.
        sample.TimeSeriesLines(0, 2).ContainsData = false;
        sample.TimeSeriesLines(0, 2).Points.resize(4); // three stale points
        // An emptied label list reads back as an empty list, not as one empty label.
        sample.PlotInfo.RightAxis.YLabel.clear();
        // Without date selections in the document, the reader still creates an empty set.
        sample.MajorItemDateSelections.reset();
        const PlotDocument doc = readOk(Write(sample), QStringLiteral("/plots/new.TS"));
        QCOMPARE(doc.FileName, QStringLiteral("/plots/new.TS"));
        QCOMPARE(doc.UserText.size(), 255);
        QCOMPARE(doc.TimeSeriesLines(0, 2).Points.size(), 1);
        QCOMPARE(doc.PlotInfo.RightAxis.YLabel, QStringList());
        QCOMPARE(doc.PlotInfo.LeftAxis.YLabel.size(), 6);
        QVERIFY(doc.MajorItemDateSelections);
        QVERIFY(doc.MajorItemDateSelections->rows.isEmpty());
        // A time series writes no scatter lines; reading leaves them empty.
        QCOMPARE(doc.ScatterLines.upperBound(), 0);
        // A Null unit stays Null.
        const MemoryRecordset& rows = *doc.TimeSeriesLines(0, 1).DBSamples;
        // The first sample row's Unit must stay Null, not become an empty string, while the second
        // keeps its text.
        QVERIFY(rows.rows[0].isNull(QStringLiteral("Unit")));
        QCOMPARE(rows.rows[1].value(QStringLiteral("Unit")).toString(), QStringLiteral("reports"));
    }

    void aDrugScatterPlotSharesItsDateSelections()
    {
        const PlotDocument doc = readOk(fixture("Scatter.SP"));
        QVERIFY(doc.MajorItemDateSelections);
        // Pointer equality: the drug scatter plot's lines share the one selection object read for
        // the document, not copies of it.
        QCOMPARE(doc.TimeSeriesLines(0, 1).DateSelections.get(), doc.MajorItemDateSelections.get());
        QCOMPARE(doc.ScatterLines(0, 1).DateSelections.get(), doc.MajorItemDateSelections.get());
    }

    // Files of older writers lack columns: the field keeps its value, or takes
    // the default the column would have given.
    void missingColumns()
    {
        const QByteArray bytes = fixture("TimeSeries.TS");
        PlotDocument doc = readOk(withoutAttribute(bytes, "ManualOutliers"));
        // With the column gone, ManualOutliers reads as false.
        QCOMPARE(doc.PlotInfo.ManualOutliers, false);
        doc = readOk(
            withAttribute(withoutAttribute(bytes, "ScatterConGraph"), "ScatterGraph", "false"));
        // With ScatterGraph set to false and the ScatterConGraph column removed, ScatterConGraph
        // reads as true.
        QCOMPARE(doc.PlotInfo.ScatterConGraph, true);
        // The counts are the lines read, whatever the count columns say.
        doc = readOk(
            withoutAttribute(withAttribute(bytes, "TimeSeriesCount0", "7"), "TimeSeriesCount1"));
        // Count0 says 7 and Count1 is missing, yet the counts are 2 and 1, the left and right
        // lines the fixture holds.
        QCOMPARE(doc.TimeSeriesCount[0], qint16(2));
        QCOMPARE(doc.TimeSeriesCount[1], qint16(1));
        // Without a scatter axis row the scatter axis keeps its values.
        QByteArray noAxis3 = bytes;
        const qsizetype at = noAxis3.indexOf("<row AxisIndex=\"3\"");
        // The removal runs through the closing tag, whose six bytes `</row>` are added to its
        // start.
        noAxis3.remove(at, noAxis3.indexOf("</row>", at) + 6 - at);
        PlotDocument before;
        before.PlotInfo.ScatterXAxis.Units = QStringLiteral("kept");
        ReadError error;
        // The reader works on a document that already holds values, and a field with no row in the
        // file keeps what it had.
        QVERIFY(Read(noAxis3, QStringLiteral("x"), before, error));
        QCOMPARE(before.PlotInfo.ScatterXAxis.Units, QStringLiteral("kept"));
        // Column names are found without regard to case.
        doc = readOk(QByteArray(bytes)
                         .replace("UserTitle=", "USERTITLE=")
                         .replace("<PlotInfo>", "<plotinfo>")
                         .replace("</PlotInfo>", "</plotinfo>"));
        // The attribute name and the element name are both upper-cased or lower-cased here, yet
        // the title and the units are still found.
        QCOMPARE(doc.UserTitle, QStringLiteral("Headache: Drug A/B"));
        QCOMPARE(doc.PlotInfo.LeftAxis.Units, QStringLiteral("reports"));
    }

    // Every way a file can be bad gives the one message and changes nothing.
    void corruptFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("number");
        const QByteArray good = fixture("TimeSeries.TS");
        QTest::newRow("empty") << QByteArray() << int(ErrorNotWellFormed);
        QTest::newRow("plain text")
            << QByteArray("SiteName,Result\nNorth,3\n") << int(ErrorNotWellFormed);
        // Half the fixture cuts the XML short, so it is not well formed.
        QTest::newRow("truncated") << good.left(good.size() / 2) << int(ErrorNotWellFormed);
        QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><xml><Schema/></xml>")
                                   << int(ErrorNotAPlotDocument);
        // The search starts at the root element so that the root's version changes, not the
        // version="1.0" of the XML declaration before it.
        QTest::newRow("version 2")
            << withAttribute(good, "version", "2", good.indexOf("<PlotDocument"))
            << int(ErrorVersion);
        QTest::newRow("text in a number")
            << withAttribute(good, "Colour", "red") << int(ErrorBadValue);
        // 70000 is more than 65535, the largest 16-bit value, so it is refused as a bad value and
        // not wrapped.
        QTest::newRow("symbol beyond 16 bits")
            << withAttribute(good, "Symbol", "70000") << int(ErrorBadValue);
        QTest::newRow("not a truth value")
            << withAttribute(good, "ShowAxis", "maybe") << int(ErrorBadValue);
        QTest::newRow("bad date") << withAttribute(good, "DBModTime", "yesterday")
                                  << int(ErrorBadValue);
        // Only the first PointIndex is changed, to 2, which leaves a gap before it.
        QTest::newRow("point index gap")
            << withAttribute(good, "PointIndex", "2") << int(ErrorBadIndex);
        // An index near two billion is refused as a bad index.
        QTest::newRow("huge point index")
            << withAttribute(good, "PointIndex", "2000000000") << int(ErrorBadIndex);
        // A line row without one of its columns is no line of an older writer:
        // reading the lines before it alone would lose the rest at the next save.
        const qsizetype secondLine = good.indexOf(" LineIndex=\"1\"");
        QTest::newRow("line without its colour")
            << withoutAttribute(good, "Colour", secondLine) << int(ErrorBadValue);
        QTest::newRow("line without its index")
            << withoutAttribute(good, "LineIndex", secondLine) << int(ErrorBadValue);
        QTest::newRow("first line without its date window")
            << withoutAttribute(good, "DateTimeWindow") << int(ErrorBadValue);
        // The first LineIndex is the right line's -1, so -5 leaves a gap. 0 is no valid index, and
        // 1 repeats the left line that follows.
        QTest::newRow("line index gap")
            << withAttribute(good, "LineIndex", "-5") << int(ErrorBadIndex);
        QTest::newRow("line index 0")
            << withAttribute(good, "LineIndex", "0") << int(ErrorBadIndex);
        QTest::newRow("repeated line")
            << withAttribute(good, "LineIndex", "1") << int(ErrorBadIndex);
        QTest::newRow("label index gap")
            << withAttribute(good, "LabelIndex", "3") << int(ErrorBadIndex);
        QTest::newRow("unknown element") << QByteArray(good).replace("<Points>", "<Points><Extra/>")
                                         << int(ErrorUnexpectedElement);
        QTest::newRow("repeated level")
            << QByteArray(good).replace("<ScatterLines/>", "<ScatterLines/><ScatterLines/>")
            << int(ErrorUnexpectedElement);
        // 100000 nested unknown elements inside Points are refused as an unexpected element.
        QTest::newRow("deep nesting") << QByteArray(good).replace("<Points>",
            "<Points>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000))
                                      << int(ErrorUnexpectedElement);
    }
    void corruptFilesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, number);
        // The target starts as a full scatter document, so "changes nothing" is checked against
        // real content and not against an empty document.
        PlotDocument doc = PlotDocumentSamples::Scatter();
        const QByteArray before = Write(doc);
        ReadError error;
        QVERIFY(!Read(bytes, QStringLiteral("bad.TS"), doc, error));
        QCOMPARE(error.Number, number);
        QVERIFY(!error.Description.isEmpty());
        QCOMPARE(Write(doc), before);
        // The user's message embeds both the error number and the reader's description.
        QCOMPARE(CorruptFileMessage(error),
            QStringLiteral("Error %1 (%2) while reading plot file. \nThis file is corrupt or of "
                           "the wrong type, and cannot be read.")
                .arg(number)
                .arg(error.Description));
    }

    // A value may span MaxValueBytes in the file and not one byte more: both
    // readers refuse a longer value, text or comment, naming its line, before
    // the parser takes it in.
    void oversizedValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A nonzero line is the line the error message must name.
        QTest::addColumn<qint64>("line"); // 0: read
        const QByteArray good = fixture("TimeSeries.TS");
        const qsizetype limit = XmlValueLimit::MaxValueBytes;
        QTest::newRow("at the limit")
            << withAttribute(good, "MajorItem", QByteArray(limit, 'H')) << qint64(0);
        QTest::newRow("references at the limit")
            << withAttribute(good, "MajorItem", QByteArray("&amp;").repeated(limit / 5))
            << qint64(0);
        QTest::newRow("one byte over")
            << withAttribute(good, "MajorItem", QByteArray(limit + 1, 'H')) << qint64(3);
        QTest::newRow("references over")
            << withAttribute(good, "MajorItem", QByteArray("&amp;").repeated(limit / 5 + 1))
            << qint64(3);
        // A single-quoted value goes through the same limit.
        QTest::newRow("in another form") << QByteArray(good).replace(
            "MajorItem=\"Headache\"", "MajorItem='" + QByteArray(limit + 1, 'H') + "'")
                                         << qint64(3);
        QTest::newRow("in a sample row")
            << withAttribute(good, "Unit", QByteArray(limit + 1, 'u'))
            << qint64(good.left(good.indexOf(" Unit=")).count('\n') + 1);
        QTest::newRow("comment") << QByteArray(good).replace(
            "<PlotDocument", "<!--" + QByteArray(limit + 1, 'c') + "-->\n<PlotDocument")
                                 << qint64(2);
        QTest::newRow("text") << QByteArray(good).replace(
            "<PlotInfo>", "<PlotInfo>" + QByteArray(limit + 1, 't'))
                              << qint64(good.left(good.indexOf("<PlotInfo>")).count('\n') + 1);
    }
    void oversizedValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, line);
        PlotDocument quick, stream;
        ReadError quickError, streamError;
        const bool quickRead = Read(bytes, QStringLiteral("x.TS"), quick, quickError);
        const bool streamRead
            = ReadByStreamReader(bytes, QStringLiteral("x.TS"), stream, streamError);
        QCOMPARE(quickRead, line == 0);
        QCOMPARE(streamRead, quickRead);
        // Both readers must agree on the outcome and on the exact message, for files accepted and
        // refused alike.
        QCOMPARE(quickError.Description, streamError.Description);
        if (line == 0)
            return;
        QCOMPARE(quickError.Number, int(ErrorBadValue));
        QCOMPARE(quickError.Description,
            QStringLiteral("A value of more than %1 bytes at line %2")
                .arg(XmlValueLimit::MaxValueBytes)
                .arg(line));
    }

    // Mutations of the fixtures never crash, hang or make more than the file
    // holds; a refused file leaves the document as it was.
    void fuzzedFilesAreReadOrRefused()
    {
        // A fixed seed makes every run mutate identically, and a failure prints its round so it
        // can be replayed.
        QRandomGenerator random(20261213);
        const QList<QByteArray> seeds {fixture("TimeSeries.TS"), fixture("Scatter.SP")};
        const QList<QByteArray> oddValues {"-1", "0", "2147483647", "-2147483648", "99999999999",
            "nan", "inf", "-inf", "1e308", "", "x", QByteArray(5000, '9')};
        int refused = 0, read = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = seeds[round % 2];
            const int mutations = 1 + random.bounded(3);
            for (int m = 0; m < mutations; ++m) {
                // The upper bound is kept at least 1, so a file emptied by truncation still gets a
                // valid position.
                const qsizetype at = random.bounded(qMax<qsizetype>(1, bytes.size()));
                switch (random.bounded(8)) {
                case 0: // truncation
                    bytes.truncate(at);
                    break;
                case 1: // flipped bytes
                    for (int k = 0; k < 4 && !bytes.isEmpty(); ++k)
                        bytes[random.bounded(bytes.size())] ^= char(1 << random.bounded(8));
                    break;
                case 2: { // a dropped line (one element)
                    const qsizetype start = bytes.lastIndexOf('\n', at);
                    const qsizetype end = bytes.indexOf('\n', at);
                    // The removal runs from the previous newline up to, not including, the next
                    // one, so the line goes and the lines around it stay separate.
                    if (start >= 0 && end > start)
                        bytes.remove(start, end - start);
                    break;
                }
                case 3: { // a repeated line
                    const qsizetype start = bytes.lastIndexOf('\n', at);
                    const qsizetype end = bytes.indexOf('\n', at);
                    if (start >= 0 && end > start)
                        bytes.insert(
                            end, bytes.mid(start, end - start).repeated(1 + random.bounded(50)));
                    break;
                }
                case 4: { // an odd value in an attribute
                    const qsizetype quote = bytes.indexOf("=\"", at);
                    const qsizetype close = quote < 0 ? -1 : bytes.indexOf('"', quote + 2);
                    // close stays -1 when either quote is missing, and then the file is left
                    // alone.
                    if (close > 0)
                        bytes.replace(quote + 2, close - quote - 2,
                            oddValues[random.bounded(oddValues.size())]);
                    break;
                }
                case 5: { // a long text
                    const qsizetype quote = bytes.indexOf("=\"", at);
                    if (quote > 0)
                        bytes.insert(quote + 2, QByteArray(100000, 'L'));
                    break;
                }
                case 7: { // well-formed XML in another form than the writer's
                    static const QList<QByteArray> others {"<!-- note -->", "\r\n", "\t",
                        "<?pi x?>", "<![CDATA[x]]>", " xmlns=\"urn:x\"", " extra='1'",
                        " spaced = \"1\"", "&#x41;", "&#65;", "&apos;", "&#x1F600;", "&#0;",
                        "&nbsp;", "\xEF\xBB\xBF", "\xC3\xA9", "\xED\xA0\x80", "\x7F"};
                    // The piece goes at a random offset, which may fall inside a tag, a name or a
                    // value.
                    bytes.insert(at, others[random.bounded(others.size())]);
                    break;
                }
                case 6: { // deep nesting
                    const qsizetype tag = bytes.indexOf('>', at);
                    const int depth = 1 + random.bounded(20000);
                    // Up to 20000 nested empty row elements are placed just after a tag's closing
                    // bracket.
                    if (tag > 0)
                        bytes.insert(tag + 1,
                            QByteArray("<row>").repeated(depth)
                                + QByteArray("</row>").repeated(depth));
                    break;
                }
                }
            }
            PlotDocument doc = PlotDocumentSamples::TimeSeries();
            const QByteArray before = Write(doc);
            ReadError error;
            // The quick reading and QXmlStreamReader's agree on every file.
            PlotDocument byStream = doc;
            ReadError streamError;
            const bool streamRead
                = ReadByStreamReader(bytes, QStringLiteral("f.TS"), byStream, streamError);
            const bool quickRead = Read(bytes, QStringLiteral("f.TS"), doc, error);
            QVERIFY2(quickRead == streamRead, qPrintable(QString::number(round)));
            QCOMPARE(error.Number, streamError.Number);
            QCOMPARE(error.Description, streamError.Description);
            // Writing both results compares them whole, whether each read the file or left its
            // document as it was.
            QCOMPARE(Write(doc), Write(byStream));
            if (quickRead) {
                ++read;
                qsizetype made = 0;
                for (int side = 0; side < 2; ++side)
                    for (int n = 1; n <= doc.TimeSeriesLines.upperBound(); ++n) {
                        const PlotLine& line = doc.TimeSeriesLines(side, n);
                        // Each line counts once, plus its points and sample rows.
                        made += 1 + line.Points.size()
                            + (line.DBSamples ? line.DBSamples->rows.size() : 0);
                    }
                // Everything made must be backed by at least about 16 bytes of file: a 1600-byte
                // file may yield at most 116 such objects, so repeated lines cannot make more than
                // the file holds.
                QVERIFY2(made <= bytes.size() / 16 + 16, qPrintable(QString::number(round)));
                QVERIFY(doc.TimeSeriesCount[0] >= 0 && doc.TimeSeriesCount[1] >= 0);
                // Each side's count stays within the lines that were actually read.
                QVERIFY(doc.TimeSeriesCount[0] <= doc.TimeSeriesLines.upperBound());
                QVERIFY(doc.TimeSeriesCount[1] <= doc.TimeSeriesLines.upperBound());
            } else {
                ++refused;
                QVERIFY(error.Number > 0);
                QCOMPARE(Write(doc), before);
            }
        }
        // Both outcomes must occur, so the mutations are neither all harmless nor all fatal.
        QVERIFY(refused > 0);
        QVERIFY(read > 0);
    }
};

QTEST_GUILESS_MAIN(tst_PlotDocumentFile)
#include "tst_PlotDocumentFile.moc"
