// bench_Engines: times whole engine runs on a generated study of 1,000,000 reports
// (500 adverse events x 200 drugs x 10 dates) next to the time of merely reading and
// parsing the same data.in: the intra-drug run over all 200 drugs, and the inter-drug run
// (tables engine, then graphs engine) with the first 100 drugs as background and the other
// 100 as comparators. The engines' own reader of data.in on one thread is the reference
// of the runs; the processor time of each run (all threads) is printed beside it, as it
// varies less than the elapsed time on a loaded machine.
//
// With "R" in place of an engine, the intra-drug run is set beside the same work written in
// base R (intra_base_r.R beside this file, run with Rscript on the same inputs; elapsed and
// processor time of both). R is needed only for that comparison.
// Run on demand: bench_Engines [working folder [reuse | reports [8|1|12|R]]]
// (reports default 1,000,000, made smaller or larger by the number of adverse events; "reuse"
// keeps the inputs an earlier run left in the folder)
#include "engines/common/DataRecordReader.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/EngineTextFile.h"
#include "engines/common/FixedColumns.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

extern "C" void runOstrel8(const char* folder, std::int32_t folderLength);
extern "C" void runOstrel1(const char* folder, std::int32_t folderLength);
extern "C" void runOstrel12(const char* folder, std::int32_t folderLength);

