// DateOrderLook: whether the dates of a file are read in the order the file
// writes them. A date such as 01.03.2019 is 1 March day first and 3 January
// month first; the merge format's date format decides which is stored, and
// nothing in such a date says whether that is the day the file means.
//
// Each date is read by the format's date format and by its partner, the
// format that reads the same text with day and month the other way round
// (dd/mm/yyyy and mm/dd/yyyy, ddmmyy and mmddyy, ...), by the merge's own date
// parser. A date one of the two reads and the other refuses (13/03/2019: no
// 13th month) tells the file's order; one both read as different days reads
// two ways; one both read as the same day (01/01/2019) tells nothing. The
// year-first formats have no partner among the formats and are not looked at.
//
// Before a merge the user is asked when the file's dates show the other order
// (a date only the partner reads), or when some date reads two ways, none
// tells the order, and the order was not chosen for this file: the wizard
// started in the desktop's order and the user left it there (an entry picked
// in the list, an answer for the file or for the file it continues, a format
// restored all choose it). The program's
// own exports are read for their order apart (ExportDateOrder).
#pragma once

#include "import/MergeLineCutter.h"
#include "import/clsMergeFormat.h"

#include <QByteArrayView>
#include <QDate>
#include <QLocale>
#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace DateOrderLook {

// The date format that reads the same parts with day and month the other way
// round: dd/mm/yyyy for mm/dd/yyyy and so on; -1 for a year-first format or
// an index of none.
[[nodiscard]] int PartnerFormat(int dateFormat);
// True for the formats that put the day first (dd/mm/yy ... ddmmyyyy).
[[nodiscard]] bool DayFirst(int dateFormat);

// A day as the preview and the questions show it, in a form no order of
// parts can misread: "1 Mar 2019", the month named in the desktop's language,
// and the day written as that language writes it before a month's name
// (German "1. März 2019").
[[nodiscard]] QString Spelled(const QDate& date, const QLocale& desktop = QLocale());

// What a file's dates are read by. Made on the window's thread before a read
// of the file (it takes the century limit from the settings there); dateFormat
// is -1 when there is nothing to look at (a year-first format).
struct Reading {
    int dateFormat = -1;
    int partner = -1;
};
[[nodiscard]] Reading ReadingOf(const clsMergeFormat& format);

// The dates of a file, tallied date by date.
struct Tally {
    qint64 chosen = 0;                      // dates the format alone reads
    qint64 other = 0;                       // dates the partner alone reads: the other order
    qint64 eitherWay = 0;                   // dates both read, as different days
    qint64 alike = 0;                       // dates both read as the same day (01/01/2019)
    QString otherExample, eitherWayExample; // the first of each, as written

    // One date's text as the file writes it; a text neither format reads is
    // passed over (the merge leaves its line over and says why).
    void add(const QString& date, const Reading& reading);
    // Whether the user is to be asked before the file is merged: some date
    // shows the other order, or, where the order was not chosen for this
    // file, some date reads two ways and none tells the order.
    [[nodiscard]] bool inDoubt(bool orderChosen) const;
    // Nothing more can change the question or what it names.
    [[nodiscard]] bool settled() const { return other > 0 && eitherWay > 0; }
};

// The dates of lines, tallied line by line as the merge cuts them. A file
// repeats its dates: each date's bytes are read once, and what they say is
// found again by the bytes alone.
class LineTally {
public:
    LineTally(const clsMergeFormat& format, const Reading& reading);
    // One line of the file, without its line end.
    void add(QByteArrayView line);
    // The same, the line cut already by a cutter of the same format
    // (MergeLineCutter::split); nullptr for a line the cutter refused.
    void add(QByteArrayView line, const MergeLineCutter::Fields* cut);
    [[nodiscard]] const Tally& tally() const { return dates; }

private:
    enum class Says : char { Nothing, Chosen, Other, EitherWay, Alike };
    [[nodiscard]] Says says(const QString& date) const;
    void count(Says what, const QString& date);
    // What an ASCII date's bytes say, read once for each text.
    [[nodiscard]] Says saysOf(QByteArrayView date);

    // A date of up to ShortDate bytes (most dates are ten) is remembered in
    // an open-addressed table that holds its bytes in the slot, so that one
    // met before costs a few loads and no call; longer ones in `known`.
    static constexpr qsizetype ShortDate = 15;
    struct ShortKnown {
        quint64 key[2] = {0, 0}; // the bytes, zero after them, the length in the last byte
        Says says = Says::Nothing;
        bool used = false;
    };
    [[nodiscard]] static size_t slotOf(const quint64 (&key)[2]);
    void place(const ShortKnown& entry); // in a free slot
    std::vector<ShortKnown> shortKnown;  // a power of two in size, at most half full
    size_t shortCount = 0;               // the dates in it

    clsMergeFormat format;
    Reading reading;
    MergeLineCutter cutter;
    bool csvQuotes; // the format's delimiter is <CSV>, whose values may be quoted
    int dateEntry;  // the date's column
    Tally dates;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, Says, Hash, std::equal_to<>> known;
};

// Before a merge of the file at path whose dates are tallied in dates (the
// whole file) by the date format dateFormat: when they are in doubt
// (Tally::inDoubt), asks in which order the file writes them, naming one of
// its dates and the days it can be; Yes reads it month first, No day first,
// Cancel (the default) merges nothing. Where the order was not chosen for the
// file, the question says that dateFormat is the desktop's order, the one the
// window starts in. The date format to merge with: the answer's, dateFormat
// itself when nothing is asked, -1 for nothing.
[[nodiscard]] int AskBeforeMerge(const Tally& dates, const QString& path, int dateFormat,
    bool orderChosen, const QLocale& desktop = QLocale());

} // namespace DateOrderLook
