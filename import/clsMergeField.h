// clsMergeField: one field of an import format -- its column in a delimited
// line (Entry) and its character positions in a fixed-width line (Start,
// FieldLength, FieldEnd). All four values are kept whatever the segmentation;
// nothing derives one from the others.
#pragma once

#include <QString>

// One value of a merge field. It has three states: unset (a new field; counts
// as 0 and is written as an empty item), a whole number, or missing (a text
// that is not a number, such as an empty item read from a format file; the
// text is kept as read). A text is a number when, without surrounding blanks,
// it reads as a decimal number in the C locale; it is rounded half to even, and
// one outside -32768..32767 counts as missing, since the checks and the
// renumbering work on 16-bit values.
class MergeValue {
public:
    MergeValue() = default; // unset
    MergeValue(int number) : state(State::Number), number(number) { }
    [[nodiscard]] static MergeValue fromText(const QString& text);

    [[nodiscard]] bool isUnset() const { return state == State::Unset; }
    [[nodiscard]] bool isNumber() const { return state == State::Number; }
    [[nodiscard]] bool isMissing() const { return state == State::Missing; }

    // The number; 0 when unset or missing.
    [[nodiscard]] int toInt() const { return state == State::Number ? number : 0; }
    // The value as written to a format file: the number, the text of a missing
    // value, an empty text when unset.
    [[nodiscard]] QString toText() const;

private:
    enum class State { Unset, Number, Missing };
    State state = State::Unset;
    int number = 0; // the whole number (State::Number)
    QString text;   // the text as read (State::Missing)
};

class clsMergeField {
public:
    MergeValue Entry;       // column of the field in a delimited line, from 1
    MergeValue Start;       // first character in a fixed-width line, from 1
    MergeValue FieldLength; // width in characters of a fixed-width field
    MergeValue FieldEnd;    // last character in a fixed-width line

    // Takes all four values of Field2.
    void copy(const clsMergeField& Field2);

    // True when the four values are equal to those of Field2, compared as they
    // are written, as text ignoring letter case.
    [[nodiscard]] bool MergeFieldsAreEqual(const clsMergeField& Field2) const;

    // Checks the field. A missing Entry fails a delimited field (" Entry is
    // missing") and is set to 1 in a fixed-width one. A fixed-width field then
    // fails on a missing Start, FieldLength or FieldEnd (" Start is missing",
    // " Length is missing", " End is missing") or a Start after its End (" End
    // is before Start"). On failure ErrorString becomes FieldName + the reason
    // and the result is false; on success ErrorString is left alone.
    [[nodiscard]] bool TestMergeField(
        bool Delimited, const QString& FieldName, QString& ErrorString);
};
