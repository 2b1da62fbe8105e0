// StudyFixture: test studies with rows inserted directly.
#include "StudyFixture.h"

#include "StudySql.h"

#include <QSqlQuery>
#include <QTest>

// The study is created first and then opened with LoadSite, since insert and addDate work on its
// connection. If opening fails, qFatal ends the whole test process, because no test can go on
// without a study.
StudyFixture::StudyFixture(const QString& path) : study(std::make_shared<clsDB32API>())
{
    study->MakeVigitraxDatabase(
        path, 1.0f, QStringLiteral("Fixture"), QStringLiteral("Tester"), QString());
    if (!study->LoadSite(path))
        qFatal("the fixture study could not be opened");
}

// Values bind by position to the ? placeholders, in list order. A null QVariant binds as SQL NULL,
// so an INSERT given a null ID leaves the ID to the database. The answer is lastInsertId as an
// int; callers that run an UPDATE ignore it.
qint32 StudyFixture::insert(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = StudySql::Prepare(study->connection(), sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    StudySql::Exec(query);
    return query.lastInsertId().toInt();
}

// An ID of 0 or less becomes a null value, so the database picks the ID. The second statement
// points AliasedTo at the row's own ID, so a new event stands for itself. It cannot be set in the
// INSERT, because a chosen ID is known only afterwards. Example: the database picks 5, and
// AliasedTo then becomes 5.
qint32 StudyFixture::addAE(const QString& name, bool selected, qint32 id)
{
    const qint32 made = insert(
        QStringLiteral(
            "INSERT INTO AE (ID, Name, Selected, AliasedTo, BatchID) VALUES (?, ?, ?, 0, 0)"),
        {id > 0 ? QVariant(id) : QVariant(), name, selected ? 1 : 0});
    insert(QStringLiteral("UPDATE AE SET AliasedTo = ID WHERE ID = ?"), {made});
    return made;
}

// Works like addAE: each flag is stored as 1 or 0, and AliasedTo is set to the new ID in a second
// statement.
qint32 StudyFixture::addDrug(
    const QString& name, bool background, bool comparator, bool intra, qint32 id)
{
    const qint32 made = insert(
        QStringLiteral("INSERT INTO Drug (ID, Name, Background, Comparator, Intra, AliasedTo,"
                       " BatchID) VALUES (?, ?, ?, ?, ?, 0, 0)"),
        {id > 0 ? QVariant(id) : QVariant(), name, background ? 1 : 0, comparator ? 1 : 0,
            intra ? 1 : 0});
    insert(QStringLiteral("UPDATE Drug SET AliasedTo = ID WHERE ID = ?"), {made});
    return made;
}

// An existing SampleDate row with the same date text is reused, so several reports on one date
// share one row. Only an unknown date is inserted.
qint32 StudyFixture::addDate(const QDate& date)
{
    QSqlQuery query = StudySql::Prepare(
        study->connection(), QStringLiteral("SELECT ID FROM SampleDate WHERE Date = ?"));
    query.bindValue(0, StudySql::DateText(date));
    StudySql::Exec(query);
    if (query.next())
        return query.value(0).toInt();
    return insert(QStringLiteral("INSERT INTO SampleDate (Date, BatchID) VALUES (?, 0)"),
        {StudySql::DateText(date)});
}

// The original drug and AE columns repeat the current IDs, and the original count and at-risk
// columns stay empty strings. The bound values follow the column list in order: drug, ae, dateId,
// drug, ae, count, atRisk.
void StudyFixture::addReport(qint32 ae, qint32 drug, const QDate& date, double count, double atRisk)
{
    const qint32 dateId = addDate(date);
    insert(QStringLiteral(
               "INSERT INTO Report (DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count, AtRisk,"
               " OrgCount, OrgAtRisk, FilePosition, BatchID) VALUES (?, ?, ?, ?, ?, ?, ?, '', '', "
               "0, 0)"),
        {drug, ae, dateId, drug, ae, count, atRisk});
}

// The window is stored with AEID 0, and its three dates are written as DateText strings, as
// addDate writes them.
void StudyFixture::addWindow(qint32 drug, bool inter, const QDate& startDisplay,
    const QDate& startWindow, const QDate& endWindow)
{
    insert(QStringLiteral(
               "INSERT INTO TimeWindow (DrugID, AEID, StartDisplay, StartWindow, EndWindow, Inter)"
               " VALUES (?, 0, ?, ?, ?, ?)"),
        {drug, StudySql::DateText(startDisplay), StudySql::DateText(startWindow),
            StudySql::DateText(endWindow), inter ? 1 : 0});
}
