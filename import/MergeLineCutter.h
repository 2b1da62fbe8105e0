// MergeLineCutter: cuts the lines of an import file into report records
// straight from their bytes, as the merge reads millions of them.
//
// A line is split at the format's delimiter byte (or at the byte positions of
// a fixed-width format when the line is ASCII) without decoding it; each value
// is decoded and checked only the first time its bytes are met, and the
// result is remembered, since a file repeats its names, dates and counts over
// and over. The outcome is exactly that of ParseLabData::ExtractRecordFields
// followed by ValidateRecord on the decoded line, double quotes removed as
// that path removes them. Lines this cannot settle from their bytes -- a
// double quote in a line of the quoted CSV format (whose quotes may hide
// delimiters), a delimiter that is not one ASCII character, a fixed-width
// line that is not ASCII, a format that cannot cut a field -- are left
// Undecided for that plain path.
#pragma once

#include "import/ParseLabData.h"
#include "import/clsMergeFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>

#include <array>
#include <vector>

class MergeLineCutter {
public:
    enum class Verdict { Valid, Invalid, Undecided };

    // What a Valid line holds, as ValidateRecord leaves the fields. The texts
    // are the cutter's own and stay valid until the next cut.
    struct Record {
        const QString* adverseEvent = nullptr;
        const QString* drug = nullptr;
        const QString* numAEs = nullptr;
        const QString* numRisk = nullptr;
        const QString* date = nullptr; // the yyyymmdd text
        QDate reportDate;
        double count = 0;  // the number of "# of AEs"
        double atRisk = 0; // the number of "# at Risk"
    };

    explicit MergeLineCutter(const clsMergeFormat& format);

    // Cuts and checks one line (without its line end). record is filled only
    // for a Valid line.
    [[nodiscard]] Verdict cut(QByteArrayView line, Record& record);

    // The bytes of each field of a line (by field position, from 0), cut as
    // cut() cuts them but neither decoded nor checked; *utf8, when asked,
    // tells how the line is to be decoded. False for a line cut() leaves
    // Undecided.
    using Fields = std::array<QByteArrayView, clsMergeFormat::FieldCount>;
    [[nodiscard]] bool split(QByteArrayView line, Fields& parts, bool* utf8) const;

private:
    struct Value {
        QString text; // the cut value; a date as its yyyymmdd text
        double number = 0;
        QDate date;
        bool accepted = false;
    };

    // The values of one field position and decoding met so far, keyed by
    // their bytes: an open-addressed table of hashes and indexes, the keys'
    // bytes one after another in a single buffer, so that finding a value
    // met before touches little memory and allocates nothing.
    class Memory {
    public:
        // The value of the bytes, or nullptr when they were not met.
        [[nodiscard]] const Value* find(QByteArrayView bytes, size_t hash) const;
        // Remembers the value of bytes not met before.
        [[nodiscard]] const Value& add(QByteArrayView bytes, size_t hash, Value value);

    private:
        // A slot: the high half of its key's hash and the value's index
        // (-1 for an empty slot); small, so that the table stays in cache.
        struct Slot {
            quint32 check = 0;
            qint32 value = -1;
        };
        struct Key {
            qsizetype at = 0; // in keys
            qsizetype length = 0;
            size_t hash = 0;
        };
        void place(size_t hash, qint32 value);
        void clear();
        std::vector<Slot> table;   // a power of two in size, at most half full
        std::vector<Key> keySpans; // by value index
        QByteArray keys;
        std::vector<Value> values;
    };

    // A bit for each of count bytes (at most 16) that is the delimiter.
    [[nodiscard]] unsigned delimitersIn(const char* bytes, qsizetype count) const;
    // The value of field position at the bytes, from memory or worked out.
    [[nodiscard]] const Value& value(int position, QByteArrayView bytes, bool utf8);

    clsMergeFormat format;
    ReportCount::Language numbers; // the language the file writes its counts in
    bool usable = false;           // the format can be cut from bytes at all
    char delimiter = 0;            // for a delimited format
    bool quotedFields = false;     // the CSV format: a quote opens a quoted field
    std::array<int, clsMergeFormat::FieldCount> columns {};     // entries of a delimited format
    std::array<size_t, clsMergeFormat::FieldCount> byColumn {}; // field positions by their column
    // Values met so far, by field position and by the decoding of their line
    // (UTF-8 or ASCII, Latin-1).
    std::array<std::array<Memory, 2>, clsMergeFormat::FieldCount> memory;
};
