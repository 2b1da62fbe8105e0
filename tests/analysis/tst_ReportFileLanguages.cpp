// tst_ReportFileLanguages: a German and a French report file (semicolons,
// day-first dates, decimal commas, grouped thousands) on a desktop of their
// language, and counts of every size and with decimals, through the whole road:
// the merge, both analysis runs with the real engines and the result tables,
// whose numbers must be those of the file.
#include "DesktopLanguage.h"
#include "EngineFolder.h"
#include "ReportRuns.h"
#include "StudyFixture.h"
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "analysis/AnalysisRun.h"
#include "analysis/EngineLibrary.h"
#include "app/ProgramState.h"
#include "engines/common/EngineInputs.h"
#include "import/clsMergeFormat.h"
#include "platform/ScriptedPrompts.h"
#include "printing/TablePrintOptions.h"
#include "printing/Tableprt.h"
#include "results/tables/ResultTableDatabase.h"
#include "studydb/clsDB32API.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The rows of every table of a result table database, cells trimmed, without
// the row number.
QList<QStringList> tableRows(const QString& path)
{
    QList<QStringList> rows;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("result"));
        db.setDatabaseName(path);
        if (db.open()) {
            for (const QString& table : ResultTableDatabase::TableList(db)) {
                QSqlQuery query(db);
                query.exec(
                    QStringLiteral("SELECT * FROM ") + ResultTableDatabase::QuoteName(table));
                while (query.next()) {
                    QStringList cells;
                    for (int c = 1; c < query.record().count(); ++c)
                        cells << query.value(c).toString().trimmed();
                    rows << cells;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("result"));
    return rows;
}

// A failure's message: the pattern no row matched, and the rows of Rash.
QString missing(const QList<QStringList>& rows, const QString& pattern)
{
    QStringList shown;
    for (const QStringList& cells : rows)
        if (cells.value(0) == QLatin1String("Rash"))
            shown << cells.join(QLatin1Char('|'));
    return pattern + QStringLiteral(" among ") + shown.join(QStringLiteral(", "));
}

} // namespace

class tst_ReportFileLanguages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void theTablesShowTheFilesNumbers_data();
    void theTablesShowTheFilesNumbers();
    void countsOfEverySizeStayWhole_data();
    void countsOfEverySizeStayWhole();
    void decimalsAreSummedAsStored_data();
    void decimalsAreSummedAsStored();
    void ratesOfEverySizeShowWhole_data();
    void ratesOfEverySizeShowWhole();

private:
    // Merges `reports` (semicolons, day-first dates, numbers with a point) and a report of
    // Itch with each drug into a new study on a C desktop and runs one analysis with the
    // real engines: `rows` gets the rows of its result tables, and stays empty when a step
    // failed or the engines are not built (the test is skipped). With `printed`, the
    // tables are printed as the print window prints them, and it gets the texts of every
    // page.
    void tablesOfRun(const QByteArray& reports, bool inter, QList<QStringList>& rows,
        QStringList* printed = nullptr);
};

void tst_ReportFileLanguages::theTablesShowTheFilesNumbers_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("inter");
    QTest::addColumn<QByteArray>("leftovers");

    // Both files hold the same reports over the twelve months of 2010, each
    // written in its language's ways, and two lines that are no counts.
    const QByteArray german = "Itch;Beta;2;6.978;15.01.2010\r\nRash;Beta;1.234;2000;15.02.2010\r\n";
    const QByteArray french
        = "Itch;Beta;2;6 97;15/01/2010\r\nRash;Beta;1,234.5;2000;15/02/2010\r\n";
    QTest::newRow("German, intra-drug") << "de_DE"
                                        << "reports_de.csv" << false << german;
    QTest::newRow("German, inter-drug") << "de_DE"
                                        << "reports_de.csv" << true << german;
    QTest::newRow("French, intra-drug") << "fr_FR"
                                        << "reports_fr.csv" << false << french;
    QTest::newRow("French, inter-drug") << "fr_FR"
                                        << "reports_fr.csv" << true << french;
}

