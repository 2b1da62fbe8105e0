// Tests of the record cutter, the record and value checks, the record editor
// check and the field captions.
#include "TestEnvironment.h"
#include "import/ParseLabData.h"
#include "platform/ScriptedPrompts.h"

#include <QScopeGuard>
#include <QTest>

using ParseLabData::RecordFields;

namespace {

// The default fixed-width layout: 1-16, 17-26, 27-36, 37-46, 47-56, mm/dd/yyyy.
clsMergeFormat fixedFormat()
{
    // A default-constructed format filled in for the five fields in position order: adverse event,
    // drug, number of AEs, number at risk, date.
    clsMergeFormat f;
    // Starts are 1-based. Each end is start + length - 1, for example 47 + 10 - 1 = 56 for the
    // date.
    const int starts[5] = {1, 17, 27, 37, 47};
    const int lengths[5] = {16, 10, 10, 10, 10};
    for (int i = 0; i < 5; ++i) {
        f.Fields[i].Entry = MergeValue(i + 1);
        f.Fields[i].Start = MergeValue(starts[i]);
        f.Fields[i].FieldLength = MergeValue(lengths[i]);
        f.Fields[i].FieldEnd = MergeValue(starts[i] + lengths[i] - 1);
    }
    // Index 5 reads mm/dd/yyyy, as the messages of the date rows below show.
    f.DateFormat = 5;
    return f;
}

// The fixed-width places stay from fixedFormat; entries give the 1-based column each field is cut
// from.
clsMergeFormat delimitedFormat(const QString& delimiter, const QList<int>& entries)
{
    clsMergeFormat f = fixedFormat();
    f.Delimited = true;
    f.Delimiter = delimiter;
    for (int i = 0; i < 5; ++i)
        f.Fields[i].Entry = MergeValue(entries.at(i));
    return f;
}

// A fixed-width line of the default layout, each value padded with blanks to
// its width in characters.
QString fixedLine(const QStringList& values)
{
    const int widths[5] = {16, 10, 10, 10, 10};
    QString line;
    for (int i = 0; i < values.size(); ++i) {
        QString v = values.at(i);
        // Width counts code points, so a character outside the BMP, two UTF-16 units, pads like
        // one letter.
        const int chars = int(v.toUcs4().size());
        // A value wider than its field is not cut; it pushes the later fields to the right.
        line += v + QString(std::max(0, widths[i] - chars), QLatin1Char(' '));
    }
    return line;
}

// Values in field position order, the order the expected lists use.
QStringList valuesOf(const RecordFields& r)
{
    return {r.adverseEvent, r.drug, r.numAEs, r.numRisk, r.date};
}

} // namespace

