// Tests of the chunked reading of data.in: the chunks' lines joined in order are the lines
// of a reading line by line, wherever the chunk boundaries fall, and a parallel read hands
// over the records, and the first error, of a reading in file order.
#include "TestEnvironment.h"
#include "engines/common/DataChunkFile.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/EngineTextFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace EngineInputs;
using Dates = DataRecordReader::Dates;

namespace {

// Binary mode keeps CR LF, lone CR and a missing last line end exactly as given, which the
// line-end rows rely on.
void writeFile(const std::string& path, const QByteArray& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    QVERIFY(f);
    QCOMPARE(
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f), std::size_t(bytes.size()));
    std::fclose(f);
}

// The reference reading: one pass of EngineTextReader over the whole file, each line copied so the
// list owns its bytes.
QList<QByteArray> linesOfReader(const std::string& path)
{
    EngineTextReader reader = EngineTextReader::openWorking(path);
    QList<QByteArray> lines;
    std::string_view line;
    while (reader.readLine(line))
        lines << QByteArray(line.data(), qsizetype(line.size()));
    return lines;
}

// Cuts the file into chunks of chunkSize bytes and collects their lines chunk after chunk. The one
// buffer is handed to every chunkText call, so each line is copied before the next chunk is read
// into it.
QList<QByteArray> linesOfChunks(const std::string& path, std::size_t chunkSize)
{
    const DataChunkFile file(path, chunkSize);
    QList<QByteArray> lines;
    std::string buffer;
    for (std::size_t i = 0; i < file.chunkCount(); ++i)
        forEachLine(file.chunkText(i, buffer), [&](std::string_view line) {
            lines << QByteArray(line.data(), qsizetype(line.size()));
        });
    return lines;
}

// Builds one data.in line for adverse event `ae`, with the drug, counts and date held fixed,
// ending in CR LF. With `aes`, the AEs field is overwritten past its first column by `aes`,
// right-aligned in blanks; "x2.0" thus becomes a field that cannot be read as a count.
QByteArray dataLine(int ae, const char* aes)
{
    QByteArray line
        = QByteArray::fromStdString(formatDataRecord(ae, 4711LL, 2.0, 100.0, 20100115LL));
    const qsizetype read = qsizetype(kDataCountWidth) - 1; // the columns the engines read
    if (aes)
        line.replace(qsizetype(kDataAesAt) + 1, read, QByteArray(aes).rightJustified(read));
    return line + "\r\n";
}

} // namespace

