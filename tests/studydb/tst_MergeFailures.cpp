// Tests of a merge that something fails under: a missing file or study,
// failures of the study (a full disk, a busy study), leftover and
// continuation files that cannot be written, and a study that cannot be
// written to, said to be so before anything is merged; a merge whose end the
// study cannot record leaves no continuation file.
#include "MergeTestSupport.h"
#include "SmallDisk.h"
#include "SmallDiskVfs.h"
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "import/ImportTextReader.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <optional>

#include <sqlite3.h>
#include <unistd.h>

using namespace MergeTests;

class tst_MergeFailures : public QObject, private MergeStudy {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void missingFileOrStudyMergesNothing();
    void studyFailureKeepsWhatWasCommitted_data();
    void studyFailureKeepsWhatWasCommitted();
    void aStudyRefusingTheStartMergesNothing();
    void aPartWrittenOverSinceItWasReadMergesNothing();
    void aMergeRefusedAfterItsLogRowLeavesNoTrace();
    void leftoverFilesThatCannotBeWrittenEndTheMerge_data();
    void leftoverFilesThatCannotBeWrittenEndTheMerge();
    void fullDiskUnderTheLeftoverFiles();
    void unwritableStudyIsToldFirst_data();
    void unwritableStudyIsToldFirst();
    void anEndNotRecordedLeavesNoContinuation_data();
    void anEndNotRecordedLeavesNoContinuation();
    void anEndNotRecordedKeepsHowFarTheFileWasRead();
};

void tst_MergeFailures::initTestCase()
{
    TestEnvironment::init();
}

void tst_MergeFailures::init()
{
    QVERIFY(freshStudy());
}

void tst_MergeFailures::cleanup()
{
    FileUtils::SetFileLayerHook({});
}

void tst_MergeFailures::missingFileOrStudyMergesNothing()
{
    int signals_ = 0;
    clsDB32API closed;
    connect(
        &closed, &clsDB32API::ProgressMessage, this, [&](const QString&, qint16&) { ++signals_; });
    const QString file = writeImport(QStringLiteral("fine.csv"), "A,D,1,2,01/01/2001\n");
    closed.MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    QCOMPARE(signals_, 0);

    const Told told = merge(*db, work.file(QStringLiteral("missing.csv")));
    QVERIFY(told.alerts.value(0).startsWith(
        QStringLiteral("Couldn't open the file ") + work.file(QStringLiteral("missing.csv"))));
    QCOMPARE(count(*db, QStringLiteral("Edits")), 0);
    QCOMPARE(db->TransactionDepth(), 0);
}

void tst_MergeFailures::studyFailureKeepsWhatWasCommitted_data()
{
    QTest::addColumn<bool>("busy"); // else the disk fills up
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << false << "the study cannot be written to. Disk full.";
    // Another program reads the study from line 130 on, so the next commit
    // cannot take place; it lets go once the merge has stopped.
    // It says who holds the study, not only SQLite's words.
    QTest::newRow("busy study") << true
                                << "The study is in use by another program (database is locked).";
}

