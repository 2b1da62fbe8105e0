// Tests of the plot windows' guards: the messages for a missing, locked or
// failing study, and the questions when a plot belongs to another study.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/StudyChecks.h"
#include "studydb/clsDBWrapper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class tst_StudyChecks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void statusMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // An empty title means that no message is expected for the status.
        QTest::newRow("usable") << 0 << ""
                                << "";
        QTest::newRow("missing file")
            << -1 << "Missing Database"
            << "There is no database file present!  \r\nTo continue with adding series you will "
               "need to open \r\na database file.";
        QTest::newRow("locked") << -2 << "Locked Database"
                                << "The database is exclusively locked by another program.\r\nTo "
                                   "continue with adding series you will need to release that "
                                   "program's lock on the database.";
        // The error number 26 and its text passed at 353 appear in this text, and the action
        // "adding series" is inserted after "continue with".
        QTest::newRow("error")
            << -3 << "Database Error"
            << "The database could not be opened.\r\nThe system reported error 26 (file is not a "
               "database)\r\nTo continue with adding series you will need to resolve this "
               "problem.\r\nPlease contact Arbelon Systems if you need assistance.";
        // A status with no known meaning gives no message, just as a usable one does.
        QTest::newRow("unknown status") << -7 << ""
                                        << "";
    }
    void statusMessages()
    {
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const auto message = StudyChecks::DatabaseStatusMessage(
            qint16(status), 26, QStringLiteral("file is not a database"), "adding series");
        // A message must exist exactly when the row names a title.
        QCOMPARE(message.has_value(), !title.isEmpty());
        if (!message)
            return;
        QCOMPARE(message->title, title);
        QCOMPARE(message->text, text);
        QCOMPARE(message->icon, Prompt::Icon::Exclamation);
        // Every message is an exclamation box with only an Ok button.
        QCOMPARE(message->buttons, Prompt::Buttons::Ok);
    }

    // The whole check on a real study: nothing said while it is usable, the
    // right message once it is not.
    void checkDatabaseOpen_data()
    {
        QTest::addColumn<QString>("state");
        // stop is what CheckDatabaseOpen returns; true means the caller must not go on.
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("title");
        QTest::newRow("usable") << "open" << false << "";
        QTest::newRow("nothing open") << "none" << true << "Missing Database";
        QTest::newRow("file deleted") << "deleted" << true << "Missing Database";
        QTest::newRow("file damaged") << "damaged" << true << "Database Error";
    }
    void checkDatabaseOpen()
    {
        QFETCH(QString, state);
        QFETCH(bool, stop);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString path = dir.filePath("Trial.vxs");
        // The study file is made even for "none", which never loads it.
        StudyFixture::makeStudy(path);
        clsDBWrapper wrapper;
        if (state != QLatin1String("none")) {
            auto db = std::make_shared<clsDB32API>();
            QVERIFY(db->LoadSite(path));
            wrapper.setClsDB32(db);
        }
        // The file is removed after loading, so the wrapper still holds a study whose file is
        // gone, and the check reports it as missing.
        if (state == QLatin1String("deleted"))
            QVERIFY(QFile::remove(path));
        if (state == QLatin1String("damaged")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Writes 100 zero bytes over the start of the file, so that opening it fails with
            // error 26.
            file.write(QByteArray(100, '\0'));
        }
        // The prompts recorded from here on are read back through titles() and shown.
        ScriptedPrompts prompts;
        QCOMPARE(StudyChecks::CheckDatabaseOpen(wrapper, "date selection"), stop);
        // A stop shows exactly one message, and a usable study shows none.
        QCOMPARE(prompts.titles(), title.isEmpty() ? QStringList {} : QStringList {title});
        // With no study loaded the text says "currently open", unlike the "present" wording of a
        // deleted file.
        if (state == QLatin1String("none"))
            QCOMPARE(prompts.shown.first().text,
                QStringLiteral("There is no database currently open!  \r\nTo continue with date "
                               "selection you will need to open \r\na database file."));
        if (state == QLatin1String("damaged"))
            QVERIFY2(prompts.shown.first().text.contains("error 26 (file is not a database)"),
                qPrintable(prompts.shown.first().text));
        // A plot check stops the same way before asking anything.
        if (stop) {
            clsSite plot;
            // The plot check stops too, and it shows exactly one more prompt without asking the
            // mismatch question.
            QVERIFY(StudyChecks::CheckPlotSite(wrapper, plot, "date selection"));
            QCOMPARE(prompts.shown.size(), 2);
        }
    }

    // A plot of another study: the user may stop, go on, or go on and attach
    // the plot to the open study.
    void plotOfAnotherStudy_data()
    {
        QTest::addColumn<bool>("sameStudy");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("attached");
        // A plot of the open study asks nothing and does not stop.
        QTest::newRow("same study") << true << QList<int> {} << false << QStringList {} << false;
        // A No to the first question stops the check, so the attach question is never asked.
        QTest::newRow("declined") << false << QList<int> {Prompt::No} << true
                                  << QStringList {"Site Mismatch"} << false;
        QTest::newRow("go on, stay apart")
            << false << QList<int> {Prompt::Yes, Prompt::No} << false
            << QStringList {"Site Mismatch", "Attach to Site"} << false;
        QTest::newRow("go on and attach")
            << false << QList<int> {Prompt::Yes, Prompt::Yes} << false
            << QStringList {"Site Mismatch", "Attach to Site"} << true;
    }
    void plotOfAnotherStudy()
    {
        QFETCH(bool, sameStudy);
        QFETCH(QList<int>, answers);
        QFETCH(bool, stop);
        QFETCH(QStringList, asked);
        QFETCH(bool, attached);
        QTemporaryDir dir;
        const QString path = dir.filePath("Cardiac.vxs");
        StudyFixture::makeStudy(path, QStringLiteral("Cardiac"));
        clsDBWrapper wrapper;
        auto db = std::make_shared<clsDB32API>();
        QVERIFY(db->LoadSite(path));
        wrapper.setClsDB32(db);

        clsSite plot;
        if (sameStudy) {
            // Copies the open study's site, so the plot matches it.
            plot.copy(db->Site());
        } else {
            // The padded name appears trimmed in the expected question at 468, but it must stay
            // padded in the plot when the plot is not attached (482).
            plot.Name = QStringLiteral("  Hepatic  ");
            plot.StudyID = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
        }
        // Kept so that the rows which do not attach can show that the plot's name was left as it
        // was.
        const clsSite before = plot;
        ScriptedPrompts prompts;
        // The answers are queued in order, one for each question expected.
        for (int a : answers)
            prompts.answer(Prompt::Answer(a));
        QCOMPARE(StudyChecks::CheckPlotSite(wrapper, plot, "adding series"), stop);
        QCOMPARE(prompts.titles(), asked);
        for (const Prompt::Message& m : prompts.shown) {
            QCOMPARE(m.icon, Prompt::Icon::Question);
            QCOMPARE(m.buttons, Prompt::Buttons::YesNo);
            QCOMPARE(m.defaultButton, 2); // No
            // Every question carries the same help topic, a Yes/No pair defaulting to No.
            QCOMPARE(m.helpTopic, 11850);
        }
        if (!asked.isEmpty())
            QCOMPARE(prompts.shown.at(0).text,
                QStringLiteral("The current plot is for the Hepatic site, but the current "
                               "Corvessa site is Cardiac.\r\nIon selections and information from "
                               "this plot's site may not be correct for the current site. "
                               "\r\nWould you like to continue with adding series, ignoring "
                               "discrepancies?"));
        if (asked.size() > 1)
            QCOMPARE(prompts.shown.at(1).text,
                QStringLiteral("Would you like to attach this output to the Cardiac site from now "
                               "on? "));
        if (!sameStudy) {
            // Attaching makes the plot compare equal to the open study's site; every other row
            // must leave it different.
            QCOMPARE(plot.Compare(db->Site()) == 0, attached);
            if (!attached)
                QCOMPARE(plot.Name, before.Name);
        }
    }
};

QTEST_GUILESS_MAIN(tst_StudyChecks)
#include "tst_StudyChecks.moc"
