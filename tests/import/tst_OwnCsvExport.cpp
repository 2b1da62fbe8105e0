// tst_OwnCsvExport: the program's own CSV export known by its heading line,
// the format that reads it back on each desktop, and the question before a
// merge whose number setting would read its counts otherwise.
#include "TestEnvironment.h"
#include "app/TypedDate.h"
#include "import/DateParser.h"
#include "import/OwnCsvExport.h"
#include "import/ReportCount.h"
#include "platform/ScriptedPrompts.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Heading = QStringLiteral(R"("Adverse Event","Drug","Date","# of AEs","# at Risk")");

} // namespace

class tst_OwnCsvExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theHeadingLineSetsTheFormat_data();
    void theHeadingLineSetsTheFormat();
    void theFileSaysWhatItIs_data();
    void theFileSaysWhatItIs();
    void exportedDatesReadBackOnEveryDesktop();
    void exportedDatesAreTheDesktopsWhereItReadsThem_data();
    void exportedDatesAreTheDesktopsWhereItReadsThem();
    void settingsThatReadTheCountsOtherwise_data();
    void settingsThatReadTheCountsOtherwise();
    void aSettingThatReadsOtherwiseIsAskedAboutFirst_data();
    void aSettingThatReadsOtherwiseIsAskedAboutFirst();

private:
    QTemporaryDir dir;
};

void tst_OwnCsvExport::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

void tst_OwnCsvExport::theHeadingLineSetsTheFormat_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<int>("dateFormat"); // DateParser's index
    QTest::newRow("C: month first") << Heading << "C" << true << 5;
    QTest::newRow("en_US: month first") << Heading << "en_US" << true << 5;
    QTest::newRow("de_DE: day first") << Heading << "de_DE" << true << 1;
    QTest::newRow("fr_FR: day first") << Heading << "fr_FR" << true << 1;
    QTest::newRow("en_GB: day first") << Heading << "en_GB" << true << 1;
    // Only the program's own line: a spreadsheet that saved the file again
    // may have written its numbers and dates its own way.
    QTest::newRow("titles unquoted") << "Adverse Event,Drug,Date,# of AEs,# at Risk"
                                     << "C" << false << 0;
    QTest::newRow("a blank after it") << Heading + u' ' << "C" << false << 0;
    QTest::newRow("titles in another case") << Heading.toUpper() << "C" << false << 0;
    QTest::newRow("a record") << R"("Rash","Aspirin",01/15/2010,1,100)"
                              << "C" << false << 0;
    QTest::newRow("nothing") << QString() << "C" << false << 0;
}

void tst_OwnCsvExport::theHeadingLineSetsTheFormat()
{
    QFETCH(QString, line);
    QFETCH(QString, desktop);
    QFETCH(bool, recognised);
    QFETCH(int, dateFormat);
    clsMergeFormat current = clsMergeFormat::Default();
    current.NumberLanguage = QStringLiteral("de_DE");
    const std::optional<clsMergeFormat> format
        = OwnCsvExport::FormatFor(line, current, QLocale(desktop));
    QCOMPARE(format.has_value(), recognised);
    QCOMPARE(OwnCsvExport::IsHeadingLine(line), recognised);
    QCOMPARE(OwnCsvExport::IsHeadingLine(QByteArrayView(line.toUtf8())), recognised);
    if (!recognised)
        return;
    QVERIFY(format->Delimited);
    QCOMPARE(format->Delimiter, QStringLiteral("<CSV>"));
    // The export's columns: names, date, then the counts.
    QCOMPARE(format->Field(clsMergeFormat::AdverseEvent).Entry.toInt(), 1);
    QCOMPARE(format->Field(clsMergeFormat::Drug).Entry.toInt(), 2);
    QCOMPARE(format->Field(clsMergeFormat::Date).Entry.toInt(), 3);
    QCOMPARE(format->Field(clsMergeFormat::NumAEs).Entry.toInt(), 4);
    QCOMPARE(format->Field(clsMergeFormat::NumRisk).Entry.toInt(), 5);
    QCOMPARE(int(format->DateFormat), dateFormat);
    QCOMPARE(format->NumberLanguage, QStringLiteral("C"));
    // The fixed-width places stay as they were, for Fixed Column.
    for (int field = 1; field <= clsMergeFormat::FieldCount; ++field) {
        QCOMPARE(format->Field(field).Start.toInt(), current.Field(field).Start.toInt());
        QCOMPARE(
            format->Field(field).FieldLength.toInt(), current.Field(field).FieldLength.toInt());
    }
    clsMergeFormat complete = *format;
    QCOMPARE(complete.MergeFormatProblem(), QString());
    QCOMPARE(OwnCsvExport::RecognisedNote(*format),
        QStringLiteral("Recognised as records exported by Vigitrax: columns, dates (%1) and "
                       "numbers (as programs write them) set from the file.")
            .arg(dateFormat == 5 ? "mm/dd/yyyy" : "dd/mm/yyyy"));
}