void tst_MergeFailures::studyFailureKeepsWhatWasCommitted()
{
    QFETCH(bool, busy);
    QFETCH(QString, reason);
    QList<QByteArray> bad;
    const int lines = 1000;
    const QString file = writeImport(QStringLiteral("big.csv"), recordsWithBadLines(lines, bad));

    db.reset();
    std::optional<SmallDiskVfs> disk;
    if (!busy)
        disk.emplace();
    // The study closes before the file layer under it goes.
    const auto closeFirst = qScopeGuard([this] { db.reset(); });
    QVERIFY(openStudy());
    db->SetRecordsPerCommit(50);
    QVERIFY(QSqlQuery(db->connection()).exec(QStringLiteral("PRAGMA busy_timeout = 0")));
    // Room for the merge's first transaction (its log row, the report index
    // dropped, the first records) and a few more, not for the whole file.
    if (disk)
        disk->quota = disk->used() + 80 * 1024;
    const QString modTime = QStringLiteral("SELECT \"Value\" FROM \"INISettings\" WHERE "
                                           "\"Section\" = 'Main' AND \"Tag\" = 'DBModTime'");
    const QStringList modifiedBefore = column(*db, modTime);

    QSqlDatabase other;
    QSqlQuery reading;
    int linesRead = 0;
    auto atLine = connect(db.get(), &clsDB32API::PercentComplete, this, [&](float, qint16&) {
        if (busy && ++linesRead == 130) {
            other = StudySql::Open(studyPath, true);
            reading = QSqlQuery(other);
            QVERIFY(reading.exec(QStringLiteral("BEGIN")));
            QVERIFY(reading.exec(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")));
            QVERIFY(reading.next());
        }
    });
    whenContinuationWritten([&] {
        if (other.isOpen()) {
            reading = QSqlQuery();
            StudySql::Close(other);
        }
    });
    QString failure;
    Told told;
    try {
        told = merge(*db, file);
    } catch (const DatabaseError& e) {
        failure = e.description();
    }
    disconnect(atLine);
    FileUtils::SetFileLayerHook({});

    // The study, the log and the message agree on the records merged.
    const int merged = count(*db, QStringLiteral("Report"));
    QVERIFY2(merged > 0 && merged < lines - bad.size(), qPrintable(QString::number(merged)));
    // Then what the study holds, and the way on: room first on a full disk.
    QCOMPARE(failure,
        QStringLiteral("Merge interrupted after %1 records: %2 The study holds what it held before "
                       "this merge and the first %1 records of %3; the lines after them were not "
                       "stored. %4 %5: it holds the rest of %3, and merging it brings every "
                       "record of %3 in once.")
            .arg(merged)
            .arg(reason, file,
                busy ? QStringLiteral("Once the study can be written to again, merge the file")
                     : QStringLiteral("First make room on the disk that holds the study (the "
                                      "folder %1); then merge the file")
                           .arg(QFileInfo(studyPath).absolutePath()),
                work.file(QStringLiteral("BIG.DAT"))));
    const QString log = mergeLogOf(*db);
    QVERIFY2(log.contains(QStringLiteral("\r\nStatus=Merge interrupted after %1 records, with "
                                         "leftovers\r\nRecordsMerged=%1\r\n")
                              .arg(merged)),
        qPrintable(log));
    QVERIFY(told.infos.filter(QStringLiteral("DONE")).isEmpty());
    QVERIFY(told.alerts.filter(QStringLiteral("Error # ")).isEmpty());
    QCOMPARE(column(*db, QStringLiteral("SELECT COUNT(*) FROM \"AE\" WHERE \"BatchID\" <= 0")),
        QStringList {"0"});
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});

    // Nothing lost, nothing twice: merged + leftovers + continuation = the
    // file's lines, and the leftover file holds only lines that fail.
    const QList<QByteArray> leftovers = filledLines(work.file(QStringLiteral("BIG.REC")));
    const QList<QByteArray> rest = filledLines(work.file(QStringLiteral("BIG.DAT")));
    QCOMPARE(merged + leftovers.size() + rest.size(), lines);
    for (const QByteArray& line : leftovers)
        QVERIFY2(bad.contains(line), line.constData());
    QVERIFY(log.endsWith(QStringLiteral("ContinueFile=") + work.file(QStringLiteral("BIG.DAT"))));
    // Only a completed or kept merge is the study's last modification.
    QCOMPARE(column(*db, modTime), modifiedBefore);

    // With room again, merging the continuation completes the study.
    if (disk)
        disk->quota = -1;
    merge(*db, work.file(QStringLiteral("BIG.DAT")));
    QCOMPARE(column(*db, modTime).size(), 1);
    QVERIFY(column(*db, modTime) != modifiedBefore);
    QCOMPARE(count(*db, QStringLiteral("Report")), lines - bad.size());
    QCOMPARE(column(*db, QStringLiteral("SELECT COUNT(DISTINCT \"Name\") FROM \"AE\"")),
        QStringList {QString::number(lines - bad.size())});
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
    db.reset();
}

// A study whose disk is full already refuses the merge at its first write
// (its log row): the progress window is told, in an alert (it waits for the
// user, as after any refusal), what the study holds, what to do first and how
// to go on, as after a failure midway, and the failure says the same.
void tst_MergeFailures::aStudyRefusingTheStartMergesNothing()
{
    const QString file = writeImport(QStringLiteral("small.csv"), "Rash,Aspirin,1,2,01/01/2001\n");
    db.reset();
    SmallDiskVfs disk;
    const auto closeFirst = qScopeGuard([this] { db.reset(); });
    QVERIFY(openStudy());
    disk.quota = disk.used();
    QStringList alerts;
    connect(db.get(), &clsDB32API::AlertMessage, this,
        [&](const QString& text, qint16&) { alerts << text; });
    QString failure;
    try {
        db->MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    } catch (const DatabaseError& e) {
        failure = e.description();
    }
    disconnect(db.get(), nullptr, this, nullptr);
    // The window says what the study holds and how to go on, as the failure does.
    const QString wayOn = QStringLiteral(
        "Merge interrupted after 0 records: the study cannot be written to. Disk full. The study "
        "holds what it held before this merge: none of its records were stored. First make room "
        "on the disk that holds the study (the folder %1); then merge the file %2 again.")
                              .arg(QFileInfo(studyPath).absolutePath(), file);
    QCOMPARE(failure, wayOn);
    QCOMPARE(alerts, QStringList {wayOn});
    disk.quota = -1;
    QCOMPARE(count(*db, QStringLiteral("Report")), 0);
}