class tst_ParseLabData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void extractFixed_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("values");
        // One character stored as a surrogate pair.
        const QString pill = QString::fromUtf8("\xF0\x9F\x92\x8A"); // outside the BMP
        QTest::newRow("full line") << fixedLine({"Headache", "Aspirin", "3", "120", "12/25/2001"})
                                   << QStringList {"Headache", "Aspirin", "3", "120", "12/25/2001"};
        // Blanks outside the quotes are trimmed first; the blank inside them survives.
        QTest::newRow("quotes removed after trimming")
            << fixedLine({"\" Rash\"", "\"Asp\"", "3", "120", "12/25/2001"})
            << QStringList {" Rash", "Asp", "3", "120", "12/25/2001"};
        QTest::newRow("apostrophes and commas kept")
            << fixedLine({"Crohn's, acute", "O'Neil,X", "1", "2", "1/2/2003"})
            << QStringList {"Crohn's, acute", "O'Neil,X", "1", "2", "1/2/2003"};
        // Fixed widths count characters, not UTF-8 bytes or UTF-16 units.
        QTest::newRow("non-ASCII counted in characters")
            << fixedLine({"Ménière", "Æbleåøß", "1", "2", "1/2/2003"})
            << QStringList {"Ménière", "Æbleåøß", "1", "2", "1/2/2003"};
        QTest::newRow("character outside the BMP is one character")
            << fixedLine({pill + "pill", "x" + pill, "1", "2", "1/2/2003"})
            << QStringList {pill + "pill", "x" + pill, "1", "2", "1/2/2003"};
        // The line ends four characters into the drug's field, which starts at column 17. The drug
        // is cut short, and the later fields are empty with no error.
        QTest::newRow("line shorter than the later fields") << QStringLiteral(
            "Headache        Aspi") << QStringList {"Headache", "Aspi", "", "", ""};
        QTest::newRow("empty line") << QString() << QStringList {"", "", "", "", ""};
    }
    void extractFixed()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, values);
        RecordFields r;
        QString error;
        const QString before = line;
        // ExtractRecordFields fills r and reports through error, which stays empty on every
        // fixed-width row.
        ParseLabData::ExtractRecordFields(r, line, fixedFormat(), error);
        QCOMPARE(valuesOf(r), values);
        QCOMPARE(error, QString());
        // The line passed in is left untouched.
        QCOMPARE(line, before);
    }

    void extractDelimited_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QList<int>>("entries");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("error");
        const QList<int> inOrder {1, 2, 3, 4, 5};
        const QString ok;
        // <CSV> honours quotes, so commas and apostrophes inside a quoted field stay part of it.
        QTest::newRow("csv with quoted delimiter and apostrophe")
            << "<CSV>" << inOrder << "\"Crohn's, acute\",\"Smith, J\",3,120,12/25/2001"
            << QStringList {"Crohn's, acute", "Smith, J", "3", "120", "12/25/2001"} << ok;
        // The doubled quote in ab""cd does not survive as a single quote, so the value is abcd.
        // The unquoted " x " is trimmed.
        QTest::newRow("csv doubled quotes are removed")
            << "<CSV>" << inOrder << "\"ab\"\"cd\", x ,1,2,1/2/2003"
            << QStringList {"abcd", "x", "1", "2", "1/2/2003"} << ok;
        // Entries {2, 1, 5, 4, 3} take the adverse event from column 2, the drug from 1, the AEs
        // from 5, at risk from 4 and the date from 3.
        QTest::newRow("tab with columns in another order")
            << "<tab>" << QList<int> {2, 1, 5, 4, 3} << "Aspirin\tRash\t12/25/2001\t120\t3"
            << QStringList {"Rash", "Aspirin", "3", "120", "12/25/2001"} << ok;
        QTest::newRow("space") << "<space>" << inOrder << "Rash Aspirin 3 120 12/25/2001"
                               << QStringList {"Rash", "Aspirin", "3", "120", "12/25/2001"} << ok;
        // With a plain delimiter the quotes inside a field are dropped and the rest of the field
        // kept.
        QTest::newRow("semicolon with quotes inside a field")
            << ";" << inOrder << "Ménière \"x\";Æble;3;120;12/25/2001"
            << QStringList {"Ménière x", "Æble", "3", "120", "12/25/2001"} << ok;
        // A plain comma knows no quotes: "Smith, J" splits into two columns, each trimmed and
        // stripped of its quote.
        QTest::newRow("plain comma cuts inside quotes")
            << "," << inOrder << "\"Smith, J\",x,1,2" << QStringList {"Smith", "J", "x", "1", "2"}
            << ok;
        // Two fields may take the same column.
        QTest::newRow("two fields on one column")
            << "<CSV>" << QList<int> {1, 1, 2, 3, 4} << "Rash,3,120,1/2/2003"
            << QStringList {"Rash", "Rash", "3", "120", "1/2/2003"} << ok;
        // A column past the end of the line gives an empty value, not an error.
        QTest::newRow("entry beyond the columns is empty")
            << "<CSV>" << QList<int> {1, 2, 3, 4, 9} << "Rash,Aspirin,3,120,12/25/2001"
            << QStringList {"Rash", "Aspirin", "3", "120", ""} << ok;
        // The splitter fails at the character after the closing quote; the columns read before it
        // are still assigned, and the rest stay empty.
        QTest::newRow("columns before a split failure are used")
            << "<CSV>" << inOrder << "Rash,\"Asp\"x,3" << QStringList {"Rash", "Asp", "", "", ""}
            << "Illegal delimiter, expecting (,) but got (x).";
        // An unterminated quote leaves every value empty.
        QTest::newRow("unterminated quote")
            << "<CSV>" << inOrder << "\"Rash,Aspirin" << QStringList {"", "", "", "", ""}
            << "Unterminated quoted string";
        // Trimming removes blanks only, so tabs at a value's edge stay.
        QTest::newRow("tabs at a value's edge stay")
            << "," << inOrder << "\tRash\t, Aspirin ,1,2,1/2/2003"
            << QStringList {"\tRash\t", "Aspirin", "1", "2", "1/2/2003"} << ok;
        // The NUL stays in the value, but the record gets an error naming its field.
        QTest::newRow("NUL in a name")
            << "<CSV>" << inOrder << QString("Ra") + QChar(0) + "sh,Aspirin,1,2,1/2/2003"
            << QStringList {QString("Ra") + QChar(0) + "sh", "Aspirin", "1", "2", "1/2/2003"}
            << "Adverse Event contains a NUL character.";
        // Entry 0 names no column. That field stays empty and is reported, while the others are
        // still cut.
        QTest::newRow("entry 0 cannot cut")
            << "<CSV>" << QList<int> {1, 0, 3, 4, 5} << "Rash,Aspirin,3,120,12/25/2001"
            << QStringList {"Rash", "", "3", "120", "12/25/2001"}
            << "Merge format cannot cut the Drug field.";
    }
    void extractDelimited()
    {
        QFETCH(QString, delimiter);
        QFETCH(QList<int>, entries);
        QFETCH(QString, line);
        QFETCH(QStringList, values);
        QFETCH(QString, error);
        RecordFields r;
        QString err;
        ParseLabData::ExtractRecordFields(r, line, delimitedFormat(delimiter, entries), err);
        QCOMPARE(valuesOf(r), values);
        QCOMPARE(err, error);
    }

    // A format that cannot cut a line rejects it instead of storing a record.
    void unusableFixedFormat_data()
    {
        // Only the drug's place is changed; the other fields keep the default layout.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("rejected");
        // Start 0 lies before column 1, so the drug cannot be cut.
        QTest::newRow("start 0") << 0 << 5 << true;
        QTest::newRow("negative length") << 17 << -1 << true;
        // A zero length is allowed and gives an empty drug.
        QTest::newRow("length 0 gives an empty value") << 17 << 0 << false;
    }
    void unusableFixedFormat()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(bool, rejected);
        clsMergeFormat f = fixedFormat();
        f.Field(clsMergeFormat::Drug).Start = MergeValue(start);
        f.Field(clsMergeFormat::Drug).FieldLength = MergeValue(length);
        RecordFields r;
        QString error;
        ParseLabData::ExtractRecordFields(
            r, fixedLine({"Rash", "Aspirin", "1", "2", "1/2/2003"}), f, error);
        QCOMPARE(error.isEmpty(), !rejected);
        if (rejected)
            QCOMPARE(error, QStringLiteral("Merge format cannot cut the Drug field."));
        // The drug is empty whether or not the format was refused, and the adverse event is cut
        // either way.
        QCOMPARE(r.drug, QString());
        QCOMPARE(r.adverseEvent, QStringLiteral("Rash"));
    }

    void nameLengths_data()
    {
        QTest::addColumn<QString>("adverseEvent");
        QTest::addColumn<QString>("drug");
        QTest::addColumn<QString>("error");
        // Limits of 64 characters for an adverse event and 32 for a drug.
        const QString aeMsg = QStringLiteral("Adverse Event entry exceeds maximum length of 64");
        const QString drugMsg = QStringLiteral("Drug entry exceeds maximum length of 32");
        const QString pill = QString::fromUtf8("\xF0\x9F\x92\x8A");
        QTest::newRow("64 and 32 pass") << QString(64, 'a') << QString(32, 'd') << QString();
        QTest::newRow("65 fails") << QString(65, 'a') << "d" << aeMsg;
        QTest::newRow("33 fails") << "a" << QString(33, 'd') << drugMsg;
        // With both names too long, the drug's message is the one kept.
        QTest::newRow("both: the drug's message")
            << QString(65, 'a') << QString(33, 'd') << drugMsg;
        QTest::newRow("64 non-ASCII letters pass") << QString(64, QChar(0xE9)) << "d" << QString();
        // 32 surrogate pairs are 64 UTF-16 units, yet they pass: the length counts characters.
        QTest::newRow("32 characters outside the BMP pass")
            << "a" << pill.repeated(32) << QString();
        QTest::newRow("33 characters outside the BMP fail") << "a" << pill.repeated(33) << drugMsg;
    }
    void nameLengths()
    {
        QFETCH(QString, adverseEvent);
        QFETCH(QString, drug);
        QFETCH(QString, error);
        // Tab-delimited, so names of any length reach the length check uncut.
        const QString line = adverseEvent + "\t" + drug + "\t1\t2\t1/2/2003";
        RecordFields r;
        QString err;
        ParseLabData::ExtractRecordFields(r, line, delimitedFormat("<tab>", {1, 2, 3, 4, 5}), err);
        QCOMPARE(err, error);
        QCOMPARE(r.adverseEvent, adverseEvent); // never shortened
        QCOMPARE(r.drug, drug);
    }

    // A split failure is the message; the lengths are then not looked at.
    void splitterMessageKeptOverLength()
    {
        RecordFields r;
        QString err;
        // 70 characters exceed the adverse event limit, but the split failure after the second
        // field is the message reported.
        ParseLabData::ExtractRecordFields(
            r, QString(70, 'a') + ",\"b\"x", delimitedFormat("<CSV>", {1, 2, 3, 4, 5}), err);
        QCOMPARE(err, QStringLiteral("Illegal delimiter, expecting (,) but got (x)."));
    }

    void validateSampleValues_data()
    {
        QTest::addColumn<QStringList>("values"); // AE, drug, # of AEs, # at risk
        // entity names the second field in messages, as in "Missing Location name."
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("error");
        const QString ok;
        QTest::newRow("valid") << QStringList {"Rash", "Aspirin", "3", "120"} << "Drug" << ok;
        // Counts may carry blanks, a sign and decimals.
        QTest::newRow("valid with blanks, sign and decimals")
            << QStringList {"Crohn's", "Ménière", " -3 ", "1.5"} << "Drug" << ok;
        QTest::newRow("at risk missing") << QStringList {"Rash", "Aspirin", "3", ""} << "Drug"
                                         << "Invalid or missing value for Number At Risk.";
        // Both counts are bad; the message names the number of adverse events.
        QTest::newRow("both counts missing: AEs reported")
            << QStringList {"Rash", "Aspirin", "", "x"} << "Drug"
            << "Invalid or missing value for Number of Adverse Events.";
        QTest::newRow("AE missing") << QStringList {"", "Aspirin", "3", "4"} << "Drug"
                                    << "Missing Adverse Event name.";
        QTest::newRow("AE with pipe") << QStringList {"a|b", "Aspirin", "3", "4"} << "Drug"
                                      << "The characters |*~ may not appear as Adverse Events.";
        QTest::newRow("AE with star") << QStringList {"a*", "Aspirin", "3", "4"} << "Drug"
                                      << "The characters |*~ may not appear as Adverse Events.";
        QTest::newRow("AE bracket first")
            << QStringList {"[a]", "Aspirin", "3", "4"} << "Drug"
            << "Cannot have '[' as first character for Adverse Events.";
        QTest::newRow("AE lone tilde")
            << QStringList {"~", "Aspirin", "3", "4"} << "Drug"
            << "Cannot have '~' as the only character in Adverse Events.";
        QTest::newRow("drug missing") << QStringList {"Rash", "", "3", "4"} << "Drug"
                                      << "Missing Drug name.";
        QTest::newRow("drug with tilde") << QStringList {"Rash", "a~b", "3", "4"} << "Drug"
                                         << "The characters |*~ may not appear as Drugs.";
        // The expected message carries two blanks before Drugs, as ValidateSampleValues writes it.
        QTest::newRow("drug bracket first, two blanks")
            << QStringList {"Rash", "[x", "3", "4"} << "Drug"
            << "Cannot have '[' as first character for  Drugs.";
        QTest::newRow("drug lone tilde") << QStringList {"Rash", "~", "3", "4"} << "Drug"
                                         << "Cannot have '~' as the only character in Drugs.";
        QTest::newRow("entity name in messages") << QStringList {"Rash", "", "3", "4"} << "Location"
                                                 << "Missing Location name.";
        // Every value fails here, and the message kept is the drug's, from the last check.
        QTest::newRow("last failing check wins")
            << QStringList {"", "~", "x", "y"} << "Drug"
            << "Cannot have '~' as the only character in Drugs.";
        // An analysis takes a count of any size (the engines' data file carries every
        // double), and a short text keeps it.
        QTest::newRow("seventeen digits an analysis takes")
            << QStringList {"Rash", "Aspirin", "9e16", "4"} << "Drug" << ok;
        // -8e15 stands for sixteen digits in five characters.
        QTest::newRow("sixteen digits, negative")
            << QStringList {"Rash", "Aspirin", "-8e15", "4"} << "Drug" << ok;
        // The text kept beside a count is never cut: a longer one is refused.
        QTest::newRow("fifteen characters kept")
            << QStringList {"Rash", "Aspirin", "123456789012345", "-12345678901234"} << "Drug"
            << ok;
        // The limit is on the text, not the digits: 1234567890123456 has sixteen characters and is
        // refused.
        QTest::newRow("sixteen characters of AEs")
            << QStringList {"Rash", "Aspirin", "1234567890123456", "4"} << "Drug"
            << "Number of Adverse Events \"1234567890123456\" is too long to be kept whole: a "
               "count is kept with its text of at most 15 characters.";
        // 0000000000001.50 is a small value but sixteen characters long, so it is refused.
        QTest::newRow("sixteen characters at risk, counted in characters")
            << QStringList {"Rash", "Aspirin", "3", "0000000000001.50"} << "Drug"
            << "Number At Risk \"0000000000001.50\" is too long to be kept whole: a "
               "count is kept with its text of at most 15 characters.";
        // 1e17 stands for eighteen digits in four characters, and a double holds it exactly.
        QTest::newRow("1e17 has 18 digits")
            << QStringList {"Rash", "Aspirin", "1e17", "4"} << "Drug" << ok;
        QTest::newRow("negative, 17 digits")
            << QStringList {"Rash", "Aspirin", "-1e16", "4"} << "Drug" << ok;
        QTest::newRow("1e20 at risk")
            << QStringList {"Rash", "Aspirin", "3", "1e20"} << "Drug" << ok;
        // 1e22 is still held exactly by a double.
        QTest::newRow("23 digits at risk, a double exactly")
            << QStringList {"Rash", "Aspirin", "3", "1e22"} << "Drug" << ok;
        // 3.4e38 cannot be kept exactly, so the reason follows the missing-value message; both
        // counts fail, and the AEs are named.
        QTest::newRow("39 digits of both, AEs reported")
            << QStringList {"Rash", "Aspirin", "3.4e38", "3.4e38"} << "Drug"
            << "Invalid or missing value for Number of Adverse Events. \"3.4e38\" is too large to "
               "be kept exactly.";
        // inf is refused as not a number.
        QTest::newRow("infinity is not a count")
            << QStringList {"Rash", "Aspirin", "inf", "4"} << "Drug"
            << "Invalid or missing value for Number of Adverse Events. \"inf\" is not a number.";
    }
    void validateSampleValues()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, entity);
        QFETCH(QString, error);
        RecordFields r;
        // Only the four values the check reads are set; the date is left empty.
        r.adverseEvent = values.at(0);
        r.drug = values.at(1);
        r.numAEs = values.at(2);
        r.numRisk = values.at(3);
        QString err;
        QCOMPARE(ParseLabData::ValidateSampleValues(r, err, entity), error.isEmpty());
        QCOMPARE(err, error);
    }

    void countValue_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "C"
                               << "120" << true << 120.0;
        QTest::newRow("blanks and sign") << "C"
                                         << "  -3 " << true << -3.0;
        QTest::newRow("decimal point") << "C"
                                       << "2.5" << true << 2.5;
        // An empty text is not a count.
        QTest::newRow("empty") << "C"
                               << "" << false << 0.0;
        QTest::newRow("letters") << "C"
                                 << "12a" << false << 0.0;
        QTest::newRow("nan") << "C"
                             << "nan" << false << 0.0;
        // 1.25 cannot be a German grouping, so the point reads as a decimal point; 1.234 could be
        // either and is refused.
        QTest::newRow("decimal point in a decimal-comma locale") << "de_DE"
                                                                 << "1.25" << true << 1.25;
        QTest::newRow("decimal comma") << "de_DE"
                                       << "1,5" << true << 1.5;
        QTest::newRow("grouped or the point: refused") << "de_DE"
                                                       << "1.234" << false << 0.0;
        // 3.5e38 is beyond single precision and no double equals it exactly, so it is refused.
        QTest::newRow("beyond single precision, no double exactly") << "C"
                                                                    << "3.5e38" << false << 0.0;
        // 1e17 lies above 2^53 but is a double exactly, so it is accepted.
        QTest::newRow("beyond 2^53, a double exactly") << "C"
                                                       << "1e17" << true << 1e17;
        // 1e400 overflows a double and is refused, as is its negative.
        QTest::newRow("beyond the doubles") << "C"
                                            << "1e400" << false << 0.0;
        QTest::newRow("beyond the doubles, negative") << "C"
                                                      << "-1e400" << false << 0.0;
    }
    void countValue()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // The current default, restored after the call so the next row starts in the locale it
        // had.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // Starts as the opposite of the expected flag, so the compare proves CountValue set it.
        bool read = !ok;
        const double got = ParseLabData::CountValue(text, &read);
        QLocale::setDefault(before);
        // A refused count returns 0.
        QCOMPARE(got, value);
        QCOMPARE(read, ok);
    }

    // The whole road of one line: cut, parse the date, check the values.
    void validateRecord_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("dateFormat");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("error");
        // The parsed date text is rewritten as yyyymmdd, here 20011225.
        QTest::newRow("valid") << "Rash,Aspirin,3,120,12/25/2001" << 5 << QDate(2001, 12, 25)
                               << "20011225" << QString();
        // Format 0 reads 25/12/01 as 25 December 2001.
        QTest::newRow("two-digit year")
            << "Rash,Aspirin,3,120,25/12/01" << 0 << QDate(2001, 12, 25) << "20011225" << QString();
        // A German spreadsheet writes day first with dots.
        QTest::newRow("dots, day first") << "Rash,Aspirin,3,120,28.03.2010" << 1
                                         << QDate(2010, 3, 28) << "20100328" << QString();
        // An impossible day is refused, not rolled over into the next month; the text is still
        // rewritten, to 20010431.
        QTest::newRow("31 April rejected, not 1 May")
            << "Rash,Aspirin,3,120,04/31/2001" << 5 << QDate() << "20010431"
            << "Illegal entry in day portion of date (found \"04/31/2001\", expected mm/dd/yyyy)";
        // Format 11 reads yyyymmdd, and 2001 is no leap year.
        QTest::newRow("29 February 2001 rejected")
            << "Rash,Aspirin,3,120,20010229" << 11 << QDate() << "20010229"
            << "Illegal entry in day portion of date (found \"20010229\", expected yyyymmdd)";
        QTest::newRow("month 13 rejected")
            << "Rash,Aspirin,3,120,13/01/2001" << 5 << QDate() << "20011301"
            << "Illegal entry in month portion of date (found \"13/01/2001\", expected "
               "mm/dd/yyyy)";
        // The date parses and then the value check fails; reportDate is not compared on this row.
        QTest::newRow("good date, bad value")
            << "Rash,,3,120,12/25/2001" << 5 << QDate(2001, 12, 25) << "20011225"
            << "Missing Drug name.";
        // Digits with no separators do not fit mm/dd/yyyy.
        QTest::newRow("wrong date format")
            << "Rash,Aspirin,3,120,20011225" << 5 << QDate() << "20011225"
            << "Missing slashes, dots or dashes between month, day and year (found "
               "\"20011225\", expected mm/dd/yyyy)";
    }
    void validateRecord()
    {
        QFETCH(QString, line);
        QFETCH(int, dateFormat);
        QFETCH(QDate, date);
        QFETCH(QString, dateText);
        QFETCH(QString, error);
        clsMergeFormat f = delimitedFormat("<CSV>", {1, 2, 3, 4, 5});
        f.DateFormat = qint16(dateFormat);
        RecordFields r;
        QString err;
        ParseLabData::ExtractRecordFields(r, line, f, err);
        // Every row cuts cleanly, so any failure comes from ValidateRecord.
        QCOMPARE(err, QString());
        QCOMPARE(ParseLabData::ValidateRecord(r, f, err, QStringLiteral("Drug")), error.isEmpty());
        QCOMPARE(err, error);
        QCOMPARE(r.date, dateText);
        // reportDate is checked when the record is accepted, and must be invalid where the date
        // was refused.
        if (error.isEmpty())
            QCOMPARE(r.reportDate, date);
        else if (!date.isValid())
            QVERIFY(!r.reportDate.isValid());
    }

    void validateEditFields_data()
    {
        QTest::addColumn<QStringList>("typed");      // AE, drug, # of AEs, # at risk, date
        QTest::addColumn<QStringList>("normalised"); // the four texts written back
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("reason"); // empty when accepted
        // Blanks are trimmed, then the quotes removed, and an ISO date is accepted.
        QTest::newRow("ISO date, blanks and quotes removed")
            << QStringList {" \"Rash\" ", " Aspirin", " 3 ", "120 ", "2001-12-25"}
            << QStringList {"Rash", "Aspirin", "3", "120"} << QDate(2001, 12, 25) << QString();
        // The date as the test's locale writes it in short format is accepted.
        QTest::newRow("locale date")
            << QStringList {"Rash", "Aspirin", "3", "120",
                   QLocale().toString(QDate(2003, 2, 1), QLocale::ShortFormat)}
            << QStringList {"Rash", "Aspirin", "3", "120"} << QDate(2003, 2, 1) << QString();
        // The tests run in the C locale, as a fresh machine does: month first.
        QTest::newRow("mm/dd/yyyy in the C locale")
            << QStringList {"Rash", "Aspirin", "3", "120", "03/28/2022"}
            << QStringList {"Rash", "Aspirin", "3", "120"} << QDate(2022, 3, 28) << QString();
        // In the C locale 03/04/2018 is read month first.
        QTest::newRow("03/04/2018 is 4 March")
            << QStringList {"Rash", "Aspirin", "3", "120", "03/04/2018"}
            << QStringList {"Rash", "Aspirin", "3", "120"} << QDate(2018, 3, 4) << QString();
        // The editor cuts names to 64 and 32 characters without a message, unlike the merge's
        // record check, which refuses them.
        QTest::newRow("long names cut silently")
            << QStringList {QString(65, 'a'), QString(40, 'd'), "1", "2", "2001-01-01"}
            << QStringList {QString(64, 'a'), QString(32, 'd'), "1", "2"} << QDate(2001, 1, 1)
            << QString();
        QTest::newRow("apostrophe and non-ASCII kept")
            << QStringList {"Crohn's", "Ménière", "1", "2", "2001-01-01"}
            << QStringList {"Crohn's", "Ménière", "1", "2"} << QDate(2001, 1, 1) << QString();
        // A refused date says why, and in which order a date is typed.
        QTest::newRow("invalid date")
            << QStringList {"Rash", "Aspirin", "3", "120", "2001-04-31"} << QStringList {}
            << QDate()
            << "Invalid Date entry. \"2001-04-31\" is not a date of the calendar.\r\n"
               "Type the date as mm/dd/yyyy, for example 03/15/2010.";
        // A blank date is reported as no date typed.
        QTest::newRow("no date") << QStringList {"Rash", "Aspirin", "3", "120", " "}
                                 << QStringList {} << QDate()
                                 << "Invalid Date entry. No date was typed.\r\n"
                                    "Type the date as mm/dd/yyyy, for example 03/15/2010.";
        // A count written as 1e20 is accepted and kept as typed.
        QTest::newRow("a count of 21 digits")
            << QStringList {"Rash", "Aspirin", "1e20", "120", "2001-01-01"}
            << QStringList {"Rash", "Aspirin", "1e20", "120"} << QDate(2001, 1, 1) << QString();
        const QString controls
            = QStringLiteral("Line breaks, tabs and other control characters may not appear in ");
        // An inner line break is refused.
        QTest::newRow("pasted line break in an adverse event")
            << QStringList {"Rash\r\nItch", "Aspirin", "3", "120", "2001-01-01"} << QStringList {}
            << QDate() << controls + "Adverse Events.";
        QTest::newRow("tab in a drug")
            << QStringList {"Rash", "Asp\tirin", "3", "120", "2001-01-01"} << QStringList {}
            << QDate() << controls + "Drugs.";
        // U+0085 is a C1 control and is refused like a tab.
        QTest::newRow("other control character")
            << QStringList {"Rash", QStringLiteral("Asp\u0085irin"), "3", "120", "2001-01-01"}
            << QStringList {} << QDate() << controls + "Drugs.";
        // Control characters at the end are trimmed, so only inner ones are refused.
        QTest::newRow("line break at the end is trimmed")
            << QStringList {"Rash\n", "Aspirin\t", "3", "120", "2001-01-01"}
            << QStringList {"Rash", "Aspirin", "3", "120"} << QDate(2001, 1, 1) << QString();
        // The name's control character is reported although the date is also bad.
        QTest::newRow("control character before a bad date")
            << QStringList {"Ra\x01sh", "Aspirin", "3", "120", "nonsense"} << QStringList {}
            << QDate() << controls + "Adverse Events.";
        // A count that is no number is reported before the bad date, and the example decimal is
        // the locale's own 2.5.
        QTest::newRow("value check before the date")
            << QStringList {"Rash", "Aspirin", "x", "120", "nonsense"} << QStringList {} << QDate()
            << "Invalid or missing value for Number of Adverse Events. \"x\" is no number as "
               "this desktop writes numbers (for example 12 or "
                + QLocale().toString(2.5) + ").";
        // A blank count is missing.
        QTest::newRow("count left blank")
            << QStringList {"Rash", "Aspirin", "3", " ", "2001-01-01"} << QStringList {} << QDate()
            << "Invalid or missing value for Number At Risk.";
    }
    void validateEditFields()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, normalised);
        QFETCH(QDate, date);
        QFETCH(QString, reason);
        // Records any message shown instead of showing it.
        ScriptedPrompts prompts;
        // EditFields holds the five typed texts; ValidateEditFields writes the four normalised
        // ones back into it.
        ParseLabData::EditFields fields {
            typed.at(0), typed.at(1), typed.at(2), typed.at(3), typed.at(4)};
        QDate got;
        // The date read comes back through the pointer.
        const bool ok = ParseLabData::ValidateEditFields(fields, QStringLiteral("Drug"), &got);
        QCOMPARE(ok, reason.isEmpty());
        const QStringList after {fields.adverseEvent, fields.drug, fields.numAEs, fields.numRisk};
        if (ok) {
            QCOMPARE(after, normalised);
            QCOMPARE(got, date);
            // When a record is accepted, nothing is shown.
            QVERIFY(prompts.shown.isEmpty());
        } else {
            QCOMPARE(after, typed.mid(0, 4)); // left as typed
            QCOMPARE(prompts.shown.size(), 1);
            const Prompt::Message& m = prompts.shown.at(0);
            QCOMPARE(m.title, QStringLiteral("Validity Test"));
            // The prompt follows the reason with a line asking to correct it and try again.
            QCOMPARE(m.text, reason + QStringLiteral("\r\nPlease correct it and try again."));
            QCOMPARE(m.icon, Prompt::Icon::Exclamation);
            QCOMPARE(m.buttons, Prompt::Buttons::Ok);
        }
    }

    // The record editor reads typed counts in the user's locale only; a file's
    // counts may also take the point.
    void editorCountsInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "2,5" << true << 2.5;
        QTest::newRow("whole number") << "12" << true << 12.0;
        // The editor reads 1.234 as German grouping, 1234, although reading from a file refuses
        // it.
        QTest::newRow("grouped thousands") << "1.234" << true << 1234.0;
        // A typed decimal point is refused on a German desktop.
        QTest::newRow("decimal point is no number") << "2.5" << false << 0.0;
        QTest::newRow("a count with the point") << "300.5" << false << 0.0;
    }
    void editorCountsInTheUsersLocale()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        const QLocale before;
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        // Restores the locale even when a compare returns early.
        const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
        // Starts opposite to the expected flag, so the compare proves it was set.
        bool ok = !accepted;
        QCOMPARE(ParseLabData::TypedCountValue(typed, &ok), value);
        QCOMPARE(ok, accepted);
        ScriptedPrompts prompts;
        ParseLabData::EditFields fields {QStringLiteral("Rash"), QStringLiteral("Aspirin"), typed,
            QStringLiteral("120"), QStringLiteral("2001-01-01")};
        // The whole editor check agrees with TypedCountValue on the same text.
        QCOMPARE(ParseLabData::ValidateEditFields(fields, QStringLiteral("Drug")), accepted);
        // Refused, it says what was typed and how this desktop writes numbers.
        if (!accepted)
            QCOMPARE(prompts.shown.at(0).text,
                QStringLiteral("Invalid or missing value for Number of Adverse Events. \"%1\" is "
                               "no number as this desktop writes numbers (for example 12 or "
                               "2,5).\r\nPlease correct it and try again.")
                    .arg(typed));
        // The same text in a file may take the point.
        QCOMPARE(ParseLabData::CountValue(QStringLiteral("2.5")), 2.5);
    }

    // One rule for a name wherever it enters the study: the record editor, the
    // merge's record check and the check of a single cut value (the merge's
    // fast path and its preview) accept and refuse alike, for the same reason.
    void aNameFollowsOneRuleEverywhere_data()
    {
        QTest::addColumn<bool>("drug");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason"); // empty when accepted
        const QString controls
            = QStringLiteral("Line breaks, tabs and other control characters may not appear in ");
        const QString aes = controls + "Adverse Events.";
        QTest::newRow("plain") << false << "Ménière, severe"
                               << "";
        // The zero-width joiner and the no-break space are not refused as controls.
        QTest::newRow("zero-width joiner") << false << QStringLiteral("a\u200Db") << "";
        QTest::newRow("no-break space") << true << QStringLiteral("Asp\u00A0irin") << "";
        QTest::newRow("tab") << false << "Ra\tsh" << aes;
        QTest::newRow("line feed") << false << "Ra\nsh" << aes;
        QTest::newRow("carriage return") << true << "Asp\ririn" << controls + "Drugs.";
        QTest::newRow("C0 control") << false << "Ra\x01sh" << aes;
        QTest::newRow("DEL") << true << "Asp\x7Firin" << controls + "Drugs.";
        QTest::newRow("C1 control") << false << QStringLiteral("Ra\u0085sh") << aes;
        // Line and paragraph separators are refused like line breaks.
        QTest::newRow("line separator") << false << QStringLiteral("Ra\u2028sh") << aes;
        QTest::newRow("paragraph separator")
            << true << QStringLiteral("Asp\u2029irin") << controls + "Drugs.";
        QTest::newRow("forbidden character") << true << "Asp|irin"
                                             << "The characters |*~ may not appear as Drugs.";
        QTest::newRow("leading bracket")
            << false << "[Rash"
            << "Cannot have '[' as first character for Adverse Events.";
        // The bracket check fails too, but the control character check comes later and its message
        // is kept.
        QTest::newRow("bracket and tab: the last check speaks") << false << "[Ra\tsh" << aes;
    }
    void aNameFollowsOneRuleEverywhere()
    {
        QFETCH(bool, drug);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // NameProblem returns the reason, empty when the name is accepted.
        QCOMPARE(ParseLabData::NameProblem(name, drug, QStringLiteral("Drug")), reason);

        // The record editor.
        ScriptedPrompts prompts;
        ParseLabData::EditFields fields {drug ? QStringLiteral("Rash") : name,
            drug ? name : QStringLiteral("Aspirin"), "3", "120", "2001-01-01"};
        QCOMPARE(
            ParseLabData::ValidateEditFields(fields, QStringLiteral("Drug")), reason.isEmpty());
        // Only the prompt's first line, before the added request, is the reason.
        QCOMPARE(
            prompts.shown.isEmpty() ? QString() : prompts.shown.first().text.section('\r', 0, 0),
            reason);

        // The merge's record check.
        RecordFields record;
        record.adverseEvent = drug ? QStringLiteral("Rash") : name;
        record.drug = drug ? name : QStringLiteral("Aspirin");
        record.numAEs = QStringLiteral("3");
        record.numRisk = QStringLiteral("120");
        // A date that fixedFormat's mm/dd/yyyy reads.
        record.date = QStringLiteral("01/01/2001");
        QString error;
        QCOMPARE(ParseLabData::ValidateRecord(record, fixedFormat(), error, QStringLiteral("Drug")),
            reason.isEmpty());
        QCOMPARE(error, reason);

        // One cut value on its own.
        QString value = name;
        // FieldAccepted takes the field position, 1 for an adverse event and 2 for a drug, and
        // only accepts or refuses.
        QCOMPARE(ParseLabData::FieldAccepted(drug ? 2 : 1, value, 5), reason.isEmpty());
    }

    void captions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << 1 << "Adverse Event";
        QTest::newRow("2") << 2 << "Drug";
        QTest::newRow("3") << 3 << "# of AEs";
        QTest::newRow("4") << 4 << "# at Risk";
        QTest::newRow("5") << 5 << "Date";
        // Positions outside 1 to 5 have no caption.
        QTest::newRow("0") << 0 << "";
        QTest::newRow("6") << 6 << "";
    }
    void captions()
    {
        QFETCH(int, position);
        QFETCH(QString, caption);
        QCOMPARE(ParseLabData::GetImportFieldNames(position), caption);
        // Each caption maps back to its position.
        if (!caption.isEmpty())
            QCOMPARE(ParseLabData::FieldIndexFromCaption(caption), position);
    }

    void fieldIndexFromCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("position");
        // Location, given as the entity name, yields the drug's position 2.
        QTest::newRow("Location") << "Location" << 2;
        // Captions must match case exactly, so drug is unknown and gives 0.
        QTest::newRow("case matters") << "drug" << 0;
        // A caption that belongs to no field gives 0.
        QTest::newRow("Syntax Check") << "Syntax Check" << 0;
    }
    void fieldIndexFromCaption()
    {
        QFETCH(QString, caption);
        QFETCH(int, position);
        QCOMPARE(ParseLabData::FieldIndexFromCaption(caption), position);
    }
};

QTEST_GUILESS_MAIN(tst_ParseLabData)
#include "tst_ParseLabData.moc"
