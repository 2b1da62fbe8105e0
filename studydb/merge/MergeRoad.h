// MergeRoad: what a merge does beside storing its lines, as the question
// before it was answered (MergeStart): the earlier merges whose records the
// file replaces, removed once the whole file is merged; or only the records
// the study does not hold yet stored; and in every merge, the sketch of the
// lines it stored (LineSketch), kept with its log for the questions of later
// merges (MergeOverlap).
#pragma once

#include "import/LineSketch.h"
#include "studydb/merge/RecordsNotHeld.h"

#include <QList>
#include <QStringList>

#include <optional>

struct MergeRoad {
    QList<qint32> replace;                 // the merges the file replaces, by edit-log row
    std::optional<RecordsNotHeld> notHeld; // set: only the records the study does not hold
    LineSketch sketch;                     // the lines stored
    qint64 replaced = 0;                   // the records of the replaced merges removed
    bool replacedAll = false;              // every replaced merge's records were removed
    qint64 earlierUpTo = 0;                // the highest report ID as the merge began

    // The lines the merge log ends with beside the others: the merges
    // replaced, the records left out as held.
    [[nodiscard]] QStringList logLines() const
    {
        QStringList lines;
        if (replacedAll) {
            QStringList ids;
            for (const qint32 id : replace)
                ids << QString::number(id);
            lines << QStringLiteral("ReplacedMerges=") + ids.join(QLatin1Char(','))
                  << QStringLiteral("RecordsReplaced=") + QString::number(replaced);
        }
        if (notHeld)
            lines << QStringLiteral("RecordsHeldLeftOut=") + QString::number(notHeld->held());
        return lines;
    }
};
