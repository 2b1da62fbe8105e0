// tst_MergePreviewCheck: the preview's verdict on a line, with each count as
// the merge will store it, on several desktops and in several number
// languages of the file.
#include "TestEnvironment.h"
#include "import/MergePreviewCheck.h"
#include "import/clsMergeFormat.h"

#include <QScopeGuard>
#include <QTest>

class tst_MergePreviewCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void showsTheCountsAsStored_data();
    void showsTheCountsAsStored();
};

void tst_MergePreviewCheck::showsTheCountsAsStored_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("numbers"); // the format's number language; empty: the desktop's
    QTest::addColumn<QString>("aes");
    QTest::addColumn<QString>("atRisk");
    QTest::addColumn<QString>("check");

    const QString arrow = QStringLiteral(" \u2192 ");
    const auto ok = [&](const QString& aes, const QString& storedAEs, const QString& atRisk,
                        const QString& storedAtRisk) {
        return "OK: # of AEs " + aes + arrow + storedAEs + "; # at Risk " + atRisk + arrow
            + storedAtRisk;
    };
    QTest::newRow("English desktop, German file")
        << "C"
        << "de_DE"
        << "6,978"
        << "1.000,0" << ok("6,978", "6.978", "1.000,0", "1000");
    QTest::newRow("English desktop, its own numbers") << "C"
                                                      << ""
                                                      << "6,978"
                                                      << "100" << ok("6,978", "6978", "100", "100");
    QTest::newRow("French desktop, its own numbers: the point is a decimal point")
        << "fr_FR"
        << ""
        << "6.978"
        << "100" << ok("6.978", "6,978", "100", "100");
    QTest::newRow("French desktop, German file: grouped")
        << "fr_FR"
        << "de_DE"
        << "6.978"
        << "100" << ok("6.978", "6978", "100", "100");
    QTest::newRow("French desktop, German file: the point is no German decimal")
        << "fr_FR"
        << "de_DE"
        << "2.5"
        << "100"
        << "Invalid or missing value for Number of Adverse Events. \"2.5\" is not a number as "
           "German (Germany) writes numbers (1.234,5).";
    QTest::newRow("German desktop, English file") << "de_DE"
                                                  << "en_US"
                                                  << "1,234.5"
                                                  << "7" << ok("1,234.5", "1234,5", "7", "7");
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
    const QLocale before;
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });

    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral(";");
    format.DateFormat = 5; // mm/dd/yyyy
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;
    format.NumberLanguage = numbers;
    const QString line = "Rash;Aspirin;" + aes + ';' + atRisk + ";01/15/2010";
    QCOMPARE(MergePreviewCheck::LineCheck(line, format), check);
}

QTEST_GUILESS_MAIN(tst_MergePreviewCheck)
#include "tst_MergePreviewCheck.moc"
