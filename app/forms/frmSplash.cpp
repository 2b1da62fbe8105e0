// frmSplash: start-up window with the pill animation.
#include "app/forms/frmSplash.h"

#include "app/forms/AnimationFrames.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/KeysReturn.h"
#include "app/forms/MousePointer.h"
#include "app/forms/ProgramVersion.h"
#include "app/forms/Twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

// Builds a frameless window that stays on top and starts the 100 ms frame timer; the window ends
// itself through close(), either in Timer2_Timer after the second round or when the picture is
// clicked.
frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // close() therefore also destroys the window, so both closeEvent and the destructor reach
    // unload, and the unloaded flag lets only the first call act.
    setAttribute(Qt::WA_DeleteOnClose);
    // The keys typed while it shows go to the main window (see SplashWait).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // The hourglass set here is put back only in unload, so whichever way the window ends, the
    // pointer returns to normal.
    MousePointer::setHourglass();
    setFixedSize(Twips::toPixels(6000, 2700));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* border = new QFrame(this);
    border->setFrameShape(QFrame::Box);
    // Placed after setFixedSize, so rect() already has the final size and the box outlines the
    // whole window.
    border->setGeometry(rect());

    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(Twips::toPixels(300, 600, 1440, 1440));
    imgSplash->setAlignment(Qt::AlignCenter);
    imgSplash->hide();
    // Lets eventFilter see presses on the picture, so a click there cuts the animation short.
    imgSplash->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("Vigitrax"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setGeometry(Twips::toPixels(2000, 360, 3800, 720));

    auto* Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setGeometry(Twips::toPixels(2000, 1140, 3700, 30));

    Label11
        = new QLabel(QStringLiteral("Statistical methods for large-scale drug-AE screening"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setWordWrap(true);
    Label11->setGeometry(Twips::toPixels(2000, 1260, 3800, 600));

    Label2 = new QLabel(ProgramVersion::label(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(Twips::toPixels(2000, 1980, 3800, 330));

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // One pill frame every 100 ms; with the 24 frames shown twice, the window stays about 4.8
    // seconds unless clicked.
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, &frmSplash::Timer2_Timer);
    Timer2->start();

    FormManipulation::CenterFormOver(this, nullptr);
}

frmSplash::~frmSplash()
{
    unload();
}

void frmSplash::Timer2_Timer()
{
    AnimationFrames::ShowNextPill(imgSplash, frame, cycle);
    // cycle is read after the frame is shown; at 2 the second round has been completed and the
    // window closes.
    if (cycle >= 2)
        close();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgSplash && event->type() == QEvent::MouseButtonPress) {
        close();
        // Returning true consumes the press, so the label does nothing more with it once the
        // window is closing.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::closeEvent(QCloseEvent* event)
{
    unload();
    event->accept();
}

// Stops the animation, gives the pointer back and activates the main window.
void frmSplash::unload()
{
    // The second call, from the destructor after a close, must not stop the timer or activate the
    // main window again.
    if (unloaded)
        return;
    unloaded = true;
    Timer2->stop();
    MousePointer::setDefault();
    KeysReturn::bringForward(FormManipulation::MainWindow());
}
