// tst_NumberLanguages: the number languages a merge format offers, and the
// name of the desktop's own, which says what the default reads.
#include "TestEnvironment.h"
#include "import/NumberLanguages.h"
#include "import/ReportCount.h"

#include <QTest>

#include <algorithm>

class tst_NumberLanguages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void theDesktopsEntrySaysWhatItReads_data();
    void theDesktopsEntrySaysWhatItReads();
    void everyExampleIsWhatTheLanguageReads();
};

void tst_NumberLanguages::theDesktopsEntrySaysWhatItReads_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("caption");
    // Its own form and the plain one; a German desktop cannot tell its
    // grouped "6.978" from the plain 6.978, and says it refuses it.
    QTest::newRow("German") << "de_DE"
                            << "The desktop's: 1.234,5 or 1234.5; refuses 6.978 (reads two ways)";
    QTest::newRow("English") << "en_US"
                             << "The desktop's: 1,234.5 or 1234.5";
    QTest::newRow("French") << "fr_FR" << QStringLiteral("The desktop's: 1\u202F234,5 or 1234.5");
    // The plain form is the C desktop's own.
    QTest::newRow("C") << "C"
                       << "The desktop's: 1234.5";
}

void tst_NumberLanguages::theDesktopsEntrySaysWhatItReads()
{
    QFETCH(QString, desktop);
    QFETCH(QString, caption);
    const QList<NumberLanguages::Entry> list = NumberLanguages::List(QLocale(desktop));
    QCOMPARE(list.first().name, QString());
    QCOMPARE(list.first().caption, caption);
    // The language itself, named, comes in its place among the others.
    if (desktop != QLatin1String("C")) {
        const auto named = std::find_if(list.cbegin(), list.cend(),
            [&](const NumberLanguages::Entry& entry) { return entry.name == desktop; });
        QVERIFY(named != list.cend());
        QCOMPARE(named->caption,
            NumberLanguages::Name(QLocale(desktop)) + QStringLiteral(": ")
                + NumberLanguages::Example(QLocale(desktop)));
    }
}

// Each language's example is a number a file in that language may hold: the
// language's own reading of it is 1234.5, digits of another script included
// (Arabic, Bengali and Burmese write theirs; counts are read in 0 to 9).
void tst_NumberLanguages::everyExampleIsWhatTheLanguageReads()
{
    QStringList wrong;
    for (const NumberLanguages::Entry& entry : NumberLanguages::List(QLocale::c())) {
        if (entry.name.isEmpty() || entry.name == QLatin1String("C"))
            continue;
        const QLocale language(entry.name);
        const QString example = NumberLanguages::Example(language);
        const ReportCount::Reading read
            = ReportCount::Read(example, ReportCount::Language::Named(language));
        if (!read.ok || read.value != 1234.5)
            wrong << entry.name + QStringLiteral(" ") + example;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(", "))));
}

QTEST_GUILESS_MAIN(tst_NumberLanguages)
#include "tst_NumberLanguages.moc"
