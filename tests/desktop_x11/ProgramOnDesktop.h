// ProgramOnDesktop: the program as a user meets it on the desktop: a study in
// a folder of its own beside intra-drug results (tables and graphs), the main
// window with the program's wiring, shown and active, the study open; and
// what the desktop tests ask of it: which page F1 opened, a menu item reached
// with the keys, a result window opened and clicked into.
//
// Steps: commands that open a window wait in an event loop of their own until
// the window closes; a test drives them with steps, each run once its window
// has come, from a timer that runs in that loop.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QMdiSubWindow;
class QTemporaryDir;
class QWidget;
class QtPromptBackend;
class frmMain;
namespace SeriesFixture {
class FakeSource;
}

class ProgramOnDesktop {
public:
    // The main window shown and active; with study, the study opened.
    explicit ProgramOnDesktop(bool study = true);
    // Closes every window the test left open, the help window included.
    ~ProgramOnDesktop();
    ProgramOnDesktop(const ProgramOnDesktop&) = delete;
    ProgramOnDesktop& operator=(const ProgramOnDesktop&) = delete;

    frmMain* main() const { return window.get(); }
    QString folder() const;
    QString studyFile() const;

    // Opens a result window ("table" or "graph", the intra-drug run's) or a
    // time-series plot of one series ("time series", the series in the left
    // legend, the right one empty) and answers its content, or nullptr.
    QWidget* open(const QString& kind);
    // The frame of a child window, or nullptr.
    static QMdiSubWindow* frameOf(QWidget* child);
    // Clicks the title bar of a child window, as a user brings it forward.
    static void clickTitle(QWidget* child);

    // The page the help window shows, or an empty URL when none is open.
    static QUrl shownPage();
    // A page of the built help ("graphs.html", "merge.html#during").
    static QUrl helpPage(const QString& page);
    // Closes the help window, and waits until another window is active.
    static void closeHelp();

    // The item highlighted in the open menu, or nullptr.
    static QAction* highlighted();
    // Presses Down in the open menu until item is highlighted; false when it
    // never is.
    static bool moveTo(QAction* item);
    // The visible top-level window with this object name, or nullptr.
    static QWidget* topLevel(const QString& name);
    // True when that window is there and is the active window.
    static bool isActive(const QString& name);

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QtPromptBackend> prompts;
    std::unique_ptr<SeriesFixture::FakeSource> samples;
    std::unique_ptr<frmMain> window;
};

class Steps : public QObject {
public:
    // Runs act once ready() holds, after the step before it; what names the
    // moment, for the failure of a step that waited for it in vain.
    Steps& when(const QString& what, std::function<bool()> ready, std::function<void()> act);
    // Ends the steps at once, failed, as soon as wrong() holds at any moment:
    // what the test would otherwise wait for in vain, a step's whole patience,
    // is seen to have gone wrong (a second message, another window). what
    // names it for the failure.
    Steps& failWhen(const QString& what, std::function<bool()> wrong);
    // Starts the watch; each step waits at most timeoutMs (the lane's patience
    // unless given) for its moment, and the windows still open after the last
    // step close after as long.
    void start(int timeoutMs = 0);
    bool done() const { return next == steps.size(); }
    // Done, or stuck at a step.
    bool ended() const { return done() || !stuck.isEmpty(); }
    // What the step that never came waited for, as a sentence, or empty.
    QString failure() const;
    // Waits, events running, until the steps have ended, which the watch's
    // own patience bounds; true when every step ran and the windows closed,
    // else failure() says where the steps stuck.
    bool finish();

private:
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void tick();

    QList<Step> steps;
    QList<QPair<QString, std::function<bool()>>> faults; // failWhen's
    qsizetype next = 0;
    QTimer timer;
    QElapsedTimer waited; // since the step's wait began
    int timeout = 0;
    bool acting = false; // a step's act runs
    QString stuck;       // what the step that never came waited for
    QString told;        // the failure, as the wait gave up
};
