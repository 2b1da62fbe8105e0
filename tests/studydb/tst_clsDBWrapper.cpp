// Tests of the database wrapper: the relay of the database object's progress
// events with their cancel code, the window commands and the window each
// opens, and the two commands done with the study-information dialog:
// creating a study (built beside the chosen file, renamed over it only when
// whole) and editing the study's identity.
#include "ForeignLockHolder.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/FileDialogs.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDBWrapper.h"

#include <QDir>
#include <QTest>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

using Details = clsDBWrapper::StudyDetails;

// Registers the Command enum with Qt's meta-type system so that QTest::addColumn<Command> and
// QFETCH can carry it in data rows.
Q_DECLARE_METATYPE(Command)

namespace {

// The study-information dialog as the user would fill it: the initial texts
// and help topic are recorded; the answer is given by the test.
struct ScriptedDetails {
    // Empty means the user cancelled the dialog; a value means OK was pressed with these texts.
    std::optional<Details> answer;
    QList<Details> shownWith;
    QList<int> helpContexts;
    // Records each call, so a test can check how often the dialog showed and with which starting
    // texts and help topic.
    void install()
    {
        // The hook captures this local object, so cleanup() must clear it before the object goes
        // out of scope at the end of the test.
        clsDBWrapper::setDetailsDialog([this](const Details& initial, HelpTopic help) {
            shownWith << initial;
            // The topic is stored as its number so that tests can compare it with a plain integer.
            helpContexts << HelpTopics::number(help);
            return answer;
        });
    }
};

// Reads the study name stored inside the study file itself, not the one held in memory.
// QList::value(0) gives an empty string when the query returns no row.
QString storedName(const QString& study)
{
    return StudyFixture::column(study,
        QStringLiteral("SELECT Value FROM INISettings WHERE FileName = 'DB32Api' AND "
                       "Section = 'Study' AND Tag = 'Name'"))
        .value(0);
}

} // namespace

