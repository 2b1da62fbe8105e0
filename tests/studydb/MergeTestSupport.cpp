// MergeTestSupport: the helpers the merge tests share.
#include "MergeTestSupport.h"

#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "studydb/StudySql.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cerrno>

namespace MergeTests {

const QList<int> FixtureMerged = {1, 2, 3, 4, 10, 12};
const QList<int> FixtureLeftover = {5, 6, 7, 8, 11};

QByteArray fixtureBytes()
{
    return TestEnvironment::readFile(QStringLiteral(VIGITRAX_TEST_DATA "/reports_mixed.csv"));
}

QList<QByteArray> fixtureLines()
{
    // Splitting on LF leaves an empty piece after the last LF, which removeLast drops. Each
    // remaining line then loses its last byte, so every fixture line must end in CR LF.
    QList<QByteArray> lines = fixtureBytes().split('\n');
    lines.removeLast();
    for (QByteArray& line : lines)
        line.chop(1); // the CR
    return lines;
}

QByteArray joinLines(const QList<QByteArray>& lines, const QByteArray& end)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + end;
    return bytes;
}

QByteArray linesOf(const QList<QByteArray>& lines, const QList<int>& numbers)
{
    QList<QByteArray> chosen;
    for (int number : numbers)
        chosen << lines.at(number - 1);
    return joinLines(chosen, "\r\n");
}

QByteArray toLatin1(const QByteArray& utf8)
{
    return QString::fromUtf8(utf8).toLatin1();
}

// The lambdas capture told and the counters by reference. They are disconnected on both the normal
// and the throwing path, so a later merge on the same db cannot reach this finished frame.
Told merge(clsDB32API& db, const QString& file, int cancelBeforeLine, qint16 code,
    const clsMergeFormat& format, const MergeStart& start)
{
    Told told;
    int linesRead = 0;
    db.SetMergeProgressInterval(0);
    QList<QMetaObject::Connection> links;
    links << QObject::connect(
        &db, &clsDB32API::ProgressMessage, [&](const QString& text, qint16& cancel) {
            told.progress << text;
            told.all << QStringLiteral("progress: ") + text;
            // With cancelBeforeLine 1, Cancel is answered on the progress message that names the
            // file, before any line is read.
            if (cancelBeforeLine == 1 && text == file)
                cancel = code;
        });
    links << QObject::connect(&db, &clsDB32API::AlertMessage, [&](const QString& text, qint16&) {
        told.alerts << text;
        told.all << QStringLiteral("alert: ") + text;
    });
    links << QObject::connect(&db, &clsDB32API::InfoMessage, [&](const QString& text, qint16&) {
        told.infos << text;
        told.all << QStringLiteral("info: ") + text;
    });
    links << QObject::connect(
        &db, &clsDB32API::PercentComplete, [&](float fraction, qint16& cancel) {
            told.percents << fraction;
            // Only reports below 1.0 are counted. When the count reaches cancelBeforeLine - 1,
            // Cancel is answered: for 3, that happens on the second such report.
            if (fraction < 1.0f && ++linesRead == cancelBeforeLine - 1)
                cancel = code;
        });
    try {
        db.MergeSampleData(file, format, QStringLiteral("Merged File"), start);
    } catch (...) {
        for (const auto& link : links)
            QObject::disconnect(link);
        throw;
    }
    for (const auto& link : links)
        QObject::disconnect(link);
    return told;
}

QStringList column(clsDB32API& db, const QString& sql)
{
    return StudyFixture::column(db.connection(), sql);
}

int count(clsDB32API& db, const QString& table)
{
    return column(db, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).value(0).toInt();
}

