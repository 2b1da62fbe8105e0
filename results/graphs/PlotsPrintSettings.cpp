// PlotsPrintSettings: the "PlotsPrint" section.
#include "results/graphs/PlotsPrintSettings.h"

#include "app/INISettings.h"
#include "results/MainPlot.h"

#include <QVariantList>

#include <algorithm>

namespace plotbase {

namespace {

// Every key read or written here lives in this section; the colours go through ReadPlotColours and
// SavePlotColours instead.
const QString section = QStringLiteral("PlotsPrint");

// Reads one text value of the key, with defaultText used when the key is missing.
[[nodiscard]] QString readWord(
    const QString& key, const QString& defaultText, const QString& fileName)
{
    QVariantList values;
    INISettings::ReadINISetting(section, key, defaultText, fileName, values, 1,
        INISettings::TypeText, INISettings::UseAutomatic, QStringLiteral(","), QStringLiteral("."));
    return values.value(0).toString();
}

// Reads one integer value. If the read returns no value, value(0) is an empty QVariant and gives
// 0.
[[nodiscard]] int readNumber(
    const QString& key, const QString& defaultText, const QString& fileName)
{
    QVariantList values;
    INISettings::ReadINISetting(section, key, defaultText, fileName, values, 1,
        INISettings::TypeInteger, INISettings::UseAutomatic, QStringLiteral(","),
        QStringLiteral("."));
    return values.value(0).toInt();
}

// The comparison ignores case, so "true" and "TRUE" both count as "True".
[[nodiscard]] bool is(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

void write(const QString& key, const QString& value, const QString& fileName)
{
    INISettings::SaveINISetting(
        section, key, value, fileName, INISettings::UseAutomatic, QStringLiteral(","));
}

// Any nonzero value is written as "True".
[[nodiscard]] QString trueFalse(int v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void ReadWritePlotsPrintSettings(
    SettingsDirection direction, PlotsPrintSettings& s, const QString& f)
{
    if (direction == SettingsDirection::Write) {
        write(QStringLiteral("ShowTitles"), trueFalse(s.ShowTitles), f);
        write(QStringLiteral("HorizScaling"),
            s.HorizScaling ? QStringLiteral("Fixed") : QStringLiteral("Variable"), f);
        write(QStringLiteral("VertScaling"),
            s.VertScaling ? QStringLiteral("Fixed") : QStringLiteral("Variable"), f);
        write(QStringLiteral("Isolate"), trueFalse(s.Isolate), f);
        write(QStringLiteral("Across"), QString::number(s.Across), f);
        write(QStringLiteral("Down"), QString::number(s.Down), f);
        write(QStringLiteral("FailuresOnly"), trueFalse(s.FailuresOnly), f);
        write(QStringLiteral("SortOrder"), QString::number(s.SortOrder), f);
        SavePlotColours(s.Colours, f);
        write(QStringLiteral("Filter"),
            s.Filter ? QStringLiteral("All") : QStringLiteral("Selected"), f);
        // Out-of-range values are clamped to the nearest word before writing: a YScaling of 5 is
        // written "Auto", and -1 is written "Linear".
        static const char* const scaling[] = {"Linear", "Logarithmic", "Auto"};
        static const char* const offset[] = {"Fixed", "Floating", "Auto"};
        write(QStringLiteral("YScaling"), QLatin1String(scaling[std::clamp(s.YScaling, 0, 2)]), f);
        write(QStringLiteral("YOffset"), QLatin1String(offset[std::clamp(s.YOffset, 0, 2)]), f);
        // True is written only when the flag is set and standards mode is on; the read side takes
        // the stored word without checking the mode.
        write(QStringLiteral("LocationLegend"),
            trueFalse(s.LocationLegend && MainPlot::StandardsMode != 0), f);
        write(QStringLiteral("SymbolSize"), QString::number(s.SymbolSize), f);
        write(QStringLiteral("LineThick"), QString::number(s.LineThick), f);
        return;
    }
    s.ShowTitles = is(readWord(QStringLiteral("ShowTitles"), QStringLiteral("False"), f), "True");
    s.HorizScaling
        = is(readWord(QStringLiteral("HorizScaling"), QStringLiteral("Variable"), f), "Fixed");
    s.VertScaling
        = is(readWord(QStringLiteral("VertScaling"), QStringLiteral("Variable"), f), "Fixed");
    s.Isolate = is(readWord(QStringLiteral("Isolate"), QStringLiteral("False"), f), "True");
    // Across, Down and SortOrder are taken as read, with no range check.
    s.Across = readNumber(QStringLiteral("Across"), QStringLiteral("1"), f);
    s.Down = readNumber(QStringLiteral("Down"), QStringLiteral("1"), f);
    s.FailuresOnly
        = is(readWord(QStringLiteral("FailuresOnly"), QStringLiteral("False"), f), "True");
    s.SortOrder = readNumber(QStringLiteral("SortOrder"), QStringLiteral("1"), f);
    ReadPlotColours(s.Colours, f);
    // "All" in any case reads as -1, and every other word, "Selected" included, reads as 0.
    // Writing turns any nonzero value into "All".
    s.Filter = is(readWord(QStringLiteral("Filter"), QStringLiteral("All"), f), "All") ? -1 : 0;
    const QString yScaling = readWord(QStringLiteral("YScaling"), QStringLiteral("Linear"), f);
    // These comparisons keep case, so "auto" or "logarithmic" read as 0, Linear.
    s.YScaling = yScaling == QLatin1String("Auto") ? 2
        : yScaling == QLatin1String("Logarithmic") ? 1
                                                   : 0;
    const QString yOffset = readWord(QStringLiteral("YOffset"), QStringLiteral("Fixed"), f);
    s.YOffset = yOffset == QLatin1String("Auto") ? 2 : yOffset == QLatin1String("Floating") ? 1 : 0;
    s.LocationLegend
        = is(readWord(QStringLiteral("LocationLegend"), QStringLiteral("False"), f), "True");
    // The value is clamped rather than replaced by its default: 0 reads as 1 and 12 reads as 9.
    s.SymbolSize = std::max(
        std::min(readNumber(QStringLiteral("SymbolSize"), QStringLiteral("5"), f), 9), 1);
    s.LineThick
        = std::max(std::min(readNumber(QStringLiteral("LineThick"), QStringLiteral("1"), f), 9), 1);
}

} // namespace plotbase
