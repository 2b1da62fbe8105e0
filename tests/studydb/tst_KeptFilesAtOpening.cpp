// Tests of what the next opening of a study's name makes of the files a
// session kept beside it (its backup, the record of its changes) when one of
// them went missing, was cut short, became a FIFO, a link or another study's since:
// it says which and why, names what remains, and no default answer takes any
// of them.
#include "FifoWatchdog.h"
#include "StudyFixture.h"
#include "StudyOpenerFixture.h"
#include "TestEnvironment.h"
#include "platform/FileLayer.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/StudyOpener.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

using namespace StudyOpenerFixture;

namespace {

// What is at each name of a folder: "fifo", "link to" its target, or the hash
// of the bytes of a file.
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    QMap<QString, QByteArray> found;
    const QDir dir(folder);
    for (const QString& name :
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info { };
        if (::lstat(path.constData(), &info) != 0)
            continue;
        if (S_ISFIFO(info.st_mode))
            found.insert(name, "fifo");
        else if (S_ISLNK(info.st_mode))
            found.insert(
                name, "link to " + QFile::encodeName(QFile::symLinkTarget(dir.filePath(name))));
        else if (S_ISREG(info.st_mode))
            found.insert(name,
                QCryptographicHash::hash(
                    TestEnvironment::readFile(dir.filePath(name)), QCryptographicHash::Sha256)
                    .toHex());
    }
    return found;
}

ino_t inodeOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

bool writeInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

} // namespace

