// clsDB32API: the study database object.
#include "studydb/clsDB32API.h"

#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/System.h"
#include "app/TypeConvUtils.h"
#include "platform/StudyFileGuard.h"
#include "studydb/DatabaseCreation.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudyContinuity.h"
#include "studydb/StudyFileWatch.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudySql.h"
#include "studydb/StudyTransaction.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/backup/ChangeJournal.h"
#include "studydb/backup/CommitMark.h"
#include "studydb/backup/SessionBackup.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/merge/StudyMerge.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace {

// File name of the study's own rows in its settings table.
const QString StudyFile = QStringLiteral("DB32Api");

// A stored modification time: the merge writes "HH:MM:SS MM-DD-YYYY"; ISO forms
// are accepted as well. The empty date for anything else.
[[nodiscard]] QDateTime recogniseDateTime(const QString& stored)
{
    const QString text = stored.trimmed();
    for (const QString& pattern : {QStringLiteral("HH:mm:ss MM-dd-yyyy"),
             QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("MM-dd-yyyy HH:mm:ss")}) {
        const QDateTime when = QDateTime::fromString(text, pattern);
        if (when.isValid())
            return when;
    }
    for (const QString& pattern : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("MM-dd-yyyy")}) {
        const QDate day = QDate::fromString(text, pattern);
        if (day.isValid())
            return QDateTime(day, QTime(0, 0));
    }
    return clsSite::EmptyDate();
}

[[nodiscard]] QString savepointName(int level)
{
    return QStringLiteral("vx_level_%1").arg(level);
}

// Runs the statement with the texts bound to its placeholders, in their order.
void execTexts(QSqlQuery& query, const QStringList& texts)
{
    for (int i = 0; i < texts.size(); ++i)
        query.bindValue(i, StudySql::Text(texts.at(i)));
    StudySql::Exec(query);
}

} // namespace

clsDB32API::clsDB32API(QObject* parent)
    : QObject(parent),
      fileWatch(std::make_unique<StudyFileWatch>(*this)),
      sessionBackup(std::make_unique<SessionBackup>(*this)),
      merging(std::make_unique<StudyMerge>(*this))
{
    site.filename = QString();
}

clsDB32API::~clsDB32API()
{
    sessionBackup->closeBackup();
    closeConnection();
}

bool clsDB32API::StepUnderWay() const
{
    if (!hasOpenStudy())
        return false;
    if (isBusy() || intTransactionDepth > 0)
        return true;
    sqlite3* handle = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    return handle && sqlite3_get_autocommit(handle) == 0;
}

void clsDB32API::Close()
{
    if (!hasOpenStudy())
        return;
    const QSignalBlocker quiet(this);
    sessionBackup->closeBackup();
    closeConnection();
}

int clsDB32API::NoteOwnCommit(void* study)
{
    return StudyFileWatch::NoteOwnCommit(static_cast<clsDB32API*>(study)->fileWatch.get());
}

void clsDB32API::DBOK(qint16& DBOK, qint32& ErrorNumber, QString& ErrorString)
{
    if (!StillAtItsPath()) {
        DBOK = -1;
        return;
    }
    QSqlQuery probe(studyConnection());
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next()) {
        const QSqlError failure = probe.lastError();
        DBOK = -3;
        ErrorNumber = failure.nativeErrorCode().toInt();
        ErrorString = failure.databaseText();
        return;
    }
    DBOK = 0;
}

bool clsDB32API::StillAtItsPath() const
{
    return hasOpenStudy() && !fileWatch->overwrittenNow() && lock.stillAt(site.filename);
}

void clsDB32API::RefuseIfNotAtItsPath(const QString& action, const QString& nothingDone) const
{
    if (!hasOpenStudy() || StillAtItsPath())
        return;
    // SQLite would refuse the change only as it writes, calling the study
    // read-only, and a reader by the file's name would read another file;
    // said as it is, before anything is begun.
    throw DatabaseError(notTheStudyText(action, nothingDone), StudyWriteFailure::NotTheStudy);
}

QString clsDB32API::NoNameLeftAdvice()
{
    return QStringLiteral(" Close the study: as it closes, Vigitrax tells what it kept of it "
                          "and where.");
}

