// tst_OwnCsvExport: the program's own CSV export known by its heading line,
// the format that reads it back on each desktop (the order of its dates taken
// from the dates, old exports' included), and the questions before a merge
// whose number setting would read its counts otherwise or whose dates do not
// say their order.
#include "TestEnvironment.h"
#include "app/TypedDate.h"
#include "import/DateParser.h"
#include "import/ExportDateOrder.h"
#include "import/OwnCsvExport.h"
#include "import/ReportCount.h"
#include "platform/ScriptedPrompts.h"

#include <QTemporaryDir>
#include <QTest>

// Lets ExportDateOrder::Order travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(ExportDateOrder::Order)

namespace {

// The heading line as the export writes it, every title quoted; the rows below vary it by quotes,
// case and a trailing blank to show that only this exact line is recognised.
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
    void theNoteSaysWhatTheDatesHaveShown_data();
    void theNoteSaysWhatTheDatesHaveShown();
    void exportedDatesReadBackOnEveryDesktop();
    void exportedDatesAreYearFirstEverywhere_data();
    void exportedDatesAreYearFirstEverywhere();
    void theDatesSayTheirOrder_data();
    void theDatesSayTheirOrder();
    void datesThatDoNotSayTheirOrderAreAskedAbout_data();
    void datesThatDoNotSayTheirOrderAreAskedAbout();
    void settingsThatReadTheCountsOtherwise_data();
    void settingsThatReadTheCountsOtherwise();
    void aSettingThatReadsOtherwiseIsAskedAboutFirst_data();
    void aSettingThatReadsOtherwiseIsAskedAboutFirst();

private:
    // One temporary directory for the run; records.csv and asked.csv are written into it, and each
    // row overwrites its test's file.
    QTemporaryDir dir;
};

void tst_OwnCsvExport::initTestCase()
{
    TestEnvironment::init();
    // Every file test writes into dir, so a directory that could not be made stops the run here.
    QVERIFY(dir.isValid());
}

void tst_OwnCsvExport::theHeadingLineSetsTheFormat_data()
{
    using Order = ExportDateOrder::Order;
    QTest::addColumn<QString>("line");
    QTest::addColumn<Order>("dates");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<int>("dateFormat"); // DateParser's index
    // The order the dates are written in, whatever the desktop.
    for (const char* desktop : {"C", "en_US", "en_GB", "de_DE", "fr_FR"}) {
        const QByteArray on = QByteArray(" on ") + desktop;
        // An order the dates settle gives the same DateParser index on each of the five desktops:
        // 9 for year first, 5 for month first, 1 for day first.
        QTest::newRow("year first" + on) << Heading << Order::YearFirst << desktop << true << 9;
        QTest::newRow("month first" + on) << Heading << Order::MonthFirst << desktop << true << 5;
        QTest::newRow("day first" + on) << Heading << Order::DayFirst << desktop << true << 1;
    }
    // Dates that do not say: the desktop's order until the merge settles it.
    QTest::newRow("order unknown on C") << Heading << Order::Unknown << "C" << true << 5;
    // Unknown and Alike fall back to the desktop's order: 5 on C, 1 on de_DE and fr_FR.
    QTest::newRow("order unknown on de_DE") << Heading << Order::Unknown << "de_DE" << true << 1;
    QTest::newRow("day and month alike on C") << Heading << Order::Alike << "C" << true << 5;
    QTest::newRow("day and month alike on fr_FR")
        << Heading << Order::Alike << "fr_FR" << true << 1;
    // Only the program's own line: a spreadsheet that saved the file again
    // may have written its numbers and dates its own way.
    QTest::newRow("titles unquoted")
        << "Adverse Event,Drug,Date,# of AEs,# at Risk" << Order::YearFirst << "C" << false << 0;
    // One trailing blank is enough to refuse the line; the index 0 of unrecognised rows is never
    // compared.
    QTest::newRow("a blank after it") << Heading + u' ' << Order::YearFirst << "C" << false << 0;
    QTest::newRow("titles in another case")
        << Heading.toUpper() << Order::YearFirst << "C" << false << 0;
    QTest::newRow("a record") << R"("Rash","Aspirin",01/15/2010,1,100)" << Order::YearFirst << "C"
                              << false << 0;
    // An empty line is not the heading either.
    QTest::newRow("nothing") << QString() << Order::YearFirst << "C" << false << 0;
}

