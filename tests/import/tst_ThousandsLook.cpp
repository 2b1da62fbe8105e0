// tst_ThousandsLook: a file whose counts, read in the desktop's language, look
// like another language's grouped thousands: the counts that look so, the
// file that does, and the question before its merge.
#include "TestEnvironment.h"
#include "app/HelpTopic.h"
#include "import/ParseLabData.h"
#include "import/ThousandsLook.h"
#include "import/clsMergeFormat.h"
#include "platform/ScriptedPrompts.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The semicolon format: adverse event, drug, # of AEs, # at Risk, date.
clsMergeFormat semicolons(const QString& numbers = QString())
{
    // Builds a fresh delimited format for the files reports() writes; the tests pass no numbers
    // when the counts are to be read in the desktop's language, and a locale name such as "de_DE"
    // when the format is to name one.
    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral(";");
    format.DateFormat = 1; // dd/mm/yyyy
    // Field position n takes column n, so the five columns of each line land in the five fields in
    // the order listed above; the two counts are thus columns 3 and 4.
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;
    // Left empty, the tests expect the counts to be read by whatever QLocale::setDefault last set,
    // which is why each test below sets the default locale before reading a file.
    format.NumberLanguage = numbers;
    return format;
}

// A file of one line per pair of counts.
QByteArray reports(const QStringList& aes, const QStringList& atRisk)
{
    // Pairs aes and atRisk by index, so atRisk needs at least as many entries as aes. Every line
    // has the same event, drug and date and ends in "\r\n", so the two counts are all that varies;
    // {"6.978"} with {"1"} gives Rash;Aspirin;6.978;1;15.01.2010 and a line break.
    QByteArray bytes;
    for (qsizetype i = 0; i < aes.size(); ++i)
        bytes += ("Rash;Aspirin;" + aes.at(i) + ';' + atRisk.at(i) + ";15.01.2010\r\n").toUtf8();
    return bytes;
}

} // namespace

// Each slot checks one rule of ThousandsLook: a single count, the tally of many, a file read as
// bytes, and the question AskBeforeMerge puts, with the language LanguageFor derives from its
// answer.
class tst_ThousandsLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneCountIsAskedAboutAsOne();
    void aCountLooksGrouped_data();
    void aCountLooksGrouped();
    void aFileLooksGrouped_data();
    void aFileLooksGrouped();
    void theFileIsReadWholeOrAsFarAsAsked();
    void aLineTellsInItsBytesWhatItsTextTells_data();
    void aLineTellsInItsBytesWhatItsTextTells();
    void aFileTellsInItsBytesWhatItsTextsTell_data();
    void aFileTellsInItsBytesWhatItsTextsTell();
    void mergeAsksFirst_data();
    void mergeAsksFirst();
    void aCommaFileIsReadAsAnswered_data();
    void aCommaFileIsReadAsAnswered();
    void aFileOfOneShapeIsReadOnce_data();
    void aFileOfOneShapeIsReadOnce();

private:
    // Writes the bytes to a new file in dir and returns its path; a failed write ends the whole
    // run through qFatal, since no check made after it could mean anything.
    QString write(const QByteArray& bytes);
    QTemporaryDir dir;
    // Only ever incremented, so each file of the run gets its own name, e.g. reports1.txt then
    // reports2.txt, and no test reads another's file.
    int files = 0;
};

