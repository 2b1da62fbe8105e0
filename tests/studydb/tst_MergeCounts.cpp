// tst_MergeCounts: a report file's counts on desktops of several languages,
// read alike by the merge preview's check, the merge's check of a line's bytes
// and the merge itself, and stored exactly as read; a text that is no count,
// or that could be two in the desktop's language, is a leftover everywhere,
// with its reason.
#include "DesktopLanguage.h"
#include "ReportRuns.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "import/MergeLineCutter.h"
#include "import/ParseLabData.h"
#include "import/clsMergeFormat.h"
#include "studydb/clsDB32API.h"

#include <QTest>

namespace {

// One report line with the two counts, in the semicolon format or quoted CSV.
QString line(const QString& delimiter, const QString& aes, const QString& atRisk)
{
    // The constituent, drug and date are fixed; only the two counts vary between cases.
    const QStringList fields {"Rash", "Aspirin", aes, atRisk, "15.01.2010"};
    if (delimiter == QLatin1String(";"))
        return fields.join(QLatin1Char(';'));
    // Any delimiter other than ";" (here "<CSV>") gives every field quoted, e.g.
    // "Rash","Aspirin","1","2","15.01.2010".
    return QLatin1Char('"') + fields.join(QLatin1String("\",\"")) + QLatin1Char('"');
}

} // namespace

class tst_MergeCounts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void everyPathReadsAndStoresAlike_data();
    void everyPathReadsAndStoresAlike();
    void typedCountsAreStoredAsTyped_data();
    void typedCountsAreStoredAsTyped();
};

