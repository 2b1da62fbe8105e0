// clsMRU: the recent-studies list and its settings.
#include "app/clsMRU.h"

#include "app/INISettings.h"

namespace {

const QString MaxCountKey = QStringLiteral("MaxCount");

} // namespace

clsMRU::clsMRU()
{
    MaxCount = INISettings::ReadINIValue(
        Section, MaxCountKey, QStringLiteral("6"), INISettings::TypeInteger)
                   .toInt();
    LoadFromSettings();
}

clsMRU::~clsMRU()
{
    INISettings::SaveINISetting(Section, MaxCountKey, QString::number(MaxCount));
    Save();
}

int clsMRU::IndexOfPath(const QString& path) const
{
    const QString wanted = path.trimmed();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i) == wanted) // file names are case-sensitive here
            return i + 1;
    return -1;
}

void clsMRU::Remove(int position)
{
    if (position >= 1 && position <= entries.size())
        entries.removeAt(position - 1);
}

QString clsMRU::ITEM(int MRUnum) const
{
    return entries.value(MRUnum - 1);
}

void clsMRU::Click(int position)
{
    if (position < 1 || position > entries.size())
        return;
    entries.move(position - 1, 0);
}

void clsMRU::Add(const QString& path, bool atEnd)
{
    const int listed = IndexOfPath(path);
    if (listed > 0)
        Remove(listed);
    if (atEnd)
        entries.append(path);
    else
        entries.prepend(path);
    while (entries.size() > qMax(MaxCount, 0))
        entries.removeLast();
}

void clsMRU::LoadFromSettings()
{
    for (int n = 1;; ++n) {
        // A path is read whole: a folder name may hold the list delimiter.
        const QString path = INISettings::ReadINIValue(
            Section, QString::number(n), QString(), INISettings::TypeWholeText)
                                 .toString();
        if (path.isEmpty())
            break;
        Add(path, true);
    }
}

void clsMRU::Save() const
{
    for (int n = 1; n <= entries.size(); ++n)
        INISettings::SaveINISetting(Section, QString::number(n), entries.at(n - 1));
    for (int n = int(entries.size()) + 1; n <= MaxCount; ++n)
        INISettings::SaveINISetting(Section, QString::number(n), QString());
}
