// clsStatOptions: the averaging options of the sample-series reader -- how the
// samples of one date or date range become one plotted point: how non-detects
// are combined with the other samples, what number a non-detect contributes,
// whether J values (samples not flagged as detected whose result is not 0 and
// differs from their limit) are recognised and counted as detects, and whether
// samples marked as outliers are left out. CombineDays and the three hand-pick
// flags are kept, stored and copied, and nothing acts on them.
//
// Stored form: section "Averaging" of the settings store named by the caller
// (always its ordinary store, whatever the name), one text per field keyed by
// the field's name; enumerated fields as the names of their values, flags as
// "True"/"False". Row form: a MemoryRecordset row of eleven 32-bit integer
// columns (StatOptionsIndex, always 1; parentkey; the nine fields), flags -1
// for True and 0 for False.
#pragma once

#include "studydb/MemoryRecordset.h"

#include <QSqlRecord>
#include <QString>

class clsStatOptions {
public:
    // How non-detects are combined with the other samples of a point.
    enum CombineNDKind : qint32 { NDAverage = 0, NDDilution = 1, NDDiscard = 2, NDAggregate = 3 };
    // The number a non-detect contributes: zero, half its limit, its limit.
    enum NDValueKind : qint32 { NDZero = 0, NDLimitOverTwo = 1, NDLimit = 2 };
    // How the samples of several days are combined (kept only).
    enum CombineDaysKind : qint32 { AverageAllSamples = 0, AverageDailyAverages = 1 };
    // What a recognised J value counts as.
    enum JValueKind : qint32 { JIsND = 0, JIsDetect = 1 };

    qint32 CombineND = NDAverage;           // CombineNDKind
    qint32 NDNumericalValue = NDZero;       // NDValueKind
    qint32 CombineDays = AverageAllSamples; // CombineDaysKind
    qint32 ClassifyJValue = JIsND;          // JValueKind
    bool DiscardManualOutliers = false;     // samples marked as outliers are left out
    bool UseJValue = false;                 // J values are recognised at all
    bool HandPickPooled = false;            // kept only
    bool HandPickPooledInDay = false;       // kept only
    bool HandPickDays = false;              // kept only

    // The column list of the row form, as the shaped recordset's command has it.
    [[nodiscard]] static QString StatOptionsFields();
    // The eleven integer columns of the row form, without rows.
    [[nodiscard]] static QSqlRecord StatOptionsStructure();

    // Takes all nine fields of Opt.
    void copy(const clsStatOptions& Opt);

    // Writes the nine fields to section "Averaging" of store strFileName. An
    // enumerated field holding a number outside its values is written as that
    // number, which reads back as the field's fallback value.
    void SaveStatOptions(const QString& strFileName) const;
    // Reads them back; a missing key gives its default (CombineND "NDAverage",
    // NDNumericalValue "NDLimitOverTwo", CombineDays "AverageAllSamples",
    // ClassifyJValue "JIsDetect", flags "False"). Texts are matched without
    // regard to letter case; an unknown text gives the field's fallback.
    void ReadStatOptions(const QString& strFileName);

    // Appends this record as one row (StatOptionsIndex 1, parentkey ParentIndex).
    // DatabaseError, with nothing appended, when the recordset lacks a column.
    void CopyStatOptionsToRecordset(
        MemoryRecordset& StatOptionsRecordset, qint32 ParentIndex) const;
    // Reads the nine fields from the recordset's first row; a flag is True for
    // any non-zero number. DatabaseError when there is no row, a column is
    // missing or a value is empty or not a number; the fields read before
    // stay set.
    void CopyRecordsetToStatOptions(const MemoryRecordset& StatOptionsRecordset);

    bool operator==(const clsStatOptions& other) const = default;
};