void tst_OwnCsvExport::theHeadingLineSetsTheFormat()
{
    QFETCH(QString, line);
    QFETCH(ExportDateOrder::Order, dates);
    QFETCH(QString, desktop);
    QFETCH(bool, recognised);
    QFETCH(int, dateFormat);
    // The current format asks for German numbers, yet the recognised format must come back with
    // NumberLanguage C.
    clsMergeFormat current = clsMergeFormat::Default();
    current.NumberLanguage = QStringLiteral("de_DE");
    const std::optional<clsMergeFormat> format
        = OwnCsvExport::FormatFor(line, current, dates, QLocale(desktop));
    QCOMPARE(format.has_value(), recognised);
    // Both IsHeadingLine overloads, QString and byte view, must agree with FormatFor on every row.
    QCOMPARE(OwnCsvExport::IsHeadingLine(line), recognised);
    QCOMPARE(OwnCsvExport::IsHeadingLine(QByteArrayView(line.toUtf8())), recognised);
    // Unrecognised rows stop here, so their dateFormat column is never read.
    if (!recognised)
        return;
    QVERIFY(format->Delimited);
    // <CSV> is the quote-aware comma delimiter, as in the cutter's tests.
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
    // An empty problem text means the recognised format passes the format's own check as it is.
    QCOMPARE(complete.MergeFormatProblem(), QString());
    // With all parts, the note names the date format found at the expected index in
    // DateFormatNames, except for Unknown, where the order is left for Merge to read.
    QCOMPARE(OwnCsvExport::RecognisedNote(*format, OwnCsvExport::AllParts, dates),
        QStringLiteral("Recognised as records exported by Vigitrax: columns, dates (%1) and "
                       "numbers (as programs write them) set from the file.")
            .arg(dates == ExportDateOrder::Order::Unknown
                    ? QStringLiteral("order read at Merge")
                    : ParseLabData::DateFormatNames().value(dateFormat)));
    // The note names only what is still as the file set it.
    QCOMPARE(OwnCsvExport::RecognisedNote(*format, OwnCsvExport::Columns | OwnCsvExport::Dates,
                 ExportDateOrder::Order::DayFirst),
        QStringLiteral("Recognised as records exported by Vigitrax: columns and dates "
                       "(%1) set from the file.")
            .arg(ParseLabData::DateFormatNames().value(dateFormat)));
    // With no part still as the file set it there is nothing to note, and the text is empty.
    QCOMPARE(OwnCsvExport::RecognisedNote(*format, 0), QString());
}

