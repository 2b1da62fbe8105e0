// Command: captions and texts of the program's commands.
#include "app/Command.h"

#include "app/StringUtils.h"

#include <QHash>

namespace {

struct CommandRow {
    Command command;
    const char* caption; // as the menus show it
    bool study;          // enabled only with a study open that supports it
};

const CommandRow commandTable[] = {
    {Command::NewStudy, "&New Study...", false},
    {Command::OpenStudy, "&Open Existing Study...", false},
    {Command::PageLayout, "Page &Layout...", false},
    {Command::PrintSetup, "Print Set&up...", false},
    {Command::MergeSampleData, "&Merge Data...", true},
    {Command::EditDatabase, "&Edit Records...", true},
    {Command::ViewEditLog, "&View Edit Log...", true},
    {Command::ExportDatabase, "E&xport Records...", true},
    {Command::DeleteDBRecords, "&Delete Records...", true},
    {Command::SetUnits, "Set &Units...", true},
    {Command::Capitalize, "Set Capitali&zation...", true},
    {Command::DefineAggregates, "Define &Aggregates...", true},
    {Command::AliasConstituents, "Alias &Adverse Events...", true},
    {Command::AliasSamplePoints, "Alias D&rugs...", true},
    {Command::DatabaseProperties, "Study &Information", true},
    {Command::IonInformation, "Set &Ion Information...", true},
    {Command::StatOps, "Set Statistical &Options...", true},
    {Command::SelectAE, "Select &Adverse Events...", true},
    {Command::SelectBackgroundDrug, "Select &Background Drugs...", true},
    {Command::SelectComparatorDrug, "Select &Comparator Drugs...", true},
    {Command::SelectIntraDrug, "Select Intra-&Drugs...", true},
    {Command::SetTime, "Set &Time Windows...", true},
    {Command::UnitEquivalences, "&Unit Equivalences...", true},
    {Command::RunInter, "&Run Inter-Drug Analysis", true},
    {Command::RunIntra, "Run Intra-Drug &Analysis", true},
    // The viewing items stand indented under their run item.
    {Command::ViewInterGraphs, "     &View Inter-Drug Graphs", false},
    {Command::ViewInterTables, "     Vie&w Inter-Drug Tables", false},
    {Command::ViewIntraGraphs, "     View Intra-Drug &Graphs", false},
    {Command::ViewIntraTables, "     View Intra-Drug &Table", false},
};

const CommandRow* rowOf(Command command)
{
    for (const CommandRow& row : commandTable)
        if (row.command == command)
            return &row;
    return nullptr;
}

QString textOf(const QString& caption)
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
    const CommandRow* row = rowOf(command);
    return row ? QString::fromLatin1(row->caption) : QString();
}

QString text(Command command)
{
    return textOf(caption(command));
}

std::optional<Command> fromText(const QString& text)
{
    static const QHash<QString, Command> byText = [] {
        QHash<QString, Command> table;
        for (const CommandRow& row : commandTable)
            table.insert(textOf(QString::fromLatin1(row.caption)), row.command);
        return table;
    }();
    const auto it = byText.constFind(text);
    if (it == byText.constEnd())
        return std::nullopt;
    return *it;
}

bool isStudyCommand(Command command)
{
    const CommandRow* row = rowOf(command);
    return row && row->study;
}

} // namespace Commands
