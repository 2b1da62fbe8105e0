// ThousandsLook: counts of a file that look like another language's grouped thousands.
#include "import/ThousandsLook.h"

#include "app/HelpTopic.h"
#include "import/ImportTextReader.h"
#include "import/NumberLanguages.h"
#include "import/ParseLabData.h"
#include "platform/Prompt.h"

#include <atomic>

namespace ThousandsLook {

namespace {

[[nodiscard]] bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// What one count's text shows of the separator it holds.
struct Shape {
    QChar separator;      // its one point or comma; null when it has none or more
    bool grouped = false; // 1 to 3 digits, the first not 0, the separator, 3 digits
    QString digits;       // its digits without the separator, when grouped
    bool negative = false;
};

// The shape of a count's text: blanks and a sign aside, digits and one point
// or comma; any other text has no separator to tell of.
[[nodiscard]] Shape shapeOf(QStringView text, const QLocale& locale)
{
    Shape shape;
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    for (const QString& sign :
        {QStringLiteral("-"), QStringLiteral("+"), locale.negativeSign(), locale.positiveSign()}) {
        if (!sign.isEmpty() && text.startsWith(sign)) {
            shape.negative = sign == QLatin1String("-") || sign == locale.negativeSign();
            text = text.mid(sign.size());
            break;
        }
    }
    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isDigit(text[i]))
            continue;
        if ((text[i] != QLatin1Char('.') && text[i] != QLatin1Char(',')) || at >= 0)
            return {};
        at = i;
    }
    if (at < 0)
        return {};
    shape.separator = text[at];
    const qsizetype before = at;
    const qsizetype after = text.size() - at - 1;
    shape.grouped = before >= 1 && before <= 3 && text[0] != QLatin1Char('0') && after == 3;
    if (shape.grouped)
        shape.digits = text.left(at).toString() + text.mid(at + 1).toString();
    return shape;
}

// The number as the desktop writes it, without grouping: "6978", "6978,5".
[[nodiscard]] QString shown(double value, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', QLocale::FloatingPointShortest);
}

[[nodiscard]] QString separatorName(QChar separator)
{
    return separator == QLatin1Char('.') ? QStringLiteral("a point") : QStringLiteral("a comma");
}

std::atomic<qint64> readerRuns {0}; // ReaderRuns()

} // namespace

qint64 ReaderRuns()
{
    return readerRuns.load(std::memory_order_relaxed);
}

QChar LooksGrouped(const QString& text, const ReportCount::Language& language, double* whole)
{
    const Shape shape = shapeOf(text, language.locale);
    if (!shape.grouped)
        return {};
    const double value = (shape.negative ? -1.0 : 1.0) * shape.digits.toDouble();
    readerRuns.fetch_add(1, std::memory_order_relaxed);
    const ReportCount::Reading reading = ReportCount::Read(text, language);
    // Read as the whole number it looks like: the desktop groups so itself.
    if (reading.ok && reading.value == value)
        return {};
    if (whole)
        *whole = value;
    return shape.separator;
}

void Tally::add(const QString& text, const ReportCount::Language& language)
{
    const Shape shape = shapeOf(text, language.locale);
    if (shape.separator.isNull())
        return;
    Separator& with = shape.separator == QLatin1Char('.') ? point : comma;
    if (!shape.grouped) {
        ++with.decimals;
        return;
    }
    if (LooksGrouped(text, language).isNull())
        return;
    if (with.grouped++ == 0)
        with.example = text.trimmed();
}

size_t GroupedMemory::slotOf(QByteArrayView text)
{
    const size_t sign = text.front() == '-' ? 1 : text.front() == '+' ? 2 : 0;
    const qsizetype digits = text.size() - 4 - (sign ? 1 : 0); // 1 to 3
    const size_t separator = text.at(text.size() - 4) == '.' ? 0 : 1;
    return (sign * 3 + size_t(digits - 1)) * 2 + separator;
}