void tst_OwnCsvExport::theFileSaysWhatItIs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("recognised");
    const QByteArray heading = Heading.toUtf8();
    QTest::newRow("CR LF") << heading + "\r\n\"Rash\",\"Aspirin\",01/15/2010,1,100\r\n" << true;
    QTest::newRow("LF") << heading + "\n" << true;
    QTest::newRow("the heading alone, no line end") << heading << true;
    QTest::newRow("after a byte-order mark") << "\xEF\xBB\xBF" + heading + "\r\n" << true;
    QTest::newRow("a longer first line") << heading + ",\"Note\"\r\n" << false;
    QTest::newRow("a first line before it") << "\r\n" + heading + "\r\n" << false;
    QTest::newRow("an empty file") << QByteArray() << false;
}

void tst_OwnCsvExport::theFileSaysWhatItIs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, recognised);
    const QString path = dir.filePath(QStringLiteral("records.csv"));
    QVERIFY(TestEnvironment::writeFile(path, bytes));
    QCOMPARE(OwnCsvExport::FormatOfFile(path, clsMergeFormat::Default()).has_value(), recognised);
    QVERIFY(!OwnCsvExport::FormatOfFile(
        dir.filePath(QStringLiteral("none.csv")), clsMergeFormat::Default())
                 .has_value());
}

