// Tests of the merge of an import file into a study: counts checked against
// the study, leftover and continuation files byte for byte, the merge log,
// cancel with keep and with discard, names matched with Unicode case folding,
// encodings and line ends, a record the study refuses, failures of the study
// (a full disk, a busy study) and of the leftover files, and the progress
// signals; a study that cannot be written to is said to be so before anything
// is merged.
#include "Sanitizers.h"
#include "SmallDisk.h"
#include "SmallDiskVfs.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/FileUtils.h"
#include "app/System.h"
#include "import/clsMergeFormat.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"
#include <QSqlError>
#include <QSqlQuery>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The fixture's lines: six are merged, five go to the leftover file, one is
// blank.
const QList<int> FixtureMerged = {1, 2, 3, 4, 10, 12};
const QList<int> FixtureLeftover = {5, 6, 7, 8, 11};

QByteArray fixtureBytes()
{
    return TestEnvironment::readFile(QStringLiteral(VIGITRAX_TEST_DATA "/reports_mixed.csv"));
}

// The fixture's lines, without their ends (UTF-8 bytes).
QList<QByteArray> fixtureLines()
{
    QList<QByteArray> lines = fixtureBytes().split('\n');
    lines.removeLast();
    for (QByteArray& line : lines)
        line.chop(1); // the CR
    return lines;
}

QByteArray joinLines(const QList<QByteArray>& lines, const QByteArray& end)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + end;
    return bytes;
}

QByteArray linesOf(const QList<QByteArray>& lines, const QList<int>& numbers)
{
    QList<QByteArray> chosen;
    for (int number : numbers)
        chosen << lines.at(number - 1);
    return joinLines(chosen, "\r\n");
}

QByteArray toLatin1(const QByteArray& utf8)
{
    return QString::fromUtf8(utf8).toLatin1();
}

// What the merge told through the signals.
struct Told {
    QStringList progress;
    QStringList alerts;
    QStringList infos;
    QList<float> percents;
    QStringList all; // every message in order, with its kind
};

// Runs a merge. cancelBeforeLine > 0 answers Cancel with `code` just before
// that line (counted from 1) is read.
Told merge(clsDB32API& db, const QString& file, int cancelBeforeLine = 0, qint16 code = 0,
    const clsMergeFormat& format = StudyFixture::csvFormat())
{
    Told told;
    int linesRead = 0;
    db.SetMergeProgressInterval(0);
    QList<QMetaObject::Connection> links;
    links << QObject::connect(
        &db, &clsDB32API::ProgressMessage, [&](const QString& text, qint16& cancel) {
            told.progress << text;
            told.all << QStringLiteral("progress: ") + text;
            if (cancelBeforeLine == 1 && text == file)
                cancel = code;
        });
    links << QObject::connect(&db, &clsDB32API::AlertMessage, [&](const QString& text, qint16&) {
        told.alerts << text;
        told.all << QStringLiteral("alert: ") + text;
    });
    links << QObject::connect(&db, &clsDB32API::InfoMessage, [&](const QString& text, qint16&) {
        told.infos << text;
        told.all << QStringLiteral("info: ") + text;
    });
    links << QObject::connect(
        &db, &clsDB32API::PercentComplete, [&](float fraction, qint16& cancel) {
            told.percents << fraction;
            if (fraction < 1.0f && ++linesRead == cancelBeforeLine - 1)
                cancel = code;
        });
    try {
        db.MergeSampleData(file, format, QStringLiteral("Merged File"));
    } catch (...) {
        for (const auto& link : links)
            QObject::disconnect(link);
        throw;
    }
    for (const auto& link : links)
        QObject::disconnect(link);
    return told;
}

QStringList column(clsDB32API& db, const QString& sql)
{
    return StudyFixture::column(db.connection(), sql);
}

int count(clsDB32API& db, const QString& table)
{
    return column(db, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).value(0).toInt();
}