void tst_ThousandsLook::initTestCase()
{
    // Runs before any slot, so every test sees the environment TestEnvironment sets up; the check
    // on dir fails early when no temporary directory could be made.
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

QString tst_ThousandsLook::write(const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("reports%1.txt").arg(++files));
    if (!TestEnvironment::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_ThousandsLook::aCountLooksGrouped_data()
{
    // Each row holds the desktop's locale, one count as written, the separator LooksGrouped should
    // name, and the value the count has when that separator is taken as grouping.
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator"); // empty: it does not look grouped
    QTest::addColumn<double>("whole");

    // Rows that look grouped give the separator and the count without it: "6.978" gives 6978, and
    // " -12.345 " keeps its sign and loses its blanks to give -12345.
    QTest::newRow("fr: the point, read as a decimal") << "fr_FR"
                                                      << "6.978"
                                                      << "." << 6978.0;
    QTest::newRow("fr: the comma, read as a decimal") << "fr_FR"
                                                      << "6,978"
                                                      << "," << 6978.0;
    QTest::newRow("fr: signed, with blanks") << "fr_FR"
                                             << " -12.345 "
                                             << "." << -12345.0;
    // The German desktop groups with the point itself, yet its "6.978" still counts as looking
    // grouped, as the question further down says it cannot tell the two readings apart.
    QTest::newRow("de: the point, reading two ways") << "de_DE"
                                                     << "6.978"
                                                     << "." << 6978.0;
    QTest::newRow("de: the comma, read as a decimal") << "de_DE"
                                                      << "6,978"
                                                      << "," << 6978.0;
    QTest::newRow("en: the point, read as a decimal") << "en_US"
                                                      << "123.456"
                                                      << "." << 123456.0;
    // An English desktop already groups with the comma, so a comma count reads as the thousands it
    // looks like and is not reported.
    QTest::newRow("en: the comma groups on the desktop too") << "en_US"
                                                             << "6,978"
                                                             << "" << 0.0;
    // From here on no separator is named: the shape wanted is a first group of one to three digits
    // that is not 0, exactly one point or comma, and exactly three digits after it; a space does
    // not count as grouping.
    QTest::newRow("fr: a first group of 0") << "fr_FR"
                                            << "0.125"
                                            << "" << 0.0;
    QTest::newRow("fr: a first group of four") << "fr_FR"
                                               << "1234.567"
                                               << "" << 0.0;
    QTest::newRow("fr: two digits after") << "fr_FR"
                                          << "6.97"
                                          << "" << 0.0;
    QTest::newRow("fr: four digits after") << "fr_FR"
                                           << "6.9781"
                                           << "" << 0.0;
    QTest::newRow("fr: two separators") << "fr_FR"
                                        << "1.234.567"
                                        << "" << 0.0;
    QTest::newRow("fr: none") << "fr_FR"
                              << "6978"
                              << "" << 0.0;
    QTest::newRow("fr: grouped by a space") << "fr_FR"
                                            << "6 978"
                                            << "" << 0.0;
}

void tst_ThousandsLook::aCountLooksGrouped()
{
    QFETCH(QString, desktop);
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(double, whole);
    double found = 0;
    // LooksGrouped returns a null QChar for a count that does not look grouped, and the null is
    // mapped to an empty string to match the column; found starts at 0, so rows without a
    // separator expect it to stay 0.
    const QChar by = ThousandsLook::LooksGrouped(text, QLocale(desktop), &found);
    QCOMPARE(by.isNull() ? QString() : QString(by), separator);
    QCOMPARE(found, whole);
}

void tst_ThousandsLook::aFileLooksGrouped_data()
{
    // Each row holds a list of counts and the separator the list as a whole should look grouped
    // by, if any.
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QString>("separator"); // empty: the file does not look grouped

    // Each of the five has one to three digits, a point and three digits after it, the shape that
    // looks grouped.
    const QStringList five {"6.978", "12.345", "1.000", "999.999", "2.500"};
    QTest::newRow("fr: five grouped by the point") << "fr_FR" << five << ".";
    QTest::newRow("de: five reading two ways") << "de_DE" << five << ".";
    QTest::newRow("en: five grouped by the point") << "en_US" << five << ".";
    QTest::newRow("fr: whole numbers between")
        << "fr_FR" << (QStringList {"3", "17"} + five + QStringList {"250", "0"}) << ".";
    // A few grouped counts among whole ones are as many as it takes.
    QTest::newRow("fr: three among whole counts")
        << "fr_FR" << QStringList {"3", "6.978", "17", "12.345", "1.500", "250"} << ".";
    // One grouped count among whole ones is enough; whole counts neither add to nor take from the
    // verdict.
    QTest::newRow("fr: one alone") << "fr_FR" << QStringList {"7", "1.500", "100"} << ".";
    QTest::newRow("de: one alone, reading two ways")
        << "de_DE" << QStringList {"7", "6.978"} << ".";
    // "2.25" shows the point with two digits after it, so the point cannot be grouping thousands
    // in this file and "1.500" is not reported.
    QTest::newRow("fr: one beside a plain decimal")
        << "fr_FR" << QStringList {"7", "1.500", "2.25"} << "";
    QTest::newRow("fr: one other decimal with the point")
        << "fr_FR" << (five + QStringList {"2.5"}) << "";
    // "0.125" has three digits after the point, but its first group of 0 keeps it from looking
    // grouped, and like "2.5" it rules the point out for all five.
    QTest::newRow("fr: a point after 0") << "fr_FR" << (five + QStringList {"0.125"}) << "";
    // Decimals written with the comma bear only on the comma, so the verdict on the point from the
    // five stands.
    QTest::newRow("fr: a decimal comma says nothing of the point")
        << "fr_FR" << (five + QStringList {"2,5", "1,25"}) << ".";
    // On a German desktop the comma is the decimal sign, so five counts with three digits after it
    // look grouped by the comma; the single "4,25" of the next row is enough to clear that.
    QTest::newRow("de: German decimals with three places")
        << "de_DE" << QStringList {"6,978", "1,500", "2,125", "3,333", "4,000"} << ",";
    QTest::newRow("de: and one with two")
        << "de_DE" << QStringList {"6,978", "1,500", "2,125", "3,333", "4,000", "4,25"} << "";
    QTest::newRow("en: commas grouped as the desktop groups")
        << "en_US" << QStringList {"6,978", "1,500", "2,125", "3,333", "4,000"} << "";
    QTest::newRow("fr: whole numbers only")
        << "fr_FR" << QStringList {"1", "2", "3", "4", "5"} << "";
}

void tst_ThousandsLook::aFileLooksGrouped()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, counts);
    QFETCH(QString, separator);
    // The tally is built one count at a time, each read with the desktop's locale; groupedBy gives
    // the separator or a null QChar, and looksGrouped must agree with whether a separator is
    // expected.
    ThousandsLook::Tally tally;
    for (const QString& count : counts)
        tally.add(count, QLocale(desktop));
    const QChar by = tally.groupedBy();
    QCOMPARE(by.isNull() ? QString() : QString(by), separator);
    QCOMPARE(tally.looksGrouped(), !separator.isEmpty());

    // The same counts in a file, read in the desktop's language; a named
    // language is never in doubt.
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    QStringList ones;
    // Every # at Risk is the whole count 1, which adds nothing to the tally, so the file's verdict
    // rests on the row's counts alone.
    for (qsizetype i = 0; i < counts.size(); ++i)
        ones << QStringLiteral("1");
    const QString file = write(reports(counts, ones));
    // OfFile reads the written file in the format's language, empty here, so it goes by the
    // default locale just set and must reach the separator the hand-built tally reached.
    const ThousandsLook::Tally read = ThousandsLook::OfFile(file, semicolons());
    QCOMPARE(read.groupedBy().isNull() ? QString() : QString(read.groupedBy()), separator);
    // With the desktop's locale named in the format instead of left empty, OfFile reports nothing
    // for the very same file.
    QVERIFY(!ThousandsLook::OfFile(file, semicolons(desktop)).looksGrouped());
}

