// FileDialogs: the program's open and save dialogs, shown through the prompt
// service (so tests script the user's choice). ShowOpenFileDialog and
// ShowSaveFileDialog start in the folder of the setting File/FileOpenDir,
// which the open dialog and a save dialog without a start folder of their own
// update with the folder the user chose. None changes the program's current
// folder, on which the engines rely. None opens or remembers a folder under
// /proc, /sys or /dev (SystemFolders): the user's documents folder stands in.
//
// Filters are written as pairs of description and pattern joined by "|", e.g.
// "Vigitrax Studies (*.VXS)|*.VXS|All Files (*.*)|*.*". Dialogs open over the
// active window, where the platform puts them.
#pragma once

#include "app/HelpTopic.h"
#include "platform/Prompt.h"

#include <QString>

namespace FileUtils {

// Settings section and key of the folder the dialogs start in.
inline const QString FileSection = QStringLiteral("File");
inline const QString FileOpenDirKey = QStringLiteral("FileOpenDir");

// "Open <kind>": only existing files can be chosen. The chosen path, or "" when
// cancelled. The name is prefilled with defaultName + "." + extension when a
// default name is given. help: the page F1 opens in the dialog (None: the
// page of the window it opens over).
[[nodiscard]] QString ShowOpenFileDialog(const QString& kind, const QString& extension,
    const QString& defaultName, const QString& filter, HelpTopic help = HelpTopic::None);

// "<titleWord> <kind>". The chosen path, or "" when cancelled. The extension is
// forced: a picked filter entry after the first whose pattern names an
// extension (not "*") replaces it, and a name that does not end in
// "." + extension (any case) or in "." gets it in place of its own.
// With askBeforeOverwrite an existing file brings the question "Overwrite
// <kind>": Yes takes the name, No shows the dialog again, Cancel gives "".
// Yes does not delete the file: the caller replaces it only once its new
// content is complete, so an abandoned save never costs the old file. A name
// that is a symbolic link is asked about as what the writing does (the file
// it leads to replaced, the link kept; or, for a link to nothing, the link
// replaced). A name where something other than a regular file stands (a
// FIFO, a device, a folder), and the open study's file by any name, link or
// hard link (StudyFileGuard), are refused at once with a message naming why
// (the study), and the dialog shows again.
// startFolder empty: the dialog starts in FileOpenDir (else the user's
// documents folder) and stores the chosen folder there; otherwise it starts in
// startFolder and stores nothing. help as for ShowOpenFileDialog. typed, when
// given, receives the name as the user chose it in the dialog, before its
// extension was forced ("" when cancelled), so that a caller can tell the user
// that the file it writes has another name.
[[nodiscard]] QString ShowSaveFileDialog(const QString& kind, const QString& extension,
    const QString& defaultName, bool askBeforeOverwrite, const QString& titleWord,
    const QString& filter, const QString& startFolder, HelpTopic help = HelpTopic::None,
    QString* typed = nullptr);

// The name chosen in the Save dialog of request, with "." + defaultExtension
// added when the name has no extension of its own (one the user typed stays).
// With request.overwritePrompt an existing file of that name, the one that
// will be written, brings the question "The file <path> already exists.\r\n
// Do you want to replace it?" under the dialog's title, No the default: Yes
// takes the name, No shows the dialog again with it; a link is asked about as
// ShowSaveFileDialog asks, and the open study's file (or what is no regular
// file) refused as it refuses, the dialog shown again. The dialog's own
// question is never asked: it would name the file without the extension. ""
// when the user cancels. The file is not touched: the caller replaces it.
[[nodiscard]] QString ChooseSaveName(Prompt::FileRequest request, const QString& defaultExtension);

// The dialogs' filter in Qt's form ("Description (pattern);;...") from a
// "|"-separated one; a description that does not end in its pattern gets it
// appended in parentheses, and ";" between patterns becomes a blank.
[[nodiscard]] QString QtFilterOf(const QString& filter);

} // namespace FileUtils
