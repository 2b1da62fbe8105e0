// Tests of the time-series window's legend lists: the series commands keeping
// legend and document in step, deleting, dragging series within and between
// the lists, the popups, the Edit and View menus, the regression tooltip and
// the marker strip.
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "TimeChildFixture.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/Twips.h"
#include "platform/DrawingSurface.h"
#include "timeseries/forms/LegendSymbolDelegate.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

using TimeChildFixture::checkInStep;
using TimeChildFixture::entries;
using TimeChildFixture::legend;
using TimeChildFixture::markSaved;
using TimeChildFixture::setThreeLeftOneRight;

namespace {

// The y (twips) of the middle of a row of a legend list.
double rowMiddle(frmTimeChild& w, int row0)
{
    return (row0 + 0.5) * w.LegendItemHeight;
}

} // namespace

class tst_TimeChildLegend : public TimeChildFixture::TestCase {
    Q_OBJECT
private slots:
    // Every series command leaves the legend, the counts and the axis numbers
    // in step.
    void seriesCommands()
    {
        frmTimeChild w;
        w.setCongraph(false);
        setThreeLeftOneRight(w);
        checkInStep(w);
        QVERIFY(!w.childMenus().at(1)->menuAction()->isVisible());
        QVERIFY(w.childMenus().at(2)->menuAction()->isVisible());
        QCOMPARE(int(w.Document.TimeSeriesLines(0, 3).Symbol), 5 * 256 + 3);

        w.MoveLine(1, 0, 3, 0);
        QCOMPARE(entries(w, 0), (QStringList {"B", "A", "C"}));
        checkInStep(w);
        w.MoveLine(1, 1, 1, 0); // the only right series to the top of the left
        QCOMPARE(entries(w, 0), (QStringList {"X", "B", "A", "C"}));
        QVERIFY(entries(w, 1).isEmpty());
        QVERIFY(w.Document.PlotInfo.RightAxis.Units.isEmpty());
        checkInStep(w);
        QVERIFY(w.childMenus().at(2)->menuAction()->isVisible()); // the Edit menu stays

        legend(w, 0)->item(0)->setSelected(true);
        legend(w, 0)->item(2)->setSelected(true);
        w.DeleteSelectedLines(0);
        QCOMPARE(entries(w, 0), (QStringList {"B", "C"}));
        QCOMPARE(w.Document.TimeSeriesLines(0, 2).Constituent, QStringLiteral("C"));
        checkInStep(w);

        w.action("mnuPopSelectAlli")->trigger();
        w.action("mnuPopDeletei")->trigger();
        checkInStep(w);
        QVERIFY(w.childMenus().at(1)->menuAction()->isVisible()); // "&Edit" with "&Add Series..."
        QCOMPARE(w.action("mnuAdd")->text(), QStringLiteral("&Add Series..."));
    }

    // "Delete Series" of the popup removes the selected entries of the list
    // clicked; its Edit-menu twin those of both lists.
    void deleteTwins()
    {
        frmTimeChild w;
        w.SetCaption();
        for (const char* name : {"A", "B"})
            w.AppendLine(name, "Drug");
        w.ActiveLegend = 1;
        for (const char* name : {"X", "Y"})
            w.AppendLine(name, "Drug");
        for (int side : {0, 1})
            legend(w, side)->item(0)->setSelected(true);
        w.ActiveLegend = 0;
        w.action("mnuPopDelete")->trigger();
        QCOMPARE(entries(w, 0), QStringList {"B"});
        QCOMPARE(entries(w, 1), (QStringList {"X", "Y"}));
        legend(w, 0)->item(0)->setSelected(true);
        w.action("mnuPopDeletei")->trigger();
        QVERIFY(entries(w, 0).isEmpty());
        QCOMPARE(entries(w, 1), QStringList {"Y"});
        QCOMPARE(legend(w, 0)->currentRow(), -1);
        checkInStep(w);
        markSaved(w);
    }