// The preview reads as far as it asks, the merge's question the whole file; a
// tally settled by both separators stops there.
void tst_ThousandsLook::theFileIsReadWholeOrAsFarAsAsked()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    // Twenty lines of whole counts, with "6.978" as # at Risk at indices 14 to 16 only.
    QStringList aes(20, QStringLiteral("7"));
    QStringList atRisk(20, QStringLiteral("100"));
    for (int i = 14; i < 17; ++i)
        atRisk[i] = QStringLiteral("6.978");
    const QString file = write(reports(aes, atRisk));
    QVERIFY(ThousandsLook::OfFile(file, semicolons()).looksGrouped());
    // A whole read finds all three grouped counts.
    QCOMPARE(ThousandsLook::OfFile(file, semicolons()).point.grouped, qint64(3));
    // With 14 as the third argument the read stops before the first grouped count, so the tally
    // stays at 0 and does not look grouped.
    QVERIFY(!ThousandsLook::OfFile(file, semicolons(), 14).looksGrouped());
    QCOMPARE(ThousandsLook::OfFile(file, semicolons(), 14).point.grouped, qint64(0));

    // The first line now shows the point with one digit after it and the comma with one digit
    // after it, ruling both separators out; the tally settles there and never reaches the three
    // "6.978" further down, so point.grouped is 0 rather than 3.
    aes[0] = QStringLiteral("2.5");
    atRisk[0] = QStringLiteral("2,5");
    const ThousandsLook::Tally tally
        = ThousandsLook::OfFile(write(reports(aes, atRisk)), semicolons());
    QVERIFY(tally.settled());
    QCOMPARE(tally.point.grouped, qint64(0));
}

