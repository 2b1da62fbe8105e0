// StudyFixture: studies made for tests. An instance is a small open study whose
// adverse events, drugs, report dates, reports and time windows a test inserts
// directly; the static helpers make a study file, run raw SQL on one and read a
// column back.
//
// Speed: every commit of a study file waits for the disk, so a study is made by
// the program's own creation routine once per executable and identity texts;
// later ones are copies of it, each with a UniqueID of its own. An instance
// gathers the rows a test adds into one transaction, committed when the test
// next asks for the study (db(), shared(), wrapper()) or when the fixture ends.
#pragma once

#include "import/clsMergeFormat.h"
#include "studydb/clsDB32API.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class clsDBWrapper;
class QTemporaryDir;

class StudyFixture {
public:
    // Makes a new study file at path (see makeStudy) and opens it; a study that
    // cannot be opened ends the test run.
    explicit StudyFixture(const QString& path);
    // The same as "study.vxs" in a temporary folder of the fixture's own, which
    // also holds whatever else the test writes (file()) and goes with the fixture.
    StudyFixture();
    // Commits the rows still pending.
    ~StudyFixture();
    StudyFixture(const StudyFixture&) = delete;
    StudyFixture& operator=(const StudyFixture&) = delete;

    // The open study, with every row added so far committed.
    clsDB32API* db();
    // The same object, for a database wrapper to hold.
    std::shared_ptr<clsDB32API> shared();
    // A database wrapper holding the study, as the program's windows take it;
    // made on first use, it goes before the study does.
    clsDBWrapper* wrapper();
    // The fixture's own folder (the default constructor's) and a path in it.
    QString folder() const;
    QString file(const QString& name) const;

    // Each adds one row and answers its ID; id 0 lets the study choose it. Rows
    // added while a transaction of the study's own is open join that one.
    qint32 addAE(const QString& name, bool selected, qint32 id = 0);
    qint32 addDrug(
        const QString& name, bool background, bool comparator, bool intra, qint32 id = 0);
    qint32 addDate(const QDate& date);
    // A report of count AEs among atRisk on date (its report date added when new).
    void addReport(qint32 ae, qint32 drug, const QDate& date, double count, double atRisk);
    void addWindow(qint32 drug, bool inter, const QDate& startDisplay, const QDate& startWindow,
        const QDate& endWindow);

    // Makes a closed study file with these identity texts, as the program's
    // creation routine writes it (schema, version row, identity rows, a new
    // UniqueID). DatabaseError when the file exists or cannot be written. Tests of
    // the creation itself call the routine instead.
    static void makeStudy(const QString& path, const QString& name = QStringLiteral("Trial"),
        const QString& author = QStringLiteral("A. Author"),
        const QString& comment = QStringLiteral("a comment"));
    // Runs statements on a study file, in order, through a connection of its own;
    // a failing statement throws DatabaseError.
    static void run(const QString& path, const QStringList& statements);
    // The values of one column of a query, each as text ("NULL" for Null);
    // DatabaseError when the query fails.
    static QStringList column(const QSqlDatabase& db, const QString& sql);
    static QStringList column(const QString& path, const QString& sql);
    // The count of reports in the study file at path.
    static int reportCount(const QString& path);
    // Stores count reports (Rash, Aspirin) in the open study as one merge
    // batch would, through the database object, committed unless a transaction
    // of the caller's is open; false when the batch cannot begin.
    static bool storeReports(clsDB32API& db, int count);
    // The import format of the tests' report files: comma-separated values
    // with quotes ("<CSV>"), the five fields in file order, dates mm/dd/yyyy.
    static clsMergeFormat csvFormat();
    // A study's records, each "adverse event|drug|yyyy-mm-dd|count|at risk"
    // (whole counts), sorted; and the records the lines of a file in
    // csvFormat give, in the same form, so that the two compare record by
    // record.
    static QStringList records(const QSqlDatabase& db);
    static QStringList recordsOf(const QList<QByteArray>& lines);

private:
    void open(const QString& path);
    qint32 insert(const QString& sql, const QVariantList& values);
    void commitPending();

    std::unique_ptr<QTemporaryDir> ownFolder; // the default constructor's folder
    std::shared_ptr<clsDB32API> study;
    std::unique_ptr<clsDBWrapper> held; // the wrapper handed out, if any
    bool pending = false;               // a transaction of added rows is open
};
