// PlotSettingsCompare: comparing and storing axis settings, by the field lists
// of PlotDocumentFields.
#include "timeseries/model/PlotSettingsCompare.h"

#include "app/INISettings.h"
#include "timeseries/model/PlotDocumentFields.h"

#include <QLocale>

#include <cmath>
#include <type_traits>

namespace TimeSeriesBase {

using namespace PlotDocumentFields;

namespace {

// The fields of two records that the comparison looks at are equal; vertical:
// the records are the left or right axis.
template <typename Record>
[[nodiscard]] bool settingsEqual(const Record& a, const Record& b, bool vertical)
{
    bool equal = true;
    ForEachField(
        [&](const Field& field, const auto& x, const auto& y) {
            if (field.Compare == Compared || (field.Compare == ComparedOnVerticalAxes && vertical))
                equal = equal && x == y;
        },
        a, b);
    return equal;
}

} // namespace

bool AxisSettingsEqual(const PlotAxis& a, const PlotAxis& b)
{
    return settingsEqual(a, b, false);
}

bool TimeAxisSettingsEqual(const TimeAxis& a, const TimeAxis& b)
{
    return settingsEqual(a, b, false);
}

bool PlotSettingsEqual(const PlotInfo& a, const PlotInfo& b)
{
    for (const ValueAxis& axis : ValueAxes)
        if (!settingsEqual(a.*axis.Member, b.*axis.Member, axis.Vertical))
            return false;
    return settingsEqual(a.TimeAxis, b.TimeAxis, false) && settingsEqual(a, b, false);
}

namespace {

[[nodiscard]] QString limitWord(qint32 mode)
{
    static const char* const words[] = {"Zero", "Fixed", "Fit Data", "Manual"};
    return QLatin1String(mode >= 0 && mode < 4 ? words[mode] : words[0]);
}

[[nodiscard]] QString tickWord(qint32 mode)
{
    return mode == TicksManual ? QStringLiteral("Manual") : QStringLiteral("Auto");
}

// The stored text of a value.
[[nodiscard]] QString settingText(SettingForm form, double value)
{
    switch (form) {
    case LimitWord:
        return limitWord(qint32(value));
    case TickWord:
        return tickWord(qint32(value));
    case Number:
        return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
    case WholeNumber:
    case NotStored:
        break;
    }
    // The reader takes these as whole numbers.
    return QString::number(qint64(std::nearbyint(value)));
}

// The stored fields of a record, under prefix.
template <typename Record>
void saveFields(const Record& record, const QString& prefix, const QString& section)
{
    ForEachField(
        [&](const Field& field, const auto& value) {
            if constexpr (std::is_arithmetic_v<std::remove_cvref_t<decltype(value)>>) {
                if (field.Stored.Form != NotStored)
                    INISettings::SaveINISetting(section, prefix + QLatin1String(field.Stored.Key),
                        settingText(field.Stored.Form, double(value)), QString(),
                        INISettings::UseStore);
            }
        },
        record);
}

} // namespace

void SaveDefaultAxesToIni(const PlotInfo& info, const QString& section)
{
    for (const ValueAxis& axis : ValueAxes)
        saveFields(info.*axis.Member, QLatin1String(axis.Prefix), section);
    saveFields(info.TimeAxis, QString(), section);
}

} // namespace TimeSeriesBase
