// GraphIndex: where each graph of a graph file starts and what navigation,
// lists, filters and printing need without reading whole records.
//
// A graph file (intra.plt, inter.plt) is the result-file stamp line followed by
// one record per graph, back to back. BuildGraphIndex walks the records by
// their counts only (status, two titles, series count N and N series lines,
// value-axis title, value-label count K and K labels, tick count P and 2P tick
// lines, point count Q and 2Q point lines, limit count R and 2R limit lines);
// it is the authority on where a record ends, and the reader reads the same
// lines. Rows are numbered from 1 in file order; row 0 exists and is empty.
#pragma once

#include "results/graphs/GraphFileError.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GraphIndexRow {
    qint64 Position = 0;   // 0-based byte offset of the record's status line
    int Status = 0;        // status value; 1 marks a significant graph
    QString Title;         // first title line, trimmed
    QString Subtitle;      // second title line, trimmed
    int LocationCount = 0; // tick count of a LOCATION record, else 0
    QString MajorCaption;  // list-style captions for the file's sort order,
    QString MinorCaption;  // computed once when the index is built
};

// The rows are kept compactly: a graph file of millions of graphs has a few thousand
// distinct titles, so each row holds its position, status and location count and the
// numbers of its four texts in a table of distinct texts, shared by copies of the index
// (a copy of the index copies no text). Rows are handed out as GraphIndexRow values.
struct GraphIndex {
public:
    int SortOrder = 0; // sort order of the file's stamp (0 adverse-event major)

    [[nodiscard]] int count() const { return int(m_rows->size()) - 1; }
    // Row 0 exists and is empty; graph n is row n.
    [[nodiscard]] GraphIndexRow row(int graph) const;
    [[nodiscard]] qint64 position(int graph) const { return at(graph).position; }
    [[nodiscard]] int status(int graph) const { return at(graph).status; }
    [[nodiscard]] const QString& title(int graph) const { return text(at(graph).title); }
    [[nodiscard]] const QString& subtitle(int graph) const { return text(at(graph).subtitle); }
    [[nodiscard]] const QString& majorCaption(int graph) const { return text(at(graph).major); }
    [[nodiscard]] const QString& minorCaption(int graph) const { return text(at(graph).minor); }
    // Numbers of the captions' texts: equal numbers, equal texts (at most texts().size()).
    [[nodiscard]] qint32 majorCaptionNumber(int graph) const { return at(graph).major; }
    [[nodiscard]] qint32 minorCaptionNumber(int graph) const { return at(graph).minor; }

    // Appends a row as it stands (its captions as given).
    void append(const GraphIndexRow& row);

    // The compact form, as an index file beside the graph file keeps it.
    struct CompactRow {
        qint64 position = 0;
        qint32 status = 0;
        qint32 locationCount = 0;
        qint32 title = 0; // numbers in texts(); 0 is the empty text
        qint32 subtitle = 0;
        qint32 major = 0;
        qint32 minor = 0;
    };
    [[nodiscard]] const std::vector<CompactRow>& compactRows() const { return *m_rows; }
    [[nodiscard]] const std::vector<QString>& texts() const { return *m_texts; }
    // An index of these rows (row 0 included) and texts (text 0 empty); false, leaving
    // the index alone, when a row names a text that is not there.
    [[nodiscard]] bool assign(
        std::vector<CompactRow> rows, std::vector<QString> texts, int sortOrder);

private:
    friend class GraphIndexBuilder;
    friend class GraphIndexRecorder;
    [[nodiscard]] const CompactRow& at(int graph) const { return m_rows->at(std::size_t(graph)); }
    [[nodiscard]] const QString& text(qint32 number) const
    {
        return (*m_texts)[std::size_t(number)];
    }
    std::vector<CompactRow>& rowsToChange();
    std::vector<QString>& textsToChange();

    std::shared_ptr<std::vector<CompactRow>> m_rows = std::make_shared<std::vector<CompactRow>>(1);
    std::shared_ptr<std::vector<QString>> m_texts = std::make_shared<std::vector<QString>>(1);
    std::shared_ptr<QHash<QString, qint32>> m_numbers; // text numbers while appending
};

class GraphIndexBuilder;

// An index made from its records told in file order, as the walk of BuildGraphIndex makes
// it: the same rows and the same numbering of texts. A writer of a graph file that reads
// every line anyway (the rewrite after a run) tells its records here instead of having the
// file walked once more.
class GraphIndexRecorder {
public:
    // stampLine: the file's first line, which gives the sort order.
    explicit GraphIndexRecorder(std::string_view stampLine);
    ~GraphIndexRecorder();
    GraphIndexRecorder(const GraphIndexRecorder&) = delete;
    GraphIndexRecorder& operator=(const GraphIndexRecorder&) = delete;

    // The next record: its 0-based byte offset, its status (GraphText::status of its
    // first line), its two title lines as they stand in the file and its location count
    // (the tick count of a record with a LOCATION series line, else 0).
    void add(qint64 position, qint32 status, std::string_view titleLine,
        std::string_view subtitleLine, qint32 locationCount);
    // The index of the records told so far; the recorder is spent.
    [[nodiscard]] GraphIndex take();

    // Whether a series line makes its record a LOCATION record.
    [[nodiscard]] static bool IsLocationLine(std::string_view line);

private:
    // The number of a title line, the same as the last of its kind when it repeats it
    // (neighbouring records mostly share one of their titles).
    [[nodiscard]] qint32 textOf(std::string_view line, std::string& last, qint32& lastNumber);

    GraphIndex m_index;
    std::unique_ptr<GraphIndexBuilder> m_builder;
    std::string m_lastTitle; // the last record's trimmed title, and its number
    qint32 m_lastTitleNumber = -1;
    std::string m_lastSubtitle; // the same for the second title
    qint32 m_lastSubtitleNumber = -1;
};

// Indexes the file at path. On success index and count hold the new index and
// the number of graphs; on failure they keep their old contents and the error
// names the file, the line and what was expected there, and for a failure where
// the file ends how many records before it are whole. A stamp line without
// a sort order reads as sort order 0.
[[nodiscard]] std::optional<GraphFileError> BuildGraphIndex(
    const QString& path, GraphIndex& index, int& count);
// The same walk over the file's bytes already in memory. walked(position, status) is called
// after each record with the position reached and the record's status; when it answers
// false the walk ends there, and the index holds the records walked so far.
using GraphWalkStep = std::function<bool(qint64 position, qint32 status)>;
[[nodiscard]] std::optional<GraphFileError> BuildGraphIndex(const QString& path, const char* data,
    qint64 size, GraphIndex& index, int& count, const GraphWalkStep& walked = {});
// The walk of the file at path, ending where walked says so, as above.
[[nodiscard]] std::optional<GraphFileError> BuildGraphIndex(
    const QString& path, GraphIndex& index, int& count, const GraphWalkStep& walked);