void tst_MergeCounts::everyPathReadsAndStoresAlike_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("aes");
    QTest::addColumn<QString>("atRisk");
    QTest::addColumn<double>("aesValue");
    QTest::addColumn<double>("atRiskValue");
    QTest::addColumn<QString>("error");   // the preview's message for a refused line
    QTest::addColumn<QString>("numbers"); // the format's number language; empty: the desktop's

    // A row expected to be read. Its error is empty, and numbers defaults to empty, so the desktop
    // language reads the counts.
    const auto count
        = [](const char* name, const char* language, const QString& aes, const QString& atRisk,
              double aesValue, double atRiskValue, const char* numbers = "") {
              QTest::newRow(name) << language << aes << atRisk << aesValue << atRiskValue
                                  << QString() << numbers;
          };
    // A refused row. Its expected values of 0 are never compared, since counts are checked only
    // when a line is accepted.
    const auto refused
        = [](const char* name, const char* language, const QString& aes, const QString& atRisk,
              const QString& error, const char* numbers = "") {
              QTest::newRow(name) << language << aes << atRisk << 0.0 << 0.0 << error << numbers;
          };
    // Each message ends in a space because the reason is appended right after it, e.g. badRisk +
    // "\"6.978\" could be read as…".
    const QString badRisk = QStringLiteral("Invalid or missing value for Number At Risk. ");
    const QString badAEs
        = QStringLiteral("Invalid or missing value for Number of Adverse Events. ");

    count("de: decimal comma", "de_DE", "12,5", "1000", 12.5, 1000);
    count("de: decimal commas", "de_DE", "2,5", "300,5", 2.5, 300.5);
    count("de: decimal points", "de_DE", "2.5", "300.5", 2.5, 300.5);
    // In German, points group thousands, so "1.234.567" reads 1234567.
    count("de: grouped millions", "de_DE", "3", "1.234.567", 3, 1234567);
    count("de: zero decimal", "de_DE", "3", "6978,0", 3, 6978);
    // "0.125" is taken as a decimal, while "1.234" below, which could also be a thousands group,
    // is refused.
    count("de: point form, grouped with decimals", "de_DE", "0.125", "1.234,5", 0.125, 1234.5);
    // A single point followed by exactly three digits fits both a thousands group and a decimal
    // point, so the line is refused and the message names both readings.
    refused("de: at risk grouped or the point", "de_DE", "1", "6.978",
        badRisk + "\"6.978\" could be read as 6978 or as 6.978.");
    refused("de: AEs grouped or the point", "de_DE", "1.234", "2000",
        badAEs + "\"1.234\" could be read as 1234 or as 1.234.");
    refused("de: letters", "de_DE", "x", "100", badAEs + "\"x\" is not a number.");
    // In French the narrow no-break space U+202F groups thousands, so "6 978" reads 6978.
    count("fr: decimal comma, narrow space", "fr_FR", "12,5", QStringLiteral("6\u202F978"), 12.5,
        6978);
    // In French "6.978" is read only as a decimal, whereas the German desktop finds it ambiguous.
    count("fr: the point", "fr_FR", "2.5", "6.978", 2.5, 6.978);
    count("fr: no-break space", "fr_FR", "1", QStringLiteral("6\u00A0978"), 1, 6978);
    count("fr: blank", "fr_FR", "1", "6 978", 1, 6978);
    // On the C desktop the comma groups thousands, so "6,978" reads 6978. A decimal comma there is
    // refused, as the case at the end of the block shows.
    count("C: decimal point, grouped", "C", "2.5", "6,978", 2.5, 6978);
    // Counts that single precision would change, kept as read.
    count("2^24 + 1", "C", "16777217", "20000001", 16777217, 20000001);
    count("nine digits", "fr_FR", "1", "123456789", 1, 123456789);
    count("de: grouped, eight digits and a decimal", "de_DE", "1", "12.345.678,9", 1, 12345678.9);
    refused("C: a decimal comma", "C", "2,5", "100", badAEs + "\"2,5\" is not a number.");

    // A count a double cannot hold exactly is refused, whatever its form, and
    // the text kept beside a count is the text read, never cut.
    const QString inexact = QStringLiteral(" is too large to be kept exactly.");
    // The same limits are checked on each desktop, with the language put before each row's name.
    for (const char* language : {"C", "de_DE", "fr_FR"}) {
        const QByteArray in = QByteArray(language) + ": ";
        // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold exactly.
        refused((in + "2^53 + 1 at risk").constData(), language, "1", "9007199254740993",
            badRisk + "\"9007199254740993\"" + inexact);
        refused((in + "2^53 + 1 AEs").constData(), language, "9007199254740993", "1",
            badAEs + "\"9007199254740993\"" + inexact);
        refused((in + "twenty digits").constData(), language, "1", "12345678901234567890",
            badRisk + "\"12345678901234567890\"" + inexact);
        // 1e-400 is below the smallest double, so it gets its own too-small reason.
        refused((in + "closer to 0 than any double").constData(), language, "1e-400", "1",
            badAEs + "\"1e-400\" is too small for a count.");
        // 2^53 is held exactly by a double, but its text has sixteen characters, one past the 15
        // kept beside a count.
        refused((in + "2^53, held exactly, but sixteen characters").constData(), language, "1",
            "9007199254740992",
            "Number At Risk \"9007199254740992\" is too long to be kept whole: a count is kept "
            "with its text of at most 15 characters.");
        // With leading zeros, "000000000000042" is exactly 15 characters, so it is kept whole and
        // reads 42.
        count((in + "fifteen characters kept whole").constData(), language, "000000000000042",
            "900719925474099", 42, 900719925474099);
    }
    // Grouped, this count is refused for its value with the inexact reason, not for its length.
    refused("de: grouped 2^53 + 1", "de_DE", "1", "9.007.199.254.740.993",
        badRisk + "\"9.007.199.254.740.993\"" + inexact);
    // "123.456.789,125" is exactly 15 characters, so it is kept whole.
    count("de: grouped, fifteen characters kept whole", "de_DE", "1", "123.456.789,125", 1,
        123456789.125);

    // The format names the language the file writes its numbers in: its form
    // alone reads them, so that no count reads two ways.
    count("C desktop, German numbers", "C", "6,978", "1.234.567", 6.978, 1234567, "de_DE");
    // With English numbers named, "6,978" is a grouped 6978 on a German desktop, and "1,234.5"
    // reads 1234.5.
    count("de desktop, English numbers", "de_DE", "6,978", "1,234.5", 6978, 1234.5, "en_US");
    count("de desktop, English numbers: the point", "de_DE", "6.978", "2.5", 6.978, 2.5, "en_US");
    count("de desktop, French numbers", "de_DE", "12,5", "6 978", 12.5, 6978, "fr_FR");
    count("fr desktop, English numbers", "fr_FR", "2.5", "6,978", 2.5, 6978, "en_US");
    // With German numbers named, "12.345" reads as the grouped 12345. The same form is refused on
    // a German desktop that names no number language.
    count("fr desktop, German numbers: grouped", "fr_FR", "12.345", "6.978", 12345, 6978, "de_DE");
    // Naming German numbers on a German desktop settles "1.234" as 1234, where the unnamed case
    // above refuses it.
    count("de desktop, German numbers: grouped", "de_DE", "1.234", "6.978", 1234, 6978, "de_DE");
    // The message names the format's language and shows a sample of how that language writes
    // numbers.
    refused("C desktop, German numbers: the English group", "C", "1,234.5", "100",
        badAEs + "\"1,234.5\" is not a number as German (Germany) writes numbers (1.234,5).",
        "de_DE");
    refused("fr desktop, German numbers: the point is no German decimal", "fr_FR", "1", "2.5",
        badRisk + "\"2.5\" is not a number as German (Germany) writes numbers (1.234,5).", "de_DE");
    refused("de desktop, German numbers: no exponent", "de_DE", "1e3", "100",
        badAEs + "\"1e3\" is not a number as German (Germany) writes numbers (1.234,5).", "de_DE");
}

