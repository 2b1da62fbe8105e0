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
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Set to the study's path, it makes the test program the helper below.
const char StudyVariable[] = "VIGITRAX_AT_EXIT_STUDY";
// The study moved over it while it is open.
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

// Opens the study, merges fifty records into it, moves another study over
// its file, then takes the road of a display that went away: Qt's message,
// then exit().
int runHelper(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    StudyAtExit::Install();
    const QString path = qEnvironmentVariable(StudyVariable);
    if (!StudyBackup::Make(path))
        return 2;
    auto study = std::make_shared<clsDB32API>();
    if (!study->LoadSite(path))
        return 3;
    DBWrapper().setClsDB32(study);
    study.reset();
    clsDB32API& db = *DBWrapper().clsMyDB();
    qint32 unused = 0;
    if (!db.StartBatchAdd(unused))
        return 4;
    const qint32 batch = db.NextEditLogRecord(QStringLiteral("Merged File"), QString(), 3);
    for (int i = 1; i <= 50; ++i)
        db.AddBatchSample(QDate(2001, 1, i % 28 + 1), QStringLiteral("Rash"),
            QStringLiteral("Aspirin"), i, 100, QStringLiteral("100"), QString::number(i), 0, batch);
    db.EndBatchAdd(true);
    if (std::rename(QFile::encodeName(qEnvironmentVariable(OverVariable)).constData(),
            QFile::encodeName(path).constData())
        != 0)
        return 5;
    static Witness witness;
    std::fputs("merged\n", stdout);
    std::fflush(stdout);
    qWarning("The X11 connection broke (error %d). Did the X11 server die?", 1);
    std::exit(1);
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
        StudyFixture::makeStudy(a, QStringLiteral("First"));
        StudyFixture::makeStudy(b, QStringLiteral("Second"));
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(StudyVariable), a);
        env.insert(QString::fromLatin1(OverVariable), b);
        helper.setProcessEnvironment(env);
        helper.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(helper.waitForFinished(60000));
        const QByteArray said = helper.readAllStandardOutput();
        QVERIFY2(said.contains("merged\n"), said.constData());
        QCOMPARE(helper.exitCode(), 1);
        QVERIFY2(said.contains("closed before static destruction\n"),
            (said + helper.readAllStandardError()).constData());

        const QStringList closing
            = QDir(work.path()).entryList({QStringLiteral("a.closed-*.vxs")}, QDir::Files);
        QCOMPARE(closing.size(), 1);
        const QString copy = work.file(closing.first());
        QCOMPARE(StudyFixture::column(copy, QStringLiteral("SELECT count(*) FROM Report")),
            QStringList {QStringLiteral("50")});
        const QString backup = work.file(QStringLiteral("a.BSS"));
        QVERIFY(StudyBackup::IsKept(backup));
        QCOMPARE(StudyFixture::column(backup, QStringLiteral("SELECT count(*) FROM Report")),
            QStringList {QStringLiteral("0")});
        QCOMPARE(StudyBackup::ClosingCopiesOf(backup), QStringList {copy});
    }

private:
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