void tst_ThousandsLook::aLineTellsInItsBytesWhatItsTextTells_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("aes");
    QTest::addColumn<QString>("atRisk");

    // Counts of many shapes, some that look grouped and some that fail in one way or another:
    // stray or doubled signs, several separators, blanks, quotes, a tab, a trailing letter, digits
    // outside ASCII, an exponent, an empty field and a lone point.
    const QStringList counts {"6.978", " -12.345 ", "+1.234", "6,978", "2.5", "0,125", "1234.567",
        "1.2.3", "1 234", "1 2.345", "+-1.234", "1-234.5", "", ".", "007", "999.999", "\"6.978\"",
        "\t6.978", "6.978x", "\u0661.234", "\uFF16.978", "1e3", "100.000"};
    // Each count is paired with the grouped "1.500" on three desktops, 23 counts by 3 giving 69
    // rows, plus the row added after the loop.
    for (const QString desktop : {"fr_FR", "de_DE", "en_US"})
        for (const QString& count : counts)
            QTest::addRow("%s: [%s] with 1.500", qPrintable(desktop), qPrintable(count))
                << desktop << count << QStringLiteral("1.500");
    // A line whose first count the bytes settle and whose second they do not
    // is added as text, whole.
    QTest::newRow("fr: a settled count beside a quoted one") << "fr_FR"
                                                             << "2.5"
                                                             << "\"1.234\"";
}

// Most counts are tallied from their bytes, the others as the text the
// merge cuts: both ways tally every line as the text would.
void tst_ThousandsLook::aLineTellsInItsBytesWhatItsTextTells()
{
    QFETCH(QString, desktop);
    QFETCH(QString, aes);
    QFETCH(QString, atRisk);
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    const clsMergeFormat format = semicolons();
    // The line carries no "\r\n", as ExtractRecordFields takes the text of one line.
    const QByteArray line = ("Rash;Aspirin;" + aes + ';' + atRisk + ";15.01.2010").toUtf8();

    ParseLabData::RecordFields record;
    QString error;
    // ExtractRecordFields cuts the line as the merge does; an error here would mean the expected
    // tally was built from nothing, so the row fails first.
    ParseLabData::ExtractRecordFields(record, QString::fromUtf8(line), format, error);
    QVERIFY(error.isEmpty());
    ThousandsLook::Tally expected;
    // Each field is added as text in the format's count language, the way a reading of the cut
    // text would tally it.
    expected.add(record.numAEs, format.CountLanguage());
    expected.add(record.numRisk, format.CountLanguage());

    // LineTally takes the raw UTF-8 bytes of the same line and must reach the same grouped and
    // decimal counts and the same example for each separator.
    ThousandsLook::LineTally tally(format);
    tally.add(line);
    // One loop checks both the point and the comma tallies by pairing each with its expected twin.
    for (const auto& [found, wanted] :
        {std::pair {tally.tally().point, expected.point}, {tally.tally().comma, expected.comma}}) {
        QCOMPARE(found.grouped, wanted.grouped);
        QCOMPARE(found.decimals, wanted.decimals);
        QCOMPARE(found.example, wanted.example);
    }
}

