// Tests of what a merge of an import file takes into the study and what it
// leaves beside the file: counts checked against the study, leftover files
// byte for byte, names matched with Unicode case folding, encodings and line
// ends, a record the study refuses, lines the checks refuse, a file that
// shrinks meanwhile, and the check for a file merged before.
#include "MergeTestSupport.h"
#include "Sanitizers.h"
#include "TestEnvironment.h"
#include "app/BlockLineReader.h"
#include "app/FileUtils.h"
#include "import/ImportTextReader.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDB32API.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

#include <sys/resource.h>

using namespace MergeTests;

namespace {

// Dates the file long ago, so that a write during the merge changes its time
// however coarse the file system's clock.
bool datedLongAgo(const QString& file)
{
    QFile old(file);
    return old.open(QIODevice::ReadWrite)
        && old.setFileTime(
            QDateTime(QDate(2001, 1, 2), QTime(3, 4)), QFileDevice::FileModificationTime);
}

} // namespace

class tst_MergeSampleData : public QObject, private MergeStudy {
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
    void refusedRecordGoesToTheLeftoverFile();
    void invalidLinesAddNothing_data();
    void invalidLinesAddNothing();
    void fileThatShrinksEndsTheMerge_data();
    void fileThatShrinksEndsTheMerge();
    void fileThatChangesWhileMerged_data();
    void fileThatChangesWhileMerged();
    void fileWrittenOverStopsBeforeItsNewContent_data();
    void fileWrittenOverStopsBeforeItsNewContent();
    void aLineStillWrittenBeforeTheMergeIsLeftForLater();
    void removingTheReplacedMergeMovesTheGauge();
    void followingTheAdviceMergesEveryLineOnce_data();
    void followingTheAdviceMergesEveryLineOnce();
    void longLineCostsItsTextOnly();
    void lineLongerThanAnyRecordIsALeftover();
    void cancelWithinALongLine_data();
    void cancelWithinALongLine();
    void secondMergeWritesItsOwnLeftoverFile();
    void aMergeThatStoresNothingSaysWhy_data();
    void aMergeThatStoresNothingSaysWhy();
};

void tst_MergeSampleData::initTestCase()
{
    TestEnvironment::init();
}

void tst_MergeSampleData::init()
{
    QVERIFY(freshStudy());
}

void tst_MergeSampleData::cleanup()
{
    FileUtils::SetFileLayerHook({});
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
    // The end says why, most frequent reason first, with the first line of
    // each, and where the rule for numbers is.
    const qsizetype end = told.alerts.indexOf(file + QStringLiteral(" merged with 5 leftovers"));
    QVERIFY(end >= 0);
    QCOMPARE(told.alerts.mid(end + 1),
        (QStringList {QStringLiteral("Why the lines were left over, most often first:"),
            QStringLiteral("2 lines (first at line 6): Illegal entry in day portion of date "
                           "(found \"04/31/2001\", expected mm/dd/yyyy)"),
            QStringLiteral("1 line (first at line 5): Invalid or missing value for Number of "
                           "Adverse Events. \"x\" is not a number."),
            QStringLiteral("1 line (first at line 8): Illegal entry in month portion of date "
                           "(found \"13/01/2001\", expected mm/dd/yyyy)"),
            QStringLiteral("1 line for other reasons, which the Merge Data window's Syntax Check "
                           "gives line by line."),
            QStringLiteral("How to write numbers in the file: see Numbers in the file on the "
                           "merge's help page (F1).")}));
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

    // The texts are kept as read, never cut: the at-risk text fills its 15 characters.
    const QByteArray line1 = "rash,brand, 2.30 ,000000000000012,01/02/2001\n";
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
        QStringList({QStringLiteral("2 1 1 2.3 12.0 2.30 000000000000012 1 2"),
            QStringLiteral("2 2 1 1.0 7.0 1 7 %1 1").arg(line1.size() + 1)}));
    // The new date carries the batch; the date already there keeps its own.
    QCOMPARE(column(*db, QStringLiteral("SELECT \"BatchID\" FROM \"SampleDate\" ORDER BY \"ID\"")),
        QStringList({"1", QString::number(batch)}));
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
    QTest::newRow("AEs beyond the doubles") << QByteArray("Gout,Colchicine,1e400,2,03/03/2003");
    QTest::newRow("at risk beyond the doubles")
        << QByteArray("Gout,Colchicine,1,-1e400,03/03/2003");
    // A count no double holds exactly, and one whose text is longer than the study keeps
    // (an analysis takes every count the study keeps: 1e20 is merged).
    QTest::newRow("at risk no double holds exactly")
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

