// Tests of closing the open study before the process ends: as the display's
// loss is told (Qt then calls exit()), the study closes while everything it
// needs is still there, before any static object goes, and what it keeps is
// whole: the study as it closed beside its name, and its backup kept.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "studydb/StudyAtExit.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Set to the study's path, it makes the test program the helper below.
const char StudyVariable[] = "VIGITRAX_AT_EXIT_STUDY";
// What the helper does before the program ends (see runHelper).
const char MomentVariable[] = "VIGITRAX_AT_EXIT_MOMENT";
// The study moved over it while it is open ("replaced").
const char OverVariable[] = "VIGITRAX_AT_EXIT_OVER";

// A static object made once the study is open, so that the process's exit
// destroys it before the objects made earlier: it says whether the study was
// still open then.
struct Witness {
    ~Witness()
    {
        std::fputs(DBWrapper().clsMyDB() ? "open at static destruction\n"
                                         : "closed before static destruction\n",
            stdout);
        std::fflush(stdout);
    }
};

void say(const char* what)
{
    std::fputs(what, stdout);
    std::fflush(stdout);
}

// The display going away as Qt's X11 layer tells it: its message, then exit().
[[noreturn]] void loseTheDisplay()
{
    qWarning("The X11 connection broke (error %d). Did the X11 server die?", 1);
    std::exit(1);
}

// Opens the study, merges fifty records into it, then ends at the moment the
// test names:
// "replaced": another study moved over its file, the display lost;
// "held": the display lost while a window holds the study as well (the merge
//   wizard does), from inside the event loop of a box it shows;
// "step": the display lost in the middle of a step: fifty more records
//   stored in a transaction not committed yet;
// "quit": the event loop told to quit, as a desktop that logs out does; the
//   helper then says whether the study was closed as the loop ended.
int runHelper(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    StudyAtExit::Install();
    const QString path = qEnvironmentVariable(StudyVariable);
    const QByteArray moment = qgetenv(MomentVariable);
    if (!StudyBackup::Make(path))
        return 2;
    auto study = std::make_shared<clsDB32API>();
    if (!study->LoadSite(path))
        return 3;
    DBWrapper().setClsDB32(study);
    clsDB32API& db = *DBWrapper().clsMyDB();
    if (!StudyFixture::storeReports(db, 50))
        return 4;
    if (moment != "held")
        study.reset();
    static Witness witness;
    say("merged\n");
    if (moment == "replaced") {
        if (std::rename(QFile::encodeName(qEnvironmentVariable(OverVariable)).constData(),
                QFile::encodeName(path).constData())
            != 0)
            return 5;
        loseTheDisplay();
    }
    if (moment == "held") {
        QEventLoop box;
        QTimer::singleShot(0, &box, [] { loseTheDisplay(); });
        box.exec();
        return 6;
    }
    if (moment == "step") {
        if (!db.BeginTrans() || !StudyFixture::storeReports(db, 50))
            return 7;
        loseTheDisplay();
    }
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    say(DBWrapper().clsMyDB() ? "open after the event loop\n" : "closed as the event loop ended\n");
    return 0;
}

} // namespace

