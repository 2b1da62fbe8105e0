// CommitMark: the temporary triggers that mark the study's own commits.
#include "studydb/backup/CommitMark.h"

#include "studydb/StudySchema.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <sqlite3.h>

namespace {

// True once per transaction: the first changed row sets the mark, the
// transaction's other rows cost a call.
void markDue(sqlite3_context* context, int, sqlite3_value**)
{
    auto* pending = static_cast<CommitMark::Pending*>(sqlite3_user_data(context));
    sqlite3_result_int(context, pending->set.exchange(true) ? 0 : 1);
}

// The transaction's mark.
void markValue(sqlite3_context* context, int, sqlite3_value**)
{
    auto* pending = static_cast<CommitMark::Pending*>(sqlite3_user_data(context));
    sqlite3_result_int64(context, pending->value.load());
}

[[nodiscard]] bool run(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

[[nodiscard]] bool hasTable(sqlite3* db, const QString& table)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
            "SELECT 1 FROM \"main\".\"sqlite_master\" WHERE \"type\" = 'table' AND \"name\" = ?1",
            -1, &stmt, nullptr)
        != SQLITE_OK)
        return false;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

// The mark's row is named by no table, so SQLite's own numbering never reads
// or writes it. Updated when there, added when not.
[[nodiscard]] QString markStatements()
{
    return QStringLiteral(
        "UPDATE \"sqlite_sequence\" SET \"seq\" = vigitrax_mark() WHERE \"name\" = '%1';"
        " INSERT INTO \"sqlite_sequence\" (\"name\", \"seq\") SELECT '%1', vigitrax_mark()"
        " WHERE NOT EXISTS (SELECT 1 FROM \"sqlite_sequence\" WHERE \"name\" = '%1');")
        .arg(QString::fromUtf8(CommitMark::MarkName));
}

} // namespace

namespace CommitMark {

bool Set(sqlite3* study, Pending* pending)
{
    if (pending->set.exchange(true))
        return true;
    if (run(study, markStatements()))
        return true;
    pending->set = false;
    return false;
}

qint64 NewValue()
{
    for (;;)
        if (const qint64 value = qint64(QRandomGenerator::global()->generate64()))
            return value;
}

bool Install(sqlite3* study, Pending* pending)
{
    if (!study || !hasTable(study, QStringLiteral("sqlite_sequence")))
        return false;
    if (pending->value == 0)
        pending->value = NewValue();
    // Not deterministic: SQLite calls them for every row that fires a
    // trigger, and the triggers alone call them.
    if (sqlite3_create_function_v2(study, "vigitrax_mark_due", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS,
            pending, markDue, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || sqlite3_create_function_v2(study, "vigitrax_mark", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS,
               pending, markValue, nullptr, nullptr, nullptr)
            != SQLITE_OK)
        return false;
    const QString body = QStringLiteral(" WHEN vigitrax_mark_due() BEGIN ") + markStatements()
        + QStringLiteral(" END");
    int made = 0;
    for (const QString& table : StudySchema::TableNames()) {
        if (table == QLatin1String("Report") || !hasTable(study, table))
            continue;
        for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
            const QString trigger = QStringLiteral("vigitrax_mark_%1_%2")
                                        .arg(table, QString::fromLatin1(change).toLower());
            if (!run(study,
                    QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS \"%1\" AFTER %2 ON "
                                   "\"main\".\"%3\"")
                            .arg(trigger, QLatin1String(change), table)
                        + body))
                return false;
            ++made;
        }
    }
    return made > 0;
}

} // namespace CommitMark
