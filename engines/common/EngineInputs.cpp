// EngineInputs: names, layouts and readers of the engine input files.
#include "engines/common/EngineInputs.h"

#include "engines/common/EngineRunFrame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace EngineInputs {

using FixedColumns::FieldValue;
using FixedColumns::RecordLayout;

namespace {

// Any width other than kAdverseEventNameWidth gets the drug layout, so a caller with a third width
// must build its own layout, as readCodeNameList does.
[[nodiscard]] const RecordLayout& byWidth(
    int nameWidth, const RecordLayout& adverseEvents, const RecordLayout& drugs)
{
    return nameWidth == kAdverseEventNameWidth ? adverseEvents : drugs;
}

} // namespace

const RecordLayout& selectionRecordWritten(int nameWidth)
{
    // Function-local statics: each layout is parsed once, on the first call, and the returned
    // reference stays valid for the rest of the program.
    static const RecordLayout adverseEvents("(I8.8,1X,A64)");
    static const RecordLayout drugs("(I8.8,1X,A32)");
    return byWidth(nameWidth, adverseEvents, drugs);
}

const RecordLayout& selectionRecordRead(int nameWidth)
{
    static const RecordLayout adverseEvents("(A8,1X,A64)");
    static const RecordLayout drugs("(A8,1X,A32)");
    return byWidth(nameWidth, adverseEvents, drugs);
}

const RecordLayout& windowRecordWritten()
{
    // The written form zero-fills every number (I8.8, I2.2, I4.4); the read form below takes the
    // code as text and the dates as plain integers.
    static const RecordLayout layout("(I8.8,3(1X,I2.2,1X,I4.4),3(1X,I2.2))");
    return layout;
}

const RecordLayout& windowRecordRead()
{
    static const RecordLayout layout("(A8,3(1X,I2,1X,I4),3(1X,I2))");
    return layout;
}

const RecordLayout& specificWindowRecordRead()
{
    static const RecordLayout layout("(A64,A8,3(1X,I2,1X,I4),3(1X,I2))");
    return layout;
}

