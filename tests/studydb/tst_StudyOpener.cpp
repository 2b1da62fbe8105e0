// Tests of opening and creating studies: a free study opened here with its
// backup, the recent list and the working folder; files that are missing, not
// studies or no regular files; new studies with and without a study open;
// the recent list and the Open dialog; the remembered dialog folder.
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "StudyOpenerFixture.h"
#include "TestEnvironment.h"
#include "app/FileDialogs.h"
#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/DBUtils.h"
#include "studydb/OpenStudyServer.h"
#include "studydb/StudyOpener.h"
#include "studydb/StudySql.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDBWrapper.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace StudyOpenerFixture;

namespace {

// The file name of the record of changes kept beside the backup at backup.
QString recordOf(const QString& backup)
{
    return QFileInfo(StudyBackup::JournalPathOf(backup)).fileName();
}

} // namespace

class tst_StudyOpener : public TestCase {
    Q_OBJECT
private slots:
    void opensAFreeStudy()
    {
        const QString s = study(QStringLiteral("studies/Trial.VXS"), QStringLiteral("Trial one"));
        QSignalSpy changed(opener.get(), &StudyOpener::studyChanged);
        opener->OpenTravenorSite(s, -1);

        QVERIFY(prompts->shown.isEmpty());
        QVERIFY(opener->StudyOpen());
        QCOMPARE(openName(), QStringLiteral("Trial one"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        QCOMPARE(DBUtils::GetStudyName(work.file(QStringLiteral("studies/Trial.BSS"))),
            QStringLiteral("Trial one"));
        QCOMPARE(mru->ITEM(1), s);
        QCOMPARE(storedRecentList(), QStringList {s});
        QCOMPARE(ProgramState::Current().userDataFolder, work.file(QStringLiteral("studies/")));

        // Another process asking for the study brings this one forward.
        QSignalSpy raise(opener.get(), &StudyOpener::raiseRequested);
        QVERIFY(OpenStudyServer::askToRaise(s));
        QCOMPARE(raise.count(), 1);

        // Closing properly removes the backup and the server.
        opener->CloseStudy();
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(
            filesInFolder(QStringLiteral("studies")), QStringList {QStringLiteral("Trial.VXS")});
        QVERIFY(!OpenStudyServer::askToRaise(s, 500));
    }

    void missingFile_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("listAfter");
        const QStringList list = {"/a.VXS", "/b.VXS", "GONE", "/d.VXS"};
        QTest::newRow("not from the list") << -1 << 0 << list;
        QTest::newRow("entry 3, removed")
            << 3 << int(Prompt::Yes) << QStringList {"/a.VXS", "/b.VXS", "/d.VXS"};
        QTest::newRow("entry 3, kept") << 3 << int(Prompt::No) << list;
    }
    void missingFile()
    {
        QFETCH(int, position);
        QFETCH(int, answer);
        QFETCH(QStringList, listAfter);
        const QString gone = work.file(QStringLiteral("gone/Lost.VXS"));
        for (const char* p : {"/a.VXS", "/b.VXS", "GONE", "/d.VXS"})
            mru->Add(
                QString::fromLatin1(p) == QLatin1String("GONE") ? gone : QString::fromLatin1(p),
                true);
        mru->Save();
        listAfter.replaceInStrings(QStringLiteral("GONE"), gone);
        if (answer)
            prompts->answer(Prompt::Answer(answer));
        QSignalSpy listChanged(opener.get(), &StudyOpener::recentListChanged);

        opener->OpenTravenorSite(QStringLiteral(" ") + gone + QStringLiteral(" "), position);

        const QString text = QStringLiteral("The study file ") + gone
            + QStringLiteral(" could not be found.\r\nPlease check that the drive is available and "
                             "that it has not been accidentally erased.");
        QCOMPARE(prompts->shown.size(), 1);
        const Prompt::Message& m = prompts->shown.first();
        QCOMPARE(m.title, QStringLiteral("Missing Study File"));
        if (position < 1) {
            QCOMPARE(m.text, text);
            QCOMPARE(m.icon, Prompt::Icon::Information);
            QCOMPARE(m.buttons, Prompt::Buttons::Ok);
        } else {
            QCOMPARE(m.text,
                text
                    + QStringLiteral(
                        "\r\n\r\nWould you like to remove the missing study file from the "
                        "list of recently used files?"));
            QCOMPARE(m.icon, Prompt::Icon::Question);
            QCOMPARE(m.buttons, Prompt::Buttons::YesNo);
            QCOMPARE(m.defaultButton, 2);
        }
        QCOMPARE(mru->NewEnum(), listAfter);
        QCOMPARE(storedRecentList(), listAfter);
        QCOMPARE(listChanged.count(), answer == int(Prompt::Yes) ? 1 : 0);
        QVERIFY(!opener->StudyOpen());
    }

    // Something that is no regular file where the study or a file beside it is expected (a
    // FIFO, on which SQLite would wait for good; a link to a device; a folder) is never
    // waited on. Where the study or SQLite's journal should be, the study is not opened and
    // that is told at once; where the backup should be, it is no copy of any study and is
    // left alone without a word, as the help says, the study opening with its backup beside
    // it under the other name.
    void noFileWhereOneIsExpected_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        const QList<std::pair<QByteArray, NotAFile::Kind>> kinds {{"FIFO", NotAFile::Kind::Fifo},
            {"device", NotAFile::Kind::DeviceLink}, {"folder", NotAFile::Kind::Folder}};
        for (const QByteArray name : {"Trial.VXS", "Trial.VXS-journal", "Trial.BSS"})
            for (const auto& [caption, kind] : kinds)
                QTest::newRow((name + ", " + caption).constData())
                    << QString::fromLatin1(name) << int(kind);
    }
    void noFileWhereOneIsExpected()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        const QString s = work.file(QStringLiteral("Trial.VXS"));
        if (name == QLatin1String("Trial.VXS"))
            MAKE_NOT_A_FILE(NotAFile::Kind(kind), s);
        else {
            study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
            MAKE_NOT_A_FILE(NotAFile::Kind(kind), work.file(name));
        }
        const QByteArray before = NotAFile::State(work.file(name));

