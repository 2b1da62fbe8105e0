// clsMergeField: one field of an import format.
#include "import/clsMergeField.h"

#include <QLocale>

#include <cmath>

MergeValue MergeValue::fromText(const QString& text)
{
    bool ok = false;
    // Reading in the C locale makes the result the same on every desktop: " 12 " reads as 12,
    // while "1,5" fails and becomes missing.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    MergeValue v;
    if (ok && std::isfinite(value)) {
        // Under the default rounding mode nearbyint rounds halves to even, so 2.5 gives 2 and 3.5
        // gives 4.
        const double whole = std::nearbyint(value); // default rounding: half to even
        // The range is checked after rounding: 32767.4 is kept as 32767, while 32767.6 rounds to
        // 32768 and becomes missing.
        if (whole >= -32768.0 && whole <= 32767.0)
            return MergeValue(int(whole));
    }
    v.state = State::Missing;
    // The untrimmed text is kept, so toText writes a missing value back exactly as it was read.
    v.text = text;
    return v;
}

QString MergeValue::toText() const
{
    switch (state) {
    case State::Number:
        return QString::number(number);
    case State::Missing:
        return text;
    case State::Unset:
        break;
    }
    return {};
}

void clsMergeField::copy(const clsMergeField& Field2)
{
    Entry = Field2.Entry;
    Start = Field2.Start;
    FieldLength = Field2.FieldLength;
    FieldEnd = Field2.FieldEnd;
}

bool clsMergeField::MergeFieldsAreEqual(const clsMergeField& Field2) const
{
    auto same = [](const MergeValue& a, const MergeValue& b) {
        // Because values are compared as written, an unset value and a missing one with empty text
        // count as equal.
        return a.toText().compare(b.toText(), Qt::CaseInsensitive) == 0;
    };
    return same(Entry, Field2.Entry) && same(Start, Field2.Start)
        && same(FieldLength, Field2.FieldLength) && same(FieldEnd, Field2.FieldEnd);
}

bool clsMergeField::TestMergeField(bool Delimited, const QString& FieldName, QString& ErrorString)
{
    QString reason;
    // In a fixed-width format a missing Entry is overwritten with 1, so this check changes the
    // field it tests.
    if (Entry.isMissing()) {
        if (Delimited)
            reason = QStringLiteral(" Entry is missing");
        else
            Entry = MergeValue(1);
    }
    if (reason.isEmpty() && !Delimited) {
        if (Start.isMissing())
            reason = QStringLiteral(" Start is missing");
        else if (FieldLength.isMissing())
            reason = QStringLiteral(" Length is missing");
        else if (FieldEnd.isMissing())
            reason = QStringLiteral(" End is missing");
        else if (Start.toInt() > FieldEnd.toInt())
            reason = QStringLiteral(" End is before Start");
    }
    if (reason.isEmpty())
        return true;
    ErrorString = FieldName + reason;
    return false;
}
