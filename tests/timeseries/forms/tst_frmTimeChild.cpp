// Tests of the time-series window itself: the dispatcher's road into it, its
// caption and close question, File > Close, Plot Options on its axes, the
// plot's picture and the right clicks on it, the print keys, and its layout.
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "TimeChildFixture.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/Twips.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/TimePlotPicture.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmEditPlot.h"
#include "timeseries/forms/frmTimeChild.h"
#include "timeseries/model/PlotDocumentFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <memory>

using TimeChildFixture::checkInStep;
using TimeChildFixture::entries;
using TimeChildFixture::legend;
using TimeChildFixture::markSaved;
using TimeChildFixture::plotOptionsOpenedBy;
using TimeChildFixture::PlotOptionsSeen;
using TimeChildFixture::showAspirinWithDrugA;
using TimeChildFixture::view;

class tst_frmTimeChild : public TimeChildFixture::TestCase {
    Q_OBJECT
    // A time-series window, its caption set, shown in a frame of area.
    static QMdiSubWindow* shownIn(QMdiArea& area)
    {
        area.resize(1000, 800);
        auto* w = new frmTimeChild;
        w->SetCaption();
        QMdiSubWindow* sub = area.addSubWindow(w);
        area.show();
        sub->show();
        return sub;
    }

private slots:
    // The view dispatcher makes the window, sets it up for the item and adds
    // the first series; a second request for the item reaches the same
    // window, and an item that only begins like it gets a window of its own.
    void dispatcherRoad()
    {
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Aspirin~Drug A"), {}));
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        auto* w = qobject_cast<frmTimeChild*>(main.mdiArea()->subWindowList().first()->widget());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Time Series Plot for Aspirin"));
        QCOMPARE(entries(*w, 0), QStringList {"Drug A"});
        QCOMPARE(w->Document.TimeSeriesLines(0, 1).Constituent, QStringLiteral("Aspirin"));
        QCOMPARE(w->findChild<QPlainTextEdit*>("txtUserText")->toPlainText(), w->windowTitle());
        checkInStep(*w);

        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "ASPIRIN~Drug B"), {}));
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(entries(*w, 0), (QStringList {"Drug A", "Drug B"}));

        QVERIFY(MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Asp~Drug A"), {}));
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(entries(*w, 0).size(), 2);
        QVERIFY(prompts.shown.isEmpty());
        // Closing asks about the changed plots; No closes them.
        prompts.answer(Prompt::No);
        prompts.answer(Prompt::No);
        main.close();
    }

    // Plot Options opens on the window's own axis settings and hands each
    // Apply back to the window, which keeps what was applied.
    void plotOptionsEditTheWindowsAxes()
    {
        ScriptedPrompts prompts;
        frmTimeChild w;
        showAspirinWithDrugA(w);
        w.Document.PlotInfo.LeftAxis.Ticks = TicksManual;
        w.Document.PlotInfo.LeftAxis.ManualTicksVal = 4;
        QString shownTicks;
        double keptBeforeOK = 0;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<frmEditPlot*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* ticks = dialog->findChild<QLineEdit*>(QStringLiteral("txtTicks_0"));
            shownTicks = ticks->text();
            ticks->setText(QStringLiteral("6"));
            dialog->cmdApply_Click();
            keptBeforeOK = w.Document.PlotInfo.LeftAxis.ManualTicksVal;
            dialog->cmdOK_Click();
        });
        w.action(QStringLiteral("mnuOptions"))->trigger();
        QCOMPARE(shownTicks, QStringLiteral("4"));
        QCOMPARE(keptBeforeOK, 6.0);
        QCOMPARE(w.Document.PlotInfo.LeftAxis.ManualTicksVal, 6.0);
        QVERIFY(prompts.shown.isEmpty());
        markSaved(w);
    }

    void caption_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<bool>("con");
        QTest::addColumn<bool>("scatterCon");
        QTest::addColumn<QString>("caption");
        QTest::newRow("time series") << false << true << true << "Time Series Plot for AE";
        QTest::newRow("scatter, AE vs AE")
            << true << true << true << "Scatter Plot for AE (Y) vs. X1 (X)";
        QTest::newRow("scatter, AE at drug")
            << true << true << false << "Scatter Plot for AE at X1\tmore (X)";
        QTest::newRow("drug against AE") << true << false << true << "Scatter Plot for X1 at AE\tg";
        QTest::newRow("drug vs drug")
            << true << false << false << "Scatter Plot for AE\tg vs. X1\tmore";
    }
    void caption()
    {
        QFETCH(bool, scatter);
        QFETCH(bool, con);
        QFETCH(bool, scatterCon);
        QFETCH(QString, caption);
        frmTimeChild w;
        w.setScatterGraph(scatter);
        w.setCongraph(con);
        w.setMajorItem("AE\tg");
        w.setScatterConGraph(scatterCon);
        w.setScatterMajorItem("X1\tmore");
        w.SetCaption();
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(w.Document.UserText, caption);
    }

    // ScatterMajorItem goes where ScatterConGraph points at the moment.
    void scatterMajorItemFollowsTheFlagOfTheMoment()
    {
        frmTimeChild w;
        w.setScatterMajorItem("Drug");
        w.setScatterConGraph(true);
        QCOMPARE(w.Document.PlotInfo.ScatterAxisWell, QStringLiteral("Drug"));
        QVERIFY(w.ScatterMajorItem().isEmpty());
    }

    void closeQuestion_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file"); // the plot's file, "" for a plot not saved
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("text");
        // A plot not saved is named by its caption, which tells plots apart;
        // the title, which new plots of a study share, does not name it.
        QTest::newRow("time series, design title")
            << false << ""
            << "" << int(Prompt::No) << true
            << "This Time Series plot (Time Series Plot for) has changed.  Do you wish to save "
               "your changes?";
        QTest::newRow("scatter, own title, cancelled")
            << true << "  Trial 3 "
            << "" << int(Prompt::Cancel) << false
            << "This Scatter plot (Scatter Plot for  vs.) has changed.  Do you wish to save your "
               "changes?";
        QTest::newRow("no title, Yes saves nothing: stays")
            << false << " "
            << "" << int(Prompt::Yes) << false
            << "This Time Series plot (Time Series Plot for) has changed.  Do you wish to save "
               "your changes?";
        // A saved plot is named by its file, not by the caption that names it.
        QTest::newRow("saved time series") << false << ""
                                           << "p1.TS" << int(Prompt::No) << true
                                           << "This Time Series plot (p1.TS) has changed.  Do "
                                              "you wish to save your changes?";
    }
    void closeQuestion()
    {
        QFETCH(bool, scatter);
        QFETCH(QString, title);
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, text);
        DBWrapper().setClsDB32({}); // no study: the design title stays
        auto* w = new frmTimeChild;
        QPointer<frmTimeChild> alive(w);
        w->setScatterGraph(scatter);
        w->SetCaption();
        if (!title.isEmpty())
            w->findChild<QLineEdit*>("txtTitle")->setText(title);
        w->AppendLine("AE", "Drug");
        if (!file.isEmpty()) {
            // As a saved plot is shown.
            w->Document.FileName = QDir::tempPath() + QStringLiteral("/") + file;
            w->setWindowTitle(QStringLiteral("Time Series: ") + file);
        }
        ScriptedPrompts prompts;
        prompts.answer(Prompt::Answer(answer));
        w->show();
        w->close();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().text, text);
        QCOMPARE(prompts.shown.first().buttons, Prompt::Buttons::YesNoCancel);
        QCOMPARE(prompts.shown.first().icon, Prompt::Icon::Question);
        QCOMPARE(alive.isNull() || !alive->isVisible(), closes);
        if (alive) {
            alive->Document.FileName = "saved";
            delete alive;
        }
    }

    // File > Close in the main window's menu bar closes the window's frame,
    // after the question on closing when the plot changed; the main window's
    // own menus come back. Cancel keeps the window, its frame and its menus.
    void fileCloseClosesTheFrame_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("unchanged: no question") << false << int(Prompt::Cancel) << true;
        QTest::newRow("changed, No") << true << int(Prompt::No) << true;
        QTest::newRow("changed, Cancel") << true << int(Prompt::Cancel) << false;
    }
    void fileCloseClosesTheFrame()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Aspirin~Drug A"), {}));
        QMdiSubWindow* frame = main.mdiArea()->subWindowList().value(0);
        QVERIFY(frame);
        auto* w = qobject_cast<frmTimeChild*>(frame->widget());
        if (!changed)
            markSaved(*w);
        prompts.answer(Prompt::Answer(answer));
        const auto menuNamed = [&main](const QString& name) -> QMenu* {
            for (QAction* a : main.menuBar()->actions())
                if (a->menu() && a->menu()->objectName() == name)
                    return a->menu();
            return nullptr;
        };
        QMenu* file = menuNamed(QStringLiteral("mnuFile"));
        QVERIFY(file && w->childMenus().contains(file));
        QAction* close = nullptr;
        for (QAction* a : file->actions())
            if (a->objectName() == QLatin1String("mnuClose"))
                close = a;
        QVERIFY(close);
        close->trigger();
        QCOMPARE(prompts.shown.size(), changed ? 1 : 0);
        QList<QAction*> expected;
        if (closes) {
            QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
            for (QMenu* m : main.ownMenuList())
                expected << m->menuAction();
        } else {
            QCOMPARE(main.mdiArea()->subWindowList(), QList<QMdiSubWindow*> {frame});
            QVERIFY(w->isVisible());
            QCOMPARE(frame->windowTitle(), QStringLiteral("Time Series Plot for Aspirin"));
            for (QMenu* m : w->childMenus())
                expected << m->menuAction();
            markSaved(*w);
        }
        QCOMPARE(main.menuBar()->actions(), expected);
        main.close();
    }

    void unchangedPlotClosesWithoutQuestion()
    {
        ScriptedPrompts prompts;
        auto* w = new frmTimeChild;
        w->SetCaption();
        w->show();
        QVERIFY(w->close());
        QVERIFY(prompts.shown.isEmpty());
    }

    // An Alt key that no menu or control takes (Alt+X) types nothing in the
    // title or the user text, and leaves the plot unchanged; Alt+Shift+X too.
    void anAltKeyNoOneTakesTypesNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("title") << "txtTitle" << int(Qt::AltModifier);
        QTest::newRow("user text") << "txtUserText" << int(Qt::AltModifier);
        QTest::newRow("title, shifted") << "txtTitle" << int(Qt::AltModifier | Qt::ShiftModifier);
    }
    void anAltKeyNoOneTakesTypesNothing()
    {
        QFETCH(QString, box);
        QFETCH(int, modifiers);
        ScriptedPrompts prompts;
        // Gone without the question on closing, whatever the keys did.
        const auto w = std::make_unique<frmTimeChild>();
        w->SetCaption();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* edit = w->findChild<QWidget*>(box);
        edit->setFocus();
        const auto text = [edit] {
            if (auto* line = qobject_cast<QLineEdit*>(edit))
                return line->text();
            return qobject_cast<QPlainTextEdit*>(edit)->toPlainText();
        };
        const QString before = text();
        QTest::keyClick(edit, Qt::Key_X, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(text(), before);
        QVERIFY(!w->DocumentChanged());
        QTest::keyClick(edit, Qt::Key_X);
        QCOMPARE(text().size(), before.size() + 1);
    }

    // The plot is drawn into its picture when the document or the size
    // changes; a paint alone copies it.
    void plotIsCached()
    {
        frmTimeChild w;
        w.SetCaption();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* picture = w.findChild<TimePlotPicture*>("picMem");
        const int before = picture->renderCount();
        picture->repaint();
        QCOMPARE(picture->renderCount(), before);
        w.Form_Paint();
        QCOMPARE(picture->renderCount(), before + 1);
    }

    // A right click beside or below the plot opens Plot Options on the page
    // of that axis, offering the pages of the plot's kind.
    void rightClickOnThePlot_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<int>("button");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("page"); // empty: no dialog
        QTest::addColumn<QList<bool>>("offered");
        const QList<bool> timeSeries {true, true, false};
        const QList<bool> scatterPlot {true, false, true};
        QTest::newRow("left of the plot")
            << false << 2 << -0.1 << 0.5 << "&Vertical Axes" << timeSeries;
        QTest::newRow("exactly X 0") << false << 2 << 0.0 << 0.5 << "" << timeSeries;
        QTest::newRow("exactly X 1") << false << 2 << 1.0 << 0.5 << "" << timeSeries;
        QTest::newRow("right: axis not shown") << false << 2 << 1.1 << 0.5 << "" << timeSeries;
        QTest::newRow("below, X 0: time axis")
            << false << 2 << 0.0 << -0.1 << "&Time Axis" << timeSeries;
        QTest::newRow("below, scatter X axis")
            << true << 2 << 0.0 << -0.1 << "&Scatter Plot X Axis" << scatterPlot;
        QTest::newRow("left of a scatter plot")
            << true << 2 << -0.1 << 0.5 << "&Vertical Axes" << scatterPlot;
        QTest::newRow("inside") << false << 2 << 0.5 << 0.5 << "" << timeSeries;
        QTest::newRow("left button") << false << 1 << -0.1 << 0.5 << "" << timeSeries;
    }
    void rightClickOnThePlot()
    {
        QFETCH(bool, scatter);
        QFETCH(int, button);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, page);
        QFETCH(QList<bool>, offered);
        ScriptedPrompts prompts;
        frmTimeChild w;
        w.setScatterGraph(scatter);
        w.SetCaption();
        w.Document.PlotInfo.LeftAxis.ShowAxis = true;
        const PlotOptionsSeen seen = plotOptionsOpenedBy([&] { w.picMem_MouseUp(button, x, y); });
        QCOMPARE(seen.page, page);
        if (!page.isEmpty())
            QCOMPARE(seen.offered, offered);
    }

    // Typing in the user-text box measures the text on the plot's surface;
    // a right click on the plot afterwards still finds its axes.
    void rightClickAfterTyping()
    {
        ScriptedPrompts prompts;
        frmTimeChild w;
        w.SetCaption();
        w.Document.PlotInfo.LeftAxis.ShowAxis = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Form_Paint();
        auto* picture = w.findChild<TimePlotPicture*>("picMem");
        const QPoint leftOfThePlot = picture->Surface().toDevice(-0.05, 0.5).toPoint();
        QVERIFY(picture->rect().contains(leftOfThePlot));
        auto* box = w.findChild<QPlainTextEdit*>("txtUserText");
        box->setFocus();
        QTest::keyClicks(box, "Seen by");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "the study team");
        const PlotOptionsSeen seen = plotOptionsOpenedBy(
            [&] { QTest::mouseClick(picture, Qt::RightButton, {}, leftOfThePlot); });
        QCOMPARE(seen.page, QStringLiteral("&Vertical Axes"));
    }

    // The title and text boxes take no more than the plot's file keeps (128 and 255
    // characters): what is typed or pasted past that is left out, the rest of the text stays,
    // and the plot saved and read again holds what the box shows.
    void theBoxesTakeNoMoreThanTheFileKeeps_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("before"); // the box's text; the cursor after its "|"
        QTest::addColumn<bool>("typed");     // typed key by key, else pasted at once
        QTest::addColumn<int>("count");      // the x's typed or pasted
        QTest::addColumn<QString>("shown");
        const QString x = QStringLiteral("x");
        QTest::newRow("title typed") << "txtTitle"
                                     << "|" << true << 200 << x.repeated(128);
        QTest::newRow("title pasted") << "txtTitle"
                                      << "|" << false << 200 << x.repeated(128);
        QTest::newRow("text typed") << "txtUserText"
                                    << "|" << true << 334 << x.repeated(255);
        QTest::newRow("text pasted in the middle")
            << "txtUserText"
            << "Start |End" << false << 300 << "Start " + x.repeated(246) + "End";
        QTest::newRow("text pasted at its end, over two lines")
            << "txtUserText"
            << "Seen by\nthe team |" << false << 260 << "Seen by\nthe team " + x.repeated(238);
    }
    void theBoxesTakeNoMoreThanTheFileKeeps()
    {
        QFETCH(QString, box);
        QFETCH(QString, before);
        QFETCH(bool, typed);
        QFETCH(int, count);
        QFETCH(QString, shown);
        ScriptedPrompts prompts;
        DBWrapper().setClsDB32({});
        frmTimeChild w;
        w.SetCaption();
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWidget* target = w.findChild<QWidget*>(box);
        QVERIFY(target);
        const qsizetype at = before.indexOf(QLatin1Char('|'));
        const QString text = QString(before).remove(QLatin1Char('|'));
        auto* title = qobject_cast<QLineEdit*>(target);
        auto* userText = qobject_cast<QPlainTextEdit*>(target);
        if (title) {
            title->setText(text);
            title->setCursorPosition(int(at));
        } else {
            userText->setPlainText(text);
            QTextCursor cursor = userText->textCursor();
            cursor.setPosition(int(at));
            userText->setTextCursor(cursor);
        }
        target->setFocus();
        const QString more(count, QLatin1Char('x'));
        if (typed) {
            QTest::keyClicks(target, more);
        } else {
            QApplication::clipboard()->setText(more);
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        }
        const QString inBox = title ? title->text() : userText->toPlainText();
        QCOMPARE(inBox, shown);
        QCOMPARE(title ? w.Document.UserTitle : w.Document.UserText, shown);
        PlotDocument read;
        PlotDocumentFile::ReadError error;
        QVERIFY(PlotDocumentFile::Read(PlotDocumentFile::Write(w.Document), "p.TS", read, error));
        QCOMPARE(title ? read.UserTitle : read.UserText, shown);
        QVERIFY(prompts.shown.isEmpty());
        w.Document.FileName = "saved";
        markSaved(w);
    }

    void ctrlPPrints()
    {
        frmTimeChild w;
        int printed = 0;
        w.setPrintHook([&] { ++printed; });
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w)); // keys reach an active window only
        legend(w, 0)->setFocus();
        QTest::keyClick(legend(w, 0), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(legend(w, 0), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(printed, 2);
    }

    // Maximising the window, from its normal or its minimised state, leaves a
    // main window that holds it with room to spare as it is.
    void maximisingKeepsTheMainWindow()
    {
        QMainWindow main;
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(1200, 900);
        auto* w = new frmTimeChild;
        w->SetCaption();
        QMdiSubWindow* sub = area->addSubWindow(w);
        main.show();
        sub->show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QSize before = main.size();
        sub->showMaximized();
        QTRY_VERIFY(sub->isMaximized());
        QCOMPARE(main.size(), before);
        sub->showMinimized();
        QTRY_VERIFY(sub->isMinimized());
        sub->showMaximized();
        QTRY_VERIFY(sub->isMaximized());
        QCOMPARE(main.size(), before);
        QCOMPARE(sub->size(), area->viewport()->size());
    }

    // The layout keeps the lists side by side under the plot whatever the size.
    void layout()
    {
        QMdiArea area;
        QMdiSubWindow* sub = shownIn(area);
        auto* w = qobject_cast<frmTimeChild*>(sub->widget());
        sub->resize(200, 150); // below the minimum
        QTRY_VERIFY(sub->width() >= Twips::toPixelsX(4900) - 1);
        QVERIFY(sub->height() >= Twips::toPixelsY(3100) - 1);
        sub->resize(700, 600);
        QListWidget* l0 = legend(*w, 0);
        QListWidget* l1 = legend(*w, 1);
        QTRY_COMPARE(l0->width(), l1->width());
        QCOMPARE(l0->y(), l1->y());
        QVERIFY(l1->x() > l0->x() + l0->width());
        auto* picView = w->findChild<QWidget*>("picView");
        QVERIFY(picView->geometry().bottom() < l0->y());
        auto* combo = w->findChild<QComboBox*>("cboOffScale");
        QVERIFY(combo->y() > l0->geometry().bottom());
        // Ten typed lines stop at seven; the next layout pass takes all ten.
        auto* text = w->findChild<QPlainTextEdit*>("txtUserText");
        const int one = text->height();
        text->setPlainText("1\n2\n3\n4\n5\n6\n7");
        const int seven = text->height();
        QVERIFY(seven > 5 * one);
        text->setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
        QCOMPARE(text->height(), seven);
        w->Form_Resize();
        QVERIFY(text->height() > seven);
    }

    // The text box shows every line of its text, none hidden below its edge
    // and none scrolled away above, however the text came: set whole, typed
    // (up to seven lines the box grows as it is typed) or pasted; a text of
    // more lines once the layout pass has run.
    void theTextBoxShowsEveryLine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pass"); // a layout pass runs after it, as a resize runs one
        QStringList words, lines;
        for (int k = 1; k <= 36; ++k)
            words << QStringLiteral("word%1").arg(k);
        for (int k = 1; k <= 12; ++k)
            lines << QStringLiteral("line %1").arg(k);
        const QString wrapped = words.join(QLatin1Char(' ')); // 242 characters
        const QString twelve = lines.join(QLatin1Char('\n'));
        QTest::newRow("wrapped words, set") << "set" << wrapped << true;
        QTest::newRow("wrapped words, pasted") << "pasted" << wrapped << false;
        QTest::newRow("wrapped words, typed") << "typed" << wrapped << false;
        QTest::newRow("twelve lines, set") << "set" << twelve << true;
        QTest::newRow("twelve lines, pasted") << "pasted" << twelve << true;
    }
    void theTextBoxShowsEveryLine()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(bool, pass);
        QMdiArea area;
        QMdiSubWindow* sub = shownIn(area);
        auto* w = qobject_cast<frmTimeChild*>(sub->widget());
        sub->resize(360, 700); // narrow: the words wrap to several lines
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto* box = w->findChild<QPlainTextEdit*>("txtUserText");
        box->clear();
        box->setFocus();
        if (how == QLatin1String("set")) {
            box->setPlainText(text);
        } else if (how == QLatin1String("pasted")) {
            QApplication::clipboard()->setText(text);
            box->paste();
        } else {
            QTest::keyClicks(box, text);
        }
        if (pass)
            w->Form_Resize();
        QCoreApplication::processEvents();
        const QScrollBar* lines = box->verticalScrollBar();
        const QString seen = QStringLiteral("%1 lines in a box %2 high, scrolled %3 of %4")
                                 .arg(box->document()->lineCount())
                                 .arg(box->height())
                                 .arg(lines->value())
                                 .arg(lines->maximum());
        QVERIFY2(box->document()->lineCount() > 4, qPrintable(seen));
        QVERIFY2(lines->maximum() == 0 && lines->value() == 0, qPrintable(seen));
        markSaved(*w);
    }

    // A plot with two series on each side draws them; the picture is kept in
    // the temporary folder for a look.
    void drawnPlot()
    {
        using SeriesFixture::Row;
        const QList<Row> rising {{20200115, 3}, {20200615, 5}, {20210115, 8}, {20210715, 9}};
        const QList<Row> flat {{20200215, 4}, {20200815, 4.5}, {20210315, 4}, {20210915, 5}};
        bench->source->answers[{"Drug A", "Aspirin"}]
            = SeriesFixture::rows(rising, "Drug A", "Aspirin");
        bench->source->answers[{"Drug B", "Aspirin"}]
            = SeriesFixture::rows(flat, "Drug B", "Aspirin");
        bench->source->answers[{"Drug C", "Aspirin"}]
            = SeriesFixture::rows(flat, "Drug C", "Aspirin");
        frmMain main;
        main.resize(800, 700);
        main.show();
        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Aspirin~Drug A"), {}));
        auto* w = qobject_cast<frmTimeChild*>(main.mdiArea()->subWindowList().first()->widget());
        bench->picks << QStringList {"Drug B", "Drug C"};
        w->AddSeries(false, false);
        w->MoveLine(3, 0, 1, 1);
        main.mdiArea()->subWindowList().first()->resize(700, 600);
        QTRY_VERIFY(w->isVisible());
        w->Form_Paint();
        const QImage plot = w->findChild<TimePlotPicture*>("picMem")->image();
        int coloured = 0;
        for (int y = 0; y < plot.height(); y += 2)
            for (int x = 0; x < plot.width(); x += 2) {
                const QColor c(plot.pixel(x, y));
                coloured += c.red() != c.green() || c.green() != c.blue();
            }
        QVERIFY(coloured > 20); // the series' markers and lines
        checkInStep(*w);
        QDir().mkpath(QDir::tempPath());
        w->grab().save(QDir::temp().filePath("frmTimeChild.png"));
        markSaved(*w);
        main.close();
    }
};

QTEST_MAIN(tst_frmTimeChild)
#include "tst_frmTimeChild.moc"
