// MainTravenor: the start-up sequence.
#include "app/forms/MainTravenor.h"

#include "app/AppGlobals.h"
#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/ProgramIcon.h"
#include "app/forms/SplashWait.h"
#include "app/forms/Twips.h"
#include "app/forms/UnclaimedAltKeys.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmSplash.h"
#include "platform/Prompt.h"
#include "platform/WrittenFolders.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

namespace MainTravenor {

namespace {

[[nodiscard]] QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Longest wait for the splash window, in seconds.
constexpr int SplashWaitSeconds = 10;

} // namespace

QString CommandLineText(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

QString StudyPathFromCommandLine(const QString& commandLine)
{
    QString path = commandLine.trimmed();
    if (path.startsWith(QLatin1Char('"'))) {
        path.remove(0, 1);
        path.chop(1); // whatever the last character is (nothing left for a lone quote)
    }
    return path;
}

QString UserDataFolderFor(const QString& documentsFolder, const QString& allUsersProfile)
{
    if (!documentsFolder.isEmpty())
        return withSlash(QDir::fromNativeSeparators(documentsFolder)) + QStringLiteral("Vigitrax/");
    QString base;
    if (!allUsersProfile.isEmpty()) {
        base = QDir::fromNativeSeparators(allUsersProfile);
        if (!base.contains(QLatin1String("ProgramData"), Qt::CaseInsensitive))
            base = withSlash(base) + QStringLiteral("Application Data");
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }
    return withSlash(base) + QStringLiteral("Arbelon Systems/Vigitrax/");
}

bool SqliteDriverLoads()
{
    const QString name
        = QStringLiteral("driver-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (db.isValid()) {
            db.setDatabaseName(QStringLiteral(":memory:"));
            ok = db.open() && QSqlQuery(QStringLiteral("SELECT sqlite_version()"), db).next();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

void CheckDatabaseDriver()
{
    const QString warning = INISettings::ReadINIValue(QStringLiteral("Vigitrax"),
        QStringLiteral("MDACWarning"), QStringLiteral("ON"), INISettings::TypeText)
                                .toString();
    if (warning != QLatin1String("ON") || SqliteDriverLoads())
        return;
    Prompt::exclamation(QStringLiteral("Database Driver Missing"),
        QStringLiteral("Vigitrax cannot load the SQLite database driver of Qt (QSQLITE) on "
                       "this computer.\r\nThe driver is required for correct operation.\r\n\r\n"
                       "Please install the package libqt6sql6-sqlite."));
}

std::unique_ptr<frmMain> Main(
    const Options& options, const std::function<void(frmMain&)>& beforeOpen)
{
    // A relative study path on the command line means the folder the program
    // was started from, which step 5 replaces by the program folder.
    const QDir startFolder = QDir::current();

    // 1. Title and icon: the program's messages carry ApplicationTitle, and
    // so does a message box given no title of its own, which Qt titles with
    // the application's name. It is not made Qt's application display name,
    // which Qt would append to every window title ("Vigitrax - Trial —
    // Vigitrax"); titles are exactly the captions. Every window shows the
    // program's own icon.
    QCoreApplication::setApplicationName(ApplicationTitle);
    QGuiApplication::setWindowIcon(ProgramIcon::Icon());

    // 2. Program folder.
    ProgramState::Current().appFolder = QCoreApplication::applicationDirPath();

    // 3. Per-user data folder, created when missing. Its failure is not looked
    // at: CreateDirectoryPath has told the user, start-up goes on with the
    // folder's name, and each later write into it says when it fails.
    const QString userData = UserDataFolderFor(
        INISettings::GetPersonalFolder(), qEnvironmentVariable("ALLUSERSPROFILE"));
    ProgramState::Current().userDataFolder = userData;
    if (!FileUtils::DirExists(userData))
        (void)FileUtils::CreateDirectoryPath(userData);
    // Writers killed in an earlier session (an export, a PDF) left their
    // hidden temporaries beside the user's files, in folders the user may not
    // write to again: those whose writer is gone are removed now.
    WrittenFolders::CleanUp();

    // 4. Help file: the start page of the help folder; its base name also
    // names the settings store.
    ProgramState::Current().helpFile
        = QDir(AppGlobals::AppFolder()).filePath(QStringLiteral("help/Vigitrax.html"));
    HelpService::installF1Handler();
    UnclaimedAltKeys::install();
    // Prompts carry a topic's number (they sit below the topic names).
    Prompt::setHelpHandler([](int topic) { HelpService::showTopic(HelpTopic(topic)); });

    // 5. The engines read their templates by bare name from the current folder.
    const QString appFolder = AppGlobals::AppFolder().trimmed();
    if (!appFolder.isEmpty() && !QDir::setCurrent(appFolder))
        Prompt::exclamation(ApplicationTitle,
            QStringLiteral("Vigitrax could not make its program folder %1 the current folder.\r\n"
                           "Analyses may not find their template files.")
                .arg(QDir::toNativeSeparators(appFolder)));

    // 6. Default marker size.
    ProgramState::Current().defaultSymbolSize = INISettings::ReadINIValue(QStringLiteral("Main"),
        QStringLiteral("DefaultSymbolSize"), QStringLiteral("5"), INISettings::TypeInteger)
                                                    .toInt();

    // 7. Splash, only with an empty command line.
    const QString commandLine = CommandLineText(options.arguments);
    auto window = std::make_unique<frmMain>();
    QPointer<frmSplash> splash;
    if (commandLine.isEmpty()) {
        splash = new frmSplash();
        splash->show();
        if (splash->isMinimized()) {
            splash->close();
            window->setWindowState(Qt::WindowMinimized);
        }
    }

    // The main window's commands are wired before it shows: a key typed while
    // the splash shows ends the wait and runs its command at once (see 10).
    if (beforeOpen)
        beforeOpen(*window);

    // 8 and 9. Main window; a process started with a study sits beside the
    // first one. The window is placed before it shows (see shiftFromHome).
    if (!commandLine.trimmed().isEmpty())
        window->shiftFromHome(
            QPoint(Twips::toPixelsX(CommandLineShift), Twips::toPixelsY(CommandLineShift)));
    window->show();

    // 10. No input to the main window while the splash shows (at most 10 s);
    // a key typed then ends the wait and reaches the main window.
    if (options.splashWait)
        SplashWait::WaitForSplash(*window, SplashWaitSeconds);

    // 11. Database driver.
    CheckDatabaseDriver();

    // 12. Study from the command line.
    const QString study = StudyPathFromCommandLine(commandLine);
    if (!study.isEmpty()) {
        // A process started for a study that another process holds has done
        // its work once that process has come forward: its window closes now,
        // and with no window the caller runs no event loop, so the process
        // ends (an event loop that has not started cannot quit).
        bool handedOver = false;
        const QMetaObject::Connection watch = QObject::connect(
            window.get(), &frmMain::studyHandedOver, [&handedOver] { handedOver = true; });
        window->OpenTravenorSite(QDir::cleanPath(startFolder.absoluteFilePath(study)), -1);
        QObject::disconnect(watch);
        if (handedOver) {
            window->close();
            return nullptr;
        }
    }

    // 13.
    QCoreApplication::processEvents();
    return window;
}

} // namespace MainTravenor
