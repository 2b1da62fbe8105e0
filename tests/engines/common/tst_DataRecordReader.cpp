// Tests of the data.in reader's fast path against the general fixed-column reader: every
// line gives the same values (the counts to the bit), a line of the record's length outside
// the usual form still reads, through the general reader, and a line of another length
// stops the read.
#include "TestEnvironment.h"
#include "engines/common/DataRecordReader.h"
#include "engines/common/EngineInputs.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>

using namespace EngineInputs;
using Dates = DataRecordReader::Dates;

namespace {

// What the general reader gives, in the reader's record, or the error it throws.
struct Expected {
    std::vector<FixedColumns::FieldValue> inter, intra;
    QString interError, intraError;
};

Expected generalRead(std::string_view line)
{
    Expected e;
    try {
        FixedColumns::readRecord(line, interDataRecordRead(), e.inter);
    } catch (const FixedColumns::RecordError& error) {
        e.interError = QString::fromUtf8(error.what());
    }
    try {
        FixedColumns::readRecord(line, intraDataRecordRead(), e.intra);
    } catch (const FixedColumns::RecordError& error) {
        e.intraError = QString::fromUtf8(error.what());
    }
    return e;
}

std::uint64_t bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

// The reader's record, read through read() as the engines do, or its error.
QString readWith(DataRecordReader& reader, std::string_view line, DataRecord& record)
{
    try {
        reader.read(line, record);
    } catch (const FixedColumns::RecordError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Compares the reader with the general reader on one line in both modes.
void compareLine(const std::string& line, DataRecordReader& inter, DataRecordReader& intra)
{
    const Expected e = generalRead(line);
    DataRecord r;
    QCOMPARE(readWith(inter, line, r), e.interError);
    if (e.interError.isEmpty()) {
        QCOMPARE(r.adverseEvent, std::string_view(e.inter[AdverseEvent].text));
        QCOMPARE(r.drug, std::string_view(e.inter[Drug].text));
        QCOMPARE(bits(r.aes), bits(e.inter[AEs].real));
        QCOMPARE(bits(r.atRisk), bits(e.inter[AtRisk].real));
        QCOMPARE(r.yearText, std::string_view(e.inter[Year].text));
        QCOMPARE(r.monthText, std::string_view(e.inter[Month].text));
        QCOMPARE(r.dayText, std::string_view(e.inter[Day].text));
    }
    QCOMPARE(readWith(intra, line, r), e.intraError);
    if (e.intraError.isEmpty()) {
        QCOMPARE(r.adverseEvent, std::string_view(e.intra[AdverseEvent].text));
        QCOMPARE(r.drug, std::string_view(e.intra[Drug].text));
        QCOMPARE(bits(r.aes), bits(e.intra[AEs].real));
        QCOMPARE(bits(r.atRisk), bits(e.intra[AtRisk].real));
        QCOMPARE(r.year, int(e.intra[Year].integer));
        QCOMPARE(r.month, int(e.intra[Month].integer));
        QCOMPARE(r.day, int(e.intra[Day].integer));
    }
}

std::string writtenLine(long long ae, long long drug, double aes, double atRisk, long long date)
{
    return formatDataRecord(ae, drug, aes, atRisk, date);
}

} // namespace

class tst_DataRecordReader : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // An empty data.in: the reader is handed lines through read().
    std::string dataIn() const { return m_dir.filePath(QStringLiteral("data.in")).toStdString(); }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(m_dir.isValid());
        QVERIFY(TestEnvironment::writeFile(m_dir.filePath(QStringLiteral("data.in")), {}));
    }

