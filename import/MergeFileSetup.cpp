// MergeFileSetup: a file's own setup beside the user's format.
#include "import/MergeFileSetup.h"

namespace {

// Whether the segmentation or the delimiter of two formats differs. The
// fields' places are rebuilt from the preview's columns whenever a format is
// shown, so a change of them is told by the column edits themselves
// (userSet), not by comparing.
[[nodiscard]] bool segmentationDiffers(const clsMergeFormat& a, const clsMergeFormat& b)
{
    return a.Delimited != b.Delimited || a.Delimiter != b.Delimiter;
}

} // namespace

void MergeFileSetup::take(const clsMergeFormat& own, ExportDateOrder::Order dates, bool allRead)
{
    ownFormat.copy(own);
    fromFile = OwnCsvExport::AllParts;
    answers = 0;
    dateOrder = dates;
    settled = false;
    allDatesRead = allRead;
}

void MergeFileSetup::end()
{
    fromFile = 0;
    answers = 0;
    dateOrder = ExportDateOrder::Order::YearFirst;
    allDatesRead = false;
}

bool MergeFileSetup::datesToSettle() const
{
    return (fromFile & OwnCsvExport::Dates) != 0 && (answers & OwnCsvExport::Dates) == 0 && !settled
        && dateOrder != ExportDateOrder::Order::YearFirst;
}

void MergeFileSetup::userChanged(const clsMergeFormat& before, const clsMergeFormat& after)
{
    int changed = 0;
    if (segmentationDiffers(before, after))
        changed |= OwnCsvExport::Columns;
    if (before.DateFormat != after.DateFormat)
        changed |= OwnCsvExport::Dates;
    if (before.NumberLanguage != after.NumberLanguage)
        changed |= OwnCsvExport::Numbers;
    userSet(changed);
}

void MergeFileSetup::answered(int parts, const clsMergeFormat& inForce)
{
    ownFormat = own(inForce);
    answers |= parts;
}

void MergeFileSetup::userSet(int parts)
{
    fromFile &= ~parts;
    answers &= ~parts;
}

clsMergeFormat MergeFileSetup::own(const clsMergeFormat& inForce) const
{
    const int held = fromFile | answers;
    clsMergeFormat format;
    format.copy(held ? ownFormat : inForce);
    if (!held)
        return format;
    if (!(held & OwnCsvExport::Columns)) {
        format.Delimited = inForce.Delimited;
        format.Delimiter = inForce.Delimiter;
        format.Fields = inForce.Fields;
    }
    if (!(held & OwnCsvExport::Dates))
        format.DateFormat = inForce.DateFormat;
    if (!(held & OwnCsvExport::Numbers))
        format.NumberLanguage = inForce.NumberLanguage;
    return format;
}
