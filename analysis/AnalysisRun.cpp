// AnalysisRun: the inter-drug and intra-drug analysis runs.
#include "analysis/AnalysisRun.h"

#include "analysis/AnalysisError.h"
#include "analysis/EngineLibrary.h"
#include "analysis/Fixups.h"
#include "analysis/ResultFiles.h"
#include "analysis/TravenorDB.h"
#include "app/AppGlobals.h"
#include "app/File.h"
#include "app/FileUtils.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/EngineOutputs.h"
#include "platform/FileErrors.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "platform/StudyFileGuard.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/Tablbase.h"
#include "studydb/DatabaseError.h"
#include "studydb/DrugRole.h"
#include "studydb/StudyLock.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <future>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const QString Marker = QStringLiteral("running.tmp");
// The run's own folder in the working folder: hidden, and of a pattern no user would choose,
// so that the folder of a killed run is known as such.
const QString StagePrefix = QStringLiteral(".vigitrax-run-");

// An engine file by the name the engines read or write it under.
[[nodiscard]] QString Input(const char* name)
{
    return QString::fromLatin1(name);
}

const QString NothingRun
    = QStringLiteral("Nothing was run, and the earlier results stay as they were.");

// A read of the study refused because its file changed while the run read it
// is told as the study itself now tells its file (overwritten in place by
// another file, moved, replaced); a file that still holds the study, changed
// or touched by another program, is told as that. Any other failure as it is.
[[nodiscard]] QString readFailure(const DatabaseError& failure, clsDB32API* db)
{
    if (failure.number() != StudyWriteFailure::NotTheStudy || db == nullptr || !db->hasOpenStudy())
        return failure.description();
    try {
        db->RefuseIfNotAtItsPath(QStringLiteral("analyse"), NothingRun);
    } catch (const DatabaseError& refusal) {
        return refusal.description();
    }
    return StudyWriteFailure::Message(QStringLiteral("analyse"), db->SiteAsRead().filename,
               QStringLiteral("another program changed the study's file while the analysis "
                              "read it; the file still holds the study"))
        + QLatin1Char(' ') + NothingRun + QStringLiteral(" Run the analysis again.");
}

// The marker's lines that name its holder.
const char HolderKey[] = "pid=";
const char HostKey[] = "host=";
const char StudyKey[] = "study=";

// The working folders (absolute, without a trailing "/") in which this process runs an
// analysis now.
QMutex runningMutex;
QSet<QString> running;

[[nodiscard]] bool runsHere(const QString& folder)
{
    const QMutexLocker locker(&runningMutex);
    return running.contains(QDir::cleanPath(folder));
}

// Marks a folder as one this process runs an analysis in, for as long as it lives.
class RunningHere {
public:
    explicit RunningHere(const QString& folder) : folder(QDir::cleanPath(folder))
    {
        const QMutexLocker locker(&runningMutex);
        running.insert(this->folder);
    }
    ~RunningHere()
    {
        const QMutexLocker locker(&runningMutex);
        running.remove(folder);
    }
    RunningHere(const RunningHere&) = delete;
    RunningHere& operator=(const RunningHere&) = delete;

private:
    QString folder;
};

// dcode.in is no input of today's engines; a run still clears one left behind.
const QStringList CommonInputsBefore
    = {Input(EngineInputs::kOptionsFile), Input(EngineInputs::kAdverseEventsFile),
        QStringLiteral("dcode.in"), Input(EngineInputs::kDataFile)};
const QStringList CommonInputsAfter = {Input(EngineInputs::kOptionsFile),
    Input(EngineInputs::kAdverseEventsFile), Input(EngineInputs::kDataFile)};

} // namespace

