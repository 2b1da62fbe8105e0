// tst_TravenorDB: the engine input files, byte for byte, from small studies.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/AnalysisError.h"
#include "analysis/TravenorDB.h"
#include "app/FileUtils.h"
#include "app/ProgramState.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/FixedColumns.h"
#include "import/clsMergeFormat.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <limits>

namespace {

// Appends CR LF after every line, the last included, which is how the engine files end each line;
// an empty list gives an empty text, and {"0"} gives "0\r\n".
QByteArray Lines(const QByteArrayList& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

// A selection record: code, blank, name filled to width characters.
QByteArray Record(const QByteArray& code, const QString& name, int width)
{
    // Pads by QString characters before converting to UTF-8, so "Ménière" (7 characters) gets 64 -
    // 7 = 57 blanks even though its UTF-8 form is 9 bytes; a name exactly as wide as the field
    // gets none.
    return code + ' ' + (name + QString(width - name.size(), QLatin1Char(' '))).toUtf8();
}

// A data.in line from its field texts.
QByteArray DataLine(const QByteArray& ae, const QByteArray& drug, const QByteArray& count,
    const QByteArray& risk, const QByteArray& date)
{
    // Counts and at-risk values are right-justified to 25 without truncation. With eight-digit
    // codes a line has 1 + 8 + 1 + 8 + 25 + 25 + 1 + 8 = 77 characters, and writesDataIn checks
    // each expected line against EngineInputs::kDataRecordSize.
    return ' ' + ae + ' ' + drug + count.rightJustified(25) + risk.rightJustified(25) + ' ' + date;
}

// 64 characters fill the adverse-event record width exactly; LongDrug ('D' plus 31 'y') fills the
// 32-character drug width, so both test names that take no padding.
const QString LongAE = QString(64, QLatin1Char('X'));
const QString LongDrug = QStringLiteral("D") + QString(31, QLatin1Char('y'));

} // namespace

// Each test slot runs between init and cleanup, so every case starts on a freshly built
// StudyFixture and never sees rows or files from another case.
class tst_TravenorDB : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all slots, unlike init, which runs before each one.
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void writesOptionsWithClamps_data();
    void writesOptionsWithClamps();
    void writesSelectionFiles_data();
    void writesSelectionFiles();
    void writesSelectionFilesWithoutStudy();
    void writesTimeWindows_data();
    void writesTimeWindows();
    void writesDataIn_data();
    void writesDataIn();
    void asciiStudiesKeepTheirFiles();
    void dataInLinesFollowTheRecordLayout_data();
    void dataInLinesFollowTheRecordLayout();
    void dataInFollowsTheStudyNotTheCurrentFolder();
    void refusesValuesTheFilesCannotHold_data();
    void refusesValuesTheFilesCannotHold();
    void countTheEnginesCannotReadNamesItsReport_data();
    void countTheEnginesCannotReadNamesItsReport();
    void fullDiskIsToldAsSuch();
    void listsEntriesForDialogs_data();
    void listsEntriesForDialogs();
    void listsGroupsWithLongTextsApart_data();
    void listsGroupsWithLongTextsApart();

private:
    // Every writer's output is read back from the study's folder, which init also makes the
    // program's user data folder.
    QByteArray Read(const QString& name) const
    {
        return TestEnvironment::readFile(study->file(name));
    }
    // Runs a case's preparing statement; false (with the reason) when it fails
    // or changes no row, so a mistyped preparation cannot pass unnoticed.
    bool Run(const QString& sql)
    {
        // The query goes through the study's own connection, so a preparation made inside an open
        // transaction is visible to it.
        QSqlQuery query(study->db()->connection());
        if (!query.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
            return false;
        }
        // exec succeeds for an UPDATE whose WHERE matches nothing, so only this count catches a
        // preparation that changed nothing.
        if (query.numRowsAffected() < 1) {
            qWarning("%s changed no row", qPrintable(sql));
            return false;
        }
        return true;
    }

    // Owned here and replaced by init before every test, so each case gets its own study folder.
    std::unique_ptr<StudyFixture> study;
};

void tst_TravenorDB::init()
{
    study = std::make_unique<StudyFixture>();
    // The tests look for written files in the study folder, so the program's user data folder is
    // pointed at that same folder.
    ProgramState::Current().userDataFolder = study->folder();
}

void tst_TravenorDB::cleanup()
{
    // Destroys the fixture after each test, before the next init builds a new one.
    study.reset();
}

// ---- options.set --------------------------------------------------------------