class tst_KeptFilesAtOpening : public TestCase {
    Q_OBJECT
private slots:
    // A session with fifty reports merged ends with its backup and the record
    // of its changes kept beside the study's name: the study replaced by
    // another or deleted while open, and a full disk at Exit that kept no
    // copy of it (Cancel); or a crash, after which an older copy of the study
    // is written back over its file (the same inode). One of the two kept
    // files is then missing, cut short, a FIFO, a link or another study's. The next
    // opening of the name, Return on every question, tells which file and
    // why, in a message that names the other one too, and leaves every file
    // that was beside the study as it was.
    void damagedKeptFileIsToldAndNothingIsTaken_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("kept");   // "backup", "record"
        QTest::addColumn<QString>("damage"); // "missing", "cut short", "fifo", "link", "another's"
        const QStringList sessions {QStringLiteral("new study, replaced"),
            QStringLiteral("opened, replaced"), QStringLiteral("new study, deleted"),
            QStringLiteral("opened, deleted"), QStringLiteral("opened, crash, older copy back")};
        for (const QString& session : sessions)
            for (const QString& kept : {QStringLiteral("backup"), QStringLiteral("record")})
                for (const QString& damage :
                    {QStringLiteral("missing"), QStringLiteral("cut short"), QStringLiteral("fifo"),
                        QStringLiteral("link"), QStringLiteral("another's")})
                    QTest::addRow(
                        "%s: the %s %s", qPrintable(session), qPrintable(kept), qPrintable(damage))
                        << session << kept << damage;
    }
    void damagedKeptFileIsToldAndNothingIsTaken()
    {
        QFETCH(QString, session);
        QFETCH(QString, kept);
        QFETCH(QString, damage);
        const bool newStudy = session.startsWith(QLatin1String("new study"));
        const bool crash = session.contains(QLatin1String("crash"));
        const bool deleted = session.endsWith(QLatin1String("deleted"));
        const QString a = work.file(QStringLiteral("a.vxs"));
        const QString backup = work.file(QStringLiteral("a.BSS"));
        const QString record = StudyBackup::JournalPathOf(backup);

        QByteArray older;
        if (newStudy) {
            TestCase::newStudy(a, QStringLiteral("First"));
        } else {
            study(QStringLiteral("a.vxs"), QStringLiteral("First"));
            // An earlier session, after which the copy put back later was taken.
            opener->OpenTravenorSite(a, -1);
            opener->CloseStudy();
            older = TestEnvironment::readFile(a);
            addFiftyRecords(a);
            opener->OpenTravenorSite(a, -1);
        }
        QCOMPARE(openName(), QStringLiteral("First"));
        mergeFifty(*wrapper->clsMyDB());
        QVERIFY(QFileInfo::exists(record));

        if (crash) {
            // The files as a kill leaves them: the backup and the record stay.
            const QByteArray backupBytes = TestEnvironment::readFile(backup);
            const QByteArray recordBytes = TestEnvironment::readFile(record);
            const ino_t inode = inodeOf(a);
            opener->CloseStudy();
            QVERIFY(writeFile(backup, backupBytes));
            QVERIFY(writeFile(record, recordBytes));
            QVERIFY(writeInPlace(a, older));
            QCOMPARE(inodeOf(a), inode);
        } else {
            if (deleted)
                QVERIFY(QFile::remove(a));
            else
                QVERIFY(std::rename(QFile::encodeName(
                                        study(QStringLiteral("b.vxs"), QStringLiteral("Second")))
                                        .constData(),
                            QFile::encodeName(a).constData())
                    == 0);
            // No copy of the study as it closes fits on the disk: Cancel.
            FileLayer::SetHook([](const QString& operation, const QString& path) {
                return operation == QLatin1String("rename")
                        && path.contains(QLatin1String(".closed-"))
                    ? ENOSPC
                    : 0;
            });
            const auto noHook = qScopeGuard([] { FileLayer::SetHook({}); });
            prompts->answer(Prompt::Cancel);
            opener->CloseStudy();
            QCOMPARE(prompts->titles().value(0), QStringLiteral("Study Not Saved"));
        }
        QVERIFY(QFileInfo(backup).isFile());
        QVERIFY(QFileInfo(record).isFile());

        const QString damaged = kept == QLatin1String("backup") ? backup : record;
        const QString other = kept == QLatin1String("backup") ? record : backup;
        QString reason;
        if (damage == QLatin1String("missing")) {
            QVERIFY(QFile::remove(damaged));
            reason = QStringLiteral("missing");
        } else if (damage == QLatin1String("cut short")) {
            QFile cut(damaged);
            QVERIFY(cut.resize(cut.size() / 2));
            reason = QStringLiteral("cut short");
        } else if (damage == QLatin1String("fifo")) {
            QVERIFY(QFile::remove(damaged));
            QCOMPARE(::mkfifo(QFile::encodeName(damaged).constData(), 0600), 0);
            reason = QStringLiteral("it is not a regular file");
        } else if (damage == QLatin1String("link")) {
            // A link to what the file held, put in its place: never followed.
            QVERIFY(QDir(work.path()).mkdir(QStringLiteral("elsewhere")));
            const QString moved = work.file(QStringLiteral("elsewhere/kept"));
            QVERIFY(QFile::rename(damaged, moved));
            QVERIFY(QFile::link(moved, damaged));
            reason = QStringLiteral("it is a symbolic link");
        } else if (kept == QLatin1String("backup")) {
            // Another study's backup at its name.
            QVERIFY(QDir(work.path()).mkdir(QStringLiteral("other")));
            const QString third = study(QStringLiteral("other/a.vxs"), QStringLiteral("Third"));
            QVERIFY(StudyBackup::Make(third));
            QVERIFY(QFile::remove(backup));
            QVERIFY(QFile::rename(work.file(QStringLiteral("other/a.BSS")), backup));
            reason = QStringLiteral("it is the backup of the study");
        } else {
            // The record of another backup at its name.
            const QByteArray id = StudyBackup::IdOf(backup).toUtf8();
            QVERIFY(!id.isEmpty());
            QByteArray bytes = TestEnvironment::readFile(record);
            bytes.replace(id, QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8());
            QVERIFY(writeFile(record, bytes));
            reason = QStringLiteral("it is the record of another backup");
        }
        const QMap<QString, QByteArray> before = contentsOf(work.path());
        prompts->shown.clear();

        {
            FifoWatchdog watchdog(damaged);
            opener->OpenTravenorSite(a, -1);
            QVERIFY2(watchdog.finished(), "the opening waited on a FIFO");
        }
        QCOMPARE(openName(),
            deleted     ? QString()
                : crash ? QStringLiteral("First")
                        : QStringLiteral("Second"));
        opener->CloseStudy();

        // Told: which file and why, with the other one named.
        // No question of a crash: the study at the name is not the file the
        // backup was copied from.
        for (const Prompt::Message& message : prompts->shown)
            QVERIFY2(message.title != QLatin1String("Study Backup Detected")
                    || message.buttons == Prompt::Buttons::Ok,
                qPrintable(message.text));
        // A record after a crash holds nothing any opening would give back:
        // gone, there is nothing to tell of it.
        const bool toldOfDamage
            = !(crash && kept == QLatin1String("record") && damage == QLatin1String("missing"));
        bool told = false;
        for (const Prompt::Message& message : prompts->shown)
            told = told
                || (message.text.contains(toldOfDamage ? damaged : backup)
                    && (!toldOfDamage || message.text.contains(reason))
                    && (!toldOfDamage || message.text.contains(other)));
        QStringList texts;
        for (const Prompt::Message& message : prompts->shown)
            texts << message.title + QStringLiteral(": ") + message.text;
        QVERIFY2(told, qPrintable(texts.join(QStringLiteral("\n----\n"))));

        // Nothing taken: every file that was beside the study is as it was.
        const QMap<QString, QByteArray> after = contentsOf(work.path());
        for (auto file = before.cbegin(); file != before.cend(); ++file) {
            if (file.key().startsWith(QLatin1String("a.vxs")))
                continue; // the study at the name, which its opening may write
            QVERIFY2(after.value(file.key()) == file.value(),
                qPrintable(file.key() + QStringLiteral(" changed or went\n")
                    + texts.join(QStringLiteral("\n----\n"))));
        }
    }
};

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (StudyOpenerFixture::RunHelper(argc, argv, &exitCode))
        return exitCode;
    QCoreApplication app(argc, argv);
    tst_KeptFilesAtOpening test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_KeptFilesAtOpening.moc"
