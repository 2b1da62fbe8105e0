// Tests of the prompt service: default answers and scripted answers.
#include "TestEnvironment.h"
#include "platform/Prompt.h"
#include "platform/ScriptedPrompts.h"

#include <QEventLoop>
#include <QTest>

#include <thread>

class tst_Prompt : public QObject {
    Q_OBJECT
private slots:
    // TestEnvironment::init runs once, before any slot below uses Prompt.
    void initTestCase() { TestEnvironment::init(); }

    void defaultAnswer_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("expected");
        // defaultButton is a 1-based position in the button set, so for YesNoCancel a value of 3
        // picks Cancel, the third button.
        QTest::newRow("ok") << int(Prompt::Buttons::Ok) << 1 << int(Prompt::Ok);
        QTest::newRow("yes-no second") << int(Prompt::Buttons::YesNo) << 2 << int(Prompt::No);
        QTest::newRow("yes-no-cancel third")
            << int(Prompt::Buttons::YesNoCancel) << 3 << int(Prompt::Cancel);
        QTest::newRow("retry-cancel first")
            << int(Prompt::Buttons::RetryCancel) << 1 << int(Prompt::Retry);
        // OkCancel has two buttons, so position 5 lies outside it and the answer is that of the
        // first button, Ok.
        QTest::newRow("out of range falls back to first")
            << int(Prompt::Buttons::OkCancel) << 5 << int(Prompt::Ok);
    }
    void defaultAnswer()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, expected);
        Prompt::Message m {QStringLiteral("t"), QStringLiteral("x"), Prompt::Icon::None,
            Prompt::Buttons(buttons), defaultButton};
        // No ScriptedPrompts exists in this slot, so show must come back with the default button's
        // answer.
        QCOMPARE(int(Prompt::show(m)), expected);
    }

    void scriptedAnswersAreUsedInOrderAndRecorded()
    {
        ScriptedPrompts prompts;
        prompts.answer(Prompt::Retry);
        prompts.answer(Prompt::Cancel);
        // The scripted answers are taken in the order given: Retry makes retryCancel true, then
        // Cancel makes it false.
        QVERIFY(Prompt::retryCancel(QStringLiteral("Disk Full"), QStringLiteral("first")));
        QVERIFY(!Prompt::retryCancel(QStringLiteral("Disk Full"), QStringLiteral("second")));
        Prompt::information(QStringLiteral("Done"), QStringLiteral("third"));
        QCOMPARE(prompts.titles(), QStringList({"Disk Full", "Disk Full", "Done"}));
        // Messages from retryCancel carry the exclamation icon, and those from information offer
        // only Ok.
        QCOMPARE(prompts.shown.at(0).icon, Prompt::Icon::Exclamation);
        QCOMPARE(prompts.shown.at(2).buttons, Prompt::Buttons::Ok);
    }

    // A worker thread's message reaches the back end on the user-interface
    // thread, and its answer comes back to the worker.
    void workerMessagesAreShownByTheInterfaceThread()
    {
        ScriptedPrompts prompts;
        prompts.answer(Prompt::Retry);
        bool retry = false;
        QEventLoop loop;
        // The worker blocks in retryCancel until the interface thread, running loop.exec, has
        // handled the message and answered.
        std::thread worker([&] {
            retry = Prompt::retryCancel(QStringLiteral("Disk Full"), QStringLiteral("worker"));
            // The quit is queued, so the loop ends only when it runs it; join then waits for the
            // worker, after which retry is read.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        QVERIFY(retry);
        QCOMPARE(prompts.titles(), QStringList {"Disk Full"});
    }

    void scriptedFileDialogCancelsWhenUnscripted()
    {
        ScriptedPrompts prompts;
        prompts.chooseFile(QStringLiteral("/tmp/a.vxs"));
        // The single scripted file answers the first request; the second, unscripted, comes back
        // not accepted, and both are recorded.
        QCOMPARE(Prompt::file({}).files, QStringList {QStringLiteral("/tmp/a.vxs")});
        QVERIFY(!Prompt::file({}).accepted);
        QCOMPARE(prompts.fileRequests.size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_Prompt)
#include "tst_Prompt.moc"
