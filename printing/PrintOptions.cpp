// PrintOptions: the print options between the settings store and the
// print-options dialog.
#include "printing/PrintOptions.h"

#include "app/INISettings.h"
#include "app/StringUtils.h"

#include <QVariantList>

#include <algorithm>

namespace {

// Reads one text value, with defaultText when the key is absent; if the store returns no values,
// QVariantList::value gives an empty string.
[[nodiscard]] QString word(const char* section, const char* key, const QString& defaultText)
{
    QVariantList values;
    INISettings::ReadINISetting(QLatin1String(section), QLatin1String(key), defaultText, QString(),
        values, 1, INISettings::TypeText, INISettings::UseAutomatic, QStringLiteral(","),
        QStringLiteral("."), false);
    return values.value(0).toString();
}

[[nodiscard]] QString word(const char* section, const char* key, const char* defaultText)
{
    return word(section, key, QString::fromLatin1(defaultText));
}

// Compares the whole text ignoring case, so "fixed" matches "Fixed" but "Fixed " does not.
[[nodiscard]] bool is(const QString& text, const char* expected)
{
    return text.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// Only "True" in any case counts as on; "1" or "Yes" read as off.
[[nodiscard]] bool yes(const char* section, const char* key, const char* defaultText)
{
    return is(word(section, key, defaultText), "True");
}

[[nodiscard]] int step(const char* section, const char* key, const char* defaultText)
{
    QVariantList values;
    INISettings::ReadINISetting(QLatin1String(section), QLatin1String(key),
        QLatin1String(defaultText), QString(), values, 1, INISettings::TypeInteger,
        INISettings::UseAutomatic, QStringLiteral(","), QStringLiteral("."), false);
    // Steps are kept within 1 to 9; text that is not an integer reads as 0 and becomes 1, and "12"
    // becomes 9.
    return std::clamp(values.value(0).toInt(), 1, 9);
}

void readMargins(const char* key, QString (&boxes)[4])
{
    QVariantList values;
    INISettings::ReadINISetting(QStringLiteral("Margins"), QLatin1String(key),
        QStringLiteral("1,1,1,1"), QString(), values, 4, INISettings::TypeSingle,
        INISettings::UseAutomatic, QStringLiteral(","), QStringLiteral("."), false);
    for (int i = 0; i < 4; ++i) {
        // Each of the four margins is clamped to 0.5 to 3 inches, so 0.2 shows as 0.5 and 4 shows
        // as 3.
        const double inches = std::clamp(values.value(i).toDouble(), 0.5, 3.0);
        boxes[i] = StringUtils::ShownNumber(QString::number(inches, 'g', 7));
    }
}

void write(const char* section, const char* key, const QString& value)
{
    INISettings::SaveINISetting(QLatin1String(section), QLatin1String(key), value);
}

[[nodiscard]] QString trueFalse(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Numbers go to the store with "." whatever the user's locale.
[[nodiscard]] QString storedNumber(const QString& text, const QString& fallback)
{
    bool ok = false;
    const double value = PrintOptionsText::toNumber(text, &ok);
    // Box text that is not a number is replaced by fallback, so the store never receives
    // unreadable text.
    return ok ? QString::number(value, 'g', 7) : fallback;
}

[[nodiscard]] QString marginList(const QString (&boxes)[4])
{
    // Written in the order left, right, top, bottom; each unreadable box is stored as 1.
    QStringList texts;
    for (const QString& box : boxes)
        texts << storedNumber(box, QStringLiteral("1"));
    return texts.join(QLatin1Char(','));
}

[[nodiscard]] PageMargins marginsOf(const QString (&boxes)[4])
{
    // Boxes: left, right, top, bottom.
    const auto inches = [](const QString& text) {
        bool ok = false;
        const double v = PrintOptionsText::toNumber(text, &ok);
        // Unreadable text gives 1 inch; there is no clamping here, so range checks rely on
        // marginRefusal.
        return ok ? v : 1.0;
    };
    PageMargins m;
    m.left = inches(boxes[0]);
    m.right = inches(boxes[1]);
    m.top = inches(boxes[2]);
    m.bottom = inches(boxes[3]);
    return m;
}

[[nodiscard]] QString selected(const Print::FontList& list)
{
    // A selected index of -1, or one past the entries, gives "", which save() then writes as the
    // font.
    return list.selected >= 0 && list.selected < list.entries.size()
        ? list.entries.at(list.selected)
        : QString();
}

} // namespace

void PrintOptions::load(int sortOrder)
{
    IncludeTitles = yes("PlotsPrint", "ShowTitles", "False");
    FixHoriz = is(word("PlotsPrint", "HorizScaling", "Variable"), "Fixed");
    const bool vertFixed = is(word("PlotsPrint", "VertScaling", "Variable"), "Fixed");
    // Fixed vertical scaling can be offered only for sort order 0; the stored choice is kept in
    // SavedVertScaling so save() can write it back unchanged when the box is disabled.
    FixVertEnabled = sortOrder == 0;
    SavedVertScaling = vertFixed ? 1 : 0;
    FixVert = FixVertEnabled && vertFixed;
    const QString scaling = word("Plots", "YScaling", "Linear");
    // Unlike is(), these comparisons are case-sensitive: "auto" reads as Linear (0).
    YScaling = scaling == QLatin1String("Auto")   ? 2
        : scaling == QLatin1String("Logarithmic") ? 1
                                                  : 0;
    const QString offset = word("Plots", "YOffset", "Fixed");
    YOffset = offset == QLatin1String("Auto") ? 2 : offset == QLatin1String("Floating") ? 1 : 0;
    IsolateCon = yes("PlotsPrint", "Isolate", "False");
    LocationLegend = false; // standards mode only
    PlotSafe = yes("Plots", "ScreenSafe", "False");
    PlotFonts = Print::FillPrinterFontList(word("PlotsPrint", "Font", "Arial"), PlotSafe);
    PlotInColor = yes("PlotsPrint", "Color", "False");
    SymbolSize = step("PlotsPrint", "SymbolSize", "5");
    LineThick = step("PlotsPrint", "LineThick", "1");

    // Tables print in the table windows' font until a font is chosen here.
    const QString screenTableFont = word("Tables", "Font", "Arial");
    const QString tableFont = word("TablePrint", "Font", screenTableFont);
    // The plot list is copied when it already came unfiltered; when it was filtered for the
    // screen, tables get the printer's whole list instead.
    TableFonts = PlotSafe ? Print::FillPrinterFontList(tableFont, false)
                          : Print::CopyFontList(PlotFonts.entries, tableFont);
    {
        const auto size = [](const QString& section, const QString& fallback) {
            QVariantList values;
            INISettings::ReadINISetting(section, QStringLiteral("FontSize"), fallback, QString(),
                values, 1, INISettings::TypeSingle, INISettings::UseAutomatic, QStringLiteral(","),
                QStringLiteral("."), false);
            return QString::number(values.value(0).toDouble(), 'g', 7);
        };
        // The inner reading serves as the outer's default, so TablePrint/FontSize wins over
        // Tables/FontSize, which wins over 8.25.
        FontSize = StringUtils::ShownNumber(size(
            QStringLiteral("TablePrint"), size(QStringLiteral("Tables"), QStringLiteral("8.25"))));
    }
    TableOrient = is(word("TablePrint", "Orientation", "Portrait"), "Landscape") ? 1 : 0;
    LockColumn = yes("TablePrint", "RepeatCol1", "False");
    Footnotes = is(word("TablePrint", "Footnotes", "Page"), "Table") ? 1 : 0;
    // The mapping is inverted: "SideBySide" gives 0 and anything else gives 1.
    PageSequence = is(word("TablePrint", "PageSequence", "Sequential"), "SideBySide") ? 0 : 1;

    // Any text other than "Portrait", ignoring case, selects landscape (1).
    WorkOrient = is(word("WorksheetPrint", "Orientation", "Portrait"), "Portrait") ? 0 : 1;
    WorkFonts = Print::CopyFontList(TableFonts.entries, word("WorksheetPrint", "Font", "Arial"));
    MultiplePerPage = yes("WorksheetPrint", "ShortSheetsTogether", "False");
    IsolateWrkCon = yes("WorksheetPrint", "SingleWrkCon", "False");

    IsolatePowerCon = yes("PowerPrint", "Isolate", "False");
    ShowPowerGrid = yes("StatPower", "ShowGrid", "False");
    PowerOrient = is(word("PowerPrint", "Orientation", "Landscape"), "Portrait") ? 0 : 1;
    PowerSafe = yes("StatPower", "ScreenSafe", "False");
    const QString powerFont = word("PowerPrint", "Font", "Arial");
    // Without screen-safe power fonts, the table list is used; with them, the filtered plot list
    // is reused when it exists, otherwise the printer's list is filtered now.
    if (!PowerSafe)
        PowerFonts = Print::CopyFontList(TableFonts.entries, powerFont);
    else if (PlotSafe)
        PowerFonts = Print::CopyFontList(PlotFonts.entries, powerFont);
    else
        PowerFonts = Print::FillPrinterFontList(powerFont, true);
    PowerInColor = yes("PowerPrint", "Color", "False");
    PowerLineThick = step("PowerPrint", "LineThick", "2");

    readMargins("Portrait", PortMargin);
    readMargins("Landscape", LandMargin);
}

void PrintOptions::save() const
{
    write("PlotsPrint", "ShowTitles", trueFalse(IncludeTitles));
    write("PlotsPrint", "HorizScaling",
        FixHoriz ? QStringLiteral("Fixed") : QStringLiteral("Variable"));
    // While fixed vertical scaling is disabled, the value that was loaded is written back, so a
    // greyed box cannot erase the stored choice.
    const bool vertFixed = FixVertEnabled ? FixVert : SavedVertScaling == 1;
    write("PlotsPrint", "VertScaling",
        vertFixed ? QStringLiteral("Fixed") : QStringLiteral("Variable"));
    write("Plots", "YScaling",
        YScaling == 2       ? QStringLiteral("Auto")
            : YScaling == 1 ? QStringLiteral("Logarithmic")
                            : QStringLiteral("Linear"));
    write("Plots", "YOffset",
        YOffset == 2       ? QStringLiteral("Auto")
            : YOffset == 1 ? QStringLiteral("Floating")
                           : QStringLiteral("Fixed"));
    write("PlotsPrint", "Isolate", trueFalse(IsolateCon));
    write("Plots", "ScreenSafe", trueFalse(PlotSafe));
    write("PlotsPrint", "Font", plotFont());
    write("PlotsPrint", "Color", trueFalse(PlotInColor));
    write("PlotsPrint", "SymbolSize", QString::number(SymbolSize));
    write("PlotsPrint", "LineThick", QString::number(LineThick));
    // The table windows keep their own font (Tables Font, FontSize).
    write("TablePrint", "Font", tableFont());
    // An unreadable font size is stored as 8.25, the same default load() uses.
    write("TablePrint", "FontSize", storedNumber(FontSize, QStringLiteral("8.25")));
    write("TablePrint", "Orientation",
        TableOrient == 1 ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
    write("TablePrint", "RepeatCol1", trueFalse(LockColumn));
    write("TablePrint", "Footnotes",
        Footnotes == 1 ? QStringLiteral("Table") : QStringLiteral("Page"));
    write("TablePrint", "PageSequence",
        PageSequence == 0 ? QStringLiteral("SideBySide") : QStringLiteral("Sequential"));
    write("Margins", "Portrait", marginList(PortMargin));
    write("Margins", "Landscape", marginList(LandMargin));
}

QString PrintOptions::plotFont() const
{
    return selected(PlotFonts);
}

QString PrintOptions::tableFont() const
{
    return selected(TableFonts);
}

PageMargins PrintOptions::portraitMargins() const
{
    return marginsOf(PortMargin);
}

PageMargins PrintOptions::landscapeMargins() const
{
    return marginsOf(LandMargin);
}

namespace PrintOptionsText {

double toNumber(const QString& text, bool* ok)
{
    // Without a locale, the number is read with StringUtils' default rules, which every stored or
    // converted box value relies on.
    return StringUtils::ReadTypedNumber(text, ok);
}

namespace {

// "" when the text is a number from least to most in the locale, else what was found and
// what the box takes.
[[nodiscard]] QString rangeRefusal(const QString& text, const QLocale& locale, const QString& box,
    const QString& unit, double least, double most, double example)
{
    bool ok = false;
    const double value = StringUtils::ReadTypedNumber(text, &ok, locale);
    // Both bounds are inclusive, so a margin of 0.5 or 3 passes; the bounds in the message are
    // formatted for the locale, so 1.5 may show as "1,5".
    if (ok && value >= least && value <= most)
        return QString();
    return QStringLiteral("%1 does not take \"%2\".\r\n\r\nIt takes a number of %3 from %4 to %5, "
                          "written as this desktop writes numbers (for example %6).\r\n\r\n"
                          "The previous value will be restored.")
        .arg(box, text.trimmed(), unit, locale.toString(least), locale.toString(most),
            locale.toString(example));
}

} // namespace

QString marginRefusal(const QString& text, const QLocale& locale)
{
    // The range 0.5 to 3 inches matches the clamp readMargins applies when it loads.
    return rangeRefusal(
        text, locale, QStringLiteral("A margin"), QStringLiteral("inches"), 0.5, 3, 1.5);
}

QString fontSizeRefusal(const QString& text, const QLocale& locale)
{
    // The range is 4 to 24 points; the example 8.25 is the default load() falls back to.
    return rangeRefusal(
        text, locale, QStringLiteral("The font size"), QStringLiteral("points"), 4, 24, 8.25);
}

} // namespace PrintOptionsText
