// tst_AtRiskMinimum: the minimum patients at risk as typed on each desktop: kept as typed
// or refused, never rounded or cut to a limit.
#include "analysis/AtRiskMinimum.h"

#include <QTest>

class tst_AtRiskMinimum : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
};

// Each row gives a desktop locale, the text as typed, the value expected when the text is taken,
// and the refusal's title; rows that are refused carry 0 as a value that reads() never compares.
void tst_AtRiskMinimum::reads_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");     // when taken
    QTest::addColumn<QString>("title"); // the refusal's; "" taken

    const QString thin = QString(QChar(0x202F)); // the French digit group separator
    const QString tooSmall = QStringLiteral("Value Too Small");
    const QString invalid = QStringLiteral("Invalid Value");
    QTest::newRow("C 100") << "C"
                           << "100" << 100 << "";
    QTest::newRow("C 40000") << "C"
                             << "40000" << 40000 << "";
    // In the C locale a comma groups digits, so "130,000" reads as 130000, while the blank in "130
    // 000" is refused.
    QTest::newRow("C 130,000") << "C"
                               << "130,000" << 130000 << "";
    // The largest int is taken with its surrounding blanks, so blanks are trimmed before reading
    // and the top of the range is 2147483647.
    QTest::newRow("C largest") << "C"
                               << " 2147483647 " << 2147483647 << "";
    // One past the largest int is refused as invalid instead of being cut down to the limit.
    QTest::newRow("C beyond the largest") << "C"
                                          << "2147483648" << 0 << invalid;
    QTest::newRow("C 99") << "C"
                          << "99" << 0 << tooSmall;
    // A negative number is a whole number, so it is titled too small, like 99, not invalid.
    QTest::newRow("C -5") << "C"
                          << "-5" << 0 << tooSmall;
    QTest::newRow("C 300.5") << "C"
                             << "300.5" << 0 << invalid;
    QTest::newRow("C 130 000") << "C"
                               << "130 000" << 0 << invalid;
    // Empty text is refused as invalid, not read as zero and called too small.
    QTest::newRow("C empty") << "C"
                             << "" << 0 << invalid;
    QTest::newRow("de_DE 40.000") << "de_DE"
                                  << "40.000" << 40000 << "";
    QTest::newRow("de_DE 40000") << "de_DE"
                                 << "40000" << 40000 << "";
    // Under de_DE, neither "300.5" nor "300,5" reads as a whole number, so both are refused.
    QTest::newRow("de_DE 300.5") << "de_DE"
                                 << "300.5" << 0 << invalid;
    QTest::newRow("de_DE 300,5") << "de_DE"
                                 << "300,5" << 0 << invalid;
    QTest::newRow("de_DE 99") << "de_DE"
                              << "99" << 0 << tooSmall;
    QTest::newRow("fr_FR 130 000") << "fr_FR"
                                   << "130" + thin + "000" << 130000 << "";
    QTest::newRow("fr_FR 40000") << "fr_FR"
                                 << "40000" << 40000 << "";
    QTest::newRow("fr_FR 300,5") << "fr_FR"
                                 << "300,5" << 0 << invalid;
    QTest::newRow("fr_FR 300.5") << "fr_FR"
                                 << "300.5" << 0 << invalid;
}

void tst_AtRiskMinimum::reads()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, title);

    const QLocale desktop(locale);
    const AtRiskMinimum::Reading reading = AtRiskMinimum::Read(typed, desktop);
    QCOMPARE(reading.title, title);
    // A reading is taken exactly when it carries no title, so the title alone decides which branch
    // below runs.
    QCOMPARE(reading.taken(), title.isEmpty());
    if (reading.taken()) {
        QCOMPARE(reading.value, value);
        return;
    }
    // What was found and what the box takes, in the desktop's own numbers.
    QVERIFY(reading.text.contains(QLatin1Char('"') + typed.trimmed() + QLatin1Char('"')));
    if (title == QLatin1String("Value Too Small"))
        QVERIFY(reading.text.contains(
            QStringLiteral("The minimum value that Patients at Risk can be set to is 100.")));
    if (title == QLatin1String("Invalid Value")) {
        QVERIFY(reading.text.contains(
            QStringLiteral("a whole number from 100 to ") + desktop.toString(2147483647)));
    }
}

QTEST_GUILESS_MAIN(tst_AtRiskMinimum)
#include "tst_AtRiskMinimum.moc"