// Every row of every table a merge touches, as text.
QStringList snapshot(clsDB32API& db)
{
    QStringList rows;
    for (const QString& table : {QStringLiteral("AE"), QStringLiteral("Drug"),
             QStringLiteral("SampleDate"), QStringLiteral("Report"), QStringLiteral("TimeWindow"),
             QStringLiteral("Edits"), QStringLiteral("INISettings")}) {
        QSqlQuery query(db.connection());
        if (!query.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"ID\"").arg(table)))
            throw StudySql::ErrorOf(query.lastError());
        while (query.next()) {
            QStringList values {table};
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

QStringList filesLike(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// The lines of a file that hold something (none for a missing file).
QList<QByteArray> filledLines(const QString& file)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : TestEnvironment::readFile(file).split('\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// A file of `lines` records with distinct adverse events, every tenth line one
// that fails; bad gets the failing lines.
QByteArray recordsWithBadLines(int lines, QList<QByteArray>& bad)
{
    QByteArray bytes;
    for (int i = 1; i <= lines; ++i) {
        const QByteArray line = i % 10 == 0 ? "bad line " + QByteArray::number(i)
                                            : QStringLiteral("Event %1,Drug %2,%1,%3,01/%4/2001")
                                                  .arg(i)
                                                  .arg(i % 7)
                                                  .arg(i + 1)
                                                  .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                                  .toUtf8();
        if (i % 10 == 0)
            bad << line;
        bytes += line + "\n";
    }
    return bytes;
}

QString mergeLogOf(clsDB32API& db)
{
    return column(db, QStringLiteral("SELECT \"Settings\" FROM \"Edits\" ORDER BY \"ID\""))
        .value(0);
}

// A failing file layer step for the files ending in `suffix`, from its
// `failFrom`th use on (counted from 1).
void failAppendsFrom(const QString& suffix, int failFrom)
{
    auto uses = std::make_shared<int>(0);
    FileUtils::SetFileLayerHook([=](const QString& operation, const QString& path) {
        if (operation != QLatin1String("append") || !path.endsWith(suffix))
            return 0;
        return ++*uses >= failFrom ? ENOSPC : 0;
    });
}

// Runs a merge that a failure of the study stops: the failure's words, or ""
// when the merge ended without one.
QString mergeFailure(clsDB32API& db, const QString& file)
{
    try {
        merge(db, file);
    } catch (const DatabaseError& e) {
        return e.description();
    }
    return QString();
}

// Valid lines of five adverse events and seven drugs in January 2001: the
// study's names and dates stay few, so a long merge grows by its reports.
QByteArray fewNamesLines(int lines)
{
    QByteArray bytes;
    for (int i = 1; i <= lines; ++i)
        bytes += QStringLiteral("Event %1,Drug %2,1,2,01/%3/2001\n")
                     .arg(i % 5)
                     .arg(i % 7)
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .toUtf8();
    return bytes;
}

// Runs act once the merge has written its continuation file, before the
// study records the merge's end.
void whenContinuationWritten(std::function<void()> act)
{
    FileUtils::SetFileLayerHook(
        [act = std::move(act)](const QString& operation, const QString& path) {
            if (operation == QLatin1String("rename") && path.endsWith(QLatin1String(".DAT")))
                act();
            return 0;
        });
}

} // namespace

class tst_MergeSampleData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fixtureCountsAgreeWithTheStudy();
    void encodingsAndLineEndsMergeAlike_data();
    void encodingsAndLineEndsMergeAlike();
    void namesMatchIgnoringCaseFirstSpellingKept_data();
    void namesMatchIgnoringCaseFirstSpellingKept();
    void recordRowsCarryIdentitiesAndTexts();
    void mergeLog_data();
    void mergeLog();
    void cancelKeep_data();
    void cancelKeep();
    void cancelDiscardRestoresTheStudy_data();
    void cancelDiscardRestoresTheStudy();
    void refusedRecordGoesToTheLeftoverFile();
    void invalidLinesAddNothing_data();
    void invalidLinesAddNothing();
    void fileThatShrinksEndsTheMerge();
    void longLineCostsItsTextOnly();
    void secondMergeWritesItsOwnLeftoverFile();
    void progressMessages_data();
    void progressMessages();
    void throttledProgressStillSeesCancel();
    void missingFileOrStudyMergesNothing();
    void studyFailureKeepsWhatWasCommitted_data();
    void studyFailureKeepsWhatWasCommitted();
    void leftoverFilesThatCannotBeWrittenEndTheMerge_data();
    void leftoverFilesThatCannotBeWrittenEndTheMerge();
    void fullDiskUnderTheLeftoverFiles();
    void unwritableStudyIsToldFirst_data();
    void unwritableStudyIsToldFirst();
    void alreadyMerged_data();
    void alreadyMerged();
    void mergesWithoutTheReportIndexEndWithIt_data();
    void mergesWithoutTheReportIndexEndWithIt();
    void aCancelWhileTheIndexIsBuiltIsTakenUp_data();
    void aCancelWhileTheIndexIsBuiltIsTakenUp();
    void theIndexIsKeptOnlyForASmallShareOfTheStudy_data();
    void theIndexIsKeptOnlyForASmallShareOfTheStudy();
    void openingRebuildsAMissingReportIndex();
    void anExceptionFromAHandlerStopsTheIndexOutsideSQLite();
    void aFullDiskRecordsTheEndBeforeTheIndex();
    void anEndNotRecordedLeavesNoContinuation_data();
    void anEndNotRecordedLeavesNoContinuation();

private:
    WorkFolder work;
    std::unique_ptr<clsDB32API> db;
    QString studyPath;
    // Opens the study afresh, the object before it closed first, as the next
    // start of the program does.
    bool openStudy()
    {
        db.reset();
        db = std::make_unique<clsDB32API>();
        return db->LoadSite(studyPath);
    }
    QString writeImport(const QString& name, const QByteArray& bytes)
    {
        const QString file = work.file(name);
        if (!TestEnvironment::writeFile(file, bytes))
            qFatal("cannot write the import file");
        return file;
    }
};

void tst_MergeSampleData::initTestCase()
{
    TestEnvironment::init();
}

void tst_MergeSampleData::cleanup()
{
    FileUtils::SetFileLayerHook({});
}

void tst_MergeSampleData::init()
{
    db.reset();
    QVERIFY(work.reset());
    studyPath = work.file(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(studyPath);
    QVERIFY(openStudy());
}

void tst_MergeSampleData::fixtureCountsAgreeWithTheStudy()
{
    const QString file = writeImport(QStringLiteral("reports.csv"), fixtureBytes());
    const Told told = merge(*db, file);

    QCOMPARE(count(*db, QStringLiteral("Report")), FixtureMerged.size());
    QCOMPARE(column(*db, QStringLiteral("SELECT \"Name\" FROM \"AE\" ORDER BY \"ID\"")),
        QStringList({QStringLiteral("Rash"), QStringLiteral("Rash, severe"),
            QStringLiteral("Crohn's disease"), QStringLiteral("Ménière's disease")}));
    QCOMPARE(column(*db, QStringLiteral("SELECT \"Name\" FROM \"Drug\" ORDER BY \"ID\"")),
        QStringList({QStringLiteral("Aspirin"), QStringLiteral("Ibuprofen"),
            QStringLiteral("Paracetamol")}));
    QCOMPARE(column(*db, QStringLiteral("SELECT \"Date\" FROM \"SampleDate\" ORDER BY \"Date\"")),
        QStringList({QStringLiteral("2000-12-31"), QStringLiteral("2001-01-15"),
            QStringLiteral("2001-01-16"), QStringLiteral("2001-02-28"),
            QStringLiteral("2001-03-01")}));
    // Two windows per new drug, intra-drug first, for every adverse event (0).
    QCOMPARE(column(*db,
                 QStringLiteral("SELECT \"DrugID\" || ':' || \"AEID\" || ':' || \"Inter\" FROM"
                                " \"TimeWindow\" ORDER BY \"ID\"")),
        QStringList({"1:0:0", "1:0:1", "2:0:0", "2:0:1", "3:0:0", "3:0:1"}));
    // Nothing pending once the merge has ended.
    QCOMPARE(
        column(*db, QStringLiteral("SELECT COUNT(*) FROM \"AE\" WHERE \"BatchID\" <= 0")).value(0),
        "0");
    QCOMPARE(column(*db, QStringLiteral("SELECT COUNT(*) FROM \"Drug\" WHERE \"BatchID\" <= 0"))
                 .value(0),
        "0");

    // Nothing lost: merged + leftover = the lines that hold something.
    const QStringList leftoverFiles = filesLike(work.path(), QStringLiteral("*.REC"));
    QCOMPARE(leftoverFiles, QStringList {QStringLiteral("REPORTS.REC")});
    QCOMPARE(TestEnvironment::readFile(work.file(leftoverFiles.first())),
        linesOf(fixtureLines(), FixtureLeftover));
    QVERIFY(filesLike(work.path(), QStringLiteral("*.DAT")).isEmpty());
    QVERIFY(told.alerts.contains(QStringLiteral("Leftover records are being saved to the file ")
        + work.file(QStringLiteral("REPORTS.REC")) + QStringLiteral(".")));
    QCOMPARE(told.alerts.last(), file + QStringLiteral(" merged with 5 leftovers"));
    QVERIFY(told.infos.contains(QStringLiteral("DONE.  Merged 6 records in 0 seconds"))
        || told.infos.contains(QStringLiteral("DONE.  Merged 6 records in 1 second")));
}

void tst_MergeSampleData::encodingsAndLineEndsMergeAlike_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("leftovers");
    const QList<QByteArray> lines = fixtureLines();
    const QByteArray utf8Leftovers = linesOf(lines, FixtureLeftover);
    QTest::newRow("UTF-8, CR LF") << joinLines(lines, "\r\n") << utf8Leftovers;
    QTest::newRow("UTF-8, LF") << joinLines(lines, "\n") << utf8Leftovers;
    QTest::newRow("UTF-8, CR") << joinLines(lines, "\r") << utf8Leftovers;
    QTest::newRow("UTF-8 with BOM, LF, no last end")
        << QByteArray("\xEF\xBB\xBF") + joinLines(lines, "\n").chopped(1) << utf8Leftovers;
    // Leftover lines keep the file's own bytes.
    QTest::newRow("Latin-1, CR LF")
        << toLatin1(joinLines(lines, "\r\n")) << toLatin1(utf8Leftovers);
    QTest::newRow("Latin-1, mixed ends")
        << toLatin1(lines.mid(0, 4).join("\r") + "\n" + lines.mid(4).join("\r\n"))
        << toLatin1(utf8Leftovers);
}

void tst_MergeSampleData::encodingsAndLineEndsMergeAlike()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, leftovers);
    const QString file = writeImport(QStringLiteral("reports.txt"), bytes);
    merge(*db, file);
    QCOMPARE(
        column(*db,
            QStringLiteral("SELECT \"AE\".\"Name\" || '/' || \"Drug\".\"Name\" || '/' || "
                           "\"Report\".\"OrgCount\""
                           " FROM \"Report\" JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"OrgAEID\""
                           " JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"OrgDrugID\" ORDER BY "
                           "\"Report\".\"ID\"")),
        QStringList({QStringLiteral("Rash/Aspirin/2"), QStringLiteral("Rash, severe/Aspirin/1"),
            QStringLiteral("Crohn's disease/Ibuprofen/3"),
            QStringLiteral("Ménière's disease/Aspirin/0.5"), QStringLiteral("Rash/Aspirin/4"),
            QStringLiteral("Ménière's disease/Paracetamol/1")}));
    QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("REPORTS.REC"))), leftovers);
}

