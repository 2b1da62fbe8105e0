// RecordListKeys: what a record listing kept in memory needs to put the
// study's report records in any order of adverse event, drug and date without
// asking the study to sort them: the adverse events, drugs and report dates
// each in their own order, and every report record as the IDs of its three.
#pragma once

#include "app/HugePageAllocator.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QtGlobal>

struct RecordListKeys {
    QList<qint32> aeIDs;   // every adverse event, by name (NameCollation), then ID
    QStringList aeNames;   // their names as stored
    QList<qint32> drugIDs; // every drug, by name (NameCollation), then ID
    QStringList drugNames; // their names as stored
    QList<qint32> dateIDs; // every report date, by date, then ID
    QList<QDate> dates;    // the dates
};

// One report record by the IDs of its adverse event, drug and report date.
struct ReportKeyRow {
    qint32 id = 0;     // the report record's ID
    qint32 aeID = 0;   // its adverse event
    qint32 drugID = 0; // its drug
    qint32 dateID = 0; // its report date
};

// Every report record of a listing; a million take 16 MiB, in huge pages.
using ReportKeyList = HugePageVector<ReportKeyRow>;

// The two counts of one report record.
struct ReportCountRow {
    qint32 id = 0;        // the report record's ID
    double numAEs = 0;    // "# of AEs"
    double numAtRisk = 0; // "# at Risk"
};
