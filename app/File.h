// File: the result-file stamp of text result files and three small file and
// array utilities.
//
// The stamp is 9 characters: the program version "1.0.0", the signature "AS"
// and the run's sort order as two digits ("00" by adverse event, "01" by drug).
// The signature is found without regard to case. A stamp of the older layout
// has none: its version 1.0 and the two digits ("1.001" is version 1.0, sort
// order 1).
// A text result file (.plt, .tbl) carries it as a new first line (CR LF). A
// result table database (a path ending in "mdb") keeps it in a table of its
// own: ResultTableDatabase::StampResultFile and ::ReadResultFileStamp handle
// every kind of result file and hand text files on to these.
//
// A run's stamp also names the study whose results the file holds
// (ResultOwner): a tab, the study's identity, a tab and the study's file name
// follow the 9 characters on the same line. Readers that take the version and
// the sort order from the stamp's start read such a stamp as before.
#pragma once

#include "app/ResultOwner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace File {

// The stamp text for a sort order: "1.0.0AS" + two digits.
[[nodiscard]] QString ResultFileStamp(int sortOrder);
// The signature between the version and the sort order.
inline const QString StampSignature = QStringLiteral("AS");
// The version of the older layout's stamps, which have no signature: "1.0".
[[nodiscard]] QString OlderStampVersion();
// The same followed by the owner's identity and file name when the owner is
// known: "1.0.0AS00\t{...}\ttrial.vxs".
[[nodiscard]] QString ResultFileStamp(int sortOrder, const ResultOwner& owner);
// The owner named by a stamp text (its first line); unknown for a stamp
// without one.
[[nodiscard]] ResultOwner DecodeResultOwner(const QString& stampText);
// Why a text result file that ends inside its first line is no whole result:
// every line the program writes there ends in CR LF, so the file was cut short.
inline const QString StampCutShort
    = QStringLiteral("the file ends inside its first line: it has been cut short");

// Puts the stamp into an existing text result file; nothing when it does not
// exist. False when the file could not be rewritten (it is then left as it
// was, and *reason, when given, says why: "Disk full"), and for a table
// database, which this module does not open. The stamp names the owner's
// study when it is known.
[[nodiscard]] bool StampResultFile(
    const QString& path, int sortOrder, const ResultOwner& owner = {}, QString* reason = nullptr);

// Reads the stamp back from a text result file. fileType "mdb" (or empty: the
// path's last three characters decide) names a table database, which is
// refused as unreadable here. False without a message for a missing file;
// other failures show "Error reading file <path>" and give false, sortOrder
// untouched.
[[nodiscard]] bool ReadResultFileStamp(
    const QString& path, const QString& fileType, QString& version, int& sortOrder);

// What a stamp text says, read as DecodeResultFileStamp reads it.
struct StampRead {
    QString version;   // the text before the signature; the first three characters without one
    int sortOrder = 0; // the two characters after the signature (or from the fourth) as a number
};
// Reads version and sort order from a stamp text, up to its first CR LF: the
// text before "AS" (found without regard to case) and the number of the two
// characters after it; without "AS", the older layout: its version "1.0" and
// the two digits after it, then the end or a tab ("1.001"). Nothing for any
// other text (an empty one, another signature such as "1.0.0BQ01"). Silent.
[[nodiscard]] std::optional<StampRead> ReadStamp(QString text);

// Reads version and sort order from the stamp text of the result file path
// (its first line, or a table database's stamp row), as ReadStamp does. False
// when the text holds no stamp (an empty text included): "Error reading file
// <path>" is shown and version and sortOrder are left untouched.
[[nodiscard]] bool DecodeResultFileStamp(
    const QString& path, QString text, QString& version, int& sortOrder);

// Deletes the file when it exists, ignoring every failure.
void KillFileIfExists(const QString& path);
// The file's length in bytes, or -1 when it does not exist.
[[nodiscard]] qint64 FileLengthOrMinus1(const QString& path);
// Sorts rows by one column, largest first, keeping the order of equal keys.
// Nothing happens for a single row or a column outside the rows.
void SortRowsByColumn(QList<QVariantList>& rows, int column);

} // namespace File
