// ResultTableDatabase: names, sort prefixes and row flags of a result table
// database.
#include "results/tables/ResultTableDatabase.h"

#include "app/File.h"
#include "app/StringUtils.h"
#include "platform/FileErrors.h"
#include "platform/ReadableFile.h"
#include "platform/RegularFile.h"
#include "results/tables/Tablbase.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

[[nodiscard]] bool isTableDatabase(const QString& typeOrPath)
{
    return typeOrPath.right(3).compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
}

// The first line of a text result file without its line end; cut is set when the
// file ends inside it (no line end at all). A stamp line is short: a file whose
// first line is long holds none, and only its start is read.
[[nodiscard]] QByteArray firstLine(QFile& file, bool& cut)
{
    QByteArray line = file.readLine(4096);
    cut = !line.isEmpty() && !line.endsWith('\n') && !line.endsWith('\r') && file.atEnd();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

enum class Access { ReadWrite, ReadOnly };

// Runs work on a connection of its own to an SQLite file, removed afterwards.
// The answer of work, or nullopt when the file cannot be opened, with why in
// *whyNot (when given). Read only, the connection never creates or changes a
// file. A result database is a file of the program's name, never opened
// through a link (SQLite would follow one) nor when it is no regular file.
//
// Why the name is checked and SQLite then opens it by name: SQLite can be
// handed nothing that was checked. It takes no open descriptor, only a name; the
// SQLite the program runs on (3.40, Debian 12's) reads no "nofollow" in a URI, so
// the one way to ask it not to follow a link is the flag SQLITE_OPEN_NOFOLLOW of
// sqlite3_open_v2, which Qt's driver never passes, and which refuses a link in
// any folder of the path as well, where a link is the user's way to the working
// folder. SQLite resolves the links of the name itself and opens what it
// resolved with O_NOFOLLOW, so only a link put at the name between this check and
// SQLite's look at it is followed; no flag of SQLite refuses what is no regular
// file.
template <typename Work>
auto withDatabase(const QString& path, Work work, Access access = Access::ReadWrite,
    QString* whyNot = nullptr) -> std::optional<decltype(work(std::declval<QSqlDatabase&>()))>
{
    const QString name
        = QStringLiteral("ResultStamp-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<decltype(work(std::declval<QSqlDatabase&>()))> answer;
    if (const int refused = RegularFile::Refusal(path, NamedBy::Program)) {
        if (whyNot)
            *whyNot = FileErrors::Text(refused);
        return answer;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (access == Access::ReadOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            answer = work(db);
        else if (whyNot)
            *whyNot = ResultTableDatabase::ReasonOf(db.lastError());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return answer;
}

[[nodiscard]] bool writeStampRow(QSqlDatabase& db, const QString& stamp)
{
    if (!db.transaction())
        return false;
    const QString table = ResultTableDatabase::QuoteName(ResultTableDatabase::StampTable);
    QSqlQuery q(db);
    const bool ok
        = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Stamp\" TEXT)").arg(table))
        && q.exec(QStringLiteral("DELETE FROM %1").arg(table))
        && q.prepare(QStringLiteral("INSERT INTO %1 (\"Stamp\") VALUES (?)").arg(table));
    if (ok) {
        q.addBindValue(stamp);
        if (q.exec())
            return db.commit();
    }
    db.rollback();
    return false;
}

const QString NoStamp = QStringLiteral("it holds no result stamp");

// The stamp row; nothing, with why in *failure (when given), when it cannot be read.
[[nodiscard]] std::optional<QString> readStampRow(QSqlDatabase& db, QString* failure = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT \"Stamp\" FROM %1")
                   .arg(ResultTableDatabase::QuoteName(ResultTableDatabase::StampTable)))
        && q.next())
        return q.value(0).toString();
    if (failure) {
        // A file that is no database (or a damaged one) says so; a database without the
        // table or its row has no stamp.
        const QString queryFailure
            = q.lastError().isValid() ? ResultTableDatabase::ReasonOf(q.lastError()) : NoStamp;
        QSqlQuery table(db);
        if (!table.exec(QStringLiteral("SELECT count(*) FROM \"sqlite_master\" WHERE \"type\" = "
                                       "'table' AND \"name\" = '%1'")
                            .arg(ResultTableDatabase::StampTable))
            || !table.next())
            *failure = ResultTableDatabase::ReasonOf(table.lastError());
        else
            *failure = table.value(0).toInt() > 0 ? queryFailure : NoStamp;
    }
    return std::nullopt;
}