void tst_ReportFileLanguages::theTablesShowTheFilesNumbers()
{
    QFETCH(QString, language);
    QFETCH(QString, file);
    QFETCH(bool, inter);
    QFETCH(QByteArray, leftovers);

    DesktopLanguage desktop(language);
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    QTemporaryDir folder;
    ProgramState::Current().userDataFolder = folder.path();
    StudyFixture study(folder.filePath(QStringLiteral("study.vxs")));
    ScriptedPrompts prompts;

    // The merge leaves the leftover file beside the data file: a copy of it.
    const QString data = folder.filePath(file);
    QVERIFY(QFile::copy(QStringLiteral(VIGITRAX_TEST_DATA "/") + file, data));
    clsDB32API* db = study.db();
    // Semicolons, dates dd/mm/yyyy (a point or a dash may stand for the slash).
    db->MergeSampleData(
        data, ReportRuns::delimitedFormat(QStringLiteral(";"), 1), QStringLiteral("Merged File"));
    QCOMPARE(TestEnvironment::readFile(
                 folder.filePath(QFileInfo(file).completeBaseName().toUpper() + ".REC")),
        leftovers);

    // Every adverse event; Aspirin in the background, Beta as comparator, both
    // followed on their own; windows over the whole year.
    QVERIFY(ReportRuns::selectForRuns(*db, inter));

    {
        EngineFolder engines(
            inter ? QStringLiteral("libOstrel1.so") : QStringLiteral("libOstrel8.so"));
        if (!engines.built())
            QSKIP("The engines are not built in the program folder.");
        const bool ran = AnalysisRun(db, {}).RunAnalysis(inter ? RunKind::Inter : RunKind::Intra);
        QVERIFY2(ran, qPrintable(prompts.titles().join(QLatin1String(", "))));
    }

    // The sums of the file over the year, month by month:
    //   Rash, Aspirin: 12,5 AEs among 1000 (written 1.000,0 or 1000; 1 000 in French);
    //   Rash, Beta: m,5 AEs in month m among 2000 (2.000,0; 2 000);
    //   Itch, Aspirin: 2.5 AEs among 500;
    //   Itch, Beta: 3 AEs among 1234567 (1.234.567; 1 234 567).
    // Intra-drug rows: AEs and at risk in the window and their rate per 1000,
    // then the December report's. Inter-drug rows: the background's sums and
    // rate, then the comparator's; the background table lists Aspirin's
    // reports. Every count and sum as the file has it, decimals and all.
    const QStringList expected = inter
        ? QStringList {"Rash|Beta|150|12000|12.500|?|?|84|24000|3.500|?",
            "Itch|Beta|30|6000|5.000|?|?|36|14814804|0.002|?", "Rash|Aspirin|12/15/2010|12.5|1000",
            "Itch|Aspirin|01/15/2010|2.5|500"}
        : QStringList {"Rash|Aspirin|150|12000|12.500|?|?|12.5|1000|12.500|?",
            "Rash|Beta|84|24000|3.500|?|?|12.5|2000|6.250|?",
            "Itch|Aspirin|30|6000|5.000|?|?|2.5|500|5.000|?",
            "Itch|Beta|36|14814804|0.002|?|?|3|1234567|0.002|?"};
    const QList<QStringList> rows = tableRows(
        folder.filePath(inter ? QStringLiteral("inter.mdb") : QStringLiteral("intra.mdb")));
    for (const QString& pattern : expected)
        QVERIFY2(ReportRuns::hasRow(rows, pattern), qPrintable(pattern));
}