// The export writes its dates as the desktop shows them (TypedDate), with a
// mark the merge's date formats read: the date format the recognition sets
// reads them back on every desktop Qt knows.
void tst_OwnCsvExport::exportedDatesReadBackOnEveryDesktop()
{
    const QList<QDate> dates {QDate(2019, 12, 17), QDate(2001, 1, 5), QDate(1940, 3, 15)};
    QStringList failures;
    for (const QLocale& desktop :
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const std::optional<clsMergeFormat> format
            = OwnCsvExport::FormatFor(Heading, clsMergeFormat::Default(), desktop);
        QVERIFY(format);
        for (const QDate& date : dates) {
            QString text = OwnCsvExport::DateText(date, desktop);
            const QString written = text;
            const QString problem = ParseLabData::ParseDateByFormat(text, format->DateFormat);
            if (!problem.isEmpty() || ParseLabData::DateFromParsedText(text) != date)
                failures << desktop.name() + ": " + written + " " + problem;
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

void tst_OwnCsvExport::exportedDatesAreTheDesktopsWhereItReadsThem_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("text");
    QTest::newRow("C") << "C"
                       << "12/17/2019";
    QTest::newRow("en_US") << "en_US"
                           << "12/17/2019";
    QTest::newRow("de_DE") << "de_DE"
                           << "17.12.2019";
    QTest::newRow("fr_FR") << "fr_FR"
                           << "17/12/2019";
    QTest::newRow("nl_NL") << "nl_NL"
                           << "17-12-2019";
    QTest::newRow("hr_HR: its own marks with blanks, one of them") << "hr_HR"
                                                                   << "17.12.2019";
    QTest::newRow("ar_EG: right-to-left marks left out") << "ar_EG"
                                                         << "17/12/2019";
}

void tst_OwnCsvExport::exportedDatesAreTheDesktopsWhereItReadsThem()
{
    QFETCH(QString, desktop);
    QFETCH(QString, text);
    QCOMPARE(OwnCsvExport::DateText(QDate(2019, 12, 17), QLocale(desktop)), text);
}

void tst_OwnCsvExport::settingsThatReadTheCountsOtherwise_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("numbers"); // the format's number language; empty: the desktop's
    QTest::addColumn<QString>("otherwise");
    for (const char* desktop : {"C", "de_DE", "fr_FR"}) {
        const QByteArray on = QByteArray(desktop) + " desktop, ";
        QTest::newRow(on + "the programs' way") << desktop << "C" << QString();
        QTest::newRow(on + "German") << desktop << "de_DE"
                                     << "381.621 would be stored as 381621; 2.5 would not be "
                                        "merged; 1e20 would not be merged";
        QTest::newRow(on + "English") << desktop << "en_US"
                                      << "1e20 would not be merged";
    }
    // The desktop's language takes the point form too, unless its own form
    // groups with the point, when three decimals read two ways.
    QTest::newRow("C desktop, the desktop's") << "C"
                                              << "" << QString();
    QTest::newRow("fr_FR desktop, the desktop's") << "fr_FR"
                                                  << "" << QString();
    QTest::newRow("de_DE desktop, the desktop's") << "de_DE"
                                                  << ""
                                                  << "381.621 would not be merged";
}

void tst_OwnCsvExport::settingsThatReadTheCountsOtherwise()
{
    QFETCH(QString, desktop);
    QFETCH(QString, numbers);
    QFETCH(QString, otherwise);
    clsMergeFormat format = clsMergeFormat::Default();
    format.NumberLanguage = numbers;
    // Stored counts are shown as the C locale shows them, whatever the desktop.
    QCOMPARE(OwnCsvExport::CountsReadOtherwise(format, QLocale(desktop)), otherwise);
}

void tst_OwnCsvExport::aSettingThatReadsOtherwiseIsAskedAboutFirst_data()
{
    QTest::addColumn<bool>("exported");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<int>("answer"); // Prompt::Answer; 0 for no question
    QTest::addColumn<bool>("merge");
    QTest::newRow("the export, German: No merges nothing")
        << true << "de_DE" << int(Prompt::No) << false;
    QTest::newRow("the export, German: Yes merges") << true << "de_DE" << int(Prompt::Yes) << true;
    QTest::newRow("the export, the programs' way: nothing asked") << true << "C" << 0 << true;
    QTest::newRow("another file, German: nothing asked") << false << "de_DE" << 0 << true;
}

void tst_OwnCsvExport::aSettingThatReadsOtherwiseIsAskedAboutFirst()
{
    QFETCH(bool, exported);
    QFETCH(QString, numbers);
    QFETCH(int, answer);
    QFETCH(bool, merge);
    const QString path = dir.filePath(QStringLiteral("asked.csv"));
    const QByteArray record = "\"Rash\",\"Aspirin\",17.12.2019,2.5,381.621\r\n";
    QVERIFY(TestEnvironment::writeFile(path, (exported ? Heading.toUtf8() + "\r\n" : "") + record));
    clsMergeFormat format = *OwnCsvExport::FormatFor(Heading, clsMergeFormat::Default());
    format.NumberLanguage = numbers;
    ScriptedPrompts prompts;
    if (answer != 0)
        prompts.answer(Prompt::Answer(answer));
    QCOMPARE(OwnCsvExport::MergeAsSet(path, format, QLocale(QStringLiteral("de_DE"))), merge);
    if (answer == 0) {
        QCOMPARE(prompts.titles(), QStringList());
        return;
    }
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Numbers of Exported Records")});
    const Prompt::Message& asked = prompts.shown.first();
    QCOMPARE(Prompt::defaultAnswer(asked), Prompt::No);
    QCOMPARE(asked.buttons, Prompt::Buttons::YesNo);
    QCOMPARE(asked.text,
        path
            + " holds records exported by Vigitrax, whose counts are written as programs write "
              "numbers: with a point and no thousands separator, and a power of ten for the "
              "largest (2.5, 381.621, 1e20). Numbers is set to German (Germany), which reads them "
              "otherwise: 381.621 would be stored as 381621; 2.5 would not be merged; 1e20 would "
              "not be merged.\r\nTo merge the counts as they were exported, answer No and choose "
              "\"As programs write them\" under Numbers > Language, or select the file "
              "again.\r\nMerge the file with its numbers read as German (Germany) all the same?");
}

QTEST_GUILESS_MAIN(tst_OwnCsvExport)
#include "tst_OwnCsvExport.moc"
