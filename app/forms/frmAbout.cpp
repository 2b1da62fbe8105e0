// frmAbout: About box with information and support frames.
#include "app/forms/frmAbout.h"

#include "app/ProgramState.h"
#include "app/System.h"
#include "app/forms/AnimationFrames.h"
#include "app/forms/HelpService.h"
#include "app/forms/MousePointer.h"
#include "app/forms/ProgramVersion.h"
#include "app/forms/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

namespace {

// Contact details of the support frame.
const char SupportPhone[] = "(555) 010-4400";
const char SupportFax[] = "(555) 010-4401";
const char SupportMail[] = "support@arbelon.example";
const char SupportWeb[] = "https://www.arbelon.example/";
const char SupportHours[] = "Support hours: Monday to Friday, 9:00 to 17:00 (Eastern Time).";

// Holds the stop-frame source installed through setRandomSource; it stays empty unless one is
// installed, and then nextRandom falls back to its own generator.
std::function<double()>& randomSource()
{
    static std::function<double()> source;
    return source;
}

// Answers the installed source's number when one is set, else the next number of a generator
// seeded with 1. The replay's stop frame is derived from this result.
[[nodiscard]] double nextRandom()
{
    if (randomSource())
        return randomSource()();
    // Never reseeded: the same sequence of stop frames in every run.
    static QRandomGenerator generator(1u);
    return generator.generateDouble();
}

// Makes a label owned by `parent` at rectangle `r`. It gets an object name only when `name` is
// given.
QLabel* label(const QString& text, QWidget* parent, const QRect& r, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
}

} // namespace

void frmAbout::setRandomSource(std::function<double()> source)
{
    randomSource() = std::move(source);
}