// A count that single precision would change (a whole number beyond 2^24, or
// eight digits and a decimal) is the file's own number in the study, in the
// engines' input and, summed with another report, in both runs' tables; a sum
// too wide for its column is written whole. The count is Beta's at risk for
// Rash in February, after 2724 in January.
void tst_ReportFileLanguages::countsOfEverySizeStayWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("atRisk");        // as the file writes it
    QTest::addColumn<double>("value");          // the count
    QTest::addColumn<QByteArray>("engineText"); // its text in data.in
    QTest::addColumn<QString>("sum");           // the year's at risk, whole reports
    QTest::addColumn<QString>("last");          // February's at risk in the intra table

    QTest::newRow("2^24 + 1") << "C"
                              << "16777217" << 16777217.0 << QByteArray("16777217.0") << "16779941"
                              << "16777217";
    QTest::newRow("twenty million and one")
        << "C"
        << "20000001" << 20000001.0 << QByteArray("20000001.0") << "20002725"
        << "20000001";
    QTest::newRow("nine digits, wider than the column")
        << "fr_FR"
        << "123456789" << 123456789.0 << QByteArray("123456789.0") << "123459513"
        << "123456789";
    // Beyond 17 digits the merge refused the count while data.in held one decimal in 19
    // columns; the sum keeps the 2724 more, which a double of 10^20 cannot.
    QTest::newRow("21 digits") << "C"
                               << "1e20" << 1e20 << QByteArray("100000000000000000000.0")
                               << "100000000000000002724"
                               << "100000000000000000000";
    QTest::newRow("German groups and a decimal")
        << "de_DE"
        << "12.345.678,9" << 12345678.9 << QByteArray("12345678.9") << "12348402.9"
        << "12345678.9";
}

void tst_ReportFileLanguages::countsOfEverySizeStayWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, atRisk);
    QFETCH(double, value);
    QFETCH(QByteArray, engineText);
    QFETCH(QString, sum);
    QFETCH(QString, last);

    DesktopLanguage desktop(language);
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    QTemporaryDir folder;
    ProgramState::Current().userDataFolder = folder.path();
    StudyFixture study(folder.filePath(QStringLiteral("study.vxs")));
    ScriptedPrompts prompts;

    const QString data = folder.filePath(QStringLiteral("reports.txt"));
    QVERIFY(TestEnvironment::writeFile(data,
        "Rash;Aspirin;5;1000;15.01.2010\r\nRash;Aspirin;5;1000;15.02.2010\r\n"
        "Rash;Beta;1;2724;15.01.2010\r\nRash;Beta;2;"
            + atRisk.toUtf8()
            + ";15.02.2010\r\n"
              "Itch;Aspirin;1;500;15.01.2010\r\nItch;Beta;1;500;15.01.2010\r\n"));
    clsDB32API* db = study.db();
    db->MergeSampleData(
        data, ReportRuns::delimitedFormat(QStringLiteral(";"), 1), QStringLiteral("Merged File"));
    QCOMPARE(
        TestEnvironment::readFile(folder.filePath(QStringLiteral("REPORTS.REC"))), QByteArray());

    // The study keeps the number read and the text beside it.
    const QString studyFile = folder.filePath(QStringLiteral("study.vxs"));
    const QString february = QStringLiteral(" FROM \"Report\" WHERE \"Count\" = 2");
    const QStringList stored
        = StudyFixture::column(studyFile, QStringLiteral("SELECT \"AtRisk\"") + february);
    QCOMPARE(stored.size(), 1);
    QVERIFY2(stored.first().toDouble() == value, qPrintable(stored.first()));
    QCOMPARE(StudyFixture::column(studyFile, QStringLiteral("SELECT \"OrgAtRisk\"") + february),
        QStringList {atRisk});

    for (const bool inter : {false, true}) {
        QVERIFY(ReportRuns::selectForRuns(*db, inter));
        // The engines' input as the first engine of the run reads it.
        QByteArray input;
        AnalysisRun::Hooks hooks;
        hooks.callEngine = [&input](const QString& programFolder, const QString& library,
                               const char* entry, const QString& work) {
            if (input.isEmpty())
                input = TestEnvironment::readFile(QDir(work).filePath(QStringLiteral("data.in")));
            EngineLibrary::Call(programFolder, library, entry, work);
        };
        {
            EngineFolder engines(
                inter ? QStringLiteral("libOstrel1.so") : QStringLiteral("libOstrel8.so"));
            if (!engines.built())
                QSKIP("The engines are not built in the program folder.");
            const bool ran
                = AnalysisRun(db, hooks).RunAnalysis(inter ? RunKind::Inter : RunKind::Intra);
            QVERIFY2(ran, qPrintable(prompts.titles().join(QLatin1String(", "))));
        }
        // February's report: the count in its columns.
        QVERIFY2(input.contains(engineText.rightJustified(qsizetype(EngineInputs::kDataCountWidth))
                     + " 20100215"),
            input.constData());

        // Intra-drug: the window's AEs and at risk, then February's; inter-drug:
        // the background's totals, then the comparator's.
        const QString row = inter ? "Rash|Beta|10|2000|?|?|?|3|" + sum + "|?|?"
                                  : "Rash|Beta|3|" + sum + "|?|?|?|2|" + last + "|?|?";
        const QList<QStringList> rows = tableRows(
            folder.filePath(inter ? QStringLiteral("inter.mdb") : QStringLiteral("intra.mdb")));
        QVERIFY2(ReportRuns::hasRow(rows, row), qPrintable(row));
    }
}

