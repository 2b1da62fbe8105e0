// clsMergeFormat: the import format, its persistent form and its checks.
#include "import/clsMergeFormat.h"

#include "app/INISettings.h"
#include "import/ParseLabData.h"
#include "platform/Prompt.h"

#include <QLocale>
#include <QVariantList>

namespace {

const QString Section = QStringLiteral("DataFormat");

// Key and default of each field position, in field order.
struct FieldKey {
    const char* key;
    const char* defaultText;
};
// Index i holds the key of field position i + 1, as in FieldPosition. Only Date's default has a
// fifth item, its date format index.
constexpr FieldKey FieldKeys[clsMergeFormat::FieldCount] = {
    {"AdverseEvent", "1,1,16,16"},
    {"Drug", "2,17,10,26"},
    {"NumAEs", "3,27,10,36"},
    {"NumRisk", "4,37,10,46"},
    {"Date", "5,47,10,56,5"},
};

// The store choice of a format file or of the settings store.
[[nodiscard]] int storeChoice(bool useINIFile)
{
    return useINIFile ? INISettings::UseIniFile : INISettings::UseStore;
}

[[nodiscard]] QVariantList readItems(
    const QString& file, bool useINIFile, const QString& key, const QString& defaultText, int count)
{
    QVariantList values;
    // Reads up to count comma-separated items of key from the chosen store, with defaultText
    // standing in for a key that is absent.
    INISettings::ReadINISetting(Section, key, defaultText, file, values, count,
        INISettings::TypeText, storeChoice(useINIFile), QStringLiteral(","), QStringLiteral("."),
        false);
    // Pads the list to count items, so the at() calls below stay in range. A padded empty item
    // reads as a missing value through MergeValue::fromText.
    while (values.size() < count)
        values.append(QString());
    return values;
}

// The delimiter as the second item of Segmentation. A bare comma would be read
// as the list separator, so it is written by its name. A delimiter that the
// store would lose -- blanks at its edge are trimmed away, a lone quote opens a
// quoted item -- is written as a quoted list item, which reads back exactly.
[[nodiscard]] QString delimiterItem(const QString& delimiter)
{
    // RestoreFromFile maps "<comma>" back to ",", in any letter case.
    if (delimiter == QLatin1String(","))
        return QStringLiteral("<comma>");
    const bool edgeBlank = !delimiter.isEmpty()
        && (delimiter.front() == QLatin1Char(' ') || delimiter.back() == QLatin1Char(' '));
    if (!edgeBlank && !delimiter.contains(QLatin1Char('"')))
        return delimiter;
    QString quoted = delimiter;
    // Inner quotes are doubled, so a delimiter of one double quote is written as four quotes, and
    // " ;" is written as the quoted item " ;".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

[[nodiscard]] QString fieldText(const clsMergeField& f)
{
    // Unset values write empty items, so a new field is written as ",,,".
    return f.Entry.toText() + QLatin1Char(',') + f.Start.toText() + QLatin1Char(',')
        + f.FieldLength.toText() + QLatin1Char(',') + f.FieldEnd.toText();
}

} // namespace

clsMergeFormat clsMergeFormat::Default()
{
    clsMergeFormat fmt;
    // These are the same values as the FieldKeys defaults, and DateFormat 5 matches the fifth item
    // of the Date default.
    const int values[FieldCount][4]
        = {{1, 1, 16, 16}, {2, 17, 10, 26}, {3, 27, 10, 36}, {4, 37, 10, 46}, {5, 47, 10, 56}};
    for (int f = 1; f <= FieldCount; ++f) {
        fmt.Field(f).Entry = values[f - 1][0];
        fmt.Field(f).Start = values[f - 1][1];
        fmt.Field(f).FieldLength = values[f - 1][2];
        fmt.Field(f).FieldEnd = values[f - 1][3];
    }
    fmt.DateFormat = 5;
    return fmt;
}

QString clsMergeFormat::RangeProblem() const
{
    struct Limit {
        // A pointer to member lets one loop check the same four values of every field.
        const MergeValue clsMergeField::*value;
        const char* name;
        int low, high;
    };
    const Limit limits[] = {{&clsMergeField::Entry, "entry", 1, MaxEntry},
        {&clsMergeField::Start, "start", 1, 32767},
        {&clsMergeField::FieldLength, "length", 0, 32767},
        {&clsMergeField::FieldEnd, "end", 0, 32767}};
    for (int f = 1; f <= FieldCount; ++f) {
        for (const Limit& l : limits) {
            const MergeValue& v = Field(f).*(l.value);
            // Only numbers are range-checked, so missing and unset values pass. For example, an
            // entry of 300 gives "the <field> entry 300 lies outside 1 to 256".
            if (v.isNumber() && (v.toInt() < l.low || v.toInt() > l.high))
                return QStringLiteral("the %1 %2 %3 lies outside %4 to %5")
                    .arg(ParseLabData::GetImportFieldNames(f), QLatin1String(l.name))
                    .arg(v.toInt())
                    .arg(l.low)
                    .arg(l.high);
        }
    }
    if (DateFormat < 0 || DateFormat >= ParseLabData::DateFormatCount)
        return QStringLiteral("the date format %1 lies outside 0 to %2")
            .arg(DateFormat)
            .arg(ParseLabData::DateFormatCount - 1);
    return {};
}

void clsMergeFormat::copy(const clsMergeFormat& fmt2)
{
    Delimited = fmt2.Delimited;
    Delimiter = fmt2.Delimiter;
    DateFormat = fmt2.DateFormat;
    NumberLanguage = fmt2.NumberLanguage;
    for (int i = 0; i < FieldCount; ++i)
        Fields[i].copy(fmt2.Fields[i]);
}

ReportCount::Language clsMergeFormat::CountLanguage() const
{
    // An empty name gives the default Language. Any other name is handed to QLocale as it stands.
    return NumberLanguage.isEmpty() ? ReportCount::Language()
                                    : ReportCount::Language::Named(QLocale(NumberLanguage));
}

void clsMergeFormat::RestoreFromFile(const QString& lpFilename, bool UseINIFile)
{
    const QVariantList seg = readItems(
        lpFilename, UseINIFile, QStringLiteral("Segmentation"), QStringLiteral("Fixed"), 2);
    // Any first item other than "Delimited" in any letter case, including an empty one, makes the
    // format fixed-width.
    if (seg.at(0).toString().compare(QLatin1String("Delimited"), Qt::CaseInsensitive) == 0) {
        Delimited = true;
        Delimiter = seg.at(1).toString();
        // Other names such as "<tab>" stay as written and are turned into characters when a line
        // is split (csv::ResolveDelimiter).
        if (Delimiter.compare(QLatin1String("<comma>"), Qt::CaseInsensitive) == 0)
            Delimiter = QStringLiteral(",");
    } else {
        Delimited = false;
        Delimiter.clear();
    }

    for (int i = 0; i < FieldCount; ++i) {
        // Date is position 5, which is index 4, and it is the only field read with five items.
        const bool isDate = i == Date - 1;
        const QVariantList items
            = readItems(lpFilename, UseINIFile, QLatin1String(FieldKeys[i].key),
                QLatin1String(FieldKeys[i].defaultText), isDate ? 5 : 4);
        clsMergeField& f = Fields[i];
        f.Entry = MergeValue::fromText(items.at(0).toString());
        f.Start = MergeValue::fromText(items.at(1).toString());
        f.FieldLength = MergeValue::fromText(items.at(2).toString());
        f.FieldEnd = MergeValue::fromText(items.at(3).toString());
        if (isDate) {
            // Not a number (or beyond 16 bits): date format 0.
            const MergeValue format = MergeValue::fromText(items.at(4).toString());
            // A missing or out-of-range fifth item gives 0. Indexes above 11 are not caught here;
            // RangeProblem reports them.
            DateFormat = qint16(format.toInt());
        }
    }
    // The key defaults to an empty text, so a file without it reads as the desktop's own language.
    NumberLanguage
        = readItems(lpFilename, UseINIFile, QStringLiteral("NumberLanguage"), QString(), 1)
              .at(0)
              .toString()
              .trimmed();
}

std::optional<INISettings::SaveFailure> clsMergeFormat::SaveToFile(
    const QString& lpFilename, bool UseINIFile) const
{
    QString segmentation = QStringLiteral("Fixed");
    if (Delimited)
        segmentation = QStringLiteral("Delimited,") + delimiterItem(Delimiter);
    // A new format file lists its keys in this order.
    return INISettings::SaveINISettings(Section,
        {{QStringLiteral("Segmentation"), segmentation},
            {QStringLiteral("AdverseEvent"), fieldText(Field(AdverseEvent))},
            {QStringLiteral("Date"),
                fieldText(Field(Date)) + QLatin1Char(',') + QString::number(DateFormat)},
            {QStringLiteral("Drug"), fieldText(Field(Drug))},
            {QStringLiteral("NumAEs"), fieldText(Field(NumAEs))},
            {QStringLiteral("NumRisk"), fieldText(Field(NumRisk))},
            {QStringLiteral("NumberLanguage"), NumberLanguage}},
        lpFilename, storeChoice(UseINIFile), QStringLiteral(","));
}

void clsMergeFormat::FixDelimitedOverlaps()
{
    if (!Delimited)
        return;
    // Counts the fields from index from onward whose entry is the number entry. Fields with a
    // missing entry are never counted.
    auto countWithEntry = [this](int entry, int from) {
        int n = 0;
        for (int k = from; k < FieldCount; ++k) {
            if (!Fields[k].Entry.isMissing() && Fields[k].Entry.toInt() == entry)
                ++n;
        }
        return n;
    };
    // The scan repeats after each column is thinned, because another column may still be shared by
    // three or more fields.
    for (;;) {
        // The first column shared by three or more fields, looking forward from
        // each of the first four fields.
        int shared = 0;
        int sharing = 0;
        // Counting forward from i means the first field that finds three or more is the first of
        // its group in field order.
        for (int i = 0; i < FieldCount - 1 && sharing == 0; ++i) {
            if (Fields[i].Entry.isMissing())
                continue;
            const int c = countWithEntry(Fields[i].Entry.toInt(), i);
            if (c >= 3) {
                shared = Fields[i].Entry.toInt();
                sharing = c;
            }
        }
        if (sharing == 0)
            return;

        // Moves one field at a time from shared to the lowest column above it that holds fewer
        // than two fields. A column filled by a move is then skipped.
        int candidate = shared + 1;
        while (sharing >= 3) {
            // Worked example 1,1,1,2,3: column 2 holds one field, so Fields[0] moves there, giving
            // 2,1,1,2,3. That leaves two fields sharing column 1, which ends the loop.
            if (countWithEntry(candidate, 0) >= 2) {
                ++candidate;
                continue;
            }
            for (clsMergeField& f : Fields) {
                if (!f.Entry.isMissing() && f.Entry.toInt() == shared) {
                    f.Entry = MergeValue(candidate);
                    break;
                }
            }
            --sharing;
        }
    }
}

bool clsMergeFormat::FormatsAreEqual(const clsMergeFormat& fmt2) const
{
    // The delimiter is compared exactly, including letter case, while the field values below are
    // compared as text ignoring case.
    if (Delimited != fmt2.Delimited || Delimiter != fmt2.Delimiter || DateFormat != fmt2.DateFormat
        || NumberLanguage != fmt2.NumberLanguage)
        return false;
    for (int i = 0; i < FieldCount; ++i) {
        if (!Fields[i].MergeFieldsAreEqual(fmt2.Fields[i]))
            return false;
    }
    return true;
}

QString clsMergeFormat::MergeFormatProblem()
{
    if (Delimited && Delimiter.isEmpty())
        return QStringLiteral("Segmentation Style Delimiter is missing");
    // The labels are those of the check's messages, in the order checked.
    static const struct {
        FieldPosition position;
        const char* label;
    } order[] = {{AdverseEvent, "Constituent"}, {Date, "Date"}, {Drug, "Sample Point"},
        {NumAEs, "Results"}, {NumRisk, "Detection Limit"}};
    QString reason;
    for (const auto& item : order) {
        // TestMergeField may write 1 into a missing Entry of a fixed-width field, which is why
        // this method is not const.
        if (!Field(item.position).TestMergeField(Delimited, QLatin1String(item.label), reason))
            return reason;
    }
    return {};
}

bool clsMergeFormat::TestMergeFormat()
{
    const QString reason = MergeFormatProblem();
    if (reason.isEmpty())
        return true;
    Prompt::show({QStringLiteral("Vigitrax"),
        QStringLiteral("The ") + reason + QStringLiteral(".  Please correct it and try again."),
        Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
    return false;
}

clsMergeFormat& CurrentMergeFormat()
{
    // A function-local static: it is built on the first call, and every call returns the same
    // object.
    static clsMergeFormat format;
    return format;
}
