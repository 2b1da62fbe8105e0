// Tests of cutting merge lines from their bytes: every line the byte cutter
// settles must come out as the plain path (decode the line, cut it, check it)
// has it, whatever the format, the encoding or the order the values are met in.
#include "TestEnvironment.h"
#include "import/ImportTextReader.h"
#include "import/MergeLineCutter.h"
#include "import/ParseLabData.h"

#include <QTest>

// Each slot builds its own MergeLineCutter, so no cutter memory carries over from one test
// function to the next; initTestCase runs once before any of them.
class tst_MergeLineCutter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void sameAsThePlainPath_data();
    void sameAsThePlainPath();
    void commonLinesAreSettled();
    void manyValuesAreRemembered();
};

namespace {

// Starts from the default format and changes only the delimited flag, the delimiter, the date
// format and the entries of the first five fields. entries must hold at least five numbers, since
// at(i) is read for i from 0 to 4; Fields[i] takes entries[i].
clsMergeFormat delimited(const QString& delimiter, const QList<int>& entries, int dateFormat = 5)
{
    clsMergeFormat f = clsMergeFormat::Default();
    f.Delimited = true;
    f.Delimiter = delimiter;
    f.DateFormat = qint16(dateFormat);
    for (int i = 0; i < 5; ++i)
        f.Fields[size_t(i)].Entry = MergeValue(entries.at(i));
    return f;
}

// Values of each field, tricky ones among them, as bytes.
const QList<QByteArray> Names = {"Rash", " Rash ", "RASH", "rash\t", "Caf\xC3\xA9", "CAF\xC3\x89",
    "Caf\xE9", "", "  ", "~", " ~ ", "[x", "a|b", "a*b", "x~y", QByteArray("N\0L", 3),
    QByteArray(64, 'a'), QByteArray(65, 'a'), QByteArray(32, 'd'), QByteArray(33, 'd'),
    "\xEF\xBB\xBF"
    "Bom",
    "\xF0\x9F\x92\x8A pill", "\xC3\xA9" + QByteArray(31, 'e'), "\xC3\xA9" + QByteArray(32, 'e'),
    "\"Rash\"", "\" Rash \"", " \"Rash\" ", "\"\"", "\"", "Ra\"\"sh", "\"~\"", "\"[x\"",
    "\"" + QByteArray(64, 'a') + "\""};
// Counts cover signs, both decimal marks, exponents, a value beyond float range (1e39), leading
// zeros, tabs, quoted and empty forms, and large integers. Each one is tried in both count
// columns.
const QList<QByteArray> Counts = {"1", " 2 ", "+3", "-4", "1.5", "1,5", "1e3", "", "x", "inf",
    "nan", "1e39", "007", "\t5", "\"7\"", "\" 8\"", "\"\"", "1e20", "3.4e38", "100000000000000000",
    "99999998430674944", "-10000000272564224", "-8999999806457856"};
// Dates cover well-formed, padded, impossible (02/29/2001 is not in a leap year, and month 13),
// short-year, dash-separated, trailing-junk and quoted forms.
const QList<QByteArray> Dates = {"01/02/2001", " 12/31/1999 ", "02/29/2001", "1/2/2001", "01/02/01",
    "2001-01-02", "", "13/01/2001", "01/02/2001x", "\"01/02/2001\"", "\" 01/02/2001\""};

// Each line puts one tricky value in one column and keeps plain values in the others, so a
// mismatch points at a single value. Every delimiter gets the same set of lines, which differ only
// in the joining byte.
QList<QByteArray> joined(char delimiter)
{
    QList<QByteArray> lines;
    // values must not be empty, since front() is read. Values are joined without quoting, so a
    // value that holds the delimiter byte, such as " Rash " joined by spaces, yields more columns
    // than five.
    const auto join = [&](const QList<QByteArray>& values) {
        QByteArray out = values.front();
        for (qsizetype i = 1; i < values.size(); ++i)
            out += delimiter + values[i];
        return out;
    };
    // Each name gives three lines: in the first column, in the second, and in the first beside a
    // drug that holds a lone Latin-1 byte.
    for (const QByteArray& name : Names) {
        lines << join({name, "Aspirin", "1", "2", "01/02/2001"});
        lines << join({"Rash", name, "1", "2", "01/02/2001"});
        // A Latin-1 byte elsewhere makes the whole line Latin-1.
        lines << join({name, "Asp\xEDrin", "1", "2", "01/02/2001"});
    }
    for (const QByteArray& count : Counts) {
        lines << join({"Rash", "Aspirin", count, "2", "01/02/2001"});
        lines << join({"Rash", "Aspirin", "1", count, "01/02/2001"});
    }
    for (const QByteArray& date : Dates)
        lines << join({"Rash", "Aspirin", "1", "2", date});
    // Edge lines: empty, a lone space, four, two and seven columns, a trailing delimiter, a quoted
    // value and a lone quote inside a value.
    lines << ""
          << " " << join({"Rash", "Aspirin", "1", "2"}) << join({"Rash", "Aspirin"})
          << join({"Rash", "Aspirin", "1", "2", "01/02/2001", "extra", ""})
          << join({"Rash", "Aspirin", "1", "2", "01/02/2001"}) + delimiter
          << join({"\"Rash\"", "Aspirin", "1", "2", "01/02/2001"})
          << join({"Ra\"sh", "Aspirin", "1", "2", "01/02/2001"});
    return lines;
}

} // namespace

