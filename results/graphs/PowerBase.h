// PowerBase: the data side of the statistical-power charts -- their colours,
// the index of the records of a power file, the reader of one record, and the
// power-chart print settings. Nothing in the program writes power files and
// no window shows power charts; these serve the graph window's power mode.
//
// A power file (power1.out .. power5.out, cpower1.out, cpower2.out) is UTF-8
// text with CR LF (or LF, or CR) line ends: seven header lines, then records
// back to back. A record is six data lines, preceded in cpower2.out by four
// header lines, the first beginning with "POWER". Data lines of cpower2.out:
// columns 1-6 a label ("1.00X"), 8-15 the concentration, 23-32 the power in
// percent; of the other files: columns 1-5 the shift in standard-deviation
// units, 6-15 the power (a trailing flag character after it is dropped).
//
// A file that cannot be read shows one message, "Error reading file " and the
// file in its title and the 1-based byte position where reading stopped in
// its text; the caller gets the failure as the result.
#pragma once

#include "results/graphs/GraphIndex.h"
#include "results/graphs/PowerChartRecord.h"

#include <QString>

namespace PowerBase {

// Entry 0 blue (RGB 0, 0, 255), entry 1 light grey (RGB 192, 192, 192).
void DefaultPowerColours(PowerColourTable& table);
// Reads "StatPower"/"Colors" (two whole numbers joined by ",") of the store
// (the settings store for an empty name, else that INI file); a value that is
// no number keeps its default.
void ReadPowerColours(PowerColourTable& table, const QString& store);
// Writes them as two plain decimal numbers.
void SavePowerColours(const PowerColourTable& table, const QString& store);

// Indexes the power file at path: one row per record (rows 1..count), with
// Position the 0-based byte offset of its first line, Status and
// LocationCount 0, and as Title and Subtitle the second and fourth header
// lines of a cpower2.out record or "Statistical Power" twice. A missing file
// leaves index and count as they were (true). A file that ends inside a
// record shows the message and leaves an empty index and count 0 (false).
[[nodiscard]] bool BuildPowerIndex(const QString& path, GraphIndex& index, int& count);

// Reads the record that starts at byte offset position (from the index; a
// negative one reads from the start) of the file at path. fileName (a name or
// a path) chooses the kind: "cpower2.out" (letter case ignored) is Kind 2,
// every other name Kind 1 with its program title as subtitle. On failure the
// message is shown with the file-name part in its title, and the record keeps
// what was read up to there (false).
[[nodiscard]] bool ReadPowerFile(
    PowerChartRecord& record, const QString& fileName, const QString& path, qint64 position);

// True when any power value of curve points 1 to 6 is not 0.
[[nodiscard]] bool PowerChartHasData(const PowerChartRecord& record);

enum class SettingsDirection { Read = 0, Write = 1 };
// Writes the settings to section "StatPowerPrint" of the store (and the
// colours to "StatPower"/"Colors"), or reads them from there: Isolate and
// ShowGrid from "True"/"False", Filter from "All"/"Selected", Across and Down
// as numbers (default 1), LineThick (default 2) limited to 1..9.
void ReadWriteStatPowerPrintSettings(
    SettingsDirection direction, StatPowerPrintSettings& settings, const QString& store);

} // namespace PowerBase
