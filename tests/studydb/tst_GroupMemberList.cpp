// Tests of reading a group's quoted member list.
#include "studydb/GroupMemberList.h"

#include <QTest>

// Parse splits comma-separated names, each usually in single quotes; the rows fix how it treats
// blanks, quoting and broken input.
class tst_GroupMemberList : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void tst_GroupMemberList::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty") << "" << QStringList {};
    QTest::newRow("one") << "'Rash'" << QStringList {"Rash"};
    // Within quotes, two single quotes stand for one, so 'O''Brien' gives O'Brien.
    QTest::newRow("doubled quotes") << "'O''Brien','Itch'" << QStringList {"O'Brien", "Itch"};
    QTest::newRow("blanks and commas inside")
        << "  'Ménière, severe' ,  'Rash'  " << QStringList {"Ménière, severe", "Rash"};
    QTest::newRow("unquoted items") << "Rash, Itch ,," << QStringList {"Rash", "Itch"};
    // An unclosed quote takes the rest of the text as the name.
    QTest::newRow("unclosed quote") << "'Rash','It" << QStringList {"Rash", "It"};
    QTest::newRow("text after the closing quote")
        << "'Rash' junk,'Itch'" << QStringList {"Rash", "Itch"};
    // Empty names are left out of the result.
    QTest::newRow("empty names left out") << "'','Rash'" << QStringList {"Rash"};
}

void tst_GroupMemberList::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(GroupMemberList::Parse(text), names);
}

QTEST_GUILESS_MAIN(tst_GroupMemberList)
#include "tst_GroupMemberList.moc"
