// ParseLabData: record cutter, record and value checks, editor check, captions.
#include "import/ParseLabData.h"

#include "app/StringUtils.h"
#include "app/TypedDate.h"
#include "import/ImportTextReader.h"
#include "import/csv.h"
#include "platform/Prompt.h"

#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ParseLabData {

namespace {

// The double quote that cleaned values lose, that marks a quoted value in QuotedDelimiterReason,
// and that the record editor's names lose.
const QChar Quote = QLatin1Char('"');

// Number of characters (code points) of a text.
[[nodiscard]] qsizetype charCount(const QString& text)
{
    // Starts from the UTF-16 length and takes one off per low surrogate, so a pair counts as one
    // character: "a" followed by one emoji has size 3 and one low surrogate, giving 2.
    qsizetype n = text.size();
    for (QChar c : text) {
        if (c.isLowSurrogate())
            --n;
    }
    return n;
}

// Characters `start`.. (1-based) of text, at most `length` of them, counting
// code points so that a character outside the Basic Multilingual Plane is never
// cut in half.
[[nodiscard]] QString midChars(const QString& text, qsizetype start, qsizetype length)
{
    // Text without surrogates takes the cheap path, where one UTF-16 unit is one character and
    // QString::mid only needs the 0-based start: start 3, length 4 on "abcdefg" gives "cdef".
    bool surrogates = false;
    for (QChar c : text) {
        if (c.isSurrogate()) {
            surrogates = true;
            break;
        }
    }
    if (!surrogates)
        return text.mid(start - 1, length);
    // With surrogates, the text becomes one uint per code point so that start and length count
    // characters; a start past the end gives an empty text, and n is clamped to what remains after
    // start.
    const QList<uint> ucs4 = text.toUcs4();
    if (start - 1 >= ucs4.size())
        return {};
    const qsizetype n = std::min<qsizetype>(length, ucs4.size() - (start - 1));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs4.constData()) + start - 1, n);
}

// The first `length` characters (code points) of text.
[[nodiscard]] QString leftChars(const QString& text, qsizetype length)
{
    // Cuts the record editor's names to their column widths without splitting a surrogate pair.
    return midChars(text, 1, length);
}

// Blanks at the edges go (tabs stay), then every double quote.
[[nodiscard]] QString cleaned(const QString& value)
{
    // ` "Rash" ` becomes `Rash`; a quote inside a value goes too, so `5"` becomes `5`.
    return StringUtils::Trim(value).remove(Quote);
}

// The caption comes from GetImportFieldNames: position 5 gives "Merge format cannot cut the Date
// field."
[[nodiscard]] QString cannotCut(int position)
{
    return QStringLiteral("Merge format cannot cut the ") + GetImportFieldNames(position)
        + QStringLiteral(" field.");
}

[[nodiscard]] bool hasForbiddenCharacter(const QString& name)
{
    return name.contains(QLatin1Char('|')) || name.contains(QLatin1Char('*'))
        || name.contains(QLatin1Char('~'));
}

// Line breaks (the line and paragraph separators among them), tabs and the
// other control characters (C0, DEL, C1).
[[nodiscard]] bool hasControlCharacter(const QString& name)
{
    // Tab, CR and LF are Other_Control, while U+2028 and U+2029 have categories of their own and
    // are tested by name.
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    });
}

// A date typed in the record editor; two-digit years follow the same century
// rule as imports.
[[nodiscard]] QDate editorDate(const QString& text)
{
    return TypedDate::Read(text, CenturyLimit());
}

// Why a date typed in the record editor is refused, and the order it is read
// in.
[[nodiscard]] QString refusedDate(const QString& typed)
{
    // The typed text is trimmed only for the message; CR LF puts the way to type a date on a line
    // of its own.
    const QString text = typed.trimmed();
    const QString what = text.isEmpty()
        ? QStringLiteral("No date was typed.")
        : QStringLiteral("\"%1\" is not a date of the calendar.").arg(text);
    return QStringLiteral("Invalid Date entry. %1\r\n%2").arg(what, TypedDate::HowToType());
}