void tst_ThousandsLook::aFileTellsInItsBytesWhatItsTextsTell_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("numbers"); // the language the format names; "" for none
    // Five desktops with nothing named, then two rows naming a language other than the desktop's,
    // "C" among them.
    for (const QString desktop : {"fr_FR", "de_DE", "en_US", "de_CH", "C"})
        QTest::addRow("%s desktop", qPrintable(desktop)) << desktop << QString();
    QTest::newRow("named German") << "en_US"
                                  << "de_DE";
    QTest::newRow("named as programs write") << "de_DE"
                                             << "C";
}

// One tally takes a whole file's lines, what the reader made of a count
// remembered for the counts of its shape that come after it: every count,
// whatever its digits, sign and separator, is tallied as its text would be
// on its own.
void tst_ThousandsLook::aFileTellsInItsBytesWhatItsTextsTell()
{
    QFETCH(QString, desktop);
    QFETCH(QString, numbers);
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    const clsMergeFormat format = semicolons(numbers);
    ThousandsLook::LineTally tally(format);
    ThousandsLook::Tally expected;
    // 3 signs, 5 first groups, 2 separators and 3 last groups give 90 counts, each written twice
    // on its line, so each tally takes 180 adds; counts of one shape follow each other with new
    // digits, so a reading kept from the first of a shape is checked against every later one.
    for (const char* sign : {"", "-", "+"})
        for (const char* first : {"1", "40", "999", "7", "12"})
            for (const char separator : {'.', ','})
                for (const char* last : {"978", "000", "500"}) {
                    const QByteArray count = QByteArray(sign) + first + separator + last;
                    tally.add("Rash;Aspirin;" + count + ";" + count + ";15.01.2010");
                    // Added twice to match the two fields of the line; the count is ASCII, so
                    // Latin-1 decoding gives its text unchanged.
                    expected.add(QString::fromLatin1(count), format.CountLanguage());
                    expected.add(QString::fromLatin1(count), format.CountLanguage());
                }
    for (const auto& [found, wanted] :
        {std::pair {tally.tally().point, expected.point}, {tally.tally().comma, expected.comma}}) {
        QCOMPARE(found.grouped, wanted.grouped);
        QCOMPARE(found.decimals, wanted.decimals);
        QCOMPARE(found.example, wanted.example);
    }
}

