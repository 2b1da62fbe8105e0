// LargerPageCache: a larger page cache while it lives.
#include "studydb/LargerPageCache.h"

#include "studydb/SqliteStatement.h"

#include <QByteArray>

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
#ifdef __GLIBC__
    // The pages the cache gave up are free in the allocator's heaps, scattered
    // among what stays: handed back to the system, a study left open after a
    // merge or a walk holds only the memory it uses.
    malloc_trim(0);
#endif
}
