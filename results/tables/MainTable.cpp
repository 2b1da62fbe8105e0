// MainTable: the tables of a result table database.
#include "results/tables/MainTable.h"

#include "results/tables/ResultTableDatabase.h"

#include <QAtomicInt>
#include <QSqlDatabase>

namespace MainTable {

QStringList ListResultTables(const QString& path)
{
    // Shared by every call, so each call's connection name stays distinct, even across threads.
    static QAtomicInt number;
    const QString connection
        = QStringLiteral("MainTable.ListResultTables.%1").arg(number.fetchAndAddRelaxed(1));
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // An empty path is never opened and gives no tables.
        if (!path.isEmpty() && db.open())
            names = ResultTableDatabase::TableList(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // A file that is missing, unreadable or has no data tables still yields one empty name.
    if (names.isEmpty())
        names << QString();
    return names;
}

} // namespace MainTable
