// clsDB32API: the members of the merge, the batch and the unfinished merges,
// each done by the object's StudyMerge.
#include "studydb/clsDB32API.h"

#include "studydb/merge/StudyMerge.h"

// Each member here hands its arguments unchanged to merging and returns what that call returns.
// Output parameters such as MergeBatchID are filled by that call.
bool clsDB32API::StartBatchAdd(qint32& MergeBatchID)
{
    return merging->StartBatchAdd(MergeBatchID);
}

void clsDB32API::AddBatchSample(const QDate& SampleDate, const QString& Constituent,
    const QString& SamplePoint, double Result, double QLimit, const QString& orgQLimit,
    const QString& orgResult, qint64 FileSeek, qint32 BatchID)
{
    merging->AddBatchSample(SampleDate, Constituent, SamplePoint, Result, QLimit, orgQLimit,
        orgResult, FileSeek, BatchID);
}

void clsDB32API::EndBatchAdd(bool DontAlias)
{
    merging->EndBatchAdd(DontAlias);
}

// The FindAdd calls work on merging->batch. UpdateSample swaps in a batch of its own around them
// and puts the running one back afterwards, so a merge's open batch is not disturbed.
bool clsDB32API::FindAddSampleDate(const QDate& SampleDate, qint32& SampleDateIndex, qint32 BatchID)
{
    return merging->FindAddSampleDate(SampleDate, SampleDateIndex, BatchID);
}

bool clsDB32API::FindAddAE(const QString& Constituent, qint32& ConstituentIndex,
    qint32& ConstituentOrgIndex, qint32 EventID, bool Verbose)
{
    return merging->FindAddAE(Constituent, ConstituentIndex, ConstituentOrgIndex, EventID, Verbose);
}

bool clsDB32API::FindAddSamplePoint(const QString& SamplePoint, qint32& SamplePointIndex,
    qint32& SamplePointOrgIndex, qint32 EventID, bool Verbose)
{
    return merging->FindAddSamplePoint(
        SamplePoint, SamplePointIndex, SamplePointOrgIndex, EventID, Verbose);
}

void clsDB32API::MergeSampleData(const QString& DatFileName, const clsMergeFormat& MergeFormat,
    const QString& strComment, const MergeStart& start)
{
    merging->MergeSampleData(DatFileName, MergeFormat, strComment, start);
}

// The ask is moved into merging, so the caller's value is left moved-from.
void clsDB32API::SetMergeAsk(MergeAsk ask)
{
    merging->SetMergeAsk(std::move(ask));
}

bool clsDB32API::StudyTakesMerge()
{
    return merging->StudyTakesMerge();
}

QMultiHash<qint64, QByteArray> clsDB32API::MergeEarlierParts(const QString& DatFileName)
{
    return merging->MergeEarlierParts(DatFileName);
}

std::optional<MergeLog::EarlierMerge> clsDB32API::EarlierMerge(const QString& DatFileName,
    const MergeFileScan::Result* read, const MergeLog::CountProgress& progress, bool* stopped)
{
    return merging->EarlierMerge(DatFileName, read, progress, stopped);
}

FileAnswers clsDB32API::MergeAnswersFor(const QString& DatFileName)
{
    return merging->MergeAnswersFor(DatFileName);
}

bool clsDB32API::LooksForRecordsHeld(const QString& DatFileName)
{
    return merging->LooksForRecordsHeld(DatFileName);
}

RecordsHeld::Look clsDB32API::RecordsHeldOf(
    const RecordSample& sample, const clsMergeFormat& MergeFormat)
{
    return merging->RecordsHeldOf(sample, MergeFormat);
}

std::optional<RecordsHeld::Look> clsDB32API::RecordsHeldOf(const RecordSample& sample,
    const clsMergeFormat& MergeFormat, const std::function<bool(double done)>& progress)
{
    return merging->RecordsHeldOf(sample, MergeFormat, progress);
}

// The three gates are set through the StudyMerge class itself, not through merging, so this call
// reaches beyond this object's StudyMerge.
void clsDB32API::setRecordsHeldGate(LookGate gate)
{
    StudyMerge::setRecordsHeldGate(std::move(gate));
}

void clsDB32API::setRecordsNotHeldGate(LookGate gate)
{
    StudyMerge::setRecordsNotHeldGate(std::move(gate));
}

void clsDB32API::setUnfinishedMergeGate(LookGate gate)
{
    StudyMerge::setUnfinishedMergeGate(std::move(gate));
}

MergeFileScan::Sketches clsDB32API::MergeSketches()
{
    return merging->MergeSketches();
}

QList<MergeOverlap::Merge> clsDB32API::MergesHeldBy(
    const MergeFileScan::Result& read, const RecordsHeld::Look& look)
{
    return merging->MergesHeldBy(read, look);
}

bool clsDB32API::MergeToldNumbers() const
{
    return merging->MergeToldNumbers();
}

void clsDB32API::SetMergeProgressInterval(int milliseconds)
{
    merging->SetMergeProgressInterval(milliseconds);
}

void clsDB32API::SetRecordsPerCommit(int records)
{
    merging->SetRecordsPerCommit(records);
}

void clsDB32API::SetMergeIndexThreshold(qint64 records)
{
    merging->SetMergeIndexThreshold(records);
}

QList<clsDB32API::UnfinishedMerge> clsDB32API::UnfinishedMerges()
{
    return merging->UnfinishedMerges();
}

std::optional<QList<clsDB32API::UnfinishedMerge>> clsDB32API::UnfinishedMergesBesideTheWindow()
{
    return merging->UnfinishedMergesBesideTheWindow();
}

bool clsDB32API::HasUnfinishedMerges()
{
    return merging->HasUnfinishedMerges();
}

// merge is passed by non-const reference, so the call may change the caller's UnfinishedMerge.
bool clsDB32API::LookAtImportFile(UnfinishedMerge& merge, bool stoppable)
{
    return merging->LookAtImportFile(merge, stoppable);
}

QString clsDB32API::EndUnfinishedMerge(const UnfinishedMerge& merge, bool Keep, bool* stopped)
{
    return merging->EndUnfinishedMerge(merge, Keep, stopped);
}

bool clsDB32API::MergeUndoneWholeOnCancel(const QString& DatFileName, const MergeStart& start)
{
    return merging->MergeUndoneWholeOnCancel(DatFileName, start);
}

void clsDB32API::FinishUnfinishedMerge(const UnfinishedMerge& merge)
{
    merging->FinishUnfinishedMerge(merge);
}
