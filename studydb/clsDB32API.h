// clsDB32API: the study database object. One instance stands for one open study
// file and is the only code that reads or writes it: connection and lifecycle,
// nested transactions, the study settings table with its option accessors, the
// identity record, time windows, the date range and the feature test.
//
// Members that find no open study return false or do nothing; failures of the
// data layer (a file that is not a study, a refused value) are thrown as
// DatabaseError. Every value from outside is bound as a parameter.
//
// Events are signals with the cancel code passed by reference: a handler
// connected directly (same thread) sets it to ask the raising operation to stop
// (0 go on, -1 cancelled, 1 cancelled keeping results, 2 cancelled undoing).
#pragma once

#include "DatabaseError.h"
#include "StudyLock.h"
#include "TimeWindowRow.h"
#include "clsSite.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

class clsDB32API : public QObject {
    Q_OBJECT
public:
    explicit clsDB32API(QObject* parent = nullptr);
    // Deletes the study's backup (<study without extension>.BSS) when the study
    // file still exists, then closes the study.
    ~clsDB32API() override;

    // Always reports status 0 (usable); ErrorNumber and ErrorString are left as
    // they are.
    void DBOK(qint16& DBOK, qint32& ErrorNumber, QString& ErrorString);

    // The identity record, refreshed from the settings table on every call.
    clsSite& Site();

    // Makes the object stand for NewStudyFile. A blank path keeps the study
    // already loaded. Switching to another file first deletes the open study's
    // backup and closes it. False for a blank path with nothing loaded and for a
    // missing file; DatabaseError for a file that cannot be opened as a study
    // (nothing is then left open).
    bool LoadSite(const QString& NewStudyFile);
    // True when a study is open (the guard of every member).
    bool RefreshMergeRecordsets();

    // Nested transactions on the study connection. BeginTrans is false with no
    // study open; CommitTrans and RollbackTrans without an open transaction do
    // nothing. Rolling back the outer level undoes the inner levels' work.
    bool BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionDepth() const { return intTransactionDepth; }

    // Creates a new study file at Pathname (after the AlertMessage " Creating new
    // study in " + Pathname, which a handler may cancel), writes the version row
    // and the study's Name, Author, Comment and a new UniqueID, and leaves the
    // file closed. Refused (DatabaseError) while a study is open here or when the
    // file exists.
    void MakeVigitraxDatabase(const QString& Pathname, float VersionNum, const QString& strStudyName,
                              const QString& strAuthor, const QString& strComment);

    void SaveUserDBFields(const QString& strStudyName, const QString& strAuthor, const QString& strComment);
    void GetUserDBFields(QString& strStudyName, QString& strAuthor, QString& strComment);

    void GetStatisticalOptions(qint16& intOrder, qint16& intMin, qint16& intTrend, qint16& intConf);
    void SaveStatisticalOptions(qint16 intOrder, qint16 intMin, qint16 intTrend, qint16 intConf);
    void GetBackgroundSettings(qint16& BackgroundWindow, bool& ClipData, QString& strIgnoreAfter);
    void SaveBackgroundSettings(qint16 BackgroundWindow, bool ClipData, const QString& strIgnoreAfter);

    // Per-study settings with the program store's shape and value conversion
    // (INISettings::ConvertSettingValues). No study open: reads give the
    // default, saves write nothing. A missing row is added on save.
    void ReadINISetting(const QString& strSection, const QString& strKeyName, const QString& strDefault,
                        const QString& strFile, QVariantList& retval, int intNumEl, qint32 intType,
                        int UseINIFile);
    void SaveINISetting(const QString& strSection, const QString& strKeyName, const QString& strValue,
                        const QString& strFile, int UseINIFile);

    // The windows whose Inter flag equals boolUp, ordered by drug name; no value
    // when no study is open. Windows of drugs without a Drug row are left out.
    std::optional<QList<TimeWindowRow>> GetTimeWindows(bool boolUp);
    // Stores three dates in the window lngIndex; nothing when no window has that
    // ID. DatabaseError when no study is open or a date is invalid.
    void SaveTimeWindows(qint32 lngIndex, const QDate& StartDisplay, const QDate& StartWindow,
                         const QDate& EndWindow);
    // When either text is empty, both become the latest report date as YYYYMMDD
    // ("20010101" when the study has none). DatabaseError when no study is open
    // and a text is empty.
    void GetDateRange(QString& strStartDate, QString& strEndDate);
    // Whether studies of this kind offer a feature (exact, case-sensitive names).
    bool Supports(const QString& FeatureName) const;

    // The study connection, for the other parts of the database object's
    // subsystem; invalid when no study is open.
    QSqlDatabase connection() const { return cnnCurrentSiteConnection; }

signals:
    void ProgressMessage(const QString& strStatusMessage, qint16& bCancelled);
    void AlertMessage(const QString& strStatusMessage, qint16& bCancelled);
    void InfoMessage(const QString& strStatusMessage, qint16& bCancelled);
    void PercentComplete(float Fraction, qint16& bCancelled);
    void NewConstituent(const QString& strNewConstituentName, qint32 lngNewConstituentID, bool& NoToAll);
    void NewSamplePoint(const QString& strNewSamplePointName, qint32 lngNewSamplePointID, bool& NoToAll);

private:
    bool isOpen() const { return cnnCurrentSiteConnection.isOpen(); }
    void OpenSiteConnection(const QString& file);
    void closeConnection();
    void deleteBackup();
    void LoadSiteInfo();
    void CloseRecordsets();
    // A statement prepared once per open study and reused.
    QSqlQuery& statement(const QString& sql);
    QString storedSetting(const QString& file, const QString& section, const QString& key);
    QVariant readOne(const QString& section, const QString& key, const QString& defaultText, qint32 type);
    void saveStudySetting(const QString& section, const QString& key, const QString& value);

    clsSite site;                               // identity of the open study
    QSqlDatabase cnnCurrentSiteConnection;      // the one connection to the study file
    StudyLock lock;                             // held while the connection is open
    QHash<QString, QSqlQuery> statements;       // prepared statements of the open study
    int intTransactionDepth = 0;                // open nested transactions
};