class tst_clsDBWrapper : public QObject {
    Q_OBJECT
private:
    // Emptied again by init() before every test, so files left by one row never reach the next.
    WorkFolder work;
    // Hidden and system files are listed too, and the names are sorted. A comparison with this
    // list therefore also catches leftover journals, backups or half-built files.
    QStringList filesInFolder() const
    {
        return QDir(work.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init()
    {
        QVERIFY(work.reset());
        // Gives each test its own help-file path, in a folder that does not exist.
        ProgramState::Current().helpFile = QStringLiteral("/nowhere/wrapper-")
            + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".chm");
        // Points the program's user data folder at the work folder that was just reset.
        ProgramState::Current().userDataFolder = work.folder();
    }
    // Both hooks may hold lambdas that capture the finished test's locals, so they are reset to
    // empty before the next test.
    void cleanup()
    {
        clsDBWrapper::setDetailsDialog({});
        clsDBWrapper::setCommandWindows({});
    }

    // Events reach the wrapper's signals; a handler's cancel code gets back to
    // the database object, and an unhandled event leaves the code as it was.
    void relay_data()
    {
        // Each event is tried twice. With a handler, the code comes back as 1. Without one, the
        // starting 7 must survive.
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("codeBack");
        for (const char* e : {"Progress", "Alert", "Info", "Percent"}) {
            QTest::addRow("%s handled", e) << QString::fromLatin1(e) << true << 1;
            QTest::addRow("%s unhandled", e) << QString::fromLatin1(e) << false << 7;
        }
    }
    // The wrapper relays the database object's four progress events. The code argument is passed
    // by reference, which is how a handler's answer reaches the object that emitted the event.
    void relay()
    {
        QFETCH(QString, event);
        QFETCH(bool, handled);
        QFETCH(int, codeBack);
        clsDBWrapper wrapper;
        auto db = std::make_shared<clsDB32API>();
        wrapper.setClsDB32(db);
        // The wrapper hands back the very object it was given, not a copy.
        QCOMPARE(wrapper.clsMyDB(), db.get());
        QString seen;
        if (handled) {
            // One handler serves the three text events, because they share a signature. The
            // percent event carries a float instead.
            const auto text = [&seen](const QString& t, qint16& code) {
                seen = t;
                code = 1;
            };
            connect(&wrapper, &clsDBWrapper::ProgressMessage, text);
            connect(&wrapper, &clsDBWrapper::AlertMessage, text);
            connect(&wrapper, &clsDBWrapper::InfoMessage, text);
            connect(&wrapper, &clsDBWrapper::PercentComplete, [&seen](float f, qint16& code) {
                seen = QString::number(f);
                code = 1;
            });
        }
        // Starts at 7 rather than 0 or 1, so that a change made by a handler, and its absence, are
        // both visible.
        qint16 code = 7;
        if (event == QLatin1String("Progress"))
            emit db->ProgressMessage(QStringLiteral("step"), code);
        else if (event == QLatin1String("Alert"))
            emit db->AlertMessage(QStringLiteral("step"), code);
        else if (event == QLatin1String("Info"))
            emit db->InfoMessage(QStringLiteral("step"), code);
        else
            emit db->PercentComplete(0.25f, code);
        QCOMPARE(int(code), codeBack);
        if (handled)
            QCOMPARE(seen,
                event == QLatin1String("Percent") ? QStringLiteral("0.25")
                                                  : QStringLiteral("step"));

        // A replaced object no longer reaches the wrapper.
        wrapper.setClsDB32(nullptr);
        // Passing nullptr both clears the wrapper's object and cuts its connections to the old
        // one.
        QCOMPARE(wrapper.clsMyDB(), nullptr);
        code = 7;
        // The test's shared_ptr keeps the old object alive, so it can still emit. The code stays 7
        // only if the wrapper is no longer connected.
        emit db->AlertMessage(QStringLiteral("late"), code);
        QCOMPARE(int(code), 7);
    }

    // Each member opens its command's window, for this wrapper; the merge
    // wizard's flag is up only while the wizard shows.
    void windowCommands_data()
    {
        // The index picks an entry from the member table in windowCommands(), by position. The
        // rows and that table must keep the same order.
        QTest::addColumn<int>("member");
        QTest::addColumn<Command>("command");
        QTest::newRow("alias adverse events") << 0 << Command::AliasConstituents;
        QTest::newRow("alias drugs") << 1 << Command::AliasSamplePoints;
        QTest::newRow("capitalise") << 2 << Command::Capitalize;
        QTest::newRow("block delete") << 3 << Command::DeleteDBRecords;
        QTest::newRow("edit records") << 4 << Command::EditDatabase;
        QTest::newRow("export records") << 5 << Command::ExportDatabase;
        QTest::newRow("adverse events") << 6 << Command::SelectAE;
        QTest::newRow("background drugs") << 7 << Command::SelectBackgroundDrug;
        QTest::newRow("comparator drugs") << 8 << Command::SelectComparatorDrug;
        QTest::newRow("intra drugs") << 9 << Command::SelectIntraDrug;
        QTest::newRow("merge") << 10 << Command::MergeSampleData;
    }
    void windowCommands()
    {
        QFETCH(int, member);
        QFETCH(Command, command);
        // One entry per row of windowCommands_data(), in the same order. Index 5,
        // mnuPrintDatabase_Click, is paired there with Command::ExportDatabase.
        static void (clsDBWrapper::*const members[])() = {
            &clsDBWrapper::mnuAliasConstituents_Click,
            &clsDBWrapper::mnuAliasSamplePoints_Click,
            &clsDBWrapper::mnuCapitalize_Click,
            &clsDBWrapper::mnuDeleteDBRecords_Click,
            &clsDBWrapper::mnuEditDatabase_Click,
            &clsDBWrapper::mnuPrintDatabase_Click,
            &clsDBWrapper::mnuSetAE_Click,
            &clsDBWrapper::mnuSetBackgroundDrug_Click,
            &clsDBWrapper::mnuSetComparatorDrug_Click,
            &clsDBWrapper::mnuSetIntraDrug_Click,
            &clsDBWrapper::mnuMergeSampleData_Click,
        };
        clsDBWrapper wrapper;
        const auto run = [&] { (wrapper.*members[member])(); };
        // available() is checked both by the command and by its text.
        const QString text = Commands::text(command);

        // Without its window the command is unavailable and does nothing.
        QList<Command> opened;
        bool wizardShowing = false;
        // Checks that the opener receives this same wrapper. It also records the merge-wizard flag
        // as it stands while the window opens.
        const auto open = [&](Command c, clsDBWrapper& given) {
            QCOMPARE(&given, &wrapper);
            wizardShowing = given.MergeWizShowing;
            opened << c;
        };
        // The hooks are a predicate, saying whether a command has a window, and an opener. Here
        // the predicate rejects every command.
        clsDBWrapper::setCommandWindows({[](Command) { return false; }, open});
        QVERIFY(!clsDBWrapper::available(command));
        QVERIFY(!clsDBWrapper::available(text));
        run();
        QVERIFY(opened.isEmpty());

        // Now only the command under test has a window, so the click must open exactly that one,
        // once.
        clsDBWrapper::setCommandWindows({[command](Command c) { return c == command; }, open});
        QVERIFY(clsDBWrapper::available(command));
        QVERIFY(clsDBWrapper::available(text));
        run();
        QCOMPARE(opened, QList<Command> {command});
        QCOMPARE(wizardShowing, command == Command::MergeSampleData);
        QVERIFY(!wrapper.MergeWizShowing);
    }

    // Creating a study: what the user chooses, what is left on disk.
    void newSite_data()
    {
        // An empty text means no file exists beforehand. Otherwise a real study is built there and
        // then overwritten with this text.
        QTest::addColumn<QString>("existing"); // content of the chosen file beforehand, "" for none
        QTest::addColumn<int>(
            "overwriteAnswer");               // answer to the overwrite question, 0 when not asked
        QTest::addColumn<bool>("chooseFile"); // false: the save dialog is cancelled
        QTest::addColumn<bool>("detailsOk");  // false: the study-information dialog is cancelled
        QTest::addColumn<bool>("created");
        QTest::newRow("new file") << "" << 0 << true << true << true;
        QTest::newRow("save dialog cancelled") << "" << 0 << false << true << false;
        QTest::newRow("details cancelled") << "" << 0 << true << false << false;
        // Prompt answers travel as ints in this column, and 0 means no overwrite question is
        // scripted.
        QTest::newRow("existing file replaced")
            << "old study" << int(Prompt::Yes) << true << true << true;
        QTest::newRow("existing file, details cancelled")
            << "old study" << int(Prompt::Yes) << true << false << false;
        QTest::newRow("existing file, overwrite cancelled")
            << "old study" << int(Prompt::Cancel) << true << true << false;
    }
    void newSite()
    {
        QFETCH(QString, existing);
        QFETCH(int, overwriteAnswer);
        QFETCH(bool, chooseFile);
        QFETCH(bool, detailsOk);
        QFETCH(bool, created);
        const QString target = work.file(QStringLiteral("New.VXS"));
        if (!existing.isEmpty()) {
            // The replaced study's backup must not follow the new one.
            StudyFixture::makeStudy(target);
            QVERIFY(StudyBackup::Make(target));
            QVERIFY(TestEnvironment::writeFile(target, existing.toUtf8()));
            QVERIFY(TestEnvironment::writeFile(target + QStringLiteral("-journal"), "old journal"));
        }
        // Snapshot taken before the command runs, so a failed creation can be checked for leaving
        // nothing new behind.
        const QStringList before = filesInFolder();

        ScriptedPrompts prompts;
        // An overwrite answer is scripted only for rows where the question is expected.
        if (overwriteAnswer)
            prompts.answer(Prompt::Answer(overwriteAnswer));
        if (chooseFile)
            prompts.chooseFile(target);
        ScriptedDetails details;
        if (detailsOk)
            details.answer = Details {QStringLiteral("Trial, phase 2"), QStringLiteral("A. Author"),
                QStringLiteral("first\nsecond")};
        details.install();

        clsDBWrapper wrapper;
        wrapper.setClsDB32(std::make_shared<clsDB32API>());
        // Returns true only when the study was created and now stands at the chosen path.
        QCOMPARE(wrapper.mnuNewSite_Click(), created);

        // The save dialog is asked for exactly once, whatever happens afterwards, with a fixed
        // title and default file name.
        QCOMPARE(prompts.fileRequests.size(), 1);
        QCOMPARE(prompts.fileRequests.first().title, QStringLiteral("New Vigitrax Study"));
        QCOMPARE(prompts.fileRequests.first().fileName, QStringLiteral("Untitled.VXS"));
        // The study-information dialog shows only after a file is chosen and any overwrite
        // question is answered Yes. The "details cancelled" rows still show it.
        const bool dialogShown = chooseFile && overwriteAnswer != int(Prompt::Cancel);
        QCOMPARE(details.shownWith.size(), dialogShown ? 1 : 0);
        if (dialogShown) {
            // A new study starts the dialog with an empty name and an empty comment.
            QCOMPARE(details.shownWith.first().name, QString());
            QCOMPARE(details.shownWith.first().comment, QString());
        }
        if (created) {
            QCOMPARE(storedName(target), QStringLiteral("Trial, phase 2"));
            // The wrapper's database object now has the new study loaded under the chosen path.
            // The study's stored name, author and comment come from the dialog's answer.
            QCOMPARE(wrapper.clsMyDB()->Site().filename, target);
            QCOMPARE(wrapper.clsMyDB()->Site().Name, QStringLiteral("Trial, phase 2"));
            QString name, author, comment;
            wrapper.clsMyDB()->GetUserDBFields(name, author, comment);
            QCOMPARE(author, QStringLiteral("A. Author"));
            QCOMPARE(comment, QStringLiteral("first\nsecond"));
            // Only the new study remains: no build file, no backup of the replaced study and no
            // old journal.
            QCOMPARE(filesInFolder(), QStringList {QStringLiteral("New.VXS")});
        } else {
            // A refused or cancelled creation leaves the folder listing unchanged, and leaves any
            // existing file with its old bytes.
            QCOMPARE(filesInFolder(), before);
            if (!existing.isEmpty())
                QCOMPARE(TestEnvironment::readFile(target), existing.toUtf8());
        }
    }

    void newSiteStartFolder_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("remembered folder") << true;
        QTest::newRow("working folder when none is remembered") << false;
    }
    void newSiteStartFolder()
    {
        QFETCH(bool, remembered);
        // A second folder, so a remembered start folder can be told apart from the working folder.
        const QString other = work.file(QStringLiteral("elsewhere/"));
        QVERIFY(QDir().mkpath(other));
        // Remembers the folder under the same setting that the file dialogs read their start
        // folder from.
        if (remembered)
            INISettings::SaveINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey, other,
                QString(), INISettings::UseStore);
        ScriptedPrompts prompts;
        prompts.chooseFile(work.file(QStringLiteral("sub/Made.VXS")));
        // The chosen file's folder must exist before the study can be built there.
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("sub"))));
        ScriptedDetails details;
        details.answer = Details {QStringLiteral("S"), QString(), QString()};
        details.install();
        clsDBWrapper wrapper;
        wrapper.setClsDB32(std::make_shared<clsDB32API>());
        QVERIFY(wrapper.mnuNewSite_Click());
        // The save dialog starts in the remembered folder when there is one, otherwise in the work
        // folder.
        QCOMPARE(prompts.fileRequests.first().folder, remembered ? other : work.folder());
        // A dialog given its start folder remembers nothing.
        QCOMPARE(INISettings::ReadINIValue(FileUtils::FileSection, FileUtils::FileOpenDirKey,
                     QStringLiteral("<none>"), INISettings::TypeWholeText, QString(),
                     INISettings::UseStore)
                     .toString(),
            remembered ? other : QStringLiteral("<none>"));
    }

    // A study in use (here or elsewhere) is not replaced; a creation cancelled
    // through the alert leaves nothing behind.
    void newSiteRefused_data()
    {
        // Each road names one reason the existing study at the chosen path must survive.
        QTest::addColumn<QString>("road");
        QTest::newRow("chosen study held by another process") << "foreign";
        QTest::newRow("chosen study open here") << "here";
        QTest::newRow("creation alert cancelled") << "alert";
    }
    void newSiteRefused()
    {
        QFETCH(QString, road);
        const QString target = work.file(QStringLiteral("Busy.VXS"));
        // The study's stored name "Busy" is checked again at the end, to show it was never
        // replaced.
        StudyFixture::makeStudy(target, QStringLiteral("Busy"));
        const QByteArray original = TestEnvironment::readFile(target);
        // Only set for the "foreign" road. Its lock on the study is released by reset() before the
        // files are inspected.
        std::unique_ptr<ForeignHolder> foreign;
        // A second database object in this process. It has the study open only on the "here" road.
        clsDB32API here;
        if (road == QLatin1String("foreign"))
            foreign = std::make_unique<ForeignHolder>(target);
        if (road == QLatin1String("here"))
            QVERIFY(here.LoadSite(target));
        ScriptedPrompts prompts;
        // The overwrite question, if asked, is answered Yes, so any refusal must come from the
        // study being in use or from the alert.
        prompts.answer(Prompt::Yes);
        prompts.chooseFile(target);
        ScriptedDetails details;
        details.answer = Details {QStringLiteral("Replacement"), QString(), QString()};
        details.install();
        clsDBWrapper wrapper;
        wrapper.setClsDB32(std::make_shared<clsDB32API>());
        if (road == QLatin1String("alert"))
            connect(&wrapper, &clsDBWrapper::AlertMessage, [](const QString& text, qint16& code) {
                if (text.startsWith(QLatin1String(" Creating new study in ")))
                    code = -1;
            });
        if (road == QLatin1String("alert")) {
            QVERIFY(!wrapper.mnuNewSite_Click());
        } else if (road == QLatin1String("here")) {
            // The dialog refuses the open study's file before anything else,
            // naming the study, and comes back for another name.
            QVERIFY(!wrapper.mnuNewSite_Click());
            // The refusal comes before any overwrite or details question, and the save dialog is
            // then asked for a second time.
            QCOMPARE(prompts.fileRequests.size(), 2);
            // The target path fills both %1 places in the message.
            QCOMPARE(prompts.shown.first().text,
                QStringLiteral("The file %1 cannot be replaced: it is the file of the open study "
                               "%1.\r\nPlease choose another name.")
                    .arg(target));
        } else {
            // On the "foreign" road the lock held by the other holder makes the command throw
            // DatabaseError rather than return false.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, wrapper.mnuNewSite_Click());
        }
        // The study open here stays open: a blank path keeps it.
        QCOMPARE(here.LoadSite(QString()), road == QLatin1String("here"));
        // Releases the foreign lock before the folder and file are inspected.
        foreign.reset();
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Busy.VXS")});
        // The bytes are compared on the roads where `here` does not have the study open.
        if (road != QLatin1String("here"))
            QCOMPARE(TestEnvironment::readFile(target), original);
        QCOMPARE(storedName(target), QStringLiteral("Busy"));
    }

    void databaseProperties_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK saves") << true;
        QTest::newRow("Cancel keeps") << false;
    }
    void databaseProperties()
    {
        QFETCH(bool, ok);
        const QString study = work.file(QStringLiteral("Props.VXS"));
        // The study starts with a known name, author and comment, which the dialog must show as
        // its starting texts.
        StudyFixture::makeStudy(
            study, QStringLiteral("Before"), QStringLiteral("Auth"), QStringLiteral("Note"));
        ScriptedDetails details;
        if (ok)
            details.answer = Details {
                QStringLiteral("After"), QStringLiteral("New author"), QStringLiteral("New note")};
        details.install();
        clsDBWrapper wrapper;
        auto db = std::make_shared<clsDB32API>();
        // The study must be loaded before the wrapper gets the object, because the dialog is
        // filled from the open study.
        QVERIFY(db->LoadSite(study));
        wrapper.setClsDB32(db);
        // Shows the study-information dialog filled from the open study. On OK the answer is
        // saved; on Cancel nothing changes.
        wrapper.mnuDatabaseProperties_Click();
        QCOMPARE(details.shownWith.size(), 1);
        QCOMPARE(details.shownWith.first().name, QStringLiteral("Before"));
        QCOMPARE(details.shownWith.first().author, QStringLiteral("Auth"));
        QCOMPARE(details.shownWith.first().comment, QStringLiteral("Note"));
        // The dialog is opened with help topic number 11800.
        QCOMPARE(details.helpContexts.first(), 11800);
        // The loaded object's name changes only when the dialog answered OK.
        QCOMPARE(db->Site().Name, ok ? QStringLiteral("After") : QStringLiteral("Before"));
    }
};

QTEST_GUILESS_MAIN(tst_clsDBWrapper)
#include "tst_clsDBWrapper.moc"
