// frmBalloon: the help balloon, a small bordered window in the desktop's
// tooltip colours that shows one line of text under the mouse pointer without
// ever taking the focus. One per process, made and placed through Balloon.
#pragma once

#include <QFrame>

class QLabel;

class frmBalloon : public QFrame {
    Q_OBJECT
public:
    explicit frmBalloon(QWidget* parent = nullptr);

    // The label that holds the text (sized to it).
    [[nodiscard]] QLabel* lblHelp() const { return label; }
    // Puts text in the label, sized to the text's whole ink, and answers the
    // window's size for it.
    QSize fitText(const QString& text);
    // Shows text with the window's top left corner at topLeft (screen pixels),
    // sized to the text (fitText), in front of every window and without
    // activating.
    void showText(const QString& text, const QPoint& topLeft);

private:
    QLabel* label = nullptr; // lblHelp
};
