// ProgramOnDesktop: the program on the test desktop.
#include "ProgramOnDesktop.h"

#include "DesktopPatience.h"
#include "GraphFixture.h"
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TableFixture.h"
#include "X11Desktop.h"
#include "app/ProgramState.h"
#include "app/ResultWindowKind.h"
#include "app/forms/HelpService.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/UnclaimedAltKeys.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmMain.h"
#include "platform/Prompt.h"
#include "platform/forms/QtPromptBackend.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString HelpFolder = QStringLiteral(VIGITRAX_PROGRAM_DIR "/help");

} // namespace

ProgramOnDesktop::ProgramOnDesktop(bool study)
    : dir(std::make_unique<QTemporaryDir>()),
      prompts(std::make_unique<QtPromptBackend>()),
      samples(std::make_unique<SeriesFixture::FakeSource>())
{
    // As the program starts: F1 and the prompts' Help buttons open the help,
    // Alt keys nothing takes type nothing, the prompts are the real message
    // boxes and dialogs.
    ProgramState::Current().helpFile = HelpFolder + QStringLiteral("/Vigitrax.html");
    HelpService::installF1Handler();
    UnclaimedAltKeys::install();
    Prompt::setHelpHandler([](int topic) { HelpService::showTopic(HelpTopic(topic)); });
    Prompt::setBackend(prompts.get());
    RegisterTimeSeriesWindow();
    TimeSeriesService::SetReader(SeriesFixture::readRows);
    TimeSeriesService::SetSource(samples.get());
    if (TableFixture::Convert(dir->path(), "window.tbl", "intra.tbl").isEmpty())
        qFatal("The intra-drug tables could not be made");
    GraphFixture::Record graph = GraphFixture::twoPointRecord();
    graph.status = QStringLiteral("1");
    if (!GraphFixture::write(dir->filePath(QStringLiteral("intra.plt")), graph.lines()))
        qFatal("The intra-drug graphs could not be written");
    window = std::make_unique<frmMain>();
    ProgramWiring::Install(*window);
    window->setResultTest([](const QString&) { return true; });
    window->resize(1000, 800);
    window->show();
    if (!QTest::qWaitForWindowActive(window.get(), DesktopPatience::ms()))
        qWarning("%s",
            DesktopPatience::gaveUp(QStringLiteral("the main window to become active"))
                .constData());
    if (study) {
        StudyFixture::makeStudy(studyFile());
        window->OpenTravenorSite(studyFile(), -1);
        if (!DBWrapper().clsMyDB())
            qFatal("The study did not open");
    }
}

ProgramOnDesktop::~ProgramOnDesktop()
{
    // A plot closes without asking whether to save it.
    for (frmTimeChild* plot : window->findChildren<frmTimeChild*>()) {
        plot->Document.FileName.clear();
        plot->Document.TimeSeriesCount = {0, 0};
    }
    if (frmHelp* help = frmHelp::Current())
        help->close();
    window.reset();
    DBWrapper().setClsDB32(nullptr);
    dir.reset();
    Prompt::setBackend(nullptr);
    TimeSeriesService::SetSource(nullptr);
    DESKTOP_TRY_VERIFY(
        QApplication::topLevelWidgets().isEmpty(), QStringLiteral("every window to have closed"));
}

QString ProgramOnDesktop::folder() const
{
    return dir->path();
}

QString ProgramOnDesktop::studyFile() const
{
    return dir->filePath(QStringLiteral("study.vxs"));
}

QWidget* ProgramOnDesktop::open(const QString& kind)
{
    if (kind == QLatin1String("time series")) {
        // A plot of one adverse event with one series.
        const QString view = QStringLiteral("Time Series for Con").leftJustified(30)
            + QStringLiteral("Aspirin~Drug A");
        if (!MainTravenor::ShowPlotWindow(*window, view, {}))
            return nullptr;
        QMdiSubWindow* frame = window->mdiArea()->activeSubWindow();
        auto* plot = frame ? qobject_cast<frmTimeChild*>(frame->widget()) : nullptr;
        return plot && QTest::qWaitForWindowExposed(plot, DesktopPatience::ms()) ? plot : nullptr;
    }
    const ResultWindowKind which = kind == QLatin1String("table")
        ? ResultWindowKind::Tables(RunKind::Intra)
        : ResultWindowKind::Graphs(RunKind::Intra);
    window->ShowResultWindow(which, false);
    QWidget* shown = window->resultWindow(which);
    if (shown && !QTest::qWaitForWindowExposed(shown, DesktopPatience::ms())) {
        qWarning("%s",
            DesktopPatience::gaveUp(QStringLiteral("the %1 window to show").arg(kind)).constData());
        return nullptr;
    }
    return shown;
}

QMdiSubWindow* ProgramOnDesktop::frameOf(QWidget* child)
{
    for (QWidget* up = child; up; up = up->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(up))
            return frame;
    return nullptr;
}

void ProgramOnDesktop::clickTitle(QWidget* child)
{
    QMdiSubWindow* frame = frameOf(child);
    const int title = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    XInput::click(frame, QPoint(frame->width() / 3, title / 2));
    DESKTOP_TRY_COMPARE(QGuiApplication::mouseButtons(), Qt::NoButton,
        QStringLiteral("the mouse button to be up after the click on the title"));
}

QUrl ProgramOnDesktop::shownPage()
{
    return frmHelp::Current() ? frmHelp::Current()->source() : QUrl();
}

QUrl ProgramOnDesktop::helpPage(const QString& page)
{
    QUrl url
        = QUrl::fromLocalFile(HelpFolder + QLatin1Char('/') + page.section(QLatin1Char('#'), 0, 0));
    if (page.contains(QLatin1Char('#')))
        url.setFragment(page.section(QLatin1Char('#'), 1));
    return url;
}

