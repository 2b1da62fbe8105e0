// Tests of the study's date text forms: the quick readers and writer agree with
// Qt's ISO parser and formatter on the stored form, on every near miss and on
// every day of the years a study holds.
#include "studydb/StudySql.h"

#include <QTest>

class tst_StudySql : public QObject {
    Q_OBJECT
private slots:
    void dateOfMatchesTheIsoParser_data();
    void dateOfMatchesTheIsoParser();
    void everyDayRoundTrips();
};

void tst_StudySql::dateOfMatchesTheIsoParser_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("stored form") << "2011-01-01" << QDate(2011, 1, 1);
    QTest::newRow("with a time") << "2011-12-31 23:59:59" << QDate(2011, 12, 31);
    QTest::newRow("leap day") << "2004-02-29" << QDate(2004, 2, 29);
    QTest::newRow("no leap day") << "2003-02-29" << QDate();
    QTest::newRow("month 13") << "2011-13-01" << QDate();
    QTest::newRow("month 0") << "2011-00-10" << QDate();
    QTest::newRow("day 0") << "2011-01-00" << QDate();
    QTest::newRow("day 32") << "2011-01-32" << QDate();
    QTest::newRow("year 1") << "0001-01-01" << QDate(1, 1, 1);
    QTest::newRow("year 0") << "0000-06-15" << QDate::fromString("0000-06-15", Qt::ISODate);
    QTest::newRow("slashes") << "2011/01/01" << QDate::fromString("2011/01/01", Qt::ISODate);
    QTest::newRow("letter in the year") << "20x1-01-01" << QDate();
    QTest::newRow("short month") << "2011-1-01" << QDate::fromString("2011-1-01", Qt::ISODate);
    QTest::newRow("sign") << "+011-01-01" << QDate::fromString("+011-01-01", Qt::ISODate);
    QTest::newRow("space in the day")
        << "2011-01- 1" << QDate::fromString("2011-01- 1", Qt::ISODate);
    QTest::newRow("non-ASCII digit") << QStringLiteral(
        "2011-01-0\u0661") << QDate::fromString(QStringLiteral("2011-01-0\u0661"), Qt::ISODate);
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("serial number") << "40544" << QDate();
}

void tst_StudySql::dateOfMatchesTheIsoParser()
{
    QFETCH(QString, stored);
    QFETCH(QDate, expected);
    QCOMPARE(StudySql::DateOf(QVariant(stored)), expected);
    QCOMPARE(StudySql::DateOfUtf8(stored.toUtf8()), expected);
    // The general parser answers the same wherever the quick reader does.
    QCOMPARE(expected, QDate::fromString(stored.left(10), Qt::ISODate));
}

void tst_StudySql::everyDayRoundTrips()
{
    // Every day from 1 to 2200 and a few beyond: written as Qt writes it,
    // read back as Qt reads it.
    QStringList mismatches;
    auto check = [&](const QDate& day) {
        const QString text = StudySql::DateText(day);
        if (text != day.toString(QStringLiteral("yyyy-MM-dd")))
            mismatches << QStringLiteral("wrote %1 for %2").arg(text, day.toString(Qt::ISODate));
        if (StudySql::DateOf(QVariant(text)) != QDate::fromString(text, Qt::ISODate)
            || StudySql::DateOfUtf8(text.toUtf8()) != QDate::fromString(text, Qt::ISODate))
            mismatches << QStringLiteral("read %1 differently").arg(text);
    };
    for (QDate day(1, 1, 1); day.year() <= 2200; day = day.addDays(1))
        check(day);
    for (const QDate& day : {QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-1, 12, 31), QDate()})
        check(day);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.mid(0, 5).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_StudySql)
#include "tst_StudySql.moc"
