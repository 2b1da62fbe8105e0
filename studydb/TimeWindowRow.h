// TimeWindowRow: one drug's time window as the time-window editor reads it.
#pragma once

#include <QDate>
#include <QString>

struct TimeWindowRow {
    qint32 ID = 0;      // TimeWindow.ID, the key SaveTimeWindows takes back
    qint32 DrugID = 0;  // Drug.ID the window belongs to
    QDate StartDisplay; // start of the displayed period
    QDate StartWindow;  // first date counted
    QDate EndWindow;    // last date counted
    QString Name;       // the drug's name
};
