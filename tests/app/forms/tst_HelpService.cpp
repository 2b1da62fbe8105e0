// Tests of the help service and the help window: which page a help number
// opens, missing help, the help window's history, Contents, search and links,
// help beside a modal dialog, the guide and F1.
#include "HelpAnchor.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "app/DesktopOpener.h"
#include "app/HelpPages.h"
#include "app/HelpTopic.h"
#include "app/ProgramState.h"
#include "app/forms/HelpService.h"
#include "app/forms/frmHelp.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>

namespace {

QByteArray page(const char* title, const QByteArray& body = {})
{
    return "<html><head><title>" + QByteArray(title) + "</title></head><body>" + body
        + "</body></html>";
}

} // namespace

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
        if (frmHelp* help = frmHelp::Current())
            help->close();
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Which page a help number opens, by what the help folder holds.
    void topics_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QByteArray>("list"); // topics.txt, not written when empty
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("opened"); // "" = help not installed
        const QStringList both {"Vigitrax.html", "drugs.html", "12500.html"};
        const QByteArray list = "# drug roles\n12500 drugs.html#background\n"
                                "12600   drugs.html\n\nnot-a-number x.html\n13000 gone.html\n";
        QTest::newRow("listed, with a place") << both << list << 12500 << "drugs.html#background";
        QTest::newRow("listed, shared page") << both << list << 12600 << "drugs.html";
        QTest::newRow("listed page missing: start page")
            << both << list << 13000 << "Vigitrax.html";
        QTest::newRow("not listed, page of its own")
            << QStringList {"Vigitrax.html", "12500.html"} << QByteArray() << 12500 << "12500.html";
        QTest::newRow("not listed, no page: start page")
            << both << list << 12300 << "Vigitrax.html";
        QTest::newRow("help folder empty") << QStringList {} << QByteArray() << 17100 << "";
        QTest::newRow("pages without the start page")
            << QStringList {"17100.html"} << QByteArray() << 17100 << "17100.html";
    }
    void topics()
    {
        QFETCH(QStringList, files);
        QFETCH(QByteArray, list);
        QFETCH(int, topic);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        for (const QString& f : files)
            QVERIFY(TestEnvironment::writeFile(dir.filePath(f), page(qPrintable(f))));
        if (!list.isEmpty())
            QVERIFY(TestEnvironment::writeFile(dir.filePath("topics.txt"), list));
        ProgramState::Current().helpFile = dir.filePath("Vigitrax.html");
        QList<QUrl> desktop;
        HelpService::setUrlOpener([&](const QUrl& u) {
            desktop << u;
            return true;
        });
        ScriptedPrompts prompts;
        QCOMPARE(HelpService::showTopic(HelpTopic(topic)), !opened.isEmpty());
        QVERIFY(desktop.isEmpty()); // help never needs the desktop's browser
        if (opened.isEmpty()) {
            QVERIFY(!frmHelp::Current());
            QCOMPARE(prompts.titles(), QStringList {"Vigitrax Help"});
            QVERIFY(prompts.shown.at(0).text.startsWith("The help for Vigitrax is not installed"));
        } else {
            QVERIFY(prompts.shown.isEmpty());
            QVERIFY(frmHelp::Current() && frmHelp::Current()->isVisible());
            QUrl expected = QUrl::fromLocalFile(dir.filePath(opened.section('#', 0, 0)));
            if (opened.contains('#'))
                expected.setFragment(opened.section('#', 1));
            QCOMPARE(frmHelp::Current()->source(), expected);
            QCOMPARE(HelpService::topicUrl(HelpTopic(topic)), expected);
        }
    }

    // A contents page that is there but is no regular file is told as such, not as help
    // that is not installed, and is not opened.
    void contentsPageThatIsNoFile_data() { NotAFile::AddRows(); }
    void contentsPageThatIsNoFile()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString start = dir.filePath("Vigitrax.html");
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), start);
        ProgramState::Current().helpFile = start;
        ScriptedPrompts prompts;
        QVERIFY(!HelpService::showTopic(HelpTopic::Contents));
        QVERIFY(!frmHelp::Current());
        QCOMPARE(prompts.titles(), QStringList {"Vigitrax Help"});
        QCOMPARE(prompts.shown.at(0).text,
            "The help page " + start + " cannot be read: it is not a regular file.");
    }

    // Back, Forward and Contents walk the pages; a web link goes to the
    // desktop and leaves the page shown.
    void browsing()
    {
        QTemporaryDir dir;
        QVERIFY(TestEnvironment::writeFile(
            dir.filePath("Vigitrax.html"), page("Contents", "<a href='a.html'>A</a>")));
        QVERIFY(TestEnvironment::writeFile(dir.filePath("a.html"),
            page("Page A", "<a href='b.html'>B</a> <a href='https://example.org/x'>web</a>")));
        QVERIFY(TestEnvironment::writeFile(dir.filePath("b.html"), page("Page B")));
        ProgramState::Current().helpFile = dir.filePath("Vigitrax.html");
        QList<QUrl> desktop;
        HelpService::setUrlOpener([&](const QUrl& u) {
            desktop << u;
            return true;
        });
        QVERIFY(HelpService::showTopic(HelpTopic(4242))); // no page of its own: Contents
        frmHelp* help = frmHelp::Current();
        auto* browser = help->findChild<QTextBrowser*>("txtPage");
        auto* back = help->findChild<QPushButton*>("cmdBack");
        auto* forward = help->findChild<QPushButton*>("cmdForward");
        QVERIFY(!back->isEnabled());
        const auto follow = [&](const QString& link) { emit browser->anchorClicked(QUrl(link)); };
        follow("a.html");
        follow("b.html");
        QCOMPARE(help->source(), QUrl::fromLocalFile(dir.filePath("b.html")));
        QCOMPARE(help->windowTitle(), QString("Vigitrax Help - Page B"));
        back->click();
        QCOMPARE(help->source(), QUrl::fromLocalFile(dir.filePath("a.html")));
        QVERIFY(forward->isEnabled());
        follow("https://example.org/x");
        QCOMPARE(desktop, QList<QUrl> {QUrl("https://example.org/x")});
        QCOMPARE(help->source(), QUrl::fromLocalFile(dir.filePath("a.html")));
        forward->click();
        QCOMPARE(help->source(), QUrl::fromLocalFile(dir.filePath("b.html")));
        help->findChild<QPushButton*>("cmdContents")->click();
        QCOMPARE(help->source(), QUrl::fromLocalFile(dir.filePath("Vigitrax.html")));
    }

    // The search lists the pages holding every word, most matches first, and
    // a hit opens its page.
    void search()
    {
        QTemporaryDir dir;
        QVERIFY(TestEnvironment::writeFile(dir.filePath("Vigitrax.html"), page("Contents")));
        QVERIFY(TestEnvironment::writeFile(dir.filePath("trend.html"),
            page("Trend tests", "Sen's slope; the Mann-Kendall trend test; trend, TREND.")));
        QVERIFY(TestEnvironment::writeFile(
            dir.filePath("limits.html"), page("Limits", "The upper limit and one trend.")));
        QVERIFY(TestEnvironment::writeFile(
            dir.filePath("tables.html"), page("Tables", "<p>Ménière's disease</p>")));
        const auto titles = [&](const QString& words) {
            QStringList t;
            for (const HelpPages::Hit& hit : HelpPages::Search(dir.path(), words))
                t << hit.title;
            return t;
        };
        QCOMPARE(titles("trend"), (QStringList {"Trend tests", "Limits"}));
        QCOMPARE(titles("  Trend   LIMIT "), QStringList {"Limits"});
        QCOMPARE(titles("MÉNIÈRE"), QStringList {"Tables"});
        QCOMPARE(titles("absent"), QStringList {});
        QCOMPARE(titles(""), QStringList {});

        ProgramState::Current().helpFile = dir.filePath("Vigitrax.html");
        QVERIFY(HelpService::showTopic(HelpTopic::Contents));
        frmHelp* help = frmHelp::Current();
        auto* results = help->findChild<QListWidget*>("lstResults");
        QVERIFY(!results->isVisibleTo(help));
        help->findChild<QLineEdit*>("txtSearch")->setText("mann-kendall");
        help->Search();
        QVERIFY(results->isVisibleTo(help));
        QCOMPARE(results->count(), 1);
        QCOMPARE(results->item(0)->text(), QString("Trend tests"));
        emit results->itemClicked(results->item(0));
        QCOMPARE(help->source(), QUrl::fromLocalFile(dir.filePath("trend.html")));
    }

    // Help asked for from a modal dialog belongs to that dialog, so the dialog
    // does not block it.
    void helpBesideAModalDialog()
    {
        QTemporaryDir dir;
        QVERIFY(TestEnvironment::writeFile(dir.filePath("Vigitrax.html"), page("Contents")));
        ProgramState::Current().helpFile = dir.filePath("Vigitrax.html");
        QVERIFY(HelpService::showTopic(HelpTopic::Contents));
        QPointer<frmHelp> before = frmHelp::Current();
        QVERIFY(!before->parentWidget());
        QDialog dialog;
        QPointer<QWidget> owner;
        QString typed;
        QTimer::singleShot(0, &dialog, [&] {
            HelpService::showTopic(HelpTopic::Contents);
            frmHelp* help = frmHelp::Current();
            owner = help->parentWidget();
            // Typing reaches the help window through the window system, which
            // drops input to windows a modal dialog blocks.
            auto* box = help->findChild<QLineEdit*>("txtSearch");
            QApplication::setActiveWindow(help);
            box->setFocus();
            QTest::keyClick(help->windowHandle(), Qt::Key_O);
            QTest::keyClick(help->windowHandle(), Qt::Key_K);
            typed = box->text();
            dialog.accept();
        });
        dialog.exec();
        QCOMPARE(typed, QString("ok"));
        QCOMPARE(owner.data(), static_cast<QWidget*>(&dialog));
        QCOMPARE(frmHelp::Current(), before.data()); // the same window, history kept
    }

    // The help stays open, where it is, when the modal window it belongs to
    // goes, however it goes: it passes to the modal window then in front, or
    // stands alone; a window hidden and shown modal again (a progress window
    // waiting for Close) takes it back.
    void helpOutlivesTheWindowItBelongsTo_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("dialog accepted") << "accepted";
        QTest::newRow("dialog destroyed while shown") << "destroyed";
        QTest::newRow("box over a dialog, then the dialog") << "box over a dialog";
        QTest::newRow("dialog hidden and shown modal again") << "shown again";
    }

    void helpOutlivesTheWindowItBelongsTo()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        QVERIFY(TestEnvironment::writeFile(dir.filePath("Vigitrax.html"), page("Contents")));
        ProgramState::Current().helpFile = dir.filePath("Vigitrax.html");
        auto* dialog = new QDialog;
        const auto removeDialog = qScopeGuard([&] { delete dialog; });
        dialog->open(); // modal, without a loop of its own
        QWidget* opener = dialog;
        QDialog* box = nullptr;
        if (how == QLatin1String("box over a dialog")) {
            box = new QDialog(dialog);
            box->open();
            opener = box;
        }
        QCOMPARE(QApplication::activeModalWidget(), opener);
        QVERIFY(HelpService::showTopic(HelpTopic::Contents));
        const QPointer<frmHelp> help = frmHelp::Current();
        QCOMPARE(help->parentWidget(), opener);
        help->move(help->pos() + QPoint(40, 30)); // the user put it aside
        const QPoint place = help->pos();

        QWidget* owner = nullptr; // where the help belongs once the window went
        if (how == QLatin1String("accepted")) {
            dialog->accept();
        } else if (how == QLatin1String("destroyed")) {
            delete dialog;
            dialog = nullptr;
        } else if (how == QLatin1String("box over a dialog")) {
            box->accept();
            owner = dialog;
        } else {
            dialog->hide();
            QVERIFY(help && help->isVisible() && !help->parentWidget());
            dialog->open();
            owner = dialog;
        }
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->parentWidget(), owner);
        QCOMPARE(help->pos(), place);
        QCOMPARE(help->source(), QUrl::fromLocalFile(dir.filePath("Vigitrax.html")));
        if (how == QLatin1String("box over a dialog")) {
            dialog->accept();
            QVERIFY(help && help->isVisible() && !help->parentWidget());
        }
    }

    // The guide goes to the desktop's opener, here a stand-in for xdg-open on
    // the search path that ends with the given status; what the user is told
    // follows from that status, known only once the opener ends.
    // Help > Getting Started Guide, from the program's window, which is active,
    // with an xdg-open on the path that ends with a status or waits as a viewer
    // that does not answer; what the user does meanwhile decides how a late
    // failure is told.
    void guide_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("opener");    // its exit status; -1: no opener on the path
        QTest::addColumn<bool>("fromPage"); // through the help page's link, not the menu
        // While the opener runs: "" it ends at once; else it waits until the
        // user "waits", has "typed" into the program's window, or has "left"
        // the program (none of its windows active).
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text"); // %1: the guide's path
        QTest::addColumn<bool>("notice");  // told beside the windows, without their keys
        const QString noProgram
            = "Unable to view the Getting Started Guide. Error # 31\r\n"
              "No program for PDF files is set up on this computer. The guide is the file "
              "%1; open it with any PDF viewer.";
        const QString fails = "Unable to view the Getting Started Guide. Error # 4\r\n"
                              "The program for PDF files could not open it. The guide is the "
                              "file %1; open it with any PDF viewer.";
        QTest::newRow("shown") << true << 0 << false << ""
                               << ""
                               << "" << false;
        QTest::newRow("shown from the help page") << true << 0 << true << ""
                                                  << ""
                                                  << "" << false;
        QTest::newRow("missing")
            << false << 0 << false << ""
            << "Getting Started Guide Missing"
            << "The Getting Started Guide for Vigitrax is missing and cannot be displayed.\r\n"
               "It was expected at %1.\r\n"
               "Please reinstall the Vigitrax package, or run ./run.sh in the Vigitrax source "
               "folder to build it again; none of your data files will be overwritten."
            << false;
        QTest::newRow("no program for PDF files") << true << 3 << false << ""
                                                  << "Viewing Error" << noProgram << false;
        QTest::newRow("no program, from the help page") << true << 3 << true << ""
                                                        << "Viewing Error" << noProgram << false;
        QTest::newRow("no opener at all") << true << -1 << false << ""
                                          << "Viewing Error" << noProgram << false;
        QTest::newRow("the viewer fails") << true << 4 << false << ""
                                          << "Viewing Error" << fails << false;
        QTest::newRow("the viewer fails late, the user waiting")
            << true << 4 << false << "waits"
            << "Viewing Error" << fails << false;
        QTest::newRow("the viewer fails late, keys typed meanwhile")
            << true << 4 << false << "typed"
            << "Viewing Error" << fails << true;
        QTest::newRow("no program, told late, keys typed meanwhile")
            << true << 3 << true << "typed"
            << "Viewing Error" << noProgram << true;
        QTest::newRow("the viewer fails late, the program left meanwhile")
            << true << 4 << false << "left"
            << "Viewing Error" << fails << true;
    }
    void guide()
    {
        QFETCH(bool, present);
        QFETCH(int, opener);
        QFETCH(bool, fromPage);
        QFETCH(QString, meanwhile);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, notice);
        QTemporaryDir dir;
        const QString guide = dir.filePath("Vigitrax.pdf");
        if (present)
            QVERIFY(TestEnvironment::writeFile(guide, "%PDF-1.4"));
        const QString bin = dir.filePath("bin");
        QVERIFY(QDir().mkpath(bin));
        const QString handed = dir.filePath("handed");
        // A waiting opener stands for a viewer that does not answer: it ends
        // when this file appears, and the file is made whatever the test's
        // outcome, so that no opener is left behind.
        const QString release = dir.filePath("release");
        const auto released = qScopeGuard([&] {
            TestEnvironment::writeFile(release, "");
            QTRY_COMPARE(DesktopOpener::pending(), 0);
        });
        if (opener >= 0) {
            const QString wait = meanwhile.isEmpty()
                ? QString()
                : QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done\n").arg(release);
            const QString script = bin + "/xdg-open";
            QVERIFY(TestEnvironment::writeFile(script,
                QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2exit %3\n")
                    .arg(handed, wait)
                    .arg(opener)
                    .toUtf8()));
            QVERIFY(
                QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin));
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        ProgramState::Current().appFolder = dir.path();
        QDir(dir.path()).mkdir("help");
        QVERIFY(TestEnvironment::writeFile(dir.filePath("help/Vigitrax.html"),
            page("Contents", "<a href='../Vigitrax.pdf'>Open the guide</a>")));
        ProgramState::Current().helpFile = dir.filePath("help/Vigitrax.html");
        QList<QUrl> desktop;
        HelpService::setUrlOpener([&](const QUrl& u) {
            desktop << u;
            return true;
        });
        // The program's window, where the user works.
        QLineEdit work;
        work.setObjectName(QStringLiteral("frmMain"));
        work.show();
        work.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&work)); // keys reach an active window only
        ScriptedPrompts prompts;
        if (fromPage) {
            QVERIFY(HelpService::showTopic(HelpTopic::Contents));
            emit frmHelp::Current()->findChild<QTextBrowser*>("txtPage")->anchorClicked(
                QUrl("../Vigitrax.pdf"));
        } else {
            QCOMPARE(HelpService::showGettingStartedGuide(), present);
        }
        if (!meanwhile.isEmpty()) {
            // While the opener runs nothing is told, and the program takes
            // keys as before.
            QTRY_VERIFY(QFileInfo::exists(handed));
            QCOMPARE(DesktopOpener::pending(), 1);
            QVERIFY(prompts.shown.isEmpty());
            if (meanwhile == QLatin1String("typed")) {
                work.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&work));
                QTest::keyClicks(&work, "Asp");
                QCOMPARE(work.text(), QStringLiteral("Asp"));
            } else if (meanwhile == QLatin1String("left")) {
                if (frmHelp* help = frmHelp::Current())
                    help->close();
                work.hide();
                QTRY_VERIFY(!QApplication::activeWindow());
            }
            QCoreApplication::processEvents();
            QVERIFY(prompts.shown.isEmpty());
            QVERIFY(TestEnvironment::writeFile(release, ""));
        }
        QTRY_COMPARE(DesktopOpener::pending(), 0);
        QVERIFY(desktop.isEmpty()); // never handed on as a web address
        if (present && opener >= 0)
            QCOMPARE(TestEnvironment::readFile(handed), QFile::encodeName(guide));
        if (title.isEmpty()) {
            QVERIFY(prompts.shown.isEmpty());
        } else {
            QCOMPARE(prompts.titles(), QStringList {title});
            QCOMPARE(prompts.shown.at(0).text, text.arg(QDir::toNativeSeparators(guide)));
            QCOMPARE(prompts.shown.at(0).icon, Prompt::Icon::Exclamation);
            QCOMPARE(prompts.shown.at(0).notice, notice);
            // A late notice belongs to the program's main window, also when
            // none of the program's windows is active any more.
            if (notice)
                QCOMPARE(prompts.shown.at(0).owner, &work);
            // F1 on the box told after the opener opens the guide's section,
            // not the page of the window behind it.
            if (title == QLatin1String("Viewing Error"))
                QCOMPARE(prompts.helpTopics,
                    QList<int> {HelpTopics::number(HelpTopic::GettingStartedGuide)});
        }
    }

    // Every topic that names a place on its page opens the page there, the
    // place at the top of the window: a place in a table's cell as well as
    // one in a heading, on a short page and in a page's last section, which
    // are given room below their end. A page opened after them without a
    // place ends where its text ends.
    void topicsOpenAtTheirPlace()
    {
        const QString folder = QStringLiteral(VIGITRAX_SOURCE_DIR "/help/pages");
        ProgramState::Current().helpFile = folder + QStringLiteral("/Vigitrax.html");
        const QHash<int, QString> listed = HelpPages::ReadTopicList(folder);
        QStringList wrong;
        for (const HelpTopics::Named& t : HelpTopics::All) {
            const QString place = listed.value(HelpTopics::number(t.topic)).section('#', 1);
            if (place.isEmpty())
                continue;
            QVERIFY(HelpService::showTopic(t.topic));
            frmHelp* help = frmHelp::Current();
            QVERIFY(help && QTest::qWaitForWindowExposed(help));
            auto* text = help->findChild<QTextBrowser*>(QStringLiteral("txtPage"));
            QApplication::processEvents();
            const int at = HelpAnchor::positionOf(*text->document(), place);
            QVERIFY2(at >= 0, qPrintable(place));
            QTextCursor cursor(text->document());
            cursor.setPosition(at);
            const int top = text->cursorRect(cursor).top();
            const int height = text->viewport()->height();
            if (top < 0 || top >= text->fontMetrics().height() * 2)
                wrong << QStringLiteral("%1 (%2 px from the top of %3)")
                             .arg(QLatin1String(t.name))
                             .arg(top)
                             .arg(height);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(", "))));
        QVERIFY(HelpService::showTopic(HelpTopic::Contents));
        auto* text = frmHelp::Current()->findChild<QTextBrowser*>(QStringLiteral("txtPage"));
        QVERIFY(text->document()->rootFrame()->frameFormat().bottomMargin()
            < text->viewport()->height() / 4);
    }

    // F1 pressed in a window, delivered to it as the window system does: the
    // topic of the nearest widget around the focus, out to a dialog's owner
    // window; with none anywhere, the Contents.
    void f1OpensTheNearestTopic_data()
    {
        QTest::addColumn<bool>("dialogOwn"); // the dialog has topic 5100
        QTest::addColumn<bool>("ownerOwn");  // the window it belongs to has 5100
        QTest::addColumn<QString>("opened");
        QTest::newRow("the dialog's own") << true << false << "times.html";
        QTest::newRow("the dialog has none: its owner's") << false << true << "times.html";
        QTest::newRow("none anywhere: the Contents") << false << false << "Vigitrax.html";
    }
    void f1OpensTheNearestTopic()
    {
        QFETCH(bool, dialogOwn);
        QFETCH(bool, ownerOwn);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        QVERIFY(TestEnvironment::writeFile(dir.filePath("Vigitrax.html"), page("Contents")));
        QVERIFY(TestEnvironment::writeFile(dir.filePath("times.html"), page("Time windows")));
        QVERIFY(TestEnvironment::writeFile(dir.filePath("topics.txt"), "5100 times.html\n"));
        ProgramState::Current().helpFile = dir.filePath("Vigitrax.html");
        QWidget owner;
        if (ownerOwn)
            owner.setProperty(HelpService::ContextProperty, 5100);
        auto* dialog = new QDialog(&owner);
        if (dialogOwn)
            dialog->setProperty(HelpService::ContextProperty, 5100);
        auto* edit = new QLineEdit(dialog);
        owner.show();
        dialog->show();
        QApplication::setActiveWindow(dialog);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
        QVERIFY(frmHelp::Current());
        QCOMPARE(frmHelp::Current()->source(), QUrl::fromLocalFile(dir.filePath(opened)));
    }
};

QTEST_MAIN(tst_HelpService)
#include "tst_HelpService.moc"
