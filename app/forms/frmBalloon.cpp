// frmBalloon: the help balloon window.
#include "app/forms/frmBalloon.h"

#include <QLabel>

#include <algorithm>

frmBalloon::frmBalloon(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmBalloon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    label = new QLabel(QStringLiteral("Help"), this);
    label->setObjectName(QStringLiteral("lblHelp"));
    label->setForegroundRole(QPalette::ToolTipText);
    label->setTextFormat(Qt::PlainText);
    // Inside the one-pixel border, one pixel from its left edge.
    label->move(2, 1);
}

QSize frmBalloon::fitText(const QString& text)
{
    label->setText(text);
    // The label is as tall as the font's ascent and descent, which the marks
    // over a capital (the dots of Ö, the ring of Å) may pass: the text is
    // given room for its whole ink above and below, and stays where it was
    // where it has none to pass.
    const QFontMetrics metrics = label->fontMetrics();
    const QRect ink = metrics.boundingRect(text); // around the baseline
    const int above = std::max(0, -ink.top() - metrics.ascent());
    const int below = std::max(0, ink.bottom() + 1 - metrics.descent());
    const int margin = std::max(above, below); // the text stays centred
    label->setContentsMargins(0, margin, 0, margin);
    label->adjustSize();
    // The border and a pixel of margin around the text.
    return label->size() + QSize(5, 3);
}

void frmBalloon::showText(const QString& text, const QPoint& topLeft)
{
    resize(fitText(text));
    move(topLeft);
    raise(); // over the windows, never taking the keys (shown without activation)
    show();
}