// Counts with decimals reach the engines as stored, and the engines add them as stored, so
// the tables, and their printout, show the sums of the stored counts: 0.25 and 0.35 are not
// rounded to tenths (to 0.3 both, on their binary values), nor 381.621, and no count loses
// its decimals in a sum or a cell.
//   Rash, Aspirin: 0.25, 0.35 and 381.621 AEs among 250, 250 and 500: 382.221 among 1000;
//   Rash, Beta: 1 and 1 AE among 250.25 and 249.96: 2 among 500.21, 3.998 per 1000.
// Whole parts added gave 382 AEs (a rate of 382.000 in the inter-drug background), a last
// report of 381 AEs, and 2 among 499 at risk (4.008); Beta's last report 1 among 249.
void tst_ReportFileLanguages::decimalsAreSummedAsStored_data()
{
    QTest::addColumn<bool>("inter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("printed"); // cells of the printout
    QTest::newRow("intra") << false
                           << QStringList {"Rash|Aspirin|382.221|1000|382.221|?|?|381.621|500|"
                                           "763.242|?",
                                  "Rash|Beta|2|500.21|3.998|?|?|1|249.96|4.001|?"}
                           << QStringList {"382.221", "381.621", "500.21", "249.96"};
    QTest::newRow("inter") << true
                           << QStringList {"Rash|Beta|382.221|1000|382.221|?|?|2|500.21|3.998|?",
                                  "Rash|Aspirin|01/15/2010|0.25|250",
                                  "Rash|Aspirin|03/15/2010|381.621|500"}
                           << QStringList {"0.25", "0.35", "381.621", "382.221", "500.21"};
}

void tst_ReportFileLanguages::decimalsAreSummedAsStored()
{
    QFETCH(bool, inter);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, printed);
    QList<QStringList> rows;
    QStringList texts;
    tablesOfRun("Rash;Aspirin;0.25;250;15.01.2010\r\nRash;Aspirin;0.35;250;15.02.2010\r\n"
                "Rash;Aspirin;381.621;500;15.03.2010\r\n"
                "Rash;Beta;1;250.25;15.01.2010\r\nRash;Beta;1;249.96;15.02.2010\r\n",
        inter, rows, &texts);
    if (rows.isEmpty())
        return; // failed or skipped there
    for (const QString& pattern : expected)
        QVERIFY2(ReportRuns::hasRow(rows, pattern), qPrintable(missing(rows, pattern)));
    for (const QString& cell : printed)
        QVERIFY2(texts.contains(cell), qPrintable(cell + " not among " + texts.join('|')));
}

// A rate of ten million or a billion per 1000 (most likely a count entered wrong) is shown
// whole in both runs' tables, as the counts beside it are: Rash with Aspirin and with Beta,
// the AEs of two reports among 1000 at risk each.
void tst_ReportFileLanguages::ratesOfEverySizeShowWhole_data()
{
    QTest::addColumn<bool>("inter");
    QTest::addColumn<QString>("aes"); // of each report
    QTest::addColumn<QString>("row");
    const QString sum7 = "20000000|2000|10000000.000";
    const QString sum9 = "2000000000|2000|1000000000.000";
    QTest::newRow("intra, 10^7 per 1000")
        << false << "10000000"
        << "Rash|Aspirin|" + sum7 + "|?|?|10000000|1000|10000000.000|?";
    QTest::newRow("intra, 10^9 per 1000")
        << false << "1000000000"
        << "Rash|Aspirin|" + sum9 + "|?|?|1000000000|1000|1000000000.000|?";
    QTest::newRow("inter, 10^7 per 1000") << true << "10000000"
                                          << "Rash|Beta|" + sum7 + "|?|?|" + sum7 + "|?";
    QTest::newRow("inter, 10^9 per 1000") << true << "1000000000"
                                          << "Rash|Beta|" + sum9 + "|?|?|" + sum9 + "|?";
}

