// Tests of the token reader and the line splitter.
#include "TestEnvironment.h"
#include "import/csv.h"

#include <QTest>

// Checks two functions of the csv namespace with Qt data-driven tests: each _data slot fills a
// table of named rows, and the slot of the same name without the suffix runs once per row, fetches
// its columns, calls the function and compares every output. The ParseQuotedToken rows check the
// returned token, what is left of the text passed by reference, and the error string. The
// SplitDelimitedLine rows check the returned count, the filled list and the error string. Each
// output starts with a placeholder value, so a function that leaves an output untouched fails the
// comparison.
class tst_csv : public QObject {
    Q_OBJECT
private slots:
    // Qt runs initTestCase once, before the first test slot, so every row sees the same prepared
    // environment.
    void initTestCase() { TestEnvironment::init(); }

    void parseQuotedToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("error");
        // A null QString compares equal to an empty one, so rows expecting none pass whether the
        // function clears the error to null or to empty.
        const QString none;
        const QString unterminated = QStringLiteral("Unterminated quoted string");
        const QString single = QStringLiteral("Single quotes not allowed in unquoted string");
        QTest::newRow("empty text") << ""
                                    << ","
                                    << ""
                                    << "" << none;
        // The delimiter is not consumed; the caller sees it at the start of the remaining text.
        QTest::newRow("unquoted up to the delimiter, which stays") << "abc,def"
                                                                   << ","
                                                                   << "abc"
                                                                   << ",def" << none;
        QTest::newRow("no delimiter takes everything") << "abc"
                                                       << ","
                                                       << "abc"
                                                       << "" << none;
        QTest::newRow("delimiter first gives an empty token") << ",abc"
                                                              << ","
                                                              << ""
                                                              << ",abc" << none;
        // The whole two-character delimiter is matched, so a single ';' would not end the token.
        QTest::newRow("multi-character delimiter searched exactly") << "a;;b"
                                                                    << ";;"
                                                                    << "a"
                                                                    << ";;b" << none;
        QTest::newRow("quoted with delimiter inside") << "\"Smith, J\",x"
                                                      << ","
                                                      << "Smith, J"
                                                      << ",x" << none;
        // Inside quotes a doubled quote becomes one quote character, and the pair does not close
        // the token.
        QTest::newRow("doubled quote stands for one") << "\"ab\"\"cd\",x"
                                                      << ","
                                                      << "ab\"cd"
                                                      << ",x" << none;
        QTest::newRow("quoted at the very end") << "\"abc\""
                                                << ","
                                                << "abc"
                                                << "" << none;
        QTest::newRow("text after the closing quote stays") << "\"a\"b,c"
                                                            << ","
                                                            << "a"
                                                            << "b,c" << none;
        // The row expects the first quote after ab to close the token, with the second quote left
        // over as remaining text.
        QTest::newRow("doubled quote at the end closes with a stray quote") << "\"ab\"\""
                                                                            << ","
                                                                            << "ab"
                                                                            << "\"" << none;
        // Each pair is decoded on its own: four quotes become two in the token.
        QTest::newRow("two doubled quotes in a row") << "\"a\"\"\"\"b\",x"
                                                     << ","
                                                     << "a\"\"b"
                                                     << ",x" << none;
        QTest::newRow("quoted quote only") << "\"\"\"\""
                                           << ","
                                           << "\""
                                           << "" << none;
        // The doubled quote is already decoded when the text runs out, so the token ends in a
        // quote, the text is fully consumed and the error is set.
        QTest::newRow("doubled quote then unterminated") << "\"ab\"\"c"
                                                         << ","
                                                         << "ab\""
                                                         << "" << unterminated;
        QTest::newRow("empty quoted token") << "\"\",x"
                                            << ","
                                            << ""
                                            << ",x" << none;
        QTest::newRow("lone opening quote") << "\""
                                            << ","
                                            << ""
                                            << "" << unterminated;
        QTest::newRow("never closed keeps what was read") << "\"abc"
                                                          << ","
                                                          << "ab"
                                                          << "" << unterminated;
        // The token is discarded, but the text up to the delimiter is still consumed, so a caller
        // can continue from ",d".
        QTest::newRow("quote inside unquoted token refused") << "ab\"c,d"
                                                             << ","
                                                             << ""
                                                             << ",d" << single;
        QTest::newRow("non-ASCII letters survive") << "\"Ménière's, 東京\",x"
                                                   << ","
                                                   << "Ménière's, 東京"
                                                   << ",x" << none;
    }
    void parseQuotedToken()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QString, token);
        QFETCH(QString, rest);
        QFETCH(QString, error);
        // Starting err as "stale" shows that a row expecting no error needs the function to reset
        // err, not just leave it alone.
        QString err = QStringLiteral("stale");
        QCOMPARE(csv::ParseQuotedToken(text, err, delimiter), token);
        // text is passed by reference and must end up holding only what follows the token.
        QCOMPARE(text, rest);
        QCOMPARE(err, error);
    }

    void splitDelimitedLine_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields"); // from index 1
        QTest::addColumn<QString>("error");
        const QString none;
        QTest::newRow("csv quoted comma")
            << "<CSV>"
            << "\"Smith, J\",x" << QStringList {"Smith, J", "x"} << none;
        // This row expects every quote to be dropped, giving abcd, where ParseQuotedToken turns a
        // doubled quote into one.
        QTest::newRow("csv doubled quote removed with the others")
            << "<CSV>"
            << "\"ab\"\"cd\"" << QStringList {"abcd"} << none;
        // The name in angle brackets is matched without regard to case, and two delimiters in a
        // row give an empty field.
        QTest::newRow("csv name in any case")
            << "<csv>"
            << "a,b,,c" << QStringList {"a", "b", "", "c"} << none;
        QTest::newRow("csv unterminated")
            << "<CSV>"
            << "\"abc,def" << QStringList {} << "Unterminated quoted string";
        QTest::newRow("csv quote in unquoted field")
            << "<CSV>"
            << "ab\"c,d" << QStringList {} << "Single quotes not allowed in unquoted string";
        // Fields read before the failure stay in the list and are counted, so the count here is 1.
        QTest::newRow("csv later field fails keeps earlier ones")
            << "<CSV>"
            << "a,\"b" << QStringList {"a"} << "Unterminated quoted string";
        // After the closing quote the splitter expects the delimiter; meeting b gives an error
        // that names both, and the first field is kept.
        QTest::newRow("csv text after closing quote")
            << "<CSV>"
            << "\"a\"b,c" << QStringList {"a"} << "Illegal delimiter, expecting (,) but got (b).";
        // With a plain one-character delimiter, quotes are removed from the field but do not group
        // text.
        QTest::newRow("character delimiter allows quotes")
            << ";"
            << "ab\"c;d" << QStringList {"abc", "d"} << none;
        // The ';' inside the quotes still splits, so "a;b";c gives three fields.
        QTest::newRow("character delimiter does not read quotes")
            << ";"
            << "\"a;b\";c" << QStringList {"a", "b", "c"} << none;
        // A trailing delimiter gives one more, empty, field, so the count here is 3.
        QTest::newRow("tab, trailing tab gives empty last field")
            << "<tab>"
            << "a\tb\t" << QStringList {"a", "b", ""} << none;
        QTest::newRow("tab, leading tab gives empty first field")
            << "<TAB>"
            << "\ta" << QStringList {"", "a"} << none;
        QTest::newRow("space") << "<space>"
                               << "a b  c" << QStringList {"a", "b", "", "c"} << none;
        // A bare comma is not the <CSV> name, so it gets no quote grouping and the comma inside
        // the quotes splits the name.
        QTest::newRow("comma character without quote handling")
            << ","
            << "\"Smith, J\",x" << QStringList {"Smith", " J", "x"} << none;
        QTest::newRow("pipe as for dialog filters")
            << "|"
            << "Studies|*.vxs|All|*.*" << QStringList {"Studies", "*.vxs", "All", "*.*"} << none;
        // Only the first field is returned, and the error names the two-character delimiter and a
        // single colon.
        QTest::newRow("two-character delimiter splits off the first field only")
            << "::"
            << "a::b" << QStringList {"a"} << "Illegal delimiter, expecting (::) but got (:).";
        // A format without a delimiter says so, not that another was met.
        QTest::newRow("no delimiter")
            << ""
            << "a,b" << QStringList {} << "Segmentation Style Delimiter is missing";
        // An empty line gives a count of zero and no error, so got holds only its index-0 entry.
        QTest::newRow("empty line") << "<CSV>"
                                    << "" << QStringList {} << none;
        QTest::newRow("non-ASCII and blanks kept")
            << "<tab>"
            << " Ménière \tÆbleæble" << QStringList {" Ménière ", "Æbleæble"} << none;
    }
    void splitDelimitedLine()
    {
        QFETCH(QString, delimiter);
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QFETCH(QString, error);
        // got starts with "old", so the comparison below shows that the function replaces the list
        // rather than appending to it.
        QStringList got {QStringLiteral("old")};
        QString err = QStringLiteral("stale");
        // The count leaves out the index-0 entry: for "a,b,,c" it is 4 while got holds 5 entries.
        const int count = csv::SplitDelimitedLine(delimiter, line, got, err);
        QCOMPARE(count, fields.size());
        // Index 0 must be an empty QString, with the fields from index 1 on.
        QCOMPARE(got, QStringList {QString()} + fields);
        QCOMPARE(err, error);
    }
};

// QTEST_GUILESS_MAIN builds a main that runs this test object under a QCoreApplication, with no
// GUI.
QTEST_GUILESS_MAIN(tst_csv)
#include "tst_csv.moc"
