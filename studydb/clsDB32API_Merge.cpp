// clsDB32API: the merge of an import text file into the open study.
//
// The file is read line by line (UTF-8 or Latin-1, any line ends); each line
// is cut into a report record by the merge format, checked, and added to one
// merge batch. What the merge does not take goes to a leftover file (.REC),
// byte for byte as read plus CR LF; a cancel kept by the user copies the
// unread rest to a continuation file (.DAT); a cancel with discard removes the
// whole batch. For every merge, records merged + leftover lines = the lines
// that are not blank. The merge log (the Settings of the merge's edit-log row)
// records the file, the computer and the outcome.
//
// Progress and the cancel code travel through the object's signals. The
// cancel code is looked at before every line; progress signals, which let the
// progress window handle pending events, are raised at most once per
// mergeProgressInterval milliseconds (every line when it is 0).
#include "clsDB32API.h"

#include "BatchAddState.h"
#include "FileUtils.h"
#include "ImportTextReader.h"
#include "ParseLabData.h"
#include "StringUtils.h"
#include "StudySql.h"
#include "StudyTransaction.h"
#include "System.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString clockTime(const QDateTime& when)
{
    return StringUtils::Format(when, QStringLiteral("h:mm:ss am/pm"));
}

// The leftover file of one merge: named at its first line, opened for each
// line (so a half-finished merge leaves whole lines), failures told once.
class LeftoverFile {
public:
    LeftoverFile(clsDB32API& owner, const QString& importFile)
        : owner(owner), importFile(importFile)
    {
    }

    QString name;     // full path once named, "" before and after an empty file is removed
    qint32 count = 0; // lines due for the file, written or not

    void append(const QByteArray& line, qint16& cancel)
    {
        ++count;
        if (name.isEmpty()) {
            name = FileUtils::MakeUniqueFileName(importFile, QStringLiteral("rec"));
            if (!name.isEmpty())
                emit owner.AlertMessage(
                    QStringLiteral("Leftover records are being saved to the file ") + name
                        + QStringLiteral("."),
                    cancel);
        }
        QFile file(name);
        const bool written = !name.isEmpty() && file.open(QIODevice::Append)
            && file.write(line) == line.size() && file.write("\r\n", 2) == 2;
        file.close();
        if (!written && !warned) {
            warned = true;
            emit owner.AlertMessage(QStringLiteral("Couldn't open the file ") + name
                    + QStringLiteral(" for saving a leftover record."),
                cancel);
        }
    }

    // The finishing steps: the file exists from here on, and is removed again
    // when it holds nothing.
    void finish()
    {
        if (name.isEmpty())
            name = FileUtils::MakeUniqueFileName(importFile, QStringLiteral("rec"));
        QFile file(name);
        if (file.open(QIODevice::Append))
            file.close();
        if (QFileInfo(name).size() == 0) {
            FileUtils::DeleteFileIfExists(name);
            name.clear();
        }
    }

private:
    clsDB32API& owner;
    QString importFile;
    bool warned = false; // the failure message has been shown
};

} // namespace

void clsDB32API::MergeSampleData(
    const QString& DatFileName, const clsMergeFormat& MergeFormat, const QString& strComment)
{
    if (!hasOpenStudy())
        return;
    qint16 cancel = 0;
    emit ProgressMessage(QStringLiteral(" Preparing to Merge..."), cancel);

    // The file is opened before the batch begins: a file that cannot be read
    // leaves no trace in the study.
    ImportTextReader reader;
    if (!reader.open(DatFileName)) {
        emit AlertMessage(QStringLiteral("Couldn't open the file ") + DatFileName
                + QStringLiteral(" for merging: ") + reader.errorString(),
            cancel);
        return;
    }
    const qint64 fileLength = reader.size();

    // A failure of the study outside the per-line handling ends the merge:
    // what is not yet committed is rolled back and the failure passes on.
    // The batch's statements are let go before its levels roll back.
    StudyTransaction uncommitted(*this, StudyTransaction::LaterLevels {});
    const auto dropBatch = qScopeGuard([this] { batch.reset(); });
    mergeBatch(reader, DatFileName, MergeFormat, strComment, fileLength);
}

