// PlotSettingsCompare: comparing and storing axis settings.
#include "timeseries/model/PlotSettingsCompare.h"

#include "app/INISettings.h"

#include <QLocale>

#include <cmath>

namespace TimeSeriesBase {

bool AxisSettingsEqual(const PlotAxis& a, const PlotAxis& b)
{
    return a.Min == b.Min && a.ManualMinVal == b.ManualMinVal && a.Max == b.Max
        && a.ManualMaxVal == b.ManualMaxVal && a.Ticks == b.Ticks
        && a.ManualTicksVal == b.ManualTicksVal && a.Units == b.Units
        && a.AxisNumber == b.AxisNumber && a.ShowRegressionLine == b.ShowRegressionLine
        && a.RegressionSlope == b.RegressionSlope
        && a.RegressionYIntercept == b.RegressionYIntercept
        && a.CorrelationCoefficient == b.CorrelationCoefficient;
}

bool TimeAxisSettingsEqual(const TimeAxis& a, const TimeAxis& b)
{
    return a.TimeEntry == b.TimeEntry && a.TimeYearStart == b.TimeYearStart
        && a.TimeMonthStart == b.TimeMonthStart && a.TimeYearEnd == b.TimeYearEnd
        && a.TimeMonthEnd == b.TimeMonthEnd && a.TimeTicks == b.TimeTicks
        && a.ManualTimeTicksVal == b.ManualTimeTicksVal;
}

bool PlotSettingsEqual(const PlotInfo& a, const PlotInfo& b)
{
    return AxisSettingsEqual(a.LeftAxis, b.LeftAxis) && AxisSettingsEqual(a.RightAxis, b.RightAxis)
        && AxisSettingsEqual(a.ScatterXAxis, b.ScatterXAxis)
        && TimeAxisSettingsEqual(a.TimeAxis, b.TimeAxis) && a.ScatterAxisCon == b.ScatterAxisCon
        && a.ScatterAxisWell == b.ScatterAxisWell && a.LeftAxis.ShowAxis == b.LeftAxis.ShowAxis
        && a.RightAxis.ShowAxis == b.RightAxis.ShowAxis && a.ScatterGraph == b.ScatterGraph;
}

namespace {

QString limitWord(qint32 mode)
{
    static const char* const words[] = {"Zero", "Fixed", "Fit Data", "Manual"};
    return QLatin1String(mode >= 0 && mode < 4 ? words[mode] : words[0]);
}

QString tickWord(qint32 mode)
{
    return mode == TicksManual ? QStringLiteral("Manual") : QStringLiteral("Auto");
}

QString number(double value)
{
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

void save(const QString& section, const QString& key, const QString& value)
{
    INISettings::SaveINISetting(section, key, value, QString(), INISettings::UseStore);
}

void saveAxis(const PlotAxis& axis, const QString& prefix, const QString& section)
{
    save(section, prefix + "Min", limitWord(axis.Min));
    save(section, prefix + "MinVal", number(axis.ManualMinVal));
    save(section, prefix + "Max", limitWord(axis.Max));
    save(section, prefix + "MaxVal", number(axis.ManualMaxVal));
    save(section, prefix + "Ticks", tickWord(axis.Ticks));
    // The reader takes tick counts as whole numbers.
    save(
        section, prefix + "TicksVal", QString::number(qint64(std::nearbyint(axis.ManualTicksVal))));
}

} // namespace

void SaveDefaultAxesToIni(const PlotInfo& info, const QString& section)
{
    saveAxis(info.LeftAxis, QStringLiteral("Left"), section);
    saveAxis(info.RightAxis, QStringLiteral("Right"), section);
    saveAxis(info.ScatterXAxis, QStringLiteral("ScatterX"), section);
    const TimeAxis& time = info.TimeAxis;
    save(section, QStringLiteral("TimeEntry"), limitWord(time.TimeEntry));
    save(section, QStringLiteral("TimeYearStart"), QString::number(time.TimeYearStart));
    save(section, QStringLiteral("TimeYearEnd"), QString::number(time.TimeYearEnd));
    save(section, QStringLiteral("TimeMonthStart"), QString::number(time.TimeMonthStart));
    save(section, QStringLiteral("TimeMonthEnd"), QString::number(time.TimeMonthEnd));
    save(section, QStringLiteral("TimeTicks"), tickWord(time.TimeTicks));
    save(section, QStringLiteral("TimeTicksVal"),
        QString::number(qint64(std::nearbyint(time.ManualTimeTicksVal))));
}

} // namespace TimeSeriesBase
