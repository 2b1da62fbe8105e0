// tst_DateOrderLook: what a file's dates say of the order they are written
// in, line by line as the merge cuts them, and the question asked before a
// merge whose dates are in doubt.
#include "TestEnvironment.h"
#include "app/HelpTopic.h"
#include "import/DateOrderLook.h"
#include "platform/ScriptedPrompts.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

// Checks how DateOrderLook weighs a file's dates: each date text is read in the chosen format and
// in its partner format, and a Tally counts which readings work. The two helpers build a semicolon
// format and feed date texts into a Tally through one Reading. The tests compare the Tally's
// counts and example texts, check that a LineTally fed raw lines ends with the same counts as a
// Tally fed the same dates one by one, and check the prompt AskBeforeMerge shows through
// ScriptedPrompts. The prompt tests set the default locale for each row and put it back
// afterwards.
class tst_DateOrderLook : public QObject {
    Q_OBJECT

private slots:
    // The test environment must be set up before any slot makes a format or a prompt.
    void initTestCase() { TestEnvironment::init(); }
    void partners_data();
    void partners();
    void aFilesDatesAreInDoubt_data();
    void aFilesDatesAreInDoubt();
    void linesTellWhatTheirDatesTell_data();
    void linesTellWhatTheirDatesTell();
    void linesTallyAsTheirDatesOneByOne();
    void theQuestionNamesADateAndItsDays_data();
    void theQuestionNamesADateAndItsDays();
    void nothingIsAskedOfDatesNotInDoubt();
};

namespace {

// Builds a delimited ';' format in which field n takes entry n for every position up to
// FieldCount. The line tests rely on this layout, with the date as the fifth value of a line.
clsMergeFormat semicolons(int dateFormat)
{
    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral(";");
    format.DateFormat = qint16(dateFormat);
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;
    return format;
}

// One Reading is taken from the format and shared by every date, so all texts of a row are read
// against the same partner format.
DateOrderLook::Tally tallied(const QStringList& dates, int dateFormat)
{
    const DateOrderLook::Reading reading = DateOrderLook::ReadingOf(semicolons(dateFormat));
    DateOrderLook::Tally tally;
    for (const QString& date : dates)
        tally.add(date, reading);
    return tally;
}

} // namespace

// Each day-first format pairs with the month-first format four numbers above it: 0 with 4, 1 with
// 5, 2 with 6, 3 with 7. The year-first formats 9 and 11 have no partner and give -1.
void tst_DateOrderLook::partners_data()
{
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<int>("partner");
    QTest::addColumn<bool>("dayFirst");
    QTest::newRow("dd/mm/yy") << 0 << 4 << true;
    QTest::newRow("dd/mm/yyyy") << 1 << 5 << true;
    QTest::newRow("ddmmyy") << 2 << 6 << true;
    QTest::newRow("ddmmyyyy") << 3 << 7 << true;
    QTest::newRow("mm/dd/yy") << 4 << 0 << false;
    QTest::newRow("mm/dd/yyyy") << 5 << 1 << false;
    QTest::newRow("mmddyyyy") << 7 << 3 << false;
    QTest::newRow("yyyy/mm/dd has none") << 9 << -1 << false;
    QTest::newRow("yyyymmdd has none") << 11 << -1 << false;
}

// The partner in the Reading must equal PartnerFormat, so a Tally built from a format and the
// format's own partner never disagree.
void tst_DateOrderLook::partners()
{
    QFETCH(int, dateFormat);
    QFETCH(int, partner);
    QFETCH(bool, dayFirst);
    QCOMPARE(DateOrderLook::PartnerFormat(dateFormat), partner);
    QCOMPARE(DateOrderLook::DayFirst(dateFormat), dayFirst);
    QCOMPARE(DateOrderLook::ReadingOf(semicolons(dateFormat)).partner, partner);
}

