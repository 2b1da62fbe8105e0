// tst_ResultFiles: which files in the working folder pass for whole results.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "analysis/ResultFiles.h"
#include "app/ProgramState.h"
#include "app/ResultOwner.h"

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
        ProgramState::Current().userDataFolder = work.folder();
    }

    void wholeResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content"); // text, or "db:<stamp>" / "db" (no stamp table)
        QTest::addColumn<QString>("marker");  // running.tmp's text; none when null
        QTest::addColumn<QString>("own");     // the open study's identity
        QTest::addColumn<bool>("whole");
        const QString graph = QStringLiteral(" 1\r\nRASH\r\n");
        const QString none;
        const QString oldMarker = QStringLiteral("12/12/2026 18:00\r\n");
        const QString interMarker = QStringLiteral("12/12/2026 18:00\r\ninter\r\n");
        const QString intraMarker = QStringLiteral("12/12/2026 18:00\r\nintra\r\n");
        const QString a = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}");
        const QString b = QStringLiteral("{BBBBBBBB-0000-0000-0000-000000000002}");
        QTest::newRow("stamped graph") << "intra.plt"
                                       << "1.0.0AS00\r\n" + graph << none << none << true;
        QTest::newRow("stamped by drug") << "inter.plt"
                                         << "1.0.0AS01\r\n" + graph << none << none << true;
        QTest::newRow("stamped text table") << "inter.tbl"
                                            << "1.0.0AS00\r\n 1\r\n"
                                            << none << none << true;
        QTest::newRow("engine graph without stamp")
            << "intra.plt" << graph << none << none << false;
        QTest::newRow("empty file") << "intra.plt"
                                    << "" << none << none << false;
        QTest::newRow("stamp of another program")
            << "intra.plt"
            << "2.0.0XY00\r\n" + graph << none << none << false;
        QTest::newRow("missing file") << "intra.plt" << QString() << none << none << false;
        QTest::newRow("stamped table database") << "intra.mdb"
                                                << "db:1.0.0AS01" << none << none << true;
        QTest::newRow("table database without its stamp") << "intra.mdb"
                                                          << "db" << none << none << false;
        QTest::newRow("table database with an empty stamp") << "intra.mdb"
                                                            << "db:" << none << none << false;
        QTest::newRow("text where a database belongs") << "intra.mdb"
                                                       << "1.0.0AS00\r\n"
                                                       << none << none << false;

        // Whose results: only another study's are refused.
        QTest::newRow("graph of the open study")
            << "inter.plt"
            << "1.0.0AS01\t" + a + "\ta.vxs\r\n" + graph << none << a << true;
        QTest::newRow("graph of another study")
            << "inter.plt"
            << "1.0.0AS01\t" + b + "\tb.vxs\r\n" + graph << none << a << false;
        QTest::newRow("table database of the open study")
            << "inter.mdb"
            << "db:1.0.0AS00\t" + a + "\ta.vxs" << none << a << true;
        QTest::newRow("table database of another study")
            << "inter.mdb"
            << "db:1.0.0AS00\t" + b + "\tb.vxs" << none << a << false;
        QTest::newRow("text table of another study") << "intra.tbl"
                                                     << "1.0.0AS00\t" + b + "\tb.vxs\r\n 1\r\n"
                                                     << none << a << false;
        QTest::newRow("older result of unknown study")
            << "intra.plt"
            << "1.0.0AS00\r\n" + graph << none << a << true;
        QTest::newRow("no study identity known: any result")
            << "intra.plt"
            << "1.0.0AS00\t" + b + "\tb.vxs\r\n" + graph << none << none << true;

        // The marker: the kind it names is in doubt, the other kind is not.
        QTest::newRow("marker of an earlier version: graph")
            << "intra.plt"
            << "1.0.0AS00\r\n" + graph << oldMarker << none << false;
        QTest::newRow("marker of an earlier version: table database")
            << "inter.mdb"
            << "db:1.0.0AS00" << oldMarker << none << false;
        QTest::newRow("inter run cut short: its table database")
            << "inter.mdb"
            << "db:1.0.0AS00" << interMarker << none << false;
        QTest::newRow("inter run cut short: its graph")
            << "inter.plt"
            << "1.0.0AS00\r\n" + graph << interMarker << none << false;
        QTest::newRow("inter run cut short: intra graph stays")
            << "intra.plt"
            << "1.0.0AS00\r\n" + graph << interMarker << none << true;
        QTest::newRow("intra run cut short: inter table database stays")
            << "inter.mdb"
            << "db:1.0.0AS00" << intraMarker << none << true;
        QTest::newRow("intra run cut short: its table") << "intra.tbl"
                                                        << "1.0.0AS00\r\n 1\r\n"
                                                        << intraMarker << none << false;
        QTest::newRow("intra run cut short: unstamped inter graph still not whole")
            << "inter.plt" << graph << intraMarker << none << false;
    }
    void wholeResults()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, marker);
        QFETCH(QString, own);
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
            work.write(name, content.toUtf8());
        }
        if (!marker.isNull())
            work.write(QStringLiteral("running.tmp"), marker.toUtf8());
        ProgramState::Current().openStudy = {own, QStringLiteral("a.vxs")};
        QCOMPARE(ResultFiles::IsWholeResult(name), whole);
        QCOMPARE(ResultFiles::IsWholeResult(work.file(name)), whole); // a path alike
        ProgramState::Current().openStudy = {};
        // The test creates nothing.
        QCOMPARE(QFileInfo::exists(work.file(name)), !content.isNull());
    }

private:
    WorkFolder work;
};

QTEST_GUILESS_MAIN(tst_ResultFiles)
#include "tst_ResultFiles.moc"