bool Tally::Plain(QByteArrayView field)
{
    for (const char c : field)
        if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '+' || c == '-' || c == ' '))
            return false;
    return true;
}

bool Tally::addPlain(
    QByteArrayView field, const ReportCount::Language& language, GroupedMemory* memory)
{
    qsizetype first = 0;
    qsizetype last = field.size();
    while (first < last && field[first] == ' ')
        ++first;
    while (last > first && field[last - 1] == ' ')
        --last;
    // As shapeOf reads the text: one sign at the start, then digits and one
    // separator; anything else there tells nothing.
    qsizetype separators = 0;
    qsizetype at = -1;
    bool other = false;
    for (qsizetype i = first; i < last; ++i) {
        const char c = field[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.' || c == ',') {
            ++separators;
            at = i;
        } else if (c == '+' || c == '-') {
            other = other || i != first;
        } else if (c == ' ') {
            other = true;
        } else {
            return false; // to be decoded: a quote, a tab, a letter, a byte beyond ASCII
        }
    }
    if (separators != 1 || other)
        return true;
    const qsizetype digits = field[first] == '+' || field[first] == '-' ? first + 1 : first;
    const qsizetype before = at - digits;
    const qsizetype after = last - at - 1;
    if (before >= 1 && before <= 3 && field[digits] != '0' && after == 3) {
        // Looks grouped: whether the reader takes it for that whole number is
        // the text's to tell, as add() asks it.
        const QByteArrayView text = field.sliced(first, last - first);
        std::optional<bool> grouped = memory ? memory->find(text) : std::nullopt;
        if (!grouped) {
            grouped = !LooksGrouped(QString::fromLatin1(text), language).isNull();
            if (memory)
                memory->add(text, *grouped);
        }
        Separator& with = field[at] == '.' ? point : comma;
        if (*grouped && with.grouped++ == 0)
            with.example = QString::fromLatin1(text);
        return true;
    }
    ++(field[at] == '.' ? point : comma).decimals;
    return true;
}

QChar Tally::groupedBy() const
{
    const bool byPoint = point.grouped >= Many && point.decimals == 0;
    const bool byComma = comma.grouped >= Many && comma.decimals == 0;
    if (byPoint && (!byComma || point.grouped >= comma.grouped))
        return QLatin1Char('.');
    if (byComma)
        return QLatin1Char(',');
    return {};
}

LineTally::LineTally(const clsMergeFormat& format)
    : format(format), language(format.CountLanguage()), cutter(format)
{
}

void LineTally::add(QByteArrayView line)
{
    MergeLineCutter::Fields fields;
    add(line, cutter.split(line, fields, nullptr) ? &fields : nullptr);
}

void LineTally::add(QByteArrayView line, const MergeLineCutter::Fields* cut)
{
    // A line the text path may refuse (a NUL, a name too long in bytes, which
    // may still be short enough in characters) is cut as text, as is one
    // whose bytes the cutter cannot settle.
    if (!cut || line.contains('\0')
        || (*cut)[clsMergeFormat::AdverseEvent - 1].size() > ParseLabData::MaxAdverseEventLength
        || (*cut)[clsMergeFormat::Drug - 1].size() > ParseLabData::MaxDrugLength) {
        addText(line);
        return;
    }
    const QByteArrayView aes = (*cut)[clsMergeFormat::NumAEs - 1];
    const QByteArrayView atRisk = (*cut)[clsMergeFormat::NumRisk - 1];
    // Whole numbers, most counts of most files, tell nothing. A count is a
    // few bytes: looked at one by one, without a call for each separator.
    const auto separated = [](QByteArrayView field) {
        for (const char c : field)
            if (c == '.' || c == ',')
                return true;
        return false;
    };
    const bool aesTell = separated(aes);
    const bool atRiskTell = separated(atRisk);
    if (!aesTell && !atRiskTell)
        return;
    // Both fields or neither: a line is never half added.
    if ((aesTell && !Tally::Plain(aes)) || (atRiskTell && !Tally::Plain(atRisk))) {
        addText(line);
        return;
    }
    // Both fields were found plain above, so neither is refused here.
    if (aesTell)
        (void)counts.addPlain(aes, language, &known); // plain: never refused
    if (atRiskTell)
        (void)counts.addPlain(atRisk, language, &known); // plain: never refused
}

