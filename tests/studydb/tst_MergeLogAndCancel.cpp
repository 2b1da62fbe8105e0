// Tests of how a merge tells what it did and how it stops when asked: the
// merge log, cancel with keep and with discard, and the progress signals,
// every line or throttled.
#include "MergeTestSupport.h"
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "app/System.h"
#include "import/ImportTextReader.h"
#include "studydb/clsDB32API.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace MergeTests;

class tst_MergeLogAndCancel : public QObject, private MergeStudy {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mergeLog_data();
    void mergeLog();
    void cancelKeep_data();
    void cancelKeep();
    void numbersInTheMessagesAreTheDesktops_data();
    void numbersInTheMessagesAreTheDesktops();
    void cancelDiscardRestoresTheStudy_data();
    void cancelDiscardRestoresTheStudy();
    void progressMessages_data();
    void progressMessages();
    void throttledProgressStillSeesCancel();
    void aKeepAsTheLastLineIsReadKeepsTheWholeFile();
    void theRemovalsEstimateLeavesOutTheQuestion();
};

void tst_MergeLogAndCancel::initTestCase()
{
    TestEnvironment::init();
}

void tst_MergeLogAndCancel::init()
{
    QVERIFY(freshStudy());
}

void tst_MergeLogAndCancel::cleanup()
{
    FileUtils::SetFileLayerHook({});
}

void tst_MergeLogAndCancel::mergeLog_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cancelBeforeLine"); // 0: no cancel
    // With {rec} and {dat} for the files, and {whole} for the digest of the
    // whole file beside its continuation file.
    QTest::addColumn<QStringList>("closing");
    QTest::newRow("clean") << QByteArray("A,D,1,2,01/01/2001\r\nB,D,1,2,01/01/2001\r\n") << 0
                           << QStringList {
                                  "Status=Merge completed without leftovers", "RecordsMerged=2"};
    QTest::newRow("empty file") << QByteArray() << 0
                                << QStringList {"Status=Merge completed without leftovers",
                                       "RecordsMerged=0"};
    QTest::newRow("only blank lines fail")
        << QByteArray("A,D,1,2,01/01/2001\n\n  \n") << 0
        << QStringList {"Status=Merge completed without leftovers", "RecordsMerged=1"};
    QTest::newRow("leftovers") << QByteArray("A,D,1,2,01/01/2001\nbad\nB,D,x,2,01/01/2001\n") << 0
                               << QStringList {"Status=Merge completed with leftovers",
                                      "RecordsMerged=1", "RejectFile={rec}", "RejectCount=2"};
    QTest::newRow("kept cancel")
        << QByteArray("A,D,1,2,01/01/2001\nB,D,1,2,01/01/2001\nC,D,1,2,01/01/2001\n") << 3
        << QStringList {"Status=Merge interrupted after 2 records, without leftovers",
               "RecordsMerged=2", "{whole}", "ContinueFile={dat}"};
    QTest::newRow("kept cancel with leftovers")
        << QByteArray("bad\nB,D,1,2,01/01/2001\nC,D,1,2,01/01/2001\n") << 3
        << QStringList {"Status=Merge interrupted after 1 records, with leftovers",
               "RecordsMerged=1", "RejectFile={rec}", "RejectCount=1", "{whole}",
               "ContinueFile={dat}"};
    // Nothing is left to merge after it: no continuation file is made.
    QTest::newRow("kept cancel before blank lines alone")
        << QByteArray("A,D,1,2,01/01/2001\nB,D,1,2,01/01/2001\n\n   \n") << 3
        << QStringList {
               "Status=Merge interrupted after 2 records, without leftovers", "RecordsMerged=2"};
    QTest::newRow("kept cancel at the first line")
        << QByteArray("A,D,1,2,01/01/2001\n") << 1
        << QStringList {"Status=Merge interrupted after 0 records, without leftovers",
               "RecordsMerged=0", "{whole}", "ContinueFile={dat}"};
}

