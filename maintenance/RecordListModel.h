// RecordListModel: the report records of the open study as the record browser
// lists them, one row per record, in the columns of the study's record listing
// (pkid, DrugID, "Adverse Event", "Drug", "Date", "# of AEs", "# at Risk").
// Rows are read from the study as the view asks for them, so a large study
// shows its first screen without reading every record.
//
// Names show trimmed, the date in the user's short date form with a four-digit
// year, the counts as the shortest text of the stored single-precision value.
// The model is read-only.
#pragma once

#include "RecordFilter.h"

#include <QDate>
#include <QSqlQueryModel>

class clsDB32API;

class RecordListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    enum Column { Pkid, DrugID, AdverseEvent, Drug, Date, NumAEs, NumAtRisk };

    // One record's values as the browser shows them.
    struct Row {
        qint32 pkid = 0;      // the report record's ID
        QString adverseEvent; // trimmed name
        QString drug;         // trimmed name
        QDate date;           // report date
        QString dateText;     // the date as shown
        QString numAEs;       // count as shown
        QString numAtRisk;    // count as shown
    };

    explicit RecordListModel(QObject* parent = nullptr);

    // Lists the study's records in the order of the keys (at least one).
    // DatabaseError when the study refuses; with no study open the model is
    // empty.
    void load(clsDB32API* db, const QList<RecordSortKey>& order);
    // Empties the model (the browser detaches its grid while it writes).
    void unload();

    // Reads rows from the study until `row` is there; false when the list has
    // fewer rows.
    bool ensureRow(int row);
    // The values of a row (ensureRow first).
    Row rowAt(int row) const;
    qint32 pkidAt(int row) const;
    QDate dateAt(int row) const;
    QString nameAt(int row, Column column) const;
    // The row of the record with this ID, reading on as far as needed; -1
    // when there is none.
    int rowOfRecord(qint32 pkid);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};
