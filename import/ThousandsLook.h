// ThousandsLook: whether the counts of a file read in the desktop's language
// look like whole numbers written in another language, with thousands grouped
// by a point or a comma ("6.978" for 6978). A French or English desktop reads
// "6.978" as 6.978, 1000 times too small without a word; a German one leaves
// it over as reading two ways. Either way the user is asked before anything
// is merged whether the file's counts are thousands or decimals, and the
// answer sets the language the file is read in; what the reader stores is
// not changed.
//
// A count looks grouped when its text, blanks and a sign aside, is one to
// three digits (the first not 0), a point or a comma, and exactly three
// digits, and the reader does not take it for that whole number: English
// "6,978" is 6978 as written, "6.978" read as 6.978 or refused looks grouped.
// A count shows decimals with its separator when it has a single point or
// comma that no grouping puts there: another number of digits after it
// ("2.5", "1,25"), or a first group that is 0 or longer than three digits
// ("0.125", "1234.567"). Counts with no separator, or with more than one, tell
// nothing either way. The point and the comma are tallied apart: a German
// file's "2,5" shows that its comma is a decimal comma, not that its point
// is a decimal point.
//
// A file looks grouped by a separator when Many of its counts (one is
// enough) look grouped by it and none shows decimals with it.
//
// A file read in a language the merge format names is never in doubt: the
// user has said how it writes its numbers.
#pragma once