void tst_MergeSampleData::namesMatchIgnoringCaseFirstSpellingKept_data()
{
    QTest::addColumn<QStringList>("existing"); // adverse events in the study before the merge
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");     // adverse events afterwards, by ID
    QTest::addColumn<QStringList>("recordAEs"); // each record's adverse event

    QTest::newRow("ASCII case, first spelling in the file")
        << QStringList()
        << QByteArray("Rash,D,1,2,01/01/2001\nRASH,D,1,2,01/01/2001\nrash,D,1,2,01/01/2001\n")
        << QStringList {"Rash"} << QStringList {"Rash", "Rash", "Rash"};
    // A tab is not trimmed: it stays in the name, which the name rule refuses.
    QTest::newRow("a tab at the edge refuses the line")
        << QStringList() << QByteArray("Rash,D,1,2,01/01/2001\n\tRash,D,1,2,01/01/2001\n")
        << QStringList {"Rash"} << QStringList {"Rash"};
    QTest::newRow("accented capitals fold to the small letters")
        << QStringList()
        << QByteArray(
               "M\xC3\xA9ni\xC3\xA8re,D,1,2,01/01/2001\nM\xC3\x89NI\xC3\x88RE,D,1,2,01/01/2001\n")
        << QStringList {QStringLiteral("Ménière")}
        << QStringList {QStringLiteral("Ménière"), QStringLiteral("Ménière")};
    QTest::newRow("Cyrillic capitals")
        << QStringList()
        << QString::fromUtf8("Сыпь,D,1,2,01/01/2001\nСЫПЬ,D,1,2,01/01/2001\n").toUtf8()
        << QStringList {QStringLiteral("Сыпь")}
        << QStringList {QStringLiteral("Сыпь"), QStringLiteral("Сыпь")};
    QTest::newRow("the study's spelling wins, blanks trimmed")
        << QStringList {"ÉDÈME"}
        << QByteArray("\"  \xC3\xA9"
                      "d\xC3\xA8me \",D,1,2,01/01/2001\n")
        << QStringList {QStringLiteral("ÉDÈME")} << QStringList {QStringLiteral("ÉDÈME")};
    QTest::newRow("different letters stay apart")
        << QStringList {"Rash"} << QByteArray("Rush,D,1,2,01/01/2001\nRash,D,1,2,01/01/2001\n")
        << QStringList {"Rash", "Rush"} << QStringList {"Rush", "Rash"};
}

void tst_MergeSampleData::namesMatchIgnoringCaseFirstSpellingKept()
{
    QFETCH(QStringList, existing);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, recordAEs);
    for (const QString& name : existing)
        QVERIFY(db->UpdateSample(0, QDate(2000, 1, 1), name, QStringLiteral("D"), 1, 1));
    const int before = count(*db, QStringLiteral("Report"));
    merge(*db, writeImport(QStringLiteral("names.csv"), bytes));
    QCOMPARE(column(*db, QStringLiteral("SELECT \"Name\" FROM \"AE\" ORDER BY \"ID\"")), names);
    QCOMPARE(
        column(*db,
            QStringLiteral(
                "SELECT \"AE\".\"Name\" FROM \"Report\" JOIN \"AE\" ON \"AE\".\"ID\" ="
                " \"Report\".\"OrgAEID\" WHERE \"Report\".\"ID\" > %1 ORDER BY \"Report\".\"ID\"")
                .arg(before)),
        recordAEs);
    QCOMPARE(count(*db, QStringLiteral("Drug")), 1);
}

void tst_MergeSampleData::recordRowsCarryIdentitiesAndTexts()
{
    // A drug aliased to another: the record points to the other, and keeps
    // its own drug as the original.
    QVERIFY(db->UpdateSample(
        0, QDate(2000, 1, 1), QStringLiteral("Rash"), QStringLiteral("Brand"), 1, 1));
    QVERIFY(db->UpdateSample(
        0, QDate(2000, 1, 1), QStringLiteral("Rash"), QStringLiteral("Generic"), 1, 1));
    QSqlQuery alias(db->connection());
    QVERIFY(alias.exec(QStringLiteral("UPDATE \"Drug\" SET \"AliasedTo\" = 2 WHERE \"ID\" = 1")));

    const QByteArray line1 = "rash,brand, 2.30 ,000000000000000012,01/02/2001\n";
    const QString file
        = writeImport(QStringLiteral("one.csv"), line1 + "Rash,Generic,1,7,01/01/2000\n");
    merge(*db, file);
    const qint32 batch
        = column(*db, QStringLiteral("SELECT MAX(\"ID\") FROM \"Edits\"")).value(0).toInt();
    QCOMPARE(
        column(*db,
            QStringLiteral("SELECT \"DrugID\" || ' ' || \"OrgDrugID\" || ' ' || \"AEID\" || ' ' || "
                           "\"Count\" || ' ' ||"
                           " \"AtRisk\" || ' ' || \"OrgCount\" || ' ' || \"OrgAtRisk\" || ' ' ||"
                           " \"FilePosition\" || ' ' || \"SampleDateID\" FROM \"Report\""
                           " WHERE \"BatchID\" = %1 ORDER BY \"ID\"")
                .arg(batch)),
        QStringList({QStringLiteral("2 1 1 2.3 12.0 2.30 000000000000000 1 2"),
            QStringLiteral("2 2 1 1.0 7.0 1 7 %1 1").arg(line1.size() + 1)}));
    // The new date carries the batch; the date already there keeps its own.
    QCOMPARE(column(*db, QStringLiteral("SELECT \"BatchID\" FROM \"SampleDate\" ORDER BY \"ID\"")),
        QStringList({"1", QString::number(batch)}));
}

