// tst_NameCollation: the one order of names, in C++ and through SQLite, against
// a plain statement of its rule and against SQLite's own NOCASE for ASCII.
#include "studydb/NameCollation.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <new>

namespace {

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// The rule written out plainly: decompose, drop the marks, fold, drop the marks
// a fold brings, spell out the letters no decomposition takes apart, compare
// code points; equal keys go by NOCASE, the UTF-8 bytes with A-Z folded.
int Reference(const QString& a, const QString& b)
{
    const auto key = [](const QString& text) {
        const auto unmarked = [](const QString& s) {
            QList<uint> kept;
            for (const uint c : s.toUcs4())
                if (!QChar::isMark(c))
                    kept << c;
            return kept;
        };
        const QList<uint> base = unmarked(text.normalized(QString::NormalizationForm_D));
        QString folded
            = QString::fromUcs4(reinterpret_cast<const char32_t*>(base.constData()), base.size())
                  .toCaseFolded();
        folded.replace(QStringLiteral("æ"), QStringLiteral("ae"))
            .replace(QStringLiteral("œ"), QStringLiteral("oe"))
            .replace(QStringLiteral("ø"), QStringLiteral("o"))
            .replace(QStringLiteral("ß"), QStringLiteral("ss"))
            .replace(QStringLiteral("ł"), QStringLiteral("l"))
            .replace(QStringLiteral("đ"), QStringLiteral("d"))
            .replace(QStringLiteral("þ"), QStringLiteral("th"));
        return unmarked(folded);
    };
    const QList<uint> ka = key(a), kb = key(b);
    if (ka != kb)
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end()) ? -1 : 1;
    const auto noCase = [](QByteArray bytes) {
        for (char& c : bytes)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return bytes;
    };
    const QByteArray na = noCase(a.toUtf8()), nb = noCase(b.toUtf8());
    return (na > nb) - (na < nb);
}

