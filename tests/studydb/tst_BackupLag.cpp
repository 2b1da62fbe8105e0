// tst_BackupLag: what a study's backup lacks, as the edit logs tell it: the
// merges and the single edits the study logged after the backup was made,
// the latest merges named and the earlier counted, the merges the backup
// holds unfinished that the study ended since and the records it removed of
// merges the backup holds, and nothing said of what came before the backup.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/TypedDate.h"
#include "studydb/backup/BackupLag.h"

#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>

class tst_BackupLag : public QObject {
    Q_OBJECT

private slots:
    void init();
    void tellsWhatTheStudyLoggedSince_data();
    void tellsWhatTheStudyLoggedSince();
    void anUnreadableBackupTellsNothing();
    void countsTheReportsOnlyTheBackupHolds_data();
    void countsTheReportsOnlyTheBackupHolds();

private:
    WorkFolder work;
};

void tst_BackupLag::init()
{
    QVERIFY(work.reset());
}

void tst_BackupLag::tellsWhatTheStudyLoggedSince_data()
{
    // Steps on the study, in order: "backup" copies it as its backup;
    // "merge F N" logs a finished merge of F holding N records ("merge F"
    // without its count, as a log without the count column keeps it);
    // "crashed F [N]" one that did not finish; "edit" a record changed by
    // hand; "finish F" ends the merge of F that did not finish, as an
    // opening's Finish the Merge does; "undo F" removes it with its log row,
    // as Undo the Merge does; "remove N F" takes N of the records of the
    // merge of F away, as a merge in place of it does.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("told");   // {date}: today, as the desktop shows it
    QTest::addColumn<QString>("revert"); // what the question adds of Yes
    QTest::newRow("nothing since")
        << QStringList {"merge /d/a.csv 5", "edit", "backup"}
        << "The study's edit log records no merge and no edit since then."
        << "";
    QTest::newRow("a whole merge since")
        << QStringList {"merge /d/a.csv 5", "backup", "merge /d/b.csv 1000000"}
        << "The study's edit log records since then: the merge of /d/b.csv on {date} (1,000,000 "
           "records)."
        << "";
    QTest::newRow("a merge a crash stopped, and edits")
        << QStringList {"backup", "edit", "crashed /d/b.csv", "edit"}
        << "The study's edit log records since then: the merge of /d/b.csv begun on {date}, "
           "which did not finish; 2 records added, changed or deleted in Edit Records."
        << "";
    QTest::newRow("one edit, a merge of one record")
        << QStringList {"backup", "merge /d/b.csv 1", "edit"}
        << "The study's edit log records since then: the merge of /d/b.csv on {date} (1 record); "
           "1 record added, changed or deleted in Edit Records."
        << "";
    QTest::newRow("many merges: the latest named, the others counted")
        << QStringList {"backup", "merge /d/1.csv 1", "merge /d/2.csv 2", "merge /d/3.csv 3",
               "merge /d/4.csv 4", "merge /d/5.csv 5"}
        << "The study's edit log records since then: 2 earlier merges; the merge of /d/3.csv on "
           "{date} (3 records); the merge of /d/4.csv on {date} (4 records); the merge of "
           "/d/5.csv on {date} (5 records)."
        << "";
    QTest::newRow("a log without the count of records")
        << QStringList {"backup", "merge /d/b.csv"}
        << "The study's edit log records since then: the merge of /d/b.csv on {date}."
        << "";
    QTest::newRow("a merge finished at an opening, the records it replaced removed")
        << QStringList {"merge /d/a.csv 200", "crashed /d/b.csv 260", "backup", "finish /d/b.csv",
               "remove 200 /d/a.csv"}
        << "The study's edit log records since then: the end of the merge of /d/b.csv begun on "
           "{date}, which the saved copy holds unfinished; 200 records of the merge of /d/a.csv "
           "on {date} removed."
        << "Yes brings back the merge the saved copy holds unfinished, and the opening then asks "
           "about it again.";
    QTest::newRow("a merge undone at an opening")
        << QStringList {"crashed /d/b.csv 60", "backup", "undo /d/b.csv"}
        << "The study's edit log records since then: the undoing of the merge of /d/b.csv begun "
           "on {date} (60 records), which the saved copy holds unfinished."
        << "Yes brings back the merge the saved copy holds unfinished, and the opening then asks "
           "about it again.";
    QTest::newRow("records deleted of a merge before the backup, and a merge since")
        << QStringList {"merge /d/a.csv 5", "backup", "remove 1 /d/a.csv", "merge /d/b.csv 2"}
        << "The study's edit log records since then: the merge of /d/b.csv on {date} (2 "
           "records); 1 record of the merge of /d/a.csv on {date} removed."
        << "";
    QTest::newRow("a merge unfinished in the backup, still unfinished")
        << QStringList {"crashed /d/b.csv 60", "backup"}
        << "The study's edit log records no merge and no edit since then."
        << "";
}