void tst_MergeSampleData::mergeLog_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cancelBeforeLine"); // 0: no cancel
    QTest::addColumn<QStringList>("closing");  // with {rec} and {dat} for the files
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
               "RecordsMerged=2", "ContinueFile={dat}"};
    QTest::newRow("kept cancel with leftovers")
        << QByteArray("bad\nB,D,1,2,01/01/2001\nC,D,1,2,01/01/2001\n") << 3
        << QStringList {"Status=Merge interrupted after 1 records, with leftovers",
               "RecordsMerged=1", "RejectFile={rec}", "RejectCount=1", "ContinueFile={dat}"};
    QTest::newRow("kept cancel at the first line")
        << QByteArray("A,D,1,2,01/01/2001\n") << 1
        << QStringList {"Status=Merge interrupted after 0 records, without leftovers",
               "RecordsMerged=0", "ContinueFile={dat}"};
}

void tst_MergeSampleData::mergeLog()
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
    QStringList expected = {QStringLiteral("MergeFileName=") + file,
        QStringLiteral("MergeFileLength=") + QString::number(bytes.size()),
        QStringLiteral("Computer=") + System::GetComputerNameString()};
    for (QString line : closing)
        expected << line.replace(QStringLiteral("{rec}"), work.file(QStringLiteral("LOG.REC")))
                        .replace(QStringLiteral("{dat}"), work.file(QStringLiteral("LOG.DAT")));
    QCOMPARE(row.value(4).toString(), expected.join(QStringLiteral("\r\n")));
    QVERIFY(!row.next());

    // The leftover file exists exactly when the log names it; never empty.
    QCOMPARE(QFileInfo::exists(work.file(QStringLiteral("LOG.REC"))),
        closing.contains(QStringLiteral("RejectFile={rec}")));
    // The study's modification time is stamped by a completed or kept merge:
    // the unknown time of the new study became a time the merge ran.
    const QDateTime stamped = db->Site().DBModTime;
    QVERIFY2(mergeStarted <= stamped && stamped <= mergeEnded,
        qPrintable(stamped.toString(Qt::ISODate)));
}

void tst_MergeSampleData::cancelKeep_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("cancelBeforeLine");
    QTest::newRow("at the first line") << 5 << 1;
    QTest::newRow("in the middle") << 150 << 120;
    QTest::newRow("at the last line") << 5 << 5;
}

void tst_MergeSampleData::cancelKeep()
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
    QVERIFY(
        told.alerts.contains(QStringLiteral("Merge cancelled, keeping samples merged so far...")));
    QVERIFY(told.alerts.contains(QStringLiteral("To resume from this point, merge the file ")
        + work.file(QStringLiteral("KEEP.DAT")) + QStringLiteral(" at a later time.")));

    // Merging the continuation file finishes the job: every good line is in.
    merge(*db, work.file(QStringLiteral("KEEP.DAT")));
    QCOMPARE(count(*db, QStringLiteral("Report")), lines - 1);
}

void tst_MergeSampleData::cancelDiscardRestoresTheStudy_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("cancelBeforeLine");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("perCommit"); // records per commit; 0 the study's own
    QTest::newRow("undo at line 3") << 10 << 3 << 2 << 0;
    QTest::newRow("cancel without a keep answer") << 10 << 4 << -1 << 0;
    QTest::newRow("undo at the first line") << 10 << 1 << 2 << 0;
    QTest::newRow("undo after work was committed") << 150 << 120 << 2 << 50;
}

void tst_MergeSampleData::cancelDiscardRestoresTheStudy()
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
    const Told told = merge(*db, file, cancelBeforeLine, qint16(code));

    QCOMPARE(snapshot(*db), before);
    QCOMPARE(told.alerts.mid(told.alerts.size() - 2),
        QStringList({QStringLiteral("Merge cancelled, discarding any items merged so far..."),
            QStringLiteral("Merged items removed.")}));
    // The leftover file written so far stays; no continuation file.
    QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("DISCARD.REC"))),
        cancelBeforeLine > 1 ? QByteArray("bad line\r\n") : QByteArray());
    QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("DISCARD.DAT"))));
    QCOMPARE(db->TransactionDepth(), 0);
}

void tst_MergeSampleData::refusedRecordGoesToTheLeftoverFile()
{
    // The study refuses one record; its new adverse event, drug and date must
    // not stay behind, and the line is counted as a leftover.
    StudyFixture::run(studyPath, {});
    QSqlQuery trigger(db->connection());
    QVERIFY(trigger.exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"Report\" WHEN NEW.\"Count\" = 666"
                       " BEGIN SELECT RAISE(ABORT, 'refused by the study'); END")));
    const QByteArray refused = "Only here,Lonely drug,666,1,07/07/2007";
    const QString file = writeImport(QStringLiteral("refuse.csv"),
        "Rash,Aspirin,1,2,01/01/2001\n" + refused + "\nRash,Aspirin,3,4,01/02/2001\n");
    const Told told = merge(*db, file);

    QCOMPARE(count(*db, QStringLiteral("Report")), 2);
    QCOMPARE(column(*db, QStringLiteral("SELECT \"Name\" FROM \"AE\"")), QStringList {"Rash"});
    QCOMPARE(column(*db, QStringLiteral("SELECT \"Name\" FROM \"Drug\"")), QStringList {"Aspirin"});
    QCOMPARE(count(*db, QStringLiteral("SampleDate")), 2);
    QCOMPARE(count(*db, QStringLiteral("TimeWindow")), 2);
    QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("REFUSE.REC"))), refused + "\r\n");
    QVERIFY(column(*db, QStringLiteral("SELECT \"Settings\" FROM \"Edits\""))
                .value(0)
                .endsWith(QStringLiteral("RecordsMerged=2\r\nRejectFile=%1\r\nRejectCount=1")
                              .arg(work.file(QStringLiteral("REFUSE.REC")))));
    const QRegularExpression failure(QStringLiteral(
        "^Error # \\d+: 'refused by the study' occurred during merging the record; Adverse Event: "
        "Only here,"
        " Drug: Lonely drug, Date: 20070707\\.  It was invalidated and merging will continue\\.$"));
    QVERIFY2(!told.alerts.filter(failure).isEmpty(), qPrintable(told.alerts.join('\n')));
}