void LineTally::addText(QByteArrayView line)
{
    ParseLabData::RecordFields record;
    QString error;
    ParseLabData::ExtractRecordFields(record, ImportTextReader::decodeLine(line), format, error);
    if (!error.trimmed().isEmpty())
        return;
    counts.add(record.numAEs, language);
    counts.add(record.numRisk, language);
}

Tally OfFile(const QString& path, const clsMergeFormat& format, qint64 lines)
{
    ImportTextReader file;
    if (!format.NumberLanguage.isEmpty() || !file.open(path))
        return {};
    LineTally tally(format);
    QByteArrayView line;
    for (qint64 i = 0;
         (lines < 0 || i < lines) && !tally.tally().settled() && file.readLineBytes(line); ++i) {
        // A line too long for a record tells nothing. The preview's look
        // stops there, as the preview does, rather than read it through.
        if (file.longLine() && lines >= 0)
            break;
        if (!file.longLine())
            tally.add(line);
    }
    return tally.tally();
}

QString LineWarning(const QString& aes, const QString& atRisk, const Tally& file,
    const ReportCount::Language& language)
{
    const QChar separator = file.groupedBy();
    if (separator.isNull())
        return {};
    for (const QString& text : {aes, atRisk}) {
        double whole = 0;
        if (LooksGrouped(text, language, &whole) != separator)
            continue;
        return QStringLiteral("The file's counts look like thousands written with ")
            + separatorName(separator) + QStringLiteral(": if \"") + text
            + QStringLiteral("\" means ") + shown(whole, language.locale)
            + QStringLiteral(", choose the file's language under Numbers > Language.");
    }
    return {};
}

namespace {

// A language that writes thousands with separator and decimals with the
// other one: the desktop's own where it does so, else one that does.
[[nodiscard]] QString thousandsLanguage(QChar separator, const QLocale& desktop)
{
    if (desktop.groupSeparator() == QString(separator)
        && desktop.decimalPoint() != QString(separator))
        return desktop.name();
    return separator == QLatin1Char('.') ? QStringLiteral("de_DE") : QStringLiteral("en_US");
}

// The language that reads separator as the decimal separator, where the
// desktop's does not ("6.978" reads two ways on a German desktop): the way
// programs write numbers for the point, French for the comma; "" where the
// desktop's reading is that decimal already.
[[nodiscard]] QString decimalsLanguage(
    QChar separator, const Tally& tally, const ReportCount::Language& language)
{
    const Tally::Separator& with = separator == QLatin1Char('.') ? tally.point : tally.comma;
    if (ReportCount::Read(with.example, language).ok)
        return {};
    return separator == QLatin1Char('.') ? QStringLiteral("C") : QStringLiteral("fr_FR");
}

// The language as Numbers > Language lists it.
[[nodiscard]] QString listedAs(const QString& language)
{
    return language == QLatin1String("C") ? QStringLiteral("\"As programs write them\"")
                                          : NumberLanguages::Name(QLocale(language));
}

} // namespace

QString TwoReadings(const QString& text, const Tally* file, const ReportCount::Language& language)
{
    const ReportCount::Reading reading = ReportCount::Read(text, language);
    double whole = 0;
    const QChar separator = LooksGrouped(text, language, &whole);
    if (reading.kind != ReportCount::Reading::Problem::TwoReadings || separator.isNull())
        return {};
    const QLocale& desktop = language.locale;
    const QString decimals
        = separator == QLatin1Char('.') ? QStringLiteral("C") : QStringLiteral("fr_FR");
    const QString asked = file && file->groupedBy() == separator
        ? QStringLiteral("; or Merge asks which it is (\"Thousands or Decimals?\")")
        : QString();
    return QStringLiteral("\"%1\" reads two ways: as %2 or as %3. Numbers > Language settles "
                          "it: %4 reads it as %2, %5 as %3%6.")
        .arg(text.trimmed(), shown(whole, desktop), shown(whole / 1000, desktop),
            listedAs(thousandsLanguage(separator, desktop)), listedAs(decimals), asked);
}

