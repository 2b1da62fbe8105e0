// Tests of adding series to the time-series window and choosing its item
// through the pickers: where new series go, their colours and markers,
// replacing and cancelling, changing and picking the plot's item, and the
// selection dialogs themselves as pickers ("Select Well").
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "TimeChildFixture.h"
#include "analysis/forms/AnalysisCommands.h"
#include "analysis/forms/frmCons.h"
#include "app/AppGlobals.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/SeriesPickers.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"
#include "timeseries/operations/SeriesOperations.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using TimeChildFixture::checkInStep;
using TimeChildFixture::entries;
using TimeChildFixture::legend;
using TimeChildFixture::markSaved;

// Tests of how frmTimeChild adds, replaces and picks series through its pickers: AddSeries,
// mnuSetMajor_Click and GetMajor. Most tests queue answers in bench->picks; the scripted picker
// hands them out in order, cancels when none are left, and records each request in
// bench->pickRequests so a test can check what was asked. Tests that need the real dialogs call
// SeriesPickers::SetPicker({}) and drive the modal dialog from a zero-delay QTimer::singleShot,
// because the picker blocks until it is closed. Tests that change a plot end with markSaved so
// that the window closes without asking, and checkInStep checks that the legend, the document's
// counts and the axes' numbering still agree.
class tst_TimeChildAddSeries : public TimeChildFixture::TestCase {
    Q_OBJECT
private slots:
    void insertBeforeTheCurrentSeries()
    {
        frmTimeChild w;
        w.setCongraph(true);
        w.setMajorItem("AE");
        w.SetCaption();
        for (const char* name : {"D1", "D2", "D3", "D4", "D5"})
            w.AppendLine("AE", name);
        legend(w, 0)->item(3)->setSelected(true);
        w.CurrentLine[0] = 3;
        bench->picks << QStringList {"N1", "N2"};
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), (QStringList {"D1", "D2", "N1", "N2", "D3", "D4", "D5"}));
        QVERIFY(!legend(w, 0)->item(2)->isSelected());
        QVERIFY(!legend(w, 0)->item(3)->isSelected());
        QVERIFY(legend(w, 0)->item(5)->isSelected()); // D4's mark moved with it
        // On an adverse-event plot the picks are drugs, and each new series takes the plot's item
        // "AE" as its constituent.
        QCOMPARE(w.Document.TimeSeriesLines(0, 3).Constituent, QStringLiteral("AE"));
        QCOMPARE(bench->pickRequests.size(), 1);
        QVERIFY(!bench->pickRequests.first().Constituents); // drugs for an adverse-event plot
        checkInStep(w);
        markSaved(w);
    }

    void appendBelowTheLast()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        for (const char* name : {"A", "B", "C", "D"})
            w.AppendLine(name, "Drug");
        // A current line past the four series means the new series are appended after the last
        // one.
        w.CurrentLine[0] = 7; // the empty area below the last series
        w.NextSeriesNumber = 13;
        bench->picks << QStringList {"E", "F", "G"};
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), (QStringList {"A", "B", "C", "D", "E", "F", "G"}));
        // After the append, the current line is the first new series: 4 + 1 = 5.
        QCOMPARE(w.CurrentLine[0], 5);
        // The colour follows the series number: 13 for the first new series, then palette colour 1
        // rather than 14 for the next.
        QCOMPARE(w.Document.TimeSeriesLines(0, 5).Colour, SeriesOperations::PaletteColour(13));
        QCOMPARE(w.Document.TimeSeriesLines(0, 6).Colour, SeriesOperations::PaletteColour(1));
        QCOMPARE(int(w.Document.TimeSeriesLines(0, 5).Symbol), 5 * 256 + 14);
        QCOMPARE(int(w.Document.TimeSeriesLines(0, 7).Symbol), 5 * 256 + 16);
        // The three new series use the numbers 13, 14 and 15, so the counter ends at 16.
        QCOMPARE(w.NextSeriesNumber, 16);
        checkInStep(w);
        markSaved(w);
    }

    // The 7th series gets marker 8, as appended series do.
    void seventhSeriesIsNoOutlier()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        w.NextSeriesNumber = 7;
        bench->picks << QStringList {"A"};
        w.AddSeries(false, false);
        // Only the low byte is compared: series number 7 gives marker 8, the same rule as for
        // appended series.
        QCOMPARE(int(w.Document.TimeSeriesLines(0, 1).Symbol) & 0xFF, 8);
        markSaved(w);
    }

    void blankNameAddsAnEmptySeries()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        // The blank name still makes a series, with an empty Well, next to B.
        bench->picks << QStringList {"", "B"};
        w.AddSeries(false, false);
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(2));
        QVERIFY(w.Document.TimeSeriesLines(0, 1).Well.isEmpty());
        // Both lines get SeriesColour(1) and the counter moves on only once, so the blank series
        // uses no series number of its own.
        QCOMPARE(w.Document.TimeSeriesLines(0, 1).Colour, SeriesOperations::SeriesColour(1));
        QCOMPARE(w.Document.TimeSeriesLines(0, 2).Colour, SeriesOperations::SeriesColour(1));
        QCOMPARE(w.NextSeriesNumber, 2);
        markSaved(w);
    }

    // A scatter plot that follows an adverse event keeps its named series.
    void scatterSeriesStay()
    {
        frmTimeChild w;
        w.setScatterGraph(true);
        w.setCongraph(true);
        w.setMajorItem("AE");
        w.SetCaption();
        bench->picks << QStringList {"D1", "D2"};
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), (QStringList {"D1", "D2"}));
        // The scatter lines grow with the series, up to the two that were added.
        QCOMPARE(w.Document.ScatterLines.upperBound(), 2);
        checkInStep(w);
        markSaved(w);
    }

    void error100TakesTheSeriesBack()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        // The middle pick, "error100", is taken back out after it is added; A and C keep their
        // order and the counts stay in step.
        bench->picks << QStringList {"A", "error100", "C"};
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), (QStringList {"A", "C"}));
        checkInStep(w);
        markSaved(w);
    }

    void cancelAddsNothing()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        // With no queued answer the scripted picker cancels.
        w.AddSeries(false, false); // no picks: cancelled
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(0));
        // The window's second child menu stays shown after the cancel.
        QVERIFY(w.childMenus().at(1)->menuAction()->isVisible());
    }

    void replaceSelected()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        for (const char* name : {"A", "B", "C"})
            w.AppendLine(name, "Drug");
        // Rows 0 and 2 (A and C) are selected for replacement.
        legend(w, 0)->item(0)->setSelected(true);
        legend(w, 0)->item(2)->setSelected(true);
        bench->picks << QStringList {"a"} << QStringList {"Z"};
        // One picker is opened, in single mode, preselecting the first selected series. "a"
        // matches A except for case, so A stays as it is and only C becomes "a".
        w.AddSeries(true, false); // "a" differs only in case from A
        QCOMPARE(entries(w, 0), (QStringList {"A", "B", "a"}));
        QCOMPARE(bench->pickRequests.first().Single, true);
        QCOMPARE(bench->pickRequests.first().Preselection, QStringLiteral("A"));
        w.AddSeries(true, false);
        QCOMPARE(entries(w, 0), (QStringList {"Z", "B", "Z"}));
        QCOMPARE(w.Document.TimeSeriesLines(0, 3).Constituent, QStringLiteral("Z"));
        // Nothing current or selected: no dialog.
        legend(w, 0)->clearSelection();
        legend(w, 0)->setCurrentRow(-1);
        w.AddSeries(true, false);
        // The count stays at the two earlier requests, which shows no picker opened.
        QCOMPARE(bench->pickRequests.size(), 2);
        markSaved(w);
    }

    void setMajor()
    {
        frmTimeChild w;
        w.setCongraph(true);
        w.setMajorItem("AE1");
        w.SetCaption();
        w.AppendLine("AE1", "D1");
        // Axis units are set before the change of item.
        w.Document.PlotInfo.LeftAxis.Units = "mg";
        // The answer has spaces around it, and the item is stored trimmed.
        bench->picks << QStringList {"  AE2 "};
        w.mnuSetMajor_Click();
        QCOMPARE(w.MajorItem(), QStringLiteral("AE2"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Time Series Plot for AE2"));
        QCOMPARE(w.Document.TimeSeriesLines(0, 1).Constituent, QStringLiteral("AE2"));
        // Changing the item loads the series again from the source for the new item.
        QCOMPARE(bench->source->requests.last().Constituent, QStringLiteral("AE2"));
        // Refused in a scatter plot.
        w.setScatterGraph(true);
        bench->picks << QStringList {"AE3"};
        // In a scatter plot the change is refused, so the queued "AE3" does not change the item.
        w.mnuSetMajor_Click();
        QCOMPARE(w.MajorItem(), QStringLiteral("AE2"));
        markSaved(w);
    }

    // GetMajor picks the item of a new plot, and the X item of a scatter plot:
    // each dialog of a scatter plot says which axis it picks for.
    void getMajor_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<QList<QStringList>>("answers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("asked"); // the titles of the dialogs, in order
        const QStringList scatterAsks {"Select Well for the Y Axis", "Select Well for the X Axis"};
        QTest::newRow("time series")
            << false << QList<QStringList> {{"Aspirin"}} << true << "Time Series Plot for Aspirin"
            << QStringList {"Select Well"};
        QTest::newRow("cancelled")
            << false << QList<QStringList> {} << false << "" << QStringList {"Select Well"};
        QTest::newRow("scatter") << true << QList<QStringList> {{"Aspirin"}, {"Ibuprofen"}} << true
                                 << "Scatter Plot for Aspirin vs. Ibuprofen" << scatterAsks;
        QTest::newRow("scatter, X cancelled")
            << true << QList<QStringList> {{"Aspirin"}} << false << "" << scatterAsks;
    }
    void getMajor()
    {
        QFETCH(bool, scatter);
        QFETCH(QList<QStringList>, answers);
        QFETCH(bool, result);
        QFETCH(QString, caption);
        QFETCH(QStringList, asked);
        // Each row queues answers for the dialogs in order. A scatter plot asks for Y and then X,
        // so a single answer leaves X cancelled and GetMajor returns false.
        bench->picks = answers;
        frmTimeChild w;
        w.setScatterGraph(scatter);
        QCOMPARE(w.GetMajor(), result);
        QStringList titles;
        for (const auto& r : bench->pickRequests) {
            // The window is not an adverse-event plot, so every request asks for drugs, and its
            // Caption is the dialog title compared below.
            QVERIFY(!r.Constituents); // a drug plot: drugs are picked
            titles << r.Caption;
        }
        QCOMPARE(titles, asked);
        if (result) {
            w.SetCaption();
            QCOMPARE(w.windowTitle(), caption);
        }
    }

    // The real picker: the study's selections stay as they were; the pick
    // comes back in memory and no pick file is written.
    void realPickerLeavesTheStudy()
    {
        SeriesPickers::SetPicker({});
        bench->study->addAE("Headache", false);
        bench->study->addAE("Nausea", true);
        // SQL concatenates each name with its Selected flag, so any change to a flag by the picker
        // would change the joined string.
        const QString selectedBefore = StudyFixture::column(
            bench->study->db()->connection(), "SELECT Name || Selected FROM AE ORDER BY Name")
                                           .join(",");
        // The dialog is modal, so it is driven from the event loop once AddSeries has opened it.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<frmCons*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* list = dialog->findChild<QListWidget*>("lstCons");
            list->clearSelection();
            list->item(0)->setSelected(true); // Headache
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), QStringList {"Headache"});
        QCOMPARE(StudyFixture::column(bench->study->db()->connection(),
                     "SELECT Name || Selected FROM AE ORDER BY Name")
                     .join(","),
            selectedBefore);
        // The pick comes back in memory; no travenor.con is left in the application folder.
        QVERIFY(!QFile::exists(QDir(AppGlobals::AppFolder()).filePath("travenor.con")));
        // Cancel adds nothing.
        QTimer::singleShot(0, this, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        });
        // The cancel closes the real dialog, and the legend keeps only Headache.
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), QStringList {"Headache"});
        markSaved(w);
    }

    // The real pickers preselect what the window hands them: the adverse
    // event of the series being replaced, and the drugs of the role whose
    // dialog the drug commands opened last.
    void realPickersPreselect()
    {
        SeriesPickers::SetPicker({});
        bench->study->addAE("Headache", false);
        bench->study->addAE("Nausea", false);
        bench->study->addDrug("Aspirin", true, false, false);
        bench->study->addDrug("Warfarin", false, true, false);
        QStringList selected;
        // Notes what the next dialog shows selected in its list and cancels it.
        const auto noteAndCancel = [this, &selected](const char* listName) {
            QTimer::singleShot(0, this, [&selected, listName] {
                QWidget* dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                selected.clear();
                for (const QListWidgetItem* item :
                    dialog->findChild<QListWidget*>(listName)->selectedItems())
                    selected << item->text();
                QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            });
        };

        frmTimeChild byEvent;
        byEvent.setMajorItem("Drug");
        byEvent.SetCaption();
        // On a drug plot the first argument is the adverse event, so the series being replaced is
        // Nausea and lstCons should open with it selected.
        byEvent.AppendLine("Nausea", "Drug");
        legend(byEvent, 0)->item(0)->setSelected(true);
        noteAndCancel("lstCons");
        byEvent.AddSeries(true, false);
        QCOMPARE(selected, QStringList {"Nausea"});
        markSaved(byEvent);

        noteAndCancel("lstWells");
        // Opening the comparator drug selection and cancelling it makes that role the last one
        // opened. Warfarin, added with the second flag set, is the one preselected there.
        AnalysisCommands::ShowComparatorDrugSelection(DBWrapper());
        QCOMPARE(selected, QStringList {"Warfarin"});
        frmTimeChild byDrug;
        byDrug.setCongraph(true);
        byDrug.setMajorItem("Nausea");
        byDrug.SetCaption();
        noteAndCancel("lstWells");
        // The adverse-event plot's drug picker then preselects the same role's drugs, Warfarin,
        // and not Aspirin.
        byDrug.AddSeries(false, false);
        QCOMPARE(selected, QStringList {"Warfarin"});
        markSaved(byDrug);
    }

    // A new plot asks for its drug in "Select Well", which opens with nothing
    // selected and its first row under the list's focus frame. Enter (or OK)
    // takes the row the user sees highlighted: that framed row, or the row a
    // search found. With none highlighted (a search that found nothing, the
    // focus in the search box) or no drug to take, the dialog says so and
    // stays, and Cancel opens nothing.
    void newPlotTakesTheHighlightedDrug_data()
    {
        QTest::addColumn<QStringList>("drugs");
        // When false, the keys go to the list, where the first row holds the focus frame.
        QTest::addColumn<bool>("search");     // the focus goes to the search box
        QTest::addColumn<QString>("typed");   // there
        QTest::addColumn<bool>("clickOK");    // OK clicked instead of Enter
        QTest::addColumn<QString>("caption"); // of the window opened, "" none
        QTest::addColumn<QStringList>("told");
        const QStringList both {"Aspirin", "Warfarin"};
        const QString choose = "Choose an entry in the list, or press Cancel.";
        QTest::newRow("Enter on the framed row")
            << both << false << "" << false << "Time Series Plot for Aspirin" << QStringList {};
        QTest::newRow("OK clicked on the framed row")
            << both << false << "" << true << "Time Series Plot for Aspirin" << QStringList {};
        QTest::newRow("no drug in the study")
            << QStringList {} << false << "" << false << ""
            << QStringList {"There is nothing in the list to choose."};
        QTest::newRow("a search finds a drug further down")
            << both << true << "warf" << false << "Time Series Plot for Warfarin" << QStringList {};
        QTest::newRow("a search finds the top row")
            << both << true << "asp" << false << "Time Series Plot for Aspirin" << QStringList {};
        QTest::newRow("a search finds nothing")
            << both << true << "zz" << false << ""
            << QStringList {"Nothing in the list begins with \"zz\". " + choose};
        QTest::newRow("a search finds nothing, OK clicked")
            << both << true << "zz" << true << ""
            << QStringList {"Nothing in the list begins with \"zz\". " + choose};
        QTest::newRow("the search box, nothing typed")
            << both << true << "" << false << "" << QStringList {choose};
    }
    void newPlotTakesTheHighlightedDrug()
    {
        QFETCH(QStringList, drugs);
        QFETCH(bool, search);
        QFETCH(QString, typed);
        QFETCH(bool, clickOK);
        QFETCH(QString, caption);
        QFETCH(QStringList, told);
        SeriesPickers::SetPicker({});
        for (const QString& drug : drugs)
            bench->study->addDrug(drug, false, false, false);
        ScriptedPrompts prompts;
        // The main window is shown so that the dialog and its list can really take the focus the
        // test waits for.
        frmMain main;
        main.show();
        // This starts as a value no dialog would show, so if no dialog opens, the empty-selection
        // check below fails.
        QStringList selectedAtFirst {"not seen"};
        QTimer::singleShot(0, this, [&] {
            // A QPointer becomes null if Enter or OK closes and deletes the dialog, so the later
            // check for a dialog still open does not reach a deleted widget.
            QPointer<QWidget> dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Well"));
            auto* list = dialog->findChild<QListWidget*>("lstWells");
            // The list takes the focus after the dialog is shown, so the test waits for it.
            QTRY_VERIFY(list->hasFocus());
            selectedAtFirst.clear();
            for (const QListWidgetItem* item : list->selectedItems())
                selectedAtFirst << item->text();
            QWidget* keys = list;
            if (search) {
                keys = dialog->findChild<QLineEdit*>("txtSearch");
                keys->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(keys->hasFocus());
                QTest::keyClicks(keys, typed);
            }
            if (clickOK)
                QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            else
                QTest::keyClick(keys, Qt::Key_Return);
            // The dialog stays open only when it refused the key with a message; Cancel then
            // closes it without opening a window.
            if (dialog && dialog->isVisible())
                QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        });
        // This blocks while the picker is open; the singleShot above answers it.
        MainTravenor::ShowPlotWindow(main, QStringLiteral("Time Series"), {});
        // The dialog opened with nothing selected, so only the focus frame or a search can make a
        // highlighted row.
        QCOMPARE(selectedAtFirst, QStringList {});
        const QList<QMdiSubWindow*> windows = main.mdiArea()->subWindowList();
        // A window opens only for the rows that expect a caption; a refused pick followed by
        // Cancel opens none.
        QCOMPARE(windows.size(), caption.isEmpty() ? 0 : 1);
        if (!caption.isEmpty())
            QCOMPARE(windows.first()->widget()->windowTitle(), caption);
        QStringList texts;
        for (const auto& message : prompts.shown)
            texts << message.text;
        // Every message shown, in order, must match, so a pick that is taken shows none.
        QCOMPARE(texts, told);
        main.close();
    }
};

QTEST_MAIN(tst_TimeChildAddSeries)
#include "tst_TimeChildAddSeries.moc"