// A count the user typed, read in the user's locale; no reason is added to
// the value check's own sentence.
[[nodiscard]] ReportCount::Reading typedCount(const QString& text)
{
    // Gives the typed reading the shape of a file reading so that ValidateSampleValues can take it
    // as its CountReader; the reading's kind is left as constructed.
    ReportCount::Reading reading;
    reading.value = TypedCountValue(text, &reading.ok);
    // What was typed, and why it is no count: most often a number written as
    // another desktop writes it ("300.5" on a German one).
    if (!reading.ok && !text.trimmed().isEmpty()) {
        const QLocale numbers;
        reading.problem = QStringLiteral("\"%1\" is no number as this desktop writes numbers "
                                         "(for example 12 or %2).")
                              .arg(text.trimmed(), numbers.toString(2.5));
    }
    return reading;
}

// The kind of a count's refusal; one the reader gives no reason for is empty.
[[nodiscard]] Refusal::Kind countRefusal(const ReportCount::Reading& reading)
{
    // Problems the reader named map one to one; a reading of kind None is told apart by whether a
    // reason was written: none means the count is missing, a reason means it is no number.
    switch (reading.kind) {
    case ReportCount::Reading::Problem::TwoReadings:
        return Refusal::Kind::CountTwoWays;
    case ReportCount::Reading::Problem::TooLarge:
        return Refusal::Kind::CountTooLarge;
    case ReportCount::Reading::Problem::TooSmall:
        return Refusal::Kind::CountTooSmall;
    case ReportCount::Reading::Problem::NotANumber:
        return Refusal::Kind::CountNotNumber;
    case ReportCount::Reading::Problem::None:
        break;
    }
    return reading.problem.isEmpty() ? Refusal::Kind::CountMissing : Refusal::Kind::CountNotNumber;
}

} // namespace

// Any position other than 1 to 4 gives the date, position 5 and out-of-range ones alike, so loops
// over the field positions reach it at 5.
QString& RecordFields::at(int position)
{
    switch (position) {
    case 1:
        return adverseEvent;
    case 2:
        return drug;
    case 3:
        return numAEs;
    case 4:
        return numRisk;
    default:
        return date;
    }
}

const QString& RecordFields::at(int position) const
{
    // Both overloads share one mapping: the const one returns the same member as a const
    // reference.
    return const_cast<RecordFields*>(this)->at(position);
}

void ExtractRecordFields(RecordFields& record, const QString& line, const clsMergeFormat& format,
    QString& error, Refusal* refusal)
{
    // found is written back by the guard on every return, the early ones included; it stays None
    // when nothing is refused.
    Refusal found;
    const auto tell = qScopeGuard([&] {
        if (refusal)
            *refusal = found;
    });
    // An error handed in by the caller is kept, marks the whole line (field 0) as Cut, and stops
    // any cannot-cut message from replacing it.
    const bool cutBefore = !error.trimmed().isEmpty();
    int uncut = 0; // the first field the format cannot cut
    // Fixed width: Start 3, FieldLength 4 on "abcdefgh" gives "cdef"; a bad place clears that
    // field, only the first such field sets the error, and the fields after it are still cut.
    if (!format.Delimited) {
        for (int i = 1; i <= clsMergeFormat::FieldCount; ++i) {
            const clsMergeField& f = format.Field(i);
            const int start = f.Start.toInt();
            const int length = f.FieldLength.toInt();
            if (f.Start.isMissing() || f.FieldLength.isMissing() || start < 1 || length < 0) {
                record.at(i).clear();
                if (error.trimmed().isEmpty()) {
                    error = cannotCut(i);
                    uncut = i;
                }
                continue;
            }
            record.at(i) = cleaned(midChars(line, start, length));
        }
    } else {
        // Reused from line to line: a merge cuts millions of lines.
        static thread_local QStringList columns;
        const int count = csv::SplitDelimitedLine(format.Delimiter, line, columns, error);
        for (int i = 1; i <= clsMergeFormat::FieldCount; ++i) {
            const clsMergeField& f = format.Field(i);
            const int entry = f.Entry.toInt();
            if (f.Entry.isMissing() || entry < 1) {
                record.at(i).clear();
                if (error.trimmed().isEmpty()) {
                    error = cannotCut(i);
                    uncut = i;
                }
                continue;
            }
            // The columns stored before a splitting failure are still used.
            record.at(i)
                = entry <= count && entry < columns.size() ? cleaned(columns.at(entry)) : QString();
        }
    }

    // Any error, from the caller, the splitter or a field without a place, ends here as Cut; the
    // NUL and length checks do not run on such a line.
    if (!error.trimmed().isEmpty()) {
        found = {Refusal::Kind::Cut, cutBefore ? 0 : uncut};
        return;
    }
    // Fields are checked in position order, so the first field holding a NUL is the one named.
    for (int i = 1; i <= clsMergeFormat::FieldCount; ++i) {
        if (record.at(i).contains(QChar(0))) {
            error = GetImportFieldNames(i) + QStringLiteral(" contains a NUL character.");
            found = {Refusal::Kind::NulCharacter, i};
            return;
        }
    }
    // Both length checks run and the drug's is checked last, so a line with both names too long
    // reports the drug; lengths count code points, so 64 emoji fit.
    if (charCount(record.adverseEvent) > MaxAdverseEventLength) {
        error = QStringLiteral("Adverse Event entry exceeds maximum length of 64");
        found = {Refusal::Kind::TooLong, clsMergeFormat::AdverseEvent};
    }
    if (charCount(record.drug) > MaxDrugLength) {
        error = QStringLiteral("Drug entry exceeds maximum length of 32");
        found = {Refusal::Kind::TooLong, clsMergeFormat::Drug};
    }
}

