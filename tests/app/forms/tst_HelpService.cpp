// Tests of the help service: topic pages, missing help, the guide and F1.
#include "AppGlobals.h"
#include "HelpService.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class tst_HelpService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        HelpService::installF1Handler();
    }
    void cleanup()
    {
        HelpService::setUrlOpener({});
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Which page a help number opens, by what the help folder holds.
    void topics_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("page"); // "" = help not installed
        QTest::newRow("own page") << QStringList {"Vigitrax.html", "17100.html"} << 17100
                                  << "17100.html";
        QTest::newRow("no page of its own: start page")
            << QStringList {"Vigitrax.html"} << 12300 << "Vigitrax.html";
        QTest::newRow("help folder empty") << QStringList {} << 17100 << "";
        QTest::newRow("pages without the start page")
            << QStringList {"17100.html"} << 17100 << "17100.html";
    }
    void topics()
    {
        QFETCH(QStringList, files);
        QFETCH(int, topic);
        QFETCH(QString, page);
        QTemporaryDir dir;
        for (const QString& f : files)
            QVERIFY(TestEnvironment::writeFile(dir.filePath(f), "<html/>"));
        AppGlobals::SetHelpFile(dir.filePath("Vigitrax.html"));
        QList<QUrl> opened;
        HelpService::setUrlOpener([&](const QUrl& u) {
            opened << u;
            return true;
        });
        ScriptedPrompts prompts;
        QCOMPARE(HelpService::showTopic(topic), !page.isEmpty());
        if (page.isEmpty()) {
            QVERIFY(opened.isEmpty());
            QCOMPARE(prompts.titles(), QStringList {"Vigitrax Help"});
            QVERIFY(prompts.shown.at(0).text.startsWith("The help for Vigitrax is not installed"));
        } else {
            QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(dir.filePath(page))});
            QVERIFY(prompts.shown.isEmpty());
        }
    }

    void pageTheDesktopCannotShow()
    {
        QTemporaryDir dir;
        QVERIFY(TestEnvironment::writeFile(dir.filePath("Vigitrax.html"), "<html/>"));
        AppGlobals::SetHelpFile(dir.filePath("Vigitrax.html"));
        HelpService::setUrlOpener([](const QUrl&) { return false; });
        ScriptedPrompts prompts;
        QVERIFY(!HelpService::showTopic(17500));
        QCOMPARE(prompts.titles(), QStringList {"Vigitrax Help"});
    }

    void guide_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("shown") << true << true << ""
                               << "";
        QTest::newRow("missing")
            << false << true << "Getting Started Guide Missing"
            << "The Getting Started Guide for Vigitrax is missing and cannot be displayed.\r\n"
               "Please reinstall the Vigitrax package, or run ./run.sh in the Vigitrax source "
               "folder to build it again; none of your data files will be overwritten.";
        QTest::newRow("no program for PDF files")
            << true << false << "Viewing Error"
            << "Unable to view the Getting Started Guide. Error # 31";
    }
    void guide()
    {
        QFETCH(bool, present);
        QFETCH(bool, viewer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QTemporaryDir dir;
        if (present)
            QVERIFY(TestEnvironment::writeFile(dir.filePath("Vigitrax.pdf"), "%PDF-1.4"));
        AppGlobals::SetAppFolder(dir.path());
        QList<QUrl> opened;
        HelpService::setUrlOpener([&](const QUrl& u) {
            opened << u;
            return viewer;
        });
        ScriptedPrompts prompts;
        QCOMPARE(HelpService::showGettingStartedGuide(), title.isEmpty());
        if (title.isEmpty()) {
            QVERIFY(prompts.shown.isEmpty());
            QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(dir.filePath("Vigitrax.pdf"))});
        } else {
            QCOMPARE(prompts.titles(), QStringList {title});
            QCOMPARE(prompts.shown.at(0).text, text);
            QCOMPARE(prompts.shown.at(0).icon, Prompt::Icon::Exclamation);
        }
    }

    void f1OpensTheNearestTopic()
    {
        QTemporaryDir dir;
        QVERIFY(TestEnvironment::writeFile(dir.filePath("Vigitrax.html"), "<html/>"));
        QVERIFY(TestEnvironment::writeFile(dir.filePath("5100.html"), "<html/>"));
        AppGlobals::SetHelpFile(dir.filePath("Vigitrax.html"));
        QList<QUrl> opened;
        HelpService::setUrlOpener([&](const QUrl& u) {
            opened << u;
            return true;
        });
        QWidget dialog;
        dialog.setProperty(HelpService::ContextProperty, 5100);
        auto* edit = new QLineEdit(&dialog);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_F1);
        QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(dir.filePath("5100.html"))});
    }
};

QTEST_MAIN(tst_HelpService)
#include "tst_HelpService.moc"