void tst_OwnCsvExport::theFileSaysWhatItIs_data()
{
    using Order = ExportDateOrder::Order;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<Order>("dates");
    QTest::addColumn<bool>("allRead"); // the dates are every date of the file
    const QByteArray heading = Heading.toUtf8();
    QTest::newRow("CR LF") << heading + "\r\n\"Rash\",\"Aspirin\",2010-01-15,1,100\r\n"
                           << true << Order::YearFirst << false;
    QTest::newRow("LF") << heading + "\n" << true << Order::YearFirst << true;
    QTest::newRow("the heading alone, no line end") << heading << true << Order::YearFirst << true;
    // A UTF-8 byte-order mark before the heading still leaves the heading as the file's first
    // line.
    QTest::newRow("after a byte-order mark") << "\xEF\xBB\xBF" + heading + "\r\n"
                                             << true << Order::YearFirst << true;
    // Exports written before the dates went out year first.
    QTest::newRow("an English desktop's")
        << heading + "\r\n\"Rash\",\"A, b\",03/04/2019,1,2\r\n\"Rash\",\"A\",12/17/2019,1,2\r\n"
        << true << Order::MonthFirst << true;
    // 04.03.2019 reads either way, but 17.12.2019 can only be day first, so the tally reports
    // DayFirst.
    QTest::newRow("a German desktop's")
        << heading + "\r\n\"Rash\",\"A\",04.03.2019,1,2\r\n\"Rash\",\"A\",17.12.2019,1,2\r\n"
        << true << Order::DayFirst << true;
    // The quoted name holds a comma and doubled quotes, yet the date column is still found and
    // 17/12/2019 makes the order day first.
    QTest::newRow("a name with a comma and a quote before a French date")
        << heading + "\r\n\"Rash, \"\"severe\"\"\",\"A,b\",17/12/2019,1,2\r\n"
        << true << Order::DayFirst << true;
    // Neither 03/04 nor 05/05 puts a value above 12 in either place, and 03/04 differs between the
    // orders, so the order stays Unknown.
    QTest::newRow("no day above 12")
        << heading + "\r\n\"Rash\",\"A\",03/04/2019,1,2\r\n\"Rash\",\"A\",05/05/2019,1,2\r\n"
        << true << Order::Unknown << true;
    // Every date has its day equal to its month, so both orders read them alike.
    QTest::newRow("yearly counts dated 1 January")
        << heading + "\r\n\"Rash\",\"A\",01/01/2017,1,2\r\n\"Rash\",\"A\",01/01/2018,1,2\r\n"
        << true << Order::Alike << true;
    // A date of the other order after the first that tells one.
    QTest::newRow("both orders") << heading
            + "\r\n\"Rash\",\"A\",12/17/2019,1,2\r\n\"Rash\",\"A\",03/04/2019,1,2\r\n"
              "\"Rash\",\"A\",17/12/2019,1,2\r\n"
                                 << true << Order::Both << false;
    // Only the lines the recognition reads tell: the file goes on past them.
    QByteArray sample = heading + "\r\n";
    // Exactly SampleLines month-first records follow the heading; all are read, so allRead holds.
    for (qint64 i = 0; i < OwnCsvExport::SampleLines; ++i)
        sample += "\"Rash\",\"A\",12/17/2019,1,2\r\n";
    QTest::newRow("as many records as are read") << sample << true << Order::MonthFirst << true;
    // The one day-first record past the sample is never read: the order stays MonthFirst and
    // allRead turns false.
    QTest::newRow("one record more") << sample + "\"Rash\",\"A\",17/12/2019,1,2\r\n"
                                     << true << Order::MonthFirst << false;
    // An extra column after the titles makes the first line something other than the heading.
    QTest::newRow("a longer first line") << heading + ",\"Note\"\r\n"
                                         << false << Order::YearFirst << false;
    // The heading must be the very first line; an empty line before it is enough to refuse the
    // file.
    QTest::newRow("a first line before it") << "\r\n" + heading + "\r\n"
                                            << false << Order::YearFirst << false;
    // An empty file has no heading and is not recognised.
    QTest::newRow("an empty file") << QByteArray() << false << Order::YearFirst << false;
}

void tst_OwnCsvExport::theFileSaysWhatItIs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, recognised);
    QFETCH(ExportDateOrder::Order, dates);
    QFETCH(bool, allRead);
    const QString path = dir.filePath(QStringLiteral("records.csv"));
    // Each row overwrites the same records.csv before it is read.
    QVERIFY(TestEnvironment::writeFile(path, bytes));
    // The same on a desktop of either order.
    for (const char* desktop : {"C", "de_DE"}) {
        const std::optional<OwnCsvExport::Recognition> recognition
            = OwnCsvExport::Recognise(path, clsMergeFormat::Default(), QLocale(desktop));
        QCOMPARE(recognition.has_value(), recognised);
        if (!recognition)
            continue;
        QCOMPARE(recognition->dates, dates);
        QCOMPARE(recognition->allRead, allRead);
        // Every order but YearFirst leaves something for the merge to settle.
        QCOMPARE(recognition->datesToSettle(), dates != ExportDateOrder::Order::YearFirst);
        // DateFormatOf gives the index an order fixes. Where it gives a negative value, the
        // desktop's own date format is expected instead: for Unknown, 5 on C and 1 on de_DE.
        const int own = ExportDateOrder::DateFormatOf(dates);
        QCOMPARE(int(recognition->format.DateFormat),
            own >= 0 ? own : ExportDateOrder::DesktopDateFormat(QLocale(desktop)));
    }
    // A file that does not exist is not recognised; this call leaves the locale to its default
    // argument.
    QVERIFY(!OwnCsvExport::Recognise(
        dir.filePath(QStringLiteral("none.csv")), clsMergeFormat::Default())
                 .has_value());
}

