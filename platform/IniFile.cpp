// IniFile: Windows-style profile files read and written whole on every call.
#include "platform/IniFile.h"

#include "platform/Folders.h"
#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// One file as lines, without their line ends.
[[nodiscard]] QStringList readLines(
    const QString& path, bool* exists = nullptr, QString* readFailure = nullptr)
{
    QFile f(path);
    if (exists)
        *exists = f.exists();
    QString failure;
    if (!ReadableFile::Open(f, path, &failure)) {
        if (readFailure && f.exists())
            *readFailure = failure;
        return {};
    }
    QByteArray bytes = f.readAll();
    if (readFailure && f.error() != QFileDevice::NoError)
        *readFailure = f.errorString();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

[[nodiscard]] bool writeLines(const QString& path, const QStringList& lines, QString* reason)
{
    const QFileInfo info(path);
    if (const QString why = Folders::Make(info.absolutePath()); !why.isEmpty()) {
        if (reason)
            *reason = why;
        return false;
    }
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return SafeFile::Write(path, bytes, reason);
}

// The lines of a file about to be rewritten. A file that is there but cannot
// be read is not rewritten, as that would write its other lines away.
[[nodiscard]] bool readForRewrite(const QString& path, QStringList& lines, QString* reason)
{
    QString readFailure;
    lines = readLines(path, nullptr, &readFailure);
    if (readFailure.isEmpty())
        return true;
    if (reason)
        *reason = readFailure;
    return false;
}

// The section name of a "[name]" line, or a null string for any other line.
[[nodiscard]] QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

[[nodiscard]] bool isComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';'));
}

// Splits a "key=value" line; false for lines without "=".
[[nodiscard]] bool keyValueOf(const QString& line, QString& key, QString& value)
{
    if (isComment(line))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return true;
}

[[nodiscard]] bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [begin, end) of the first section of that name (begin = the
// header line), or begin = -1.
void findSection(const QStringList& lines, const QString& section, qsizetype& begin, qsizetype& end)
{
    begin = -1;
    end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines.at(i));
        if (name.isNull())
            continue;
        if (begin >= 0) {
            end = i;
            return;
        }
        if (sameName(name, section))
            begin = i;
    }
}

[[nodiscard]] qsizetype findKey(
    const QStringList& lines, qsizetype begin, qsizetype end, const QString& key)
{
    for (qsizetype i = begin + 1; i < end; ++i) {
        QString k, v;
        if (keyValueOf(lines.at(i), k, v) && sameName(k, key))
            return i;
    }
    return -1;
}

} // namespace

namespace IniFile {

QString ConfigFolder()
{
    // The program's own configuration folder, apart from the files of the
    // settings store one level up, so that a store named "Formats" and the INI
    // file Formats.INI never meet.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Arbelon Systems/Vigitrax");
}

QString ResolvePath(const QString& fileName)
{
    QString path = fileName.trimmed();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (!name.contains(QLatin1Char('.')))
        path += QStringLiteral(".INI");
    if (slash < 0)
        path = ConfigFolder() + QLatin1Char('/') + path;
    if (QFileInfo::exists(path))
        return path;
    // File names match without regard to case, as on Windows: use an existing
    // file whose name differs only in case (the folder is taken as given).
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (sameName(entry, info.fileName()))
            return dir.filePath(entry);
    return path;
}

QString ReadString(const QString& fileName, const QString& section, const QString& key,
    const QString& defaultValue, bool* found, QChar* strippedQuote)
{
    if (found)
        *found = false;
    if (strippedQuote)
        *strippedQuote = QChar();
    const QStringList lines = readLines(ResolvePath(fileName));
    qsizetype begin = -1, end = 0;
    findSection(lines, section, begin, end);
    if (begin < 0)
        return defaultValue;
    const qsizetype at = findKey(lines, begin, end, key);
    if (at < 0)
        return defaultValue;
    QString k, value;
    (void)keyValueOf(lines.at(at), k, value); // findKey found the key on this line
    // One pair of surrounding quotes is not part of the value.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first) {
            value = value.mid(1, value.size() - 2);
            if (strippedQuote)
                *strippedQuote = first;
        }
    }
    if (found)
        *found = true;
    return value;
}

bool WriteString(const QString& fileName, const QString& section, const QString& key,
    const QString& value, QString* reason)
{
    return WriteStrings(fileName, section, {{key, value}}, reason);
}

bool WriteStrings(const QString& fileName, const QString& section,
    const QList<QPair<QString, QString>>& values, QString* reason)
{
    const QString path = ResolvePath(fileName);
    QStringList lines;
    if (!readForRewrite(path, lines, reason))
        return false;
    for (const auto& [key, value] : values) {
        qsizetype begin = -1, end = 0;
        findSection(lines, section, begin, end);
        const QString line = key + QLatin1Char('=') + value;
        if (begin < 0) {
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(line);
            continue;
        }
        const qsizetype at = findKey(lines, begin, end, key);
        if (at >= 0) {
            lines[at] = line;
        } else {
            // After the section's last non-blank line, so blank lines that
            // separate sections stay where they are.
            qsizetype insertAt = end;
            while (insertAt > begin + 1 && lines.at(insertAt - 1).trimmed().isEmpty())
                --insertAt;
            lines.insert(insertAt, line);
        }
    }
    return writeLines(path, lines, reason);
}

bool RemoveKey(const QString& fileName, const QString& section, const QString& key, QString* reason)
{
    const QString path = ResolvePath(fileName);
    QStringList lines;
    if (!readForRewrite(path, lines, reason))
        return false;
    qsizetype begin = -1, end = 0;
    findSection(lines, section, begin, end);
    if (begin < 0)
        return true;
    const qsizetype at = findKey(lines, begin, end, key);
    if (at < 0)
        return true;
    lines.removeAt(at);
    return writeLines(path, lines, reason);
}

bool RemoveSection(const QString& fileName, const QString& section, QString* reason)
{
    const QString path = ResolvePath(fileName);
    QStringList lines;
    if (!readForRewrite(path, lines, reason))
        return false;
    qsizetype begin = -1, end = 0;
    findSection(lines, section, begin, end);
    if (begin < 0)
        return true;
    lines.remove(begin, end - begin);
    return writeLines(path, lines, reason);
}

QStringList Sections(const QString& fileName)
{
    QStringList names;
    for (const QString& line : readLines(ResolvePath(fileName))) {
        const QString name = sectionOf(line);
        if (!name.isNull())
            names.append(name);
    }
    return names;
}

QStringList Keys(const QString& fileName, const QString& section)
{
    const QStringList lines = readLines(ResolvePath(fileName));
    qsizetype begin = -1, end = 0;
    findSection(lines, section, begin, end);
    QStringList keys;
    if (begin < 0)
        return keys;
    for (qsizetype i = begin + 1; i < end; ++i) {
        QString k, v;
        if (keyValueOf(lines.at(i), k, v))
            keys.append(k);
    }
    return keys;
}

} // namespace IniFile
