// Tests of the engine input files: the layouts the program writes and the engines read,
// options.set, count lines, selection lists, window records and their lookups.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/EngineTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <map>

using namespace EngineInputs;

class tst_EngineInputs : public QObject {
    Q_OBJECT
private:
    // The folder of the input files; reset at the start so no file of an earlier run is read.
    WorkFolder work;
    std::string file(const QString& name) const { return work.file(name).toStdString(); }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(work.reset());
    }

    // What the program writes is what the engines read, field by field, and the written
    // lines are byte for byte the documented layouts.
    void writtenRecordsReadBack()
    {
        using FixedColumns::formatRecord;
        // Reused by every readRecord call below, which refills it.
        std::vector<FixedColumns::FieldValue> v;

        // A code and a name: the code is written as eight zero-padded digits, then a blank, then
        // the name left-aligned in 64 columns.
        const std::string selection
            = formatRecord(selectionRecordWritten(kAdverseEventNameWidth), {7LL, "Rash"});
        QCOMPARE(QByteArray::fromStdString(selection),
            "00000007 " + QByteArray("Rash").leftJustified(64));
        FixedColumns::readRecord(selection, selectionRecordRead(kAdverseEventNameWidth), v);
        QCOMPARE(v[0].text, std::string("00000007"));
        // The name is read back padded to its width, not trimmed.
        QCOMPARE(v[1].text, FixedColumns::formatText("Rash", 64));
        // A drug's line is 8 code columns, a blank and 32 name columns.
        QCOMPARE(formatRecord(selectionRecordWritten(kDrugNameWidth), {12LL, "Aspirin"}).size(),
            std::size_t(8 + 1 + 32));

        // The fields are the code, three month and year pairs, then the three days; year 999 is
        // written as 0999.
        const std::string window
            = formatRecord(windowRecordWritten(), {7LL, 1, 2010, 3, 2010, 12, 999, 5, 15, 31});
        QCOMPARE(QByteArray::fromStdString(window),
            QByteArray("00000007 01 2010 03 2010 12 0999 05 15 31"));
        FixedColumns::readRecord(window, windowRecordRead(), v);
        DrugWindow w;
        // Dates are taken from the fields that follow the code, at index 1. The first pair with
        // the first day is startDisplay (2010-01-05), the second startWindow (2010-03-15), the
        // third endWindow (0999-12-31).
        readWindowDates(w, v, 1);
        QCOMPARE(v[0].text, std::string("00000007"));
        QCOMPARE((QList<int> {w.startDisplay.year, w.startDisplay.month, w.startDisplay.day,
                     w.startWindow.year, w.startWindow.month, w.startWindow.day, w.endWindow.year,
                     w.endWindow.month, w.endWindow.day}),
            (QList<int> {2010, 1, 5, 2010, 3, 15, 999, 12, 31}));

        // A leading blank, code, blank, drug, then each count right-aligned in 25 columns, then a
        // blank and the date as eight digits.
        const std::string data = formatDataRecord(1LL, 7LL, 4.0, 600.25, 20100105LL);
        QCOMPARE(QByteArray::fromStdString(data),
            " 00000001 00000007" + QByteArray("4.0").rightJustified(25)
                + QByteArray("600.25").rightJustified(25) + " 20100105");
        FixedColumns::readRecord(data, interDataRecordRead(), v);
        // The inter reading keeps the codes and the date's parts as text.
        QCOMPARE(v[AdverseEvent].text + v[Drug].text, std::string("0000000100000007"));
        QCOMPARE(v[AEs].real, 4.0);
        QCOMPARE(v[AtRisk].real, 600.25);
        QCOMPARE(v[Year].text + v[Month].text + v[Day].text, std::string("20100105"));
        // The intra reading of the same line gives the date's parts as integers.
        FixedColumns::readRecord(data, intraDataRecordRead(), v);
        QCOMPARE((QList<long long> {v[Year].integer, v[Month].integer, v[Day].integer}),
            (QList<long long> {2010, 1, 5}));
    }

    void options_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qlonglong>("minimum");
        QTest::addColumn<qlonglong>("sort");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("mannKendall");
        QTest::newRow("as the program writes it")
            << QByteArray("Background Minimum\r\n250\r\nSort\r\n1\r\nTrend Estimator\r\n1\r\n"
                          "Trend Conf Level\r\n95\r\n")
            << 250LL << 1LL << 95 << true;
        // Defaults when no label is given: minimum 100, sort 0, level 99, no Mann-Kendall.
        QTest::newRow("empty file: defaults") << QByteArray() << 100LL << 0LL << 99 << false;
        QTest::newRow("unknown label skips its value")
            << QByteArray("Colour\r\n5\r\nSort\r\n2\r\n") << 100LL << 2LL << 99 << false;
        // Blanks after a label do not keep it from matching, however many there are, while an
        // added word does (next row).
        QTest::newRow("label padded beyond 21 columns matches")
            << QByteArray("Sort                        \r\n3\r\n") << 100LL << 3LL << 99 << false;
        QTest::newRow("further word does not match")
            << QByteArray("Sort order\r\n3\r\n") << 100LL << 0LL << 99 << false;
        QTest::newRow("later pair overwrites")
            << QByteArray("Sort\r\n1\r\nSort\r\n0\r\n") << 100LL << 0LL << 99 << false;
        // A level of 90 in the file still gives 99.
        QTest::newRow("level 90 is taken as 99")
            << QByteArray("Trend Conf Level\r\n90\r\n") << 100LL << 0LL << 99 << false;
        // Only estimator 1 counts as Mann-Kendall here.
        QTest::newRow("estimator 2 is Sen")
            << QByteArray("Trend Estimator\r\n2\r\n") << 100LL << 0LL << 99 << false;
        // LF line ends are read too, and the value's leading number is taken, the rest of its line
        // ignored.
        QTest::newRow("LF line ends, value with rest")
            << QByteArray("Background Minimum\n300 extra\n") << 300LL << 0LL << 99 << false;
    }
    void options()
    {
        QFETCH(QByteArray, content);
        QVERIFY(TestEnvironment::writeFile(work.file("options.set"), content));
        const EngineOptions o = readEngineOptions(file("options.set"));
        QTEST(o.backgroundMinimum, "minimum");
        QTEST(o.sort, "sort");
        QTEST(o.confidenceLevel(), "level");
        QTEST(o.mannKendall(), "mannKendall");
    }

    // An empty options.set keeps the defaults; a missing one is no options file the run
    // wrote: it stops the run, naming it, and is not made.
    void emptyOptionsFileGivesDefaultsAndAMissingOneEndsTheRun()
    {
        // Unlike the empty file above, the raw fields are checked as well as the derived ones.
        QVERIFY(TestEnvironment::writeFile(work.file("empty.set"), QByteArray()));
        const EngineOptions o = readEngineOptions(file("empty.set"));
        QCOMPARE(o.backgroundMinimum, 100LL);
        QCOMPARE(o.sort, 0LL);
        QCOMPARE(o.trendConfLevel, 99LL);
        QCOMPARE(o.trendEstimator, 0LL);

        QFile::remove(work.file("missing.set"));
        QString failure;
        try {
            (void)readEngineOptions(file("missing.set"));
        } catch (const EngineRunError& e) {
            failure = QString::fromUtf8(e.what());
        }
        // The message is the path and the system's text for a missing file.
        QCOMPARE(failure,
            QStringLiteral("cannot open %1: %2")
                .arg(work.file("missing.set"), QString::fromLocal8Bit(std::strerror(ENOENT))));
        // Reading the options never creates the file it could not open.
        QVERIFY(!QFile::exists(work.file("missing.set")));
    }

    // A label whose value line is missing, and a value that is not a number, both stop the run.
    void optionValueMissingEndsTheRun()
    {
        QVERIFY(TestEnvironment::writeFile(work.file("options.set"), "Sort\r\n"));
        QVERIFY_THROWS_EXCEPTION(EngineRunError, (void)readEngineOptions(file("options.set")));
        QVERIFY(TestEnvironment::writeFile(work.file("options.set"), "Sort\r\nnone\r\n"));
        QVERIFY_THROWS_EXCEPTION(EngineRunError, (void)readEngineOptions(file("options.set")));
    }

    void selectionList_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("valid");
        // Each record is the eight-digit code, a blank and the name padded to 64 columns, ending
        // in CR LF.
        const QByteArray rec1 = "00000001 " + QByteArray("Rash").leftJustified(64) + "\r\n";
        const QByteArray rec2 = "00000002 " + QByteArray("Nausea").leftJustified(64) + "\r\n";
        const QByteArray rec3 = "00000003 " + QByteArray("Fever").leftJustified(64) + "\r\n";
        QTest::newRow("count and records")
            << "2\r\n" + rec1 + rec2 << QStringList {"00000001", "00000002"} << true;
        // Only as many records as the count line gives are read; the third is ignored.
        QTest::newRow("count says fewer than the file holds")
            << "2\r\n" + rec1 + rec2 + rec3 << QStringList {"00000001", "00000002"} << true;
        QTest::newRow("count 0") << QByteArray("0\r\n") << QStringList {} << true;
        // A count larger than the records there stops the reading.
        QTest::newRow("record missing") << "3\r\n" + rec1 + rec2 << QStringList {} << false;
        QTest::newRow("no count line") << QByteArray() << QStringList {} << false;
        QTest::newRow("count not a number") << "two\r\n" + rec1 << QStringList {} << false;
        // A line shorter than the layout is padded; its name still comes back 64 wide.
        QTest::newRow("short name line padded")
            << QByteArray("1\r\n00000009 X\r\n") << QStringList {"00000009"} << true;
    }
    void selectionList()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, codes);
        QFETCH(bool, valid);
        QVERIFY(TestEnvironment::writeFile(work.file("pcode.in"), content));
        // Invalid content may throw any exception type.
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(std::exception, (void)readCodeNameList(file("pcode.in"), 64));
            return;
        }
        const CodeNameList list = readCodeNameList(file("pcode.in"), 64);
        QStringList got;
        for (const std::string& c : list.codes)
            got << QString::fromStdString(c);
        QCOMPARE(got, codes);
        for (const std::string& n : list.names)
            QCOMPARE(int(n.size()), 64);
        // find gives the code's 1-based position in the list, and 0 for a code not listed.
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(list.find(codes[i].toStdString()), i + 1);
        QCOMPARE(list.find("99999999"), 0);
    }

    // Code 00000005 is at positions 1 and 3; lookups give the first. findName gives the 1-based
    // position of a padded name, or the default passed in, -1 here, when no name matches.
    void firstEqualCodeWins()
    {
        QVERIFY(TestEnvironment::writeFile(
            work.file("well.sit"), "3\r\n00000005 A\r\n00000006 B\r\n00000005 C\r\n"));
        const CodeNameList list = readCodeNameList(file("well.sit"), 32);
        QCOMPARE(list.find("00000005"), 1);
        QCOMPARE(findName(list.names, FixedColumns::formatText("C", 32), -1), 3);
        QCOMPARE(findName(list.names, FixedColumns::formatText("D", 32), -1), -1);
    }

    // A long list (its lookup table grows many times) of codes that differ in a byte or
    // two, some repeated, some of another length: each is found at its first position.
    void manyCodesFoundAtTheirFirstPosition()
    {
        CodeNameList list;
        std::map<std::string, int> first;
        const auto add = [&](const std::string& code) {
            list.append(code, "name");
            // list.size() after the append is the new code's position; emplace leaves an existing
            // key alone, so the map keeps each code's first position.
            first.emplace(code, list.size());
        };
        for (int i = 0; i < 5000; ++i) {
            char code[16];
            // 7919 shares no factor with 100000, so the 5000 products modulo 100000 are 5000
            // different codes.
            std::snprintf(code, sizeof code, "%08d", (i * 7919) % 100000);
            add(code);
            if (i % 97 == 0)
                add(code); // a repeat keeps the first position
            if (i % 501 == 0)
                add(std::string(code) + "x"); // nine bytes
        }
        add("1234");
        // The repeats come at i = 0, 97, ... 4947 (52 of them), the nine-byte codes at i = 0, 501,
        // ... 4509 (10), and "1234" is one more.
        QCOMPARE(list.size(), 5000 + 52 + 10 + 1);
        for (const auto& [code, position] : first)
            QCOMPARE(list.find(code), position);
        for (const char* absent : {"00000001", "99999999", "        ", "123", "123456789", ""})
            QCOMPARE(list.find(absent), 0);
    }

    void windowLookup()
    {
        // Specific records first, then general ones; the first match wins.
        DrugWindowTable table;
        // The braces give drug, adverse event, then the three dates; only startWindow's year is
        // set, to tell the records apart.
        table.append(DrugWindow {2, 3, {}, {2011, 1, 1}, {}});  // drug 2, adverse event 3 only
        table.append(DrugWindow {2, -1, {}, {2012, 1, 1}, {}}); // name not found: no adverse event
        table.append(DrugWindow {2, 0, {}, {2013, 1, 1}, {}});  // drug 2, every adverse event
        table.append(DrugWindow {1, 0, {}, {2014, 1, 1}, {}});
        table.append(DrugWindow {1, 0, {}, {2015, 1, 1}, {}}); // second record of drug 1
        table.append(DrugWindow {0, 0, {}, {2016, 1, 1}, {}}); // code not in the list
        // The lookups below are made after index.
        table.index(3);
        QCOMPARE(table.find(2, 3)->startWindow.year, 2011);
        // Adverse event 1 of drug 2 skips the record for event 3 and the one with -1, and gets the
        // general record.
        QCOMPARE(table.find(2, 1)->startWindow.year, 2013);
        // Of drug 1's two general records, the first appended wins.
        QCOMPARE(table.find(1, 3)->startWindow.year, 2014);
        QVERIFY(table.find(3, 1) == nullptr); // no record: no other drug's window
        // A record for drug 0 is there but is never found.
        QVERIFY(table.find(0, 1) == nullptr);
    }

    void windowDateComparisons_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("beforeStart"); // start 2010-03-15
        QTest::addColumn<bool>("afterEnd15");  // end 2010-06-15
        QTest::addColumn<bool>("afterEnd0");   // end June 2010, day 0
        QTest::newRow("start day") << 2010 << 3 << 15 << false << false << false;
        QTest::newRow("day before start") << 2010 << 3 << 14 << true << false << false;
        QTest::newRow("earlier year, later month") << 2009 << 12 << 31 << true << false << false;
        QTest::newRow("end day") << 2010 << 6 << 15 << false << false << false;
        QTest::newRow("day after end") << 2010 << 6 << 16 << false << true << false;
        // With the end day 15, any later day of June is after the end; with day 0 (next column)
        // the whole of June is within it.
        QTest::newRow("last of end month") << 2010 << 6 << 30 << false << true << false;
        QTest::newRow("next month") << 2010 << 7 << 1 << false << true << true;
        QTest::newRow("next year, early month") << 2011 << 1 << 1 << false << true << true;
    }
    void windowDateComparisons()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QTEST(isBefore(year, month, day, WindowDate {2010, 3, 15}), "beforeStart");
        QTEST(isAfterEnd(year, month, day, WindowDate {2010, 6, 15}), "afterEnd15");
        QTEST(isAfterEnd(year, month, day, WindowDate {2010, 6, 0}), "afterEnd0");
    }

    // Both kinds of run read their inputs alike; only their files and the general windows
    // they keep differ (an intra-drug run keeps the lines of drugs it does not list).
    void runInputs_data()
    {
        QTest::addColumn<bool>("inter");
        QTest::addColumn<bool>("withAdverseEvents"); // pcode.in is there
        QTest::addColumn<int>("windows");            // -1: the reading stops the run
        QTest::addColumn<QList<int>>("windowDrugs");
        // Inter keeps only the window of the listed drug 10; intra also keeps the window of drug
        // 99, with drug 0.
        QTest::newRow("inter") << true << true << 1 << QList<int> {1};
        QTest::newRow("intra") << false << true << 2 << QList<int> {1, 0};
        // Without pcode.in both kinds of run stop.
        QTest::newRow("inter without adverse events") << true << false << -1 << QList<int> {};
        QTest::newRow("intra without adverse events") << false << false << -1 << QList<int> {};
    }
    void runInputs()
    {
        QFETCH(bool, inter);
        QFETCH(bool, withAdverseEvents);
        QFETCH(int, windows);
        QFETCH(QList<int>, windowDrugs);
        QTemporaryDir dir;
        // The folder path ends in a slash, as the readers expect.
        const std::string folder = dir.path().toStdString() + "/";
        const auto write = [&dir](const char* name, const QByteArray& content) {
            QVERIFY(TestEnvironment::writeFile(dir.filePath(QLatin1String(name)), content));
        };
        const auto drug = [](const char* code) {
            return QByteArray(code) + " " + QByteArray("Aspirin").leftJustified(32) + "\r\n";
        };
        // A window of a listed drug, then one of a drug no list has.
        const QByteArray windowLines = "00000010 01 2010 02 2010 12 2010 01 01 31\r\n"
                                       "00000099 01 2011 02 2011 12 2011 01 01 31\r\n";
        // Sort 1 in options.set; every row but the last two also writes pcode.in with two adverse
        // events.
        write(kOptionsFile, "Sort\r\n1\r\n");
        if (withAdverseEvents)
            write(kAdverseEventsFile,
                "2\r\n00000001 " + QByteArray("Rash").leftJustified(64) + "\r\n00000002 "
                    + QByteArray("Fever").leftJustified(64) + "\r\n");
        // Drug 10 is listed as background and as intra drug, drug 20 as comparator; neither list
        // has drug 99.
        write(kBackgroundFile, "1\r\n" + drug("00000010"));
        write(kComparatorFile, "1\r\n" + drug("00000020"));
        write(kIntraDrugsFile, "1\r\n" + drug("00000010"));
        // Both window files hold the same two lines, so the kind of run alone decides which
        // windows are kept.
        write(kInterWindowsFile, windowLines);
        write(kIntraWindowsFile, windowLines);

        EngineOptions options;
        std::vector<DrugWindow> read;
        int adverseEvents = 0;
        try {
            if (inter) {
                const InterInputs inputs = readInterInputs(folder);
                QVERIFY(inputs.background.codes == std::vector<std::string> {"00000010"});
                QVERIFY(inputs.comparators.codes == std::vector<std::string> {"00000020"});
                options = inputs.options;
                adverseEvents = inputs.adverseEvents.size();
                read = inputs.windows.windows();
            } else {
                const IntraInputs inputs = readIntraInputs(folder);
                QVERIFY(inputs.drugs.codes == std::vector<std::string> {"00000010"});
                options = inputs.options;
                adverseEvents = inputs.adverseEvents.size();
                read = inputs.windows.windows();
            }
        } catch (const std::exception&) {
            // Only the rows without pcode.in may throw.
            QCOMPARE(windows, -1);
            // The count lines are read first: the missing file stops the run and is not made.
            QVERIFY(!QFileInfo::exists(dir.filePath(QLatin1String(kAdverseEventsFile))));
            return;
        }
        QCOMPARE(options.sort, 1LL);
        QCOMPARE(adverseEvents, 2);
        QCOMPARE(int(read.size()), windows);
        QList<int> drugs;
        for (const DrugWindow& w : read)
            drugs << w.drug;
        QCOMPARE(drugs, windowDrugs);
        // The first window kept is drug 10's, displayed from January 2010.
        QCOMPARE(read.front().startDisplay.year, 2010);
    }

    void linesAreCountedWhateverTheirEnds()
    {
        const QString name = work.file("time.sit");
        QVERIFY(TestEnvironment::writeFile(name, "a\r\nb\nc"));
        // A CR LF end, an LF end and an unterminated last line each count as one line: three in
        // all.
        QCOMPARE(countLines(name.toStdString()), 3LL);
    }
};

// A core application object without a GUI is made for these tests.
QTEST_GUILESS_MAIN(tst_EngineInputs)
#include "tst_EngineInputs.moc"
