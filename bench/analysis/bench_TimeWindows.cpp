// bench_TimeWindows: times the time-window editor on a study of 10,000 drugs
// (a window each in both lists) and 5,000 report dates -- loading its lists
// and dates, saving all 20,000 windows, and drawing the timeline with 5,000
// marks and a screen of 30 bars -- each beside a reference measured in the
// same run: the plain queries of the same rows, a prepared UPDATE loop in one
// transaction, and the frame time of 16 ms. Opening and saving print the best
// of several rounds, the drawing the mean of 20 frames.
//
// Usage: bench_TimeWindows
#include "BenchStudy.h"
#include "analysis/TimeWindowDrawing.h"
#include "analysis/TimeWindowEditor.h"
#include "platform/ImageSurface.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Drugs = 10000;
constexpr int Dates = 5000;

// Every drug in the intra-drug list with a window in each list.
void Fill(clsDB32API& db)
{
    BenchStudy::Rows rows(db);
    for (int i = 1; i <= Drugs; ++i) {
        rows.addDrug(i, QStringLiteral("Drug %1").arg(i, 5, 10, QLatin1Char('0')), true);
        rows.addTimeWindow(i, false);
        rows.addTimeWindow(i, true);
    }
    for (int i = 0; i < Dates; ++i)
        rows.addDate(i + 1, QDate(2000, 1, 1).addDays(i));
    rows.commit();
}

void Line(const char* what, double ms, const char* reference, double referenceMs)
{
    std::printf("%-40s %9.2f ms   %-34s %9.2f ms   ratio %.2f\n", what, ms, reference, referenceMs,
        referenceMs > 0 ? ms / referenceMs : 0.0);
    std::fflush(stdout);
}

double Ms(QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.vxs"));
    const std::shared_ptr<clsDB32API> study = BenchStudy::Make(file, QStringLiteral("Bench"));
    if (!study)
        return 1;
    clsDB32API& db = *study;
    Fill(db);

    // Each figure is the best of a few rounds that take the reference and the
    // editor in turn, so a busy machine slows both alike and a passing stall
    // hides in the worse rounds.
    constexpr int Rounds = 7;
    QElapsedTimer timer;
    double plainQueries = 1e9, load = 1e9;
    TimeWindowEditor editor;
    for (int round = 0; round < Rounds; ++round) {
        // Reference: the plain queries of the same rows.
        timer.start();
        for (int inter = 0; inter < 2; ++inter) {
            QSqlQuery q = StudySql::Prepare(db.connection(),
                QStringLiteral(
                    "SELECT TimeWindow.ID, Drug.Name, StartDisplay, StartWindow, EndWindow "
                    "FROM TimeWindow INNER JOIN Drug ON TimeWindow.DrugID = Drug.ID "
                    "WHERE Inter = ? ORDER BY Drug.Name"));
            q.bindValue(0, inter);
            StudySql::Exec(q);
            while (q.next())
                for (int c = 0; c < 5; ++c)
                    q.value(c);
        }
        QSqlQuery dates = StudySql::Prepare(
            db.connection(), QStringLiteral("SELECT Date FROM SampleDate ORDER BY Date"));
        StudySql::Exec(dates);
        while (dates.next())
            dates.value(0);
        plainQueries = std::min(plainQueries, Ms(timer));

        // A new editor each round, as each opening of the window makes one.
        timer.restart();
        TimeWindowEditor opened;
        opened.Load(db);
        load = std::min(load, Ms(timer));
        if (round == Rounds - 1)
            editor = std::move(opened);
    }
    Line("open: both lists and the report dates", load, "plain queries of the rows", plainQueries);

    double updateLoop = 1e9, save = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        // Reference: a prepared UPDATE loop over the same rows in one transaction.
        timer.restart();
        {
            QSqlDatabase c = db.connection();
            StudySql::Run(c, QStringLiteral("BEGIN"));
            QSqlQuery update = StudySql::Prepare(c,
                QStringLiteral("UPDATE TimeWindow SET StartDisplay = ?, StartWindow = ?, "
                               "EndWindow = ? WHERE ID = ?"));
            for (int id = 1; id <= 2 * Drugs; ++id) {
                update.bindValue(0, QStringLiteral("2002-01-01"));
                update.bindValue(1, QStringLiteral("2002-01-01"));
                update.bindValue(2, QStringLiteral("2008-12-31"));
                update.bindValue(3, id);
                StudySql::Exec(update);
            }
            StudySql::Run(c, QStringLiteral("COMMIT"));
        }
        updateLoop = std::min(updateLoop, Ms(timer));
        timer.restart();
        editor.Save(db, TimeWindowEditor::BackgroundSettings {0, false, QDate(2010, 12, 31)});
        save = std::min(save, Ms(timer));
    }
    Line("save: 20,000 windows and the settings", save, "prepared UPDATE loop", updateLoop);

    // The drawing: the timeline with every report date and 30 bars.
    ImageSurface timeline(QSize(700, 53));
    ImageSurface bar(QSize(186, 19));
    TimeWindowDrawing::TimelinePicture picture;
    picture.Scale = TimeScale::BuildTimelineScale(2000.0, 2013.7);
    picture.DatesValid = true;
    picture.Dates = {2001.0, 2002.0, 2009.9};
    for (qint32 d : editor.sampleDates())
        picture.Marks.append(TimeScale::DateNumberToDecimalYear(d));
    const TimeScaleTicks barScale = TimeScale::BuildTimeBarScale(
        editor.list(TimeWindowEditor::List::Intra), editor.aeList(TimeWindowEditor::List::Intra));
    const auto& rows = editor.list(TimeWindowEditor::List::Intra);
    constexpr int Frames = 20;
    timer.restart();
    for (int f = 0; f < Frames; ++f) {
        TimeWindowDrawing::DrawTimeline(timeline, picture);
        for (int r = 1; r <= 30; ++r)
            TimeWindowDrawing::DrawTimeBar(bar, rows.at(r).Dates, barScale, 16776960, 65535, false);
    }
    Line("frame: timeline of 5,000 marks, 30 bars", Ms(timer) / Frames, "one frame", 16.0);
    return 0;
}
