// Tests of the journal of a connection's committed changes: applied to a copy
// of the database as the journal began, it gives the database as the
// connection committed it, table by table and value by value, whatever the
// connection did on the way (statements that failed half-way, savepoints and
// transactions rolled back, rows renumbered, columns added, triggers that
// fired), and it refuses a copy it was not made from. Memory that runs out in
// the connection's hooks breaks the record, never the connection; the record is
// read only where it is a regular file of its own.
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "platform/FileErrors.h"
#include "platform/FileLayer.h"
#include "studydb/backup/ChangeJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <new>
#include <sys/stat.h>

namespace {

// A file swapped for a FIFO right after the program looks at it by name
// (lstat or stat), as another program could swap it: armed for one path, once.
std::atomic<bool> swapArmed {false};
QByteArray swapPath;

void swapAfterLook(const char* path)
{
    if (!swapArmed.load() || swapPath != path || !swapArmed.exchange(false))
        return;
    std::rename(path, (swapPath + ".swapped").constData());
    ::mkfifo(path, 0600);
}

} // namespace

// The looks by name of this executable (the journal's code is linked into it)
// pass here first.
extern "C" int lstat(const char* __restrict path, struct stat* __restrict info) noexcept
{
    using Real = int (*)(const char*, struct stat*);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "lstat"));
    const int result = real(path, info);
    swapAfterLook(path);
    return result;
}

extern "C" int stat(const char* __restrict path, struct stat* __restrict info) noexcept
{
    using Real = int (*)(const char*, struct stat*);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "stat"));
    const int result = real(path, info);
    swapAfterLook(path);
    return result;
}

namespace {

// Every row of every table, in row order, each value quoted as SQLite quotes
// it (so 1 and 1.0, text and blob, differ).
QStringList contentOf(sqlite3* db)
{
    QStringList rows;
    QStringList tables;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
        "ORDER BY name",
        -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const QString& table : tables) {
        const QByteArray sql
            = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values {table};
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                sqlite3_stmt* quote = nullptr;
                sqlite3_prepare_v2(db, "SELECT quote(?1)", -1, &quote, nullptr);
                sqlite3_bind_value(quote, 1, sqlite3_column_value(stmt, i));
                sqlite3_step(quote);
                values << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(quote, 0)));
                sqlite3_finalize(quote);
            }
            rows << values.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
    }
    return rows;
}

sqlite3* open(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

void exec(sqlite3* db, const char* sql)
{
    QVERIFY2(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
}

const char Schema[] = R"(
CREATE TABLE "Item" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "Name" TEXT NOT NULL UNIQUE,
    "Count" REAL, "Data" BLOB);
CREATE TABLE "Note" ("Text" TEXT);
CREATE TABLE "Log" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "What" TEXT);
CREATE TRIGGER "logged" AFTER INSERT ON "Item" BEGIN
    INSERT INTO "Log" ("What") VALUES ('added ' || new."Name"); END;
INSERT INTO "Item" ("Name", "Count") VALUES ('first', 1), ('second', 2.5), ('third', NULL);
INSERT INTO "Note" VALUES ('a note'), ('another');
)";

} // namespace

class tst_ChangeJournal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theCommittedChangesComeBack_data();
    void theCommittedChangesComeBack();
    void aCopyItWasNotMadeFromIsRefused_data();
    void aCopyItWasNotMadeFromIsRefused();
    void aJournalThatCannotBeWrittenSaysSo();
    void aSealedRecordIsKnownWholeByAnotherReader_data();
    void aSealedRecordIsKnownWholeByAnotherReader();
    void memoryRunningOutInAHookBreaksTheRecordOnly_data();
    void memoryRunningOutInAHookBreaksTheRecordOnly();
    void onlyARegularFileIsReadBack_data();
    void onlyARegularFileIsReadBack();
    void aFifoSwappedInAfterALookIsNeverWaitedFor();
    void aRecordTellsWhyItCannotGiveItsChangesBack_data();
    void aRecordTellsWhyItCannotGiveItsChangesBack();

