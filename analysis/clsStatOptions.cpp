// clsStatOptions: the averaging options, their stored form and their row form.
#include "analysis/clsStatOptions.h"

#include "app/INISettings.h"
#include "studydb/DatabaseError.h"

#include <QSqlField>
#include <QVariantList>

namespace {

// The INI section under which SaveStatOptions writes every key and ReadStatOptions reads it back.
const QString Section = QStringLiteral("Averaging");

// The column names of the row form after StatOptionsIndex and parentkey, in the
// order the record declares its fields.
const char* const FieldNames[] = {"CombineND", "NDNumericalValue", "CombineDays", "ClassifyJValue",
    "DiscardManualOutliers", "UseJValue", "HandPickPooled", "HandPickPooledInDay", "HandPickDays"};

// Flags are saved as "True" or "False"; ReadStatOptions takes any text other than "True" (in any
// case) as false.
[[nodiscard]] QString BoolText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// The name of an enumerated value, or the number itself when it has none.
[[nodiscard]] QString NameOf(qint32 value, std::initializer_list<const char*> names)
{
    // The value indexes the list of names: CombineND 2 with {"NDAverage", "NDDilution",
    // "NDDiscard", "NDAggregate"} saves "NDDiscard", while 7 saves "7", which matches no name when
    // read back.
    if (value >= 0 && value < qint32(names.size()))
        return QString::fromLatin1(names.begin()[value]);
    return QString::number(value);
}

// Reads one text setting of the Averaging section; when the read hands back no value at all, the
// default text is answered instead.
[[nodiscard]] QString ReadText(
    const QString& key, const QString& defaultText, const QString& fileName)
{
    QVariantList values;
    INISettings::ReadINISetting(Section, key, defaultText, fileName, values, 1,
        INISettings::TypeText, INISettings::UseStore, QStringLiteral(","), QStringLiteral("."),
        false);
    return values.isEmpty() ? defaultText : values.first().toString();
}

// Compares without regard to case, so a stored "ndzero" still reads as NDZero.
[[nodiscard]] bool Is(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Thrown when the row lacks a column looked up by name, in both directions of the row form.
[[noreturn]] void MissingColumn()
{
    throw DatabaseError(QStringLiteral("Item cannot be found in the collection corresponding to "
                                       "the requested name or ordinal."),
        3265);
}

} // namespace

// Declares the same eleven integer columns as StatOptionsStructure, in the same order: the two key
// columns, then the FieldNames list. A column added to one must be added to the other.
QString clsStatOptions::StatOptionsFields()
{
    return QStringLiteral(
        "New adInteger as StatOptionsIndex,  New adInteger as parentkey,  New adInteger as "
        "CombineND,  New adInteger as NDNumericalValue ,  New adInteger as CombineDays ,  New "
        "adInteger as ClassifyJValue ,  New adInteger as DiscardManualOutliers ,  New adInteger "
        "as UseJValue ,  New adInteger as HandPickPooled ,  New adInteger as HandPickPooledInDay "
        ",  New adInteger as HandPickDays ");
}

// Every column is an Int, including the flags, which the row form stores as -1 or 0.
QSqlRecord clsStatOptions::StatOptionsStructure()
{
    QSqlRecord record;
    record.append(QSqlField(QStringLiteral("StatOptionsIndex"), QMetaType(QMetaType::Int)));
    record.append(QSqlField(QStringLiteral("parentkey"), QMetaType(QMetaType::Int)));
    for (const char* name : FieldNames)
        record.append(QSqlField(QString::fromLatin1(name), QMetaType(QMetaType::Int)));
    return record;
}

void clsStatOptions::copy(const clsStatOptions& Opt)
{
    *this = Opt;
}

// Each member gets one key: enumerated values as their names, flags as "True" or "False".
void clsStatOptions::SaveStatOptions(const QString& strFileName) const
{
    auto save = [&](const char* key, const QString& value) {
        INISettings::SaveINISetting(Section, QString::fromLatin1(key), value, strFileName,
            INISettings::UseStore, QStringLiteral(","));
    };
    save("CombineND", NameOf(CombineND, {"NDAverage", "NDDilution", "NDDiscard", "NDAggregate"}));
    save("NDNumericalValue", NameOf(NDNumericalValue, {"NDZero", "NDLimitOverTwo", "NDLimit"}));
    save("CombineDays", NameOf(CombineDays, {"AverageAllSamples", "AverageDailyAverages"}));
    save("ClassifyJValue", NameOf(ClassifyJValue, {"JIsND", "JIsDetect"}));
    save("DiscardManualOutliers", BoolText(DiscardManualOutliers));
    save("UseJValue", BoolText(UseJValue));
    save("HandPickPooled", BoolText(HandPickPooled));
    save("HandPickPooledInDay", BoolText(HandPickPooledInDay));
    save("HandPickDays", BoolText(HandPickDays));
}

void clsStatOptions::ReadStatOptions(const QString& strFileName)
{
    // Missing keys take the default text; text that matches no name falls to the last choice,
    // which here is the same as the default.
    QString t = ReadText(QStringLiteral("CombineND"), QStringLiteral("NDAverage"), strFileName);
    CombineND = Is(t, "NDDiscard") ? NDDiscard
        : Is(t, "NDDilution")      ? NDDilution
        : Is(t, "NDAggregate")     ? NDAggregate
                                   : NDAverage;
    t = ReadText(QStringLiteral("NDNumericalValue"), QStringLiteral("NDLimitOverTwo"), strFileName);
    NDNumericalValue = Is(t, "NDZero") ? NDZero : Is(t, "NDLimit") ? NDLimit : NDLimitOverTwo;
    t = ReadText(QStringLiteral("CombineDays"), QStringLiteral("AverageAllSamples"), strFileName);
    CombineDays = Is(t, "AverageDailyAverages") ? AverageDailyAverages : AverageAllSamples;
    // Unlike the other keys, the default and the fallback differ here: a missing key gives
    // JIsDetect, while any text other than "JIsDetect", such as "JIsND" or a stray number, gives
    // JIsND.
    t = ReadText(QStringLiteral("ClassifyJValue"), QStringLiteral("JIsDetect"), strFileName);
    ClassifyJValue = Is(t, "JIsDetect") ? JIsDetect : JIsND;
    // A missing key reads as "False", so every flag is off unless the file says "True".
    auto flag = [&](const char* key) {
        return Is(ReadText(QString::fromLatin1(key), QStringLiteral("False"), strFileName), "True");
    };
    DiscardManualOutliers = flag("DiscardManualOutliers");
    UseJValue = flag("UseJValue");
    HandPickPooled = flag("HandPickPooled");
    HandPickPooledInDay = flag("HandPickPooledInDay");
    HandPickDays = flag("HandPickDays");
}

// Fills a copy of the recordset's structure by column name and appends it as a new row, so each
// call adds one row. StatOptionsIndex is always 1 and parentkey links the row to its owner.
void clsStatOptions::CopyStatOptionsToRecordset(
    MemoryRecordset& StatOptionsRecordset, qint32 ParentIndex) const
{
    QSqlRecord row = StatOptionsRecordset.structure;
    auto set = [&](const char* name, qint32 value) {
        const int i = row.indexOf(QString::fromLatin1(name));
        if (i < 0)
            MissingColumn();
        row.setValue(i, value);
    };
    // True is stored as -1 and false as 0; reading back takes any nonzero value as true.
    auto flag = [](bool on) { return on ? -1 : 0; };
    set("StatOptionsIndex", 1);
    set("parentkey", ParentIndex);
    set("ClassifyJValue", ClassifyJValue);
    set("CombineDays", CombineDays);
    set("CombineND", CombineND);
    set("DiscardManualOutliers", flag(DiscardManualOutliers));
    set("HandPickDays", flag(HandPickDays));
    set("HandPickPooled", flag(HandPickPooled));
    set("HandPickPooledInDay", flag(HandPickPooledInDay));
    set("NDNumericalValue", NDNumericalValue);
    set("UseJValue", flag(UseJValue));
    StatOptionsRecordset.rows.append(row);
}

// Only the first row is read, so a recordset filled by several calls yields the options of the
// first one. An empty recordset throws before anything is assigned.
void clsStatOptions::CopyRecordsetToStatOptions(const MemoryRecordset& StatOptionsRecordset)
{
    if (StatOptionsRecordset.rows.isEmpty())
        throw DatabaseError(QStringLiteral("Either BOF or EOF is True, or the current record has "
                                           "been deleted. Requested operation requires a current "
                                           "record."),
            3021);
    const QSqlRecord& row = StatOptionsRecordset.rows.first();
    // Each column must exist, be non-null and convert to an integer; these three failures throw
    // DatabaseErrors with their own codes.
    auto number = [&](const char* name) -> qint32 {
        const int i = row.indexOf(QString::fromLatin1(name));
        if (i < 0)
            MissingColumn();
        const QVariant v = row.value(i);
        if (!v.isValid() || v.isNull())
            throw DatabaseError(QStringLiteral("Invalid use of Null"), 94);
        bool ok = false;
        // A text value such as "abc" fails the conversion and throws "Type mismatch" instead of
        // reading as 0.
        const qint32 n = v.toInt(&ok);
        if (!ok)
            throw DatabaseError(QStringLiteral("Type mismatch"), 13);
        return n;
    };
    // The enumerated values are assigned from the stored numbers as they are, with no check
    // against their named range.
    CombineND = number("CombineND");
    NDNumericalValue = number("NDNumericalValue");
    CombineDays = number("CombineDays");
    ClassifyJValue = number("ClassifyJValue");
    DiscardManualOutliers = number("DiscardManualOutliers") != 0;
    UseJValue = number("UseJValue") != 0;
    HandPickPooled = number("HandPickPooled") != 0;
    HandPickPooledInDay = number("HandPickPooledInDay") != 0;
    HandPickDays = number("HandPickDays") != 0;
}
