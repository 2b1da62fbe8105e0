// MergeWizardLayout: the merge wizard's resize rules, from its design geometry.
#include "import/MergeWizardLayout.h"

#include <algorithm>

MergeWizardLayout MergeWizardLayout::compute(int W, int H, bool settingsHidden)
{
    MergeWizardLayout l;
    // Design geometry (left, top, width, height); what the rules do not set keeps it.
    l.picView = QRect(60, 60, 6945, 2175);
    l.lblFile = QRect(210, 2430, 795, 195);
    l.txtFileName = QRect(1050, 2400, 4665, 255);
    l.cmdSelect = QRect(5850, 2370, 1125, 345);
    l.fraFormat = QRect(60, 2700, 6915, 1215);
    l.cmdOK = QRect(60, 3990, 1125, 345);
    l.cmdMerge = QRect(1260, 3990, 1125, 345);
    l.chkHideSettings = QRect(2460, 4050, 1845, 255);
    l.cmdHelp = QRect(5850, 3990, 1125, 345);

    // The preview takes the inner height less 2565 twips for the rows below it; hidden settings
    // give back the frame's 1215 plus 30. For H = 4650 it is 2085 shown and 3330 hidden, never
    // under 720.
    const int boxHeight = settingsHidden ? std::max(720, H - 2565 + l.fraFormat.height() + 30)
                                         : std::max(720, H - 2565);
    l.picView.setHeight(boxHeight);
    // The width keeps a 60-twip margin on each side, and is at least 1000.
    l.picView.setWidth(std::max(1000, W - 120));
    const int boxBottom = l.picView.top() + boxHeight;

    l.lblFile.moveTop(boxBottom + 135);
    l.txtFileName.moveTop(l.lblFile.top());
    // The 345-high button sits 30 above the 255-high text box, and its left edge is 1200 from the
    // right: its width of 1125 plus a 75 margin.
    l.cmdSelect.moveTop(l.lblFile.top() - 30);
    l.cmdSelect.moveLeft(W - 1200);
    l.txtFileName.setWidth(l.cmdSelect.left() - l.txtFileName.left() - 135);

    l.fraFormat.moveTop(boxBottom + 465);
    l.fraFormatVisible = !settingsHidden;
    // QRect::bottom() is top + height - 1, hence the + 1, so the buttons stand 75 below the frame.
    l.cmdOK.moveTop(settingsHidden ? boxBottom + 525 : l.fraFormat.bottom() + 1 + 75);

    l.cmdMerge.moveTop(l.cmdOK.top());
    l.chkHideSettings.moveTop(l.cmdOK.top() + 60);
    l.cmdHelp.moveTop(l.cmdOK.top());
    // The bottom row is laid from the right: Help at W - 1200, the checkbox 1950 left of Help,
    // then Merge and OK 1200 apart each.
    l.cmdHelp.moveLeft(W - 1200);
    l.chkHideSettings.moveLeft(l.cmdHelp.left() - 1950);
    l.cmdMerge.moveLeft(l.chkHideSettings.left() - 1200);
    l.cmdOK.moveLeft(l.cmdMerge.left() - 1200);
    return l;
}
