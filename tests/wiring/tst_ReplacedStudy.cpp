// Every command of the main window that reads the open study, after a day's
// work on it (merges by every road, the report index dropped and built again,
// an intra-drug run) and then another file put at the study's name while it
// is open: an older copy of the same study, a copy of it that went its own
// way, or another study, copied onto the study's file (`cp`) or moved over it
// (`mv`). Copied onto it, the file holds the study no more: each command
// refuses, telling what happened to the file, opens no window and writes
// nothing. Moved over it, the study is still whole in the file the program
// has open: each command reads that, the records it exports and the samples
// the time-series window reads are the study's as before the move, or it
// refuses with the true cause (the runs, whose engines read the study by its
// file's name); none of them reads the file that now holds the study's place,
// and nothing is written there.
#include "EngineFolder.h"
#include "MenuCommandRun.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/AnalysisRun.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "import/MergeStart.h"
#include "maintenance/RecordExport.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/data/StudySampleSource.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QPair>
#include <QProcess>
#include <QSettings>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

class tst_ReplacedStudy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();
    void everyCommandAfterADaysWork_data();
    void everyCommandAfterADaysWork();

private:
    // The day: the study opened, merges by every road, an older copy taken
    // between them; answers the file that goes at the study's name.
    QString dayOfWork(const QString& replacement);
    [[nodiscard]] qint64 reports(const QString& file) const;
    // What the readers of the open study read now: every record exported,
    // the samples of a series, the study's name.
    [[nodiscard]] QStringList readNow(clsDB32API& db, const QString& exportName) const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<frmMain> main;
    QString path;
};

