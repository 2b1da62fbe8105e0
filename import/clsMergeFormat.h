// clsMergeFormat: how one line of an import file is cut into the five values
// of a report record -- fixed-width fields at character positions, or columns
// of a delimited line -- and which of the twelve date formats its date has.
//
// Its persistent form is section "DataFormat" of a format file (an INI file,
// extension .fmt) or of the settings store, six keys of comma-separated items:
//   Segmentation  "Fixed", or "Delimited" and the delimiter ("<comma>" for ",";
//                 a delimiter with a blank at its edge or a double quote is
//                 written as a quoted item, so that it reads back unchanged)
//   AdverseEvent, Drug, NumAEs, NumRisk   entry, start, length, end
//   Date          entry, start, length, end, date format index
// Missing keys and short lists are completed from the defaults
// ("1,1,16,16", "2,17,10,26", "3,27,10,36", "4,37,10,46", "5,47,10,56,5").
// A seventh key, NumberLanguage, names the language the file writes its
// counts in as a locale name ("de_DE"); empty or missing (files written
// before it) means the desktop's own.
#pragma once

#include "app/INISettings.h"
#include "import/ReportCount.h"
#include "import/clsMergeField.h"

#include <QString>

#include <array>
#include <optional>

class clsMergeFormat {
public:
    // Field positions, counted from 1 as the format's users address them.
    enum FieldPosition : int { AdverseEvent = 1, Drug = 2, NumAEs = 3, NumRisk = 4, Date = 5 };
    static constexpr int FieldCount = 5;

    // A new format is fixed-width, with no delimiter, date format 0 and five
    // unset fields.
    clsMergeFormat() = default;
    // The format the program starts with and falls back to: the defaults above,
    // fixed width, date format 5 ("mm/dd/yyyy").
    [[nodiscard]] static clsMergeFormat Default();

    // Delimited columns the wizard lays out at most.
    static constexpr int MaxEntry = 256;

    bool Delimited = false; // true: columns of a delimited line; false: fixed-width fields
    QString Delimiter;      // one character, or "<space>", "<tab>", "<CSV>"
    qint16 DateFormat = 0;  // index 0..11 into the date formats (5 is "mm/dd/yyyy")
    std::array<clsMergeField, FieldCount> Fields; // Fields[position - 1]
    // The language the file writes its counts in, as a locale name ("de_DE");
    // empty for the desktop's own, whatever it is when the file is read.
    QString NumberLanguage;

    // How counts are read: in NumberLanguage's form alone when it names one,
    // else in the desktop's form or the plain one (ReportCount).
    [[nodiscard]] ReportCount::Language CountLanguage() const;

    // The field at position 1..5.
    clsMergeField& Field(int position) { return Fields.at(position - 1); }
    [[nodiscard]] const clsMergeField& Field(int position) const { return Fields.at(position - 1); }

    // Takes segmentation, delimiter, date format, number language and the five
    // fields of fmt2.
    void copy(const clsMergeFormat& fmt2);

    // Reads section DataFormat: with UseINIFile from the format file at path
    // lpFilename, else from the settings store under the settings name
    // lpFilename. A missing file, section or key reads as the defaults; nothing
    // is checked and nothing is reported.
    void RestoreFromFile(const QString& lpFilename, bool UseINIFile);
    // Writes this format as section DataFormat to the same kinds of place, in
    // one rewrite of the file: whole or not at all. The failure, if any, for
    // the caller to tell; nothing is told here.
    [[nodiscard]] std::optional<INISettings::SaveFailure> SaveToFile(
        const QString& lpFilename, bool UseINIFile) const;

    // In a delimited format, moves fields off any column shared by three or
    // more of them, the first in field order first, to the next columns that
    // hold fewer than two, until two remain (1,1,1,2,3 -> 2,1,1,2,3). Fields
    // with a missing entry take no part; a fixed-width format is left alone.
    void FixDelimitedOverlaps();

    // True when segmentation, delimiter (exact), date format, number language
    // and the five fields (position by position) are equal.
    [[nodiscard]] bool FormatsAreEqual(const clsMergeFormat& fmt2) const;

    // True when the format is complete. Otherwise shows "The <reason>.  Please
    // correct it and try again." with an exclamation icon under the program's
    // title and returns false. A missing Entry of a fixed-width field becomes 1.
    [[nodiscard]] bool TestMergeFormat();
    // The reason TestMergeFormat would show ("Segmentation Style Delimiter is
    // missing", "Constituent Start is missing", ...), empty when complete;
    // completes a fixed-width format in the same way, shows nothing.
    [[nodiscard]] QString MergeFormatProblem();
    // Why the wizard cannot lay this format out -- a number of a field outside
    // its range (entry 1..MaxEntry, start 1..32767, length and end 0..32767) or
    // a date format outside 0..11 -- as "the <field> <item> <value> lies outside
    // <low> to <high>"; empty when every number is in range. Missing items pass.
    [[nodiscard]] QString RangeProblem() const;
};

// The one shared format: the format the merge wizard edits and hands to the
// merge. Created on first use.
clsMergeFormat& CurrentMergeFormat();
