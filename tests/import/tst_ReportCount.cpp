// tst_ReportCount: the one reader of a report file's counts, text and the
// language of the file (the desktop's or a named one) in, the count or the
// reason of its refusal out.
#include "TestEnvironment.h"
#include "import/ParseLabData.h"
#include "import/ReportCount.h"

#include <QScopeGuard>
#include <QTest>

class tst_ReportCount : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void readsTheDesktopsFormAndThePlainOne_data();
    void readsTheDesktopsFormAndThePlainOne();
    void aNamedLanguageReadsInItsFormAlone_data();
    void aNamedLanguageReadsInItsFormAlone();
    void tooLargeAndTooSmallAreToldApart_data();
    void tooLargeAndTooSmallAreToldApart();
};

void tst_ReportCount::readsTheDesktopsFormAndThePlainOne_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("problem"); // the reason of a refusal

    const auto count = [](const char* name, const char* locale, const QString& text, double value) {
        QTest::newRow(name) << locale << text << true << value << QString();
    };
    const auto refused
        = [](const char* name, const char* locale, const QString& text, const QString& problem) {
              QTest::newRow(name) << locale << text << false << 0.0 << problem;
          };

    // German: the comma and grouping by points, or the point alone.
    count("de: decimal comma", "de_DE", "12,5", 12.5);
    count("de: decimal point", "de_DE", "2.5", 2.5);
    count("de: comma, three digits before it", "de_DE", "300,5", 300.5);
    count("de: grouped millions", "de_DE", "1.234.567", 1234567);
    count("de: grouped with decimals", "de_DE", "1.234,5", 1234.5);
    count("de: whole with a zero decimal", "de_DE", "6978,0", 6978);
    count("de: a leading 0 is no group", "de_DE", "0.125", 0.125);
    count("de: four digits first is no group", "de_DE", "1234.567", 1234.567);
    count("de: a group of two is no group", "de_DE", "1.23", 1.23);
    count("de: blanks and a sign", "de_DE", "  -1.234,5 ", -1234.5);
    count("de: exponent in the point form", "de_DE", "1.5e3", 1500);
    refused("de: grouped or the point", "de_DE", "6.978",
        "\"6.978\" could be read as 6978 or as 6.978.");
    refused("de: grouped or the point, 1.234", "de_DE", "1.234",
        "\"1.234\" could be read as 1234 or as 1.234.");
    refused("de: signed, grouped or the point", "de_DE", "-6.978",
        "\"-6.978\" could be read as -6978 or as -6.978.");
    refused("de: a short last group", "de_DE", "1.234.56", "\"1.234.56\" is not a number.");
    refused("de: English grouping", "de_DE", "1,234.5", "\"1,234.5\" is not a number.");
    refused("de: no exponent with the comma", "de_DE", "1,5e3", "\"1,5e3\" is not a number.");
    refused("de: a blank is no German group", "de_DE", "6 978", "\"6 978\" is not a number.");

    // French: the comma and grouping by a space of any of three kinds; the
    // point is no French group separator.
    count("fr: decimal comma", "fr_FR", "12,5", 12.5);
    count("fr: decimal point", "fr_FR", "2.5", 2.5);
    count("fr: the point is a decimal point", "fr_FR", "6.978", 6.978);
    count("fr: grouped by a blank", "fr_FR", "6 978", 6978);
    count("fr: grouped by a no-break space", "fr_FR", QStringLiteral("6\u00A0978"), 6978);
    count("fr: grouped by a narrow no-break space", "fr_FR", QStringLiteral("6\u202F978"), 6978);
    count("fr: grouped millions with decimals", "fr_FR", QStringLiteral("1 234\u202F567,5"),
        1234567.5);
    refused("fr: a short group", "fr_FR", "6 97", "\"6 97\" is not a number.");

    // English and the C locale: grouping by commas, the point.
    count("en: decimal point", "en_US", "2.5", 2.5);
    count("en: grouped", "en_US", "6,978", 6978);
    count("en: grouped with decimals", "en_US", "1,234.5", 1234.5);
    refused("en: a decimal comma", "en_US", "2,5", "\"2,5\" is not a number.");
    count("C: decimal point", "C", "2.5", 2.5);
    count("C: grouped", "C", "6,978", 6978);
    refused("C: a decimal comma", "C", "2,5", "\"2,5\" is not a number.");

    // The desktop's own signs and group separator.
    count("sv: the minus sign", "sv_SE", QStringLiteral("\u22122,5"), -2.5);
    count("de_CH: grouped by an apostrophe", "de_CH", QStringLiteral("1\u2019234.5"), 1234.5);

    // What no desktop writes as a count.
    refused("empty", "de_DE", "", QString());
    refused("blanks only", "de_DE", "   ", QString());
    refused("letters", "de_DE", "12a", "\"12a\" is not a number.");
    refused("infinity", "C", "inf", "\"inf\" is not a number.");
    refused("not a number", "C", "nan", "\"nan\" is not a number.");
    refused("a sign alone", "C", "-", "\"-\" is not a number.");

    // Every size a double holds, each whole number up to 2^53 exactly; beyond
    // the doubles a number that is too large (or too small), not none.
    count("2^24 + 1", "C", "16777217", 16777217);
    count("nine digits", "C", "123456789", 123456789);
    count("de: grouped, eight digits and a decimal", "de_DE", "12.345.678,9", 12345678.9);
    count("2^53", "C", "9007199254740992", 9007199254740992.0);
    count("2^53 with a zero decimal", "C", "9007199254740992.0", 9007199254740992.0);

    // Beyond 2^53 a count is a whole number a double holds exactly, or it is
    // refused: no count is stored as another number.
    const QString inexact = QStringLiteral(" is too large to be kept exactly.");
    for (const char* locale : {"C", "de_DE", "fr_FR"}) {
        const QByteArray in = QByteArray(locale) + ": ";
        refused((in + "2^53 + 1").constData(), locale, "9007199254740993",
            "\"9007199254740993\"" + inexact);
        refused((in + "-(2^53 + 1)").constData(), locale, "-9007199254740993",
            "\"-9007199254740993\"" + inexact);
        count((in + "2^53 + 2").constData(), locale, "9007199254740994", 9007199254740994.0);
        refused((in + "seventeen digits").constData(), locale, "12345678901234567",
            "\"12345678901234567\"" + inexact);
        refused((in + "twenty digits").constData(), locale, "12345678901234567890",
            "\"12345678901234567890\"" + inexact);
        refused((in + "2^53 and a half").constData(), locale, "9007199254740992.5",
            "\"9007199254740992.5\"" + inexact);
        count((in + "1e17, a double exactly").constData(), locale, "1e17", 1e17);
        count((in + "1e17 with decimals of zeros").constData(), locale, "100000000000000000.000",
            1e17);
        refused((in + "exponent: 2^53 + 1").constData(), locale, "9.007199254740993e15",
            "\"9.007199254740993e15\"" + inexact);
        refused(
            (in + "beyond single precision").constData(), locale, "3.5e38", "\"3.5e38\"" + inexact);
        refused((in + "the largest double's shortest text").constData(), locale,
            "1.7976931348623157e308", "\"1.7976931348623157e308\"" + inexact);
        // Decimals are read to the nearest double, as ever.
        count((in + "a decimal").constData(), locale, "0.1", 0.1);
        count((in + "fifteen digits and a decimal").constData(), locale, "123456789012345.6",
            123456789012345.6);
    }
    refused("de: grouped 2^53 + 1", "de_DE", "9.007.199.254.740.993",
        "\"9.007.199.254.740.993\"" + inexact);
    count("de: grouped 2^53 + 2", "de_DE", "9.007.199.254.740.994", 9007199254740994.0);
    refused("de: 2^53 + 1, a zero decimal", "de_DE", "9007199254740993,0",
        "\"9007199254740993,0\"" + inexact);
    refused("fr: grouped 2^53 + 1", "fr_FR",
        QStringLiteral("9\u202F007\u202F199\u202F254\u202F740\u202F993"),
        QStringLiteral("\"9\u202F007\u202F199\u202F254\u202F740\u202F993\"") + inexact);
    count("fr: grouped 2^53 + 2", "fr_FR", "9 007 199 254 740 994", 9007199254740994.0);
    refused("beyond the doubles", "C", "1e400", "\"1e400\" is too large for a count.");
    refused(
        "beyond the doubles, negative", "de_DE", "-1e400", "\"-1e400\" is too large for a count.");
    refused("beyond the doubles, 310 digits", "C", "1" + QString(309, QLatin1Char('0')),
        "\"1" + QString(309, QLatin1Char('0')) + "\" is too large for a count.");
    refused("closer to 0 than any double", "C", "1e-400", "\"1e-400\" is too small for a count.");
    count("0 with a large exponent", "C", "0e400", 0);
}