void tst_ReplacedStudy::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->filePath("settings"));
    ProgramState::Current().userDataFolder = dir->path() + QLatin1Char('/');
    path = dir->filePath(QStringLiteral("study.vxs"));
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_ReplacedStudy::cleanup()
{
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    prompts.reset();
    dir.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

qint64 tst_ReplacedStudy::reports(const QString& file) const
{
    return StudyFixture::column(file, QStringLiteral("SELECT count(*) FROM \"Report\""))
        .value(0)
        .toLongLong();
}

namespace {

// The export's progress calls, each message kept.
class ExportLog : public RecordExportProgress {
public:
    QStringList told;
    void InfoMessage(const QString& text, int&) override { told << text; }
    void ProgressMessage(const QString&, int&) override { }
    void AlertMessage(const QString& text, int&) override { told << text; }
    void PercentComplete(double, int&) override { }
    void HeartBeat(int&) override { }
};

// Report lines of the tests' CSV format: `count` records of three adverse
// events and two drugs from `first` on, one a day of 2010.
QByteArray lines(int first, int count, const char* drug = nullptr)
{
    QByteArray text;
    for (int i = first; i < first + count; ++i) {
        const QDate day = QDate(2010, 1, 1).addDays(i % 300);
        text += QByteArray("Rash ") + QByteArray::number(i % 3) + ','
            + (drug ? QByteArray(drug) : QByteArray("Aspirin ") + QByteArray::number(i % 2)) + ','
            + QByteArray::number(1 + i % 5) + ",100,"
            + day.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + "\r\n";
    }
    return text;
}

qint32 lastMerge(clsDB32API& db)
{
    return StudyFixture::column(
        db.connection(), QStringLiteral("SELECT MAX(\"ID\") FROM \"Edits\""))
        .value(0)
        .toInt();
}

} // namespace

QStringList tst_ReplacedStudy::readNow(clsDB32API& db, const QString& exportName) const
{
    QStringList read;
    RecordExportJob job;
    job.csv = true;
    job.path = dir->filePath(exportName);
    ExportLog log;
    if (RecordExport::Run(db, job, log).result != RecordExportOutcome::Result::Written)
        return {QStringLiteral("export failed: ") + log.told.join(QLatin1Char('|'))};
    read << QString::fromUtf8(TestEnvironment::readFile(job.path));
    StudySampleSource source([&db] { return &db; });
    const SampleReply reply = source.Samples(SampleRequest::ForLine(
        QStringLiteral("Aspirin 0"), QStringLiteral("Rash 0"), false, false));
    if (!reply.Ok)
        return {QStringLiteral("samples failed: ") + reply.Error};
    for (const QSqlRecord& row : reply.Rows.rows)
        for (int i = 0; i < row.count(); ++i)
            read << row.value(i).toString();
    read << db.Site().Name;
    return read;
}

QString tst_ReplacedStudy::dayOfWork(const QString& replacement)
{
    StudyFixture::makeStudy(path, QStringLiteral("Day"));
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->OpenTravenorSite(path, -1);
    clsDB32API* db = DBWrapper().clsMyDB();
    if (!db)
        return QString();
    main->SetDatabaseMenu(main.get());
    const clsMergeFormat format = StudyFixture::csvFormat();

    // A first merge large beside the empty study: its records go in without
    // the report index, which is built again at its end.
    db->SetMergeIndexThreshold(1);
    const QString monthly = dir->filePath(QStringLiteral("monthly.csv"));
    TestEnvironment::writeFile(monthly, lines(0, 60));
    db->MergeSampleData(monthly, format, QStringLiteral("first"));
    db->SetMergeIndexThreshold(std::numeric_limits<qint64>::max());
    if (db->ReportIndexMissing())
        return QString();

    // Copied while open, between two merges: the older copy.
    const QString older = dir->filePath(QStringLiteral("older copy.vxs"));
    if (!QFile::copy(path, older))
        return QString();

    // The lines that follow those merged before, once the file grew.
    TestEnvironment::writeFile(monthly, lines(0, 60) + lines(60, 20));
    const std::optional<MergeLog::EarlierMerge> earlier = db->EarlierMerge(monthly);
    if (!earlier || earlier->end <= 0)
        return QString();
    MergeStart rest;
    rest.offset = earlier->end;
    rest.digest = earlier->digest;
    db->MergeSampleData(monthly, format, QStringLiteral("the lines that follow"), rest);
    // Only the records the study does not hold yet.
    const QString cumulative = dir->filePath(QStringLiteral("cumulative.csv"));
    TestEnvironment::writeFile(cumulative, lines(40, 60));
    MergeStart notHeld;
    notHeld.onlyNotHeld = true;
    db->MergeSampleData(cumulative, format, QStringLiteral("not held"), notHeld);
    // A file in place of an earlier merge.
    const QString december = dir->filePath(QStringLiteral("december.csv"));
    TestEnvironment::writeFile(december, lines(200, 10, "Heparin"));
    db->MergeSampleData(december, format, QStringLiteral("december"));
    TestEnvironment::writeFile(december, lines(200, 12, "Heparin"));
    MergeStart replace;
    replace.replace = {lastMerge(*db)};
    db->MergeSampleData(december, format, QStringLiteral("december again"), replace);

    // An intra-drug run of everything.
    QList<QPair<qint32, bool>> all, allDrugs;
    for (auto rows = db->DataMember(NamedRecordset::AE); rows && rows->next();)
        all.append({rows->value(0).toInt(), true});
    for (auto rows = db->DataMember(NamedRecordset::Drug); rows && rows->next();)
        allDrugs.append({rows->value(0).toInt(), true});
    db->SaveSelectionsFromListbox(all, QStringLiteral("Selected"), QStringLiteral("AE"));
    db->SaveSelectionsFromListbox(allDrugs, QStringLiteral("Intra"), QStringLiteral("Drug"));
    const EngineFolder engines;
    if (engines.built()
        && (!AnalysisRun(db).RunAnalysis(RunKind::Intra)
            || !QFile::exists(dir->filePath(QStringLiteral("intra.mdb")))))
        return QString();
    if (!prompts->titles().isEmpty())
        return QString();

    if (replacement == QLatin1String("older"))
        return older;
    if (replacement == QLatin1String("own way")) {
        // The older copy, changed on its own: the same study's identity,
        // another state than the program's.
        const QString ownWay = dir->filePath(QStringLiteral("own way.vxs"));
        if (!QFile::copy(older, ownWay))
            return QString();
        StudyFixture::run(ownWay,
            {QStringLiteral("UPDATE \"Report\" SET \"Count\" = \"Count\" + 1"),
                QStringLiteral("DELETE FROM \"Report\" WHERE \"ID\" % 2 = 0")});
        return ownWay;
    }
    const QString other = dir->filePath(QStringLiteral("other.vxs"));
    StudyFixture::makeStudy(other, QStringLiteral("Other"));
    return other;
}

void tst_ReplacedStudy::everyCommandAfterADaysWork_data()
{
    QTest::addColumn<QString>("replacement"); // "older", "own way" or "other"
    QTest::addColumn<QString>("how");         // "cp" or "mv"
    QTest::newRow("an older copy copied onto it") << "older"
                                                  << "cp";
    QTest::newRow("a copy that went its own way, copied onto it") << "own way"
                                                                  << "cp";
    QTest::newRow("another study copied onto it") << "other"
                                                  << "cp";
    QTest::newRow("an older copy moved over it") << "older"
                                                 << "mv";
    QTest::newRow("a copy that went its own way, moved over it") << "own way"
                                                                 << "mv";
    QTest::newRow("another study moved over it") << "other"
                                                 << "mv";
}

void tst_ReplacedStudy::everyCommandAfterADaysWork()
{
    QFETCH(QString, replacement);
    QFETCH(QString, how);
    const QString from = dayOfWork(replacement);
    QVERIFY2(!from.isEmpty(), qPrintable(prompts->titles().join(QLatin1Char('|'))));
    clsDB32API* db = DBWrapper().clsMyDB();
    QVERIFY(db);
    const qint64 held = reports(path);
    QVERIFY(held != reports(from));
    const bool moved = how == QLatin1String("mv");
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("exports")));

    const QStringList commands {"mnuDatabaseProperties", "mnuSelectAE", "mnuSelectBackgroundDrug",
        "mnuSelectComparatorDrug", "mnuSelectIntraDrug", "mnuStatOps", "mnuSetTime",
        "mnuEditDatabase", "mnuExportDatabase", "mnuDeleteDBRecords", "mnuInter", "mnuIntra"};
    // Moved over, the runs, whose engines read the study by its file's name,
    // and Edit Records, whose records would take no change, refuse with the
    // true cause too.
    const auto refusedMoved = [](const QString& command) {
        return command == QLatin1String("mnuInter") || command == QLatin1String("mnuIntra")
            || command == QLatin1String("mnuEditDatabase");
    };
    // Before the file is put there: what each command opens and tells, and
    // what the readers read.
    QHash<QString, QPair<QStringList, QStringList>> whileWhole;
    QStringList readWhileWhole;
    if (moved) {
        for (const QString& command : commands) {
            if (refusedMoved(command))
                continue;
            prompts->shown.clear();
            const std::optional<QStringList> opened = runClosingWindows(main.get(), command);
            QVERIFY2(opened, qPrintable(command));
            whileWhole[command] = {*opened, prompts->titles()};
        }
        readWhileWhole = readNow(*db, QStringLiteral("exports/before.csv"));
        QVERIFY2(readWhileWhole.size() > 2, qPrintable(readWhileWhole.join('|')));
        QCOMPARE(readWhileWhole.first().count(QLatin1Char('\n')), held + 1);
    }

    if (moved)
        QCOMPARE(
            std::rename(QFile::encodeName(from).constData(), QFile::encodeName(path).constData()),
            0);
    else
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {from, path}), 0);
    const QByteArray atTheName = TestEnvironment::readFile(path);
    const QStringList before = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
    // The earlier run's results among them, kept byte for byte.
    QHash<QString, QByteArray> bytesBefore;
    for (const QString& name : before)
        bytesBefore.insert(name, TestEnvironment::readFile(dir->filePath(name)));

    const QString cause = moved
        ? QStringLiteral("the study's file was replaced or moved while the study was open; the "
                         "file now at that name is another one")
        : QStringLiteral("the study's file was overwritten by another program while the study "
                         "was open, and no longer holds the study that was opened");
    for (const QString& command : commands) {
        prompts->shown.clear();
        const std::optional<QStringList> opened = runClosingWindows(main.get(), command);
        QVERIFY2(opened, qPrintable(command)); // the item is there, enabled
        if (moved && !refusedMoved(command)) {
            // The study the user opened, as it was before the move.
            QVERIFY2(*opened == whileWhole[command].first,
                qPrintable(command + QStringLiteral(" opened ") + opened->join(',')));
            QVERIFY2(prompts->titles() == whileWhole[command].second,
                qPrintable(command + QStringLiteral(" told ") + prompts->titles().join('|')));
            continue;
        }
        QVERIFY2(opened->isEmpty(),
            qPrintable(command + QStringLiteral(" opened ") + opened->join(',')));
        QVERIFY2(prompts->shown.size() == 1, qPrintable(command));
        const QString text = prompts->shown.first().text;
        QVERIFY2(
            text.contains(path + QStringLiteral(": ") + cause), qPrintable(command + ": " + text));
    }
    if (moved) {
        // Every record exported, the time-series window's samples and the
        // study's name: the open study's, none of the file at its name.
        QCOMPARE(readNow(*db, QStringLiteral("exports/after.csv")), readWhileWhole);
    } else {
        // The time-series window's reader of the study's reports.
        StudySampleSource source([db] { return db; });
        const SampleReply reply = source.Samples(SampleRequest::ForLine(
            QStringLiteral("Aspirin 0"), QStringLiteral("Rash 0"), false, false));
        QVERIFY(!reply.Ok);
        QVERIFY2(
            reply.Error.contains(path + QStringLiteral(": ") + cause), qPrintable(reply.Error));
    }
    // Nothing was written at the study's name or beside it.
    QCOMPARE(TestEnvironment::readFile(path), atTheName);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), before);
    for (const QString& name : before)
        QVERIFY2(TestEnvironment::readFile(dir->filePath(name)) == bytesBefore.value(name),
            qPrintable(name));
    QVERIFY(DBWrapper().clsMyDB());
}

QTEST_MAIN(tst_ReplacedStudy)
#include "tst_ReplacedStudy.moc"