// Whether the stamp table has the column Graphs. Asked of the table's layout: SQLite takes
// a quoted name that is no column for a text.
[[nodiscard]] bool hasGraphsColumn(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)")
                    .arg(ResultTableDatabase::QuoteName(ResultTableDatabase::StampTable))))
        return false;
    while (q.next())
        if (q.value(1).toString() == QLatin1String("Graphs"))
            return true;
    return false;
}

} // namespace

namespace ResultTableDatabase {

QString ReasonOf(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

bool StampResultFile(const QString& path, int sortOrder, const ResultOwner& owner)
{
    if (!isTableDatabase(path))
        return File::StampResultFile(path, sortOrder, owner);
    if (!QFileInfo(path).isFile())
        return true;
    const QString stamp = File::ResultFileStamp(sortOrder, owner);
    return withDatabase(path, [&](QSqlDatabase& db) {
        return writeStampRow(db, stamp);
    }).value_or(false);
}

bool ReadResultFileStamp(
    const QString& path, const QString& fileType, QString& version, int& sortOrder)
{
    const QString type = fileType.trimmed().isEmpty() ? path : fileType.trimmed();
    if (!isTableDatabase(type))
        return File::ReadResultFileStamp(path, fileType, version, sortOrder);
    if (!QFileInfo(path).isFile())
        return false;
    const auto row = withDatabase(path, [](QSqlDatabase& db) { return readStampRow(db); });
    const QString text = row && *row ? **row : QString();
    return File::DecodeResultFileStamp(path, text, version, sortOrder);
}

std::optional<QString> ReadStampText(const QString& path, QString* failure)
{
    const auto fail = [failure](const QString& reason) -> std::optional<QString> {
        if (failure)
            *failure = reason;
        return std::nullopt;
    };
    // By name, as withDatabase checks it (which says why SQLite cannot be handed the
    // checked file); a text result file is opened and checked below.
    if (const QString refusal = ReadableFile::Refusal(path, NamedBy::Program); !refusal.isEmpty())
        return fail(refusal);
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("the file is missing"));
    // SQLite takes an empty file for an empty database: neither holds a stamp.
    if (info.size() == 0)
        return fail(QStringLiteral("the file is empty"));
    if (!isTableDatabase(path)) {
        QFile file;
        QString why;
        if (!ReadableFile::Open(file, path, &why, QIODevice::NotOpen, NamedBy::Program))
            return fail(why);
        bool cut = false;
        const QByteArray line = firstLine(file, cut);
        if (cut)
            return fail(File::StampCutShort);
        return QString::fromUtf8(line);
    }
    QString whyNot;
    const auto text = withDatabase(
        path, [failure](QSqlDatabase& db) { return readStampRow(db, failure); }, Access::ReadOnly,
        &whyNot);
    return text ? *text : fail(whyNot);
}

bool EndsInFirstLine(const QString& path)
{
    QFile file;
    if (isTableDatabase(path)
        || !ReadableFile::Open(file, path, nullptr, QIODevice::NotOpen, NamedBy::Program)
        || file.size() == 0)
        return false;
    bool cut = false;
    (void)firstLine(file, cut); // only whether the line was cut counts here
    return cut;
}

bool IsResultStamp(const QString& text)
{
    // The version as written and the signature in either case, or the older
    // layout: its version and no signature. Either way two digits of sort
    // order, which File::ReadStamp reads from the same places.
    static const QRegularExpression pattern(
        QStringLiteral("^(%1(?i:%2)|%3)[0-9]{2}(\t.*)?$")
            .arg(QRegularExpression::escape(File::ResultFileStamp(0).chopped(4)),
                QRegularExpression::escape(File::StampSignature),
                QRegularExpression::escape(File::OlderStampVersion())));
    return pattern.match(text).hasMatch();
}

ResultOwner ReadStampOwner(const QString& path)
{
    const std::optional<QString> stamp = ReadStampText(path);
    if (!stamp || !IsResultStamp(*stamp))
        return {};
    return File::DecodeResultOwner(*stamp);
}

bool WriteGraphCount(const QString& path, int count)
{
    if (!isTableDatabase(path) || !QFileInfo(path).isFile() || count < 0)
        return false;
    return withDatabase(path, [count](QSqlDatabase& db) {
        if (!db.transaction())
            return false;
        const QString table = QuoteName(StampTable);
        QSqlQuery q(db);
        bool ok = hasGraphsColumn(db)
            || q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN \"Graphs\" INTEGER").arg(table));
        ok = ok && q.prepare(QStringLiteral("UPDATE %1 SET \"Graphs\" = ?").arg(table));
        if (ok) {
            q.addBindValue(count);
            // Only the one stamp row the run wrote carries the count.
            if (q.exec() && q.numRowsAffected() == 1)
                return db.commit();
        }
        db.rollback();
        return false;
    }).value_or(false);
}

