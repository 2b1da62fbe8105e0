// tst_LimitsFile: the records of limits.in, written and read back.
#include "engines/common/LimitsFile.h"

#include <QTest>

#include <cmath>

class tst_LimitsFile : public QObject {
    Q_OBJECT

private slots:
    // Every finite rate comes back to the graphs engine: a rate below 10^15 per 1000 in its
    // F20.4 field as before, a larger one with a power of ten in the same 20 columns (not
    // asterisks, which stopped the engine), each to 14 significant digits at least.
    void everyRateComesBack_data()
    {
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("comparator");
        QTest::addColumn<QString>("rates"); // columns 9 to 48, when worked out by hand
        QTest::newRow("usual rates, as F20.4")
            << 2.0 << 1234.56789 << "              2.0000           1234.5679";
        QTest::newRow("the largest that fits F20.4") << 999999999999999.9 << 0.0 << "";
        QTest::newRow("a count of 1e20 among 1000 at risk")
            << 1e20 << 5e22 << " 1.00000000000000e20 5.00000000000000e22";
        QTest::newRow("10^15 and a negative rate") << 1e15 << -1.234567890123456789e18 << "";
        QTest::newRow("beyond 10^100") << 3.5e250 << 1e300 << "";
    }
    void everyRateComesBack()
    {
        QFETCH(double, limit);
        QFETCH(double, comparator);
        QFETCH(QString, rates);
        const std::string line
            = LimitsFile::fullRecord(12, 3, {limit, comparator, "POISSON      ", 1});
        QCOMPARE(line.size(), std::size_t(66));
        if (!rates.isEmpty())
            QCOMPARE(QString::fromStdString(line.substr(8, 40)), rates);
        QVERIFY2(line.find('*') == std::string::npos, line.c_str());
        const LimitsFile::LimitsRecord back = LimitsFile::readLimitsRecord(line);
        for (const auto& [written, read] :
            {std::pair {limit, back.limitRate}, std::pair {comparator, back.comparatorRate}})
            QVERIFY2(std::abs(read - written) <= std::abs(written) * 5e-14 + 5e-5,
                qPrintable(QStringLiteral("%1 read as %2").arg(written).arg(read)));
        QCOMPARE(back.method, std::string("POISSON      "));
        QCOMPARE(back.exceedance, 1LL);
    }
};

QTEST_GUILESS_MAIN(tst_LimitsFile)
#include "tst_LimitsFile.moc"