private:
    // Makes the database and its copy as the journal begins, opens the
    // database with the journal started and the connection's commit and
    // rollback told to it, as the study's owner tells them.
    void start();
    // What is committed, as another connection reads it.
    [[nodiscard]] QStringList committed() const;
    // The copy as the journal began with the journal applied; a failure
    // instead when it does not apply.
    [[nodiscard]] QStringList rebuilt() const;

    QTemporaryDir dir;
    QString live, base, journalPath;
    sqlite3* db = nullptr;
    ChangeJournal journal;
};

void tst_ChangeJournal::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

void tst_ChangeJournal::init()
{
    static int serial = 0;
    const QString folder = dir.filePath(QString::number(++serial));
    QVERIFY(QDir().mkpath(folder));
    live = folder + QStringLiteral("/live.db");
    base = folder + QStringLiteral("/base.db");
    journalPath = folder + QStringLiteral("/.vxj-test");
}

void tst_ChangeJournal::cleanup()
{
    journal.Stop();
    sqlite3_close_v2(db);
    db = nullptr;
}

void tst_ChangeJournal::start()
{
    sqlite3_open(QFile::encodeName(live).constData(), &db);
    exec(db, Schema);
    QVERIFY(QFile::copy(live, base));
    QString why;
    QVERIFY2(journal.Start(db, journalPath, "backup-id", &why), qPrintable(why));
    sqlite3_commit_hook(
        db,
        [](void* j) {
            static_cast<ChangeJournal*>(j)->Committing();
            return 0;
        },
        &journal);
    sqlite3_rollback_hook(
        db, [](void* j) { static_cast<ChangeJournal*>(j)->RolledBack(); }, &journal);
}

QStringList tst_ChangeJournal::committed() const
{
    sqlite3* reader = open(live);
    const QStringList rows = contentOf(reader);
    sqlite3_close_v2(reader);
    return rows;
}

QStringList tst_ChangeJournal::rebuilt() const
{
    sqlite3* copy = open(base);
    QString why;
    const bool applied = ChangeJournal::Apply(journalPath, copy, {}, &why);
    const QStringList rows = contentOf(copy);
    sqlite3_close_v2(copy);
    return applied ? rows : QStringList {QStringLiteral("not applied: ") + why};
}

void tst_ChangeJournal::theCommittedChangesComeBack_data()
{
    // Run one by one; a statement may fail, as it would in the program.
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("rows added, changed and deleted, each committed")
        << QStringList {"INSERT INTO Item (Name, Count) VALUES ('fourth', 4)",
               "UPDATE Item SET Count = Count * 2 WHERE Name = 'second'",
               "DELETE FROM Item WHERE Name = 'first'", "DELETE FROM Note WHERE Text = 'a note'",
               "INSERT INTO Note VALUES ('third note')"};
    QTest::newRow("values of every kind, and a row renumbered")
        << QStringList {"INSERT INTO Item (Name, Count, Data) VALUES ('kinds', 0.1, x'00ff10')",
               "INSERT INTO Item (Name, Count) VALUES ('Ménière ∑', -9007199254740993)",
               "INSERT INTO Item (Name, Count) VALUES ('whole', 12345678901234.0)",
               "INSERT INTO Item (Name, Count) VALUES ('negative zero', -0.0)",
               "UPDATE Item SET ID = 100, Data = NULL WHERE Name = 'kinds'"};
    QTest::newRow("a statement that failed half-way in a transaction that committed")
        << QStringList {"BEGIN", "INSERT INTO Item (Name) VALUES ('kept')",
               // The second row is refused: the first goes with it.
               "INSERT INTO Item (Name) VALUES ('undone'), ('kept')",
               "UPDATE Item SET Count = 7 WHERE Name = 'third'", "COMMIT"};
    QTest::newRow("a statement that failed on its own")
        << QStringList {"INSERT INTO Item (Name) VALUES ('undone'), ('first')",
               "INSERT INTO Item (Name) VALUES ('kept')"};
    QTest::newRow("savepoints rolled back inside a transaction that committed")
        << QStringList {"BEGIN", "INSERT INTO Item (Name) VALUES ('kept')", "SAVEPOINT outer",
               "INSERT INTO Item (Name) VALUES ('kept too')", "SAVEPOINT \"Inner\"",
               "DELETE FROM Item WHERE Name = 'first'", "UPDATE Note SET Text = 'undone'",
               "ROLLBACK TO inner", "RELEASE inner", "RELEASE outer", "SAVEPOINT last",
               "INSERT INTO Item (Name) VALUES ('undone')",
               "ROLLBACK TRANSACTION TO SAVEPOINT last", "COMMIT"};
    QTest::newRow("a transaction rolled back between two that committed")
        << QStringList {"INSERT INTO Item (Name) VALUES ('before')", "BEGIN",
               "INSERT INTO Item (Name) VALUES ('undone')", "DELETE FROM Note", "ROLLBACK",
               "INSERT INTO Item (Name) VALUES ('after')"};
    QTest::newRow("a column added, then rows with it")
        << QStringList {"ALTER TABLE Note ADD COLUMN \"Extra\" INTEGER",
               "INSERT INTO Note VALUES ('with extra', 42)",
               "UPDATE Note SET Extra = 1 WHERE Text = 'a note'",
               "CREATE INDEX IF NOT EXISTS \"NoteText\" ON Note (Text)"};
    QTest::newRow("work not committed when the journal is read")
        << QStringList {"INSERT INTO Item (Name) VALUES ('kept')", "BEGIN",
               "INSERT INTO Item (Name) VALUES ('not committed')"};
}

