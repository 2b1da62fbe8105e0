// SampleSource: request parsing and the row structure.
#include "timeseries/data/SampleSource.h"

#include "studydb/GroupMemberList.h"

#include <QMetaType>
#include <QSqlField>

SampleRequest SampleRequest::ForLine(
    const QString& well, const QString& constituent, bool scatterGraph, bool manualOutliers)
{
    SampleRequest request;
    request.Well = well;
    request.ScatterGraph = scatterGraph;
    request.ManualOutliers = manualOutliers;
    // Only the first tab splits the text; any later tab stays in the member text handed to
    // GroupMemberList::Parse.
    const qsizetype tab = constituent.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        // With no tab the text is kept untrimmed and Members stays empty, which marks a single
        // event.
        request.Constituent = constituent;
    } else {
        request.Constituent = constituent.left(tab).trimmed();
        request.Members = GroupMemberList::Parse(constituent.mid(tab + 1));
    }
    return request;
}

QSqlRecord SampleSource::SampleColumns()
{
    QSqlRecord record;
    // Fields are appended in call order, which sets the column order of the record; each field
    // carries only a name and a type.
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