// A connection to a new in-memory database, with the collation or without.
class Memory {
public:
    explicit Memory(bool registered = true)
    {
        sqlite3_open(":memory:", &db);
        if (registered && !NameCollation::registerOn(db))
            qFatal("the name collation could not be registered");
    }
    ~Memory() { sqlite3_close(db); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // -1, 0 or 1 as SQLite orders a and b with the collation.
    int compare(const QString& a, const QString& b, const char* collation) const
    {
        const QByteArray sql = QByteArray("SELECT CASE WHEN ?1 = ?2 COLLATE ") + collation
            + " THEN 0 WHEN ?1 < ?2 COLLATE " + collation + " THEN -1 ELSE 1 END";
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return 2;
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        sqlite3_bind_text(stmt, 1, ua.constData(), int(ua.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, ub.constData(), int(ub.size()), SQLITE_TRANSIENT);
        const int result = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 2;
        sqlite3_finalize(stmt);
        return result;
    }

    // The IDs of the names (1, 2, ... in list order) as ORDER BY Name COLLATE c, ID gives them.
    QList<int> order(const QStringList& names, const char* collation) const
    {
        sqlite3_exec(db,
            "DROP TABLE IF EXISTS t; CREATE TABLE t (ID INTEGER PRIMARY KEY, Name TEXT)", nullptr,
            nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t (Name) VALUES (?)", -1, &insert, nullptr);
        for (const QString& name : names) {
            const QByteArray bytes = name.toUtf8();
            sqlite3_bind_text(insert, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        QList<int> ids;
        sqlite3_stmt* read = nullptr;
        const QByteArray sql
            = QByteArray("SELECT ID FROM t ORDER BY Name COLLATE ") + collation + ", ID";
        sqlite3_prepare_v2(db, sql.constData(), -1, &read, nullptr);
        while ((ended = sqlite3_step(read)) == SQLITE_ROW)
            ids << sqlite3_column_int(read, 0);
        sqlite3_finalize(read);
        return ids;
    }
    mutable int ended = SQLITE_OK; // the result the last order() ended with: SQLITE_DONE when whole

private:
    sqlite3* db = nullptr;
};

// A name of up to `length` characters drawn from `alphabet`.
QString RandomName(QRandomGenerator& random, const QStringList& alphabet, int length)
{
    QString name;
    const int size = random.bounded(length + 1);
    for (int i = 0; i < size; ++i)
        name += alphabet.at(random.bounded(int(alphabet.size())));
    return name;
}

} // namespace

class tst_NameCollation : public QObject {
    Q_OBJECT

private slots:
    void ordersNames_data();
    void ordersNames();
    void asciiKeepsNoCaseOrder();
    void agreesWithItsPlainRule();
    void badUtf8StaysInOneOrder();
    void connectionsWithoutItRefuseTheOrder();
    void aFailedComparisonStopsTheStatementInsideSQLite();
    void typedTextFindsNamesByTheirKeys_data();
    void typedTextFindsNamesByTheirKeys();
};

void tst_NameCollation::ordersNames_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // the sign of compare(a, b)

    // ASCII as NOCASE has it: A-Z folded to a-z, so the punctuation between
    // 'Z' and 'a' comes before every letter.
    QTest::newRow("letter case aside") << "abc"
                                       << "ABD" << -1;
    QTest::newRow("equal but for letter case") << "Rash"
                                               << "rASH" << 0;
    QTest::newRow("'[' before '_'") << "A[c"
                                    << "a_b" << -1;
    QTest::newRow("'_' before the letters") << "a_b"
                                            << "aab" << -1;
    QTest::newRow("'`' before the letters") << "a`b"
                                            << "Aab" << -1;
    QTest::newRow("'{' after the letters") << "Zz"
                                           << "{brace}" << -1;
    QTest::newRow("digits before letters") << "10 mg"
                                           << "Abc" << -1;
    QTest::newRow("digit by digit") << "10 mg"
                                    << "2 mg" << -1;
    QTest::newRow("blank first") << "a b"
                                 << "a-b" << -1;
    QTest::newRow("a start before its longer name") << "Men"
                                                    << "Menopause" << -1;
    QTest::newRow("empty first") << ""
                                 << "a" << -1;
    // Accents set aside.
    QTest::newRow("Ménière after Men") << "Ménière"
                                       << "Men" << 1;
    QTest::newRow("Ménière before Mey") << "Ménière"
                                        << "Meyer" << -1;
    QTest::newRow("Ménière before Myalgia") << "Ménière's disease"
                                            << "Myalgia" << -1;
    QTest::newRow("Érythème among the E's") << "Érythème"
                                            << "Fever" << -1;
    QTest::newRow("Érythème after Eczema") << "Érythème"
                                           << "Eczema" << 1;
    QTest::newRow("Érythème before Zona") << "Érythème"
                                          << "Zona" << -1;
    QTest::newRow("émicab before Zentravir") << "émicab"
                                             << "Zentravir" << -1;
    QTest::newRow("Ölmedin among the O's") << "Ölmedin"
                                           << "Omeprazole" << -1;
    QTest::newRow("Ölmedin after Nausea") << "Ölmedin"
                                          << "Nausea" << 1;
    QTest::newRow("Sjögren before Sjz") << "Sjögren's syndrome"
                                        << "Sjz" << -1;
    QTest::newRow("a decomposed accent too") << "Me\u0301nie\u0300re"
                                             << "Meyer" << -1;
    QTest::newRow("Greek after Latin") << "Αλλεργία"
                                       << "Zona" << 1;
    QTest::newRow("Greek accents and case aside") << "άλφα"
                                                  << "ΑΛΦΩ" << -1;
    QTest::newRow("Hangul decomposed: a start first") << "가"
                                                      << "각" << -1;
    // Letters no decomposition takes apart, spelled as a dictionary files them.
    QTest::newRow("Œdème before Zona") << "Œdème de Quincke"
                                       << "Zona" << -1;
    QTest::newRow("Œdème after Octreotide") << "Œdème de Quincke"
                                            << "Octreotide" << 1;
    QTest::newRow("Œdème before Ofloxacin") << "Œdème de Quincke"
                                            << "Ofloxacin" << -1;
    QTest::newRow("capital Œ among the O's") << "ŒSOPHAGITE"
                                             << "Ofloxacin" << -1;
    QTest::newRow("ÆSOP after Adverse") << "ÆSOP test"
                                        << "Adverse" << 1;
    QTest::newRow("ÆSOP before Agranulocytosis") << "ÆSOP test"
                                                 << "Agranulocytosis" << -1;
    QTest::newRow("Ǽ decomposes to Æ, spelled ae") << "Ǽsop"
                                                   << "Agranulocytosis" << -1;
    QTest::newRow("Øresund between Omeprazole and Otitis") << "Øresund"
                                                           << "Otitis" << -1;
    QTest::newRow("Øresund after Omeprazole") << "Øresund"
                                              << "Omeprazole" << 1;
    QTest::newRow("ß as ss: a start first") << "Straße"
                                            << "Strassen" << -1;
    QTest::newRow("ß before Strep") << "Straße"
                                    << "Strep" << -1;
    QTest::newRow("Łódź among the L's") << "Łódź"
                                        << "Lupus" << -1;
    QTest::newRow("łódź after Liver") << "łódź"
                                      << "Liver" << 1;
    QTest::newRow("Đakovo after Dabigatran") << "Đakovo"
                                             << "Dabigatran" << 1;
    QTest::newRow("đakovo before Dermatitis") << "đakovo"
                                              << "Dermatitis" << -1;
    QTest::newRow("Þórr after Tetanus") << "Þórr"
                                        << "Tetanus" << 1;
    QTest::newRow("þórr before Tinnitus") << "þórr"
                                          << "Tinnitus" << -1;
    // Code points, not UTF-16 units: U+1D400 comes after U+FFFD.
    QTest::newRow("beyond the BMP last") << "\uFFFD"
                                         << "\U0001D400" << -1;
    // Equal keys: NOCASE's order of the UTF-8 bytes ('e' before the bytes of é).
    QTest::newRow("tie: unaccented first") << "Meniere"
                                           << "Ménière" << -1;
    QTest::newRow("tie: fewer accents first") << "Méniere"
                                              << "Ménière" << -1;
    QTest::newRow("tie: decomposed before precomposed") << "Me\u0301nie\u0300re"
                                                        << "Ménière" << -1;
    QTest::newRow("tie: accented capitals by their bytes") << "ÉRYTHÈME"
                                                           << "érythème" << -1;
    QTest::newRow("tie: letter case of ASCII aside") << "MéNIèRE"
                                                     << "Ménière" << 0;
    QTest::newRow("tie: spelled out after the spelling") << "Oedeme"
                                                         << "Œdème" << -1;
    QTest::newRow("tie: capital sharp s by its bytes") << "STRAẞE"
                                                       << "Strasse" << 1;
}

void tst_NameCollation::ordersNames()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(Sign(NameCollation::compare(a, b)), order);
    QCOMPARE(Sign(NameCollation::compare(b, a)), -order);
    QCOMPARE(Sign(NameCollation::compareUtf8(a.toUtf8(), b.toUtf8())), order);
    QCOMPARE(Reference(a, b), order);
    const Memory sql;
    QCOMPARE(sql.compare(a, b, NameCollation::SqlName), order);
}

// Names of ASCII, punctuation and letters of both cases above all, as SQLite's
// own NOCASE orders them: the same order, ties (equal but for case) included.
void tst_NameCollation::asciiKeepsNoCaseOrder()
{
    QRandomGenerator random(52);
    QStringList alphabet;
    for (char c = ' '; c <= '~'; ++c)
        alphabet << QString(QLatin1Char(c));
    for (const char* often : {"a", "A", "b", "B", "_", "[", "`", "Z", "z"})
        alphabet << QLatin1String(often) << QLatin1String(often);
    QStringList names;
    for (int i = 0; i < 4000; ++i)
        names << RandomName(random, alphabet, 4);
    const Memory sql;
    QCOMPARE(sql.order(names, NameCollation::SqlName), sql.order(names, "NOCASE"));
    for (int i = 0; i + 1 < names.size(); i += 2)
        QCOMPARE(Sign(NameCollation::compare(names[i], names[i + 1])),
            sql.compare(names[i], names[i + 1], "NOCASE"));
}

// Mixed names, many sharing a start, so that the difference falls inside or
// right after a character of several units: the quick paths against the rule.
void tst_NameCollation::agreesWithItsPlainRule()
{
    QRandomGenerator random(3);
    const QStringList alphabet {"a", "A", "e", "E", "z", "_", " ", "é", "É", "è", "ë", "\u0301",
        "\u0308", "ö", "Ö", "ß", "ẞ", "s", "ø", "Ø", "o", "æ", "Æ", "Ǽ", "œ", "Œ", "ł", "Ł", "l",
        "đ", "Đ", "d", "þ", "Þ", "t", "h", "ı", "İ", "K", "\u212A", "α", "Ά", "ά", "가", "각",
        "\uFFFD", "\U0001D400", "\U0001F600", "\U00010400", "\U00010428"};
    for (int i = 0; i < 20000; ++i) {
        // Edits take and put whole characters, never half of a surrogate pair.
        QStringList characters;
        for (int n = random.bounded(6); n > 0; --n)
            characters << alphabet.at(random.bounded(int(alphabet.size())));
        const QString a = characters.join(QString());
        for (int e = 1 + random.bounded(2); e > 0; --e) {
            const int at = random.bounded(int(characters.size()) + 1);
            if (random.bounded(2) == 0 && at < characters.size())
                characters.removeAt(at);
            else
                characters.insert(at, alphabet.at(random.bounded(int(alphabet.size()))));
        }
        const QString b = characters.join(QString());
        const int expected = Reference(a, b);
        QCOMPARE(Sign(NameCollation::compare(a, b)), expected);
        QCOMPARE(Sign(NameCollation::compareUtf8(a.toUtf8(), b.toUtf8())), expected);
    }
}

// Bytes that are no UTF-8 (a study written by other means) still get one
// order: each pair compares one way round, and the order is transitive.
void tst_NameCollation::badUtf8StaysInOneOrder()
{
    const QList<QByteArray> texts {"", "a", "A", "e", "\xC3", "\xC3(", "\xC3\xA9", "e\xCC",
        "e\xCC\x81", "\x80", "\x80z", "\xFF", "\xE2\x82", "\xE2\x82\xAC", "\xF0\x9F\x98",
        "\xED\xA0\x80", "\xC0\xAF", "z", "\xEF\xBF\xBD"};
    for (const QByteArray& a : texts)
        for (const QByteArray& b : texts) {
            const int ab = Sign(NameCollation::compareUtf8(a, b));
            QCOMPARE(Sign(NameCollation::compareUtf8(b, a)), -ab);
            QCOMPARE(ab == 0, a.toLower() == b.toLower());
            for (const QByteArray& c : texts)
                if (ab <= 0 && NameCollation::compareUtf8(b, c) <= 0)
                    QVERIFY(NameCollation::compareUtf8(a, c) <= 0);
        }
}

void tst_NameCollation::connectionsWithoutItRefuseTheOrder()
{
    const Memory bare(false);
    QCOMPARE(bare.compare("a", "b", NameCollation::SqlName), 2);
    QVERIFY(!NameCollation::registerOn(static_cast<sqlite3*>(nullptr)));
}

// Nothing is thrown through SQLite's frames: a comparison that fails there
// (a key table that cannot be made, as when memory runs out) stops the
// statement instead, which ends in an error rather than as a whole answer; the
// connection goes on.
void tst_NameCollation::aFailedComparisonStopsTheStatementInsideSQLite()
{
    const Memory memory;
    // Yi syllables: a key table that no other case here makes.
    const QStringList names {"\uA001", "b", "\uA000", "a"};
    NameCollation::SetKeyTableHook([] { throw std::bad_alloc(); });
    auto removeHook = qScopeGuard([] { NameCollation::SetKeyTableHook(nullptr); });
    QVERIFY(memory.order(names, NameCollation::SqlName).size() < names.size());
    QCOMPARE(memory.ended, SQLITE_INTERRUPT);

    removeHook.dismiss();
    NameCollation::SetKeyTableHook(nullptr);
    QCOMPARE(memory.order(names, NameCollation::SqlName), QList<int>({4, 2, 3, 1}));
    QCOMPARE(memory.ended, SQLITE_DONE);
}

// What is typed finds a name as the order files it: accents and case aside,
// the undecomposable letters spelled out.
void tst_NameCollation::typedTextFindsNamesByTheirKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("e finds Élvagrel") << "Élvagrel"
                                      << "e" << true;
    QTest::newRow("evan finds Évanouissement") << "Évanouissement"
                                               << "evan" << true;
    QTest::newRow("é finds Élvagrel") << "Élvagrel"
                                      << "é" << true;
    QTest::newRow("É finds élvagrel") << "élvagrel"
                                      << "É" << true;
    QTest::newRow("ol finds Ölmedin") << "Ölmedin"
                                      << "ol" << true;
    QTest::newRow("ae finds Æther") << "Æther"
                                    << "ae" << true;
    QTest::newRow("a finds Æther") << "Æther"
                                   << "a" << true;
    QTest::newRow("meniere finds Ménière's") << "Ménière's disease"
                                             << "MENIERE" << true;
    QTest::newRow("a decomposed accent finds") << "Me\u0301nie\u0300re"
                                               << "mén" << true;
    QTest::newRow("nothing typed finds all") << "Rash"
                                             << "" << true;
    QTest::newRow("evi does not find Évanouissement") << "Évanouissement"
                                                      << "evi" << false;
    QTest::newRow("longer than the name") << "Év"
                                          << "evan" << false;
    QTest::newRow("not inside the name") << "Nausea"
                                         << "usea" << false;
}

void tst_NameCollation::typedTextFindsNamesByTheirKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QCOMPARE(NameCollation::startsWith(name, typed), found);
}

QTEST_APPLESS_MAIN(tst_NameCollation)
#include "tst_NameCollation.moc"