std::optional<int> ReadGraphCount(const QString& path, const QString& stamp)
{
    // By name, as withDatabase checks it (which says why SQLite cannot be handed the
    // checked file).
    if (!isTableDatabase(path) || !ReadableFile::Refusal(path, NamedBy::Program).isEmpty()
        || !QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return std::nullopt;
    return withDatabase(
        path,
        [&stamp](QSqlDatabase& db) -> std::optional<int> {
            QSqlQuery q(db);
            bool ok = false;
            // A database written before the count was kept has no column Graphs.
            if (hasGraphsColumn(db)
                && q.exec(QStringLiteral("SELECT \"Stamp\", \"Graphs\" FROM %1")
                              .arg(QuoteName(StampTable)))
                && q.next() && q.value(0).toString() == stamp && !q.value(1).isNull()) {
                const int n = q.value(1).toInt(&ok);
                if (ok && n >= 0)
                    return n;
            }
            return std::nullopt;
        },
        Access::ReadOnly)
        .value_or(std::nullopt);
}

QString DatabaseFileName(const QString& tableFileName)
{
    return tableFileName.section(QLatin1Char('.'), 0, 0).trimmed() + QStringLiteral(".mdb");
}

QString QuoteName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

std::optional<int> TableSortPrefix(const QString& firstTitleLine)
{
    const QString line = firstTitleLine.trimmed();
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString key = blank < 0 ? line : line.mid(blank + 1).trimmed();

    // Numbers are worked out in 16 bits, as the names were always made: a key
    // whose value leaves that range cannot be named.
    constexpr int low = std::numeric_limits<qint16>::min();
    constexpr int high = std::numeric_limits<qint16>::max();
    if (StringUtils::IsNumeric(key)) {
        bool ok = false;
        const int n = StringUtils::CInt(StringUtils::ToDouble(key), &ok);
        if (!ok)
            return std::nullopt;
        const int value = n * 10 + 20000;
        if (value < low || value > high)
            return std::nullopt;
        return value;
    }
    if (key.size() == 1)
        return Tablbase::CharSortCode(key) * 380;
    // An empty key cannot come from a trimmed line holding a blank; it sorts
    // as two blanks.
    const int first = key.isEmpty() ? 0 : Tablbase::CharSortCode(key.left(1));
    const int second = key.size() < 2 ? 0 : Tablbase::CharSortCode(key.mid(1, 1));
    return (first * 38 + second) * 10;
}

QString SortPrefixText(int value)
{
    return StringUtils::Format(value, QStringLiteral("00000"));
}

QVariant TableRowFlags(int bandBit, int stars)
{
    if (stars > 8)
        return QVariant(QMetaType::fromType<int>());
    int flags = bandBit & 1;
    if (stars > 0)
        flags += 1 << stars;
    return flags;
}

QStringList TableList(const QSqlDatabase& db, QString* error)
{
    QStringList names;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
            "ESCAPE '\\'"))) {
        if (error)
            *error = ReasonOf(query.lastError());
        return names;
    }
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (name == TitlesTable || name == HeadingsTable || name == SizesTable
            || name == StampTable)
            continue;
        names << name;
    }
    if (query.lastError().isValid()) { // the catalog broke off part of the way
        if (error)
            *error = ReasonOf(query.lastError());
        return {};
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QString DisplayName(const QString& tableName)
{
    return tableName.mid(SortPrefixLength);
}

QString LackingSizesMessage(
    LackingSizesUse use, const QString& tableFile, const QStringList& tables)
{
    QStringList names;
    for (const QString& table : tables)
        names << DisplayName(table);
    if (names.isEmpty())
        return QString();
    const QString last = names.takeLast();
    const QString named = names.isEmpty()
        ? last
        : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("%1 cannot be %2: the table file%3 has no 'size' entry for %4.")
        .arg(named,
            use == LackingSizesUse::Printed ? QStringLiteral("printed") : QStringLiteral("shown"),
            tableFile.isEmpty() ? QString() : QLatin1Char(' ') + tableFile,
            tables.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

} // namespace ResultTableDatabase
