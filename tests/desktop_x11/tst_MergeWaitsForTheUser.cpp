// The merge's progress window on a real desktop, once the merge has ended
// with something to tell and the window waits for the user: it is the active
// window, the first F1 opens the merge page where it explains what the window
// tells, and the keys come back to it when the help closes.
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmStatus.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/StudyMergeRunner.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Whether the program has had a mouse event of a kind in a window.
class MouseSeen : public QObject {
public:
    MouseSeen(const QWidget* in, QEvent::Type kind) : window(in), type(kind) { }
    bool had = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A press soon after an earlier click comes as a double click.
        const QEvent::Type kind = event->type() == QEvent::MouseButtonDblClick
            ? QEvent::MouseButtonPress
            : event->type();
        // The window system hands it to the window first, whichever of its
        // widgets takes it then (a release may find none: its press was
        // taken, and the button it fell on has gone).
        const auto* shown = qobject_cast<const QWindow*>(watched);
        had = had || (kind == type && shown && shown == window->windowHandle());
        return false;
    }

private:
    const QWidget* window;
    QEvent::Type type;
};

} // namespace

class tst_MergeWaitsForTheUser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstF1OpensTheMergePage();
    void aCancelClickedAfterTheLastLineAsksNothing();
    void aCancelLetGoOnlyAfterTheEndIsToldAsAClickIs();
    void altCIsCancelWhileTheMergeRuns();
};

void tst_MergeWaitsForTheUser::initTestCase()
{
    TestEnvironment::init();
}

// A file with a line whose date is none is merged; the window tells of the
// line left over and waits, active, for the user. F1, pressed once, opens the
// merge page there; once the help is closed, Enter closes the window.
void tst_MergeWaitsForTheUser::firstF1OpensTheMergePage()
{
    ProgramOnDesktop program;
    const QString file = program.folder() + QStringLiteral("/reports.csv");
    QVERIFY(TestEnvironment::writeFile(file,
        "Headache,Aspirin,1,2,01/01/2001\nRash,Aspirin,1,2,45/13/2001\n"
        "Headache,Aspirin,1,2,01/03/2001\n"));

    // Waiting, and the keys going to it: what it does with them is for their
    // effect to show.
    const auto waitingAndActive = [] {
        QWidget* status = ProgramOnDesktop::topLevel(QStringLiteral("frmStatus"));
        return status && status->isModal()
            && status->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text()
            == QLatin1String("Awaiting user response")
            && XInput::keysReach(status);
    };
    QUrl shown; // the page the first F1 opened
    Steps steps;
    steps
        .when(QStringLiteral("the window waiting for the user, active"), waitingAndActive,
            [] { XInput::key(Qt::Key_F1); })
        .when(
            QStringLiteral("the help"), [] { return frmHelp::Current() != nullptr; },
            [&] {
                shown = ProgramOnDesktop::shownPage();
                frmHelp::Current()->close();
            })
        .when(QStringLiteral("the waiting window active again"), waitingAndActive,
            [] { XInput::key(Qt::Key_Return); })
        // Enter is the window's Close: the window goes, and the merge returns.
        // Were it lost, the watch would close the window after its patience,
        // failing here.
        .when(
            QStringLiteral("the waiting window to close on Enter"),
            [] { return !ProgramOnDesktop::topLevel(QStringLiteral("frmStatus")); }, [] {});
    steps.start();

    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + file);
    runner.MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    runner.HideStatus();
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QCOMPARE(shown, ProgramOnDesktop::helpPage(QStringLiteral("merge.html#during")));
}

// Cancel clicked as a hurried user clicks it, once the merge has read its last
// line and only builds its index and commits: the click reaches the window,
// which asks nothing and says the cancel came too late; every record stays.
void tst_MergeWaitsForTheUser::aCancelClickedAfterTheLastLineAsksNothing()
{
    ProgramOnDesktop program;
    const QString file = program.folder() + QStringLiteral("/late.csv");
    QByteArray lines;
    for (int line = 1; line <= 2000; ++line)
        lines += "AE" + QByteArray::number(line % 40) + ",Aspirin,1,2,01/01/2001\n";
    QVERIFY(TestEnvironment::writeFile(file, lines));
    DBWrapper().clsMyDB()->SetMergeIndexThreshold(0);
    ScriptedPrompts prompts;
    bool clicked = false;
    QObject listening;
    connect(&DBWrapper(), &clsDBWrapper::CancelTooLate, &listening, [&](const QString&, qint16&) {
        QWidget* status = ProgramOnDesktop::topLevel(QStringLiteral("frmStatus"));
        XInput::click(status->findChild<QPushButton*>(QStringLiteral("cmdCancel")));
        clicked = true;
    });
    double now = 1000;
    frmStatus::setClock([&now] { return now += 1; });
    const auto realClock = qScopeGuard([] { frmStatus::setClock({}); });

    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + file);
    runner.MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    QVERIFY(clicked);
    QCOMPARE(prompts.shown.size(), 0);
    QVERIFY(frmStatus::isLoaded());
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.contains(QStringLiteral("Cancel came too late")), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("DONE.")), qPrintable(info));
    runner.HideStatus();
    QVERIFY(!frmStatus::isLoaded());
}

