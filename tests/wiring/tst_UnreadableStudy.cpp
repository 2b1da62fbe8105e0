// Every command that reads the open study before it shows its window, on a
// study that can no longer be read while it is open (its first bytes
// overwritten, as a failing disk or another program would leave it): the
// command tells that the study cannot be read, naming it and why, opens no
// window, and the program keeps running.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class tst_UnreadableStudy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyCommandTellsAndKeepsRunning_data();
    void everyCommandTellsAndKeepsRunning();

private:
    std::unique_ptr<frmMain> main;
};

void tst_UnreadableStudy::initTestCase()
{
    TestEnvironment::init();
}

void tst_UnreadableStudy::cleanup()
{
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_UnreadableStudy::everyCommandTellsAndKeepsRunning_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::newRow("Study Information") << "mnuDatabaseProperties";
    QTest::newRow("Select Adverse Events") << "mnuSelectAE";
    QTest::newRow("Select Background Drugs") << "mnuSelectBackgroundDrug";
    QTest::newRow("Statistical Options") << "mnuStatOps";
    QTest::newRow("Set Time Windows") << "mnuSetTime";
    QTest::newRow("Edit Records") << "mnuEditDatabase";
}

void tst_UnreadableStudy::everyCommandTellsAndKeepsRunning()
{
    QFETCH(QString, menuItem);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    ProgramState::Current().userDataFolder = dir.path() + QLatin1Char('/');
    const QString folder = dir.filePath(QStringLiteral("studies"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/study.vxs");
    {
        StudyFixture fixture(path);
        fixture.addAE(QStringLiteral("Rash"), false);
    }
    const auto closeFirst = qScopeGuard([this] {
        main.reset();
        DBWrapper().setClsDB32(nullptr);
    });

    ScriptedPrompts prompts;
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->OpenTravenorSite(path, -1);
    QVERIFY(DBWrapper().clsMyDB());
    main->SetDatabaseMenu(main.get());

    // The study is overwritten under the open connection, which finds it out
    // at its next read.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(QByteArray(100, 'x')), 100);
    file.close();

    // A window that opens all the same is closed, and named.
    QStringList opened;
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened << dialog->objectName();
            dialog->reject();
        }
    });
    closer.start();
    QAction* item = main->findChild<QAction*>(menuItem);
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    item->trigger();
    closer.stop();

    QCOMPARE(opened, QStringList());
    // Told once: the study, and why.
    QStringList told;
    for (const Prompt::Message& shown : prompts.shown)
        told << shown.title + QStringLiteral(": ") + shown.text;
    QCOMPARE(told.join(QLatin1Char('\n')),
        QStringLiteral("Database Error: Couldn't read the study ") + path
            + QStringLiteral(": file is not a database."));

    // The program runs on, and closes the study as ever: its backup goes.
    QVERIFY(DBWrapper().clsMyDB());
    main->close();
    main.reset();
    QVERIFY(!DBWrapper().clsMyDB());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("study.vxs")});
}

QTEST_MAIN(tst_UnreadableStudy)
#include "tst_UnreadableStudy.moc"
