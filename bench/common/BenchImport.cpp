// BenchImport: the merge benchmarks' import file and references.
#include "BenchImport.h"

#include "studydb/DatabaseCreation.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace BenchImport {

namespace {

// Adverse-event and drug pairs that have reports (UseReports).
qint64 Pairs = 20000;

// Scrambles the bits of x with xor-shifts and multiplications, so that consecutive inputs give
// unrelated-looking outputs; the same x always gives the same result, which is what makes RowOf
// give the same row for the same i on every run.
quint64 Mix(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

// Forty terms, picked by a % 40 in AdverseEventName; one carries accented letters, which Upper
// leaves as they are.
const char* const Terms[] = {"Nausea", "Headache", "Dizziness", "Rash", "Pruritus", "Vomiting",
    "Diarrhoea", "Fatigue", "Insomnia", "Arthralgia", "Myalgia", "Dyspnoea", "Oedema peripheral",
    "Hypotension", "Tachycardia", "Pyrexia", "Urticaria", "Anaphylactic reaction", "Syncope",
    "Ménière's disease", "Hepatic enzyme increased", "Renal failure acute", "Neutropenia",
    "Thrombocytopenia", "Stevens-Johnson syndrome", "Angioedema", "Pancreatitis",
    "Confusional state", "Depression", "Anxiety", "Tremor", "Paraesthesia", "Vision blurred",
    "Tinnitus", "Alopecia", "Constipation", "Abdominal pain", "Dyspepsia", "Cough", "Epistaxis"};
// Fifty qualifiers, the first empty, picked by a / 40: forty terms times fifty qualifiers make the
// 2,000 names of AdverseEvents.
const char* const Qualifiers[] = {"", " aggravated", " recurrent", " severe", " transient",
    " nocturnal", " acute", " chronic", " postoperative", " drug-induced", " neonatal",
    " unilateral", " bilateral", " localised", " generalised", " intermittent", " mild",
    " moderate", " persistent", " exertional", " orthostatic", " paroxysmal", " secondary",
    " primary", " allergic", " infective", " toxic", " idiopathic", " hereditary", " congenital",
    " iatrogenic", " atypical", " asymptomatic", " symptomatic", " early", " late", " familial",
    " focal", " diffuse", " episodic", " subacute", " benign", " malignant", " reactive",
    " residual", " refractory", " relapsing", " sporadic", " spontaneous", " suspected"};
// Twenty-four syllables, all lower-case ASCII, so DrugName can capitalise the first letter by
// arithmetic.
const char* const Syllables[] = {"am", "ox", "ci", "lin", "val", "sar", "tan", "pro", "pra", "zol",
    "met", "for", "min", "ator", "va", "sta", "tin", "flu", "ox", "eti", "ne", "cel", "ec", "ib"};
const char* const Strengths[] = {"5 mg", "10 mg", "20 mg", "50 mg", "100 mg", "250 mg", "500 mg"};

// For a below 2,000 both indexes stay in range: a = 85 gives Terms[5] and Qualifiers[2], "Vomiting
// recurrent".
std::string AdverseEventName(int a)
{
    return std::string(Terms[a % 40]) + Qualifiers[a / 40];
}

// Three syllables chosen from d, the first letter raised, then a strength from d % 7; from d = 168
// (24 times 7) on, " retard" is added. For example, d = 0 gives "am", "pro", "am", so "Amproam 5
// mg".
std::string DrugName(int d)
{
    std::string name = Syllables[d % 24];
    name += Syllables[(d / 24 + 7) % 24];
    name += Syllables[(d * 7) % 24];
    name[0] = char(name[0] - 'a' + 'A');
    return name + " " + Strengths[d % 7] + (d >= 168 ? " retard" : "");
}

// Only ASCII a to z are raised; every other byte, such as the UTF-8 bytes of an accented letter,
// passes unchanged.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// The nanoseconds since the timer started, as seconds.
double Seconds(QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

// A tenth as many pairs as reports, but never fewer than 20,000 (ten times AdverseEvents), so that
// pair / AdverseEvents in RowOf reaches at least ten drugs. A million reports give 100,000 pairs;
// 50,000 reports give 20,000.
void UseReports(qint64 reports)
{
    Pairs = std::max<qint64>(10 * AdverseEvents, reports / 10);
}

// A fixed pseudo-random row: a few pairs take many reports, most pairs a few,
// as in a real database; the dates are monthly.
Row RowOf(qint64 i)
{
    // Two hashes from i: h picks the pair, g the rest of the row. The + 1 keeps report 0 off
    // Mix(0), which is 0.
    const quint64 h = Mix(quint64(i) + 1);
    const quint64 g = Mix(h);
    // The product of two values below Pairs, divided by Pairs, stays below Pairs and leans to
    // small numbers, so the low pairs take many reports: with Pairs 20,000, the values 100 and 200
    // give pair 1 (adverse event 1, drug 0).
    const qint64 pair
        = qint64((h % quint64(Pairs)) * ((h >> 32) % quint64(Pairs)) / quint64(Pairs));
    // The adverse event and drug split the pair number. Count is 0 to 2 in most rows and 0 to 39
    // in one row in seven, atRisk 100 to 4,999, style 0 to 15, each from other bits of g.
    return Row {int(pair % AdverseEvents), int(pair / AdverseEvents % Drugs), int(g % Months),
        int((g >> 16) % 7 == 0 ? (g >> 20) % 40 : (g >> 20) % 3), int(100 + (g >> 28) % 4900),
        int((g >> 40) % 16)};
}

namespace {

// The adverse events' and drugs' names, by number, made once for a file.
struct Names {
    std::vector<std::string> aes;
    std::vector<std::string> drugs;
};

Names NamesOfTheStudy()
{
    // Vectors sized to every number, so the writers index them by ae and drug with no lookup; each
    // name is built once here rather than once per line.
    Names names {std::vector<std::string>(AdverseEvents), std::vector<std::string>(Drugs)};
    for (int a = 0; a < AdverseEvents; ++a)
        names.aes[a] = AdverseEventName(a);
    for (int d = 0; d < Drugs; ++d)
        names.drugs[d] = DrugName(d);
    return names;
}

} // namespace

clsMergeFormat Format()
{
    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral(",");
    format.DateFormat = 5;
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;
    return format;
}

qint64 WriteImportFile(const QString& path, qint64 reports)
{
    const Names names = NamesOfTheStudy();
    const std::vector<std::string>& aes = names.aes;
    const std::vector<std::string>& drugs = names.drugs;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // Lines gather in chunk and go to the file each time it passes 1 MiB; what is left goes after
    // the loop.
    std::string chunk;
    char tail[64];
    for (qint64 i = 0; i < reports; ++i) {
        const Row r = RowOf(i);
        // Styles 0, 4, 8 and 12, a quarter of them, quote the adverse event; style 5 upper-cases
        // it and style 7 the drug, so the same name reaches the file in more than one spelling.
        // The drug is never quoted.
        const bool quoted = r.style % 4 == 0;
        if (quoted)
            chunk += '"';
        chunk += r.style == 5 ? Upper(aes[r.ae]) : aes[r.ae];
        if (quoted)
            chunk += '"';
        chunk += ',';
        chunk += r.style == 7 ? Upper(drugs[r.drug]) : drugs[r.drug];
        // FirstDay is the 15th, and addMonths moves only the month and year, so every date is the
        // 15th of a month from January 2010 to December 2019.
        const QDate day = FirstDay.addMonths(r.month);
        // The snprintf in the arguments fills tail before append reads it, and its return, the
        // characters written, is the length appended. The longest tail, such as
        // ",39,4999,12/15/2019\r\n", fits in 64.
        chunk.append(tail,
            std::snprintf(tail, sizeof tail, ",%d,%d,%02d/%02d/%04d\r\n", r.count, r.atRisk,
                day.month(), day.day(), day.year()));
        if (chunk.size() > (1u << 20)) {
            file.write(chunk.data(), qint64(chunk.size()));
            chunk.clear();
        }
    }
    file.write(chunk.data(), qint64(chunk.size()));
    // A failed write shows in error() after the flush; either failure ends the program.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        qFatal("cannot write %s", qPrintable(path));
    // The file's size once flushed: the bytes written.
    return file.size();
}

clsMergeFormat GermanFormat()
{
    clsMergeFormat format = Format();
    format.Delimiter = QStringLiteral(";");
    format.DateFormat = 1; // dd/mm/yyyy, which reads dd.mm.yyyy alike
    return format;
}

qint64 WriteGermanImportFile(const QString& path, qint64 reports)
{
    const Names names = NamesOfTheStudy();
    const std::vector<std::string>& aes = names.aes;
    const std::vector<std::string>& drugs = names.drugs;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // The heading makes the file one line longer than reports.
    std::string chunk = "Nebenwirkung;Arzneimittel;Anzahl;Exponiert;Datum\r\n";
    char number[32];
    // Formats into number and copies the result out as a std::string, so number can be reused at
    // once for the next value and the date. For example, 4978 gives "4.978", 1005 gives "1.005"
    // ("%03d" keeps the zeros), and 999 gives "999". Count never passes 39, so only atRisk is ever
    // grouped.
    const auto grouped = [&number](int value) {
        const int n = value >= 1000
            ? std::snprintf(number, sizeof number, "%d.%03d", value / 1000, value % 1000)
            : std::snprintf(number, sizeof number, "%d", value);
        return std::string(number, std::size_t(n));
    };
    for (qint64 i = 0; i < reports; ++i) {
        const Row r = RowOf(i);
        const QDate day = FirstDay.addMonths(r.month);
        // No quoting here, unlike WriteImportFile; the same styles 5 and 7 upper-case the names.
        chunk += r.style == 5 ? Upper(aes[r.ae]) : aes[r.ae];
        chunk += ';';
        chunk += r.style == 7 ? Upper(drugs[r.drug]) : drugs[r.drug];
        chunk += ';' + grouped(r.count) + ';' + grouped(r.atRisk) + ';';
        chunk.append(number,
            std::snprintf(
                number, sizeof number, "%02d.%02d.%04d\r\n", day.day(), day.month(), day.year()));
        if (chunk.size() > (1u << 20)) {
            file.write(chunk.data(), qint64(chunk.size()));
            chunk.clear();
        }
    }
    file.write(chunk.data(), qint64(chunk.size()));
    if (!file.flush() || file.error() != QFileDevice::NoError)
        qFatal("cannot write %s", qPrintable(path));
    return file.size();
}

double CountLines(const QString& path, qint64& lines)
{
    QElapsedTimer timer;
    timer.start();
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        qFatal("cannot read %s: %s", qPrintable(path), std::strerror(errno));
    std::vector<char> block(1 << 20);
    lines = 0;
    // Each memchr finds the next '\n' in the block, and p then steps past it; a last line with no
    // '\n' is not counted, as with wc -l.
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), f)) > 0;)
        for (const char *p = block.data(), *end = p + n;
             (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
            ++lines;
    std::fclose(f);
    // The time from before fopen to after the last block.
    return Seconds(timer);
}

double RawInsert(const QString& path, qint64 reports, double& load, double& index)
{
    DatabaseCreation::CreateStudyFile(path, 1.0f);
    QSqlDatabase raw = StudySql::Open(path);
    double seconds = 0;
    {
        // 0 marks a name or month not yet seen; its first sight takes the next number from 1, so
        // the first row's adverse event, drug and date each get ID 1.
        std::vector<int> aeID(AdverseEvents, 0), drugID(Drugs, 0), dayID(Months, 0);
        int aes = 0, drugs = 0, days = 0;
        sqlite3* handle = SqliteStatement::handleOf(raw);
        QElapsedTimer timer;
        timer.start();
        // A negative cache_size is in KiB: 64 MiB for the load.
        SqliteStatement::exec(handle, "PRAGMA cache_size = -65536");
        SqliteStatement::exec(handle, "BEGIN");
        // Dropped inside the transaction, so the rows go into the table alone and Key is built
        // once, after them.
        SqliteStatement::exec(handle, "DROP INDEX \"Key\"");
        SqliteStatement insert(handle,
            "INSERT INTO \"Report\" (\"DrugID\", \"AEID\", \"SampleDateID\", \"OrgDrugID\","
            " \"OrgAEID\", \"Count\", \"AtRisk\", \"OrgCount\", \"OrgAtRisk\", \"FilePosition\","
            " \"BatchID\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
        char text[16];
        for (qint64 i = 0; i < reports; ++i) {
            const Row r = RowOf(i);
            int& a = aeID[r.ae];
            int& d = drugID[r.drug];
            int& t = dayID[r.month];
            if (!a)
                a = ++aes;
            if (!d)
                d = ++drugs;
            if (!t)
                t = ++days;
            insert.bind(1, qint64(d));
            insert.bind(2, qint64(a));
            insert.bind(3, qint64(t));
            insert.bind(4, qint64(d));
            insert.bind(5, qint64(a));
            // Count and AtRisk are bound as numbers, OrgCount and OrgAtRisk as the same numbers in
            // text.
            insert.bind(6, double(r.count));
            insert.bind(7, double(r.atRisk));
            std::snprintf(text, sizeof text, "%d", r.count);
            insert.bind(8, QString::fromLatin1(text));
            std::snprintf(text, sizeof text, "%d", r.atRisk);
            insert.bind(9, QString::fromLatin1(text));
            insert.bind(10, i * 48);
            insert.run();
        }
        // load is the time up to the last insert; index, below, holds the index build and the
        // commit.
        load = Seconds(timer);
        // Sorted in runs of a few MB, as the merge builds it.
        SqliteStatement::exec(handle, "PRAGMA cache_size = -4096");
        SqliteStatement::exec(
            handle, "CREATE INDEX \"Key\" ON \"Report\" (\"AEID\", \"DrugID\", \"SampleDateID\")");
        SqliteStatement::exec(handle, "COMMIT");
        seconds = Seconds(timer);
        index = seconds - load;
    }
    // The block above ends insert's lifetime before the connection is closed.
    StudySql::Close(raw);
    return seconds;
}

} // namespace BenchImport
