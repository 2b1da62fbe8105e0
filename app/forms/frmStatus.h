// frmStatus: the progress window of long operations (merge, block delete,
// export). One instance at a time, reached through instance(); it is created on
// first use and destroyed when it unloads, so every operation starts afresh.
//
// Calling order: set AskKeepOnCancel, ShowStatus, any number of the message,
// percent and heartbeat calls, then HideStatus. Every call lets pending events
// run (a press of Cancel is handled there; while Cancel is held down, the call
// waits until it is let go and its question answered, unless the operation
// said a cancel comes too late) and hands back the cancel code:
//   0 go on, -1 cancelled (no keep answer), 1 cancelled and keep the results so
//   far, 2 cancelled and undo the current operation.
// HideStatus closes the window after a five-second countdown (at once when
// CloseAtOnce is set), or, when an alert was shown, waits modally until the
// user presses Close.
//
// Escape does what the button shows: Cancel while the operation runs, Close
// once it has ended; Alt+C presses either. The window may be destroyed while
// it waits (its main window going): HideStatus then returns touching nothing
// of it.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSizeGrip;
class QTimer;

class frmStatus : public QDialog {
    Q_OBJECT
public:
    // The window of the running operation, created on first use.
    [[nodiscard]] static frmStatus* instance();
    // True while a progress window exists.
    [[nodiscard]] static bool isLoaded();

    // The time of day in seconds since midnight, read by the closing
    // countdown; tests install their own clock (empty restores the real one).
    // The countdown reads the real clock every 50 ms; an installed clock keeps
    // its own time, so it is read without pause.
    using Clock = std::function<double()>;
    static void setClock(Clock clock);

    bool AskKeepOnCancel = false; // Cancel asks whether the results so far stay
    // The operation ended as the user's own answer asked, with nothing done:
    // HideStatus then closes the window with no countdown, so that the keys
    // and clicks go straight back to the window the user works in. An alert
    // shown still keeps the window until Close, as it tells why it waits.
    bool CloseAtOnce = false;

    void ShowStatus(bool CancelButton, const QString& strTitle);
    // Ends the display; returns when the window has been destroyed.
    void HideStatus();
    void HeartBeat(int& bCancelled);
    void ProgressMessage(const QString& strStatusMessage, int& bCancelled);
    void AlertMessage(const QString& strStatusMessage, int& bCancelled);
    void InfoMessage(const QString& strStatusMessage, int& bCancelled);
    // A fraction of 0..1 (up to 1.1, which shows as full), or a percentage.
    void PercentComplete(double Fraction, int& bCancelled);
    // The operation has come where a cancel can stop nothing (it only
    // finishes what it did): a Cancel pressed from now on asks nothing and
    // adds strStatusMessage to the log instead, and holding Cancel down no
    // longer holds the work. A Cancel pressed from then on is told as it
    // goes down, so that one let go only after the end is told as well.
    void CancelTooLate(const QString& strStatusMessage, int& bCancelled);

    // The gauge's exact value, 0..100 (the bar shows it to a tenth).
    [[nodiscard]] double gaugeValue() const { return GaugeValue; }
    // Whether HideStatus waits for Close rather than counting down: an alert
    // was shown since ShowStatus, or the window was never shown by it.
    [[nodiscard]] bool waitsForClose() const { return !AutoClose; }

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The window can be enlarged (by its size grip, it has no title bar): the
    // information log takes the room, so that a long closing summary reads at
    // a glance; the other controls keep their places from the edges.
    void resizeEvent(QResizeEvent* event) override;
    // Escape presses the button on view: Cancel while the operation runs (so
    // it asks what Cancel asks, or tells that it came too late), Close once it
    // has ended; nothing when the button is gone (Cancel already pressed).
    void reject() override;

private slots:
    void cmdCancel_Click();
    void timGlobeSpin_Timer();

private:
    explicit frmStatus(QWidget* parent);
    ~frmStatus() override;
    void unload();
    void countdown();
    void layOut();                      // places the controls for the window's size
    void tellLateCancel();              // says once that a cancel can stop nothing now
    void showStep(const QString& text); // the progress line, its start on view

    // Controls (object names as the window's own).
    QWidget* pnlBack = nullptr;
    QLineEdit* txtLabel = nullptr;
    QLineEdit* txtShowMe = nullptr;
    QPlainTextEdit* txtInfo = nullptr;
    QProgressBar* pgbGauge = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblCancelled = nullptr;
    QLabel* imgShow = nullptr;
    QLabel* lblEarth = nullptr;
    QTimer* timGlobeSpin = nullptr;
    QSizeGrip* sizeGrip = nullptr; // at the panel's lower right corner

    // State of one operation.
    bool CancelPressed = false; // Cancel has been pressed
    QString LateCancel;         // what a Cancel pressed now is told, once it can stop nothing
    bool LateCancelTold = false;
    bool CancelHeld = false; // Cancel is held down: the work waits until it is let go
    int KeepAnswer = 0;      // 0 not answered, 1 keep, 2 undo
    bool AutoClose = false;  // no alert shown: HideStatus counts down
    int SpinTicks = -1;      // timer ticks the globe still turns
    int GlobeFrame = 0;      // globe frame on view, 0..23
    double GaugeValue = 0;   // gauge value, GaugeMin..GaugeMax
    bool unloading = false;
};
