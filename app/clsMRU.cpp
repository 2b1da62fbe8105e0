// clsMRU: the recent-studies list and its settings.
#include "app/clsMRU.h"

#include "app/INISettings.h"

#include <QHash>

#include <optional>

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
    // The section is read at once: a hand-edited store may list thousands of
    // paths, and reading them key by key parses the whole store once a key.
    const QHash<QString, QString> stored = INISettings::ReadStoreSection(Section);
    QStringList paths;
    for (int n = 1;; ++n) {
        const auto text = stored.constFind(QString::number(n));
        if (text == stored.constEnd())
            break;
        // A path is read whole: a folder name may hold the list delimiter.
        QVariantList values;
        INISettings::ConvertSettingValues(*text, 1, QString(), values, INISettings::TypeWholeText,
            QStringLiteral(","), QStringLiteral("."), false);
        const QString path = values.value(0).toString();
        if (path.isEmpty())
            break;
        paths.append(path);
    }
    entries = Listed(paths, MaxCount);
}

QStringList clsMRU::Listed(const QStringList& paths, int maxCount)
{
    // What Add(path, true) for each path in turn leaves, found in one pass: a
    // path already listed moves to the end; a new one is kept while there is
    // room (beyond MaxCount Add drops it again at once).
    const qsizetype room = qMax(maxCount, 0);
    QList<std::optional<QString>> kept; // removed entries stay as gaps until the end
    QHash<QString, qsizetype> at;       // each listed path's place in kept
    qsizetype listed = 0;
    for (const QString& path : paths) {
        const auto found = at.constFind(path.trimmed());
        if (found != at.constEnd()) {
            kept[*found].reset();
            at.erase(found);
        } else if (listed == room) {
            continue;
        } else {
            ++listed;
        }
        at.insert(path, kept.size());
        kept.append(path);
    }
    QStringList list;
    list.reserve(listed);
    for (const std::optional<QString>& path : std::as_const(kept))
        if (path)
            list.append(*path);
    return list;
}

void clsMRU::Save() const
{
    // One rewrite of the store for the whole list. Keys after the list are
    // emptied only where they hold a path, so a shorter list leaves no old
    // entries behind and a large MaxCount adds no empty keys.
    const QHash<QString, QString> stored = INISettings::ReadStoreSection(Section);
    QList<QPair<QString, QString>> values;
    values.reserve(entries.size());
    for (int n = 1; n <= entries.size(); ++n)
        values.append({QString::number(n), entries.at(n - 1)});
    for (int n = int(entries.size()) + 1; n <= MaxCount; ++n) {
        const QString key = QString::number(n);
        if (!stored.value(key).isEmpty())
            values.append({key, QString()});
    }
    INISettings::SaveStoreSettings(Section, values);
}