QString clsDB32API::notTheStudyText(const QString& action, const QString& nothingDone) const
{
    const bool overwritten = lock.overwritten();
    const QString whereNow = overwritten ? QString() : lock.whereNow();
    QString text = StudyWriteFailure::Message(
                       action, site.filename, StudyWriteFailure::Moved(site.filename, whereNow))
        + QLatin1Char(' ') + nothingDone;
    // A file with no name left (another moved over it, or it went to another
    // disk) cannot be opened again from anywhere: its closing tells what was
    // kept of it.
    if (!overwritten && !whereNow.isEmpty())
        return text + QStringLiteral(" Close the study, then open it from where its file is now.");
    if (!overwritten)
        return text + NoNameLeftAdvice();
    const QString backup = sessionBackup->backupOfLeftStudy();
    if (backup.isEmpty())
        return text
            + QStringLiteral(" It has no backup: none was made when it was opened. Close the "
                             "study.");
    // Changed since it was opened, the study is rebuilt as it closes: the
    // backup alone would lose the session's changes.
    if (fileWatch->changedSinceOpened)
        return text
            + QStringLiteral(" Its backup %1 holds the study as it was when it was opened, "
                             "without the changes made since.")
                  .arg(backup)
            + NoNameLeftAdvice();
    return text
        + QStringLiteral(" Its backup %1 holds the study as it was when it was opened: close "
                         "the study, then copy %1 to a name ending in .vxs and open that copy.")
              .arg(backup);
}

QString clsDB32API::StudyBusyText()
{
    return QStringLiteral(
        "The study is busy with the work under way and cannot be used until it has ended.");
}

void clsDB32API::refuseWhileBusy() const
{
    if (isBusy())
        throw DatabaseError(StudyBusyText());
}

const QSqlDatabase& clsDB32API::studyConnection() const
{
    refuseWhileBusy();
    if (fileWatch->overwrittenNow())
        throw DatabaseError(notTheStudyText(QStringLiteral("use"),
                                QStringLiteral("Nothing was read from it or written into it.")),
            StudyWriteFailure::NotTheStudy);
    return cnnCurrentSiteConnection;
}

clsSite& clsDB32API::Site()
{
    LoadSiteInfo();
    return site;
}

bool clsDB32API::LoadSite(const QString& NewStudyFile)
{
    refuseWhileBusy();
    const QString trimmed = NewStudyFile.trimmed();
    if (!trimmed.isEmpty()) {
        // "The same study" means the same file: names that differ only in letter
        // case are two files on Linux, so canonical paths decide.
        const QString current = QFileInfo(site.filename).canonicalFilePath();
        const bool sameFile = !current.isEmpty() ? QFileInfo(trimmed).canonicalFilePath() == current
                                                 : trimmed == site.filename;
        if (hasOpenStudy() && !sameFile) {
            sessionBackup->closeBackup();
            CloseRecordsets();
            closeConnection();
        }
        site.filename = NewStudyFile;
    }
    if (!hasOpenStudy()) {
        if (site.filename.trimmed().isEmpty())
            return false;
        if (!QFileInfo(site.filename).isFile())
            return false;
        OpenSiteConnection(site.filename);
    }
    LoadSiteInfo();
    return RefreshMergeRecordsets();
}

bool clsDB32API::RefreshMergeRecordsets()
{
    // The cached table recordsets are prepared statements, made on first use
    // per open study (statement()); an open connection is all they need.
    return hasOpenStudy();
}

void clsDB32API::AdoptLock(StudyLock&& held)
{
    refuseWhileBusy();
    lock = std::move(held);
}

void clsDB32API::OpenSiteConnection(const QString& file)
{
    site.filename = file;
    if (!lock.stillAt(file) && !lock.acquire(file))
        throw DatabaseError(QStringLiteral("%1 is in use by another program.").arg(file));
    try {
        cnnCurrentSiteConnection = StudySql::Open(file);
        QString reason;
        if (!StudySql::IsStudy(cnnCurrentSiteConnection, &reason))
            throw DatabaseError(
                QStringLiteral("%1 is not a study: %2.").arg(QFileInfo(file).fileName(), reason));
        // After the first read, which puts back a change a crashed program
        // left half done: from here on, every write is the connection's own
        // or another program's.
        fileWatch->watchFile();
        // Nothing the program writes for the user lands in the study's file.
        guarded = lock.stamp();
        if (guarded.valid)
            StudyFileGuard::Hold(file, guarded.device, guarded.inode);
        // A study left without its report index opens without it: the
        // opening builds it where the user sees it (ReportIndex).
    } catch (const DatabaseError& failure) {
        // The backup made for this opening goes while the study is still ours.
        sessionBackup->deleteBackup();
        closeConnection();
        if (StudySql::IsBusyError(failure))
            throw StudySql::OpenFailure(file, failure);
        throw;
    }
    LoadSiteInfo();
}

