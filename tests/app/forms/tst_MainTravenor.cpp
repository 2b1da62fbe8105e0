// Tests of the start-up sequence: command line, folders, splash, main window
// position and the hand-over of the study named on the command line.
#include "TestEnvironment.h"
#include "app/AppGlobals.h"
#include "app/Command.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <optional>
#include <sys/stat.h>

namespace {

// Where the main window stands as it is first shown.
class ShownAt : public QObject {
public:
    ShownAt() { qApp->installEventFilter(this); }
    ~ShownAt() override { qApp->removeEventFilter(this); }
    std::optional<QPoint> at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !at && qobject_cast<frmMain*>(watched))
            at = static_cast<QWidget*>(watched)->pos();
        return false;
    }
};

} // namespace

class tst_MainTravenor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        // The settings store is named after the help file, as once start-up has run.
        ProgramState::Current().helpFile = QStringLiteral("/opt/vigitrax/help/Vigitrax.html");
        INISettings::SetScreenSizeFunction([] { return QSizeF(19200, 14400); });
    }
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("study");
        QTest::newRow("nothing") << QStringList {"vigitrax"} << ""
                                 << "";
        QTest::newRow("blanks only") << QStringList {"vigitrax", "   "} << "   "
                                     << "";
        QTest::newRow("plain path") << QStringList {"vigitrax", "/data/a.vxs"} << "/data/a.vxs"
                                    << "/data/a.vxs";
        QTest::newRow("path with a blank in quotes")
            << QStringList {"vigitrax", "\"/data/my studies/a.vxs\""}
            << "\"/data/my studies/a.vxs\""
            << "/data/my studies/a.vxs";
        QTest::newRow("unquoted path cut by the shell")
            << QStringList {"vigitrax", "/data/my", "studies/a.vxs"} << "/data/my studies/a.vxs"
            << "/data/my studies/a.vxs";
        QTest::newRow("opening quote: last character dropped whatever it is")
            << QStringList {"vigitrax", "\"/data/a.vxs"} << "\"/data/a.vxs"
            << "/data/a.vx";
        QTest::newRow("lone quote") << QStringList {"vigitrax", "\""} << "\""
                                    << "";
        QTest::newRow("blanks around a path")
            << QStringList {"vigitrax", "  /data/a.vxs "} << "  /data/a.vxs "
            << "/data/a.vxs";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        QFETCH(QString, study);
        QCOMPARE(MainTravenor::CommandLineText(arguments), text);
        QCOMPARE(MainTravenor::StudyPathFromCommandLine(text), study);
    }

    void userDataFolder_data()
    {
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("allUsers");
        QTest::addColumn<QString>("folder");
        QTest::newRow("documents folder") << "/home/ann/Documents"
                                          << "C:\\ProgramData"
                                          << "/home/ann/Documents/Vigitrax/";
        QTest::newRow("documents folder with slash") << "/home/ann/Documents/"
                                                     << ""
                                                     << "/home/ann/Documents/Vigitrax/";
        QTest::newRow("all users, ProgramData") << ""
                                                << "C:/ProgramData"
                                                << "C:/ProgramData/Arbelon Systems/Vigitrax/";
        QTest::newRow("all users, programdata in small letters")
            << ""
            << "D:/programdata"
            << "D:/programdata/Arbelon Systems/Vigitrax/";
        QTest::newRow("all users, older layout")
            << ""
            << "C:/Documents and Settings/All Users"
            << "C:/Documents and Settings/All Users/Application Data/Arbelon Systems/Vigitrax/";
    }
    void userDataFolder()
    {
        QFETCH(QString, documents);
        QFETCH(QString, allUsers);
        QFETCH(QString, folder);
        QCOMPARE(MainTravenor::UserDataFolderFor(documents, allUsers), folder);
    }

    void noDocumentsAndNoAllUsersFolder()
    {
        const QString folder = MainTravenor::UserDataFolderFor(QString(), QString());
        QVERIFY(folder.endsWith(QStringLiteral("/Arbelon Systems/Vigitrax/")));
        QVERIFY(QDir::isAbsolutePath(folder));
    }

    // The sequence as a whole, by command line.
    void startUp_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("splash");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("shifted");
        QTest::newRow("no command line") << QStringList {"vigitrax"} << true << "" << false;
        QTest::newRow("blanks") << QStringList {"vigitrax", "   "} << false << "" << false;
        QTest::newRow("quoted study") << QStringList {"vigitrax", "\"/data/my studies/a.vxs\""}
                                      << false << "/data/my studies/a.vxs" << true;
        QTest::newRow("plain study")
            << QStringList {"vigitrax", "/data/a.vxs"} << false << "/data/a.vxs" << true;
        // A relative path means the folder the program was started from, not
        // the program folder that start-up makes current.
        QTest::newRow("relative study") << QStringList {"vigitrax", "studies/a.vxs"} << false
                                        << "<start>/studies/a.vxs" << true;
    }
    void startUp()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, splash);
        QFETCH(QString, opened);
        QFETCH(bool, shifted);
        INISettings::SaveINISetting("Vigitrax", "Position", "1500,1500,9000,7500");
        ScriptedPrompts prompts;
        bool splashSeen = false;
        bool mainDisabledMeanwhile = false;
        // Looks on until start-up waits for the splash (the main window is then
        // disabled) or the splash has gone, whichever comes first.
        QTimer probe;
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget* s = FormManipulation::FindForm(QStringLiteral("frmSplash"));
            QWidget* main = FormManipulation::MainWindow();
            const bool waiting = main && !main->isEnabled();
            if (!waiting && s && s->isVisible())
                return; // start-up has not reached its wait yet
            probe.stop();
            splashSeen = s && s->isVisible();
            mainDisabledMeanwhile = waiting;
            if (s) // a click on the picture closes the splash at once
                QTest::mouseClick(
                    s->findChild<QLabel*>(QStringLiteral("imgSplash")), Qt::LeftButton);
        });
        if (splash)
            probe.start();
        opened.replace(QStringLiteral("<start>"), QDir::currentPath());
        QStringList handedOver;
        ShownAt shown;
        auto window = MainTravenor::Main({arguments}, [&](frmMain& w) {
            w.setStudyOpener([&](const QString& path, int position) {
                handedOver << QStringLiteral("%1 %2").arg(path).arg(position);
            });
        });
        QVERIFY(window->isVisible());
        QVERIFY(window->isEnabled());
        QCOMPARE(splashSeen, splash);
        QCOMPARE(mainDisabledMeanwhile, splash);
        QVERIFY(!FormManipulation::FindForm(QStringLiteral("frmSplash"))
            || !FormManipulation::FindForm(QStringLiteral("frmSplash"))->isVisible());
        QCOMPARE(handedOver, opened.isEmpty() ? QStringList {} : QStringList {opened + " -1"});
        const QPoint stored(100, 100);                                       // 1500 twips
        QCOMPARE(window->pos(), shifted ? stored + QPoint(33, 33) : stored); // 500 twips
        // Placed before it shows: a window manager takes a move of a window it has
        // not framed yet for the client area's place, a title bar lower than the
        // frame, and the window would creep up at every start.
        QCOMPARE(shown.at, std::optional<QPoint>(window->pos()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Vigitrax"));
        QVERIFY(prompts.shown.isEmpty()); // the database driver loads
        window->close();
        // The shift is not taken for a new home.
        QCOMPARE(INISettings::ReadINIValue("Vigitrax", "Position", "", INISettings::TypeWholeText)
                     .toString(),
            QStringLiteral("1500,1500,9000,7500"));
    }

    // A key typed while start-up waits for the splash is not lost: the splash
    // goes at once and the key does in the main window what it does there.
    void aKeyTypedDuringTheSplashReachesTheMainWindow_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("Ctrl+O: Open Existing Study") << "Ctrl+O";
        QTest::newRow("Alt+F: the File menu") << "Alt+F";
    }
    void aKeyTypedDuringTheSplashReachesTheMainWindow()
    {
        QFETCH(QString, keys);
        ScriptedPrompts prompts;
        bool typed = false;
        bool splashGone = false;
        bool opened = false; // Open Existing Study ran
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            const QPointer<QWidget> s = FormManipulation::FindForm(QStringLiteral("frmSplash"));
            QWidget* main = FormManipulation::MainWindow();
            if (typed || !s || !s->isVisible() || !main || main->isEnabled())
                return; // start-up has not reached its wait yet
            typed = true;
            // As the window system delivers it: to the window with the focus.
            QVERIFY(QTest::qWaitForWindowActive(main));
            // The program's command, as its wiring installs it.
            static_cast<frmMain*>(main)->setCommand(
                Command::OpenStudy, [&opened] { opened = true; });
            const QKeyCombination key = QKeySequence(keys)[0];
            QTest::keyClick(main->windowHandle(), key.key(), key.keyboardModifiers());
            splashGone = !s || !s->isVisible();
        });
        user.start();
        auto window = MainTravenor::Main({{"vigitrax"}});
        user.stop();
        QVERIFY(typed);
        QVERIFY(splashGone);
        QVERIFY(window->isEnabled());
        QCOMPARE(opened, keys == QLatin1String("Ctrl+O"));
        if (keys == QLatin1String("Alt+F")) {
            QTRY_VERIFY(QApplication::activePopupWidget());
            QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("mnuFile"));
            QApplication::activePopupWidget()->close();
        }
        window->close();
    }

    // A process started for a study that another process holds ends once
    // that process has come forward; one that opened its study stays.
    void handedOverStudyClosesTheWindow_data()
    {
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("held by another process") << true;
        QTest::newRow("opened here") << false;
    }
    void handedOverStudyClosesTheWindow()
    {
        QFETCH(bool, handedOver);
        auto window = MainTravenor::Main({{"vigitrax", "/data/a.vxs"}}, [&](frmMain& w) {
            w.setStudyOpener([&w, handedOver](const QString&, int) {
                if (handedOver)
                    emit w.studyHandedOver();
            });
        });
        // Handed over: no window is left, and so no event loop runs.
        QCOMPARE(!window, handedOver);
        if (handedOver)
            return;
        // A hand-over through the File menu later leaves the window open.
        emit window->studyHandedOver();
        QCoreApplication::processEvents();
        QVERIFY(window->isVisible());
        window->close();
    }

    // Message boxes given no title show the application's name, which is the
    // program's title; the program's own icon stands in every window's frame.
    void titleAndIcon()
    {
        auto window = MainTravenor::Main({{"vigitrax", " "}});
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Vigitrax"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Vigitrax"));
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 32, 48})
            QVERIFY(!icon.pixmap(size).isNull());
        QCOMPARE(window->windowIcon().cacheKey(), icon.cacheKey());
        window->close();
    }

    // Once the program has started, an Alt key that nothing takes types
    // nothing into a box of any window, also of one no code asked to guard.
    void altKeysNothingTakesTypeNothingAfterStartUp()
    {
        auto window = MainTravenor::Main({{"vigitrax", " "}});
        QDialog dialog(window.get());
        auto* box = new QLineEdit(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_1);
        QTest::keyClick(box, Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(box->text(), QStringLiteral("1"));
        dialog.close();
        window->close();
    }

    void foldersAndSettingsAfterStartUp()
    {
        INISettings::SaveINISetting("Main", "DefaultSymbolSize", "9");
        auto window = MainTravenor::Main({{"vigitrax", " "}});
        const QString appFolder = AppGlobals::AppFolder();
        QCOMPARE(QDir::current().canonicalPath(), QDir(appFolder).canonicalPath());
        QVERIFY(ProgramState::Current().userDataFolder.endsWith("/Vigitrax/"));
        QVERIFY(QDir(ProgramState::Current().userDataFolder).exists());
        QCOMPARE(ProgramState::Current().helpFile, QDir(appFolder).filePath("help/Vigitrax.html"));
        QCOMPARE(ProgramState::Current().defaultSymbolSize, 9);
        window->close();
    }

    void driverCheck_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("on") << "ON";
        QTest::newRow("off") << "OFF";
        QTest::newRow("on in small letters") << "on";
    }
    void driverCheck()
    {
        QFETCH(QString, setting);
        INISettings::SaveINISetting("Vigitrax", "MDACWarning", setting);
        ScriptedPrompts prompts;
        QVERIFY(MainTravenor::SqliteDriverLoads());
        MainTravenor::CheckDatabaseDriver();
        QVERIFY(prompts.shown.isEmpty());
    }

    // A settings store file that is a FIFO would hold the program at start-up for good
    // (a link to /dev/zero grow it without end): it is neither read nor written, the
    // user is told once, and the program starts on its defaults. Last: it changes the
    // store file of the whole run while it lasts.
    void settingsFileThatIsNoRegularFile()
    {
        const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope,
            QStringLiteral("Arbelon Systems"), QStringLiteral("Vigitrax"))
                                 .fileName();
        const QByteArray kept = TestEnvironment::readFile(path);
        QFile::remove(path);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const auto back = qScopeGuard([&] {
            QFile::remove(path);
            if (!kept.isEmpty())
                TestEnvironment::writeFile(path, kept);
        });
        ScriptedPrompts prompts;
        auto window = MainTravenor::Main({{"vigitrax", " "}});
        QVERIFY(window);
        QCOMPARE(prompts.titles(), QStringList {"Settings Not Read"});
        QVERIFY2(prompts.shown[0].text.contains(QDir::toNativeSeparators(path)
                     + QStringLiteral(" cannot be read: it is not a regular file.")),
            qPrintable(prompts.shown[0].text));
        window->close();
        QCOMPARE(prompts.shown.size(), 1);
        const QFileInfo info(path);
        QVERIFY(info.exists() && !info.isFile()); // still the FIFO
    }
};

QTEST_MAIN(tst_MainTravenor)
#include "tst_MainTravenor.moc"