Merge AskBeforeMerge(
    const Tally& tally, const QString& path, const clsMergeFormat& format, const QLocale& desktop)
{
    const QChar separator = tally.groupedBy();
    if (separator.isNull())
        return Merge::AsRead;
    const Tally::Separator& with = separator == QLatin1Char('.') ? tally.point : tally.comma;
    const ReportCount::Language language = format.CountLanguage();
    double whole = 0;
    // The example is one the tally found grouped by this separator: only its whole is new.
    (void)LooksGrouped(with.example, language, &whole); // only *whole is new here
    const ReportCount::Reading reading = ReportCount::Read(with.example, language);
    const QString example = QLatin1Char('"') + with.example + QLatin1Char('"');
    // What the desktop's language makes of it: a decimal, or nothing it can tell.
    QString read;
    if (reading.ok)
        read = QStringLiteral("The desktop's language reads %1 as %2, not %3.")
                   .arg(example, shown(reading.value, desktop), shown(whole, desktop));
    else
        read = QStringLiteral("The desktop's language cannot tell whether %1 is %2 or %3.")
                   .arg(example, shown(whole, desktop), shown(whole / 1000, desktop));
    // One such count is enough to ask about: it is told as one.
    const QString looks = with.grouped == 1
        ? QStringLiteral("A count of %1 looks like thousands written with %2, %3, and no other "
                         "count has %2 with another number of digits after it. ")
        : desktop.toString(with.grouped)
            + QStringLiteral(" counts of %1 look like thousands written with %2, such as %3, and "
                             "no count has %2 with another number of digits after it. ");
    // Each answer is named by what it does, the same on every desktop; where
    // the desktop's own reading is not what an answer means, the file is read
    // in a language that means it, for this file alone.
    const QString becomes = QStringLiteral(
        ": Numbers > Language becomes %1 for this file and its continuation files");
    const QString decimals = decimalsLanguage(separator, tally, language);
    const QString text = looks.arg(path, separatorName(separator), example) + read
        + QStringLiteral("\r\nRead as Thousands merges %1 as %2")
              .arg(example, shown(whole, desktop))
        + becomes.arg(listedAs(thousandsLanguage(separator, desktop)))
        + QStringLiteral(".\r\nRead as Decimals merges it as %1").arg(shown(whole / 1000, desktop))
        + (decimals.isEmpty() ? QStringLiteral(", as the desktop's language reads it")
                              : becomes.arg(listedAs(decimals)))
        + QStringLiteral(".\r\nCancel merges nothing.");
    Prompt::Message question {QStringLiteral("Thousands or Decimals?"), text,
        Prompt::Icon::Question, Prompt::Buttons::YesNoCancel, 3};
    question.choices = {Prompt::Yes, Prompt::No, Prompt::Cancel};
    question.captions
        = {QStringLiteral("Read as &Thousands"), QStringLiteral("Read as &Decimals"), QString()};
    // Help opens where the merge's help page tells of numbers in the file.
    question.helpTopic = HelpTopics::number(HelpTopic::MergeThousands);
    switch (Prompt::show(question)) {
    case Prompt::Yes:
        return Merge::Thousands;
    case Prompt::No:
        return Merge::Decimals;
    default:
        return Merge::Nothing;
    }
}

QString LanguageFor(
    Merge how, const Tally& tally, const clsMergeFormat& format, const QLocale& desktop)
{
    const QChar separator = tally.groupedBy();
    if (separator.isNull())
        return {};
    if (how == Merge::Thousands)
        return thousandsLanguage(separator, desktop);
    if (how == Merge::Decimals)
        return decimalsLanguage(separator, tally, format.CountLanguage());
    return {};
}

} // namespace ThousandsLook
