// Tests of the reasons a merge gives for its leftover lines: lines refused
// alike count as one reason whatever their texts, the most frequent come
// first with their first line, counts are grouped as the desktop groups
// numbers, and a count written against the help page's rule points there.
#include "TestEnvironment.h"
#include "import/LeftoverReasons.h"
#include "import/MergeLineCutter.h"
#include "import/MergePreviewCheck.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>

namespace {

// Comma-separated fields with quotes, in their order, dates mm/dd/yyyy.
clsMergeFormat csvFormat()
{
    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral("<CSV>");
    format.DateFormat = 5;
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = MergeValue(position);
    return format;
}

const QString Help = QStringLiteral(
    "How to write numbers in the file: see Numbers in the file on the merge's help page (F1).");
const QString Heading = QStringLiteral("Why the lines were left over, most often first:");

} // namespace

class tst_LeftoverReasons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void reasonsByKind_data();
    void reasonsByKind();
    void studyRefusalsAreAReasonToo();
    void linesTooLongAreOneReason();
    void aQuoteTheDelimiterDoesNotReadIsTheReason_data();
    void aQuoteTheDelimiterDoesNotReadIsTheReason();
};

void tst_LeftoverReasons::reasonsByKind_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QList<QByteArray>>("lines"); // line 1, 2, ...
    QTest::addColumn<QStringList>("summary");

    // A German spreadsheet export: every grouped count is one reason, told
    // by its first line.
    QList<QByteArray> german {"Rash,Aspirin,1,100,01/15/2001"};
    for (int i = 0; i < 1233; ++i)
        german << QStringLiteral("Rash,Aspirin,%1.%2,100,01/15/2001")
                      .arg(1 + i % 9)
                      .arg(100 + i % 900)
                      .toLatin1();
    QTest::newRow("grouped counts, German")
        << "de_DE" << german
        << QStringList {QStringLiteral("Why the lines were left over:"),
               QStringLiteral("1.233 lines (first at line 2): Invalid or missing value for Number "
                              "of Adverse Events. \"1.100\" could be read as 1100 or as 1.1."),
               Help};
    // Counts grouped the English way; a missing count is not a number's form.
    QList<QByteArray> english {"Rash,Aspirin,x,100,01/15/2001"};
    english += QList<QByteArray>(1200, "Rash,Aspirin,1,,01/15/2001");
    QTest::newRow("English grouping")
        << "en_US" << english
        << QStringList {Heading,
               QStringLiteral("1,200 lines (first at line 2): Invalid or missing value for "
                              "Number At Risk."),
               QStringLiteral("1 line (first at line 1): Invalid or missing value for Number of "
                              "Adverse Events. \"x\" is not a number."),
               Help};
    // Ties go to the reason met first; the same check of another field is
    // another reason; beyond three, the rest are counted together.
    QTest::newRow("most frequent first, the rest together")
        << "C"
        << QList<QByteArray> {"Rash,Aspirin,1,100,04/31/2001", "Rash,|x|,1,100,01/15/2001",
               "Rash,Aspirin,1,100,13/01/2001", "Rash,Aspirin,1,y,01/15/2001",
               "Rash,Aspirin,z,100,01/15/2001", "Rash,*,1,100,01/15/2001",
               "Rash,Aspirin,1,w,01/15/2001", "~,Aspirin,1,100,01/15/2001"}
        << QStringList {Heading,
               QStringLiteral("2 lines (first at line 2): The characters |*~ may not appear as "
                              "Drugs."),
               QStringLiteral("2 lines (first at line 4): Invalid or missing value for Number At "
                              "Risk. \"y\" is not a number."),
               QStringLiteral("1 line (first at line 1): Illegal entry in day portion of date "
                              "(found \"04/31/2001\", expected mm/dd/yyyy)"),
               QStringLiteral("3 lines for other reasons, which the Merge Data window's Syntax "
                              "Check gives line by line."),
               Help};
    // Each line is counted under its own rule, so the words of a reason hold
    // for every line it counts: the rules of names are several reasons, and
    // so are the faults of a date; the values a line held are no rule.
    QTest::newRow("each rule its own reason")
        << "C"
        << QList<QByteArray> {"Rash,Aspirin,1,100,01/15/2001", "Rash,Aspirin,1,100,01/15/2001",
               "Rash,Aspirin,1,100,01/15/2001", "Rash,Aspirin,1,100,01/15/2001",
               "Rash,Aspirin,1,100,01/15/2001", "~,Aspirin,1,100,01/15/2001",
               "Rash,Aspirin,1,100,01152001", "[Rash,Aspirin,1,100,01/15/2001",
               "Rash,Aspirin,1,100,02/30/2001", "Rash,Aspirin,1,100,01142001",
               "Rash,Aspirin,1,100,04/31/2001", "[Itch,Aspirin,1,100,01/15/2001",
               "Rash,Aspirin,1,100,13/01/2001"}
        << QStringList {Heading,
               QStringLiteral("2 lines (first at line 7): Missing slashes, dots or dashes "
                              "between month, day and year (found \"01152001\", expected "
                              "mm/dd/yyyy)"),
               QStringLiteral("2 lines (first at line 8): Cannot have '[' as first character for "
                              "Adverse Events."),
               QStringLiteral("2 lines (first at line 9): Illegal entry in day portion of date "
                              "(found \"02/30/2001\", expected mm/dd/yyyy)"),
               QStringLiteral("2 lines for other reasons, which the Merge Data window's Syntax "
                              "Check gives line by line.")};
    QTest::newRow("a line that cannot be cut, whatever character it met")
        << "C"
        << QList<QByteArray> {"\"Rash\"x,Aspirin,1,100,01/15/2001",
               "\"Rash\"y,Aspirin,1,100,01/15/2001"}
        << QStringList {QStringLiteral("Why the lines were left over:"),
               QStringLiteral("2 lines (first at line 1): Illegal delimiter, expecting (,) but got "
                              "(x).")};
    QTest::newRow("a lone ~ and a leading [ apart")
        << "C" << QList<QByteArray> {"~,Aspirin,1,100,01/15/2001", "[Rash,Aspirin,1,100,01/15/2001"}
        << QStringList {Heading,
               QStringLiteral("1 line (first at line 1): Cannot have '~' as the only character "
                              "in Adverse Events."),
               QStringLiteral("1 line (first at line 2): Cannot have '[' as first character for "
                              "Adverse Events.")};
    // A name, a date or a line that cannot be cut is not a number's form:
    // no pointer to the numbers.
    QTest::newRow("no count among them")
        << "C"
        << QList<QByteArray> {"Rash,,1,100,01/15/2001", "Rash,Aspirin,1,100,01-15-2001x",
               "\"Rash,Aspirin,1,100,01/15/2001"}
        << QStringList {Heading, QStringLiteral("1 line (first at line 1): Missing Drug name."),
               QStringLiteral("1 line (first at line 2): Non-numeric entry in year portion of "
                              "date (found \"01-15-2001x\", expected mm/dd/yyyy)"),
               QStringLiteral("1 line (first at line 3): Unterminated quoted string")};
}