void tst_ThousandsLook::mergeAsksFirst_data()
{
    // Each row is a desktop, the format's language, the # at Risk written on all six lines, the
    // scripted answer, and what the question and the merge should come to.
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("numbers");    // the format's number language
    QTest::addColumn<QString>("atRisk");     // the count of every line
    QTest::addColumn<int>("answer");         // the answer given; 0: the default button's
    QTest::addColumn<QString>("read");       // what the question says of the reading; empty: none
    QTest::addColumn<QString>("decimal");    // "6.978" as a decimal, as the desktop shows it
    QTest::addColumn<QString>("asDecimals"); // what Read as Decimals names after it
    QTest::addColumn<int>("merge");          // ThousandsLook::Merge
    QTest::addColumn<QString>("language");   // the file's language after that answer

    // What the question says of "6.978" on each desktop: French and English read it as a decimal,
    // German cannot tell.
    const QString french
        = QStringLiteral("The desktop's language reads \"6.978\" as 6,978, not 6978.");
    const QString german
        = QStringLiteral("The desktop's language cannot tell whether \"6.978\" is 6978 or 6,978.");
    const QString english
        = QStringLiteral("The desktop's language reads \"6.978\" as 6.978, not 6978.");
    // The Read as Decimals line ends with this tail where the desktop's own reading is already a
    // decimal, and with programs where it is not.
    const QString asRead = QStringLiteral(", as the desktop's language reads it");
    const QString programs = QStringLiteral(": Numbers > Language becomes \"As programs write "
                                            "them\" for this file and its continuation files");
    // The data columns hold ints, so the enum values are cast once here.
    const int nothing = int(ThousandsLook::Merge::Nothing);
    const int thousands = int(ThousandsLook::Merge::Thousands);
    const int decimals = int(ThousandsLook::Merge::Decimals);
    const int yes = int(Prompt::Yes);
    const int no = int(Prompt::No);
    // The same answers on every desktop, each doing what it says; where the
    // desktop's own reading does not, the file is read in a language that does.
    QTest::newRow("fr: the default merges nothing")
        << "fr_FR"
        << ""
        << "6.978" << 0 << french << "6,978" << asRead << nothing << "";
    // Read as Thousands names German for the file on every desktop, as German groups with the
    // point.
    QTest::newRow("fr: Read as Thousands")
        << "fr_FR"
        << ""
        << "6.978" << yes << french << "6,978" << asRead << thousands << "de_DE";
    QTest::newRow("fr: Read as Decimals")
        << "fr_FR"
        << ""
        << "6.978" << no << french << "6,978" << asRead << decimals << "";
    QTest::newRow("de: the default merges nothing")
        << "de_DE"
        << ""
        << "6.978" << 0 << german << "6,978" << programs << nothing << "";
    QTest::newRow("de: Read as Thousands")
        << "de_DE"
        << ""
        << "6.978" << yes << german << "6,978" << programs << thousands << "de_DE";
    // On a German desktop Read as Decimals needs a language that reads the point as a decimal, so
    // "C" is named; on French and English desktops the desktop's reading already does, so no
    // language is named.
    QTest::newRow("de: Read as Decimals")
        << "de_DE"
        << ""
        << "6.978" << no << german << "6,978" << programs << decimals << "C";
    QTest::newRow("en: the default merges nothing")
        << "en_US"
        << ""
        << "6.978" << 0 << english << "6.978" << asRead << nothing << "";
    QTest::newRow("en: Read as Thousands")
        << "en_US"
        << ""
        << "6.978" << yes << english << "6.978" << asRead << thousands << "de_DE";
    QTest::newRow("en: Read as Decimals")
        << "en_US"
        << ""
        << "6.978" << no << english << "6.978" << asRead << decimals << "";
    // A named language settles the reading, so no question is shown and the merge goes ahead as
    // read.
    QTest::newRow("fr: German named, nothing asked")
        << "fr_FR"
        << "de_DE"
        << "6.978" << 0 << ""
        << ""
        << "" << int(ThousandsLook::Merge::AsRead) << "";
    // "6.97" has two digits after the point, so the file does not look grouped and nothing is
    // asked.
    QTest::newRow("fr: decimals, nothing asked") << "fr_FR"
                                                 << ""
                                                 << "6.97" << 0 << ""
                                                 << ""
                                                 << "" << int(ThousandsLook::Merge::AsRead) << "";
}

