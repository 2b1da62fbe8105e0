// RecordExportRow: one report record as the record export reads it from the
// study. The names and the date repeat over many records, so the row also
// carries their IDs, by which a writer formats each of them once. The texts
// are the stored UTF-8 bytes, valid only during the call that hands the row
// over.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

struct RecordExportRow {
    qint32 adverseEventID = 0;   // the record's adverse event
    qint32 drugID = 0;           // its drug
    qint32 dateID = 0;           // its report date
    QByteArrayView adverseEvent; // the adverse event's name as stored
    QByteArrayView drug;         // the drug's name as stored
    QByteArrayView date;         // the report date as stored (YYYY-MM-DD)
    double numAEs = 0;           // "# of AEs"
    double numAtRisk = 0;        // "# at Risk"
    bool complete = true;        // false when a name, the date or a count is Null
};