void tst_BackupLag::tellsWhatTheStudyLoggedSince()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, told);
    QFETCH(QString, revert);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const QString study = work.file(QStringLiteral("Trial.vxs"));
    const QString backup = work.file(QStringLiteral("Trial.BSS"));
    StudyFixture::makeStudy(study);
    StudyFixture::run(
        study, {QStringLiteral("ALTER TABLE \"Edits\" ADD COLUMN \"RecordsHeld\" INTEGER")});
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const auto log = [&](int type, const QString& settings, const QString& held) {
        StudyFixture::run(study,
            {QStringLiteral("INSERT INTO \"Edits\" (\"Date\", \"BatchID\", \"User\", "
                            "\"EditType\", \"Settings\", \"RecordsHeld\") VALUES ('%1', 1, 'me', "
                            "%2, '%3', %4)")
                    .arg(today)
                    .arg(type)
                    .arg(settings, held)});
    };
    for (const QString& step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (step == QLatin1String("backup"))
            QVERIFY(QFile::copy(study, backup));
        else if (step == QLatin1String("edit"))
            log(2, QStringLiteral(" "), QStringLiteral("NULL"));
        else if (words.first() == QLatin1String("merge"))
            log(3, QStringLiteral("MergeFileName=%1\r\nStatus=Merge completed").arg(words.at(1)),
                words.value(2, QStringLiteral("NULL")));
        else if (words.first() == QLatin1String("crashed"))
            log(3, QStringLiteral("MergeFileName=%1").arg(words.at(1)),
                words.value(2, QStringLiteral("NULL")));
        else if (words.first() == QLatin1String("finish"))
            StudyFixture::run(study,
                {QStringLiteral("UPDATE \"Edits\" SET \"Settings\" = \"Settings\" || '\r\n"
                                "Status=Merge completed, its end recorded at the next opening' "
                                "WHERE \"Settings\" = 'MergeFileName=%1'")
                        .arg(words.at(1))});
        else if (words.first() == QLatin1String("undo"))
            StudyFixture::run(study,
                {QStringLiteral("DELETE FROM \"Edits\" WHERE \"Settings\" = 'MergeFileName=%1'")
                        .arg(words.at(1))});
        else if (words.first() == QLatin1String("remove"))
            StudyFixture::run(study,
                {QStringLiteral("UPDATE \"Edits\" SET \"RecordsHeld\" = \"RecordsHeld\" - %1 "
                                "WHERE \"Settings\" LIKE 'MergeFileName=%2%'")
                        .arg(words.at(1), words.at(2))});
    }

    BackupLag::Lag lag;
    QVERIFY(BackupLag::Of(study, backup, &lag));
    QCOMPARE(BackupLag::Text(lag),
        told.replace(QStringLiteral("{date}"), TypedDate::ShortText(QDate::currentDate())));
    QCOMPARE(BackupLag::RevertText(lag), revert);
}

// A backup that is no study tells nothing: nothing is said that is not known.
void tst_BackupLag::anUnreadableBackupTellsNothing()
{
    const QString study = work.file(QStringLiteral("Trial.vxs"));
    StudyFixture::makeStudy(study);
    work.write(QStringLiteral("Trial.BSS"), QByteArray(4096, 'x'));
    BackupLag::Lag lag;
    lag.edits = 7;
    QVERIFY(!BackupLag::Of(study, work.file(QStringLiteral("Trial.BSS")), &lag));
    QCOMPARE(lag.edits, qint64(0));
    QVERIFY(lag.merges.isEmpty());
}

// The reports the backup holds that the study does not, looked up by their
// row numbers far apart (a study's numbering has gaps where reports were
// removed), each column compared; the progress reaches its end. A file that
// is no study counts nothing known.
void tst_BackupLag::countsTheReportsOnlyTheBackupHolds_data()
{
    QTest::addColumn<QStringList>("since"); // statements on the study after its backup
    QTest::addColumn<qint64>("only");
    QTest::newRow("nothing changed") << QStringList {} << qint64(0);
    QTest::newRow("reports added only to the study") << QStringList {
        "INSERT INTO Report (ID, DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count, "
        "AtRisk, OrgCount, OrgAtRisk, FilePosition, BatchID) VALUES (900000, 1, 1, 1, 1, 1, 9, "
        "9, '', '', 0, 0)"} << qint64(0);
    QTest::newRow("two removed, far apart")
        << QStringList {"DELETE FROM Report WHERE ID IN (1, 700000)"} << qint64(2);
    QTest::newRow("a count changed") << QStringList {"UPDATE Report SET Count = 77 WHERE ID = "
                                                     "300000"}
                                     << qint64(1);
    QTest::newRow("every report removed") << QStringList {"DELETE FROM Report"} << qint64(3);
}

void tst_BackupLag::countsTheReportsOnlyTheBackupHolds()
{
    QFETCH(QStringList, since);
    QFETCH(qint64, only);
    const QString study = work.file(QStringLiteral("Trial.vxs"));
    const QString backup = work.file(QStringLiteral("Trial.BSS"));
    StudyFixture::makeStudy(study);
    StudyFixture::run(study,
        {QStringLiteral("INSERT INTO Report (ID, DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, "
                        "Count, AtRisk, OrgCount, OrgAtRisk, FilePosition, BatchID) VALUES "
                        "(1, 1, 1, 1, 1, 1, 1, 1, '', '', 0, 0), "
                        "(300000, 1, 1, 1, 1, 1, 2, 1, '', '', 0, 0), "
                        "(700000, 1, 1, 1, 1, 1, 3, 1, '', '', 0, 0)")});
    QVERIFY(QFile::copy(study, backup));
    StudyFixture::run(study, since);
    QList<double> parts;

    QCOMPARE(
        BackupLag::ReportsOnlyIn(backup, study, [&parts](double part) { parts << part; }), only);

    QVERIFY(!parts.isEmpty());
    QCOMPARE(parts.last(), 1.0);
    work.write(QStringLiteral("Trial.BSS"), QByteArray(4096, 'x'));
    QCOMPARE(BackupLag::ReportsOnlyIn(backup, study), qint64(-1));
}

QTEST_GUILESS_MAIN(tst_BackupLag)
#include "tst_BackupLag.moc"
