// File: the result-file stamp (text files and SQLite table databases) and
// small file and array utilities.
#include "File.h"

#include "FileUtils.h"
#include "MathUtils.h"
#include "Prompt.h"
#include "StringUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const QString kVersion = QStringLiteral("1.0.0");
const QString kSignature = QStringLiteral("AS");

bool isTableDatabase(const QString& typeOrPath)
{
    return typeOrPath.right(3).compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
}

// Runs work on a connection of its own to an SQLite file, removed afterwards.
// The answer of work, or nullopt when the file cannot be opened.
template <typename Work>
auto withDatabase(const QString& path, Work work)
    -> std::optional<decltype(work(std::declval<QSqlDatabase&>()))>
{
    const QString name
        = QStringLiteral("ResultStamp-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<decltype(work(std::declval<QSqlDatabase&>()))> answer;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open())
            answer = work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return answer;
}

bool writeStampRow(QSqlDatabase& db, const QString& stamp)
{
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    const bool ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ResultStamp (Stamp TEXT)"))
        && q.exec(QStringLiteral("DELETE FROM ResultStamp"))
        && q.prepare(QStringLiteral("INSERT INTO ResultStamp (Stamp) VALUES (?)"));
    if (ok) {
        q.addBindValue(stamp);
        if (q.exec())
            return db.commit();
    }
    db.rollback();
    return false;
}

std::optional<QString> readStampRow(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Stamp FROM ResultStamp")) || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

void reportReadFailure(const QString& path, const QString& what)
{
    Prompt::exclamation(QStringLiteral("Error reading file ") + path,
        what
            + QStringLiteral(
                "\nRe-run the analysis and if the problem recurs, \ncontact Arbelon Systems."));
}

} // namespace

namespace File {

QString ResultFileStamp(int sortOrder)
{
    return kVersion + kSignature + StringUtils::Format(double(sortOrder), QStringLiteral("00"));
}

bool StampResultFile(const QString& path, int sortOrder)
{
    QString temporary = FileUtils::StripFileExtension(path) + QStringLiteral(".tmp");
    if (temporary.compare(path, Qt::CaseInsensitive) == 0)
        temporary = FileUtils::StripFileExtension(path) + QStringLiteral(".tm2");
    if (!QFileInfo(path).isFile())
        return true;
    const QString stamp = ResultFileStamp(sortOrder);

    if (isTableDatabase(path)) {
        const auto written
            = withDatabase(path, [&](QSqlDatabase& db) { return writeStampRow(db, stamp); });
        return written.value_or(false);
    }

    // The stamp goes in front as a new first line; every line is written back
    // with CR LF. The whole is written beside the file and renamed over it, so
    // a failure leaves the result file as it was.
    QFile in(path);
    QFile out(temporary);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = out.write(stamp.toUtf8() + "\r\n") >= 0;
    bool crlfSeen = false;
    QByteArray line;
    while (ok && !in.atEnd()) {
        FileUtils::ReadRawLineAnyEol(in, line, crlfSeen);
        line += "\r\n";
        ok = out.write(line) == line.size();
    }
    ok = ok && in.error() == QFileDevice::NoError;
    in.close();
    ok = out.flush() && ok;
    out.close();
    if (ok)
        ok = std::rename(
                 QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
            == 0;
    if (!ok)
        QFile::remove(temporary);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    return ok;
}

bool ReadResultFileStamp(
    const QString& path, const QString& fileType, QString& version, int& sortOrder)
{
    QString type = fileType.trimmed();
    if (type.isEmpty())
        type = path.right(3);
    if (!QFileInfo(path).isFile())
        return false;
    const QString notRead = QStringLiteral("Unable to read data file ") + path + QLatin1Char('.');

    QString text;
    if (type.compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0) {
        const auto row = withDatabase(path, [](QSqlDatabase& db) { return readStampRow(db); });
        if (!row || !*row) {
            reportReadFailure(path, notRead);
            return false;
        }
        text = **row;
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            reportReadFailure(path, notRead);
            return false;
        }
        bool crlfSeen = false;
        FileUtils::ReadLineAnyEol(f, text, crlfSeen);
        if (f.error() != QFileDevice::NoError) {
            reportReadFailure(path,
                QStringLiteral("Unable to read data file at position ") + QString::number(f.pos())
                    + QLatin1Char('.'));
            return false;
        }
    }
    const qsizetype crlf = text.indexOf(QLatin1String("\r\n"));
    if (crlf >= 0)
        text = text.left(crlf);

    // An older stamp has no signature: three characters of version, then the
    // two digits of the sort order.
    const qsizetype p = text.indexOf(kSignature, 0, Qt::CaseInsensitive);
    const QString versionText = p >= 0 ? text.left(p) : text.left(3);
    const QString orderText = p >= 0 ? text.mid(p + kSignature.size(), 2) : text.mid(3, 2);
    bool ok = StringUtils::IsNumeric(orderText);
    const int order = ok ? StringUtils::CInt(StringUtils::ToDouble(orderText), &ok) : 0;
    if (!ok) {
        reportReadFailure(path, notRead);
        return false;
    }
    version = versionText;
    sortOrder = order;
    return true;
}

void KillFileIfExists(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    QFile::remove(path);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

qint64 FileLengthOrMinus1(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

void SortRowsByColumn(QList<QVariantList>& rows, int column)
{
    if (rows.size() <= 1 || column < 0)
        return;
    for (const QVariantList& row : rows)
        if (column >= row.size())
            return;
    std::stable_sort(
        rows.begin(), rows.end(), [column](const QVariantList& a, const QVariantList& b) {
            const auto c = MathUtils::CompareValues(a.at(column), b.at(column));
            return c && *c > 0;
        });
}

} // namespace File
