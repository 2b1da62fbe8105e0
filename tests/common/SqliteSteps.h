// SqliteSteps: counts the steps SQLite's virtual machine takes on a connection
// while it lives, so that a test holds how much work runs between two calls
// (of progress, of the window's events) by a count, never by a time.
#pragma once

#include <QtGlobal>

#include <sqlite3.h>

#include <utility>

class SqliteSteps {
public:
    explicit SqliteSteps(sqlite3* db) : db(db)
    {
        sqlite3_progress_handler(
            db, 1,
            [](void* counted) {
                ++*static_cast<qint64*>(counted);
                return 0;
            },
            &steps);
    }
    ~SqliteSteps() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    SqliteSteps(const SqliteSteps&) = delete;
    SqliteSteps& operator=(const SqliteSteps&) = delete;

    // The steps taken so far.
    qint64 count() const { return steps; }
    // Where the count is kept, for a test's recorder to read as it goes.
    const qint64* counter() const { return &steps; }
    // The steps taken so far, the count starting again from nothing.
    qint64 restart() { return std::exchange(steps, 0); }

private:
    sqlite3* db;
    qint64 steps = 0;
};
