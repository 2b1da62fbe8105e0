// MainTravenor: the program's start-up. Main() runs once per process before the
// event loop: application title and icon, program and per-user data folders,
// help file, current directory, default marker size, splash window, main
// window at its stored position (500 twips right and down when a study is named
// on the command line), the database driver check, and last the study named on
// the command line.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class frmMain;

namespace MainTravenor {

// The application title; message boxes without a title of their own show it.
inline const QString ApplicationTitle = QStringLiteral("Vigitrax");

// Offset in twips of the main window of a process started with a study.
inline constexpr int CommandLineShift = 500;

// The command-line text: the arguments after the program name joined by one
// blank, untrimmed (a lone argument of blanks stays blanks).
[[nodiscard]] QString CommandLineText(const QStringList& arguments);
// The study path named by a command-line text: trimmed; when it begins with a
// double quote, that quote and the last character are removed. "" when none.
[[nodiscard]] QString StudyPathFromCommandLine(const QString& commandLine);
// The per-user data folder (with a trailing "/"): "Vigitrax" in the documents
// folder, or, when there is none, "Arbelon Systems/Vigitrax" in the all-users
// application-data folder: allUsersProfile, with "/Application Data" appended
// when that does not contain "ProgramData" (any case). When allUsersProfile
// is empty too, the folder is under the generic per-user data location.
[[nodiscard]] QString UserDataFolderFor(
    const QString& documentsFolder, const QString& allUsersProfile);

// True when the SQLite driver of QtSql loads and opens a database in memory.
[[nodiscard]] bool SqliteDriverLoads();
// The driver check: only when the setting Vigitrax/MDACWarning is exactly "ON"
// (its default); tells the user when the driver does not load.
void CheckDatabaseDriver();

// Everything start-up can be told from outside (tests shorten it).
struct Options {
    QStringList arguments;  // the program's arguments, the program name first
    bool splashWait = true; // wait (at most 10 s) while the splash shows
};

// Runs the start-up sequence and answers the main window, shown. The caller
// owns it and runs the event loop. Null when the study of the command line was
// handed over to the process that holds it: the window has closed, and the
// process has nothing left to do. `beforeOpen` (may be empty) is called with
// the main window before it shows, so the caller can wire the main window's
// commands first: a key typed while the splash shows runs its command, and
// the study of the command line is handed to a wired window.
[[nodiscard]] std::unique_ptr<frmMain> Main(
    const Options& options, const std::function<void(frmMain&)>& beforeOpen = {});

} // namespace MainTravenor