void tst_MergeCounts::everyPathReadsAndStoresAlike()
{
    QFETCH(QString, language);
    QFETCH(QString, aes);
    QFETCH(QString, atRisk);
    QFETCH(double, aesValue);
    QFETCH(double, atRiskValue);
    QFETCH(QString, error);
    QFETCH(QString, numbers);
    // A row with an empty expected error must be accepted on every path.
    const bool accepted = error.isEmpty();

    // The desktop language is switched through this object. If it cannot be switched, the test
    // stops with the problem it reports.
    DesktopLanguage desktop(language);
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    // The same line in the semicolon format, which the merge cuts from its
    // bytes, and quoted, which it cuts as text.
    for (const QString& delimiter : {QStringLiteral(";"), QStringLiteral("<CSV>")}) {
        clsMergeFormat f = ReportRuns::delimitedFormat(delimiter, 1); // dd/mm/yyyy
        f.NumberLanguage = numbers;
        const QString text = line(delimiter, aes, atRisk);
        // A label for failure messages: the delimiter, a space, then the line.
        const QByteArray what = (delimiter + QLatin1Char(' ') + text).toUtf8();

        // The preview's check (also the check of whether a file was merged).
        ParseLabData::RecordFields record;
        QString message;
        // Extraction must never produce a message here; only validation refuses a line.
        ParseLabData::ExtractRecordFields(record, text, f, message);
        QCOMPARE(message, QString());
        // ValidateRecord must return true exactly for accepted rows, and its message must equal
        // the expected error, which is empty when accepted.
        QVERIFY2(
            ParseLabData::ValidateRecord(record, f, message, QStringLiteral("Drug")) == accepted,
            what.constData());
        QCOMPARE(message, error);

        // The merge's check of a line's bytes.
        MergeLineCutter cutter(f);
        MergeLineCutter::Record cut;
        // For the semicolon format the cutter decides from the bytes alone and yields both counts.
        // For quoted CSV it must answer Undecided, leaving the line to the text path.
        const MergeLineCutter::Verdict verdict = cutter.cut(text.toUtf8(), cut);
        if (delimiter == QLatin1String(";")) {
            QCOMPARE(verdict,
                accepted ? MergeLineCutter::Verdict::Valid : MergeLineCutter::Verdict::Invalid);
            if (accepted) {
                QCOMPARE(cut.count, aesValue);
                QCOMPARE(cut.atRisk, atRiskValue);
            }
        } else {
            QCOMPARE(verdict, MergeLineCutter::Verdict::Undecided);
        }

        // The merge: the counts as the study keeps them, the numbers as
        // written, or the line as a leftover.
        StudyFixture study;
        // A new study per delimiter, so each merge starts with an empty Report table.
        const QString file = study.file(QStringLiteral("reports.txt"));
        // The line is ended with CRLF, so a refused line must reappear in REPORTS.REC as exactly
        // these bytes.
        QVERIFY(TestEnvironment::writeFile(file, text.toUtf8() + "\r\n"));
        study.db()->MergeSampleData(file, f, QStringLiteral("Merged File"));
        const QStringList stored = StudyFixture::column(study.file(QStringLiteral("study.vxs")),
            QStringLiteral("SELECT \"Count\" || '|' || \"AtRisk\" || '|' || \"OrgCount\" || '|' || "
                           "\"OrgAtRisk\" FROM \"Report\""));
        const QByteArray leftovers
            = TestEnvironment::readFile(study.file(QStringLiteral("REPORTS.REC")));
        if (accepted) {
            QCOMPARE(stored.size(), 1);
            const QStringList values = stored.first().split(QLatin1Char('|'));
            // Count and AtRisk are compared as doubles, since their stored text form may differ
            // from the input. OrgCount and OrgAtRisk must equal the text as read, e.g. "1.234,5".
            QVERIFY2(values.at(0).toDouble() == aesValue, qPrintable(values.at(0)));
            QVERIFY2(values.at(1).toDouble() == atRiskValue, qPrintable(values.at(1)));
            QCOMPARE(values.mid(2), (QStringList {aes, atRisk}));
            QCOMPARE(leftovers, QByteArray());
        } else {
            QCOMPARE(stored, QStringList());
            QCOMPARE(leftovers, text.toUtf8() + "\r\n");
        }
    }
}

