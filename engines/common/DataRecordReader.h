// DataRecordReader: data.in read record by record at the speed of its own layout.
//
// Every record the program writes is kDataRecordSize (EngineInputs.h) ASCII characters with
// each field in its place, its counts written with a decimal point and its date as eight
// digits. Such a line is cut at
// fixed byte positions and its numbers are read straight from the digits; any other line
// of that length (one with other characters, a count in another notation, blanks in the
// date) is read by the general fixed-column reader with the engine's own layout, so every
// line gives exactly the values, and the errors, it gave before.
//
// A line of another length is no record of this layout: read by columns, a record of
// another layout (the shorter one of earlier versions) would give the digits of one field
// to another and be summed without a word. It stops the run (DataRecordLengthError), and
// the run's message names the file and the line.
#pragma once

#include "engines/common/EngineTextFile.h"
#include "engines/common/FixedColumns.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace EngineInputs {

// A line of data.in whose length in characters is not kDataRecordSize.
struct DataRecordLengthError : std::runtime_error {
    explicit DataRecordLengthError(std::size_t characters);
    std::size_t characters; // the line's length
};

// The message of a run stopped by such a line: the file, the line (from 1) and what is
// wrong with it.
[[nodiscard]] std::string DescribeDataRecordLength(
    const std::string& path, std::size_t lineNumber, std::size_t characters);

// One record of data.in. The views are valid until the next read.
struct DataRecord {
    std::string_view adverseEvent; // code, 8 characters (padded with blanks when short)
    std::string_view drug;         // code, 8 characters
    double aes = 0.0;              // "# of AEs"
    double atRisk = 0.0;           // "# at Risk"
    // The date: texts (A4, A2, A2) for the inter engines, numbers (I4, 2I2) for the intra
    // engine; only the one the reader's layout asks for is set.
    std::string_view yearText, monthText, dayText;
    int year = 0, month = 0, day = 0;
};

class DataRecordReader {
public:
    enum class Dates { AsTexts, AsNumbers };

    // `dates` chooses the layout of the slow path: interDataRecordRead() for texts,
    // intraDataRecordRead() for numbers.
    DataRecordReader(const std::string& path, Dates dates);
    // A reader of the lines handed to read() alone (the chunks of a parallel read).
    explicit DataRecordReader(Dates dates);

    // The next record; false at the end of the file. Throws FixedColumns::RecordError on a
    // field that cannot be read, as the general reader does, and EngineRunError (naming
    // the file and the line) on a line of another length than the record's.
    [[nodiscard]] bool next(DataRecord& record);

    // Reads one line into `record` (the views point into `line` or into the reader).
    // Throws DataRecordLengthError for a line of another length than the record's.
    void read(std::string_view line, DataRecord& record);

    // The number (from 1) of the first line of the file at path whose length is not the
    // record's, 0 when there is none: for the message of a reader that met it without
    // counting lines (the chunks read at once).
    [[nodiscard]] static std::size_t FirstLineOfOtherLength(const std::string& path);

    // Reads a line of the usual form; false (record unspecified) for any other line.
    [[nodiscard]] static bool readUsual(std::string_view line, Dates dates, DataRecord& record);

private:
    std::optional<EngineTextReader> m_reader;
    Dates m_dates;
    std::size_t m_lineNumber = 0; // lines read by next()
    std::vector<FixedColumns::FieldValue> m_values;
};

} // namespace EngineInputs