void clsDB32API::mergeBatch(ImportTextReader& reader, const QString& DatFileName,
    const clsMergeFormat& MergeFormat, const QString& strComment, qint64 fileLength)
{
    qint16 cancel = 0;
    qint32 unused = 0;
    if (!StartBatchAdd(unused))
        return;
    const qint32 batchID = NextEditLogRecord(strComment,
        QStringLiteral("MergeFileName=") + DatFileName + CRLF + QStringLiteral("MergeFileLength=")
            + QString::number(fileLength) + CRLF + QStringLiteral("Computer=")
            + System::GetComputerNameString(),
        3);

    const QDateTime startTime = QDateTime::currentDateTime();
    qint32 merged = 0;
    LeftoverFile leftovers(*this, DatFileName);
    QString continuation;

    emit ProgressMessage(QStringLiteral("Merging ") + DatFileName, cancel);
    emit InfoMessage(
        QStringLiteral("Started merging data at ") + clockTime(startTime) + QStringLiteral("."),
        cancel);
    emit ProgressMessage(DatFileName, cancel);

    QElapsedTimer sinceProgress;
    bool progressShown = false;
    auto progressDue = [&]() {
        if (mergeProgressInterval <= 0)
            return true;
        if (progressShown && sinceProgress.elapsed() < mergeProgressInterval)
            return false;
        return true;
    };

    ParseLabData::RecordFields record;
    QString line;
    QString error;
    enum class Outcome { EndOfFile, Keep, Discard, ReadFailure } outcome = Outcome::EndOfFile;
    while (true) {
        if (reader.atEnd())
            break;
        const bool due = progressDue();
        if (due && (mergeProgressInterval > 0 || merged % 50 == 0))
            emit ProgressMessage(
                QStringLiteral("Merging record ") + QString::number(merged), cancel);
        const qint64 position = reader.pos();
        if (cancel == 1) {
            outcome = Outcome::Keep;
            break;
        }
        if (cancel == 2 || cancel == -1) {
            outcome = Outcome::Discard;
            break;
        }
        reader.readLine(line);
        if (due && fileLength > 0)
            emit PercentComplete(float(position) / float(fileLength), cancel);
        if (due) {
            progressShown = true;
            sinceProgress.restart();
        }

        bool valid = false;
        error.clear();
        try {
            record = ParseLabData::RecordFields();
            ParseLabData::ExtractRecordFields(record, line, MergeFormat, error);
            valid = error.trimmed().isEmpty();
            const QString countText = record.numAEs;
            const QString riskText = record.numRisk;
            if (valid)
                valid = ParseLabData::ValidateRecord(
                    record, MergeFormat, error, QStringLiteral("Drug"));
            if (valid) {
                AddBatchSample(record.reportDate, record.adverseEvent, record.drug,
                    float(ParseLabData::CountValue(countText)),
                    float(ParseLabData::CountValue(riskText)), riskText, countText, position + 1,
                    batchID);
                ++merged;
            }
        } catch (const std::exception& failure) {
            // A record the study refuses is not merged: it goes to the leftover
            // file with the others, so that nothing read is lost.
            const DatabaseError* database = dynamic_cast<const DatabaseError*>(&failure);
            const QString description
                = database ? database->description() : QString::fromUtf8(failure.what());
            emit AlertMessage(QStringLiteral("Error # ")
                    + QString::number(database ? database->number() : 0) + QStringLiteral(": '")
                    + description.trimmed()
                    + QStringLiteral("' occurred during merging the record; Adverse Event: ")
                    + record.adverseEvent + QStringLiteral(", Drug: ") + record.drug
                    + QStringLiteral(", Date: ") + record.date
                    + QStringLiteral(".  It was invalidated and merging will continue."),
                cancel);
            valid = false;
        }
        if (!valid && !StringUtils::Trim(line).isEmpty())
            leftovers.append(reader.rawLine(), cancel);
    }

    // A file that cannot be read to its end (it shrank, or a read failed) ends
    // the merge as interrupted: what was merged stays, nothing says completed.
    if (outcome == Outcome::EndOfFile && reader.failed()) {
        outcome = Outcome::ReadFailure;
        emit AlertMessage(QStringLiteral("The file ") + DatFileName
                + QStringLiteral(" could not be read to its end (") + reader.errorString()
                + QStringLiteral("); merging stopped after ") + QString::number(merged)
                + QStringLiteral(" records."),
            cancel);
    }

    if (outcome == Outcome::Discard) {
        emit AlertMessage(
            QStringLiteral("Merge cancelled, discarding any items merged so far..."), cancel);
        batch.reset();
        CommitTrans();
        reader.close();
        RemoveMergedBatch(batchID);
        emit AlertMessage(QStringLiteral("Merged items removed."), cancel);
        return;
    }

    if (outcome == Outcome::EndOfFile) {
        const QDateTime endTime = QDateTime::currentDateTime();
        emit InfoMessage(QStringLiteral("DONE.  Merged ") + QString::number(merged)
                + QStringLiteral(" records in ")
                + QString::number(startTime.toSecsSinceEpoch() > endTime.toSecsSinceEpoch()
                        ? 0
                        : endTime.toSecsSinceEpoch() - startTime.toSecsSinceEpoch())
                + QStringLiteral(" seconds"),
            cancel);
        emit ProgressMessage(
            QStringLiteral("Completed merging at ") + clockTime(endTime) + QStringLiteral("."),
            cancel);
        emit PercentComplete(1.0f, cancel);
    } else if (outcome == Outcome::Keep) {
        emit AlertMessage(
            QStringLiteral("Merge cancelled, keeping samples merged so far..."), cancel);
        continuation = FileUtils::MakeUniqueFileName(DatFileName, QStringLiteral("dat"));
        emit AlertMessage(QStringLiteral("To resume from this point, merge the file ")
                + continuation + QStringLiteral(" at a later time."),
            cancel);
        QFile rest(continuation);
        bool copied = rest.open(QIODevice::Append);
        while (copied && reader.readLine(line))
            copied = rest.write(reader.rawLine()) == reader.rawLine().size()
                && rest.write("\r\n", 2) == 2;
        rest.close();
        if (!copied)
            emit AlertMessage(
                QStringLiteral("Couldn't write the file ") + continuation + QStringLiteral("."),
                cancel);
    }

    // Finishing: the batch becomes final, the leftover file stays only when
    // it holds something, and the merge log is completed.
    EndBatchAdd(true);
    reader.close();
    leftovers.finish();
    const QString count = QString::number(merged);
    const bool interrupted = outcome != Outcome::EndOfFile;
    QStringList closing;
    if (leftovers.name.isEmpty()) {
        if (outcome != Outcome::ReadFailure)
            emit ProgressMessage(DatFileName + QStringLiteral(" merged OK"), cancel);
        closing << (!interrupted ? QStringLiteral("Status=Merge completed without leftovers")
                                 : QStringLiteral("Status=Merge interrupted after ") + count
                    + QStringLiteral(" records, without leftovers"))
                << QStringLiteral("RecordsMerged=") + count;
    } else {
        emit AlertMessage(DatFileName + QStringLiteral(" merged with ")
                + QString::number(leftovers.count) + QStringLiteral(" leftovers"),
            cancel);
        closing << (!interrupted ? QStringLiteral("Status=Merge completed with leftovers")
                                 : QStringLiteral("Status=Merge interrupted after ") + count
                    + QStringLiteral(" records, with leftovers"))
                << QStringLiteral("RecordsMerged=") + count
                << QStringLiteral("RejectFile=") + leftovers.name
                << QStringLiteral("RejectCount=") + QString::number(leftovers.count);
    }
    if (!continuation.isEmpty())
        closing << QStringLiteral("ContinueFile=") + continuation;
    AppendEditLogSettings(batchID, closing.join(CRLF));
    saveStudySetting(QStringLiteral("Main"), QStringLiteral("DBModTime"),
        QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss MM-dd-yyyy")));
}

bool clsDB32API::AlreadyMerged(const QString& strDBFileName, const QString& MergeFile,
    const clsMergeFormat& MergeFormat, const QString& strLocationName)
{
    if (MergeFile.trimmed().isEmpty())
        return false;
    ImportTextReader reader;
    if (!reader.open(MergeFile))
        throw DatabaseError(QStringLiteral("Couldn't open the file ") + MergeFile
            + QStringLiteral(": ") + reader.errorString());
    // A connection of its own, read-only: the study may be another file.
    QSqlDatabase study = StudySql::Open(strDBFileName, true);
    int tested = 0;
    bool allFound = true;
    try {
        QSqlQuery find = StudySql::Prepare(study,
            QStringLiteral(
                "SELECT \"AE\".\"Name\", \"Drug\".\"Name\" FROM \"Report\""
                " INNER JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"AEID\""
                " INNER JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"DrugID\""
                " INNER JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""
                " WHERE \"SampleDate\".\"Date\" = ?"));
        QString line;
        QString error;
        while (tested <= 10 && reader.readLine(line)) {
            ParseLabData::RecordFields record;
            error.clear();
            ParseLabData::ExtractRecordFields(record, line, MergeFormat, error);
            if (!error.trimmed().isEmpty()
                || !ParseLabData::ValidateRecord(record, MergeFormat, error, strLocationName)
                || !record.reportDate.isValid())
                continue;
            // Names compare as the merge matches them: trimmed and folded.
            const QString ae = BatchAddState::nameKey(record.adverseEvent);
            const QString drug = BatchAddState::nameKey(record.drug);
            find.bindValue(0, StudySql::DateText(record.reportDate));
            StudySql::Exec(find);
            bool found = false;
            while (!found && find.next())
                found = BatchAddState::nameKey(find.value(0).toString()) == ae
                    && BatchAddState::nameKey(find.value(1).toString()) == drug;
            find.finish();
            allFound = allFound && found;
            ++tested;
        }
    } catch (...) {
        StudySql::Close(study);
        throw;
    }
    StudySql::Close(study);
    return tested > 0 && allFound;
}
