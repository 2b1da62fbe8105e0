// StudyFixture: test studies with rows inserted directly.
#include "StudyFixture.h"

#include "ReportRuns.h"

#include "app/System.h"
#include "studydb/StudySql.h"
#include "studydb/clsDBWrapper.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// A study made by the program's creation routine with these identity texts,
// once per executable; later studies of the same texts are copies of it.
QString templateStudy(const QString& name, const QString& author, const QString& comment)
{
    // Both statics live for the whole executable, so each set of identity texts is built once, and
    // the folder and its templates are removed only at exit.
    static QTemporaryDir folder;
    static QHash<QString, QString> made; // identity texts -> template file
    // A null text and an empty one are different arguments.
    QString key;
    // Each text adds a marker (N for null, T otherwise), its characters and a NUL separator;
    // ("Fixture", "Tester", null) gives "TFixture\0TTester\0N\0", and the separator keeps ("ab",
    // "c") apart from ("a", "bc").
    for (const QString* text : {&name, &author, &comment})
        key += (text->isNull() ? QStringLiteral("N") : QStringLiteral("T")) + *text + QChar(u'\0');
    const auto found = made.constFind(key);
    if (found != made.constEnd())
        return *found;
    if (!folder.isValid())
        qFatal("no folder for the template studies");
    // Entries are never removed, so numbering by the map's size gives each new template a fresh
    // name: template0.vxs, then template1.vxs.
    const QString path = folder.filePath(QStringLiteral("template%1.vxs").arg(made.size()));
    clsDB32API maker;
    maker.MakeVigitraxDatabase(path, 1.0f, name, author, comment);
    // Remembered so that later calls with the same texts return this path without running the
    // creation routine again.
    made.insert(key, path);
    return path;
}

// Copies a template to path with a UniqueID of its own: the program tells
// studies apart by it. Nothing here needs to survive a crash, so the set-up
// write skips the sync.
void copyStudy(const QString& from, const QString& path)
{
    // QFile::copy does not overwrite an existing file, so a path that already exists ends here
    // with DatabaseError.
    if (!QFile::copy(from, path))
        throw DatabaseError(QStringLiteral("Cannot make the study %1").arg(path));
    QSqlDatabase raw = StudySql::Open(path);
    // Any failure closes the connection before rethrowing, so no connection to the copy is left
    // open.
    try {
        StudySql::Run(raw, QStringLiteral("PRAGMA synchronous=OFF"));
        QSqlQuery id = StudySql::Prepare(raw,
            QStringLiteral("UPDATE INISettings SET Value = ? WHERE Section = 'Study'"
                           " AND Tag = 'UniqueID'"));
        // A fresh GUID per copy, since every copy of one template starts with the template's
        // UniqueID.
        id.bindValue(0, System::CreateGUIDString());
        StudySql::Exec(id);
    } catch (...) {
        StudySql::Close(raw);
        throw;
    }
    StudySql::Close(raw);
}

} // namespace

// No folder of its own is made here, so folder() and file() end the run for a fixture built this
// way.
StudyFixture::StudyFixture(const QString& path) : study(std::make_shared<clsDB32API>())
{
    open(path);
}

// ownFolder is declared before study, so it is made first and destroyed last: the study is
// released before its folder is removed.
StudyFixture::StudyFixture()
    : ownFolder(std::make_unique<QTemporaryDir>()), study(std::make_shared<clsDB32API>())
{
    if (!ownFolder->isValid())
        qFatal("no folder for the fixture study");
    open(ownFolder->filePath(QStringLiteral("study.vxs")));
}

void StudyFixture::open(const QString& path)
{
    // Every fixture uses the same identity texts, so all of them are copies of one template.
    makeStudy(path, QStringLiteral("Fixture"), QStringLiteral("Tester"), QString());
    if (!study->LoadSite(path))
        qFatal("the fixture study could not be opened");
}

// Members then go in reverse order of declaration: the wrapper, then the study, then the folder.
StudyFixture::~StudyFixture()
{
    try {
        commitPending();
    } catch (const DatabaseError&) {
        // The study is going away; the test has already seen what it checks.
    }
}