void tst_MergeSampleData::fileThatShrinksEndsTheMerge_data()
{
    QTest::addColumn<QByteArray>("after"); // what the file holds once shortened, "" cut short
    QTest::addColumn<int>("answer");       // to whether the records merged stay
    // Saved anew as many programs save a file: emptied, then written again,
    // shorter than what the merge has read.
    QByteArray other;
    for (int i = 0; i < 100; ++i)
        other += "Fever,NEW,1,2,01/01/2001\r\n";
    QTest::newRow("written again, shorter; No, the default") << other << int(Prompt::No);
    QTest::newRow("cut short; Yes") << QByteArray() << int(Prompt::Yes);
}

// An import file that becomes shorter while it is merged has lost lines the
// merge read: the merge stops before any line it cannot vouch for, says which
// lines of which content the study holds, and keeps them only on a Yes.
void tst_MergeSampleData::fileThatShrinksEndsTheMerge()
{
    QFETCH(QByteArray, after);
    QFETCH(int, answer);
    QByteArray bytes;
    const QByteArray line = "Rash,Aspirin,1,2,01/01/2001," + QByteArray(970, 'x') + "\r\n";
    while (bytes.size() < 2 * (1 << 20))
        bytes += line;
    const QString file = writeImport(QStringLiteral("shrinks.csv"), bytes);
    bool cut = false;
    const auto link = QObject::connect(db.get(), &clsDB32API::PercentComplete, [&](float, qint16&) {
        if (cut)
            return;
        cut = true;
        if (after.isEmpty()) {
            QVERIFY(QFile::resize(file, 100 * line.size()));
            return;
        }
        QFile again(file);
        QVERIFY(again.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(again.write(after), after.size());
    });
    ScriptedPrompts prompts;
    prompts.answer(Prompt::Answer(answer));
    const Told told = merge(*db, file);
    QObject::disconnect(link);
    QVERIFY(cut);

    QCOMPARE(prompts.titles(), QStringList {"File Written Over"});
    QCOMPARE(Prompt::defaultAnswer(prompts.shown.first()), Prompt::No);
    const QStringList stopped = told.alerts.filter(QRegularExpression(
        QStringLiteral("^The file .* was written over or cut short while it was merged: "
                       "the merge stopped before line ([0-9,.\\x{a0}\\x{202f}]+)\\. "
                       "The study holds the ([0-9,.\\x{a0}\\x{202f}]+) records merged from its "
                       "lines 1 to \\2 as they were in the content of ")
        + QRegularExpression::escape(QLocale().toString(bytes.size()))
        + QStringLiteral(" bytes the file had when the merge began; none of the lines it "
                         "holds now was merged\\.$")));
    QVERIFY2(stopped.size() == 1, qPrintable(told.alerts.join('\n')));
    QVERIFY(told.alerts.filter(QStringLiteral("could not be read to its end")).isEmpty());
    const int read
        = QLocale().toInt(stopped.first()
                              .section(QStringLiteral("records merged from its lines 1 to "), 1)
                              .section(QLatin1Char(' '), 0, 0));
    QVERIFY(read > 0 && read < bytes.size() / line.size());
    const bool kept = answer == Prompt::Yes;
    QCOMPARE(count(*db, QStringLiteral("Report")), kept ? read : 0);
    QCOMPARE(column(*db, QStringLiteral("SELECT COUNT(*) FROM \"Drug\" WHERE \"Name\" = 'NEW'")),
        QStringList {"0"});
    // Nothing to go on from: what followed in the file is gone.
    QVERIFY(filesLike(work.path(), QStringLiteral("*.DAT")).isEmpty());
    QVERIFY(told.infos.filter(QStringLiteral("DONE")).isEmpty());
    if (kept)
        QVERIFY2(mergeLogOf(*db).contains(
                     QStringLiteral("Status=Merge interrupted after %1 records").arg(read)),
            qPrintable(mergeLogOf(*db)));
    else
        QCOMPARE(count(*db, QStringLiteral("Edits")), 0);
}

void tst_MergeSampleData::fileThatChangesWhileMerged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("change");       // done as the first line is merged
    QTest::addColumn<int>("merged");           // records in the study
    QTest::addColumn<QByteArray>("continued"); // the continuation file; "" for none
    QTest::addColumn<QString>("told");         // an alert, {file} for the import file
    QTest::addColumn<QString>("status");       // the merge log's Status line

    const QByteArray three("A,D,1,2,01/01/2001\r\nB,D,1,2,01/02/2001\r\nC,D,1,2,01/03/2001\r\n");
    const QString changed = QStringLiteral(
        "The file {file} was changed while it was merged. The 3 records merged are from its "
        "lines as they were read; the lines it holds now may differ from them and were not "
        "merged.");
    const QString completed = QStringLiteral("Merge completed without leftovers");
    // Lines added go to the continuation file, whenever they came: none is
    // missed, none merged twice when that file is merged.
    QTest::newRow("lines added")
        << three << "append D,D,1,2,01/04/2001\r\nE,D,1,2,01/05/2001\r\n"
        << 3 << QByteArray("D,D,1,2,01/04/2001\r\nE,D,1,2,01/05/2001\r\n")
        << "The file {file} grew while it was merged. Merged 3 records from its first 3 lines, "
           "as long as the file was when the merge began; the lines from line 4 on were not "
           "merged."
        << "Merge interrupted after 3 records, without leftovers";
    // A last line that was still being written is not merged in part.
    QTest::newRow("a line still being written")
        << QByteArray("A,D,1,2,01/01/2001\nB,D,1,2,01/0") << "append 2/2001\nC,D,1,2,01/03/2001\n"
        << 1 << QByteArray("B,D,1,2,01/02/2001\r\nC,D,1,2,01/03/2001\r\n")
        << "The file {file} grew while it was merged. Merged 1 record from its first 1 lines, "
           "as long as the file was when the merge began; the lines from line 2 on were not "
           "merged."
        << "Merge interrupted after 1 records, without leftovers";
    // Changed in another way: what was merged is what was read, and no
    // continuation is made up.
    QTest::newRow("written over") << three << "rewrite X,D,1,2,01/09/2001\r\n"
                                  << 3 << QByteArray() << changed << completed;
    // Longer now, but written over from its start: not lines added.
    QTest::newRow("written over, longer")
        << three
        << "rewrite X,D,1,2,01/09/2001\r\nY,D,1,2,01/09/2001\r\nZ,D,1,2,01/09/2001\r\n"
           "W,D,1,2,01/09/2001\r\n"
        << 3 << QByteArray() << changed << completed;
    QTest::newRow("cut short") << three << "shrink" << 3 << QByteArray() << changed << completed;
    QTest::newRow("replaced")
        << three << "replace" << 3 << QByteArray()
        << "The file {file} was replaced or removed while it was merged. The 3 records merged "
           "are from the lines of the file as it was when the merge began; a file now of that "
           "name was not merged."
        << completed;
}

