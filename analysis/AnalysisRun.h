// AnalysisRun: one inter-drug or intra-drug analysis of the open study, from the
// engine input files to the stamped outputs and the table database, all in the
// working folder (the program state's userDataFolder).
//
// Studies in one folder share its result files: a run whose outputs would replace
// results stamped by another study asks first, naming that study ("Results of Another
// Study"), and stamps its own outputs with its study (ResultOwner).
//
// A run is guarded by the marker file running.tmp (a marker that cannot be written
// stops the run before it changes anything, saying why). Before the marker it looks
// at the inputs and outputs of its kind in the working folder: one that is there but
// is no regular file stops the run, saying so, with nothing changed. It then deletes
// the inputs an earlier run left (and stops, saying so, when one cannot be deleted).
//
// The earlier results stay as they are until this run's are whole: the run works in
// a hidden folder of its own inside the working folder (".vigitrax-run-XXXXXX"). It
// writes the inputs there, calls the engines (Ostrel1 then Ostrel12, or Ostrel8)
// with that folder, stamps the table output and converts it into inter.mdb or
// intra.mdb while the graph output is made and rewritten (stamped, with the graph
// windows' index written beside it). Only when every step succeeded and both
// outputs exist does it close the result windows of its kind (but the one that
// issued the run) and put the table file, the table database, the graph file and its
// index in the place of the earlier ones. A run that fails for any reason (a missing
// selection, an engine that stops, on a full disk for example, a work file that is
// no regular file, an output missing, a failed conversion, rewrite or stamp) leaves
// the earlier results byte for byte as they were, and the windows showing them open;
// its folder goes. Every outcome is told to the user in one message through the
// prompt service, naming the working folder, never the run's own; the run's value
// says whether the new results are in place. A run that leaves no output puts its
// inputs in the working folder for a look, as far as they can go there.
//
// The marker names its holder: the process, its machine and the study of the run. A
// marker whose holder is gone (a run killed, or cut short by a crash) stands for no run
// going on: no program holds its study, or the one that does is not that process (it
// has ended, or the study is this process's and no run of it goes on here). Only a run
// truly going on, or one that cannot be told (a marker of an earlier version, or of
// another machine whose program has the study open), is asked about ("Analysis
// Conflict").
//
// A run that was killed leaves its folder behind; the next run that finds no run going
// on removes such folders, recognised by their name, and so does a study's opening
// (RemoveKilledRuns).
#pragma once

#include "app/ResultOwner.h"
#include "app/ResultWindowKind.h"
#include "app/RunKind.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class clsDB32API;

class AnalysisRun {
public:
    // What the run needs from the windows around it; each may be left empty.
    struct Hooks {
        // Shows (true) or removes (false) the wait pointer.
        std::function<void(bool busy)> setBusy;
        // Closes the open result window of this kind unless that window itself
        // issued the run; called only as new results are put in place.
        std::function<void(ResultWindowKind kind)> closeResultWindow;
        // Calls an engine entry point of the library in the program folder (as the
        // run took it when it was made) with the run's own folder; the default is
        // EngineLibrary::Call.
        std::function<void(const QString& programFolder, const QString& library, const char* entry,
            const QString& folder)>
            callEngine;
        // Runs a step that tells nothing while it works ("data.in", "rewrite",
        // "conversion", which waits for the table's stamp and conversion);
        // without it the step runs in place. The
        // windows run it off the user-interface thread behind the progress
        // window. The step touches no window and not the study's connection;
        // what it throws comes back here.
        std::function<void(const QString& step, const std::function<void()>& work)> runStep;
        // Told as each step of a run ends ("inputs", "data.in", an engine's
        // name, "rewrite", "conversion"), for timing the steps from outside,
        // with the run's own folder (with a trailing "/"), where the files the
        // step wrote lie until the run ends.
        std::function<void(const QString& step, const QString& folder)> stepDone;
    };

    // The marker file that exists in the working folder while a run is in progress.
    [[nodiscard]] static QString MarkerName(); // "running.tmp"
    // The marker's text: the date and time of the run's start, then the kind of the run
    // ("inter" or "intra"), then its holder: "pid=" and this process's ID, "host=" and
    // the machine's name, "study=" and the study's path; each on a line of its own. A
    // marker left by a run that ended badly tells which kind's results it cut short.
    [[nodiscard]] static QByteArray MarkerText(RunKind kind, const QString& studyPath);
    // True when the marker at markerPath stands for a run going on, as above; false
    // when there is none or its holder is gone.
    [[nodiscard]] static bool RunGoingOn(const QString& markerPath);
    // Removes the folders killed runs left in the working folder (with a trailing
    // "/"), unless a run is going on there. Silent.
    static void RemoveKilledRuns(const QString& workingFolder);
    // The kind a marker file names; nothing when it names none (a marker of an earlier
    // version) or cannot be read.
    [[nodiscard]] static std::optional<RunKind> MarkerKind(const QString& markerPath);

