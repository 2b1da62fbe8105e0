// BenchReferences: a plain copy of a file and a raw load of a table database's rows.
#include "BenchReferences.h"

#include "studydb/SqliteStatement.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace BenchReferences {

namespace {

double Seconds(QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

double CopyFile(const QString& path)
{
    // The copy lies beside the file and is removed after the timing, so the removal is not
    // counted.
    const QString copy = path + QStringLiteral(".copy");
    QElapsedTimer timer;
    timer.start();
    std::FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!in)
        qFatal("cannot read %s: %s", qPrintable(path), std::strerror(errno));
    std::FILE* out = std::fopen(QFile::encodeName(copy).constData(), "wb");
    if (!out)
        qFatal("cannot write %s: %s", qPrintable(copy), std::strerror(errno));
    // A short fwrite is fatal; a read error also ends the loop, so it is checked with ferror after
    // it.
    std::vector<char> block(1 << 20);
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;)
        if (std::fwrite(block.data(), 1, n, out) != n)
            qFatal("cannot write %s: %s", qPrintable(copy), std::strerror(errno));
    const bool read = !std::ferror(in);
    std::fclose(in);
    // fclose writes out what stdio still buffers, so its failure is a write failure too.
    if (std::fclose(out) != 0)
        qFatal("cannot write %s: %s", qPrintable(copy), std::strerror(errno));
    if (!read)
        qFatal("cannot read %s", qPrintable(path));
    const double seconds = Seconds(timer);
    QFile::remove(copy);
    return seconds;
}