    // Dragging entries with the mouse moves series within and between lists.
    void dragMovesSeries_data()
    {
        QTest::addColumn<int>("fromSide");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("toSide");
        QTest::addColumn<double>("toRow"); // row (0-based) of the release, may be fractional
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        const QStringList unchanged {"A", "B", "C"};
        QTest::newRow("first onto the third")
            << 0 << 0 << 0 << 2.0 << QStringList {"B", "A", "C"} << QStringList {"X"};
        QTest::newRow("first onto the second")
            << 0 << 0 << 0 << 1.0 << unchanged << QStringList {"X"};
        QTest::newRow("first onto itself") << 0 << 0 << 0 << 0.0 << unchanged << QStringList {"X"};
        QTest::newRow("below the last")
            << 0 << 0 << 0 << 5.0 << QStringList {"B", "C", "A"} << QStringList {"X"};
        QTest::newRow("above the list") << 0 << 0 << 0 << -1.0 << unchanged << QStringList {"X"};
        QTest::newRow("right to left, second place")
            << 1 << 0 << 0 << 1.0 << QStringList {"A", "X", "B", "C"} << QStringList {};
    }
    void dragMovesSeries()
    {
        QFETCH(int, fromSide);
        QFETCH(int, fromRow);
        QFETCH(int, toSide);
        QFETCH(double, toRow);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        frmTimeChild w;
        setThreeLeftOneRight(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* from = legend(w, fromSide)->viewport();
        QWidget* to = legend(w, toSide)->viewport();
        const int rowPx = Twips::toPixelsY(w.LegendItemHeight);
        const QPoint press(20, int((fromRow + 0.5) * rowPx));
        QTest::mousePress(from, Qt::LeftButton, {}, press);
        QCOMPARE(from->cursor().shape(), Qt::SizeVerCursor);
        // The release is reported to the list where the drag began.
        const QPoint target = to->mapTo(&w, QPoint(20, int((toRow + 0.5) * rowPx)));
        QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFrom(&w, target));
        QCOMPARE(entries(w, 0), left);
        QCOMPARE(entries(w, 1), right);
        QCOMPARE(w.DragRow, -1);
        QVERIFY(from->cursor().shape() != Qt::SizeVerCursor);
        checkInStep(w);
        markSaved(w);
    }

    // A drag moves the series the user took and leaves it the one selection of
    // both lists, current in its list, whatever the pointer passed over and
    // whatever was selected before; the Edit menu then acts on it alone.
    void dragKeepsTheSeriesChosen_data()
    {
        QTest::addColumn<int>("toSide");
        QTest::addColumn<double>("toRow");        // row (0-based) of the release, may be fractional
        QTest::addColumn<bool>("othersSelected"); // B and X selected before, A taken with them
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        QTest::newRow("down the list")
            << 0 << 2.0 << false << QStringList {"B", "A", "C"} << QStringList {"X"};
        QTest::newRow("down the list, others selected")
            << 0 << 2.0 << true << QStringList {"B", "A", "C"} << QStringList {"X"};
        QTest::newRow("below the last")
            << 0 << 5.0 << true << QStringList {"B", "C", "A"} << QStringList {"X"};
        QTest::newRow("to the other list")
            << 1 << 1.0 << true << QStringList {"B", "C"} << QStringList {"X", "A"};
    }
    void dragKeepsTheSeriesChosen()
    {
        QFETCH(int, toSide);
        QFETCH(double, toRow);
        QFETCH(bool, othersSelected);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        frmTimeChild w;
        setThreeLeftOneRight(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* from = legend(w, 0)->viewport();
        QWidget* to = legend(w, toSide)->viewport();
        const int rowPx = Twips::toPixelsY(w.LegendItemHeight);
        const auto at = [&](double row) { return QPoint(20, int((row + 0.5) * rowPx)); };
        if (othersSelected) {
            QTest::mouseClick(from, Qt::LeftButton, {}, at(1));
            QTest::mouseClick(from, Qt::LeftButton, Qt::ControlModifier, at(0));
            legend(w, 1)->item(0)->setSelected(true);
        }
        // The drag passes over the rows between on its way; the release is
        // reported to the list where it began.
        QTest::mousePress(from, Qt::LeftButton, {}, at(0));
        for (double row = 0.5; row < toRow; row += 0.5)
            QTest::mouseMove(from, from->mapFrom(&w, to->mapTo(&w, at(row))));
        QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFrom(&w, to->mapTo(&w, at(toRow))));
        QCOMPARE(entries(w, 0), left);
        QCOMPARE(entries(w, 1), right);
        const auto selected = [&w] {
            QStringList names;
            for (int side : {0, 1})
                for (const QListWidgetItem* item : legend(w, side)->selectedItems())
                    names << item->text().trimmed();
            return names;
        };
        QCOMPARE(selected(), QStringList {"A"});
        QCOMPARE(legend(w, toSide)->currentItem()->text().trimmed(), QStringLiteral("A"));
        QCOMPARE(w.ActiveLegend, toSide);
        checkInStep(w);

        // Opening the Edit menu, then Delete Series (Ctrl+X).
        w.mnuEdit_Click();
        QCOMPARE(selected(), QStringList {"A"});
        w.action("mnuPopDeletei")->trigger();
        left.removeAll("A");
        right.removeAll("A");
        QCOMPARE(entries(w, 0), left);
        QCOMPARE(entries(w, 1), right);
        markSaved(w);
    }