// The record editor reads what the user types in the desktop's language only,
// and stores it as exactly as a merged count.
void tst_MergeCounts::typedCountsAreStoredAsTyped_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("aes");
    QTest::addColumn<QString>("atRisk");
    QTest::addColumn<double>("aesValue");
    QTest::addColumn<double>("atRiskValue");
    QTest::newRow("de") << "de_DE"
                        << "2,5"
                        << "1.234,5" << 2.5 << 1234.5;
    QTest::newRow("fr") << "fr_FR"
                        << "0,125" << QStringLiteral("6\u202F978,5") << 0.125 << 6978.5;
    QTest::newRow("C") << "C"
                       << "12.5"
                       << "300.5" << 12.5 << 300.5;
    QTest::newRow("beyond single precision") << "C"
                                             << "16777217"
                                             << "123456789" << 16777217.0 << 123456789.0;
    QTest::newRow("de: eight digits and a decimal") << "de_DE"
                                                    << "20000001"
                                                    << "12.345.678,9" << 20000001.0 << 12345678.9;
}

void tst_MergeCounts::typedCountsAreStoredAsTyped()
{
    QFETCH(QString, language);
    QFETCH(QString, aes);
    QFETCH(QString, atRisk);
    QFETCH(double, aesValue);
    QFETCH(double, atRiskValue);
    DesktopLanguage desktop(language);
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    bool aesRead = false, atRiskRead = false;
    // Each typed text is read in the desktop language, and its flag reports whether it could be
    // read at all.
    const double typedAEs = ParseLabData::TypedCountValue(aes, &aesRead);
    const double typedAtRisk = ParseLabData::TypedCountValue(atRisk, &atRiskRead);
    QVERIFY(aesRead && atRiskRead);
    StudyFixture study;
    qint32 added = 0;
    QVERIFY(study.db()->UpdateSample(0, QDate(2010, 1, 15), QStringLiteral("Rash"),
        QStringLiteral("Aspirin"), typedAEs, typedAtRisk, &added));
    // UpdateSample must report a positive number added before the stored row is read back.
    QVERIFY(added > 0);
    const QStringList stored = StudyFixture::column(study.file(QStringLiteral("study.vxs")),
        QStringLiteral("SELECT \"Count\" || '|' || \"AtRisk\" FROM \"Report\""));
    QCOMPARE(stored.size(), 1);
    const QStringList values = stored.first().split(QLatin1Char('|'));
    // "12.345.678,9" must come back as 12345678.9 exactly, which needs more than single precision.
    QVERIFY2(values.at(0).toDouble() == aesValue, qPrintable(values.at(0)));
    QVERIFY2(values.at(1).toDouble() == atRiskValue, qPrintable(values.at(1)));
}

QTEST_GUILESS_MAIN(tst_MergeCounts)
#include "tst_MergeCounts.moc"