void clsDB32API::closeConnection()
{
    // The journal's hooks go before the connection does; so does its file,
    // which served the closing (KeepLeftStudy).
    sessionBackup->ConnectionClosing();
    statements.clear();
    if (cnnCurrentSiteConnection.isValid())
        StudySql::Close(cnnCurrentSiteConnection);
    // Closing ends every open transaction; a later commit must not act on the
    // next study's connection.
    intTransactionDepth = 0;
    if (guarded.valid)
        StudyFileGuard::Release(guarded.device, guarded.inode);
    guarded = {};
    lock.release();
    fileWatch->Forget();
}

namespace {

// The connection's busy wait in ms: how long a statement waits for another
// program's lock before it fails with SQLITE_BUSY.
[[nodiscard]] int busyWaitOf(sqlite3* db)
{
    sqlite3_stmt* pragma = nullptr;
    int wait = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &pragma, nullptr) == SQLITE_OK
        && sqlite3_step(pragma) == SQLITE_ROW)
        wait = sqlite3_column_int(pragma, 0);
    sqlite3_finalize(pragma);
    return std::max(0, wait);
}

// One read of the study's schema, the read the closing makes (closeBackup),
// waiting as the connection's busy wait is set: SQLITE_BUSY while another
// program holds the study locked.
[[nodiscard]] int readSchema(sqlite3* db)
{
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

// Between two tries while another program holds the study: the progress
// window's events run after each, a few times a second.
constexpr int HolderBeatMs = 50;

} // namespace

bool clsDB32API::HeldByAnotherProgram()
{
    if (!hasOpenStudy() || !lock.held() || isBusy())
        return false;
    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    const int wait = busyWaitOf(db);
    sqlite3_busy_timeout(db, 0);
    const bool held = readSchema(db) == SQLITE_BUSY;
    sqlite3_busy_timeout(db, wait);
    return held;
}

void clsDB32API::AwaitOtherProgram()
{
    if (!hasOpenStudy() || !lock.held())
        return;
    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    // As long as the closing's own read would have waited, but in short
    // tries, so that the windows answer between them.
    const int patience = busyWaitOf(db);
    sqlite3_busy_timeout(db, 0);
    qint16 ignored = 0;
    raise(&clsDB32API::ProgressMessage,
        QStringLiteral("Waiting for another program to let go of ")
            + QFileInfo(site.filename).fileName(),
        ignored);
    QElapsedTimer waited;
    waited.start();
    int rc = readSchema(db);
    while (rc == SQLITE_BUSY && waited.elapsed() < patience) {
        raise(&clsDB32API::PercentComplete, float(double(waited.elapsed()) / patience), ignored);
        QThread::msleep(HolderBeatMs);
        rc = readSchema(db);
    }
    if (rc == SQLITE_BUSY)
        return; // the busy wait stays at none: it has been waited
    sqlite3_busy_timeout(db, patience);
    raise(&clsDB32API::PercentComplete, 1.0f, ignored);
}

std::optional<StudyReadFailure::KeptAtClose> clsDB32API::KeepLeftStudy()
{
    return sessionBackup->KeepLeftStudy();
}

bool clsDB32API::SaveLeftStudyAgain(StudyReadFailure::KeptAtClose& kept)
{
    return sessionBackup->SaveLeftStudyAgain(kept);
}

bool clsDB32API::ClosingCopiesStudy() const
{
    return sessionBackup->ClosingCopiesStudy();
}

void clsDB32API::RecordChanges()
{
    sessionBackup->RecordChanges();
}

void clsDB32API::CloseRecordsets()
{
    statements.clear();
}

