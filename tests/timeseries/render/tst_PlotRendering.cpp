// Tests of whole plots on the recording surface (frame, axes, captions, key,
// rotated and stacked titles, small fonts) and a smoke test of each kind of
// plot on the window and printer surfaces.
#include "TestEnvironment.h"
#include "app/TypeConvUtils.h"
#include "platform/ImageSurface.h"
#include "platform/PrinterSurface.h"
#include "platform/RecordingSurface.h"
#include "timeseries/render/PlotRendering.h"
#include "timeseries/render/RenderRules.h"
#include "timeseries/render/VerticalAxis.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace TimeSeriesBase;
using Kind = Surface::DrawOp::Kind;

namespace {

// Status defaults to 1, and RawDate is derived from the decimal date so both date fields agree.
PlotPoint at(double date, double value, qint16 status = 1)
{
    PlotPoint p;
    p.DecimalDate = date;
    p.Concentration = value;
    p.Status = status;
    p.RawDate = TypeConvUtils::DecimalYearToYYYYMMDD(date);
    return p;
}

// A plot with a line on the left and one on the right, scaled as the
// rescaling would leave it.
PlotDocument samplePlot(bool scatter)
{
    PlotDocument d;
    d.ConGraph = true;
    // In rotatedTitle, the text before the tab plus the units becomes the title: "Nausea\tmembers"
    // with units cases gives "Nausea (cases)".
    d.MajorItem = QStringLiteral("Nausea\tgroup members");
    PlotInfo& info = d.PlotInfo;
    info.ScatterGraph = scatter;
    info.ManualOutliers = true;
    info.ScatterConGraph = true;
    info.ScatterAxisCon = QStringLiteral("Headache");
    // All three axes share one range, 0 to 10 in 5 ticks.
    for (PlotAxis* axis : {&info.LeftAxis, &info.RightAxis, &info.ScatterXAxis}) {
        axis->ShowAxis = true;
        axis->AxisNumber = 1;
        axis->MinVal = 0;
        axis->MaxVal = 10;
        axis->TicksVal = 5;
        // There is one label per tick mark, top first, so 5 ticks need 6 labels.
        axis->YLabel = QStringList {"10.0", "8.0", "6.0", "4.0", "2.0", "0.0"};
        axis->Units = QStringLiteral("cases");
    }
    info.LeftAxis.ShowRegressionLine = true;
    info.LeftAxis.CorrelationCoefficient = 0.8;
    info.LeftAxis.RegressionSlope = scatter ? 0.5 : 2;
    // For the time plot, slope 2 and intercept -4000 put the line at 0 in 2000 and at 6 in 2003,
    // inside the 0 to 10 axis.
    info.LeftAxis.RegressionYIntercept = scatter ? 1 : -4000;
    info.TimeAxis.MinVal = 2000;
    info.TimeAxis.MaxVal = 2003;
    info.TimeAxis.TimeTicksVal = 3;
    info.TimeAxis.XLabel1 = QStringList {"2000", "2001", "2002", "2003"};
    info.TimeAxis.XLabel2 = QStringList {"", "", "", ""};
    // Each side holds one line, so both tables are resized to one row.
    d.TimeSeriesCount = {1, 1};
    d.TimeSeriesLines.resize(1);
    d.ScatterLines.resize(1);
    for (int side = 0; side <= 1; ++side) {
        PlotLine& l = d.TimeSeriesLines(side, 1);
        PlotLine& x = d.ScatterLines(side, 1);
        l.Colour = side == 0 ? 255 : Surface::rgb(0, 0, 255);
        // Size 5 goes in the high byte; markers 3 and 4 go in the low byte for the left and right
        // lines.
        l.Symbol = qint16(5 * 256 + 3 + side);
        l.ShowRegressionLine = true;
        l.CorrelationCoefficient = 0.9;
        l.RegressionSlope = scatter ? 1 : 2;
        // For the time plot, 2 * 2000 - 3998 puts each line at 2 in 2000 and at 8 in 2003.
        l.RegressionYIntercept = scatter ? 0 : -3998;
        for (int i = 0; i < 12; ++i) {
            // Twelve points a quarter year apart run from 2000.1 to 2002.85, inside the 2000 to
            // 2003 time axis. The right line lies 1 above the left.
            l.Points.append(at(2000.1 + i * 0.25, 1 + i * 0.7 + side,
                qint16(i % 5 == 0    ? 0
                        : i % 5 == 3 ? 2
                                     : 1)));
            x.Points.append(at(2000.1 + i * 0.25, 2 + i * 0.6));
        }
        l.ContainsData = x.ContainsData = true;
    }
    return d;
}

void render(DrawingSurface& s, const PlotDocument& d, int override = 0, int factor = 1)
{
    // SetPlotScale runs first so that DrawPlot draws in the scale it sets from the plot info.
    SetPlotScale(s, d.PlotInfo);
    DrawPlot(s, d, false, override, factor);
}

QList<Surface::DrawOp> texts(const RecordingSurface& s, const QString& text)
{
    // Only text ops whose string matches exactly are collected.
    QList<Surface::DrawOp> out;
    for (const auto& op : s.ops(Kind::Text))
        if (op.text == text)
            out.append(op);
    return out;
}

// Non-white pixels of an image.
int inked(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++count;
    return count;
}

} // namespace

