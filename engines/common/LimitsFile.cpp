// LimitsFile: the records of limits.in.
#include "engines/common/LimitsFile.h"

#include "engines/common/FixedColumns.h"

namespace LimitsFile {

using FixedColumns::RecordLayout;

std::string fullRecord(long long adverseEvent, long long comparator, const LimitsRecord& record)
{
    static const RecordLayout layout("(2I4,2F20.4,1X,A13,I4)");
    return FixedColumns::formatRecord(layout,
        {adverseEvent, comparator, record.limitRate, record.comparatorRate, record.method,
            record.exceedance});
}

std::string shortRecord(long long adverseEvent, long long comparator)
{
    static const RecordLayout layout("(2I4)");
    return FixedColumns::formatRecord(layout, {adverseEvent, comparator});
}

LimitsRecord readLimitsRecord(std::string_view line)
{
    // The indexes are taken as text: they are not used, and asterisks must not stop the read.
    static const RecordLayout layout("(2A4,2F20.4,1X,A13,I4)");
    thread_local std::vector<FixedColumns::FieldValue> values;
    FixedColumns::readRecord(line, layout, values);
    return LimitsRecord {values[2].real, values[3].real, values[4].text, values[5].integer};
}

} // namespace LimitsFile
