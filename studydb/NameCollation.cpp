// NameCollation: the dictionary order of names, its key tables and its SQLite registration.
#include "studydb/NameCollation.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

namespace NameCollation {

namespace {

constexpr char32_t Replacement = 0xFFFD; // the key of a unit that is no character
constexpr int End = -1;                  // a key read to its end

// ---- keys of single code points ------------------------------------------------

// The keys of 256 consecutive code points: code point k's key is
// units[start[k]] .. units[start[k + 1]] (empty for a lone combining mark).
struct KeyBlock {
    std::array<quint16, 257> start {};
    std::vector<char32_t> units;
};

constexpr std::size_t BlockCount = 0x110000 >> 8;
std::atomic<const KeyBlock*> blocks[BlockCount]; // made on first use, kept to the end
std::atomic<KeyTableHook> keyTableHook;          // tests only: a failure on demand

void appendUnmarked(QStringView text, std::vector<char32_t>& out)
{
    for (const char32_t c : text.toUcs4())
        if (!QChar::isMark(c))
            out.push_back(c);
}

// Letters that no decomposition takes apart, spelled as a dictionary files
// them, in their folded (lower-case) form: "Œdème" goes among the O's, not
// after Z.
struct Spelling {
    char32_t letter;
    const char* spelled; // ASCII
};
constexpr Spelling DictionarySpellings[] = {
    {U'\u00E6', "ae"}, // æ
    {U'\u0153', "oe"}, // œ
    {U'\u00F8', "o"},  // ø
    {U'\u00DF', "ss"}, // ß
    {U'\u0142', "l"},  // ł
    {U'\u0111', "d"},  // đ
    {U'\u00FE', "th"}, // þ
};

// Folded text with its marks dropped and those letters spelled out.
void appendSpelled(QStringView folded, std::vector<char32_t>& out)
{
    for (const char32_t c : folded.toUcs4()) {
        if (QChar::isMark(c))
            continue;
        const auto spelling = std::find_if(std::begin(DictionarySpellings),
            std::end(DictionarySpellings), [c](const Spelling& s) { return s.letter == c; });
        if (spelling == std::end(DictionarySpellings))
            out.push_back(c);
        else
            for (const char* a = spelling->spelled; *a != 0; ++a)
                out.push_back(char32_t(*a));
    }
}

[[nodiscard]] const KeyBlock* makeBlock(std::size_t index)
{
    if (const KeyTableHook hook = keyTableHook.load())
        hook();
    auto* block = new KeyBlock;
    for (std::size_t k = 0; k < 256; ++k) {
        block->start[k] = quint16(block->units.size());
        const char32_t cp = char32_t(index << 8 | k);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            // The readers never hand over a surrogate; a key keeps the table whole.
            block->units.push_back(cp);
            continue;
        }
        // Decomposed, marks dropped, folded (a fold that brings a mark drops it
        // too), undecomposable letters spelled out.
        std::vector<char32_t> base;
        appendUnmarked(QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_D), base);
        const QString folded
            = QString::fromUcs4(base.data(), qsizetype(base.size())).toCaseFolded();
        appendSpelled(folded, block->units);
    }
    block->start[256] = quint16(block->units.size());
    const KeyBlock* expected = nullptr;
    if (!blocks[index].compare_exchange_strong(
            expected, block, std::memory_order_acq_rel, std::memory_order_acquire)) {
        delete block; // another thread made it first
        return expected;
    }
    return block;
}

// The key of a code point beyond ASCII, as [first, last).
void keyOf(char32_t cp, const char32_t*& first, const char32_t*& last)
{
    const std::size_t index = cp >> 8;
    const KeyBlock* block = blocks[index].load(std::memory_order_acquire);
    if (block == nullptr)
        block = makeBlock(index);
    const std::size_t k = cp & 0xFF;
    first = block->units.data() + block->start[k];
    last = block->units.data() + block->start[k + 1];
}

