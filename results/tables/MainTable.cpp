// MainTable: the table windows' shared state.
#include "results/tables/MainTable.h"

#include "results/tables/ResultTableDatabase.h"

#include <QAtomicInt>
#include <QSqlDatabase>

namespace MainTable {

namespace {

QString databaseName;
QString database;
int gotoIndex = 0;

} // namespace

QString TableDatabaseName()
{
    return databaseName;
}

void SetTableDatabaseName(const QString& name)
{
    databaseName = name;
}

QString TableDatabase()
{
    return database;
}

void SetTableDatabase(const QString& path)
{
    database = path;
}

QStringList ListResultTables(const QString& path)
{
    static QAtomicInt number;
    const QString connection
        = QStringLiteral("MainTable.ListResultTables.%1").arg(number.fetchAndAddRelaxed(1));
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!path.isEmpty() && db.open())
            names = ResultTableDatabase::TableList(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (names.isEmpty())
        names << QString();
    return names;
}

int GotoTableIndex()
{
    return gotoIndex;
}

void SetGotoTableIndex(int index)
{
    gotoIndex = index;
}

} // namespace MainTable