void tst_TravenorDB::writesOptionsWithClamps_data()
{
    // With save false nothing is stored, and the writer must fall back to its defaults.
    QTest::addColumn<bool>("save");
    // Passed to SaveStatisticalOptions in argument order; the written Sort line comes from the
    // first value and Background Minimum from the second.
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QByteArrayList>("expected");
    // The order handed back through WriteOptionsFile's out-parameter; in every row it equals the
    // written Sort value.
    QTest::addColumn<int>("order");

    QTest::newRow("never saved: defaults")
        << false << QList<int>() << QByteArrayList {"100", "0", "0", "99"} << 0;
    // Sort 5 is written as 1, Background Minimum 50 as 100, Trend Estimator 7 as 1, and the
    // confidence 97 is kept.
    QTest::newRow("too large, too small, confidence as stored")
        << true << QList<int> {5, 50, 7, 97} << QByteArrayList {"100", "1", "1", "97"} << 1;
    // Negative Sort and Trend Estimator values become 0, while a Background Minimum of 150 is
    // above 100 and stays.
    QTest::newRow("below zero") << true << QList<int> {-3, 150, -1, 95}
                                << QByteArrayList {"150", "0", "0", "95"} << 0;
    QTest::newRow("in range") << true << QList<int> {1, 32767, 1, 99}
                              << QByteArrayList {"32767", "1", "1", "99"} << 1;
    // The minimum is passed as int, not qint16, so 130000 reaches the study whole and must be
    // written as stored.
    QTest::newRow("a minimum beyond 16 bits, as typed")
        << true << QList<int> {0, 130000, 0, 99} << QByteArrayList {"130000", "0", "0", "99"} << 0;
}

void tst_TravenorDB::writesOptionsWithClamps()
{
    QFETCH(bool, save);
    QFETCH(QList<int>, stored);
    QFETCH(QByteArrayList, expected);
    QFETCH(int, order);

    if (save)
        study->db()->SaveStatisticalOptions(
            qint16(stored[0]), stored[1], qint16(stored[2]), qint16(stored[3]));
    // A value no row expects, so a writer that never sets the out-parameter fails the comparison.
    qint16 handedBack = -7;
    TravenorDB::WriteOptionsFile(study->db(), handedBack);
    QCOMPARE(int(handedBack), order);
    QCOMPARE(Read(QStringLiteral("options.set")),
        Lines({"Background Minimum", expected[0], "Sort", expected[1], "Trend Estimator",
            expected[2], "Trend Conf Level", expected[3]}));
}

// ---- selection files ----------------------------------------------------------

void tst_TravenorDB::writesSelectionFiles_data()
{
    QTest::addColumn<QString>("table");
    // Kinds as the rows use them: 0 adverse events, 1 background or comparator drugs, 2
    // background, 3 comparator, 4 intra.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prepare");
    // The first expected line is the record count; the records follow it.
    QTest::addColumn<QByteArrayList>("expected");
    // Empty when something is selected; otherwise the text WriteSelectionFile returns.
    QTest::addColumn<QString>("message");

    // Names sort as the study compares them: letter case aside, blanks first.
    QTest::newRow("adverse events: trimmed, no ampersand, wide names whole")
        << "AE" << 0 << QString()
        << QByteArrayList {"4", Record("00000005", "AB Rash", 64),
               Record("00000002", "headache", 64),
               Record("00000004", QStringLiteral("Ménière"), 64), Record("00000007", LongAE, 64)}
        << QString();
    // "beta" has both roles but appears once in the combined list; "Zeta", with no role, is
    // absent. Names sort by letter case aside, so "beta" comes before "Coumadin".
    QTest::newRow("background or comparator")
        << "Drug" << 1 << QString()
        << QByteArrayList {"3", Record("00000001", "Aspirin", 32), Record("00000003", "beta", 32),
               Record("00000002", "Coumadin", 32)}
        << QString();
    QTest::newRow("background") << "Drug" << 2 << QString()
                                << QByteArrayList {"2", Record("00000001", "Aspirin", 32),
                                       Record("00000003", "beta", 32)}
                                << QString();
    QTest::newRow("comparator: a drug of both roles is in both files")
        << "Drug" << 3 << QString()
        << QByteArrayList {"2", Record("00000003", "beta", 32), Record("00000002", "Coumadin", 32)}
        << QString();
    // "dopa" comes before "Dyyy…" because 'o' sorts before 'y', not by ID (8 against 6).
    QTest::newRow("intra: a 32-character name gets no blanks")
        << "Drug" << 4 << QString()
        << QByteArrayList {"2", Record("00000008", "dopa", 32), Record("00000006", LongDrug, 32)}
        << QString();
    // The same tie-break as data.in: equal names by ID.
    QTest::newRow("names equal but for letter case: by ID")
        << "AE" << 0 << "UPDATE AE SET Name = 'HEADACHE' WHERE ID = 5"
        << QByteArrayList {"4", Record("00000002", "headache", 64),
               Record("00000005", "HEADACHE", 64),
               Record("00000004", QStringLiteral("Ménière"), 64), Record("00000007", LongAE, 64)}
        << QString();
    // Even with nothing selected the file is still written, holding only the count "0".
    QTest::newRow("no adverse event selected")
        << "AE" << 0 << "UPDATE AE SET Selected = 0" << QByteArrayList {"0"}
        << "there are no adverse events selected.";
    QTest::newRow("no drug of either role")
        << "Drug" << 1 << "UPDATE Drug SET Background = 0, Comparator = 0" << QByteArrayList {"0"}
        << "there are no background or comparator drugs selected.";
    QTest::newRow("no background drug")
        << "Drug" << 2 << "UPDATE Drug SET Background = 0" << QByteArrayList {"0"}
        << "there are no background drugs selected.";
    QTest::newRow("no comparator drug")
        << "Drug" << 3 << "UPDATE Drug SET Comparator = 0" << QByteArrayList {"0"}
        << "there are no comparator drugs selected.";
    QTest::newRow("no intra drug")
        << "Drug" << 4 << "UPDATE Drug SET Intra = 0" << QByteArrayList {"0"}
        << "there are no drugs selected for intra-drug analysis.";
    // A table with no rows at all gives the same message as one with none selected.
    QTest::newRow("an empty study") << "Drug" << 2 << "DELETE FROM Drug" << QByteArrayList {"0"}
                                    << "there are no background drugs selected.";
}

