// Tests of the legend arithmetic: rows under the pointer, the list a drag ends
// in, and the regression tooltip.
#include "timeseries/model/PlotLine.h"
#include "timeseries/operations/LegendRules.h"

#include <QScopeGuard>
#include <QTest>

class tst_LegendRules : public QObject {
    Q_OBJECT
private slots:
    // Rows count from 1 with a row height of 240: y 10 falls in row 1, y 239.9 is still row 1 and
    // y 240 starts row 2, so a boundary belongs to the row below it.
    void rowAt_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("row");
        QTest::newRow("first row") << 10.0 << 0 << 1;
        QTest::newRow("just before the second") << 239.9 << 0 << 2 - 1;
        QTest::newRow("second") << 240.0 << 0 << 2;
        // The top argument adds the rows scrolled away above the list: y 10 with three rows hidden
        // is row 1 + 3 = 4.
        QTest::newRow("scrolled by three") << 10.0 << 3 << 4;
        // Above the list the count keeps falling by whole rows: y -1 gives row 0, and y -300, more
        // than one row up, gives row -1.
        QTest::newRow("above the list") << -1.0 << 0 << 0;
        QTest::newRow("far above") << -300.0 << 0 << -1;
    }
    void rowAt()
    {
        QFETCH(double, y);
        QFETCH(int, top);
        QFETCH(int, row);
        QCOMPARE(LegendRules::RowAt(y, 240, top), row);
    }

    // A row height of 0 gives row 0 rather than a division by zero.
    void rowAtWithoutRowHeight() { QCOMPARE(LegendRules::RowAt(100, 0, 0), 0); }

    // x is measured from the left edge of the list the drag starts in, so -500 from the right list
    // reaches the left list. A result of -1 means no list.
    void dropSide_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("side");
        QTest::newRow("left inside") << 0 << 100.0 << 0;
        QTest::newRow("left onto the right list") << 0 << 1500.0 << 1;
        // An x lying exactly on a list's edge counts as outside every list, and so does x 0.
        QTest::newRow("left, on its edge") << 0 << 1000.0 << -1;
        QTest::newRow("left, past the right list") << 0 << 2100.0 << -1;
        QTest::newRow("left, exactly 0") << 0 << 0.0 << -1;
        QTest::newRow("right inside") << 1 << 10.0 << 1;
        QTest::newRow("right onto the left list") << 1 << -500.0 << 0;
        QTest::newRow("right, far left") << 1 << -1200.0 << -1;
        QTest::newRow("right, exactly its left edge") << 1 << 0.0 << -1;
        QTest::newRow("right, beyond it") << 1 << 900.0 << -1;
    }
    void dropSide()
    {
        QFETCH(int, from);
        QFETCH(double, x);
        QFETCH(int, side);
        QCOMPARE(LegendRules::DropSide(from, x, 1000, 800), side);
    }

    void tip_data()
    {
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("intercept");
        QTest::addColumn<double>("cc");
        QTest::addColumn<QString>("text");
        // A correlation coefficient of -2 marks a line without regression. Any other value, -1
        // included, gives slope, intercept and coefficient, each to five significant digits.
        QTest::newRow("no regression") << 1.0 << 2.0 << -2.0 << " no regression line";
        QTest::newRow("five digits")
            << 1.234567 << -0.5 << 0.9876543 << " slope: 1.2346  y-int: -0.5  cc: 0.98765";
        // 12345678 rounds to five significant digits as 12346000. A slope of 0 prints as plain 0.
        QTest::newRow("negative correlation is a regression")
            << 0.0 << 12345678.0 << -1.0 << " slope: 0  y-int: 12346000  cc: -1";
        // Five digits and zeros up to the point, never what a double near
        // the rounded number holds beyond them.
        QTest::newRow("10^15") << 1.234567e15 << -9.876543e15 << 0.5
                               << " slope: 1234600000000000  y-int: -9876500000000000  cc: 0.5";
        QTest::newRow("10^16 and 10^17") << 8.04690001e16 << 1.99999e17 << 0.5
                                         << " slope: 80469000000000000  y-int: "
                                            "200000000000000000  cc: 0.5";
        QTest::newRow("10^18 and 10^19") << -3.14159265e18 << 2.71828183e19 << 0.5
                                         << " slope: -3141600000000000000  y-int: "
                                            "27183000000000000000  cc: 0.5";
        QTest::newRow("10^20") << 9.99987e20 << 1.23456e20 << 0.5
                               << " slope: 999990000000000000000  y-int: "
                                  "123460000000000000000  cc: 0.5";
        // From 10^21 the number switches to exponent form, with a capital E and a sign. Below that
        // it is written out with zeros.
        QTest::newRow("10^21") << 1.234567e21 << 0.0 << 0.5
                               << " slope: 1.2346E+21  y-int: 0  cc: 0.5";
    }
    void tip()
    {
        QFETCH(double, slope);
        QFETCH(double, intercept);
        QFETCH(double, cc);
        QFETCH(QString, text);
        PlotLine line;
        line.RegressionSlope = slope;
        line.RegressionYIntercept = intercept;
        line.CorrelationCoefficient = cc;
        // Only the three regression fields are set; the rest of the line keeps its defaults.
        QCOMPARE(LegendRules::RegressionTip(line), text);
    }

    void tipInTheUsersLocale()
    {
        // The default locale is saved before the switch. The scope guard restores it when the
        // function leaves, also when QCOMPARE returns early on failure, so later tests run in the
        // old locale.
        const QLocale before;
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
        PlotLine line;
        line.RegressionSlope = 1.234567;
        line.RegressionYIntercept = -0.5;
        line.CorrelationCoefficient = 0.9876543;
        // Only the decimal separator follows the German locale; the labels and spacing stay as in
        // the plain case.
        QCOMPARE(LegendRules::RegressionTip(line),
            QStringLiteral(" slope: 1,2346  y-int: -0,5  cc: 0,98765"));
    }
};

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_LegendRules)
#include "tst_LegendRules.moc"
