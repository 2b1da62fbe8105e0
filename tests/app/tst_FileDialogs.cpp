// Tests of the open and save dialogs through scripted file choices: the title,
// start folder and filter shown, the remembered folder, the forced extension
// and the question before an existing file is taken.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/FileDialogs.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "platform/ScriptedPrompts.h"
#include "platform/StudyFileGuard.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

using namespace FileUtils;

namespace {

QString storedFolder()
{
    return INISettings::ReadINIValue(FileSection, FileOpenDirKey, QStringLiteral("<none>"),
        INISettings::TypeWholeText, QString(), INISettings::UseStore)
        .toString();
}

// The dialogs below start from this stored folder and update it, as the tests show.
void storeFolder(const QString& folder)
{
    INISettings::SaveINISetting(
        FileSection, FileOpenDirKey, folder, QString(), INISettings::UseStore);
}

} // namespace

class tst_FileDialogs : public QObject {
    Q_OBJECT
private:
    WorkFolder work;

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(work.reset());
    }
    void init()
    {
        // Before each test the help file becomes a new path with a random name in a folder that
        // does not exist.
        ProgramState::Current().helpFile = QStringLiteral("/nowhere/dialogs-")
            + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".chm");
    }

    void qtFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        // Pipe-separated description and pattern pairs become entries joined by ;; and a
        // description that already shows its pattern in parentheses is kept as it is.
        QTest::newRow("descriptions naming their patterns")
            << "Vigitrax Studies (*.VXS)|*.VXS|All Files (*.*)|*.*"
            << "Vigitrax Studies (*.VXS);;All Files (*.*)";
        // When the description lacks its pattern, the pattern is added in parentheses: Studies and
        // *.VXS give Studies (*.VXS).
        QTest::newRow("pattern not in the description") << "Studies|*.VXS"
                                                        << "Studies (*.VXS)";
        // Semicolons in the pattern become spaces; (*.txt *.csv) is not in the description, so it
        // is added after it.
        QTest::newRow("several patterns") << "Text (*.txt;*.csv)|*.txt;*.csv"
                                          << "Text (*.txt;*.csv) (*.txt *.csv)";
        // A last description with no pattern after it is dropped.
        QTest::newRow("odd field left over") << "Studies (*.VXS)|*.VXS|Stray"
                                             << "Studies (*.VXS)";
    }
    void qtFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(QtFilterOf(filter), qt);
    }

    void openDialog_data()
    {
        QTest::addColumn<QString>("remembered"); // "" when none is stored
        QTest::addColumn<QString>("startsIn");
        QTest::newRow("remembered folder") << "/data/studies/"
                                           << "/data/studies/";
        // With nothing remembered, the dialog starts in the user data folder set below.
        QTest::newRow("working folder when none is remembered") << ""
                                                                << "/work/user/";
    }
    void openDialog()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, startsIn);
        ProgramState::Current().userDataFolder = QStringLiteral("/work/user/");
        if (!remembered.isEmpty())
            storeFolder(remembered);
        ScriptedPrompts prompts;
        // chooseFile queues the path that the next file dialog returns as the user's choice.
        prompts.chooseFile(work.file(QStringLiteral("chosen/Trial.VXS")));
        const QString chosen
            = ShowOpenFileDialog(QStringLiteral("Vigitrax Study"), QStringLiteral("VXS"), QString(),
                QStringLiteral("Vigitrax Studies (*.VXS)|*.VXS|All Files (*.*)|*.*"));
        QCOMPARE(chosen, work.file(QStringLiteral("chosen/Trial.VXS")));
        QCOMPARE(prompts.fileRequests.size(), 1);
        const Prompt::FileRequest& request = prompts.fileRequests.first();
        QCOMPARE(request.kind, Prompt::FileDialogKind::Open);
        // The title is "Open " followed by the kind name passed in.
        QCOMPARE(request.title, QStringLiteral("Open Vigitrax Study"));
        QCOMPARE(request.folder, startsIn);
        QCOMPARE(request.fileName, QString());
        QCOMPARE(request.filter, QStringLiteral("Vigitrax Studies (*.VXS);;All Files (*.*)"));
        // After a choice, the remembered folder becomes the chosen file's folder, with a trailing
        // slash.
        QCOMPARE(storedFolder(), work.file(QStringLiteral("chosen/")));
    }

    void openCancelled()
    {
        storeFolder(QStringLiteral("/kept/"));
        ScriptedPrompts prompts; // no choice: the dialog is cancelled
        QCOMPARE(ShowOpenFileDialog(QStringLiteral("Format"), QStringLiteral("fmt"),
                     QStringLiteral("last"), QStringLiteral("Formats|*.fmt")),
            QString());
        // The default name last gets the extension passed in, giving last.fmt, even though the
        // dialog is cancelled.
        QCOMPARE(prompts.fileRequests.first().fileName, QStringLiteral("last.fmt"));
        // Cancelling leaves the remembered folder as it was.
        QCOMPARE(storedFolder(), QStringLiteral("/kept/"));
    }

    void forcedExtension_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pickedFilter"); // 0-based
        QTest::addColumn<QString>("saved");
        const QString csv = QStringLiteral("(*.csv)|*.csv|All Files (*.*)|*.*");
        // A typed extension other than the forced one is replaced by the extension argument as
        // passed, CSV in upper case.
        QTest::newRow("other extension replaced") << csv << "report.txt" << 0 << "report.CSV";
        // An extension that matches apart from case is kept as typed.
        QTest::newRow("own extension kept as typed") << csv << "report.csv" << 0 << "report.csv";
        QTest::newRow("no extension gets one") << csv << "report" << 0 << "report.CSV";
        // Picking the *.* entry still forces the extension of the kind.
        QTest::newRow("all-files entry still forces") << csv << "report.txt" << 1 << "report.CSV";
        // A name ending in a dot is returned unchanged.
        QTest::newRow("name ending in a dot kept") << csv << "report." << 0 << "report.";
        // Picking entry 1, Data (*.dat), turns report.txt into report.dat, with the case of the
        // filter's pattern.
        QTest::newRow("picked entry's extension") << "Text (*.txt)|*.txt|Data (*.dat)|*.dat"
                                                  << "report.txt" << 1 << "report.dat";
        // Only the file name's extension counts; the dot in the folder v1.2 is ignored.
        QTest::newRow("dot in the folder only") << csv << "v1.2/report" << 0 << "v1.2/report.CSV";
        // With no filter, one is made from the kind name and extension, CSV Text (*.CSV), as
        // checked below.
        QTest::newRow("no filter: the kind's own") << ""
                                                   << "report.txt" << 0 << "report.CSV";
    }
    void forcedExtension()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(int, pickedFilter);
        QFETCH(QString, saved);
        ScriptedPrompts prompts;
        // The braced choice is an accepted dialog, its file and the 0-based filter entry picked.
        prompts.chooseFile({true, {work.file(typed)}, pickedFilter});
        QCOMPARE(ShowSaveFileDialog(QStringLiteral("CSV Text"), QStringLiteral("CSV"), QString(),
                     false, QStringLiteral("Save"), filter, work.path()),
            work.file(saved));
        QCOMPARE(prompts.fileRequests.first().title, QStringLiteral("Save CSV Text"));
        // The false passed to ShowSaveFileDialog reaches the request as overwritePrompt.
        QCOMPARE(prompts.fileRequests.first().overwritePrompt, false);
        if (filter.isEmpty())
            QCOMPARE(prompts.fileRequests.first().filter, QStringLiteral("CSV Text (*.CSV)"));
    }

    // DOCUMENTS stands for the user's documents folder, CHOSEN for the folder
    // of the file chosen; an empty remembered folder is none stored.
    void saveFolder_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<QString>("startsIn");
        QTest::addColumn<QString>("rememberedAfter");
        // A start folder given by the caller is used, and the remembered folder is not changed.
        QTest::newRow("own start folder: nothing remembered") << "/before/"
                                                              << "/given/"
                                                              << "/given/"
                                                              << "/before/";
        // Without a start folder, the dialog starts in the remembered folder and then remembers
        // the folder of the file chosen.
        QTest::newRow("no start folder: the chosen one remembered") << "/before/"
                                                                    << ""
                                                                    << "/before/"
                                                                    << "CHOSEN";
        // With neither a start folder nor a remembered one, the dialog starts in the documents
        // folder.
        QTest::newRow("no folder yet: the documents folder") << ""
                                                             << ""
                                                             << "DOCUMENTS"
                                                             << "CHOSEN";
    }
    void saveFolder()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, startFolder);
        QFETCH(QString, startsIn);
        QFETCH(QString, rememberedAfter);
        // The documents folder must be non-empty and differ from the current folder, so that
        // falling back to the current folder would fail this row.
        if (startsIn == QLatin1String("DOCUMENTS")) {
            startsIn = INISettings::GetPersonalFolder();
            QVERIFY(!startsIn.isEmpty());
            QVERIFY(startsIn != QDir::currentPath());
        }
        if (!remembered.isEmpty())
            storeFolder(remembered);
        ScriptedPrompts prompts;
        prompts.chooseFile(work.file(QStringLiteral("out/New.VXS")));
        QCOMPARE(
            ShowSaveFileDialog(QStringLiteral("Vigitrax Study"), QStringLiteral("VXS"),
                QStringLiteral("Untitled"), false, QStringLiteral("New"), QString(), startFolder),
            work.file(QStringLiteral("out/New.VXS")));
        const Prompt::FileRequest& request = prompts.fileRequests.first();
        QCOMPARE(request.folder, startsIn);
        // The default name Untitled gets the extension VXS.
        QCOMPARE(request.fileName, QStringLiteral("Untitled.VXS"));
        QCOMPARE(request.title, QStringLiteral("New Vigitrax Study"));
        QCOMPARE(storedFolder(),
            rememberedAfter == QLatin1String("CHOSEN") ? work.file(QStringLiteral("out/"))
                                                       : rememberedAfter);
    }

    // The system's pseudo-file folders (/proc, /sys, /dev) are never opened nor
    // remembered, however the dialog would come to them: the documents folder
    // stands in. DOCUMENTS, CHOSEN and LINK (a link in the work folder to
    // /proc) as in saveFolder; each choice (file names) is made in turn, and
    // the dialogs then start in the folders given.
    void systemFoldersAreNeverOpenedNorRemembered_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("startsIn");
        QTest::addColumn<QString>("rememberedAfter");
        // A remembered /proc folder is not opened; the dialog starts in the documents folder, and
        // the chosen folder is remembered afterwards.
        QTest::newRow("remembered /proc")
            << "/proc/self/"
            << ""
            << "VXS" << QStringList {"CHOSEN"} << QStringList {"DOCUMENTS"} << "CHOSEN";
        // The link in the work folder leads to /proc, so the link is followed and handled like
        // /proc itself.
        QTest::newRow("remembered, a link to /proc")
            << "LINK"
            << ""
            << "VXS" << QStringList {"CHOSEN"} << QStringList {"DOCUMENTS"} << "CHOSEN";
        // A file chosen in /proc is still returned, but its folder is not remembered, and /before/
        // stays.
        QTest::newRow("chosen in /proc: not remembered")
            << "/before/"
            << ""
            << "VXS" << QStringList {"/proc/vigitrax-test.VXS"} << QStringList {"/before/"}
            << "/before/";
        // Choosing /dev/null brings the dialog back, this time in the documents folder, and the
        // second choice is the one remembered.
        QTest::newRow("refused in /dev: shown again in the documents")
            << "/before/"
            << ""
            << "" << QStringList {"/dev/null", "CHOSEN"} << QStringList {"/before/", "DOCUMENTS"}
            << "CHOSEN";
        // /dev/shm is handled as an ordinary folder, so only some paths under /dev are left out.
        QTest::newRow("/dev/shm is a folder like any")
            << "/dev/shm/"
            << ""
            << "VXS" << QStringList {"CHOSEN"} << QStringList {"/dev/shm/"} << "CHOSEN";
        // A given start folder under /sys is replaced by the documents folder; because a start
        // folder was given, the remembered folder stays /before/.
        QTest::newRow("given start folder in /sys")
            << "/before/"
            << "/sys/kernel"
            << "VXS" << QStringList {"CHOSEN"} << QStringList {"DOCUMENTS"} << "/before/";
    }
    void systemFoldersAreNeverOpenedNorRemembered()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, startFolder);
        QFETCH(QString, extension);
        QFETCH(QStringList, choices);
        QFETCH(QStringList, startsIn);
        QFETCH(QString, rememberedAfter);
        const QString documents = INISettings::GetPersonalFolder();
        const QString chosen = work.file(QStringLiteral("out/New.VXS"));
        const QString link = work.file(QStringLiteral("proc"));
        // A link left from an earlier row is removed first, because QFile::link fails when the
        // link name already exists.
        QFile::remove(link);
        QVERIFY(QFile::link(QStringLiteral("/proc"), link));
        const auto named = [&](const QString& name) {
            return name == QLatin1String("DOCUMENTS") ? documents
                : name == QLatin1String("CHOSEN")     ? chosen
                : name == QLatin1String("LINK")       ? link
                                                      : name;
        };
        storeFolder(named(remembered));
        ScriptedPrompts prompts;
        for (const QString& choice : choices)
            prompts.chooseFile(named(choice));
        // Only where the dialogs start counts here, not the file chosen.
        (void)ShowSaveFileDialog(QStringLiteral("Vigitrax Study"), extension,
            QStringLiteral("Untitled"), false, QStringLiteral("Save"), QString(), startFolder);
        // Each file dialog shown records one request, so the count matches the folders expected.
        QCOMPARE(prompts.fileRequests.size(), startsIn.size());
        for (qsizetype i = 0; i < startsIn.size(); ++i)
            QCOMPARE(prompts.fileRequests.at(i).folder, named(startsIn.at(i)));
        QCOMPARE(storedFolder(),
            rememberedAfter == QLatin1String("CHOSEN") ? work.file(QStringLiteral("out/"))
                                                       : rememberedAfter);
        // The open dialog starts where the save dialog left the setting.
        (void)ShowOpenFileDialog(QStringLiteral("Vigitrax Study"), QStringLiteral("VXS"), QString(),
            QStringLiteral("Studies|*.VXS"));
        QCOMPARE(prompts.fileRequests.last().folder,
            rememberedAfter == QLatin1String("CHOSEN") ? work.file(QStringLiteral("out/"))
                                                       : rememberedAfter);
    }

    // The question before an existing file: Yes takes the name without deleting
    // the file, No shows the dialog again on that name, Cancel gives nothing.
    void overwrite_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("choices"); // file names, in order
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("dialogs");
        // The answers queued go to the overwrite question; Yes returns old.VXS itself.
        QTest::newRow("Yes") << QList<int> {Prompt::Yes} << QStringList {"old.VXS"} << "old.VXS"
                             << 1;
        QTest::newRow("Cancel") << QList<int> {Prompt::Cancel} << QStringList {"old.VXS"} << ""
                                << 1;
        QTest::newRow("No, then a new name")
            << QList<int> {Prompt::No} << QStringList {"old.VXS", "fresh.VXS"} << "fresh.VXS" << 2;
        // Only one file choice is queued, so the dialog shown again after No returns nothing and
        // the result is empty.
        QTest::newRow("No, then the dialog cancelled")
            << QList<int> {Prompt::No} << QStringList {"old.VXS"} << "" << 2;
    }
    void overwrite()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, choices);
        QFETCH(QString, result);
        QFETCH(int, dialogs);
        const QString old = work.file(QStringLiteral("old.VXS"));
        QVERIFY(TestEnvironment::writeFile(old, "precious"));
        ScriptedPrompts prompts;
        for (int a : answers)
            prompts.answer(Prompt::Answer(a));
        for (const QString& c : choices)
            prompts.chooseFile(work.file(c));
        const QString chosen
            = ShowSaveFileDialog(QStringLiteral("Vigitrax Study"), QStringLiteral("VXS"),
                QStringLiteral("Untitled"), true, QStringLiteral("New"), QString(), work.path());
        QCOMPARE(chosen, result.isEmpty() ? QString() : work.file(result));
        QCOMPARE(prompts.fileRequests.size(), dialogs);
        // The old file keeps its content in every row: answering Yes takes the name without
        // deleting the file.
        QCOMPARE(TestEnvironment::readFile(old), QByteArray("precious"));
        // Exactly one question is asked, even in the row where No is followed by fresh.VXS, since
        // that file does not exist.
        QCOMPARE(prompts.shown.size(), 1);
        const Prompt::Message& question = prompts.shown.first();
        QCOMPARE(question.title, QStringLiteral("Overwrite Vigitrax Study"));
        QCOMPARE(question.text,
            QStringLiteral("The file ") + old
                + QStringLiteral(" already contains data.\r\nWould you like to delete the existing "
                                 "file and create a new one with the same name?"));
        QCOMPARE(question.icon, Prompt::Icon::Question);
        QCOMPARE(question.buttons, Prompt::Buttons::YesNoCancel);
        QCOMPARE(question.defaultButton, 2);
        if (dialogs > 1) {
            // The dialog shown again after No opens in the folder of the refused name, with that
            // name filled in.
            QCOMPARE(prompts.fileRequests.at(1).folder, work.folder());
            QCOMPARE(prompts.fileRequests.at(1).fileName, QStringLiteral("old.VXS"));
        }
    }

    // A name that is a symbolic link is asked about as the writing goes: the
    // file it leads to is replaced and the link stays, or, for a link to
    // nothing, the link itself is replaced. The open study's file, by its own
    // name, a link or a hard link, is refused before any question, naming the
    // study, and the dialog comes back. Both save dialogs alike.
    void linksAndTheOpenStudy_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("told"); // {work} for the folder
        const QString toTheFile = QStringLiteral(
            "The file {work}/link.VXS is a symbolic link to {work}/real/file.VXS, which is "
            "replaced by the new file; the link stays as it is.\r\nWould you like to go on?");
        const QString toNothing = QStringLiteral(
            "The file {work}/dangling.VXS is a symbolic link to {work}/real/gone.VXS, which does "
            "not exist; the link itself is replaced by the new file.\r\nWould you like to go on?");
        const QString refused = QStringLiteral(
            "The file {work}/%1 cannot be replaced: it is the file of the open study "
            "{work}/study.VXS.\r\nPlease choose another name.");
        // Every case runs once through ShowSaveFileDialog and once through ChooseSaveName.
        for (const char* dialog : {"save", "choose"}) {
            QTest::addRow("%s: a link to a file", dialog) << dialog << "link.VXS" << toTheFile;
            QTest::addRow("%s: a link to nothing", dialog) << dialog << "dangling.VXS" << toNothing;
            for (const char* name : {"study.VXS", "to-study.VXS", "hard.VXS"})
                QTest::addRow("%s: the open study as %s", dialog, name)
                    << dialog << name << refused.arg(QLatin1String(name));
        }
    }
    void linksAndTheOpenStudy()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, name);
        QFETCH(QString, told);
        // The folder is reset for each row, since every row creates the same links and files
        // again.
        QVERIFY(work.reset());
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("real")));
        QVERIFY(TestEnvironment::writeFile(work.file(QStringLiteral("real/file.VXS")), "kept"));
        QVERIFY(QFile::link(
            work.file(QStringLiteral("real/file.VXS")), work.file(QStringLiteral("link.VXS"))));
        QVERIFY(QFile::link(
            work.file(QStringLiteral("real/gone.VXS")), work.file(QStringLiteral("dangling.VXS"))));
        const QString study = work.file(QStringLiteral("study.VXS"));
        QVERIFY(TestEnvironment::writeFile(study, "the study"));
        QVERIFY(QFile::link(study, work.file(QStringLiteral("to-study.VXS"))));
        // POSIX link() makes a hard link and returns 0 on success; QFile::link makes only symbolic
        // links.
        QCOMPARE(::link(QFile::encodeName(study).constData(),
                     QFile::encodeName(work.file(QStringLiteral("hard.VXS"))).constData()),
            0);
        // A hard link shares the study's device and inode, and following either symbolic link
        // reaches the same pair, so all three names lead to the held file.
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(study).constData(), &info), 0);
        StudyFileGuard::Hold(study, info.st_dev, info.st_ino);
        // The scope guard releases the hold on every exit, including an early return from a failed
        // QCOMPARE, so a later row never finds the study still held.
        const auto release
            = qScopeGuard([&info] { StudyFileGuard::Release(info.st_dev, info.st_ino); });
        const bool refusal = told.contains(QLatin1String("cannot be replaced"));

        ScriptedPrompts prompts;
        prompts.chooseFile(work.file(name));
        // A refusal brings the dialog back, so a second name is queued for it; otherwise the link
        // question is answered Yes.
        if (refusal)
            prompts.chooseFile(work.file(QStringLiteral("fresh.VXS")));
        else
            prompts.answer(Prompt::Yes);
        QString chosen;
        if (dialog == QLatin1String("save")) {
            chosen = ShowSaveFileDialog(QStringLiteral("Vigitrax Study"), QStringLiteral("VXS"),
                QStringLiteral("Untitled"), true, QStringLiteral("New"), QString(), work.path());
        } else {
            // ChooseSaveName takes a request built by the caller instead of a kind name and a
            // filter.
            Prompt::FileRequest request;
            request.kind = Prompt::FileDialogKind::Save;
            request.title = QStringLiteral("Save Format");
            request.overwritePrompt = true;
            chosen = ChooseSaveName(request, QStringLiteral("VXS"));
        }
        QCOMPARE(chosen, work.file(refusal ? QStringLiteral("fresh.VXS") : name));
        // Exactly one message is shown in every row: the link question or the refusal.
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().text,
            QString(told).replace(QStringLiteral("{work}"), work.path()));
        QCOMPARE(prompts.fileRequests.size(), refusal ? 2 : 1);
        // Neither the study nor the link's target is written, since the dialogs only choose names.
        QCOMPARE(TestEnvironment::readFile(study), QByteArray("the study"));
        QCOMPARE(TestEnvironment::readFile(work.file(QStringLiteral("real/file.VXS"))),
            QByteArray("kept"));
    }
};

QTEST_GUILESS_MAIN(tst_FileDialogs)
#include "tst_FileDialogs.moc"