bool QuotedDelimiterReason(
    const QString& line, const clsMergeFormat& format, QString& error, Refusal* refusal)
{
    const QString delimiter = csv::ResolveDelimiter(format.Delimiter);
    // Only a delimited format with a one-character delimiter, a line holding a quote, and a
    // delimiter other than <CSV> (in any case) can have this cause.
    if (!format.Delimited || delimiter.size() != 1 || !line.contains(Quote)
        || format.Delimiter.compare(QLatin1String("<CSV>"), Qt::CaseInsensitive) == 0)
        return false;
    const QChar cut = delimiter.front();
    // Blanks around a quoted value are read past, unless a blank is the
    // delimiter itself.
    const auto blanks = [&](qsizetype at) {
        while (cut != QLatin1Char(' ') && at < line.size() && line.at(at) == QLatin1Char(' '))
            ++at;
        return at;
    };
    // The line's values as its quotes make them (from index 1, as the
    // splitter gives them), and the first quoted value with the delimiter in it.
    QStringList quoted {QString()};
    QString hiding;
    qsizetype pos = 0;
    // Each pass reads one value, quoted or plain, then steps over the one delimiter after it.
    for (;;) {
        const qsizetype start = blanks(pos);
        if (start < line.size() && line.at(start) == Quote) {
            QString rest = line.mid(start);
            QString unread;
            const QString value = csv::ParseQuotedToken(rest, unread, delimiter);
            // The parser consumes from rest, so the end of the quoted value is found from how much
            // of the line is left.
            const qsizetype after = blanks(line.size() - rest.size());
            // Quotes that do not close, or text after a closing quote: the
            // line cannot be read with its quotes either.
            if (!unread.isEmpty() || (after < line.size() && line.at(after) != cut))
                return false;
            if (hiding.isEmpty() && value.contains(cut))
                hiding = value;
            quoted << value;
            pos = after;
        } else {
            // A plain value runs to the next delimiter, or to the end of the line when there is
            // none.
            const qsizetype at = line.indexOf(cut, pos);
            const qsizetype end = at < 0 ? line.size() : at;
            quoted << line.mid(pos, end - pos);
            pos = end;
        }
        if (pos >= line.size())
            break;
        // `"a,b",c,` gives the values "a,b", "c" and "" after the placeholder: three values.
        if (++pos == line.size()) { // a delimiter ends the line: one empty value after it
            quoted << QString();
            break;
        }
    }
    if (hiding.isEmpty())
        return false;
    QStringList plain;
    QString unsplit;
    // The line is split again as the format splits it, and each field the format takes is compared
    // with its quoted counterpart, both cleaned: with delimiter ',' on `"a,b",c`, entry 2 reads
    // `b` as cut and `c` as quoted.
    const int plainCount = csv::SplitDelimitedLine(format.Delimiter, line, plain, unsplit);
    bool moved = false;
    for (int i = 1; i <= clsMergeFormat::FieldCount; ++i) {
        const clsMergeField& f = format.Field(i);
        const int entry = f.Entry.toInt();
        if (f.Entry.isMissing() || entry < 1)
            continue;
        const QString asCut
            = entry <= plainCount && entry < plain.size() ? cleaned(plain.at(entry)) : QString();
        const QString asQuoted = entry < quoted.size() ? cleaned(quoted.at(entry)) : QString();
        moved = moved || asCut != asQuoted;
    }
    // A hidden delimiter that moves none of the columns the format takes leaves the refusal's own
    // reason standing.
    if (!moved)
        return false;
    const bool comma = cut == QLatin1Char(',');
    // A space or tab is named by the format's own delimiter text, since quoting a blank would not
    // show it; other delimiters are shown in double quotes.
    const QString named = delimiter == QLatin1String(" ") || delimiter == QLatin1String("\t")
        ? format.Delimiter
        : QLatin1Char('"') + delimiter + QLatin1Char('"');
    error = QStringLiteral("\"%1\" is in double quotes, which the delimiter %2 does not read: the "
                           "line is cut at the %2 inside them, into %3 values instead of %4, so "
                           "the values after it are taken from the wrong columns. ")
                .arg(hiding, named, QLocale().toString(plainCount),
                    QLocale().toString(quoted.size() - 1))
        + (comma ? QStringLiteral("<CSV> is the delimiter for comma-separated values with quotes.")
                 : QStringLiteral("Only <CSV>, for comma-separated values, reads quotes."));
    if (refusal)
        *refusal = {Refusal::Kind::QuotedDelimiter, 0};
    return true;
}

