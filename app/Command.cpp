// Command: captions and texts of the program's commands, read from their rows.
#include "app/Command.h"

#include "app/MainMenuTable.h"
#include "app/StringUtils.h"

#include <QHash>

namespace {

// A command's own row: its first in the main window's table.
[[nodiscard]] const MenuEntry* rowOf(Command command)
{
    // A linear scan of the table; when a command has several rows, the first one is the command's.
    for (const MenuEntry& row : MainMenuTable::Entries())
        if (row.command == command)
            return &row;
    return nullptr;
}

// Ampersands go first, then one trailing "...": "&Merge Data..." becomes "Merge Data".
[[nodiscard]] QString textOf(const QString& caption)
{
    QString text = StringUtils::RemoveAmpersands(caption);
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text;
}

} // namespace

namespace Commands {

QString caption(Command command)
{
    const MenuEntry* row = rowOf(command);
    return row ? QString::fromLatin1(row->caption) : QString();
}

QString text(Command command)
{
    return textOf(caption(command));
}

std::optional<Command> fromText(const QString& text)
{
    // Built once, on the first call; rows without a command are skipped, and when two rows give
    // the same text the first is kept, as rowOf keeps the first row.
    static const QHash<QString, Command> byText = [] {
        QHash<QString, Command> table;
        for (const MenuEntry& row : MainMenuTable::Entries())
            if (row.command && !table.contains(textOf(QString::fromLatin1(row.caption))))
                table.insert(textOf(QString::fromLatin1(row.caption)), *row.command);
        return table;
    }();
    const auto it = byText.constFind(text);
    if (it == byText.constEnd())
        return std::nullopt;
    return *it;
}

Launch launch(Command command)
{
    const MenuEntry* row = rowOf(command);
    // A command without a row defaults to Plain here, and to None for help and study use.
    return row ? row->launch : Launch::Plain;
}

HelpTopic helpTopic(Command command)
{
    const MenuEntry* row = rowOf(command);
    return row ? row->help : HelpTopic::None;
}

StudyUse studyUse(Command command)
{
    const MenuEntry* row = rowOf(command);
    return row ? row->study : StudyUse::None;
}

bool isStudyCommand(Command command)
{
    // Both Offered and Withheld count as study commands.
    return studyUse(command) != StudyUse::None;
}

} // namespace Commands