void tst_ChangeJournal::theCommittedChangesComeBack()
{
    QFETCH(QStringList, statements);
    start();
    for (const QString& statement : statements)
        sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    QVERIFY(journal.failure().isEmpty());
    QVERIFY(!committed().filter(QStringLiteral("undone")).size());
    QCOMPARE(rebuilt(), committed());
}

void tst_ChangeJournal::aCopyItWasNotMadeFromIsRefused_data()
{
    QTest::addColumn<QString>("change"); // made to the copy before the journal is applied
    QTest::addColumn<QString>("reason");
    QTest::newRow("another numbering") << "INSERT INTO Item (Name) VALUES ('elsewhere')"
                                       << "does not hold the study as the record of its changes "
                                          "began";
    QTest::newRow("a row to change missing") << "DELETE FROM Item WHERE Name = 'second'"
                                             << "a row of Item it changes is missing";
    QTest::newRow("a row to add there already")
        << "INSERT INTO Log (ID, What) VALUES (4, 'in the way'); UPDATE sqlite_sequence SET "
           "seq = 3 WHERE name = 'Log'"
        << "a row of Log it adds is there already";
}

void tst_ChangeJournal::aCopyItWasNotMadeFromIsRefused()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);
    start();
    exec(db, "INSERT INTO Item (Name) VALUES ('fourth')");
    exec(db, "UPDATE Item SET Count = 3 WHERE Name = 'second'");
    sqlite3* copy = open(base);
    exec(copy, change.toUtf8().constData());
    const QStringList before = contentOf(copy);
    QString why;
    QVERIFY(!ChangeJournal::Apply(journalPath, copy, {}, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    // Nothing of the journal is left in the copy.
    QCOMPARE(contentOf(copy), before);
    sqlite3_close_v2(copy);
}

// A journal that cannot be written (its disk full) says so and records no
// more: its owner then builds nothing from it.
void tst_ChangeJournal::aJournalThatCannotBeWrittenSaysSo()
{
    start();
    exec(db, "INSERT INTO Item (Name) VALUES ('fourth')");
    QVERIFY(journal.failure().isEmpty());
    const QString at = journalPath;
    FileLayer::SetHook([at](const QString& operation, const QString& path) {
        return operation == QLatin1String("append") && path == at ? ENOSPC : 0;
    });
    const auto unhook = qScopeGuard([] { FileLayer::SetHook({}); });
    exec(db, "INSERT INTO Item (Name) VALUES ('fifth')");
    QCOMPARE(journal.failure(), FileErrors::Text(ENOSPC));
}

// The record sealed as its study closes is known to hold every change of the
// session by a later reader of the file alone, and still gives them back; a
// record that lacks a change, or one whose header and sealing frame both
// cannot be written, is never sealed, and stays readable as it was; a commit
// after the seal unseals it.
void tst_ChangeJournal::aSealedRecordIsKnownWholeByAnotherReader_data()
{
    // "", "broken", "outside", "nothing", "seal refused", "nothing written"
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("commitAfter");
    QTest::addColumn<bool>("sealed");
    QTest::newRow("every change recorded") << "" << false << true;
    QTest::newRow("a commit after the seal") << "" << true << false;
    QTest::newRow("a change not written to the record") << "broken" << false << false;
    QTest::newRow("a change by another program") << "outside" << false << false;
    QTest::newRow("nothing committed") << "nothing" << false << false;
    // The header, written over bytes the record has, says it is whole.
    QTest::newRow("the sealing frame not written (a full disk)") << "seal refused" << false << true;
    QTest::newRow("neither the header nor the sealing frame written")
        << "nothing written" << false << false;
}

void tst_ChangeJournal::aSealedRecordIsKnownWholeByAnotherReader()
{
    QFETCH(QString, before);
    QFETCH(bool, commitAfter);
    QFETCH(bool, sealed);
    start();
    if (before != QLatin1String("nothing"))
        exec(db, "INSERT INTO Item (Name, Count) VALUES ('fourth', 4)");
    const QString at = journalPath;
    const auto unhook = qScopeGuard([] { FileLayer::SetHook({}); });
    if (before == QLatin1String("broken") || before == QLatin1String("seal refused"))
        FileLayer::SetHook([at](const QString& operation, const QString& path) {
            return operation == QLatin1String("append") && path == at ? ENOSPC : 0;
        });
    if (before == QLatin1String("nothing written"))
        FileLayer::SetHook([at](const QString& operation, const QString& path) {
            return (operation == QLatin1String("append") || operation == QLatin1String("rewrite"))
                    && path == at
                ? ENOSPC
                : 0;
        });
    if (before == QLatin1String("broken"))
        exec(db, "INSERT INTO Item (Name) VALUES ('fifth')");
    if (before == QLatin1String("outside"))
        journal.NoteOutsideChange();
    const QByteArray unsealed = TestEnvironment::readFile(journalPath);

    QCOMPARE(journal.Seal("backup-id"), sealed || commitAfter);
    FileLayer::SetHook({});
    if (commitAfter)
        exec(db, "UPDATE Item SET Count = 5 WHERE Name = 'fourth'");
    QCOMPARE(ChangeJournal::Sealed(journalPath, "backup-id"), sealed);
    // Sealed for that backup only.
    QVERIFY(!ChangeJournal::Sealed(journalPath, "another-id"));
    if (!sealed && !commitAfter)
        QCOMPARE(TestEnvironment::readFile(journalPath), unsealed);
    if (before == QLatin1String("broken"))
        return;
    // The seal is a mark: the record still gives every committed change back.
    QCOMPARE(rebuilt(), committed());
}

// SQLite's frames lie between the connection's hooks and any handler: memory
// that runs out while a hook records (its buffer cannot grow) breaks the
// record, as a full disk does, and the statement and the connection go on.
void tst_ChangeJournal::memoryRunningOutInAHookBreaksTheRecordOnly_data()
{
    QTest::addColumn<QString>("before");  // run with memory to spare
    QTest::addColumn<QString>("starved"); // run while the buffer cannot grow
    QTest::addColumn<QString>("check");   // a query that gives 1 when the change was made
    QTest::newRow("a row added (the pre-update hook)")
        << ""
        << "INSERT INTO Item (Name) VALUES ('fourth')"
        << "SELECT count(*) FROM Item WHERE Name = 'fourth'";
    QTest::newRow("a table made (the statement trace)")
        << ""
        << "CREATE TABLE \"Extra\" (\"A\")"
        << "SELECT count(*) FROM sqlite_master WHERE name = 'Extra'";
    QTest::newRow("a commit (the commit hook)")
        << "BEGIN; INSERT INTO Item (Name) VALUES ('fourth')"
        << "COMMIT"
        << "SELECT count(*) FROM Item WHERE Name = 'fourth'";
}

void tst_ChangeJournal::memoryRunningOutInAHookBreaksTheRecordOnly()
{
    QFETCH(QString, before);
    QFETCH(QString, starved);
    QFETCH(QString, check);
    start();
    if (!before.isEmpty())
        exec(db, before.toUtf8().constData());
    QVERIFY(journal.failure().isEmpty());
    ChangeJournal::SetRoomHook([] { throw std::bad_alloc(); });
    auto unhook = qScopeGuard([] { ChangeJournal::SetRoomHook(nullptr); });
    int rc = SQLITE_ERROR;
    try {
        rc = sqlite3_exec(db, starved.toUtf8().constData(), nullptr, nullptr, nullptr);
    } catch (...) {
        QFAIL("an exception came out of SQLite's frames");
    }
    unhook.dismiss();
    ChangeJournal::SetRoomHook(nullptr);
    QCOMPARE(rc, SQLITE_OK);
    QCOMPARE(journal.failure(), FileErrors::Text(ENOMEM));

    // The change was made and committed; the connection works on, and
    // nothing more is recorded.
    sqlite3* reader = open(live);
    sqlite3_stmt* stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(reader, check.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    const int made = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close_v2(reader);
    QCOMPARE(made, 1);
    exec(db, "INSERT INTO Item (Name) VALUES ('after')");
    QCOMPARE(journal.failure(), FileErrors::Text(ENOMEM));
}

// What stands at the record's name and is no regular file of its own is
// refused at once and left as it was: a FIFO would hold the closing for good.
void tst_ChangeJournal::onlyARegularFileIsReadBack_data()
{
    NotAFile::AddRows(true);
}

void tst_ChangeJournal::onlyARegularFileIsReadBack()
{
    QFETCH(int, kind);
    start();
    exec(db, "INSERT INTO Item (Name) VALUES ('fourth')");
    QVERIFY(journal.Seal("backup-id"));
    const QByteArray record = TestEnvironment::readFile(journalPath);
    journal.Stop();
    QFile::remove(journalPath);
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), journalPath, record);
    const QByteArray state = NotAFile::State(journalPath);
    sqlite3* copy = open(base);
    const QStringList before = contentOf(copy);
    QString why;
    bool applied = true;
    {
        FifoWatchdog watchdog(journalPath);
        applied = ChangeJournal::Apply(journalPath, copy, {}, &why);
        QVERIFY2(watchdog.finished(), "the record's reading waited on a FIFO");
    }
    QVERIFY(!applied);
    QVERIFY2(why.startsWith(
                 QStringLiteral("the record of the changes %1 cannot be read: ").arg(journalPath)),
        qPrintable(why));
    // Nor is it taken for a sealed record, which would keep a backup.
    {
        FifoWatchdog watchdog(journalPath);
        QVERIFY(!ChangeJournal::Sealed(journalPath, "backup-id"));
        QVERIFY2(watchdog.finished(), "the look for the seal waited on a FIFO");
    }
    QCOMPARE(contentOf(copy), before);
    sqlite3_close_v2(copy);
    QCOMPARE(NotAFile::State(journalPath), state);
}