QSqlQuery& clsDB32API::statement(const QString& sql)
{
    // The study's connection, looked at as every use of the study is, also
    // for a statement prepared before.
    const QSqlDatabase& study = studyConnection();
    auto found = statements.find(sql);
    if (found == statements.end())
        found = statements.insert(sql, StudySql::Prepare(study, sql));
    return found.value();
}

// ---- transactions ---------------------------------------------------------
// The outermost level is a plain transaction and every level inside it a
// savepoint: committing the outermost commits, and rolling back a level undoes
// the work of every level inside it, committed or not. (Were the outermost a
// savepoint as well, SQLite would keep the undo pages of every statement of
// the transaction in a temporary file, a page written for each page a
// statement changes.) Inside a transaction someone else opened on the
// connection, the outermost level is a savepoint.

bool clsDB32API::BeginTrans()
{
    if (!hasOpenStudy())
        return false;
    if (intTransactionDepth == 0
        && sqlite3_get_autocommit(SqliteStatement::handleOf(studyConnection()))) {
        StudySql::Run(studyConnection(), QStringLiteral("BEGIN"));
        outermostIsTransaction = true;
    } else {
        StudySql::Run(studyConnection(),
            QStringLiteral("SAVEPOINT ") + savepointName(intTransactionDepth + 1));
        if (intTransactionDepth == 0)
            outermostIsTransaction = false;
    }
    ++intTransactionDepth;
    return true;
}

void clsDB32API::CommitTrans()
{
    if (intTransactionDepth <= 0)
        return;
    if (intTransactionDepth == 1)
        fileWatch->markBeforeCommit();
    if (intTransactionDepth == 1 && outermostIsTransaction)
        StudySql::Run(studyConnection(), QStringLiteral("COMMIT"));
    else
        StudySql::Run(
            studyConnection(), QStringLiteral("RELEASE ") + savepointName(intTransactionDepth));
    --intTransactionDepth;
}

void clsDB32API::CommitTrans(const std::function<void()>& beat)
{
    if (!beat || intTransactionDepth != 1 || !outermostIsTransaction) {
        CommitTrans();
        return;
    }
    // The connection is the thread's alone until the commit returns: the
    // object is busy, so that nothing the beat lets run reaches the study.
    sqlite3* handle = SqliteStatement::handleOf(studyConnection());
    fileWatch->markBeforeCommit();
    std::exception_ptr failed;
    std::unique_ptr<QThread> committer(QThread::create([handle, &failed] {
        try {
            SqliteStatement::exec(handle, "COMMIT");
        } catch (...) {
            failed = std::current_exception();
        }
    }));
    ++busyDepth;
    const auto idle = qScopeGuard([this] { --busyDepth; });
    constexpr int CommitBeatMs = 100;
    std::exception_ptr escaped;
    committer->start();
    while (!committer->wait(QDeadlineTimer(CommitBeatMs))) {
        if (escaped)
            continue;
        try {
            beat();
        } catch (...) {
            escaped = std::current_exception();
        }
    }
    if (failed)
        std::rethrow_exception(failed);
    --intTransactionDepth;
    if (escaped)
        std::rethrow_exception(escaped);
}

void clsDB32API::RollbackTrans()
{
    if (intTransactionDepth <= 0)
        return;
    // After a full disk, an I/O error or a busy commit SQLite may have rolled
    // the whole transaction back itself: every level is gone then.
    if (sqlite3_get_autocommit(SqliteStatement::handleOf(studyConnection()))) {
        intTransactionDepth = 0;
        return;
    }
    if (intTransactionDepth == 1 && outermostIsTransaction) {
        StudySql::Run(studyConnection(), QStringLiteral("ROLLBACK"));
    } else {
        const QString name = savepointName(intTransactionDepth);
        fileWatch->SavepointRolledBack();
        StudySql::Run(studyConnection(), QStringLiteral("ROLLBACK TO ") + name);
        StudySql::Run(studyConnection(), QStringLiteral("RELEASE ") + name);
    }
    --intTransactionDepth;
}

// ---- creation ---------------------------------------------------------------

