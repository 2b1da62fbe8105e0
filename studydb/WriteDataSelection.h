// WriteDataSelection: the report records an analysis run writes into its data
// file, and the row handed out for each of them.
#pragma once

#include <QDate>

struct WriteDataSelection {
    enum class Run {
        Inter, // drugs chosen as background or comparator
        Intra, // drugs chosen for the intra-drug analysis
    };
    enum class Order {
        AdverseEventDrugDate, // by adverse-event name, drug name, date (option Order 0)
        DrugAdverseEventDate, // by drug name, adverse-event name, date (option Order 1)
    };

    Run run = Run::Inter;                      // which drug flags select a record
    QDate ignoreAfter;                         // valid: records dated after it are left out
    Order order = Order::AdverseEventDrugDate; // order of the rows
};

// One record of the data file. Only selected adverse events take part.
struct WriteDataRow {
    qint32 AEID = 0;    // the adverse event's ID
    qint32 DrugID = 0;  // the drug's ID
    QDate Date;         // the report date
    double NumAEs = 0;  // "# of AEs"
    double NumRisk = 0; // "# at Risk"
};
