// frmSplash: the start-up window: product name, version and a short animation
// (the 24 pill frames twice, one every 100 ms); it closes itself after the
// second round or at a click on the picture, and then activates the main
// window.
#pragma once

#include <QWidget>

class QLabel;
class QTimer;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void Timer2_Timer();

private:
    void unload();

    QLabel* imgSplash = nullptr;
    QTimer* Timer2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label11 = nullptr;
    int frame = 0; // next picture, 0..23
    int cycle = 0; // rounds shown
    bool unloaded = false;
};