// A line the checks refuse is a leftover, byte for byte, and leaves no
// adverse event, drug or date behind.
void tst_MergeSampleData::invalidLinesAddNothing_data()
{
    QTest::addColumn<QByteArray>("refused");
    QTest::newRow("AEs beyond single precision")
        << QByteArray("Gout,Colchicine,3.5e38,2,03/03/2003");
    QTest::newRow("at risk beyond single precision")
        << QByteArray("Gout,Colchicine,1,-3.5e38,03/03/2003");
    // Counts the study could keep but no analysis could read.
    QTest::newRow("AEs beyond an analysis") << QByteArray("Gout,Colchicine,1e20,2,03/03/2003");
    QTest::newRow("at risk beyond an analysis")
        << QByteArray("Gout,Colchicine,1,3.4e38,03/03/2003");
    QTest::newRow("AEs of 18 digits")
        << QByteArray("Gout,Colchicine,100000010000000000,2,03/03/2003");
    QTest::newRow("NUL in a name")
        << QByteArray("Go") + '\0' + QByteArray("ut,Colchicine,1,2,03/03/2003");
    QTest::newRow("a line of tabs") << QByteArray("\t\t");
    // A name follows the record editor's rule, on the fast path and the plain
    // one (a quoted value) alike.
    QTest::newRow("tab in a name") << QByteArray("Go\tut,Colchicine,1,2,03/03/2003");
    QTest::newRow("tab in a quoted name") << QByteArray("\"Go\tut\",Colchicine,1,2,03/03/2003");
    QTest::newRow("line separator in a drug")
        << QByteArray("Gout,Colch\xE2\x80\xA8icine,1,2,03/03/2003");
    QTest::newRow("paragraph separator in a quoted drug")
        << QByteArray("Gout,\"Colch\xE2\x80\xA9icine\",1,2,03/03/2003");
    QTest::newRow("C1 control in a name") << QByteArray("Go\xC2\x85ut,Colchicine,1,2,03/03/2003");
    QTest::newRow("DEL in a drug") << QByteArray("Gout,Colch\x7Ficine,1,2,03/03/2003");
    QTest::newRow("a Latin-1 line among UTF-8 ones") << QByteArray("G\xF6ut,,1,2,03/03/2003");
}

void tst_MergeSampleData::invalidLinesAddNothing()
{
    QFETCH(QByteArray, refused);
    const QString file = writeImport(QStringLiteral("invalid.csv"),
        "Rash,Aspirin,1,2,01/01/2001\n" + refused
            + "\nM\xC3\xA9ni\xC3\xA8re,Aspirin,1,2,01/01/2001\n");
    merge(*db, file);
    QCOMPARE(column(*db, QStringLiteral("SELECT \"Name\" FROM \"AE\" ORDER BY \"ID\"")),
        (QStringList {"Rash", QStringLiteral("Ménière")}));
    QCOMPARE(column(*db, QStringLiteral("SELECT \"Name\" FROM \"Drug\"")), QStringList {"Aspirin"});
    QCOMPARE(count(*db, QStringLiteral("SampleDate")), 1);
    QCOMPARE(count(*db, QStringLiteral("Report")), 2);
    QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("INVALID.REC"))), refused + "\r\n");
    QVERIFY(column(*db, QStringLiteral("SELECT \"Settings\" FROM \"Edits\""))
                .value(0)
                .endsWith(QStringLiteral("RecordsMerged=2\r\nRejectFile=%1\r\nRejectCount=1")
                              .arg(work.file(QStringLiteral("INVALID.REC")))));
}

// An import file cut short during the merge ends the merge with a message: the
// records merged stay, and the log says the merge was interrupted.
void tst_MergeSampleData::fileThatShrinksEndsTheMerge()
{
    QByteArray bytes;
    const QByteArray line = "Rash,Aspirin,1,2,01/01/2001," + QByteArray(970, 'x') + "\r\n";
    while (bytes.size() < 2 * (1 << 20))
        bytes += line;
    const QString file = writeImport(QStringLiteral("shrinks.csv"), bytes);
    bool cut = false;
    const auto link = QObject::connect(db.get(), &clsDB32API::PercentComplete, [&](float, qint16&) {
        if (!cut)
            cut = QFile::resize(file, 100 * line.size());
    });
    const Told told = merge(*db, file);
    QObject::disconnect(link);
    QVERIFY(cut);
    const int merged = count(*db, QStringLiteral("Report"));
    QVERIFY(merged > 0 && merged < bytes.size() / line.size());
    QVERIFY2(
        !told.alerts.filter(QStringLiteral("the file became shorter while it was read")).isEmpty(),
        qPrintable(told.alerts.join('\n')));
    const QString log = column(*db, QStringLiteral("SELECT \"Settings\" FROM \"Edits\"")).value(0);
    QVERIFY2(
        log.endsWith(QStringLiteral("Status=Merge interrupted after %1 records, without leftovers"
                                    "\r\nRecordsMerged=%1")
                         .arg(merged)),
        qPrintable(log));
    QVERIFY(told.infos.filter(QStringLiteral("DONE")).isEmpty());
}

// A very long line is held once, as its text (two bytes a character): the
// merge's peak memory grows by about that, not by several copies of it.
void tst_MergeSampleData::longLineCostsItsTextOnly()
{
    if (Sanitizers::AddressSanitizer)
        QSKIP("AddressSanitizer's shadow memory and quarantine make the peak size meaningless");
    const qint64 tail = qint64(48) << 20; // characters after the fields
    const QString file = work.file(QStringLiteral("long.txt"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray fields("Rash            Aspirin   1         2         01/02/2001");
        QVERIFY(out.write(fields + "\r\n" + fields) > 0);
        const QByteArray block(1 << 20, 'x');
        for (qint64 written = 0; written < tail; written += block.size())
            QVERIFY(out.write(block) == block.size());
        QVERIFY(out.write("\r\n" + fields + "\r\n") > 0);
    }
    const auto peakBytes = [] {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_maxrss) * 1024; // kilobytes on Linux
    };
    const double before = peakBytes();
    merge(*db, file, 0, 0, clsMergeFormat::Default());
    const double grown = (peakBytes() - before) / double(tail);
    QCOMPARE(count(*db, QStringLiteral("Report")), 3);
    QVERIFY2(
        grown < 2.5, qPrintable(QStringLiteral("peak grew by %1 bytes a character").arg(grown)));
}

