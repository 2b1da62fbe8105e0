// frmYesNoAll: Yes / No / No-to-All question window.
#include "app/forms/frmYesNoAll.h"

#include "app/forms/Twips.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Layout in twips.
constexpr double InnerWidth = 5400;
constexpr double InnerHeight = 1800;
constexpr double ButtonWidth = 1215;
constexpr double ButtonHeight = 375;
constexpr double ButtonTop = 1260;
constexpr double Gap = 150;

} // namespace

// Fixed-size dialog; the constructor lays out only Yes and No, and No to All stays hidden until
// setNoToAll(true).
frmYesNoAll::frmYesNoAll(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYesNoAll"));
    setWindowTitle(QStringLiteral("Confirmation needed"));
    setFixedSize(Twips::toPixels(InnerWidth, InnerHeight));

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Margins of 240 twips on each side; the text area runs from 180 to 1140 twips, which leaves
    // 120 twips above the buttons at 1260.
    lblMessage->setGeometry(Twips::toPixels(240, 180, InnerWidth - 480, ButtonTop - 300));

    cmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    cmdNo = new QPushButton(QStringLiteral("&No"), this);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    cmdNoAll = new QPushButton(QStringLiteral("No to &All"), this);
    cmdNoAll->setObjectName(QStringLiteral("cmdNoAll"));
    for (QPushButton* b : {cmdYes, cmdNo, cmdNoAll})
        b->resize(Twips::toPixels(ButtonWidth, ButtonHeight));
    // Enter presses Yes.
    cmdYes->setDefault(true);

    connect(cmdYes, &QPushButton::clicked, this, &frmYesNoAll::cmdYes_Click);
    connect(cmdNo, &QPushButton::clicked, this, &frmYesNoAll::cmdNo_Click);
    connect(cmdNoAll, &QPushButton::clicked, this, &frmYesNoAll::cmdNoAll_Click);

    setNoToAll(false);
}

void frmYesNoAll::setNoToAll(bool offered)
{
    cmdNoAll->setVisible(offered);
    // The row of buttons is centred. With three buttons: Yes at 2700 - 1822.5 - 150 = 727.5, No at
    // 2092.5, and No to All at 3457.5, ending 727.5 twips from the right edge. With two buttons:
    // Yes at 1410 and No at 2775, ending at 3990.
    const double yesLeft = offered ? InnerWidth / 2 - 1.5 * ButtonWidth - Gap
                                   : InnerWidth / 2 - ButtonWidth - Gap / 2;
    const double noLeft = yesLeft + ButtonWidth + Gap;
    const double noAllLeft = noLeft + ButtonWidth + Gap;
    cmdYes->move(Twips::toPixelsX(yesLeft), Twips::toPixelsY(ButtonTop));
    cmdNo->move(Twips::toPixelsX(noLeft), Twips::toPixelsY(ButtonTop));
    cmdNoAll->move(Twips::toPixelsX(noAllLeft), Twips::toPixelsY(ButtonTop));
}

void frmYesNoAll::setMessage(const QString& text)
{
    lblMessage->setText(text);
}

void frmYesNoAll::cmdYes_Click()
{
    answer(AnswerYes);
}
void frmYesNoAll::cmdNo_Click()
{
    answer(AnswerNo);
}
void frmYesNoAll::cmdNoAll_Click()
{
    answer(AnswerNoToAll);
}

// Each button's code is kept in Answer and is also the value the caller's exec() returns.
void frmYesNoAll::answer(int code)
{
    Answer = code;
    // Hiding ends the caller's exec(); the answer stays readable until the
    // caller destroys the window.
    done(code);
}
