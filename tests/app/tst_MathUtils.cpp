// Tests of the variant minimum and maximum, exponent and mantissa and significant
// digits.
#include "TestEnvironment.h"
#include "app/MathUtils.h"

#include <QTest>

using namespace MathUtils;

// Data-driven QtTest cases for MaxOf, MinOf, GetExponent, GetMantissa and RoundToSignificant. Each
// *_data slot fills a table, and the slot of the same name without the suffix fetches its columns
// by name once per row.
class tst_MathUtils : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test function of this object.
    void initTestCase() { TestEnvironment::init(); }

    void maxMin_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<QVariant>("max");
        QTest::addColumn<QVariant>("min");
        QTest::newRow("numbers") << QVariant(16) << QVariant(40) << QVariant(40) << QVariant(16);
        QTest::newRow("mixed number types")
            << QVariant(2.5) << QVariant(2) << QVariant(2.5) << QVariant(2);
        QTest::newRow("texts") << QVariant("b") << QVariant("a") << QVariant("b") << QVariant("a");
        // The number text "10" has to rank above 9. That means the text is compared as a number:
        // compared as text, "10" would sort before "9".
        QTest::newRow("numeric text against number")
            << QVariant("10") << QVariant(9) << QVariant("10") << QVariant(9);
        // A null first argument comes back from both MaxOf and MinOf, even against 5. A null
        // second argument is passed over and the first comes back, so the order of the arguments
        // decides these results.
        QTest::newRow("null first stays") << QVariant() << QVariant(5) << QVariant() << QVariant();
        QTest::newRow("null second ignored")
            << QVariant(5) << QVariant() << QVariant(5) << QVariant(5);
        QTest::newRow("dates") << QVariant(QDate(2001, 1, 2)) << QVariant(QDate(2001, 1, 1))
                               << QVariant(QDate(2001, 1, 2)) << QVariant(QDate(2001, 1, 1));
    }
    void maxMin()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(QVariant, max);
        QFETCH(QVariant, min);
        // Both functions get the same pair, so one row states the maximum and the minimum of a
        // single comparison.
        QCOMPARE(MaxOf(a, b), max);
        QCOMPARE(MinOf(a, b), min);
    }

    void equalValuesGiveTheFirst()
    {
        // 3 and 3.0 are equal; the first argument comes back with its type.
        QCOMPARE(MaxOf(QVariant(3), QVariant(3.0)).typeId(), QMetaType::Int);
        // The order is the reverse of the MaxOf call, so the first-argument rule is checked for
        // both functions and both types.
        QCOMPARE(MinOf(QVariant(3.0), QVariant(3)).typeId(), QMetaType::Double);
    }

    void exponentAndMantissa_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<float>("mantissa");
        // Zero and infinity both expect exponent 0 and mantissa 0.
        QTest::newRow("zero") << 0.0 << 0 << 0.0f;
        // The sign stays in the mantissa only: -0.05 is -5 × 10^-2, so the exponent is -2 and the
        // mantissa -5.
        QTest::newRow("negative small") << -0.05 << -2 << -5.0f;
        QTest::newRow("12345") << 12345.0 << 4 << 1.2345f;
        QTest::newRow("0.00123") << 0.00123 << -3 << 1.23f;
        // The mantissa would round to 10, so it carries: the expected pair is 1 × 10^1, not 9.99…
        // × 10^0.
        QTest::newRow("rounding carries") << 9.99999999999 << 1 << 1.0f;
        QTest::newRow("infinite") << qInf() << 0 << 0.0f;
    }
    void exponentAndMantissa()
    {
        QFETCH(double, x);
        QFETCH(int, exponent);
        QFETCH(float, mantissa);
        QCOMPARE(GetExponent(x), exponent);
        // The mantissa is a float, and QCOMPARE on floats uses a fuzzy comparison rather than
        // exact equality.
        QCOMPARE(GetMantissa(x), mantissa);
    }

    void roundToSignificant_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("expected");
        QTest::newRow("123456 to 2") << 123456.0 << 2 << 120000.0;
        QTest::newRow("0.0012345 to 3") << 0.0012345 << 3 << 0.00123;
        // Rounded exactly, 2001.2027397 to eight digits would be 2001.2027. The expected 2001.2028
        // comes from the value passing through single precision first, as the row name says.
        QTest::newRow("single precision limits digits") << 2001.2027397 << 8 << 2001.2028;
        QTest::newRow("zero") << 0.0 << 3 << 0.0;
        QTest::newRow("negative") << -0.05678 << 2 << -0.057;
    }
    void roundToSignificant()
    {
        QFETCH(double, x);
        QFETCH(int, digits);
        QFETCH(double, expected);
        const double actual = RoundToSignificant(x, digits);
        // Zero is compared exactly because the relative tolerance |expected| × 1e-12 would itself
        // be zero. Other rows allow that relative error and print the actual value to 17 digits if
        // they fail.
        if (expected == 0.0)
            QCOMPARE(actual, 0.0);
        else
            QVERIFY2(qAbs(actual - expected) <= qAbs(expected) * 1e-12,
                qPrintable(QString::number(actual, 'g', 17)));
    }

    // The rounded value is the double nearest the rounded decimal: written in
    // its shortest form it is that decimal, with no binary noise after it
    // (decimal years of the time-series points, 2019.1259000000002 before).
    void roundedValuesReadAsTheirDecimals_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("written");
        QTest::newRow("a decimal year") << 2019.1259 << 8 << "2019.1259";
        QTest::newRow("a decimal year rounded") << 2019.12593 << 8 << "2019.1259";
        QTest::newRow("the middle of a day") << 2001.2027397 << 8 << "2001.2028";
        QTest::newRow("small") << 0.0012345 << 3 << "0.00123";
        QTest::newRow("negative") << -0.05678 << 2 << "-0.057";
        // Seven digits asked for 7.3 still give just "7.3", with no trailing zeros.
        QTest::newRow("a count") << 7.3 << 7 << "7.3";
    }
    void roundedValuesReadAsTheirDecimals()
    {
        QFETCH(double, x);
        QFETCH(int, digits);
        QFETCH(QString, written);
        const double rounded = RoundToSignificant(x, digits);
        // FloatingPointShortest writes the fewest digits that read back to the same double, so any
        // binary noise left by the rounding would show as extra digits.
        QCOMPARE(QString::number(rounded, 'g', QLocale::FloatingPointShortest), written);
        // Parsing the expected text must give back exactly the rounded double. This checks that
        // the result is the double nearest that decimal.
        QVERIFY(rounded == written.toDouble());
    }
};

// Builds a main that runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(tst_MathUtils)
#include "tst_MathUtils.moc"