bool ValidateRecord(RecordFields& record, const clsMergeFormat& format, QString& error,
    const QString& entityName, Refusal* refusal)
{
    // reportDate is cleared first, so a refused record never keeps the date of an earlier one.
    record.reportDate = QDate();
    // The date is parsed before the counts; on success record.date holds the assembled yyyymmdd
    // text that DateFromParsedText reads.
    error = ParseDateByFormat(record.date, format.DateFormat);
    if (!error.isEmpty()) {
        if (refusal)
            *refusal = {Refusal::Kind::Date, clsMergeFormat::Date};
        return false;
    }
    record.reportDate = DateFromParsedText(record.date);
    const ReportCount::Language numbers = format.CountLanguage();
    // The lambda holds numbers by reference; the local lives until ValidateSampleValues has
    // returned.
    return ValidateSampleValues(
        record, error, entityName,
        [&numbers](const QString& text) { return FileCount(text, numbers); }, refusal);
}

bool FieldAccepted(int position, QString& text, int dateFormat, double* number, QDate* date,
    const ReportCount::Language& numbers)
{
    // NUL is refused before any other check, for every position.
    if (text.contains(QChar(0)))
        return false;
    switch (position) {
    case clsMergeFormat::AdverseEvent:
    case clsMergeFormat::Drug: {
        const bool drug = position == clsMergeFormat::Drug;
        // The name's reason text is dropped and only its verdict kept, so the entity name given is
        // only used to build text.
        return charCount(text) <= (drug ? MaxDrugLength : MaxAdverseEventLength)
            && NameProblem(text, drug, QStringLiteral("Drug")).isEmpty();
    }
    case clsMergeFormat::NumAEs:
    case clsMergeFormat::NumRisk: {
        bool ok = false;
        // *number receives the reading's value even when the count does not read; the length limit
        // is checked only beside a count that reads.
        const double value = CountValue(text, &ok, numbers);
        if (number)
            *number = value;
        return ok && charCount(text) <= MaxCountTextLength;
    }
    case clsMergeFormat::Date: {
        // On success text is replaced by its yyyymmdd form, and *date is taken from that form.
        if (!ParseDateByFormat(text, dateFormat).isEmpty())
            return false;
        if (date)
            *date = DateFromParsedText(text);
        return true;
    }
    default:
        return false;
    }
}

