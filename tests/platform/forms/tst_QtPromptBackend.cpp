// Tests of the message boxes of the running program: the Help button shows its
// topic and leaves the box open for the answer, a notice waits for nothing; and of
// its printer set-up dialog, which offers only what the program keeps.
#include "AltLetters.h"
#include "Deadline.h"
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "platform/Prompt.h"
#include "platform/forms/QtPromptBackend.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

// The number of pixel rows from the first that holds ink (a colour other than
// the first pixel's) to the last that does.
int inkedRows(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// Shows the message through the backend and presses its OK: the window the
// box stood over (its parent), or null where its answer was not OK.
QWidget* messageParent(QtPromptBackend& backend, const Prompt::Message& message)
{
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    return backend.message(message) == Prompt::Ok ? parent : nullptr;
}

} // namespace

class tst_QtPromptBackend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup()
    {
        Prompt::setHelpHandler({});
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void helpButtonShowsItsTopicAndKeepsTheBoxOpen()
    {
        QList<int> topics;
        Prompt::setHelpHandler([&](int topic) { topics << topic; });
        QtPromptBackend backend;
        bool stillOpen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QAbstractButton* help = box->button(QMessageBox::Help);
            QVERIFY(help);
            QTest::mouseClick(help, Qt::LeftButton);
            QCoreApplication::processEvents();
            stillOpen = box->isVisible();
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        const Prompt::Answer answer = backend.message({QStringLiteral("Site Mismatch"),
            QStringLiteral("Continue?"), Prompt::Icon::Question, Prompt::Buttons::YesNo, 2, 11850});
        QCOMPARE(topics, QList<int> {11850});
        QVERIFY(stillOpen);
        QCOMPARE(answer, Prompt::Yes);
    }

    // A notice stands beside the window the user works in: it comes back at
    // once with its default answer, blocks no window, is shown without being
    // activated, so that the keys stay where they were, carries the help
    // topic of the work under way, and goes when its button closes it.
    void noticeTakesNoKeysAndWaitsForNothing()
    {
        QLineEdit work;
        work.show();
        work.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&work));
        // Were the notice a modal box, its loop would wait here for good.
        bool waited = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                waited = true;
                modal->close();
            }
        });
        QtPromptBackend backend;
        Prompt::Message message {QStringLiteral("Viewing Error"),
            QStringLiteral("Unable to view the guide."), Prompt::Icon::Exclamation};
        message.notice = true;
        const Prompt::HelpScope help(17800);
        QCOMPARE(backend.message(message), Prompt::Ok);
        QVERIFY(!waited);
        QMessageBox* box = work.findChild<QMessageBox*>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Unable to view the guide."));
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QVERIFY(box->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(box->property("HelpContextID").toInt(), 17800);
        QVERIFY(!QApplication::activeModalWidget());
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!work.findChild<QMessageBox*>());
        QCoreApplication::processEvents();
        QVERIFY(!waited);
    }

    // With no window of the program active (the user has gone to another
    // program), a notice still belongs to the program: to its owner.
    void noticeWithNoActiveWindowBelongsToItsOwner()
    {
        QWidget owner;
        QTRY_VERIFY(!QApplication::activeWindow());
        QtPromptBackend backend;
        Prompt::Message message {QStringLiteral("Viewing Error"),
            QStringLiteral("Unable to view the guide."), Prompt::Icon::Exclamation};
        message.notice = true;
        message.owner = &owner;
        QCOMPARE(backend.message(message), Prompt::Ok);
        auto* box = owner.findChild<QMessageBox*>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Unable to view the guide."));
    }

    // A box asked for while no window of the program is active (the user is in
    // another program, or a window has just closed) is placed over the
    // program's main window, not at the screen's corner.
    void boxWithNoActiveWindowStandsOverTheMainWindow()
    {
        QMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Another window had the keys and has closed.
        QWidget closed;
        closed.show();
        QVERIFY(QTest::qWaitForWindowActive(&closed));
        closed.hide();
        QTRY_VERIFY(!QApplication::activeWindow());
        QtPromptBackend backend;
        QCOMPARE(
            messageParent(backend,
                {QStringLiteral("Database Error"),
                    QStringLiteral("The study can no longer be read."), Prompt::Icon::Critical}),
            &main);
    }

    // A box shown right after a file, colour or font dialog closed, before the window
    // manager has made the dialog's window active again (a file the program
    // refuses as it is chosen), stands over that window, not over the main
    // window, which it would bring in front of it. Once a window of the
    // program is active again, a box with none active is the main window's.
    void boxRightAfterACommonDialogStandsOverItsWindow_data()
    {
        QTest::addColumn<QString>("kind"); // the common dialog
        for (const char* kind : {"file", "colour", "font"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void boxRightAfterACommonDialogStandsOverItsWindow()
    {
        QFETCH(QString, kind);
        QMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWidget wizard(&main, Qt::Window);
        wizard.show();
        wizard.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &wizard);
        QtPromptBackend backend;
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->reject();
        });
        if (kind == QLatin1String("file")) {
            Prompt::FileRequest request;
            request.kind = Prompt::FileDialogKind::Open;
            QVERIFY(!backend.file(request).accepted);
        } else if (kind == QLatin1String("colour")) {
            QVERIFY(!backend.colour(QString(), Qt::red).accepted);
        } else {
            QVERIFY(!backend.font(QString(), QFont()).accepted);
        }
        QVERIFY(!QApplication::activeWindow());
        const auto answer = [&] {
            return messageParent(backend,
                {QStringLiteral("Merge Data"), QStringLiteral("Select another file."),
                    Prompt::Icon::Exclamation});
        };
        QCOMPARE(answer(), &wizard);

        // The main window active again, then another window that had the
        // keys closed.
        main.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        QWidget closed;
        closed.show();
        QVERIFY(QTest::qWaitForWindowActive(&closed));
        closed.hide();
        QTRY_VERIFY(!QApplication::activeWindow());
        QCOMPARE(answer(), &main);
    }

    void printerSetupConfirmsWithOk()
    {
        QtPromptBackend backend;
        QString confirm;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            confirm = buttons->button(QDialogButtonBox::Ok)->text();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        Prompt::PrinterSetupRequest request;
        request.title = QStringLiteral("Print Setup");
        QVERIFY(!backend.printerSetup(request).accepted);
        QCOMPARE(confirm, QStringLiteral("OK"));
    }

    // A file dialog asked to open in the system's pseudo-file folders opens
    // in the user's documents instead, and where the user takes it there it
    // reads none of their files for its icons and types (as root, /proc/kmsg
    // waits for the kernel's next message).
    void fileDialogsKeepOutOfSystemFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("/proc") << "/proc"
                               << "";
        QTest::newRow("under /sys") << "/sys/kernel"
                                    << "out.pdf";
        QTest::newRow("a name in /proc") << ""
                                         << "/proc/kmsg";
    }
    void fileDialogsKeepOutOfSystemFolders()
    {
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        const QString documents
            = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        QtPromptBackend backend;
        QString shown;
        QString kmsgType = QStringLiteral("<not asked>");
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog->directory().absolutePath();
            // Asked beside the dialog, which a wait for good must not hang.
            const QAbstractFileIconProvider* icons = dialog->iconProvider();
            auto asked = std::make_shared<std::promise<QString>>();
            std::future<QString> answer = asked->get_future();
            std::thread([icons, asked] {
                asked->set_value(icons->type(QFileInfo(QStringLiteral("/proc/kmsg"))));
            }).detach();
            if (answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
                kmsgType = answer.get();
            else
                kmsgType = QStringLiteral("<waited>");
            dialog->reject();
        });
        Prompt::FileRequest request;
        request.kind = Prompt::FileDialogKind::Save;
        request.title = QStringLiteral("Print to File");
        request.folder = folder;
        request.fileName = fileName;
        request.filter = QStringLiteral("PDF files (*.pdf);;All files (*)");
        {
            // A dialog that reads a system file for its icons waits in that read.
            const Deadline deadline(QStringLiteral("the file dialog to open and be rejected"));
            QVERIFY(!backend.file(request).accepted);
        }
        QCOMPARE(shown, QDir(documents).absolutePath());
        QCOMPARE(kmsgType, QStringLiteral("File"));
    }

    // Print Setup chooses the printer, its paper and orientation; the PDF
    // printer's file is picked when a document is printed. The dialog offers no
    // output file, and OK opens none: Qt's own check of that file opens it for
    // appending, which on a FIFO waits for a reader for good.
    void printerSetupOffersAndOpensNoOutputFile()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("print.pdf"));
        MAKE_NOT_A_FILE(NotAFile::Kind::Fifo, fifo);
        const QByteArray before = NotAFile::State(fifo);
        QtPromptBackend backend;
        bool offered = true;
        bool clicked = false;
        QStringList asked; // boxes the dialog put up
        // OK is pressed from a timer of its own; another answers what comes up meanwhile
        // and cancels a dialog that stays open after it.
        QTimer pressOk;
        pressOk.setInterval(0);
        connect(&pressOk, &QTimer::timeout, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            auto* output
                = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
            if (!output)
                return;
            pressOk.stop();
            offered = output->isVisible();
            output->setText(fifo);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            clicked = true;
        });
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                asked << box->text();
                box->reject();
            } else if (modal && clicked) {
                modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            }
        });
        pressOk.start();
        answer.start();
        Prompt::PrinterSetupRequest request;
        request.title = QStringLiteral("Print Setup");
        FifoWatchdog watchdog(fifo);
        const Prompt::PrinterChoice choice = backend.printerSetup(request);
        QVERIFY2(watchdog.finished(), "the dialog waited on the FIFO");
        answer.stop();

        QVERIFY(!offered);
        QCOMPARE(asked, QStringList());
        QVERIFY(choice.accepted);
        QCOMPARE(choice.printerName, QString());
        QCOMPARE(NotAFile::State(fifo), before);
    }

    // Of Qt's options the dialog offers the copies, which every print takes up,
    // and none that the program's prints would drop: no print range or page
    // set, no collating or reverse order, no colour or two-sided printing.
    void printerSetupOffersOnlyTheCopies()
    {
        QtPromptBackend backend;
        int shownCopies = 0;
        QStringList offered;
        bool optionsPage = true;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            // The options show behind their button.
            for (QAbstractButton* button : buttons->buttons())
                if (buttons->buttonRole(button) == QDialogButtonBox::ResetRole)
                    button->click();
            auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
            QVERIFY(copies);
            QVERIFY(copies->isVisible());
            shownCopies = copies->value();
            for (const char* name :
                {"gbPrintRange", "pageSetCombo", "collate", "reverse", "colorMode", "duplex"}) {
                auto* control = dialog->findChild<QWidget*>(QLatin1String(name));
                QVERIFY2(control, name);
                if (control->isVisible())
                    offered << QLatin1String(name);
            }
            auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabs"));
            QVERIFY(tabs);
            optionsPage = false;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)
                    && tabs->widget(i)->objectName() != QLatin1String("copiesTab"))
                    optionsPage = true;
            copies->setValue(4);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        Prompt::PrinterSetupRequest request;
        request.title = QStringLiteral("Print Setup");
        request.copies = 3;
        const Prompt::PrinterChoice choice = backend.printerSetup(request);
        QCOMPARE(shownCopies, 3);
        QCOMPARE(offered, QStringList());
        QVERIFY(!optionsPage);
        QVERIFY(choice.accepted);
        QCOMPARE(choice.copies, 4);
    }

    // Print Setup's Cancel has its Alt letter, which no other control of the
    // dialog has, its options shown or not: Alt+C cancels.
    void printerSetupCancelsWithAltC_data()
    {
        QTest::addColumn<bool>("options"); // the options shown behind their button
        QTest::newRow("as it opens") << false;
        QTest::newRow("with its options") << true;
    }
    void printerSetupCancelsWithAltC()
    {
        QFETCH(bool, options);
        QtPromptBackend backend;
        QStringList letters;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            if (options)
                for (QAbstractButton* button : buttons->buttons())
                    if (buttons->buttonRole(button) == QDialogButtonBox::ResetRole)
                        button->click();
            // Closed all the same where Alt+C does not, for the test to go on.
            const auto close = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    static_cast<QDialog*>(dialog)->reject();
            });
            letters = AltLetters::of(dialog);
            if (!letters.contains(QStringLiteral("Alt+C")))
                return;
            QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
            QTRY_VERIFY(!dialog->isVisible());
        });
        Prompt::PrinterSetupRequest request;
        request.title = QStringLiteral("Print Setup");
        const Prompt::PrinterChoice choice = backend.printerSetup(request);
        QVERIFY(!choice.accepted);
        QVERIFY2(letters.contains(QStringLiteral("Alt+C")), qPrintable(letters.join(',')));
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
    }

    // Every button of a box but OK has its Alt letter, none the same ("Study
    // Backup Detected": Yes, No, Cancel and Help; "Study Not Saved": Retry,
    // Cancel and Help), and Alt+C answers Cancel.
    void everyButtonHasALetterOfItsOwn_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("letters");
        QTest::newRow("Yes, No, Cancel") << int(Prompt::Buttons::YesNoCancel)
                                         << QStringList {"Alt+C", "Alt+H", "Alt+N", "Alt+Y"};
        QTest::newRow("Retry, Cancel")
            << int(Prompt::Buttons::RetryCancel) << QStringList {"Alt+C", "Alt+H", "Alt+R"};
        QTest::newRow("Abort, Retry, Ignore") << int(Prompt::Buttons::AbortRetryIgnore)
                                              << QStringList {"Alt+A", "Alt+H", "Alt+I", "Alt+R"};
    }
    void everyButtonHasALetterOfItsOwn()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, letters);
        Prompt::setHelpHandler([](int) {});
        QtPromptBackend backend;
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowActive(box)); // keys reach an active window only
            for (const QAbstractButton* button : box->buttons())
                shown << QKeySequence::mnemonic(button->text()).toString();
            QTest::keyClick(box, letters.contains(QStringLiteral("Alt+C")) ? Qt::Key_C : Qt::Key_A,
                Qt::AltModifier);
        });
        const Prompt::Answer answer = backend.message(
            {QStringLiteral("Study Backup Detected"), QStringLiteral("Put the backup back?"),
                Prompt::Icon::Exclamation, Prompt::Buttons(buttons), 2, 11850});
        QCOMPARE(
            answer, letters.contains(QStringLiteral("Alt+C")) ? Prompt::Cancel : Prompt::Abort);
        shown.sort();
        QCOMPARE(shown, letters);
    }

    // A question of four answers shows them as its own buttons, in order, each
    // with its caption and Alt letter, each answering its code; Escape and
    // the default answer Cancel.
    void aQuestionOfMoreAnswersShowsItsOwnButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("Alt+R") << int(Qt::Key_R) << int(Prompt::Yes);
        QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Prompt::No);
        QTest::newRow("Alt+W") << int(Qt::Key_W) << int(Prompt::Ignore);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Prompt::Cancel);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Prompt::Cancel);
    }

    void aQuestionOfMoreAnswersShowsItsOwnButtons()
    {
        QFETCH(int, key);
        QFETCH(int, answer);
        QtPromptBackend backend;
        QStringList captions;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowActive(box));
            for (const QAbstractButton* button : box->buttons())
                captions << button->text();
            QTest::keyClick(box, Qt::Key(key),
                key == Qt::Key_Escape || key == Qt::Key_Return ? Qt::NoModifier : Qt::AltModifier);
        });
        Prompt::Message message {QStringLiteral("Merged Before"), QStringLiteral("Which way?"),
            Prompt::Icon::Question, Prompt::Buttons::YesNoCancel, 4};
        message.choices = {Prompt::Yes, Prompt::No, Prompt::Ignore, Prompt::Cancel};
        message.captions = {QStringLiteral("&Replace"), QStringLiteral("&New only"),
            QStringLiteral("&Whole file"), QString()};
        QCOMPARE(int(backend.message(message)), answer);
        captions.sort();
        QCOMPARE(captions, (QStringList {"&Cancel", "&New only", "&Replace", "&Whole file"}));
    }

    // A path longer than a box is wide wraps within the box, whole, where the
    // box's label would cut it at its edge; the text reads as the message.
    // A box asked for just as the window that had the keys hides (a progress
    // window closing at the end of a merge), before the window system has
    // handed the keys on, stands over the window the user worked in before
    // it, not over the hidden one, which would leave it to the window manager
    // to place, at the screen's corner.
    void boxAsTheActiveWindowHidesStandsOverTheWindowBefore()
    {
        QtPromptBackend backend; // the program's, made as it starts
        QMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWidget wizard(nullptr, Qt::Window);
        wizard.show();
        wizard.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &wizard);
        QDialog progress(nullptr, Qt::Window | Qt::FramelessWindowHint);
        progress.show();
        progress.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &progress);
        progress.hide();
        QCOMPARE(messageParent(backend,
                     {QStringLiteral("Merge Data"), QStringLiteral("Nothing was merged."),
                         Prompt::Icon::Information}),
            &wizard);
    }

    void aLongPathWrapsWhole_data()
    {
        QTest::addColumn<QString>("path");
        QString folders = QStringLiteral("/home/clinician");
        for (int i = 0; i < 14; ++i)
            folders += QStringLiteral("/pharmacovigilance_2019");
        QTest::newRow("many folders") << folders + QStringLiteral("/cardiac.vxs");
        QTest::newRow("one long folder name") << QStringLiteral("/data/")
                + QString(250, QLatin1Char('f')) + QStringLiteral("/cardiac.vxs");
    }
    void aLongPathWrapsWhole()
    {
        QFETCH(QString, path);
        QtPromptBackend backend;
        const QString text = QStringLiteral("The study file: ") + path
            + QStringLiteral(" is stored in a folder that contains too many characters for "
                             "processing. \r\n\r\nPlease close the program.");
        int needed = 0, given = 0;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            needed = label->minimumSizeHint().width();
            given = label->width();
            shown = label->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        backend.message({QStringLiteral("Maximum Folder Length Exceeded"), text,
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok});
        QVERIFY(given > 0);
        QVERIFY2(needed <= given, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(given)));
        QCOMPARE(
            shown.remove(QChar(0x200B)).remove(QChar(0x2060)), QString(text).replace("\r\n", "\n"));
    }

    // A path keeps its leading "/" with the folder it begins, at whatever width the box's
    // label wraps it: no line ends in "table file /" with the path on the next ("Table File
    // Format Error"), a short path or a long one, in brackets too.
    void aPathKeepsItsLeadingSlash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("short") << QStringLiteral("/tmp/vx/inter.mdb");
        QTest::newRow("long") << QStringLiteral(
            "/home/clinician/pharmacovigilance_2019/q4/results/inter.mdb");
        QTest::newRow("in brackets") << QStringLiteral("(/home/clinician/pharmacovigilance/a.mdb)");
    }
    void aPathKeepsItsLeadingSlash()
    {
        QFETCH(QString, path);
        QtPromptBackend backend;
        const QString text = QStringLiteral("Table 1 cannot be printed: the table file ") + path
            + QStringLiteral(" has no 'size' entry for it.");
        QString shown;
        QFont font;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            shown = label->text();
            font = label->font();
            QTest::keyClick(box, Qt::Key_Return);
        });
        backend.message({QStringLiteral("Table File Format Error"), text, Prompt::Icon::Exclamation,
            Prompt::Buttons::Ok});
        QVERIFY(!shown.isEmpty());
        static const QRegularExpression slashAlone(QStringLiteral("(^|[\\s(])/$"));
        for (int width = 40; width <= 800; ++width) {
            QTextLayout layout(shown, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QStringList lines;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                lines << shown.mid(line.textStart(), line.textLength())
                             .remove(QChar(0x200B))
                             .remove(QChar(0x2060))
                             .trimmed();
            }
            layout.endLayout();
            for (qsizetype i = 0; i + 1 < lines.size(); ++i)
                QVERIFY2(!slashAlone.match(lines[i]).hasMatch(),
                    qPrintable(QStringLiteral("%1 pixels: %2").arg(width).arg(lines.join('|'))));
        }
    }

    // The accents of capitals on a box's first line show whole: the label's
    // first line shows every row of ink the text has when drawn with room.
    void accentsOfCapitalsShowWhole()
    {
        QtPromptBackend backend;
        const QString text = QStringLiteral("\u00C9lvagrel \u00C5se");
        int shownRows = 0, inkRows = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            shownRows = inkedRows(label->grab().toImage());
            // The same text drawn with room all round.
            const QFontMetrics metrics(label->font());
            QImage free(
                metrics.horizontalAdvance(text) + 40, metrics.height() * 3, QImage::Format_ARGB32);
            free.fill(label->palette().color(label->backgroundRole()));
            QPainter painter(&free);
            painter.setFont(label->font());
            painter.setPen(label->palette().color(label->foregroundRole()));
            painter.drawText(20, metrics.height() * 2, text);
            painter.end();
            inkRows = inkedRows(free);
            QTest::keyClick(box, Qt::Key_Return);
        });
        backend.message({QStringLiteral("Vigitrax"), text, Prompt::Icon::Question});
        QVERIFY(inkRows > 0);
        QCOMPARE(shownRows, inkRows);
    }

    void withoutATopicThereIsNoHelpButton()
    {
        QtPromptBackend backend;
        bool hasHelp = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            hasHelp = box->button(QMessageBox::Help) != nullptr;
            // The default button is No: Return answers it.
            QTest::keyClick(box, Qt::Key_Return);
        });
        const Prompt::Answer answer = backend.message({QStringLiteral("Attach to Site"),
            QStringLiteral("Attach?"), Prompt::Icon::Question, Prompt::Buttons::YesNo, 2});
        QVERIFY(!hasHelp);
        QCOMPARE(answer, Prompt::No);
    }
};

QTEST_MAIN(tst_QtPromptBackend)
#include "tst_QtPromptBackend.moc"