// The files of a run kind, in the order they are deleted and written.
struct AnalysisRun::Files {
    QList<DrugRole> drugs;    // the drug lists the run writes, in order
    QString windows;          // the time windows the run writes
    QStringList inputsBefore; // kind-specific inputs deleted before the run
    QStringList outputs;      // outputs deleted before the run
    QStringList inputsAfter;  // kind-specific inputs deleted after the run
    QString graphOutput;      // the graph file the engines write
    QString tableOutput;      // the table file the engines write
    QString graphIndex;       // the graph windows' index beside the graph file
};

AnalysisRun::Files AnalysisRun::filesOf(RunKind kind)
{
    const QString database = ResultWindowKind::Tables(kind).fileName();
    const QString graph = ResultWindowKind::Graphs(kind).fileName();
    if (kind == RunKind::Inter) {
        const DrugRole background = DrugRole::Background;
        const DrugRole comparator = DrugRole::Comparator;
        const QString windows = Input(EngineInputs::kInterWindowsFile);
        const QString table = Input(EngineOutputs::kInterTableFile);
        // limits.in is the inter-drug engines' hand-over, no input the run writes.
        const QString limits = Input(EngineOutputs::kLimitsFile);
        return {{background, comparator}, windows,
            {background.engineFile(), comparator.engineFile(), windows,
                Input(EngineInputs::kInterSpecificWindowsFile), limits},
            {table, database, graph},
            {background.engineFile(), comparator.engineFile(), windows, limits}, graph, table,
            GraphIndexFile::IndexPath(graph)};
    }
    const DrugRole intra = DrugRole::Intra;
    const QString windows = Input(EngineInputs::kIntraWindowsFile);
    const QString table = Input(EngineOutputs::kIntraTableFile);
    return {{intra}, windows,
        {intra.engineFile(), windows, Input(EngineInputs::kIntraSpecificWindowsFile)},
        {table, database, graph}, {intra.engineFile(), windows}, graph, table,
        GraphIndexFile::IndexPath(graph)};
}

QString AnalysisRun::MarkerName()
{
    return Marker;
}

QByteArray AnalysisRun::MarkerText(RunKind kind, const QString& studyPath)
{
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toUtf8()
        + "\r\n" + (kind == RunKind::Inter ? "inter" : "intra") + "\r\n" + HolderKey
        + QByteArray::number(qint64(::getpid())) + "\r\n" + HostKey
        + QSysInfo::machineHostName().toUtf8() + "\r\n" + StudyKey + studyPath.toUtf8() + "\r\n";
}

bool AnalysisRun::RunGoingOn(const QString& markerPath)
{
    if (!FileUtils::FileExists(markerPath))
        return false;
    QFile marker;
    // A marker that cannot be read, or that names no holder, cannot be told from a
    // run going on.
    if (!ReadableFile::Open(marker, markerPath))
        return true;
    QByteArray pid;
    QByteArray host;
    QByteArray study;
    for (const QByteArray& line : marker.read(64 * 1024).split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.startsWith(HolderKey))
            pid = text.mid(qsizetype(qstrlen(HolderKey)));
        else if (text.startsWith(HostKey))
            host = text.mid(qsizetype(qstrlen(HostKey)));
        else if (text.startsWith(StudyKey))
            study = text.mid(qsizetype(qstrlen(StudyKey)));
    }
    bool isNumber = false;
    const qint64 holder = pid.toLongLong(&isNumber);
    if (!isNumber || holder <= 0 || study.isEmpty())
        return true;
    // A run goes on only in the program that has its study open.
    const QString studyFile = QString::fromUtf8(study);
    if (!StudyLock::heldByAnyone(studyFile))
        return false;
    if (StudyLock::heldHere(studyFile))
        return runsHere(QFileInfo(markerPath).absolutePath());
    // Another machine's process cannot be looked at.
    if (QString::fromUtf8(host) != QSysInfo::machineHostName())
        return true;
    return ::kill(pid_t(holder), 0) == 0 || errno == EPERM;
}

void AnalysisRun::RemoveKilledRuns(const QString& workingFolder)
{
    if (workingFolder.isEmpty() || RunGoingOn(workingFolder + Marker))
        return;
    const QFileInfoList found
        = QDir(workingFolder)
              .entryInfoList({StagePrefix + QLatin1Char('*')},
                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& stale : found)
        QDir(stale.filePath()).removeRecursively();
}

