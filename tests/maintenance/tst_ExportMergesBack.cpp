// tst_ExportMergesBack: records exported as CSV and merged back on the same
// desktop with the format the merge wizard sets up itself from the file come
// back as they went out: the same names, dates and counts, decimals and
// counts of up to 21 digits included, and nothing left over. Runs on a German
// and a French desktop too, where the export writes dates day first and the
// desktop's own numbers take the comma.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "import/OwnCsvExport.h"
#include "maintenance/RecordExport.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDB32API.h"

#include <QFile>
#include <QTest>

namespace {

struct Silent final : RecordExportProgress {
    void InfoMessage(const QString&, int&) override { }
    void ProgressMessage(const QString&, int&) override { }
    void AlertMessage(const QString& text, int&) override { alerts << text; }
    void PercentComplete(double, int&) override { }
    void HeartBeat(int&) override { }
    QStringList alerts;
};

// Every record of a study: its names, date and the two counts in all the
// digits that tell two doubles apart, in one order.
QStringList records(const QString& study)
{
    return StudyFixture::column(study,
        QStringLiteral(R"(SELECT a."Name" || '|' || d."Name" || '|' || s."Date" || '|' || )"
                       R"(printf('%.17g', r."Count") || '|' || printf('%.17g', r."AtRisk"))"
                       R"( FROM "Report" r JOIN "AE" a ON a."ID" = r."AEID")"
                       R"( JOIN "Drug" d ON d."ID" = r."DrugID")"
                       R"( JOIN "SampleDate" s ON s."ID" = r."SampleDateID" ORDER BY 1)"));
}

} // namespace

class tst_ExportMergesBack : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void everyRecordComesBack();
};

void tst_ExportMergesBack::everyRecordComesBack()
{
    StudyFixture exported;
    // Names with accents, commas and apostrophes (a study holds no double
    // quote in a name: the merge and the record editor take them out).
    QList<qint32> aes, drugs;
    for (const char* name :
        {"Ménière's disease", "Nausea, severe", "Œdème de Quincke", "crohn's disease, acute"})
        aes << exported.addAE(QString::fromUtf8(name), false);
    for (const char* name : {"Acide acétylsalicylique", "L'Oréal 5 mg, oral", "Ä"})
        drugs << exported.addDrug(QString::fromUtf8(name), false, false, false);
    // Whole numbers, decimals (one with three places, a thousand to a German
    // reader), and counts of 15 to 21 digits that the study keeps exactly.
    const QList<double> counts {0, 1, 2.5, 0.25, 381.621, 6.978, 1234.5, 12345678.9, -0.5, 0.000001,
        1.5e-12, 123456789012345, 1234567890100000, 1e16, 1.5e17, 2e18, 3.5e19, 1e20, 1.2345e20};
    QDate date(2019, 12, 17);
    for (int i = 0; i < counts.size(); ++i, date = date.addDays(-611))
        exported.addReport(aes[i % aes.size()], drugs[i % drugs.size()], date, counts[i],
            counts[(i + 7) % counts.size()]);
    exported.db(); // the rows committed
    const QStringList sent = records(exported.file(QStringLiteral("study.vxs")));
    QCOMPARE(sent.size(), counts.size());

    RecordExportJob job;
    job.path = exported.file(QStringLiteral("records.csv"));
    job.csv = true;
    Silent progress;
    QCOMPARE(RecordExport::Run(*exported.db(), job, progress).result,
        RecordExportOutcome::Result::Written);
    QCOMPARE(progress.alerts, QStringList());

    // What the merge wizard sets up after Select File, from the file alone,
    // whatever format it held before; its Merge asks nothing of it.
    const std::optional<clsMergeFormat> format
        = OwnCsvExport::FormatOfFile(job.path, clsMergeFormat::Default());
    QVERIFY(format);
    ScriptedPrompts prompts;
    QVERIFY(OwnCsvExport::MergeAsSet(job.path, *format));
    QCOMPARE(prompts.titles(), QStringList());

    StudyFixture merged;
    QStringList alerts;
    connect(merged.db(), &clsDB32API::AlertMessage, this,
        [&alerts](const QString& text, qint16&) { alerts << text; });
    merged.db()->MergeSampleData(job.path, *format, QStringLiteral("Merged File"));
    QCOMPARE(alerts, QStringList());
    QVERIFY(!QFile::exists(exported.file(QStringLiteral("RECORDS.REC"))));
    QCOMPARE(records(merged.file(QStringLiteral("study.vxs"))), sent);
}

QTEST_GUILESS_MAIN(tst_ExportMergesBack)
#include "tst_ExportMergesBack.moc"
