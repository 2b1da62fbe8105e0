// ParseLabData: turns a line of an import file into a checked report record --
// the record cutter that applies a merge format, the record and value checks,
// the check of the record editor's fields, and the captions of the five field
// positions. The date formats and the date parser are in DateParser.h.
//
// Every operation returns its verdict and leaves the reason in an error text
// for its caller; only ValidateEditFields shows a message itself. Names are
// counted in characters (Unicode code points): an adverse event may have at
// most 64, a drug at most 32, the widths of the names in the study.
#pragma once

#include "import/DateParser.h"
#include "import/ReportCount.h"
#include "import/clsMergeFormat.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <functional>

namespace ParseLabData {

constexpr int MaxAdverseEventLength = 64;
constexpr int MaxDrugLength = 32;
// A count's text as read is kept whole beside its number, in a column of this
// many characters; a longer text is refused, never cut.
constexpr int MaxCountTextLength = 15;

// One cut report record. The cutter fills the five texts; the date parser
// replaces the date text by the assembled yyyymmdd text, and a successful
// ValidateRecord sets reportDate.
struct RecordFields {
    QString adverseEvent; // field 1
    QString drug;         // field 2
    QString numAEs;       // field 3: number of AEs, as cut
    QString numRisk;      // field 4: number at risk, as cut
    QString date;         // field 5: the date text (yyyymmdd once parsed)
    QDate reportDate;     // the calendar date after a successful ValidateRecord