// A FIFO put at the record's name between a look by name and the open would
// hold the closing for good: the file opened is the one looked at, so the
// record is read whole whatever is done to its name after a look.
void tst_ChangeJournal::aFifoSwappedInAfterALookIsNeverWaitedFor()
{
    start();
    exec(db, "INSERT INTO Item (Name) VALUES ('fourth')");
    sqlite3* reader = open(live);
    const QStringList committed = contentOf(reader);
    sqlite3_close_v2(reader);
    sqlite3* copy = open(base);
    QString why;
    bool applied = false;
    {
        FifoWatchdog watchdog(journalPath);
        swapPath = QFile::encodeName(journalPath);
        swapArmed = true;
        applied = ChangeJournal::Apply(journalPath, copy, {}, &why);
        swapArmed = false;
        QVERIFY2(watchdog.finished(), "the record's reading waited on a FIFO put at its name");
    }
    const QStringList rebuilt = contentOf(copy);
    sqlite3_close_v2(copy);
    QVERIFY2(applied, qPrintable(why));
    QCOMPARE(rebuilt, committed);
}

// Whether a record can give its session's changes back onto its backup, told
// before anything is built from it: it names that backup from its first frame,
// was closed whole (its header or its seal says so) and holds every byte it
// was closed with; otherwise the reason, as the user reads it. Sealed, which
// keeps a backup, says the same. The look never waits on a FIFO and changes
// nothing.
void tst_ChangeJournal::aRecordTellsWhyItCannotGiveItsChangesBack_data()
{
    QTest::addColumn<QString>("change"); // what happens to the record after its session
    QTest::addColumn<QString>("owner");  // the backup it is asked for
    QTest::addColumn<QString>("reason"); // "" when it can give the changes back
    QTest::newRow("closed whole") << ""
                                  << "backup-id"
                                  << "";
    QTest::newRow("closed whole, its sealing frame refused") << "seal refused"
                                                             << "backup-id"
                                                             << "";
    QTest::newRow("asked for another backup") << ""
                                              << "another-id"
                                              << "it is the record of another backup";
    QTest::newRow("cut short by a byte") << "cut 1"
                                         << "backup-id"
                                         << "it is cut short";
    QTest::newRow("cut to half") << "cut half"
                                 << "backup-id"
                                 << "it is cut short";
    QTest::newRow("a FIFO at its name") << "fifo"
                                        << "backup-id"
                                        << "it is not a regular file";
    QTest::newRow("not closed (the session stopped)")
        << "not closed"
        << "backup-id"
        << "it was not closed whole: Vigitrax or the computer stopped while the study was open";
    QTest::newRow("a change not written to it")
        << "broken"
        << "backup-id"
        << "not every change made while the study was open could be written to it";
}