void tst_OwnCsvExport::theNoteSaysWhatTheDatesHaveShown_data()
{
    using Order = ExportDateOrder::Order;
    QTest::addColumn<Order>("dates");
    QTest::addColumn<bool>("allRead");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("note"); // after "Recognised as records exported by Vigitrax"
    const int all = OwnCsvExport::AllParts;
    const QString numbers
        = QStringLiteral(" and numbers (as programs write them) set from the file.");
    // Every date was read, so the order is named by its format without qualification.
    QTest::newRow("month first, every date read")
        << Order::MonthFirst << true << all << ": columns, dates (mm/dd/yyyy)" + numbers;
    // Where the file goes on past the records read, the note limits its claim to those records.
    QTest::newRow("month first by the records read, the file goes on")
        << Order::MonthFirst << false << all
        << ": columns, dates (mm/dd/yyyy in the first 10000 records)" + numbers;
    // Dates read alike with every date read are named by the format in use, mm/dd/yyyy on the C
    // desktop given to FormatFor.
    QTest::newRow("read alike, every date read")
        << Order::Alike << true << all << ": columns, dates (mm/dd/yyyy)" + numbers;
    // Alike dates where the file goes on could still meet a date that decides, so the order is
    // left to Merge.
    QTest::newRow("read alike by the records read")
        << Order::Alike << false << all << ": columns, dates (order read at Merge)" + numbers;
    // With dates in two orders no date format is named, and the dates drop out of what was set
    // from the file.
    QTest::newRow("two orders: no date format set from the file")
        << Order::Both << false << all
        << QStringLiteral(
               ": columns and numbers (as programs write them) set from the file; dates in two "
               "orders.");
    // With only the Dates part left, the note says no more than that the dates are in two orders.
    QTest::newRow("two orders, the dates alone still the file's")
        << Order::Both << true << int(OwnCsvExport::Dates)
        << QStringLiteral(": dates in two orders.");
}

// The status bar says of an older export's dates what they have shown: the
// order of every date where all were read, of the first records where the
// file goes on (Merge reads the rest before it stores anything), and never an
// order for dates of two.
void tst_OwnCsvExport::theNoteSaysWhatTheDatesHaveShown()
{
    QFETCH(ExportDateOrder::Order, dates);
    QFETCH(bool, allRead);
    QFETCH(int, parts);
    QFETCH(QString, note);
    // FormatFor is given the C desktop, so orders without a format of their own fall back to
    // mm/dd/yyyy, the name the expected notes carry.
    const std::optional<clsMergeFormat> format
        = OwnCsvExport::FormatFor(Heading, clsMergeFormat::Default(), dates, QLocale::c());
    QVERIFY(format);
    QCOMPARE(OwnCsvExport::RecognisedNote(*format, parts, dates, allRead),
        "Recognised as records exported by Vigitrax" + note);
}

