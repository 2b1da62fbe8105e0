// MergeWizardLayout: where the merge wizard's controls stand for a given inner
// size of its window. All measures are twips (1440 an inch); the window turns
// them into pixels. The preview grows with the window, the file row and the
// format frame follow it, the buttons keep to the bottom right, and hiding the
// format settings gives their room to the preview.
#pragma once

#include <QRect>

struct MergeWizardLayout {
    // The status bar's design height. The design's inner height holds the
    // status bar: the rules leave it this much below the buttons' row.
    static constexpr int kStatusBarHeight = 315;
    // Smallest outer window sizes.
    static constexpr int kMinWidth = 7170;
    static constexpr int kMinHeightShown = 4965;
    static constexpr int kMinHeightHidden = 3060;

    QRect picView; // the preview box
    QRect lblFile;
    QRect txtFileName;
    QRect cmdSelect;
    QRect fraFormat;
    bool fraFormatVisible = true;
    QRect cmdOK;
    QRect cmdMerge;
    QRect chkHideSettings;
    QRect cmdHelp;

    // The places for an inner width W and height H (the status bar counted at
    // kStatusBarHeight); settingsHidden is the state of " Hide Format
    // Settings ".
    [[nodiscard]] static MergeWizardLayout compute(int W, int H, bool settingsHidden);
    // The outer size the window must at least have.
    [[nodiscard]] static QSize minimumSize(bool settingsHidden)
    {
        return {kMinWidth, settingsHidden ? kMinHeightHidden : kMinHeightShown};
    }
};
