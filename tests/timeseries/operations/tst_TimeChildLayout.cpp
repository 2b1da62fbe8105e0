// Tests of the layout pass of the time-series window: the minimum size, the
// main window grown for a small maximised child, a minimised window left
// alone, the bottom band (two equal legend lists 60 twips apart, strips inside
// them), the user text's height and sizes that never go negative.
#include "timeseries/operations/TimeChildLayout.h"

#include <QTest>

using namespace TimeChildLayout;

namespace {

Input normalWindow(double width, double height)
{
    Input in;
    in.Width = width;
    in.Height = height;
    in.FrameWidth = 120;
    in.FrameHeight = 420;
    in.InnerWidth = width - in.FrameWidth;
    in.InnerHeight = height - in.FrameHeight;
    in.UserTextLines = 1;
    in.UserTextLineHeight = 210;
    return in;
}

} // namespace

class tst_TimeChildLayout : public QObject {
    Q_OBJECT
private slots:
    void minimumSize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<double>("outWidth");
        QTest::addColumn<double>("outHeight");
        QTest::addColumn<double>("mainWidth");
        QTest::addColumn<double>("mainHeight");
        QTest::newRow("too small") << 3000.0 << 2000.0 << false << 4900.0 << 3100.0 << 0.0 << 0.0;
        QTest::newRow("only too narrow")
            << 3000.0 << 8000.0 << false << 4900.0 << 8000.0 << 0.0 << 0.0;
        QTest::newRow("large enough")
            << 9000.0 << 7000.0 << false << 9000.0 << 7000.0 << 0.0 << 0.0;
        QTest::newRow("maximised and narrow: main wider")
            << 3000.0 << 5000.0 << true << 3000.0 << 5000.0 << 5400.0 << 0.0;
        QTest::newRow("maximised and low: main higher")
            << 6000.0 << 2000.0 << true << 6000.0 << 2000.0 << 0.0 << 4100.0;
    }
    void minimumSize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, maximised);
        QFETCH(double, outWidth);
        QFETCH(double, outHeight);
        QFETCH(double, mainWidth);
        QFETCH(double, mainHeight);
        Controls c;
        Input in = normalWindow(width, height);
        in.Maximised = maximised;
        const Result r = Pass(c, in);
        QCOMPARE(r.Width, outWidth);
        QCOMPARE(r.Height, outHeight);
        QCOMPARE(r.MainWidth, mainWidth);
        QCOMPARE(r.MainHeight, mainHeight);
        QVERIFY(!r.Stopped);
        // The layout used the corrected size.
        QCOMPARE(c.picView.Width, outWidth - 510 + 255);
    }

    void minimisedWindowsKeepTheirControls_data()
    {
        QTest::addColumn<bool>("child");
        QTest::newRow("this window minimised") << true;
        QTest::newRow("main window minimised") << false;
    }
    void minimisedWindowsKeepTheirControls()
    {
        QFETCH(bool, child);
        Controls c;
        Input in = normalWindow(3000, 2000);
        (child ? in.Minimised : in.MainMinimised) = true;
        in.Maximised = !child; // a maximised child of a minimised main window
        const Result r = Pass(c, in);
        QVERIFY(r.Stopped);
        QCOMPARE(r.MainWidth, 0.0);
        const Controls design;
        QCOMPARE(c.picView.Width, design.picView.Width);
        QCOMPARE(c.lstLegend1.Left, design.lstLegend1.Left);
    }

    void bottomBand_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("design") << 7095.0;
        QTest::newRow("odd inner width") << 8001.0;
        QTest::newRow("wide") << 15000.0;
    }
    void bottomBand()
    {
        QFETCH(double, width);
        Controls c;
        const Input in = normalWindow(width, 7215);
        (void)Pass(c, in); // only the controls it lays out count here
        QCOMPARE(c.lstLegend0.Width, c.lstLegend1.Width);
        QCOMPARE(c.lstLegend1.Left, c.lstLegend0.Left + c.lstLegend0.Width + 60);
        QCOMPARE(c.lstLegend0.Top, c.lstLegend1.Top);
        QCOMPARE(c.picLegend0.Top, c.lstLegend0.Top + 30);
        QCOMPARE(c.picLegend1.Top, c.lstLegend0.Top + 30);
        QCOMPARE(c.picLegend1.Left, c.lstLegend1.Left + 30);
        // The off-scale list sits above the reserved band, the lists above it.
        QCOMPARE(c.cboOffScale.Top, in.InnerHeight - 255 - 315 - 60);
        QCOMPARE(c.lstLegend0.Top, c.cboOffScale.Top - 840 - 60);
        QCOMPARE(c.cboOffScale.Width, in.InnerWidth - 1020 - 60);
        // The plot fills the room between the user text and the lists.
        QCOMPARE(c.picView.Top, c.txtUserText.Top + c.txtUserText.Height + 30);
        QCOMPARE(c.picView.Height, in.InnerHeight - 255 - 315 - 840 - 180 - c.picView.Top);
        QCOMPARE(c.picMem.Width, c.picView.Width);
        QCOMPARE(c.picMem.Height, c.picView.Height);
        QCOMPARE(c.txtTitle.Width, c.picView.Width);
        QCOMPARE(c.txtUserText.Width, c.picView.Width);
    }

    void userTextHeight_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::newRow("one line") << 1 << 230.0 << 210.0;
        QTest::newRow("within 2 twips: kept") << 1 << 212.0 << 212.0;
        QTest::newRow("ten lines at a pass") << 10 << 230.0 << 2100.0;
    }
    void userTextHeight()
    {
        QFETCH(int, lines);
        QFETCH(double, before);
        QFETCH(double, after);
        Controls c;
        c.txtUserText.Height = before;
        Input in = normalWindow(8000, 9000);
        in.UserTextLines = lines;
        (void)Pass(c, in); // only the controls it lays out count here
        QCOMPARE(c.txtUserText.Height, after);
    }

    // While typing, the box grows to seven lines and no further.
    void typedUserText()
    {
        QCOMPARE(TypedUserTextHeight(1, 210), 210.0);
        QCOMPARE(TypedUserTextHeight(7, 210), 1470.0);
        QCOMPARE(TypedUserTextHeight(8, 210), 0.0);
        QCOMPARE(TypedUserTextHeight(10, 210), 0.0);
    }

    // A long text in a small window: the plot gets no height, never a
    // negative one.
    void sizesNeverNegative()
    {
        Controls c;
        Input in = normalWindow(4900, 3100);
        in.UserTextLines = 40;
        (void)Pass(c, in); // only the controls it lays out count here
        QCOMPARE(c.picView.Height, 0.0);
        QCOMPARE(c.picMem.Height, 0.0);
        QVERIFY(c.lstLegend0.Width >= 0);
    }
};

QTEST_GUILESS_MAIN(tst_TimeChildLayout)
#include "tst_TimeChildLayout.moc"
