// TableFileWriter: copying the table templates into a table file.
#include "engines/common/TableFileWriter.h"

#include "engines/common/FixedColumns.h"

namespace TableFileWriter {

namespace {

// Reads the template's next line as `count` free-format integers. A malformed line is rethrown as
// EngineRunError with the template's path in front, so the run ends naming the file.
[[nodiscard]] std::vector<long long> templateCounts(EngineTextReader& in, int count)
{
    try {
        return FixedColumns::readFreeIntegers(in.nextLine("the counts"), count);
    } catch (const FixedColumns::RecordError& e) {
        throw EngineRunError(in.path() + ": " + e.what());
    }
}

// Copies `count` template lines to `out`, each fitted to `width` columns. A template with fewer
// lines fails in nextLine and ends the run.
void copyLines(EngineTextReader& in, EngineTextWriter& out, long long count, int width)
{
    for (long long i = 0; i < count; ++i)
        out.writeLine(FixedColumns::formatText(in.nextLine("a template line"), width));
}

} // namespace

void writeTableFrame(
    EngineTextWriter& out, const std::string& headerTemplate, const std::string& footerTemplate)
{
    {
        // The header's reader lives in this block, so it goes out of scope before the footer
        // template is opened.
        EngineTextReader header = EngineTextReader::openInstalled(headerTemplate);
        const std::vector<long long> counts = templateCounts(header, 3);
        const long long titles = counts[0];
        const long long columns = counts[1];
        const long long headingRows = counts[2];
        // The style line follows the counts in the template but is written after the column count,
        // so it is read and held here.
        const std::string style = FixedColumns::formatText(header.nextLine("the style line"), 70);
        out.writeLine(FixedColumns::formatInteger(titles, 2));
        copyLines(header, out, titles, 70);
        out.writeLine(FixedColumns::formatInteger(columns, 2));
        out.writeLine(style);
        out.writeLine(FixedColumns::formatInteger(headingRows, 2));
        // Heading cells are read as H rows of C cells: for example, 2 heading rows of 5 columns
        // copy 10 A15 lines.
        copyLines(header, out, headingRows * columns, 15);
    }
    EngineTextReader footer = EngineTextReader::openInstalled(footerTemplate);
    const long long footnotes = templateCounts(footer, 1)[0];
    out.writeLine(FixedColumns::formatInteger(footnotes, 2));
    copyLines(footer, out, footnotes, 70);
}

} // namespace TableFileWriter
