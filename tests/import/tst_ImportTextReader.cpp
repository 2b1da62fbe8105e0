// Tests of reading import files: encodings, line ends, positions and seeking,
// files that are not regular and files that change while read.
#include "TestEnvironment.h"
#include "app/BlockLineReader.h"
#include "import/ImportTextReader.h"
#include "import/ParseLabData.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

class tst_ImportTextReader : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        if (!TestEnvironment::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    static QStringList readAll(ImportTextReader& reader, QList<qint64>* starts = nullptr)
    {
        QStringList lines;
        QString line;
        for (;;) {
            const qint64 at = reader.pos();
            if (!reader.readLine(line))
                break;
            if (starts)
                starts->append(at);
            lines.append(line);
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(dir.isValid());
    }

    void linesAndEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<qint64>>("starts");
        const QString menUtf8 = QStringLiteral("Ménière");
        QTest::newRow("LF") << QByteArray("a,b\nc,d\n") << QStringList {"a,b", "c,d"}
                            << QList<qint64> {0, 4};
        QTest::newRow("CR LF") << QByteArray("a,b\r\nc,d\r\n") << QStringList {"a,b", "c,d"}
                               << QList<qint64> {0, 5};
        QTest::newRow("CR") << QByteArray("a,b\rc,d\r") << QStringList {"a,b", "c,d"}
                            << QList<qint64> {0, 4};
        QTest::newRow("last line without terminator")
            << QByteArray("a\r\nb") << QStringList {"a", "b"} << QList<qint64> {0, 3};
        QTest::newRow("blank lines kept, mixed ends")
            << QByteArray("a\n\r\n\rb\n") << QStringList {"a", "", "", "b"}
            << QList<qint64> {0, 2, 4, 5};
        QTest::newRow("LF CR is two ends")
            << QByteArray("a\n\rb") << QStringList {"a", "", "b"} << QList<qint64> {0, 2, 3};
        QTest::newRow("empty file") << QByteArray() << QStringList {} << QList<qint64> {};
        QTest::newRow("UTF-8") << QByteArray("M\xC3\xA9ni\xC3\xA8re,1\n")
                               << QStringList {menUtf8 + ",1"} << QList<qint64> {0};
        QTest::newRow("UTF-8 with BOM skipped")
            << QByteArray("\xEF\xBB\xBFM\xC3\xA9ni\xC3\xA8re\r\nx\r\n")
            << QStringList {menUtf8, "x"} << QList<qint64> {3, 14};
        QTest::newRow("Latin-1 line") << QByteArray("M\xE9ni\xE8re\nx\n")
                                      << QStringList {menUtf8, "x"} << QList<qint64> {0, 8};
        QTest::newRow("one bad byte changes only its own line")
            << QByteArray("caf\xC3\xA9\nna\xEFve\nM\xC3\xA9ni\xC3\xA8re\n")
            << QStringList {QStringLiteral("café"), QStringLiteral("naïve"), menUtf8}
            << QList<qint64> {0, 6, 12};
        QTest::newRow("unfinished UTF-8 sequence at the end is Latin-1") << QByteArray(
            "ab\xC3") << QStringList {QString::fromLatin1("ab\xC3")} << QList<qint64> {0};
        QTest::newRow("four-byte UTF-8")
            << QByteArray("\xF0\x9F\x92\x8A pill\n")
            << QStringList {QString::fromUtf8("\xF0\x9F\x92\x8A pill")} << QList<qint64> {0};
        QTest::newRow("a mark inside the file is text")
            << QByteArray("a\n\xEF\xBB\xBF"
                          "b\n")
            << QStringList {"a", QChar(0xFEFF) + QStringLiteral("b")} << QList<qint64> {0, 2};
        QTest::newRow("NUL is a character")
            << QByteArray("a\0b\n", 4) << QStringList {QString("a") + QChar(0) + "b"}
            << QList<qint64> {0};
    }
    void linesAndEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(QList<qint64>, starts);
        ImportTextReader reader;
        QVERIFY(reader.open(write(QStringLiteral("in.txt"), bytes)));
        QCOMPARE(reader.size(), qint64(bytes.size()));
        QList<qint64> got;
        QStringList read;
        QString line;
        for (;;) {
            const qint64 at = reader.pos();
            if (!reader.readLine(line))
                break;
            got.append(at);
            read.append(line);
            // The raw bytes are the file's, up to the line's end.
            const QByteArray raw = reader.rawLine();
            QCOMPARE(bytes.mid(at, raw.size()), raw);
            QVERIFY(at + raw.size() == bytes.size() || bytes.at(at + raw.size()) == '\r'
                || bytes.at(at + raw.size()) == '\n');
        }
        QCOMPARE(read, lines);
        QCOMPARE(got, starts);
        QVERIFY(reader.atEnd());
        QVERIFY(!reader.failed());
        QCOMPARE(reader.pos(), qint64(bytes.size()));
    }

    // Seeking to a recorded line start gives that line and the rest, as the
    // continuation of a cancelled merge and the preview's line index need.
    void seekToLineStart()
    {
        ImportTextReader reader;
        QVERIFY(reader.open(write(QStringLiteral("seek.txt"),
            QByteArray("\xEF\xBB\xBF"
                       "one\r\ntwo\rthree\nfour"))));
        QList<qint64> starts;
        const QStringList all = readAll(reader, &starts);
        QCOMPARE(all, (QStringList {"one", "two", "three", "four"}));
        // Back to the start while the lines are still in the buffer.
        QVERIFY(reader.seek(starts.at(0)));
        QString line;
        QVERIFY(reader.readLine(line) && reader.readLine(line));
        QVERIFY(reader.seek(starts.at(0)));
        QCOMPARE(readAll(reader), all);
        for (int i = starts.size() - 1; i >= 0; --i) {
            QVERIFY(reader.seek(starts.at(i)));
            QCOMPARE(readAll(reader), all.mid(i));
        }
        QVERIFY(reader.seek(0)); // before the first line: the mark is still skipped
        QCOMPARE(readAll(reader).value(0), QStringLiteral("one"));
    }

    // The raw bytes of a line are what the file holds, so a rejected line can
    // be written out unchanged.
    void rawLineIsTheFileBytes()
    {
        ImportTextReader reader;
        QVERIFY(reader.open(write(QStringLiteral("raw.txt"), QByteArray("x\xE9y\r\nz"))));
        QString line;
        QVERIFY(reader.readLine(line));
        QCOMPARE(reader.rawLine(), QByteArray("x\xE9y"));
        QCOMPARE(line, QString::fromLatin1("x\xE9y"));
    }

    // Lines longer than the read buffer, a CR LF split across two buffer
    // fills, and a multi-byte character across a buffer boundary.
    void linesAcrossBufferBoundaries_data()
    {
        QTest::addColumn<int>("firstLength");
        QTest::addColumn<QByteArray>("terminator");
        QTest::addColumn<bool>("latin1");
        const int chunk = 1 << 20;
        QTest::newRow("CR at the end of a buffer, LF in the next")
            << chunk - 1 << QByteArray("\r\n") << false;
        QTest::newRow("LF at the start of the next buffer") << chunk << QByteArray("\n") << false;
        QTest::newRow("line of three buffers") << 3 * chunk + 7 << QByteArray("\r\n") << false;
        QTest::newRow("Latin-1 line of three buffers, CR")
            << 3 * chunk + 7 << QByteArray("\r") << true;
    }
    void linesAcrossBufferBoundaries()
    {
        QFETCH(int, firstLength);
        QFETCH(QByteArray, terminator);
        QByteArray first(firstLength, 'a');
        // A two-byte character straddling the first buffer end keeps UTF-8.
        if (firstLength > (1 << 20))
            first.replace((1 << 20) - 1, 2, "\xC3\xA9");
        QFETCH(bool, latin1);
        if (latin1)
            first[firstLength - 2] = '\xE9'; // one byte that is not UTF-8, near the end
        const QByteArray bytes = first + terminator + "next" + terminator;
        ImportTextReader reader;
        QVERIFY(reader.open(write(QStringLiteral("long.txt"), bytes)));
        QList<qint64> starts;
        QString line;
        QVERIFY(reader.readLine(line));
        QCOMPARE(line, latin1 ? QString::fromLatin1(first) : QString::fromUtf8(first));
        QCOMPARE(reader.rawLine(), first);
        starts << 0;
        QStringList lines = QStringList {line} + readAll(reader, &starts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1), QStringLiteral("next"));
        QCOMPARE(starts.at(1), qint64(first.size() + terminator.size()));
    }

    // One small import file written in every encoding and line-end style
    // gives the same checked records: names with apostrophes, commas inside
    // quotes and non-ASCII letters come through unchanged.
    void sameRecordsWhateverTheEncoding_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("UTF-8, LF") << "utf8" << QByteArray("\n");
        QTest::newRow("UTF-8 with BOM, CR LF") << "bom" << QByteArray("\r\n");
        QTest::newRow("Latin-1, CR") << "latin1" << QByteArray("\r");
        QTest::newRow("Latin-1, CR LF") << "latin1" << QByteArray("\r\n");
    }
    void sameRecordsWhateverTheEncoding()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, lineEnd);
        const QStringList lines {
            QStringLiteral("\"Crohn's disease, acute\",Ménière-Tablette,3,120,12/25/2001"),
            QStringLiteral("Æsophagitis,\"Søren, \"\"forte\"\"\",0,15,01/02/2003"),
            QString(),
            QStringLiteral("Rash,Aspirin,1,2,04/31/2001"),
        };
        QByteArray bytes = encoding == "bom" ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        for (const QString& line : lines)
            bytes += (encoding == "latin1" ? line.toLatin1() : line.toUtf8()) + lineEnd;

        clsMergeFormat format;
        format.Delimited = true;
        format.Delimiter = QStringLiteral("<CSV>");
        format.DateFormat = 5;
        for (int i = 0; i < 5; ++i)
            format.Fields[i].Entry = MergeValue(i + 1);

        ImportTextReader reader;
        QVERIFY(reader.open(write(QStringLiteral("records.txt"), bytes)));
        QStringList results;
        QString line;
        while (reader.readLine(line)) {
            ParseLabData::RecordFields record;
            QString error;
            ParseLabData::ExtractRecordFields(record, line, format, error);
            if (error.isEmpty())
                (void)ParseLabData::ValidateRecord(record, format, error,
                    QStringLiteral("Drug")); // a refusal's reason is in error
            results << (error.isEmpty() ? record.adverseEvent + "|" + record.drug + "|"
                        + record.reportDate.toString(Qt::ISODate)
                                        : error);
        }
        QCOMPARE(results,
            (QStringList {
                QStringLiteral("Crohn's disease, acute|Ménière-Tablette|2001-12-25"),
                QStringLiteral("Æsophagitis|Søren, forte|2003-01-02"),
                QStringLiteral("Missing slashes, dots or dashes between month, day and year "
                               "(found \"\", expected mm/dd/yyyy)"),
                QStringLiteral("Illegal entry in day portion of date (found \"04/31/2001\", "
                               "expected mm/dd/yyyy)"),
            }));
    }

    // A FIFO would block the open and a device may never end: both are
    // refused before anything is read.
    void onlyRegularFilesOpen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("FIFO") << dir.filePath(QStringLiteral("fifo"));
        QTest::newRow("device") << QStringLiteral("/dev/zero");
        QTest::newRow("folder") << dir.path();
    }
    void onlyRegularFilesOpen()
    {
        QFETCH(QString, path);
        if (path.endsWith(QLatin1String("fifo")) && !QFileInfo::exists(path))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        ImportTextReader reader;
        QVERIFY(!reader.open(path));
        QCOMPARE(reader.errorString(), QStringLiteral("it is not a regular file"));
        QVERIFY(!reader.isOpen());
    }

    void fileThatShrinksFails_data()
    {
        QTest::addColumn<bool>("watched"); // watchForRewrite
        QTest::newRow("read") << false;
        QTest::newRow("watched for a rewrite") << true;
    }

    // A file cut short while it is read ends the reading as a failure, not as
    // the end of the file; watched, it was written over: lines read are gone
    // from it, though the next read found nothing to look at.
    void fileThatShrinksFails()
    {
        QFETCH(bool, watched);
        QByteArray bytes;
        while (bytes.size() < 3 * (1 << 20))
            bytes += "Headache        Aspirin   1         10        01/02/2001\r\n";
        const QString path = write(QStringLiteral("shrinks.txt"), bytes);
        ImportTextReader reader;
        QVERIFY(reader.open(path));
        if (watched)
            reader.watchForRewrite();
        QString line;
        QVERIFY(reader.readLine(line));
        // Shorter than the block read first: the next read reads nothing.
        QVERIFY(QFile::resize(path, bytes.size() / 4));
        while (reader.readLine(line)) { }
        QVERIFY(reader.failed());
        QCOMPARE(reader.errorString(), QStringLiteral("the file became shorter while it was read"));
        QCOMPARE(reader.writtenOver(), watched);
        QVERIFY(reader.atEnd());
    }

    // A file that grows while it is read is read as long as it was when
    // opened: the lines added, and a last line cut at that length, are the
    // lines after pos(), which the reader reads once told to go on.
    void fileThatGrowsIsReadAsLongAsItWas_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("whole lines added")
            << QByteArray("a,1\r\nb,2\r\n") << QByteArray("c,3\r\nd,4\r\n")
            << QStringList {"a,1", "b,2"} << QStringList {"c,3", "d,4"};
        QTest::newRow("a line still being written")
            << QByteArray("a,1\r\nb,") << QByteArray("2\r\nc,3\r\n") << QStringList {"a,1"}
            << QStringList {"b,2", "c,3"};
        QByteArray large;
        QStringList largeLines;
        for (int i = 0; large.size() < 3 * (1 << 20); ++i) {
            largeLines << QStringLiteral("Headache,Aspirin,%1,10,01/02/2001").arg(i);
            large += largeLines.last().toLatin1() + "\n";
        }
        QTest::newRow("several blocks")
            << large << QByteArray("e,5\n") << largeLines << QStringList {"e,5"};
    }

    void fileThatGrowsIsReadAsLongAsItWas()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, added);
        QFETCH(QStringList, read);
        QFETCH(QStringList, after);
        const QString path = write(QStringLiteral("grows.txt"), before);
        ImportTextReader reader;
        QVERIFY(reader.open(path));
        reader.stopAtOpenedSize(true);
        QString line;
        QVERIFY(reader.readLine(line));
        QStringList lines {line};
        QCOMPARE(reader.change(), ImportTextReader::Change::None);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(added), added.size());
        }
        lines += readAll(reader);
        QCOMPARE(lines, read);
        QVERIFY(reader.atEnd());
        QVERIFY(!reader.failed());
        QCOMPARE(reader.change(), ImportTextReader::Change::Grew);
        QCOMPARE(reader.currentSize(), before.size() + added.size());
        const qint64 resume = reader.pos();
        QCOMPARE(resume, qint64(before.lastIndexOf('\n') + 1));

        reader.stopAtOpenedSize(false);
        QCOMPARE(readAll(reader), after);
        QVERIFY(!reader.failed());
        // The continuation begins where the reading stopped.
        QVERIFY(reader.seek(resume));
        QCOMPARE(readAll(reader), after);
    }

    // Whether the file changed since it was opened: longer, written to,
    // shorter, or another file (or none) under its name.
    void changeSinceOpened_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<int>("change");
        QTest::newRow("nothing") << "" << int(ImportTextReader::Change::None);
        QTest::newRow("lines added") << "append" << int(ImportTextReader::Change::Grew);
        QTest::newRow("written over, same length")
            << "rewrite" << int(ImportTextReader::Change::Rewritten);
        QTest::newRow("cut short") << "shrink" << int(ImportTextReader::Change::Rewritten);
        // Longer, but not by lines added: the lines read are not there any more.
        QTest::newRow("written over, longer")
            << "rewrite longer" << int(ImportTextReader::Change::Rewritten);
        QTest::newRow("replaced") << "replace" << int(ImportTextReader::Change::Replaced);
        QTest::newRow("removed") << "remove" << int(ImportTextReader::Change::Replaced);
    }

    void changeSinceOpened()
    {
        QFETCH(QString, act);
        QFETCH(int, change);
        const QByteArray bytes("a,1\r\nb,2\r\n");
        const QString path = write(QStringLiteral("changes.txt"), bytes);
        // Written long ago, so that a write now is a change of time however
        // coarse the file system's clock.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(
                QDateTime(QDate(2001, 1, 2), QTime(3, 4)), QFileDevice::FileModificationTime));
        }
        ImportTextReader reader;
        QVERIFY(reader.open(path));
        QCOMPARE(readAll(reader).size(), 2);
        QFile file(path);
        if (act == QLatin1String("append") || act == QLatin1String("rewrite")) {
            QVERIFY(file.open(
                act == QLatin1String("append") ? QIODevice::Append : QIODevice::ReadWrite));
            QCOMPARE(file.write("c,3\r\n"), 5);
        } else if (act == QLatin1String("rewrite longer")) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write("a,1\r\nB,2\r\nc,3\r\n"), 15);
        } else if (act == QLatin1String("shrink")) {
            QVERIFY(file.resize(5));
        } else if (act == QLatin1String("replace")) {
            const QString other = write(QStringLiteral("other.txt"), bytes);
            QVERIFY(
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData())
                == 0);
        } else if (act == QLatin1String("remove")) {
            QVERIFY(QFile::remove(path));
        }
        file.close();
        QCOMPARE(int(reader.change()), change);
        QFile::remove(path);
    }

    // A line longer than any record can be is handed out in pieces: its
    // first LongestLine bytes, then the rest, which make the line's bytes;
    // a reader that reads on skips them. The digest takes every piece, and
    // the lines after the long one are read as ever.
    void longLineComesInPieces_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("pieces read") << "pieces";
        QTest::newRow("read on") << "read on";
        QTest::newRow("skipped") << "skip";
    }

    void longLineComesInPieces()
    {
        QFETCH(QString, mode);
        // Shorter pieces than the merge's reader holds, on the same road.
        constexpr qsizetype Longest = 1000;
        const QByteArray tail = QByteArray(3 << 20, '\0') + "xyz";
        const QByteArray head(Longest, 'h');
        const QString path
            = write(QStringLiteral("long.txt"), "a,1\r\n" + head + tail + "\r\nb,2\nc,3");
        const qint64 afterLong = 5 + head.size() + tail.size() + 2;
        ImportTextReader reader;
        reader.setLongestLine(Longest);
        QVERIFY(reader.open(path));
        QByteArrayView bytes;
        QVERIFY(reader.readLineBytes(bytes));
        QVERIFY(!reader.longLine());
        if (mode == QLatin1String("skip")) {
            QVERIFY(reader.skipLine());
            QCOMPARE(reader.pos(), afterLong);
        } else {
            QVERIFY(reader.readLineBytes(bytes));
            QVERIFY(reader.longLine());
            QVERIFY(reader.piecesRemain());
            QVERIFY(bytes == QByteArrayView(head));
        }
        if (mode == QLatin1String("pieces")) {
            QByteArray rest;
            while (reader.piecesRemain()) {
                QVERIFY(reader.readPiece(bytes));
                QVERIFY(bytes.size() <= 2 * BlockLineReader::BlockSize);
                rest += bytes.toByteArray();
            }
            QVERIFY(rest == tail);
            QVERIFY(reader.lastLineEnded());
            QVERIFY(!reader.readPiece(bytes));
            QCOMPARE(reader.pos(), afterLong);
            QCOMPARE(reader.pos(), afterLong);
        }
        QString line;
        QVERIFY(reader.readLine(line));
        QVERIFY(!reader.longLine());
        QCOMPARE(line, QStringLiteral("b,2"));
        QVERIFY(reader.readLine(line));
        QVERIFY(!reader.readLine(line));
        QVERIFY(!reader.failed());
        QVERIFY(!reader.readDigest().isEmpty());
        QFile::remove(path);
    }

    // A digest read long enough to be shown tells how far it is from its
    // start to its end, the offsets rising, and gives the digest a read
    // without tellings gives; a false told stops it with no digest.
    void digestReadTellsHowFarItIs()
    {
        QByteArray lines = "\xEF\xBB\xBF";
        for (int i = 0; i < 20000; ++i)
            lines += "Event " + QByteArray::number(i) + ",Drug,1,2,01/15/2001\n";
        const QString path = write(QStringLiteral("told.csv"), lines);
        const qint64 end = lines.size();
        QList<qint64> told;
        const QByteArray digest = ImportTextReader::Digest(path, end, [&](qint64 at) {
            told << at;
            return true;
        });
        QCOMPARE(digest, ImportTextReader::Digest(path, end));
        QVERIFY(!digest.isEmpty());
        QCOMPARE(told.first(), 3);
        QCOMPARE(told.last(), end);
        QVERIFY(told.size() >= int(end >> 16));
        QVERIFY(std::is_sorted(told.begin(), told.end()));
        QVERIFY(told.at(1) > told.first() && told.at(1) < end);

        told.clear();
        QVERIFY(ImportTextReader::Digest(path, end, [&](qint64 at) {
            told << at;
            return told.size() < 2;
        }).isEmpty());
        QCOMPARE(told.size(), 2);
        QVERIFY(told.last() < end);
    }

    // The digest takes a long line piece by piece, as every reader of the
    // file cuts it (the merge's, whose LongestLine a line here passes):
    // the digest of the file up to any line's end is the one its reading
    // took there, and a byte changed in the line's last piece changes it.
    void digestTakesALongLineWhole()
    {
        // The long line a hole of NULs, which costs the test folder nothing.
        const QString path = write(QStringLiteral("longdigest.txt"), "a,1\r\n");
        const qint64 size = 5 + ImportTextReader::LongestLine + (3 << 20) + 2 + 4;
        {
            QFile file(path);
            QVERIFY(file.resize(size - 6));
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write("\r\nb,2\n"), 6);
        }
        ImportTextReader reader;
        QVERIFY(reader.open(path));
        QList<qint64> ends;
        QList<QByteArray> digests;
        while (reader.skipLine()) {
            ends << reader.pos();
            digests << reader.digestSoFar();
        }
        reader.close();
        QCOMPARE(ends, (QList<qint64> {5, size - 4, size}));
        for (qsizetype i = 0; i < ends.size(); ++i)
            QCOMPARE(ImportTextReader::Digest(path, ends[i]), digests[i]);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(size - 8));
            QCOMPARE(file.write("Z"), 1);
        }
        QVERIFY(ImportTextReader::Digest(path, size) != digests.last());
        QFile::remove(path);
    }

    // A long last line without its line end in a file that grows while it is
    // read may still be being written: it is not handed out whole, and the
    // reader is back at its start, as for a short one.
    void longLastLineOfAGrowingFileIsHeldBack()
    {
        constexpr qsizetype Longest = 1000;
        const QString path = write(QStringLiteral("longgrows.txt"),
            "a,1\n" + QByteArray(3 * BlockLineReader::BlockSize + 10, 'g'));
        ImportTextReader reader;
        reader.setLongestLine(Longest);
        QVERIFY(reader.open(path));
        reader.stopAtOpenedSize(true);
        QByteArrayView bytes;
        QVERIFY(reader.readLineBytes(bytes));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write("gg\nb,2\n"), 7);
        }
        QVERIFY(reader.readLineBytes(bytes));
        QVERIFY(reader.longLine());
        while (reader.readPiece(bytes)) { }
        QVERIFY(!reader.failed());
        QCOMPARE(reader.pos(), qint64(4));
        QVERIFY(reader.atEnd());
        QCOMPARE(reader.readInOrderUpTo(), qint64(4));
        reader.stopAtOpenedSize(false);
        qint64 length = 0;
        QVERIFY(reader.readLineBytes(bytes));
        length += bytes.size();
        while (reader.readPiece(bytes))
            length += bytes.size();
        QCOMPARE(length, 3 * BlockLineReader::BlockSize + 12);
        QString line;
        QVERIFY(reader.readLine(line));
        QCOMPARE(line, QStringLiteral("b,2"));
        QFile::remove(path);
    }

    void missingFileFailsToOpen()
    {
        ImportTextReader reader;
        QVERIFY(!reader.open(dir.filePath(QStringLiteral("absent.txt"))));
        QVERIFY(!reader.errorString().isEmpty());
        QString line;
        QVERIFY(!reader.readLine(line));
        QVERIFY(reader.atEnd());
    }
};

QTEST_GUILESS_MAIN(tst_ImportTextReader)
#include "tst_ImportTextReader.moc"