void clsDB32API::MakeVigitraxDatabase(const QString& Pathname, float VersionNum,
    const QString& strStudyName, const QString& strAuthor, const QString& strComment)
{
    qint16 cancelled = 0;
    raise(
        &clsDB32API::AlertMessage, QStringLiteral(" Creating new study in ") + Pathname, cancelled);
    if (cancelled != 0)
        return;
    if (hasOpenStudy())
        throw DatabaseError(
            QStringLiteral("A study is already open; close it before creating %1.").arg(Pathname));

    DatabaseCreation::CreateStudyFile(Pathname, VersionNum);
    site.filename = Pathname;
    try {
        OpenSiteConnection(site.filename);
        saveStudySetting(QStringLiteral("Study"), QStringLiteral("Name"), strStudyName);
        saveStudySetting(QStringLiteral("Study"), QStringLiteral("Author"), strAuthor);
        saveStudySetting(QStringLiteral("Study"), QStringLiteral("Comment"), strComment);
        saveStudySetting(
            QStringLiteral("Study"), QStringLiteral("UniqueID"), System::CreateGUIDString());
    } catch (const DatabaseError&) {
        closeConnection();
        // A study without its identity rows is not a whole study.
        QFile::remove(Pathname);
        throw;
    }
    closeConnection();
}

// ---- settings table ---------------------------------------------------------

QString clsDB32API::storedSetting(const QString& file, const QString& section, const QString& key)
{
    QSqlQuery& query
        = statement(QStringLiteral("SELECT \"Value\" FROM \"INISettings\" WHERE \"FileName\" = ? "
                                   "AND \"Section\" = ? AND \"Tag\" = ?"));
    execTexts(query, {file, section, key});
    QString stored;
    if (query.next())
        stored = TypeConvUtils::NullToString(query.value(0));
    query.finish();
    return stored;
}

void clsDB32API::ReadINISetting(const QString& strSection, const QString& strKeyName,
    const QString& strDefault, const QString& strFile, QVariantList& retval, int intNumEl,
    qint32 intType, int UseINIFile)
{
    int choice = UseINIFile;
    const QString file = INISettings::ResolveSettingsFileName(strFile, choice);
    QString stored;
    if (hasOpenStudy())
        stored = storedSetting(file, strSection, strKeyName);
    INISettings::ConvertSettingValues(stored, intNumEl, strDefault, retval, intType,
        QStringLiteral(","), QStringLiteral("."), false);
}

void clsDB32API::SaveINISetting(const QString& strSection, const QString& strKeyName,
    const QString& strValue, const QString& strFile, int UseINIFile)
{
    int choice = UseINIFile;
    const QString file = INISettings::ResolveSettingsFileName(strFile, choice);
    if (!hasOpenStudy())
        return;
    QSqlQuery& update
        = statement(QStringLiteral("UPDATE \"INISettings\" SET \"Value\" = ? WHERE \"FileName\" = "
                                   "? AND \"Section\" = ? AND \"Tag\" = ?"));
    execTexts(update, {strValue, file, strSection, strKeyName});
    if (update.numRowsAffected() > 0)
        return;
    // No row yet (also when the table holds no row at all): add it.
    QSqlQuery& insert
        = statement(QStringLiteral("INSERT INTO \"INISettings\" (\"FileName\", \"Section\", "
                                   "\"Tag\", \"Value\") VALUES (?, ?, ?, ?)"));
    execTexts(insert, {file, strSection, strKeyName, strValue});
}

QVariant clsDB32API::readOne(
    const QString& section, const QString& key, const QString& defaultText, qint32 type)
{
    QVariantList values;
    ReadINISetting(section, key, defaultText, StudyFile, values, 1, type, INISettings::UseStore);
    return values.value(0);
}

void clsDB32API::saveStudySetting(const QString& section, const QString& key, const QString& value)
{
    SaveINISetting(section, key, value, StudyFile, INISettings::UseStore);
}

// ---- identity -----------------------------------------------------------------

void clsDB32API::LoadSiteInfo()
{
    // Read whole before the record changes: a study that cannot be read leaves
    // the record, its file name above all, as it was.
    clsSite loaded;
    const QString path = site.filename;
    loaded.filename = path;
    // The name is read whole: a list read would cut "Trial, phase 2" at its comma
    // and drop a name's double quotes.
    loaded.Name
        = readOne(QStringLiteral("Study"), QStringLiteral("Name"), path, INISettings::TypeWholeText)
              .toString();
    loaded.StudyID = readOne(QStringLiteral("Study"), QStringLiteral("UniqueID"),
        QStringLiteral(" "), INISettings::TypeText)
                         .toString();
    loaded.DBModTime = recogniseDateTime(readOne(QStringLiteral("Main"),
        QStringLiteral("DBModTime"), QStringLiteral(" "), INISettings::TypeText)
                                             .toString());
    site.copy(loaded);
}

