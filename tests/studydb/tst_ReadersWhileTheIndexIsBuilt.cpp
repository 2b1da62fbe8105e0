// Tests that what was made on a study before a merge builds its report index
// again on a thread of its own (a window's model over the records, the
// database object's prepared statements, the lists it hands out) cannot reach
// the study's connection while that thread builds on it: each is refused, and
// no statement runs on the connection from the window's thread meanwhile.
#include "Deadline.h"
#include "MergeTestSupport.h"
#include "TestEnvironment.h"
#include "maintenance/RecordListModel.h"
#include "studydb/SqliteStatement.h"
#include "studydb/clsDB32API.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace MergeTests;

namespace {

// Set on the thread of a reader while it reads; the building thread never
// sets it.
thread_local bool reading = false;
// Statements begun, and rows stepped, on the connection by a reader.
std::atomic<int> reached {0};

int noteReader(unsigned, void*, void*, void*)
{
    if (reading)
        ++reached;
    return 0;
}

} // namespace

class tst_ReadersWhileTheIndexIsBuilt : public QObject, private MergeStudy {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(freshStudy()); }

    void readersMadeBeforeAreRefused_data();
    void readersMadeBeforeAreRefused();
};

void tst_ReadersWhileTheIndexIsBuilt::readersMadeBeforeAreRefused_data()
{
    QTest::addColumn<QString>("reader");
    // The record browser's model: it reads the counts of a block of rows as
    // the view paints them.
    QTest::newRow("the record list's counts") << "records";
    // A member whose statement is prepared once and kept.
    QTest::newRow("a prepared statement kept") << "date range";
    QTest::newRow("a named list") << "list";
    // Whether the study's file is still the study, asked with the file
    // touched at every beat: the look at the file waits for the work's end.
    QTest::newRow("the still-the-study check of a touched file") << "still the study";
}

// The study holds records before the merge; the reader reads once before it,
// then at every beat of the index's building, while the building thread has
// the connection.
void tst_ReadersWhileTheIndexIsBuilt::readersMadeBeforeAreRefused()
{
    QFETCH(QString, reader);
    QList<QByteArray> bad;
    db->SetMergeIndexThreshold(std::numeric_limits<qint64>::max());
    merge(*db, writeImport(QStringLiteral("first.csv"), recordsWithBadLines(1200, bad)));
    const int held = count(*db, QStringLiteral("Report"));
    QVERIFY(held > 2 * RecordListModel::BlockRows);

    RecordListModel records;
    records.load(db.get(), {});
    const auto counts = [&records](int row) {
        return records.index(row, RecordListModel::NumAEs).data().toString();
    };
    // What the reader gives: the text it read, or the refusal's words.
    const std::function<QString()> read = [&]() -> QString {
        try {
            if (reader == QLatin1String("records"))
                return counts(held - 1);
            if (reader == QLatin1String("still the study")) {
                // By name: closing a descriptor of the file would drop the
                // building thread's locks on it.
                ::utimensat(AT_FDCWD, QFile::encodeName(studyPath).constData(), nullptr, 0);
                return db->StillAtItsPath() ? QStringLiteral("still") : QStringLiteral("not");
            }
            if (reader == QLatin1String("date range")) {
                QString start, end;
                db->GetDateRange(start, end);
                return end;
            }
            std::optional<QSqlQuery> list = db->DataMember(NamedRecordset::AE);
            return list && list->next() ? list->value(1).toString() : QString();
        } catch (const DatabaseError& failure) {
            return failure.description();
        }
    };
    QVERIFY(!counts(0).isEmpty());
    if (reader != QLatin1String("records"))
        QVERIFY(!read().isEmpty());

    sqlite3* handle = SqliteStatement::handleOf(db->connection());
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, noteReader, nullptr);
    const auto untrace = qScopeGuard([handle] { sqlite3_trace_v2(handle, 0, nullptr, nullptr); });
    reached = 0;
    int beats = 0;
    QStringList meanwhile;
    // The beats after the merge said a cancel comes too late, short of the
    // end the commit shows, are the index's.
    bool late = false;
    QObject watch;
    connect(db.get(), &clsDB32API::CancelTooLate, &watch,
        [&late](const QString&, qint16&) { late = true; });
    connect(db.get(), &clsDB32API::PercentComplete, &watch, [&](float fraction, qint16&) {
        if (!late || fraction >= 1.0f)
            return;
        ++beats;
        reading = true;
        meanwhile << read();
        reading = false;
    });
    db->SetMergeIndexThreshold(0);
    {
        // A reader let through would wait on the connection for the building
        // thread, which waits for it in turn.
        const Deadline deadline(QStringLiteral("the merge to end while a reader read at every "
                                               "beat of the index's building"));
        merge(*db, writeImport(QStringLiteral("second.csv"), fewNamesLines(3000)));
    }

    QVERIFY(beats > 0);
    QCOMPARE(reached.load(), 0);
    const QString refused = reader == QLatin1String("records") ? QString()
        : reader == QLatin1String("still the study")           ? QStringLiteral("still")
                                                               : clsDB32API::StudyBusyText();
    QCOMPARE(meanwhile, QStringList(beats, refused));
    // Afterwards the reader reads again, the new records with it.
    QCOMPARE(count(*db, QStringLiteral("Report")), held + 3000);
    records.load(db.get(), {});
    QVERIFY(!read().isEmpty());
    QVERIFY(read() != clsDB32API::StudyBusyText());
    QVERIFY(db->StillAtItsPath());
}

QTEST_GUILESS_MAIN(tst_ReadersWhileTheIndexIsBuilt)
#include "tst_ReadersWhileTheIndexIsBuilt.moc"
