// tst_SingleText: the study's single-precision counts, their text and their
// stored value the same on a desktop of any language.
#include "DesktopLanguage.h"
#include "TestEnvironment.h"
#include "studydb/SingleText.h"

#include <QTest>

class tst_SingleText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void sameInEveryLanguage_data();
    void sameInEveryLanguage();
};

void tst_SingleText::sameInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<float>("single");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    // Each of the six values below runs once under the C locale and once under each of two locales
    // that write a comma as the decimal separator, so a locale-dependent conversion would fail in
    // those rows.
    for (const char* language : {"C", "de_DE", "fr_FR"}) {
        const auto row = [&](const char* name, float single, const char* text, double stored) {
            // The row name joins locale and case, as "de_DE: a half", and the locale is also
            // passed on as the first column.
            QTest::addRow("%s: %s", language, name) << language << single << text << stored;
        };
        row("a half", 12.5f, "12.5", 12.5);
        // 2.3f widened to double is about 2.29999995, so the expected stored value 2.3 holds only
        // if the value is taken from the shortest decimal text rather than from a plain widening.
        row("the shortest decimal", 2.3f, "2.3", 2.3);
        row("three decimals", 6.978f, "6.978", 6.978);
        row("below one", 0.125f, "0.125", 0.125);
        // The count is beyond the range of a 32-bit integer, and its expected text uses the
        // exponent form "1e+10".
        row("beyond 32 bits", 1e10f, "1e+10", 1e10);
        row("whole", 6978.0f, "6978", 6978);
    }
}

void tst_SingleText::sameInEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(float, single);
    QFETCH(QString, text);
    QFETCH(double, stored);
    DesktopLanguage desktop(language);
    // If the locale cannot be set, the row fails with the reason rather than checking under the
    // wrong language.
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    QCOMPARE(SingleText::text(single), text);
    QCOMPARE(SingleText::value(single), stored);
}

QTEST_GUILESS_MAIN(tst_SingleText)
#include "tst_SingleText.moc"
