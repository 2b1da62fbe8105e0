// frmStatus: progress window with heading, progress line, information log,
// gauge, turning globe and Cancel / Close button.
#include "app/forms/frmStatus.h"

#include "app/StringUtils.h"
#include "app/forms/AnimationFrames.h"
#include "app/forms/ControlManipulation.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/KeysReturn.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/MousePointer.h"
#include "app/forms/SystemFocus.h"
#include "app/forms/Twips.h"
#include "platform/Prompt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QTextCursor>
#include <QTime>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

QPointer<frmStatus> current;

frmStatus::Clock& statusClock()
{
    static frmStatus::Clock c;
    return c;
}

[[nodiscard]] double secondsSinceMidnight()
{
    if (statusClock())
        return statusClock()();
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

constexpr int GlobeInterval = 350; // ms between globe frames
constexpr int HeartBeatTicks = 6;  // 2000 ms / 350 ms, rounded
constexpr double GaugeMin = 0;
constexpr double GaugeMax = 100;
constexpr int GaugeSteps = 10; // the bar shows tenths of a percent
constexpr int SecondsPerDay = 86400;
constexpr int CountdownSeconds = 5;

const QString CancelCaption = QStringLiteral("&Cancel"); // Alt+C, as Close after it
const QString CloseCaption = QStringLiteral("&Close");   // Alt+C
const QString ClosingCaption = QStringLiteral("Closing");

} // namespace

frmStatus* frmStatus::instance()
{
    if (!current)
        current = new frmStatus(FormManipulation::MainWindow());
    return current;
}

bool frmStatus::isLoaded()
{
    return !current.isNull();
}

void frmStatus::setClock(Clock c)
{
    statusClock() = std::move(c);
}

frmStatus::frmStatus(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmStatus"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(false);

    const QSize size = Twips::toPixels(6000, 3600);
    // The window has no title bar: the raised panel is its border.
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    pnlBack = panel;
    pnlBack->setObjectName(QStringLiteral("pnlBack"));
    pnlBack->setAutoFillBackground(true);
    pnlBack->setMouseTracking(true);

    txtLabel = new QLineEdit(QStringLiteral("Currently performing:"), pnlBack);
    txtLabel->setObjectName(QStringLiteral("txtLabel"));
    txtLabel->setFrame(false);

    txtShowMe = new QLineEdit(pnlBack);
    txtShowMe->setObjectName(QStringLiteral("txtShowMe"));

    imgShow = new QLabel(pnlBack);
    imgShow->setObjectName(QStringLiteral("imgShow"));
    imgShow->setGeometry(Twips::toPixels(150, 150, 600, 600));
    imgShow->setPixmap(AnimationFrames::globe(0));
    imgShow->setScaledContents(true);

    txtInfo = new QPlainTextEdit(pnlBack);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    pgbGauge = new QProgressBar(pnlBack);
    pgbGauge->setObjectName(QStringLiteral("pgbGauge"));
    pgbGauge->setRange(int(GaugeMin) * GaugeSteps, int(GaugeMax) * GaugeSteps);
    pgbGauge->setValue(0);

    cmdCancel = new QPushButton(CancelCaption, pnlBack);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setMouseTracking(true);
    cmdCancel->hide();

    lblCancelled = new QLabel(QStringLiteral("Cancelled"), pnlBack);
    lblCancelled->setObjectName(QStringLiteral("lblCancelled"));
    lblCancelled->hide();

    lblEarth = new QLabel(QStringLiteral("0"), pnlBack);
    lblEarth->setObjectName(QStringLiteral("lblEarth"));
    lblEarth->hide();

    sizeGrip = new QSizeGrip(pnlBack);
    sizeGrip->setObjectName(QStringLiteral("sizeGrip"));

    // The design's size is the least; the window takes the panel's size.
    setMinimumSize(size);
    resize(size);
    layOut();

    timGlobeSpin = new QTimer(this);
    timGlobeSpin->setObjectName(QStringLiteral("timGlobeSpin"));
    timGlobeSpin->setInterval(GlobeInterval);

    for (QWidget* w : {txtLabel, txtShowMe}) {
        ControlManipulation::SetTextReadOnly(w, true);
        // Lines to read, never to type in: the focus that leaves a hidden
        // Cancel passes them by, where it would select their text.
        w->setFocusPolicy(Qt::NoFocus);
    }
    ControlManipulation::SetTextReadOnly(txtInfo, true);
    for (QWidget* w : {pnlBack, static_cast<QWidget*>(pgbGauge), static_cast<QWidget*>(txtLabel),
             static_cast<QWidget*>(txtShowMe), static_cast<QWidget*>(cmdCancel)})
        w->installEventFilter(this);

    connect(cmdCancel, &QPushButton::clicked, this, &frmStatus::cmdCancel_Click);
    connect(timGlobeSpin, &QTimer::timeout, this, &frmStatus::timGlobeSpin_Timer);
    timGlobeSpin->start();

    FormManipulation::CenterFormOver(this, nullptr);
}

