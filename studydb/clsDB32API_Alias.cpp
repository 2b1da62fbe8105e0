// clsDB32API: aliasing of adverse events and drugs on the study's tables.
//
// AE.AliasedTo / Drug.AliasedTo name the row a row stands for (its own ID
// when it stands for itself). A report keeps the rows it was recorded with in
// OrgAEID / OrgDrugID and the rows that stand for them in AEID / DrugID, so
// moving reports between rows never loses where they came from.
#include "studydb/clsDB32API.h"

#include "studydb/StudySql.h"
#include "studydb/StudyTransaction.h"

namespace {

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = StudySql::Prepare(db, sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    StudySql::Exec(query);
    return query;
}

[[nodiscard]] bool exists(const QSqlDatabase& db, const QString& table, qint32 id)
{
    QSqlQuery query
        = run(db, QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"ID\" = ?").arg(table), {id});
    return query.next();
}

} // namespace

void clsDB32API::aliasRows(bool drug, qint32 source, qint32 target, bool destructive, bool revert)
{
    if (!hasOpenStudy())
        return;
    const QString table = drug ? QStringLiteral("Drug") : QStringLiteral("AE");
    const QString now = drug ? QStringLiteral("DrugID") : QStringLiteral("AEID");
    const QString org = drug ? QStringLiteral("OrgDrugID") : QStringLiteral("OrgAEID");
    const QSqlDatabase& db = studyConnection();
    // Checked first: reports moved to a row that is not there would vanish
    // from every listing.
    if (!exists(db, table, source) || !exists(db, table, target))
        throw DatabaseError(QStringLiteral("%1 has no row %2 to alias.")
                                .arg(table)
                                .arg(exists(db, table, source) ? target : source));

    StudyTransaction transaction(*this);
    QSqlQuery moved = run(db,
        QStringLiteral("UPDATE \"Report\" SET \"%1\" = ? WHERE \"%2\" = ?")
            .arg(now, revert ? org : now),
        {target, source});
    qint16 cancelled = 0;
    raise(&clsDB32API::ProgressMessage,
        (drug ? QStringLiteral("Aliasing sample point altered ")
              : QStringLiteral("Aliasing constituent altered "))
            + QString::number(moved.numRowsAffected()) + QStringLiteral(" sample records."),
        cancelled);

    if (!drug && source != target) {
        // List entries of the source take the target's place; where a list
        // holds both, the target's own entry goes so the list holds it once.
        for (const QString& side : {QStringLiteral("1"), QStringLiteral("2")}) {
            const QString lists = QStringLiteral(
                "SELECT \"ID\" FROM \"SelectionList\" WHERE trim(\"Table%1Name\") IN ('AE', "
                "'Constituents')")
                                      .arg(side);
            run(db,
                QStringLiteral("DELETE FROM \"Selection\" WHERE \"Table%1ID\" = ? AND "
                               "\"SelectionListID\" IN (%2) AND EXISTS (SELECT 1 FROM "
                               "\"Selection\" AS \"s1\" WHERE \"s1\".\"SelectionListID\" = "
                               "\"Selection\".\"SelectionListID\" AND \"s1\".\"Table%1ID\" = ?)")
                    .arg(side, lists),
                {target, source});
            run(db,
                QStringLiteral("UPDATE \"Selection\" SET \"Table%1ID\" = ? WHERE \"Table%1ID\" = ? "
                               "AND \"SelectionListID\" IN (%2)")
                    .arg(side, lists),
                {target, source});
        }
    }

    if (destructive) {
        if (source != target) {
            run(db, QStringLiteral("UPDATE \"Report\" SET \"%1\" = ? WHERE \"%1\" = ?").arg(org),
                {target, source});
            // Rows that stood for the source would otherwise name a row that
            // is gone.
            run(db,
                QStringLiteral("UPDATE \"%1\" SET \"AliasedTo\" = ? WHERE \"AliasedTo\" = ?")
                    .arg(table),
                {target, source});
            if (drug)
                run(db, QStringLiteral("DELETE FROM \"TimeWindow\" WHERE \"DrugID\" = ?"),
                    {source});
            run(db, QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" = ?").arg(table), {source});
        }
    } else {
        run(db, QStringLiteral("UPDATE \"%1\" SET \"AliasedTo\" = ? WHERE \"ID\" = ?").arg(table),
            {target, source});
        run(db,
            QStringLiteral("UPDATE \"%1\" SET \"AliasedTo\" = ? WHERE \"AliasedTo\" = ?")
                .arg(table),
            {target, source});
    }
    transaction.commit();
}

void clsDB32API::AliasConstituent(
    qint32 SourceConstituentID, qint32 TargetConstituentID, bool Destructive, bool Revert)
{
    aliasRows(false, SourceConstituentID, TargetConstituentID, Destructive, Revert);
}

void clsDB32API::UnaliasConstituent(qint32 ConstituentID)
{
    if (!hasOpenStudy())
        return;
    // The adverse event's own unit is the study's only one, so no conversion
    // follows.
    aliasRows(false, ConstituentID, ConstituentID, false, true);
}

void clsDB32API::AliasSamplePoint(
    qint32 SourceSamplePointID, qint32 TargetSamplePointID, bool Destructive, bool Revert)
{
    aliasRows(true, SourceSamplePointID, TargetSamplePointID, Destructive, Revert);
}

void clsDB32API::UnaliasSamplePoint(qint32 SamplePointID)
{
    aliasRows(true, SamplePointID, SamplePointID, false, true);
}