// A file that changes while it is merged (a program still writing it) says
// so at the end of the merge.
void tst_MergeSampleData::fileThatChangesWhileMerged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, change);
    QFETCH(int, merged);
    QFETCH(QByteArray, continued);
    QFETCH(QString, told);
    QFETCH(QString, status);
    const QString file = writeImport(QStringLiteral("changes.csv"), bytes);
    QVERIFY(datedLongAgo(file));
    const QString act = change.section(QLatin1Char(' '), 0, 0);
    const QByteArray text = change.section(QLatin1Char(' '), 1).toUtf8();
    bool done = false;
    const auto link = QObject::connect(db.get(), &clsDB32API::PercentComplete, [&](float, qint16&) {
        if (done)
            return;
        done = true;
        QFile changing(file);
        if (act == QLatin1String("append") || act == QLatin1String("rewrite")) {
            if (changing.open(
                    act == QLatin1String("append") ? QIODevice::Append : QIODevice::ReadWrite))
                changing.write(text);
        } else if (act == QLatin1String("shrink")) {
            changing.resize(10);
        } else if (act == QLatin1String("replace")) {
            const QString other = writeImport(QStringLiteral("other.csv"), "Z,D,1,2,01/01/2001\n");
            QFile::remove(file);
            QFile::rename(other, file);
        }
    });
    const Told result = merge(*db, file);
    QObject::disconnect(link);
    QVERIFY(done);

    QCOMPARE(count(*db, QStringLiteral("Report")), merged);
    QVERIFY2(result.alerts.contains(QString(told).replace(QStringLiteral("{file}"), file)),
        qPrintable(result.alerts.join('\n')));
    QVERIFY(filesLike(work.path(), QStringLiteral("*.REC")).isEmpty());
    const QString dat = work.file(QStringLiteral("CHANGES.DAT"));
    QString log = QStringLiteral("Status=") + status + QStringLiteral("\r\nRecordsMerged=")
        + QString::number(merged);
    if (continued.isEmpty()) {
        QVERIFY(filesLike(work.path(), QStringLiteral("*.DAT")).isEmpty());
        QVERIFY(!result.infos.filter(QStringLiteral("DONE.  Merged 3 records")).isEmpty());
    } else {
        QCOMPARE(TestEnvironment::readFile(dat), continued);
        // Every line of the file as long as it was when the merge began was
        // read: the gauge ends full, never going back on its way.
        QCOMPARE(result.percents.last(), 1.0f);
        QVERIFY(std::is_sorted(result.percents.begin(), result.percents.end()));
        QCOMPARE(result.alerts.last(),
            QStringLiteral("To resume from this point, merge the file ") + dat
                + QStringLiteral(" at a later time."));
        QVERIFY(result.infos.filter(QStringLiteral("DONE")).isEmpty());
        // The log names the file still being written and where the
        // continuation file stopped in it, for the merge of that file to go on.
        log += QStringLiteral("\r\nContinueFile=") + dat + QStringLiteral("\r\nContinueSource=")
            + file + QStringLiteral("\r\nContinueSourceEnd=")
            + QString::number(QFileInfo(file).size()) + QStringLiteral("\r\nContinueSourceLength=")
            + QString::number(QFileInfo(file).size()) + QStringLiteral("\r\nContinueSourceDigest=");
    }
    const QString mergeLog = mergeLogOf(*db);
    QVERIFY2(continued.isEmpty() ? mergeLog.endsWith(log) : mergeLog.contains(log),
        qPrintable(mergeLog));
}