// The hourglass pointer is shown while the window is built. The information frame is laid out
// first because its height decides `grow`, and `grow` then sizes the window, the support frame and
// the buttons' places. The animation starts last.
frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Vigitrax"));
    MousePointer::setHourglass();
    setFixedSize(Twips::toPixels(6900, 4500));

    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(Twips::toPixels(240, 240, 1080, 1080));
    imgSplash->setAlignment(Qt::AlignCenter);
    imgSplash->hide();
    imgSplash->installEventFilter(this);

    imgTrashCan = new QLabel(this);
    imgTrashCan->setObjectName(QStringLiteral("imgTrashCan"));
    imgTrashCan->setGeometry(Twips::toPixels(240, 1440, 1080, 1080));
    imgTrashCan->setAlignment(Qt::AlignCenter);

    // Label1 keeps the default font, made 1.8 times larger and bold.
    Label1
        = label(QStringLiteral("Vigitrax"), this, Twips::toPixels(1560, 240, 5000, 480), "Label1");
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    Label1->setFont(big);
    Label2 = label(ProgramVersion::label(), this, Twips::toPixels(1560, 760, 5000, 300), "Label2");

    QRect frameRect = Twips::toPixels(1560, 1140, 5100, 2640);
    fraInfo = new QFrame(this);
    fraInfo->setObjectName(QStringLiteral("fraInfo"));
    fraInfo->setFrameShape(QFrame::StyledPanel);
    fraInfo->setGeometry(frameRect);
    auto* funding
        = label(QStringLiteral("Vigitrax is developed and maintained by Arbelon Systems."), fraInfo,
            Twips::toPixels(120, 120, 4860, 600));
    funding->setWordWrap(true);
    // The first line names the system the program runs on, whatever it is.
    const char* captions[]
        = {"Operating System:", "Computer CPU:", "Available Memory:", "Available Resources:"};
    const char* values[] = {"lblWindowsVersion", "lblCPU", "lblFreeMem", "lblResources"};
    // The fourth line, captioned "Available Resources:", shows the disk space of the user data
    // folder.
    const QString texts[] = {System::OperatingSystemText(), System::ProcessorText(),
        System::MemoryText(), System::DiskSpaceText(ProgramState::Current().userDataFolder)};
    // A value longer than its line (an operating system's or processor's full
    // name) goes on over as many lines as it needs, and the lines below move
    // down to make room.
    int top = Twips::toPixelsY(840);
    for (int i = 0; i < 4; ++i) {
        const QRect line = Twips::toPixels(2280, 0, 2700, 300);
        QLabel* value = label(texts[i], fraInfo, line, values[i]);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Each value is at least one line tall, or the height its wrapped text needs at the fixed
        // line width.
        const int height = qMax(line.height(), value->heightForWidth(line.width()));
        value->setGeometry(line.x(), top, line.width(), height);
        value->setToolTip(texts[i]);
        QLabel* caption
            = label(QString::fromLatin1(captions[i]), fraInfo, Twips::toPixels(120, 0, 2100, 300));
        caption->move(caption->x(), top);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The next line starts at least 420 twips lower, or 60 twips below a taller value. For
        // example, a one-line value steps 420 twips, and a value that wraps to 900 twips steps
        // 960.
        top += qMax(Twips::toPixelsY(420), height + Twips::toPixelsY(60));
    }
    // Lines that need more room than the frame has make the frame and the
    // window taller by the difference; the buttons keep their place below.
    const int grow = qMax(0, top - frameRect.height());
    frameRect.setHeight(frameRect.height() + grow);
    fraInfo->setGeometry(frameRect);
    // The size is recomputed from the base size, so only the height changes, and only by `grow`.
    setFixedSize(Twips::toPixels(6900, 4500).grownBy({0, 0, 0, grow}));

    fraSupport = new QFrame(this);
    fraSupport->setObjectName(QStringLiteral("fraSupport"));
    fraSupport->setFrameShape(QFrame::StyledPanel);
    // The support frame takes the same grown rectangle as the information frame, so that switching
    // frames swaps one for the other in place.
    fraSupport->setGeometry(frameRect);
    label(QStringLiteral("You can obtain help on using this program by:"), fraSupport,
        Twips::toPixels(120, 120, 4860, 300));
    const char* ways[] = {"calling", "faxing", "e-mailing ", "browsing"};
    // The rows start at 540 twips and are 390 twips apart, matching the value labels at 540, 930,
    // 1320 and 1710.
    for (int i = 0; i < 4; ++i)
        label(QString::fromLatin1(ways[i]), fraSupport,
            Twips::toPixels(240, 540 + i * 390, 1200, 300));
    label(QString::fromLatin1(SupportPhone), fraSupport, Twips::toPixels(1500, 540, 3400, 300));
    label(QString::fromLatin1(SupportFax), fraSupport, Twips::toPixels(1500, 930, 3400, 300));
    Label18 = label(
        QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(QString::fromLatin1(SupportMail)),
        fraSupport, Twips::toPixels(1500, 1320, 3400, 300), "Label18");
    Label17 = label(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(SupportWeb)),
        fraSupport, Twips::toPixels(1500, 1710, 3400, 300), "Label17");
    // These labels do not open links themselves. A click on a link goes through linkActivated to
    // HelpService.
    for (QLabel* link : {Label17, Label18}) {
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(link, &QLabel::linkActivated, this,
            [](const QString& address) { HelpService::openWebAddress(address); });
    }
    auto* hours = label(
        QString::fromLatin1(SupportHours), fraSupport, Twips::toPixels(240, 2130, 4740, 420));
    hours->setWordWrap(true);

    cmdToggle = new QPushButton(QStringLiteral("&Support"), this);
    cmdToggle->setObjectName(QStringLiteral("cmdToggle"));
    // Both buttons move down by `grow`, so they stay below a taller frame.
    cmdToggle->setGeometry(Twips::toPixels(3960, 3900, 1215, 405).translated(0, grow));
    cmdOK = new QPushButton(QStringLiteral("&Close"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(Twips::toPixels(5445, 3900, 1215, 405).translated(0, grow));
    cmdOK->setDefault(true);
    connect(cmdToggle, &QPushButton::clicked, this, &frmAbout::cmdToggle_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Each timer tick shows one frame, 100 milliseconds apart.
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, &frmAbout::Timer2_Timer);

    // Through showFrame, this also sets the help context and the toggle button's caption.
    setDisplayTech(false);
    MousePointer::setDefault();
    Timer2->start();
}

void frmAbout::setDisplayTech(bool support)
{
    DisplayTech = support;
    showFrame();
}

void frmAbout::setProductCaption(const QString& caption)
{
    Label1->setText(caption);
}

void frmAbout::setProductPicture(ProductPictures::Product product)
{
    imgTrashCan->setPixmap(ProductPictures::picture(product));
}

void frmAbout::showFrame()
{
    // The help context follows the frame on show, so F1 opens that frame's topic.
    HelpService::setContext(this, DisplayTech ? HelpTopic::About : HelpTopic::AboutInformation);
    fraSupport->setVisible(DisplayTech);
    fraInfo->setVisible(!DisplayTech);
    cmdToggle->setText(DisplayTech ? QStringLiteral("&Info") : QStringLiteral("&Support"));
}

void frmAbout::cmdToggle_Click()
{
    setDisplayTech(!DisplayTech);
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::Timer2_Timer()
{
    AnimationFrames::ShowNextPill(imgSplash, frame, cycle);
    // At opening, stopFrame is 0, so the animation stops once the first round is complete. On a
    // replay, cycle starts at 0 again but frame keeps its value, so it stops in the next round at
    // stopFrame. For example, with stopFrame 5 it stops once cycle is 1 and frame reaches 5, and
    // in any case at cycle 2.
    if (cycle >= 2 || (cycle >= 1 && frame >= stopFrame))
        Timer2->stop();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgSplash && event->type() == QEvent::MouseButtonPress) {
        // A click while the animation plays does not restart it.
        if (!Timer2->isActive()) {
            cycle = 0;
            // A number in [0, 1) gives frames 1 to 23. For example, 0 gives 1, and 0.99 gives
            // int(22.77) + 1 = 23.
            stopFrame = int(23 * nextRandom()) + 1;
            Timer2->start();
        }
        // The press on the picture is consumed whether or not a replay started.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