// Cancel pressed once the merge only stores what it read, and let go only
// after the merge has ended, when the window counts down to its closing: the
// press is told as a click then is, and the release closes nothing.
void tst_MergeWaitsForTheUser::aCancelLetGoOnlyAfterTheEndIsToldAsAClickIs()
{
    ProgramOnDesktop program;
    const QString file = program.folder() + QStringLiteral("/late.csv");
    QByteArray lines;
    for (int line = 1; line <= 2000; ++line)
        lines += "AE" + QByteArray::number(line % 40) + ",Aspirin,1,2,01/01/2001\n";
    QVERIFY(TestEnvironment::writeFile(file, lines));
    DBWrapper().clsMyDB()->SetMergeIndexThreshold(0);
    ScriptedPrompts prompts;
    bool pressed = false;
    QObject listening;
    connect(&DBWrapper(), &clsDBWrapper::CancelTooLate, &listening, [&](const QString&, qint16&) {
        QWidget* status = ProgramOnDesktop::topLevel(QStringLiteral("frmStatus"));
        auto* cancel = status->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        MouseSeen seen(status, QEvent::MouseButtonPress);
        qApp->installEventFilter(&seen);
        XInput::press(cancel);
        // While the merge stores: the program has the press before it goes on.
        pressed = DesktopPatience::waitFor(
            QStringLiteral("the press of Cancel to reach the program"), [&] { return seen.had; });
    });
    frmStatus::setClock([] { return 1000.0; }); // the countdown waits for Close
    const auto realClock = qScopeGuard([] { frmStatus::setClock({}); });

    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + file);
    runner.MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    QVERIFY(pressed);
    QString told;
    bool stayed = false; // the window still counting down once the release was had
    QTimer::singleShot(0, &listening, [&] {
        frmStatus* status = frmStatus::instance();
        auto* button = status->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        told = status->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText();
        MouseSeen seen(status, QEvent::MouseButtonRelease);
        qApp->installEventFilter(&seen);
        XInput::release();
        DesktopPatience::waitFor(
            QStringLiteral("the release of Cancel to reach the program"), [&] { return seen.had; });
        QCoreApplication::processEvents();
        // Still counting down to its closing, as no Close was pressed.
        stayed = frmStatus::isLoaded()
            && status->findChild<QLabel*>(QStringLiteral("lblCancelled"))
                   ->text()
                   .startsWith(QLatin1String("Closing in"));
        if (stayed)
            XInput::click(button); // Close
    });
    runner.HideStatus();
    QVERIFY2(told.contains(QStringLiteral("Cancel came too late")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("DONE.")), qPrintable(told));
    QVERIFY(stayed);
    QCOMPARE(prompts.shown.size(), 0);
    QVERIFY(!frmStatus::isLoaded());
    QCOMPARE(StudyFixture::column(DBWrapper().clsMyDB()->connection(),
                 QStringLiteral("SELECT COUNT(*) FROM \"Report\"")),
        QStringList {QStringLiteral("2000")});
}

// Alt+C, the letter the progress window's Cancel underlines, presses Cancel
// while the merge runs, as Escape does: the question comes, and the merge
// keeps what it merged when Yes is answered. Once it has ended, the line of
// the window's heading was not selected by the focus that left Cancel.
void tst_MergeWaitsForTheUser::altCIsCancelWhileTheMergeRuns()
{
    ProgramOnDesktop program;
    const QString file = program.folder() + QStringLiteral("/reports.csv");
    QByteArray lines;
    for (int line = 1; line <= 200; ++line)
        lines += "AE" + QByteArray::number(line % 40) + ",Aspirin,1,2,01/01/2001\n";
    QVERIFY(TestEnvironment::writeFile(file, lines));
    ScriptedPrompts prompts;
    prompts.answer(Prompt::Yes);
    bool asked = false;
    bool headingSelected = true;
    QObject listening;
    // Once the merge has stored its first record (before it, Cancel has
    // nothing to keep and asks nothing), at the next line, which waits here
    // until the question was answered.
    bool stored = false;
    DBWrapper().clsMyDB()->SetMergeProgressInterval(0);
    connect(DBWrapper().clsMyDB(), &clsDB32API::MergeStoringBegins, &listening,
        [&stored] { stored = true; });
    connect(&DBWrapper(), &clsDBWrapper::PercentComplete, &listening, [&](float, qint16&) {
        if (asked || !stored)
            return;
        QWidget* status = ProgramOnDesktop::topLevel(QStringLiteral("frmStatus"));
        if (!DesktopPatience::waitFor(QStringLiteral("the progress window to take the keys"),
                [status] { return XInput::keysReach(status); }))
            return;
        XInput::key(QKeySequence(Qt::ALT | Qt::Key_C));
        asked = DesktopPatience::waitFor(QStringLiteral("the question that Cancel asks"),
            [&] { return !prompts.shown.isEmpty(); });
        headingSelected
            = status->findChild<QLineEdit*>(QStringLiteral("txtLabel"))->hasSelectedText();
    });
    Steps steps;
    steps.when(
        QStringLiteral("the window waiting for the user"),
        [] {
            QWidget* status = ProgramOnDesktop::topLevel(QStringLiteral("frmStatus"));
            return status && status->isModal() && XInput::keysReach(status);
        },
        [] { XInput::key(Qt::Key_Return); });
    steps.start();

    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + file);
    runner.MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    QVERIFY(asked);
    QVERIFY(!headingSelected);
    QVERIFY(frmStatus::isLoaded());
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.contains(QStringLiteral("Merge cancelled, keeping the")), qPrintable(info));
    runner.HideStatus();
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QVERIFY(!frmStatus::isLoaded());
}

VIGITRAX_X11_TEST_MAIN(tst_MergeWaitsForTheUser)
#include "tst_MergeWaitsForTheUser.moc"
