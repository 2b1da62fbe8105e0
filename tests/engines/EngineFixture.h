// EngineFixture: hand-made engine input folders and readers of the engines' output, for
// the tests that run an engine library through its C entry.
//
// Inputs are written exactly as the analysis run writes them (CR LF lines, codes of eight
// digits, names padded to their widths, data.in counts as their shortest decimal with a
// point, " 0.0" or " 0.25", right-aligned in 25 columns). Outputs are split back into table rows
// and graph blocks by the readers' rules.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace EngineFixture {

using Item = std::pair<int, QString>; // identifier, name

// options.set with the four pairs in the program's order.
QByteArray optionsFile(int minimum, int sort, int estimator, int level);
// pcode.in (width 64) or a drug list (width 32): count line and records.
QByteArray selectionFile(const QList<Item>& items, int width);
// One data.in record; `date` is YYYYMMDD.
QByteArray dataLine(int ae, int drug, double aes, double atRisk, const char* date);
// Lines joined with CR LF, each ended by CR LF.
QByteArray crlf(const QStringList& lines);

// Loads lib<name>.so from the program folder by its bare name and calls `entry` with the
// folder (which should end in "/"). The current directory is set to `currentDirectory`
// (the program folder when empty) for the call, as the program keeps it.
bool runEngine(const char* name, const char* entry, const QString& folder,
    const QString& currentDirectory = QString());

// How the last run of lib<name>.so on this thread ended, as the library tells it (its
// engineRunFailure()): "" when every output was written whole, else the reason.
QString lastFailure(const char* name);

// The program folder of this build (libraries and data files).
QString programFolder();

// The lines of a CR LF file (fails the check of `crlfOnly` when a bare LF is found).
QStringList fileLines(const QString& path, bool* crlfOnly = nullptr);

// The rows of each table of a table file (frames skipped; "-" separators kept; the "+"
// line ends a table and is not included).
QList<QStringList> tableRows(const QString& path);
// The trimmed cells of a row, the row end removed from the last.
QStringList cells(const QString& row);

// One graph block as the readers walk it.
struct PlotBlock {
    QString status;
    QString title1;
    QString title2;
    QStringList series; // trimmed labels
    QString axisTitle;
    QStringList valueLabels; // cells, leading blank removed
    QStringList upperDates;
    QStringList lowerDates;
    QStringList points; // raw lines
    QStringList bases;
    QStringList limits;
};
// Splits a graph file into blocks; `ok` is false when a count line does not fit the rules.
QList<PlotBlock> plotBlocks(const QString& path, bool* ok);

// A generated study of `aes` adverse events and `drugs` drugs (IDs from 1 and from 101),
// many more pairs than one block of pairs, some pairs without reports.
struct GeneratedInputs {
    QList<Item> adverseEvents;
    QList<Item> drugs;
    QByteArray windows;
    QByteArray data;
};
GeneratedInputs generatedInputs(int aes, int drugs);

// The named output files of `folder` after `run` with the given number of engine threads
// (VIGITRAX_ENGINE_THREADS) and, unless null, data.in read in chunks of `chunkBytes`
// (VIGITRAX_ENGINE_CHUNK_BYTES); the files are removed. Empty when the run fails.
QList<QByteArray> outputsWithThreads(const char* threads, const QStringList& files,
    const std::function<bool()>& run, const QString& folder, const char* chunkBytes = nullptr);

// Thread counts and data.in chunk sizes a threaded run is compared with one thread in:
// chunks of the default size, chunks cut inside lines, chunks of exactly one record.
inline const QList<std::pair<const char*, const char*>> kThreadedRuns
    = {{"3", nullptr}, {"8", nullptr}, {"3", "7"}, {"8", "79"}};

} // namespace EngineFixture
