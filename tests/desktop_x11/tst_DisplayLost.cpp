// The display lost for real: the X server the program shows its windows on is
// killed, at a moment the test names, and the program ends as Qt's X11 layer
// ends it. What the study keeps afterwards is looked at: closed whole while a
// window or a box shows, whoever else holds the study; left as a crash leaves
// it (its backup and the record of its changes beside it) in the middle of a
// step.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "X11Desktop.h"
#include "platform/Prompt.h"
#include "platform/forms/QtPromptBackend.h"
#include "studydb/StudyAtExit.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Set to the study's path, it makes the test program the helper below.
const char StudyVariable[] = "VIGITRAX_DISPLAY_LOST_STUDY";
// What the helper shows as the display goes (see runHelper).
const char MomentVariable[] = "VIGITRAX_DISPLAY_LOST_MOMENT";

// Says "showing" once shown() holds, so that the test kills the display then.
void sayOnceShown(std::function<bool()> shown)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shown] {
        if (!shown())
            return;
        poll->stop();
        std::fputs("showing\n", stdout);
        std::fflush(stdout);
    });
    poll->start(20);
}

// Opens the study, stores fifty records in it, shows a window, and then, at
// the moment the test names, waits for the display to go:
// "window": the window's event loop runs;
// "box": a message box shows over it while the window holds the study as
//   well (the merge wizard does);
// "step": fifty more records are stored in a transaction not committed yet,
//   and the step lets the window's events run, as its progress window does.
int runHelper(int argc, char** argv)
{
    QApplication app(argc, argv);
    StudyAtExit::Install();
    QtPromptBackend prompts;
    Prompt::setBackend(&prompts);
    const QString path = qEnvironmentVariable(StudyVariable);
    const QByteArray moment = qgetenv(MomentVariable);
    if (!StudyBackup::Make(path))
        return 2;
    auto study = std::make_shared<clsDB32API>();
    if (!study->LoadSite(path))
        return 3;
    DBWrapper().setClsDB32(study);
    if (!StudyFixture::storeReports(*study, 50))
        return 4;
    QWidget window;
    window.resize(400, 300);
    window.show();
    if (moment == "box") {
        sayOnceShown([] { return QApplication::activeModalWidget() != nullptr; });
        Prompt::show({QStringLiteral("Merged Before"), QStringLiteral("Merge it again?"),
            Prompt::Icon::Question, Prompt::Buttons::YesNo, 2});
        return 5;
    }
    study.reset();
    if (moment == "step") {
        clsDB32API& db = *DBWrapper().clsMyDB();
        if (!db.BeginTrans() || !StudyFixture::storeReports(db, 50))
            return 6;
        sayOnceShown([&window] { return window.isVisible(); });
        for (;;)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    sayOnceShown([&window] { return window.isVisible(); });
    app.exec();
    return 7;
}

} // namespace

class tst_DisplayLost : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(work.reset()); }

    void theStudyIsClosedOrLeftForTheNextOpening_data()
    {
        QTest::addColumn<QByteArray>("moment");
        QTest::addColumn<bool>("closed");
        QTest::newRow("the window's event loop") << QByteArray("window") << true;
        QTest::newRow("a box over a window that holds the study") << QByteArray("box") << true;
        QTest::newRow("a step in the middle of the study") << QByteArray("step") << false;
    }
    // The program ends as Qt ends it (exit code 1, no signal), every record
    // committed in the study. Closed, the study leaves neither its backup nor
    // the record of its changes; left, both stay beside it for the next
    // opening, whose question tells of a study not properly closed.
    void theStudyIsClosedOrLeftForTheNextOpening()
    {
        QFETCH(QByteArray, moment);
        QFETCH(bool, closed);
        const QString study = work.file(QStringLiteral("a.vxs"));
        StudyFixture::makeStudy(study, QStringLiteral("Shown"));

        X11Desktop desktop;
        const X11Desktop::Start started = desktop.start();
        if (started == X11Desktop::Start::NoServer)
            QSKIP(qPrintable(desktop.why()));
        QVERIFY2(started == X11Desktop::Start::Ready, qPrintable(desktop.why()));
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(StudyVariable), study);
        env.insert(QString::fromLatin1(MomentVariable), QString::fromLatin1(moment));
        helper.setProcessEnvironment(env);
        helper.start(QCoreApplication::applicationFilePath(), {});
        QByteArray said;
        while (!said.contains("showing\n") && helper.waitForReadyRead(DesktopPatience::ms()))
            said += helper.readAllStandardOutput();
        QVERIFY2(said.contains("showing\n"), (said + helper.readAllStandardError()).constData());
        desktop.killServer();
        QVERIFY(helper.waitForFinished(DesktopPatience::ms()));
        const QByteArray told = helper.readAllStandardError();
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QVERIFY2(helper.exitCode() == 1, told.constData());

        const QString backup = StudyBackup::PathOf(study);
        const QString files = QDir(work.path()).entryList(QDir::Files | QDir::Hidden).join(' ');
        QVERIFY2(QFileInfo::exists(backup) != closed, qPrintable(files));
        QVERIFY2(
            QFileInfo::exists(StudyBackup::JournalPathOf(backup)) != closed, qPrintable(files));
        QCOMPARE(StudyFixture::reportCount(study), 50);
    }

private:
    WorkFolder work;
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(StudyVariable))
        return runHelper(argc, argv);
    // The test's own process shows nothing: the display it kills would end it.
    QCoreApplication app(argc, argv);
    tst_DisplayLost test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_DisplayLost.moc"
