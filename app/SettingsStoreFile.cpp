// SettingsStoreFile: one key of a QSettings INI file replaced in place.
#include "app/SettingsStoreFile.h"

#include "platform/FileLayer.h"
#include "platform/Folders.h"
#include "platform/ReadableFile.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

const QLatin1String kRootSection("General"); // the root's section line, "[General]"

[[nodiscard]] bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

[[nodiscard]] QByteArray upperHex(uint value, int digits)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// A section or key name as QSettings writes it: letters, digits, "_", "-" and
// "." as they are, "/" as "\", any other character as "%XX" or "%UXXXX".
[[nodiscard]] QByteArray escapedName(const QString& name)
{
    QByteArray out;
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == '/')
            out += '\\';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == '.')
            out += char(c);
        else if (c <= 0xFF)
            out += '%' + upperHex(c, 2);
        else
            out += "%U" + upperHex(c, 4);
    }
    return out;
}

// The name a section or key line stands for: escapes undone; any other byte
// as UTF-8.
[[nodiscard]] QString unescapedName(const QByteArray& raw)
{
    QString out;
    qsizetype run = 0; // start of the bytes not yet taken
    const auto flush = [&](qsizetype upTo) { out += QString::fromUtf8(raw.mid(run, upTo - run)); };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\\') {
            flush(i);
            out += QLatin1Char('/');
            run = i + 1;
        } else if (c == '%') {
            const bool wide = i + 1 < raw.size() && raw.at(i + 1) == 'U';
            const qsizetype from = i + (wide ? 2 : 1);
            const int digits = wide ? 4 : 2;
            bool ok = from + digits <= raw.size();
            const uint code = ok ? raw.mid(from, digits).toUInt(&ok, 16) : 0;
            if (!ok)
                continue;
            flush(i);
            out += QChar(char16_t(code));
            i = from + digits - 1;
            run = i + 1;
        }
    }
    flush(raw.size());
    return out;
}

// A string value as QSettings writes it: a text that holds a NUL character is
// written as "@String(...)", one that begins with "@" gets a second one; C
// escapes for control characters, quotes and backslashes ("\x" with the
// hexadecimal code for the others, and for a hexadecimal digit right after
// one, which would otherwise be taken into it); every other character as
// UTF-8. The whole is quoted when it holds ";", "," or "=", or begins or ends
// with a blank.
[[nodiscard]] QByteArray escapedValue(QString text)
{
    if (text.contains(QChar(u'\0')))
        text = QStringLiteral("@String(") + text + QLatin1Char(')');
    else if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    QByteArray out;
    bool quote = false;
    bool escapeHexDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == ';' || c == ',' || c == '=')
            quote = true;
        if (escapeHexDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(uint(c), 16);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F) {
                out += "\\x" + QByteArray::number(uint(c), 16);
                escapeHexDigit = true;
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size()
                && text.at(i + 1).isLowSurrogate()) {
                out += QStringView(text).mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QStringView(text).mid(i, 1).toUtf8();
            }
        }
    }
    if (quote || out.startsWith(' ') || out.endsWith(' ')) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

// The section line of a section name: the root is "[General]", a section
// itself named General (in any case) "[%General]".
[[nodiscard]] QByteArray sectionLine(const QString& section)
{
    if (section.isEmpty())
        return "[" + QByteArray(kRootSection.data()) + "]";
    if (section.compare(kRootSection, Qt::CaseInsensitive) == 0)
        return "[%" + QByteArray(kRootSection.data()) + "]";
    return '[' + escapedName(section) + ']';
}

// The section a "[...]" line opens, as QSettings reads it; "" for the root.
[[nodiscard]] QString sectionOf(const QByteArray& trimmed)
{
    const qsizetype close = trimmed.lastIndexOf(']');
    const QByteArray raw = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
    if (raw.compare(QByteArray(kRootSection.data()), Qt::CaseInsensitive) == 0)
        return QString();
    if (raw.compare("%" + QByteArray(kRootSection.data()), Qt::CaseInsensitive) == 0)
        return kRootSection;
    return unescapedName(raw);
}

struct Line {
    QByteArray text; // without its line end
    QByteArray end;  // "\n", "\r\n", "\r" or "" (the last line without one)
};

[[nodiscard]] QList<Line> splitLines(const QByteArray& text)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype at = start;
        while (at < text.size() && text.at(at) != '\n' && text.at(at) != '\r')
            ++at;
        Line line {text.mid(start, at - start), {}};
        if (at < text.size()) {
            const qsizetype endLength
                = text.at(at) == '\r' && at + 1 < text.size() && text.at(at + 1) == '\n' ? 2 : 1;
            line.end = text.mid(at, endLength);
            at += endLength;
        }
        lines.append(line);
        start = at;
    }
    return lines;
}

} // namespace