void tst_TravenorDB::writesSelectionFiles()
{
    QFETCH(QString, table);
    QFETCH(int, kind);
    QFETCH(QString, prepare);
    QFETCH(QByteArrayList, expected);
    QFETCH(QString, message);

    // The flags follow the rows' expectations: an adverse event's selected flag, then a drug's
    // background, comparator and intra flags, each followed by the ID written as the eight-digit
    // code.
    study->addAE(QStringLiteral("  A&B Rash "), true, 5);
    study->addAE(QStringLiteral("headache"), true, 2);
    study->addAE(QStringLiteral("Zoster"), false, 9);
    study->addAE(QStringLiteral("Ménière"), true, 4);
    study->addAE(LongAE, true, 7);
    study->addAE(QStringLiteral("abdominal pain"), false, 12);
    study->addDrug(QStringLiteral("Aspirin"), true, false, false, 1);
    study->addDrug(QStringLiteral("beta"), true, true, false, 3);
    study->addDrug(QStringLiteral("Coumadin"), false, true, false, 2);
    study->addDrug(QStringLiteral("dopa"), false, false, true, 8);
    study->addDrug(LongDrug, false, false, true, 6);
    study->addDrug(QStringLiteral("Zeta"), false, false, false, 10);
    if (!prepare.isEmpty())
        QVERIFY(Run(prepare));

    // The returned message is compared and the file checked in every case, including those that
    // report nothing selected.
    QCOMPARE(TravenorDB::WriteSelectionFile(study->db(), table, QStringLiteral("list.in"), kind),
        message);
    QCOMPARE(Read(QStringLiteral("list.in")), Lines(expected));
}

void tst_TravenorDB::writesSelectionFilesWithoutStudy()
{
    // Without a study the writer still returns the adverse-event message and writes a file with a
    // count of zero.
    QCOMPARE(TravenorDB::WriteSelectionFile(
                 nullptr, QStringLiteral("AE"), QStringLiteral("pcode.in"), 0),
        QStringLiteral("there are no adverse events selected."));
    QCOMPARE(Read(QStringLiteral("pcode.in")), QByteArray("0\r\n"));
}

// ---- time windows -------------------------------------------------------------

void tst_TravenorDB::writesTimeWindows_data()
{
    QTest::addColumn<bool>("inter");
    QTest::addColumn<bool>("useLastDate");
    // Every report date added to the study; with useLastDate the latest of them replaces each
    // window's end.
    QTest::addColumn<QList<QDate>>("reportDates");
    QTest::addColumn<QByteArrayList>("expected");

    // The latest of these is 2010-06-15, which is the end written in the use-last-date row.
    const QList<QDate> dates {QDate(2009, 1, 1), QDate(2010, 6, 15), QDate(2010, 2, 1)};
    // Each line is the code, then month and year of the three dates, then their three days.
    // Aspirin's window 2009-02-03, 2009-03-04, 2010-11-30 gives "00000001 02 2009 03 2009 11 2010
    // 03 04 30", and Aspirin precedes beta despite its window being added second.
    QTest::newRow("inter-drug windows in drug name order, ends as stored")
        << true << false << dates
        << QByteArrayList {"00000001 02 2009 03 2009 11 2010 03 04 30",
               "00000003 01 2011 01 2011 12 2011 01 01 31"};
    // Even beta's end of 2011-12-31, later than every report, is replaced by 2010-06-15.
    QTest::newRow("use last date: the latest report date ends every window")
        << true << true << dates
        << QByteArrayList {"00000001 02 2009 03 2009 06 2010 03 04 15",
               "00000003 01 2011 01 2011 06 2010 01 01 15"};
    // Only dopa's window was added with the inter flag false, so it is the only line of an intra
    // run.
    QTest::newRow("intra-drug windows only")
        << false << false << dates << QByteArrayList {"00000008 01 2008 01 2008 09 2012 15 15 09"};
    // The expected line depends on the run day and is built in the test body.
    QTest::newRow("use last date without report dates: today")
        << false << true << QList<QDate>() << QByteArrayList {"today"};
}

