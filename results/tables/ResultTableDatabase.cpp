// ResultTableDatabase: names, sort prefixes and row flags of a result table
// database.
#include "ResultTableDatabase.h"

#include "StringUtils.h"
#include "Tablbase.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace ResultTableDatabase {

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

QStringList TableList(const QSqlDatabase& db)
{
    QStringList names;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
            "ESCAPE '\\'")))
        return names;
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (name == TitlesTable || name == HeadingsTable || name == SizesTable
            || name == StampTable)
            continue;
        names << name;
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

} // namespace ResultTableDatabase
