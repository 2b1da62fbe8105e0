// Tests of the main window joined to the study: opening a study sets the
// caption, the database items and the recent-files entries; clicking an entry
// opens it; New Study runs through the save dialog and the real
// study-information dialog; items whose window is not there stay disabled; the
// progress window shows the study's events only while it is loaded, and the
// report index a study lacks is built in it as the study opens; a request from
// another process brings the window forward.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmStatus.h"
#include "import/ImportTextReader.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/OpenStudyServer.h"
#include "studydb/StudyOpener.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/StudyWiring.h"
#include "studydb/forms/frmNewSite.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

QStringList entryCaptions(QWidget* window)
{
    QStringList captions;
    for (QAction* a : window->findChildren<QAction*>(QStringLiteral("mnuMRU")))
        if (a->isVisible())
            captions << a->text();
    return captions;
}

QAction* item(QWidget* window, const char* name)
{
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

class tst_StudyWiring : public QObject {
    Q_OBJECT
private:
    WorkFolder work;
    QString study(const QString& file, const QString& name)
    {
        StudyFixture::makeStudy(work.file(file), name);
        return work.file(file);
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        StudyWiring::installWindows();
    }
    void init()
    {
        QVERIFY(work.reset());
        ProgramState::Current().helpFile = QStringLiteral("/nowhere/w")
            + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".chm");
        ProgramState::Current().userDataFolder = work.folder();
    }
    void cleanup()
    {
        DBWrapper().setClsDB32(nullptr);
        QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void openingSetsCaptionItemsAndRecentList()
    {
        const QString s = study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial one"));
        auto window = std::make_unique<frmMain>();
        StudyWiring::install(*window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vigitrax"));
        QVERIFY(!item(window.get(), "mnuDatabaseProperties")->isEnabled());
        QVERIFY(!item(window.get(), "mnuSep10")->isVisible());

        window->OpenTravenorSite(s, -1);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vigitrax - Trial one"));
        QVERIFY(item(window.get(), "mnuDatabaseProperties")->isEnabled());
        // No selection or merge window wired: their items stay disabled.
        QVERIFY(!item(window.get(), "mnuSelectAE")->isEnabled());
        QVERIFY(!item(window.get(), "mnuMergeSampleData")->isEnabled());
        window->setCommand(Command::SelectAE, [] {});
        QVERIFY(item(window.get(), "mnuSelectAE")->isEnabled());
        // Never available in this program, whatever is wired.
        window->setCommand(Command::AliasConstituents, [] {});
        QVERIFY(!item(window.get(), "mnuAliasConstituents")->isEnabled());

        QCOMPARE(entryCaptions(window.get()), QStringList {s});
        QVERIFY(item(window.get(), "mnuSep10")->isVisible());
        QCOMPARE(ProgramState::Current().userDataFolder, work.folder());

        // Closing the window closes the study and its backup.
        window->close();
        QVERIFY(!DBWrapper().clsMyDB());
        QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("Trial.BSS"))));
    }

    // A study whose file was replaced while it was open, with changes of the
    // session, is copied as the program closes: the progress window shows the
    // copy from its start, and is gone before what was kept is told.
    void closingCopyShowsProgress()
    {
        const QString s = study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
        const QString other = study(QStringLiteral("Other.VXS"), QStringLiteral("Other"));
        auto window = std::make_unique<frmMain>();
        StudyWiring::install(*window);
        window->OpenTravenorSite(s, -1);
        DBWrapper().clsMyDB()->SaveUserDBFields(
            QStringLiteral("Trial, renamed"), QString(), QString());
        QVERIFY(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(s).constData()) == 0);
        QStringList seen; // the progress window as each part copied is told
        // The wrapper outlives the test: the watch goes with it.
        QObject watch;
        QObject::connect(
            &DBWrapper(), &clsDBWrapper::PercentComplete, &watch, [&seen](float, qint16&) {
                seen << (frmStatus::isLoaded() && frmStatus::instance()->isVisible()
                        ? frmStatus::instance()->windowTitle()
                        : QStringLiteral("no window"));
            });
        ScriptedPrompts prompts;

        window->close();

        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first(), QStringLiteral("Closing ") + s);
        QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Study Backup Kept")});
        QVERIFY(!frmStatus::isLoaded());
        const QStringList states
            = QDir(work.folder()).entryList({QStringLiteral("Trial.closed-*")});
        QCOMPARE(states.size(), 1);
        QVERIFY2(prompts.shown[0].text.contains(work.file(states.first())),
            qPrintable(prompts.shown[0].text));
    }

    // The entries follow the list; a click opens its study.
    void recentEntries_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("clicked");
        QTest::newRow("first of three") << 3 << 0;
        QTest::newRow("third of three") << 3 << 2;
        QTest::newRow("the only one") << 1 << 0;
    }
    void recentEntries()
    {
        QFETCH(int, stored);
        QFETCH(int, clicked);
        QStringList studies;
        {
            clsMRU list;
            for (int n = stored; n >= 1; --n) {
                studies.prepend(study(
                    QStringLiteral("S%1 & co.VXS").arg(n), QStringLiteral("Study %1").arg(n)));
                list.Add(studies.first(), false);
            }
        }
        auto window = std::make_unique<frmMain>();
        StudyWiring::install(*window);
        QStringList shown = studies;
        shown.replaceInStrings(QStringLiteral("&"), QStringLiteral("&&"));
        QCOMPARE(entryCaptions(window.get()), shown);
        // The entries stand in the File menu in the list's order.
        QStringList inMenu;
        for (QAction* a : window->fileMenu()->actions())
            if (a->objectName() == QLatin1String("mnuMRU") && a->isVisible())
                inMenu << a->text();
        QCOMPARE(inMenu, shown);

        for (QAction* a : window->findChildren<QAction*>(QStringLiteral("mnuMRU")))
            if (a->property("Index").toInt() == clicked)
                a->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("Vigitrax - Study %1").arg(clicked + 1));
        QStringList expected = studies;
        expected.move(clicked, 0);
        QCOMPARE(StudyWiring::MRU()->NewEnum(), expected);
        expected.replaceInStrings(QStringLiteral("&"), QStringLiteral("&&"));
        QCOMPARE(entryCaptions(window.get()), expected);
        window->close();
    }

    // A missing entry removed: the menu loses it; the last one gone hides the
    // entries and their separator.
    void missingEntryRemoved()
    {
        const QString gone = work.file(QStringLiteral("Gone.VXS"));
        {
            clsMRU list;
            list.Add(gone, false);
        }
        auto window = std::make_unique<frmMain>();
        StudyWiring::install(*window);
        QCOMPARE(entryCaptions(window.get()), QStringList {gone});
        ScriptedPrompts prompts;
        prompts.answer(Prompt::Yes);
        item(window.get(), "mnuMRU")->trigger();
        QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Missing Study File")});
        QCOMPARE(entryCaptions(window.get()), QStringList {});
        QVERIFY(!item(window.get(), "mnuSep10")->isVisible());
        window->close();
    }

    // New Study through the menu, with the real study-information dialog.
    void newStudyThroughTheDialog_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void newStudyThroughTheDialog()
    {
        QFETCH(bool, ok);
        auto window = std::make_unique<frmMain>();
        StudyWiring::install(*window);
        // The main window away from the screen's centre, and no window active,
        // as just after the file dialog closed.
        window->setGeometry(10, 30, 420, 340);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(nullptr);
        QT_WARNING_POP
        const QRect mainFrame = window->frameGeometry();
        const QPoint screenCentre = window->screen()->geometry().center();
        QVERIFY(!mainFrame.contains(screenCentre));
        QPoint dialogCentre;
        ScriptedPrompts prompts;
        const QString target = work.file(QStringLiteral("Made.VXS"));
        prompts.chooseFile(target);
        bool dialogSeen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmNewSite*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialogSeen = true;
            dialogCentre = dialog->frameGeometry().center();
            dialog->findChild<QLineEdit*>(QStringLiteral("txtSiteName"))
                ->setText(QStringLiteral("Made here"));
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtComment"))
                ->setPlainText(QStringLiteral("note"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(
                                  ok ? QStringLiteral("cmdOK") : QStringLiteral("cmdCancel")),
                Qt::LeftButton);
        });
        QVERIFY(item(window.get(), "mnuNewTravenorSite")->isEnabled());
        item(window.get(), "mnuNewTravenorSite")->trigger();
        QVERIFY(dialogSeen);
        // Study Information stands over the main window, not at the screen's centre.
        QVERIFY2(mainFrame.contains(dialogCentre),
            qPrintable(QStringLiteral("dialog centre %1,%2, main window %3,%4 %5x%6")
                           .arg(dialogCentre.x())
                           .arg(dialogCentre.y())
                           .arg(mainFrame.x())
                           .arg(mainFrame.y())
                           .arg(mainFrame.width())
                           .arg(mainFrame.height())));
        QCOMPARE(QFileInfo::exists(target), ok);
        QCOMPARE(window->windowTitle(),
            ok ? QStringLiteral("Vigitrax - Made here") : QStringLiteral("Vigitrax"));
        QCOMPARE(entryCaptions(window.get()), ok ? QStringList {target} : QStringList {});
        window->close();
    }

    // The study's progress events reach the progress window only while it is
    // loaded, and its cancel code goes back.
    void progressRelay()
    {
        auto db = std::make_shared<clsDB32API>();
        DBWrapper().setClsDB32(db);
        qint16 code = 5;
        emit db->ProgressMessage(QStringLiteral("nobody sees this"), code);
        QCOMPARE(int(code), 5);
        QVERIFY(!frmStatus::isLoaded());

        frmStatus* status = frmStatus::instance();
        status->ShowStatus(true, QStringLiteral("Working"));
        code = 5;
        emit db->ProgressMessage(QStringLiteral("Merging line 7"), code);
        QCOMPARE(int(code), 0);
        QCOMPARE(status->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text(),
            QStringLiteral("Merging line 7"));
        frmStatus::setClock([] { return 86399.0; }); // no closing countdown
        status->HideStatus();
        frmStatus::setClock({});
        QVERIFY(!frmStatus::isLoaded());
    }

    // A study without its report index has it built as it opens, in the
    // progress window, shown before the building and gone once it is done,
    // its log saying what is built and why: a merge that could not build it,
    // or one a crash cut short, whose records the user kept or removed as the
    // study opened.
    void theMissingReportIndexIsBuiltInTheProgressWindow_data()
    {
        QTest::addColumn<int>("cutShort"); // 0: none; else the answer about the merge cut short
        QTest::addColumn<QString>("why");
        QTest::newRow("a merge could not build it")
            << 0 << "a merge stored its records but could not build the index after them";
        const QString cutShort = QStringLiteral(
            "a merge that was cut short took it away to add its records and never built it again");
        QTest::newRow("a merge cut short, its records removed") << int(Prompt::No) << cutShort;
        QTest::newRow("a merge cut short, its records kept") << int(Prompt::Yes) << cutShort;
    }
    void theMissingReportIndexIsBuiltInTheProgressWindow()
    {
        QFETCH(int, cutShort);
        QFETCH(QString, why);
        const QString s = study(QStringLiteral("Index.VXS"), QStringLiteral("Index"));
        StudyFixture::run(s, {QStringLiteral("DROP INDEX \"Key\"")});
        if (cutShort != 0)
            StudyFixture::run(s,
                {QStringLiteral("INSERT INTO \"Edits\" (\"Date\", \"BatchID\", \"User\", "
                                "\"EditType\", \"Settings\") VALUES ('2010-01-01', 0, 'Tester', "
                                "3, 'File=cut.csv')")});
        ScriptedPrompts prompts;
        if (cutShort != 0)
            prompts.answer(Prompt::Answer(cutShort));
        auto window = std::make_unique<frmMain>();
        StudyWiring::install(*window);
        frmStatus::setClock([] { return 86399.0; }); // no closing countdown
        const auto realClock = qScopeGuard([] { frmStatus::setClock({}); });
        QStringList seen; // the window at each step of the gauge
        QObject watch;
        connect(&DBWrapper(), &clsDBWrapper::PercentComplete, &watch, [&](float fraction, qint16&) {
            if (!frmStatus::isLoaded() || !frmStatus::instance()->isVisible()) {
                seen << QStringLiteral("no window");
                return;
            }
            frmStatus* status = frmStatus::instance();
            seen << status->windowTitle() + QStringLiteral(" at ") + QString::number(fraction);
            if (fraction == 1.0f)
                seen
                    << status->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText();
        });

        window->OpenTravenorSite(s, -1);
        QVERIFY(DBWrapper().clsMyDB());
        QVERIFY(!DBWrapper().clsMyDB()->ReportIndexMissing());
        // The removal of a merge cut short is seen in its own window first.
        seen = seen.mid(seen.indexOf(QStringLiteral("Building the Report Index at 0")));
        QCOMPARE(seen.value(0), QStringLiteral("Building the Report Index at 0"));
        QCOMPARE(seen.value(seen.size() - 2), QStringLiteral("Building the Report Index at 1"));
        QVERIFY2(seen.last().contains(QStringLiteral("The study has no report index: ") + why
                     + QStringLiteral(". It is being built now.")),
            qPrintable(seen.last()));
        QVERIFY(!seen.contains(QStringLiteral("no window")));
        QVERIFY(!frmStatus::isLoaded());
        prompts.shown.removeIf(
            [](const Prompt::Message& m) { return m.title == QLatin1String("Interrupted Merge"); });
        QCOMPARE(prompts.titles(), QStringList());
        window->close();
    }

    // The count of an interrupted merge's records and the look at its file as
    // the study opens (seconds for millions) run beside the window, in the
    // progress window, which keeps answering: its Cancel stops the look, asks
    // nothing, and leaves the merge as it was, to be asked about at the next
    // opening. A step on the window's thread would block it while it is held,
    // as a slow disk would hold it, and see no Cancel.
    void theLookAtAnInterruptedMergesFileRunsBesideTheWindow()
    {
        const QString s = study(QStringLiteral("Cut.VXS"), QStringLiteral("Cut"));
        const QString file = work.file(QStringLiteral("cut.csv"));
        QByteArray lines;
        for (int i = 0; i < 40; ++i)
            lines += "AE" + QByteArray::number(i) + ",D,1,100,01/01/2019\n";
        QVERIFY(TestEnvironment::writeFile(file, lines));
        {
            clsDB32API db;
            QVERIFY(db.LoadSite(s));
            db.MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
        }
        // Its log as a merge a crash cut short leaves it: no end, and how far
        // it had read the file.
        const qint64 read = lines.size() / 2;
        const QByteArray end = QByteArray::number(lines.indexOf('\n', read) + 1);
        StudyFixture::run(s,
            {QStringLiteral("UPDATE \"Edits\" SET \"Settings\" = replace(\"Settings\", "
                            "char(13, 10) || 'Status=', char(13, 10) || 'Stopped=') || "
                            "char(13, 10) || 'MergeReadDigest=%1' || char(13, 10) || "
                            "'MergeReadEnd=%2' || char(13, 10) || 'MergeReadLines=20'")
                    .arg(QString::fromLatin1(ImportTextReader::Digest(file, end.toLongLong())),
                        QString::fromLatin1(end))});

        // Each step is held on its thread until the window lets it go or
        // stops it: the count of the merge's records goes on, the look at its
        // file is cancelled.
        bool stopSeen = false;
        std::atomic<bool> held {false}, goOn {false};
        clsDB32API::setUnfinishedMergeGate([&](const std::atomic<bool>& stop) {
            held.store(true);
            QElapsedTimer waited;
            waited.start();
            while (!stop.load() && !goOn.load() && waited.elapsed() < 5000)
                QThread::msleep(5);
            stopSeen = stop.load();
            goOn.store(false);
            held.store(false);
        });
        const auto noGate = qScopeGuard([] { clsDB32API::setUnfinishedMergeGate({}); });
        ScriptedPrompts prompts;
        auto window = std::make_unique<frmMain>();
        StudyWiring::install(*window);
        QStringList steps; // the steps seen held
        QString told;
        QTimer watch; // the window's events while the steps run
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!frmStatus::isLoaded())
                return;
            frmStatus* status = frmStatus::instance();
            auto* button = status->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
            const QString shown
                = status->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text();
            if (held.load() && !goOn.load() && told.isEmpty()) {
                steps << shown.section(QLatin1Char(' '), 0, 1);
                if (shown.startsWith(QStringLiteral("Reading the lines of "))) {
                    told = shown;
                    button->click();
                } else {
                    goOn.store(true);
                }
            } else if (!told.isEmpty() && button->text() == QStringLiteral("&Close")
                && status->isVisible()) {
                // The cancel is told in the window, which waits for Close.
                told = status->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText();
                watch.stop();
                button->click();
            }
        });
        watch.start(10);
        window->OpenTravenorSite(s, -1);
        QCOMPARE(
            steps, (QStringList {QStringLiteral("Counting the"), QStringLiteral("Reading the")}));
        QVERIFY(stopSeen);
        QVERIFY2(told.contains(QStringLiteral("Cancelled: the records of that merge stay in the "
                                              "study as they were")),
            qPrintable(told));
        QCOMPARE(prompts.titles(), QStringList());
        QVERIFY(!frmStatus::isLoaded());
        QVERIFY(DBWrapper().clsMyDB());
        QCOMPARE(DBWrapper().clsMyDB()->UnfinishedMerges().size(), 1);
        window->close();
    }

    void raisedOnRequest()
    {
        const QString s = study(QStringLiteral("Raise.VXS"), QStringLiteral("Raise"));
        auto window = std::make_unique<frmMain>();
        StudyWiring::install(*window);
        window->show();
        window->OpenTravenorSite(s, -1);
        window->showMinimized();
        QVERIFY(OpenStudyServer::askToRaise(s));
        QVERIFY(!window->isMinimized());
        window->close();
    }
};

QTEST_MAIN(tst_StudyWiring)
#include "tst_StudyWiring.moc"
