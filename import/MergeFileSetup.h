// MergeFileSetup: what the merge wizard sets itself on recognising a file (the
// program's own export: its columns, date order and number language), and what
// the user answers for one file at its merge (its dates' order, how its counts
// are read), belongs to that file's merge alone. The user's own format stays
// beside it: it comes back with the next file, and it is what Close, Save and
// the next start keep. What the user changes or picks while the file's setup
// is in force is theirs from then on, kept with their format (a user who
// chooses "As programs write them" keeps it); what the file set or was
// answered for it, and the user left alone, goes with the file.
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
    [[nodiscard]] bool active() const { return fromFile != 0; }
    // The parts (OwnCsvExport::Part) still as the file set them.
    [[nodiscard]] int partsFromFile() const { return fromFile; }
    [[nodiscard]] ExportDateOrder::Order dates() const { return dateOrder; }
    // dates() is what every date of the file says: the recognition read them
    // all, or the merge has.
    [[nodiscard]] bool datesAllRead() const { return allDatesRead || settled; }
    // The file's dates are to be read for their order before the merge: an
    // export written before they went out year first, whose date format is
    // still the one set from the file, and not answered for it (as for the
    // file it continues, whose every date was read).
    [[nodiscard]] bool datesToSettle() const;
    // The merge read the order of the file's dates (and set the date format
    // for it): what the dates say now stands for this file.
    void datesSettled(ExportDateOrder::Order order)
    {
        dateOrder = order;
        settled = true;
    }

    // The user answered parts (OwnCsvExport::Dates, Numbers) for the chosen
    // file at its merge, or they hold for it as for the file it continues:
    // they are the file's, in force for it alone. inForce is the format in
    // force before the answer is put in force.
    void answered(int parts, const clsMergeFormat& inForce);
    // The parts answered for the chosen file and still as answered.
    [[nodiscard]] int answeredParts() const { return answers; }
    // Whether any part of the format in force is the file's, set from it or
    // answered for it.
    [[nodiscard]] bool holdsFileParts() const { return fromFile != 0 || answers != 0; }

    // The user changed the format in force from before to after: the parts
    // that differ are theirs from now on (the segmentation and delimiter
    // standing for the columns; a column edit says so itself, userSet).
    void userChanged(const clsMergeFormat& before, const clsMergeFormat& after);
    // The user chose parts (OwnCsvExport::Part) themselves.
    void userSet(int parts);

    // The user's own format: inForce where no part is the file's; else their
    // format as it was when the file was chosen (or answered for), with the
    // parts that are not the file's as inForce has them.
    [[nodiscard]] clsMergeFormat own(const clsMergeFormat& inForce) const;

private:
    clsMergeFormat ownFormat;
    int fromFile = 0; // the parts still as set from the file
    int answers = 0;  // the parts still as answered for the file
    ExportDateOrder::Order dateOrder = ExportDateOrder::Order::YearFirst;
    bool settled = false;      // the merge has read the dates' order, or asked it
    bool allDatesRead = false; // the recognition read every date of the file
};