    void sameValuesAsTheGeneralReader_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("usual"); // read by the fast path
        const auto written = [](double aes, double atRisk, long long date = 20100115) {
            return QByteArray::fromStdString(writtenLine(17, 4711, aes, atRisk, date));
        };
        QTest::newRow("written") << written(3, 250) << true;
        QTest::newRow("tenths") << written(0.1, 1234567.9) << true;
        QTest::newRow("zero") << written(0, 0) << true;
        QTest::newRow("negative") << written(-2.5, -0.1) << true;
        QTest::newRow("negative zero") << written(-0.0, 7) << true;
        QTest::newRow("15 digits") << written(12345678901234.5, 1) << true;
        QTest::newRow("16 digits: general") << written(123456789012345.6, 1) << false;
        QTest::newRow("17 digits: general") << written(99999999999999999.0, 1) << false;
        QTest::newRow("shortest decimal of 17 digits: general") << written(0.1 + 0.2, 1) << false;
        QTest::newRow("exponent written: general") << written(1.2345e-20, 1e300) << false;
        QTest::newRow("early date") << written(1, 2, 10101) << true;
        const QByteArray usual = written(3, 250);
        const auto changed = [&](int at, const QByteArray& text) {
            QByteArray line = usual;
            line.replace(at, text.size(), text);
            return line;
        };
        // The AEs field read, its 24 columns after the blank, holding `text` right-aligned.
        const auto count
            = [&](const char* text) { return changed(19, QByteArray(text).rightJustified(24)); };
        QTest::newRow("four decimals") << count("12.3456") << true;
        QTest::newRow("no decimal point: general") << count("12345") << false;
        QTest::newRow("exponent: general") << count("1.5E02") << false;
        QTest::newRow("blank inside: general") << count("12 3.45") << false;
        QTest::newRow("trailing blank: general") << count("123.45 ") << false;
        QTest::newRow("point alone: general") << count(".") << false;
        QTest::newRow("no digit before the point: general") << count(".5") << false;
        QTest::newRow("plus sign: general") << count("+2.0") << false;
        QTest::newRow("letter: error") << count("x2.0") << false;
        QTest::newRow("blank in the date") << changed(73, " 1") << false;
        QTest::newRow("letter in the date") << changed(75, "1x") << false;
        QTest::newRow("code with a blank") << changed(1, "    4711") << true;
        // Eight characters in nine bytes: the record's 77 characters all the same.
        QTest::newRow("accent in a code: general") << usual.left(1)
                + "0000\xc3\xa9"
                  "001"
                + usual.mid(9) << false;
    }

    void sameValuesAsTheGeneralReader()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, usual);
        DataRecordReader inter(dataIn(), Dates::AsTexts);
        DataRecordReader intra(dataIn(), Dates::AsNumbers);
        compareLine(line.toStdString(), inter, intra);
        if (QTest::currentTestFailed())
            return;
        DataRecord r;
        QCOMPARE(DataRecordReader::readUsual(line.toStdString(), Dates::AsNumbers, r), usual);
    }

    // A line of another length than the record's holds no record of this layout: read by
    // columns, the shorter record of an earlier layout would give the date's digits to the
    // counts. Its length is counted in characters, as the layout's widths are.
    void aLineOfAnotherLengthStops_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("characters");
        const QByteArray usual = QByteArray::fromStdString(writtenLine(17, 4711, 3, 250, 20100115));
        // The counts 20 columns wide instead of 25: the record of the earlier layout.
        QTest::newRow("earlier layout")
            << usual.left(18) + usual.mid(23, 20) + usual.mid(48, 20) + usual.mid(68) << 67;
        QTest::newRow("short line") << usual.left(70) << 70;
        QTest::newRow("empty line") << QByteArray() << 0;
        QTest::newRow("a character more") << usual + " " << 78;
        QTest::newRow("an accent after the record") << usual + "\xc3\xa9" << 78;
    }
    void aLineOfAnotherLengthStops()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, characters);
        for (const Dates dates : {Dates::AsTexts, Dates::AsNumbers}) {
            DataRecordReader reader(dataIn(), dates);
            DataRecord r;
            try {
                reader.read(line.toStdString(), r);
                QFAIL("the line was read");
            } catch (const DataRecordLengthError& e) {
                QCOMPARE(e.characters, std::size_t(characters));
            }
        }
    }

    // Read line by line, the error names the file and the line.
    void aLineOfAnotherLengthIsNamed()
    {
        const std::string path = m_dir.filePath(QStringLiteral("lines.in")).toStdString();
        const std::string usual = writtenLine(17, 4711, 3, 250, 20100115);
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(
            usual + "\r\n" + usual + "\r\n" + usual.substr(0, 70) + "\r\n" + usual + "\r\n"));
        file.close();
        DataRecordReader reader(path, Dates::AsNumbers);
        DataRecord r;
        QVERIFY(reader.next(r));
        QVERIFY(reader.next(r));
        try {
            (void)reader.next(r); // refused: throws
            QFAIL("the line was read");
        } catch (const EngineRunError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                QString::fromStdString(path)
                    + ", line 3: the record has 70 characters where its layout has 77, so its "
                      "fields cannot be read");
        }
        QCOMPARE(DataRecordReader::FirstLineOfOtherLength(path), std::size_t(3));
    }

    // A count is written so that it reads back as the very double the study holds: decimals
    // are not rounded (0.25 stays 0.25, 0.35 is not 0.3 nor 0.4), however many digits it
    // takes, and very small or very large counts are written with an exponent.
    void writtenCountsReadBackExactly_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("field"); // the 25 columns written
        QTest::newRow("whole") << 388.0 << QByteArray("388.0");
        QTest::newRow("a quarter") << 0.25 << QByteArray("0.25");
        QTest::newRow("0.35, below its decimal in binary") << 0.35 << QByteArray("0.35");
        QTest::newRow("three decimals") << 382.221 << QByteArray("382.221");
        QTest::newRow("seventeen digits") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("negative") << -0.04 << QByteArray("-0.04");
        QTest::newRow("largest exact integer")
            << 9007199254740992.0 << QByteArray("9007199254740992.0");
        QTest::newRow("beyond the integers") << 1e20 << QByteArray("100000000000000000000.0");
        QTest::newRow("tiny, 22 characters") << 1e-20 << QByteArray("0.00000000000000000001");
        QTest::newRow("tiny, exponent") << 1.2345e-20 << QByteArray("1.2345e-20");
        QTest::newRow("huge") << -1.5e300 << QByteArray("-1.5e+300");
        QTest::newRow("24 digits, no room for the point") << 1e23 << QByteArray("1.0e+23");
        QTest::newRow("smallest subnormal") << -5e-324 << QByteArray("-5.0e-324");
        QTest::newRow("smallest normal")
            << 2.2250738585072014e-308 << QByteArray("2.2250738585072014e-308");
    }
    void writtenCountsReadBackExactly()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, field);
        const std::string line = writtenLine(17, 4711, value, value, 20100115);
        QCOMPARE(line.size(), kDataRecordSize);
        QCOMPARE(QByteArray::fromStdString(line.substr(kDataAesAt, kDataCountWidth)),
            field.rightJustified(qsizetype(kDataCountWidth)));
        for (const Dates dates : {Dates::AsTexts, Dates::AsNumbers}) {
            DataRecordReader reader(dataIn(), dates);
            DataRecord r;
            reader.read(line, r);
            QCOMPARE(bits(r.aes), bits(value));
            QCOMPARE(bits(r.atRisk), bits(value));
            QCOMPARE(r.yearText.empty() ? r.year : std::stoi(std::string(r.yearText)), 2010);
        }
    }

    // Written counts of every size, to the bit.
    void writtenCountsToTheBit()
    {
        DataRecordReader inter(dataIn(), Dates::AsTexts);
        DataRecordReader intra(dataIn(), Dates::AsNumbers);
        QRandomGenerator random(26);
        for (int i = 0; i < 20000; ++i) {
            const double scale = std::pow(10.0, random.bounded(15));
            const double aes = std::round(random.generateDouble() * scale * 10) / 10;
            const double atRisk = random.generateDouble() * scale;
            compareLine(writtenLine(1 + i, 2 + i, aes, (i % 3 == 0 ? -atRisk : atRisk),
                            20000101 + i % 1000),
                inter, intra);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_APPLESS_MAIN(tst_DataRecordReader)
#include "tst_DataRecordReader.moc"
