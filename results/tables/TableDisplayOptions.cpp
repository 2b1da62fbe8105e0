// TableDisplayOptions: the table windows' shared display options.
#include "results/tables/TableDisplayOptions.h"

#include "app/INISettings.h"

#include <algorithm>

namespace {

// Every key these options use lives in this one section of the settings store.
const QString Section = QStringLiteral("Tables");

// Only text equal to onText, ignoring case, reads as on. Any other stored text reads as off, even
// one that matches neither written value.
[[nodiscard]] bool ReadSwitch(const QString& key, const QString& defaultText, const QString& onText)
{
    const QString value
        = INISettings::ReadINIValue(Section, key, defaultText, INISettings::TypeText).toString();
    return value.compare(onText, Qt::CaseInsensitive) == 0;
}

// Sizes are single precision, as stored, so a size read back compares equal
// to the one saved.
[[nodiscard]] double HeldSize(double size)
{
    // The size is clamped to 4..24 and then rounded through float. So 30 becomes 24, and 8.25,
    // which float holds exactly, stays 8.25.
    return double(float(std::clamp(
        size, TableDisplayOptions::SmallestFontSize, TableDisplayOptions::LargestFontSize)));
}

} // namespace

TableDisplayOptions& TableDisplayOptions::instance()
{
    // A function-local static, built on the first call and shared by every caller.
    static TableDisplayOptions options;
    return options;
}

void TableDisplayOptions::Read()
{
    const bool newFooters
        = ReadSwitch(QStringLiteral("Footers"), QStringLiteral("Show"), QStringLiteral("Show"));
    const bool newColours = ReadSwitch(
        QStringLiteral("DisplayColors"), QStringLiteral("Color"), QStringLiteral("Color"));
    const bool newLock = ReadSwitch(
        QStringLiteral("LockColumn"), QStringLiteral("Free"), QStringLiteral("Locked"));
    // Each option signals only when its value differs. So a Read that finds the same values emits
    // no signal.
    if (newFooters != footers) {
        footers = newFooters;
        emit footersChanged();
    }
    if (newColours != colours) {
        colours = newColours;
        emit coloursChanged();
    }
    if (newLock != lock) {
        lock = newLock;
        emit lockChanged();
    }
    // Read finishes with the font, which signals fontChanged only if the name or the held size
    // changed.
    ReReadFont();
}

void TableDisplayOptions::ReReadFont()
{
    const QString name = INISettings::ReadINIValue(
        Section, QStringLiteral("Font"), QStringLiteral("Arial"), INISettings::TypeText)
                             .toString();
    const double size = INISettings::ReadINIValue(
        Section, QStringLiteral("FontSize"), QStringLiteral("8.25"), INISettings::TypeSingle)
                            .toDouble();
    // The size is held before applyFont compares it. So a stored 30 compares as 24 against the
    // current size.
    applyFont(name, HeldSize(size));
}

void TableDisplayOptions::applyFont(const QString& name, double size)
{
    // The name is compared ignoring case. A stored name that differs only in case keeps the
    // current spelling and emits nothing.
    if (name.compare(fontName, Qt::CaseInsensitive) == 0 && size == fontSize)
        return;
    fontName = name;
    fontSize = size;
    emit fontChanged();
}

void TableDisplayOptions::setShowTableFooters(bool show)
{
    // Unlike Read, each setter saves and signals even when the value is the same as before.
    footers = show;
    INISettings::SaveINISetting(
        Section, QStringLiteral("Footers"), show ? QStringLiteral("Show") : QStringLiteral("Hide"));
    emit footersChanged();
}

void TableDisplayOptions::setShowTableColours(bool show)
{
    colours = show;
    INISettings::SaveINISetting(Section, QStringLiteral("DisplayColors"),
        show ? QStringLiteral("Color") : QStringLiteral("Black"));
    emit coloursChanged();
}

void TableDisplayOptions::setLockFirstColumn(bool locked)
{
    lock = locked;
    INISettings::SaveINISetting(Section, QStringLiteral("LockColumn"),
        locked ? QStringLiteral("Locked") : QStringLiteral("Free"));
    emit lockChanged();
}

bool TableDisplayOptions::setTableFont(const QString& name, double size)
{
    // A blank or all-space name keeps the current name. Any other name is stored as given,
    // untrimmed.
    const QString newName = name.trimmed().isEmpty() ? fontName : name;
    const double newSize = HeldSize(size);
    // The comparison uses the held size. Asking for 25 while the size is already 24 changes
    // nothing and returns false.
    if (newName.compare(fontName, Qt::CaseInsensitive) == 0 && newSize == fontSize)
        return false;
    INISettings::SaveINISetting(Section, QStringLiteral("Font"), newName);
    // Written with "." and no more digits than the number needs ("8.25", "10").
    INISettings::SaveINISetting(
        Section, QStringLiteral("FontSize"), QString::number(float(newSize), 'g', 7));
    fontName = newName;
    fontSize = newSize;
    emit fontChanged();
    return true;
}

QColor TableDisplayOptions::FooterColour(int colourFlag)
{
    // Entry bit-1 is the colour of that bit: index 0 is for bit 1 (value 2), up to index 4 for bit
    // 5 (value 32).
    static const QColor byBit[] = {QColor(255, 0, 0), QColor(128, 0, 128), QColor(0, 0, 255),
        QColor(255, 0, 255), QColor(0, 128, 0)};
    QColor colour(0, 0, 0);
    // The loop runs upward, so a higher set bit overwrites a lower one. A flag of 6 (bits 1 and 2)
    // gives purple. Bit 0 and bits above 5 are never looked at.
    for (int bit = 1; bit <= 5; ++bit)
        if (colourFlag & (1 << bit))
            colour = byBit[bit - 1];
    return colour;
}

QColor TableDisplayOptions::BandColour(bool shaded)
{
    return shaded ? QColor(224, 224, 224) : QColor(255, 255, 255);
}