void tst_MergeSampleData::fileWrittenOverStopsBeforeItsNewContent_data()
{
    QTest::addColumn<int>("answer"); // to whether the records merged stay
    QTest::addColumn<bool>("kept");
    QTest::newRow("No, the default, removes them") << int(Prompt::No) << false;
    QTest::newRow("Yes keeps them") << int(Prompt::Yes) << true;
}

// A file written over with other, longer content while it is merged (a
// cumulative extract saved anew): the merge stops before the first line it
// could not vouch for, says which lines of which content the study holds, and
// keeps them only when the user says so; no line of the new content is ever
// merged.
void tst_MergeSampleData::fileWrittenOverStopsBeforeItsNewContent()
{
    QFETCH(int, answer);
    QFETCH(bool, kept);
    // Lines of one length, more than a block of them: the reading stops at
    // the line the first block does not end.
    const auto lines = [](const char* drug, int n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes += QByteArray("A") + QByteArray::number(100000 + i) + ',' + drug
                + ",1,2,01/01/2001\r\n";
        return bytes;
    };
    const QByteArray before = lines("OLD", 60000);
    const int lineLength = int(before.indexOf('\n')) + 1;
    const int inFirstBlock = int(BlockLineReader::BlockSize / lineLength);
    const QString file = writeImport(QStringLiteral("extract.csv"), before);
    QVERIFY(datedLongAgo(file));
    bool done = false;
    const auto link = QObject::connect(db.get(), &clsDB32API::PercentComplete, [&](float, qint16&) {
        if (done)
            return;
        done = true;
        QFile changing(file);
        if (changing.open(QIODevice::ReadWrite))
            changing.write(lines("NEW", 70000));
    });
    ScriptedPrompts prompts;
    prompts.answer(Prompt::Answer(answer));
    const Told result = merge(*db, file);
    QObject::disconnect(link);
    QVERIFY(done);

    QCOMPARE(prompts.titles(), QStringList {"File Written Over"});
    QCOMPARE(Prompt::defaultAnswer(prompts.shown.first()), Prompt::No);
    const QString held
        = QStringLiteral("The file %1 was written over or cut short while it was merged: the "
                         "merge stopped before line %2. The study holds the %3 "
                         "records merged from its lines 1 to %3 as they were in "
                         "the content of %4 bytes the file had when the merge "
                         "began; none of the lines it holds now was merged.")
              .arg(file, QLocale().toString(inFirstBlock + 1), QLocale().toString(inFirstBlock),
                  QLocale().toString(before.size()));
    QVERIFY2(result.alerts.contains(held), qPrintable(result.alerts.join('\n')));
    QCOMPARE(count(*db, QStringLiteral("Report")), kept ? inFirstBlock : 0);
    QCOMPARE(column(*db, QStringLiteral("SELECT COUNT(*) FROM \"Drug\" WHERE \"Name\" = 'NEW'")),
        QStringList {"0"});
    // Nothing to go on from: the file holds other lines now.
    QVERIFY(filesLike(work.path(), QStringLiteral("*.DAT")).isEmpty());
    if (kept)
        QVERIFY2(mergeLogOf(*db).contains(
                     QStringLiteral("Status=Merge interrupted after %1 records").arg(inFirstBlock)),
            qPrintable(mergeLogOf(*db)));
}

