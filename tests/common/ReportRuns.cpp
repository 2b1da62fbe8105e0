// ReportRuns: the format and the selections of the tests' runs on report files.
#include "ReportRuns.h"

#include "studydb/clsDB32API.h"

#include <QDate>
#include <QList>
#include <QPair>

#include <algorithm>

namespace ReportRuns {

clsMergeFormat delimitedFormat(const QString& delimiter, int dateFormat)
{
    clsMergeFormat format;
    // Field position p reads entry p, so the fields are taken in file order.
    format.Delimited = true;
    format.Delimiter = delimiter;
    format.DateFormat = dateFormat;
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;
    return format;
}

bool selectForRuns(clsDB32API& study, bool inter)
{
    // Each pair is an id and whether it is chosen; all takes the adverse events first, then the
    // drugs.
    QList<QPair<qint32, bool>> all, aspirin, beta;
    for (auto rows = study.DataMember(NamedRecordset::AE); rows && rows->next();)
        all.append({rows->value(0).toInt(), true});
    for (auto rows = study.DataMember(NamedRecordset::Drug); rows && rows->next();) {
        // Only a drug named exactly "Aspirin" is chosen for the background and left out of the
        // comparator; every other drug the reverse.
        const bool isAspirin = rows->value(1).toString() == QLatin1String("Aspirin");
        aspirin.append({rows->value(0).toInt(), isAspirin});
        beta.append({rows->value(0).toInt(), !isAspirin});
        all.append({rows->value(0).toInt(), true});
    }
    // Only the total is checked, before anything is saved, so a false answer leaves the study
    // untouched.
    if (all.size() != 4)
        return false;
    // With two of each, mid(0, 2) is the two adverse events and mid(2) the two drugs.
    study.SaveSelectionsFromListbox(
        all.mid(0, 2), QStringLiteral("Selected"), QStringLiteral("AE"));
    study.SaveSelectionsFromListbox(aspirin, QStringLiteral("Background"), QStringLiteral("Drug"));
    study.SaveSelectionsFromListbox(beta, QStringLiteral("Comparator"), QStringLiteral("Drug"));
    study.SaveSelectionsFromListbox(all.mid(2), QStringLiteral("Intra"), QStringLiteral("Drug"));
    study.SaveStatisticalOptions(0, 100, 0, 99);
    // An empty answer saves no windows; each window gets the same three dates.
    for (const TimeWindowRow& w : study.GetTimeWindows(inter).value_or(QList<TimeWindowRow>()))
        study.SaveTimeWindows(w.ID, QDate(2010, 1, 1), QDate(2010, 1, 1), QDate(2010, 12, 31));
    return true;
}

bool hasRow(const QList<QStringList>& rows, const QString& pattern)
{
    // "A|?|3" splits into three cells: a row matches when it has exactly three, the first "A" and
    // the third "3"; an empty pattern is one empty cell.
    const QStringList want = pattern.split(QLatin1Char('|'));
    return std::any_of(rows.begin(), rows.end(), [&](const QStringList& row) {
        if (row.size() != want.size())
            return false;
        for (int i = 0; i < want.size(); ++i)
            if (want[i] != QLatin1String("?") && want[i] != row[i])
                return false;
        return true;
    });
}

} // namespace ReportRuns