    // Ctrl+A and Ctrl+X are the Edit menu's Select All and Delete Series
    // wherever the keys are, the title and text boxes too; a plot without
    // series has no such items, and the boxes keep the keys for their text.
    void editKeysFromTheTextBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("series");       // the plot has series
        QTest::addColumn<QStringList>("left");  // the left list after the key
        QTest::addColumn<int>("selected");      // series selected after the key
        QTest::addColumn<bool>("textSelected"); // the box's whole text selected after the key
        for (const char* box : {"txtTitle", "txtUserText"}) {
            QTest::addRow("Ctrl+A in %s", box)
                << box << int(Qt::Key_A) << true << QStringList {"A", "B", "C"} << 4 << false;
            QTest::addRow("Ctrl+X in %s", box)
                << box << int(Qt::Key_X) << true << QStringList {"A", "C"} << 0 << false;
        }
        QTest::newRow("Ctrl+A in the title of a plot without series")
            << "txtTitle" << int(Qt::Key_A) << false << QStringList {} << 0 << true;
    }
    void editKeysFromTheTextBoxes()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(bool, series);
        QFETCH(QStringList, left);
        QFETCH(int, selected);
        QFETCH(bool, textSelected);
        frmTimeChild w;
        w.setCongraph(false);
        if (series) {
            setThreeLeftOneRight(w);
            for (int side : {0, 1})
                legend(w, side)->clearSelection();
            legend(w, 0)->item(1)->setSelected(true);
        }
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w)); // keys reach an active window only
        auto* keys = w.findChild<QWidget*>(box);
        keys->setFocus();
        auto* line = qobject_cast<QLineEdit*>(keys);
        auto* text = qobject_cast<QPlainTextEdit*>(keys);
        // Typed at the end of what the box holds.
        if (line)
            line->end(false);
        else
            text->moveCursor(QTextCursor::End);
        const QString typed = (line ? line->text() : text->toPlainText()) + QStringLiteral("Seen");
        QTest::keyClicks(keys, "Seen");
        QTest::keyClick(keys, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(entries(w, 0), left);
        QCOMPARE(
            legend(w, 0)->selectedItems().size() + legend(w, 1)->selectedItems().size(), selected);
        checkInStep(w);
        QCOMPARE(line ? line->text() : text->toPlainText(), typed);
        QCOMPARE(line ? line->selectedText() : text->textCursor().selectedText(),
            textSelected ? typed : QString());
        markSaved(w);
    }

    // Right releases: the empty list's popup, an entry's popup (adding the
    // entry to the selection), nothing below the last entry.
    void popups()
    {
        frmTimeChild w;
        QStringList shown;
        w.setPopupShower([&](QMenu* menu, const QPoint&) { shown << menu->objectName(); });
        w.SetCaption();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* left = legend(w, 0)->viewport();
        QTest::mouseRelease(left, Qt::RightButton, {}, QPoint(20, 5));
        QCOMPARE(shown, QStringList {"mnuEmpty"});
        QCOMPARE(w.action("mnuEmptyAdd")->text(), QStringLiteral("Select Plot Type"));
        w.setMajorItem("Drug");
        for (const char* name : {"A", "B", "C", "D"})
            w.AppendLine(name, "Drug");
        legend(w, 0)->item(0)->setSelected(true);
        const int rowPx = Twips::toPixelsY(w.LegendItemHeight);
        QTest::mouseRelease(left, Qt::RightButton, {}, QPoint(20, int(2.5 * rowPx)));
        QCOMPARE(shown.last(), QStringLiteral("mnuPopup"));
        QVERIFY(legend(w, 0)->item(0)->isSelected());
        QVERIFY(legend(w, 0)->item(2)->isSelected());
        QCOMPARE(w.CurrentLine[0], 3);
        QCOMPARE(w.action("mnuPopSelect")->text(), QStringLiteral("Set Constituents..."));
        QVERIFY(!w.action("mnuPopDates")->isVisible());
        // Below the last entry: no popup, the selection as it was.
        shown.clear();
        QTest::mouseRelease(left, Qt::RightButton, {}, QPoint(20, int(5.5 * rowPx)));
        QVERIFY(shown.isEmpty());
        QCOMPARE(w.CurrentLine[0], 6);
        QCOMPARE(legend(w, 0)->selectedItems().size(), 2);
        // The empty right list's popup now offers to add.
        QTest::mouseRelease(legend(w, 1)->viewport(), Qt::RightButton, {}, QPoint(20, 5));
        QCOMPARE(shown, QStringList {"mnuEmpty"});
        QCOMPARE(w.action("mnuEmptyAdd")->text(), QStringLiteral("Add Series..."));
        QCOMPARE(w.ActiveLegend, 1);

        // Shift+F10 from the empty right list opens the popup of the left
        // list's current entry and makes the left list active.
        shown.clear();
        legend(w, 0)->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        w.ActiveLegend = 1;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w)); // keys reach an active window only
        legend(w, 1)->setFocus();
        QTest::keyClick(legend(w, 1), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(shown, QStringList {"mnuPopup"});
        QCOMPARE(w.ActiveLegend, 0);
        QCOMPARE(w.CurrentLine[0], 2);
        markSaved(w);
    }

    // The Edit and View menus act on the list in use.
    void menusOpening()
    {
        frmTimeChild w;
        w.setScatterGraph(true);
        w.setCongraph(false);
        w.setMajorItem("Drug");
        w.SetCaption();
        w.mnuView_Click();
        QVERIFY(!w.action("mnuPopPickSamplesi")->isEnabled());
        QVERIFY(!w.action("mnuSummary")->isEnabled());
        w.ActiveLegend = 1;
        w.AppendLine("A", "Drug");
        w.AppendLine("B", "Drug");
        w.ActiveLegend = 0;
        w.mnuEdit_Click();
        QCOMPARE(w.ActiveLegend, 1);
        QCOMPARE(legend(w, 1)->currentRow(), 0);
        QVERIFY(legend(w, 1)->item(0)->isSelected());
        QCOMPARE(w.CurrentLine[1], 1);
        QCOMPARE(w.action("mnuPopSelecti")->text(), QStringLiteral("Set Cons&tituents..."));
        QCOMPARE(w.action("mnuSetMajor")->text(), QStringLiteral("Change Well"));
        QVERIFY(w.action("mnuPopDatesi")->isVisible());
        QCOMPARE(w.action("mnuPopDatesi")->text(), QStringLiteral("Set &Dates for Plot..."));
        // A scatter series shows its regression line: the check follows it.
        QVERIFY(w.action("mnuPopShowRegressioni")->isChecked());
        w.mnuView_Click();
        QVERIFY(w.action("mnuSummary")->isEnabled());
        markSaved(w);
    }

    // The tooltip shows the regression of the series under the pointer.
    void tooltip()
    {
        frmTimeChild w;
        w.SetCaption();
        w.AppendLine("A", "Drug");
        w.AppendLine("B", "Drug");
        PlotLine& b = w.Document.TimeSeriesLines(0, 2);
        b.RegressionSlope = 1.234567;
        b.RegressionYIntercept = -0.5;
        b.CorrelationCoefficient = 0.9876543;
        w.lstLegend_MouseMove(0, 100, rowMiddle(w, 1));
        QCOMPARE(
            legend(w, 0)->toolTip(), QStringLiteral(" slope: 1.2346  y-int: -0.5  cc: 0.98765"));
        w.lstLegend_MouseMove(0, 100, rowMiddle(w, 0));
        QCOMPARE(legend(w, 0)->toolTip(), QStringLiteral(" no regression line"));
        w.lstLegend_MouseMove(0, 100, rowMiddle(w, 5));
        QVERIFY(legend(w, 0)->toolTip().isEmpty());
        markSaved(w);
    }

    // The marker strip draws each visible row's marker beside it, also after
    // the list has scrolled, at one size whatever the series' size class.
    void symbolStrip()
    {
        frmTimeChild w;
        w.SetCaption();
        for (int i = 1; i <= 12; ++i)
            w.AppendLine(QStringLiteral("S%1").arg(i), "Drug");
        for (int i = 1; i <= 12; ++i) {
            PlotLine& line = w.Document.TimeSeriesLines(0, i);
            line.Colour = Surface::rgb(i * 20, 0, 0);
            line.Symbol = qint16((i % 2 ? 3 : 9) * 256 + 100); // filled squares
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QListWidget* list = legend(w, 0);
        list->scrollToItem(list->item(3), QAbstractItemView::PositionAtTop);
        QTRY_COMPARE(list->indexAt(QPoint(1, 1)).row(), 3);
        const QImage shot = list->viewport()->grab().toImage();
        const auto* delegate = qobject_cast<LegendSymbolDelegate*>(list->itemDelegate());
        QVERIFY(delegate);
        const int rowPx = list->visualItemRect(list->item(3)).height();
        QVector<int> sizes;
        for (int r = 0; r < 3; ++r) {
            // The centre of row r's strip holds the colour of series 4 + r.
            const QPoint centre(delegate->stripWidth() / 2, r * rowPx + rowPx / 2);
            QCOMPARE(QColor(shot.pixel(centre)).red(), (4 + r) * 20);
            int width = 0;
            for (int x = 0; x < delegate->stripWidth(); ++x)
                if (QColor(shot.pixel(x, centre.y())).red() == (4 + r) * 20)
                    ++width;
            sizes << width;
        }
        QCOMPARE(sizes.at(0), sizes.at(1)); // size classes 9 and 3 look alike
        QVERIFY(sizes.at(0) > 0);
        markSaved(w);
    }
};

QTEST_MAIN(tst_TimeChildLegend)
#include "tst_TimeChildLegend.moc"