// The reader answers alike through the value checks' reader, which takes the
// desktop's language from the default locale.
void tst_ReportCount::readsTheDesktopsFormAndThePlainOne()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QFETCH(QString, problem);

    const ReportCount::Reading reading = ReportCount::Read(text, QLocale(locale));
    QCOMPARE(reading.ok, ok);
    QCOMPARE(reading.value, value);
    QCOMPARE(reading.problem, problem);

    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    bool read = !ok;
    QCOMPARE(ParseLabData::CountValue(text, &read), value);
    QCOMPARE(read, ok);
    // The count as the merge hands it to the study, bit for bit.
    if (ok)
        QVERIFY(ParseLabData::FileCount(text).value == value);
}

void tst_ReportCount::aNamedLanguageReadsInItsFormAlone_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("numbers"); // the format's number language; empty: the desktop's
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("problem");

    // A row's name is copied by newRow, so it only has to outlive the call.
    const auto count = [](const QByteArray& name, const char* desktop, const char* numbers,
                           const QString& text, double value) {
        QTest::newRow(name.constData()) << desktop << numbers << text << true << value << QString();
    };
    const auto refused = [](const QByteArray& name, const char* desktop, const char* numbers,
                             const QString& text, const QString& problem) {
        QTest::newRow(name.constData()) << desktop << numbers << text << false << 0.0 << problem;
    };
    const QString notGerman = QStringLiteral(" is not a number as German (Germany) writes numbers "
                                             "(1.234,5).");
    const QString notEnglish = QStringLiteral(" is not a number as English (United States) writes "
                                              "numbers (1,234.5).");

    for (const char* desktop : {"de_DE", "fr_FR"}) {
        const QByteArray on = QByteArray(desktop) + " desktop, ";
        const auto row = [&](const char* what) { return on + what; };
        // German named: the point groups, the comma is the decimal separator.
        count(row("German: grouped"), desktop, "de_DE", "6.978", 6978);
        count(row("German: grouped twice"), desktop, "de_DE", "12.345.678", 12345678);
        count(row("German: grouped, signed"), desktop, "de_DE", "-6.978", -6978);
        count(row("German: ungrouped"), desktop, "de_DE", "6978", 6978);
        count(row("German: decimal"), desktop, "de_DE", "6,978", 6.978);
        count(row("German: grouped decimal"), desktop, "de_DE", "1.234,5", 1234.5);
        refused(row("German: the point form"), desktop, "de_DE", "2.5", "\"2.5\"" + notGerman);
        refused(row("German: 0 and the point"), desktop, "de_DE", "0.125", "\"0.125\"" + notGerman);
        refused(row("German: an exponent"), desktop, "de_DE", "1e3", "\"1e3\"" + notGerman);
        // English named: the comma groups, the point is the decimal separator.
        count(row("English: grouped"), desktop, "en_US", "6,978", 6978);
        count(row("English: ungrouped"), desktop, "en_US", "6978", 6978);
        count(row("English: decimal"), desktop, "en_US", "6.978", 6.978);
        count(row("English: grouped decimal"), desktop, "en_US", "1,234.5", 1234.5);
        refused(row("English: a decimal comma"), desktop, "en_US", "2,5", "\"2,5\"" + notEnglish);
        refused(row("English: German grouping"), desktop, "en_US", "1.234,5",
            "\"1.234,5\"" + notEnglish);
        // The desktop's language: its form or the plain one.
        count(row("desktop's: ungrouped"), desktop, "", "6978", 6978);
        count(row("desktop's: the point form"), desktop, "", "2.5", 2.5);
        count(row("desktop's: decimal comma"), desktop, "", "12,5", 12.5);
        count(row("desktop's: an exponent"), desktop, "", "1e3", 1000);
        // The way programs write numbers (C named), as the program's own
        // export writes its counts: the point, an exponent, never a group.
        count(row("programs': three decimals"), desktop, "C", "381.621", 381.621);
        count(row("programs': a decimal"), desktop, "C", "-0.25", -0.25);
        count(row("programs': an exponent"), desktop, "C", "1e20", 1e20);
        count(row("programs': digits and an exponent"), desktop, "C", "15e15", 1.5e16);
        count(row("programs': a negative exponent"), desktop, "C", "12345678901e-15",
            12345678901e-15);
        refused(row("programs': a group"), desktop, "C", "6,978",
            "\"6,978\" is not a number as programs write numbers (1234.5 or 1.2345e3).");
        refused(row("programs': a decimal comma"), desktop, "C", "2,5",
            "\"2,5\" is not a number as programs write numbers (1234.5 or 1.2345e3).");
    }
    // The desktop's language: a German desktop cannot tell "6.978" (grouped or
    // the point), a French one reads it with the point.
    refused("de_DE desktop, desktop's: grouped or the point", "de_DE", "", "6.978",
        "\"6.978\" could be read as 6978 or as 6.978.");
    count("de_DE desktop, desktop's: grouped", "de_DE", "", "12.345.678", 12345678);
    count("fr_FR desktop, desktop's: the point", "fr_FR", "", "6.978", 6.978);
    count("fr_FR desktop, desktop's: grouped", "fr_FR", "", QStringLiteral("6\u202F978"), 6978);
    // French named: a space of any of three kinds groups; the point is none of
    // its separators.
    count("de_DE desktop, French: grouped", "de_DE", "fr_FR", "6 978", 6978);
    refused("de_DE desktop, French: the point", "de_DE", "fr_FR", "6.978",
        QStringLiteral("\"6.978\" is not a number as French (France) writes numbers "
                       "(1\u202F234,5)."));
}