std::optional<RunKind> AnalysisRun::MarkerKind(const QString& markerPath)
{
    QFile marker;
    if (!ReadableFile::Open(marker, markerPath, nullptr, QIODevice::NotOpen, NamedBy::Program))
        return std::nullopt;
    // The marker is two short lines; anything longer is not one of ours.
    const QList<QByteArray> lines = marker.read(1024).split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray kind = line.trimmed().toLower();
        if (kind == "inter")
            return RunKind::Inter;
        if (kind == "intra")
            return RunKind::Intra;
    }
    return std::nullopt;
}

AnalysisRun::AnalysisRun(clsDB32API* db, Hooks hooks)
    : db(db),
      hooks(std::move(hooks)),
      folder(TravenorDB::WorkingFolder()),
      programFolder(AppGlobals::AppFolder())
{
    if (!this->hooks.callEngine)
        this->hooks.callEngine = &EngineLibrary::Call;
}

QString AnalysisRun::path(const QString& name) const
{
    return folder + name;
}

QString AnalysisRun::staged(const QString& name) const
{
    return stage + name;
}

bool AnalysisRun::exists(const QString& name) const
{
    return FileUtils::FileExists(path(name));
}

void AnalysisRun::setBusy(bool busy) const
{
    if (hooks.setBusy)
        hooks.setBusy(busy);
}

void AnalysisRun::runStep(const QString& step, const std::function<void()>& work) const
{
    if (hooks.runStep)
        hooks.runStep(step, work);
    else
        work();
}

void AnalysisRun::stepDone(const QString& step) const
{
    if (hooks.stepDone)
        hooks.stepDone(step, stage);
}

bool AnalysisRun::deleteFiles(const QStringList& names, QString& undeleted) const
{
    for (const QString& name : names) {
        FileUtils::DeleteFileIfExists(path(name));
        // A file that is still there (locked, or the user gave up on it) would
        // pass for a result or an input of this run.
        if (QFileInfo::exists(path(name))) {
            undeleted = name;
            return false;
        }
    }
    return true;
}

bool AnalysisRun::RunAnalysis(RunKind kind)
{
    const Files files = filesOf(kind);
    ResultOwner owner;
    // A study that can no longer be read is told before anything is touched.
    if (db != nullptr
        && !StudyReadFailure::Run(
            [&] {
                const clsSite& site = db->Site();
                owner = ResultOwner::Of(site.StudyID, site.filename);
                // The run reads the study by its file's name (DataInWriter): a
                // name that leads to another file now, or to the study's file
                // overwritten by another program, is refused as such before
                // anything is written.
                db->RefuseIfNotAtItsPath(QStringLiteral("analyse"), NothingRun);
            },
            db))
        return false;
    if (!mayReplaceOtherStudysResults(kind, files, owner))
        return false;
    if (db != nullptr)
        studyPath = QFileInfo(db->SiteAsRead().filename).absoluteFilePath();
    // Without a run going on, a run's own folder found here is a killed run's.
    const bool alone = !RunGoingOn(path(Marker));
    if (!mayRunOverMarker() || !refuseWhatIsNoFile(files))
        return false;
    const RunningHere runs(folder);
    if (!startRun(kind) || !clearPreviousInputs(files))
        return false;
    if (alone)
        removeStaleStages();

    Outcome outcome;
    // Removed with everything in it as the run ends, whatever the outcome.
    std::optional<QTemporaryDir> own;
    try {
        own.emplace(folder + StagePrefix + QStringLiteral("XXXXXX"));
        if (!own->isValid())
            throw AnalysisError(
                QStringLiteral("A folder for the run could not be made in the working folder "
                               "%1: %2")
                    .arg(QDir::toNativeSeparators(folder), own->errorString()));
        stage = own->path() + QLatin1Char('/');
        const Inputs inputs = writeInputs(kind, files);
        outcome.errorText = inputs.missingSelection;
        if (outcome.errorText.isEmpty()) {
            writeDataIn(kind, inputs);
            makeResults(kind, files, owner, inputs, outcome);
        }
    } catch (const AnalysisError& e) {
        outcome.failure = e.description();
    } catch (const DatabaseError& e) {
        outcome.failure = readFailure(e, db);
    } catch (const std::exception& e) {
        outcome.failure = QString::fromLocal8Bit(e.what());
    }

    // The results go in place while the marker still keeps them from passing for whole.
    bool placed = false;
    const bool whole = succeeded(files, outcome);
    if (whole) {
        QString failure;
        placed = putInPlace(kind, files, failure);
        if (!placed)
            outcome.failure = failure;
    } else if (outcome.failure.isEmpty() && outcome.errorText.isEmpty()) {
        keepInputsForALook(files);
    }
    // A run that had nothing to put in place left the earlier results as they were.
    if (!whole)
        outcome.earlierResults = earlierResults(kind, files);
    outcome.failure = asWorkingFolder(outcome.failure);
    own.reset();
    stage.clear();
    File::KillFileIfExists(path(Marker));
    setBusy(false);
    return finishRun(outcome, placed);
}