#include "import/MergeLineCutter.h"
#include "import/ReportCount.h"
#include "import/clsMergeFormat.h"

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace ThousandsLook {

// How many counts that look grouped make a file look written with grouped
// thousands (with none showing decimals): one. A few such counts among whole
// numbers (6.978, 12.345 and 1.500 in a German file) are stored 1000 times
// too small on a desktop that reads the point as a decimal point, and nothing
// in them says they are decimals; a file whose point is plainly a decimal
// point shows it in some count with another number of digits after it.
constexpr qint64 Many = 1;

// The preview looks at the file's first lines only (the merge's question reads
// all of them): enough for a file's way of writing numbers to show, few
// enough to read again whenever the format changes. A file whose grouped
// counts come later is still asked about when Merge is pressed.
constexpr qint64 PreviewLines = 10000;

// The separator the text of one count, as language reads it, looks grouped
// by ('.' or ','), or a null character; *whole then receives the whole
// number it would be (6978 for "6.978").
[[nodiscard]] QChar LooksGrouped(
    const QString& text, const ReportCount::Language& language, double* whole = nullptr);

// How many times LooksGrouped() has had the count reader read a text, in this
// process so far, whichever thread asked: what the memory of shapes below
// spares a file that repeats them.
[[nodiscard]] qint64 ReaderRuns();

// What the reader made of the counts met so far that look grouped by their
// shape, by that shape: a sign or none, one to three digits (the first not 0),
// a point or a comma, three digits. The reader takes such a text for the
// whole number it looks like (1000 or more), for a decimal below 1000, for
// both (two readings) or for neither, by its separator, sign and the
// language's separators alone: the digits decide none of it, as no whole
// number it looks like is a decimal below 1000, and every such number is kept
// exactly. A file repeats its shapes millions of times: the reader is asked
// once a shape.
class GroupedMemory {
public:
    // Whether texts of that shape look grouped, when one was met before.
    // text is trimmed and has that shape.
    [[nodiscard]] std::optional<bool> find(QByteArrayView text) const
    {
        return known[slotOf(text)];
    }
    void add(QByteArrayView text, bool looksGrouped) { known[slotOf(text)] = looksGrouped; }

private:
    // The shape's place: sign (none, "-", "+"), digits before the separator
    // (1 to 3), separator.
    [[nodiscard]] static size_t slotOf(QByteArrayView text);
    std::array<std::optional<bool>, 3 * 3 * 2> known {};
};

// The counts of a file, tallied count by count.
struct Tally {
    // The counts written with one separator.
    struct Separator {
        qint64 grouped = 0;  // counts that look grouped by it
        qint64 decimals = 0; // counts that show decimals with it
        QString example;     // the first count that looks grouped, as written
    };
    Separator point; // "."
    Separator comma; // ","

    void add(const QString& text, const ReportCount::Language& language);
    // The same for a count's bytes as cut from its line, when they are blanks,
    // digits, signs, points and commas only (most counts are); false, adding
    // nothing, for any other bytes, which are to be decoded and added as text.
    // Plain() tells beforehand whether a field's bytes are such. memory,
    // when given, keeps what the reader made of the counts that look grouped.
    [[nodiscard]] bool addPlain(QByteArrayView field, const ReportCount::Language& language,
        GroupedMemory* memory = nullptr);
    [[nodiscard]] static bool Plain(QByteArrayView field);
    // The separator the file looks grouped by, '.' or ','; a null character
    // when it looks grouped by neither. Where both would do, the one more
    // counts look grouped by.
    [[nodiscard]] QChar groupedBy() const;
    [[nodiscard]] bool looksGrouped() const { return !groupedBy().isNull(); }
    // Nothing more can make the file look grouped: both separators show decimals.
    [[nodiscard]] bool settled() const { return point.decimals > 0 && comma.decimals > 0; }
};

// The counts of lines, tallied line by line as the merge cuts them: a line's
// count fields are looked at in its bytes, and only a line whose counts hold
// other bytes, or that the bytes cannot settle, is decoded and cut as text.
class LineTally {
public:
    explicit LineTally(const clsMergeFormat& format);
    // One line of the file, without its line end.
    void add(QByteArrayView line);
    // The same, the line cut already by a cutter of the same format
    // (MergeLineCutter::split); nullptr for a line the cutter refused.
    void add(QByteArrayView line, const MergeLineCutter::Fields* cut);
    [[nodiscard]] const Tally& tally() const { return counts; }

private:
    void addText(QByteArrayView line);

    clsMergeFormat format;
    ReportCount::Language language;
    MergeLineCutter cutter;
    Tally counts;
    GroupedMemory known;
};

// The counts of the first `lines` lines of the file at path (all when
// negative), read in order as the merge reads them and cut by format; nothing
// is tallied when format names its number language, or from a file that
// cannot be read. Stops early once the tally is settled.
[[nodiscard]] Tally OfFile(const QString& path, const clsMergeFormat& format, qint64 lines = -1);

// What the preview's check says of a count that reads two ways in language
// (German "22.388", 22388 or 22.388), after "Number At Risk ": that it reads
// two ways, and what settles it: the language chosen under Numbers >
// Language, and, where file is given and looks grouped by the count's
// separator, the question Merge then asks. Empty for a count that reads one
// way or none.
[[nodiscard]] QString TwoReadings(
    const QString& text, const Tally* file, const ReportCount::Language& language);

// What the preview's check adds to the check of a line with a count that
// looks grouped, in a file that does: "The file's counts look like thousands
// written with a point: if "6.978" means 6978, choose the file's language
// under Numbers > Language." Empty for any other line.
[[nodiscard]] QString LineWarning(const QString& aes, const QString& atRisk, const Tally& file,
    const ReportCount::Language& language);

// How a merge goes on after the question below.
enum class Merge {
    Nothing,   // the user's answer, or the default: nothing is merged
    AsRead,    // nothing was asked: the counts as the format reads them
    Thousands, // Read as Thousands: "6.978" is 6978
    Decimals,  // Read as Decimals: "6.978" is 6.978
};

// Before a merge of the file at path by format, whose counts are tallied in
// file (OfFile, the whole file): when they look grouped, asks how to read
// them, with answers named by what they do, the same on every desktop: Read
// as Thousands, Read as Decimals and Cancel, the default, which merges
// nothing. AsRead when nothing is asked.
[[nodiscard]] Merge AskBeforeMerge(const Tally& file, const QString& path,
    const clsMergeFormat& format, const QLocale& desktop = QLocale());

// The number language (a merge format's NumberLanguage) the file whose counts
// are tallied in file is to be read in for this file and its continuation
// files, never the next file, after the answer how: for Thousands one that
// groups thousands with the file's separator (the desktop's own where it does
// so: German on a German desktop for "6.978", else German for a point and
// English for a comma); for Decimals one that reads it as the decimal
// separator ("C", the way programs write numbers, for a point; French for a
// comma), "" where the desktop's language reads it so already; "" for any
// other answer.
[[nodiscard]] QString LanguageFor(
    Merge how, const Tally& file, const clsMergeFormat& format, const QLocale& desktop = QLocale());

} // namespace ThousandsLook