// A merge of only the lines after a part merged before reads that part again
// first: a file whose part was written over since it was read (a line of it
// changed, the length the same) merges nothing, not even the lines after it,
// and says why.
void tst_MergeFailures::aPartWrittenOverSinceItWasReadMergesNothing()
{
    const QByteArray part = "A,Drug,1,2,01/15/2001\nB,Drug,1,2,01/16/2001\n";
    const QByteArray after = "C,Drug,1,2,01/17/2001\n";
    const QString file = writeImport(QStringLiteral("grown.csv"), part + after);
    const MergeStart start {part.size(), ImportTextReader::Digest(file, part.size())};
    QVERIFY(!start.digest.isEmpty());
    QByteArray changed = part;
    changed[0] = 'Z';
    QVERIFY(TestEnvironment::writeFile(file, changed + after));
    QStringList alerts;
    connect(db.get(), &clsDB32API::AlertMessage, this,
        [&](const QString& text, qint16&) { alerts << text; });
    db->MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"), start);
    disconnect(db.get(), nullptr, this, nullptr);
    QCOMPARE(count(*db, QStringLiteral("Report")), 0);
    QCOMPARE(alerts,
        QStringList {QStringLiteral("Nothing was merged: the file ") + file
            + QStringLiteral(" changed since it was read, and its first lines are no longer the "
                             "part merged before. Merge it again to be asked anew.")});
}

// A merge the study refuses once its log row is made (here: the report
// index, which a large merge drops, may not be dropped) leaves nothing behind:
// no log row that the next opening would take for a merge cut short.
void tst_MergeFailures::aMergeRefusedAfterItsLogRowLeavesNoTrace()
{
    const QString file = writeImport(QStringLiteral("small.csv"), "Rash,Aspirin,1,2,01/01/2001\n");
    db->SetMergeIndexThreshold(0);
    sqlite3* handle = SqliteStatement::handleOf(db->connection());
    const auto refuseIndexDrop
        = [](void*, int action, const char*, const char*, const char*, const char*) {
              return action == SQLITE_DROP_INDEX ? SQLITE_DENY : SQLITE_OK;
          };
    sqlite3_set_authorizer(handle, refuseIndexDrop, nullptr);
    const auto allow = qScopeGuard([handle] { sqlite3_set_authorizer(handle, nullptr, nullptr); });
    QString failure;
    try {
        merge(*db, file);
    } catch (const DatabaseError& e) {
        failure = e.description();
    }
    QVERIFY2(failure.contains(QStringLiteral("not authorized")), qPrintable(failure));
    QCOMPARE(count(*db, QStringLiteral("Edits")), 0);
    QCOMPARE(count(*db, QStringLiteral("Report")), 0);
    QVERIFY(db->UnfinishedMerges().isEmpty());
}

void tst_MergeFailures::leftoverFilesThatCannotBeWrittenEndTheMerge_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("failFrom"); // the first use of the file layer that fails
    QTest::addColumn<int>("merged");
    QTest::addColumn<QStringList>("alerts"); // {rec}, {dat}, {file}: the files' names
    QTest::addColumn<QString>("status");
    // The first use is the check, before the first record: what happened to
    // the records, and what to do, are said with the reason.
    const QString nothing = QStringLiteral(
        " Nothing was merged: the lines a merge does not take are saved in files beside the file "
        "merged, and none can be made there. Copy {file} to a folder you can write to and merge "
        "it from there.");
    QTest::newRow("no leftover file can be made")
        << ".REC" << 1 << 0
        << QStringList {"Couldn't write the file {rec} for saving a leftover record: Disk full."
               + nothing}
        << "";
    QTest::newRow("no continuation file can be made")
        << ".DAT" << 1 << 0 << QStringList {"Couldn't write the file {dat}: Disk full." + nothing}
        << "";
    QTest::newRow("a later leftover line cannot be written")
        << ".REC" << 3 << 2
        << QStringList {"Couldn't write the file {rec} for saving a leftover record: Disk full.",
               "Merging stopped at line 4, which could not be saved as a leftover; the 2 "
               "records merged before it stay in the study.",
               "To resume from this point, merge the file {dat} at a later time."}
        << "Status=Merge interrupted after 2 records, with leftovers";
}

