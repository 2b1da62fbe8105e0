// tst_MergePreviewCheck: the preview's verdict on a line, with each count as
// the merge will store it, on several desktops and in several number
// languages of the file, and what it says of counts that look like another
// language's thousands.
#include "TestEnvironment.h"
#include "import/MergePreviewCheck.h"
#include "import/clsMergeFormat.h"

#include <QScopeGuard>
#include <QTest>

// Each data-driven slot sets the default locale to the row's desktop and restores it on exit
// through a scope guard, so no row leaves its locale to later tests.
class tst_MergePreviewCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void showsTheCountsAsStored_data();
    void showsTheCountsAsStored();
    void tellsOfCountsThatLookLikeThousands_data();
    void tellsOfCountsThatLookLikeThousands();
    void showsTheDayAsStored_data();
    void showsTheDayAsStored();
};

namespace {

// The semicolon format, counts in numbers (empty: the desktop's language).
clsMergeFormat semicolons(const QString& numbers)
{
    // The format is default-constructed and not taken from clsMergeFormat::Default().
    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral(";");
    format.DateFormat = 5; // mm/dd/yyyy
    // Field(position) counts from 1 to FieldCount, and each field reads the column of the same
    // number.
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;
    // An empty NumberLanguage leaves counts to the desktop's language, as the rows with empty
    // numbers expect.
    format.NumberLanguage = numbers;
    return format;
}

// How the check ends on a line dated 01/15/2010, the day shown in desktop.
QString dated(const QString& desktop)
{
    // Only fr_FR and de_DE have their own spelling here; any other desktop, C included, expects
    // "15 Jan 2010". The result starts with "; " so that it appends directly to the count part of
    // an OK check.
    const QString day = desktop == QLatin1String("fr_FR") ? QStringLiteral("15 janv. 2010")
        : desktop == QLatin1String("de_DE")               ? QStringLiteral("15. Jan. 2010")
                                                          : QStringLiteral("15 Jan 2010");
    return QStringLiteral("; Date 01/15/2010 \u2192 ") + day;
}

} // namespace

// aes and atRisk are the texts of the two count columns. check is the expected result without its
// date part, which showsTheCountsAsStored appends only to OK results.
void tst_MergePreviewCheck::showsTheCountsAsStored_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("numbers"); // the format's number language; empty: the desktop's
    QTest::addColumn<QString>("aes");
    QTest::addColumn<QString>("atRisk");
    QTest::addColumn<QString>("check");

    const QString arrow = QStringLiteral(" \u2192 ");
    // Each count appears as written, then an arrow, then as stored and shown in the desktop's
    // language.
    const auto ok = [&](const QString& aes, const QString& storedAEs, const QString& atRisk,
                        const QString& storedAtRisk) {
        return "OK: # of AEs " + aes + arrow + storedAEs + "; # at Risk " + atRisk + arrow
            + storedAtRisk;
    };
    // German "6,978" is six point nine seven eight, shown by the C desktop as 6.978; German
    // "1.000,0" is a thousand, shown as 1000.
    QTest::newRow("English desktop, German file")
        << "C"
        << "de_DE"
        << "6,978"
        << "1.000,0" << ok("6,978", "6.978", "1.000,0", "1000");
    QTest::newRow("English desktop, its own numbers") << "C"
                                                      << ""
                                                      << "6,978"
                                                      << "100" << ok("6,978", "6978", "100", "100");
    // 6.978 is shown with the French decimal comma as 6,978.
    QTest::newRow("French desktop, its own numbers: the point is a decimal point")
        << "fr_FR"
        << ""
        << "6.978"
        << "100" << ok("6.978", "6,978", "100", "100");
    // Naming German makes the point a group separator, so 6.978 is stored as 6978.
    QTest::newRow("French desktop, German file: grouped")
        << "fr_FR"
        << "de_DE"
        << "6.978"
        << "100" << ok("6.978", "6978", "100", "100");
    // A failed row expects the whole check text, with no date part.
    QTest::newRow("French desktop, German file: the point is no German decimal")
        << "fr_FR"
        << "de_DE"
        << "2.5"
        << "100"
        << "Invalid or missing value for Number of Adverse Events. \"2.5\" is not a number as "
           "German (Germany) writes numbers (1.234,5).";
    // English 1,234.5 is shown on the German desktop as 1234,5.
    QTest::newRow("German desktop, English file") << "de_DE"
                                                  << "en_US"
                                                  << "1,234.5"
                                                  << "7" << ok("1,234.5", "1234,5", "7", "7");
    // All fifteen digits are kept, and the exponent form 1e15 is shown written out in full.
    QTest::newRow("every digit of a large count")
        << "C"
        << ""
        << "123456789012345"
        << "1e15" << ok("123456789012345", "123456789012345", "1e15", "1000000000000000");
}