// The export writes its dates as the desktop shows them (TypedDate), with a
// mark the merge's date formats read: the date format the recognition sets
// reads them back on every desktop Qt knows.
void tst_OwnCsvExport::exportedDatesReadBackOnEveryDesktop()
{
    // A day above 12, a single-digit day and month, and an early year.
    const QList<QDate> dates {QDate(2019, 12, 17), QDate(2001, 1, 5), QDate(1940, 3, 15)};
    QStringList failures;
    // Every locale Qt knows becomes the default in turn; FormatFor and DateText are called without
    // a locale, so each runs under the default just set.
    for (const QLocale& desktop :
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        QLocale::setDefault(desktop);
        const std::optional<clsMergeFormat> format
            = OwnCsvExport::FormatFor(Heading, clsMergeFormat::Default());
        QVERIFY(format);
        for (const QDate& date : dates) {
            // ParseDateByFormat rewrites text in place, so written keeps the exported text for the
            // failure message.
            QString text = OwnCsvExport::DateText(date);
            const QString written = text;
            const QString problem = ParseLabData::ParseDateByFormat(text, format->DateFormat);
            // A date fails when the parser reports a problem, or when the rewritten text reads
            // back as another date.
            if (!problem.isEmpty() || ParseLabData::DateFromParsedText(text) != date)
                failures << desktop.name() + ": " + written + " " + problem;
        }
    }
    // Puts the default locale back for the tests that follow.
    QLocale::setDefault(QLocale::system());
    // All failing locales are collected first and reported together.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

void tst_OwnCsvExport::exportedDatesAreYearFirstEverywhere_data()
{
    QTest::addColumn<QString>("desktop");
    for (const char* desktop : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "nl_NL", "hr_HR", "ar_EG"})
        QTest::newRow(desktop) << desktop;
}

void tst_OwnCsvExport::exportedDatesAreYearFirstEverywhere()
{
    QFETCH(QString, desktop);
    QLocale::setDefault(QLocale(desktop));
    const QString text = OwnCsvExport::DateText(QDate(2019, 3, 4));
    // The default is restored before the compare, so a failing row does not leave the locale
    // changed for the next one.
    QLocale::setDefault(QLocale::system());
    // The day and month of 4 March would swap between orders, yet every listed desktop gets the
    // same ISO text.
    QCOMPARE(text, QStringLiteral("2019-03-04"));
}

void tst_OwnCsvExport::theDatesSayTheirOrder_data()
{
    using Order = ExportDateOrder::Order;
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<Order>("order");
    // An empty tally reports YearFirst.
    QTest::newRow("none") << QStringList() << Order::YearFirst;
    QTest::newRow("year first") << QStringList {"2019-03-04", "2019-12-17"} << Order::YearFirst;
    // In 12/17/2019 the 17 stands second, so only month first reads it.
    QTest::newRow("a day above 12 second")
        << QStringList {"03/04/2019", "12/17/2019"} << Order::MonthFirst;
    // 17.12.2019 puts 17 first, so only day first reads it.
    QTest::newRow("a day above 12 first")
        << QStringList {"04.03.2019", "17.12.2019"} << Order::DayFirst;
    // A day equal to its month and a year-first date tell no order beyond year first.
    QTest::newRow("day and month alike say nothing")
        << QStringList {"03/03/2019", "2019-01-01"} << Order::YearFirst;
    // Only when every date has its day equal to its month does the tally report Alike; dots,
    // slashes and an unpadded 1/1 all count.
    QTest::newRow("yearly counts dated 1 January")
        << QStringList {"01/01/2017", "01.01.2018", "1/1/2019"} << Order::Alike;
    // A single day above 12 outweighs the alike dates.
    QTest::newRow("alike beside a day above 12")
        << QStringList {"01/01/2017", "17/12/2019", "02/02/2018"} << Order::DayFirst;
    // 03/04/2019 reads two ways and nothing rules either out, so the order is Unknown.
    QTest::newRow("alike beside a date that reads two ways")
        << QStringList {"01/01/2017", "03/04/2019"} << Order::Unknown;
    // No value above 12 appears in either place, so nothing decides.
    QTest::newRow("every day 12 or less")
        << QStringList {"03/04/2019", "12/11/2019", "1/1/2019"} << Order::Unknown;
    // Once one date puts 17 second and another puts it first, the tally reports Both.
    QTest::newRow("both orders") << QStringList {"12/17/2019", "03/04/2019", "17/12/2019"}
                                 << Order::Both;
    // A quoted title, an empty text, month and day both 13, a missing year, trailing letters and
    // an empty part add nothing, leaving the empty tally's YearFirst.
    QTest::newRow("no dates at all: not told") << QStringList {"\"Date\"", "", "13/13/2019", "1/2",
        "12/17/19x", "12//2019"} << Order::YearFirst;
    // Blanks around the date are ignored, and the dash counts as a separator like the slash and
    // the dot.
    QTest::newRow("blanks and a dash") << QStringList {" 17-12-2019 "} << Order::DayFirst;
}

