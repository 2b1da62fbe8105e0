// TableRowCursor: block reading of a result data table.
#include "printing/TableRowCursor.h"

#include "results/tables/ResultTableDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

TableRowCursor::TableRowCursor(QSqlDatabase& db, const QString& tableName, bool flagsOnly)
    : m_query(db)
{
    m_query.setForwardOnly(true);
    // The rowid is read ahead of the fields so the cursor can bookmark rows, and "rowid >= ?" lets
    // seek start again at any bookmarked row.
    if (!m_query.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid")
                             .arg(flagsOnly ? QStringLiteral("\"0\"") : QStringLiteral("*"),
                                 ResultTableDatabase::QuoteName(tableName))))
        m_error = m_query.lastError().text();
}

bool TableRowCursor::open()
{
    // The smallest qint64 passes "rowid >= ?" for every row, so the query starts at the first row.
    return seek(std::numeric_limits<qint64>::min());
}

bool TableRowCursor::seek(qint64 bookmark)
{
    m_hasCurrent = m_hasNext = false;
    if (!m_error.isEmpty())
        return false;
    // The running query is finished before the value is bound again, so the one prepared query
    // serves each seek.
    m_query.finish();
    m_query.addBindValue(bookmark);
    if (!m_query.exec()) {
        m_error = m_query.lastError().text();
        return false;
    }
    // The first record column is the rowid, so it is left out of the field count.
    m_fields = m_query.record().count() - 1;
    // One row is read ahead of the current one so that isLast can tell the table's last row.
    m_hasCurrent = fetch(m_current, m_currentId);
    if (m_hasCurrent)
        m_hasNext = fetch(m_next, m_nextId);
    return m_error.isEmpty();
}

bool TableRowCursor::fetch(QVariantList& row, qint64& id)
{
    if (!m_query.next()) {
        // A failed next with no valid error is the end of the rows, not a failure.
        if (m_query.lastError().isValid())
            m_error = m_query.lastError().text();
        return false;
    }
    id = m_query.value(0).toLongLong();
    row.resize(m_fields);
    for (int f = 0; f < m_fields; ++f)
        row[f] = m_query.value(f + 1);
    return true;
}

void TableRowCursor::next()
{
    if (!m_hasCurrent)
        return;
    if (!m_hasNext) {
        m_hasCurrent = false;
        return;
    }
    std::swap(m_current, m_next);
    m_currentId = m_nextId;
    m_hasNext = fetch(m_next, m_nextId);
}