void tst_MergeSampleData::secondMergeWritesItsOwnLeftoverFile()
{
    const QString file
        = writeImport(QStringLiteral("twice.csv"), "first bad\nA,D,1,2,01/01/2001\n");
    merge(*db, file);
    writeImport(QStringLiteral("twice.csv"), "second bad\n");
    merge(*db, file);
    const QStringList recs = filesLike(work.path(), QStringLiteral("*.REC"));
    QCOMPARE(recs.size(), 2);
    QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("TWICE.REC"))),
        QByteArray("first bad\r\n"));
    const QString second = recs.at(recs.at(0) == QLatin1String("TWICE.REC") ? 1 : 0);
    QCOMPARE(TestEnvironment::readFile(work.file(second)), QByteArray("second bad\r\n"));
}

void tst_MergeSampleData::progressMessages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>(
        "loopMessages");                 // between the start messages and "Completed merging at"
    QTest::addColumn<QString>("merged"); // as the DONE message counts them
    QTest::newRow("empty file") << QByteArray() << QStringList() << "0 records";
    QTest::newRow("one record") << QByteArray("A,D,1,2,01/01/2001\n")
                                << QStringList {"Merging record 0"} << "1 record";
    QTest::newRow("three failing lines first")
        << QByteArray("x\ny\nz\nA,D,1,2,01/01/2001\nB,D,1,2,01/01/2001\n")
        << QStringList {"Merging record 0",
               "alert: Leftover records are being saved to the file {rec}.", "Merging record 0",
               "Merging record 0", "Merging record 0"}
        << "2 records";
}

void tst_MergeSampleData::progressMessages()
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
    const int done
        = told.all.indexOf(QRegularExpression(QStringLiteral("info: DONE\\.  Merged .*")));
    QVERIFY(done > 0);
    QStringList loop;
    for (QString message : loopMessages) {
        message.replace(QStringLiteral("{rec}"), work.file(QStringLiteral("PROGRESS.REC")));
        loop << (message.startsWith(QLatin1String("alert: "))
                ? message
                : QStringLiteral("progress: ") + message);
    }
    QCOMPARE(told.all.mid(4, loopMessages.size()), loop);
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

void tst_MergeSampleData::throttledProgressStillSeesCancel()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += "Rash,Aspirin,1,2,01/01/2001\n";
    const QString file = writeImport(QStringLiteral("slow.csv"), bytes);
    db->SetMergeProgressInterval(3600 * 1000);
    int percents = 0;
    connect(db.get(), &clsDB32API::PercentComplete, this, [&](float, qint16& cancel) {
        ++percents;
        cancel = 1;
    });
    db->MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    // One progress signal at the start, then the cancel it carried is seen
    // before the next line.
    QCOMPARE(percents, 1);
    QCOMPARE(count(*db, QStringLiteral("Report")), 1);
    QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("SLOW.DAT"))).count('\n'), 2999);
}

void tst_MergeSampleData::missingFileOrStudyMergesNothing()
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

void tst_MergeSampleData::studyFailureKeepsWhatWasCommitted_data()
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

void tst_MergeSampleData::studyFailureKeepsWhatWasCommitted()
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
    if (disk)
        disk->quota = disk->used() + 64 * 1024;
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
    QCOMPARE(
        failure, QStringLiteral("Merge interrupted after %1 records: %2").arg(merged).arg(reason));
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

void tst_MergeSampleData::leftoverFilesThatCannotBeWrittenEndTheMerge_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("failFrom"); // the first use of the file layer that fails
    QTest::addColumn<int>("merged");
    QTest::addColumn<QString>("alert"); // {rec}, {dat}: the files' names
    QTest::addColumn<QString>("status");
    // The first use is the check, before the first record.
    QTest::newRow("no leftover file can be made")
        << ".REC" << 1 << 0
        << "Couldn't write the file {rec} for saving a leftover record: Disk full."
        << "";
    QTest::newRow("no continuation file can be made")
        << ".DAT" << 1 << 0 << "Couldn't write the file {dat}: Disk full."
        << "";
    QTest::newRow("a later leftover line cannot be written")
        << ".REC" << 3 << 2
        << "Couldn't write the file {rec} for saving a leftover record: Disk full."
        << "Status=Merge interrupted after 2 records, with leftovers";
}

