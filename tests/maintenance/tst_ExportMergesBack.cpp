// tst_ExportMergesBack: records exported as CSV on one desktop and merged
// back on the same or another (English, British, German, French) with the
// format the merge wizard sets up itself from the file come back as they went
// out: the same names, days and counts, decimals and counts of up to 21 digits
// included, and nothing left over. Exports written before the dates went out
// year first come back on their days on any desktop too, by what their dates
// say, or by the user's answer where they say nothing (a date whose day is its
// month reads alike either way and needs no answer). An export merged cut
// short comes back whole through its continuation file, which the wizard sets
// up as it set up the export.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "import/ExportDateOrder.h"
#include "import/FileAnswers.h"
#include "import/MergeFileScan.h"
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

// Exports the study's records as the program's CSV to records.csv beside it:
// the file's path, or "" where the export was not written whole and silent.
QString exportCsv(StudyFixture& study)
{
    RecordExportJob job;
    job.path = study.file(QStringLiteral("records.csv"));
    job.csv = true;
    Silent progress;
    const bool written = RecordExport::Run(*study.db(), job, progress).result
        == RecordExportOutcome::Result::Written;
    return written && progress.alerts.isEmpty() ? job.path : QString();
}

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

// The desktop's language for the life of a scope: what the export writes and
// what the merge reads by.
class Desktop {
public:
    explicit Desktop(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~Desktop() { QLocale::setDefault(QLocale::system()); }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
};

const QStringList Desktops {"C", "en_US", "en_GB", "de_DE", "fr_FR"};

// What the merge wizard does with a file from Select File to its merge, with
// nothing changed by the user: the format set from the file, the read before
// the merge, the questions asked before anything is stored. A file it does
// not know for the export keeps the user's own format (the default here),
// with what held for the file it continues (`continues`) in force.
std::optional<clsMergeFormat> formatForMerge(const QString& path, const FileAnswers& continues = {})
{
    const std::optional<OwnCsvExport::Recognition> recognition
        = OwnCsvExport::Recognise(path, clsMergeFormat::Default());
    if (!recognition) {
        clsMergeFormat own = clsMergeFormat::Default();
        if (continues.dateFormat >= 0)
            own.DateFormat = qint16(continues.dateFormat);
        if (continues.countsAnswered())
            own.NumberLanguage = continues.numberLanguage;
        return own;
    }
    clsMergeFormat format = recognition->format;
    MergeFileScan::Request request = MergeFileScan::ForMerge(path, format, {});
    request.dates = recognition->datesToSettle();
    MergeFileScan::Result read;
    MergeFileScan::Progress progress;
    if (!MergeFileScan::Run(request, read, progress))
        return std::nullopt;
    if (request.dates) {
        const int dateFormat = ExportDateOrder::SettleBeforeMerge(read.dates, path);
        if (dateFormat < 0)
            return std::nullopt;
        format.DateFormat = qint16(dateFormat);
    }
    if (!OwnCsvExport::MergeAsSet(path, format))
        return std::nullopt;
    return format;
}

} // namespace

class tst_ExportMergesBack : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void everyRecordComesBack_data();
    void everyRecordComesBack();
    void anOlderExportComesBackOnItsDays_data();
    void anOlderExportComesBackOnItsDays();
    void quotedDatesComeBack();
    void anExportCutShortComesBackThroughItsContinuation_data();
    void anExportCutShortComesBackThroughItsContinuation();
};

void tst_ExportMergesBack::everyRecordComesBack_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("reader");
    for (const QString& writer : Desktops)
        for (const QString& reader : Desktops)
            QTest::newRow(qPrintable(writer + " to " + reader)) << writer << reader;
}

