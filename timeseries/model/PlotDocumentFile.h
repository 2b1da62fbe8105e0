// PlotDocumentFile: the document file of a time-series (.TS) or scatter (.SP)
// plot, as UTF-8 XML with LF line ends.
//
// The file holds one element per row of each level of the plot: the root row,
// the major item's date selections, the axis settings (three value axes with
// their tick labels, the time axis with its two label rows), and the lines of
// each kind with their points, date selections and sample rows:
//
//   <PlotDocument version="1">
//    <row PlotIndex="1" FileName=.. UserTitle=.. .. SiteName=.. DBAddDescription=..>
//     <MajorItemDateSelections><row DateIndex=.. parentkey="1" Selected=.. .../></...>
//     <PlotInfo><row InfoIndex="1" ..>
//       <Axes><row AxisIndex="1" ..><YLabel><row LabelIndex="0" .../></YLabel></row>..</Axes>
//       <TimeAxis><row AxisIndex="1" ..><XLabel1>..</XLabel1><XLabel2>..</XLabel2></row></TimeAxis>
//     </row></PlotInfo>
//     <TimeSeriesLines><row LineIndex="-1" ..><Points>..</Points><DateSelections>..
//       </DateSelections><DBSamples>..</DBSamples></row>..</TimeSeriesLines>
//     <ScatterLines>..</ScatterLines>
//    </row>
//   </PlotDocument>
//
// Columns are attributes in a fixed order; a Null value (only in the copied
// date-selection and sample rows) is an absent attribute. Numbers use the C
// locale, doubles their shortest exact form ("nan", "inf" and "-inf" included),
// truth values "true"/"false", dates ISO 8601 without zone. Nothing in the file
// depends on the time of writing, so writing the same document twice gives the
// same bytes: the change test compares a fresh write with the file.
//
// Right-axis lines carry LineIndex -n and are written before the left-axis
// lines. Element and column names are found without regard to case.
#pragma once

#include "timeseries/model/PlotDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace PlotDocumentFile {

// Why a file could not be read: a number and a description of this reader's
// own (not the platform's), shown in the corrupt-file message.
struct ReadError {
    int Number = 0;      // 0: no error
    QString Description; // what was wrong, with the line where it was found
};

// The reader's error numbers.
enum ErrorNumber : int {
    ErrorNotWellFormed = 1,     // the XML itself is broken or truncated
    ErrorNotAPlotDocument = 2,  // another kind of XML file
    ErrorVersion = 3,           // a format version this program does not know
    ErrorUnexpectedElement = 4, // an element out of place, missing or repeated
    ErrorBadValue = 5,          // a column value of the wrong type or range
    ErrorBadIndex = 6,          // indexes that do not run 1..n without gaps
    ErrorFileAccess = 7,        // the file cannot be opened or read
};

// The format version written on the root element.
inline constexpr int FormatVersion = 1;

// The file of the document. Texts the format cuts are cut here (FileName and
// UserTitle to 128 characters, UserText to 255, the date-window texts to 12,
// the study identity as clsSite::CopySiteToRecordset); other texts are kept
// whole. Never fails.
[[nodiscard]] QByteArray Write(const PlotDocument& document);
// The same bytes handed to sink in pieces of about a megabyte, in order; sink
// returns false to stop the writing, and Write then returns false.
[[nodiscard]] bool Write(
    const PlotDocument& document, const std::function<bool(QByteArrayView)>& sink);

// Reads a file's bytes into document. On success document takes what the file
// holds, its FileName becomes path and the line counts are the numbers of line
// rows read; on failure document is left exactly as it was and error says why.
// A column or level the file lacks leaves its field as it was (files of older
// writers), except a column of a line row, which every writer wrote; a line
// row without one, a value that does not parse, an unknown element, or indexes
// that do not run 1..n (points, labels from 0, lines per side) make the file
// corrupt.
[[nodiscard]] bool Read(
    QByteArrayView bytes, const QString& path, PlotDocument& document, ReadError& error);
// The same reading by QXmlStreamReader alone. Read takes a file in the form
// Write gives straight from its bytes and hands any other, and any fault, to
// this; both give the same answer for every file.
[[nodiscard]] bool ReadByStreamReader(
    QByteArrayView bytes, const QString& path, PlotDocument& document, ReadError& error);

// The FileName column a file stores (the path it was saved to), or nothing
// when the file has no readable root row. Reads only up to that row.
[[nodiscard]] std::optional<QString> StoredFileName(QByteArrayView bytes);

// The message shown for a file that cannot be read: "Error " n " (" text
// ") while reading plot file. " line break "This file is corrupt or of the
// wrong type, and cannot be read."
[[nodiscard]] QString CorruptFileMessage(const ReadError& error);

} // namespace PlotDocumentFile
