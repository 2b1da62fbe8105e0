// Installing: `cmake --install` of this build into a temporary prefix makes a
// tree that runs from there. The program folder holds the program, the engines
// and their data files, the help and the guide; the desktop entry, its icon and
// the study MIME type are in place; and the installed program, started through
// its link in bin/ with a study, opens that study (it holds the study's lock).
// The install's manifest lists all it made, and the uninstall removes it all
// and refreshes the caches. The tests install their one component by name, so
// that cmake writes their manifest under a name of its own and the build's
// install_manifest.txt stays as the user's last install wrote it.
#include "StudyFixture.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString BuildManifest = QStringLiteral(VIGITRAX_BINARY_DIR "/install_manifest.txt");
// What `cmake --install --component Unspecified` writes: every rule of the
// program is in that one component.
const QString TestManifest
    = QStringLiteral(VIGITRAX_BINARY_DIR "/install_manifest_Unspecified.txt");

// Installs the build into prefix; the manifest's lines, or a failure.
QStringList install(const QString& prefix, QString& error)
{
    QProcess run;
    run.start(QStringLiteral(VIGITRAX_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(VIGITRAX_BINARY_DIR),
            QStringLiteral("--prefix"), prefix, QStringLiteral("--component"),
            QStringLiteral("Unspecified")});
    if (!run.waitForFinished(120000) || run.exitCode() != 0) {
        error = QString::fromLocal8Bit(run.readAllStandardError());
        return {};
    }
    return read(TestManifest).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs the uninstall on a manifest; its exit code.
int uninstall(const QString& manifest)
{
    QProcess run;
    run.start(QStringLiteral(VIGITRAX_CMAKE_COMMAND),
        {QStringLiteral("-DMANIFEST=") + manifest, QStringLiteral("-P"),
            QStringLiteral(VIGITRAX_SOURCE_DIR "/desktop/Uninstall.cmake")});
    return run.waitForFinished(60000) ? run.exitCode() : -1;
}

// Every file and link under folder, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(
        folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// True while another process holds the exclusive lock of an open study.
bool lockedElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!busy)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return busy;
}

} // namespace

