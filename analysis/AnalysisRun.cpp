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
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/tables/Tablbase.h"
#include "studydb/DatabaseError.h"
#include "studydb/DrugRole.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/clsDB32API.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <future>

namespace {

const QString Marker = QStringLiteral("running.tmp");

// An engine file by the name the engines read or write it under.
QString Input(const char* name)
{
    return QString::fromLatin1(name);
}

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

QByteArray AnalysisRun::MarkerText(RunKind kind)
{
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toUtf8()
        + "\r\n" + (kind == RunKind::Inter ? "inter" : "intra") + "\r\n";
}

std::optional<RunKind> AnalysisRun::MarkerKind(const QString& markerPath)
{
    QFile marker;
    if (!ReadableFile::Open(marker, markerPath))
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
        hooks.stepDone(step);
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

void AnalysisRun::deleteQuietly(const QStringList& names) const
{
    for (const QString& name : names)
        File::KillFileIfExists(path(name));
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
            },
            db))
        return false;
    if (!mayReplaceOtherStudysResults(kind, files, owner) || !mayRunOverMarker())
        return false;
    if (!startRun(kind) || !clearPreviousFiles(files))
        return false;

    Outcome outcome;
    try {
        const Inputs inputs = writeInputs(kind, files);
        outcome.errorText = inputs.missingSelection;
        if (outcome.errorText.isEmpty()) {
            writeDataIn(kind, inputs);
            makeResults(kind, files, owner, inputs, outcome);
        }
    } catch (const AnalysisError& e) {
        outcome.failure = e.description();
    } catch (const DatabaseError& e) {
        outcome.failure = e.description();
    } catch (const std::exception& e) {
        outcome.failure = QString::fromLocal8Bit(e.what());
    }

    File::KillFileIfExists(path(Marker));
    setBusy(false);
    return finishRun(files, outcome);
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
    if (!exists(Marker))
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

