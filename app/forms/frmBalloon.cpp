// frmBalloon: the help balloon window.
#include "app/forms/frmBalloon.h"

#include <QLabel>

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

void frmBalloon::showText(const QString& text, const QPoint& topLeft)
{
    label->setText(text);
    label->adjustSize();
    // The border and a pixel of margin around the text.
    resize(label->width() + 5, label->height() + 3);
    move(topLeft);
    raise(); // over the windows, never taking the keys (shown without activation)
    show();
}