void tst_TravenorDB::writesTimeWindows()
{
    QFETCH(bool, inter);
    QFETCH(bool, useLastDate);
    QFETCH(QList<QDate>, reportDates);
    QFETCH(QByteArrayList, expected);

    const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), true, false, false, 1);
    const qint32 beta = study->addDrug(QStringLiteral("beta"), false, true, false, 3);
    const qint32 dopa = study->addDrug(QStringLiteral("dopa"), false, false, true, 8);
    // The second argument marks a window for inter runs; beta's is added before Aspirin's to show
    // that the output follows drug name order.
    study->addWindow(beta, true, QDate(2011, 1, 1), QDate(2011, 1, 1), QDate(2011, 12, 31));
    study->addWindow(aspirin, true, QDate(2009, 2, 3), QDate(2009, 3, 4), QDate(2010, 11, 30));
    study->addWindow(dopa, false, QDate(2008, 1, 15), QDate(2008, 1, 15), QDate(2012, 9, 9));
    for (const QDate& d : reportDates)
        study->addDate(d);
    // Builds the today line at run time: dopa's dates stay, and the end takes the current month,
    // year and day.
    if (expected == QByteArrayList {"today"}) {
        const QDate today = QDate::currentDate();
        expected
            = {"00000008 01 2008 01 2008 " + today.toString(QStringLiteral("MM yyyy")).toLatin1()
                + " 15 15 " + today.toString(QStringLiteral("dd")).toLatin1()};
    }

    TravenorDB::WriteTimeWindowsFile(study->db(), QStringLiteral("time.sit"),
        inter ? RunKind::Inter : RunKind::Intra, useLastDate);
    const QByteArray text = Read(QStringLiteral("time.sit"));
    QCOMPARE(text, Lines(expected));
    // Splitting on LF leaves an empty piece after the final line, which is skipped. Each real line
    // is 8 + 11 × 3 = 41 characters plus its CR.
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty())
            QCOMPARE(line.size(), 42); // 41 characters and the CR
}

// ---- data.in ------------------------------------------------------------------

void tst_TravenorDB::writesDataIn_data()
{
    QTest::addColumn<bool>("inter");
    QTest::addColumn<bool>("clip");
    QTest::addColumn<QString>("ignoreAfter");
    // 0 groups by adverse event first and 1 by drug first, as the two inter rows show.
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QByteArrayList>("expected");
    // The study's connection is inside a transaction: what it holds is seen
    // only through that connection.
    QTest::addColumn<bool>("inTransaction");

    // The layout's own example, written out whole.
    const QByteArray example
        = " 00000003 00000041                      7.0                    250.0 "
          "20090305";
    // Within one adverse-event and drug pair, reports follow date order: 2009-03-05, then
    // 2009-12-31, then 2010-01-01.
    const QByteArray rashAspirin1231 = DataLine("00000003", "00000041", "1.0", "100.0", "20091231");
    const QByteArray rashAspirin0101 = DataLine("00000003", "00000041", "2.0", "100.0", "20100101");
    // Counts keep their decimals (2.25), while whole values are written with ".0".
    const QByteArray headacheBeta = DataLine("00000009", "00000007", "2.25", "1000.0", "20090601");
    const QByteArray rashBeta = DataLine("00000003", "00000007", "0.0", "10.0", "20090101");
    const QByteArray headacheCyclo = DataLine("00000009", "00000012", "3.0", "30.0", "20090202");

    // "headache" sorts before "Rash" with letter case aside, and "aspirin" before "Beta". Zoster
    // is unselected and Cyclo is intra only, so their reports are left out.
    QTest::newRow("inter, by adverse event: grouped by pair in name order")
        << true << false << "20101231" << 0 << QString()
        << QByteArrayList {headacheBeta, example, rashAspirin1231, rashAspirin0101, rashBeta}
        << false;
    QTest::newRow("inter, by drug")
        << true << false << "20101231" << 1 << QString()
        << QByteArrayList {example, rashAspirin1231, rashAspirin0101, headacheBeta, rashBeta}
        << false;
    // With clipping and a limit of 20091231, the report on that very day stays and the 2010-01-01
    // one is dropped.
    QTest::newRow("clipped: the last day stays, later ones go")
        << true << true << "20091231" << 0 << QString()
        << QByteArrayList {headacheBeta, example, rashAspirin1231, rashBeta} << false;
    // Only Cyclo is an intra drug, so its single report with headache is the whole file.
    QTest::newRow("intra") << false << false << "20101231" << 0 << QString()
                           << QByteArrayList {headacheCyclo} << false;
    // With no intra drug nothing is written; the file is empty and the returned count is 0.
    QTest::newRow("no report of the selection: an empty file")
        << false << false << "20101231" << 0 << "UPDATE Drug SET Intra = 0" << QByteArrayList()
        << false;
    // After renaming ID 3 to "HEADACHE" both names compare equal, so all of ID 3's pairs come
    // before ID 9's, each pair kept together.
    QTest::newRow("names equal but for letter case: by ID, each pair together")
        << true << false << "20101231" << 0 << "UPDATE AE SET Name = 'HEADACHE' WHERE ID = 3"
        << QByteArrayList {example, rashAspirin1231, rashAspirin0101, rashBeta, headacheBeta}
        << false;
    // Same rows as the first case, but added inside an open transaction, so the writer must read
    // them through the study's own connection.
    QTest::newRow("inside a transaction of the study")
        << true << false << "20101231" << 0 << QString()
        << QByteArrayList {headacheBeta, example, rashAspirin1231, rashAspirin0101, rashBeta}
        << true;
}