frmStatus::~frmStatus() = default;

void frmStatus::ShowStatus(bool CancelButton, const QString& strTitle)
{
    setWindowTitle(strTitle);
    AutoClose = true;
    show();
    if (CancelButton) {
        cmdCancel->show();
        cmdCancel->setFocus();
    }
    repaint();
    KeysReturn::bringForward(this);
}

void frmStatus::HeartBeat(int& bCancelled)
{
    SpinTicks = HeartBeatTicks;
    QPointer<frmStatus> self(this);
    QCoreApplication::processEvents();
    // Cancel held down holds the work where it is until the button is let go
    // (a click comes as a press, then a release, a beat or more later, which
    // a fast operation reaches far on): its question is then asked there, so
    // that what the user keeps is what was done when Cancel was pressed.
    // Once a cancel can stop nothing, nothing waits for it: the operation may
    // be inside a call that must not be held (the database building an index).
    while (self && CancelHeld && !CancelPressed && LateCancel.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!self) { // closed from outside while events ran
        bCancelled = -1;
        return;
    }
    bCancelled = CancelPressed ? -1 : 0;
    if (AskKeepOnCancel && (!CancelPressed || KeepAnswer != 0))
        bCancelled = KeepAnswer;
}

void frmStatus::ProgressMessage(const QString& strStatusMessage, int& bCancelled)
{
    showStep(strStatusMessage);
    HeartBeat(bCancelled);
}

void frmStatus::showStep(const QString& text)
{
    // A line longer than the box shows its start, where the step is named
    // (a line edit would show its end); the whole line is the box's tip and
    // shows in full once the window is made wider.
    txtShowMe->setText(text);
    txtShowMe->setCursorPosition(0);
    txtShowMe->setToolTip(
        txtShowMe->fontMetrics().horizontalAdvance(text) > txtShowMe->contentsRect().width() - 8
            ? text
            : QString());
}

void frmStatus::InfoMessage(const QString& strStatusMessage, int& bCancelled)
{
    txtInfo->setPlainText(txtInfo->toPlainText() + strStatusMessage + QStringLiteral("\n"));
    txtInfo->moveCursor(QTextCursor::End);
    txtInfo->ensureCursorVisible();
    HeartBeat(bCancelled);
}

void frmStatus::AlertMessage(const QString& strStatusMessage, int& bCancelled)
{
    InfoMessage(strStatusMessage, bCancelled);
    AutoClose = false;
}

void frmStatus::PercentComplete(double Fraction, int& bCancelled)
{
    if (Fraction > 1.1)
        Fraction /= 100;
    else if (Fraction > 1)
        Fraction = 1;
    GaugeValue = GaugeMin + (GaugeMax - GaugeMin) * Fraction;
    const int value
        = qBound(pgbGauge->minimum(), qRound(GaugeValue * GaugeSteps), pgbGauge->maximum());
    pgbGauge->setValue(value);
    // Below one percent the text shows tenths, so that a long step (a removal
    // from millions of records) is seen to move in its first second.
    pgbGauge->setFormat(value > 0 && value < GaugeSteps
            ? pgbGauge->locale().toString(value / double(GaugeSteps), 'f', 1) + QLatin1Char('%')
            : QStringLiteral("%p%"));
    HeartBeat(bCancelled);
}

void frmStatus::CancelTooLate(const QString& strStatusMessage, int& bCancelled)
{
    LateCancel = strStatusMessage;
    HeartBeat(bCancelled);
}

