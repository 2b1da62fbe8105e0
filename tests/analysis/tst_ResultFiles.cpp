// tst_ResultFiles: which files in the working folder pass for whole results.
#include "AppGlobals.h"
#include "ResultFiles.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class tst_ResultFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init()
    {
        QVERIFY(work.reset());
        AppGlobals::SetUserDataFolder(work.folder());
    }

    void wholeResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content"); // text, or "db:<stamp>" / "db" (no stamp table)
        QTest::addColumn<bool>("marker");     // running.tmp present
        QTest::addColumn<bool>("whole");
        const QString graph = QStringLiteral(" 1\r\nRASH\r\n");
        QTest::newRow("stamped graph") << "intra.plt"
                                       << "1.0.0AS00\r\n" + graph << false << true;
        QTest::newRow("stamped by drug") << "inter.plt"
                                         << "1.0.0AS01\r\n" + graph << false << true;
        QTest::newRow("stamped text table") << "inter.tbl"
                                            << "1.0.0AS00\r\n 1\r\n"
                                            << false << true;
        QTest::newRow("engine graph without stamp") << "intra.plt" << graph << false << false;
        QTest::newRow("empty file") << "intra.plt"
                                    << "" << false << false;
        QTest::newRow("stamp of another program") << "intra.plt"
                                                  << "2.0.0XY00\r\n" + graph << false << false;
        QTest::newRow("run in progress or interrupted") << "intra.plt"
                                                        << "1.0.0AS00\r\n" + graph << true << false;
        QTest::newRow("missing file") << "intra.plt" << QString() << false << false;
        QTest::newRow("stamped table database") << "intra.mdb"
                                                << "db:1.0.0AS01" << false << true;
        QTest::newRow("table database of an interrupted run") << "inter.mdb"
                                                              << "db:1.0.0AS00" << true << false;
        QTest::newRow("table database without its stamp") << "intra.mdb"
                                                          << "db" << false << false;
        QTest::newRow("table database with an empty stamp") << "intra.mdb"
                                                            << "db:" << false << false;
        QTest::newRow("text where a database belongs") << "intra.mdb"
                                                       << "1.0.0AS00\r\n"
                                                       << false << false;
    }
    void wholeResults()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(bool, marker);
        QFETCH(bool, whole);
        if (content.startsWith(QLatin1String("db"))) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "make");
            db.setDatabaseName(work.file(name));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE \"00760Table A\" (\"0\" INTEGER, \"1\" TEXT)"));
            if (content.startsWith(QLatin1String("db:"))) {
                QVERIFY(q.exec("CREATE TABLE ResultStamp (Stamp TEXT)"));
                QVERIFY(q.prepare("INSERT INTO ResultStamp (Stamp) VALUES (?)"));
                q.addBindValue(content.mid(3));
                QVERIFY(q.exec());
            }
            q = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("make");
        } else if (!content.isNull()) {
            work.write(name, content.toLatin1());
        }
        if (marker)
            work.write(QStringLiteral("running.tmp"), "12/12/2026 18:00\r\n");
        QCOMPARE(ResultFiles::IsWholeResult(name), whole);
        QCOMPARE(ResultFiles::IsWholeResult(work.file(name)), whole); // a path alike
        // The test creates nothing.
        QCOMPARE(QFileInfo::exists(work.file(name)), !content.isNull());
    }

private:
    WorkFolder work;
};

QTEST_GUILESS_MAIN(tst_ResultFiles)
#include "tst_ResultFiles.moc"