void tst_TravenorDB::writesDataIn()
{
    QFETCH(bool, inter);
    QFETCH(bool, clip);
    QFETCH(QString, ignoreAfter);
    QFETCH(int, order);
    QFETCH(QString, prepare);
    QFETCH(QByteArrayList, expected);
    QFETCH(bool, inTransaction);

    if (inTransaction)
        QVERIFY(study->db()->BeginTrans());
    study->addAE(QStringLiteral("Rash"), true, 3);
    study->addAE(QStringLiteral("headache"), true, 9);
    study->addAE(QStringLiteral("Zoster"), false, 4);
    study->addDrug(QStringLiteral("aspirin"), true, false, false, 41);
    study->addDrug(QStringLiteral("Beta"), false, true, false, 7);
    study->addDrug(QStringLiteral("Cyclo"), false, false, true, 12);
    // Arguments as the expected lines show: adverse-event code, drug code, date, count, at-risk
    // value.
    study->addReport(3, 41, QDate(2010, 1, 1), 2, 100);
    study->addReport(3, 41, QDate(2009, 3, 5), 7, 250);
    study->addReport(3, 41, QDate(2009, 12, 31), 1, 100);
    study->addReport(9, 7, QDate(2009, 6, 1), 2.25, 1000);
    study->addReport(3, 7, QDate(2009, 1, 1), 0, 10);
    study->addReport(4, 41, QDate(2009, 1, 1), 5, 5);
    study->addReport(9, 12, QDate(2009, 2, 2), 3, 30);
    if (!prepare.isEmpty())
        QVERIFY(Run(prepare));

    // The return value is the number of lines written, so an empty selection returns 0.
    QCOMPARE(TravenorDB::WriteDataInFile(
                 study->db(), inter ? RunKind::Inter : RunKind::Intra, clip, ignoreAfter, order),
        qint64(expected.size()));
    const QByteArray text = Read(QStringLiteral("data.in"));
    QCOMPARE(text, Lines(expected));
    // Checks each expected line itself against the record size, so a wrongly built expectation
    // cannot pass unnoticed.
    for (const QByteArray& line : expected)
        QCOMPARE(line.size(), qsizetype(EngineInputs::kDataRecordSize));
    if (inTransaction)
        study->db()->RollbackTrans();
}

// A study of ASCII names merged from an import file: punctuation before,
// between and after the letters, digits, letter case, and names equal but for
// letter case. Its engine files are the bytes such a study has always given,
// kept beside the test.
void tst_TravenorDB::asciiStudiesKeepTheirFiles()
{
    // The merged rows come from the CSV kept with the test data.
    const clsMergeFormat format = StudyFixture::csvFormat();
    clsDB32API* db = study->db();
    db->MergeSampleData(
        QStringLiteral(VIGITRAX_TEST_DATA "/ascii_names.csv"), format, QStringLiteral("Merged"));
    // A merge takes these for names it has; a study may hold them all the same.
    const qint32 zeta = study->addAE(QStringLiteral("ZETA"), true);
    const qint32 beta = study->addDrug(QStringLiteral("BETA"), false, true, true);
    study->addReport(zeta, beta, QDate(2010, 2, 15), 1, 50);
    study->addReport(zeta, beta, QDate(2010, 1, 15), 2, 60);

    // Each pair is a record ID and whether it is selected in that column.
    QList<QPair<qint32, bool>> adverseEvents, background, comparators, intra;
    // value(0) is taken as the ID and value(1) as the name; the loop stops at the end of the rows
    // or when no rows are returned.
    for (auto rows = db->DataMember(NamedRecordset::AE); rows && rows->next();)
        adverseEvents.append({rows->value(0).toInt(), true});
    const QStringList backgroundNames {"Aspirin", "b[1]", "cyclo"};
    for (auto rows = db->DataMember(NamedRecordset::Drug); rows && rows->next();) {
        // Each drug gets exactly one of the background and comparator roles, and every drug is
        // also intra.
        const bool inBackground = backgroundNames.contains(rows->value(1).toString());
        background.append({rows->value(0).toInt(), inBackground});
        comparators.append({rows->value(0).toInt(), !inBackground});
        intra.append({rows->value(0).toInt(), true});
    }
    // Guards the row counts the stored reference files were made from, so a changed CSV fails here
    // and not as an obscure byte difference.
    QCOMPARE(adverseEvents.size(), 14);
    QCOMPARE(intra.size(), 7);
    db->SaveSelectionsFromListbox(adverseEvents, QStringLiteral("Selected"), QStringLiteral("AE"));
    db->SaveSelectionsFromListbox(background, QStringLiteral("Background"), QStringLiteral("Drug"));
    db->SaveSelectionsFromListbox(
        comparators, QStringLiteral("Comparator"), QStringLiteral("Drug"));
    db->SaveSelectionsFromListbox(intra, QStringLiteral("Intra"), QStringLiteral("Drug"));

    const struct {
        const char* table;
        const char* file;
        int kind;
    } lists[] = {{"AE", "pcode.in", 0}, {"Drug", "up.sit", 2}, {"Drug", "down.sit", 3},
        {"Drug", "well.sit", 4}};
    for (const auto& list : lists)
        QCOMPARE(TravenorDB::WriteSelectionFile(
                     db, QLatin1String(list.table), QLatin1String(list.file), list.kind),
            QString());
    TravenorDB::WriteTimeWindowsFile(db, QStringLiteral("time.sit"), RunKind::Intra, false);
    TravenorDB::WriteTimeWindowsFile(db, QStringLiteral("time3.sit"), RunKind::Inter, false);
    // Both runs write data.in, so each result is renamed to the name of its reference file before
    // the next run overwrites it.
    QCOMPARE(TravenorDB::WriteDataInFile(db, RunKind::Inter, false, QString(), 0), qint64(120));
    QVERIFY(QFile::rename(study->file("data.in"), study->file("data_inter_by_ae.in")));
    QCOMPARE(TravenorDB::WriteDataInFile(db, RunKind::Intra, false, QString(), 1), qint64(120));
    QVERIFY(QFile::rename(study->file("data.in"), study->file("data_intra_by_drug.in")));

    for (const char* name : {"pcode.in", "up.sit", "down.sit", "well.sit", "time.sit", "time3.sit",
             "data_inter_by_ae.in", "data_intra_by_drug.in"}) {
        const QByteArray expected = TestEnvironment::readFile(
            QStringLiteral(VIGITRAX_TEST_DATA "/ascii_names/") + QLatin1String(name));
        // A missing reference file reads as empty; this catches it rather than comparing against
        // nothing.
        QVERIFY2(!expected.isEmpty(), name);
        // Compared byte for byte; the file name is the failure message.
        QVERIFY2(Read(QLatin1String(name)) == expected, name);
    }
}