void tst_MergeLogAndCancel::mergeLog()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, cancelBeforeLine);
    QFETCH(QStringList, closing);
    const QString file = writeImport(QStringLiteral("log.txt"), bytes);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime mergeStarted = now.addMSecs(-now.time().msec()); // the stamp keeps seconds
    QCOMPARE(db->Site().DBModTime, clsSite::EmptyDate());
    merge(*db, file, cancelBeforeLine, 1);
    const QDateTime mergeEnded = QDateTime::currentDateTime();

    QSqlQuery row(db->connection());
    QVERIFY(row.exec(QStringLiteral(
        "SELECT \"ID\", \"BatchID\", \"EditType\", \"Comment\", \"Settings\", \"Date\","
        " \"User\" FROM \"Edits\"")));
    QVERIFY(row.next());
    QCOMPARE(row.value(1).toInt(), row.value(0).toInt());
    QCOMPARE(row.value(2).toInt(), 3);
    QCOMPARE(row.value(3).toString(), QStringLiteral("Merged File"));
    // The day the merge ended, which across midnight is not the day it began.
    QVERIFY2(QStringList({mergeStarted.date().toString(Qt::ISODate),
                             mergeEnded.date().toString(Qt::ISODate)})
                 .contains(row.value(5).toString()),
        qPrintable(row.value(5).toString()));
    QCOMPARE(row.value(6).toString(), System::GetNetworkUserName());
    // After the opening lines, what was read: the lines before the one the
    // cancel stopped at.
    qint64 readUpTo = bytes.size();
    if (cancelBeforeLine > 0) {
        readUpTo = 0;
        for (int line = 1; line < cancelBeforeLine; ++line)
            readUpTo = bytes.indexOf('\n', readUpTo) + 1;
    }
    QStringList expected = {QStringLiteral("MergeFileName=") + file,
        QStringLiteral("MergeFileLength=") + QString::number(bytes.size()),
        QStringLiteral("Computer=") + System::GetComputerNameString(),
        QStringLiteral("ReportIDsAbove=0"), // the study held no report
        QStringLiteral("MergeFileDigest=")
            + QString::fromLatin1(ImportTextReader::Digest(file, readUpTo)),
        QStringLiteral("MergeFileDigestEnd=") + QString::number(readUpTo)};
    for (QString line : closing) {
        if (line == QLatin1String("{whole}")) {
            expected << QStringLiteral("ContinueWholeDigest=")
                    + QString::fromLatin1(ImportTextReader::Digest(file, bytes.size()))
                     << QStringLiteral("ContinueWholeEnd=") + QString::number(bytes.size());
            continue;
        }
        expected << line.replace(QStringLiteral("{rec}"), work.file(QStringLiteral("LOG.REC")))
                        .replace(QStringLiteral("{dat}"), work.file(QStringLiteral("LOG.DAT")));
    }
    QCOMPARE(row.value(4).toString(), expected.join(QStringLiteral("\r\n")));
    QVERIFY(!row.next());

    // The leftover file exists exactly when the log names it; never empty.
    QCOMPARE(QFileInfo::exists(work.file(QStringLiteral("LOG.REC"))),
        closing.contains(QStringLiteral("RejectFile={rec}")));
    // So does the continuation file.
    QCOMPARE(QFileInfo::exists(work.file(QStringLiteral("LOG.DAT"))),
        closing.contains(QStringLiteral("ContinueFile={dat}")));
    // The study's modification time is stamped by a completed or kept merge:
    // the unknown time of the new study became a time the merge ran.
    const QDateTime stamped = db->Site().DBModTime;
    QVERIFY2(mergeStarted <= stamped && stamped <= mergeEnded,
        qPrintable(stamped.toString(Qt::ISODate)));
}

void tst_MergeLogAndCancel::cancelKeep_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("cancelBeforeLine");
    QTest::newRow("at the first line") << 5 << 1;
    QTest::newRow("in the middle") << 150 << 120;
    QTest::newRow("at the last line") << 5 << 5;
}

