// MergeFileSetup: what the merge wizard sets itself on recognising a file (the
// program's own export: its columns, date order and number language) belongs
// to that file's merge alone. The user's own format stays beside it: it comes
// back with the next file, and it is what Close, Save and the next start keep.
// What the user changes while the file's setup is in force is theirs from then
// on, kept with their format (a user who chooses "As programs write them"
// keeps it); what the file set and the user left alone goes with the file.
#pragma once

#include "import/ExportDateOrder.h"
#include "import/OwnCsvExport.h"
#include "import/clsMergeFormat.h"

class MergeFileSetup {
public:
    // A file's setup takes the place of the format in force; own is the
    // user's own format as it is now. dates is the order the file's dates
    // showed, allRead whether that was every date of the file
    // (OwnCsvExport::Recognition).
    void take(const clsMergeFormat& own, ExportDateOrder::Order dates, bool allRead = false);
    // The setup ends: the user's own format is the one in force again.
    void end();
    bool active() const { return fromFile != 0; }
    // The parts (OwnCsvExport::Part) still as the file set them.
    int partsFromFile() const { return fromFile; }
    ExportDateOrder::Order dates() const { return dateOrder; }
    // dates() is what every date of the file says: the recognition read them
    // all, or the merge has.
    bool datesAllRead() const { return allDatesRead || settled; }
    // The file's dates are to be read for their order before the merge: an
    // export written before they went out year first, whose date format is
    // still the one set from the file.
    bool datesToSettle() const;
    // The merge read the order of the file's dates (and set the date format
    // for it): what the dates say now stands for this file.
    void datesSettled(ExportDateOrder::Order order)
    {
        dateOrder = order;
        settled = true;
    }

    // The user changed the format in force from before to after: the parts
    // that differ are theirs from now on (the segmentation and delimiter
    // standing for the columns; a column edit says so itself, userSet).
    void userChanged(const clsMergeFormat& before, const clsMergeFormat& after);
    // The user chose parts (OwnCsvExport::Part) themselves.
    void userSet(int parts);

    // The user's own format: inForce where no setup is taken from a file;
    // else their format as it was when the file was chosen, with the parts
    // they have changed since as inForce has them.
    clsMergeFormat own(const clsMergeFormat& inForce) const;

private:
    clsMergeFormat ownFormat;
    int fromFile = 0;
    ExportDateOrder::Order dateOrder = ExportDateOrder::Order::YearFirst;
    bool settled = false;      // the merge has read the dates' order, or asked it
    bool allDatesRead = false; // the recognition read every date of the file
};