void tst_MergeSampleData::leftoverFilesThatCannotBeWrittenEndTheMerge()
{
    QFETCH(QString, suffix);
    QFETCH(int, failFrom);
    QFETCH(int, merged);
    QFETCH(QString, alert);
    QFETCH(QString, status);
    const QByteArray bytes
        = "A,D,1,2,01/01/2001\nbad 1\nB,D,1,2,01/01/2001\nbad 2\nC,D,1,2,01/01/2001\n";
    const QString file = writeImport(QStringLiteral("files.csv"), bytes);
    failAppendsFrom(suffix, failFrom);
    const Told told = merge(*db, file);
    FileUtils::SetFileLayerHook({});

    alert.replace(QStringLiteral("{rec}"), work.file(QStringLiteral("FILES.REC")))
        .replace(QStringLiteral("{dat}"), work.file(QStringLiteral("FILES.DAT")));
    QVERIFY2(told.alerts.contains(alert), qPrintable(told.alerts.join('\n')));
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
void tst_MergeSampleData::fullDiskUnderTheLeftoverFiles()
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

void tst_MergeSampleData::unwritableStudyIsToldFirst_data()
{
    // "disk": the study and the import file on a read-only disk, which root may not write
    // either; "file", "folder": the study file or the folder of both read-only by their
    // permissions, which bind a user only.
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
void tst_MergeSampleData::unwritableStudyIsToldFirst()
{
    QFETCH(QString, readOnly);
    QFETCH(QString, why);
    const bool root = ::geteuid() == 0;
    if (readOnly != QLatin1String("disk") && root)
        QSKIP("root may write a file whatever its permissions; the read-only disk stands for it");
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

void tst_MergeSampleData::alreadyMerged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("merged");
    QTest::newRow("the merged file") << fixtureBytes() << true;
    QTest::newRow("other letter case") << QByteArray("RASH,aspirin,9,9,01/15/2001\n") << true;
    QTest::newRow("one record not there")
        << QByteArray("Rash,Aspirin,1,1,01/15/2001\nRash,Aspirin,1,1,01/17/2001\n") << false;
    QTest::newRow("a twelfth record is not looked at")
        << QByteArray("Rash,Aspirin,1,1,01/15/2001\n").repeated(11)
            + "Rash,Aspirin,1,1,01/17/2001\n"
        << true;
    QTest::newRow("no record passes the checks")
        << QByteArray("bad\n\nRash,Aspirin,x,1,01/15/2001\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

void tst_MergeSampleData::alreadyMerged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, merged);
    merge(*db, writeImport(QStringLiteral("reports.csv"), fixtureBytes()));
    const QString probe = writeImport(QStringLiteral("probe.csv"), bytes);
    QCOMPARE(db->AlreadyMerged(studyPath, probe, StudyFixture::csvFormat(), QStringLiteral("Drug")),
        merged);
    QVERIFY(!db->AlreadyMerged(
        studyPath, QStringLiteral("  "), StudyFixture::csvFormat(), QStringLiteral("Drug")));
}

// The report index as a new study has it.
// Calls onBeat for every progress signal raised while the report index is
// built: those repeat the share of the file shown last, where each line's
// shows more than the one before.
QMetaObject::Connection whileTheIndexIsBuilt(
    clsDB32API& db, std::function<void(qint16& cancel)> onBeat)
{
    auto shown = std::make_shared<float>(-1.0f);
    return QObject::connect(
        &db, &clsDB32API::PercentComplete, [shown, onBeat](float fraction, qint16& cancel) {
            if (fraction == *shown)
                onBeat(cancel);
            *shown = fraction;
        });
}

QString reportKeyOf(const QSqlDatabase& db)
{
    return StudyFixture::column(
        db, QStringLiteral("SELECT \"sql\" FROM \"sqlite_master\" WHERE \"name\" = 'Key'"))
        .value(0);
}

void tst_MergeSampleData::mergesWithoutTheReportIndexEndWithIt_data()
{
    QTest::addColumn<int>("cancelBeforeLine");
    QTest::addColumn<int>("code");
    QTest::newRow("completed") << 0 << 0;
    QTest::newRow("cancelled, kept") << 40 << 1;
    QTest::newRow("cancelled, discarded") << 40 << 2;
}

// A merge that adds its records without the report index (every merge, here)
// leaves the study as one that kept it does, index included, however it ends.
void tst_MergeSampleData::mergesWithoutTheReportIndexEndWithIt()
{
    QFETCH(int, cancelBeforeLine);
    QFETCH(int, code);
    QList<QByteArray> bad;
    const QString file = writeImport(QStringLiteral("many.csv"), recordsWithBadLines(120, bad));
    const QString freshKey = reportKeyOf(db->connection());
    QVERIFY(freshKey.contains(QLatin1String("\"AEID\", \"DrugID\", \"SampleDateID\"")));

    const QString otherPath = work.file(QStringLiteral("other.vxs"));
    StudyFixture::makeStudy(otherPath);
    clsDB32API other;
    QVERIFY(other.LoadSite(otherPath));
    other.SetRecordsPerCommit(25);
    other.SetMergeIndexThreshold(std::numeric_limits<qint64>::max());
    db->SetRecordsPerCommit(25);
    db->SetMergeIndexThreshold(0);
    // The study is refused while it merges: another connection looks at
    // what it committed.
    QSqlDatabase looking = StudySql::Open(studyPath, true);
    const auto closeLooking = qScopeGuard([&] { StudySql::Close(looking); });
    bool indexMissingMeanwhile = false;
    QObject::connect(db.get(), &clsDB32API::PercentComplete, [&](float fraction, qint16&) {
        if (fraction < 1.0f && reportKeyOf(looking).isEmpty())
            indexMissingMeanwhile = true;
    });
    const Told told = merge(*db, file, cancelBeforeLine, qint16(code));
    merge(other, file, cancelBeforeLine, qint16(code));
    // A cancelled merge never shows all of the file done, even while the
    // index is built again.
    if (code != 0)
        QVERIFY(told.percents.last() < 1.0f);

    QVERIFY(indexMissingMeanwhile);
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    QStringList merged = snapshot(*db), kept = snapshot(other);
    // The log rows differ only in their study's time stamps and file names.
    const auto untimed = [](QStringList rows) {
        rows.removeIf([](const QString& row) {
            return row.startsWith(QLatin1String("Edits|"))
                || row.startsWith(QLatin1String("INISettings|"));
        });
        return rows;
    };
    QCOMPARE(untimed(merged), untimed(kept));
    QVERIFY(count(*db, QStringLiteral("Report")) > 0 || code == 2);
}

void tst_MergeSampleData::theIndexIsKeptOnlyForASmallShareOfTheStudy_data()
{
    QTest::addColumn<int>("heldLines"); // lines merged before, a tenth of them bad
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("a few records into a new study") << 0 << 40 << true;
    QTest::newRow("a third of the study") << 300 << 100 << true;
    QTest::newRow("a twentieth of the study") << 2000 << 100 << false;
}

// Building the report index after the rows is cheaper than keeping it unless
// the merge adds only a small share of what the study holds.
void tst_MergeSampleData::theIndexIsKeptOnlyForASmallShareOfTheStudy()
{
    QFETCH(int, heldLines);
    QFETCH(int, lines);
    QFETCH(bool, dropped);
    const QString freshKey = reportKeyOf(db->connection());
    QList<QByteArray> bad;
    if (heldLines > 0)
        merge(*db, writeImport(QStringLiteral("held.csv"), recordsWithBadLines(heldLines, bad)));
    const int held = count(*db, QStringLiteral("Report"));
    // The study is refused while it merges: another connection looks at
    // what it committed.
    db->SetRecordsPerCommit(10);
    QSqlDatabase looking = StudySql::Open(studyPath, true);
    const auto closeLooking = qScopeGuard([&] { StudySql::Close(looking); });
    bool indexMissingMeanwhile = false;
    const auto watching
        = QObject::connect(db.get(), &clsDB32API::PercentComplete, [&](float fraction, qint16&) {
              if (fraction < 1.0f && reportKeyOf(looking).isEmpty())
                  indexMissingMeanwhile = true;
          });
    bad.clear();
    merge(*db, writeImport(QStringLiteral("more.csv"), recordsWithBadLines(lines, bad)));
    QObject::disconnect(watching);

    QCOMPARE(indexMissingMeanwhile, dropped);
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    QCOMPARE(count(*db, QStringLiteral("Report")), held + lines - bad.size());
}

void tst_MergeSampleData::aCancelWhileTheIndexIsBuiltIsTakenUp_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("kept") << 1;
    QTest::newRow("discarded") << 2;
    QTest::newRow("no keep question") << -1;
}

// Every line is read when the index is built again: a cancel answered then
// still discards the merge when it says so, and the index is back either way.
void tst_MergeSampleData::aCancelWhileTheIndexIsBuiltIsTakenUp()
{
    QFETCH(int, code);
    const QString freshKey = reportKeyOf(db->connection());
    const QStringList before = snapshot(*db);
    QList<QByteArray> bad;
    const QString file = writeImport(QStringLiteral("many.csv"), recordsWithBadLines(1000, bad));
    db->SetMergeIndexThreshold(0);
    bool askedWhileIndexing = false;
    const auto cancelling = whileTheIndexIsBuilt(*db, [&](qint16& cancel) {
        askedWhileIndexing = true;
        cancel = qint16(code);
    });
    const Told told = merge(*db, file);
    QObject::disconnect(cancelling);

    QVERIFY(askedWhileIndexing);
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    if (code == 1) {
        QCOMPARE(count(*db, QStringLiteral("Report")), 1000 - bad.size());
        QVERIFY(mergeLogOf(*db).contains(QLatin1String("Status=Merge completed with leftovers")));
    } else {
        QCOMPARE(snapshot(*db), before);
        // The window never shows all done for a merge that was discarded.
        QVERIFY(std::all_of(told.percents.begin(), told.percents.end(),
            [](float fraction) { return fraction < 1.0f; }));
        QCOMPARE(told.alerts.mid(told.alerts.size() - 2),
            QStringList({QStringLiteral("Merge cancelled, discarding any items merged so far..."),
                QStringLiteral("Merged items removed.")}));
    }
}

void tst_MergeSampleData::openingRebuildsAMissingReportIndex()
{
    const QString freshKey = reportKeyOf(db->connection());
    db.reset();
    StudyFixture::run(studyPath, {QStringLiteral("DROP INDEX \"Key\"")});
    QVERIFY(openStudy());
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
}

// A handler that lets an exception go while the report index is built (here
// the refusal of the busy study) stops the building without passing through
// SQLite: SQLite returns first, and the merge ends as a failure of the study
// ends it, each line once in the study or in its files.
void tst_MergeSampleData::anExceptionFromAHandlerStopsTheIndexOutsideSQLite()
{
    const QString freshKey = reportKeyOf(db->connection());
    QList<QByteArray> bad;
    const int lines = 1000;
    const QString file = writeImport(QStringLiteral("escape.csv"), recordsWithBadLines(lines, bad));
    db->SetMergeIndexThreshold(0);
    QString connectionRefused;
    int beats = 0;
    const auto escaping = whileTheIndexIsBuilt(*db, [&](qint16&) {
        if (++beats > 1)
            return;
        // Nothing reaches the study meanwhile, its connection included.
        try {
            db->connection();
        } catch (const DatabaseError& refusal) {
            connectionRefused = refusal.description();
        }
        db->Site();
    });
    const QString failure = mergeFailure(*db, file);
    QObject::disconnect(escaping);

    QCOMPARE(connectionRefused, clsDB32API::StudyBusyText());
    QCOMPARE(failure,
        QStringLiteral("Merge interrupted after 0 records: ") + clsDB32API::StudyBusyText());
    QCOMPARE(count(*db, QStringLiteral("Report")), 0);
    const QList<QByteArray> leftovers = filledLines(work.file(QStringLiteral("ESCAPE.REC")));
    const QList<QByteArray> rest = filledLines(work.file(QStringLiteral("ESCAPE.DAT")));
    QCOMPARE(leftovers.size() + rest.size(), lines);
    QVERIFY(mergeLogOf(*db).contains(
        QStringLiteral("\r\nStatus=Merge interrupted after 0 records, with leftovers\r\n")));
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});

    // The study goes on: the continuation completes it.
    merge(*db, work.file(QStringLiteral("ESCAPE.DAT")));
    QCOMPARE(count(*db, QStringLiteral("Report")), lines - bad.size());
}