// A file merged in place of an earlier merge removes that merge's records as
// its last step: the gauge moves while they go, never waiting at its end.
void tst_MergeSampleData::removingTheReplacedMergeMovesTheGauge()
{
    QByteArray lines;
    for (int i = 0; i < 5000; ++i)
        lines += "AE" + QByteArray::number(i % 7) + ",D,1," + QByteArray::number(i + 1)
            + ",01/01/2001\n";
    merge(*db, writeImport(QStringLiteral("earlier.csv"), lines));
    MergeStart start;
    start.replace
        << column(*db, QStringLiteral("SELECT MAX(\"ID\") FROM \"Edits\"")).value(0).toInt();
    const QString extract
        = writeImport(QStringLiteral("extract.csv"), lines + "AE0,D,1,2,01/02/2001\n");
    // With the report index kept no building of it moves the gauge after the
    // removal: what moves it is the removal alone.
    db->SetMergeIndexThreshold(1000000);

    bool removing = false;
    QList<float> gauge;
    const auto step
        = connect(db.get(), &clsDB32API::ProgressMessage, [&](const QString& text, qint16&) {
              removing = text.startsWith(QStringLiteral("Removing the records of the merges"));
          });
    const auto moved = connect(db.get(), &clsDB32API::PercentComplete, [&](float done, qint16&) {
        if (removing)
            gauge << done;
    });
    merge(*db, extract, 0, 0, StudyFixture::csvFormat(), start);
    disconnect(step);
    disconnect(moved);

    QCOMPARE(count(*db, QStringLiteral("Report")), 5001);
    QVERIFY2(gauge.size() >= 3, qPrintable(QString::number(gauge.size())));
    QVERIFY(std::is_sorted(gauge.cbegin(), gauge.cend()));
    QVERIFY2(gauge.first() < gauge.last(),
        qPrintable(QStringLiteral("%1 .. %2").arg(gauge.first()).arg(gauge.last())));
}

