// clsSite: the study identity record: name, file path, unique identifier, time
// of the last merge and two further time-and-description pairs. Windows keep
// copies of it to tell whether a result belongs to the open study (Compare).
#pragma once

#include <QDateTime>
#include <QSqlRecord>
#include <QString>

class clsSite {
public:
    clsSite() { Reset(); }

    QString Name;             // the study's name
    QString filename;         // the study file's path as the database object was given it
    QString StudyID;          // the study's unique identifier ("UniqueID")
    QDateTime DBModTime;      // time of the last completed merge; EmptyDate() when unknown
    QString DBModDescription; // description of that modification
    QDateTime DBAddTime;      // a second time stamp; EmptyDate() when unknown
    QString DBAddDescription; // description of the second time stamp

    // The cleared date: 29 December 1899, 00:00.
    [[nodiscard]] static QDateTime EmptyDate();

    // The record's field list for a hierarchical record, character for character.
    [[nodiscard]] static QString SiteInfoFields();

    // Writes the six record fields into `record` (SiteName, SiteID, DBModTime,
    // DBModDescription, DBAddTime, DBAddDescription), texts cut to 32, 40, 128
    // and 128 characters. Fields the record lacks are skipped.
    void CopySiteToRecordset(QSqlRecord& record) const;
    // Resets, then reads the six fields; a missing field or a Null value leaves
    // its member cleared. `filename` stays empty.
    void CopyRecordsetToSite(const QSqlRecord& record);

    void Reset();
    void copy(const clsSite& other);

    // 0 when both records name the same study; 1 names differ, 2 identifiers
    // differ, 3 both, 4 a name is missing (2 when then the identifiers differ).
    // Names and identifiers are trimmed and compared without regard to case.
    [[nodiscard]] qint16 Compare(const clsSite& other) const;
};
