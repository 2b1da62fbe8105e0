// Tests of the settings store's file writer: each change gives the bytes
// QSettings itself writes for it, and every other line stays as it was.
#include "NotAFile.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/SettingsStoreFile.h"
#include "platform/FileLayer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// A store file as QSettings writes it, with a section after the one changed.
QByteArray baseFile(const QString& path)
{
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue("Main/Left", "10");
        s.setValue("Main/Top", "20");
        s.setValue("MRUFiles/1", "C:/studies/trial.vxs");
        s.sync();
    }
    return TestEnvironment::readFile(path);
}

} // namespace

class tst_SettingsStoreFile : public QObject {
    Q_OBJECT
private:
    WorkFolder work;

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(work.reset()); }

    void sameBytesAsQSettings_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("a value replaced") << "Main"
                                          << "Left"
                                          << "30";
        QTest::newRow("a key added to a section, last") << "Main"
                                                        << "Width"
                                                        << "5";
        QTest::newRow("a key added to a section, first") << "Main"
                                                         << "Height"
                                                         << "5";
        QTest::newRow("a section added, last") << "Print Options"
                                               << "Font Size"
                                               << "12";
        QTest::newRow("a section added, first") << "Colours"
                                                << "Back"
                                                << "1";
        QTest::newRow("a section added, between") << "MRUList"
                                                  << "1"
                                                  << "x";
        QTest::newRow("the root") << ""
                                  << "Version"
                                  << "3";
        QTest::newRow("a section named General") << "General"
                                                 << "k"
                                                 << "v";
        QTest::newRow("key with blanks, accents, percent") << "Main"
                                                           << "kéy 100%"
                                                           << "v";
        QTest::newRow("a list: quoted") << "Main"
                                        << "Left"
                                        << "\"a,b\",c";
        QTest::newRow("semicolon and equals: quoted") << "Main"
                                                      << "Left"
                                                      << "a;b=c";
        QTest::newRow("blanks at the ends: quoted") << "Main"
                                                    << "Left"
                                                    << " x ";
        QTest::newRow("quote and backslash") << "Main"
                                             << "Left"
                                             << "say \"C:\\dir\"";
        QTest::newRow("control characters") << "Main"
                                            << "Left"
                                            << "a\tb\nc\r\x01"
                                               "1f\x7f";
        QTest::newRow("NUL") << "Main"
                             << "Left" << QString("a") + QChar(0) + "1";
        QTest::newRow("leading @") << "Main"
                                   << "Left"
                                   << "@home";
        QTest::newRow("accents and beyond the BMP") << "Main"
                                                    << "Left"
                                                    << "Ménière 日本 😀";
        QTest::newRow("empty") << "Main"
                               << "Left"
                               << "";
    }
    void sameBytesAsQSettings()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = work.file("qt.ini");
        const QByteArray base = baseFile(path);
        {
            QSettings s(path, QSettings::IniFormat);
            s.beginGroup(section);
            s.setValue(key, value);
        }
        QCOMPARE(SettingsStoreFile::WithValue(base, section, key, value),
            TestEnvironment::readFile(path));
    }

    // Lines QSettings would drop or rewrite (comments, CR LF, spacing) stay
    // byte for byte; the changed value reads back through QSettings.
    void otherLinesStayAsTheyWere()
    {
        const QByteArray edited = "; kept by hand\r\n[Main]\r\nLeft = 10\r\nTop=20\r\n\r\n"
                                  "[Other]\r\nLeft=1";
        const QString path = work.file("edited.ini");
        work.write("edited.ini", edited);
        QVERIFY(SettingsStoreFile::Write(path, "Main", "Left", "a,b"));
        QVERIFY(SettingsStoreFile::Write(path, "Other", "Right", "2"));
        QCOMPARE(TestEnvironment::readFile(path),
            QByteArray("; kept by hand\r\n[Main]\r\nLeft=\"a,b\"\r\nTop=20\r\n\r\n"
                       "[Other]\r\nLeft=1\nRight=2\n"));
        QSettings s(path, QSettings::IniFormat);
        QCOMPARE(s.value("Main/Left").toString(), QString("a,b"));
        QCOMPARE(s.value("Other/Right").toString(), QString("2"));
    }

    // Several keys set at once give the bytes of setting them one by one: keys
    // there are replaced in place (in every block of the section), keys missing
    // added where each would go, also among keys not in name order and into a
    // section the file lacks.
    void severalKeysAsOneByOne_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("keys"); // key=value
        const QStringList mixed {
            "Top=30", "Width=a,b", "Left=5", "Height=7", "Top=31", "B=1", "A=2", "Zed=3", "Top=32"};
        const QByteArray usual = "[Main]\nLeft=10\nTop=20\n\n[MRUFiles]\n1=C:/a.vxs\n";
        QTest::newRow("the usual file") << usual << "Main" << mixed;
        QTest::newRow("a new section between")
            << usual << "Middle" << QStringList {"b=1", "a=2", "c=3"};
        QTest::newRow("a new section at the end")
            << usual << "Zeta" << QStringList {"b=1", "a=2", "c=3"};
        QTest::newRow("a new section in an empty file")
            << QByteArray() << "Main" << QStringList {"2=x", "10=y", "1=z"};
        QTest::newRow("keys out of order, comments, CR LF")
            << QByteArray("[Main]\r\nc=1\r\n; note\r\na=2\r\n\r\n[Other]\r\nx=1") << "Main"
            << QStringList {"b=3", "d=4", "0=5", "bb=6", "a=7"};
        QTest::newRow("the section twice, no last line end")
            << QByteArray("[Main]\nk=1\n[Other]\nx=1\n[Main]\nm=2") << "Main"
            << QStringList {"k=9", "n=3", "l=4", "a=5"};
        QTest::newRow("the root") << QByteArray("[General]\nb=1\n\n[Main]\nx=1\n") << ""
                                  << QStringList {"c=2", "a=3", "b=4"};
        QStringList many;
        for (int n = 300; n >= 1; n -= 7)
            many << QStringLiteral("%1=/studies/%1.VXS").arg(n);
        QTest::newRow("many numbered keys") << usual << "MRUFiles" << many;
    }
    void severalKeysAsOneByOne()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, section);
        QFETCH(QStringList, keys);
        QList<QPair<QString, QString>> values;
        QByteArray oneByOne = text;
        for (const QString& pair : std::as_const(keys)) {
            values.append({pair.section('=', 0, 0), pair.section('=', 1)});
            oneByOne = SettingsStoreFile::WithValue(
                oneByOne, section, values.last().first, values.last().second);
        }
        QCOMPARE(SettingsStoreFile::WithValues(text, section, values), oneByOne);
    }

    // The file of several keys written at once reads back through QSettings.
    void severalKeysReadBack()
    {
        const QString one = work.file("one.ini");
        const QString all = work.file("all.ini");
        const QByteArray base = baseFile(one);
        work.write("all.ini", base);
        const QList<QPair<QString, QString>> values {
            {"Top", "30"}, {"Width", "a,b"}, {"Left", "5"}, {"Height", "7"}, {"Top", "31"}};
        for (const auto& [key, value] : values)
            QVERIFY(SettingsStoreFile::Write(one, "Main", key, value));
        QVERIFY(SettingsStoreFile::Write(all, "Main", values));
        QCOMPARE(TestEnvironment::readFile(all), TestEnvironment::readFile(one));
        QSettings s(all, QSettings::IniFormat);
        QCOMPARE(s.value("Main/Top").toString(), QString("31"));
        QCOMPARE(s.value("MRUFiles/1").toString(), QString("C:/studies/trial.vxs"));
    }

    // A settings file that is a FIFO or a device is neither read (a FIFO would
    // block the program for good, a device such as /dev/zero grow it without end) nor
    // replaced.
    void noRegularFileIsRead_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("a FIFO") << true;
        QTest::newRow("a link to a device") << false;
    }
    void noRegularFileIsRead()
    {
        QFETCH(bool, fifo);
        const QString path = work.file("special.ini");
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            MAKE_NOT_A_FILE(NotAFile::Kind::DeviceLink, path);
        QString reason;
        QVERIFY(!SettingsStoreFile::Write(path, "Main", "Left", "10", &reason));
        QCOMPARE(reason, QStringLiteral("it is not a regular file"));
        QVERIFY(!SettingsStoreFile::Write(path, "Main", {{"Left", "1"}, {"Top", "2"}}, &reason));
        const QFileInfo info(path);
        QCOMPARE(info.isSymLink(), !fifo);
        QVERIFY(!info.isFile());
    }

    // A rewrite whose time would not be later than the file's is given a later one, so that
    // QSettings reads the file again; the time is set as every writer opens a file: what takes
    // the file's name meanwhile and is no regular file is not opened, and where the file has
    // gone nothing is made.
    void aLaterTimeOnlyForTheFileWritten_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what happens to the file before its time is set
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("a FIFO takes its name") << "fifo";
        QTest::newRow("it is removed") << "removed";
    }
    void aLaterTimeOnlyForTheFileWritten()
    {
        QFETCH(QString, meanwhile);
        const QString path = work.file("later.ini");
        work.write("later.ini", "[Main]\nLeft=1\n");
        const QDateTime future = QDateTime::currentDateTime().addYears(50);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(future, QFileDevice::FileModificationTime));
        }
        FileLayer::SetHook([&](const QString& operation, const QString&) {
            if (operation == QLatin1String("touch") && meanwhile != QLatin1String("nothing")) {
                QFile::remove(path);
                if (meanwhile == QLatin1String("fifo"))
                    ::mkfifo(QFile::encodeName(path).constData(), 0600);
            }
            return 0;
        });
        const auto unhook = qScopeGuard([] { FileLayer::SetHook({}); });
        QVERIFY(SettingsStoreFile::Write(path, "Main", "Left", "2"));
        const QFileInfo info(path);
        if (meanwhile == QLatin1String("nothing")) {
            QVERIFY(info.lastModified() > future);
            QCOMPARE(TestEnvironment::readFile(path), QByteArray("[Main]\nLeft=2\n"));
        } else if (meanwhile == QLatin1String("fifo")) {
            QVERIFY(!info.isFile());
            QVERIFY(info.lastModified() < future);
        } else {
            QVERIFY(!info.exists());
        }
    }

    // A settings folder that cannot be made is refused with the reason the
    // system gives, not a guess.
    void refusedFolderSaysWhy_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("why");
        QTest::newRow("a file where a folder should be") << "file"
                                                         << "Path not found";
        QTest::newRow("a folder that may not be written") << "denied"
                                                          << "Permission denied";
        QTest::newRow("a read-only disk") << "read-only disk"
                                          << "Path/File access error (the disk is read-only)";
    }
    void refusedFolderSaysWhy()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, why);
        const QString config = work.file("config");
        SmallDisk disk;
        if (refusal == QLatin1String("read-only disk")) {
            if (const QString unmounted = disk.mount(config, 64); !unmounted.isEmpty())
                QSKIP(qPrintable(unmounted));
            QCOMPARE(disk.makeReadOnly(), QString());
        } else if (refusal == QLatin1String("denied")) {
            // As the system refuses a folder in a folder this user may not
            // write to (root may write anywhere).
            QVERIFY(QDir().mkpath(config));
            FileLayer::SetHook([](const QString& operation, const QString&) {
                return operation == QLatin1String("mkdir") ? EACCES : 0;
            });
        } else {
            work.write("config", "not a folder");
        }
        const auto unhook = qScopeGuard([] { FileLayer::SetHook({}); });
        QString reason;
        QVERIFY(!SettingsStoreFile::Write(config + QStringLiteral("/Arbelon Systems/Vigitrax.ini"),
            "Main", "Left", "1", &reason));
        QCOMPARE(reason, why);
    }
};

QTEST_GUILESS_MAIN(tst_SettingsStoreFile)
#include "tst_SettingsStoreFile.moc"
