// ResultFiles: the test for a whole result file.
#include "ResultFiles.h"

#include "AnalysisRun.h"
#include "File.h"
#include "ResultTableDatabase.h"
#include "TravenorDB.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace ResultFiles {

namespace {

// The stamp of any sort order: the program's stamp text with its two order digits open.
bool IsStamp(const QString& text)
{
    static const QRegularExpression pattern(QLatin1Char('^')
        + QRegularExpression::escape(File::ResultFileStamp(0).chopped(2))
        + QStringLiteral("[0-9]{2}$"));
    return pattern.match(text).hasMatch();
}

bool TextFileIsStamped(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray line = file.readLine(64);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return IsStamp(QString::fromLatin1(line));
}

bool DatabaseIsStamped(const QString& path)
{
    const QString name = QStringLiteral("ResultFiles-") + QUuid::createUuid().toString();
    bool stamped = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read only: the test never creates or changes a file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            stamped = query.exec(QStringLiteral("SELECT Stamp FROM ")
                          + ResultTableDatabase::QuoteName(ResultTableDatabase::StampTable))
                && query.next() && IsStamp(query.value(0).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return stamped;
}

} // namespace

QString TableDatabaseName(bool IsInter)
{
    return IsInter ? QStringLiteral("inter.mdb") : QStringLiteral("intra.mdb");
}

QString GraphFileName(bool IsInter)
{
    return IsInter ? QStringLiteral("inter.plt") : QStringLiteral("intra.plt");
}

bool IsWholeResult(const QString& fileName)
{
    const QString folder = TravenorDB::WorkingFolder();
    if (QFileInfo::exists(folder + AnalysisRun::MarkerName()))
        return false;
    const QString path = QFileInfo(fileName).isAbsolute() ? fileName : folder + fileName;
    if (!QFileInfo(path).isFile())
        return false;
    return path.endsWith(QLatin1String("mdb"), Qt::CaseInsensitive) ? DatabaseIsStamped(path)
                                                                    : TextFileIsStamped(path);
}

} // namespace ResultFiles