double RawLoad(const QString& databasePath)
{
    const QString loadPath = databasePath + QStringLiteral(".load");
    // Removed first, so the load starts in a new database.
    QFile::remove(loadPath);
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(
            QFile::encodeName(databasePath).constData(), &source, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        qFatal("cannot open %s: %s", qPrintable(databasePath), sqlite3_errmsg(source));
    if (sqlite3_open(QFile::encodeName(loadPath).constData(), &target) != SQLITE_OK)
        qFatal("cannot make %s: %s", qPrintable(loadPath), sqlite3_errmsg(target));
    double seconds = 0;
    QElapsedTimer timer;
    // Adds each work's seconds to the total: only what passes through timed is counted, and
    // reading the source is left out.
    const auto timed = [&](auto&& work) {
        timer.start();
        work();
        seconds += Seconds(timer);
    };
    timed([&] {
        // No journal and no syncing, and all of it in one transaction committed at the end.
        SqliteStatement::exec(target, "PRAGMA journal_mode = OFF");
        SqliteStatement::exec(target, "PRAGMA synchronous = OFF");
        SqliteStatement::exec(target, "BEGIN");
    });
    std::vector<std::pair<std::string, std::string>> tables; // name, CREATE statement
    {
        sqlite3_stmt* list = nullptr;
        // The tables in sqlite_master's rowid order, each with its CREATE statement.
        sqlite3_prepare_v2(source,
            "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &list,
            nullptr);
        while (sqlite3_step(list) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)),
                reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
        sqlite3_finalize(list);
    }
    if (tables.empty())
        qFatal("no table in %s", qPrintable(databasePath));
    // A column value kept after the source row has moved on. A text is copied into texts, since
    // the pointer from sqlite3_column_text lasts only until the next step.
    struct Value {
        int type;         // SQLITE_INTEGER, SQLITE_NULL or SQLITE_TEXT
        qint64 number;    // an integer's value
        std::size_t from; // a text's bytes in the slice's text buffer
        int size;
    };
    for (const auto& [name, create] : tables) {
        // A lambda takes the text, not the binding: clang before 16 cannot capture one.
        const char* const createSql = create.c_str();
        timed([&] { SqliteStatement::exec(target, createSql); });
        // The name in double quotes, each inner quote doubled: a"b becomes "a""b".
        std::string quoted = "\"";
        for (const char c : name)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += '"';
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(
                source, ("SELECT * FROM " + quoted + " ORDER BY rowid").c_str(), -1, &read, nullptr)
            != SQLITE_OK)
            qFatal("cannot read %s: %s", quoted.c_str(), sqlite3_errmsg(source));
        const int columns = sqlite3_column_count(read);
        // One statement for that many rows: with two columns and two rows, INSERT INTO "t" VALUES
        // (?, ?), (?, ?).
        const auto prepare = [&](int rows) {
            std::string row = "(?";
            for (int c = 1; c < columns; ++c)
                row += ", ?";
            row += ')';
            std::string sql = "INSERT INTO " + quoted + " VALUES " + row;
            for (int r = 1; r < rows; ++r)
                sql += ", " + row;
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(target, sql.c_str(), int(sql.size()), &statement, nullptr)
                != SQLITE_OK)
                qFatal("cannot load %s: %s", quoted.c_str(), sqlite3_errmsg(target));
            return statement;
        };
        // Keeps a batch's parameters (batch times columns) at most 32,766 and its rows at most 64:
        // 11 columns give 64, 1,000 columns give 32, and more than 32,766 columns give 1.
        const int batch = std::clamp(32766 / columns, 1, 64);
        sqlite3_stmt* many = nullptr;
        sqlite3_stmt* one = nullptr;
        timed([&] {
            many = prepare(batch);
            one = prepare(1);
        });
        std::vector<Value> values;
        std::string texts;
        // Reads up to 65,536 rows into values and texts, then binds and steps them. more turns
        // false when the source has no row left, and that last slice, even an empty one, still
        // goes through the loading.
        for (bool more = true; more;) {
            values.clear();
            texts.clear();
            int rows = 0;
            // Once rows reaches 65,536, the step is skipped and more keeps its true.
            while (rows < 65536 && (more = sqlite3_step(read) == SQLITE_ROW)) {
                for (int c = 0; c < columns; ++c) {
                    const int type = sqlite3_column_type(read, c);
                    if (type == SQLITE_TEXT) {
                        const int size = sqlite3_column_bytes(read, c);
                        values.push_back({type, 0, texts.size(), size});
                        texts.append(
                            reinterpret_cast<const char*>(sqlite3_column_text(read, c)), size);
                    } else {
                        values.push_back({type, sqlite3_column_int64(read, c), 0, 0});
                    }
                }
                ++rows;
            }
            timed([&] {
                // v runs over values row by row, and each statement takes take times columns of
                // them; 130 rows with a batch of 64 go as two 64-row steps and then two single-row
                // steps.
                std::size_t v = 0;
                for (int r = 0; r < rows;) {
                    sqlite3_stmt* statement = rows - r >= batch ? many : one;
                    const int take = statement == many ? batch : 1;
                    for (int i = 1; i <= take * columns; ++i, ++v) {
                        const Value& value = values[v];
                        if (value.type == SQLITE_TEXT)
                            sqlite3_bind_text(
                                statement, i, texts.data() + value.from, value.size, SQLITE_STATIC);
                        else if (value.type == SQLITE_NULL)
                            sqlite3_bind_null(statement, i);
                        else
                            sqlite3_bind_int64(statement, i, value.number);
                    }
                    if (sqlite3_step(statement) != SQLITE_DONE)
                        qFatal("cannot load %s: %s", quoted.c_str(), sqlite3_errmsg(target));
                    // The reset lets the statement run again; the next rows' bindings replace all
                    // its parameters.
                    sqlite3_reset(statement);
                    r += take;
                }
            });
        }
        sqlite3_finalize(read);
        sqlite3_finalize(many);
        sqlite3_finalize(one);
    }
    timed([&] { SqliteStatement::exec(target, "COMMIT"); });
    sqlite3_close(source);
    sqlite3_close(target);
    QFile::remove(loadPath);
    return seconds;
}

} // namespace BenchReferences
