// DateOrderLook: dates of a file that may be read in another order than it writes them.
#include "import/DateOrderLook.h"

#include "app/HelpTopic.h"
#include "import/DateParser.h"
#include "import/ExportDateOrder.h"
#include "import/ImportTextReader.h"
#include "import/ParseLabData.h"
#include "platform/Prompt.h"

#include <QRegularExpression>

#include <cstring>

namespace DateOrderLook {

namespace {

// The formats by index in pairs, day first beside month first.
constexpr int Partners[][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}};

// A file repeats its dates: the bytes of this many different ones are kept,
// and any beyond are read each time they come.
constexpr size_t KnownDates = 65536;

// The day a date text is by a date format; invalid when the format refuses it.
[[nodiscard]] QDate dayOf(QString text, int dateFormat)
{
    if (!ParseLabData::ParseDateByFormat(text, dateFormat).isEmpty())
        return {};
    return ParseLabData::DateFromParsedText(text);
}

[[nodiscard]] QString orderWord(int dateFormat)
{
    return DayFirst(dateFormat) ? QStringLiteral("day first") : QStringLiteral("month first");
}

[[nodiscard]] QString formatName(int dateFormat)
{
    return ParseLabData::DateFormatNames().value(dateFormat);
}

[[nodiscard]] bool ascii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

int PartnerFormat(int dateFormat)
{
    for (const auto& pair : Partners) {
        if (pair[0] == dateFormat)
            return pair[1];
        if (pair[1] == dateFormat)
            return pair[0];
    }
    return -1;
}

bool DayFirst(int dateFormat)
{
    for (const auto& pair : Partners)
        if (pair[0] == dateFormat)
            return true;
    return false;
}

QString Spelled(const QDate& date, const QLocale& desktop)
{
    // A language that writes its day as an ordinal, with a period ("d. MMMM
    // yyyy" in its long dates: German, Danish, Finnish...), has it here too.
    static const QRegularExpression ordinalDay(QStringLiteral("(^|[^d])d\\."));
    const bool ordinal = ordinalDay.match(desktop.dateFormat(QLocale::LongFormat)).hasMatch();
    return desktop.toString(
        date, ordinal ? QStringLiteral("d. MMM yyyy") : QStringLiteral("d MMM yyyy"));
}

Reading ReadingOf(const clsMergeFormat& format)
{
    // The parser's first use reads the century limit from the settings: read
    // here, on the window's thread, the threads that read the file find it kept.
    (void)ParseLabData::CenturyLimit(); // only its side effect: the setting read and kept
    const int partner = PartnerFormat(format.DateFormat);
    return partner < 0 ? Reading() : Reading {format.DateFormat, partner};
}

void Tally::add(const QString& date, const Reading& reading)
{
    if (reading.dateFormat < 0)
        return;
    const QDate chosenDay = dayOf(date, reading.dateFormat);
    const QDate otherDay = dayOf(date, reading.partner);
    if (chosenDay.isValid() && otherDay.isValid()) {
        if (chosenDay == otherDay)
            ++alike;
        else if (eitherWay++ == 0)
            eitherWayExample = date.trimmed();
    } else if (chosenDay.isValid()) {
        ++chosen;
    } else if (otherDay.isValid()) {
        if (other++ == 0)
            otherExample = date.trimmed();
    }
}

bool Tally::inDoubt(bool orderChosen) const
{
    if (other > 0)
        return true;
    return !orderChosen && eitherWay > 0 && chosen == 0;
}

LineTally::LineTally(const clsMergeFormat& format, const Reading& reading)
    : format(format),
      reading(reading),
      cutter(format),
      csvQuotes(format.Delimited
          && format.Delimiter.compare(QLatin1String("<CSV>"), Qt::CaseInsensitive) == 0),
      dateEntry(format.Field(clsMergeFormat::Date).Entry.toInt())
{
}

LineTally::Says LineTally::says(const QString& date) const
{
    Tally one;
    one.add(date, reading);
    return one.other    ? Says::Other
        : one.eitherWay ? Says::EitherWay
        : one.alike     ? Says::Alike
        : one.chosen    ? Says::Chosen
                        : Says::Nothing;
}

void LineTally::count(Says what, const QString& date)
{
    // The first of a kind is met as text; the dates met again only count.
    const auto note = [&date](qint64& count, QString& example) {
        if (count++ == 0)
            example = date.trimmed();
    };
    switch (what) {
    case Says::Nothing:
        break;
    case Says::Chosen:
        ++dates.chosen;
        break;
    case Says::Alike:
        ++dates.alike;
        break;
    case Says::Other:
        note(dates.other, dates.otherExample);
        break;
    case Says::EitherWay:
        note(dates.eitherWay, dates.eitherWayExample);
        break;
    }
}

void LineTally::add(QByteArrayView line)
{
    if (reading.dateFormat < 0)
        return;
    MergeLineCutter::Fields fields;
    add(line, cutter.split(line, fields, nullptr) ? &fields : nullptr);
}

void LineTally::add(QByteArrayView line, const MergeLineCutter::Fields* cut)
{
    if (reading.dateFormat < 0)
        return;
    QByteArrayView date;
    QByteArray unquoted;
    if (cut) {
        date = (*cut)[clsMergeFormat::Date - 1];
    } else if (csvQuotes && !line.contains('\0')) {
        // Quoted values in a CSV line, as most lines of some files have: the
        // date is cut in the line's bytes all the same, losing its quotes as
        // the merge's cut does, rather than each such line decoded.
        unquoted = ExportDateOrder::CsvField(line, dateEntry).toByteArray();
        unquoted.replace('"', QByteArrayView());
        date = QByteArrayView(unquoted).trimmed();
        if (date.isNull())
            date = QByteArrayView("");
    }
    if (date.isNull() || !ascii(date)) {
        // A line the bytes do not settle is cut as the merge's text path cuts it.
        ParseLabData::RecordFields record;
        QString error;
        ParseLabData::ExtractRecordFields(
            record, ImportTextReader::decodeLine(line), format, error);
        if (error.trimmed().isEmpty())
            dates.add(record.date, reading);
        return;
    }
    const Says what = saysOf(date);
    // The first of a kind is met as text, its example; the rest only count.
    const bool first = (what == Says::Other && dates.other == 0)
        || (what == Says::EitherWay && dates.eitherWay == 0);
    count(what, first ? QString::fromLatin1(date) : QString());
}

LineTally::Says LineTally::saysOf(QByteArrayView date)
{
    if (date.size() > ShortDate) {
        const std::string_view key(date.data(), size_t(date.size()));
        if (const auto it = known.find(key); it != known.end())
            return it->second;
        const Says what = says(QString::fromLatin1(date));
        if (known.size() < KnownDates)
            known.emplace(key, what);
        return what;
    }
    ShortKnown entry;
    unsigned char bytes[sizeof entry.key] = {};
    std::memcpy(bytes, date.data(), size_t(date.size()));
    bytes[sizeof bytes - 1] = static_cast<unsigned char>(date.size());
    std::memcpy(entry.key, bytes, sizeof bytes);
    if (!shortKnown.empty()) {
        const size_t mask = shortKnown.size() - 1;
        for (size_t i = slotOf(entry.key) & mask; shortKnown[i].used; i = (i + 1) & mask)
            if (shortKnown[i].key[0] == entry.key[0] && shortKnown[i].key[1] == entry.key[1])
                return shortKnown[i].says;
    }
    entry.says = says(QString::fromLatin1(date));
    entry.used = true;
    if (shortCount >= KnownDates)
        return entry.says; // a file of ever new dates: the rest are read each time
    if (2 * (shortCount + 1) > shortKnown.size()) {
        // Twice as many slots, every date placed again.
        std::vector<ShortKnown> was(std::max<size_t>(1024, 2 * shortKnown.size()));
        was.swap(shortKnown);
        for (const ShortKnown& old : was)
            if (old.used)
                place(old);
    }
    place(entry);
    ++shortCount;
    return entry.says;
}

size_t LineTally::slotOf(const quint64 (&key)[2])
{
    // Both halves mixed in: dates differ in their day and month, anywhere in
    // the text.
    quint64 hash = key[0] * 0x9E3779B97F4A7C15ULL ^ key[1] * 0xC2B2AE3D27D4EB4FULL;
    return size_t(hash ^ (hash >> 29));
}

void LineTally::place(const ShortKnown& entry)
{
    const size_t mask = shortKnown.size() - 1;
    size_t i = slotOf(entry.key) & mask;
    while (shortKnown[i].used)
        i = (i + 1) & mask;
    shortKnown[i] = entry;
}

int AskBeforeMerge(const Tally& dates, const QString& path, int dateFormat, bool orderChosen,
    const QLocale& desktop)
{
    const int partner = PartnerFormat(dateFormat);
    if (partner < 0 || !dates.inDoubt(orderChosen))
        return dateFormat;
    const int monthFirst = DayFirst(dateFormat) ? partner : dateFormat;
    const int dayFirst = DayFirst(dateFormat) ? dateFormat : partner;
    const auto day = [&](const QString& text, int format) {
        const QDate date = dayOf(text, format);
        return date.isValid() ? Spelled(date, desktop) : QStringLiteral("no date");
    };
    // Where the format shown was not the user's pick, the question says
    // where it came from: the user may take it for a choice of theirs.
    const QString shown = orderChosen ? formatName(dateFormat)
                                      : formatName(dateFormat)
            + QStringLiteral(" (the desktop's order, which the window starts in)");
    QString why;
    if (dates.other > 0) {
        why = QStringLiteral("Dates of %1 read only %2, not %3 as the date format %4 reads "
                             "them: %5 can only be %6.")
                  .arg(path, orderWord(partner), orderWord(dateFormat), shown, dates.otherExample,
                      day(dates.otherExample, partner));
        if (dates.chosen > 0)
            why += QStringLiteral(" Other dates of the file read only %1: no one order reads "
                                  "them all.")
                       .arg(orderWord(dateFormat));
    } else {
        why = QStringLiteral("No date of %1 says whether it is written day first or month "
                             "first, and the date format %2 is the desktop's order, which the "
                             "window starts in: it was not chosen for this file.")
                  .arg(path, formatName(dateFormat));
    }
    if (dates.eitherWay > 0)
        why += QStringLiteral(" %1 is %2 read month first and %3 read day first.")
                   .arg(dates.eitherWayExample, day(dates.eitherWayExample, monthFirst),
                       day(dates.eitherWayExample, dayFirst));
    Prompt::Message question {QStringLiteral("Day or Month First?"),
        why
            + QStringLiteral("\r\nAnswer Yes to read the file month first (%1), No to read it "
                             "day first (%2), or Cancel to merge nothing. Dates the order "
                             "chosen does not read go to the leftover file.")
                  .arg(formatName(monthFirst), formatName(dayFirst)),
        Prompt::Icon::Question, Prompt::Buttons::YesNoCancel, 3};
    question.helpTopic = HelpTopics::number(HelpTopic::MergeDates);
    switch (Prompt::show(question)) {
    case Prompt::Yes:
        return monthFirst;
    case Prompt::No:
        return dayFirst;
    default:
        return -1;
    }
}

} // namespace DateOrderLook