bool ValidateSampleValues(const RecordFields& record, QString& error, const QString& entityName,
    const CountReader& count, Refusal* refusal)
{
    // Every check runs and each failure overwrites error and found, so the last one wins: order is
    // number at risk, number of AEs, adverse event, drug; a bad count with an empty drug reports
    // "Missing Drug name."
    bool valid = true;
    Refusal found;
    auto fail = [&](const QString& message, Refusal::Kind kind, int field) {
        error = message;
        found = {kind, field};
        valid = false;
    };
    // The value check's own sentence, then what was found where there is a reason.
    auto invalid = [&](const QString& sentence, const ReportCount::Reading& reading, int field) {
        fail(reading.problem.isEmpty() ? sentence : sentence + QLatin1Char(' ') + reading.problem,
            countRefusal(reading), field);
    };
    // The text beside the number is kept whole: one longer than its column is
    // refused rather than cut.
    auto tooLong = [&](const QString& what, const QString& text, int field) {
        fail(what + QStringLiteral(" \"") + text
                + QStringLiteral("\" is too long to be kept whole: a count is kept with its text of"
                                 " at most %1 characters.")
                      .arg(MaxCountTextLength),
            Refusal::Kind::CountTooLong, field);
    };
    ReportCount::Reading reading = count(record.numRisk);
    if (!reading.ok)
        invalid(QStringLiteral("Invalid or missing value for Number At Risk."), reading,
            clsMergeFormat::NumRisk);
    else if (charCount(record.numRisk) > MaxCountTextLength)
        tooLong(QStringLiteral("Number At Risk"), record.numRisk, clsMergeFormat::NumRisk);
    reading = count(record.numAEs);
    if (!reading.ok)
        invalid(QStringLiteral("Invalid or missing value for Number of Adverse Events."), reading,
            clsMergeFormat::NumAEs);
    else if (charCount(record.numAEs) > MaxCountTextLength)
        tooLong(QStringLiteral("Number of Adverse Events"), record.numAEs, clsMergeFormat::NumAEs);

    // The adverse event first, the drug second, so a failing drug name has the last word.
    for (const bool drug : {false, true}) {
        const QString problem
            = NameProblem(drug ? record.drug : record.adverseEvent, drug, entityName);
        if (!problem.isEmpty())
            fail(problem, Refusal::Kind::Name,
                drug ? clsMergeFormat::Drug : clsMergeFormat::AdverseEvent);
    }
    if (refusal)
        *refusal = found;
    return valid;
}

// Checks run in order, each failure replacing the reason before it: "[~" fails the
// forbidden-character test, then the '[' test, whose reason is kept.
QString NameProblem(const QString& name, bool drug, const QString& entityName)
{
    // Every check runs; the last failing one gives the reason. A name that
    // passes (every name of a merge, field by field) builds no text.
    const auto kind = [&] {
        // Built only on failure: with entityName "Drug" it gives "Drugs".
        return drug ? entityName + QStringLiteral("s") : QStringLiteral("Adverse Events");
    };
    QString problem;
    if (name.isEmpty())
        problem = QStringLiteral("Missing ") + (drug ? entityName : QStringLiteral("Adverse Event"))
            + QStringLiteral(" name.");
    if (hasForbiddenCharacter(name))
        problem
            = QStringLiteral("The characters |*~ may not appear as ") + kind() + QLatin1Char('.');
    if (name.startsWith(QLatin1Char('[')))
        problem = drug
            ? QStringLiteral("Cannot have '[' as first character for  ") + kind() + QLatin1Char('.')
            : QStringLiteral("Cannot have '[' as first character for Adverse Events.");
    // " ~ " also fails the forbidden-character test; this later check replaces that reason with
    // the more precise one.
    if (name.trimmed() == QLatin1String("~"))
        problem = QStringLiteral("Cannot have '~' as the only character in ") + kind()
            + QLatin1Char('.');
    // A line break or tab would split the record wherever the name is written
    // out line by line or in columns.
    if (hasControlCharacter(name))
        problem
            = QStringLiteral("Line breaks, tabs and other control characters may not appear in ")
            + kind() + QLatin1Char('.');
    return problem;
}

