// TableRowCursor: the rows of one result data table in stored order, read a
// block at a time: a forward-only query that can go back to a bookmarked row
// (to print the same rows again with the next columns) by starting again at
// that row's rowid. Memory stays the same whatever the table's length.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlDatabase;

class TableRowCursor {
public:
    // flagsOnly reads field 0 alone (the row flags), for a pass that needs
    // no cell.
    TableRowCursor(QSqlDatabase& db, const QString& tableName, bool flagsOnly = false);

    // Starts at the first row; false when the table cannot be read.
    [[nodiscard]] bool open();
    // Starts again at the row whose bookmark is given.
    [[nodiscard]] bool seek(qint64 bookmark);

    [[nodiscard]] bool atEnd() const { return !m_hasCurrent; }
    // The current row's fields: 0 the row flags, 1.. the cells.
    [[nodiscard]] const QVariantList& row() const { return m_current; }
    // Field f of the current row; Null beyond the row's fields.
    [[nodiscard]] QVariant field(int f) const
    {
        return f >= 0 && f < m_current.size() ? m_current[f] : QVariant();
    }
    [[nodiscard]] qint64 bookmark() const { return m_currentId; }
    // True when the current row is the table's last.
    [[nodiscard]] bool isLast() const { return m_hasCurrent && !m_hasNext; }
    void next();
    [[nodiscard]] QString lastError() const { return m_error; }

private:
    [[nodiscard]] bool fetch(QVariantList& row, qint64& id);

    QSqlQuery m_query;
    QString m_error;
    bool m_hasCurrent = false;
    bool m_hasNext = false;
    QVariantList m_current, m_next;
    qint64 m_currentId = 0, m_nextId = 0;
    int m_fields = 0;
};
