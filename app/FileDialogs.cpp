// FileDialogs: open and save dialogs on the prompt service.
#include "app/FileDialogs.h"

#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "platform/Prompt.h"
#include "platform/SaveName.h"
#include "platform/SystemFolders.h"

#include <QFileInfo>

namespace FileUtils {

namespace {

// The system's pseudo-file folders (/proc, /sys, /dev) are never remembered,
// and one remembered before is not opened: the dialogs start in the user's
// documents folder instead (SystemFolders).
[[nodiscard]] QString storedFolder(const QString& fallback)
{
    // Read whole: a folder name may hold the settings' list delimiter.
    return SystemFolders::ForDialog(INISettings::ReadINIValue(FileSection, FileOpenDirKey, fallback,
        INISettings::TypeWholeText, QString(), INISettings::UseStore)
                                        .toString());
}

void storeFolderOf(const QString& path)
{
    const QString folder = GetFolderOfPath(path);
    if (SystemFolders::Holds(folder))
        return;
    INISettings::SaveINISetting(
        FileSection, FileOpenDirKey, folder, QString(), INISettings::UseStore);
}

[[nodiscard]] QString chosenPath(const Prompt::FileChoice& choice)
{
    if (!choice.accepted || choice.files.isEmpty())
        return QString();
    return choice.files.constFirst();
}

} // namespace

QString QtFilterOf(const QString& filter)
{
    const QStringList fields = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QString description = fields.at(i).trimmed();
        const QString pattern
            = fields.at(i + 1).trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString shown = QStringLiteral("(") + pattern + QStringLiteral(")");
        entries << (description.endsWith(shown) ? description
                                                : description + QLatin1Char(' ') + shown);
    }
    return entries.join(QStringLiteral(";;"));
}

QString ShowOpenFileDialog(const QString& kind, const QString& extension,
    const QString& defaultName, const QString& filter, HelpTopic help)
{
    Prompt::FileRequest request;
    request.kind = Prompt::FileDialogKind::Open;
    request.helpContext = HelpTopics::number(help);
    request.title = QStringLiteral("Open ") + kind;
    request.folder = storedFolder(ProgramState::Current().userDataFolder);
    if (!defaultName.isEmpty())
        request.fileName = defaultName + QLatin1Char('.') + extension;
    request.filter = QtFilterOf(filter);
    const QString path = chosenPath(Prompt::file(request));
    if (!path.isEmpty())
        storeFolderOf(path);
    return path;
}

QString ShowSaveFileDialog(const QString& kind, const QString& extension,
    const QString& defaultName, bool askBeforeOverwrite, const QString& titleWord,
    const QString& filter, const QString& startFolder, HelpTopic help, QString* typed)
{
    if (typed)
        typed->clear();
    Prompt::FileRequest request;
    request.kind = Prompt::FileDialogKind::Save;
    request.helpContext = HelpTopics::number(help);
    request.title = titleWord + QLatin1Char(' ') + kind;
    // Never the current folder, which is the program's: where the dialogs
    // last were, else the user's documents.
    request.folder = startFolder.isEmpty() ? storedFolder(INISettings::GetPersonalFolder())
                                           : SystemFolders::ForDialog(startFolder);
    if (!defaultName.isEmpty())
        request.fileName
            = filter.isEmpty() ? defaultName + QLatin1Char('.') + extension : defaultName;
    const QString filterText = filter.isEmpty()
        ? kind + QStringLiteral(" (*.") + extension + QStringLiteral(")|*.") + extension
        : filter;
    request.filter = QtFilterOf(filterText);
    // The question below is the program's own, asked once the extension is
    // settled; the platform's would see the name before that.
    request.overwritePrompt = false;

    // The dialog again, holding the name just chosen.
    const auto showAgainWith = [&request](const QString& name, const Prompt::FileChoice& choice) {
        request.folder = SystemFolders::ForDialog(GetFolderOfPath(name));
        request.fileName = GetFileNameOfPath(name);
        request.filterIndex = choice.filterIndex;
    };
    for (;;) {
        const Prompt::FileChoice choice = Prompt::file(request);
        QString name = chosenPath(choice);
        if (name.isEmpty())
            return QString();
        if (typed)
            *typed = name;

        if (!extension.isEmpty()) {
            QString forced = extension;
            const int picked = choice.filterIndex + 1; // entries count from 1
            const QStringList fields = filterText.split(QLatin1Char('|'));
            if (picked > 1 && fields.size() >= 2 * picked) {
                const QString pattern = fields.at(2 * picked - 1);
                const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
                if (dot >= 0) {
                    const QString named = pattern.mid(dot + 1).trimmed();
                    if (named != QLatin1String("*") && !named.isEmpty())
                        forced = named;
                }
            }
            if (!name.endsWith(QLatin1Char('.') + forced, Qt::CaseInsensitive)
                && !name.endsWith(QLatin1Char('.')))
                name = StripFileExtension(name) + QLatin1Char('.') + forced;
        }

        if (startFolder.isEmpty())
            storeFolderOf(name);
        if (name.trimmed().isEmpty())
            return QString();
        // Something that is no regular file (a FIFO, a device, a folder), and the
        // open study's file, are never written over: each is refused at once,
        // before any question about deleting it, and the dialog comes back for
        // another name.
        if (const QString refusal = SaveName::Refusal(name.trimmed()); !refusal.isEmpty()) {
            Prompt::exclamation(request.title,
                QStringLiteral("The file %1 cannot be replaced: %2.\r\nPlease choose another "
                               "name.")
                    .arg(name.trimmed(), refusal));
            showAgainWith(name, choice);
            continue;
        }
        if (!askBeforeOverwrite || !SaveName::SomethingAt(name))
            return name;

        const bool link = QFileInfo(name).isSymLink();
        const Prompt::Answer answer = Prompt::show({QStringLiteral("Overwrite ") + kind,
            link ? SaveName::LinkQuestion(name.trimmed())
                 : QStringLiteral("The file ") + name.trimmed()
                    + QStringLiteral(" already contains data.\r\nWould you like to delete the "
                                     "existing file and create a new one with the same name?"),
            Prompt::Icon::Question, Prompt::Buttons::YesNoCancel, 2});
        if (answer == Prompt::Yes)
            return name;
        if (answer != Prompt::No) {
            if (typed)
                typed->clear();
            return QString();
        }
        showAgainWith(name, choice);
    }
}

QString ChooseSaveName(Prompt::FileRequest request, const QString& defaultExtension)
{
    return SaveName::Choose(std::move(request), defaultExtension);
}

} // namespace FileUtils