void tst_MergeLineCutter::sameAsThePlainPath_data()
{
    QTest::addColumn<clsMergeFormat>("format");
    QTest::addColumn<QList<QByteArray>>("lines");
    const QList<int> inOrder {1, 2, 3, 4, 5};
    QTest::newRow("CSV") << delimited(QStringLiteral("<CSV>"), inOrder) << joined(',');
    QTest::newRow("comma") << delimited(QStringLiteral(","), inOrder) << joined(',');
    QTest::newRow("tab") << delimited(QStringLiteral("<tab>"), inOrder) << joined('\t');
    QTest::newRow("space") << delimited(QStringLiteral("<space>"), inOrder) << joined(' ');
    QTest::newRow("semicolon, dd/mm/yy")
        << delimited(QStringLiteral(";"), inOrder, 0) << joined(';');
    // Entries {5, 4, 2, 2, 1} reverse the order and give the third and fourth fields the same
    // entry, 2.
    QTest::newRow("columns out of order, one shared")
        << delimited(QStringLiteral(","), {5, 4, 2, 2, 1}) << joined(',');
    // The lines are joined by commas and hold no "::", so both paths must agree on lines that this
    // delimiter never splits.
    QTest::newRow("two-character delimiter")
        << delimited(QStringLiteral("::"), inOrder) << joined(',');
    // Entry 0 leaves the third field without an entry.
    QTest::newRow("missing entry")
        << delimited(QStringLiteral(","), {1, 2, 0, 4, 5}) << joined(',');
    // Each comma line is rebuilt as columns 16, 10, 10, 10 and 10 wide; for example "Rash" becomes
    // "Rash" plus 12 spaces.
    QList<QByteArray> fixed;
    for (const QByteArray& line : joined(',')) {
        QByteArray padded;
        const QList<QByteArray> values = line.split(',');
        const int widths[] = {16, 10, 10, 10, 10};
        for (int i = 0; i < 5 && i < values.size(); ++i)
            padded += values[i].leftJustified(widths[i], ' ', i < 4);
        // Each padded line also appears cut to 20 bytes, which ends 4 bytes into the 10-byte
        // second column.
        fixed << padded << padded.left(20);
    }
    // The default format's positions match these widths, as the fixed-width line in
    // commonLinesAreSettled also shows.
    QTest::newRow("fixed width") << clsMergeFormat::Default() << fixed;
}