// The outputs of this kind may be another study's of the same folder: they go only
// when the user says so.
bool AnalysisRun::mayReplaceOtherStudysResults(
    RunKind kind, const Files& files, const ResultOwner& owner) const
{
    for (const QString& output : files.outputs) {
        const ResultOwner previous = ResultFiles::OwnerOf(path(output));
        if (!ResultOwner::IsOtherStudy(previous, owner))
            continue;
        const Prompt::Answer answer = Prompt::show({QStringLiteral("Results of Another Study"),
            QStringLiteral("The working folder holds the %1 results of the study %2, which "
                           "this analysis will replace.\r\n\r\n"
                           "Would you like to run the analysis anyway?")
                .arg(kind == RunKind::Inter ? QStringLiteral("inter-drug")
                                            : QStringLiteral("intra-drug"),
                    previous.studyFile),
            Prompt::Icon::Question, Prompt::Buttons::YesNo, 2});
        return answer == Prompt::Yes;
    }
    return true;
}

bool AnalysisRun::mayRunOverMarker() const
{
    // A marker whose run is gone is written over without a word.
    if (!RunGoingOn(path(Marker)))
        return true;
    const Prompt::Answer answer = Prompt::show({QStringLiteral("Analysis Conflict"),
        QStringLiteral("An analysis seems to be running already. Would you like to start a new "
                       "one even though "
                       "it will conflict?"),
        Prompt::Icon::Question, Prompt::Buttons::YesNo, 1});
    if (answer != Prompt::Yes)
        return false;
    FileUtils::DeleteFileIfExists(path(Marker));
    return true;
}