QStringList snapshot(clsDB32API& db)
{
    QStringList rows;
    // Ordering by ID and prefixing the table name makes two snapshots comparable as plain lists. A
    // failed query throws.
    for (const QString& table : {QStringLiteral("AE"), QStringLiteral("Drug"),
             QStringLiteral("SampleDate"), QStringLiteral("Report"), QStringLiteral("TimeWindow"),
             QStringLiteral("Edits"), QStringLiteral("INISettings")}) {
        QSqlQuery query(db.connection());
        if (!query.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"ID\"").arg(table)))
            throw StudySql::ErrorOf(query.lastError());
        while (query.next()) {
            QStringList values {table};
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

QStringList filesLike(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

QList<QByteArray> filledLines(const QString& file)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : TestEnvironment::readFile(file).split('\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

QByteArray recordsWithBadLines(int lines, QList<QByteArray>& bad)
{
    QByteArray bytes;
    for (int i = 1; i <= lines; ++i) {
        // Every tenth line is bad. Otherwise, for i = 3 the line is "Event 3,Drug
        // 3,3,4,01/04/2001": the day is i%28+1, zero-padded.
        const QByteArray line = i % 10 == 0 ? "bad line " + QByteArray::number(i)
                                            : QStringLiteral("Event %1,Drug %2,%1,%3,01/%4/2001")
                                                  .arg(i)
                                                  .arg(i % 7)
                                                  .arg(i + 1)
                                                  .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                                  .toUtf8();
        if (i % 10 == 0)
            bad << line;
        bytes += line + "\n";
    }
    return bytes;
}

QString mergeLogOf(clsDB32API& db)
{
    return column(db, QStringLiteral("SELECT \"Settings\" FROM \"Edits\" ORDER BY \"ID\""))
        .value(0);
}

void failAppendsFrom(const QString& suffix, int failFrom)
{
    // The counter is shared, so every copy of the hook counts the same appends. Only appends to
    // matching paths are counted, and other steps return 0. With failFrom 2, the first append
    // passes and every later one gets ENOSPC.
    auto uses = std::make_shared<int>(0);
    FileUtils::SetFileLayerHook([=](const QString& operation, const QString& path) {
        if (operation != QLatin1String("append") || !path.endsWith(suffix))
            return 0;
        return ++*uses >= failFrom ? ENOSPC : 0;
    });
}

QString mergeFailure(clsDB32API& db, const QString& file)
{
    // Only DatabaseError is caught; any other exception passes through.
    try {
        merge(db, file);
    } catch (const DatabaseError& e) {
        return e.description();
    }
    return QString();
}

QByteArray fewNamesLines(int lines)
{
    QByteArray bytes;
    // i%5 and i%7 cap the names at five events and seven drugs, and days cycle through 01 to 28.
    for (int i = 1; i <= lines; ++i)
        bytes += QStringLiteral("Event %1,Drug %2,1,2,01/%3/2001\n")
                     .arg(i % 5)
                     .arg(i % 7)
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .toUtf8();
    return bytes;
}

void whenContinuationWritten(std::function<void()> act)
{
    // The hook returns 0, so the rename still goes ahead. act runs on every rename of a path
    // ending in .DAT.
    FileUtils::SetFileLayerHook(
        [act = std::move(act)](const QString& operation, const QString& path) {
            if (operation == QLatin1String("rename") && path.endsWith(QLatin1String(".DAT")))
                act();
            return 0;
        });
}

bool MergeStudy::freshStudy()
{
    // The old object goes before the folder is reset.
    db.reset();
    if (!work.reset())
        return false;
    studyPath = work.file(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(studyPath);
    return openStudy();
}

bool MergeStudy::openStudy()
{
    // The old object is destroyed before the new one is made, so the two never exist at once.
    db.reset();
    db = std::make_unique<clsDB32API>();
    return db->LoadSite(studyPath);
}

QString MergeStudy::writeImport(const QString& name, const QByteArray& bytes)
{
    const QString file = work.file(name);
    // qFatal ends the test process here.
    if (!TestEnvironment::writeFile(file, bytes))
        qFatal("cannot write the import file");
    return file;
}

} // namespace MergeTests
