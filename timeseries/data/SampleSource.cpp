// SampleSource: request parsing and the row structure.
#include "SampleSource.h"

#include <QMetaType>
#include <QSqlField>

namespace {

// 'a','b''c', d  ->  a, b'c, d
QStringList parseMemberList(const QString& list)
{
    QStringList names;
    qsizetype i = 0;
    const qsizetype n = list.size();
    while (i < n) {
        while (i < n && list.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString name;
        if (list.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (list.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && list.at(i + 1) == QLatin1Char('\'')) {
                        name += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += list.at(i++);
            }
            while (i < n && list.at(i) != QLatin1Char(','))
                ++i;
        } else {
            const qsizetype comma = list.indexOf(QLatin1Char(','), i);
            const qsizetype end = comma < 0 ? n : comma;
            name = list.mid(i, end - i).trimmed();
            i = end;
        }
        names.append(name);
        ++i; // past the comma
    }
    return names;
}

} // namespace

SampleRequest SampleRequest::ForLine(
    const QString& well, const QString& constituent, bool scatterGraph, bool manualOutliers)
{
    SampleRequest request;
    request.Well = well;
    request.ScatterGraph = scatterGraph;
    request.ManualOutliers = manualOutliers;
    const qsizetype tab = constituent.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        request.Constituent = constituent;
    } else {
        request.Constituent = constituent.left(tab).trimmed();
        request.Members = parseMemberList(constituent.mid(tab + 1));
    }
    return request;
}

QSqlRecord SampleSource::SampleColumns()
{
    QSqlRecord record;
    const auto add = [&record](const char* name, QMetaType::Type type) {
        record.append(QSqlField(QString::fromLatin1(name), QMetaType(type)));
    };
    add("chkIncludeSample", QMetaType::Bool);
    add("Constituent", QMetaType::QString);
    add("Well", QMetaType::QString);
    add("Date", QMetaType::Int);
    add("boolOutlier", QMetaType::Bool);
    add("Result", QMetaType::Double);
    add("Limit", QMetaType::Double);
    add("boolDetected", QMetaType::Bool);
    add("Unit", QMetaType::QString);
    return record;
}