// Each test writes its files into the one temporary folder, overwriting the files of the test
// before.
class tst_DataChunkFile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(m_dir.isValid());
    }

    void sameLinesAsReadingLineByLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("chunkSizes"); // empty: every size from 1 to beyond the file
        QTest::newRow("empty file") << QByteArray() << QList<int>();
        QTest::newRow("LF ends") << QByteArray("ab\ncd\nef\n") << QList<int>();
        QTest::newRow("CR LF ends") << QByteArray("ab\r\ncd\r\nef\r\n") << QList<int>();
        QTest::newRow("no final line end") << QByteArray("ab\r\ncd\r\nlast") << QList<int>();
        QTest::newRow("CR at the end") << QByteArray("ab\ncd\r") << QList<int>();
        QTest::newRow("empty lines") << QByteArray("\n\r\n\nx\n\n") << QList<int>();
        QTest::newRow("lone CR inside a line") << QByteArray("a\rb\r\nc\n") << QList<int>();
        QTest::newRow("line longer than chunks")
            << QByteArray("a\r\n" + QByteArray(300, 'b') + "\r\nc\r\nd") << QList<int>();
        // Longer than the steps in which a chunk reads on past its end.
        QTest::newRow("very long line")
            << QByteArray("a\r\n" + QByteArray(150000, 'b') + "\r\nc\r\n" + QByteArray(70000, 'e'))
            << QList<int> {1, 2, 3, 1000, 65536, 65537, 150003, 150005, 1 << 21};
    }

    void sameLinesAsReadingLineByLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, chunkSizes);
        const std::string file = path("lines.txt");
        writeFile(file, bytes);
        const QList<QByteArray> expected = linesOfReader(file);
        // With no sizes given, every size from 1 to one byte past the file is tried, so a boundary
        // falls after each byte and the last size holds the whole file in one chunk; the empty
        // file is tried with size 1 only.
        if (chunkSizes.isEmpty())
            for (int size = 1; size <= bytes.size() + 1; ++size)
                chunkSizes << size;
        for (const int size : chunkSizes) {
            const QList<QByteArray> lines = linesOfChunks(file, std::size_t(size));
            // Only the line counts are reported; equal counts with different lines still fail
            // here.
            if (lines != expected)
                QFAIL(qPrintable(QStringLiteral("chunks of %1 bytes: %2 lines, %3 expected")
                                     .arg(size)
                                     .arg(lines.size())
                                     .arg(expected.size())));
        }
    }

    // Records come in file order whatever the threads and chunks; the first bad record in
    // file order stops the read after everything before it was handed over.
    void parallelReadKeepsFileOrder_data()
    {
        QTest::addColumn<QByteArray>("threads");
        QTest::addColumn<int>("chunkSize");
        QTest::newRow("one thread, default chunks") << QByteArray("1") << 0;
        QTest::newRow("3 threads, 1 byte") << QByteArray("3") << 1;
        QTest::newRow("8 threads, 50 bytes") << QByteArray("8") << 50;
        // One chunk per record line: the record and its CR LF.
        QTest::newRow("8 threads, one line") << QByteArray("8") << int(kDataRecordSize) + 2;
        QTest::newRow("3 threads, 1000 bytes") << QByteArray("3") << 1000;
    }

    void parallelReadKeepsFileOrder()
    {
        QFETCH(QByteArray, threads);
        QFETCH(int, chunkSize);
        // A chunk size of 0 in the data stands for the default size.
        const std::size_t size
            = chunkSize > 0 ? std::size_t(chunkSize) : DataChunkFile::defaultChunkSize();
        QByteArray good, bad;
        for (int i = 1; i <= 300; ++i) {
            good += dataLine(i, nullptr);
            bad += dataLine(i, i == 180 ? "x2.0" : i == 240 ? "y2.0" : nullptr);
        }
        const std::string file = path("data.in");
        // The thread count of the read, as text; it is cleared again after the bad read, whether
        // or not it threw.
        qputenv("VIGITRAX_ENGINE_THREADS", threads);
        // Each record adds its adverse event code, read as a number, to its chunk's list; each
        // handed-over chunk is appended to `codes`. `codes` is therefore in file order only if
        // chunks are handed over in that order.
        const auto read = [&](QList<int>& codes) {
            readDataInChunks<QList<int>>(
                file, Dates::AsNumbers,
                [](const DataRecord& record, QList<int>& chunk) {
                    chunk << QByteArray(record.adverseEvent.data(), 8).toInt();
                },
                [&](QList<int>& chunk) { codes += chunk; }, size);
        };
        QList<int> codes;
        writeFile(file, good);
        read(codes);
        QList<int> expected;
        for (int i = 1; i <= 300; ++i)
            expected << i;
        QCOMPARE(codes, expected);

        writeFile(file, bad);
        codes.clear();
        QString error;
        try {
            read(codes);
        } catch (const FixedColumns::RecordError& e) {
            error = QString::fromUtf8(e.what());
        }
        qunsetenv("VIGITRAX_ENGINE_THREADS");
        QVERIFY2(error.contains(QLatin1String("x2.0")), qPrintable(error));
        QVERIFY(codes.size() < 180);
        QCOMPARE(codes, expected.mid(0, codes.size()));
    }

    // A line of another length than the record's stops the read, however the file is cut
    // and read, with the file and the number of the first such line, after the records
    // before it were handed on.
    void aLineOfAnotherLengthIsNamed_data() { parallelReadKeepsFileOrder_data(); }
    void aLineOfAnotherLengthIsNamed()
    {
        QFETCH(QByteArray, threads);
        QFETCH(int, chunkSize);
        const std::size_t size
            = chunkSize > 0 ? std::size_t(chunkSize) : DataChunkFile::defaultChunkSize();
        QByteArray data;
        for (int i = 1; i <= 300; ++i) {
            const QByteArray line = dataLine(i, nullptr);
            // Line 180 in the record of an earlier layout, ten characters shorter; line
            // 240 a character longer.
            data += i == 180 ? line.left(18) + line.mid(23, 20) + line.mid(48)
                : i == 240   ? "x" + line
                             : line;
        }
        const std::string file = path("data.in");
        writeFile(file, data);
        qputenv("VIGITRAX_ENGINE_THREADS", threads);
        QList<int> codes;
        QString error;
        try {
            // A length error is expected as EngineRunError, which names the file and the line
            // number.
            readDataInChunks<QList<int>>(
                file, Dates::AsTexts,
                [](const DataRecord& record, QList<int>& chunk) {
                    chunk << QByteArray(record.adverseEvent.data(), 8).toInt();
                },
                [&](QList<int>& chunk) { codes += chunk; }, size);
        } catch (const EngineRunError& e) {
            error = QString::fromUtf8(e.what());
        }
        qunsetenv("VIGITRAX_ENGINE_THREADS");
        QCOMPARE(error,
            QString::fromStdString(file)
                + ", line 180: the record has 67 characters where its layout has 77, so its "
                  "fields cannot be read");
        QVERIFY(codes.size() < 180);
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(codes[i], i + 1);
    }
};

// No application object is made; the tests need none.
QTEST_APPLESS_MAIN(tst_DataChunkFile)
#include "tst_DataChunkFile.moc"
