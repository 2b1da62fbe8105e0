// INISettings: the settings store (QSettings or an INI file) and the
// conversion of stored texts into typed values.
#include "app/INISettings.h"

#include "app/AppGlobals.h"
#include "app/FileUtils.h"
#include "app/ProgramState.h"
#include "app/SettingsStoreFile.h"
#include "app/StringUtils.h"
#include "platform/IniFile.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString kOrganisation = QStringLiteral("Arbelon Systems");
const QString kTabMarker = QStringLiteral("<~~tab~~>");
constexpr qsizetype kMaxIniValue = 32000;                   // longest value written to an INI file
constexpr qsizetype kProfileBuffers[] = {128, 4096, 32768}; // read sizes tried in turn

INISettings::ScreenSizeFunction g_screenSize; // empty: no screen known

// The next item of a stored list: a quoted item runs to its closing quote (a
// doubled quote inside stands for one) and may hold the delimiter; an unquoted
// item runs to the delimiter and must hold no quote (it then counts as empty).
// The text keeps what follows the item, normally the delimiter.
[[nodiscard]] QString nextItem(QString& text, const QString& delimiter)
{
    if (text.isEmpty())
        return QString();
    const QChar quote = QLatin1Char('"');
    if (text.front() == quote) {
        text.remove(0, 1);
        QString token;
        while (!text.isEmpty()) {
            const QChar c = text.front();
            text.remove(0, 1);
            if (text.isEmpty()) {
                // The last character: a quote closes the item; anything else
                // leaves it unterminated (the character is dropped).
                break;
            }
            if (c != quote) {
                token += c;
                continue;
            }
            if (text.size() < 2 || text.front() != quote)
                break; // closing quote
            text.remove(0, 1);
            token += quote;
        }
        return token;
    }
    const qsizetype p = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    QString token;
    if (p < 0) {
        token = text;
        text.clear();
    } else {
        token = text.left(p);
        text.remove(0, p);
    }
    if (token.contains(quote))
        return QString();
    return token;
}

// Items of a list text, at most count of them.
[[nodiscard]] QStringList splitItems(const QString& text, const QString& delimiter, int count)
{
    QStringList items;
    QString rest = text;
    while (items.size() < count) {
        const QString item = nextItem(rest, delimiter);
        if (rest.startsWith(QLatin1Char('"')))
            rest.remove(0, 1);
        if (!delimiter.isEmpty() && rest.startsWith(delimiter))
            rest.remove(0, delimiter.size());
        if (item.isEmpty() && rest.isEmpty())
            break; // nothing further: an empty text, or the end after a delimiter
        items.append(item);
    }
    return items;
}

[[nodiscard]] bool readNumber(const QString& text, double& value)
{
    bool ok = false;
    value = StringUtils::ToDouble(text, &ok);
    return ok;
}