    // The text at field position 1..5 (clsMergeFormat::FieldPosition).
    QString& at(int position);
    [[nodiscard]] const QString& at(int position) const;
};

// What kind of check refused a record, and in which field: refusals of one
// kind count as one reason however their texts differ (every count of a file
// that reads two ways, "6.978", "1.234", ..., is one reason).
struct Refusal {
    enum class Kind {
        None,
        Cut,             // the line could not be cut into its fields
        NulCharacter,    // a value holds a NUL character
        TooLong,         // a name is longer than its column
        Date,            // the date does not read by the date format
        CountMissing,    // a count is empty
        CountTwoWays,    // a count reads as two different numbers
        CountNotNumber,  // a count is no number
        CountTooLarge,   // a count too large to be kept (exactly) or analysed
        CountTooSmall,   // a count closer to 0 than any double, yet not 0
        CountTooLong,    // a count whose text is too long to be kept whole
        Name,            // a name breaks the rule of names
        Study,           // the study refused the record (its own checks)
        QuotedDelimiter, // quotes the format does not read hid a delimiter, moving the values
        LineTooLong // the line is longer than any record can be (ImportTextReader::LongestLine)
    };
    Kind kind = Kind::None;
    int field = 0; // the field position 1..5 it concerns; 0 for the line as a whole
    bool operator==(const Refusal&) const = default;
};

// The texts of the record editor, in and out (see ValidateEditFields).
struct EditFields {
    QString adverseEvent; // txtCurCon
    QString drug;         // txtCurWell
    QString numAEs;       // txtCurResult
    QString numRisk;      // txtCurLimit
    QString date;         // txtCurDate
};

// Fills the five texts of record from line by format. Fixed-width fields take
// FieldLength characters from Start (fewer or none when the line is shorter);
// delimited fields take column Entry of the split line (empty when the line
// has fewer columns). Each value loses its surrounding blanks (spaces only: a
// tab at a value's edge stays), then every double quote. error receives the splitter's message, or
// when there is none "Adverse Event entry exceeds maximum length of 64" / "Drug entry exceeds
// maximum length of 32" (the drug's replaces the adverse event's). A format
// that cannot cut a line (a start below 1, a negative or missing width, an
// entry below 1 or missing) gives "Merge format cannot cut the <caption>
// field." so that the line is rejected. A value holding a NUL character, which
// other programs take for the end of a text, gives "<caption> contains a NUL
// character." The values are never shortened. *refusal, when given, receives
// the kind of the message (Cut, NulCharacter, TooLong), or None.
void ExtractRecordFields(RecordFields& record, const QString& line, const clsMergeFormat& format,
    QString& error, Refusal* refusal = nullptr);

// The true reason of a refused line that holds a value in double quotes with
// the delimiter inside, under a delimited format that does not read quotes
// (any delimiter but <CSV>): the line is cut at that delimiter like anywhere
// else, so the values after it are taken from other columns, and whatever
// check then refused the line names a value the file never meant for it.
// When the values the format takes differ from those the quotes would give,
// error receives that cause (the quoted value, and the values the line is cut
// into against those its quotes make), *refusal (when given) the kind
// QuotedDelimiter, and the result is true; otherwise both are left as they
// are. Only the reason is told: whether a line is merged does not change.
[[nodiscard]] bool QuotedDelimiterReason(
    const QString& line, const clsMergeFormat& format, QString& error, Refusal* refusal = nullptr);

// Parses the record's date by the format's DateFormat and checks the values,
// counts read in the format's CountLanguage.
// True when the record is valid (reportDate then holds the date); otherwise
// error holds the reason. entityName names the drug field in messages ("Drug").
// *refusal, when given, receives the kind of the reason (None when valid).
[[nodiscard]] bool ValidateRecord(RecordFields& record, const clsMergeFormat& format,
    QString& error, const QString& entityName, Refusal* refusal = nullptr);

// The checks one cut value passes on its own, as ExtractRecordFields and
// ValidateRecord make them (no NUL, the length of a name, the value checks of
// a name or a count, the date by the format's DateFormat): text holds the
// value of field position 1..5; a date is replaced by its yyyymmdd text and
// *date receives the calendar date, a count's number goes to *number. A record
// is valid exactly when each of its five values passes.
// Counts are read in the language numbers, the merge format's CountLanguage.
[[nodiscard]] bool FieldAccepted(int position, QString& text, int dateFormat,
    double* number = nullptr, QDate* date = nullptr,
    const ReportCount::Language& numbers = ReportCount::Language());

// The one rule for the name of an adverse event (drug false) or a drug,
// wherever a name enters the study (the merge, its preview, the record
// editor): a name is not empty, holds none of |*~, does not start with '[',
// is not '~' alone, and holds no line break (the line and paragraph
// separators included), tab or other control character. Answers the reason
// of the last failing check, or an empty text when the name passes.
// entityName names the drug in the reasons ("Drug"). Lengths are the callers'.
[[nodiscard]] QString NameProblem(const QString& name, bool drug, const QString& entityName);

// A count of a report file as ReportCount::Read reads it in the language the
// file writes its numbers in (the merge format's CountLanguage; the desktop's
// by default): the one reader of the preview, the record check and the merge.
[[nodiscard]] ReportCount::Reading FileCount(
    const QString& text, const ReportCount::Language& numbers = ReportCount::Language());
// FileCount's number, 0 when it is no count (ok then false). The value checks
// accept exactly the texts this reads.
[[nodiscard]] double CountValue(const QString& text, bool* ok = nullptr,
    const ReportCount::Language& numbers = ReportCount::Language());
// A count the user typed (the record editor): read in the user's locale only,
// as every number typed into the program (StringUtils::ReadTypedNumber: "2,5"
// in German, where "2.5" is no number), refusing what is no finite number.
[[nodiscard]] double TypedCountValue(const QString& text, bool* ok = nullptr);

// The value checks of the names and counts (a count is a finite number, which
// an analysis takes whatever its size, as the engines' data file carries every
// double, and whose text has at most MaxCountTextLength characters; a name
// passes NameProblem), all run in
// order; the message of the last failing one is left in error and the result
// is false.
// The counts are read by count (FileCount for files; the record editor's
// typed counts by TypedCountValue). A count that is no number gives the
// check's own sentence ("Invalid or missing value for Number At Risk.")
// followed by the reader's reason when it has one. *refusal, when given,
// receives the kind of the message left in error (None when valid).
using CountReader = std::function<ReportCount::Reading(const QString& text)>;
[[nodiscard]] bool ValidateSampleValues(
    const RecordFields& record, QString& error, const QString& entityName,
    const CountReader& count = [](const QString& text) { return FileCount(text); },
    Refusal* refusal = nullptr);

// Checks the record editor's texts. Names lose their double quotes and
// surrounding blanks and are cut to 64 and 32 characters, counts lose their
// surrounding blanks; then the value checks run, counts read by
// TypedCountValue (a name passes NameProblem, so
// a pasted line break or tab is refused), and the date must be a date by
// the user's date settings, read by TypedDate ("Invalid Date entry."). On
// success the four normalised texts are written back into fields, date
// receives the date and the result is true. On failure the reason + CR LF +
// "Please correct it and try again." is shown ("Validity Test", exclamation
// icon), fields are left as given and the result is false; *refusal, when
// given, receives what was refused and in which field (None when valid), so
// that the editor can take the keys to that box.
[[nodiscard]] bool ValidateEditFields(EditFields& fields, const QString& entityName,
    QDate* date = nullptr, Refusal* refusal = nullptr);

// Why a line of `bytes` bytes, longer than ImportTextReader::LongestLine, is
// no record, in words (numbers grouped as the user's locale groups them).
[[nodiscard]] QString LineTooLongReason(qint64 bytes);

// The caption of field position 1..5: "Adverse Event", "Drug", "# of AEs",
// "# at Risk", "Date"; an empty text for any other position.
[[nodiscard]] QString GetImportFieldNames(int position);

// The field position of a caption, compared exactly ("Location" also gives 2);
// 0 for anything else.
[[nodiscard]] int FieldIndexFromCaption(const QString& caption);

} // namespace ParseLabData
