// TableFixture: converted result table databases for tests.
#include "TableFixture.h"

#include "app/ProgramState.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/Tablbase.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

namespace TableFixture {

// Any conversion failure, including a failed copy, yields an empty string. On success the
// database's name from the conversion is joined to the folder.
QString Convert(const QString& folder, const QString& fixture, const QString& tableFileName)
{
    // The conversion below is given only file names, so the working folder has to be set before
    // it.
    ProgramState::Current().userDataFolder = folder;
    const QDir dir(folder);
    // QFile::copy does not overwrite an existing file, so a leftover table file from an earlier
    // call must go first.
    QFile::remove(dir.filePath(tableFileName));
    // A database made in the same second would pass for the new file's.
    QFile::remove(dir.filePath(ResultTableDatabase::DatabaseFileName(tableFileName)));
    if (!QFile::copy(
            QStringLiteral(VIGITRAX_TABLE_DATA "/") + fixture, dir.filePath(tableFileName)))
        return {};
    const QString name = Tablbase::ConvertTableFile(true, tableFileName);
    return name.isEmpty() ? QString() : dir.filePath(name);
}

// The connection is opened under its own name and scoped, so that the QSqlDatabase object is gone
// before removeDatabase. Each creation step runs only if the one before it succeeded.
QString EmptyDatabase(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    QFile::remove(path);
    bool made = false;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("TableFixture"));
        db.setDatabaseName(path);
        made = db.open() && Tablbase::CreateTitlesTable(db, QStringLiteral("Titles"))
            && Tablbase::CreateHeadingsTable(db, QStringLiteral("Headings"))
            && Tablbase::CreateSizesTable(db, QStringLiteral("Sizes"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("TableFixture"));
    // Only a database whose tables were all made is stamped, with 0 as the sort order.
    return made && ResultTableDatabase::StampResultFile(path, 0) ? path : QString();
}

} // namespace TableFixture