void tst_ReportFileLanguages::ratesOfEverySizeShowWhole()
{
    QFETCH(bool, inter);
    QFETCH(QString, aes);
    QFETCH(QString, row);
    QByteArray reports;
    for (const char* drug : {"Aspirin", "Beta"})
        for (const char* date : {"15.01.2010", "15.02.2010"})
            reports += QByteArray("Rash;") + drug + ";" + aes.toLatin1() + ";1000;" + date + "\r\n";
    QList<QStringList> rows;
    tablesOfRun(reports, inter, rows);
    if (rows.isEmpty())
        return; // failed or skipped there
    QVERIFY2(ReportRuns::hasRow(rows, row), qPrintable(missing(rows, row)));
    // The limit's rate (the seventh cell) is whole too, above the last report's.
    for (const QStringList& cells : rows)
        if (ReportRuns::hasRow({cells}, row)) {
            bool ok = false;
            QVERIFY2(cells[6].toDouble(&ok) >= aes.toDouble() && ok, qPrintable(cells[6]));
        }
}

void tst_ReportFileLanguages::tablesOfRun(
    const QByteArray& reports, bool inter, QList<QStringList>& rows, QStringList* printed)
{
    DesktopLanguage desktop(QStringLiteral("C")); // the file's numbers take the point
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    QTemporaryDir folder;
    ProgramState::Current().userDataFolder = folder.path();
    StudyFixture study(folder.filePath(QStringLiteral("study.vxs")));
    ScriptedPrompts prompts;
    const QString data = folder.filePath(QStringLiteral("reports.txt"));
    QVERIFY(TestEnvironment::writeFile(
        data, reports + "Itch;Aspirin;1;500;15.01.2010\r\nItch;Beta;1;500;15.01.2010\r\n"));
    clsDB32API* db = study.db();
    db->MergeSampleData(
        data, ReportRuns::delimitedFormat(QStringLiteral(";"), 1), QStringLiteral("Merged File"));
    QCOMPARE(
        TestEnvironment::readFile(folder.filePath(QStringLiteral("REPORTS.REC"))), QByteArray());
    QVERIFY(ReportRuns::selectForRuns(*db, inter));
    {
        EngineFolder engines(
            inter ? QStringLiteral("libOstrel1.so") : QStringLiteral("libOstrel8.so"));
        if (!engines.built())
            QSKIP("The engines are not built in the program folder.");
        const bool ran = AnalysisRun(db, {}).RunAnalysis(inter ? RunKind::Inter : RunKind::Intra);
        QVERIFY2(ran, qPrintable(prompts.titles().join(QLatin1String(", "))));
    }
    const QString tables
        = folder.filePath(inter ? QStringLiteral("inter.mdb") : QStringLiteral("intra.mdb"));
    rows = tableRows(tables);
    QVERIFY(!rows.isEmpty());
    if (printed) {
        // Every table printed, as the print window prints them; the texts of the first page.
        RecordingTableDevice device;
        TablePrintOptions options;
        QString failure;
        {
            QSqlDatabase db = TablePrintFixture::Open(tables, QStringLiteral("print"));
            failure = Tableprt::PrintTables(
                TablePrintJobValues {}, options, db, QStringLiteral("Arial"), 10, device);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("print"));
        QCOMPARE(failure, QString());
        QVERIFY(device.pageCount() > 0);
        for (int page = 0; page < device.pageCount(); ++page)
            *printed += device.texts(page);
    }
}

QTEST_MAIN(tst_ReportFileLanguages)
#include "tst_ReportFileLanguages.moc"