// A very long line is held once, as its text (two bytes a character): the
// merge's peak memory grows by about that, not by several copies of it.
// A file that grew after it was read before the merge, its last line without
// a line end (still being written): that line is neither merged nor left
// over; once it is finished, merging the file again offers it as a line that
// follows what was merged, and every line is then in the study once.
void tst_MergeSampleData::aLineStillWrittenBeforeTheMergeIsLeftForLater()
{
    const QByteArray read = "A,D,1,2,01/01/2001\nB,D,1,2,01/02/2001\n";
    const QString file = writeImport(QStringLiteral("half.csv"), read + "C,D,1,2,01/0");
    MergeStart start;
    start.readLength = read.size();
    const Told told = merge(*db, file, 0, 0, StudyFixture::csvFormat(), start);

    QCOMPARE(column(*db, QStringLiteral("SELECT \"FilePosition\" FROM \"Report\"")),
        (QStringList {"1", QString::number(read.indexOf('B') + 1)}));
    QVERIFY(filesLike(work.path(), QStringLiteral("*.REC")).isEmpty());
    QVERIFY(filesLike(work.path(), QStringLiteral("*.DAT")).isEmpty());
    QVERIFY2(told.alerts.contains(QStringLiteral("Line 3 of ") + file
                 + QStringLiteral(" has no line end yet: the file is still being written, so that "
                                  "line was not merged. Once it is finished, merge ")
                 + file
                 + QStringLiteral(" again: you are offered the lines that follow those merged "
                                  "now, that line first.")),
        qPrintable(told.alerts.join('\n')));

    QFile growing(file);
    QVERIFY(growing.open(QIODevice::Append));
    QVERIFY(growing.write("3/2001\n") > 0);
    growing.close();
    const std::optional<MergeLog::EarlierMerge> earlier = db->EarlierMerge(file);
    QVERIFY(earlier);
    QCOMPARE(earlier->end, qint64(read.size()));
    QCOMPARE(earlier->linesAfter, 1);
    merge(*db, file, 0, 0, StudyFixture::csvFormat(), MergeStart {earlier->end, earlier->digest});
    QCOMPARE(column(*db,
                 QStringLiteral("SELECT \"AE\".\"Name\" FROM \"Report\" JOIN \"AE\" ON "
                                "\"AE\".\"ID\" = \"Report\".\"AEID\" ORDER BY \"Report\".\"ID\"")),
        (QStringList {"A", "B", "C"}));
    QVERIFY(filesLike(work.path(), QStringLiteral("*.REC")).isEmpty());
}

void tst_MergeSampleData::followingTheAdviceMergesEveryLineOnce_data()
{
    QTest::addColumn<QByteArray>("during");  // added as the first line is merged
    QTest::addColumn<QByteArray>("after");   // added once the first merge has ended
    QTest::addColumn<QStringList>("merged"); // the study's reports at the end
    QTest::addColumn<QString>("unfinished"); // told of a line still written; {file}, {dat}

    const QStringList five {"A/D", "B/D", "C/D", "D/D", "AE199/Drug01"};
    QTest::newRow("grew by whole lines")
        << QByteArray("D,D,1,2,01/04/2001\nAE199,Drug01,7,7,12/31/2001\n") << QByteArray() << five
        << QString();
    // The last line is still being written when the merge ends: it is
    // neither merged nor refused in part, and comes in whole once complete.
    const QString unfinished = QStringLiteral(
        "Line 5 of {file} had no line end yet: it was still being written, so it was neither "
        "merged nor put in {dat}. When you merge {dat}, this line (once it is finished) and any "
        "line added to {file} since are written to a new continuation file, which that merge "
        "names for you to merge in turn.");
    QTest::newRow("a last line unfinished, then completed")
        << QByteArray("D,D,1,2,01/04/2001\nAE199,Drug0") << QByteArray("1,7,7,12/31/2001\n") << five
        << unfinished;
    // Finished without a line end: once the file stays as it is, its last
    // line is whole.
    QTest::newRow("completed without a line end")
        << QByteArray("D,D,1,2,01/04/2001\nAE199,Drug0") << QByteArray("1,7,7,12/31/2001") << five
        << unfinished;
    // Lines written after the merge ended come in too.
    QTest::newRow("more lines after the merge")
        << QByteArray("D,D,1,2,01/04/2001\n") << QByteArray("AE199,Drug01,7,7,12/31/2001\n") << five
        << QString();
}

