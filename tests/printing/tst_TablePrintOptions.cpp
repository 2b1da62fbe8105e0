// Tests of the table print options in a job file.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "printing/TablePrintOptions.h"

#include <QTemporaryDir>
#include <QtTest>

// Tests of ReadWriteTablePrintOptions, whose first argument picks the direction: 1 writes the six
// options to the section TablePrint of the named file, and 0 reads them back into the struct.
class tst_TablePrintOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void roundTrip_data();
    void roundTrip();
    void missingSection();
    void storedTexts_data();
    void storedTexts();
};

void tst_TablePrintOptions::roundTrip_data()
{
    QTest::addColumn<bool>("value");
    QTest::newRow("all false") << false;
    QTest::newRow("all true") << true;
}

void tst_TablePrintOptions::roundTrip()
{
    QFETCH(bool, value);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("job.tmp"));
    TablePrintOptions written {value, value, value, value, value, value};
    TablePrintOptions::ReadWriteTablePrintOptions(1, written, file);
    // Each field starts as the opposite of what was written, so any field the read leaves
    // untouched fails its comparison.
    TablePrintOptions read {!value, !value, !value, !value, !value, !value};
    TablePrintOptions::ReadWriteTablePrintOptions(0, read, file);
    QCOMPARE(read.Range, value);
    QCOMPARE(read.RepeatCol1, value);
    QCOMPARE(read.PageSequence, value);
    QCOMPARE(read.Footnotes, value);
    QCOMPARE(read.Filter, value);
    QCOMPARE(read.NotedOnly, value);
    // Two options are stored as words rather than as a boolean text: a true PageSequence as
    // "SideBySide" and a true Footnotes as "Page".
    if (value) {
        QCOMPARE(INISettings::ReadINIValue(QStringLiteral("TablePrint"),
                     QStringLiteral("PageSequence"), QString(), INISettings::TypeText, file)
                     .toString(),
            QStringLiteral("SideBySide"));
        QCOMPARE(INISettings::ReadINIValue(QStringLiteral("TablePrint"),
                     QStringLiteral("Footnotes"), QString(), INISettings::TypeText, file)
                     .toString(),
            QStringLiteral("Page"));
    }
}

void tst_TablePrintOptions::missingSection()
{
    QTemporaryDir dir;
    // The file is never created. Each starting value is the opposite of the default the read
    // gives, which shows that every field is overwritten: Range, RepeatCol1, PageSequence and
    // NotedOnly become false, and Footnotes and Filter become true.
    TablePrintOptions read {true, true, true, false, false, true};
    TablePrintOptions::ReadWriteTablePrintOptions(
        0, read, dir.filePath(QStringLiteral("empty.tmp")));
    QCOMPARE(read.Range, false);
    QCOMPARE(read.RepeatCol1, false);
    QCOMPARE(read.PageSequence, false);
    QCOMPARE(read.Footnotes, true);
    QCOMPARE(read.Filter, true);
    QCOMPARE(read.NotedOnly, false);
}

// Only the stored text TABLE makes Footnotes false, so "Tables" and an empty text both leave it
// true; Range is true only for "selected", and "TRUE" loads NotedOnly as true.
void tst_TablePrintOptions::storedTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("Footnotes TABLE") << "Footnotes"
                                     << "TABLE" << false;
    QTest::newRow("Footnotes other text") << "Footnotes"
                                          << "Tables" << true;
    QTest::newRow("Footnotes empty") << "Footnotes"
                                     << "" << true;
    QTest::newRow("Range selected") << "Range"
                                    << "selected" << true;
    QTest::newRow("Range other") << "Range"
                                 << "Some" << false;
    QTest::newRow("NotedOnly TRUE") << "NotedOnly"
                                    << "TRUE" << true;
}

void tst_TablePrintOptions::storedTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("job.tmp"));
    // The file holds only the section header and one key, with CRLF line ends.
    QVERIFY(TestEnvironment::writeFile(
        file, QStringLiteral("[TablePrint]\r\n%1=%2\r\n").arg(key, text).toUtf8()));
    TablePrintOptions read;
    TablePrintOptions::ReadWriteTablePrintOptions(0, read, file);
    // Picks the field that the row's key names; any key other than Footnotes and Range means
    // NotedOnly.
    const bool value = key == QLatin1String("Footnotes") ? read.Footnotes
        : key == QLatin1String("Range")                  ? read.Range
                                                         : read.NotedOnly;
    QCOMPARE(value, loaded);
}

QTEST_GUILESS_MAIN(tst_TablePrintOptions)
#include "tst_TablePrintOptions.moc"
