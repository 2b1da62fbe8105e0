// Tests of the identity texts: GUID, computer name, user name.
#include "TestEnvironment.h"
#include "app/System.h"

#include <QRegularExpression>
#include <QTest>

class tst_System : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test function, so every test below sees the environment that
    // TestEnvironment::init sets up.
    void initTestCase() { TestEnvironment::init(); }

    void guidShape()
    {
        // The pattern needs braces around 32 uppercase hex digits in groups of 8-4-4-4-12. That is
        // 32 digits, 4 hyphens and 2 braces, which gives the 38 checked below.
        const QRegularExpression shape(
            "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
        const QString a = System::CreateGUIDString();
        const QString b = System::CreateGUIDString();
        QCOMPARE(a.size(), 38);
        QVERIFY2(shape.match(a).hasMatch(), qPrintable(a));
        QVERIFY2(shape.match(b).hasMatch(), qPrintable(b));
        // Two calls in a row must give different texts, so a fixed or cached string fails here.
        QVERIFY(a != b);
    }

    void computerName()
    {
        const QString name = System::GetComputerNameString();
        // The name must hold no dot and no embedded NUL character.
        QVERIFY(!name.contains('.'));
        QVERIFY(!name.contains(QChar(0)));
    }

    void userName_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("expected"); // "*" for "whatever the system says, not empty"
        QTest::newRow("plain") << QByteArray("alice") << "alice";
        // A 40-character USER is expected back cut to its first 32 characters.
        QTest::newRow("longer than 32 cut") << QByteArray(40, 'u') << QString(32, 'u');
        QTest::newRow("no variable: from the system") << QByteArray() << "*";
    }
    void userName()
    {
        QFETCH(QByteArray, user);
        QFETCH(QString, expected);
        // Both variables are saved here and restored before any check, because a failing QVERIFY
        // returns early and would otherwise leave them changed for later rows.
        const QByteArray oldUser = qgetenv("USER");
        const QByteArray oldLogName = qgetenv("LOGNAME");
        // The empty row removes both USER and LOGNAME, so the name must come from some other
        // source. It is then only checked for being non-empty and at most 32 characters.
        if (user.isEmpty()) {
            qunsetenv("USER");
            qunsetenv("LOGNAME");
        } else {
            qputenv("USER", user);
        }
        const QString name = System::GetNetworkUserName();
        qputenv("USER", oldUser);
        qputenv("LOGNAME", oldLogName);
        if (expected == "*") {
            QVERIFY(!name.isEmpty());
            QVERIFY(name.size() <= 32);
        } else {
            QCOMPARE(name, expected);
        }
    }
};

QTEST_GUILESS_MAIN(tst_System)
#include "tst_System.moc"