clsDB32API* StudyFixture::db()
{
    // Committing first lets the caller's queries, and any other connection, see the rows added so
    // far.
    commitPending();
    return study.get();
}

std::shared_ptr<clsDB32API> StudyFixture::shared()
{
    commitPending();
    return study;
}

clsDBWrapper* StudyFixture::wrapper()
{
    // Made once; on later calls shared() is not reached, so the commit below is what flushes rows
    // added since then.
    if (!held) {
        held = std::make_unique<clsDBWrapper>();
        held->setClsDB32(shared());
    }
    commitPending();
    return held.get();
}

QString StudyFixture::folder() const
{
    if (!ownFolder)
        qFatal("the fixture was given its study's path and has no folder of its own");
    return ownFolder->path();
}

QString StudyFixture::file(const QString& name) const
{
    return folder() + QLatin1Char('/') + name;
}

void StudyFixture::commitPending()
{
    if (!pending)
        return;
    // Cleared before COMMIT runs, so a COMMIT that throws is not tried again by a later call or by
    // the destructor.
    pending = false;
    StudySql::Run(study->connection(), QStringLiteral("COMMIT"));
}

qint32 StudyFixture::insert(const QString& sql, const QVariantList& values)
{
    // Rows added inside a transaction of the study's own join it.
    if (!pending && study->TransactionDepth() == 0) {
        StudySql::Run(study->connection(), QStringLiteral("BEGIN"));
        pending = true;
    }
    QSqlQuery query = StudySql::Prepare(study->connection(), sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    StudySql::Exec(query);
    return query.lastInsertId().toInt();
}

qint32 StudyFixture::addAE(const QString& name, bool selected, qint32 id)
{
    // A Null ID lets the study choose one; AliasedTo starts at 0 because the new ID is known only
    // after the insert.
    const qint32 made = insert(
        QStringLiteral(
            "INSERT INTO AE (ID, Name, Selected, AliasedTo, BatchID) VALUES (?, ?, ?, 0, 0)"),
        {id > 0 ? QVariant(id) : QVariant(), name, selected ? 1 : 0});
    // Each new AE is then aliased to itself.
    insert(QStringLiteral("UPDATE AE SET AliasedTo = ID WHERE ID = ?"), {made});
    return made;
}

qint32 StudyFixture::addDrug(
    const QString& name, bool background, bool comparator, bool intra, qint32 id)
{
    const qint32 made = insert(
        QStringLiteral("INSERT INTO Drug (ID, Name, Background, Comparator, Intra, AliasedTo,"
                       " BatchID) VALUES (?, ?, ?, ?, ?, 0, 0)"),
        {id > 0 ? QVariant(id) : QVariant(), name, background ? 1 : 0, comparator ? 1 : 0,
            intra ? 1 : 0});
    // The same self-alias as for AEs.
    insert(QStringLiteral("UPDATE Drug SET AliasedTo = ID WHERE ID = ?"), {made});
    return made;
}

qint32 StudyFixture::addDate(const QDate& date)
{
    // Runs on the study's own connection, so it sees uncommitted rows of the pending transaction;
    // two reports on one date share one SampleDate row.
    QSqlQuery query = StudySql::Prepare(
        study->connection(), QStringLiteral("SELECT ID FROM SampleDate WHERE Date = ?"));
    query.bindValue(0, StudySql::DateText(date));
    StudySql::Exec(query);
    if (query.next())
        return query.value(0).toInt();
    return insert(QStringLiteral("INSERT INTO SampleDate (Date, BatchID) VALUES (?, 0)"),
        {StudySql::DateText(date)});
}

void StudyFixture::addReport(qint32 ae, qint32 drug, const QDate& date, double count, double atRisk)
{
    const qint32 dateId = addDate(date);
    // The original IDs repeat drug and ae, and the original count and at-risk texts are empty.
    insert(QStringLiteral(
               "INSERT INTO Report (DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count, AtRisk,"
               " OrgCount, OrgAtRisk, FilePosition, BatchID) VALUES (?, ?, ?, ?, ?, ?, ?, '', '', "
               "0, 0)"),
        {drug, ae, dateId, drug, ae, count, atRisk});
}

void StudyFixture::addWindow(qint32 drug, bool inter, const QDate& startDisplay,
    const QDate& startWindow, const QDate& endWindow)
{
    insert(QStringLiteral(
               "INSERT INTO TimeWindow (DrugID, AEID, StartDisplay, StartWindow, EndWindow, Inter)"
               " VALUES (?, 0, ?, ?, ?, ?)"),
        {drug, StudySql::DateText(startDisplay), StudySql::DateText(startWindow),
            StudySql::DateText(endWindow), inter ? 1 : 0});
}

// ---- study files ----------------------------------------------------------------

void StudyFixture::makeStudy(
    const QString& path, const QString& name, const QString& author, const QString& comment)
{
    copyStudy(templateStudy(name, author, comment), path);
}

void StudyFixture::run(const QString& path, const QStringList& statements)
{
    QSqlDatabase db = StudySql::Open(path);
    try {
        // Statements run one by one with no transaction around them, so those before a failing one
        // stay applied.
        for (const QString& sql : statements)
            StudySql::Run(db, sql);
    } catch (...) {
        StudySql::Close(db);
        throw;
    }
    StudySql::Close(db);
}

QStringList StudyFixture::column(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw StudySql::ErrorOf(query.lastError(), sql);
    QStringList values;
    while (query.next())
        values << (query.value(0).isNull() ? QStringLiteral("NULL") : query.value(0).toString());
    return values;
}

int StudyFixture::reportCount(const QString& path)
{
    // On an empty result, value(0) gives an empty string, which toInt turns into 0.
    return column(path, QStringLiteral("SELECT count(*) FROM Report")).value(0).toInt();
}

bool StudyFixture::storeReports(clsDB32API& db, int count)
{
    qint32 unused = 0;
    // When the batch cannot begin, nothing is added.
    if (!db.StartBatchAdd(unused))
        return false;
    const qint32 batch = db.NextEditLogRecord(QStringLiteral("Merged File"), QString(), 3);
    // Days cycle through 1 to 28 so every date is valid: i = 1 gives 2 January, i = 27 gives 28
    // January, and i = 28 gives 1 January.
    for (int i = 1; i <= count; ++i)
        db.AddBatchSample(QDate(2001, 1, i % 28 + 1), QStringLiteral("Rash"),
            QStringLiteral("Aspirin"), i, 100, QStringLiteral("100"), QString::number(i), 0, batch);
    db.EndBatchAdd(true);
    return true;
}

QStringList StudyFixture::records(const QSqlDatabase& db)
{
    QStringList held = column(db,
        QStringLiteral(
            "SELECT \"AE\".\"Name\" || '|' || \"Drug\".\"Name\" || '|' || "
            "\"SampleDate\".\"Date\" || '|' || CAST(\"Count\" AS INTEGER) || '|' || "
            "CAST(\"AtRisk\" AS INTEGER) FROM \"Report\""
            " JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"AEID\""
            " JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"DrugID\""
            " JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""));
    // Sorting makes the comparison independent of the order in which rows come back.
    held.sort();
    return held;
}

QStringList StudyFixture::recordsOf(const QList<QByteArray>& lines)
{
    QStringList given;
    for (const QByteArray& line : lines) {
        // The fields are AE, drug, count, at risk and mm/dd/yyyy date;
        // "Rash,Aspirin,3,100,01/02/2001" becomes "Rash|Aspirin|2001-01-02|3|100".
        const QList<QByteArray> f = line.split(',');
        const QList<QByteArray> day = f[4].split('/');
        given << QString::fromUtf8(f[0] + '|' + f[1] + '|' + day[2] + '-' + day[0] + '-' + day[1]
            + '|' + f[2] + '|' + f[3]);
    }
    given.sort();
    return given;
}

QStringList StudyFixture::column(const QString& path, const QString& sql)
{
    QSqlDatabase db = StudySql::Open(path, true);
    QStringList values;
    try {
        values = column(db, sql);
    } catch (...) {
        StudySql::Close(db);
        throw;
    }
    StudySql::Close(db);
    return values;
}

clsMergeFormat StudyFixture::csvFormat()
{
    return ReportRuns::delimitedFormat(QStringLiteral("<CSV>"), 5); // mm/dd/yyyy
}