void tst_MergeLogAndCancel::cancelKeep()
{
    QFETCH(int, lines);
    QFETCH(int, cancelBeforeLine);
    QList<QByteArray> all;
    for (int i = 1; i <= lines; ++i)
        all << QStringLiteral("AE%1,Drug%2,%1,%3,01/%4/2001")
                   .arg(i)
                   .arg(i % 7)
                   .arg(i * 10)
                   .arg(i % 28 + 1, 2, 10, QChar('0'))
                   .toUtf8();
    all[0] = "not a record"; // a failing line
    // LF ends in the file; the continuation has CR LF and the same bytes.
    const QString file = writeImport(QStringLiteral("keep.csv"), joinLines(all, "\n"));
    const Told told = merge(*db, file, cancelBeforeLine, 1);

    QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("KEEP.DAT"))),
        joinLines(all.mid(cancelBeforeLine - 1), "\r\n"));
    const int merged = qMax(0, cancelBeforeLine - 2); // line 1 fails
    QCOMPARE(count(*db, QStringLiteral("Report")), merged);
    QCOMPARE(QFileInfo::exists(work.file(QStringLiteral("KEEP.REC"))), cancelBeforeLine > 1);
    // The message says how many records stay; the gauge, how much was read.
    QVERIFY2(told.alerts.contains(QStringLiteral("Merge cancelled, keeping the %1 merged so far.")
                                      .arg(merged == 1 ? QStringLiteral("1 record")
                                                       : QStringLiteral("%1 records").arg(merged))),
        qPrintable(told.alerts.join('\n')));
    const qint64 readTo
        = cancelBeforeLine == 1 ? 0 : joinLines(all.mid(0, cancelBeforeLine - 1), "\n").size();
    QCOMPARE(told.percents.last(), float(double(readTo) / double(joinLines(all, "\n").size())));
    QVERIFY(told.alerts.contains(QStringLiteral("To resume from this point, merge the file ")
        + work.file(QStringLiteral("KEEP.DAT")) + QStringLiteral(" at a later time.")));

    // Merging the continuation file finishes the job: every good line is in.
    merge(*db, work.file(QStringLiteral("KEEP.DAT")));
    QCOMPARE(count(*db, QStringLiteral("Report")), lines - 1);
}

void tst_MergeLogAndCancel::numbersInTheMessagesAreTheDesktops_data()
{
    QTest::addColumn<int>("cancelBeforeLine"); // 0: no cancel
    QTest::addColumn<bool>("bad");             // every line fails
    QTest::addColumn<QStringList>("told");     // alerts, infos or progress, among them
    QTest::newRow("completed") << 0 << false << QStringList {"DONE.  Merged 1.200 records in "};
    QTest::newRow("on its way") << 0 << false << QStringList {"Merging record 1.100"};
    QTest::newRow("kept") << 1101 << false
                          << QStringList {
                                 "Merge cancelled, keeping the 1.100 records merged so far."};
    QTest::newRow("leftovers")
        << 0 << true
        << QStringList {"{file} merged with 1.200 leftovers",
               "1.200 lines (first at line 1): Invalid or missing value for Number At Risk. "
               "\"x\" is not a number."};
}

// On a German desktop every number the merge tells is written as the
// desktop writes it, in every message alike ("1.200", never "1200").
void tst_MergeLogAndCancel::numbersInTheMessagesAreTheDesktops()
{
    QFETCH(int, cancelBeforeLine);
    QFETCH(bool, bad);
    QFETCH(QStringList, told);
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QByteArray bytes;
    for (int i = 0; i < 1200; ++i)
        bytes += QStringLiteral("AE%1,Drug,1,%2,01/15/2001\n")
                     .arg(i % 7)
                     .arg(bad ? QStringLiteral("x") : QStringLiteral("10"))
                     .toLatin1();
    const QString file = writeImport(QStringLiteral("many.csv"), bytes);
    const Told result = merge(*db, file, cancelBeforeLine, 1);
    const QStringList messages = result.alerts + result.infos + result.progress;
    for (const QString& text : told) {
        const QString expected = QString(text).replace(QStringLiteral("{file}"), file);
        QVERIFY2(std::any_of(messages.begin(), messages.end(),
                     [&](const QString& m) { return m.startsWith(expected); }),
            qPrintable(expected + QStringLiteral("\n--\n") + messages.join('\n')));
    }
}

void tst_MergeLogAndCancel::cancelDiscardRestoresTheStudy_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("cancelBeforeLine");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("perCommit"); // records per commit; 0 the study's own
    // Line 1 is refused: the record of line 2 is the first stored.
    QTest::newRow("undo at line 4") << 10 << 4 << 2 << 0;
    QTest::newRow("cancel without a keep answer") << 10 << 4 << -1 << 0;
    // Before a record was stored: nothing to remove.
    QTest::newRow("undo at the first line") << 10 << 1 << 2 << 0;
    QTest::newRow("undo before the first record") << 10 << 2 << 2 << 0;
    QTest::newRow("undo after work was committed") << 150 << 120 << 2 << 50;
    // Answered while the last line was read: before anything more is stored.
    QTest::newRow("undo as the last line is read") << 10 << 11 << 2 << 0;
}