void ProgramOnDesktop::closeHelp()
{
    frmHelp* help = frmHelp::Current();
    if (!help)
        return;
    help->close();
    DESKTOP_TRY_VERIFY(!frmHelp::Current(), QStringLiteral("the help window to close"));
    DESKTOP_TRY_VERIFY(QApplication::activeWindow(),
        QStringLiteral("a window of the program to be active after the help closed"));
}

QAction* ProgramOnDesktop::highlighted()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu->activeAction() : nullptr;
}

bool ProgramOnDesktop::moveTo(QAction* item)
{
    for (int down = 0; down < 40; ++down) {
        if (!DesktopPatience::waitFor(QStringLiteral("a highlighted menu item"),
                [] { return highlighted() != nullptr; })) {
            // Where the keys went instead.
            qWarning() << "The focus is on" << QApplication::focusWidget() << "in"
                       << QApplication::activeWindow();
            return false;
        }
        if (highlighted() == item)
            return true;
        QAction* before = highlighted();
        XInput::key(Qt::Key_Down);
        if (!DesktopPatience::waitFor(
                QStringLiteral("Down to move from the item %1").arg(before->text()),
                [before] { return highlighted() != before; }))
            return false;
    }
    return false;
}

QWidget* ProgramOnDesktop::topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

bool ProgramOnDesktop::isActive(const QString& name)
{
    const QWidget* w = topLevel(name);
    return w && w->isActiveWindow();
}

// ---- steps ---------------------------------------------------------------

Steps& Steps::when(const QString& what, std::function<bool()> ready, std::function<void()> act)
{
    steps.append({what, std::move(ready), std::move(act)});
    return *this;
}

Steps& Steps::failWhen(const QString& what, std::function<bool()> wrong)
{
    faults.append({what, std::move(wrong)});
    return *this;
}

void Steps::start(int timeoutMs)
{
    timeout = timeoutMs > 0 ? timeoutMs : DesktopPatience::ms();
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, this, &Steps::tick);
    waited.start();
    timer.start();
}

QString Steps::failure() const
{
    return told;
}

bool Steps::finish()
{
    // Each step waits at most the timeout, the windows close after it, and a
    // window that does not close ends the test after twice as long.
    const qint64 bound = (steps.size() + 3) * qint64(timeout);
    if (!QTest::qWaitFor([this] { return ended() && !timer.isActive(); }, int(bound))
        && stuck.isEmpty()) {
        stuck = QStringLiteral("the steps to end");
        told = QString::fromUtf8(DesktopPatience::gaveUp(stuck));
    }
    return done() && stuck.isEmpty();
}

namespace {

// The windows a test's steps open and close: every visible top-level window
// but the main window and the help.
QList<QWidget*> stepWindows()
{
    QList<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<frmMain*>(w) && w != frmHelp::Current()
            && w->windowType() != Qt::ToolTip)
            open << w;
    return open;
}

} // namespace

void Steps::tick()
{
    if (done() && stuck.isEmpty() && stepWindows().isEmpty()) {
        timer.stop();
        return;
    }
    // A step's act may wait, events running: a window it opens may wait for
    // the next step. The act runs from the event queue, not from this timer,
    // which Qt would not fire again before the act returned: the watch goes
    // on meanwhile, and the next step waits until the act has returned.
    if (!acting && stuck.isEmpty() && !done() && steps.at(next).ready()) {
        acting = true;
        waited.restart();
        QMetaObject::invokeMethod(
            this,
            [this, act = steps.at(next).act] {
                act();
                // An act the watch had to end by closing the windows failed.
                if (stuck.isEmpty())
                    ++next;
                acting = false;
                waited.restart();
            },
            Qt::QueuedConnection);
        return;
    }
    // A fault seen ends the wait now, as a wait given up would, but named.
    if (stuck.isEmpty()) {
        for (const auto& [what, wrong] : faults)
            if (wrong()) {
                stuck = what;
                told = QStringLiteral("The steps went wrong at \"%1\": %2.")
                           .arg(done() ? QStringLiteral("the end") : steps.at(next).what, what);
                qWarning("%s", qPrintable(told));
                break;
            }
    }
    // Counted by the clock, not in ticks, which a loaded machine delays.
    if (stuck.isEmpty() && waited.elapsed() < timeout)
        return;
    // The moment never came, a step's act never returned, or the last step
    // left a window open: the windows still open close, so that the loops
    // waiting for them end and the test can fail.
    // Closing one may open another (a message): the watch goes on until none
    // is left.
    if (stuck.isEmpty()) {
        stuck = done() ? QStringLiteral("the windows to close after the last step")
                       : steps.at(next).what;
        // Where the keys and windows were as the wait gave up, before the
        // windows close; whole here, where a failed check cuts it short.
        told = QString::fromUtf8(DesktopPatience::gaveUp(stuck));
        qWarning("%s", qPrintable(told));
    }
    const QList<QWidget*> open = stepWindows();
    if (open.isEmpty())
        timer.stop();
    // A window that will not close would keep the test waiting until the
    // test runner kills it: it ends here, naming what stayed open.
    if (waited.elapsed() >= 2 * timeout) {
        QStringList names;
        for (QWidget* w : open)
            names << QStringLiteral("%1 (%2)").arg(w->objectName(), w->windowTitle());
        qFatal("%s; these windows do not close: %s", qPrintable(told),
            qPrintable(names.join(QStringLiteral(", "))));
    }
    // A window that ignores Escape (a dialog whose reject does nothing) is
    // closed as the window manager would.
    for (const QPointer<QWidget> w : open) {
        if (auto* dialog = qobject_cast<QDialog*>(w.data()))
            dialog->reject();
        if (w && w->isVisible())
            w->close();
    }
}