void tst_ExportMergesBack::everyRecordComesBack()
{
    QFETCH(QString, writer);
    QFETCH(QString, reader);
    StudyFixture exported;
    // Names with accents, commas and apostrophes (a study holds no double
    // quote in a name: the merge and the record editor take them out).
    QList<qint32> aes, drugs;
    for (const char* name :
        {"Ménière's disease", "Nausea, severe", "Œdème de Quincke", "crohn's disease, acute"})
        aes << exported.addAE(QString::fromUtf8(name), false);
    for (const char* name : {"Acide acétylsalicylique", "L'Oréal 5 mg, oral", "Ä"})
        drugs << exported.addDrug(QString::fromUtf8(name), false, false, false);
    // Days that read two ways in the desktops' own orders (4 March), and
    // whole numbers, decimals (one with three places, a thousand to a German
    // reader), and counts of 15 to 21 digits that the study keeps exactly.
    const QList<double> counts {0, 1, 2.5, 0.25, 381.621, 6.978, 1234.5, 12345678.9, -0.5, 0.000001,
        1.5e-12, 123456789012345, 1234567890100000, 1e16, 1.5e17, 2e18, 3.5e19, 1e20, 1.2345e20};
    QDate date(2019, 3, 4);
    for (int i = 0; i < counts.size(); ++i, date = date.addDays(-611))
        exported.addReport(aes[i % aes.size()], drugs[i % drugs.size()], date, counts[i],
            counts[(i + 7) % counts.size()]);
    exported.db(); // the rows committed
    const QStringList sent = records(exported.file(QStringLiteral("study.vxs")));
    QCOMPARE(sent.size(), counts.size());

    QString path;
    {
        const Desktop on(writer);
        path = exportCsv(exported);
    }
    QVERIFY(!path.isEmpty());

    // What the merge wizard sets up after Select File, from the file alone,
    // whatever format it held before; its Merge asks nothing of it.
    const Desktop on(reader);
    ScriptedPrompts prompts;
    const std::optional<clsMergeFormat> format = formatForMerge(path);
    QVERIFY(format);
    QCOMPARE(prompts.titles(), QStringList());

    StudyFixture merged;
    QStringList alerts;
    connect(merged.db(), &clsDB32API::AlertMessage, this,
        [&alerts](const QString& text, qint16&) { alerts << text; });
    merged.db()->MergeSampleData(path, *format, QStringLiteral("Merged File"));
    QCOMPARE(alerts, QStringList());
    QVERIFY(!QFile::exists(exported.file(QStringLiteral("RECORDS.REC"))));
    QCOMPARE(records(merged.file(QStringLiteral("study.vxs"))), sent);
}

// An export re-saved by a spreadsheet with every value in double quotes, dates
// and counts too, is still the export: recognised, and every record comes back.
void tst_ExportMergesBack::quotedDatesComeBack()
{
    StudyFixture exported;
    const qint32 ae = exported.addAE(QStringLiteral("Rash"), false);
    const qint32 drug = exported.addDrug(QStringLiteral("Aspirin"), false, false, false);
    exported.addReport(ae, drug, QDate(2019, 3, 4), 3, 120);
    exported.addReport(ae, drug, QDate(2019, 3, 15), 2.5, 12);
    exported.db(); // the rows committed
    const QStringList sent = records(exported.file(QStringLiteral("study.vxs")));
    const QString path = exportCsv(exported);
    QVERIFY(!path.isEmpty());
    QByteArray bytes = TestEnvironment::readFile(path);
    bytes.replace(",2019-03-04,3,120", ",\"2019-03-04\",\"3\",\"120\"")
        .replace(",2019-03-15,2.5,12", ",\"2019-03-15\",\"2.5\",\"12\"");
    QVERIFY(bytes.contains("\"2019-03-15\",\"2.5\""));
    QVERIFY(TestEnvironment::writeFile(path, bytes));
    ScriptedPrompts prompts;
    const std::optional<clsMergeFormat> format = formatForMerge(path);
    QVERIFY(format);
    QCOMPARE(prompts.titles(), QStringList());
    StudyFixture merged;
    QStringList alerts;
    connect(merged.db(), &clsDB32API::AlertMessage, this,
        [&alerts](const QString& text, qint16&) { alerts << text; });
    merged.db()->MergeSampleData(path, *format, QStringLiteral("Merged File"));
    QCOMPARE(alerts, QStringList());
    QCOMPARE(records(merged.file(QStringLiteral("study.vxs"))), sent);
}