// A named language reads alike on every desktop, through the reader and
// through the format that names it; the desktop's language as before.
void tst_ReportCount::aNamedLanguageReadsInItsFormAlone()
{
    QFETCH(QString, desktop);
    QFETCH(QString, numbers);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QFETCH(QString, problem);
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });

    const ReportCount::Language language = numbers.isEmpty()
        ? ReportCount::Language()
        : ReportCount::Language::Named(QLocale(numbers));
    const ReportCount::Reading reading = ReportCount::Read(text, language);
    QCOMPARE(reading.ok, ok);
    QCOMPARE(reading.value, value);
    QCOMPARE(reading.problem, problem);

    clsMergeFormat format;
    format.NumberLanguage = numbers;
    const ReportCount::Reading read = ParseLabData::FileCount(text, format.CountLanguage());
    QCOMPARE(read.ok, ok);
    QVERIFY(read.value == value);
    QCOMPARE(read.problem, problem);
}

void tst_ReportCount::tooLargeAndTooSmallAreToldApart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");    // ReportCount::Reading::Problem
    QTest::addColumn<int>("refusal"); // ParseLabData::Refusal::Kind of the record check
    using P = ReportCount::Reading::Problem;
    using R = ParseLabData::Refusal::Kind;
    QTest::newRow("beyond the doubles") << "1e400" << int(P::TooLarge) << int(R::CountTooLarge);
    QTest::newRow("no double exactly")
        << "9007199254740993" << int(P::TooLarge) << int(R::CountTooLarge);
    QTest::newRow("closer to 0 than any double")
        << "1e-400" << int(P::TooSmall) << int(R::CountTooSmall);
    QTest::newRow("negative, closer to 0")
        << "-1e-400" << int(P::TooSmall) << int(R::CountTooSmall);
}

// A leftover file's reasons count refusals by kind: a count too small is not
// counted among those too large.
void tst_ReportCount::tooLargeAndTooSmallAreToldApart()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(int, refusal);
    QCOMPARE(int(ReportCount::Read(text, QLocale::c()).kind), kind);
    ParseLabData::RecordFields record;
    record.adverseEvent = QStringLiteral("Rash");
    record.drug = QStringLiteral("Aspirin");
    record.numAEs = text;
    record.numRisk = QStringLiteral("10");
    QString error;
    ParseLabData::Refusal found;
    QVERIFY(!ParseLabData::ValidateSampleValues(
        record, error, QStringLiteral("Drug"),
        [](const QString& t) { return ReportCount::Read(t, QLocale::c()); }, &found));
    QCOMPARE(int(found.kind), refusal);
    QCOMPARE(found.field, int(clsMergeFormat::NumAEs));
}

QTEST_GUILESS_MAIN(tst_ReportCount)
#include "tst_ReportCount.moc"