bool writeDataCount(char* field, double value)
{
    if (!std::isfinite(value))
        return false;
    // Whole counts, by far the most common, straight from their digits.
    if (value >= 0 && value < 1e15 && value == std::floor(value)) {
        // The bound 1e15 keeps the value exact in a double and within std::uint64_t, and its at
        // most 15 digits plus ".0" always fit the 25 columns.
        std::memset(field, ' ', kDataCountWidth);
        char* digit = field + kDataCountWidth;
        *--digit = '0';
        *--digit = '.';
        auto whole = std::uint64_t(value);
        do {
            *--digit = char('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        return true;
    }
    // The shortest decimal that reads back as the same double, fixed where it fits with its
    // point, else with an exponent; ".0" after the digits where it has no point.
    constexpr std::size_t kText = kDataCountWidth - 1;
    // One column short of the field, so the text can never fill it and the field keeps at least
    // one leading blank, the 1X of the read layout.
    char text[kText];
    const auto hasPoint = [&](char* end) { return std::find(text + 0, end, '.') != end; };
    // Without a precision, to_chars writes the shortest text that reads back as the same double;
    // it fails with value_too_large when the text does not fit, which sends the value on to the
    // scientific form.
    auto r = std::to_chars(text, text + kText, value, std::chars_format::fixed);
    if (r.ec != std::errc() || (!hasPoint(r.ptr) && r.ptr + 2 > text + kText))
        r = std::to_chars(text, text + kText, value, std::chars_format::scientific);
    if (r.ec != std::errc())
        return false;
    // Example: 1e23 in fixed form is 24 digits with no room for ".0", so it is written "1e+23";
    // here 'e' is found, "e+23" moves two places right and ".0" goes in front of it, giving
    // "1.0e+23". A fixed "-5" has no 'e', so ".0" is simply appended: "-5.0".
    if (!hasPoint(r.ptr)) {
        // A whole number, or one digit and an exponent ("-5e-324"): room for two more.
        char* const end = std::find(text, r.ptr, 'e');
        std::memmove(end + 2, end, std::size_t(r.ptr - end));
        end[0] = '.';
        end[1] = '0';
        r.ptr += 2;
    }
    // The text is right-aligned: blanks in front, the digits ending at the field's last column.
    const std::size_t used = std::size_t(r.ptr - text);
    std::memset(field, ' ', kDataCountWidth - used);
    std::memcpy(field + kDataCountWidth - used, text, used);
    return true;
}

std::string formatDataRecord(
    long long adverseEvent, long long drug, double aes, double atRisk, long long date)
{
    // Starting from blanks leaves the separator columns 0 and 68 blank without writing them.
    std::string line(kDataRecordSize, ' ');
    // Writes exactly eight digits from the right, zero-filling the front: 1234 becomes "00001234",
    // and 20190305 stays as it is.
    const auto eightDigits = [&](std::size_t at, long long value) {
        for (std::size_t i = 8; i-- > 0; value /= 10)
            line[at + i] = char('0' + value % 10);
    };
    eightDigits(kDataAdverseEventAt, adverseEvent);
    eightDigits(kDataDrugAt, drug);
    // When a count is refused the exception leaves the partly written line unused, so no record is
    // ever returned with a blank count.
    if (!writeDataCount(line.data() + kDataAesAt, aes)
        || !writeDataCount(line.data() + kDataAtRiskAt, atRisk))
        throw std::invalid_argument("data record: a count that is no number");
    eightDigits(kDataDateAt, date);
    return line;
}

const RecordLayout& interDataRecordRead()
{
    // Column by column this matches the kData constants: the 1X before each F24.4 is the blank
    // that writeDataCount always leaves at the front of its 25 columns, and because every written
    // count has a decimal point, F24.4 takes every digit as written rather than assuming four
    // decimals.
    static const RecordLayout layout("(1X,A8,1X,A8,1X,F24.4,1X,F24.4,1X,A4,2A2)");
    return layout;
}

const RecordLayout& intraDataRecordRead()
{
    static const RecordLayout layout("(1X,A8,1X,A8,1X,F24.4,1X,F24.4,1X,I4,2I2)");
    return layout;
}

EngineOptions readEngineOptions(const std::string& path)
{
    // The four labels are padded to 21 characters once, so that each label line, brought to the
    // same width, is compared as a whole field.
    static const auto labels = [] {
        std::array<std::string, kOptionLabels.size()> padded;
        for (std::size_t i = 0; i < padded.size(); ++i)
            padded[i] = FixedColumns::formatText(kOptionLabels[i], kOptionLabelWidth);
        return padded;
    }();
    EngineOptions options;
    EngineTextReader reader = EngineTextReader::openWorking(path);
    std::string_view line;
    while (reader.readLine(line)) {
        const std::string label = FixedColumns::formatText(line, kOptionLabelWidth);
        long long value = 0;
        try {
            // The value line is taken even when the label matches nothing, so pairs stay aligned;
            // a value that cannot be read is rethrown as EngineRunError prefixed with the path.
            value = FixedColumns::readFreeInteger(reader.nextLine("an option value"));
        } catch (const FixedColumns::RecordError& e) {
            throw EngineRunError(path + ": " + e.what());
        }
        if (label == labels[0])
            options.backgroundMinimum = value;
        else if (label == labels[1])
            options.sort = value;
        else if (label == labels[2])
            options.trendEstimator = value;
        else if (label == labels[3])
            options.trendConfLevel = value;
    }
    return options;
}

long long readCountLine(const std::string& path)
{
    // Only the first line is read; the records after it are left for readCodeNameList.
    EngineTextReader reader = EngineTextReader::openWorking(path);
    try {
        return FixedColumns::readFreeInteger(reader.nextLine("the count line"));
    } catch (const FixedColumns::RecordError& e) {
        throw EngineRunError(path + ": " + e.what());
    }
}

namespace {

constexpr std::size_t kCodeBytes = 8;

// Precondition: code holds at least eight bytes, which each caller checks. The key depends on the
// platform's byte order, but it is used only for equality and hashing inside one process.
[[nodiscard]] std::uint64_t codeKey(std::string_view code)
{
    std::uint64_t key;
    std::memcpy(&key, code.data(), kCodeBytes);
    return key;
}

// The codes differ in a few of their bytes only: every bit of the key is mixed into the
// slot (the finalizer of splitmix64).
[[nodiscard]] std::size_t slotOf(std::uint64_t key, std::size_t mask)
{
    key ^= key >> 30;
    key *= 0xBF58476D1CE4E5B9ULL;
    key ^= key >> 27;
    key *= 0x94D049BB133111EBULL;
    key ^= key >> 31;
    // mask is the table size minus one, and the size is always a power of two (16, then doubled),
    // so this picks a slot in range.
    return std::size_t(key) & mask;
}

} // namespace

int CodeNameList::find(std::string_view code) const
{
    if (code.size() == kCodeBytes) {
        // An empty table has no mask to compute, so it answers absent at once.
        if (m_keys.empty())
            return 0;
        const std::uint64_t key = codeKey(code);
        const std::size_t mask = m_keys.size() - 1;
        // Linear probing. Positions start at 1, so 0 marks an empty slot, and because the table is
        // kept at most half full the loop always reaches one.
        for (std::size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
            if (m_positions[slot] == 0)
                return 0;
            if (m_keys[slot] == key)
                return m_positions[slot];
        }
    }
    // Codes that are not eight bytes long are kept only in the map, so they are looked up there.
    const auto it = m_firstPosition.find(std::string(code));
    return it == m_firstPosition.end() ? 0 : it->second;
}

void CodeNameList::append(const std::string& code, const std::string& name)
{
    // Codes and names are pushed even for a duplicate, so positions follow the file's line
    // numbers; only the lookup keeps the first position.
    codes.push_back(code);
    names.push_back(name);
    const int position = int(codes.size());
    if (!m_firstPosition.emplace(code, position).second || code.size() != kCodeBytes)
        return; // the first equal code wins
    // At most half full, so that a search ends soon at an empty slot.
    if (2 * (m_keyCount + 1) > m_keys.size()) {
        std::vector<std::uint64_t> keys;
        std::vector<int> positions;
        keys.swap(m_keys);
        positions.swap(m_positions);
        const std::size_t size = std::max<std::size_t>(16, 2 * keys.size());
        m_keys.assign(size, 0);
        m_positions.assign(size, 0);
        m_keyCount = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (positions[i] != 0)
                addToTable(keys[i], positions[i]);
    }
    addToTable(codeKey(code), position);
}

void CodeNameList::addToTable(std::uint64_t key, int position)
{
    const std::size_t mask = m_keys.size() - 1;
    std::size_t slot = slotOf(key, mask);
    // Same probe sequence as find, so every key inserted here is found by find.
    while (m_positions[slot] != 0)
        slot = (slot + 1) & mask;
    m_keys[slot] = key;
    m_positions[slot] = position;
    ++m_keyCount;
}

CodeNameList readCodeNameList(const std::string& path, int nameWidth)
{
    // Widths 32 and 64 use the cached layouts; any other width gets a layout built for this call,
    // which the reference keeps alive until the function returns.
    const RecordLayout& layout = nameWidth == kAdverseEventNameWidth || nameWidth == kDrugNameWidth
        ? selectionRecordRead(nameWidth)
        : RecordLayout("(A8,1X,A" + std::to_string(nameWidth) + ")");
    CodeNameList list;
    EngineTextReader reader = EngineTextReader::openWorking(path);
    long long count = 0;
    try {
        count = FixedColumns::readFreeInteger(reader.nextLine("the count line"));
    } catch (const FixedColumns::RecordError& e) {
        throw EngineRunError(path + ": " + e.what());
    }
    std::vector<FieldValue> values;
    // A count of zero or less gives an empty list; values[0] is the code text and values[1] is the
    // name.
    for (long long i = 0; i < count; ++i) {
        FixedColumns::readRecord(reader.nextLine("a record"), layout, values);
        list.append(values[0].text, values[1].text);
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

// Example: general records pass first = 1 (values[0] is the code) and specific records pass 2
// (name, code); at(0) is then the display-start month, at(1) its year, and at(6) its day.
void readWindowDates(DrugWindow& window, const std::vector<FieldValue>& values, std::size_t first)
{
    auto at = [&](std::size_t i) { return int(values[first + i].integer); };
    window.startDisplay = {at(1), at(0), at(6)};
    window.startWindow = {at(3), at(2), at(7)};
    window.endWindow = {at(5), at(4), at(8)};
}

void DrugWindowTable::index(int drugCount)
{
    // Slot 0 is left unused. Windows of drug 0 (not listed) or of a position beyond drugCount are
    // never indexed, so find never returns them.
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
    // Indices keep append order, so a drug's specific windows, appended first, are met before its
    // general ones.
    for (int i : m_byDrug[std::size_t(drug)]) {
        const DrugWindow& w = m_windows[std::size_t(i)];
        // A general window has adverseEvent 0 and matches every adverse event. A specific window
        // holds its name's position, or -1 when the name is unknown.
        if (w.adverseEvent == 0 || w.adverseEvent == adverseEvent)
            return &w;
    }
    return nullptr;
}

DrugWindowTable readWindows(const std::string& specificPath, const std::string& generalPath,
    const CodeNameList& drugs, const CodeNameList& adverseEvents, long long specificLines,
    GeneralWindows general)
{
    DrugWindowTable windows;
    std::vector<FieldValue> values;
    std::vector<DrugWindow> generalWindows;
    {
        EngineTextReader reader = EngineTextReader::openWorking(generalPath);
        std::string_view line;
        while (reader.readLine(line)) {
            // The drug is looked up from the first eight characters before the line is parsed, so
            // a line skipped under ListedDrugsOnly is never parsed and a bad field on it throws
            // nothing.
            const int drug = drugs.find(FixedColumns::formatText(
                FixedColumns::leadingCharacters(line, kCodeWidth), kCodeWidth));
            if (drug == 0 && general == GeneralWindows::ListedDrugsOnly)
                continue;
            FixedColumns::readRecord(line, windowRecordRead(), values);
            DrugWindow w;
            w.drug = drug;
            readWindowDates(w, values, 1);
            generalWindows.push_back(w);
        }
    }
    // The general file is read first, so its faults stop the run before the specific file is
    // opened, yet its windows are appended after the specific ones.
    if (specificLines > 0) {
        EngineTextReader reader = EngineTextReader::openWorking(specificPath);
        std::string_view line;
        while (reader.readLine(line)) {
            FixedColumns::readRecord(line, specificWindowRecordRead(), values);
            DrugWindow w;
            w.drug = drugs.find(values[1].text);
            w.adverseEvent = findName(adverseEvents.names, values[0].text, -1);
            readWindowDates(w, values, 2);
            windows.append(w);
        }
    }
    for (const DrugWindow& w : generalWindows)
        windows.append(w);
    // index runs after the last append, as DrugWindowTable requires.
    windows.index(drugs.size());
    return windows;
}

namespace {

// The files of a run kind and how its windows are read.
struct RunInputFiles {
    const char* drugs;           // the drug list the windows belong to
    const char* otherDrugs;      // a second drug list, or nullptr
    const char* windows;         // the general windows
    const char* specificWindows; // the adverse-event specific windows
    GeneralWindows general;      // which general window records are read
};

// Reads a run's inputs but data.in: the count lines first (a missing file ends the run),
// then the options, the adverse events, the drugs, the windows and the other drugs, so that
// a fault in any of them stops the run at the same file whichever engine reads it.
void readRunInputs(const std::string& folder, const RunInputFiles& files, EngineOptions& options,
    CodeNameList& adverseEvents, CodeNameList& drugs, DrugWindowTable& windows,
    CodeNameList* otherDrugs)
{
    // Read for their faults only (each throws naming its file); the lists are read below.
    (void)readCountLine(folder + kAdverseEventsFile);
    (void)readCountLine(folder + files.drugs);
    if (otherDrugs)
        (void)readCountLine(folder + files.otherDrugs);
    (void)countLines(folder + files.windows);
    long long specificLines = 0;
    // When no such file exists, specificLines stays 0 and readWindows never opens the specific
    // path.
    if (EngineRunFrame::existsInCurrentDirectory(files.specificWindows))
        specificLines = countLines(folder + files.specificWindows, EngineFileUse::OptionalInput);

    options = readEngineOptions(folder + kOptionsFile);
    adverseEvents = readCodeNameList(folder + kAdverseEventsFile, kAdverseEventNameWidth);
    drugs = readCodeNameList(folder + files.drugs, kDrugNameWidth);
    // The windows are read after both lists because readWindows turns their codes and names into
    // positions in those lists.
    windows = readWindows(folder + files.specificWindows, folder + files.windows, drugs,
        adverseEvents, specificLines, files.general);
    if (otherDrugs)
        *otherDrugs = readCodeNameList(folder + files.otherDrugs, kDrugNameWidth);
}

} // namespace

InterInputs readInterInputs(const std::string& folder)
{
    InterInputs inputs;
    // Inter runs index general windows by background drug only; the comparator list is read but
    // never used to place windows.
    readRunInputs(folder,
        {kBackgroundFile, kComparatorFile, kInterWindowsFile, kInterSpecificWindowsFile,
            GeneralWindows::ListedDrugsOnly},
        inputs.options, inputs.adverseEvents, inputs.background, inputs.windows,
        &inputs.comparators);
    return inputs;
}

IntraInputs readIntraInputs(const std::string& folder)
{
    IntraInputs inputs;
    readRunInputs(folder,
        {kIntraDrugsFile, nullptr, kIntraWindowsFile, kIntraSpecificWindowsFile,
            GeneralWindows::All},
        inputs.options, inputs.adverseEvents, inputs.drugs, inputs.windows, nullptr);
    return inputs;
}

bool interReportOf(const DataRecord& record, const CodeNameList& adverseEvents,
    const CodeNameList& background, const CodeNameList& comparators, InterReport& report)
{
    // A record of an unlisted adverse event gives no report. The drug may be found in either list,
    // in both, or in neither (0).
    const int ae = adverseEvents.find(record.adverseEvent);
    if (ae == 0)
        return false;
    report.adverseEvent = ae;
    report.background = background.find(record.drug);
    report.comparator = comparators.find(record.drug);
    report.aes = record.aes;
    report.atRisk = record.atRisk;
    // These are views into the record, so they hold only until the reader's next read.
    report.year = record.yearText;
    report.month = record.monthText;
    report.day = record.dayText;
    return true;
}

int dateTextNumber(std::string_view text)
{
    // The usual text: digits only, read straight; anything else by the general reader.
    if (!text.empty() && text.size() <= 4) {
        int value = 0;
        bool digits = true;
        for (const char c : text) {
            digits = digits && c >= '0' && c <= '9';
            value = value * 10 + (c - '0');
        }
        if (digits)
            return value;
    }
    return int(FixedColumns::parseInteger(text));
}

} // namespace EngineInputs