// The marker keeps the results of the kind from passing for whole while new ones may be
// put in their place: without it the run does not start.
bool AnalysisRun::startRun(RunKind kind) const
{
    setBusy(true);
    QString reason;
    if (!SafeFile::Write(path(Marker), MarkerText(kind, studyPath), &reason, NamedBy::Program)) {
        setBusy(false);
        Prompt::show({QStringLiteral("Unable to Run Analysis"),
            QStringLiteral("The file ") + Marker
                + QStringLiteral(" could not be written in the working folder ")
                + QDir::toNativeSeparators(folder) + QStringLiteral(": ") + reason
                + QStringLiteral(", so the analysis was not run."),
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
        return false;
    }
    return true;
}

bool AnalysisRun::refuseWhatIsNoFile(const Files& files) const
{
    // The run deletes or replaces each of these files by the names the program gives them,
    // so something in a name's place that is no regular file (a FIFO, a device, a folder)
    // or is a symbolic link (to a file of the user's, or to nothing) is the user's, and
    // neither deleted nor written over nor through, and so is the open study's file under
    // such a name (another hard link of it): the user is told what it is before anything
    // changes. The graph windows' index is left out: a thing in its place stays,
    // and the graphs are read without it.
    for (const QString& name : CommonInputsBefore + files.inputsBefore + files.outputs) {
        const int refused = RegularFile::WriteRefusal(path(name), NamedBy::Program);
        if (refused == 0)
            continue;
        const QString what = refused == FileErrors::OpenStudyFile
            ? QStringLiteral(" in the working folder is another name of the open study's file "
                             "%1; a run replaces that file, so the analysis was not run and the "
                             "study is left as it is. Rename that file, then run the analysis "
                             "again.")
                  .arg(StudyFileGuard::StudyAt(path(name), false))
            : refused == FileErrors::SymbolicLink
            ? QStringLiteral(" in the working folder is a symbolic link to ")
                + QFileInfo(path(name)).symLinkTarget()
                + QStringLiteral("; a run replaces that file, so the analysis was not run and "
                                 "the link is left as it is. Move or rename the link, then run "
                                 "the analysis again.")
            : QStringLiteral(
                " in the working folder is not a regular file, so the analysis was not run.");
        Prompt::show(
            {QStringLiteral("Unable to Run Analysis"), QStringLiteral("The file ") + name + what,
                Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
        return false;
    }
    return true;
}

// The inputs an earlier run left in the working folder (one that produced nothing leaves
// them for a look) go before this one, so that no file there stands for this run's.
bool AnalysisRun::clearPreviousInputs(const Files& files) const
{
    QString undeleted;
    if (deleteFiles(CommonInputsBefore + files.inputsBefore, undeleted))
        return true;
    File::KillFileIfExists(path(Marker));
    setBusy(false);
    Prompt::show({QStringLiteral("Unable to Run Analysis"),
        QStringLiteral("The file ") + undeleted
            + QStringLiteral(" in the working folder could not be deleted, so the "
                             "analysis was not run.\r\n\r\nClose any program that "
                             "uses the file and try again."),
        Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
    return false;
}

void AnalysisRun::removeStaleStages() const
{
    const QFileInfoList found = QDir(folder).entryInfoList({StagePrefix + QLatin1Char('*')},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& stale : found)
        QDir(stale.filePath()).removeRecursively();
}

// Writes the options, the selections and the time windows for the engines. A missing
// selection is told in the answer, not thrown: the run then ends with its own message.
AnalysisRun::Inputs AnalysisRun::writeInputs(RunKind kind, const Files& files) const
{
    Inputs inputs;
    TravenorDB::WriteOptionsFile(db, inputs.order, stage);
    QString& errorText = inputs.missingSelection;
    errorText = TravenorDB::WriteSelectionFile(db, QStringLiteral("AE"),
        Input(EngineInputs::kAdverseEventsFile), TravenorDB::AdverseEventsSelected, stage);
    qint16 backgroundWindow = 0;
    if (errorText.isEmpty() && db != nullptr)
        db->GetBackgroundSettings(backgroundWindow, inputs.clipData, inputs.ignoreAfter);
    const bool useLastDate = errorText.isEmpty() && backgroundWindow == 0;

    // The first empty list stops the run; the time windows are written whatever the lists.
    for (const DrugRole role : files.drugs)
        if (errorText.isEmpty())
            errorText = TravenorDB::WriteSelectionFile(db, role, stage);
    // Only the inter-drug windows end at the last report date when the background
    // settings ask for it.
    TravenorDB::WriteTimeWindowsFile(
        db, files.windows, kind, kind == RunKind::Inter && useLastDate, stage);

    stepDone(QStringLiteral("inputs"));
    return inputs;
}

void AnalysisRun::writeDataIn(RunKind kind, const Inputs& inputs) const
{
    // The reports are read through connections of the writer's own, so
    // the data file can be written off the study's thread.
    const std::function<qint64()> writer = TravenorDB::DataInWriter(
        db, kind, inputs.clipData, inputs.ignoreAfter, inputs.order, stage);
    try {
        runStep(QStringLiteral("data.in"), [&] { writer(); });
    } catch (const TravenorDB::ReportCountError& report) {
        throw AnalysisError(TravenorDB::DescribeReport(db, report));
    }
    stepDone(QStringLiteral("data.in"));
}

// Rewrites the graph file. A graph file that could not be rewritten is not a
// result (the rewrite has told why when it could not read the file). The
// rewrite puts the graph file's stamp in front as it goes, and makes the graph
// windows' index of the rewritten file from the lines it reads, to be written
// beside it. A file the engine wrote stamped, in the form the windows read, is
// only read for the index: writing it once more would cost as much as a copy.
std::optional<int> AnalysisRun::rewriteGraphs(
    const Files& files, const Inputs& inputs, const ResultOwner& owner) const
{
    std::optional<int> graphs;
    runStep(QStringLiteral("rewrite"), [&] {
        if (!QFileInfo::exists(staged(files.graphOutput)))
            return;
        QString writeFailure;
        std::optional<GraphIndex> index;
        const QByteArray stamp = File::ResultFileStamp(inputs.order, owner).toUtf8();
        // An engine that wrote its own form (one handed no stamp) has its file rewritten.
        const std::optional<bool> shown = Fixups::IndexShownPlotFile(
            staged(files.graphOutput), stamp, Fixups::DefaultChunkSize, index);
        const bool done = shown ? *shown
                                : Fixups::FixupPlotFile(staged(files.graphOutput), &writeFailure,
                                    stamp, Fixups::DefaultChunkSize, &index);
        if (!done)
            throw AnalysisError(!writeFailure.isEmpty()
                    ? writeFailure
                    : QStringLiteral("The graph file %1 could not be rewritten.")
                          .arg(files.graphOutput));
        // Without the index file a graph window makes the index when it opens. The file is
        // as the rewrite left it: the windows that index it stopped as the run began.
        const QString graph = staged(files.graphOutput);
        const std::optional<GraphIndexFile::Identity> made = GraphIndexFile::IdentityOf(graph);
        // The index only spares a later window the walk through the file: one not written
        // is made again by the first window that opens the graphs.
        if (index && made)
            (void)GraphIndexFile::Write(graph, *index, *made);
        if (index)
            graphs = index->count();
    });
#ifdef __GLIBC__
    // The read for the index ran on every core: what its threads freed stays in
    // their heaps, scattered, unless handed back, and the next run's steps would
    // stand on top of it.
    malloc_trim(0);
#endif
    stepDone(QStringLiteral("rewrite"));
    return graphs;
}

// Runs the engines, stamps and converts the table file and rewrites the graph file.
void AnalysisRun::makeResults(RunKind kind, const Files& files, const ResultOwner& owner,
    const Inputs& inputs, Outcome& outcome) const
{
    const auto engine = [&](const QString& library, const char* entry) {
        hooks.callEngine(programFolder, library, entry, stage);
        stepDone(library);
    };
    // Handed the stamp, the engine writes the graph file as the windows read it, stamp
    // first: the rewrite only reads it for the index.
    TravenorDB::WriteGraphStampFile(File::ResultFileStamp(inputs.order, owner).toUtf8(), stage);
    // The table file is whole once the engine that writes it ends (Ostrel1, or
    // Ostrel8 that writes both). It is stamped and converted into its database
    // while the graphs are made (Ostrel12) and rewritten: they are separate
    // files, and the marker keeps any of them from passing for a result until
    // the run has ended. Should a later step fail, the tables are waited for
    // as a step of their own before the run unwinds (the windows wait with
    // events running), and then removed.
    if (kind == RunKind::Inter)
        engine(QStringLiteral("Ostrel1"), "runOstrel1");
    else
        engine(QStringLiteral("Ostrel8"), "runOstrel8");
    QString stampFailure; // read only once the tables are done
    bool stamped = false;
    bool converted = true;
    // The stamp is written in front of a copy of the table file while the
    // conversion reads the file as the engine left it; the database takes its
    // name only after the stamped file has taken the table file's.
    std::future<void> tables = std::async(std::launch::async,
        [this, table = files.tableOutput, order = inputs.order, owner, &stampFailure, &stamped,
            &converted] {
            // Without a table output there is nothing to stamp or convert: the run
            // ends as one that produced no output, not as a failed conversion.
            if (!QFileInfo(staged(table)).isFile()) {
                stamped = true;
                return;
            }
            const bool built = !Tablbase::ConvertTableFileWhileStamping(
                staged(table), File::ResultFileStamp(order, owner),
                [&] { return File::StampResultFile(staged(table), order, owner, &stampFailure); },
                stamped)
                                    .isEmpty();
            converted = !stamped || built;
        });
    std::optional<int> graphs;
    try {
        if (kind == RunKind::Inter)
            engine(QStringLiteral("Ostrel12"), "runOstrel12");
        graphs = rewriteGraphs(files, inputs, owner);
    } catch (...) {
        // Left to the future's end, the wait would hold the calling thread
        // outside any event loop.
        runStep(QStringLiteral("conversion"), [&] { tables.wait(); });
        throw;
    }
    runStep(QStringLiteral("conversion"), [&] { tables.get(); });
    if (!stamped)
        throw AnalysisError(
            QStringLiteral("The result file %1 could not be stamped%2.")
                .arg(files.tableOutput,
                    stampFailure.isEmpty() ? QString() : QStringLiteral(": ") + stampFailure));
    if (!converted) {
        outcome.errorText = QStringLiteral("Could not create table database.");
        outcome.conversionFailed = true;
    }
    // The database keeps how many graphs were written, where a lost index does not take it:
    // a graph file cut where a graph ends is then still known to be cut. Without it the
    // graphs are read as before.
    const QString database = staged(ResultWindowKind::Tables(kind).fileName());
    if (graphs && converted && QFileInfo(database).isFile())
        (void)ResultTableDatabase::WriteGraphCount(database, *graphs);
    stepDone(QStringLiteral("conversion"));
}

bool AnalysisRun::succeeded(const Files& files, const Outcome& outcome) const
{
    return outcome.failure.isEmpty() && outcome.errorText.isEmpty() && !stage.isEmpty()
        && QFileInfo::exists(staged(files.tableOutput))
        && QFileInfo::exists(staged(files.graphOutput));
}

// Every name was found a regular file or missing before the run; a rename over a regular
// file in the same folder does not fail but on a disk that has gone wrong, and then the
// first name refused says so. The graph file goes last, after the index made of it: the
// graph windows are enabled by the graph file.
//
// The files go one at a time, each in one step, so the earlier set gives way to the new
// one file by file. That is acceptable: between the steps no window of the kind is open
// and the marker keeps the kind's results from passing for whole, and only a disk that
// has gone wrong stops the steps midway. Putting the earlier files back then would take
// more steps on that same disk and could leave a third mixture; instead the message names
// the files that are this run's, each file keeps the stamp of the run that made it, and
// the next run of the kind replaces them all.
bool AnalysisRun::putInPlace(RunKind kind, const Files& files, QString& failure) const
{
    if (hooks.closeResultWindow) {
        hooks.closeResultWindow(ResultWindowKind::Tables(kind));
        hooks.closeResultWindow(ResultWindowKind::Graphs(kind));
    }
    const QString database = ResultWindowKind::Tables(kind).fileName();
    QStringList placed; // this run's files now in the working folder
    for (const QString& name : {files.tableOutput, database, files.graphIndex, files.graphOutput}) {
        if (!QFileInfo::exists(staged(name))) {
            // An index that could not be made leaves none that fits: a graph window
            // makes it again, as for any graph file without one.
            if (name == files.graphIndex)
                File::KillFileIfExists(path(name));
            continue;
        }
        int error = 0;
        if (FileUtils::ReplaceFile(staged(name), path(name), &error, NamedBy::Program)) {
            placed << name;
            continue;
        }
        // A thing in the index's place stays; the graphs are read without it.
        if (name == files.graphIndex)
            continue;
        failure = QStringLiteral("The file %1 could not be put in place in the working folder "
                                 "%2: %3")
                      .arg(name, QDir::toNativeSeparators(folder), FileErrors::Text(error));
        if (!placed.isEmpty())
            failure += QStringLiteral(". Of the results there, %1 %2 this run's and the others "
                                      "the earlier run's; run the analysis again")
                           .arg(placed.join(QStringLiteral(", ")),
                               placed.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
        return false;
    }
    return true;
}

// A run that left no output leaves its inputs in the working folder, where the user looks
// for them; one that cannot go there goes with the run's folder.
void AnalysisRun::keepInputsForALook(const Files& files) const
{
    if (stage.isEmpty())
        return;
    for (const QString& name : CommonInputsAfter + files.inputsAfter)
        if (QFileInfo::exists(staged(name)))
            // One that cannot go stays with the run's folder, as said above.
            (void)FileUtils::ReplaceFile(staged(name), path(name), nullptr, NamedBy::Program);
}

QString AnalysisRun::asWorkingFolder(QString text) const
{
    if (stage.isEmpty())
        return text;
    return text.replace(QDir::toNativeSeparators(stage), QDir::toNativeSeparators(folder))
        .replace(stage, folder);
}

QString AnalysisRun::earlierResults(RunKind kind, const Files& files) const
{
    const bool inter = kind == RunKind::Inter;
    QStringList shown;
    if (exists(ResultWindowKind::Tables(kind).fileName()))
        shown << (inter ? QStringLiteral("View Inter-Drug Tables")
                        : QStringLiteral("View Intra-Drug Table"));
    if (exists(files.graphOutput))
        shown << (inter ? QStringLiteral("View Inter-Drug Graphs")
                        : QStringLiteral("View Intra-Drug Graphs"));
    if (shown.isEmpty())
        return QString();
    return QStringLiteral("The results of the earlier run are kept as they were: ")
        + shown.join(QStringLiteral(" and ")) + QStringLiteral(" still show them.");
}

// Tells how the run ended, in one message when it did not end with new results in place.
bool AnalysisRun::finishRun(const Outcome& outcome, bool placed) const
{
    // The run made no output; where an earlier run's results are there, they
    // are what the result windows show, and the message says so.
    const QString error = outcome.earlierResults.isEmpty()
        ? QStringLiteral("There was an error running the analysis. There is no output to view.")
        : QStringLiteral("There was an error running the analysis. It made no new output. ")
            + outcome.earlierResults;
    if (!outcome.failure.isEmpty()) {
        Prompt::show(
            {QStringLiteral("Analysis Error"), error + QStringLiteral("\r\n\r\n") + outcome.failure,
                Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
        return false;
    }
    if (placed)
        return true;
    if (outcome.errorText.isEmpty()) {
        Prompt::show({QStringLiteral("Analysis Error"), error, Prompt::Icon::Exclamation,
            Prompt::Buttons::Ok, 1});
        return false;
    }
    if (outcome.conversionFailed)
        Prompt::show({QStringLiteral("Unable to Convert Table"),
            QStringLiteral("The table was not successfully converted after creation.\r\n\r\n"
                           "The table will not be viewable."),
            Prompt::Icon::Information, Prompt::Buttons::Ok, 1});
    else
        Prompt::show({QStringLiteral("Unable to Run Analysis"),
            QStringLiteral("The analysis could not be run because ") + outcome.errorText
                + QStringLiteral(
                    "\r\n\r\nPlease select some from the Settings menu and try again."),
            Prompt::Icon::Information, Prompt::Buttons::Ok, 1});
    return false;
}