void frmStatus::cmdCancel_Click()
{
    if (cmdCancel->text() != CancelCaption) {
        if (lblCancelled->isVisible())
            lblCancelled->setText(ClosingCaption);
        else
            unload();
        return;
    }
    if (CancelPressed)
        return;
    if (!LateCancel.isEmpty()) {
        tellLateCancel();
        return;
    }
    CancelPressed = true;
    cmdCancel->hide();
    lblCancelled->show();
    if (AskKeepOnCancel) {
        const Prompt::Answer a = Prompt::show({MainTravenor::ApplicationTitle,
            QStringLiteral(
                "Would you like to keep the results of processing up to this point?\r\n"
                "If you click 'No', changes made by the current operation will be undone."),
            Prompt::Icon::None, Prompt::Buttons::YesNo, 1});
        KeepAnswer = a == Prompt::Yes ? 1 : 2;
    }
    MousePointer::setHourglass();
}

void frmStatus::tellLateCancel()
{
    // Said once, plainly, with no question: there is nothing to keep or undo,
    // and the button that can stop nothing goes until the end.
    if (LateCancelTold)
        return;
    LateCancelTold = true;
    txtInfo->setPlainText(txtInfo->toPlainText() + LateCancel + QStringLiteral("\n"));
    txtInfo->moveCursor(QTextCursor::End);
    txtInfo->ensureCursorVisible();
    cmdCancel->hide();
}

void frmStatus::reject()
{
    if (cmdCancel->isVisible())
        cmdCancel_Click();
}

void frmStatus::timGlobeSpin_Timer()
{
    if (SpinTicks > 0) {
        GlobeFrame = GlobeFrame >= AnimationFrames::FrameCount - 1 ? 0 : GlobeFrame + 1;
        imgShow->setPixmap(AnimationFrames::globe(GlobeFrame));
        --SpinTicks;
    }
    timGlobeSpin->setInterval(GlobeInterval);
}

void frmStatus::HideStatus()
{
    txtLabel->hide();
    if (AutoClose && CloseAtOnce) {
        unload();
        return;
    }
    if (AutoClose) {
        // The countdown lets events run, which may end the window (closed
        // from outside): its loop then quits, and nothing is left to unload.
        QPointer<frmStatus> self(this);
        countdown();
        if (self)
            unload();
        return;
    }
    showStep(QStringLiteral("Awaiting user response"));
    lblCancelled->hide();
    cmdCancel->setText(CloseCaption);
    cmdCancel->show();
    cmdCancel->setFocus();
    hide();
    QPointer<frmStatus> self(this);
    // Shown again only once the window manager has let it go: it could
    // otherwise never come back on the screen, blocking the program unseen.
    // Events run meanwhile, which may end the window.
    SystemFocus::awaitWithdrawal(this);
    if (!self)
        return;
    setModal(true);
    // Shown again modal, the window takes the keys (KeysReturn).
    exec(); // Close unloads the window, which ends the modal wait
    if (self)
        unload();
}

// Shows "Closing in n seconds." for five seconds of the time of day, or until
// Close is pressed; a countdown that would pass midnight is skipped.
void frmStatus::countdown()
{
    const double start = StringUtils::RoundHalfEven(secondsSinceMidnight());
    showStep(QStringLiteral("Automatic countdown in progress"));
    const QRect info = txtInfo->geometry();
    lblCancelled->move(info.right() + 1 - lblCancelled->width(), lblCancelled->y());
    lblCancelled->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCancelled->setText(QStringLiteral("Closing in 5 seconds."));
    lblCancelled->show();
    cmdCancel->setText(CloseCaption);
    cmdCancel->move(info.left(), cmdCancel->y());
    cmdCancel->show();
    setEnabled(true);
    cmdCancel->setFocus();
    if (start + CountdownSeconds >= SecondsPerDay)
        return;

    int steps = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(statusClock() ? 0 : 50);
    // The window may be destroyed while the loop runs (its main window
    // went): the loop then ends, and a tick still due reads nothing of it.
    QPointer<frmStatus> self(this);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!self) {
            loop.quit();
            return;
        }
        const double now = secondsSinceMidnight();
        if (now >= start + CountdownSeconds || lblCancelled->text() == ClosingCaption) {
            loop.quit();
            return;
        }
        static const char* const captions[] = {"Closing in 4 seconds.", "Closing in 3 seconds.",
            "Closing in 2 seconds.", "Closing in 1 second."};
        for (int step = 4; step >= 1; --step) {
            if (now > start + step && steps < step) {
                lblCancelled->setText(QString::fromLatin1(captions[step - 1]));
                steps = step;
                break;
            }
        }
    });
    connect(this, &QObject::destroyed, &loop, [&] {
        tick.stop();
        loop.quit();
    });
    tick.start();
    loop.exec();
}

