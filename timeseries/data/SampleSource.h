// SampleSource: where a plotted line's sample rows come from. The study answers
// through its time-series query; tests answer from memory.
//
// A request names its items as values: the drug, the adverse event, and for a
// group the group's display name with its member names. No text of a request
// is ever part of a statement; a source binds the names.
//
// The rows answered have the columns (SampleColumns()) chkIncludeSample,
// Constituent, Well, Date (YYYYMMDD as an integer), boolOutlier, Result, Limit,
// boolDetected and Unit, ordered by date. chkIncludeSample is true for every
// row of a time series; in a scatter plot it is boolDetected, and with manual
// outliers boolDetected and not boolOutlier. Constituent is the requested
// name (a group's display name on every row of the group).
#pragma once

#include "studydb/MemoryRecordset.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

struct SampleRequest {
    QString Well;        // the drug
    QString Constituent; // the adverse event, or a group's display name
    QStringList Members; // a group's member adverse events; empty for one event
    bool ScatterGraph = false;
    bool ManualOutliers = false;

    // The request for a line's item texts. A constituent text holding a tab is
    // a group: its display name is the trimmed text before the first tab and
    // the members are the list after it, names in single quotes (a quote
    // inside doubled) separated by commas; an unquoted item is taken trimmed.
    [[nodiscard]] static SampleRequest ForLine(
        const QString& well, const QString& constituent, bool scatterGraph, bool manualOutliers);
};

// What a source answers: the rows, or why there are none.
struct SampleReply {
    bool Ok = false;      // false: no study open or the query failed
    QString Error;        // the failure, for the user
    MemoryRecordset Rows; // the sample rows
};

class SampleSource {
public:
    virtual ~SampleSource() = default;
    [[nodiscard]] virtual SampleReply Samples(const SampleRequest& request) = 0;
    // The study's last modification time (its identity's DBModTime).
    [[nodiscard]] virtual QDateTime ModificationTime() const = 0;

    // The column structure of the rows, without values.
    [[nodiscard]] static QSqlRecord SampleColumns();
};