void tst_MergeLogAndCancel::cancelDiscardRestoresTheStudy()
{
    QFETCH(int, lines);
    QFETCH(int, cancelBeforeLine);
    QFETCH(int, code);
    QFETCH(int, perCommit);
    // An earlier merge whose rows must all stay.
    merge(*db,
        writeImport(
            QStringLiteral("first.csv"), "Rash,Aspirin,1,2,01/01/2001\nOld,Old,1,2,01/01/2000\n"));
    db->SaveTimeWindows(1, QDate(2001, 1, 1), QDate(2001, 2, 1), QDate(2001, 3, 1));
    const QStringList before = snapshot(*db);

    QByteArray bytes = "bad line\n";
    for (int i = 2; i <= lines; ++i)
        bytes += QStringLiteral("%1,%2,1,2,01/%3/2002\n")
                     .arg(i % 3 ? QStringLiteral("rash") : QStringLiteral("New AE %1").arg(i % 500))
                     .arg(i % 5 ? QStringLiteral("ASPIRIN")
                                : QStringLiteral("New drug %1").arg(i % 300))
                     .arg(i % 28 + 1, 2, 10, QChar('0'))
                     .toUtf8();
    const QString file = writeImport(QStringLiteral("discard.csv"), bytes);
    if (perCommit > 0)
        db->SetRecordsPerCommit(perCommit);
    QStringList steps; // the progress lines and the gauge, in order
    QObject listening;
    connect(db.get(), &clsDB32API::ProgressMessage, &listening,
        [&](const QString& text, qint16&) { steps << text; });
    connect(db.get(), &clsDB32API::PercentComplete, &listening,
        [&](float done, qint16&) { steps << QString::number(double(done)); });
    QStringList tooLate; // what a Cancel pressed is told instead of asked
    connect(db.get(), &clsDB32API::CancelTooLate, &listening, [&](const QString& text, qint16&) {
        tooLate << text;
        steps << QStringLiteral("too late");
    });
    QStringList removalLines;   // what the window says of the removal, its Cancel gone
    qsizetype removalSaid = -1; // the steps before it was said
    connect(db.get(), &clsDB32API::InfoMessage, &listening, [&](const QString& text, qint16&) {
        if (!text.startsWith(QStringLiteral("The removal cannot be stopped")))
            return;
        removalLines << text;
        removalSaid = steps.size();
    });
    const Told told = merge(*db, file, cancelBeforeLine, qint16(code));

    QCOMPARE(snapshot(*db), before);
    // Before the first record nothing was stored: nothing is removed, the
    // window says so and the gauge shows it.
    if (cancelBeforeLine <= 2) {
        QVERIFY(tooLate.isEmpty());
        QVERIFY2(steps.filter(QStringLiteral("Removing")).isEmpty(), qPrintable(steps.join('\n')));
        QCOMPARE(steps.last(), QStringLiteral("0"));
        QVERIFY2(told.alerts.contains(QStringLiteral(
                     "Merge cancelled before any record was stored: nothing was merged.")),
            qPrintable(told.alerts.join('\n')));
        QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("DISCARD.DAT"))));
        QCOMPARE(db->TransactionDepth(), 0);
        return;
    }
    // The removal cannot be stopped: from its start a Cancel asks nothing
    // (whose answers would all remove the records alike) and is told so.
    QCOMPARE(tooLate,
        QStringList {QStringLiteral("Cancel came too late: the records merged are being removed, "
                                    "which cannot be stopped; the study will be as it was before "
                                    "the merge.")});
    // The removal is a step of its own: its line names it, and its gauge
    // starts again from nothing and ends full; then the merge's gauge shows
    // what the study holds of the file: nothing.
    const int merged = std::max(0, cancelBeforeLine - 2); // line 1 is refused
    const int removal
        = steps.indexOf(QStringLiteral("Removing the %1 merged")
                            .arg(merged == 1 ? QStringLiteral("1 record")
                                             : QStringLiteral("%1 records").arg(merged)));
    QVERIFY2(removal >= 0, qPrintable(steps.join('\n')));
    QCOMPARE(steps.value(removal + 2), QStringLiteral("too late"));
    QList<double> gauge;
    for (const QString& step : steps.mid(removal + 1))
        if (step != QLatin1String("too late"))
            gauge << step.toDouble();
    QVERIFY2(gauge.size() >= 3 && gauge.first() == 0 && gauge.last() == 0
            && gauge.at(gauge.size() - 2) == 1 && std::is_sorted(gauge.begin(), gauge.end() - 1),
        qPrintable(steps.mid(removal).join('\n')));
    // With the Cancel gone, the window says that the removal cannot be
    // stopped and about how long it runs, once, as it begins; a cancel that
    // stored nothing has nothing to remove and says nothing of it.
    if (merged > 0) {
        static const QRegularExpression said(
            QStringLiteral("^The removal cannot be stopped\\. It takes about .*\\d seconds?\\.$"));
        QCOMPARE(removalLines.size(), 1);
        QVERIFY2(said.match(removalLines.first()).hasMatch(), qPrintable(removalLines.first()));
        QVERIFY2(removalSaid > removal && removalSaid <= steps.lastIndexOf(QStringLiteral("1")),
            qPrintable(steps.mid(removal).join('\n')));
    } else {
        QVERIFY2(removalLines.isEmpty(), qPrintable(removalLines.join('\n')));
    }
    // The leftover file written so far stays, told for what it holds.
    QStringList ending = {QStringLiteral("Merge cancelled, discarding any items merged so far..."),
        QStringLiteral("Merged items removed.")};
    if (cancelBeforeLine > 1)
        ending << QStringLiteral("The leftover file ") + work.file(QStringLiteral("DISCARD.REC"))
                + QStringLiteral(" stays: it holds the line of ") + file
                + QStringLiteral(" refused up to line ") + QString::number(cancelBeforeLine - 1)
                + QStringLiteral(", where the merge was cancelled, not those of the whole file. "
                                 "Merging ")
                + file + QStringLiteral(" again writes its leftovers to a new file.");
    QCOMPARE(told.alerts.mid(told.alerts.size() - ending.size()), ending);
    // The leftover file written so far stays; no continuation file.
    QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("DISCARD.REC"))),
        cancelBeforeLine > 1 ? QByteArray("bad line\r\n") : QByteArray());
    QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("DISCARD.DAT"))));
    QCOMPARE(db->TransactionDepth(), 0);
}

