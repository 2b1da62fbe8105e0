// DataRecordReader: data.in cut at fixed byte positions, with the general reader behind it.
#include "engines/common/DataRecordReader.h"

#include "engines/common/EngineInputs.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace EngineInputs {

namespace {

// Byte positions of the fields as the engines read them (interDataRecordRead()): a count's
// column before its text is always blank, so it is not read.
constexpr std::size_t kRecordSize = kDataRecordSize;
constexpr std::size_t kAdverseEventAt = kDataAdverseEventAt, kDrugAt = kDataDrugAt;
constexpr std::size_t kAesAt = kDataAesAt + 1, kAtRiskAt = kDataAtRiskAt + 1;
constexpr std::size_t kYearAt = kDataDateAt, kMonthAt = kYearAt + 4, kDayAt = kMonthAt + 2;
constexpr std::size_t kCodeSize = 8, kCountSize = kDataCountWidth - 1;

[[nodiscard]] bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A count written as blanks, an optional minus, digits, a point and digits: the digits as
// one integer divided by the power of ten of the decimals. Both are exact doubles (at most
// 15 digits, at most 15 decimals), so the quotient is the correctly rounded value, the one
// the general reader's conversion gives. False for any other form.
[[nodiscard]] bool readUsualCount(std::string_view field, double& value)
{
    static constexpr double kPowers[16]
        = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The leading blanks eight at a time: the first byte that differs from a blank.
    std::size_t i = 0;
    for (; i + 8 <= field.size(); i += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, field.data() + i, 8);
        if (const std::uint64_t other = bytes ^ 0x2020202020202020ULL) {
            i += std::size_t(std::countr_zero(other)) / 8; // little-endian: the first byte
            break;
        }
    }
    while (i < field.size() && field[i] == ' ')
        ++i;
    bool negative = false;
    if (i < field.size() && field[i] == '-') {
        negative = true;
        ++i;
    }
    std::uint64_t digits = 0;
    int digitCount = 0;
    int whole = 0;
    for (; i < field.size() && isDigit(field[i]); ++i, ++whole, ++digitCount)
        digits = digits * 10 + std::uint64_t(field[i] - '0');
    if (whole == 0 || i >= field.size() || field[i] != '.')
        return false;
    ++i;
    int decimals = 0;
    for (; i < field.size() && isDigit(field[i]); ++i, ++decimals, ++digitCount)
        digits = digits * 10 + std::uint64_t(field[i] - '0');
    if (decimals == 0 || i != field.size() || digitCount > 15)
        return false;
    const double magnitude = double(digits) / kPowers[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

[[nodiscard]] bool readDigits(std::string_view field, int& value)
{
    int v = 0;
    for (const char c : field) {
        if (!isDigit(c))
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

} // namespace

DataRecordLengthError::DataRecordLengthError(std::size_t characters)
    : std::runtime_error("a record of " + std::to_string(characters) + " characters"),
      characters(characters)
{
}

std::string DescribeDataRecordLength(
    const std::string& path, std::size_t lineNumber, std::size_t characters)
{
    return path + ", line " + std::to_string(lineNumber) + ": the record has "
        + std::to_string(characters) + " characters where its layout has "
        + std::to_string(kRecordSize) + ", so its fields cannot be read";
}

std::size_t DataRecordReader::FirstLineOfOtherLength(const std::string& path)
{
    EngineTextReader reader = EngineTextReader::openWorking(path);
    std::string_view line;
    for (std::size_t number = 1; reader.readLine(line); ++number)
        if (FixedColumns::characterCount(line) != kRecordSize)
            return number;
    return 0;
}

DataRecordReader::DataRecordReader(const std::string& path, Dates dates)
    : m_reader(EngineTextReader::openWorking(path)), m_dates(dates)
{
}

DataRecordReader::DataRecordReader(Dates dates) : m_dates(dates)
{
}

bool DataRecordReader::next(DataRecord& record)
{
    std::string_view line;
    if (!m_reader || !m_reader->readLine(line))
        return false;
    ++m_lineNumber;
    try {
        read(line, record);
    } catch (const DataRecordLengthError& e) {
        throw EngineRunError(
            DescribeDataRecordLength(m_reader->path(), m_lineNumber, e.characters));
    }
    return true;
}

bool DataRecordReader::readUsual(std::string_view line, Dates dates, DataRecord& record)
{
    // Characters count as bytes only while the fields are plain ASCII.
    if (line.size() != kRecordSize)
        return false;
    unsigned char high = 0; // the bits of all bytes, gathered without a branch
    for (std::size_t i = 0; i < kRecordSize; ++i)
        high |= static_cast<unsigned char>(line[i]);
    if (high >= 0x80)
        return false;
    if (!readUsualCount(line.substr(kAesAt, kCountSize), record.aes)
        || !readUsualCount(line.substr(kAtRiskAt, kCountSize), record.atRisk))
        return false;
    record.adverseEvent = line.substr(kAdverseEventAt, kCodeSize);
    record.drug = line.substr(kDrugAt, kCodeSize);
    record.yearText = line.substr(kYearAt, 4);
    record.monthText = line.substr(kMonthAt, 2);
    record.dayText = line.substr(kDayAt, 2);
    if (dates == Dates::AsNumbers)
        return readDigits(record.yearText, record.year)
            && readDigits(record.monthText, record.month) && readDigits(record.dayText, record.day);
    return true;
}

void DataRecordReader::read(std::string_view line, DataRecord& record)
{
    if (readUsual(line, m_dates, record))
        return;
    if (const std::size_t characters = FixedColumns::characterCount(line);
        characters != kRecordSize)
        throw DataRecordLengthError(characters);
    const bool numbers = m_dates == Dates::AsNumbers;
    FixedColumns::readRecord(
        line, numbers ? intraDataRecordRead() : interDataRecordRead(), m_values);
    record.adverseEvent = m_values[AdverseEvent].text;
    record.drug = m_values[Drug].text;
    record.aes = m_values[AEs].real;
    record.atRisk = m_values[AtRisk].real;
    if (numbers) {
        record.year = int(m_values[Year].integer);
        record.month = int(m_values[Month].integer);
        record.day = int(m_values[Day].integer);
    } else {
        record.yearText = m_values[Year].text;
        record.monthText = m_values[Month].text;
        record.dayText = m_values[Day].text;
    }
}

} // namespace EngineInputs