void tst_ChangeJournal::aRecordTellsWhyItCannotGiveItsChangesBack()
{
    QFETCH(QString, change);
    QFETCH(QString, owner);
    QFETCH(QString, reason);
    start();
    exec(db, "INSERT INTO Item (Name, Count) VALUES ('fourth', 4)");
    exec(db, "UPDATE Item SET Count = 7 WHERE Name = 'fourth'");
    const QString at = journalPath;
    const auto unhook = qScopeGuard([] { FileLayer::SetHook({}); });
    if (change == QLatin1String("seal refused") || change == QLatin1String("broken"))
        FileLayer::SetHook([at](const QString& operation, const QString& path) {
            return operation == QLatin1String("append") && path == at ? ENOSPC : 0;
        });
    if (change == QLatin1String("broken"))
        exec(db, "INSERT INTO Item (Name) VALUES ('fifth')");
    if (change != QLatin1String("not closed"))
        (void)journal.Seal("backup-id");
    FileLayer::SetHook({});
    QCOMPARE(ChangeJournal::Follows(journalPath), QByteArray("backup-id"));
    const QByteArray record = TestEnvironment::readFile(journalPath);
    journal.Leave();
    if (change == QLatin1String("cut 1") || change == QLatin1String("cut half")) {
        QFile cut(journalPath);
        QVERIFY(cut.resize(change == QLatin1String("cut 1") ? cut.size() - 1 : cut.size() / 2));
    } else if (change == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(journalPath));
        MAKE_NOT_A_FILE(NotAFile::Kind::Fifo, journalPath, record);
    }
    const QByteArray state = NotAFile::State(journalPath);

    QString why;
    bool usable = false;
    {
        FifoWatchdog watchdog(journalPath);
        usable = ChangeJournal::Usable(journalPath, owner.toUtf8(), &why);
        QVERIFY2(watchdog.finished(), "the look waited on a FIFO");
    }

    QCOMPARE(why, reason);
    QCOMPARE(usable, reason.isEmpty());
    // One test of a record closed whole: what keeps a backup is what gives
    // its changes back (a record cut short since keeps nothing).
    QCOMPARE(ChangeJournal::Sealed(journalPath, owner.toUtf8()), usable);
    QCOMPARE(NotAFile::State(journalPath), state);
    if (usable)
        QCOMPARE(rebuilt(), committed());
}

QTEST_GUILESS_MAIN(tst_ChangeJournal)
#include "tst_ChangeJournal.moc"