// The removal's estimate is the time the lines took to read and store: the
// question the Cancel asked, however long it stood open, is not counted.
void tst_MergeLogAndCancel::theRemovalsEstimateLeavesOutTheQuestion()
{
    QByteArray bytes;
    for (int i = 1; i <= 10; ++i)
        bytes += QStringLiteral("AE%1,Drug,1,2,01/%2/2002\n").arg(i).arg(i + 10).toUtf8();
    const QString file = writeImport(QStringLiteral("asked.csv"), bytes);
    int lines = 0;
    QObject listening;
    connect(db.get(), &clsDB32API::PercentComplete, &listening, [&lines](float, qint16& code) {
        if (++lines == 4) {
            QThread::msleep(2600); // the question stands open, then Undo
            code = 2;
        }
    });
    const Told told = merge(*db, file);
    QVERIFY2(told.infos.contains(QStringLiteral("The removal cannot be stopped. It takes about as "
                                                "long as storing the records took: 1 second.")),
        qPrintable(told.infos.join('\n')));
    QCOMPARE(count(*db, QStringLiteral("Report")), 0);
}

// A cancel that keeps, answered while the last line was read, finds the
// whole file read: every record is kept, the merge is complete, no
// continuation file is offered, and the window says so rather than that the
// merge was cancelled; then a cancel can stop nothing any more.
void tst_MergeLogAndCancel::aKeepAsTheLastLineIsReadKeepsTheWholeFile()
{
    QByteArray bytes;
    for (int i = 1; i <= 6; ++i)
        bytes += QStringLiteral("AE%1,Drug,1,2,01/0%1/2002\n").arg(i).toUtf8();
    const QString file = writeImport(QStringLiteral("last.csv"), bytes);
    QStringList late;
    QObject listening;
    QObject::connect(db.get(), &clsDB32API::CancelTooLate, &listening,
        [&late](const QString& text, qint16&) { late << text; });
    const Told told = merge(*db, file, 7, 1);

    QCOMPARE(count(*db, QStringLiteral("Report")), 6);
    QVERIFY(mergeLogOf(*db).contains(QLatin1String("Status=Merge completed without leftovers")));
    QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("LAST.DAT"))));
    QVERIFY(std::none_of(told.alerts.begin(), told.alerts.end(),
        [](const QString& alert) { return alert.startsWith(QLatin1String("Merge cancelled")); }));
    QVERIFY(told.infos.contains(QStringLiteral("Cancel came as the last line was read: the whole "
                                               "file was read, and its records are kept.")));
    QCOMPARE(late.size(), 1);
    QCOMPARE(told.percents.last(), 1.0f);
}

