// TravenorDB: the engine input files an analysis run writes from the open study
// into the working folder (the program state's userDataFolder), and the lists of adverse
// events and drugs the selection dialogs show.
//
// The files' names and record layouts are those of EngineInputs (engines/common),
// which the engines read them with: options.set; the selection files pcode.in,
// up.sit, down.sit and well.sit; the window files time.sit and time3.sit; data.in.
// Adverse events and drugs appear in every file in the one name order the study
// answers, NameCollation and then ID (AE and drug name lists, time windows by
// drug, and data.in grouped by pair in the same order), because the engines
// pair the records of data.in with the lists (and limits.in) by position.
//
// Every file is written under a temporary name and put in place whole. A file
// that cannot be written, a code of more than eight digits, a count whose text
// the engines cannot read (ReportCountError) and a date that is no date throw
// AnalysisError; a failing study query throws DatabaseError.
#pragma once

#include "analysis/AnalysisError.h"
#include "app/RunKind.h"
#include "studydb/DrugRole.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class clsDB32API;

namespace TravenorDB {

// What a selection file lists (the SelectionListKind of WriteSelectionFile); each
// drug role has its own.
enum SelectionListKind : int {
    AdverseEventsSelected = 0,  // AE.Selected, 64 columns: pcode.in
    BackgroundOrComparator = 1, // Drug.Background or Drug.Comparator
    BackgroundDrugs = 2,        // Drug.Background: up.sit
    ComparatorDrugs = 3,        // Drug.Comparator: down.sit
    IntraDrugs = 4,             // Drug.Intra: well.sit
};

// Sort order of the results (the option "Order").
enum SortOrder : int {
    ByAdverseEvent = 0,
    ByDrug = 1,
};

// The working folder with a trailing "/".
[[nodiscard]] QString WorkingFolder();

// Every writer below writes into folder (with a trailing "/"), the working folder unless a
// run names the folder of its own it works in.

// Reads the statistical options of db (the defaults when db is null or no study
// is open), clamps Order and TrendType to 0..1 and BackgroundMin to at least
// 100, writes options.set and hands back the clamped Order.
void WriteOptionsFile(clsDB32API* db, qint16& Order, const QString& folder = WorkingFolder());

// Writes stamp.in, the one line of the result stamp: the engines then write their graph
// files stamped and in the form the graph windows read, and the run need not rewrite them.
void WriteGraphStampFile(const QByteArray& stamp, const QString& folder = WorkingFolder());

// Writes FileName with the rows of TableName ("AE" or "Drug") that Kind takes;
// rows without a name are neither written nor counted. "" when at least one row
// was written, else the kind's message ("there are no adverse events
// selected." and so on); the file then holds the one line "0".
[[nodiscard]] QString WriteSelectionFile(clsDB32API* db, const QString& TableName,
    const QString& FileName, int Kind, const QString& folder = WorkingFolder());
// The same for the drugs of a role (its flag column), written to the role's engine file.
[[nodiscard]] QString WriteSelectionFile(
    clsDB32API* db, DrugRole Role, const QString& folder = WorkingFolder());

// Writes FileName with the time windows of the run's kind in drug name order. UseLastDate ends
// every window at the latest report date of the study (today when it has none) instead of its
// stored end.
void WriteTimeWindowsFile(clsDB32API* db, const QString& FileName, RunKind kind, bool UseLastDate,
    const QString& folder = WorkingFolder());

// Writes data.in: the reports of the selected adverse events with the drugs of
// the run (background or comparator for an inter-drug run, intra otherwise), without the
// reports dated after IgnoreAfter (YYYYMMDD) when ClipData, in Order. Answers
// the number of lines written. A report whose count no engine can read
// throws an AnalysisError that names its adverse event, drug and date.
[[nodiscard]] qint64 WriteDataInFile(
    clsDB32API* db, RunKind kind, bool ClipData, const QString& IgnoreAfter, int Order);

// WriteDataInFile in two halves. This one runs on the study's thread: it
// checks IgnoreAfter and takes what it needs of db and the working folder.
// The writer it answers does the rest and may run on any other thread: it
// touches neither db, nor any window, nor the program state, and reads the
// study through connections of its own (or, when the study's connection is
// inside a transaction, works from reports read here). A report whose count
// no engine can read stops it with ReportCountError.
[[nodiscard]] std::function<qint64()> DataInWriter(clsDB32API* db, RunKind kind, bool ClipData,
    const QString& IgnoreAfter, int Order, const QString& folder = WorkingFolder());

// A report of data.in whose count no record can hold (an infinity): the writer
// off the study's thread knows its IDs and date only.
class ReportCountError : public AnalysisError {
public:
    ReportCountError(qint32 aeId, qint32 drugId, const QDate& date, double count);
    qint32 AEID = 0;
    qint32 DrugID = 0;
    QDate Date;
    double Count = 0; // the count no record holds
};
// The message for such a report, naming its adverse event and drug as the
// study holds them and its date. On the study's thread.
[[nodiscard]] QString DescribeReport(clsDB32API* db, const ReportCountError& report);

// One item of a selection dialog's list.
struct ListEntry {
    QString Text;          // the name without surrounding blanks
    qint32 ItemData = 0;   // the row's ID
    bool Selected = false; // preselected
};

// The adverse events (DataMember "AE", compared exactly) or drugs (any other
// member) of the study in name order, rows without a name left out. With
// Preselect each entry is selected by AE.Selected, or for drugs by the column
// of the role (DrugRole::field; none without a role). No value when db is null
// or no study is open.
[[nodiscard]] std::optional<QList<ListEntry>> ListEntriesFromTable(
    clsDB32API* db, const QString& DataMember, bool Preselect, std::optional<DrugRole> Role);

// A group of adverse events of the groups mode.
struct AEGroup {
    QVariant Name;           // the group's name (Null: the group is left out)
    QList<QVariant> Members; // the members' names (Null and blank ones left out)
};

// The items of the groups mode: each name (trimmed, Null left out) with item
// data 0, then each group as its trimmed name, a tab and its members as
// 'Alpha','O''Brien'. An item text over 1024 characters is cut to 1024; its
// full text is appended to GroupTexts (reset to one empty element first) and
// the item's data is its index there.
[[nodiscard]] QList<ListEntry> GroupListEntries(
    const QList<QVariant>& names, const QList<AEGroup>& groups, QStringList& GroupTexts);
// The same for the study: its adverse events that stand for themselves
// ("ConstituentAndUnitNames") and its aggregate groups. GroupTexts is reset;
// nothing else when no study is open.
[[nodiscard]] QList<ListEntry> GroupListEntries(clsDB32API* db, QStringList& GroupTexts);

} // namespace TravenorDB
