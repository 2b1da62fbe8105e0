// GraphCaptions: caption texts of a graph's two title lines, the names of the
// major and minor item, and the status text of a graph's result bits.
//
// A result graph names an adverse event (first title line) and a drug (second
// title line, "FOR DRUG " and the name). The sort order decides which of the
// two leads: 0 adverse-event major, anything else drug major. The title
// keywords ("FOR WELL", "FOR DRUG", "FOR SAMPLE POINTS", "FOR" of the earlier
// product's files) count only where the engines write them, at the start of
// the line (after blanks): a drug whose own name holds "FOR DRUG" keeps it.
#pragma once

#include <QString>

namespace plotbase {

enum class CaptionStyle { Caption = 1, List = 2 };

// The caption of the major item (part 1) or the minor item (part 2) in caption
// style (ReadGraph's Caption1/Caption2: "for drug X") or list style (the drug
// name alone). plotFile names the graph-file kind, or is empty.
[[nodiscard]] QString FormatGraphTitle(int part, CaptionStyle style, const QString& title1,
    const QString& title2, const QString& plotFile, int sortOrder);
// List-style caption of an index row's two title columns.
[[nodiscard]] QString GraphCaption(
    int part, const QString& title1, const QString& title2, int sortOrder);
// "Adverse Event" or "Drug" for level 1 (major) or 2 (minor).
[[nodiscard]] QString MajorItemName(int level, int sortOrder);

// The qualifiers the series lines set, in the order they are chosen.
struct ResultQualifiers {
    bool exceedance = false;
    bool sigBetter = false;
    bool sigWorse = false;
    bool verifiedHit = false;
    bool recentExclusion = false;
};

// The status text of a graph's result bits (empty for keys without text).
[[nodiscard]] QString ResultStatusText(
    qint32 bits, const QString& plotFile, const ResultQualifiers& qualifiers, bool controlChart);

} // namespace plotbase