void tst_LeftoverReasons::reasonsByKind()
{
    QFETCH(QString, locale);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, summary);
    QLocale::setDefault(QLocale(locale));
    LeftoverReasons reasons(csvFormat());
    const ParseLabData::Refusal none;
    qint64 refused = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The merge counts only the lines its checks refuse.
        ParseLabData::RecordFields record;
        QString error;
        ParseLabData::Refusal refusal;
        ParseLabData::ExtractRecordFields(
            record, QString::fromLatin1(lines[i]), csvFormat(), error, &refusal);
        if (error.isEmpty()
            && ParseLabData::ValidateRecord(record, csvFormat(), error, "Drug", &refusal)) {
            QCOMPARE(refusal, none);
            continue;
        }
        QVERIFY2(!(refusal == none), lines[i].constData());
        reasons.addRefused(i + 1, lines[i]);
        ++refused;
    }
    QCOMPARE(reasons.lines(), refused);
    QCOMPARE(reasons.summary(), summary);
}

// A record the study refuses for its own content is counted with the
// study's words; no line gives no summary.
void tst_LeftoverReasons::studyRefusalsAreAReasonToo()
{
    LeftoverReasons reasons(csvFormat());
    QCOMPARE(reasons.summary(), QStringList());
    const ParseLabData::Refusal study {ParseLabData::Refusal::Kind::Study, 0};
    reasons.add(4, study, QStringLiteral("Error # 19: CHECK constraint failed"));
    reasons.add(9, study, QStringLiteral("Error # 19: CHECK constraint failed"));
    QCOMPARE(reasons.summary(1),
        (QStringList {QStringLiteral("Why the lines were left over:"),
            QStringLiteral("2 lines (first at line 4): Error # 19: CHECK constraint failed")}));
}

// Lines longer than any record can be are one reason whatever their lengths,
// told with the first one's.
void tst_LeftoverReasons::linesTooLongAreOneReason()
{
    LeftoverReasons reasons(csvFormat());
    const ParseLabData::Refusal tooLong {ParseLabData::Refusal::Kind::LineTooLong, 0};
    reasons.add(3, tooLong, ParseLabData::LineTooLongReason(qint64(3) << 30));
    reasons.add(7, tooLong, ParseLabData::LineTooLongReason(qint64(1) << 27));
    QCOMPARE(reasons.summary(1),
        (QStringList {QStringLiteral("Why the lines were left over:"),
            QStringLiteral("2 lines (first at line 3): ")
                + ParseLabData::LineTooLongReason(qint64(3) << 30)}));
}

