// TimeSeriesBase (model): settings defaults (the stored fields of
// PlotDocumentFields), the edit buffer and TextBeforeTab.
#include "timeseries/model/TimeSeriesBase.h"

#include "app/INISettings.h"
#include "timeseries/model/PlotDocumentFields.h"

#include <QVariantList>

#include <type_traits>

namespace TimeSeriesBase {

namespace {

// One value of a setting, as the settings store converts it.
[[nodiscard]] QVariant readValue(const QString& section, const QString& key,
    const QString& defaultText, const QString& fileName, qint32 typeCode)
{
    // Asks for one value converted to typeCode, with "," between list items and "." as the decimal
    // point; when nothing is read, values.value(0) gives an empty QVariant, which converts to
    // empty text or 0.
    QVariantList values;
    INISettings::ReadINISetting(section, key, defaultText, fileName, values, 1, typeCode,
        INISettings::UseAutomatic, QStringLiteral(","), QStringLiteral("."), false);
    return values.value(0);
}

[[nodiscard]] qint32 readTickMode(
    const QString& section, const QString& key, const QString& defaultText, const QString& fileName)
{
    const QString word
        = readValue(section, key, defaultText, fileName, INISettings::TypeText).toString();
    // Only the word "Manual", in any case, gives TicksManual; any other text, empty text included,
    // gives TicksAuto.
    return word.compare(QLatin1String("Manual"), Qt::CaseInsensitive) == 0 ? TicksManual
                                                                           : TicksAuto;
}

// The stored fields of a record, under prefix; fields not stored stay as they
// are.
template <typename Record>
void loadFields(
    Record& record, const QString& prefix, const QString& section, const QString& fileName)
{
    using namespace PlotDocumentFields;
    ForEachField(
        [&](const Field& field, auto& value) {
            using T = std::remove_cvref_t<decltype(value)>;
            // Members that are not numbers, such as the label lists, are skipped at compile time,
            // so the switch is only built for arithmetic fields and those members are never read.
            if constexpr (std::is_arithmetic_v<T>) {
                const QString key = prefix + QLatin1String(field.Stored.Key);
                const QString defaultText = QLatin1String(field.Stored.Default);
                switch (field.Stored.Form) {
                case NotStored:
                    break;
                case LimitWord:
                    // The mode number is cast to the field's type, so "Fit Data" stores 2 whatever
                    // the field's width.
                    value = T(ReadAxisLimitMode(section, key, defaultText, fileName));
                    break;
                case TickWord:
                    value = T(readTickMode(section, key, defaultText, fileName));
                    break;
                case Number:
                    // When the field is an integer type, the cast truncates toward zero: 2.7
                    // stores 2.
                    value
                        = T(readValue(section, key, defaultText, fileName, INISettings::TypeDouble)
                                .toDouble());
                    break;
                case WholeNumber:
                    // The integer passes through qint16 first, so a value outside -32768..32767
                    // wraps: 40000 becomes -25536 before it reaches the field.
                    value = T(qint16(
                        readValue(section, key, defaultText, fileName, INISettings::TypeInteger)
                            .toInt()));
                    break;
                }
            }
        },
        record);
}

} // namespace

qint32 ReadAxisLimitMode(
    const QString& section, const QString& key, const QString& defaultText, const QString& fileName)
{
    const QString word
        = readValue(section, key, defaultText, fileName, INISettings::TypeText).toString();
    // A word's position in this array is the mode returned, so the order fixes the numbers:
    // "Fixed" is found at index 1 and gives 1.
    static const char* const words[] = {"Zero", "Fixed", "Fit Data", "Manual"};
    for (qint32 mode = 0; mode < 4; ++mode)
        if (word.compare(QLatin1String(words[mode]), Qt::CaseInsensitive) == 0)
            return mode;
    return LimitZero;
}

void LoadYAxisDefaultsFromIni(
    PlotAxis& axis, const QString& prefix, const QString& section, const QString& fileName)
{
    loadFields(axis, prefix, section, fileName);
}

void LoadDefaultAxesFromIni(PlotInfo& info, const QString& fileName, const QString& section)
{
    // Each entry pairs a pointer to a PlotAxis member of PlotInfo with its key prefix, so
    // info.*axis.Member picks the axis and the prefix forms keys such as "LeftMin".
    for (const PlotDocumentFields::ValueAxis& axis : PlotDocumentFields::ValueAxes)
        LoadYAxisDefaultsFromIni(info.*axis.Member, QLatin1String(axis.Prefix), section, fileName);
    // The time axis keys carry no prefix; each key is the field's stored key alone.
    loadFields(info.TimeAxis, QString(), section, fileName);
}

QString TextBeforeTab(const QString& text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // "Temp\tC" gives "Temp", a leading tab gives empty text, and text without a tab is returned
    // whole.
    return tab < 0 ? text : text.left(tab);
}

} // namespace TimeSeriesBase