void frmStatus::unload()
{
    if (unloading)
        return;
    unloading = true;
    timGlobeSpin->stop();
    if (current == this)
        current = nullptr;
    // The hourglass a Cancel put up goes with the window it was pressed in,
    // also where no pointer crossed the window after the work ended.
    if (CancelPressed && MousePointer::isHourglass())
        MousePointer::setDefault();
    if (isModal() && isVisible())
        done(0);
    hide();
    deleteLater();
}

void frmStatus::closeEvent(QCloseEvent* event)
{
    // An operation that can be cancelled keeps its window while it runs: it
    // still tells its outcome there (a merge its leftover and continuation
    // files). Closing it (Alt+F4) asks to cancel as the Cancel button does,
    // and is refused once Cancel was pressed. A window without Cancel is
    // closed by the program when its work ends.
    if (cmdCancel->text() == CancelCaption && !unloading
        && (cmdCancel->isVisible() || CancelPressed || LateCancelTold)) {
        event->ignore();
        if (!CancelPressed)
            cmdCancel_Click();
        return;
    }
    event->accept();
    unload();
}

void frmStatus::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void frmStatus::layOut()
{
    // The design's places, the room beyond its size going to the log: the
    // lines above it and the gauge grow with the width, the gauge and the
    // button keep their distances from the lower and right edges.
    const QSize design = Twips::toPixels(6000, 3600);
    const int wider = std::max(0, width() - design.width());
    const int taller = std::max(0, height() - design.height());
    pnlBack->setGeometry(rect());
    txtLabel->setGeometry(Twips::toPixels(840, 150, 4950, 300).adjusted(0, 0, wider, 0));
    txtShowMe->setGeometry(Twips::toPixels(840, 480, 4950, 330).adjusted(0, 0, wider, 0));
    imgShow->setGeometry(Twips::toPixels(150, 150, 600, 600));
    txtInfo->setGeometry(Twips::toPixels(210, 960, 5580, 1500).adjusted(0, 0, wider, taller));
    pgbGauge->setGeometry(Twips::toPixels(210, 2580, 5580, 300).adjusted(0, taller, wider, taller));
    cmdCancel->setGeometry(Twips::toPixels(4575, 3030, 1215, 405).translated(wider, taller));
    lblCancelled->setGeometry(Twips::toPixels(3000, 3090, 2790, 300).translated(wider, taller));
    // In the corner, inside the panel's raised border.
    const QSize grip = sizeGrip->sizeHint();
    sizeGrip->setGeometry(
        QRect(QPoint(width() - grip.width() - 2, height() - grip.height() - 2), grip));
    sizeGrip->raise();
}

bool frmStatus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmdCancel && cmdCancel->text() == CancelCaption) {
        // Cancel held down, by the mouse or the space bar, until it is let go.
        // Once a cancel can stop nothing, the press itself is told: the work
        // does not wait for the release, which may come only after the end,
        // when the button has become Close.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // a second press soon after the first
            CancelHeld = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            if (CancelHeld && !LateCancel.isEmpty() && !CancelPressed) {
                tellLateCancel();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space
                && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                CancelHeld = true;
                if (!LateCancel.isEmpty() && !CancelPressed) {
                    tellLateCancel();
                    return true;
                }
            }
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::FocusOut:
        case QEvent::Hide:
            if (event->type() != QEvent::KeyRelease
                || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
                CancelHeld = false;
            break;
        default:
            break;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched != cmdCancel) {
        // The panel, gauge, heading and progress line move the window.
        if (QWindow* w = windowHandle())
            w->startSystemMove();
        return true;
    }
    if (event->type() == QEvent::MouseMove && cmdCancel->isVisible())
        MousePointer::setDefault();
    return QDialog::eventFilter(watched, event);
}
