// EngineTextFile: the sequential text files of an engine run.
//
// Lines end in CR LF on output; on input CR LF, LF and a missing final line end are all
// accepted. Files are plain bytes (UTF-8 text, see FixedColumns.h). Every failure throws
// EngineRunError, which ends the run at that point; what was already written stays.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

// Ends an engine run: an input file too short or malformed, a template missing, a file that
// cannot be opened or written. The entry points catch it; it never leaves an engine library.
struct EngineRunError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a file is to an engine run, which decides how its name is opened.
enum class EngineFileUse {
    Output,         // created, or an existing regular file emptied
    WorkingInput,   // read; it must be there (the run wrote it)
    OptionalInput,  // read when there; a missing one reads as empty and is not made
    InstalledInput, // read; it must be there
};

// Opens `path` for `use` by the one rule for every file an engine reads or writes: a link at
// the name is not followed (a working folder's link is none the run made, and writing
// through it would change a file elsewhere), the open never waits (a FIFO would wait for its
// other end for good), and only a regular file is opened. The descriptor it returns blocks
// as usual. A link, a FIFO, a device or a folder at the name throws EngineRunError
// ("cannot create <path>: it is a symbolic link" for an output, "cannot open <path>: it is
// not a regular file" for an input, and so on) and is left as it was. An input is never
// made: a missing one throws ("cannot open <path>: No such file or directory"), as the run
// would otherwise go on with nothing where its data should be, except an optional input,
// for which the answer is -1 and nothing is made.
//
// An output is emptied only once the file opened is known not to be one the program's
// write guard keeps (engineSetWriteGuard): the open study's file under any name, another
// hard link of it included. Such a file throws EngineRunError ("cannot create <path>: it
// is the open study's file <study>") and is left as it was.
[[nodiscard]] int openEngineFile(const std::string& path, EngineFileUse use);

// The program's write guard: the reason (UTF-8, valid until the next call on the thread)
// why the file with that device and inode must not be written, or null when it may be.
using EngineWriteGuard = const char* (*)(unsigned long long device, unsigned long long inode);

// Sets the guard every output of this library's runs is opened through (null: none, as
// for an engine run outside the program). Exported by each engine library beside its run
// entry, so that the program that loads it hands it its guard.
extern "C" __attribute__((visibility("default"))) void engineSetWriteGuard(EngineWriteGuard guard);

class EngineTextReader {
public:
    // A working-folder input the run wrote: a missing one throws EngineRunError naming it.
    // Every open follows openEngineFile's rule.
    [[nodiscard]] static EngineTextReader openWorking(const std::string& path);
    // A working-folder input the run may lack (no part of the program writes it): a
    // missing one reads as empty, and is not made.
    [[nodiscard]] static EngineTextReader openOptional(const std::string& path);
    // An installed data file (template, table) opened read-only; it must exist.
    [[nodiscard]] static EngineTextReader openInstalled(const std::string& path);

    EngineTextReader(EngineTextReader&& other) noexcept;
    EngineTextReader& operator=(EngineTextReader&&) = delete;
    EngineTextReader(const EngineTextReader&) = delete;
    ~EngineTextReader();

    // The next line without its line end, valid until the next call; false at the end.
    [[nodiscard]] bool readLine(std::string_view& line);
    // The next line; at the end of the file throws EngineRunError naming `what`.
    [[nodiscard]] std::string_view nextLine(const char* what);
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    EngineTextReader(const std::string& path, EngineFileUse use);
    [[nodiscard]] bool fill(); // reads more of the file behind the unread rest; false at its end

    std::string m_path;
    std::FILE* m_file = nullptr; // null for a missing optional input
    std::string m_buffer;        // a window on the file; grows only for a longer line
    std::size_t m_begin = 0;     // unread part: [m_begin, m_end)
    std::size_t m_end = 0;
    bool m_atEnd = false;
};

class EngineTextWriter {
public:
    // Creates the file, or empties an existing regular one (openEngineFile's rule).
    explicit EngineTextWriter(const std::string& path);
    // A writer into memory: its lines gather until take() hands them out (the blocks
    // of one pair, made on another thread and written to the file in pair order).
    EngineTextWriter();
    ~EngineTextWriter(); // closes quietly when close() was not called
    EngineTextWriter(const EngineTextWriter&) = delete;
    EngineTextWriter& operator=(const EngineTextWriter&) = delete;

    // Writes the line and CR LF.
    void writeLine(std::string_view line);
    // The text written so far, to format a line straight onto its end; endLine() then
    // ends the line with CR LF.
    std::string& text() { return m_buffer; }
    void endLine();
    // Flushes and closes; throws EngineRunError when the data cannot be written.
    void close();
    // Writes text that holds its own line ends (a memory writer's take()).
    void writeText(std::string_view text);
    // The lines a memory writer holds, which it then forgets.
    [[nodiscard]] std::string take();
    // A memory writer writes on into `room`, emptied but keeping its capacity (the text
    // of an earlier block, handed back for reuse); what it held is dropped.
    void reuse(std::string room)
    {
        m_buffer = std::move(room);
        m_buffer.clear();
    }
    // Room for `bytes` of text, so that a memory writer of a known size grows once.
    void reserve(std::size_t bytes) { m_buffer.reserve(bytes); }

private:
    void flush();

    std::string m_path;
    std::FILE* m_file = nullptr;
    std::string m_buffer;
    bool m_memory = false; // lines stay in m_buffer until take()
};

// Number of lines of a working-folder file opened for `use` (WorkingInput or
// OptionalInput: a missing optional input has none).
[[nodiscard]] long long countLines(
    const std::string& path, EngineFileUse use = EngineFileUse::WorkingInput);