void tst_OwnCsvExport::theDatesSayTheirOrder()
{
    QFETCH(QStringList, dates);
    QFETCH(ExportDateOrder::Order, order);
    ExportDateOrder::Tally tally;
    // Tally::add takes bytes, so each text is converted to Latin-1.
    for (const QString& date : dates)
        tally.add(date.toLatin1());
    QCOMPARE(tally.order(), order);
    // No other order counts as settled, since a later date could still change it.
    QCOMPARE(tally.settled(), order == ExportDateOrder::Order::Both);
}

void tst_OwnCsvExport::datesThatDoNotSayTheirOrderAreAskedAbout_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<int>("answer"); // Prompt::Answer; 0 for no question
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("dateFormat"); // -1: nothing merged
    QTest::addColumn<QString>("desktop");
    // Pairs that read two ways, with no day above 12 to decide them.
    const QStringList unknown {"03/04/2019", "05/06/2019"};
    // Every date has its day equal to its month.
    const QStringList alike {"01/01/2017", "01/01/2018", "12/12/2019"};
    // Read alike either way: the desktop's order reads them, nothing is asked.
    QTest::newRow("every date alike on C: month first")
        << alike << 0 << QString() << 5 << QStringLiteral("C");
    QTest::newRow("every date alike on de_DE: day first")
        << alike << 0 << QString() << 1 << QStringLiteral("de_DE");
    // One alike date does not settle 03/04/2019, so the user is asked; No picks day first, index
    // 1.
    QTest::newRow("alike and one that reads two ways: asked")
        << QStringList {"01/01/2017", "03/04/2019"} << int(Prompt::No) << "Order of Dates" << 1
        << QStringLiteral("C");
    // A day above 12 in second place settles month first without a question.
    QTest::newRow("month first: nothing asked")
        << QStringList {"12/17/2019", "03/04/2019"} << 0 << QString() << 5 << QStringLiteral("C");
    QTest::newRow("day first: nothing asked")
        << QStringList {"17.12.2019", "03.04.2019"} << 0 << QString() << 1 << QStringLiteral("C");
    // Yes means month first (5), No means day first (1), and Cancel merges nothing (-1).
    QTest::newRow("unknown, Yes: month first")
        << unknown << int(Prompt::Yes) << "Order of Dates" << 5 << QStringLiteral("C");
    QTest::newRow("unknown, No: day first")
        << unknown << int(Prompt::No) << "Order of Dates" << 1 << QStringLiteral("C");
    QTest::newRow("unknown, Cancel: nothing")
        << unknown << int(Prompt::Cancel) << "Order of Dates" << -1 << QStringLiteral("C");
    // The question is put on de_DE too, and Yes still gives month first whatever the desktop.
    QTest::newRow("unknown on de_DE, Yes: month first")
        << unknown << int(Prompt::Yes) << "Order of Dates" << 5 << QStringLiteral("de_DE");
    // Dates in two orders are refused: the message is answered Ok and -1 comes back.
    QTest::newRow("both orders: refused")
        << QStringList {"12/17/2019", "17/12/2019"} << int(Prompt::Ok) << "Dates in Two Orders"
        << -1 << QStringLiteral("C");
}