void tst_ExportMergesBack::anExportCutShortComesBackThroughItsContinuation_data()
{
    QTest::addColumn<int>("read"); // the lines read, the heading first, as Cancel is pressed
    QTest::newRow("after the heading") << 1;
    QTest::newRow("after two records") << 3;
    QTest::newRow("before the last record") << 6;
}

// An export whose merge was cancelled and kept leaves the rest in a
// continuation file, which begins with the export's heading (once): set up by
// the wizard as the export was (the same columns, dates and numbers), it
// brings every other record back, so the study ends with each record of the
// export once.
void tst_ExportMergesBack::anExportCutShortComesBackThroughItsContinuation()
{
    QFETCH(int, read);
    StudyFixture exported;
    const qint32 rash = exported.addAE(QStringLiteral("Rash, severe"), false);
    const qint32 nausea = exported.addAE(QString::fromUtf8("Ménière's disease"), false);
    const qint32 aspirin = exported.addDrug(QStringLiteral("Aspirin"), false, false, false);
    const qint32 oral = exported.addDrug(QStringLiteral("L'Oreal 5 mg, oral"), false, false, false);
    const QList<double> counts {3, 2.5, 381.621, 1e20, 0.25, 6.978};
    QDate date(2019, 3, 4);
    for (int i = 0; i < counts.size(); ++i, date = date.addDays(41))
        exported.addReport(i % 2 ? rash : nausea, i % 3 ? aspirin : oral, date, counts[i], 100 + i);
    exported.db(); // the rows committed
    const QStringList sent = records(exported.file(QStringLiteral("study.vxs")));
    const QString path = exportCsv(exported);
    QVERIFY(!path.isEmpty());

    ScriptedPrompts prompts;
    const std::optional<clsMergeFormat> format = formatForMerge(path);
    QVERIFY(format);
    StudyFixture merged;
    clsDB32API& study = *merged.db();
    study.SetMergeProgressInterval(0);
    QString continuation;
    connect(&study, &clsDB32API::AlertMessage, this, [&continuation](const QString& text, qint16&) {
        const QString resume = QStringLiteral("To resume from this point, merge the file ");
        if (text.startsWith(resume))
            continuation = text.mid(resume.size()).section(QStringLiteral(" at a later"), 0, 0);
    });
    // Cancel, keeping what was merged.
    int lines = 0;
    const QMetaObject::Connection cancel = connect(
        &study, &clsDB32API::PercentComplete, this, [&lines, read](float fraction, qint16& code) {
            if (fraction < 1 && ++lines == read)
                code = 1;
        });
    study.MergeSampleData(path, *format, QStringLiteral("Merged File"));
    disconnect(cancel);
    QCOMPARE(records(merged.file(QStringLiteral("study.vxs"))).size(), read - 1);
    const QList<QByteArray> rest = TestEnvironment::readFile(continuation).split('\n');
    QCOMPARE(rest.size(), counts.size() - (read - 1) + 2); // the heading, the lines, ""
    QCOMPARE(rest.first(), OwnCsvExport::HeadingLine().toUtf8() + '\r');
    QVERIFY(!OwnCsvExport::IsHeadingLine(QByteArrayView(rest.at(1)).chopped(1)));

    const std::optional<clsMergeFormat> again
        = formatForMerge(continuation, study.MergeAnswersFor(continuation));
    QVERIFY(again);
    QCOMPARE(prompts.titles(), QStringList());
    study.MergeSampleData(continuation, *again, QStringLiteral("Merged File"));
    QCOMPARE(records(merged.file(QStringLiteral("study.vxs"))), sent);
}

