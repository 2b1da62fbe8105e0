// Installing: `cmake --install` of this build into a temporary prefix makes a
// tree that runs from there. The program folder holds the program, the engines
// and their data files, the help and the guide; the desktop entry, its icon and
// the study MIME type are in place; and the installed program, started through
// its link in bin/ with a study, opens that study (it holds the study's lock).
#include "StudyFixture.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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
        QProcess install;
        install.start(QStringLiteral(VIGITRAX_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(VIGITRAX_BINARY_DIR),
                QStringLiteral("--prefix"), prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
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

private:
    QTemporaryDir prefix;
};

QTEST_MAIN(tst_Install)
#include "tst_Install.moc"
