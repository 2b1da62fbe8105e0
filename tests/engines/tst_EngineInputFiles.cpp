// Tests that every input of every engine is opened by the engines' one rule for files: a FIFO,
// a link or a folder where an input is expected ends the run with a reason that says what is
// there, is left as it was, and never makes the run wait; a missing input the run writes ends
// the run naming it, and no missing input is ever made.
#include "EngineFixture.h"
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <optional>

using namespace EngineFixture;

namespace {

struct Engine {
    const char* library;
    const char* entry;
    QStringList workingInputs;   // in the working folder
    QStringList installedInputs; // in the current directory (the program folder)
};

const QList<Engine>& engines()
{
    static const QList<Engine> all = {
        {"Ostrel8", "runOstrel8",
            {"options.set", "pcode.in", "well.sit", "time.sit", "time2.sit", "data.in"},
            {"trendMK.inf", "tex98.inf", "end98.inf"}},
        {"Ostrel1", "runOstrel1",
            {"options.set", "pcode.in", "up.sit", "down.sit", "time3.sit", "time4.sit", "data.in"},
            {"tex91.inf", "end91.inf", "tex95.inf", "end95.inf"}},
        {"Ostrel12", "runOstrel12",
            {"options.set", "pcode.in", "up.sit", "down.sit", "time3.sit", "time4.sit", "data.in",
                "limits.in"},
            {}},
    };
    return all;
}

const Engine& engineNamed(const QString& library)
{
    for (const Engine& engine : engines())
        if (library == QLatin1String(engine.library))
            return engine;
    return engines().first();
}

} // namespace

class tst_EngineInputFiles : public QObject {
    Q_OBJECT
private:
    WorkFolder m_work;
    std::optional<QTemporaryDir> m_current; // the current directory of a run

    // Every input of the three engines, each a regular file; the current directory holds the
    // installed files and the names of the specific windows, so that those are read too.
    void prepare()
    {
        const GeneratedInputs inputs = generatedInputs(3, 4);
        m_work.write("options.set", optionsFile(1, 0, 1, 95)); // Mann-Kendall: trendMK.inf
        m_work.write("pcode.in", selectionFile(inputs.adverseEvents, 64));
        m_work.write("well.sit", selectionFile(inputs.drugs, 32));
        m_work.write("up.sit", selectionFile(inputs.drugs.mid(0, 2), 32));
        m_work.write("down.sit", selectionFile(inputs.drugs.mid(2), 32));
        m_work.write("time.sit", inputs.windows);
        m_work.write("time3.sit", inputs.windows);
        m_work.write("time2.sit", {});
        m_work.write("time4.sit", {});
        m_work.write("data.in", inputs.data);
        m_current.emplace();
        QVERIFY(m_current->isValid());
        const QDir program(programFolder());
        for (const QString& name : program.entryList({QStringLiteral("*.inf")}, QDir::Files))
            QVERIFY(QFile::copy(program.filePath(name), m_current->filePath(name)));
        for (const char* name : {"time2.sit", "time4.sit"})
            QVERIFY(TestEnvironment::writeFile(m_current->filePath(name), {}));
        // limits.in as the inter tables engine hands it to the inter graphs engine.
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder(), m_current->path()));
        QCOMPARE(lastFailure("Ostrel1"), QString());
        QVERIFY(QFile::exists(m_work.file("limits.in")));
    }

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(m_work.reset()); }

    // The fixture itself: with every input a regular file, each engine runs to its end.
    void everyInputRegularRunsWhole_data()
    {
        QTest::addColumn<QString>("library");
        for (const Engine& engine : engines())
            QTest::newRow(engine.library) << QString::fromLatin1(engine.library);
    }
    void everyInputRegularRunsWhole()
    {
        QFETCH(QString, library);
        prepare();
        const Engine& engine = engineNamed(library);
        QVERIFY(runEngine(engine.library, engine.entry, m_work.folder(), m_current->path()));
        QCOMPARE(lastFailure(engine.library), QString());
    }

    void inputThatIsNoFileEndsTheRun_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        const QString link = QStringLiteral("it is a symbolic link");
        const QString notRegular = QStringLiteral("it is not a regular file");
        for (const Engine& engine : engines()) {
            for (const bool installed : {false, true}) {
                for (const QString& name :
                    installed ? engine.installedInputs : engine.workingInputs) {
                    const QByteArray input = name.toLatin1();
                    QTest::addRow("%s, %s, FIFO", engine.library, input.constData())
                        << QString::fromLatin1(engine.library) << name << installed
                        << int(NotAFile::Kind::Fifo) << notRegular;
                    QTest::addRow("%s, %s, link to a file", engine.library, input.constData())
                        << QString::fromLatin1(engine.library) << name << installed
                        << int(NotAFile::Kind::FileLink) << link;
                    QTest::addRow("%s, %s, folder", engine.library, input.constData())
                        << QString::fromLatin1(engine.library) << name << installed
                        << int(NotAFile::Kind::Folder) << notRegular;
                }
            }
        }
    }
    void inputThatIsNoFileEndsTheRun()
    {
        QFETCH(QString, library);
        QFETCH(QString, name);
        QFETCH(bool, installed);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        prepare();
        const Engine& engine = engineNamed(library);
        const QString path = installed ? m_current->filePath(name) : m_work.file(name);
        QVERIFY(QFile::remove(path));
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), path, "the user's own file");
        const QByteArray before = NotAFile::State(path);
        std::optional<FifoWatchdog> watchdog;
        // A run of these small inputs takes far less than the patience; a run that waits on
        // the FIFO is let go after it, so a table of such rows ends well within the test's
        // time.
        if (NotAFile::Kind(kind) == NotAFile::Kind::Fifo)
            watchdog.emplace(path, std::chrono::seconds(5));

        QVERIFY(runEngine(engine.library, engine.entry, m_work.folder(), m_current->path()));

        if (watchdog)
            QVERIFY2(watchdog->finished(), "the run waited on the FIFO");
        // An installed file is named as the engine opens it: by its bare name.
        QCOMPARE(lastFailure(engine.library),
            QStringLiteral("cannot open %1: %2").arg(installed ? name : path, reason));
        QCOMPARE(NotAFile::State(path), before);
    }

    // An input the program writes for the run and that is missing ends the run, naming it,
    // before any output is made; an empty one made in its place would run on nothing. The
    // specific windows (time2.sit, time4.sit), which no part of the program writes, are
    // optional: missing from the working folder, they add no window and are not made.
    void missingInputEndsTheRunOrIsOptional_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("name");
        for (const Engine& engine : engines())
            for (const QString& name : engine.workingInputs)
                QTest::addRow("%s, %s", engine.library, name.toLatin1().constData())
                    << QString::fromLatin1(engine.library) << name;
    }
    void missingInputEndsTheRunOrIsOptional()
    {
        QFETCH(QString, library);
        QFETCH(QString, name);
        prepare();
        const Engine& engine = engineNamed(library);
        const QString path = m_work.file(name);
        QVERIFY(QFile::remove(path));
        const bool optional
            = name == QLatin1String("time2.sit") || name == QLatin1String("time4.sit");

        QVERIFY(runEngine(engine.library, engine.entry, m_work.folder(), m_current->path()));

        QCOMPARE(lastFailure(engine.library),
            optional ? QString()
                     : QStringLiteral("cannot open %1: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(tst_EngineInputFiles)
#include "tst_EngineInputFiles.moc"
