// Tests of the result-file stamp of text result files and the small file and
// array utilities beside it.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/File.h"
#include "platform/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_File : public QObject {
    Q_OBJECT
private:
    // One work folder is reset once in initTestCase and shared by every test, so each test uses
    // its own file names.
    WorkFolder work;

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(work.reset());
    }

    void stampText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The stamp line is the version, then AS, then the sort order as two digits, ended with CR
        // LF; sort order 1 gives 1.0.0AS01, and every line is written back with CR LF.
        QTest::newRow("CR LF table file") << "intra.tbl" << 1 << QByteArray("a\r\nb\r\n")
                                          << QByteArray("1.0.0AS01\r\na\r\nb\r\n");
        QTest::newRow("LF lines come back with CR LF")
            << "inter.plt" << 0 << QByteArray("a\nb\n") << QByteArray("1.0.0AS00\r\na\r\nb\r\n");
        QTest::newRow("CR lines and no final end")
            << "inter.tbl" << 1 << QByteArray("a\rb") << QByteArray("1.0.0AS01\r\na\r\nb\r\n");
        QTest::newRow("empty lines kept") << "intra.plt" << 0 << QByteArray("a\r\n\r\nb\r\n")
                                          << QByteArray("1.0.0AS00\r\na\r\n\r\nb\r\n");
        QTest::newRow("empty file")
            << "empty.plt" << 1 << QByteArray() << QByteArray("1.0.0AS01\r\n");
        QTest::newRow("file named .tmp")
            << "results.tmp" << 1 << QByteArray("x\n") << QByteArray("1.0.0AS01\r\nx\r\n");
        // Traced, "a\r\r\nb\r\n\nc" is a ended by a lone CR, an empty line ended by CR LF, b ended
        // by CR LF, an empty line ended by a lone LF, and then c with no end, which gains CR LF.
        QTest::newRow("lone CR before CR LF, lone LF after CR LF")
            << "mixed.tbl" << 0 << QByteArray("a\r\r\nb\r\n\nc")
            << QByteArray("1.0.0AS00\r\na\r\n\r\nb\r\n\r\nc\r\n");
        // Files are read in blocks of 1 MiB: a line end split by the block
        // edge is still one line end.
        const QByteArray filler(1024 * 1024 - 1, 'x');
        QTest::newRow("CR LF across a block edge") << "edge.tbl" << 0 << filler + "\r\ny\r\n"
                                                   << "1.0.0AS00\r\n" + filler + "\r\ny\r\n";
        // A lone CR on the block edge cannot be told from half of a CR LF until the next block is
        // read, where y shows it stood alone.
        QTest::newRow("lone CR at a block edge") << "edge.plt" << 1 << filler + "\ry"
                                                 << "1.0.0AS01\r\n" + filler + "\r\ny\r\n";
        // Here the CR is the last byte of both the block and the file, so no next block can settle
        // it, and it still becomes one CR LF.
        QTest::newRow("CR at a block edge ends the file") << "edge2.plt" << 1 << filler + "\r"
                                                          << "1.0.0AS01\r\n" + filler + "\r\n";
    }
    void stampText()
    {
        QFETCH(QString, name);
        QFETCH(int, sortOrder);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString file = work.file(name);
        QVERIFY(TestEnvironment::writeFile(file, before));
        QVERIFY(File::StampResultFile(file, sortOrder));
        QCOMPARE(TestEnvironment::readFile(file), after);
        QString version;
        int order = -1;
        // ScriptedPrompts records every message shown while it lives; an empty record proves that
        // a good stamp is read without any prompt.
        ScriptedPrompts prompts;
        QVERIFY(File::ReadResultFileStamp(file, "", version, order));
        QCOMPARE(version, QString("1.0.0"));
        QCOMPARE(order, sortOrder);
        QVERIFY(prompts.shown.isEmpty());
    }

    void stampingUsesATemporaryFileBeside()
    {
        // A file that already ends in .tmp is rewritten through .tm2; a file
        // of that name is replaced in the process, and no temporary is left.
        QVERIFY(TestEnvironment::writeFile(work.file("results.tm2"), "old"));
        QVERIFY(TestEnvironment::writeFile(work.file("results.tmp"), "x\r\n"));
        QVERIFY(File::StampResultFile(work.file("results.tmp"), 0));
        QVERIFY(!QFile::exists(work.file("results.tm2")));
        QVERIFY(TestEnvironment::writeFile(work.file("graph.plt"), "x\r\n"));
        QVERIFY(File::StampResultFile(work.file("graph.plt"), 0));
        QVERIFY(!QFile::exists(work.file("graph.tmp")));
    }

    void stampingAMissingFileDoesNothing()
    {
        // Stamping a missing file still reports success, yet it creates neither the file nor a
        // temporary.
        QVERIFY(File::StampResultFile(work.file("missing.tbl"), 1));
        QVERIFY(!QFile::exists(work.file("missing.tbl")));
        QVERIFY(!QFile::exists(work.file("missing.tmp")));
    }

    void tableDatabasesAreLeftToTheResultTables()
    {
        // This module does not open databases: a table database is refused
        // and left as it was.
        const QString file = work.file("inter.mdb");
        // The order is preset to 5 further down, so the failed read can be seen to leave it
        // unchanged.
        QVERIFY(TestEnvironment::writeFile(file, "SQLite format 3"));
        QVERIFY(!File::StampResultFile(file, 0));
        QCOMPARE(TestEnvironment::readFile(file), QByteArray("SQLite format 3"));
        ScriptedPrompts prompts;
        QString v;
        int order = 5;
        QVERIFY(!File::ReadResultFileStamp(file, "", v, order));
        QCOMPARE(order, 5);
        QCOMPARE(prompts.titles(), QStringList({"Error reading file " + file}));
    }

    void readFirstLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("sortOrder");
        QTest::newRow("signature in lower case")
            << QByteArray("1.0.0as01\r\nrest") << true << "1.0.0" << 1;
        // In the older layout, 1.001 reads as version 1.0 with sort order 1 and 1.000 with order
        // 0, while 2.101 on the last row is refused.
        QTest::newRow("older stamp without signature")
            << QByteArray("1.001\r\n") << true << "1.0" << 1;
        QTest::newRow("older stamp by adverse event")
            << QByteArray("1.000\r\nrest") << true << "1.0" << 0;
        QTest::newRow("LF after the stamp")
            << QByteArray("2.1.0AS00\nrest") << true << "2.1.0" << 0;
        // Every failing row expects the sentinels set before the call, unset and -7, so a failed
        // read must leave both outputs as they were.
        QTest::newRow("never stamped") << QByteArray("Graph title\r\n") << false << "unset" << -7;
        QTest::newRow("signature without digits")
            << QByteArray("1.0.0AS\r\n") << false << "unset" << -7;
        // Only "AS" is a signature: a stamp of another is no stamp, nor is it
        // read as one of the older layout for its first characters.
        QTest::newRow("the other signature")
            << QByteArray("1.0.0BQ01\r\n") << false << "unset" << -7;
        QTest::newRow("the other signature in lower case, with its owner")
            << QByteArray("1.0.0bq00\t{AAAAAAAA-0000-0000-0000-000000000001}\ta.vxs\r\n") << false
            << "unset" << -7;
        QTest::newRow("older stamp with its owner")
            << QByteArray("1.001\t{AAAAAAAA-0000-0000-0000-000000000001}\ta.vxs\r\n") << true
            << "1.0" << 1;
        QTest::newRow("older layout of another version")
            << QByteArray("2.101\r\n") << false << "unset" << -7;
    }
    void readFirstLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, ok);
        QFETCH(QString, version);
        QFETCH(int, sortOrder);
        const QString file = work.file("read.plt");
        QVERIFY(TestEnvironment::writeFile(file, content));
        ScriptedPrompts prompts;
        QString v = "unset";
        int order = -7;
        QCOMPARE(File::ReadResultFileStamp(file, "", v, order), ok);
        QCOMPARE(v, version);
        QCOMPARE(order, sortOrder);
        if (ok) {
            QVERIFY(prompts.shown.isEmpty());
        } else {
            QCOMPARE(prompts.titles(), QStringList({"Error reading file " + file}));
            // A failed read shows a message titled with the file, with an exclamation icon, whose
            // text starts by naming the file.
            QCOMPARE(prompts.shown.at(0).icon, Prompt::Icon::Exclamation);
            QVERIFY(prompts.shown.at(0).text.startsWith("Unable to read data file " + file + "."));
            QVERIFY(prompts.shown.at(0).text.endsWith("contact Arbelon Systems."));
        }
    }

    void readFailures()
    {
        ScriptedPrompts prompts;
        QString v;
        int order = 5;
        QVERIFY(!File::ReadResultFileStamp(work.file("missing.tbl"), "", v, order));
        // A missing file fails without any prompt, unlike a file whose first line holds no stamp.
        QVERIFY(prompts.shown.isEmpty());
    }

    void killAndLength()
    {
        const QString file = work.file("len.txt");
        QVERIFY(TestEnvironment::writeFile(file, "12345"));
        // Five bytes were written, so the length is 5; a missing file and a folder both give -1.
        QCOMPARE(File::FileLengthOrMinus1(file), qint64(5));
        File::KillFileIfExists(file);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(File::FileLengthOrMinus1(file), qint64(-1));
        // Deleting a file that is already gone must not fail or raise anything.
        File::KillFileIfExists(file); // missing: nothing
        QCOMPARE(File::FileLengthOrMinus1(work.path()), qint64(-1));
    }

    void sortRowsByColumn_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<QVariantList>>("expected");
        using R = QList<QVariantList>;
        // Rows are sorted on the given column in descending order.
        QTest::newRow("descending")
            << R {{"a", 3}, {"b", 1}, {"c", 2}} << 1 << R {{"a", 3}, {"c", 2}, {"b", 1}};
        // The sort is stable: b and d, both 2, come first in their input order, then a and c, both
        // 1.
        QTest::newRow("equal keys keep their order") << R {{"a", 1}, {"b", 2}, {"c", 1},
            {"d", 2}} << 1 << R {{"b", 2}, {"d", 2}, {"a", 1}, {"c", 1}};
        QTest::newRow("texts") << R {{"pear"}, {"apple"}, {"zoo"}} << 0
                               << R {{"zoo"}, {"pear"}, {"apple"}};
        // Values compare as numbers, 10 > 9 > 2.5; compared as text, 9 would come first and 10
        // last.
        QTest::newRow("numbers by value, not text")
            << R {{9}, {10}, {2.5}} << 0 << R {{10}, {9}, {2.5}};
        QTest::newRow("single row") << R {{1, 2}} << 1 << R {{1, 2}};
        // Column 3 does not exist in one-column rows, so the rows are left as they were given.
        QTest::newRow("column out of range") << R {{1}, {2}} << 3 << R {{1}, {2}};
    }
    void sortRowsByColumn()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(int, column);
        QFETCH(QList<QVariantList>, expected);
        File::SortRowsByColumn(rows, column);
        QCOMPARE(rows, expected);
    }
};

QTEST_GUILESS_MAIN(tst_File)
#include "tst_File.moc"
