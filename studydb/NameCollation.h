// NameCollation: the one order of adverse-event and drug names, for SQL (the
// collation "NameOrder", registered on every connection to a study) and for
// the program's own sorting of names, so that both always agree.
//
// Order: dictionary order that is the same on every machine, whatever its
// language. A name's key is its text in canonical decomposition (NFD) with
// every combining mark (general category M) dropped and the rest case folded
// (Unicode simple folding, as QString::toCaseFolded does); the letters no
// decomposition takes apart are then spelled as a dictionary files them: æ ae,
// œ oe, ø o, ß ss, ł l, đ d, þ th (their capitals fold to them first). Keys
// compare code point by code point, a key that is the start of another first.
// Names with equal keys ("Meniere", "Ménière", "MENIERE") keep the order
// SQLite's NOCASE gives them: their UTF-8 bytes with A-Z folded to a-z, byte
// by byte, the shorter first; names equal in that too compare equal, and the query's next
// key (the ID) decides. So "Ménière" stands between "Men" and "Mey", "Érythème"
// among the E's, "Ölmedin" and "Œdème" among the O's, and "Oedeme" just before
// "Œdème".
//
// ASCII names keep exactly the NOCASE order: folding A-Z to a-z is their whole
// key, so '_' and '[' still sort before the letters and names equal but for
// letter case stay equal. Columns keep COLLATE NOCASE (the sqlite3 shell
// reads the file and matching stays case-blind); only ORDER BY clauses name
// "NameOrder".
//
// Cost: names compare byte by byte, without allocation, until the first
// difference; only a difference at a character beyond ASCII reads per-code-
// point keys, from tables made once per 256 code points on first use and
// shared by all threads. Text that is not valid UTF-8 (or UTF-16) is read a
// unit at a time, each bad unit keyed as U+FFFD, so the order stays total.
#pragma once

#include <QByteArrayView>
#include <QStringView>

class QSqlDatabase;
struct sqlite3;

namespace NameCollation {

// The collation's name in SQL: ORDER BY "Name" COLLATE NameOrder.
inline constexpr char SqlName[] = "NameOrder";

// Negative, 0 or positive as a sorts before, with or after b.
[[nodiscard]] int compare(QStringView a, QStringView b);
// The same on UTF-8 text, as SQLite hands it over; compareUtf8(a.toUtf8(),
// b.toUtf8()) has the sign of compare(a, b) for every valid text.
[[nodiscard]] int compareUtf8(QByteArrayView a, QByteArrayView b);

[[nodiscard]] inline bool lessThan(QStringView a, QStringView b)
{
    return compare(a, b) < 0;
}

// True when a name begins with the typed text, both read by their keys: the
// text a search box or a list's typing gathers finds the names it stands
// among ("e" and "evan" find "Évanouissement", "ol" finds "Ölmedin", "ae"
// finds "Æther"). An empty text begins every name.
[[nodiscard]] bool startsWith(QStringView name, QStringView typed);

// Registers "NameOrder" on a connection; false when SQLite refuses (out of
// memory), the connection then unchanged. A comparison that fails inside
// SQLite (memory exhausted while a key table is made) throws nothing there:
// the statement fails with SQLITE_INTERRUPT.
[[nodiscard]] bool registerOn(sqlite3* db);
// The same on the SQLite handle under an open QtSql connection; false when it
// has none.
[[nodiscard]] bool registerOn(const QSqlDatabase& db);

// Seam for tests, in the manner of an allocator that fails on demand: when
// set, the hook runs before each key table is made, and what it throws comes
// out of the making as a failed allocation there would. nullptr removes it.
using KeyTableHook = void (*)();
void SetKeyTableHook(KeyTableHook hook);

} // namespace NameCollation
