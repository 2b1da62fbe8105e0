// TimeChildFixture: what the tests of the time-series window share: a bench
// that gives the window a fake series source, an open study and scripted
// pickers, and the steps the tests take on a window (its legend lists, a first
// series, a save that lets it close without a question).
#pragma once

#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "timeseries/forms/SeriesPickers.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class frmTimeChild;
class QListWidget;

namespace TimeChildFixture {

// What each test of the window starts from: series answered by a fake source,
// an empty study open, and the pickers answered from `picks` (cancelled when
// none is left). The destructor undoes it; the window tests make one per test.
struct Bench {
    Bench();
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    std::unique_ptr<SeriesFixture::FakeSource> source; // the window's series source
    std::unique_ptr<StudyFixture> study;               // the open study
    QList<QStringList> picks;                          // answers of the next pickers, in order
    QList<SeriesPickers::Request> pickRequests;        // every picker request, in order
};

// The frame of every test class of the window: the window and the fake series
// reader registered once, a Bench for each test, and no window left after it.
class TestCase : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<Bench> bench;
private slots:
    void initTestCase();
    void init();
    void cleanup();
};

// A line of the main window's view list: the kind padded to 30 characters,
// then the item ("Aspirin~Drug A").
QString view(const QString& kind, const QString& item);

// Sets a time-series window on the adverse event Aspirin with one series,
// "Aspirin~Drug A".
void showAspirinWithDrugA(frmTimeChild& w);

// The legend list of a side (0 left, 1 right) and its entries' texts.
QListWidget* legend(frmTimeChild& w, int side);
QStringList entries(frmTimeChild& w, int side);

// Sets a plot of a drug with the series A, B and C on the left axis and X on
// the right.
void setThreeLeftOneRight(frmTimeChild& w);

// The legend, the document's counts and the axes' line numbers agree.
void checkInStep(frmTimeChild& w);

// Saves the plot to a scratch file, so that closing finds it unchanged and
// asks nothing.
void markSaved(frmTimeChild& w);

// What a Plot Options dialog opened by an action showed: the caption of the
// page shown (empty when none opened) and which pages it offered. The dialog
// is cancelled.
struct PlotOptionsSeen {
    QString page;
    QList<bool> offered;
};
PlotOptionsSeen plotOptionsOpenedBy(const std::function<void()>& action);

} // namespace TimeChildFixture
