// StudySampleSource: the study's time-series query behind a sample source.
#include "timeseries/data/StudySampleSource.h"

#include "studydb/DatabaseError.h"
#include "studydb/clsDB32API.h"

namespace {

// The item text the query takes: the name, or for a group its name, a tab and
// its members quoted, each quote doubled.
[[nodiscard]] QString itemText(const SampleRequest& request)
{
    if (request.Members.isEmpty())
        return request.Constituent;
    QStringList quoted;
    for (QString name : request.Members)
        quoted.append(QLatin1Char('\'') + name.replace(QLatin1Char('\''), QLatin1String("''"))
            + QLatin1Char('\''));
    return request.Constituent + QLatin1Char('\t') + quoted.join(QLatin1Char(','));
}

} // namespace

StudySampleSource::StudySampleSource(std::function<clsDB32API*()> study) : m_study(std::move(study))
{
}

SampleReply StudySampleSource::Samples(const SampleRequest& request)
{
    SampleReply reply;
    clsDB32API* db = m_study ? m_study() : nullptr;
    if (!db) {
        reply.Error = QStringLiteral("There is no database currently open.");
        return reply;
    }
    try {
        std::optional<MemoryRecordset> rows = db->GetTSRecordset(
            request.Well, itemText(request), request.ScatterGraph, request.ManualOutliers);
        if (!rows) {
            reply.Error = QStringLiteral("There is no database currently open.");
            return reply;
        }
        reply.Rows = std::move(*rows);
        reply.Ok = true;
    } catch (const DatabaseError& error) {
        reply.Error = error.description();
    }
    return reply;
}

QDateTime StudySampleSource::ModificationTime() const
{
    clsDB32API* db = m_study ? m_study() : nullptr;
    return db ? db->Site().DBModTime : clsSite::EmptyDate();
}
