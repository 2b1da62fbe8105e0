// tst_CountText: the study's counts, their text and their stored value the
// same on a desktop of any language, and as exact as they were read.
#include "DesktopLanguage.h"
#include "TestEnvironment.h"
#include "studydb/CountText.h"

#include <QTest>

#include <limits>

// Each data row is run once in each of three desktop languages, so text() and value() must give
// the same result whatever the language.
class tst_CountText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void sameInEveryLanguage_data();
    void sameInEveryLanguage();
    void refusesWhatIsNoCount();
};

void tst_CountText::sameInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("count");
    QTest::addColumn<QString>("text");
    // German and French desktops write decimals with a comma, so a formatter that followed the
    // desktop language would give "12,5" here and fail the row.
    for (const char* language : {"C", "de_DE", "fr_FR"}) {
        const auto row = [&](const char* name, double count, const char* text) {
            // The row name joins language and case, for example "de_DE: a half", which keeps names
            // unique across the three passes.
            QTest::addRow("%s: %s", language, name) << language << count << text;
        };
        row("a half", 12.5, "12.5");
        row("the shortest decimal", 2.3, "2.3");
        row("three decimals", 6.978, "6.978");
        row("below one", 0.125, "0.125");
        // 1e10 is beyond 32-bit integer range, and its expected text uses the exponent form
        // "1e+10" rather than "10000000000".
        row("beyond 32 bits", 1e10, "1e+10");
        row("whole", 6978, "6978");
        // 16777217 is the first integer a float cannot hold exactly, so passing it through a float
        // would give 16777216.
        row("2^24 + 1", 16777217, "16777217");
        row("twenty million and one", 20000001, "20000001");
        row("nine digits", 123456789, "123456789");
        row("eight digits and a decimal", 12345678.9, "12345678.9");
    }
}

void tst_CountText::sameInEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(double, count);
    QFETCH(QString, text);
    DesktopLanguage desktop(language);
    // If the language cannot be applied, the row stops with the reason from problem().
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    QCOMPARE(CountText::text(count), text);
    // This uses == because QCOMPARE on doubles is fuzzy, and the stored value has to be
    // bit-for-bit the count.
    QVERIFY(CountText::value(count) == count);
}

void tst_CountText::refusesWhatIsNoCount()
{
    for (const double count : {std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        // Both infinities and NaN must make both functions throw DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, (void)CountText::text(count));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, (void)CountText::value(count));
    }
}

QTEST_GUILESS_MAIN(tst_CountText)
#include "tst_CountText.moc"
