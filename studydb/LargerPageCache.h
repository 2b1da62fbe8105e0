// LargerPageCache: a connection's page cache raised for a long walk over the
// study's records, and set back as it was when the walk ends.
//
// A walk through the report index reads the report table's pages out of
// their order: with the connection's small cache, most of those reads go to
// the system again and again. A batch of added records (a merge) has its own,
// as large: the pages it writes stay in memory until they are written out.
// Set back, the cache gives up the pages beyond its size: a study left open
// after a merge or a walk holds the connection's small cache, however large
// the study.
#pragma once

#include <QtGlobal>

struct sqlite3;

class LargerPageCache {
public:
    // Raises the cache of db to `kib` KiB, unless it is that large already.
    LargerPageCache(sqlite3* db, qint64 kib);
    ~LargerPageCache();
    LargerPageCache(const LargerPageCache&) = delete;
    LargerPageCache& operator=(const LargerPageCache&) = delete;

    // The size a long walk takes (KiB).
    static constexpr qint64 WalkKiB = 65536;
    // The size a batch of added records takes (KiB).
    static constexpr qint64 BatchKiB = 65536;

private:
    sqlite3* db;
    qint64 before = 0; // the cache_size setting to restore (pages, or -KiB)
};
