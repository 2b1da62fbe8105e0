// clsSite: the study identity record.
#include "studydb/clsSite.h"

#include "app/TypeConvUtils.h"

#include <QSqlField>

// The cleared date that Reset gives both time stamps, and the fallback when a record's date cannot
// be read.
QDateTime clsSite::EmptyDate()
{
    return QDateTime(QDate(1899, 12, 29), QTime(0, 0));
}

QString clsSite::SiteInfoFields()
{
    return QStringLiteral(
        "New adWChar(32) as SiteName, New adWChar(40) as SiteID, New adDate as  DBModTime, "
        "New adWChar(128) as DBModDescription, New adDate as  DBAddTime, "
        "New adWChar(128) as DBAddDescription ");
}

void clsSite::CopySiteToRecordset(QSqlRecord& record) const
{
    // Writes only the fields the record has: indexOf returns -1 for a missing name, and that field
    // is skipped.
    auto put = [&record](const char* field, const QVariant& value) {
        const int index = record.indexOf(QLatin1String(field));
        if (index >= 0)
            record.setValue(index, value);
    };
    // The texts are cut to the widths that SiteInfoFields declares: 32, 40, 128 and 128
    // characters.
    put("SiteName", Name.left(32));
    put("SiteID", StudyID.left(40));
    put("DBModTime", DBModTime);
    put("DBModDescription", DBModDescription.left(128));
    put("DBAddTime", DBAddTime);
    put("DBAddDescription", DBAddDescription.left(128));
}

void clsSite::CopyRecordsetToSite(const QSqlRecord& record)
{
    // Resetting first clears filename, which no field fills, and leaves each member without a
    // field cleared.
    Reset();
    auto text = [&record](const char* field) {
        return TypeConvUtils::NullToString(record.value(QLatin1String(field)));
    };
    // Reads a date and time first, then a bare date at midnight; if neither is valid, the result
    // is EmptyDate.
    auto date = [&record](const char* field) {
        const QVariant value = record.value(QLatin1String(field));
        QDateTime when = value.toDateTime();
        if (!when.isValid())
            when = QDateTime(value.toDate(), QTime(0, 0));
        return when.isValid() ? when : EmptyDate();
    };
    Name = text("SiteName");
    StudyID = text("SiteID");
    DBModTime = date("DBModTime");
    DBModDescription = text("DBModDescription");
    DBAddTime = date("DBAddTime");
    DBAddDescription = text("DBAddDescription");
}

void clsSite::Reset()
{
    Name = QString();
    filename = QString();
    StudyID = QString();
    DBModDescription = QString();
    DBAddDescription = QString();
    DBModTime = EmptyDate();
    DBAddTime = EmptyDate();
}

void clsSite::copy(const clsSite& other)
{
    *this = other;
}

qint16 clsSite::Compare(const clsSite& other) const
{
    const QString name = Name.trimmed(), otherName = other.Name.trimmed();
    const QString id = StudyID.trimmed(), otherId = other.StudyID.trimmed();
    qint16 code = 0;
    // If either name is blank after trimming, the code is 4; " Alpha" and "alpha" match.
    if (!name.isEmpty() && !otherName.isEmpty()) {
        if (name.compare(otherName, Qt::CaseInsensitive) != 0)
            code = 1;
    } else {
        code = 4;
    }
    // An identifier that is blank on either side never changes the code. With names that differ, 1
    // becomes 3; with a missing name, 4 becomes 2.
    if (!id.isEmpty() && !otherId.isEmpty() && id.compare(otherId, Qt::CaseInsensitive) != 0)
        code = code == 4 ? 2 : code + 2;
    return code;
}