[[nodiscard]] inline unsigned foldAscii(unsigned c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// ---- reading text a code point at a time -----------------------------------------

// Whether a unit continues a character begun before it: a character starts at
// every other unit, so reading may begin there.
[[nodiscard]] inline bool continues(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}
[[nodiscard]] inline bool continues(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point at s[i], i moved past it. A bad sequence yields Replacement
// for its first byte alone, so a character starts at every byte that is no
// continuation byte however the bytes before it were formed.
[[nodiscard]] char32_t next(const unsigned char* s, qsizetype n, qsizetype& i)
{
    const unsigned c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = 0;
    char32_t cp = 0, least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1, cp = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2, cp = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3, cp = c & 0x07, least = 0x10000;
    } else {
        ++i;
        return Replacement;
    }
    if (n - i <= extra) {
        ++i;
        return Replacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char d = s[i + k];
        if (!continues(d)) {
            ++i;
            return Replacement;
        }
        cp = cp << 6 | (d & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return Replacement;
    }
    i += extra + 1;
    return cp;
}

[[nodiscard]] char32_t next(const char16_t* s, qsizetype n, qsizetype& i)
{
    const char16_t c = s[i++];
    if (c < 0xD800 || c > 0xDFFF)
        return c;
    if (c <= 0xDBFF && i < n && continues(s[i]))
        return 0x10000 + ((char32_t(c) - 0xD800) << 10 | (char32_t(s[i++]) - 0xDC00));
    return Replacement;
}

// The key of a text, one code point of it at a time.
template <typename Unit> class KeyReader {
public:
    KeyReader(const Unit* text, qsizetype size) : s(text), n(size) { }

    // The next code point of the key, End after the last.
    int read()
    {
        while (first == last) {
            if (i >= n)
                return End;
            const char32_t cp = next(s, n, i);
            if (cp < 0x80)
                return int(foldAscii(cp));
            keyOf(cp, first, last);
        }
        return int(*first++);
    }

private:
    const Unit* s;
    qsizetype n;
    qsizetype i = 0;
    const char32_t* first = nullptr; // the rest of the key of the last code point read
    const char32_t* last = nullptr;
};

// NOCASE's order, for names whose keys are equal: code points with A-Z folded,
// the shorter first. On UTF-8 that is the byte order NOCASE itself uses.
template <typename Unit>
[[nodiscard]] int noCaseCompare(const Unit* a, qsizetype na, const Unit* b, qsizetype nb)
{
    qsizetype i = 0, j = 0;
    while (i < na && j < nb) {
        const char32_t x = foldAscii(next(a, na, i));
        const char32_t y = foldAscii(next(b, nb, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return i < na ? 1 : j < nb ? -1 : 0;
}

template <>
[[nodiscard]] int noCaseCompare(
    const unsigned char* a, qsizetype na, const unsigned char* b, qsizetype nb)
{
    const qsizetype common = std::min(na, nb);
    for (qsizetype i = 0; i < common; ++i) {
        const unsigned x = foldAscii(a[i]), y = foldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return na < nb ? -1 : na > nb ? 1 : 0;
}

// The whole comparison from a place where both texts begin a character and all
// before it is equal but for the letter case of ASCII letters.
template <typename Unit>
[[nodiscard]] int fullCompare(const Unit* a, qsizetype na, const Unit* b, qsizetype nb)
{
    KeyReader<Unit> keyA(a, na), keyB(b, nb);
    for (;;) {
        const int x = keyA.read(), y = keyB.read();
        if (x != y)
            return x < y ? -1 : 1;
        if (x == End)
            return noCaseCompare(a, na, b, nb);
    }
}

template <typename Unit>
[[nodiscard]] int compareText(const Unit* a, qsizetype na, const Unit* b, qsizetype nb)
{
    // ASCII decides alone as long as the texts differ, if at all, in ASCII.
    const qsizetype common = std::min(na, nb);
    qsizetype i = 0;
    for (; i < common; ++i) {
        const unsigned x = a[i], y = b[i];
        if (x == y)
            continue;
        if ((x | y) >= 0x80)
            break;
        const unsigned fx = foldAscii(x), fy = foldAscii(y);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    if (i == common) {
        if (na == nb)
            return 0;
        // The longer goes on: after the shorter when with an ASCII character.
        if ((na < nb ? unsigned(b[common]) : unsigned(a[common])) < 0x80)
            return na < nb ? -1 : 1;
    }
    // Keys are read from the last character that begins before the difference
    // (its bytes may be part of it); the units before are equal but for case.
    qsizetype from = i;
    while (from > 0) {
        --from;
        if (!continues(a[from]))
            break;
    }
    return fullCompare(a + from, na - from, b + from, nb - from);
}

// SQLite calls this from its own frames, which nothing may be thrown through.
// A comparison that fails (memory exhausted while a key table is made) stops
// the statement, which then fails with SQLITE_INTERRUPT rather than hand over
// rows in a wrong order, and answers NOCASE's order meanwhile, which needs no
// memory.
[[nodiscard]] int sqliteCompare(
    void* connection, int na, const void* a, int nb, const void* b) noexcept
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    try {
        return compareText(x, na, y, nb);
    } catch (...) {
        sqlite3_interrupt(static_cast<sqlite3*>(connection));
        return noCaseCompare(x, na, y, nb);
    }
}

} // namespace

int compare(QStringView a, QStringView b)
{
    return compareText(reinterpret_cast<const char16_t*>(a.utf16()), a.size(),
        reinterpret_cast<const char16_t*>(b.utf16()), b.size());
}

int compareUtf8(QByteArrayView a, QByteArrayView b)
{
    return compareText(reinterpret_cast<const unsigned char*>(a.data()), a.size(),
        reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

bool startsWith(QStringView name, QStringView typed)
{
    KeyReader<char16_t> keyName(reinterpret_cast<const char16_t*>(name.utf16()), name.size());
    KeyReader<char16_t> keyTyped(reinterpret_cast<const char16_t*>(typed.utf16()), typed.size());
    for (;;) {
        const int t = keyTyped.read();
        if (t == End)
            return true;
        if (keyName.read() != t)
            return false;
    }
}

bool registerOn(sqlite3* db)
{
    return db != nullptr
        && sqlite3_create_collation_v2(db, SqlName, SQLITE_UTF8, db, &sqliteCompare, nullptr)
        == SQLITE_OK;
}

void SetKeyTableHook(KeyTableHook hook)
{
    keyTableHook.store(hook);
}

bool registerOn(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    return registerOn(*static_cast<sqlite3* const*>(handle.constData()));
}

} // namespace NameCollation