class tst_StudyAtExit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(work.reset()); }

    // Which messages are the display's loss, as Qt's X11 layer words them.
    void displayLossIsToldByQtsWords_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("lost");
        QTest::newRow("the connection broke")
            << "The X11 connection broke (error 1). Did the X11 server die?" << true;
        QTest::newRow("broke while connecting")
            << "The X11 connection broke: I/O error (code 1)" << true;
        QTest::newRow("another warning") << "QXcbConnection: XCB error: 3 (BadWindow)" << false;
    }
    void displayLossIsToldByQtsWords()
    {
        QFETCH(QString, message);
        QFETCH(bool, lost);
        QCOMPARE(StudyAtExit::SaysDisplayLost(message), lost);
    }

    // A study with fifty records merged while it was open, another study
    // moved over its file, and the display lost: the study is closed before
    // the process's static objects go, its state as it closed is saved beside
    // its name with every record, and its backup (the study as it was opened)
    // is kept.
    void aStudyOpenWhenTheDisplayGoesIsClosedWhole()
    {
        const QString a = work.file(QStringLiteral("a.vxs"));
        const QString b = work.file(QStringLiteral("b.vxs"));
        StudyFixture::makeStudy(b, QStringLiteral("Second"));
        const QByteArray said = runHelper(a, "replaced", b);
        QVERIFY(said.contains("merged\n"));
        QVERIFY2(said.contains("closed before static destruction\n"), said.constData());

        const QStringList closing
            = QDir(work.path()).entryList({QStringLiteral("a.closed-*.vxs")}, QDir::Files);
        QCOMPARE(closing.size(), 1);
        const QString copy = work.file(closing.first());
        QCOMPARE(StudyFixture::reportCount(copy), 50);
        const QString backup = work.file(QStringLiteral("a.BSS"));
        QVERIFY(StudyBackup::IsKept(backup));
        QCOMPARE(StudyFixture::reportCount(backup), 0);
        QCOMPARE(StudyBackup::ClosingCopiesOf(backup), QStringList {copy});
    }

    // The display lost while a window holds the study too (the merge wizard,
    // a question it asks), from inside the event loop of a box: the study is
    // closed all the same, every record in it, its backup and the record of
    // its changes gone with the session.
    void aStudyAWindowHoldsIsClosedWhenTheDisplayGoes()
    {
        const QString a = work.file(QStringLiteral("a.vxs"));
        QVERIFY(runHelper(a, "held").contains("merged\n"));
        QCOMPARE(StudyFixture::reportCount(a), 50);
        const QString backup = StudyBackup::PathOf(a);
        QVERIFY2(!QFileInfo::exists(backup), qPrintable(filesLeft()));
        QVERIFY2(!QFileInfo::exists(StudyBackup::JournalPathOf(backup)), qPrintable(filesLeft()));
    }

    // The display lost in the middle of a step (fifty more records stored in
    // a transaction not yet committed): the step is not closed from under it,
    // nor its backup removed; the process ends as a crash ends it, the backup
    // and the record of the session's changes beside the study for the next
    // opening, and the study holds what its last commit left.
    void aStepUnderWayIsLeftAsACrashLeavesIt()
    {
        const QString a = work.file(QStringLiteral("a.vxs"));
        const QByteArray said = runHelper(a, "step");
        QVERIFY(said.contains("merged\n"));
        QVERIFY2(!said.contains("static destruction"), said.constData());
        const QString backup = StudyBackup::PathOf(a);
        QVERIFY2(QFileInfo::exists(backup), qPrintable(filesLeft()));
        QVERIFY(!StudyBackup::IsKept(backup));
        QCOMPARE(StudyFixture::reportCount(backup), 0);
        QVERIFY2(QFileInfo::exists(StudyBackup::JournalPathOf(backup)), qPrintable(filesLeft()));
        QCOMPARE(StudyFixture::reportCount(a), 50);
    }

    // A study still open when the event loop ends (a desktop that logs out)
    // is closed as the application is about to quit, before the program's
    // main goes on.
    void aStudyOpenWhenTheLoopEndsIsClosedAsTheProgramQuits()
    {
        const QString a = work.file(QStringLiteral("a.vxs"));
        const QByteArray said = runHelper(a, "quit", {}, 0);
        QVERIFY(said.contains("merged\n"));
        QVERIFY2(said.contains("closed as the event loop ended\n"), said.constData());
        QCOMPARE(StudyFixture::reportCount(a), 50);
        QVERIFY2(!QFileInfo::exists(StudyBackup::PathOf(a)), qPrintable(filesLeft()));
    }

private:
    // Makes the study at path and runs the helper on it at moment (see
    // runHelper above); what it said, once it ended with exitCode, else
    // nothing (and why is written to the log).
    QByteArray runHelper(
        const QString& path, const QByteArray& moment, const QString& over = {}, int exitCode = 1)
    {
        StudyFixture::makeStudy(path, QStringLiteral("First"));
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(StudyVariable), path);
        env.insert(QString::fromLatin1(MomentVariable), QString::fromLatin1(moment));
        if (!over.isEmpty())
            env.insert(QString::fromLatin1(OverVariable), over);
        helper.setProcessEnvironment(env);
        helper.start(QCoreApplication::applicationFilePath(), {});
        const bool ended = helper.waitForFinished(60000);
        const QByteArray said = helper.readAllStandardOutput();
        if (ended && said.contains("merged\n") && helper.exitStatus() == QProcess::NormalExit
            && helper.exitCode() == exitCode)
            return said;
        qWarning("The helper (%s) ended with %d: %s", moment.constData(), helper.exitCode(),
            (said + helper.readAllStandardError()).constData());
        return {};
    }

    QString filesLeft() const
    {
        return QDir(work.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' '));
    }

    WorkFolder work;
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(StudyVariable))
        return runHelper(argc, argv);
    QCoreApplication app(argc, argv);
    tst_StudyAtExit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_StudyAtExit.moc"
