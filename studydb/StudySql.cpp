// StudySql: connections, statement execution and value forms of study files.
#include "studydb/StudySql.h"

#include "studydb/NameCollation.h"
#include "studydb/StudySchema.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>

#include <optional>

#include <sqlite3.h>
#include <sys/stat.h>

namespace StudySql {

namespace {

[[nodiscard]] QString newConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("vx_study_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// An SQLite URI on the file: mode=rw (or ro) keeps SQLite from creating a
// missing file, and the URL form keeps "?", "#" and "%" in a path literal.
[[nodiscard]] QString uriOf(const QString& path, const char* mode)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=") + QLatin1String(mode);
}

[[nodiscard]] QSqlDatabase openUri(const QString& uri, bool readOnly, const QString& path)
{
    const QString name = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(uri);
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")
                                  : QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open()) {
        const DatabaseError failure
            = ErrorOf(db.lastError(), QStringLiteral("Cannot open %1").arg(path));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw failure;
    }
    // Every ORDER BY of names names the study's one collation.
    if (!NameCollation::registerOn(db)) {
        Close(db);
        throw DatabaseError(
            QStringLiteral("Cannot open %1: the order of names cannot be set up.").arg(path));
    }
    return db;
}

void closeAndRethrow(QSqlDatabase& db, const DatabaseError& failure)
{
    Close(db);
    throw failure;
}

// The date of a text in the form the study writes, "YYYY-MM-DD" (nothing
// before or after it), read without the general ISO parser: opening and
// saving the time windows read tens of thousands of them. No value for any
// other text (and for year 0, which has no date): the parser answers those.
[[nodiscard]] int codeAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

[[nodiscard]] int codeAt(QByteArrayView text, qsizetype i)
{
    return static_cast<unsigned char>(text[i]);
}

template <typename View> [[nodiscard]] std::optional<QDate> plainDateOf(View date)
{
    if (date.size() != 10 || codeAt(date, 4) != '-' || codeAt(date, 7) != '-')
        return std::nullopt;
    auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const int c = codeAt(date, i);
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    if (year <= 0 || month < 0 || day < 0)
        return std::nullopt;
    return QDate(year, month, day);
}

} // namespace

bool MarkedReadOnly(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

QSqlDatabase Open(const QString& path, bool readOnly)
{
    // A user other than root is refused a read-only file by the system;
    // root is refused it here.
    const bool reading = readOnly || MarkedReadOnly(path);
    QSqlDatabase db = openUri(uriOf(path, reading ? "ro" : "rw"), reading, path);
    if (!readOnly) {
        try {
            // A closed study is one self-contained file: no write-ahead log.
            Run(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
            Run(db, QStringLiteral("PRAGMA foreign_keys=ON"));
        } catch (const DatabaseError& failure) {
            closeAndRethrow(db, OpenFailure(path, failure));
        }
    }
    return db;
}

bool Busy(const QString& path)
{
    sqlite3* db = nullptr;
    bool busy = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK) {
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) & 0xff;
        busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        if (rc == SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    return busy;
}

bool IsBusyError(const DatabaseError& failure)
{
    const int code = failure.number() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

DatabaseError OpenFailure(const QString& path, const DatabaseError& failure)
{
    if (IsBusyError(failure))
        return DatabaseError(
            QStringLiteral("%1 is in use by another program.").arg(path), failure.number());
    return DatabaseError(QStringLiteral("%1 is not a study: %2")
                             .arg(QFileInfo(path).fileName(), failure.description()),
        failure.number());
}

QSqlDatabase Create(const QString& path)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("File already exists: %1").arg(path));
    QSqlDatabase db = openUri(uriOf(path, "rwc"), false, path);
    try {
        Run(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        Run(db, QStringLiteral("PRAGMA foreign_keys=ON"));
    } catch (const DatabaseError& failure) {
        closeAndRethrow(db, failure);
    }
    return db;
}

void Close(QSqlDatabase& db)
{
    const QString name = db.connectionName();
    if (db.isOpen())
        db.close();
    db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

QSqlQuery Prepare(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw ErrorOf(query.lastError());
    return query;
}

void Exec(QSqlQuery& query)
{
    if (!query.exec())
        throw ErrorOf(query.lastError());
}

void Run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw ErrorOf(query.lastError());
}

DatabaseError ErrorOf(const QSqlError& error, const QString& context)
{
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // The size checks of fixed-length text columns: say which column and size.
    static const QRegularExpression sizeCheck(
        QStringLiteral("CHECK constraint failed: length\\(\"(\\w+)\"\\) <= (\\d+)"));
    const QRegularExpressionMatch size = sizeCheck.match(text);
    if (size.hasMatch())
        text = QStringLiteral("The text for %1 is longer than %2 characters.")
                   .arg(size.captured(1), size.captured(2));
    // SQLite's "database is locked" means another program holds the study.
    const int code = error.nativeErrorCode().toInt();
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        text = QStringLiteral("The study is in use by another program (%1).").arg(text);
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return DatabaseError(text, code);
}

QVariant Text(const QString& text)
{
    return QVariant(text.isNull() ? QStringLiteral("") : text);
}

QString DateText(const QDate& date)
{
    // Opening and saving the time windows turn tens of thousands of dates to
    // and from text, so the common years skip the format-string parser.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    const char16_t text[10] = {char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10),
        char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10), u'-',
        char16_t(u'0' + month / 10), char16_t(u'0' + month % 10), u'-', char16_t(u'0' + day / 10),
        char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QDate DateOf(const QVariant& stored)
{
    const QString text = stored.toString();
    const QStringView date = QStringView(text).left(10);
    if (const std::optional<QDate> quick = plainDateOf(date))
        return *quick;
    return QDate::fromString(date, Qt::ISODate);
}

QDate DateOfUtf8(QByteArrayView stored)
{
    if (const std::optional<QDate> quick
        = plainDateOf(stored.first(qMin(stored.size(), qsizetype(10)))))
        return *quick;
    return QDate::fromString(QString::fromUtf8(stored).left(10), Qt::ISODate);
}

bool IsStudy(const QSqlDatabase& db, QString* reason)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        throw ErrorOf(query.lastError());
    QStringList present;
    while (query.next())
        present << query.value(0).toString();
    for (const QString& table : StudySchema::TableNames()) {
        if (!present.contains(table, Qt::CaseInsensitive)) {
            if (reason)
                *reason = QStringLiteral("the file has no table %1").arg(table);
            return false;
        }
    }
    return true;
}

QString JsonList(const QStringList& names)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

QString JsonList(const QList<qint32>& ids)
{
    QJsonArray array;
    for (qint32 id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace StudySql
