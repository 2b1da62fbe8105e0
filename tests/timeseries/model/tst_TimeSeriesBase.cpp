// Tests of the plot model: axis defaults from the settings, the line tables,
// deep copies of the axis settings and TextBeforeTab.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "timeseries/model/PlotDocument.h"
#include "timeseries/model/TimeSeriesBase.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace TimeSeriesBase;

class tst_TimeSeriesBase : public QObject {
    Q_OBJECT
private:
    // Holds the ini files that iniFile writes. QTemporaryDir removes the directory when the test
    // object is destroyed.
    QTemporaryDir dir;
    // Each call writes a new file (plot1.ini, plot2.ini, ...) with a [TimeSeries] header, so data
    // rows never read a file left by an earlier row.
    QString iniFile(const QByteArray& body)
    {
        static int count = 0;
        const QString path = dir.filePath(QStringLiteral("plot%1.ini").arg(++count));
        TestEnvironment::writeFile(path, "[TimeSeries]\r\n" + body);
        return path;
    }

private slots:
    // The German locale stays in force for every later test, so each number read there must still
    // parse with a point.
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(dir.isValid());
        // Settings are read with "." whatever the user's separator.
        QLocale::setDefault(QLocale(QLocale::German));
    }

    // With no keys, every axis field keeps its default: 0 and 100 manual limits, 10 manual ticks,
    // and the time range from January 1990 to December 2002.
    void defaultsOfAnEmptySection()
    {
        PlotInfo info;
        LoadDefaultAxesFromIni(info, iniFile(""), QStringLiteral("TimeSeries"));
        // All three value axes share the same defaults.
        for (const PlotAxis* axis : {&info.LeftAxis, &info.RightAxis, &info.ScatterXAxis}) {
            QCOMPARE(axis->Min, qint32(LimitZero));
            QCOMPARE(axis->ManualMinVal, 0.0);
            QCOMPARE(axis->Max, qint32(LimitFitData));
            QCOMPARE(axis->ManualMaxVal, 100.0);
            QCOMPARE(axis->Ticks, qint32(TicksAuto));
            QCOMPARE(axis->ManualTicksVal, 10.0);
            QCOMPARE(axis->TicksVal, 0.0);
            QVERIFY(!axis->ShowAxis);
            QVERIFY(axis->YLabel.isEmpty());
        }
        const TimeAxis& t = info.TimeAxis;
        QCOMPARE(t.TimeEntry, qint32(LimitFitData));
        QCOMPARE(t.TimeYearStart, qint16(1990));
        QCOMPARE(t.TimeYearEnd, qint16(2002));
        QCOMPARE(t.TimeMonthStart, qint16(1));
        QCOMPARE(t.TimeMonthEnd, qint16(12));
        QCOMPARE(t.TimeTicks, qint32(TicksAuto));
        QCOMPARE(t.ManualTimeTicksVal, 10.0);
        QCOMPARE(t.TimeTicksVal, qint16(0));
    }

    // Every key of the section, one value each, reaches its own field.
    void everyKeyReachesItsField()
    {
        PlotInfo info;
        // Words are given in mixed case. RightMax is left out, so it keeps its default.
        LoadDefaultAxesFromIni(info,
            iniFile("LeftMin=Manual\r\nLeftMinVal=2.5\r\nLeftMax=Zero\r\nLeftMaxVal=7.25\r\n"
                    "LeftTicks=Manual\r\nLeftTicksVal=12\r\n"
                    "RightMin=fit data\r\nRightMaxVal=50\r\nRightTicksVal=4\r\n"
                    "ScatterXMin=Fixed\r\nScatterXMax=Manual\r\nScatterXMinVal=-3\r\n"
                    "TimeEntry=Manual\r\nTimeYearStart=1995\r\nTimeYearEnd=2001\r\n"
                    "TimeMonthStart=3\r\nTimeMonthEnd=9\r\nTimeTicks=manual\r\n"
                    "TimeTicksVal=6\r\n"),
            QStringLiteral("TimeSeries"));
        QCOMPARE(info.LeftAxis.Min, qint32(LimitManual));
        QCOMPARE(info.LeftAxis.ManualMinVal, 2.5);
        QCOMPARE(info.LeftAxis.Max, qint32(LimitZero));
        QCOMPARE(info.LeftAxis.ManualMaxVal, 7.25);
        QCOMPARE(info.LeftAxis.Ticks, qint32(TicksManual));
        QCOMPARE(info.LeftAxis.ManualTicksVal, 12.0);
        // LeftTicksVal=12 goes to ManualTicksVal; TicksVal is left at 0. Likewise RightTicksVal=4
        // goes to ManualTicksVal and TimeTicksVal=6 to ManualTimeTicksVal.
        QCOMPARE(info.LeftAxis.TicksVal, 0.0);
        QCOMPARE(info.RightAxis.Min, qint32(LimitFitData));
        QCOMPARE(info.RightAxis.ManualMaxVal, 50.0);
        QCOMPARE(info.RightAxis.ManualTicksVal, 4.0);
        QCOMPARE(info.RightAxis.Max, qint32(LimitFitData)); // default
        QCOMPARE(info.ScatterXAxis.Min, qint32(LimitFixed));
        QCOMPARE(info.ScatterXAxis.Max, qint32(LimitManual));
        QCOMPARE(info.ScatterXAxis.ManualMinVal, -3.0);
        QCOMPARE(info.TimeAxis.TimeEntry, qint32(LimitManual));
        QCOMPARE(info.TimeAxis.TimeYearStart, qint16(1995));
        QCOMPARE(info.TimeAxis.TimeYearEnd, qint16(2001));
        QCOMPARE(info.TimeAxis.TimeMonthStart, qint16(3));
        QCOMPARE(info.TimeAxis.TimeMonthEnd, qint16(9));
        QCOMPARE(info.TimeAxis.TimeTicks, qint32(TicksManual));
        QCOMPARE(info.TimeAxis.ManualTimeTicksVal, 6.0);
    }

    // The limit words map as Zero 0, Fixed 1, fit data 2, Manual 3, and the tick words as Auto 0,
    // Manual 1, ignoring case. A longer word such as "Manual mode" or "Manually", an unknown word
    // or an empty value gives 0.
    void modeAndTickWords_data()
    {
        QTest::addColumn<QByteArray>("minWord");
        QTest::addColumn<qint32>("mode");
        QTest::addColumn<QByteArray>("ticksWord");
        QTest::addColumn<qint32>("ticks");
        QTest::newRow("lower-case fit data")
            << QByteArray("fit data") << 2 << QByteArray("MANUAL") << 1;
        QTest::newRow("longer word")
            << QByteArray("Manual mode") << 0 << QByteArray("Manually") << 0;
        QTest::newRow("fixed") << QByteArray("Fixed") << 1 << QByteArray("Auto") << 0;
        QTest::newRow("zero") << QByteArray("ZERO") << 0 << QByteArray("manual") << 1;
        QTest::newRow("unknown") << QByteArray("Largest") << 0 << QByteArray("") << 0;
        QTest::newRow("manual") << QByteArray("manual") << 3 << QByteArray("Auto") << 0;
    }
    void modeAndTickWords()
    {
        QFETCH(QByteArray, minWord);
        QFETCH(qint32, mode);
        QFETCH(QByteArray, ticksWord);
        QFETCH(qint32, ticks);
        // The two keys go into a file of their own for each row.
        const QString file = iniFile("LeftMin=" + minWord + "\r\nLeftTicks=" + ticksWord + "\r\n");
        PlotInfo info;
        LoadDefaultAxesFromIni(info, file, QStringLiteral("TimeSeries"));
        QCOMPARE(info.LeftAxis.Min, mode);
        QCOMPARE(info.LeftAxis.Ticks, ticks);
    }

    // An empty file name reads the program's own settings store.
    void readsTheSettingsStore()
    {
        // RightMinVal goes into the store and is read back through the empty file name, while
        // LeftMaxVal, never stored, keeps its default of 100.
        INISettings::SaveINISetting(
            QStringLiteral("TimeSeries"), QStringLiteral("RightMinVal"), QStringLiteral("1.5"));
        PlotInfo info;
        LoadDefaultAxesFromIni(info, QString(), QStringLiteral("TimeSeries"));
        QCOMPARE(info.RightAxis.ManualMinVal, 1.5);
        QCOMPARE(info.LeftAxis.ManualMaxVal, 100.0);
    }

    // A new document has no lines on either side, and both side counts are 0.
    void newDocumentAndLineTables()
    {
        PlotDocument document;
        QCOMPARE(document.TimeSeriesLines.upperBound(), 0);
        QCOMPARE(document.ScatterLines.upperBound(), 0);
        QCOMPARE(document.TimeSeriesCount[0], qint16(0));
        QCOMPARE(document.TimeSeriesCount[1], qint16(0));

        // Three lines on the left, one on the right: the table grows to 3 and
        // keeps what it held.
        PlotLines& lines = document.TimeSeriesLines;
        // The table is indexed by side 0 or 1 and by a line number from 1. Resizing keeps what it
        // held; shrinking back to 1 still keeps (0,1) and (1,1).
        lines.resize(1);
        lines(0, 1).Well = QStringLiteral("A");
        lines.resize(3);
        QCOMPARE(lines.upperBound(), 3);
        QCOMPARE(lines(0, 1).Well, QStringLiteral("A"));
        lines(0, 3).Well = QStringLiteral("C");
        lines(1, 1).Well = QStringLiteral("R");
        lines.resize(1);
        QCOMPARE(lines(0, 1).Well, QStringLiteral("A"));
        QCOMPARE(lines(1, 1).Well, QStringLiteral("R"));

        // A fresh line has no points, a coefficient of -2.0 and no date selections.
        const PlotLine line;
        QCOMPARE(line.pointCount(), 0);
        QCOMPARE(line.CorrelationCoefficient, -2.0);
        QVERIFY(!line.DateSelections);
    }

    // A scatter companion holds its line's very date selections.
    void dateSelectionsAreShared()
    {
        PlotDocument document;
        document.TimeSeriesLines.resize(1);
        document.ScatterLines.resize(1);
        PlotLine& line = document.TimeSeriesLines(0, 1);
        // Both lines hold the same shared_ptr, so a row added through one shows through the other.
        line.DateSelections = std::make_shared<MemoryRecordset>();
        document.ScatterLines(0, 1).DateSelections = line.DateSelections;
        line.DateSelections->rows.append(QSqlRecord());
        QCOMPARE(document.ScatterLines(0, 1).DateSelections->rows.size(), 1);
    }

    // The Plot Options dialog edits a copy of a window's settings; the copy
    // shares no labels with the window's.
    void settingsCopiesAreDeep()
    {
        PlotInfo window;
        window.LeftAxis.YLabel = QStringList {"10", "5", "0"};
        window.TimeAxis.XLabel1 = QStringList {"jan"};
        // The copy's QStringLists detach when written, so editing the copy must leave the window's
        // labels as they were.
        PlotInfo edited = window;
        edited.LeftAxis.YLabel[0] = QStringLiteral("99");
        edited.TimeAxis.XLabel1.append(QStringLiteral("feb"));
        QCOMPARE(window.LeftAxis.YLabel[0], QStringLiteral("10"));
        QCOMPARE(window.TimeAxis.XLabel1.size(), 1);
    }

    // TextBeforeTab gives the text before the tab, or the whole text when there is none; a leading
    // tab gives an empty result.
    void textBeforeTab_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no tab") << "Nausea"
                                << "Nausea";
        QTest::newRow("group") << "Liver group\t'a','b'"
                               << "Liver group";
        QTest::newRow("leading tab") << "\tx"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void textBeforeTab()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextBeforeTab(text), expected);
    }
};

QTEST_GUILESS_MAIN(tst_TimeSeriesBase)
#include "tst_TimeSeriesBase.moc"