void tst_MergePreviewCheck::showsTheCountsAsStored()
{
    QFETCH(QString, desktop);
    QFETCH(QString, numbers);
    QFETCH(QString, aes);
    QFETCH(QString, atRisk);
    QFETCH(QString, check);
    // before copies the default locale at entry, and the guard restores it even when a QCOMPARE
    // returns early.
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });

    const QString line = "Rash;Aspirin;" + aes + ';' + atRisk + ";01/15/2010";
    // Only a check starting with "OK: " gets the desktop's date part appended; any other check is
    // compared whole.
    QCOMPARE(MergePreviewCheck::LineCheck(line, semicolons(numbers)),
        check.startsWith(QLatin1String("OK: ")) ? check + dated(desktop) : check);
}

// counts are the file's counts that feed the tally, and line holds the two counts of the checked
// line.
void tst_MergePreviewCheck::tellsOfCountsThatLookLikeThousands_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("numbers");    // the format's number language
    QTest::addColumn<QStringList>("counts"); // the file's counts
    QTest::addColumn<QString>("line");       // # of AEs;# at Risk of the line checked
    QTest::addColumn<QString>("check");

    const QString arrow = QStringLiteral(" \u2192 ");
    // Each value has exactly three digits after the point, the shape of German thousands grouping.
    const QStringList german {"6.978", "12.345", "1.000", "999.999", "2.500"};
    const QString point = QStringLiteral(" The file's counts look like thousands written with a "
                                         "point: if \"6.978\" means 6978, choose the file's "
                                         "language under Numbers > Language.");
    // The French desktop reads 6.978 as a decimal and shows 6,978. The check loses its "OK: "
    // prefix and ends with "." followed by the hint.
    QTest::newRow("fr: read as decimals, told") << "fr_FR"
                                                << "" << german << "7;6.978"
                                                << "# of AEs 7" + arrow + "7; # at Risk 6.978"
            + arrow + "6,978" + dated("fr_FR") + "." + point;
    // The C desktop reads 6.978 as a decimal and shows it unchanged.
    QTest::newRow("en: read as decimals, told") << "C"
                                                << "" << german << "6.978;100"
                                                << "# of AEs 6.978" + arrow + "6.978; # at Risk 100"
            + arrow + "100" + dated("C") + "." + point;
    // A count that reads two ways is not called invalid: the check says so, and what settles
    // it, the question Merge asks included where the file's counts look grouped.
    QTest::newRow("de: reading two ways, settled by the language or the question")
        << "de_DE"
        << "" << german << "7;6.978"
        << "Number At Risk \"6.978\" reads two ways: as 6978 or as 6,978. Numbers > Language "
           "settles it: German (Germany) reads it as 6978, \"As programs write them\" as 6,978; "
           "or Merge asks which it is (\"Thousands or Decimals?\").";
    // With "2.5" among the file's counts, the question clause of the row above is dropped.
    QTest::newRow("de: reading two ways in a file with decimals, settled by the language")
        << "de_DE"
        << "" << (german + QStringList {"2.5"}) << "1.234;7"
        << "Number of Adverse Events \"1.234\" reads two ways: as 1234 or as 1,234. Numbers > "
           "Language settles it: German (Germany) reads it as 1234, \"As programs write them\" "
           "as 1,234.";
    // The French desktop reads "4,000" as a decimal and shows 4, so the hint speaks of a comma.
    QTest::newRow("fr: the comma")
        << "fr_FR"
        << "" << QStringList {"6,978", "1,500", "2,125", "3,333", "4,000"} << "7;4,000"
        << "# of AEs 7" + arrow + "7; # at Risk 4,000" + arrow + "4" + dated("fr_FR")
            + ". The file's counts look like thousands written with a comma: if \"4,000\" "
              "means 4000, choose the file's language under Numbers > Language.";
    // A line with no grouped-looking count stays OK, even in a file whose counts look grouped.
    QTest::newRow("fr: a line without such a count is OK")
        << "fr_FR"
        << "" << german << "7;100"
        << "OK: # of AEs 7" + arrow + "7; # at Risk 100" + arrow + "100" + dated("fr_FR");
    // With one count such as "2.5" among the file's counts, the line is OK and no hint is given.
    QTest::newRow("fr: the file has decimals")
        << "fr_FR"
        << "" << (german + QStringList {"2.5"}) << "7;6.978"
        << "OK: # of AEs 7" + arrow + "7; # at Risk 6.978" + arrow + "6,978" + dated("fr_FR");
    // Naming de_DE reads 6.978 as 6978, and no hint is given.
    QTest::newRow("fr: German named")
        << "fr_FR"
        << "de_DE" << german << "7;6.978"
        << "OK: # of AEs 7" + arrow + "7; # at Risk 6.978" + arrow + "6978" + dated("fr_FR");
}