void tst_TravenorDB::dataInLinesFollowTheRecordLayout_data()
{
    QTest::addColumn<int>("ae");
    QTest::addColumn<int>("drug");
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("atRisk");
    QTest::addColumn<QDate>("date");
    // Each row adds one report and checks its line against the layout's own formatter.
    QTest::newRow("small values") << 1 << 2 << 0.0 << 1.0 << QDate(2009, 1, 1);
    QTest::newRow("eight-digit codes, halves")
        << 99999999 << 10000000 << 2.25 << 1000.05 << QDate(2010, 12, 31);
    QTest::newRow("negative and tiny counts") << 7 << 8 << -1.5 << -0.04 << QDate(1999, 6, 30);
    QTest::newRow("wide counts") << 7 << 8 << 123456789012345.6 << 9.99e16 << QDate(9999, 12, 31);
    QTest::newRow("decimals kept") << 7 << 8 << 0.35 << 382.221 << QDate(2010, 1, 1);
    QTest::newRow("counts of 17 digits and more") << 7 << 8 << 1e17 << 1e20 << QDate(2010, 1, 1);
    QTest::newRow("negative, 17 digits") << 7 << 8 << -1e16 << 0.1 + 0.2 << QDate(2010, 1, 1);
    // Year 1 passes 10101 as the date number, since the number is year × 10000 + month × 100 +
    // day.
    QTest::newRow("early years") << 7 << 8 << 0.04 << 0.05 << QDate(1, 1, 1);
}

// The data.in writer puts its fields straight into the file: its lines are the
// record layout's, value for value.
void tst_TravenorDB::dataInLinesFollowTheRecordLayout()
{
    QFETCH(int, ae);
    QFETCH(int, drug);
    QFETCH(double, count);
    QFETCH(double, atRisk);
    QFETCH(QDate, date);
    study->addAE(QStringLiteral("Rash"), true, ae);
    // An intra drug, so the intra run below includes its single report.
    study->addDrug(QStringLiteral("Aspirin"), false, false, true, drug);
    study->addReport(ae, drug, date, count, atRisk);
    QCOMPARE(
        TravenorDB::WriteDataInFile(study->db(), RunKind::Intra, false, QString(), 0), qint64(1));
    // Builds the date as yyyymmdd, so 2010-12-31 gives 2010 × 10000 + 12 × 100 + 31 = 20101231.
    const std::string expected = EngineInputs::formatDataRecord(
        ae, drug, count, atRisk, date.year() * 10000 + date.month() * 100 + date.day());
    QCOMPARE(Read(QStringLiteral("data.in")), QByteArray::fromStdString(expected) + "\r\n");
}

// The reports are read through connections of the writer's own: a study
// opened by a path relative to the current folder is still the one read after
// the current folder has changed.
void tst_TravenorDB::dataInFollowsTheStudyNotTheCurrentFolder()
{
    study->addAE(QStringLiteral("Rash"), true, 3);
    study->addDrug(QStringLiteral("Aspirin"), false, false, true, 5);
    study->addReport(3, 5, QDate(2009, 1, 1), 2, 10);
    study->db(); // commits the rows
    // The copy holds the same rows, so the written line is known beforehand.
    QVERIFY(QFile::copy(
        study->file(QStringLiteral("study.vxs")), study->file(QStringLiteral("copy.vxs"))));

    const QString previous = QDir::currentPath();
    // Makes the relative name "copy.vxs" resolve in the study folder while the copy is loaded.
    QDir::setCurrent(study->folder());
    clsDB32API copy;
    const bool opened = copy.LoadSite(QStringLiteral("copy.vxs"));
    QTemporaryDir elsewhere;
    // The writer then runs with a current folder in which no "copy.vxs" exists.
    QDir::setCurrent(elsewhere.path());
    qint64 lines = -1;
    // Catching here lets the current folder be restored before any check can return early from the
    // test.
    try {
        lines = TravenorDB::WriteDataInFile(&copy, RunKind::Intra, false, QString(), 0);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
    // Restored before the checks, since a failing QVERIFY returns at once.
    QDir::setCurrent(previous);
    QVERIFY(opened);
    QCOMPARE(lines, qint64(1));
    // The file is read from the study folder, not from the temporary current folder.
    QCOMPARE(Read(QStringLiteral("data.in")),
        DataLine("00000003", "00000005", "2.0", "10.0", "20090101") + "\r\n");
}

// ---- values no engine file can hold -------------------------------------------

void tst_TravenorDB::refusesValuesTheFilesCannotHold_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("file");

    // 100000000 has nine digits, one more than the eight-digit code field.
    QTest::newRow("an adverse-event ID of nine digits") << "aeCode"
                                                        << "pcode.in";
    QTest::newRow("a count that is no number") << "count"
                                               << "data.in";
    // Month 13 makes "20091340" no valid date.
    QTest::newRow("a clip date that is no date") << "clipDate"
                                                 << "data.in";
}