// "01.03.2019" is 1 March read day first and 3 January read month first. Files of such dates are
// in doubt only when nobody chose the order for the file.
void tst_DateOrderLook::aFilesDatesAreInDoubt_data()
{
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<bool>("unchosen"); // in doubt where the order was not chosen for the file
    QTest::addColumn<bool>("chosen");   // in doubt where it was
    QTest::addColumn<QString>("example");

    const QStringList firsts {"01.03.2019", "01.04.2019", "01.11.2019"};
    QTest::newRow("German firsts, day first") << 1 << firsts << true << false << "01.03.2019";
    QTest::newRow("German firsts, month first") << 5 << firsts << true << false << "01.03.2019";
    // Under format 1, 15.03.2019 reads only day first, which is the order already read, so nothing
    // is in doubt either way.
    QTest::newRow("a day above 12 tells the order read")
        << 1 << (firsts + QStringList {"15.03.2019"}) << false << false << "01.03.2019";
    // A file whose other lines show it is day first: its firsts are not to be
    // read month first, whatever was chosen.
    QTest::newRow("a day above 12 tells the other order")
        << 5 << (firsts + QStringList {"15.03.2019"}) << true << true << "15.03.2019";
    // Under format 1, 03/13/2019 has month 13 when read day first, so it reads only month first.
    // It counts as other, becomes the example, and keeps the file in doubt even when the order was
    // chosen.
    QTest::newRow("American 13th read day first")
        << 1 << QStringList {"03/13/2019", "03/01/2019"} << true << true << "03/13/2019";
    QTest::newRow("dates of both orders")
        << 1 << QStringList {"13/03/2019", "03/13/2019"} << true << true << "03/13/2019";
    // 01/01 and 12/12 give the same day in both orders, so they count as alike and raise no doubt.
    QTest::newRow("alike either way tells nothing")
        << 1 << QStringList {"01/01/2019", "12/12/2019"} << false << false << "";
    // 31/04 fails both ways: April has no 31st, and there is no month 31. Texts that read neither
    // way add to no count and leave the example empty.
    QTest::newRow("no date either reads")
        << 5 << QStringList {"x", "13/13/2019", "31/04/2019"} << false << false << "";
    // Under format 5, 02/29/2020 is 29 February of a leap year month first, but has month 29 day
    // first, so it reads only in the chosen order.
    QTest::newRow("29 February only one way in a leap year")
        << 5 << QStringList {"02/29/2020"} << false << false << "";
    QTest::newRow("two-digit years")
        << 4 << QStringList {"03/01/19"} << true << false << "03/01/19";
    // Under mmddyyyy, 13012019 reads only as ddmmyyyy, so the eight-digit partner is weighed as
    // well.
    QTest::newRow("eight digits") << 7 << QStringList {"03012019", "13012019"} << true << true
                                  << "13012019";
    // Format 9 has no partner, so 2019-13-01 is not counted as the other order.
    QTest::newRow("year first is never in doubt")
        << 9 << QStringList {"2019-01-03", "2019-13-01"} << false << false << "";
}

void tst_DateOrderLook::aFilesDatesAreInDoubt()
{
    QFETCH(int, dateFormat);
    QFETCH(QStringList, dates);
    QFETCH(bool, unchosen);
    QFETCH(bool, chosen);
    QFETCH(QString, example);
    const DateOrderLook::Tally tally = tallied(dates, dateFormat);
    QCOMPARE(tally.inDoubt(false), unchosen);
    QCOMPARE(tally.inDoubt(true), chosen);
    // The example is otherExample whenever any date counted as other, and eitherWayExample
    // otherwise.
    QCOMPARE(tally.other > 0 ? tally.otherExample : tally.eitherWayExample, example);
}

// Repeated lines each count again. In the first row the two 13.03.2019 lines count as other and
// the two 01.03.2019 lines count as either way, while 01/01/2019 counts only as alike.
void tst_DateOrderLook::linesTellWhatTheirDatesTell_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<qint64>("other");
    QTest::addColumn<qint64>("eitherWay");
    QTest::addColumn<QString>("example");

    QTest::newRow("the same dates over and over")
        << QByteArray("Rash;Aspirin;1;2;01.03.2019\nRash;Aspirin;1;2;01.03.2019\n"
                      "Rash;Aspirin;1;2;13.03.2019\nRash;Aspirin;1;2;13.03.2019\n"
                      "Rash;Aspirin;1;2;01/01/2019\n")
        << ";" << qint64(2) << qint64(2) << "13.03.2019";
    // Lines the bytes do not settle are cut as text, as the merge cuts them.
    QTest::newRow("quoted values in CSV")
        << QByteArray("\"Rash, severe\",\"Aspirin\",1,2,\"13.03.2019\"\n"
                      "Rash,Aspirin,1,2,01.03.2019\n")
        << "<CSV>" << qint64(1) << qint64(1) << "13.03.2019";
    // The quotes and blanks around " 13.03.2019 " are dropped before reading, so it counts as
    // other. The doubled quotes inside the first value do not shift the date out of the fifth
    // place.
    QTest::newRow("a quoted date with blanks, quotes doubled in a name")
        << QByteArray("\"Rash \"\"mild\"\", a\",Aspirin,1,2,\" 13.03.2019 \"\n"
                      "\"Rash\",Aspirin,1,2,\"01.03.2019\"\n\"Rash\",Aspirin,1,2,\"01.03.2019\"\n")
        << "<CSV>" << qint64(1) << qint64(2) << "13.03.2019";
    // Bytes beyond ASCII in the first value do not stop the date in the fifth value from being
    // read after its leading blank.
    QTest::newRow("a name beyond ASCII") << QByteArray("N\xC3\xA4usea;Aspirin;1;2; 13.03.2019\n")
                                         << ";" << qint64(1) << qint64(0) << "13.03.2019";
    // A line of three values has no fifth value, so it adds nothing and leaves the example empty.
    QTest::newRow("a line cut short tells nothing")
        << QByteArray("Rash;Aspirin;1\n") << ";" << qint64(0) << qint64(0) << "";
}