void tst_MergeLogAndCancel::progressMessages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>(
        "loopMessages");                 // between the start messages and "Completed merging at"
    QTest::addColumn<QString>("merged"); // as the DONE message counts them, or its stead
    // A merge that stored nothing says so in the place of "DONE.".
    QTest::newRow("empty file") << QByteArray() << QStringList()
                                << "alert: Nothing was merged: {file} holds no line to merge: it "
                                   "is empty, or has only blank lines or a heading.";
    QTest::newRow("one record") << QByteArray("A,D,1,2,01/01/2001\n")
                                << QStringList {"Merging record 0"} << "1 record";
    QTest::newRow("three failing lines first")
        << QByteArray("x\ny\nz\nA,D,1,2,01/01/2001\nB,D,1,2,01/01/2001\n")
        << QStringList {"Merging record 0",
               "alert: Leftover records are being saved to the file {rec}.", "Merging record 0",
               "Merging record 0", "Merging record 0"}
        << "2 records";
}

void tst_MergeLogAndCancel::progressMessages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, loopMessages);
    QFETCH(QString, merged);
    const QString file = writeImport(QStringLiteral("progress.csv"), bytes);
    // Times of day read as the user's desktop shows them: German here.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const Told told = merge(*db, file);

    QStringList expected = {QStringLiteral("progress:  Preparing to Merge..."),
        QStringLiteral("progress: Merging ") + file};
    QCOMPARE(told.all.mid(0, 2), expected);
    const QRegularExpression clock(
        QStringLiteral("^info: Started merging data at \\d\\d:\\d\\d:\\d\\d\\.$"));
    QVERIFY2(clock.match(told.all.value(2)).hasMatch(), qPrintable(told.all.value(2)));
    QCOMPARE(told.all.value(3), QStringLiteral("progress: ") + file);
    const int done = told.all.indexOf(QRegularExpression(
        QStringLiteral("^(info: DONE\\.  Merged |alert: Nothing was merged: ).*")));
    QVERIFY(done > 0);
    QStringList loop;
    for (QString message : loopMessages) {
        message.replace(QStringLiteral("{rec}"), work.file(QStringLiteral("PROGRESS.REC")));
        loop << (message.startsWith(QLatin1String("alert: "))
                ? message
                : QStringLiteral("progress: ") + message);
    }
    QCOMPARE(told.all.mid(4, loopMessages.size()), loop);
    if (merged.startsWith(QLatin1String("alert: ")))
        QCOMPARE(told.all.value(done), QString(merged).replace(QStringLiteral("{file}"), file));
    else
        QVERIFY2(told.all.value(done).startsWith(
                     QStringLiteral("info: DONE.  Merged ") + merged + QStringLiteral(" in ")),
            qPrintable(told.all.value(done)));
    const QRegularExpression completed(
        QStringLiteral("^progress: Completed merging at \\d\\d:\\d\\d:\\d\\d\\.$"));
    QVERIFY2(
        completed.match(told.all.value(done + 1)).hasMatch(), qPrintable(told.all.value(done + 1)));
    // The fraction before each line, then 1 at the end.
    QCOMPARE(told.percents.size(), bytes.count('\n') + 1);
    QCOMPARE(told.percents.value(0), bytes.isEmpty() ? 1.0f : 0.0f);
    QCOMPARE(told.percents.last(), 1.0f);
    QVERIFY(std::is_sorted(told.percents.begin(), told.percents.end()));
}

void tst_MergeLogAndCancel::throttledProgressStillSeesCancel()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += "Rash,Aspirin,1,2,01/01/2001\n";
    const QString file = writeImport(QStringLiteral("slow.csv"), bytes);
    db->SetMergeProgressInterval(3600 * 1000);
    QList<float> percents;
    connect(db.get(), &clsDB32API::PercentComplete, this, [&](float fraction, qint16& cancel) {
        percents << fraction;
        cancel = 1;
    });
    db->MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    // One progress signal at the start, then the cancel it carried is seen
    // before the next line; the end shows the one line read.
    QCOMPARE(percents, (QList<float> {0.0f, float(28.0 / double(bytes.size()))}));
    QCOMPARE(count(*db, QStringLiteral("Report")), 1);
    QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("SLOW.DAT"))).count('\n'), 2999);
}

QTEST_GUILESS_MAIN(tst_MergeLogAndCancel)
#include "tst_MergeLogAndCancel.moc"