namespace {

int kAdverseEvents = 500; // set from the reports asked for
constexpr int kDrugs = 200;
constexpr int kDates = 10;

void writeFile(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

std::string code(int id)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08d", id);
    return buffer;
}

void writeInputs(const std::string& folder)
{
    writeFile(folder + "options.set",
        "Background Minimum\r\n100\r\nSort\r\n0\r\nTrend Estimator\r\n0\r\n"
        "Trend Conf Level\r\n99\r\n");
    std::string pcode = std::to_string(kAdverseEvents) + "\r\n";
    for (int a = 1; a <= kAdverseEvents; ++a)
        pcode += code(a) + " " + FixedColumns::formatText("Adverse event " + std::to_string(a), 64)
            + "\r\n";
    writeFile(folder + "pcode.in", pcode);
    std::string drugs = std::to_string(kDrugs) + "\r\n";
    std::string windows;
    for (int d = 1; d <= kDrugs; ++d) {
        drugs += code(1000 + d) + " " + FixedColumns::formatText("Drug " + std::to_string(d), 32)
            + "\r\n";
        windows += code(1000 + d) + " 01 2001 01 2001 12 2010 01 01 31\r\n";
    }
    writeFile(folder + "well.sit", drugs);
    writeFile(folder + "time.sit", windows);
    writeFile(folder + "time3.sit", windows);
    std::string background = std::to_string(kDrugs / 2) + "\r\n";
    std::string comparators = std::to_string(kDrugs - kDrugs / 2) + "\r\n";
    for (int d = 1; d <= kDrugs; ++d)
        (d <= kDrugs / 2 ? background : comparators) += code(1000 + d) + " "
            + FixedColumns::formatText("Drug " + std::to_string(d), 32) + "\r\n";
    writeFile(folder + "up.sit", background);
    writeFile(folder + "down.sit", comparators);
    std::string data;
    data.reserve(
        std::size_t(kAdverseEvents) * kDrugs * kDates * (EngineInputs::kDataRecordSize + 2));
    for (int a = 1; a <= kAdverseEvents; ++a)
        for (int d = 1; d <= kDrugs; ++d)
            for (int k = 0; k < kDates; ++k) {
                data += EngineInputs::formatDataRecord(a, 1000 + d, double((a + d + k) % 9),
                    double(100 + (a * d + k * 37) % 900),
                    (2001 + k) * 10000 + (1 + (a + k) % 12) * 100 + 1 + (d + k) % 28);
                data += "\r\n";
            }
    writeFile(folder + "data.in", data);
}

double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Processor time of the last timed work, all threads: on a loaded machine it varies less
// than the elapsed time.
double g_processor = 0;

double seconds(const std::function<void()>& work)
{
    const double processor = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    g_processor = processorSeconds() - processor;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the children waited for so far.
double childProcessorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void compareWithBaseR(const std::string& folder, double engine, double engineProcessor)
{
    // Given as arguments, not through a shell, so a folder of any name reaches R whole.
    std::string script = VIGITRAX_INTRA_BASE_R;
    std::string where = folder;
    std::string program = "Rscript";
    char* const arguments[] = {program.data(), script.data(), where.data(), nullptr};
    const double processorBefore = childProcessorSeconds();
    int status = -1;
    const double r = seconds([&] {
        pid_t child = 0;
        if (posix_spawnp(&child, "Rscript", nullptr, nullptr, arguments, environ) == 0)
            waitpid(child, &status, 0);
    });
    const double rProcessor = childProcessorSeconds() - processorBefore;
    if (status != 0) {
        std::printf(
            "base R: Rscript %s %s failed (is R installed?)\n", script.c_str(), folder.c_str());
        return;
    }
    std::printf("base R, the same work:   %8.3f s, processor %.3f s\n", r, rProcessor);
    std::printf("  the engine is %.1f x base R (%.1f x per processor second)\n", r / engine,
        rProcessor / engineProcessor);
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folderPath = argc > 1
        ? std::filesystem::path(argv[1])
        : std::filesystem::temp_directory_path() / "vigitrax-bench-engines";
    std::filesystem::create_directories(folderPath);
    const std::string folder = folderPath.string() + "/";
    // A second argument "reuse" keeps the inputs of an earlier run (for profiling).
    const bool reuse = argc > 2 && std::string(argv[2]) == "reuse";
    if (argc > 2 && !reuse)
        kAdverseEvents = std::max(1, std::atoi(argv[2]) / (kDrugs * kDates));
    if (reuse) {
        std::printf("reusing the inputs in %s\n", folder.c_str());
    } else {
        std::printf(
            "generating %d reports in %s\n", kAdverseEvents * kDrugs * kDates, folder.c_str());
        writeInputs(folder);
    }
    std::filesystem::current_path(VIGITRAX_PROGRAM_DIR); // templates by bare name

    long long records = 0;
    const double parse = seconds([&] {
        const FixedColumns::RecordLayout& layout = EngineInputs::intraDataRecordRead();
        EngineTextReader reader = EngineTextReader::openWorking(folder + "data.in");
        std::vector<FixedColumns::FieldValue> values;
        std::string_view line;
        while (reader.readLine(line)) {
            FixedColumns::readRecord(line, layout, values);
            ++records;
        }
    });
    // The engines' own reader on one thread: the reference each run is measured by.
    const auto ownParse = [&](EngineInputs::DataRecordReader::Dates dates) {
        return seconds([&] {
            EngineInputs::DataRecordReader reader(folder + "data.in", dates);
            EngineInputs::DataRecord record;
            while (reader.next(record)) { }
        });
    };
    const double intraParse = ownParse(EngineInputs::DataRecordReader::Dates::AsNumbers);
    const double interParse = ownParse(EngineInputs::DataRecordReader::Dates::AsTexts);
    std::printf(
        "read and parse data.in:  %8.3f s (%lld records, general reader)\n", parse, records);
    std::printf("  engines' reader:       %8.3f s (intra), %.3f s (inter), one thread\n",
        intraParse, interParse);
    if (records == 0) {
        std::fprintf(stderr, "no record read from %sdata.in\n", folder.c_str());
        return 1;
    }
    // An engine that made no output measured nothing: the outputs are removed before
    // each run and looked for after it.
    bool made = true;
    const auto removeOutputs = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            std::filesystem::remove(folder + name);
    };
    const auto lookForOutputs = [&](const char* engine, std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (!std::filesystem::is_regular_file(folder + name)) {
                std::fprintf(stderr, "%s wrote no %s\n", engine, name);
                made = false;
            }
    };
    // A third argument runs one engine only (for profiling): 8, 1 or 12.
    const std::string only = argc > 3 ? argv[3] : "";
    if (only.empty() || only == "8" || only == "R") {
        removeOutputs({"intra.tbl", "intra.plt"});
        const double intra
            = seconds([&] { runOstrel8(folder.c_str(), std::int32_t(folder.size())); });
        lookForOutputs("Ostrel8", {"intra.tbl", "intra.plt"});
        std::printf("Ostrel8 whole run:       %8.3f s (%.2f x its reader), processor %.3f s\n",
            intra, intra / intraParse, g_processor);
        if (only == "R")
            compareWithBaseR(folder, intra, g_processor);
    }
    double tables = 0, graphs = 0;
    if (only.empty() || only == "1") {
        removeOutputs({"inter.tbl"});
        tables = seconds([&] { runOstrel1(folder.c_str(), std::int32_t(folder.size())); });
        lookForOutputs("Ostrel1", {"inter.tbl"});
        std::printf("Ostrel1 whole run:       %8.3f s (%.2f x its reader), processor %.3f s\n",
            tables, tables / interParse, g_processor);
    }
    if (only.empty() || only == "12") {
        removeOutputs({"inter.plt"});
        graphs = seconds([&] { runOstrel12(folder.c_str(), std::int32_t(folder.size())); });
        lookForOutputs("Ostrel12", {"inter.plt"});
        std::printf("Ostrel12 whole run:      %8.3f s (%.2f x its reader), processor %.3f s\n",
            graphs, graphs / interParse, g_processor);
    }
    if (only.empty())
        std::printf("inter-drug run (both):   %8.3f s (%.2f x its reader)\n", tables + graphs,
            (tables + graphs) / interParse);
    return made ? 0 : 1;
}