namespace SettingsStoreFile {

QByteArray WithValue(
    const QByteArray& text, const QString& section, const QString& key, const QString& value)
{
    return WithValues(text, section, {{key, value}});
}

QByteArray WithValues(
    const QByteArray& text, const QString& section, const QList<QPair<QString, QString>>& values)
{
    // QSettings keeps sections, and keys within a section, in name order: a
    // new one goes before the first that follows it by name. The last value
    // given for a key is the one it keeps.
    QHash<QString, QString> wanted;
    for (const auto& [key, value] : values)
        wanted.insert(key, value);
    QList<Line> lines = splitLines(text);
    // A key line of the section's last block, or a key to add (line -1).
    struct Key {
        QString name;
        qsizetype line;
    };
    QList<Key> keys;              // the last block's key lines, in file order
    QSet<QString> found;          // keys the section holds already, in any block
    QString current;              // the section of the line looked at; the root before any
    qsizetype sectionLast = -1;   // the last non-blank line of the section's last block
    qsizetype sectionBefore = -1; // the first section line after section by name
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines.at(i).text.trimmed();
        if (trimmed.startsWith('[')) {
            current = sectionOf(trimmed);
            if (current == section) {
                sectionLast = i;
                keys.clear();
            } else if (sectionBefore < 0 && section < current) {
                sectionBefore = i;
            }
            continue;
        }
        if (current != section)
            continue;
        if (!trimmed.isEmpty())
            sectionLast = i;
        const qsizetype equals = trimmed.indexOf('=');
        if (equals <= 0 || trimmed.startsWith(';'))
            continue;
        const QString name = unescapedName(trimmed.left(equals).trimmed());
        keys.append({name, i});
        const auto value = wanted.constFind(name);
        if (value == wanted.constEnd())
            continue;
        lines[i].text = escapedName(name) + '=' + escapedValue(*value);
        found.insert(name);
    }

    // The keys missing go where each would go added one after another:
    // each before the first key line of the block (those added before it
    // included) that follows it by name, else after the block's last line.
    QSet<QString> added;
    for (const auto& pair : values) {
        if (found.contains(pair.first) || added.contains(pair.first))
            continue;
        added.insert(pair.first);
        const auto at = std::find_if(
            keys.begin(), keys.end(), [&](const Key& key) { return pair.first < key.name; });
        keys.insert(at, Key {pair.first, -1});
    }
    const auto entry = [&](const QString& key) {
        return escapedName(key) + '=' + escapedValue(wanted.value(key)) + '\n';
    };
    QHash<qsizetype, QByteArray> before; // the added lines that go before a key line
    QByteArray after;                    // those that go after the block's last line
    for (const Key& key : std::as_const(keys)) {
        if (key.line >= 0) {
            if (!after.isEmpty())
                before.insert(key.line, std::exchange(after, QByteArray()));
        } else {
            after += entry(key.name);
        }
    }
    QByteArray out;
    out.reserve(text.size() + after.size());
    if (sectionLast < 0 && !after.isEmpty()) {
        // A new section, before the first that follows it by name or at the end
        // after a blank line.
        const QByteArray made = sectionLine(section) + '\n' + after;
        if (sectionBefore >= 0) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i == sectionBefore)
                    out += made + '\n';
                out += lines.at(i).text + lines.at(i).end;
            }
            return out;
        }
        for (const Line& line : std::as_const(lines))
            out += line.text + line.end;
        if (!lines.isEmpty()) {
            if (lines.last().end.isEmpty())
                out += '\n';
            if (!lines.last().text.trimmed().isEmpty())
                out += '\n';
        }
        return out + made;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += before.value(i);
        out += lines.at(i).text;
        if (i == sectionLast && !after.isEmpty())
            out += (lines.at(i).end.isEmpty() ? QByteArray("\n") : lines.at(i).end) + after;
        else
            out += lines.at(i).end;
    }
    return out;
}

bool Write(const QString& path, const QString& section, const QString& key, const QString& value,
    QString* reason)
{
    return Write(path, section, {{key, value}}, reason);
}

bool Write(const QString& path, const QString& section,
    const QList<QPair<QString, QString>>& values, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QFileInfo info(path);
    if (const QString why = Folders::Make(info.absolutePath()); !why.isEmpty())
        return fail(why);
    // The lock QSettings takes while it writes the same file. A lock that
    // cannot be had (another writer that hangs, a lock file that cannot be
    // made) does not stop the write: losing the setting would be worse.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.tryLock(5000);
    QByteArray text;
    QDateTime before;
    QFile file(path);
    const bool existed = file.exists();
    if (existed) {
        QString why;
        if (!ReadableFile::Open(file, path, &why))
            return fail(why);
        text = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return fail(file.errorString());
        file.close();
        before = QFileInfo(path).lastModified();
    }
    const QByteArray changed = WithValues(text, section, values);
    if (existed && changed == text)
        return true;
    if (!SafeFile::Write(path, changed, reason))
        return false;
    if (!existed)
        QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // QSettings reads the file again only when its size or time changed. The
    // time is set on the file as every writer opens one: through a link,
    // without waiting, and only when it is a regular file; nothing is made.
    if (existed && QFileInfo(path).lastModified() <= before
        && FileLayer::Injected("touch", path) == 0) {
        int error = 0;
        const int fd = RegularFile::Open(path, O_RDONLY, &error);
        QFile written;
        if (fd >= 0 && written.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            written.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime);
        else if (fd >= 0)
            ::close(fd);
    }
    return true;
}

} // namespace SettingsStoreFile