class tst_PlotRendering : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    // The scalable-font test is reset after every test function, so an override set by one test
    // never carries into the next.
    void cleanup() { SetScalableFontTest({}); }

    void plotFrame_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("secondRow");
        QTest::addColumn<QList<float>>("frame"); // top, bottom, left, right
        // Frames are in plot units, with the axes at 0 and 1. Left and right grow from -0.07 and
        // 1.07 to -0.24 and 1.24 when their axis is shown, and a second label row lowers the
        // bottom 0.06, from -0.28 to -0.34. The scatter plot stays at -0.22 even with a second
        // row.
        QTest::newRow("scatter, no axes")
            << true << false << false << true << QList<float> {1.08f, -0.22f, -0.07f, 1.07f};
        QTest::newRow("time, one row, left")
            << false << true << false << false << QList<float> {1.08f, -0.28f, -0.24f, 1.07f};
        QTest::newRow("time, two rows, both")
            << false << true << true << true << QList<float> {1.08f, -0.34f, -0.24f, 1.24f};
    }
    void plotFrame()
    {
        QFETCH(bool, scatter);
        QFETCH(bool, left);
        QFETCH(bool, right);
        QFETCH(bool, secondRow);
        QFETCH(QList<float>, frame);
        PlotInfo info;
        info.ScatterGraph = scatter;
        info.LeftAxis.ShowAxis = left;
        info.RightAxis.ShowAxis = right;
        info.TimeAxis.TimeTicksVal = 2;
        info.TimeAxis.XLabel1 = QStringList {"jan", "feb", "mar"};
        info.TimeAxis.XLabel2 = QStringList {"", secondRow ? "2001" : "", ""};
        const PlotFrame f = GetPlotFrame(info);
        const QList<float> got {f.Top, f.Bottom, f.Left, f.Right};
        // The frame is held in floats, so it is compared within 1e-6 rather than exactly.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(qAbs(got[i] - frame[i]) < 1e-6, qPrintable(QString::number(got[i])));
    }
    void bothAxesHiddenDrawsNothing()
    {
        PlotDocument d = samplePlot(false);
        d.PlotInfo.LeftAxis.ShowAxis = d.PlotInfo.RightAxis.ShowAxis = false;
        RecordingSurface s;
        render(s, d);
        // With neither vertical axis shown nothing is recorded, and the surface's font is Arial.
        QVERIFY(s.ops().isEmpty());
        QCOMPARE(s.fontName(), QStringLiteral("Arial"));
    }

    void timeAxisCaptionsAndKey_data()
    {
        QTest::addColumn<bool>("twoRows");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("keyY");
        QTest::addColumn<double>("keyRight");
        // The key sits at y -0.15 under one row of time labels and at -0.21 under two, again 0.06
        // per row. It ends 0.01 short of 1.2 when the right axis is shown and of 1.0 when it is
        // not.
        QTest::newRow("years, both axes") << false << true << "Year" << -0.15 << 1.2;
        QTest::newRow("months, left only") << true << false << "Month / Year" << -0.21 << 1.0;
    }
    void timeAxisCaptionsAndKey()
    {
        QFETCH(bool, twoRows);
        QFETCH(bool, right);
        QFETCH(QString, caption);
        QFETCH(double, keyY);
        QFETCH(double, keyRight);
        PlotDocument d = samplePlot(false);
        d.PlotInfo.RightAxis.ShowAxis = right;
        if (twoRows) {
            d.PlotInfo.TimeAxis.XLabel1 = QStringList {"nov", "dec", "jan", "feb"};
            d.PlotInfo.TimeAxis.XLabel2 = QStringList {"2000", "", "2001", ""};
        }
        RecordingSurface s(QSize(800, 600));
        render(s, d);
        QCOMPARE(texts(s, caption).size(), 1);
        const auto nondetect = texts(s, "Nondetect");
        QCOMPARE(nondetect.size(), 1);
        QCOMPARE(nondetect[0].p1.y(), keyY);
        // The surface takes the recorded op's font, so textWidth measures "Nondetect" as it was
        // drawn.
        s.setFont(nondetect[0].font);
        // The key text's x plus its width lands 0.01 short of keyRight, within 1e-9.
        QVERIFY(qAbs(nondetect[0].p1.x() + s.textWidth("Nondetect") - (keyRight - 0.01)) < 1e-9);
        QCOMPARE(texts(s, "Outlier").size(), 1);
        QCOMPARE(texts(s, "Outlier")[0].p1.y(), keyY);
        if (!twoRows) { // 2003 prints as 03
            QCOMPARE(texts(s, "03").size(), 1);
            QVERIFY(texts(s, "2003").isEmpty());
        } else {
            // The second row's "2001" is shortened to "01" like any other year.
            QCOMPARE(texts(s, "01").size(), 1); // the second row's years the same way
            QCOMPARE(texts(s, "nov").size(), 1);
        }
        // The key's markers: a plain circle for Nondetect, marker 7 for Outlier.
        QVERIFY(!s.ops(Kind::Circle).isEmpty());
    }

    void keyRules()
    {
        PlotDocument d = samplePlot(false);
        d.PlotInfo.ManualOutliers = false;
        RecordingSurface s(QSize(800, 600));
        render(s, d);
        QCOMPARE(texts(s, "Nondetect").size(), 1);
        // Without manual outliers the key keeps its Nondetect entry but drops the Outlier one.
        QVERIFY(texts(s, "Outlier").isEmpty());

        d = samplePlot(true); // a scatter plot never shows the key
        // forget clears the recorded ops, so the counts below see only the scatter plot.
        s.forget();
        render(s, d);
        QVERIFY(texts(s, "Nondetect").isEmpty());
        // The scatter plot's X caption joins ScatterAxisCon and the axis units.
        QCOMPARE(texts(s, "Headache (cases)").size(), 1);
        QCOMPARE(texts(s, "0.0").size(), 3); // X axis, left and right axes
    }

    // The axes' labels, kept with a point, are drawn with the user's decimal
    // separator: the scatter plot's X axis and both vertical axes alike.
    void axisLabelsInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("zero");
        QTest::addColumn<QString>("ten");
        QTest::newRow("C") << "C"
                           << "0.0"
                           << "10.0";
        QTest::newRow("German") << "de_DE"
                                << "0,0"
                                << "10,0";
        QTest::newRow("French") << "fr_FR"
                                << "0,0"
                                << "10,0";
    }
    void axisLabelsInTheUsersLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, zero);
        QFETCH(QString, ten);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
        RecordingSurface s(QSize(800, 600));
        render(s, samplePlot(true));
        // There are three of each label: on the X axis and on both vertical axes.
        QCOMPARE(texts(s, zero).size(), 3);
        QCOMPARE(texts(s, ten).size(), 3);
    }

    // A hidden axis counts as 12 points: the right axis alone keeps its own
    // fitted size, which a crowded left axis would lower.
    void labelSizeOfTheShownAxes()
    {
        // The left axis is crowded with 21 long labels. "8.0" appears only on the right axis,
        // whose label size is returned.
        const auto rightLabelSize = [](bool leftShown) {
            PlotDocument d = samplePlot(false);
            d.PlotInfo.LeftAxis.ShowAxis = leftShown;
            d.PlotInfo.LeftAxis.TicksVal = 20;
            d.PlotInfo.LeftAxis.YLabel = QStringList(21, QStringLiteral("123456.789"));
            RecordingSurface s(QSize(800, 600));
            render(s, d);
            return texts(s, "8.0").last().font.size;
        };
        // The right axis alone stays at 12 points or less, and with the crowded left axis shown
        // its labels come out smaller.
        const double alone = rightLabelSize(false), withLeft = rightLabelSize(true);
        QVERIFY(alone <= 12);
        QVERIFY2(withLeft < alone, qPrintable(QStringLiteral("%1 %2").arg(withLeft).arg(alone)));
    }

    // Without the right axis an X label of a scatter plot has at least 0.07.
    void scatterLabelsWithoutTheRightAxis()
    {
        const auto xLabelSize = [](bool rightShown) {
            PlotDocument d = samplePlot(true);
            d.PlotInfo.RightAxis.ShowAxis = rightShown;
            PlotAxis& x = d.PlotInfo.ScatterXAxis;
            x.TicksVal = 20;
            x.YLabel.clear();
            // The labels run from 1000.0 down to 0.0 in steps of 50, so "550.0" is the tenth.
            for (int i = 0; i <= 20; ++i)
                x.YLabel.append(QString::number(1000 - 50 * i) + ".0");
            RecordingSurface s(QSize(800, 600), 96, true); // no font switch
            render(s, d);
            return texts(s, "550.0").first().font.size;
        };
        // With the right axis hidden, the X labels are fitted at a larger size.
        QVERIFY(xLabelSize(false) > xLabelSize(true));
    }

    void timeLabelText_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("year") << "2003"
                              << "03";
        QTest::newRow("month") << "mar"
                               << "mar";
        QTest::newRow("empty") << ""
                               << "";
    }
    void timeLabelText()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        // A year such as 2003 keeps its last two digits; a month name and an empty label pass
        // through unchanged.
        QCOMPARE(TimeLabelText(label), shown);
    }

    // The title runs upwards, centred on x = axis -/+ 0.18 and on y = 0.5.
    void rotatedTitle_data()
    {
        QTest::addColumn<double>("axisX");
        QTest::addColumn<double>("direction");
        QTest::newRow("left") << 0.0 << -1.0;
        QTest::newRow("right") << 1.0 << 1.0;
    }
    void rotatedTitle()
    {
        QFETCH(double, axisX);
        QFETCH(double, direction);
        // Every face counts as scalable here, so the title is drawn rotated rather than stacked.
        SetScalableFontTest([](const DrawingSurface&) { return true; });
        RecordingSurface s(QSize(800, 600));
        // This is the frame plotFrame expects for a time plot with both axes and two rows of time
        // labels.
        s.scale(-0.24, 1.08, 1.24, -0.28);
        s.setFontSize(12);
        PlotAxis axis = samplePlot(false).PlotInfo.LeftAxis;
        DrawVerticalAxis(s, axis, axisX, 0, "Nausea\tmembers", direction, 10, 1);
        const auto rotated = s.ops(Kind::RotatedText);
        QCOMPARE(rotated.size(), 1);
        const Surface::DrawOp& op = rotated[0];
        QCOMPARE(op.text, QStringLiteral("Nausea (cases)"));
        QCOMPARE(op.angle, 90.0);
        // Recorder metrics: a character is half the size wide, a line 1.25 high.
        const double pxPerPt = 96.0 / 72.0;
        const double length = op.text.size() * op.font.size * 0.5 * pxPerPt;
        const double band = op.font.size * 1.25 * pxPerPt;
        const QPoint anchor = op.devicePoints.value(0);
        // The text runs upward from its anchor, with device y growing downward. Its centre
        // therefore lies half a line to the right of the anchor and half its length above it.
        const QPointF centre = s.fromDevice(anchor.x() + band / 2, anchor.y() - length / 2);
        QVERIFY2(qAbs(centre.x() - (axisX + direction * 0.18)) < 0.004,
            qPrintable(QString::number(centre.x())));
        QVERIFY2(qAbs(centre.y() - 0.5) < 0.004, qPrintable(QString::number(centre.y())));
        // Its length fits the axis.
        QVERIFY(length <= s.toDevice(0, 0).y() - s.toDevice(0, 1).y() + 1);
        // Ticks: the one at the bottom carries the minimum's label.
        QCOMPARE(texts(s, "0.0").size(), 1);
        // The bottom label's recorded y is half its height below 0, which centres it on the tick
        // at the minimum.
        QVERIFY(qAbs(texts(s, "0.0")[0].p1.y() - (0 - s.textHeight("0.0") / 2)) < 1e-9);
    }

    // An axis whose values have no unit names its item alone: no empty
    // brackets, on a vertical axis (rotated or stacked) or a scatter plot's X.
    void anAxisWithoutAUnitShowsNoBrackets_data()
    {
        QTest::addColumn<QString>("units");
        // Units made of a single blank count as no unit, the same as empty units.
        QTest::newRow("blank") << " ";
        QTest::newRow("empty") << "";
    }
    void anAxisWithoutAUnitShowsNoBrackets()
    {
        QFETCH(QString, units);
        PlotDocument d = samplePlot(true);
        for (PlotAxis* axis :
            {&d.PlotInfo.LeftAxis, &d.PlotInfo.RightAxis, &d.PlotInfo.ScatterXAxis})
            axis->Units = units;
        SetScalableFontTest([](const DrawingSurface&) { return true; });
        RecordingSurface rotated(QSize(800, 600));
        render(rotated, d);
        // The X caption is ScatterAxisCon alone, with no unit after it.
        QCOMPARE(texts(rotated, "Headache").size(), 1);
        for (const auto& op : rotated.ops(Kind::RotatedText))
            QVERIFY2(!op.text.contains(QLatin1Char('(')), qPrintable(op.text));
        // At least one rotated title must be drawn, or the loop above would pass on nothing.
        QVERIFY(!rotated.ops(Kind::RotatedText).isEmpty());

        // Now no face counts as scalable, so the left title is drawn one character at a time.
        SetScalableFontTest([](const DrawingSurface&) { return false; });
        RecordingSurface stacked(QSize(800, 600));
        stacked.scale(-0.24, 1.08, 1.24, -0.28);
        DrawVerticalAxis(stacked, d.PlotInfo.LeftAxis, 0, 0, "Nausea\tmembers", -1, 12, 1);
        QString title;
        for (const auto& op : stacked.ops(Kind::Text))
            if (op.text.size() == 1 && !op.text.front().isDigit() && op.text != QLatin1String("."))
                title += op.text;
        // The title is "Nausea" with no blank or brackets after it.
        QCOMPARE(title, QStringLiteral("Nausea"));
    }

    void stackedTitleOnAnUnscalableFace()
    {
        SetScalableFontTest([](const DrawingSurface&) { return false; });
        RecordingSurface s(QSize(800, 600));
        s.scale(-0.24, 1.08, 1.24, -0.28);
        PlotAxis axis;
        axis.Units = QStringLiteral("cases");
        axis.TicksVal = 1;
        axis.YLabel = QStringList {"1", "0"};
        // An empty item leaves the units alone as the title.
        DrawVerticalAxis(s, axis, 0, 0, "", -1, 12, 1);
        QVERIFY(s.ops(Kind::RotatedText).isEmpty());
        const QString title = QStringLiteral("cases");
        const auto ops = s.ops(Kind::Text);
        // The title's characters are recorded first, ahead of the tick labels.
        QVERIFY(ops.size() >= title.size());
        for (int c = 0; c < title.size(); ++c) {
            const Surface::DrawOp& op = ops[c];
            QCOMPARE(op.text, title.mid(c, 1));
            // The characters step down evenly from the top: with 5 letters they sit at y 0.8, 0.6,
            // 0.4, 0.2 and 0.0.
            QVERIFY(qAbs(op.p1.y() - (1.0 - double(c + 1) / title.size())) < 1e-9);
            s.setFont(op.font);
            // Each character is centred on x -0.18, the axis at 0 moved 0.18 in direction -1.
            QVERIFY(qAbs(op.p1.x() + s.textWidth(op.text) / 2 - -0.18) < 1e-9);
        }
    }

    // Labels fitted below 7 points go to "Small Fonts" on a window, never on
    // the printer.
    void smallFonts_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<QString>("face");
        QTest::newRow("window") << false << "Small Fonts";
        QTest::newRow("printer") << true << "Arial";
    }
    void smallFonts()
    {
        QFETCH(bool, printer);
        QFETCH(QString, face);
        // Every face except "Small Fonts" counts as scalable.
        SetScalableFontTest([](const DrawingSurface& s) { return s.fontName() != "Small Fonts"; });
        PlotDocument d = samplePlot(false);
        PlotAxis& axis = d.PlotInfo.LeftAxis;
        // Forty ticks with 41 long labels on a 400 by 300 surface push the fitted size below 7
        // points.
        axis.TicksVal = 40;
        axis.YLabel.clear();
        for (int i = 0; i <= 40; ++i)
            axis.YLabel.append(QString::number(1000 - i * 25) + ".5");
        // The right axis gets the same labels, so "1000.5" is drawn twice.
        d.PlotInfo.RightAxis = axis;
        // The third argument marks the recording surface as a printer or not.
        RecordingSurface s(QSize(400, 300), 96, printer);
        render(s, d);
        const auto label = texts(s, "1000.5");
        QCOMPARE(label.size(), 2);
        QCOMPARE(label[0].font.name, face);
        QVERIFY(label[0].font.size < 7);
        // On the window the right axis then finds "Small Fonts", an unscalable
        // face here, and stacks its title; the left one was rotated.
        QCOMPARE(s.ops(Kind::RotatedText).size(), printer ? 2 : 1);
        // After drawing, the surface's font is back to Arial.
        QCOMPARE(s.fontName(), QStringLiteral("Arial"));
    }

    // Each kind of plot on the window surface (PNG) and on the printer (PDF,
    // common marker size 3, pens twice as wide), read back as pictures.
    void smokeTest_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::newRow("time series") << false;
        QTest::newRow("scatter plot") << true;
    }
    void smokeTest()
    {
        QFETCH(bool, scatter);
        const PlotDocument d = samplePlot(scatter);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        ImageSurface window(QSize(800, 600), 96);
        render(window, d);
        const QString png = dir.filePath("plot.png");
        QVERIFY(window.image().save(png));
        QImage back(png);
        QVERIFY(!back.isNull());
        // More than 2000 non-white pixels shows that the plot was drawn, without fixing its exact
        // look.
        QVERIFY(inked(back) > 2000);

        const QString pdf = dir.filePath("plot.pdf");
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            QPainter painter(&writer);
            PrinterSurface printer(painter, writer);
            render(printer, d, 3, 2);
        }
        QProcess toppm;
        toppm.start("pdftoppm", {"-png", "-r", "50", "-singlefile", pdf, dir.filePath("page")});
        // This waits up to a minute. It also returns false if pdftoppm could not be started.
        QVERIFY(toppm.waitForFinished(60000));
        QCOMPARE(toppm.exitCode(), 0);
        const QImage page(dir.filePath("page.png"));
        QVERIFY(!page.isNull());
        QVERIFY(inked(page) > 2000);
    }
};

// QTEST_MAIN creates a full application object, which the window and printer surfaces draw under.
QTEST_MAIN(tst_PlotRendering)
#include "tst_PlotRendering.moc"