// A file still being written when its merge ends: merging each continuation
// file the merges name, as they advise, puts every line of the file as it
// finally stands in the study once, and nothing is left over.
void tst_MergeSampleData::followingTheAdviceMergesEveryLineOnce()
{
    QFETCH(QByteArray, during);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, merged);
    QFETCH(QString, unfinished);
    const QString file = writeImport(QStringLiteral("growing.csv"),
        "A,D,1,2,01/01/2001\nB,D,1,2,01/02/2001\nC,D,1,2,01/03/2001\n");
    const auto append = [&](const QByteArray& bytes) {
        QFile growing(file);
        QVERIFY(growing.open(QIODevice::Append));
        QCOMPARE(growing.write(bytes), bytes.size());
    };
    bool added = false;
    const auto link = QObject::connect(db.get(), &clsDB32API::PercentComplete, [&](float, qint16&) {
        if (!added)
            append(during);
        added = true;
    });
    Told told = merge(*db, file);
    QObject::disconnect(link);
    QVERIFY(added);
    const QString dat = work.file(QStringLiteral("GROWING.DAT"));
    if (!unfinished.isEmpty())
        QVERIFY2(told.alerts.contains(QString(unfinished)
                                          .replace(QStringLiteral("{file}"), file)
                                          .replace(QStringLiteral("{dat}"), dat)),
            qPrintable(told.alerts.join('\n')));
    if (!after.isEmpty())
        append(after);

    // The advice, followed: each continuation file named is merged.
    const QString advice = QStringLiteral("To resume from this point, merge the file ");
    QStringList followed;
    for (;;) {
        const QStringList named = told.alerts.filter(
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(advice)));
        if (named.isEmpty())
            break;
        QVERIFY(followed.size() < 5);
        const QString next
            = named.last().mid(advice.size()).chopped(QStringLiteral(" at a later time.").size());
        QVERIFY2(!followed.contains(next), qPrintable(next));
        followed << next;
        told = merge(*db, next);
    }
    QVERIFY(!followed.isEmpty());
    QCOMPARE(column(*db,
                 QStringLiteral("SELECT \"AE\".\"Name\" || '/' || \"Drug\".\"Name\" FROM \"Report\""
                                " JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"AEID\""
                                " JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"DrugID\""
                                " ORDER BY \"Report\".\"ID\"")),
        merged);
    QVERIFY(filesLike(work.path(), QStringLiteral("*.REC")).isEmpty());
}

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

namespace {

const QByteArray Records[] = {"Rash,Aspirin,1,2,01/02/2001", "Nausea,Aspirin,3,4,02/03/2001",
    "Rash,Ibuprofen,5,6,03/04/2001", "Cough,Aspirin,7,8,04/05/2001",
    "Nausea,Ibuprofen,9,10,05/06/2001"};

// Writes records `from` to `to` (exclusive), each with CR LF, then, when
// `nuls` is not 0, a line of that many NUL bytes (a hole, as truncate -s
// makes one, which costs the test folder nothing until it is copied) and the
// records from `to` on. Answers the path.
QString WriteWithLongLine(const QString& path, int to, qint64 nuls)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    for (int i = 0; i < to; ++i)
        file.write(Records[i] + "\r\n");
    file.close();
    if (!file.resize(file.size() + nuls) || !file.open(QIODevice::Append))
        qFatal("cannot write the long line of %s", qPrintable(path));
    file.write("\r\n");
    for (int i = to; i < 5; ++i)
        file.write(Records[i] + "\r\n");
    return path;
}

// Whether the file holds `nuls` NUL bytes and then exactly `after`, read a
// block at a time.
bool HoldsNulsThen(const QString& path, qint64 nuls, const QByteArray& after)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != nuls + after.size())
        return false;
    for (qint64 left = nuls; left > 0;) {
        const QByteArray block = file.read(std::min<qint64>(left, 1 << 20));
        if (block.isEmpty() || block.count('\0') != block.size())
            return false;
        left -= block.size();
    }
    return file.readAll() == after;
}

double PeakBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024; // kilobytes on Linux
}

} // namespace

// A line longer than any record can be goes to the leftover file whole, read
// and written piece by piece: the merge holds a piece of it, never the line,
// and says why the line was left over. The records around it are merged.
void tst_MergeSampleData::lineLongerThanAnyRecordIsALeftover()
{
    const qint64 nuls = 3 * qint64(ImportTextReader::LongestLine);
    const QString file = WriteWithLongLine(work.file(QStringLiteral("long.csv")), 3, nuls);
    const double before = PeakBytes();
    const Told told = merge(*db, file);
    const double grown = PeakBytes() - before;
    QCOMPARE(count(*db, QStringLiteral("Report")), 5);
    QVERIFY(HoldsNulsThen(work.file(QStringLiteral("LONG.REC")), nuls, "\r\n"));
    QVERIFY2(told.alerts.contains(QStringLiteral("1 line (first at line 4): The line is ")
                 + QLocale().toString(nuls)
                 + QStringLiteral(" bytes long, longer than any record "
                                  "can be (")
                 + QLocale().toString(qint64(ImportTextReader::LongestLine))
                 + QStringLiteral(" bytes at most); it is kept whole in the leftover file.")),
        qPrintable(told.alerts.join(QLatin1Char('\n'))));
    QFile::remove(work.file(QStringLiteral("LONG.REC")));
    if (Sanitizers::AddressSanitizer)
        QSKIP("AddressSanitizer's shadow memory and quarantine make the peak size meaningless");
    QVERIFY2(grown < double(nuls) / 2,
        qPrintable(QStringLiteral("the peak grew by %1 MB for a line of %2 MB")
                       .arg(grown / 1048576)
                       .arg(nuls >> 20)));
}