void tst_TravenorDB::refusesValuesTheFilesCannotHold()
{
    QFETCH(QString, what);
    QFETCH(QString, file);

    const qint32 ae = study->addAE(
        QStringLiteral("Rash"), true, what == QLatin1String("aeCode") ? 100000000 : 3);
    const qint32 drug = study->addDrug(QStringLiteral("Aspirin"), false, false, true, 5);
    study->addReport(ae, drug, QDate(2009, 1, 1),
        what == QLatin1String("count") ? std::numeric_limits<double>::infinity() : 1, 10);

    // Only an AnalysisError with a non-empty description counts; any other exception leaves the
    // test failed.
    bool refused = false;
    try {
        if (file == QLatin1String("pcode.in"))
            (void)TravenorDB::WriteSelectionFile(
                study->db(), QStringLiteral("AE"), file, 0); // refused: throws
        else
            (void)TravenorDB::WriteDataInFile(study->db(), RunKind::Intra, true, // refused: throws
                what == QLatin1String("clipDate") ? "20091340" : "20101231", 0);
    } catch (const AnalysisError& e) {
        refused = !e.description().isEmpty();
    }
    QVERIFY(refused);
    // No half-written file is left to be read by an engine.
    QVERIFY(!QFile::exists(study->file(file)));
}

void tst_TravenorDB::countTheEnginesCannotReadNamesItsReport_data()
{
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("atRisk");
    QTest::addColumn<QString>("shown");
    // Every finite count is written exactly; an infinity is no number a record holds.
    const double infinity = std::numeric_limits<double>::infinity();
    // The expected rendering of the value inside the message.
    QTest::newRow("infinite AEs") << infinity << 10.0 << "Infinity";
    QTest::newRow("infinite at risk") << 1.0 << -infinity << "-Infinity";
}

void tst_TravenorDB::countTheEnginesCannotReadNamesItsReport()
{
    QFETCH(double, count);
    QFETCH(double, atRisk);
    QFETCH(QString, shown);
    study->addAE(QStringLiteral("Rash"), true, 3);
    study->addAE(QStringLiteral("Gout"), true, 4);
    study->addDrug(QStringLiteral("Aspirin"), false, false, true, 5);
    // A valid report comes first in the study, so the writer has good lines to write before it
    // meets the bad one.
    study->addReport(3, 5, QDate(2009, 1, 1), 2, 10);
    study->addReport(4, 5, QDate(2010, 2, 3), count, atRisk);
    QString message;
    try {
        (void)TravenorDB::WriteDataInFile(
            study->db(), RunKind::Intra, false, QString(), 0); // refused: throws
    } catch (const AnalysisError& e) {
        message = e.description();
    }
    // The date appears as month/day/year, so 2010-02-03 reads "02/03/2010".
    QCOMPARE(message,
        QStringLiteral("The count %1 of the report of the adverse event \"Gout\" with the drug "
                       "\"Aspirin\" on 02/03/2010 is no number the engines' data file can hold. "
                       "Correct the record and run the analysis again.")
            .arg(shown));
    // Even with a valid line before the bad one, no file remains.
    QVERIFY(!QFile::exists(study->file(QStringLiteral("data.in"))));
}

// A full disk is told as such, naming the file, and leaves no file behind.
void tst_TravenorDB::fullDiskIsToldAsSuch()
{
    const qint32 ae = study->addAE(QStringLiteral("Rash"), true, 3);
    const qint32 drug = study->addDrug(QStringLiteral("Aspirin"), false, false, true, 5);
    study->addReport(ae, drug, QDate(2009, 1, 1), 1, 10);
    // The hook fails every write to a path ending in data.in with ENOSPC and lets other operations
    // through with 0.
    FileUtils::SetFileLayerHook([](const QString& operation, const QString& path) {
        return operation == QLatin1String("write") && path.endsWith(QLatin1String("data.in"))
            ? ENOSPC
            : 0;
    });
    QString failure;
    try {
        (void)TravenorDB::WriteDataInFile(
            study->db(), RunKind::Intra, true, "20101231", 0); // refused: throws
    } catch (const AnalysisError& e) {
        failure = e.description();
    }
    // Cleared before the checks, so a failing check cannot leave the hook installed for later
    // tests.
    FileUtils::SetFileLayerHook({});
    // Only the start and end of the message are fixed; the text between them is not checked.
    QVERIFY2(failure.startsWith(QLatin1String("The file data.in could not be written")),
        qPrintable(failure));
    QVERIFY2(failure.endsWith(QLatin1String(": Disk full")), qPrintable(failure));
    QVERIFY(!QFile::exists(study->file(QStringLiteral("data.in"))));
}

