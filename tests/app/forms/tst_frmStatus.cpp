// Tests of the progress window: cancel codes, gauge, alerts and the closing
// countdown.
#include "TestEnvironment.h"
#include "app/forms/frmStatus.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>
#include <QTimer>

namespace {

template <typename T> T* control(const char* name)
{
    return frmStatus::instance()->findChild<T*>(QString::fromLatin1(name));
}

void pressCancel()
{
    QTest::mouseClick(control<QPushButton>("cmdCancel"), Qt::LeftButton);
}

// One call of the window by kind: "heartbeat", "progress", "info", "percent".
int call(const QString& kind)
{
    int code = 99;
    frmStatus* s = frmStatus::instance();
    if (kind == QLatin1String("heartbeat"))
        s->HeartBeat(code);
    else if (kind == QLatin1String("progress"))
        s->ProgressMessage(QStringLiteral("Merging line 12"), code);
    else if (kind == QLatin1String("info"))
        s->InfoMessage(QStringLiteral("12 records merged"), code);
    else
        s->PercentComplete(0.25, code);
    return code;
}

} // namespace

class tst_frmStatus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup()
    {
        frmStatus::setClock({});
        if (frmStatus::isLoaded()) {
            frmStatus::setClock([] { return 86399.0; }); // no countdown
            frmStatus::instance()->HideStatus();
            frmStatus::setClock({});
        }
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Cancel codes before and after Cancel, with and without the keep
    // question and its two answers, for every kind of call.
    void cancelCodes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("askKeep");
        QTest::addColumn<int>("keepAnswer"); // scripted answer to the question
        QTest::addColumn<int>("after");
        for (const char* kind : {"heartbeat", "progress", "info", "percent"}) {
            QTest::addRow("%s, no question", kind) << kind << false << int(Prompt::NoAnswer) << -1;
            QTest::addRow("%s, keep", kind) << kind << true << int(Prompt::Yes) << 1;
            QTest::addRow("%s, undo", kind) << kind << true << int(Prompt::No) << 2;
        }
    }
    void cancelCodes()
    {
        QFETCH(QString, kind);
        QFETCH(bool, askKeep);
        QFETCH(int, keepAnswer);
        QFETCH(int, after);
        ScriptedPrompts prompts;
        if (keepAnswer)
            prompts.answer(Prompt::Answer(keepAnswer));
        frmStatus::instance()->AskKeepOnCancel = askKeep;
        frmStatus::instance()->ShowStatus(true, QStringLiteral("Merging"));
        QCOMPARE(call(kind), 0);
        QCOMPARE(call(kind), 0);
        pressCancel();
        QCOMPARE(call(kind), after);
        QCOMPARE(call(kind), after);
        QVERIFY(control<QLabel>("lblCancelled")->isVisible());
        QVERIFY(!control<QPushButton>("cmdCancel")->isVisible());
        if (askKeep) {
            QCOMPARE(prompts.shown.size(), 1);
            QCOMPARE(prompts.shown.at(0).title, QStringLiteral("Vigitrax"));
            QCOMPARE(prompts.shown.at(0).buttons, Prompt::Buttons::YesNo);
            QCOMPARE(prompts.shown.at(0).text,
                QStringLiteral(
                    "Would you like to keep the results of processing up to this point?\r\n"
                    "If you click 'No', changes made by the current operation will be undone."));
        } else {
            QVERIFY(prompts.shown.isEmpty());
        }
    }

    void secondCancelChangesNothing()
    {
        ScriptedPrompts prompts;
        prompts.answer(Prompt::Yes);
        prompts.answer(Prompt::No);
        frmStatus* s = frmStatus::instance();
        s->AskKeepOnCancel = true;
        s->ShowStatus(true, QStringLiteral("Merging"));
        pressCancel();
        control<QPushButton>("cmdCancel")->click(); // hidden, but a second press must not ask again
        QCOMPARE(call(QStringLiteral("heartbeat")), 1);
        QCOMPARE(prompts.shown.size(), 1);
    }

    // Once the operation said a cancel comes too late, Cancel asks nothing:
    // a press is told once in the log, and the button that can stop nothing
    // goes; the window still refuses to close while the work ends.
    void aLateCancelIsToldAndTheButtonGoes()
    {
        ScriptedPrompts prompts;
        frmStatus* s = frmStatus::instance();
        s->AskKeepOnCancel = true;
        s->ShowStatus(true, QStringLiteral("Merging"));
        int code = 99;
        s->CancelTooLate(QStringLiteral("Too late to cancel."), code);
        QCOMPARE(code, 0);
        pressCancel();
        QCOMPARE(call(QStringLiteral("heartbeat")), 0);
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(control<QPlainTextEdit>("txtInfo")->toPlainText(),
            QStringLiteral("Too late to cancel.\n"));
        QVERIFY(!control<QPushButton>("cmdCancel")->isVisible());
        QVERIFY(!control<QLabel>("lblCancelled")->isVisible());
        QVERIFY(!s->close());
        QVERIFY(frmStatus::isLoaded());
        QCOMPARE(call(QStringLiteral("heartbeat")), 0);
        QVERIFY(prompts.shown.isEmpty());
    }

    void noCancelButtonWhenNotOffered()
    {
        frmStatus::instance()->ShowStatus(false, QStringLiteral("Exporting"));
        QVERIFY(frmStatus::instance()->isVisible());
        QCOMPARE(frmStatus::instance()->windowTitle(), QStringLiteral("Exporting"));
        QVERIFY(!control<QPushButton>("cmdCancel")->isVisible());
    }

    void percent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("gauge");
        QTest::addColumn<QString>("text");
        QTest::newRow("half as a fraction") << 0.5 << 50.0 << "50%";
        QTest::newRow("half as a percentage") << 50.0 << 50.0 << "50%";
        QTest::newRow("a little over one is full") << 1.05 << 100.0 << "100%";
        QTest::newRow("1.2 is a percentage") << 1.2 << 1.2 << "1%";
        QTest::newRow("zero") << 0.0 << 0.0 << "0%";
        // The first second of a removal from millions of records is a few
        // tenths of a percent: the text moves with it.
        QTest::newRow("tenths below one percent") << 0.006 << 0.6 << "0.6%";
        QTest::newRow("a tenth") << 0.001 << 0.1 << "0.1%";
    }
    void percent()
    {
        QFETCH(double, fraction);
        QFETCH(double, gauge);
        QFETCH(QString, text);
        frmStatus::instance()->ShowStatus(true, QStringLiteral("Deleting"));
        int code = 99;
        frmStatus::instance()->PercentComplete(fraction, code);
        QCOMPARE(code, 0);
        QCOMPARE(frmStatus::instance()->gaugeValue(), gauge);
        auto* bar = control<QProgressBar>("pgbGauge");
        QCOMPARE(
            double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()) * 100, gauge);
        QCOMPARE(
            bar->text(), QString(text).replace(QLatin1Char('.'), bar->locale().decimalPoint()));
    }

    void messagesFillTheirLines()
    {
        frmStatus* s = frmStatus::instance();
        s->ShowStatus(true, QStringLiteral("Merging"));
        int code = 0;
        s->ProgressMessage(QStringLiteral("Reading line 1"), code);
        s->ProgressMessage(QStringLiteral("Reading line 2"), code);
        s->InfoMessage(QStringLiteral("New drug: Aspirin"), code);
        s->InfoMessage(QStringLiteral("New drug: Ibuprofen"), code);
        QCOMPARE(control<QLineEdit>("txtShowMe")->text(), QStringLiteral("Reading line 2"));
        QCOMPARE(control<QPlainTextEdit>("txtInfo")->toPlainText(),
            QStringLiteral("New drug: Aspirin\nNew drug: Ibuprofen\n"));
        QCOMPARE(control<QLineEdit>("txtLabel")->text(), QStringLiteral("Currently performing:"));
        for (const char* name : {"txtLabel", "txtShowMe"})
            QVERIFY(control<QLineEdit>(name)->isReadOnly());
        QVERIFY(control<QPlainTextEdit>("txtInfo")->isReadOnly());
    }

    // The window can be enlarged, from its size grip, beyond its design
    // size, which is its least: the log takes the room, the gauge and the
    // button keep their places from the lower and right edges.
    void enlargedTheLogTakesTheRoom()
    {
        frmStatus* s = frmStatus::instance();
        s->ShowStatus(true, QStringLiteral("Merging"));
        const QSize design = s->size();
        QCOMPARE(s->minimumSize(), design);
        QVERIFY(s->maximumWidth() > design.width() && s->maximumHeight() > design.height());
        auto* grip = s->findChild<QSizeGrip*>();
        QVERIFY(grip && grip->isVisible());
        QVERIFY(s->rect().contains(grip->geometry()));
        auto* log = control<QPlainTextEdit>("txtInfo");
        auto* gauge = control<QProgressBar>("pgbGauge");
        auto* button = control<QPushButton>("cmdCancel");
        const QSize logBefore = log->size();
        const int gaugeFromBottom = design.height() - gauge->geometry().bottom();
        const QPoint buttonFromCorner
            = QPoint(design.width(), design.height()) - button->geometry().bottomRight();

        s->resize(design + QSize(300, 200));
        QCOMPARE(log->size(), logBefore + QSize(300, 200));
        QCOMPARE(gauge->width(), log->width());
        QCOMPARE(s->height() - gauge->geometry().bottom(), gaugeFromBottom);
        QCOMPARE(
            QPoint(s->width(), s->height()) - button->geometry().bottomRight(), buttonFromCorner);
        QCOMPARE(grip->geometry().bottomRight(), QPoint(s->width() - 3, s->height() - 3));
        // Not below the design size.
        s->resize(design - QSize(100, 100));
        QCOMPARE(s->size(), design);
    }

    // After an alert, HideStatus waits for Close instead of counting down;
    // Close has its Alt letter, and Escape closes the window as Close does.
    void alertWaitsForClose_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Close") << false;
        QTest::newRow("Escape") << true;
    }
    void alertWaitsForClose()
    {
        QFETCH(bool, escape);
        frmStatus* s = frmStatus::instance();
        s->ShowStatus(true, QStringLiteral("Merging"));
        int code = 0;
        s->AlertMessage(QStringLiteral("Line 7: date not valid"), code);
        QCOMPARE(code, 0);
        QString shownWhileWaiting;
        QString closeCaption;
        QTimer::singleShot(0, [&] {
            shownWhileWaiting = control<QLineEdit>("txtShowMe")->text();
            closeCaption = control<QPushButton>("cmdCancel")->text();
            QVERIFY(frmStatus::instance()->isModal());
            if (escape)
                QTest::keyClick(control<QPushButton>("cmdCancel"), Qt::Key_Escape);
            else
                pressCancel();
        });
        frmStatus::setClock([] { return 3600.0; }); // a countdown would never end
        s->HideStatus();
        QCOMPARE(shownWhileWaiting, QStringLiteral("Awaiting user response"));
        QCOMPARE(closeCaption, QStringLiteral("&Close"));
        QCOMPARE(QKeySequence::mnemonic(closeCaption), QKeySequence(Qt::ALT | Qt::Key_C));
        QVERIFY(!frmStatus::isLoaded());
    }

    // While the operation runs, Escape does what the Cancel button does: it
    // cancels, asking the keep question where Cancel asks it, or, once a
    // cancel can stop nothing, says so; the window stays to tell the end.
    void escapeWhileRunningIsCancel_data()
    {
        QTest::addColumn<bool>("askKeep");
        QTest::addColumn<bool>("late");
        QTest::addColumn<int>("after"); // the cancel code handed back after Escape
        QTest::newRow("no question") << false << false << -1;
        QTest::newRow("keep question, kept") << true << false << 1;
        QTest::newRow("too late") << true << true << 0;
    }
    void escapeWhileRunningIsCancel()
    {
        QFETCH(bool, askKeep);
        QFETCH(bool, late);
        QFETCH(int, after);
        ScriptedPrompts prompts;
        if (askKeep && !late)
            prompts.answer(Prompt::Yes);
        frmStatus* s = frmStatus::instance();
        s->AskKeepOnCancel = askKeep;
        s->ShowStatus(true, QStringLiteral("Merging"));
        int code = 99;
        if (late)
            s->CancelTooLate(QStringLiteral("Too late to cancel."), code);
        QCOMPARE(call(QStringLiteral("heartbeat")), 0);
        QTest::keyClick(control<QPushButton>("cmdCancel"), Qt::Key_Escape);
        QCOMPARE(call(QStringLiteral("heartbeat")), after);
        QCOMPARE(prompts.shown.size(), askKeep && !late ? 1 : 0);
        QCOMPARE(control<QPlainTextEdit>("txtInfo")->toPlainText(),
            late ? QStringLiteral("Too late to cancel.\n") : QString());
        QCOMPARE(control<QLabel>("lblCancelled")->isVisible(), !late);
        QVERIFY(!control<QPushButton>("cmdCancel")->isVisible());
        QVERIFY(frmStatus::isLoaded());
        QVERIFY(s->isVisible());
    }

    // Once a cancel can stop nothing, Cancel is told as it goes down: a press
    // let go only after the operation has ended, when the button has become
    // Close, is told as a click is, and its release closes nothing.
    void aLateCancelLetGoAfterTheEndIsTold_data()
    {
        QTest::addColumn<bool>("space"); // held down by the space bar, else by the mouse
        QTest::newRow("mouse") << false;
        QTest::newRow("space bar") << true;
    }
    void aLateCancelLetGoAfterTheEndIsTold()
    {
        QFETCH(bool, space);
        ScriptedPrompts prompts;
        frmStatus* s = frmStatus::instance();
        s->AskKeepOnCancel = true;
        s->ShowStatus(true, QStringLiteral("Merging"));
        int code = 99;
        s->CancelTooLate(QStringLiteral("Too late to cancel."), code);
        auto* button = control<QPushButton>("cmdCancel");
        if (space)
            QTest::keyPress(button, Qt::Key_Space);
        else
            QTest::mousePress(button, Qt::LeftButton);
        s->InfoMessage(QStringLiteral("DONE."), code);
        QCOMPARE(code, 0);
        QString toldAtTheEnd;
        bool stayedAfterTheRelease = false;
        frmStatus::setClock([] { return 1000.0; }); // the countdown waits for Close
        QObject ending;                             // the check goes with the test
        QTimer::singleShot(0, &ending, [&] {
            toldAtTheEnd = control<QPlainTextEdit>("txtInfo")->toPlainText();
            if (space)
                QTest::keyRelease(button, Qt::Key_Space);
            else
                QTest::mouseRelease(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            stayedAfterTheRelease = frmStatus::isLoaded();
            if (stayedAfterTheRelease)
                pressCancel(); // Close
        });
        s->HideStatus();
        QCOMPARE(toldAtTheEnd, QStringLiteral("Too late to cancel.\nDONE.\n"));
        QVERIFY(stayedAfterTheRelease);
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(!frmStatus::isLoaded());
    }

    // An operation that ended as the user's own answer asked, with nothing
    // done, closes its window at once, with no countdown; one that showed an
    // alert still waits for Close.
    void closeAtOnce_data()
    {
        QTest::addColumn<bool>("alert");
        QTest::newRow("nothing more to tell") << false;
        QTest::newRow("an alert was shown") << true;
    }
    void closeAtOnce()
    {
        QFETCH(bool, alert);
        frmStatus* s = frmStatus::instance();
        s->ShowStatus(true, QStringLiteral("Merging"));
        int code = 0;
        if (alert)
            s->AlertMessage(QStringLiteral("The study cannot be written to."), code);
        s->InfoMessage(QStringLiteral("Nothing was merged."), code);
        s->CloseAtOnce = true;
        bool clockRead = false;
        frmStatus::setClock([&clockRead] {
            clockRead = true;
            return 1000.0; // time stands still: a countdown would never end
        });
        bool waited = false;
        QObject waiting; // the check goes with the test
        QTimer::singleShot(0, &waiting, [&] {
            waited = frmStatus::isLoaded() && frmStatus::instance()->isModal();
            if (frmStatus::isLoaded())
                pressCancel();
        });
        s->HideStatus();
        QVERIFY(!frmStatus::isLoaded());
        QCOMPARE(waited, alert);
        QVERIFY(!clockRead);
    }

    // The countdown shows each caption in turn against the time of day and
    // closes the window; it is skipped when it would pass midnight.
    void countdown_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QStringList>("captions");
        const QStringList full = {"Closing in 5 seconds.", "Closing in 4 seconds.",
            "Closing in 3 seconds.", "Closing in 2 seconds.", "Closing in 1 second."};
        QTest::newRow("noon") << 43200.0 << full;
        QTest::newRow("23:59:54 still counts down") << 86394.0 << full;
        QTest::newRow("23:59:54.6 rounds to :55, no countdown") << 86394.6 << QStringList {};
        QTest::newRow("23:59:55") << 86395.0 << QStringList {};
    }
    void countdown()
    {
        QFETCH(double, start);
        QFETCH(QStringList, captions);
        frmStatus* s = frmStatus::instance();
        s->ShowStatus(true, QStringLiteral("Merging"));
        QPointer<QLabel> label = control<QLabel>("lblCancelled");
        QStringList seen;
        double now = start;
        const auto note = [&] {
            if (label && label->isVisible() && (seen.isEmpty() || seen.last() != label->text()))
                seen << label->text();
        };
        // Each reading of the clock notes the caption on view (the first one
        // is read before the countdown shows) and advances a fifth of a second.
        frmStatus::setClock([&] {
            note();
            const double t = now;
            now += 0.2;
            return t;
        });
        s->HideStatus();
        note();
        QVERIFY(!frmStatus::isLoaded());
        QCOMPARE(seen, captions);
    }

    void closeEndsTheCountdown_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Close") << false;
        QTest::newRow("Escape") << true;
    }
    void closeEndsTheCountdown()
    {
        QFETCH(bool, escape);
        frmStatus* s = frmStatus::instance();
        s->ShowStatus(true, QStringLiteral("Merging"));
        frmStatus::setClock([] { return 1000.0; }); // time stands still
        QTimer::singleShot(0, [escape] {
            if (escape)
                QTest::keyClick(control<QPushButton>("cmdCancel"), Qt::Key_Escape);
            else
                pressCancel();
        });
        s->HideStatus();
        QVERIFY(!frmStatus::isLoaded());
    }

    // The window destroyed while it counts down (the main window it belongs
    // to went, taking it along): the countdown ends there, and HideStatus
    // returns without touching what is gone.
    void destroyedDuringTheCountdown()
    {
        frmStatus* s = frmStatus::instance();
        s->ShowStatus(false, QStringLiteral("Exporting"));
        QPointer<frmStatus> window(s);
        bool doomed = false;
        double now = 1000;
        frmStatus::setClock([&] {
            if (now >= 1002 && window && !doomed) {
                doomed = true;
                window->deleteLater();
            }
            return now += 0.25;
        });
        s->HideStatus();
        QVERIFY(doomed);
        QVERIFY(!window);
        QVERIFY(!frmStatus::isLoaded());
    }

    // A step line longer than its box shows its start, where the step is
    // named, and the whole line as the box's tip; the Cancel button has its
    // Alt letter, C, as Close after it has.
    void aLongStepShowsItsStart()
    {
        frmStatus* s = frmStatus::instance();
        s->ShowStatus(true, QStringLiteral("Interrupted Merge"));
        int code = 0;
        const QString longLine = QStringLiteral("Removing the 600,000 records of the interrupted "
                                                "merge of /home/someone/Documents/reports/"
                                                "a rather long folder name/reports-2024.csv");
        s->ProgressMessage(longLine, code);
        auto* line = control<QLineEdit>("txtShowMe");
        QCOMPARE(line->text(), longLine);
        QCOMPARE(line->cursorPosition(), 0);
        QCOMPARE(line->toolTip(), longLine);
        s->ProgressMessage(QStringLiteral("Merging record 12"), code);
        QVERIFY(line->toolTip().isEmpty());
        QCOMPARE(control<QPushButton>("cmdCancel")->text(), QStringLiteral("&Cancel"));
        for (const char* name : {"txtLabel", "txtShowMe"})
            QCOMPARE(control<QLineEdit>(name)->focusPolicy(), Qt::NoFocus);
    }

    void everyOperationStartsWithAFreshWindow()
    {
        frmStatus* first = frmStatus::instance();
        first->AskKeepOnCancel = true;
        first->ShowStatus(true, QStringLiteral("Merging"));
        pressCancel();
        frmStatus::setClock([] { return 86399.0; });
        first->HideStatus();
        QVERIFY(!frmStatus::isLoaded());
        frmStatus* second = frmStatus::instance();
        QVERIFY(!second->AskKeepOnCancel);
        second->ShowStatus(true, QStringLiteral("Exporting"));
        QCOMPARE(call(QStringLiteral("heartbeat")), 0);
    }
};

QTEST_MAIN(tst_frmStatus)
#include "tst_frmStatus.moc"
