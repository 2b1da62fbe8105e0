// SettingsStoreFile: writes one value into the settings store's file, the
// per-user INI file that QSettings reads ("[Section]" lines, then
// "key=value" lines, QSettings' escapes), whole or not at all.
//
// QSettings writes its file in one piece but does not notice a write that
// fails at the end (a full disk): it puts the cut file in place of the whole
// one. The store therefore reads through QSettings and writes here: the file's
// text is read, the one line of the key is replaced (or added, and a new
// section with it, where QSettings puts it: in name order), every other line
// stays byte for byte, and the text goes to the disk through SafeFile. A
// failure leaves the file as it was and gives its reason (e.g. "Disk full").
// The line written is what QSettings writes for the same text, so the file
// stays one that QSettings itself might have written.
//
// Writers of the same file in other processes are kept apart by QSettings' own
// lock file ("<file>.lock"). QSettings keeps what it read of a file until the
// file's size or modification time changes; a rewrite within the same
// millisecond to the same size is therefore given a later modification time.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace SettingsStoreFile {

// The file's text with section/key set to value (a string value; an empty
// section is the file's root, QSettings' "[General]").
[[nodiscard]] QByteArray WithValue(
    const QByteArray& text, const QString& section, const QString& key, const QString& value);

// The file's text with several keys of one section set at once, in one pass
// over the text: the same bytes as WithValue for each key in turn (the last
// value of a key given twice), the keys it lacks added where WithValue would
// add them.
[[nodiscard]] QByteArray WithValues(
    const QByteArray& text, const QString& section, const QList<QPair<QString, QString>>& values);

// Sets section/key to value in the file at path, making the file (and its
// folder) when missing; a new file is readable by its owner only, as
// QSettings makes it. False with the reason in *reason (when given) when the
// file could not be read or written: the file is then unchanged.
[[nodiscard]] bool Write(const QString& path, const QString& section, const QString& key,
    const QString& value, QString* reason = nullptr);
// The same for several keys of one section, in one rewrite of the file.
[[nodiscard]] bool Write(const QString& path, const QString& section,
    const QList<QPair<QString, QString>>& values, QString* reason = nullptr);

} // namespace SettingsStoreFile