        FifoWatchdog watchdog(work.file(name));
        opener->OpenTravenorSite(s, -1);
        QVERIFY2(watchdog.finished(), "the opening waited on the FIFO");

        QCOMPARE(NotAFile::State(work.file(name)), before);
        if (name == QLatin1String("Trial.BSS")) {
            QCOMPARE(prompts->titles(), QStringList());
            QCOMPARE(openName(), QStringLiteral("Trial"));
            QCOMPARE(StudyBackup::OwnBackupOf(s), work.file(QStringLiteral("Trial.VXS.BSS")));
            opener->CloseStudy();
            QCOMPARE(NotAFile::State(work.file(name)), before);
            return;
        }
        QCOMPARE(prompts->shown.size(), 1);
        const Prompt::Message& told = prompts->shown.first();
        QCOMPARE(told.title, QStringLiteral("Database Error"));
        QCOMPARE(told.text,
            name == QLatin1String("Trial.VXS")
                ? QStringLiteral("The study file %1 could not be opened: it is not a regular file.")
                      .arg(s)
                : QStringLiteral("The study file %1 could not be opened: the file %2 beside it is "
                                 "not a regular file.")
                      .arg(s, work.file(name)));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(mru->Count(), 0);
    }

    // A file that is not a study is refused with the reason; nothing changes.
    // With a study open here, it is not handed to a new process either.
    void notAStudy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("studyOpenHere");
        for (const bool openHere : {false, true}) {
            const char* const where = openHere ? ", a study open here" : "";
            QTest::addRow("text file%s", where)
                << QByteArray("Drug,AE,Date\r\nA,B,2010-01-01\r\n") << openHere;
            QTest::addRow("empty file%s", where) << QByteArray() << openHere;
            QTest::addRow("database without the study tables%s", where)
                << QByteArray("SQLITE") << openHere;
        }
    }
    void notAStudy()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, studyOpenHere);
        const QString first = study(QStringLiteral("open/First.VXS"), QStringLiteral("First"));
        if (studyOpenHere)
            opener->OpenTravenorSite(first, -1);
        const QStringList listBefore = mru->NewEnum();
        const QString folderBefore = ProgramState::Current().userDataFolder;
        const QString file = work.file(QStringLiteral("Other.VXS"));
        if (content == "SQLITE") {
            QSqlDatabase db = StudySql::Create(file);
            StudySql::Run(db, QStringLiteral("CREATE TABLE Drug (ID INTEGER PRIMARY KEY)"));
            StudySql::Close(db);
        } else
            QVERIFY(TestEnvironment::writeFile(file, content));
        QSignalSpy changed(opener.get(), &StudyOpener::studyChanged);

        opener->OpenTravenorSite(file, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Database Error")});
        QVERIFY(prompts->shown.first().text.startsWith(QStringLiteral("The study file ") + file
            + QStringLiteral(" could not be opened:\r\n")));
        QCOMPARE(opener->StudyOpen(), studyOpenHere);
        QVERIFY(started.isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(mru->NewEnum(), listBefore);
        QCOMPARE(ProgramState::Current().userDataFolder, folderBefore);
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Other.VXS")});
    }

    void newStudy_data()
    {
        QTest::addColumn<bool>("studyOpen");
        QTest::addColumn<bool>("created");
        QTest::newRow("none open, created") << false << true;
        QTest::newRow("none open, cancelled") << false << false;
        QTest::newRow("one open, created") << true << true;
        QTest::newRow("one open, cancelled") << true << false;
    }
    void newStudy()
    {
        QFETCH(bool, studyOpen);
        QFETCH(bool, created);
        const QString first = study(QStringLiteral("open/First.VXS"), QStringLiteral("First"));
        if (studyOpen)
            opener->OpenTravenorSite(first, -1);
        const QString fresh = work.file(QStringLiteral("new/Fresh.VXS"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("new"))));
        prompts->chooseFile(fresh);
        clsDBWrapper::setDetailsDialog([created](const clsDBWrapper::StudyDetails&, HelpTopic) {
            return created ? std::optional(clsDBWrapper::StudyDetails {
                       QStringLiteral("Fresh study"), QString(), QString()})
                           : std::nullopt;
        });
        const QString folderBefore = ProgramState::Current().userDataFolder;
        QSignalSpy changed(opener.get(), &StudyOpener::studyChanged);

        opener->mnuNewTravenorSite_Click();

        QVERIFY(prompts->shown.isEmpty());
        QCOMPARE(QFileInfo::exists(fresh), created);
        // A study created here has its runs beside it.
        QCOMPARE(ProgramState::Current().userDataFolder,
            created && !studyOpen ? work.file(QStringLiteral("new/")) : folderBefore);
        if (studyOpen) {
            QCOMPARE(openName(), QStringLiteral("First"));
            QCOMPARE(started,
                created ? QList<QStringList> {QStringList {fresh}} : QList<QStringList> {});
            QCOMPARE(changed.count(), 0);
            if (created) // closed again, so the new process can take it
                QVERIFY(!StudyLock::heldByAnyone(fresh));
            return;
        }
        QCOMPARE(opener->StudyOpen(), created);
        QCOMPARE(changed.count(), created ? 1 : 0);
        QCOMPARE(mru->NewEnum(), created ? QStringList {fresh} : QStringList {});
        if (created) {
            QCOMPARE(openName(), QStringLiteral("Fresh study"));
            // Opened as every study is, with its backup and the record of
            // its changes beside it.
            QCOMPARE(filesInFolder(QStringLiteral("new")),
                (QStringList {recordOf(work.file(QStringLiteral("new/Fresh.BSS"))), "Fresh.BSS",
                    "Fresh.VXS"}));
            QCOMPARE(StudyBackup::KindOf(fresh), StudyBackup::Kind::Own);
            QVERIFY(OpenStudyServer::askToRaise(fresh));
            opener->CloseStudy();
            QCOMPARE(
                filesInFolder(QStringLiteral("new")), QStringList {QStringLiteral("Fresh.VXS")});
        }
    }

    // A new study chosen as a link to a study elsewhere replaces that study, where the link
    // points, as every writer writes through a link: the link stays, and nothing is left of
    // the building in either folder.
    void newStudyThroughALink()
    {
        const QString old = study(QStringLiteral("elsewhere/Old.VXS"), QStringLiteral("Old"));
        const QString fresh = work.file(QStringLiteral("new/Fresh.VXS"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("new"))));
        QVERIFY(QFile::link(old, fresh));
        prompts->answer(Prompt::Yes); // overwrite the existing file
        prompts->chooseFile(fresh);
        clsDBWrapper::setDetailsDialog([](const clsDBWrapper::StudyDetails&, HelpTopic) {
            return std::optional(
                clsDBWrapper::StudyDetails {QStringLiteral("Fresh study"), QString(), QString()});
        });

        opener->mnuNewTravenorSite_Click();

        QCOMPARE(opener->StudyOpen(), true);
        QCOMPARE(openName(), QStringLiteral("Fresh study"));
        QCOMPARE(QFileInfo(fresh).symLinkTarget(), old);
        QCOMPARE(filesInFolder(QStringLiteral("new")),
            (QStringList {
                recordOf(work.file(QStringLiteral("new/Fresh.BSS"))), "Fresh.BSS", "Fresh.VXS"}));
        QCOMPARE(
            filesInFolder(QStringLiteral("elsewhere")), QStringList {QStringLiteral("Old.VXS")});
    }

    // A new study where none can be made says why in the user's words: a folder that takes no
    // new file (not the name of the file the study is built in, nor SQLite's words), or a
    // chosen name that is no regular file, which is left as it was.
    void newStudyThatCannotBeMade_data()
    {
        QTest::addColumn<int>("error"); // the folder's, 0 for none
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder not writable")
            << int(EACCES) << "The folder %1 cannot be written: Permission denied.";
        QTest::newRow("read-only disk")
            << int(EROFS)
            << "The folder %1 cannot be written: Path/File access error (the disk is read-only).";
    }
    void newStudyThatCannotBeMade()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        const QString fresh = work.file(QStringLiteral("new/Fresh.VXS"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("new"))));
        const QByteArray before = NotAFile::State(fresh);
        FileUtils::SetFileLayerHook([error](const QString& operation, const QString&) {
            return operation == QLatin1String("create") ? error : 0;
        });
        prompts->chooseFile(fresh);
        clsDBWrapper::setDetailsDialog([](const clsDBWrapper::StudyDetails&, HelpTopic) {
            return std::optional(
                clsDBWrapper::StudyDetails {QStringLiteral("Fresh study"), QString(), QString()});
        });

        opener->mnuNewTravenorSite_Click();
        FileUtils::SetFileLayerHook({});

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Database Error")});
        QCOMPARE(prompts->shown.last().text,
            QStringLiteral("The new study could not be created:\r\n")
                + reason.replace(QStringLiteral("%1"), work.file(QStringLiteral("new"))));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(NotAFile::State(fresh), before);
        // No study was begun beside it.
        QCOMPARE(QDir(work.file(QStringLiteral("new")))
                     .entryList({QStringLiteral("*.new")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // Something that is no regular file at the chosen name is refused as it is
    // chosen: never offered for deleting, no study details asked for, and the
    // dialog back for another name.
    void newStudyOntoWhatIsNoFile_data() { NotAFile::AddRows(); }
    void newStudyOntoWhatIsNoFile()
    {
        QFETCH(int, kind);
        const QString fresh = work.file(QStringLiteral("new/Fresh.VXS"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("new"))));
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), fresh);
        const QByteArray before = NotAFile::State(fresh);
        prompts->chooseFile(fresh);
        bool detailsAsked = false;
        clsDBWrapper::setDetailsDialog(
            [&detailsAsked](const clsDBWrapper::StudyDetails&, HelpTopic) {
                detailsAsked = true;
                return std::optional(clsDBWrapper::StudyDetails {
                    QStringLiteral("Fresh study"), QString(), QString()});
            });

        opener->mnuNewTravenorSite_Click();

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("New Vigitrax Study")});
        QCOMPARE(prompts->shown.first().text,
            QStringLiteral("The file %1 cannot be replaced: it is not a regular file.\r\n"
                           "Please choose another name.")
                .arg(fresh));
        QVERIFY(!detailsAsked);
        QCOMPARE(prompts->fileRequests.size(), 2);
        QCOMPARE(prompts->fileRequests.last().fileName, QStringLiteral("Fresh.VXS"));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(NotAFile::State(fresh), before);
    }

    void recentEntryOpens()
    {
        const QString a = study(QStringLiteral("A.VXS"), QStringLiteral("Study A"));
        const QString b = study(QStringLiteral("B.VXS"), QStringLiteral("Study B"));
        mru->Add(a, true);
        mru->Add(b, true);
        opener->mnuMRU_Click(1); // the second menu entry
        QCOMPARE(openName(), QStringLiteral("Study B"));
        QCOMPARE(mru->NewEnum(), (QStringList {b, a}));
    }

    // The Open dialog: the chosen file opens; with a study open, that study keeps
    // the folder just chosen.
    void openDialog()
    {
        const QString a = study(QStringLiteral("a/A.VXS"), QStringLiteral("Study A"));
        const QString b = study(QStringLiteral("b/B.VXS"), QStringLiteral("Study B"));
        prompts->chooseFile(a);
        opener->mnuOpenTravenorSite_Click();
        QCOMPARE(openName(), QStringLiteral("Study A"));
        QCOMPARE(prompts->fileRequests.first().title, QStringLiteral("Open Vigitrax Study"));
        QCOMPARE(prompts->fileRequests.first().filter,
            QStringLiteral("Vigitrax Studies (*.VXS);;All Files (*.*)"));

        prompts->chooseFile(b);
        opener->mnuOpenTravenorSite_Click();
        QCOMPARE(started, QList<QStringList> {QStringList {b}});
        QVariantList values;
        wrapper->clsMyDB()->ReadINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey,
            QStringLiteral("none"), QString(), values, 1, INISettings::TypeWholeText, 1);
        QCOMPARE(values.value(0).toString(), work.file(QStringLiteral("b/")));
    }

    void restoreFileOpenDir_data()
    {
        QTest::addColumn<bool>("fromStudy");
        QTest::addColumn<QString>(
            "folder"); // "FILES" a folder with a file, "EMPTY" one without, else as given
        QTest::addColumn<bool>("carried");
        QTest::newRow("study to program, folder with files") << true << "FILES" << true;
        QTest::newRow("study to program, empty folder") << true << "EMPTY" << false;
        QTest::newRow("study to program, missing folder") << true << "/no/such/folder/" << false;
        QTest::newRow("program to study, folder with files") << false << "FILES" << true;
        QTest::newRow("program to study, empty folder") << false << "EMPTY" << false;
    }
    void restoreFileOpenDir()
    {
        QFETCH(bool, fromStudy);
        QFETCH(QString, folder);
        QFETCH(bool, carried);
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("files"))));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("empty"))));
        QVERIFY(TestEnvironment::writeFile(work.file(QStringLiteral("files/x.txt")), "x"));
        if (folder == QLatin1String("FILES"))
            folder = work.file(QStringLiteral("files/"));
        else if (folder == QLatin1String("EMPTY"))
            folder = work.file(QStringLiteral("empty/"));

        opener->RestoreFileOpenDir(true); // no study open: nothing happens
        const QString s = study(QStringLiteral("S.VXS"), QStringLiteral("S"));
        opener->OpenTravenorSite(s, -1);
        clsDB32API* db = wrapper->clsMyDB();
        const auto program = [] {
            return INISettings::ReadINIValue(FileUtils::FileSection, FileUtils::FileOpenDirKey,
                QStringLiteral("none"), INISettings::TypeWholeText, QString(),
                INISettings::UseStore)
                .toString();
        };
        const auto inStudy = [db] {
            QVariantList values;
            db->ReadINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey,
                QStringLiteral("none"), QString(), values, 1, INISettings::TypeWholeText, 1);
            return values.value(0).toString();
        };
        if (fromStudy)
            db->SaveINISetting(
                FileUtils::FileSection, FileUtils::FileOpenDirKey, folder, QString(), 1);
        else
            INISettings::SaveINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey, folder,
                QString(), INISettings::UseStore);

        opener->RestoreFileOpenDir(fromStudy);
        if (fromStudy)
            QCOMPARE(program(), carried ? folder : QStringLiteral("none"));
        else
            QCOMPARE(inStudy(), carried ? folder : QStringLiteral("none"));
    }
};

int main(int argc, char** argv)
{
    if (int exitCode = 0; RunHelper(argc, argv, &exitCode))
        return exitCode;
    QCoreApplication app(argc, argv);
    tst_StudyOpener test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_StudyOpener.moc"
