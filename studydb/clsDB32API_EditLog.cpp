// clsDB32API: the edit log. Every merge and every single record added, changed
// or deleted leaves one row of Edits, written when the operation starts; the
// row's BatchID is its own ID and is the batch identity of what it adds.
#include "studydb/clsDB32API.h"

#include "studydb/merge/StudyMerge.h"

#include "app/System.h"
#include "studydb/DBUtils.h"
#include "studydb/StudySql.h"

#include <QSqlRecord>

// Inserts one Edits row with a placeholder BatchID of 1, then rewrites BatchID to the row's own
// new ID and returns that ID; throws DatabaseError when no study is open.
qint32 clsDB32API::NextEditLogRecord(
    const QString& strComment, const QString& strSettings, qint32 EditType)
{
    if (!hasOpenStudy())
        throw DatabaseError(QStringLiteral("No study is open."));
    // The Settings column may be absent; then the shorter insert is used and strSettings is
    // dropped.
    const bool hasSettings = DBUtils::HasField(
        studyConnection().record(QStringLiteral("Edits")), QStringLiteral("Settings"));
    QSqlQuery& insert = statement(hasSettings
            ? QStringLiteral(
                "INSERT INTO \"Edits\" (\"Date\", \"User\", \"BatchID\", \"Comment\", \"EditType\","
                " \"Settings\") VALUES (?, ?, 1, ?, ?, ?)")
            : QStringLiteral(
                "INSERT INTO \"Edits\" (\"Date\", \"User\", \"BatchID\", \"Comment\", \"EditType\")"
                " VALUES (?, ?, 1, ?, ?)"));
    insert.bindValue(0, StudySql::DateText(QDate::currentDate()));
    insert.bindValue(1, StudySql::Text(System::GetNetworkUserName()));
    insert.bindValue(2, StudySql::Text(strComment));
    insert.bindValue(3, EditType);
    if (hasSettings)
        insert.bindValue(4, StudySql::Text(strSettings));
    StudySql::Exec(insert);
    const qint32 id = insert.lastInsertId().toInt();
    // This second statement is needed because the row's ID is only known after the insert, so
    // BatchID cannot be set in the insert itself.
    QSqlQuery& own
        = statement(QStringLiteral("UPDATE \"Edits\" SET \"BatchID\" = \"ID\" WHERE \"ID\" = ?"));
    own.bindValue(0, id);
    StudySql::Exec(own);
    return id;
}

bool StudyMerge::EditLogRowExists(qint32 id)
{
    // The lookup matches BatchID rather than ID; LIMIT 1 is enough because only presence matters.
    QSqlQuery& read
        = statement(QStringLiteral("SELECT 1 FROM \"Edits\" WHERE \"BatchID\" = ? LIMIT 1"));
    read.bindValue(0, id);
    StudySql::Exec(read);
    const bool found = read.next();
    // Finishing releases the reused statement's results before it is executed again.
    read.finish();
    return found;
}

void StudyMerge::AppendEditLogSettings(qint32 id, const QString& text)
{
    // Without a Settings column, nothing is appended.
    if (!DBUtils::HasField(
            studyConnection().record(QStringLiteral("Edits")), QStringLiteral("Settings")))
        return;
    // The text goes to the batch's earliest row, the one with the lowest ID.
    QSqlQuery& read = statement(QStringLiteral("SELECT \"ID\", \"Settings\" FROM \"Edits\" WHERE "
                                               "\"BatchID\" = ? ORDER BY \"ID\" LIMIT 1"));
    read.bindValue(0, id);
    StudySql::Exec(read);
    if (!read.next()) {
        read.finish();
        return;
    }
    const qint32 rowID = read.value(0).toInt();
    QString settings = read.value(1).toString();
    read.finish();
    // A CRLF separator is added only when the existing text is longer than one character and lacks
    // one. For example, "a=1" becomes "a=1\r\n" followed by text, while empty or one-character
    // settings take text directly.
    if (settings.size() > 1 && !settings.endsWith(QLatin1String("\r\n")))
        settings += QLatin1String("\r\n");
    settings += text;
    QSqlQuery& write
        = statement(QStringLiteral("UPDATE \"Edits\" SET \"Settings\" = ? WHERE \"ID\" = ?"));
    write.bindValue(0, StudySql::Text(settings));
    write.bindValue(1, rowID);
    StudySql::Exec(write);
}