void tst_ThousandsLook::mergeAsksFirst()
{
    QFETCH(QString, desktop);
    QFETCH(QString, numbers);
    QFETCH(QString, atRisk);
    QFETCH(int, answer);
    QFETCH(QString, read);
    QFETCH(QString, decimal);
    QFETCH(QString, asDecimals);
    QFETCH(int, merge);
    QFETCH(QString, language);
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });

    // Six lines with # of AEs 1, so the question speaks of six counts, all from the # at Risk
    // column.
    const QString path
        = write(reports(QStringList(6, QStringLiteral("1")), QStringList(6, atRisk)));
    ScriptedPrompts prompts;
    // With no scripted answer the prompt takes its default button, which the rows expect to be
    // Cancel and Merge::Nothing.
    if (answer)
        prompts.answer(Prompt::Answer(answer));
    const clsMergeFormat format = semicolons(numbers);
    const ThousandsLook::Tally tally = ThousandsLook::OfFile(path, format);
    // AskBeforeMerge turns the tally into a Merge, asking only when it must; LanguageFor then
    // gives the locale name to read the file in, empty meaning the format's language stays as it
    // is.
    const ThousandsLook::Merge how = ThousandsLook::AskBeforeMerge(tally, path, format);
    QCOMPARE(int(how), merge);
    QCOMPARE(ThousandsLook::LanguageFor(how, tally, format), language);
    // Rows with nothing to say of the reading expect no prompt at all, so the test ends once it
    // has checked that none was shown.
    if (read.isEmpty()) {
        QCOMPARE(prompts.shown.size(), 0);
        return;
    }
    QCOMPARE(prompts.shown.size(), 1);
    const Prompt::Message& asked = prompts.shown.first();
    QCOMPARE(asked.title, QStringLiteral("Thousands or Decimals?"));
    // The text names how many counts look grouped, the file path, what the desktop makes of
    // "6.978" and what each button does, the parts joined by "\r\n".
    QCOMPARE(asked.text,
        "6 counts of " + path
            + " look like thousands written with a point, such as \"6.978\", and no count has a "
              "point with another number of digits after it. "
            + read
            + "\r\nRead as Thousands merges \"6.978\" as 6978: Numbers > Language becomes German "
              "(Germany) for this file and its continuation files.\r\nRead as Decimals merges "
              "it as "
            + decimal + asDecimals + ".\r\nCancel merges nothing.");
    // Named by what they do, whatever the desktop; Cancel, the default,
    // stores nothing.
    QCOMPARE(Prompt::answersOf(asked),
        (QList<Prompt::Answer> {Prompt::Yes, Prompt::No, Prompt::Cancel}));
    // Cancel keeps its own caption, given as an empty string; the other two are named by what they
    // do, with "&" marking their access keys.
    QCOMPARE(asked.captions, (QStringList {"Read as &Thousands", "Read as &Decimals", QString()}));
    QCOMPARE(Prompt::defaultAnswer(asked), Prompt::Cancel);
    QCOMPARE(asked.helpTopic, HelpTopics::number(HelpTopic::MergeThousands));
}

// A file whose counts look grouped by a comma (a French or German file's
// decimals on a desktop that groups with it, or an English file's thousands
// on one that does not) is read in a language that groups with the comma for
// Read as Thousands, and as the desktop reads it for Read as Decimals.
void tst_ThousandsLook::aCommaFileIsReadAsAnswered_data()
{
    // Each row is a desktop that reads the comma as a decimal, the scripted answer, and the
    // language LanguageFor should give.
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("language");
    QTest::newRow("fr: Read as Thousands") << "fr_FR" << int(Prompt::Yes) << "en_US";
    QTest::newRow("fr: Read as Decimals") << "fr_FR" << int(Prompt::No) << "";
    QTest::newRow("de: Read as Thousands") << "de_DE" << int(Prompt::Yes) << "en_US";
    QTest::newRow("de: Read as Decimals") << "de_DE" << int(Prompt::No) << "";
}

void tst_ThousandsLook::aCommaFileIsReadAsAnswered()
{
    QFETCH(QString, desktop);
    QFETCH(int, answer);
    QFETCH(QString, language);
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    // "92,176" and "1,500" look grouped by the comma on these desktops, while "250" is whole.
    const QString path
        = write(reports(QStringList(3, QStringLiteral("1")), {"92,176", "1,500", "250"}));
    ScriptedPrompts prompts;
    prompts.answer(Prompt::Answer(answer));
    const clsMergeFormat format = semicolons();
    const ThousandsLook::Tally tally = ThousandsLook::OfFile(path, format);
    const ThousandsLook::Merge how = ThousandsLook::AskBeforeMerge(tally, path, format);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Thousands or Decimals?")});
    const QString chosen = ThousandsLook::LanguageFor(how, tally, format);
    QCOMPARE(chosen, language);
    // Read so, the counts are what the answer said.
    const ReportCount::Language reading
        = chosen.isEmpty() ? format.CountLanguage() : ReportCount::Language::Named(QLocale(chosen));
    const ReportCount::Reading count = ReportCount::Read(u"92,176", reading);
    QVERIFY(count.ok);
    // Read as Thousands in en_US gives 92176; Read as Decimals on a French or German desktop gives
    // 92.176.
    QCOMPARE(count.value, answer == int(Prompt::Yes) ? 92176.0 : 92.176);
}

