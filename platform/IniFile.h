// IniFile: reads and writes settings files in the Windows profile layout
// ("[section]" lines, then "key=value" lines) with the semantics the program's
// settings were written for: sections and keys match without regard to case,
// values are trimmed and lose one pair of surrounding quotes (" or ') on read,
// a file name without extension gets ".INI", and a bare name (no folder)
// resolves in the program's per-user configuration folder
// (GenericConfigLocation/Arbelon Systems/Vigitrax, beside but apart from the
// files of the settings store).
// Files are UTF-8 (Latin-1 when not valid UTF-8) and written with CR LF line
// ends through SafeFile, so a failed write leaves the old file byte for byte.
// Every call reads the file afresh: two processes may share a file, the last
// write wins.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace IniFile {

// The per-user folder that bare file names resolve in ("/" separators).
[[nodiscard]] QString ConfigFolder();

// The full path a file name stands for: ".INI" appended when the file-name part
// has no extension, the configuration folder put in front of a bare name. When
// that file does not exist but one whose name differs only in case does, that
// one is used (file names match without regard to case, as on Windows).
[[nodiscard]] QString ResolvePath(const QString& fileName);

// The value of section/key, or defaultValue when the file, section or key is
// missing (found tells which). A key present with an empty value gives "".
// strippedQuote receives the quote character of a surrounding pair that was
// removed, or a null QChar.
[[nodiscard]] QString ReadString(const QString& fileName, const QString& section,
    const QString& key, const QString& defaultValue, bool* found = nullptr,
    QChar* strippedQuote = nullptr);

// Sets section/key to value, adding the section and key when missing and
// keeping every other line as it was. False when the file cannot be written,
// or is there but cannot be read (it is then not rewritten): the file keeps
// its old bytes and *reason (when given) says why.
[[nodiscard]] bool WriteString(const QString& fileName, const QString& section, const QString& key,
    const QString& value, QString* reason = nullptr);
// Sets several keys of one section, in this order, as WriteString would one
// after another, in one rewrite of the file: all of them or (false) none.
[[nodiscard]] bool WriteStrings(const QString& fileName, const QString& section,
    const QList<QPair<QString, QString>>& values, QString* reason = nullptr);

// Removes one key, or a whole section with its keys. False on a failure, as
// for WriteString.
[[nodiscard]] bool RemoveKey(
    const QString& fileName, const QString& section, const QString& key, QString* reason = nullptr);
[[nodiscard]] bool RemoveSection(
    const QString& fileName, const QString& section, QString* reason = nullptr);

// The section names, and the key names of one section, in file order.
[[nodiscard]] QStringList Sections(const QString& fileName);
[[nodiscard]] QStringList Keys(const QString& fileName, const QString& section);

} // namespace IniFile
