// EngineRunFrame: working folder, failure guard, outcome of the last run.
#include "engines/common/EngineRunFrame.h"

#include "engines/common/EngineTextFile.h"

#include <cstring>
#include <exception>
#include <filesystem>

namespace EngineRunFrame {

namespace {

// Per thread, so that runs on different threads never read each other's outcome.
thread_local std::string t_lastFailure;

} // namespace

std::string workingFolder(const char* folder, std::int32_t length)
{
    if (!folder || length <= 0)
        return {};
    std::string text(folder, ::strnlen(folder, std::size_t(length)));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void runGuarded(const char* folder, std::int32_t length, void (*run)(const std::string& folder))
{
    t_lastFailure.clear();
    try {
        run(workingFolder(folder, length));
    } catch (const std::exception& e) {
        t_lastFailure = e.what();
        if (t_lastFailure.empty())
            t_lastFailure = "the run stopped";
    } catch (...) {
        t_lastFailure = "the run stopped";
    }
}

const std::string& lastFailure()
{
    return t_lastFailure;
}

bool existsInCurrentDirectory(const char* name)
{
    std::error_code error;
    return std::filesystem::exists(name, error) && !std::filesystem::is_directory(name, error);
}

} // namespace EngineRunFrame

const char* engineRunFailure()
{
    return EngineRunFrame::lastFailure().c_str();
}
