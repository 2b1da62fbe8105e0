// Tests of the study behind a sample source: rows of one adverse event and of
// a group, names with quotes carried as values, and no study.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/clsDB32API.h"
#include "timeseries/data/StudySampleSource.h"

#include <QTest>

class tst_StudySampleSource : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StudyFixture> study;

    // Collects the Date column as integers in row order, so the comparisons below check the order
    // of the rows as well as which rows came back.
    static QList<int> dates(const MemoryRecordset& rows)
    {
        QList<int> out;
        for (const QSqlRecord& r : rows.rows)
            out.append(r.value("Date").toInt());
        return out;
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        study = std::make_unique<StudyFixture>();
        // Each add call returns the id that the report rows below refer to.
        const qint32 rash = study->addAE(QStringLiteral("Rash"), true);
        const qint32 obrien = study->addAE(QStringLiteral("O'Brien's rash"), false);
        const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), true, false, false);
        // The three reports go in out of date order; the replies below come back in ascending date
        // order.
        study->addReport(rash, aspirin, QDate(2001, 3, 1), 2, 100);
        study->addReport(obrien, aspirin, QDate(2001, 2, 1), 5, 55);
        study->addReport(rash, aspirin, QDate(2000, 12, 31), 3, 70);
    }
    void cleanupTestCase() { study.reset(); }

    void rowsOfAnEventAndOfAGroup()
    {
        // The database comes from a callable, so the source asks for it on each request rather
        // than holding it.
        StudySampleSource source([this] { return study->db(); });
        SampleReply reply = source.Samples(SampleRequest::ForLine("Aspirin", "Rash", false, false));
        QVERIFY(reply.Ok);
        // Only the two Rash reports match; the earlier one, of 2000-12-31, was stored with 3 as
        // its count.
        QCOMPARE(dates(reply.Rows), (QList<int> {20001231, 20010301}));
        QCOMPARE(reply.Rows.rows[0].value("Result").toDouble(), 3.0);

        // A group is its name, a tab, then a comma list of quoted events with each inner quote
        // doubled; all three reports match, and each row carries the group's name as its
        // constituent.
        reply = source.Samples(
            SampleRequest::ForLine("Aspirin", "Skin\t'Rash','O''Brien''s rash'", false, false));
        QVERIFY(reply.Ok);
        QCOMPARE(dates(reply.Rows), (QList<int> {20001231, 20010201, 20010301}));
        QCOMPARE(reply.Rows.rows[1].value("Constituent").toString(), QStringLiteral("Skin"));

        // A quote in a name is a value, never part of a statement.
        reply = source.Samples(SampleRequest::ForLine("Aspirin", "O'Brien's rash", true, true));
        QVERIFY(reply.Ok);
        QCOMPARE(dates(reply.Rows), (QList<int> {20010201}));
        // The source's modification time is the open study's.
        QCOMPARE(source.ModificationTime(), study->db()->Site().DBModTime);
    }

    void noStudy()
    {
        // The callable yields no database, so the request fails with a message rather than rows.
        StudySampleSource source([] { return nullptr; });
        const SampleReply reply = source.Samples(SampleRequest::ForLine("A", "B", false, false));
        QVERIFY(!reply.Ok);
        QCOMPARE(reply.Error, QStringLiteral("There is no database currently open."));
    }
};

QTEST_GUILESS_MAIN(tst_StudySampleSource)
#include "tst_StudySampleSource.moc"