void tst_MergeFailures::leftoverFilesThatCannotBeWrittenEndTheMerge()
{
    QFETCH(QString, suffix);
    QFETCH(int, failFrom);
    QFETCH(int, merged);
    QFETCH(QStringList, alerts);
    QFETCH(QString, status);
    const QByteArray bytes
        = "A,D,1,2,01/01/2001\nbad 1\nB,D,1,2,01/01/2001\nbad 2\nC,D,1,2,01/01/2001\n";
    const QString file = writeImport(QStringLiteral("files.csv"), bytes);
    failAppendsFrom(suffix, failFrom);
    const Told told = merge(*db, file);
    FileUtils::SetFileLayerHook({});

    for (QString alert : alerts) {
        alert.replace(QStringLiteral("{rec}"), work.file(QStringLiteral("FILES.REC")))
            .replace(QStringLiteral("{dat}"), work.file(QStringLiteral("FILES.DAT")))
            .replace(QStringLiteral("{file}"), file);
        QVERIFY2(told.alerts.contains(alert), qPrintable(told.alerts.join('\n')));
    }
    QCOMPARE(count(*db, QStringLiteral("Report")), merged);
    QCOMPARE(count(*db, QStringLiteral("Edits")), status.isEmpty() ? 0 : 1);
    if (!status.isEmpty())
        QVERIFY(mergeLogOf(*db).contains(QStringLiteral("\r\n") + status + QStringLiteral("\r\n")));
    QVERIFY(told.infos.filter(QStringLiteral("DONE")).isEmpty());
    const int saved = filledLines(work.file(QStringLiteral("FILES.REC"))).size()
        + filledLines(work.file(QStringLiteral("FILES.DAT"))).size();
    QCOMPARE(merged + saved, status.isEmpty() ? 0 : 5);
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
}

// The import file on a disk that fills up during the merge: the leftover file
// keeps whole records only, the message says the disk is full, and no
// continuation file is offered that could not be written: the user is told
// from which line the import file was not merged.
void tst_MergeFailures::fullDiskUnderTheLeftoverFiles()
{
    const QString folder = work.file(QStringLiteral("small"));
    SmallDisk disk;
    const QString why = disk.mount(folder, 64);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    // Long lines that fail: the second goes past the leftover file's first block.
    const QByteArray bad1 = "bad " + QByteArray(2500, 'a');
    const QByteArray bad2 = "bad " + QByteArray(2500, 'b');
    const QString file = folder + QStringLiteral("/in.csv");
    QVERIFY(TestEnvironment::writeFile(file,
        "A,D,1,2,01/01/2001\n" + bad1 + "\nB,D,1,2,01/01/2001\n" + bad2
            + "\nC,D,1,2,01/01/2001\n"));
    int lines = 0;
    const auto fillAtLine3
        = connect(db.get(), &clsDB32API::PercentComplete, this, [&](float fraction, qint16&) {
              if (fraction < 1.0f && ++lines == 3)
                  QVERIFY(disk.fill());
          });
    const Told told = merge(*db, file);
    disconnect(fillAtLine3);

    const QString rec = folder + QStringLiteral("/IN.REC");
    const QString dat = folder + QStringLiteral("/IN.DAT");
    QCOMPARE(TestEnvironment::readFile(rec), bad1 + "\r\n");
    QVERIFY(!QFile::exists(dat));
    QVERIFY2(told.alerts.contains(QStringLiteral("Couldn't write the file ") + rec
                 + QStringLiteral(" for saving a leftover record: Disk full.")),
        qPrintable(told.alerts.join('\n')));
    QVERIFY(told.alerts.contains(QStringLiteral("Couldn't write the file ") + dat
        + QStringLiteral(": Disk full. The lines of ") + file
        + QStringLiteral(" from line 4 on were not merged.")));
    QVERIFY(told.alerts.filter(QStringLiteral("To resume")).isEmpty());
    QCOMPARE(count(*db, QStringLiteral("Report")), 2);
    const QString log = mergeLogOf(*db);
    QVERIFY2(log.endsWith(QStringLiteral("Status=Merge interrupted after 2 records, with "
                                         "leftovers\r\nRecordsMerged=2\r\nRejectFile=")
                 + rec + QStringLiteral("\r\nRejectCount=1")),
        qPrintable(log));
}

