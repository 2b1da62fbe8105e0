// RecordFilter: which report records a record listing, an export or a block
// delete takes, and how the record browser orders them. Callers describe the
// choice; the database object builds the statement and binds every name and
// date, so no text typed by a user or read from a file reaches SQL.
#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The data members that are plain lists of the study.
enum class NamedRecordset {
    AE,         // ID, Name, Selected of every adverse event, by name
    Drug,       // ID, Name, Background, Comparator, Intra of every drug, by name
    SampleDate, // Date of every report date, ascending
    // The lists of the windows carried over from the earlier product.
    ConstituentAndUnitNames, // Name, Unit ("") of every adverse event standing for itself
    SamplePointNames,        // Name of every drug standing for itself
    UnitNames,               // Unit: none (a study has no units)
    ConstituentAliases,      // "Original Name  ", "Aliased To" ("" for itself), id, aliasedto
    SamplePointAliases,      // the same for drugs
    TimeWindows,             // StartDisplay, StartWindow, EndWindow, Inter by drug
};

// A sort key of the record browser; each is also the caption of its column.
enum class RecordSortKey {
    AdverseEvent, // "Adverse Event": the adverse event's name
    Drug,         // "Drug": the drug's name
    Date,         // "Date": the report date
};

struct RecordFilter {
    // Names are matched without regard to letter case, as the study's name
    // columns compare them. No value: any name; an empty list: no record.
    std::optional<QStringList> adverseEvents; // adverse events to take
    std::optional<QStringList> drugs;         // drugs to take
    QDate startDate;                          // first report date taken; invalid: no lower bound
    QDate endDate;                            // last report date taken; invalid: no upper bound
    // The same by the rows' IDs, for callers that picked from the study's own
    // lists, so spelling and letter case never matter. Both an ID list and a
    // name list may be given; a record must then pass both.
    std::optional<QList<qint32>> adverseEventIDs; // adverse events to take
    std::optional<QList<qint32>> drugIDs;         // drugs to take
};
