// Tests of the variant minimum and maximum, exponent and mantissa, significant
// digits and the running regression.
#include "MathUtils.h"
#include "TestEnvironment.h"

#include <QTest>

using namespace MathUtils;

class tst_MathUtils : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("numeric text against number")
            << QVariant("10") << QVariant(9) << QVariant("10") << QVariant(9);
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
        QCOMPARE(MaxOf(a, b), max);
        QCOMPARE(MinOf(a, b), min);
    }

    void equalValuesGiveTheFirst()
    {
        // 3 and 3.0 are equal; the first argument comes back with its type.
        QCOMPARE(MaxOf(QVariant(3), QVariant(3.0)).typeId(), QMetaType::Int);
        QCOMPARE(MinOf(QVariant(3.0), QVariant(3)).typeId(), QMetaType::Double);
    }

    void exponentAndMantissa_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<float>("mantissa");
        QTest::newRow("zero") << 0.0 << 0 << 0.0f;
        QTest::newRow("negative small") << -0.05 << -2 << -5.0f;
        QTest::newRow("12345") << 12345.0 << 4 << 1.2345f;
        QTest::newRow("0.00123") << 0.00123 << -3 << 1.23f;
        QTest::newRow("rounding carries") << 9.99999999999 << 1 << 1.0f;
        QTest::newRow("infinite") << qInf() << 0 << 0.0f;
    }
    void exponentAndMantissa()
    {
        QFETCH(double, x);
        QFETCH(int, exponent);
        QFETCH(float, mantissa);
        QCOMPARE(GetExponent(x), exponent);
        QCOMPARE(GetMantissa(x), mantissa);
    }

    void roundToSignificant_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("expected");
        QTest::newRow("123456 to 2") << 123456.0 << 2 << 120000.0;
        QTest::newRow("0.0012345 to 3") << 0.0012345 << 3 << 0.00123;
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
        if (expected == 0.0)
            QCOMPARE(actual, 0.0);
        else
            QVERIFY2(qAbs(actual - expected) <= qAbs(expected) * 1e-12,
                qPrintable(QString::number(actual, 'g', 17)));
    }

    void regression_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("intercept");
        QTest::addColumn<double>("correlation");
        QTest::newRow("perfect positive")
            << QList<QPointF> {{1, 2}, {2, 4}, {3, 6}} << 2.0 << 0.0 << 1.0;
        QTest::newRow("perfect negative") << QList<QPointF> {{1, 3}, {2, 1}} << -2.0 << 5.0 << -1.0;
        QTest::newRow("one point") << QList<QPointF> {{4, 7}} << 0.0 << 7.0 << -2.0;
        QTest::newRow("no points") << QList<QPointF> {} << 0.0 << 0.0 << -2.0;
        QTest::newRow("same x") << QList<QPointF> {{2, 1}, {2, 5}} << 0.0 << 3.0 << -2.0;
        QTest::newRow("same y") << QList<QPointF> {{1, 4}, {3, 4}} << 0.0 << 4.0 << -2.0;
    }
    void regression()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, slope);
        QFETCH(double, intercept);
        QFETCH(double, correlation);
        AddRegressionPoint(100, 100); // left over from an earlier sequence
        ResetRegression();
        for (const QPointF& p : points)
            AddRegressionPoint(p.x(), p.y());
        double s = 9, i = 9, r = 9;
        ComputeRegression(s, i, r);
        QCOMPARE(s, slope);
        QCOMPARE(i, intercept);
        QCOMPARE(r, correlation);
        // The sums survive a computation.
        double s2 = 0, i2 = 0, r2 = 0;
        ComputeRegression(s2, i2, r2);
        QCOMPARE(s2, s);
    }
};

QTEST_GUILESS_MAIN(tst_MathUtils)
#include "tst_MathUtils.moc"