// A large merge that a full disk stops leaves room for its end, but not for
// the report index it dropped: the merge log still records the end, so the
// next opening does not offer the merge again (with a continuation file of
// its own); the one continuation file, merged once there is room, gives
// every line of the import once, and the index comes back.
void tst_MergeSampleData::aFullDiskRecordsTheEndBeforeTheIndex()
{
    const QString freshKey = reportKeyOf(db->connection());
    const int lines = 6000;
    const QString file = writeImport(QStringLiteral("big.csv"), fewNamesLines(lines));

    db.reset();
    SmallDiskVfs disk;
    const auto closeFirst = qScopeGuard([this] { db.reset(); });
    QVERIFY(openStudy());
    db->SetRecordsPerCommit(500);
    db->SetMergeIndexThreshold(0);
    int linesRead = 0;
    const auto fillUp = connect(db.get(), &clsDB32API::PercentComplete, this, [&](float, qint16&) {
        if (++linesRead == 4000)
            disk.quota = disk.used() + 4096;
    });
    // Once the failed part is rolled back: room for the end, not for the index.
    whenContinuationWritten([&] { disk.quota = disk.used() + 32 * 1024; });
    const QString failure = mergeFailure(*db, file);
    disconnect(fillUp);
    FileUtils::SetFileLayerHook({});

    const int merged = count(*db, QStringLiteral("Report"));
    QVERIFY2(merged > 0 && merged < lines, qPrintable(QString::number(merged)));
    QCOMPARE(failure,
        QStringLiteral("Merge interrupted after %1 records: the study cannot be written to. "
                       "Disk full.")
            .arg(merged));
    QVERIFY2(mergeLogOf(*db).contains(
                 QStringLiteral("\r\nStatus=Merge interrupted after %1 records").arg(merged)),
        qPrintable(mergeLogOf(*db)));
    QVERIFY(db->UnfinishedMerges().isEmpty());
    QCOMPARE(filesLike(work.path(), QStringLiteral("*.DAT")), QStringList {"BIG.DAT"});
    QCOMPARE(merged + filledLines(work.file(QStringLiteral("BIG.DAT"))).size(), lines);

    disk.quota = -1;
    merge(*db, work.file(QStringLiteral("BIG.DAT")));
    QCOMPARE(count(*db, QStringLiteral("Report")), lines);
    QCOMPARE(reportKeyOf(db->connection()), freshKey);
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
}

void tst_MergeSampleData::anEndNotRecordedLeavesNoContinuation_data()
{
    QTest::addColumn<bool>("keep"); // the answer at the next opening
    QTest::newRow("records kept") << true;
    QTest::newRow("records removed") << false;
}

// The disk fills up and rolling the failed part back frees no room at all, so
// the study cannot record the merge's end: the continuation file goes, and the
// next opening's answer alone decides what is merged again. Either way, each
// line of the import ends up in the study once.
void tst_MergeSampleData::anEndNotRecordedLeavesNoContinuation()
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

    QVERIFY2(failure.endsWith(QStringLiteral("the study cannot be written to. Disk full.")),
        qPrintable(failure));
    QVERIFY(alerts.filter(QStringLiteral("To resume")).isEmpty());
    QVERIFY2(alerts.contains(QStringLiteral("The study could not record the end of this merge, so "
                                            "the file %1 has been removed. The next opening of "
                                            "the study asks about this merge and, if its records "
                                            "are kept, writes the lines not merged to a new file.")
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

QTEST_GUILESS_MAIN(tst_MergeSampleData)
#include "tst_MergeSampleData.moc"