    // db: the open study (null when none is open; the run then finds nothing selected).
    // The working folder and the program folder are taken from the program state here,
    // on the user-interface thread; the run's steps, some on other threads, read no
    // program state.
    explicit AnalysisRun(clsDB32API* db, Hooks hooks = {});

    // Runs the analysis of the kind; true when the table and graph outputs
    // exist and no step failed; false also when the user declines to run.
    [[nodiscard]] bool RunAnalysis(RunKind kind);

private:
    struct Files; // the files of a run kind, in the order they are deleted and written
    [[nodiscard]] static Files filesOf(RunKind kind);
    // What the later steps need of the settings read as the inputs are written, and
    // the missing selection that stops the run, if any.
    struct Inputs {
        qint16 order = 0;
        bool clipData = false;
        QString ignoreAfter;
        QString missingSelection;
    };
    // How the steps after the checks ended: a missing selection or a failed
    // conversion (errorText), or a step that failed outright (failure).
    struct Outcome {
        QString errorText;
        bool conversionFailed = false;
        QString failure;
        QString earlierResults; // what says the earlier run's results stay; "" for none
    };

    // The run's steps, in order.
    [[nodiscard]] bool mayReplaceOtherStudysResults(
        RunKind kind, const Files& files, const ResultOwner& owner) const;
    [[nodiscard]] bool mayRunOverMarker() const;
    // False, after telling why, when the marker cannot be written.
    [[nodiscard]] bool startRun(RunKind kind) const;
    // False, after telling why, when an input or output of the kind in the working
    // folder is no regular file; nothing is changed then.
    [[nodiscard]] bool refuseWhatIsNoFile(const Files& files) const;
    [[nodiscard]] bool clearPreviousInputs(const Files& files) const;
    void removeStaleStages() const;
    [[nodiscard]] Inputs writeInputs(RunKind kind, const Files& files) const;
    void writeDataIn(RunKind kind, const Inputs& inputs) const;
    void makeResults(RunKind kind, const Files& files, const ResultOwner& owner,
        const Inputs& inputs, Outcome& outcome) const;
    // How many graphs the rewritten file holds; nothing when that is not known.
    [[nodiscard]] std::optional<int> rewriteGraphs(
        const Files& files, const Inputs& inputs, const ResultOwner& owner) const;
    // Whether the outcome leaves whole new results in the run's folder.
    [[nodiscard]] bool succeeded(const Files& files, const Outcome& outcome) const;
    // Closes the result windows of the kind and puts the new results in the place of
    // the earlier ones; false with the reason in failure when one could not go there.
    [[nodiscard]] bool putInPlace(RunKind kind, const Files& files, QString& failure) const;
    void keepInputsForALook(const Files& files) const;
    [[nodiscard]] bool finishRun(const Outcome& outcome, bool placed) const;
    // The sentence that tells which earlier results of the kind stay in the
    // working folder, for the windows that show them; "" when there are none.
    [[nodiscard]] QString earlierResults(RunKind kind, const Files& files) const;
    // The text with the run's own folder named as the working folder.
    [[nodiscard]] QString asWorkingFolder(QString text) const;

    [[nodiscard]] bool deleteFiles(const QStringList& names, QString& undeleted) const;
    [[nodiscard]] bool exists(const QString& name) const;
    [[nodiscard]] QString path(const QString& name) const;   // in the working folder
    [[nodiscard]] QString staged(const QString& name) const; // in the run's own folder
    void setBusy(bool busy) const;
    void runStep(const QString& step, const std::function<void()>& work) const;
    void stepDone(const QString& step) const;

    clsDB32API* db;        // the open study, not owned
    Hooks hooks;           // the windows' side of the run
    QString folder;        // working folder of the run, with a trailing "/"
    QString programFolder; // the folder of the engine libraries
    QString stage;         // the run's own folder inside it, with a trailing "/", while it runs
    QString studyPath;     // the open study's file, which the marker names
};