// For each line the plain path decodes the whole line, extracts the fields and validates them, and
// the byte cutter gives its own verdict. Undecided lines are not compared; only settled verdicts
// must agree.
void tst_MergeLineCutter::sameAsThePlainPath()
{
    QFETCH(clsMergeFormat, format);
    QFETCH(QList<QByteArray>, lines);
    // One cutter serves both passes, so what it remembers from the first pass is used in the
    // second.
    MergeLineCutter cutter(format);
    // Twice through: the second pass finds every value in the cutter's memory.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QByteArray& line : lines) {
            ParseLabData::RecordFields plain;
            QString error;
            ParseLabData::ExtractRecordFields(
                plain, ImportTextReader::decodeLine(line), format, error);
            // && stops early, so ValidateRecord runs only when extraction left an error that is
            // empty or only whitespace.
            const bool valid = error.trimmed().isEmpty()
                && ParseLabData::ValidateRecord(plain, format, error, QStringLiteral("Drug"));

            MergeLineCutter::Record record;
            const MergeLineCutter::Verdict verdict = cutter.cut(line, record);
            if (verdict == MergeLineCutter::Verdict::Undecided)
                continue;
            // Space, comma, semicolon, slash, colon and dot stay readable, and other bytes are
            // percent-encoded, so control and non-ASCII bytes show in a failure message.
            const QByteArray what
                = "line " + line.toPercentEncoding(" ,;/:.") + " pass " + QByteArray::number(pass);
            QVERIFY2((verdict == MergeLineCutter::Verdict::Valid) == valid, what);
            if (!valid)
                continue;
            // The text fields of a Valid record are dereferenced, so each must be set. The counts
            // are compared with CountValue of the plain strings, which ties the cutter's numbers
            // to the plain path's conversion.
            QVERIFY2(*record.adverseEvent == plain.adverseEvent, what);
            QVERIFY2(*record.drug == plain.drug, what);
            QVERIFY2(*record.numAEs == plain.numAEs, what);
            QVERIFY2(*record.numRisk == plain.numRisk, what);
            QVERIFY2(*record.date == plain.date, what);
            QVERIFY2(record.reportDate == plain.reportDate, what);
            QVERIFY2(record.count == ParseLabData::CountValue(plain.numAEs), what);
            QVERIFY2(record.atRisk == ParseLabData::CountValue(plain.numRisk), what);
        }
    }
}

// The byte cutter must settle ordinary lines itself, or the merge gains nothing.
void tst_MergeLineCutter::commonLinesAreSettled()
{
    // A UTF-8 accented name must be settled as Valid and not left Undecided.
    MergeLineCutter cutter(delimited(QStringLiteral("<CSV>"), {1, 2, 3, 4, 5}));
    MergeLineCutter::Record record;
    QCOMPARE(cutter.cut("M\xC3\xA9ni\xC3\xA8re,Aspirin,1,2,01/02/2001", record),
        MergeLineCutter::Verdict::Valid);
    QCOMPARE(*record.adverseEvent, QStringLiteral("Ménière"));
    // A count that is not a number is settled as Invalid by the cutter alone.
    QCOMPARE(cutter.cut("Rash,Aspirin,x,2,01/02/2001", record), MergeLineCutter::Verdict::Invalid);
    // In the <CSV> format a quoted value leaves the line Undecided.
    QCOMPARE(
        cutter.cut("\"Rash\",Aspirin,1,2,01/02/2001", record), MergeLineCutter::Verdict::Undecided);
    // Outside the CSV format a quote is only a character that goes.
    MergeLineCutter comma(delimited(QStringLiteral(","), {1, 2, 3, 4, 5}));
    QCOMPARE(comma.cut("\"Rash\",Aspirin,1,2,01/02/2001", record), MergeLineCutter::Verdict::Valid);
    QCOMPARE(*record.adverseEvent, QStringLiteral("Rash"));
    // Each value of this line is padded to the default widths 16, 10, 10 and 10, and the date
    // follows.
    MergeLineCutter fixed(clsMergeFormat::Default());
    QCOMPARE(fixed.cut("Rash            Aspirin   1         2         01/02/2001", record),
        MergeLineCutter::Verdict::Valid);
    QCOMPARE(*record.drug, QStringLiteral("Aspirin"));
}

// More values than the cutter's memory holds at once: each value is still
// cut as itself, whether met for the first time, again, or after the memory
// started over.
void tst_MergeLineCutter::manyValuesAreRemembered()
{
    // Events never repeat within a pass, while the drug cycles through seven names, and the count
    // equals i. A value served from the wrong memory slot would therefore show a wrong name or
    // number.
    MergeLineCutter cutter(delimited(QStringLiteral(","), {1, 2, 3, 4, 5}));
    MergeLineCutter::Record record;
    constexpr int Values = 70000;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < Values; ++i) {
            const QByteArray n = QByteArray::number(i);
            QCOMPARE(cutter.cut("Event " + n + ",Drug " + QByteArray::number(i % 7) + "," + n
                             + ",5,01/02/2001",
                         record),
                MergeLineCutter::Verdict::Valid);
            QCOMPARE(*record.adverseEvent, QStringLiteral("Event ") + QString::number(i));
            QCOMPARE(*record.drug, QStringLiteral("Drug ") + QString::number(i % 7));
            QCOMPARE(record.count, double(i));
        }
    }
}

QTEST_GUILESS_MAIN(tst_MergeLineCutter)
#include "tst_MergeLineCutter.moc"
