// MergeRecordCut: a line of an import file cut into a report record.
#include "import/MergeRecordCut.h"

#include "import/ImportTextReader.h"

#include <algorithm>

MergeRecordCut::MergeRecordCut(const clsMergeFormat& format) : format(format), cutter(format)
{
}

bool MergeRecordCut::cut(QByteArrayView line)
{
    // Cleared first, so that a refusal or a record from the previous line never carries over to
    // this one.
    refusal.clear();
    cutRecord = MergeLineCutter::Record();
    // The byte cutter settles most lines; only when it returns Undecided is the line decoded and
    // cut as text below.
    const MergeLineCutter::Verdict verdict = cutter.cut(line, cutRecord);
    if (verdict != MergeLineCutter::Verdict::Undecided)
        return verdict == MergeLineCutter::Verdict::Valid;
    // The plain path: cutRecord points into fields.
    fields = ParseLabData::RecordFields();
    ParseLabData::ExtractRecordFields(fields, ImportTextReader::decodeLine(line), format, refusal);
    // A refusal that is only whitespace counts as none.
    bool valid = refusal.trimmed().isEmpty();
    if (valid)
        valid = ParseLabData::ValidateRecord(fields, format, refusal, QStringLiteral("Drug"));
    // These point into the member fields, even for a refused line, so the record holds only until
    // the next cut overwrites them.
    cutRecord.adverseEvent = &fields.adverseEvent;
    cutRecord.drug = &fields.drug;
    cutRecord.numAEs = &fields.numAEs;
    cutRecord.numRisk = &fields.numRisk;
    cutRecord.date = &fields.date;
    cutRecord.reportDate = fields.reportDate;
    cutRecord.count = ParseLabData::CountValue(fields.numAEs, nullptr, format.CountLanguage());
    cutRecord.atRisk = ParseLabData::CountValue(fields.numRisk, nullptr, format.CountLanguage());
    return valid;
}

bool MergeRecordCut::Blank(QByteArrayView line)
{
    // An empty line is blank too, since all_of is true on an empty range; only the space counts,
    // not a tab.
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}