void tst_ExportMergesBack::anOlderExportComesBackOnItsDays_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("dates"); // the three records' dates as written
    QTest::addColumn<int>("answer");       // to "Order of Dates"; 0: not asked
    QTest::addColumn<QStringList>("days"); // as merged; empty: nothing merged
    const QStringList march4Dec15Dec17 {"2019-03-04", "2019-12-15", "2019-12-17"};
    const QStringList march4June5 {"2019-03-04", "2019-06-05", "2019-06-05"};
    for (const QString& reader : Desktops) {
        const QByteArray on = " merged on " + reader.toLatin1();
        QTest::newRow("written on C" + on)
            << reader << QByteArray("03/04/2019 12/15/2019 12/17/2019") << 0 << march4Dec15Dec17;
        QTest::newRow("written on de_DE" + on)
            << reader << QByteArray("04.03.2019 15.12.2019 17.12.2019") << 0 << march4Dec15Dec17;
        QTest::newRow("written on fr_FR" + on)
            << reader << QByteArray("04/03/2019 15/12/2019 17/12/2019") << 0 << march4Dec15Dec17;
        // Every day 12 or less: the user says how the file was written.
        QTest::newRow("no day above 12, month first" + on)
            << reader << QByteArray("03/04/2019 06/05/2019 06/05/2019") << int(Prompt::Yes)
            << march4June5;
        QTest::newRow("no day above 12, day first" + on)
            << reader << QByteArray("04.03.2019 05.06.2019 05.06.2019") << int(Prompt::No)
            << march4June5;
        QTest::newRow("no day above 12, cancelled" + on)
            << reader << QByteArray("04.03.2019 05.06.2019 05.06.2019") << int(Prompt::Cancel)
            << QStringList();
        // Yearly counts dated 1 January, as an English desktop wrote them:
        // each reads alike in either order, so nothing is asked.
        QTest::newRow("yearly counts dated 1 January" + on)
            << reader << QByteArray("01/01/2017 01/01/2018 01/01/2019") << 0
            << QStringList {"2017-01-01", "2018-01-01", "2019-01-01"};
    }
}

void tst_ExportMergesBack::anOlderExportComesBackOnItsDays()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, dates);
    QFETCH(int, answer);
    QFETCH(QStringList, days);
    StudyFixture merged;
    QByteArray bytes = OwnCsvExport::HeadingLine().toUtf8() + "\r\n";
    for (const QByteArray& date : dates.split(' '))
        bytes += "\"Rash\",\"Aspirin\"," + date + ",1,2.5\r\n";
    const QString path = merged.file(QStringLiteral("older.csv"));
    QVERIFY(TestEnvironment::writeFile(path, bytes));

    const Desktop on(reader);
    ScriptedPrompts prompts;
    if (answer != 0)
        prompts.answer(Prompt::Answer(answer));
    const std::optional<clsMergeFormat> format = formatForMerge(path);
    QCOMPARE(prompts.titles(),
        answer != 0 ? QStringList {QStringLiteral("Order of Dates")} : QStringList());
    QCOMPARE(format.has_value(), !days.isEmpty());
    if (!format)
        return;
    QStringList alerts;
    connect(merged.db(), &clsDB32API::AlertMessage, this,
        [&alerts](const QString& text, qint16&) { alerts << text; });
    merged.db()->MergeSampleData(path, *format, QStringLiteral("Merged File"));
    QCOMPARE(alerts, QStringList());
    QCOMPARE(StudyFixture::column(merged.file(QStringLiteral("study.vxs")),
                 QStringLiteral(R"(SELECT s."Date" FROM "Report" r JOIN "SampleDate" s)"
                                R"( ON s."ID" = r."SampleDateID" ORDER BY 1)")),
        days);
}

QTEST_GUILESS_MAIN(tst_ExportMergesBack)
#include "tst_ExportMergesBack.moc"