void tst_MergeFailures::unwritableStudyIsToldFirst_data()
{
    // "disk": the study and the import file on a read-only disk, which root may not write
    // either; "file": the study file marked read-only by its mode, read-only for root too;
    // "folder": the folder of both read-only by its permissions, which bind a user only.
    QTest::addColumn<QString>("readOnly");
    QTest::addColumn<QString>("why"); // the message after the study's name; {folder}: its folder
    QTest::newRow("read-only disk")
        << "disk"
        << "the study cannot be written to. Path/File access error (the disk is read-only).";
    QTest::newRow("read-only study file") << "file"
                                          << "the study cannot be written to. Permission denied.";
    QTest::newRow("read-only folder of the study and the import file")
        << "folder"
        << "the study's folder {folder} cannot be written to. Permission denied.";
}

// A merge into a study that cannot be written to says so, naming the study, before it
// reads a line or makes a leftover file beside an import file that may not be written
// either; the study is unchanged.
void tst_MergeFailures::unwritableStudyIsToldFirst()
{
    QFETCH(QString, readOnly);
    QFETCH(QString, why);
    const bool root = ::geteuid() == 0;
    if (readOnly == QLatin1String("folder") && root)
        QSKIP("root may write in a folder whatever its permissions; the read-only disk stands "
              "for it");
    const QString folder = work.file(QStringLiteral("study"));
    SmallDisk disk;
    if (readOnly == QLatin1String("disk")) {
        const QString failure = disk.mount(folder, 1024);
        if (!failure.isEmpty())
            QSKIP(qPrintable(failure));
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    db.reset();
    const QString study = folder + QStringLiteral("/study.vxs");
    QVERIFY(QFile::copy(studyPath, study));
    const QString file = folder + QStringLiteral("/reports.csv");
    QVERIFY(TestEnvironment::writeFile(file, fixtureBytes()));
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const auto writable = qScopeGuard([&] {
        QFile::setPermissions(study, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (readOnly == QLatin1String("disk"))
        QCOMPARE(disk.makeReadOnly(), QString());
    else if (readOnly == QLatin1String("file"))
        QVERIFY(QFile::setPermissions(study, QFile::ReadOwner));
    else
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    db = std::make_unique<clsDB32API>();
    QVERIFY(db->LoadSite(study));
    const QStringList rows = snapshot(*db);
    const Told told = merge(*db, file);

    QCOMPARE(told.alerts,
        QStringList {QStringLiteral("Couldn't merge into the study ") + study + QStringLiteral(": ")
            + QString(why).replace(QStringLiteral("{folder}"), folder)});
    QVERIFY(told.infos.isEmpty());
    QCOMPARE(snapshot(*db), rows);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    db.reset();
}

void tst_MergeFailures::anEndNotRecordedLeavesNoContinuation_data()
{
    QTest::addColumn<bool>("keep"); // the answer at the next opening
    QTest::newRow("records kept") << true;
    QTest::newRow("records removed") << false;
}

// The disk fills up and rolling the failed part back frees no room at all, so
// the study cannot record the merge's end: the continuation file goes, and the
// next opening's answer alone decides what is merged again. Either way, each
// line of the import ends up in the study once.
void tst_MergeFailures::anEndNotRecordedLeavesNoContinuation()
{
    QFETCH(bool, keep);
    const int lines = 3000;
    const QString file = writeImport(QStringLiteral("big.csv"), fewNamesLines(lines));

    db.reset();
    SmallDiskVfs disk;
    const auto closeFirst = qScopeGuard([this] { db.reset(); });
    QVERIFY(openStudy());
    db->SetRecordsPerCommit(500);
    int linesRead = 0;
    const auto fillUp = connect(db.get(), &clsDB32API::PercentComplete, this, [&](float, qint16&) {
        if (++linesRead == 2000)
            disk.quota = disk.used() + 4096;
    });
    whenContinuationWritten([&] { disk.quota = disk.used(); });
    QStringList alerts;
    const auto told = connect(db.get(), &clsDB32API::AlertMessage, this,
        [&](const QString& text, qint16&) { alerts << text; });
    const QString failure = mergeFailure(*db, file);
    disconnect(fillUp);
    disconnect(told);
    FileUtils::SetFileLayerHook({});

    // The way on is the next opening, which asks about the merge; the report
    // index the merge dropped was not built either, and is told.
    QVERIFY2(failure.contains(QStringLiteral("the study cannot be written to. Disk full. The "
                                             "study holds what it held before this merge and "
                                             "the first ")),
        qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("then press Merge again or open the study again: "
                                             "either asks about this merge first, and keeping "
                                             "its records writes the lines not merged to a file "
                                             "to merge. The study's report index could not be "
                                             "built either.")),
        qPrintable(failure));
    QVERIFY(alerts.filter(QStringLiteral("To resume")).isEmpty());
    QVERIFY2(alerts.contains(QStringLiteral("The study could not record the end of this merge, so "
                                            "the file %1 has been removed. The next merge into "
                                            "the study, or its next opening, asks about this "
                                            "merge first and, if its records are kept, writes the "
                                            "lines not merged to a new file.")
                                 .arg(work.file(QStringLiteral("BIG.DAT")))),
        qPrintable(alerts.join(QLatin1Char('\n'))));
    QVERIFY(filesLike(work.path(), QStringLiteral("*.DAT")).isEmpty());

    // The next opening, with room again.
    disk.quota = -1;
    QVERIFY(openStudy());
    const QList<clsDB32API::UnfinishedMerge> unfinished = db->UnfinishedMerges();
    QCOMPARE(unfinished.size(), 1);
    const int merged = count(*db, QStringLiteral("Report"));
    QVERIFY2(merged > 0 && merged < lines, qPrintable(QString::number(merged)));
    const QString continuation = db->EndUnfinishedMerge(unfinished.first(), keep);
    QVERIFY(db->UnfinishedMerges().isEmpty());
    if (keep) {
        QCOMPARE(continuation, work.file(QStringLiteral("BIG.DAT")));
        QCOMPARE(filesLike(work.path(), QStringLiteral("*.DAT")), QStringList {"BIG.DAT"});
        merge(*db, continuation);
    } else {
        QCOMPARE(continuation, QString());
        QCOMPARE(count(*db, QStringLiteral("Report")), 0);
        QVERIFY(filesLike(work.path(), QStringLiteral("*.DAT")).isEmpty());
        merge(*db, file);
    }
    QCOMPARE(count(*db, QStringLiteral("Report")), lines);
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
}

// The study takes none of a merge's end when it cannot take all of it (here
// its log's closing lines are refused, as a full disk refuses them): the log
// still says how far the file was read, so that the next opening continues a
// kept merge from there, as the merge's message promised.
void tst_MergeFailures::anEndNotRecordedKeepsHowFarTheFileWasRead()
{
    const int lines = 600;
    const QString file = writeImport(QStringLiteral("kept.csv"), fewNamesLines(lines));
    QVERIFY(openStudy());
    db->SetRecordsPerCommit(50);
    QSqlQuery refuse(db->connection());
    QVERIFY2(refuse.exec(QStringLiteral(
                 "CREATE TEMP TRIGGER \"RefuseEnd\" BEFORE UPDATE OF \"Settings\" ON \"Edits\""
                 " WHEN NEW.\"Settings\" LIKE '%Status=%'"
                 " BEGIN SELECT RAISE(FAIL, 'disk I/O error'); END")),
        qPrintable(refuse.lastError().text()));
    int linesRead = 0;
    const auto keep
        = connect(db.get(), &clsDB32API::PercentComplete, this, [&](float, qint16& code) {
              if (++linesRead == 320)
                  code = 1; // a Cancel answered Keep
          });
    const QString failure = mergeFailure(*db, file);
    disconnect(keep);
    QVERIFY2(!failure.isEmpty(), "the end was recorded");
    QVERIFY(refuse.exec(QStringLiteral("DROP TRIGGER \"RefuseEnd\"")));

    QList<clsDB32API::UnfinishedMerge> unfinished = db->UnfinishedMerges();
    QCOMPARE(unfinished.size(), 1);
    db->LookAtImportFile(unfinished.first());
    QCOMPARE(unfinished.first().file, clsDB32API::UnfinishedMerge::File::Same);
    const QString continuation = db->EndUnfinishedMerge(unfinished.first(), true);
    QCOMPARE(continuation, work.file(QStringLiteral("KEPT.DAT")));
    merge(*db, continuation);
    QCOMPARE(count(*db, QStringLiteral("Report")), lines);
}

QTEST_GUILESS_MAIN(tst_MergeFailures)
#include "tst_MergeFailures.moc"