void tst_OwnCsvExport::datesThatDoNotSayTheirOrderAreAskedAbout()
{
    QFETCH(QStringList, dates);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(int, dateFormat);
    QFETCH(QString, desktop);
    ExportDateOrder::Tally tally;
    for (const QString& date : dates)
        tally.add(date.toLatin1());
    ScriptedPrompts prompts;
    // Only rows that expect a question script an answer; the titles check then shows that no other
    // row put one.
    if (answer != 0)
        prompts.answer(Prompt::Answer(answer));
    // The result is the DateParser index to merge with, or -1 when nothing is merged.
    QCOMPARE(ExportDateOrder::SettleBeforeMerge(tally, QStringLiteral("old.csv"), QLocale(desktop)),
        dateFormat);
    QCOMPARE(prompts.titles(), title.isEmpty() ? QStringList() : QStringList {title});
    if (title == QLatin1String("Order of Dates")) {
        const Prompt::Message& asked = prompts.shown.first();
        // Nothing is merged unless the user says which order.
        QCOMPARE(Prompt::defaultAnswer(asked), Prompt::Cancel);
        // The two days spelled as the merge's other questions spell days, in
        // the desktop's language.
        const QString twoDays = desktop == QLatin1String("de_DE")
            ? QStringLiteral(
                "03/04/2019 is 4. M\u00e4rz 2019 month first and 3. Apr. 2019 day first")
            : QStringLiteral("03/04/2019 is 4 Mar 2019 month first and 3 Apr 2019 day first");
        QVERIFY2(asked.text.contains(twoDays), qPrintable(asked.text));
    } else if (!title.isEmpty()) {
        // The two-orders message quotes one date of each order, 12/17/2019 and 17/12/2019.
        QVERIFY2(prompts.shown.first().text.contains(QStringLiteral("(12/17/2019)"))
                && prompts.shown.first().text.contains(QStringLiteral("(17/12/2019)")),
            qPrintable(prompts.shown.first().text));
    }
}

void tst_OwnCsvExport::settingsThatReadTheCountsOtherwise_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("numbers"); // the format's number language; empty: the desktop's
    QTest::addColumn<QString>("otherwise");
    // The three desktops give the same text for an explicit language: what the setting does to the
    // export's counts depends on the language alone.
    for (const char* desktop : {"C", "de_DE", "fr_FR"}) {
        const QByteArray on = QByteArray(desktop) + " desktop, ";
        QTest::newRow(on + "the programs' way") << desktop << "C" << QString();
        // German reads the point as grouping, so 381.621 becomes 381621, while 2.5 and 1e20 are
        // not merged at all.
        QTest::newRow(on + "German") << desktop << "de_DE"
                                     << "381.621 would be stored as 381621; 2.5 would not be "
                                        "merged; 1e20 would not be merged";
        // English reads the point as a decimal point, so only the power of ten is refused.
        QTest::newRow(on + "English") << desktop << "en_US"
                                      << "1e20 would not be merged";
    }
    // The desktop's language takes the point form too, unless its own form
    // groups with the point, when three decimals read two ways.
    QTest::newRow("C desktop, the desktop's") << "C"
                                              << "" << QString();
    QTest::newRow("fr_FR desktop, the desktop's") << "fr_FR"
                                                  << "" << QString();
    // With the desktop's own German, 381.621 reads two ways and is refused rather than stored as
    // 381621.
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
    // A day-first date and the counts 2.5 and 381.621, which German numbers read otherwise.
    const QByteArray record = "\"Rash\",\"Aspirin\",17.12.2019,2.5,381.621\r\n";
    // The heading line is what makes the file the export; without it the same record is merged
    // with no question.
    QVERIFY(TestEnvironment::writeFile(path, (exported ? Heading.toUtf8() + "\r\n" : "") + record));
    // Heading is recognised, so the optional is dereferenced without a check.
    clsMergeFormat format = *OwnCsvExport::FormatFor(
        Heading, clsMergeFormat::Default(), ExportDateOrder::Order::DayFirst);
    format.NumberLanguage = numbers;
    ScriptedPrompts prompts;
    if (answer != 0)
        prompts.answer(Prompt::Answer(answer));
    // The desktop is German on every row, so only the format's language decides whether the
    // question is put.
    QCOMPARE(OwnCsvExport::MergeAsSet(path, format, QLocale(QStringLiteral("de_DE"))), merge);
    if (answer == 0) {
        QCOMPARE(prompts.titles(), QStringList());
        return;
    }
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Numbers of Exported Records")});
    const Prompt::Message& asked = prompts.shown.first();
    // No is the default, so nothing is merged unless the user chooses Yes.
    QCOMPARE(Prompt::defaultAnswer(asked), Prompt::No);
    QCOMPARE(asked.buttons, Prompt::Buttons::YesNo);
    // The text names the path, the export's three sample counts, the language by its name and what
    // it would do to each count, then how to merge the counts as exported.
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