// Cancel answered while a long line is copied stops the merge before that
// line, as before any other: nothing of it stays in the leftover file, and
// a merge that keeps what it merged offers the line and the rest to resume
// from.
void tst_MergeSampleData::cancelWithinALongLine_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("kept");
    QTest::newRow("keep") << 1 << 2;
    QTest::newRow("discard") << 2 << 0;
}

void tst_MergeSampleData::cancelWithinALongLine()
{
    QFETCH(int, code);
    QFETCH(int, kept);
    const qint64 nuls = ImportTextReader::LongestLine + (8 << 20);
    const QString file = WriteWithLongLine(work.file(QStringLiteral("stop.csv")), 2, nuls);
    db->SetMergeProgressInterval(0);
    // The gauge moves once a line, then once a piece of the long third line:
    // the sixth time is its third piece.
    int beats = 0;
    QStringList alerts;
    const auto alert = connect(
        db.get(), &clsDB32API::AlertMessage, [&](const QString& text, qint16&) { alerts << text; });
    const auto beat = connect(db.get(), &clsDB32API::PercentComplete, [&](float, qint16& cancel) {
        if (++beats == 6)
            cancel = qint16(code);
    });
    db->MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    disconnect(alert);
    disconnect(beat);
    QCOMPARE(beats >= 6, true);
    QCOMPARE(count(*db, QStringLiteral("Report")), kept);
    // The line was not left over: no leftover file is made, nor named.
    QVERIFY(filesLike(work.path(), QStringLiteral("*.REC")).isEmpty());
    QVERIFY2(alerts.filter(QStringLiteral("STOP.REC")).isEmpty(), qPrintable(alerts.join('\n')));
    if (code == 1)
        QVERIFY(HoldsNulsThen(work.file(QStringLiteral("STOP.DAT")), nuls,
            "\r\n" + Records[2] + "\r\n" + Records[3] + "\r\n" + Records[4] + "\r\n"));
    QFile::remove(work.file(QStringLiteral("STOP.DAT")));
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

void tst_MergeSampleData::aMergeThatStoresNothingSaysWhy_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("told"); // the alert in place of "DONE.", {file} its file
    QTest::newRow("an empty file") << QByteArray()
                                   << "Nothing was merged: {file} holds no line to merge: it is "
                                      "empty, or has only blank lines or a heading.";
    QTest::newRow("blank lines") << QByteArray("\n   \n\n")
                                 << "Nothing was merged: {file} holds "
                                    "no line to merge: it is empty, or "
                                    "has only blank lines or a heading.";
    QTest::newRow("one line, refused")
        << QByteArray("Rash,Aspirin,1,x,01/01/2001\n")
        << "Nothing was merged: not one line of {file} could be merged; the line is in the "
           "leftover file.";
    QTest::newRow("every line refused")
        << QByteArray("Rash,Aspirin,1,x,01/01/2001\nGout,Aspirin,1,2,45/45/2001\n")
        << "Nothing was merged: not one line of {file} could be merged; all 2 lines are in the "
           "leftover file.";
}

// A merge that stored no record does not say "DONE.": it says what happened,
// as an alert, so that the progress window waits for the user to read it.
void tst_MergeSampleData::aMergeThatStoresNothingSaysWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, told);
    const QString file = writeImport(QStringLiteral("nothing.csv"), content);
    const Told result = merge(*db, file);
    QCOMPARE(count(*db, QStringLiteral("Report")), 0);
    QVERIFY2(
        result.infos.filter(QStringLiteral("DONE")).isEmpty(), qPrintable(result.infos.join('\n')));
    QVERIFY2(result.alerts.contains(told.replace(QStringLiteral("{file}"), file)),
        qPrintable(result.alerts.join('\n')));
    QCOMPARE(result.percents.last(), 1.0f);
}

QTEST_GUILESS_MAIN(tst_MergeSampleData)
#include "tst_MergeSampleData.moc"