class tst_Install : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(prefix.isValid());
        const bool hadManifest = QFileInfo::exists(BuildManifest);
        const QString userManifest = read(BuildManifest);
        QString error;
        manifest = install(prefix.path(), error);
        QVERIFY2(!manifest.isEmpty(), qPrintable(error));
        // The user's own install record is left as it was.
        QCOMPARE(QFileInfo::exists(BuildManifest), hadManifest);
        QCOMPARE(read(BuildManifest), userManifest);
    }

    void treeIsComplete_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* f :
            {"lib/vigitrax/vigitrax", "lib/vigitrax/libOstrel1.so", "lib/vigitrax/libOstrel12.so",
                "lib/vigitrax/libOstrel8.so", "lib/vigitrax/tex91.inf", "lib/vigitrax/end91.inf",
                "lib/vigitrax/tex95.inf", "lib/vigitrax/end95.inf", "lib/vigitrax/tex98.inf",
                "lib/vigitrax/end98.inf", "lib/vigitrax/trendMK.inf",
                "lib/vigitrax/help/Vigitrax.html", "lib/vigitrax/help/topics.txt",
                "lib/vigitrax/help/statistics.html", "lib/vigitrax/help/help.css",
                "lib/vigitrax/Vigitrax.pdf", "share/icons/hicolor/scalable/apps/vigitrax.svg",
                "share/mime/packages/vigitrax.xml", "share/applications/vigitrax.desktop"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void treeIsComplete()
    {
        QFETCH(QString, file);
        const QFileInfo info(prefix.filePath(file));
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
    }

    void desktopEntryAndMimeType()
    {
        const QFileInfo link(prefix.filePath(QStringLiteral("bin/vigitrax")));
        QVERIFY(link.isSymLink());
        QCOMPARE(link.canonicalFilePath(),
            QFileInfo(prefix.filePath(QStringLiteral("lib/vigitrax/vigitrax")))
                .canonicalFilePath());
        QVERIFY(link.isExecutable());

        const QString entry
            = read(prefix.filePath(QStringLiteral("share/applications/vigitrax.desktop")));
        const QStringList lines = entry.split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("Exec=")
            + prefix.filePath(QStringLiteral("bin/vigitrax")) + QStringLiteral(" %f")));
        QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-vigitrax-study;")));
        const QString icon
            = lines.filter(QRegularExpression(QStringLiteral("^Icon="))).value(0).mid(5);
        QVERIFY2(QFileInfo(icon).isFile(), qPrintable(icon));

        const QString mime
            = read(prefix.filePath(QStringLiteral("share/mime/packages/vigitrax.xml")));
        QVERIFY(mime.contains(QStringLiteral("type=\"application/x-vigitrax-study\"")));
        QVERIFY(mime.contains(QStringLiteral("<glob pattern=\"*.vxs\"/>")));
    }

    // The manifest names everything the install made: the link, the desktop
    // entry and the caches the desktop's tools wrote, as well as the files.
    void manifestListsAllTheInstallMade()
    {
        QStringList listed;
        for (const QString& file : manifest) {
            QVERIFY2(file.startsWith(prefix.path() + QLatin1Char('/')), qPrintable(file));
            listed << file.mid(prefix.path().size() + 1);
        }
        listed.sort();
        QCOMPARE(listed, filesUnder(prefix.path()));
        for (const char* made : {"bin/vigitrax", "share/applications/vigitrax.desktop"})
            QVERIFY2(listed.contains(QLatin1String(made)), made);
        if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
            QVERIFY(listed.contains(QStringLiteral("share/mime/mime.cache")));
            QVERIFY(listed.contains(QStringLiteral("share/mime/application/x-vigitrax-study.xml")));
        }
    }

    // The installed program, started through bin/ without the build tree,
    // opens the study named on its command line.
    void installedProgramOpensAStudy()
    {
        QTemporaryDir work;
        const QString study = work.filePath(QStringLiteral("installed.vxs"));
        StudyFixture::makeStudy(study);
        QVERIFY(!lockedElsewhere(study));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.path());
        program.start(prefix.filePath(QStringLiteral("bin/vigitrax")), {study});
        QVERIFY(program.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            lockedElsewhere(study) || program.state() == QProcess::NotRunning, 60000);
        const bool opened = lockedElsewhere(study);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        program.kill();
        program.waitForFinished(10000);
        QVERIFY2(opened,
            qPrintable(QStringLiteral("the installed program did not open the study: ") + errors));
    }

    // The uninstall takes away all the install made. A MIME cache it shares
    // with another type is written again without the study type; alone, the
    // caches go with the rest.
    void uninstallRemovesAllTheInstallMade_data()
    {
        QTest::addColumn<bool>("otherType"); // another program's type in the same prefix
        QTest::newRow("alone in its prefix") << false;
        QTest::newRow("beside another program's type") << true;
    }
    void uninstallRemovesAllTheInstallMade()
    {
        QFETCH(bool, otherType);
        const bool mimeTool
            = !QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty();
        if (otherType && !mimeTool)
            QSKIP("update-mime-database is not installed");
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const QString otherXml = QStringLiteral(
            "<?xml version=\"1.0\"?>\n<mime-info "
            "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "<mime-type type=\"application/x-other-program\"><glob pattern=\"*.oth\"/>"
            "</mime-type>\n</mime-info>\n");
        if (otherType) {
            QVERIFY(QDir().mkpath(other.filePath(QStringLiteral("share/mime/packages"))));
            QVERIFY(TestEnvironment::writeFile(
                other.filePath(QStringLiteral("share/mime/packages/other.xml")),
                otherXml.toUtf8()));
        }
        QString error;
        const QStringList made = install(other.path(), error);
        QVERIFY2(!made.isEmpty(), qPrintable(error));
        const QString saved = other.filePath(QStringLiteral("manifest.txt"));
        QVERIFY(QFile::copy(TestManifest, saved));

        QCOMPARE(uninstall(saved), 0);
        QStringList left = filesUnder(other.path());
        left.removeAll(QStringLiteral("manifest.txt"));
        QVERIFY(!QFileInfo::exists(other.filePath(QStringLiteral("lib/vigitrax"))));
        if (!otherType) {
            QCOMPARE(left, QStringList());
            return;
        }
        // Only the other program's type and its refreshed caches are left.
        QVERIFY(left.contains(QStringLiteral("share/mime/packages/other.xml")));
        QVERIFY(left.contains(QStringLiteral("share/mime/mime.cache")));
        for (const QString& file : left)
            QVERIFY2(file.startsWith(QLatin1String("share/mime/")), qPrintable(file));
        const QString globs = read(other.filePath(QStringLiteral("share/mime/globs2")));
        QVERIFY(globs.contains(QStringLiteral("*.oth")));
        QVERIFY(!globs.contains(QStringLiteral("*.vxs")));
        QVERIFY(!QFileInfo::exists(
            other.filePath(QStringLiteral("share/mime/application/x-vigitrax-study.xml"))));
    }

private:
    QTemporaryDir prefix;
    QStringList manifest; // the test install's manifest
};

QTEST_MAIN(tst_Install)
#include "tst_Install.moc"