ReportCount::Reading FileCount(const QString& text, const ReportCount::Language& numbers)
{
    return ReportCount::Read(text, numbers);
}

double CountValue(const QString& text, bool* ok, const ReportCount::Language& numbers)
{
    // The Reading is reduced to its value and ok flag, the form FieldAccepted uses.
    const ReportCount::Reading reading = ReportCount::Read(text, numbers);
    if (ok)
        *ok = reading.ok;
    return reading.value;
}

double TypedCountValue(const QString& text, bool* ok)
{
    bool read = false;
    const double value = StringUtils::ReadTypedNumber(text, &read);
    // Infinity and NaN, which a number reader can produce, are refused, and any refused text gives
    // 0.
    read = read && std::isfinite(value);
    if (ok)
        *ok = read;
    return read ? value : 0.0;
}

bool ValidateEditFields(
    EditFields& fields, const QString& entityName, QDate* date, Refusal* refusal)
{
    RecordFields record;
    // Unlike the merge, the editor shortens an over-long name to its width rather than refusing
    // it, counting code points.
    record.adverseEvent
        = leftChars(QString(fields.adverseEvent).remove(Quote).trimmed(), MaxAdverseEventLength);
    record.drug = leftChars(QString(fields.drug).remove(Quote).trimmed(), MaxDrugLength);
    record.numAEs = fields.numAEs.trimmed();
    record.numRisk = fields.numRisk.trimmed();

    QString error;
    QDate parsed;
    Refusal found;
    // The date is checked only when names and counts pass, so a value error is shown before a date
    // error.
    if (ValidateSampleValues(record, error, entityName, typedCount, &found)) {
        parsed = editorDate(fields.date);
        if (!parsed.isValid()) {
            error = refusedDate(fields.date);
            found = {Refusal::Kind::Date, clsMergeFormat::Date};
        }
    }
    if (refusal)
        *refusal = found;
    // fields is written only after this test, so a refusal leaves the boxes as the user typed
    // them.
    if (!error.isEmpty()) {
        Prompt::show({QStringLiteral("Validity Test"),
            error + QStringLiteral("\r\nPlease correct it and try again."),
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
        return false;
    }
    // The normalised texts go back into the editor's fields.
    fields.adverseEvent = record.adverseEvent;
    fields.drug = record.drug;
    fields.numAEs = record.numAEs;
    fields.numRisk = record.numRisk;
    if (date)
        *date = parsed;
    return true;
}

QString LineTooLongReason(qint64 bytes)
{
    // Both numbers are grouped by the user's locale; LongestLine is widened to qint64 for
    // QLocale::toString.
    return QStringLiteral("The line is %1 bytes long, longer than any record can be (%2 bytes "
                          "at most); it is kept whole in the leftover file.")
        .arg(QLocale().toString(bytes), QLocale().toString(qint64(ImportTextReader::LongestLine)));
}

QString GetImportFieldNames(int position)
{
    // The captions FieldIndexFromCaption maps back to the same positions.
    switch (position) {
    case 1:
        return QStringLiteral("Adverse Event");
    case 2:
        return QStringLiteral("Drug");
    case 3:
        return QStringLiteral("# of AEs");
    case 4:
        return QStringLiteral("# at Risk");
    case 5:
        return QStringLiteral("Date");
    default:
        return {};
    }
}

int FieldIndexFromCaption(const QString& caption)
{
    if (caption == QLatin1String("Adverse Event"))
        return 1;
    // Matching is exact and case-sensitive; "Location" is accepted beside "Drug" for position 2.
    if (caption == QLatin1String("Location") || caption == QLatin1String("Drug"))
        return 2;
    if (caption == QLatin1String("# of AEs"))
        return 3;
    if (caption == QLatin1String("# at Risk"))
        return 4;
    if (caption == QLatin1String("Date"))
        return 5;
    return 0;
}

} // namespace ParseLabData
