// EngineRunFrame: paths, options, selection lists, window records, failure guard.
#include "EngineRunFrame.h"

#include "EngineTextFile.h"

#include <cstring>
#include <filesystem>

namespace EngineRunFrame {

using FixedColumns::FieldValue;
using FixedColumns::RecordLayout;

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
    try {
        run(workingFolder(folder, length));
    } catch (...) {
        // The run ends here; the caller finds the output missing or incomplete.
    }
}

bool existsInCurrentDirectory(const char* name)
{
    std::error_code error;
    return std::filesystem::exists(name, error) && !std::filesystem::is_directory(name, error);
}

EngineOptions readEngineOptions(const std::string& path)
{
    static const std::string labels[] = {
        FixedColumns::formatText("Background Minimum", 21),
        FixedColumns::formatText("Sort", 21),
        FixedColumns::formatText("Trend Conf Level", 21),
        FixedColumns::formatText("Trend Estimator", 21),
    };
    EngineOptions options;
    EngineTextReader reader = EngineTextReader::openWorking(path);
    std::string_view line;
    while (reader.readLine(line)) {
        const std::string label = FixedColumns::formatText(line, 21);
        long long value = 0;
        try {
            value = FixedColumns::readFreeInteger(reader.nextLine("an option value"));
        } catch (const FixedColumns::RecordError& e) {
            throw EngineRunError(path + ": " + e.what());
        }
        if (label == labels[0])
            options.backgroundMinimum = value;
        else if (label == labels[1])
            options.sort = value;
        else if (label == labels[2])
            options.trendConfLevel = value;
        else if (label == labels[3])
            options.trendEstimator = value;
    }
    return options;
}

long long readCountLine(const std::string& path)
{
    EngineTextReader reader = EngineTextReader::openWorking(path);
    try {
        return FixedColumns::readFreeInteger(reader.nextLine("the count line"));
    } catch (const FixedColumns::RecordError& e) {
        throw EngineRunError(path + ": " + e.what());
    }
}

int CodeNameList::find(std::string_view code) const
{
    const auto it = firstPosition.find(std::string(code));
    return it == firstPosition.end() ? 0 : it->second;
}

CodeNameList readCodeNameList(const std::string& path, int nameWidth)
{
    const RecordLayout layout("(A8,1X,A" + std::to_string(nameWidth) + ")");
    CodeNameList list;
    EngineTextReader reader = EngineTextReader::openWorking(path);
    long long count = 0;
    try {
        count = FixedColumns::readFreeInteger(reader.nextLine("the count line"));
    } catch (const FixedColumns::RecordError& e) {
        throw EngineRunError(path + ": " + e.what());
    }
    std::vector<FieldValue> values;
    for (long long i = 0; i < count; ++i) {
        FixedColumns::readRecord(reader.nextLine("a record"), layout, values);
        list.codes.push_back(values[0].text);
        list.names.push_back(values[1].text);
        list.firstPosition.emplace(values[0].text, int(i + 1)); // the first equal code wins
    }
    return list;
}

int findName(const std::vector<std::string>& names, std::string_view name, int absent)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i + 1);
    return absent;
}

const RecordLayout& windowLayout()
{
    static const RecordLayout layout("(A8,3(1X,I2,1X,I4),3(1X,I2))");
    return layout;
}

const RecordLayout& specificWindowLayout()
{
    static const RecordLayout layout("(A64,A8,3(1X,I2,1X,I4),3(1X,I2))");
    return layout;
}

void readWindowDates(DrugWindow& window, const std::vector<FieldValue>& values, std::size_t first)
{
    auto at = [&](std::size_t i) { return int(values[first + i].integer); };
    window.startDisplay = {at(1), at(0), at(6)};
    window.startWindow = {at(3), at(2), at(7)};
    window.endWindow = {at(5), at(4), at(8)};
}

void DrugWindowTable::index(int drugCount)
{
    m_byDrug.assign(std::size_t(std::max(drugCount, 0)) + 1, {});
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        const int drug = m_windows[i].drug;
        if (drug >= 1 && drug <= drugCount)
            m_byDrug[std::size_t(drug)].push_back(int(i));
    }
}

const DrugWindow* DrugWindowTable::find(int drug, int adverseEvent) const
{
    if (drug < 1 || std::size_t(drug) >= m_byDrug.size())
        return nullptr;
    for (int i : m_byDrug[std::size_t(drug)]) {
        const DrugWindow& w = m_windows[std::size_t(i)];
        if (w.adverseEvent == 0 || w.adverseEvent == adverseEvent)
            return &w;
    }
    return nullptr;
}

DrugWindowTable readInterWindows(const std::string& folder, const CodeNameList& background,
    const CodeNameList& adverseEvents, long long specificLines)
{
    DrugWindowTable windows;
    std::vector<FieldValue> values;
    std::vector<DrugWindow> general;
    {
        EngineTextReader reader = EngineTextReader::openWorking(folder + "time3.sit");
        std::string_view line;
        while (reader.readLine(line)) {
            const int drug = background.find(
                FixedColumns::formatText(FixedColumns::leadingCharacters(line, 8), 8));
            if (drug == 0)
                continue;
            FixedColumns::readRecord(line, windowLayout(), values);
            DrugWindow w;
            w.drug = drug;
            readWindowDates(w, values, 1);
            general.push_back(w);
        }
    }
    if (specificLines > 0) {
        EngineTextReader reader = EngineTextReader::openWorking(folder + "time4.sit");
        std::string_view line;
        while (reader.readLine(line)) {
            FixedColumns::readRecord(line, specificWindowLayout(), values);
            DrugWindow w;
            w.drug = background.find(values[1].text);
            w.adverseEvent = findName(adverseEvents.names, values[0].text, -1);
            readWindowDates(w, values, 2);
            windows.append(w);
        }
    }
    for (const DrugWindow& w : general)
        windows.append(w);
    windows.index(background.size());
    return windows;
}

} // namespace EngineRunFrame
