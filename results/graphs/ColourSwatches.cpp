// ColourSwatches: the swatches of the colour editor.
#include "results/graphs/ColourSwatches.h"

#include "results/graphs/GraphColours.h"
#include "results/graphs/LegendEntries.h"

#include <Qt>

namespace ColourSwatches {

namespace {

// The slot is an index into GraphColourTable; the name is the label text.
struct Swatch {
    int slot;
    const char* name;
};
// The position in this table is the swatch number that SlotOf, NameOf and the key handling use.
const Swatch swatches[Count] = {
    {GraphColourTable::Rates, "Rates"},
    {GraphColourTable::OverallRate, "Overall Rate"},
    {GraphColourTable::Limit, "Limit"},
    {GraphColourTable::BackgroundTime, "Background Time"},
    {GraphColourTable::GraphBackground, "Graph Background"},
    {GraphColourTable::SignificantBackground, "Significant Background"},
};

constexpr double Rows = 6.6;

[[nodiscard]] KeyStep back(int selected, KeyAction atFirst)
{
    // At the first swatch the selection stays put, and the focus action is returned instead of
    // Select.
    return selected > 0 ? KeyStep {KeyAction::Select, selected - 1} : KeyStep {atFirst, selected};
}

[[nodiscard]] KeyStep on(int selected, KeyAction atLast)
{
    // At the last swatch the selection stays put, and the focus action is returned instead of
    // Select.
    return selected < Count - 1 ? KeyStep {KeyAction::Select, selected + 1}
                                : KeyStep {atLast, selected};
}

} // namespace

int SlotOf(int swatch)
{
    return swatch >= 0 && swatch < Count ? swatches[swatch].slot : -1;
}

QString NameOf(int swatch)
{
    return swatch >= 0 && swatch < Count ? QString::fromLatin1(swatches[swatch].name) : QString();
}

double TopOf(double boxTop, double boxHeight, int swatch)
{
    return RenderGraph::SlotCenter(float(boxTop), float(boxHeight), float(swatch + 0.9), Rows);
}

std::optional<int> SwatchAt(double x, double y, double boxTop, double boxHeight, double h)
{
    // The test is written as a negation, so a NaN coordinate also misses.
    if (!(x > SwatchLeft - 100 && x < HitLimit - 100))
        return std::nullopt;
    // The first swatch whose band holds y wins.
    for (int k = 0; k < Count; ++k) {
        const double top = TopOf(boxTop, boxHeight, k);
        if (top < y && y < top + h)
            return k;
    }
    return std::nullopt;
}

KeyStep KeyDown(int key, int selected)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return {KeyAction::Choose, selected};
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Left or Up at swatch 0 gives FocusHelp with swatch 0 still selected.
        return back(selected, KeyAction::FocusHelp);
    case Qt::Key_Right:
    case Qt::Key_Down:
        return on(selected, KeyAction::FocusOk);
    default:
        return {KeyAction::None, selected};
    }
}

KeyStep TabStep(bool backwards, int selected)
{
    // Tab reuses the same steps, so it moves like Right and Down, and Shift+Tab moves like Left
    // and Up.
    return backwards ? back(selected, KeyAction::FocusHelp) : on(selected, KeyAction::FocusOk);
}

} // namespace ColourSwatches
