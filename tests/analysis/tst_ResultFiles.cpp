// tst_ResultFiles: which files in the working folder pass for whole results, and which
// are damaged, with why.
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

// Checks ResultFiles::IsWholeResult and ResultFiles::Damage row by row: each row writes at most
// one result file and an optional running.tmp marker into the work folder, sets the open study's
// identity, then asks both functions about that file.
class tst_ResultFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    // QtTest calls init before every data row, not once per slot, so each row starts from an
    // emptied folder and no file or marker from an earlier row can change the answer.
    void init()
    {
        QVERIFY(work.reset());
        // Bare names such as "intra.plt" are passed to ResultFiles below and must give the same
        // answer as the full path, so the user data folder has to be this work folder.
        ProgramState::Current().userDataFolder = work.folder();
    }

    void wholeResults_data()
    {
        QTest::addColumn<QString>("name");
        // Text, or "db:<stamp>" / "db" (no stamp table) / "cut db" (stamped, then cut short) /
        // "zeros" (a database's size of zero bytes).
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("marker"); // running.tmp's text; none when null
        QTest::addColumn<QString>("own");    // the open study's identity
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("damage"); // why it is damaged; null when it is not
        // The body shared by the graph rows; each row puts its own first line in front of it, or
        // none.
        const QString graph = QStringLiteral(" 1\r\nRASH\r\n");
        // A null QString, unlike "": as content it means write no file (the missing-file row), as
        // marker it means no running.tmp, and as damage it means Damage must return no value; ""
        // as content still writes a file of zero bytes.
        const QString none;
        // Markers differ only in a second line: without one, as in the old-version rows, both
        // graphs and databases are in doubt; with "inter" or "intra" only files of that kind are,
        // so intra.plt stays whole under interMarker.
        const QString oldMarker = QStringLiteral("12/12/2026 18:00\r\n");
        const QString interMarker = QStringLiteral("12/12/2026 18:00\r\ninter\r\n");
        const QString intraMarker = QStringLiteral("12/12/2026 18:00\r\nintra\r\n");
        // Two study identities; the rows that set own to a expect a stamp naming b to be refused
        // and one naming a, or no study, to be accepted.
        const QString a = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}");
        const QString b = QStringLiteral("{BBBBBBBB-0000-0000-0000-000000000002}");
        QTest::newRow("stamped graph") << "intra.plt"
                                       << "1.0.0AS00\r\n" + graph << none << none << true << none;
        QTest::newRow("stamped by drug") << "inter.plt"
                                         << "1.0.0AS01\r\n" + graph << none << none << true << none;
        // The signature in either case is a result stamp, and so is the older layout without
        // one; no other two letters are.
        QTest::newRow("graph stamped as")
            << "intra.plt"
            << "1.0.0as00\t" + a + "\ta.vxs\r\n" + graph << none << a << true << none;
        QTest::newRow("graph of the older layout, by drug")
            << "intra.plt"
            << "1.001\r\n" + graph << none << a << true << none;
        QTest::newRow("graph of the older layout, by adverse event")
            << "intra.plt"
            << "1.000\r\n" + graph << none << none << true << none;
        QTest::newRow("table database of the older layout")
            << "inter.mdb"
            << "db:1.001" << none << a << true << none;
        QTest::newRow("graph stamped with two other letters")
            << "inter.plt"
            << "1.0.0XY01\r\n" + graph << none << none << false
            << QStringLiteral("it holds no result stamp");
        QTest::newRow("stamped text table") << "inter.tbl"
                                            << "1.0.0AS00\r\n 1\r\n"
                                            << none << none << true << none;
        // Graph text with no stamp line is not whole and is reported as damaged, unlike a file
        // that is only another study's.
        QTest::newRow("engine graph without stamp") << "intra.plt" << graph << none << none << false
                                                    << QStringLiteral("it holds no result stamp");
        QTest::newRow("empty file")
            << "intra.plt"
            << "" << none << none << false << QStringLiteral("the file is empty");
        QTest::newRow("stamp of another program")
            << "intra.plt"
            << "2.0.0XY00\r\n" + graph << none << none << false
            << QStringLiteral("it holds no result stamp");
        // Not whole, yet no damage: a file that is absent is not damaged, and the last check in
        // wholeResults proves nothing was created for it.
        QTest::newRow("missing file") << "intra.plt" << QString() << none << none << false << none;
        QTest::newRow("stamped table database") << "intra.mdb"
                                                << "db:1.0.0AS01" << none << none << true << none;
        // "db" makes a database with a data table but no ResultStamp table.
        QTest::newRow("table database without its stamp")
            << "intra.mdb"
            << "db" << none << none << false << QStringLiteral("it holds no result stamp");
        // "db:" gives a ResultStamp row whose Stamp is the empty string, which counts as no stamp
        // at all.
        QTest::newRow("table database with an empty stamp")
            << "intra.mdb"
            << "db:" << none << none << false << QStringLiteral("it holds no result stamp");
        // Plain text under a database name is opened as SQLite and refused with SQLite's own
        // message.
        QTest::newRow("text where a database belongs")
            << "intra.mdb"
            << "1.0.0AS00\r\n"
            << none << none << false << QStringLiteral("file is not a database");

        // Whose results: only another study's are refused.
        QTest::newRow("graph of the open study")
            << "inter.plt"
            << "1.0.0AS01\t" + a + "\ta.vxs\r\n" + graph << none << a << true << none;
        // Refused by identity only: whole is false but the damage column stays null, so another
        // study's results are not reported as damaged.
        QTest::newRow("graph of another study")
            << "inter.plt"
            << "1.0.0AS01\t" + b + "\tb.vxs\r\n" + graph << none << a << false << none;
        QTest::newRow("table database of the open study")
            << "inter.mdb"
            << "db:1.0.0AS00\t" + a + "\ta.vxs" << none << a << true << none;
        QTest::newRow("table database of another study")
            << "inter.mdb"
            << "db:1.0.0AS00\t" + b + "\tb.vxs" << none << a << false << none;
        QTest::newRow("text table of another study") << "intra.tbl"
                                                     << "1.0.0AS00\t" + b + "\tb.vxs\r\n 1\r\n"
                                                     << none << a << false << none;
        // Cut short inside the first line: whose it was cannot be read any more; it is
        // offered, as a file cut anywhere else is, and told when it is opened.
        QTest::newRow("graph cut inside the stamp's study")
            << "inter.plt"
            << "1.0.0AS01\t" + b.left(10) << none << a << true << none;
        QTest::newRow("graph cut inside the stamp") << "intra.plt"
                                                    << "1.0.0A" << none << a << true << none;
        QTest::newRow("graph cut between CR and LF")
            << "intra.plt"
            << "1.0.0AS00\r" << none << none << true << none;
        // The same first line that is accepted when nothing is in doubt is refused here, because
        // the intraMarker puts intra files in doubt.
        QTest::newRow("graph cut in its first line while its run is in doubt")
            << "intra.plt"
            << "1.0.0AS00\t" + a.left(10) << intraMarker << none << false << none;
        // A stamp with no identity field cannot name another study, so it is accepted even though
        // own is set.
        QTest::newRow("older result of unknown study")
            << "intra.plt"
            << "1.0.0AS00\r\n" + graph << none << a << true << none;
        // With own null nothing is compared, so even b's result is whole.
        QTest::newRow("no study identity known: any result")
            << "intra.plt"
            << "1.0.0AS00\t" + b + "\tb.vxs\r\n" + graph << none << none << true << none;

        // The marker: the kind it names is in doubt, the other kind is not.
        QTest::newRow("marker of an earlier version: graph")
            << "intra.plt"
            << "1.0.0AS00\r\n" + graph << oldMarker << none << false << none;
        QTest::newRow("marker of an earlier version: table database")
            << "inter.mdb"
            << "db:1.0.0AS00" << oldMarker << none << false << none;
        QTest::newRow("inter run cut short: its table database")
            << "inter.mdb"
            << "db:1.0.0AS00" << interMarker << none << false << none;
        QTest::newRow("inter run cut short: its graph")
            << "inter.plt"
            << "1.0.0AS00\r\n" + graph << interMarker << none << false << none;
        QTest::newRow("inter run cut short: intra graph stays")
            << "intra.plt"
            << "1.0.0AS00\r\n" + graph << interMarker << none << true << none;
        QTest::newRow("intra run cut short: inter table database stays")
            << "inter.mdb"
            << "db:1.0.0AS00" << intraMarker << none << true << none;
        QTest::newRow("intra run cut short: its table") << "intra.tbl"
                                                        << "1.0.0AS00\r\n 1\r\n"
                                                        << intraMarker << none << false << none;
        // The intra marker does not touch inter files, yet the missing stamp still makes this one
        // damaged; damage does not depend on the marker.
        QTest::newRow("intra run cut short: unstamped inter graph still not whole")
            << "inter.plt" << graph << intraMarker << none << false
            << QStringLiteral("it holds no result stamp");

        // Damaged table databases.
        QTest::newRow("zeroed table database")
            << "inter.mdb"
            << "zeros" << none << none << false << QStringLiteral("file is not a database");
        // A stamped database halved on disk, which SQLite reports as a malformed image.
        QTest::newRow("table database cut short")
            << "inter.mdb"
            << "cut db" << none << none << false
            << QStringLiteral("database disk image is malformed");
        // "" does not start with "db", so it falls through to the text branch and writes zero
        // bytes; the empty check answers before any database open.
        QTest::newRow("empty table database")
            << "inter.mdb"
            << "" << none << none << false << QStringLiteral("the file is empty");
    }

    void wholeResults()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, marker);
        QFETCH(QString, own);
        QFETCH(bool, whole);
        QFETCH(QString, damage);
        // "zeros" is tested first so its bytes are written raw; every other "db" form goes through
        // SQLite so the file is a real database.
        if (content == QLatin1String("zeros")) {
            work.write(name, QByteArray(8192, '\0'));
        } else if (content.startsWith(QLatin1String("db")) || content == QLatin1String("cut db")) {
            const bool cut = content == QLatin1String("cut db");
            // "cut db" is rewritten to a stamped form so the halved file once held a valid stamp
            // table.
            if (cut)
                content = QStringLiteral("db:1.0.0AS00");
            // A named connection, so the default connection is not touched; the name is removed
            // again before the next row adds it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "make");
            db.setDatabaseName(work.file(name));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Every database row gets this data table, so even "db" without a stamp is a valid,
            // non-empty SQLite file.
            QVERIFY(q.exec("CREATE TABLE \"00760Table A\" (\"0\" INTEGER, \"1\" TEXT)"));
            if (content.startsWith(QLatin1String("db:"))) {
                QVERIFY(q.exec("CREATE TABLE ResultStamp (Stamp TEXT)"));
                QVERIFY(q.prepare("INSERT INTO ResultStamp (Stamp) VALUES (?)"));
                // mid(3) drops the "db:" prefix: "db:1.001" binds "1.001", and "db:" binds an
                // empty string.
                q.addBindValue(content.mid(3));
                QVERIFY(q.exec());
            }
            // The query and both handles must be released before removeDatabase, or Qt warns the
            // connection is still in use and the file may stay open.
            q = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("make");
            // Cut only after closing, so the full file is on disk first; a file of 8192 bytes,
            // say, is resized to 4096.
            if (cut)
                QVERIFY(QFile::resize(work.file(name), QFileInfo(work.file(name)).size() / 2));
        } else if (!content.isNull()) {
            work.write(name, content.toUtf8());
        }
        if (!marker.isNull())
            work.write(QStringLiteral("running.tmp"), marker.toUtf8());
        // own null leaves the open study without an identity; the file name is the same for every
        // row.
        ProgramState::Current().openStudy = {own, QStringLiteral("a.vxs")};
        QCOMPARE(ResultFiles::IsWholeResult(name), whole);
        // A full path into the work folder must be judged exactly as the bare name.
        QCOMPARE(ResultFiles::IsWholeResult(work.file(name)), whole); // a path alike
        const std::optional<QString> found = ResultFiles::Damage(name);
        // QString compares null and empty as equal, so the has_value check below is what tells "no
        // damage" apart from a damage text.
        QCOMPARE(found.value_or(QString()), damage);
        QCOMPARE(found.has_value(), !damage.isNull());
        // Cleared so no row's study identity carries into the next row or slot.
        ProgramState::Current().openStudy = {};
        // The test creates nothing.
        QCOMPARE(QFileInfo::exists(work.file(name)), !content.isNull());
    }

private:
    // One work folder for the whole fixture, emptied by init before each row.
    WorkFolder work;
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_ResultFiles)
#include "tst_ResultFiles.moc"