[[nodiscard]] bool readTruth(const QString& text, bool& value)
{
    double number = 0;
    if (readNumber(text, number)) {
        value = number != 0.0;
        return true;
    }
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

// One item converted by a numeric code; the default item when the item is no
// number or out of range, 0 when the default is no number either.
[[nodiscard]] QVariant convertNumber(
    const QString& item, const QString& defaultItem, qint32 typeCode)
{
    double lo = 0, hi = 0;
    switch (typeCode) {
    case INISettings::TypeInteger:
        lo = -32768;
        hi = 32767;
        break;
    case INISettings::TypeLong:
        lo = -2147483647.0;
        hi = 2147483647.0;
        break;
    case INISettings::TypeSingle:
    case INISettings::TypeWindowRect:
        lo = -3.4e38;
        hi = 3.4e38;
        break;
    default:
        lo = -1.79e308;
        hi = 1.79e308;
        break;
    }
    double v = 0;
    if (!readNumber(item, v) || v < lo || v > hi) {
        if (!readNumber(defaultItem, v) || v < lo || v > hi)
            v = 0;
    }
    switch (typeCode) {
    case INISettings::TypeInteger:
        return QVariant::fromValue(qint16(StringUtils::CInt(v)));
    case INISettings::TypeLong:
        return QVariant::fromValue(StringUtils::CLng(v));
    case INISettings::TypeSingle:
    case INISettings::TypeWindowRect:
        return QVariant::fromValue(float(v));
    default:
        return QVariant::fromValue(v);
    }
}

// The registry stand-in: one QSettings file per settings name.
[[nodiscard]] QString settingsStoreName(QString name)
{
    if (name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// The stored spelling of a key, matched without regard to case as the
// registry does; the key itself when none is stored yet.
[[nodiscard]] QString storedKey(const QSettings& settings, const QString& key)
{
    if (settings.contains(key))
        return key;
    const QStringList keys = settings.childKeys();
    for (const QString& k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    return key;
}

// The text of a stored value as the store's readers take it.
[[nodiscard]] QString storedText(const QVariant& value)
{
    // A hand-edited file may hold an unquoted list, which QSettings reads as a
    // string list.
    const QString text = value.typeId() == QMetaType::QStringList
        ? value.toStringList().join(QLatin1Char(','))
        : value.toString();
    return StringUtils::Trim(StringUtils::StripNulls(text));
}

// The store's file for a settings name, found without opening it. QSettings
// opens its file as it is made, so a FIFO there would hold the program for
// good before anything could look at it. A QSettings of the organisation alone
// names the folder (it opens the organisation's own file, which the store's
// QSettings opens as well).
[[nodiscard]] QString storeFilePath(const QString& storeName)
{
    const QSettings organisation(QSettings::IniFormat, QSettings::UserScope, kOrganisation);
    return QFileInfo(organisation.fileName()).absolutePath() + QLatin1Char('/') + kOrganisation
        + QLatin1Char('/') + storeName + QStringLiteral(".ini");
}

// Tells a settings failure once in a run: every later one of its kind would
// most likely be the same.
void tellOnce(bool& told, const QString& title, const QString& text)
{
    if (told)
        return;
    told = true;
    Prompt::exclamation(title, text);
}

// A store file that is no regular file is neither read nor written; the
// program goes on with its defaults.
void reportRefusal(const QString& path, const QString& reason)
{
    static bool told = false;
    tellOnce(told, QStringLiteral("Settings Not Read"),
        QStringLiteral("The settings file %1 cannot be read: %2.\r\n\r\n"
                       "The program uses its default settings and keeps no changes to them.")
            .arg(QDir::toNativeSeparators(path), reason));
}

// Whether the store's file is there but no regular file, told when it is.
[[nodiscard]] bool storeRefused(const QString& storeName)
{
    const QString path = storeFilePath(storeName);
    const QString refusal = ReadableFile::Refusal(path);
    if (!refusal.isEmpty())
        reportRefusal(path, refusal);
    return !refusal.isEmpty();
}

// The store's QSettings for a settings name; none (after telling why) when its
// file is there but no regular file.
[[nodiscard]] std::unique_ptr<QSettings> openStore(const QString& storeName)
{
    if (storeRefused(storeName))
        return nullptr;
    return std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, kOrganisation, storeName);
}

// The store's QSettings for the program's own settings name.
[[nodiscard]] std::unique_ptr<QSettings> openStore()
{
    int store = INISettings::UseStore;
    return openStore(settingsStoreName(INISettings::ResolveSettingsFileName(QString(), store)));
}

[[nodiscard]] QString storedGroup(QSettings& settings, const QString& section)
{
    const QStringList groups = settings.childGroups();
    for (const QString& g : groups)
        if (g.compare(section, Qt::CaseInsensitive) == 0)
            return g;
    return section;
}

// A settings write that failed leaves its file as it was.
void reportWriteFailure(const QString& path, const QString& reason)
{
    static bool told = false;
    if (!told)
        INISettings::TellSaveFailure({path, reason});
    told = true;
}

// A text as an INI file keeps it: tabs marked, a text too long cut before the
// last list delimiter that lets it fit (or at the limit).
[[nodiscard]] QString iniText(const QString& value, const QString& listDelimiter)
{
    QString text = StringUtils::ReplaceAll(
        value, QStringLiteral("\t"), kTabMarker, StringUtils::TextCompare);
    if (text.size() > kMaxIniValue) {
        const qsizetype p
            = listDelimiter.isEmpty() ? -1 : text.lastIndexOf(listDelimiter, kMaxIniValue - 1);
        text = p >= 0 ? text.left(p) : text.left(kMaxIniValue);
    }
    return text;
}

// Writes keys of one section of the store named storeName in one rewrite,
// each under the spelling the store has for it, once its file is known to be
// no FIFO or device (storeRefused). The failure, if any; nothing is told.
[[nodiscard]] std::optional<INISettings::SaveFailure> writeStore(
    const QString& storeName, const QString& section, const QList<QPair<QString, QString>>& values)
{
    // Read through QSettings (which finds the stored spelling of the section
    // and keys), written through SafeFile: QSettings' own write puts a file cut
    // short by a full disk in place of the whole one.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, storeName);
    const QString group = storedGroup(settings, section);
    settings.beginGroup(group);
    // The stored spelling of each key (the key itself where it is stored so),
    // found without asking the file once a key.
    const QStringList keys = settings.childKeys();
    const QSet<QString> exact(keys.begin(), keys.end());
    QHash<QString, QString> spellings;
    for (const QString& key : keys)
        spellings.insert(key.toCaseFolded(), key);
    settings.endGroup();
    QList<QPair<QString, QString>> stored;
    stored.reserve(values.size());
    for (const auto& [key, value] : values)
        stored.append(
            {exact.contains(key) ? key : spellings.value(key.toCaseFolded(), key), value});
    QString reason;
    if (!SettingsStoreFile::Write(settings.fileName(), group, stored, &reason))
        return INISettings::SaveFailure {settings.fileName(), reason};
    return std::nullopt;
}

// Writes keys of one section of an INI file in one rewrite, as texts it keeps.
// The failure, if any; nothing is told.
[[nodiscard]] std::optional<INISettings::SaveFailure> writeIni(const QString& name,
    const QString& section, const QList<QPair<QString, QString>>& values,
    const QString& listDelimiter)
{
    QList<QPair<QString, QString>> texts;
    texts.reserve(values.size());
    for (const auto& [key, value] : values)
        texts.append({key, iniText(value, listDelimiter)});
    QString reason;
    if (!IniFile::WriteStrings(name, section, texts, &reason))
        return INISettings::SaveFailure {IniFile::ResolvePath(name), reason};
    return std::nullopt;
}

} // namespace

namespace INISettings {

QString ResolveSettingsFileName(const QString& fileName, int& useINIFile)
{
    QString name;
    if (!fileName.isEmpty()) {
        name = StringUtils::Trim(fileName);
        if (useINIFile == UseAutomatic)
            useINIFile = UseIniFile;
    } else {
        const QString help = ProgramState::Current().helpFile;
        if (!help.isEmpty())
            name = FileUtils::StripFileExtension(FileUtils::GetFileNameOfPath(help));
        else
            name = StringUtils::Trim(AppGlobals::ProgramName());
        if (useINIFile == UseAutomatic)
            useINIFile = UseStore;
    }
    if (useINIFile != UseStore) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || dot < name.lastIndexOf(QLatin1Char('/')))
            name += QStringLiteral(".INI");
    }
    return name;
}

void ReadINISetting(const QString& section, const QString& key, const QString& defaultText,
    const QString& fileName, QVariantList& values, int count, qint32 typeCode, int useINIFile,
    const QString& listDelimiter, const QString& decimalSeparator, bool localeDecimal)
{
    int store = useINIFile;
    const QString name = ResolveSettingsFileName(fileName, store);
    QString text;
    if (store == UseStore) {
        text = defaultText;
        if (const std::unique_ptr<QSettings> settings = openStore(settingsStoreName(name))) {
            settings->beginGroup(storedGroup(*settings, section));
            const QString k = storedKey(*settings, key);
            if (settings->contains(k))
                text = storedText(settings->value(k));
        }
    } else {
        QChar stripped;
        const QString raw
            = IniFile::ReadString(name, section, key, defaultText, nullptr, &stripped);
        // INI values are read at the profile reader's buffer sizes, so a file
        // shared with other programs reads the same here as there: a value that
        // fills even the largest comes back cut, without the quote and tab
        // handling.
        bool fitted = false;
        for (qsizetype size : kProfileBuffers)
            if (raw.size() < size - 1) {
                fitted = true;
                break;
            }
        text = fitted ? raw : raw.left(kProfileBuffers[2] - 1);
        if (fitted) {
            // The file reader took off a pair of surrounding double quotes that
            // belonged to the first and last items: put them back so quoted
            // items (which may hold the delimiter) read as written.
            if (stripped == QLatin1Char('"'))
                text = QLatin1Char('"') + StringUtils::Trim(StringUtils::StripNulls(text))
                    + QLatin1Char('"');
            text = StringUtils::ReplaceAll(
                text, kTabMarker, QStringLiteral("\t"), StringUtils::TextCompare);
        }
        if (text.isEmpty())
            text = defaultText;
        else
            text = StringUtils::Trim(StringUtils::StripNulls(text));
    }
    ConvertSettingValues(
        text, count, defaultText, values, typeCode, listDelimiter, decimalSeparator, localeDecimal);
}

QVariant ReadINIValue(const QString& section, const QString& key, const QString& defaultText,
    qint32 typeCode, const QString& fileName, int useINIFile)
{
    QVariantList values;
    ReadINISetting(section, key, defaultText, fileName, values, 1, typeCode, useINIFile);
    return values.value(0);
}

void SaveINISetting(const QString& section, const QString& key, const QString& value,
    const QString& fileName, int useINIFile, const QString& listDelimiter)
{
    int store = useINIFile;
    const QString name = ResolveSettingsFileName(fileName, store);
    std::optional<SaveFailure> failure;
    if (store != UseStore)
        failure = writeIni(name, section, {{key, value}}, listDelimiter);
    else if (const QString storeName = settingsStoreName(name); !storeRefused(storeName))
        failure = writeStore(storeName, section, {{key, value}});
    if (failure)
        reportWriteFailure(failure->file, failure->reason);
}

std::optional<SaveFailure> SaveINISettings(const QString& section,
    const QList<QPair<QString, QString>>& values, const QString& fileName, int useINIFile,
    const QString& listDelimiter)
{
    int store = useINIFile;
    const QString name = ResolveSettingsFileName(fileName, store);
    if (store != UseStore)
        return writeIni(name, section, values, listDelimiter);
    const QString storeName = settingsStoreName(name);
    const QString path = storeFilePath(storeName);
    if (const QString refusal = ReadableFile::Refusal(path); !refusal.isEmpty())
        return SaveFailure {path, refusal};
    return writeStore(storeName, section, values);
}

void TellSaveFailure(const SaveFailure& failure)
{
    Prompt::exclamation(QStringLiteral("Settings Not Saved"),
        QStringLiteral("The settings could not be saved in the file %1: %2.\r\n\r\n"
                       "The file keeps the settings it held before.")
            .arg(QDir::toNativeSeparators(failure.file), failure.reason));
}

QHash<QString, QString> ReadStoreSection(const QString& section)
{
    QHash<QString, QString> texts;
    const std::unique_ptr<QSettings> settings = openStore();
    if (!settings)
        return texts;
    settings->beginGroup(storedGroup(*settings, section));
    const QStringList keys = settings->childKeys();
    texts.reserve(keys.size());
    for (const QString& key : keys)
        texts.insert(key.toCaseFolded(), storedText(settings->value(key)));
    return texts;
}

void SaveStoreSettings(const QString& section, const QList<QPair<QString, QString>>& values)
{
    if (values.isEmpty())
        return;
    int store = UseStore;
    const QString name = settingsStoreName(ResolveSettingsFileName(QString(), store));
    if (storeRefused(name))
        return;
    if (const auto failure = writeStore(name, section, values))
        reportWriteFailure(failure->file, failure->reason);
}

void ConvertSettingValues(const QString& text, int count, const QString& defaultText,
    QVariantList& values, qint32 typeCode, const QString& listDelimiter,
    const QString& decimalSeparator, bool localeDecimal)
{
    if (count < 0)
        count = 0;
    if (typeCode == TypeWholeText) {
        if (values.isEmpty())
            values.append(QVariant());
        if (text.isEmpty())
            values[0] = defaultText;
        else if (text.compare(QLatin1String("~"), Qt::CaseInsensitive) == 0)
            values[0] = QString();
        else
            values[0] = text;
        return;
    }
    while (values.size() < count)
        values.append(QVariant());

    const QStringList defaults = splitItems(defaultText, listDelimiter, count);
    const QStringList items = splitItems(text, listDelimiter, count);
    const QString localePoint = QStringLiteral("."); // numbers are read in the C locale
    for (int i = 0; i < count; ++i) {
        const QString defaultItem = defaults.value(i);
        QString item = i < items.size() ? items.at(i) : defaultItem;
        switch (typeCode) {
        case TypeInteger:
        case TypeLong:
            values[i] = convertNumber(item, defaultItem, typeCode);
            break;
        case TypeSingle:
        case TypeDouble:
        case TypeWindowRect: {
            QString d = defaultItem;
            if (localeDecimal && !decimalSeparator.isEmpty()) {
                item.replace(decimalSeparator, localePoint);
                d.replace(decimalSeparator, localePoint);
            }
            values[i] = convertNumber(item, d, typeCode);
            break;
        }
        case TypeBoolean: {
            bool b = false;
            if (!readTruth(item, b) && !readTruth(defaultItem, b))
                b = false;
            values[i] = b;
            break;
        }
        default:
            values[i] = item;
            break;
        }
    }

    if (typeCode == TypeWindowRect) {
        const QSizeF screen = ScreenSizeTwips();
        if (screen.isEmpty())
            return;
        const double w = screen.width();
        const double h = screen.height();
        auto clamp = [&](int i, double upper) {
            if (count <= i)
                return;
            const double v = values.at(i).toDouble();
            if (v < 0)
                values[i] = QVariant::fromValue(0.0f);
            else if (v > upper)
                values[i] = QVariant::fromValue(float(upper));
        };
        clamp(0, w - 500); // keep 500 twips of the left part on the screen
        clamp(1, h - 400); // and 400 twips of the top part
        clamp(2, w);
        clamp(3, h);
    }
}

void ReadSettingFromText(const QString& key, const QString& defaultText, const QString& text,
    QVariantList& values, int count, qint32 typeCode)
{
    QString value = defaultText;
    const QString needle = key + QLatin1Char('=');
    const qsizetype p = text.indexOf(needle, 0, Qt::CaseInsensitive);
    if (p >= 0) {
        const qsizetype start = p + needle.size();
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), start);
        value = cr < 0 ? text.mid(start) : text.mid(start, cr - start);
    }
    ConvertSettingValues(value, count, defaultText, values, typeCode, QStringLiteral(","),
        QStringLiteral("."), false);
}

QString GetPersonalFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void SetScreenSizeFunction(ScreenSizeFunction function)
{
    g_screenSize = std::move(function);
}

QSizeF ScreenSizeTwips()
{
    return g_screenSize ? g_screenSize() : QSizeF();
}

} // namespace INISettings