void tst_LeftoverReasons::aQuoteTheDelimiterDoesNotReadIsTheReason_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QList<QByteArray>>("lines"); // all refused for one reason, or all merged
    QTest::addColumn<QString>("reason");          // of the first line; "" when merged

    const auto cut = [](const QString& quoted, const QString& delimiter, int values) {
        return QStringLiteral("\"%1\" is in double quotes, which the delimiter %2 does not read: "
                              "the line is cut at the %2 inside them, into %3 values instead of "
                              "%4, so the values after it are taken from the wrong columns. ")
            .arg(quoted, delimiter, QString::number(values), QString::number(values - 1));
    };
    const QString toCsv
        = QStringLiteral("<CSV> is the delimiter for comma-separated values with quotes.");
    const QString onlyCsv = QStringLiteral("Only <CSV>, for comma-separated values, reads quotes.");
    // A quoted comma moves the values after it: whatever check then refused
    // them ("Aspirin" as a count, "40" as a date), the quote is the reason,
    // one for every such line.
    QTest::newRow("a comma in quotes")
        << ","
        << QList<QByteArray> {"\"Rash, severe\",Aspirin,1,40,01/15/2001",
               "Itch,Aspirin,1,40,\"01/15, 2001\"",
               "\"Rash, severe, late\",Aspirin,1,40,01/15/2001"}
        << cut("Rash, severe", "\",\"", 6) + toCsv;
    QTest::newRow("a blank before the quote")
        << "," << QList<QByteArray> {"Aspirin, \"Rash, severe\" ,1,40,01/15/2001"}
        << cut("Rash, severe", "\",\"", 6) + toCsv;
    QTest::newRow("a semicolon in quotes")
        << ";" << QList<QByteArray> {"\"Rash; severe\";Aspirin;1;40;01/15/2001"}
        << cut("Rash; severe", "\";\"", 6) + onlyCsv;
    QTest::newRow("a tab in quotes")
        << "<tab>" << QList<QByteArray> {"\"Rash\tsevere\"\tAspirin\t1\t40\t01/15/2001"}
        << cut("Rash\tsevere", "<tab>", 6) + onlyCsv;
    // Quotes that hide no delimiter, or hide one only beyond the columns the
    // format takes, moved nothing: the check's own reason stands.
    const QString date = QStringLiteral(
        "Missing slashes, dots or dashes between month, day and year (found \"40\", expected "
        "mm/dd/yyyy)");
    QTest::newRow("quotes with no delimiter inside")
        << "," << QList<QByteArray> {"\"Rash\",Aspirin,1,40,40"} << date;
    QTest::newRow("a quoted comma beyond the columns taken")
        << "," << QList<QByteArray> {"Rash,Aspirin,1,40,40,\"note, late\""} << date;
    // <CSV> reads the quotes itself.
    QTest::newRow("<CSV>") << "<CSV>" << QList<QByteArray> {"\"Rash, severe\",Aspirin,1,40,40"}
                           << date;
    // What is merged does not change: a line whose quoted comma moved its
    // values into ones the checks take is merged as before.
    QTest::newRow("moved, yet merged")
        << "," << QList<QByteArray> {"\"Rash, severe\",1,2,01/15/2001"} << "";
}

// A plain delimited format cuts a quoted value at the delimiter inside it:
// a line refused then is told by that cause, in the merge's summary and in
// the Syntax Check alike, while whether it is merged stays as it was.
void tst_LeftoverReasons::aQuoteTheDelimiterDoesNotReadIsTheReason()
{
    QFETCH(QString, delimiter);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QString, reason);
    clsMergeFormat format = csvFormat();
    format.Delimiter = delimiter;
    MergeLineCutter cutter(format);
    LeftoverReasons reasons(format);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        MergeLineCutter::Record record;
        const MergeLineCutter::Verdict verdict = cutter.cut(lines[i], record);
        const QString check = MergePreviewCheck::LineCheck(QString::fromUtf8(lines[i]), format);
        // The merge's cutter settles a line from its bytes, but for one whose
        // quotes <CSV> reads; the check then gives the merge's verdict.
        const bool taken = check.startsWith(QLatin1String("OK: "));
        QCOMPARE(taken, reason.isEmpty());
        if (verdict != MergeLineCutter::Verdict::Undecided)
            QCOMPARE(verdict == MergeLineCutter::Verdict::Valid, taken);
        if (reason.isEmpty())
            continue;
        if (i == 0)
            QCOMPARE(check, reason);
        reasons.addRefused(i + 1, lines[i]);
    }
    if (reason.isEmpty()) {
        QCOMPARE(reasons.summary(), QStringList());
        return;
    }
    QCOMPARE(reasons.summary(),
        (QStringList {QStringLiteral("Why the lines were left over:"),
            (lines.size() == 1 ? QStringLiteral("1 line")
                               : QStringLiteral("%1 lines").arg(lines.size()))
                + QStringLiteral(" (first at line 1): ") + reason}));
}

QTEST_GUILESS_MAIN(tst_LeftoverReasons)
#include "tst_LeftoverReasons.moc"
