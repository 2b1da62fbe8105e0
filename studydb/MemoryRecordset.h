// MemoryRecordset: a disconnected table of rows held in memory, with the field
// structure of the recordset it was copied from. The record picker and the
// saved plot documents keep their copies of query results in it.
#pragma once

#include <QList>
#include <QSqlRecord>

struct MemoryRecordset {
    QSqlRecord
        structure; // the fields, without values; a text field's length() > 0 is its fixed size
    QList<QSqlRecord> rows; // the rows, each with every field of `structure`
};
