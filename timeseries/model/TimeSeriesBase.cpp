// TimeSeriesBase (model): settings defaults, the edit buffer and TextBeforeTab.
#include "timeseries/model/TimeSeriesBase.h"

#include "app/INISettings.h"

#include <QVariantList>

namespace TimeSeriesBase {

namespace {

// One value of a setting, as the settings store converts it.
QVariant readValue(const QString& section, const QString& key, const QString& defaultText,
    const QString& fileName, qint32 typeCode)
{
    QVariantList values;
    INISettings::ReadINISetting(section, key, defaultText, fileName, values, 1, typeCode,
        INISettings::UseAutomatic, QStringLiteral(","), QStringLiteral("."), false);
    return values.value(0);
}

qint32 readTickMode(const QString& section, const QString& key, const QString& fileName)
{
    const QString word
        = readValue(section, key, QStringLiteral("Auto"), fileName, INISettings::TypeText)
              .toString();
    return word.compare(QLatin1String("Manual"), Qt::CaseInsensitive) == 0 ? TicksManual
                                                                           : TicksAuto;
}

qint16 readInteger(
    const QString& section, const QString& key, const QString& defaultText, const QString& fileName)
{
    return qint16(readValue(section, key, defaultText, fileName, INISettings::TypeInteger).toInt());
}

} // namespace

qint32 ReadAxisLimitMode(
    const QString& section, const QString& key, const QString& defaultText, const QString& fileName)
{
    const QString word
        = readValue(section, key, defaultText, fileName, INISettings::TypeText).toString();
    static const char* const words[] = {"Zero", "Fixed", "Fit Data", "Manual"};
    for (qint32 mode = 0; mode < 4; ++mode)
        if (word.compare(QLatin1String(words[mode]), Qt::CaseInsensitive) == 0)
            return mode;
    return LimitZero;
}

void LoadYAxisDefaultsFromIni(
    PlotAxis& axis, const QString& prefix, const QString& section, const QString& fileName)
{
    axis.Min = ReadAxisLimitMode(section, prefix + "Min", QStringLiteral("Zero"), fileName);
    axis.ManualMinVal = readValue(
        section, prefix + "MinVal", QStringLiteral("0"), fileName, INISettings::TypeDouble)
                            .toDouble();
    axis.Max = ReadAxisLimitMode(section, prefix + "Max", QStringLiteral("Fit Data"), fileName);
    axis.ManualMaxVal = readValue(
        section, prefix + "MaxVal", QStringLiteral("100"), fileName, INISettings::TypeDouble)
                            .toDouble();
    axis.Ticks = readTickMode(section, prefix + "Ticks", fileName);
    axis.ManualTicksVal = readInteger(section, prefix + "TicksVal", QStringLiteral("10"), fileName);
}

void LoadDefaultAxesFromIni(PlotInfo& info, const QString& fileName, const QString& section)
{
    LoadYAxisDefaultsFromIni(info.LeftAxis, QStringLiteral("Left"), section, fileName);
    LoadYAxisDefaultsFromIni(info.RightAxis, QStringLiteral("Right"), section, fileName);
    LoadYAxisDefaultsFromIni(info.ScatterXAxis, QStringLiteral("ScatterX"), section, fileName);

    ::TimeAxis& time = info.TimeAxis;
    time.TimeEntry = ReadAxisLimitMode(
        section, QStringLiteral("TimeEntry"), QStringLiteral("Fit Data"), fileName);
    time.TimeYearStart
        = readInteger(section, QStringLiteral("TimeYearStart"), QStringLiteral("1990"), fileName);
    time.TimeYearEnd
        = readInteger(section, QStringLiteral("TimeYearEnd"), QStringLiteral("2002"), fileName);
    time.TimeMonthStart
        = readInteger(section, QStringLiteral("TimeMonthStart"), QStringLiteral("1"), fileName);
    time.TimeMonthEnd
        = readInteger(section, QStringLiteral("TimeMonthEnd"), QStringLiteral("12"), fileName);
    time.TimeTicks = readTickMode(section, QStringLiteral("TimeTicks"), fileName);
    time.ManualTimeTicksVal
        = readInteger(section, QStringLiteral("TimeTicksVal"), QStringLiteral("10"), fileName);
}

QString TextBeforeTab(const QString& text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}

PlotInfo& PlotInfoEditBuffer()
{
    static PlotInfo buffer;
    return buffer;
}

} // namespace TimeSeriesBase
