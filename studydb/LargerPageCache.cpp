// LargerPageCache: a larger page cache while it lives.
#include "studydb/LargerPageCache.h"

#include "studydb/SqliteStatement.h"

#include <QByteArray>

#include <sqlite3.h>

LargerPageCache::LargerPageCache(sqlite3* db, qint64 kib) : db(db)
{
    SqliteStatement current(db, "PRAGMA cache_size");
    if (current.step())
        before = current.intAt(0);
    if (before > -kib)
        SqliteStatement::exec(
            db, QByteArray("PRAGMA cache_size = -" + QByteArray::number(kib)).constData());
}

LargerPageCache::~LargerPageCache()
{
    const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(before);
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}