void clsDB32API::GetUserDBFields(QString& strStudyName, QString& strAuthor, QString& strComment)
{
    strStudyName = readOne(
        QStringLiteral("Study"), QStringLiteral("Name"), QString(), INISettings::TypeWholeText)
                       .toString();
    strAuthor = readOne(
        QStringLiteral("Study"), QStringLiteral("Author"), QString(), INISettings::TypeWholeText)
                    .toString();
    strComment = readOne(
        QStringLiteral("Study"), QStringLiteral("Comment"), QString(), INISettings::TypeWholeText)
                     .toString();
}

void clsDB32API::SaveUserDBFields(
    const QString& strStudyName, const QString& strAuthor, const QString& strComment)
{
    StudyTransaction transaction(*this);
    saveStudySetting(QStringLiteral("Study"), QStringLiteral("Name"), strStudyName);
    saveStudySetting(QStringLiteral("Study"), QStringLiteral("Author"), strAuthor);
    saveStudySetting(QStringLiteral("Study"), QStringLiteral("Comment"), strComment);
    transaction.commit();
    // The record takes the saved name without reading it back: reading is
    // another matter, which the caller tells as such.
    site.Name = strStudyName;
}

// ---- option accessors ---------------------------------------------------------

void clsDB32API::GetStatisticalOptions(
    qint16& intOrder, qint32& intMin, qint16& intTrend, qint16& intConf)
{
    const QString section = QStringLiteral("Options");
    intOrder = qint16(
        readOne(section, QStringLiteral("Order"), QStringLiteral("0"), INISettings::TypeInteger)
            .toInt());
    intMin = readOne(
        section, QStringLiteral("BackgroundMin"), QStringLiteral("100"), INISettings::TypeLong)
                 .toInt();
    intTrend = qint16(
        readOne(section, QStringLiteral("TrendType"), QStringLiteral("0"), INISettings::TypeInteger)
            .toInt());
    intConf = qint16(readOne(
        section, QStringLiteral("TrendConf"), QStringLiteral("99"), INISettings::TypeInteger)
                         .toInt());
}

void clsDB32API::SaveStatisticalOptions(
    qint16 intOrder, qint32 intMin, qint16 intTrend, qint16 intConf)
{
    const QString section = QStringLiteral("Options");
    StudyTransaction transaction(*this);
    saveStudySetting(section, QStringLiteral("Order"), QString::number(intOrder));
    saveStudySetting(section, QStringLiteral("BackgroundMin"), QString::number(intMin));
    saveStudySetting(section, QStringLiteral("TrendType"), QString::number(intTrend));
    saveStudySetting(section, QStringLiteral("TrendConf"), QString::number(intConf));
    transaction.commit();
}

void clsDB32API::GetBackgroundSettings(
    qint16& BackgroundWindow, bool& ClipData, QString& strIgnoreAfter)
{
    const QString section = QStringLiteral("Background");
    BackgroundWindow = qint16(readOne(section, QStringLiteral("BackgroundTimeWindow"),
        QStringLiteral("0"), INISettings::TypeInteger)
                                  .toInt());
    ClipData = readOne(section, QStringLiteral("ClipData"), QStringLiteral("False"),
                   INISettings::TypeText)
                   .toString()
                   .compare(QLatin1String("True"), Qt::CaseInsensitive)
        == 0;
    strIgnoreAfter = readOne(
        section, QStringLiteral("IgnoreAfter"), QStringLiteral("20101231"), INISettings::TypeText)
                         .toString();
}

void clsDB32API::SaveBackgroundSettings(
    qint16 BackgroundWindow, bool ClipData, const QString& strIgnoreAfter)
{
    const QString section = QStringLiteral("Background");
    saveStudySetting(
        section, QStringLiteral("BackgroundTimeWindow"), QString::number(BackgroundWindow));
    saveStudySetting(section, QStringLiteral("ClipData"),
        ClipData ? QStringLiteral("True") : QStringLiteral("False"));
    if (!strIgnoreAfter.isEmpty())
        saveStudySetting(section, QStringLiteral("IgnoreAfter"), strIgnoreAfter);
}

