// INISettings: the program's settings store and the conversion of a stored
// setting text into typed values.
//
// The ordinary store (store choice 0) is a per-user QSettings file in INI
// format under organisation "Arbelon Systems", application = the settings name,
// one group per section; it stands in for the machine-wide registry key
// Software\Arbelon Systems\<name>\<section>, so a write the user may not make
// cannot silently vanish. A caller that names a file (store choice 1 with a
// file name, or -1) uses that INI file through IniFile, with Windows profile
// semantics. The store keeps text; ConvertSettingValues turns a text into up to
// Count values of one SettingTypeCode. A missing or unreadable setting gives the
// default. Every write goes through SafeFile, so a write that fails (a full
// disk) leaves the file byte for byte as it was; the first such failure of a
// run is told in a message that names the file and the reason, later ones are
// silent. A store file that is there but no regular file (a FIFO, a device) is
// neither read nor written: reads give the defaults, writes are dropped, and
// the first of a run tells the user ("Settings Not Read").
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace INISettings {

// How each item of a stored list is converted.
enum SettingTypeCode : qint32 {
    TypeInteger = 2,     // 16-bit integer, banker's rounding, -32768..32767
    TypeLong = 3,        // 32-bit integer, -2147483647..2147483647
    TypeSingle = 4,      // single precision, -3.4E38..3.4E38
    TypeDouble = 5,      // double precision, -1.79E308..1.79E308
    TypeText = 8,        // the item's text (also every unknown code)
    TypeWindowRect = 10, // left, top, width, height in twips, kept on the screen
    TypeWholeText = 11,  // the whole stored text, unsplit; "~" means empty
    TypeBoolean = 12,    // number (non-zero = true) or "true"/"false"
};

// Store choices (UseINIFile): 0 the store, 1 automatic (an INI file when a file
// name is given), -1 (and any other non-zero value) an INI file.
enum StoreChoice : int { UseStore = 0, UseAutomatic = 1, UseIniFile = -1 };

// The settings name for a file name, and the store it selects: a non-empty
// file name is the (trimmed) name and turns 1 into -1; an empty one is the help
// file's base name (or the program's) and turns 1 into 0. With an INI store a
// name without extension gets ".INI".
[[nodiscard]] QString ResolveSettingsFileName(const QString& fileName, int& useINIFile);

// Reads one setting into values[0 .. count-1] (values is enlarged to count).
void ReadINISetting(const QString& section, const QString& key, const QString& defaultText,
    const QString& fileName, QVariantList& values, int count, qint32 typeCode,
    int useINIFile = UseAutomatic, const QString& listDelimiter = QStringLiteral(","),
    const QString& decimalSeparator = QStringLiteral("."), bool localeDecimal = false);

// Convenience: the first value of a one-value setting.
[[nodiscard]] QVariant ReadINIValue(const QString& section, const QString& key,
    const QString& defaultText, qint32 typeCode, const QString& fileName = QString(),
    int useINIFile = UseAutomatic);

// The texts of every key of one section of the store (store choice 0), read in
// one pass: keyed by the key names case-folded, each text as ReadINISetting
// takes it before converting it (TypeWholeText: ConvertSettingValues). A reader
// of many keys of a section takes them from here: each ReadINISetting parses
// the whole store file again.
[[nodiscard]] QHash<QString, QString> ReadStoreSection(const QString& section);

// Writes one setting's text. In an INI file a tab is stored as "<~~tab~~>" and
// a value over 32000 characters is cut before the last list delimiter at or
// before position 32000 (or to 32000 characters when there is none).
void SaveINISetting(const QString& section, const QString& key, const QString& value,
    const QString& fileName = QString(), int useINIFile = UseAutomatic,
    const QString& listDelimiter = QStringLiteral(","));

// Why settings could not be saved: the file and the reason.
struct SaveFailure {
    QString file;   // the INI file or the store's file
    QString reason; // the file layer's words, e.g. "Disk full"
};

// Writes several keys of one section, as SaveINISetting would one after
// another (the same file, the same texts), in one rewrite of the file: all or
// none. Tells nothing: the failure, if any, is for the caller to tell
// (TellSaveFailure), every time.
[[nodiscard]] std::optional<SaveFailure> SaveINISettings(const QString& section,
    const QList<QPair<QString, QString>>& values, const QString& fileName = QString(),
    int useINIFile = UseAutomatic, const QString& listDelimiter = QStringLiteral(","));

// Shows "Settings Not Saved" for the failure: its file, its reason, and that
// the file keeps what it held.
void TellSaveFailure(const SaveFailure& failure);

// Writes several keys of one section of the store (store choice 0) in one
// rewrite of its file, whole or not at all; SaveINISetting for each key would
// rewrite the file once a key. Failures are told as SaveINISetting tells them.
void SaveStoreSettings(const QString& section, const QList<QPair<QString, QString>>& values);

// Splits a stored text into count items (quoted items may hold the delimiter),
// takes missing items from the default list and converts each by type code;
// window rectangles (code 10) are kept on the screen. values is enlarged to
// count when shorter.
void ConvertSettingValues(const QString& text, int count, const QString& defaultText,
    QVariantList& values, qint32 typeCode, const QString& listDelimiter,
    const QString& decimalSeparator, bool localeDecimal);

// Finds "key=" anywhere in a text of lines (case-insensitive, first match, the
// key need not start a line), takes the value up to the next CR and converts it
// with delimiter ",", decimal separator "." and no locale swap.
void ReadSettingFromText(const QString& key, const QString& defaultText, const QString& text,
    QVariantList& values, int count, qint32 typeCode);

// The user's documents folder, or "" when there is none.
[[nodiscard]] QString GetPersonalFolder();

// The screen size in twips used to keep window rectangles on the screen. The
// windows library installs the primary screen's (Twips::screenSize) at
// start-up; tests install a fixed size. Without one, or when it answers an
// empty size, rectangles are left as read.
using ScreenSizeFunction = std::function<QSizeF()>;
void SetScreenSizeFunction(ScreenSizeFunction function); // empty: no screen known
[[nodiscard]] QSizeF ScreenSizeTwips();

} // namespace INISettings
