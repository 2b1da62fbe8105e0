// Tests that an analysis run reads the study the user opened: a run of a study
// whose file was replaced by another study, moved away or overwritten in place
// by another program is refused before it writes anything, naming the cause,
// and the earlier results stay as they were.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisRun.h"
#include "app/ProgramState.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDB32API.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

class tst_AnalysisRunStudyFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void aRunReadsOnlyTheOpenStudy_data();
    void aRunReadsOnlyTheOpenStudy();
};

namespace {

// Every file and folder under the working folder, hidden ones too, with its
// bytes.
QMap<QString, QByteArray> contentOf(const QString& folder)
{
    QMap<QString, QByteArray> content;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        content.insert(QDir(folder).relativeFilePath(entry.filePath()),
            entry.isFile() ? TestEnvironment::readFile(entry.filePath()) : QByteArray("folder"));
    }
    return content;
}

} // namespace

void tst_AnalysisRunStudyFile::aRunReadsOnlyTheOpenStudy_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("told"); // how the message begins; "" for a run that goes on
    QTest::newRow("unchanged") << "none" << QString();
    QTest::newRow("another study moved over it")
        << "rename over"
        << "Couldn't analyse the study {study}: the study's file was replaced or moved while the "
           "study was open; the file now at that name is another one. Nothing was run, and the "
           "earlier results stay as they were.";
    QTest::newRow("moved away")
        << "move away"
        << "Couldn't analyse the study {study}: the study's file was moved to {moved} while the "
           "study was open. Nothing was run, and the earlier results stay as they were.";
    QTest::newRow("another study copied over it")
        << "copy over"
        << "Couldn't use the study {study}: the study's file was overwritten by another program "
           "while the study was open, and no longer holds the study that was opened. Nothing "
           "was read from it or written into it.";
    // Changed as the run reads it: told as the study tells its file then, in
    // the one message of the run's end, never as a file SQLite cannot read.
    QTest::newRow("another study copied over it while it is read")
        << "copy over while read"
        << "Couldn't analyse the study {study}: the study's file was overwritten by another "
           "program while the study was open, and no longer holds the study that was opened. "
           "Nothing was run, and the earlier results stay as they were.";
    // Only touched, it holds what was read: the run goes on.
    QTest::newRow("touched while it is read") << "touch while read" << QString();
    QTest::newRow("changed through SQLite while it is read")
        << "update while read"
        << "Couldn't analyse the study {study}: another program changed the study's file while "
           "the analysis read it; the file still holds the study. Nothing was run, and the "
           "earlier results stay as they were. Run the analysis again.";
    // The study's file under the name of a result the run replaces: nothing
    // the run writes lands in the study.
    QTest::newRow("the study's file under a result's name")
        << "hard link"
        << "The file inter.tbl in the working folder is another name of the open study's file "
           "{study}; a run replaces that file, so the analysis was not run and the study is "
           "left as it is. Rename that file, then run the analysis again.";
}

void tst_AnalysisRunStudyFile::aRunReadsOnlyTheOpenStudy()
{
    QFETCH(QString, change);
    QFETCH(QString, told);
    QTemporaryDir working;
    QTemporaryDir studies;
    QVERIFY(working.isValid() && studies.isValid());
    ProgramState::Current().userDataFolder = working.path();
    const QString path = studies.filePath(QStringLiteral("study.vxs"));
    const QString other = studies.filePath(QStringLiteral("other.vxs"));
    const QString moved = studies.filePath(QStringLiteral("moved.vxs"));
    ScriptedPrompts prompts;
    StudyFixture study(path);
    const qint32 rash = study.addAE(QStringLiteral("Rash"), true);
    const qint32 aspirin = study.addDrug(QStringLiteral("Aspirin"), true, false, true);
    const qint32 beta = study.addDrug(QStringLiteral("Beta"), false, true, false);
    study.addReport(rash, aspirin, QDate(2010, 1, 1), 1, 100);
    study.addReport(rash, beta, QDate(2010, 1, 1), 2, 100);
    clsDB32API* db = study.db();
    StudyFixture::makeStudy(other, QStringLiteral("Other"));

    // The earlier results of the working folder.
    for (const char* name : {"inter.tbl", "inter.mdb", "inter.plt", "inter.plt.idx"})
        QVERIFY(TestEnvironment::writeFile(
            working.filePath(QLatin1String(name)), QByteArray("earlier ") + name));
    if (change == QLatin1String("hard link")) {
        QVERIFY(QFile::remove(working.filePath(QStringLiteral("inter.tbl"))));
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(working.filePath(QStringLiteral("inter.tbl"))).constData()),
            0);
    }
    const QByteArray studyBytes = TestEnvironment::readFile(path);
    const QMap<QString, QByteArray> earlier = contentOf(working.path());

    if (change == QLatin1String("rename over"))
        QCOMPARE(
            std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
            0);
    else if (change == QLatin1String("move away"))
        QVERIFY(QFile::rename(path, moved));
    else if (change == QLatin1String("copy over"))
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {other, path}), 0);
    told.replace(QStringLiteral("{study}"), path)
        .replace(QStringLiteral("{moved}"), QFileInfo(moved).canonicalFilePath());

    QStringList calls;
    AnalysisRun::Hooks hooks;
    hooks.runStep = [&](const QString& step, const std::function<void()>& work) {
        if (step == QLatin1String("data.in") && change == QLatin1String("copy over while read"))
            QCOMPARE(QProcess::execute(QStringLiteral("cp"), {other, path}), 0);
        if (step == QLatin1String("data.in") && change == QLatin1String("touch while read"))
            QCOMPARE(QProcess::execute(QStringLiteral("touch"), {path}), 0);
        if (step == QLatin1String("data.in") && change == QLatin1String("update while read"))
            StudyFixture::run(path,
                {QStringLiteral("UPDATE \"INISettings\" SET \"Value\" = 'Elsewhere' WHERE "
                                "\"Tag\" = 'Author'")});
        work();
    };
    hooks.callEngine
        = [&calls](const QString&, const QString& library, const char*, const QString&) {
              calls << library;
              throw AnalysisError(QStringLiteral("The engine stopped."));
          };
    QVERIFY(!AnalysisRun(db, hooks).RunAnalysis(RunKind::Inter));
    if (told.isEmpty()) {
        // The same run of the study left as it was reaches the engines.
        QCOMPARE(calls, QStringList {QStringLiteral("Ostrel1")});
        return;
    }
    QCOMPARE(calls, QStringList());
    QCOMPARE(prompts.shown.size(), 1);
    const bool whileRead = change.endsWith(QLatin1String("while read"));
    const QString title = change == QLatin1String("hard link")
        ? QStringLiteral("Unable to Run Analysis")
        : whileRead ? QStringLiteral("Analysis Error")
                    : QStringLiteral("Database Error");
    const QString text = prompts.shown.first().text;
    QVERIFY2(prompts.shown.first().title == title
            && (whileRead ? text.contains(QStringLiteral("\r\n\r\n") + told)
                          : text.startsWith(told)),
        qPrintable(
            prompts.shown.first().title + QStringLiteral(": ") + prompts.shown.first().text));
    // Nothing was written: no marker, no folder of the run's own, no input.
    QCOMPARE(contentOf(working.path()), earlier);
    if (change == QLatin1String("hard link"))
        QCOMPARE(TestEnvironment::readFile(path), studyBytes);
}

QTEST_GUILESS_MAIN(tst_AnalysisRunStudyFile)
#include "tst_AnalysisRunStudyFile.moc"