void tst_DateOrderLook::linesTellWhatTheirDatesTell()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, delimiter);
    QFETCH(qint64, other);
    QFETCH(qint64, eitherWay);
    QFETCH(QString, example);
    clsMergeFormat format = semicolons(5); // mm/dd/yyyy
    format.Delimiter = delimiter;
    // The Reading is taken after the delimiter is replaced, so it matches the format the LineTally
    // cuts lines with.
    DateOrderLook::LineTally tally(format, DateOrderLook::ReadingOf(format));
    // The trailing newline leaves an empty last piece after the split; it is skipped so it is not
    // fed as a line.
    for (const QByteArray& line : lines.split('\n'))
        if (!line.isEmpty())
            tally.add(line);
    QCOMPARE(tally.tally().other, other);
    QCOMPARE(tally.tally().eitherWay, eitherWay);
    QCOMPARE(tally.tally().otherExample, example);
}

// A line's date is read once for each text and found again by its bytes: the
// tally of many lines, more different dates among them than are remembered,
// short and long, repeated in another order, is that of each date read alone.
void tst_DateOrderLook::linesTallyAsTheirDatesOneByOne()
{
    const clsMergeFormat format = semicolons(5); // mm/dd/yyyy, its partner dd/mm/yyyy
    const DateOrderLook::Reading reading = DateOrderLook::ReadingOf(format);
    // A fixed seed gives the same orders, paddings and shuffle on every run.
    QRandomGenerator random(11);
    QList<QByteArray> dates;
    const QDate first(1900, 1, 1);
    // 75000 days from 1 January 1900 reach into the early 2100s, so some dates are written day
    // first and some month first.
    for (int day = 0; day < 75000; ++day) {
        const QDate date = first.addDays(day);
        // Month first, or day first (the other order when the day is above 12).
        QByteArray text = date.toString(random.bounded(2) ? "MM.dd.yyyy" : "dd.MM.yyyy").toLatin1();
        // A padded text is sixteen characters long, with three blanks on each side of the date.
        if (day % 10 == 0)
            text = "   " + text + "   "; // longer than a date kept in its slot
        dates << text;
    }
    // The 29th of February of every year: a day in leap years only, so that
    // texts alike but for their last digits say different things.
    for (int year = 1900; year < 2100; ++year)
        dates << "02.29." + QByteArray::number(year);
    // An empty text, a non-date and two texts that fail both ways (month 13, and 30 February
    // against month 30) must count nothing in either tally.
    dates << QByteArray() << "x"
          << "13.13.2019"
          << "02.30.2019";
    QList<QByteArray> lines;
    for (int pass = 0; pass < 2; ++pass)
        for (const QByteArray& date : std::as_const(dates))
            lines << "Rash;Aspirin;1;2;" + date;
    // Only the second copy of the lines, from dates.size() on, is shuffled. Every date is
    // therefore seen once in its first order and then again in a different order.
    std::shuffle(lines.begin() + dates.size(), lines.end(), random);

    DateOrderLook::LineTally byLine(format, reading);
    DateOrderLook::Tally oneByOne;
    for (const QByteArray& line : std::as_const(lines)) {
        byLine.add(line);
        // The reference reads the fifth ';' value, blanks included, exactly as the LineTally
        // receives it.
        oneByOne.add(QString::fromLatin1(line.split(';').at(4)), reading);
    }
    const DateOrderLook::Tally& tally = byLine.tally();
    // All four counts must be hit, so the comparisons below test every count rather than zeros.
    QVERIFY(tally.other > 0 && tally.chosen > 0 && tally.eitherWay > 0 && tally.alike > 0);
    QCOMPARE(tally.chosen, oneByOne.chosen);
    QCOMPARE(tally.other, oneByOne.other);
    QCOMPARE(tally.eitherWay, oneByOne.eitherWay);
    QCOMPARE(tally.alike, oneByOne.alike);
    QCOMPARE(tally.otherExample, oneByOne.otherExample);
    QCOMPARE(tally.eitherWayExample, oneByOne.eitherWayExample);
}

