// GraphColours: default tables and the "Plots"/"Colors" setting.
#include "results/graphs/GraphColours.h"

#include "app/INISettings.h"

#include <QStringList>
#include <QVariantList>

namespace plotbase {

namespace {

// Slot of each list position of the setting.
constexpr int listOrder[11] = {3, 4, 2, 5, 0, 1, 6, 7, 8, 9, 10};

[[nodiscard]] constexpr qint32 rgb(int r, int g, int b)
{
    // Red sits in bits 0 to 7 and blue in bits 16 to 23. For example, rgb(255, 0, 0) is 255 and
    // rgb(0, 0, 255) is 16711680.
    return qint32(r | (g << 8) | (b << 16));
}

} // namespace

void DefaultPlotColours(GraphColourTable& t)
{
    t.Colours = {rgb(255, 255, 255), rgb(192, 192, 192), rgb(0, 0, 255), rgb(255, 0, 0),
        rgb(0, 255, 0), rgb(255, 255, 0), rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 255, 0),
        rgb(0, 255, 0), rgb(0, 255, 255)};
}

void DefaultPrintColours(GraphColourTable& t)
{
    const qint32 grey = rgb(208, 208, 208);
    // A colour of 0 is black, used for every line and marker.
    t.Colours = {rgb(255, 255, 255), rgb(192, 192, 192), 0, 0, 0, grey, 0, 0, 0, grey, 0};
}

void ReadPlotColours(GraphColourTable& table, const QString& fileName)
{
    GraphColourTable defaults;
    DefaultPlotColours(defaults);
    // Every slot starts at its screen default, so an item that is missing or unreadable keeps that
    // default.
    table = defaults;

    QStringList defaultItems;
    // The default text follows the list order. Its first six items are slots 3, 4, 2, 5, 0 and 1,
    // then -1 for the four companions, then slot 10.
    for (int k = 0; k < 6; ++k)
        defaultItems << QString::number(defaults[listOrder[k]]);
    defaultItems << QStringLiteral("-1") << QStringLiteral("-1") << QStringLiteral("-1")
                 << QStringLiteral("-1") << QString::number(defaults[10]);

    QVariantList values;
    INISettings::ReadINISetting(QStringLiteral("Plots"), QStringLiteral("Colors"),
        defaultItems.join(QLatin1Char(',')), fileName, values, 11, INISettings::TypeLong,
        INISettings::UseAutomatic, QStringLiteral(","), QStringLiteral("."), false);
    // A shorter list leaves the remaining slots at their defaults. An item that does not convert
    // to an integer also leaves its slot untouched.
    for (int k = 0; k < 11 && k < values.size(); ++k) {
        bool ok = false;
        const qint32 value = values[k].toInt(&ok);
        if (ok)
            table[listOrder[k]] = value;
    }
    // Companions stored as -1 follow their slot.
    const int companions[4][2] = {{6, 2}, {7, 3}, {8, 4}, {9, 4}};
    // Each companion reading -1 takes its partner's value. Partners are slots 2 to 4, which are
    // never companions, so the order of the pairs does not matter.
    for (const auto& c : companions)
        if (table[c[0]] == -1)
            table[c[0]] = table[c[1]];
}

void SavePlotColours(const GraphColourTable& table, const QString& fileName)
{
    QStringList items;
    for (int slot : listOrder)
        items << QString::number(table[slot]);
    INISettings::SaveINISetting(QStringLiteral("Plots"), QStringLiteral("Colors"),
        items.join(QLatin1Char(',')), fileName, INISettings::UseAutomatic, QStringLiteral(","));
}

} // namespace plotbase

GraphColourTable& MainPlot::GraphColours()
{
    // Built once, on the first call, from the screen defaults; nothing here reads the setting into
    // it.
    static GraphColourTable live = [] {
        GraphColourTable t;
        plotbase::DefaultPlotColours(t);
        return t;
    }();
    return live;
}