// The marker keeps every file of the run from passing for a result until the run ends:
// without it the run does not start. The windows of this kind close before the files
// they show go.
bool AnalysisRun::startRun(RunKind kind) const
{
    setBusy(true);
    QString reason;
    if (!SafeFile::Write(path(Marker), MarkerText(kind), &reason)) {
        setBusy(false);
        Prompt::show({QStringLiteral("Unable to Run Analysis"),
            QStringLiteral("The file ") + Marker
                + QStringLiteral(" could not be written in the working folder ")
                + QDir::toNativeSeparators(folder) + QStringLiteral(": ") + reason
                + QStringLiteral(", so the analysis was not run."),
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
        return false;
    }
    if (hooks.closeResultWindow) {
        hooks.closeResultWindow(ResultWindowKind::Tables(kind));
        hooks.closeResultWindow(ResultWindowKind::Graphs(kind));
    }
    return true;
}

bool AnalysisRun::clearPreviousFiles(const Files& files) const
{
    // An index left beside the graph file fits no graph file of this run; it goes with
    // the outputs, quietly, as a window would make it again anyway.
    deleteQuietly({files.graphIndex});
    QString undeleted;
    if (deleteFiles(CommonInputsBefore + files.inputsBefore + files.outputs, undeleted))
        return true;
    File::KillFileIfExists(path(Marker));
    setBusy(false);
    // Something that is no regular file (a FIFO, a device, a folder) is neither deleted nor
    // written over: the user is told what it is.
    const bool noFile = !ReadableFile::Refusal(path(undeleted)).isEmpty();
    Prompt::show({QStringLiteral("Unable to Run Analysis"),
        QStringLiteral("The file ") + undeleted
            + (noFile ? QStringLiteral(" in the working folder is not a regular file, so the "
                                       "analysis was not run.")
                      : QStringLiteral(" in the working folder could not be deleted, so the "
                                       "analysis was not run.\r\n\r\nClose any program that "
                                       "uses the file and try again.")),
        Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
    return false;
}

// Writes the options, the selections and the time windows for the engines. A missing
// selection is told in the answer, not thrown: the run then ends with its own message.
AnalysisRun::Inputs AnalysisRun::writeInputs(RunKind kind, const Files& files) const
{
    Inputs inputs;
    TravenorDB::WriteOptionsFile(db, inputs.order);
    QString& errorText = inputs.missingSelection;
    errorText = TravenorDB::WriteSelectionFile(db, QStringLiteral("AE"),
        Input(EngineInputs::kAdverseEventsFile), TravenorDB::AdverseEventsSelected);
    qint16 backgroundWindow = 0;
    if (errorText.isEmpty() && db != nullptr)
        db->GetBackgroundSettings(backgroundWindow, inputs.clipData, inputs.ignoreAfter);
    const bool useLastDate = errorText.isEmpty() && backgroundWindow == 0;

    // The first empty list stops the run; the time windows are written whatever the lists.
    for (const DrugRole role : files.drugs)
        if (errorText.isEmpty())
            errorText = TravenorDB::WriteSelectionFile(db, role);
    // Only the inter-drug windows end at the last report date when the background
    // settings ask for it.
    TravenorDB::WriteTimeWindowsFile(
        db, files.windows, kind, kind == RunKind::Inter && useLastDate);

    stepDone(QStringLiteral("inputs"));
    return inputs;
}

void AnalysisRun::writeDataIn(RunKind kind, const Inputs& inputs) const
{
    // The reports are read through connections of the writer's own, so
    // the data file can be written off the study's thread.
    const std::function<qint64()> writer
        = TravenorDB::DataInWriter(db, kind, inputs.clipData, inputs.ignoreAfter, inputs.order);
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
// beside it.
void AnalysisRun::rewriteGraphs(
    const Files& files, const Inputs& inputs, const ResultOwner& owner) const
{
    runStep(QStringLiteral("rewrite"), [&] {
        if (!exists(files.graphOutput))
            return;
        QString writeFailure;
        std::optional<GraphIndex> index;
        if (!Fixups::FixupPlotFile(path(files.graphOutput), &writeFailure,
                File::ResultFileStamp(inputs.order, owner).toUtf8(), Fixups::DefaultChunkSize,
                &index))
            throw AnalysisError(!writeFailure.isEmpty()
                    ? writeFailure
                    : QStringLiteral("The graph file %1 could not be rewritten.")
                          .arg(files.graphOutput));
        // Without the index file a graph window makes the index when it opens. The file is
        // as the rewrite left it: the windows that index it stopped as the run began.
        const QString graph = path(files.graphOutput);
        const std::optional<GraphIndexFile::Identity> made = GraphIndexFile::IdentityOf(graph);
        if (index && made)
            GraphIndexFile::Write(graph, *index, *made);
    });
    stepDone(QStringLiteral("rewrite"));
}

// Runs the engines, stamps and converts the table file and rewrites the graph file.
void AnalysisRun::makeResults(RunKind kind, const Files& files, const ResultOwner& owner,
    const Inputs& inputs, Outcome& outcome) const
{
    const auto engine = [&](const QString& library, const char* entry) {
        hooks.callEngine(programFolder, library, entry, folder);
        stepDone(library);
    };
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
            if (!QFileInfo(path(table)).isFile()) {
                stamped = true;
                return;
            }
            const bool built = !Tablbase::ConvertTableFileWhileStamping(
                path(table), File::ResultFileStamp(order, owner),
                [&] { return File::StampResultFile(path(table), order, owner, &stampFailure); },
                stamped)
                                    .isEmpty();
            converted = !stamped || built;
        });
    try {
        if (kind == RunKind::Inter)
            engine(QStringLiteral("Ostrel12"), "runOstrel12");
        rewriteGraphs(files, inputs, owner);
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
    stepDone(QStringLiteral("conversion"));
}

// Tells how the run ended and clears what it leaves: the inputs, and every output of a
// run that failed.
bool AnalysisRun::finishRun(const Files& files, const Outcome& outcome) const
{
    const QStringList inputs = CommonInputsAfter + files.inputsAfter;
    // Outputs of a run that failed are never results: the View items and the result
    // windows must not find them.
    if (!outcome.failure.isEmpty()) {
        deleteQuietly(files.outputs + QStringList {files.graphIndex});
        deleteQuietly(inputs);
        Prompt::show({QStringLiteral("Analysis Error"),
            QStringLiteral(
                "There was an error running the analysis. There is no output to view.\r\n\r\n")
                + outcome.failure,
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
        return false;
    }

    bool result = true;
    if (outcome.errorText.isEmpty())
        result = exists(files.tableOutput) && exists(files.graphOutput);
    if (!result) {
        deleteQuietly(files.outputs + QStringList {files.graphIndex});
        Prompt::show({QStringLiteral("Analysis Error"),
            QStringLiteral("There was an error running the analysis. There is no output to view."),
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
        return false;
    }
    deleteQuietly(inputs);

    if (!outcome.errorText.isEmpty()) {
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
    return true;
}