// An answer of 0 scripts nothing, and that row expects -1. Yes merges with the month-first format
// and No with the day-first one: from format 1, Yes gives 5 and No gives 1.
void tst_DateOrderLook::theQuestionNamesADateAndItsDays_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("told"); // what the question says, among the rest
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("merged"); // the date format merged with; -1 nothing

    const QStringList firsts {"01.03.2019", "01.04.2019"};
    // Under de_DE the days are written with German month names, so "März" appears in the day-first
    // reading.
    const QStringList german {"01.03.2019 is 3. Jan. 2019 read month first and 1. M\u00e4rz 2019 "
                              "read day first",
        "not chosen for this file", "Yes to read the file month first (mm/dd/yyyy)",
        "No to read it day first (dd/mm/yyyy)", "Cancel to merge nothing"};
    QTest::newRow("de: firsts, Cancel") << "de_DE" << 1 << firsts << german << 0 << -1;
    QTest::newRow("de: firsts, day first")
        << "de_DE" << 1 << firsts << german << int(Prompt::No) << 1;
    QTest::newRow("de: firsts, month first")
        << "de_DE" << 1 << firsts << german << int(Prompt::Yes) << 5;
    QTest::newRow("en: an American 13th read day first")
        << "C" << 1 << QStringList {"03/01/2019", "03/13/2019"}
        << QStringList {"read only month first, not day first as the date format dd/mm/yyyy",
               "03/13/2019 can only be 13 Mar 2019",
               "03/01/2019 is 1 Mar 2019 read month first and 3 Jan 2019 read day first"}
        << int(Prompt::Yes) << 5;
    // 13/03/19 reads only day first and 03/13/19 only month first, so no single order reads both
    // dates. No keeps the chosen format 0.
    QTest::newRow("en: two-digit years")
        << "C" << 0 << QStringList {"13/03/19", "03/13/19"}
        << QStringList {"no one order reads them all", "(mm/dd/yy)", "(dd/mm/yy)"}
        << int(Prompt::No) << 0;
}

void tst_DateOrderLook::theQuestionNamesADateAndItsDays()
{
    QFETCH(QString, desktop);
    QFETCH(int, dateFormat);
    QFETCH(QStringList, dates);
    QFETCH(QStringList, told);
    QFETCH(int, answer);
    QFETCH(int, merged);
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    // The guard puts the earlier default locale back on every exit, including the early return of
    // a failed QCOMPARE, so later rows and slots do not run under this row's locale.
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    ScriptedPrompts prompts;
    if (answer != 0)
        prompts.answer(Prompt::Answer(answer));
    // The last argument false tells AskBeforeMerge that the order was not chosen for the file. The
    // value returned is the date format used for the merge.
    QCOMPARE(DateOrderLook::AskBeforeMerge(
                 tallied(dates, dateFormat), QStringLiteral("/d/f.txt"), dateFormat, false),
        merged);
    // Exactly one prompt must be shown, with this title.
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Day or Month First?")});
    const Prompt::Message& asked = prompts.shown.first();
    QCOMPARE(asked.buttons, Prompt::Buttons::YesNoCancel);
    QCOMPARE(Prompt::defaultAnswer(asked), Prompt::Cancel);
    // The text opens with either wording, depending on the dates found.
    QVERIFY2(asked.text.startsWith(QLatin1String("Dates of /d/f.txt"))
            || asked.text.startsWith(QLatin1String("No date of /d/f.txt")),
        qPrintable(asked.text));
    for (const QString& part : told)
        QVERIFY2(asked.text.contains(part), qPrintable(asked.text));
    QCOMPARE(asked.helpTopic, HelpTopics::number(HelpTopic::MergeDates));
}

void tst_DateOrderLook::nothingIsAskedOfDatesNotInDoubt()
{
    ScriptedPrompts prompts;
    const QStringList firsts {"01.03.2019", "01.04.2019"};
    // Chosen for the file: its firsts are read as chosen.
    QCOMPARE(DateOrderLook::AskBeforeMerge(tallied(firsts, 1), "f", 1, true), 1);
    // A day above 12 in the order read says the rest are read right.
    QCOMPARE(DateOrderLook::AskBeforeMerge(
                 tallied(firsts + QStringList {"15.03.2019"}, 1), "f", 1, false),
        1);
    // A year-first format has no partner, so its dates are never in doubt.
    QCOMPARE(DateOrderLook::AskBeforeMerge(tallied({"2019-03-01"}, 9), "f", 9, false), 9);
    QCOMPARE(prompts.shown.size(), 0);
}

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_DateOrderLook)
#include "tst_DateOrderLook.moc"
