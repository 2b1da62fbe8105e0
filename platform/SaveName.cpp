// SaveName: the save dialog's name, refused at once where it can never be
// replaced.
#include "platform/SaveName.h"

#include "platform/FileErrors.h"
#include "platform/ReadableFile.h"
#include "platform/RegularFile.h"
#include "platform/SystemFolders.h"

#include <QFileInfo>

namespace SaveName {

// The reason from ReadableFile::Refusal comes first; of the codes RegularFile::WriteRefusal gives,
// only FileErrors::OpenStudyFile is turned into a reason here, and any other code answers "".
QString Refusal(const QString& name)
{
    if (const QString refusal = ReadableFile::Refusal(name); !refusal.isEmpty())
        return refusal;
    const int refused = RegularFile::WriteRefusal(name, NamedBy::User);
    return refused == FileErrors::OpenStudyFile ? FileErrors::Text(refused) : QString();
}

bool SomethingAt(const QString& name)
{
    const QFileInfo found(name);
    // isSymLink also counts a link to nothing, which exists() misses because it looks through the
    // link.
    return found.exists() || found.isSymLink();
}

QString LinkQuestion(const QString& name)
{
    return QStringLiteral("The file ") + RegularFile::LinkNote(name)
        + QStringLiteral("\r\nWould you like to go on?");
}

QString Choose(Prompt::FileRequest request, const QString& defaultExtension)
{
    const bool ask = request.overwritePrompt;
    // The questions are the program's own, asked once the extension is
    // settled: the platform's would see the name before that, and would ask
    // about replacing what can never be replaced.
    request.overwritePrompt = false;
    // Each turn shows the dialog again after a refusal or a No, starting from the folder, name and
    // filter of the last choice.
    for (;;) {
        const Prompt::FileChoice choice = Prompt::file(request);
        if (!choice.accepted || choice.files.isEmpty())
            return QString();
        QString name = choice.files.constFirst();
        if (name.isEmpty())
            return QString();
        // For example, "report" with defaultExtension "pdf" becomes "report.pdf", while
        // "report.txt" is kept as it is.
        if (QFileInfo(name).suffix().isEmpty())
            name += QLatin1Char('.') + defaultExtension;
        const QFileInfo chosen(name);
        // ForDialog keeps the next turn out of /proc, /sys and /dev, starting it in the documents
        // folder instead.
        request.folder = SystemFolders::ForDialog(chosen.absolutePath());
        request.fileName = chosen.fileName();
        request.filterIndex = choice.filterIndex;
        if (const QString refusal = Refusal(name); !refusal.isEmpty()) {
            Prompt::exclamation(request.title,
                QStringLiteral("The file %1 cannot be replaced: %2.\r\nPlease choose another "
                               "name.")
                    .arg(name, refusal));
            continue;
        }
        // Without the overwrite question, or with nothing at the name, the name is taken at once.
        if (!ask || !SomethingAt(name))
            return name;
        // A link gets LinkQuestion, which says what writing does to it; any answer but Yes goes
        // round the loop again.
        if (Prompt::show({request.title,
                chosen.isSymLink() ? LinkQuestion(name)
                                   : QStringLiteral("The file ") + name
                        + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                Prompt::Icon::Exclamation, Prompt::Buttons::YesNo, 2})
            == Prompt::Yes)
            return name;
    }
}

} // namespace SaveName