// ---- dialog lists -------------------------------------------------------------

void tst_TravenorDB::listsEntriesForDialogs_data()
{
    using Role = std::optional<DrugRole>;
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("preselect");
    QTest::addColumn<Role>("role");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("selected");

    // "Rash  " is listed trimmed, and names sort with letter case aside; only Rash was added
    // selected.
    QTest::newRow("adverse events preselected")
        << "AE" << true << Role() << QStringList {"Itch", "Rash"} << QList<bool> {false, true};
    // Without preselection nothing is marked, even though Rash is selected in the study.
    QTest::newRow("adverse events plain")
        << "AE" << false << Role(DrugRole::Intra) << QStringList {"Itch", "Rash"}
        << QList<bool> {false, false};
    QTest::newRow("comparator role") << "Drug" << true << Role(DrugRole::Comparator)
                                     << QStringList {"alpha", "Beta"} << QList<bool> {false, true};
    QTest::newRow("background role") << "Drug" << true << Role(DrugRole::Background)
                                     << QStringList {"alpha", "Beta"} << QList<bool> {true, false};
    // With preselection but no role, no drug is marked.
    QTest::newRow("no role: nothing preselected")
        << "Drug" << true << Role() << QStringList {"alpha", "Beta"} << QList<bool> {false, false};
}

void tst_TravenorDB::listsEntriesForDialogs()
{
    QFETCH(QString, member);
    QFETCH(bool, preselect);
    QFETCH(std::optional<DrugRole>, role);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, selected);

    // Added without IDs; ListEntriesFromTable must still give each entry a positive ItemData.
    study->addAE(QStringLiteral("Rash  "), true);
    study->addAE(QStringLiteral("Itch"), false);
    study->addDrug(QStringLiteral("Beta"), false, true, false);
    study->addDrug(QStringLiteral("alpha"), true, false, true);

    const auto entries = TravenorDB::ListEntriesFromTable(study->db(), member, preselect, role);
    QVERIFY(entries.has_value());
    QStringList gotTexts;
    QList<bool> gotSelected;
    for (const TravenorDB::ListEntry& e : *entries) {
        gotTexts << e.Text;
        gotSelected << e.Selected;
        QVERIFY(e.ItemData > 0);
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotSelected, selected);
    // Without a study there is no list at all, which differs from an empty one.
    QVERIFY(!TravenorDB::ListEntriesFromTable(nullptr, member, preselect, role).has_value());
}

void tst_TravenorDB::listsGroupsWithLongTextsApart_data()
{
    QTest::addColumn<QVariant>("groupName");
    QTest::addColumn<QVariantList>("members");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("itemData");
    QTest::addColumn<QStringList>("groupTexts");

    const QString name1014 = QString(1014, QLatin1Char('g'));
    // Name and members are trimmed; members are joined in single quotes and commas after a tab,
    // O'Brien becomes 'O''Brien', and the blank and Null members are omitted.
    QTest::newRow("members quoted, inner quotes doubled, blanks and Nulls left out")
        << QVariant(QStringLiteral(" Skin "))
        << QVariantList {" Rash ", "O'Brien", "  ", QVariant()} << "Skin\t'Rash','O''Brien'" << 0
        << QStringList {QString()};
    QTest::newRow("a group without members is its name")
        << QVariant(QStringLiteral("Empty")) << QVariantList() << "Empty" << 0
        << QStringList {QString()};
    // name (1014) + tab + 'abcdefg' (9) = 1024 characters: whole.
    QTest::newRow("1024 characters stay whole")
        << QVariant(name1014) << QVariantList {"abcdefg"} << name1014 + "\t'abcdefg'" << 0
        << QStringList {QString()};
    // 1025 characters are cut to 1024; ItemData 1 indexes texts, where the full text is kept.
    QTest::newRow("1025 characters are cut, the whole text kept apart")
        << QVariant(name1014) << QVariantList {"abcdefgh"} << (name1014 + "\t'abcdefgh'").left(1024)
        << 1 << QStringList {QString(), name1014 + "\t'abcdefgh'"};
}

void tst_TravenorDB::listsGroupsWithLongTextsApart()
{
    QFETCH(QVariant, groupName);
    QFETCH(QVariantList, members);
    QFETCH(QString, text);
    QFETCH(int, itemData);
    QFETCH(QStringList, groupTexts);

    // "left over" disappears in every row, so GroupListEntries replaces the list: an empty first
    // entry, then each full long text.
    QStringList texts {"left over"};
    const QList<TravenorDB::ListEntry> entries
        = TravenorDB::GroupListEntries({QStringLiteral(" Itch "), QVariant()},
            {{QVariant(), {"skipped"}}, {groupName, members}}, texts);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].Text, QStringLiteral("Itch"));
    QCOMPARE(entries[0].ItemData, 0);
    QCOMPARE(entries[1].Text, text);
    QCOMPARE(entries[1].ItemData, itemData);
    QCOMPARE(texts, groupTexts);
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(tst_TravenorDB)
#include "tst_TravenorDB.moc"