// A single count that looks grouped is asked about, and told as one.
void tst_ThousandsLook::oneCountIsAskedAboutAsOne()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    // "1.500" is the only count that looks grouped; the others are whole.
    const QString path = write(reports({"1", "2", "3"}, {"100", "1.500", "250"}));
    ScriptedPrompts prompts;
    const clsMergeFormat format = semicolons();
    // No answer is scripted, so the default Cancel gives Merge::Nothing.
    QCOMPARE(ThousandsLook::AskBeforeMerge(ThousandsLook::OfFile(path, format), path, format),
        ThousandsLook::Merge::Nothing);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Thousands or Decimals?")});
    // The singular wording ("A count", "no other count") and the quoting of the file's own count
    // instead of "6.978" are what this checks; the French desktop reads it as 1,5. QVERIFY2 prints
    // the whole text when it fails.
    QVERIFY2(prompts.shown.first().text.startsWith("A count of " + path
                 + " looks like thousands written with a point, \"1.500\", and no other count "
                   "has a point with another number of digits after it. The desktop's language "
                   "reads \"1.500\" as 1,5, not 1500."),
        qPrintable(prompts.shown.first().text));
}

void tst_ThousandsLook::aFileOfOneShapeIsReadOnce_data()
{
    QTest::addColumn<QString>("desktop");
    for (const QString desktop : {"de_DE", "fr_FR", "en_US", "C"})
        QTest::addRow("%s desktop", qPrintable(desktop)) << desktop;
}

// A file that writes every count in one shape (a digit, a point, three
// digits), whatever its digits: the count reader is asked about the first
// such count alone, where asking it once a count made the read before a merge
// of a large file several times longer. The tally is the same.
void tst_ThousandsLook::aFileOfOneShapeIsReadOnce()
{
    QFETCH(QString, desktop);
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    // Large enough that reading every count anew would show in ReaderRuns.
    constexpr int Lines = 2000;
    QStringList aes;
    QStringList atRisk;
    for (int i = 0; i < Lines; ++i) {
        // Both parts are padded to three digits after the point: i = 5 gives "6.005" and "4.994",
        // i = 1234 gives "2.234" and "8.765".
        aes << QStringLiteral("%1.%2").arg(1 + i % 9).arg(i % 1000, 3, 10, QLatin1Char('0'));
        atRisk << QStringLiteral("%1.%2").arg(9 - i % 9).arg(
            999 - i % 1000, 3, 10, QLatin1Char('0'));
    }
    const QString path = write(reports(aes, atRisk));
    const clsMergeFormat format = semicolons();
    // ReaderRuns is a running total, so only its rise across OfFile is checked: one run of the
    // count reader for 4000 counts.
    const qint64 runs = ThousandsLook::ReaderRuns();
    const ThousandsLook::Tally tally = ThousandsLook::OfFile(path, format);
    QCOMPARE(ThousandsLook::ReaderRuns() - runs, qint64(1));
    // The expected tally adds every count as text, so reading each shape once must not change what
    // is counted.
    ThousandsLook::Tally expected;
    for (int i = 0; i < Lines; ++i) {
        expected.add(aes.at(i), format.CountLanguage());
        expected.add(atRisk.at(i), format.CountLanguage());
    }
    QCOMPARE(tally.point.grouped, expected.point.grouped);
    QCOMPARE(tally.point.decimals, expected.point.decimals);
}

QTEST_GUILESS_MAIN(tst_ThousandsLook)
#include "tst_ThousandsLook.moc"
