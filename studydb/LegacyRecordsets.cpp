// LegacyRecordsets: field structures of the time-series row sets.
#include "studydb/LegacyRecordsets.h"

#include <QSqlField>

namespace LegacyRecordsets {

namespace {

// Builds one field of a structure. The default length of -1 leaves the field with no fixed size,
// so only a length given here marks a text of fixed width.
[[nodiscard]] QSqlField field(const QString& name, QMetaType::Type type, int length = -1)
{
    QSqlField made(name, QMetaType(type));
    made.setLength(length);
    return made;
}

} // namespace

// Fields are appended in the order listed, so a field's index in a row follows that order:
// Selected is 0 and Date is 2.
QSqlRecord DateSelectionFields()
{
    QSqlRecord fields;
    fields.append(field(QStringLiteral("Selected"), QMetaType::Int));
    fields.append(field(QStringLiteral("DateGroupCode"), QMetaType::Int));
    fields.append(field(QStringLiteral("Date"), QMetaType::QString, 8));
    return fields;
}

// Here Date is an int, unlike the text Date of the date-selection rows. No field is given a
// length, so none has a fixed size.
QSqlRecord TimeSeriesFields()
{
    QSqlRecord fields;
    fields.append(field(QStringLiteral("chkIncludeSample"), QMetaType::Bool));
    fields.append(field(QStringLiteral("Constituent"), QMetaType::QString));
    fields.append(field(QStringLiteral("Well"), QMetaType::QString));
    fields.append(field(QStringLiteral("Date"), QMetaType::Int));
    fields.append(field(QStringLiteral("boolOutlier"), QMetaType::Bool));
    fields.append(field(QStringLiteral("Result"), QMetaType::Double));
    fields.append(field(QStringLiteral("Limit"), QMetaType::Double));
    fields.append(field(QStringLiteral("boolDetected"), QMetaType::Bool));
    fields.append(field(QStringLiteral("Unit"), QMetaType::QString));
    return fields;
}

} // namespace LegacyRecordsets