// ---- time windows, date range, features ---------------------------------------

std::optional<QList<TimeWindowRow>> clsDB32API::GetTimeWindows(bool boolUp)
{
    if (!hasOpenStudy())
        return std::nullopt;
    // Opening the time-window editor reads every window of a study with
    // thousands of drugs, so the rows come through the sqlite3 API and the
    // dates are read from the bytes SQLite holds. Ties of equal names go by
    // drug, then window.
    SqliteStatement query(SqliteStatement::handleOf(studyConnection()),
        "SELECT \"TimeWindow\".\"ID\", \"TimeWindow\".\"DrugID\", \"TimeWindow\".\"StartDisplay\","
        " \"TimeWindow\".\"StartWindow\", \"TimeWindow\".\"EndWindow\", \"Drug\".\"Name\""
        " FROM \"TimeWindow\" INNER JOIN \"Drug\" ON \"TimeWindow\".\"DrugID\" = \"Drug\".\"ID\""
        " WHERE \"TimeWindow\".\"Inter\" = ?"
        " ORDER BY \"Drug\".\"Name\" COLLATE NameOrder, \"Drug\".\"ID\", \"TimeWindow\".\"ID\"");
    query.bind(1, qint64(boolUp ? 1 : 0));
    QList<TimeWindowRow> rows;
    while (query.step()) {
        TimeWindowRow row;
        row.ID = qint32(query.intAt(0));
        row.DrugID = qint32(query.intAt(1));
        row.StartDisplay = StudySql::DateOfUtf8(query.utf8At(2));
        row.StartWindow = StudySql::DateOfUtf8(query.utf8At(3));
        row.EndWindow = StudySql::DateOfUtf8(query.utf8At(4));
        row.Name = query.textAt(5);
        rows.append(std::move(row));
    }
    return rows;
}

void clsDB32API::SaveTimeWindows(
    qint32 lngIndex, const QDate& StartDisplay, const QDate& StartWindow, const QDate& EndWindow)
{
    if (!hasOpenStudy())
        throw DatabaseError(QStringLiteral("No study is open."));
    if (!StartDisplay.isValid() || !StartWindow.isValid() || !EndWindow.isValid())
        throw DatabaseError(QStringLiteral("A time window needs three valid dates."));
    QSqlQuery& update
        = statement(QStringLiteral("UPDATE \"TimeWindow\" SET \"StartDisplay\" = ?, "
                                   "\"StartWindow\" = ?, \"EndWindow\" = ? WHERE \"ID\" = ?"));
    update.bindValue(0, StudySql::DateText(StartDisplay));
    update.bindValue(1, StudySql::DateText(StartWindow));
    update.bindValue(2, StudySql::DateText(EndWindow));
    update.bindValue(3, lngIndex);
    StudySql::Exec(update);
}

void clsDB32API::GetDateRange(QString& strStartDate, QString& strEndDate)
{
    if (!strStartDate.isEmpty() && !strEndDate.isEmpty())
        return;
    if (!hasOpenStudy())
        throw DatabaseError(QStringLiteral("No study is open."));
    QSqlQuery& query
        = statement(QStringLiteral("SELECT Max(\"Date\") AS MaxDate FROM \"SampleDate\""));
    StudySql::Exec(query);
    if (query.next()) {
        const QDate latest = StudySql::DateOf(query.value(0));
        strStartDate = latest.isValid() ? latest.toString(QStringLiteral("yyyyMMdd")) : QString();
        strEndDate = strStartDate;
    }
    query.finish();
    if (strStartDate.isEmpty() || strEndDate.isEmpty()) {
        strStartDate = QStringLiteral("20010101");
        strEndDate = strStartDate;
    }
}

bool clsDB32API::Supports(Command command) const
{
    // A study offers the commands whose row says so.
    return Commands::studyUse(command) == StudyUse::Offered;
}

bool clsDB32API::Supports(const QString& FeatureName) const
{
    // Features that are not commands: the Database menu and per-study settings.
    if (FeatureName == QLatin1String("Database") || FeatureName == QLatin1String("INISettings"))
        return true;
    const std::optional<Command> command = Commands::fromText(FeatureName);
    return command && Supports(*command);
}