// A line with a count that looks like thousands, in a file whose counts do,
// is not OK: its check says how it is read and where to name the language.
void tst_MergePreviewCheck::tellsOfCountsThatLookLikeThousands()
{
    QFETCH(QString, desktop);
    QFETCH(QString, numbers);
    QFETCH(QStringList, counts);
    QFETCH(QString, line);
    QFETCH(QString, check);
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });

    // The file's counts as the desktop's language reads them: a format that
    // names the language leaves them alone.
    ThousandsLook::Tally file;
    for (const QString& count : counts)
        file.add(count, ReportCount::Language());
    const clsMergeFormat format = semicolons(numbers);
    // The locale and the tally are passed explicitly here, unlike the two-argument calls in the
    // other slots.
    const QString text = MergePreviewCheck::LineCheck(
        "Rash;Aspirin;" + line + ";01/15/2010", format, QLocale(), &file);
    QCOMPARE(text, check);
}

void tst_MergePreviewCheck::showsTheDayAsStored_data()
{
    // The same "01.03.2019" is the 1st of March under date format 1 and the 3rd of January under
    // 5, so the shown month tells which way it was stored.
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<QString>("date"); // as the file writes it
    QTest::addColumn<QString>("shown");

    // A date on the 1st reads two ways: the check names the month it is stored in.
    QTest::newRow("de: day first") << "de_DE" << 1 << "01.03.2019"
                                   << "1. M\u00e4rz 2019";
    QTest::newRow("de: the same date month first") << "de_DE" << 5 << "01.03.2019"
                                                   << "3. Jan. 2019";
    QTest::newRow("fr: day first") << "fr_FR" << 1 << "01/03/2019"
                                   << "1 mars 2019";
    QTest::newRow("en: month first") << "C" << 5 << "03/01/2019"
                                     << "1 Mar 2019";
    QTest::newRow("en: eight digits day first") << "C" << 3 << "01112019"
                                                << "1 Nov 2019";
    QTest::newRow("en: year first") << "C" << 9 << "2019-11-01"
                                    << "1 Nov 2019";
}

void tst_MergePreviewCheck::showsTheDayAsStored()
{
    QFETCH(QString, desktop);
    QFETCH(int, dateFormat);
    QFETCH(QString, date);
    QFETCH(QString, shown);
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    // Only the date format changes from the semicolon format. Counts 1 and 2 read the same in
    // every language, so only the date part of the check varies.
    clsMergeFormat format = semicolons(QString());
    format.DateFormat = qint16(dateFormat);
    QCOMPARE(MergePreviewCheck::LineCheck("Rash;Aspirin;1;2;" + date, format),
        QStringLiteral("OK: # of AEs 1 \u2192 1; # at Risk 2 \u2192 2; Date ") + date
            + QStringLiteral(" \u2192 ") + shown);
}

QTEST_GUILESS_MAIN(tst_MergePreviewCheck)
#include "tst_MergePreviewCheck.moc"
