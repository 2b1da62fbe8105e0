// Tests of the power-chart data: the index and reader of power files, the
// power colours and the power-chart print settings.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/INISettings.h"
#include "app/StringUtils.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/PowerBase.h"

#include <QTest>

using namespace PowerBase;

namespace {

// Seven lines that precede the records in every power file written here.
const QStringList Header {"h1", "h2", "h3", "h4", "h5", "h6", "h7"};

// A data line of the shift files: columns 1-5 the shift, 6-15 the power.
QString ShiftLine(double shift, double power, const QString& flag = QString())
{
    // Shift in 5 columns with one decimal, power in 10 with two, and any flag straight after
    // column 15.
    return QStringLiteral("%1%2").arg(shift, 5, 'f', 1).arg(power, 10, 'f', 2) + flag;
}

// A data line of cpower2.out: label 1-6, concentration 8-15, power 23-32.
QString ConcentrationLine(const QString& label, double concentration, double power)
{
    // Label padded to 6, a space, concentration in 8 columns with 3 decimals, 7 spaces, then power
    // in 10 columns.
    return label.leftJustified(6) + QLatin1Char(' ')
        + QStringLiteral("%1").arg(concentration, 8, 'f', 3) + QString(7, u' ')
        + QStringLiteral("%1").arg(power, 10, 'f', 2);
}

// Six lines for shifts 0 to 5; powers missing from the list read as 0 through value().
QStringList ShiftRecord(const QList<double>& powers)
{
    QStringList lines;
    for (int k = 0; k < 6; ++k)
        lines << ShiftLine(k, powers.value(k));
    return lines;
}

// Four header lines (title, name, units, location) then six data lines with powers 10 to 60.
QStringList ConcentrationRecord(const QString& title, const QList<double>& concentrations,
    const QStringList& labels = {"0.25X", "0.50X", "1.00X", "1.50X", "2.00X", "2.50X"})
{
    QStringList lines {title, QStringLiteral("zinc in groundwater"), QStringLiteral("  mg/l  "),
        QStringLiteral("MW-1")};
    for (int k = 0; k < 6; ++k)
        lines << ConcentrationLine(labels.at(k), concentrations.value(k), 10.0 * (k + 1));
    return lines;
}

} // namespace

class tst_PowerBase : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test and resets the work folder, so files never carry over between
    // tests.
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(folder.reset()); }

    void headerLinesOnlyGiveNoRecord()
    {
        const QString path = write("power1.out", Header);
        GraphIndex index;
        // The preset row and count of 5 show that a file of header lines only clears both and
        // still succeeds.
        index.append(GraphIndexRow {});
        int count = 5;
        QVERIFY(BuildPowerIndex(path, index, count));
        QCOMPARE(count, 0);
        QCOMPARE(index.count(), 0);
    }

    // A missing file succeeds and leaves the index and count as they were.
    void aMissingFileLeavesTheIndexAlone()
    {
        GraphIndex index;
        index.append(GraphIndexRow {});
        int count = 1;
        QVERIFY(BuildPowerIndex(folder.file("power1.out"), index, count));
        QCOMPARE(count, 1);
        QCOMPARE(index.count(), 1);
    }

    void indexAndReadShiftRecords()
    {
        const QStringList second = ShiftRecord({5, 10, 30, 60, 85, 95});
        // The second record's first line is replaced by one with power 7 and a "*" flag, so its
        // powers are 7, 10, 30, 60, 85, 95.
        const QString path = write("power2.out",
            Header + ShiftRecord({1, 2, 3, 4, 5, 6}) + QStringList {ShiftLine(0, 7, "*")}
                + second.mid(1));
        GraphIndex index;
        int count = 0;
        QVERIFY(BuildPowerIndex(path, index, count));
        QCOMPARE(count, 2);
        // Index rows are numbered from 1.
        QCOMPARE(index.row(1).Title, QStringLiteral("Statistical Power"));
        QCOMPARE(index.row(2).Subtitle, QStringLiteral("Statistical Power"));
        QCOMPARE(index.row(1).Status, 0);

        PowerChartRecord r;
        // The display name carries a folder and upper case; the data is read from path at the
        // position the index stored for row 2.
        QVERIFY(ReadPowerFile(
            r, QStringLiteral("/some/folder/POWER2.OUT"), path, index.row(2).Position));
        QCOMPARE(r.Kind, 1);
        QCOMPARE(r.Title, QStringLiteral("False Positive and False Negative Rates for Current"));
        QCOMPARE(r.Subtitle, QStringLiteral("Intra-Well Control Charts Monitoring Program"));
        QCOMPARE(r.XCaption, QStringLiteral("S. D. Units"));
        QCOMPARE(r.YCaption, QStringLiteral("Power %"));
        // Y labels run from 100 at index 0 down to 0 at index 10; X labels step by 0.5.
        QCOMPARE(r.YLabels[0], QStringLiteral("100."));
        QCOMPARE(r.YLabels[10], QStringLiteral("0."));
        QCOMPARE(r.XLabels[1], QStringLiteral("0.5"));
        QCOMPARE(r.XLabels[10], QStringLiteral("5.0"));
        // The flag character after the first power is dropped.
        QCOMPARE(r.Curve[1].Y, 0.07f);
        // Points 1 to 6 hold the six shifts divided by 5: shift 2 at index 3 is 0.4.
        QCOMPARE(r.Curve[3].X, 2 / 5.f);
        QCOMPARE(r.Curve[6].Y, 0.95f);
        // Point 0 is extended in a straight line from points 1 and 2; point 7 lies at x 1.2 and
        // repeats the last power.
        QCOMPARE(r.Curve[0].X, 2 * r.Curve[1].X - r.Curve[2].X);
        QCOMPARE(r.Curve[0].Y, 2 * r.Curve[1].Y - r.Curve[2].Y);
        QCOMPARE(r.Curve[7].X, 1.2f);
        QCOMPARE(r.Curve[7].Y, r.Curve[6].Y);
        QVERIFY(PowerChartHasData(r));
    }

    void programTitles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("1") << "power1.out"
                           << "Upgradient vs. Downgradient Monitoring Program";
        QTest::newRow("3") << "Power3.out"
                           << "Intra-Well Sublist Control Charts Program";
        QTest::newRow("4") << "power4.out"
                           << "Intra-Well Prediction Limits Monitoring Program";
        QTest::newRow("5") << "power5.out"
                           << "Intra-Well Sublist Prediction Limits Program";
        // A drive prefix before the name still selects its subtitle; an unlisted number gets the
        // default one.
        QTest::newRow("c1") << "C:cpower1.out"
                            << "Comparison to Background Program";
        QTest::newRow("other") << "power9.out"
                               << "Detection Monitoring Program";
    }
    void programTitles()
    {
        QFETCH(QString, name);
        QFETCH(QString, subtitle);
        // Every row reads the same file, so only the name passed to ReadPowerFile changes the
        // subtitle.
        const QString path = write("any.out", Header + ShiftRecord({0, 0, 0, 0, 0, 0}));
        GraphIndex index;
        int count = 0;
        QVERIFY(BuildPowerIndex(path, index, count));
        PowerChartRecord r;
        QVERIFY(ReadPowerFile(r, name, path, index.row(1).Position));
        QCOMPARE(r.Subtitle, subtitle);
        // A record of zeros holds no power values.
        QVERIFY(!PowerChartHasData(r));
    }

    void concentrationRecords()
    {
        // The first title ends in " A" followed by spaces; the second ends in a lowercase "a"
        // joined to the word.
        const QString path = write("cpower2.out",
            Header + ConcentrationRecord("POWER CURVE FOR ZINC   A   ", {0.5, 1, 2, 3, 4, 5})
                + ConcentrationRecord("POWER CURVE FOR Zinca", {0, 0, 0, 0, 0, 0}));
        GraphIndex index;
        int count = 0;
        QVERIFY(BuildPowerIndex(path, index, count));
        QCOMPARE(count, 2);
        // The index takes its title from the record's second line and its subtitle from its
        // fourth.
        QCOMPARE(index.row(1).Title, QStringLiteral("zinc in groundwater"));
        QCOMPARE(index.row(1).Subtitle, QStringLiteral("MW-1"));

        PowerChartRecord r;
        QVERIFY(ReadPowerFile(r, QStringLiteral("CPOWER2.OUT"), path, index.row(1).Position));
        QCOMPARE(r.Kind, 2);
        // A title ending in "A" loses it.
        QCOMPARE(r.Title, StringUtils::TitleCase(QStringLiteral("POWER CURVE FOR ZINC")));
        // The units line is stored without its surrounding spaces.
        QCOMPARE(r.Header3, QStringLiteral("mg/l"));
        QCOMPARE(r.Subtitle,
            StringUtils::TitleCase(QStringLiteral("zinc in groundwater")) + " at Location MW-1");
        QCOMPARE(r.XCaption, QStringLiteral("True Concentration as fraction of Standard"));
        QCOMPARE(r.XLabels[4], QStringLiteral("1.00X"));
        // MaxX and MinX are the largest and smallest concentrations; StandardX 2 is the
        // concentration on the "1.00X" line.
        QCOMPARE(r.MaxX, 5.f);
        QCOMPARE(r.MinX, 0.5f);
        QCOMPARE(r.StandardX, 2.f);
        // X values are concentrations divided by MaxX (0.5 / 5 = 0.1) and Y values powers divided
        // by 100 (20 gives 0.2).
        QCOMPARE(r.Curve[1].X, 0.1f);
        QCOMPARE(r.Curve[6].X, 1.f);
        QCOMPARE(r.Curve[2].Y, 0.2f);

        // "a" is no flag: it stays. All concentrations 0: unscaled, MaxX from
        // the sixth label, no standard.
        QVERIFY(ReadPowerFile(r, QStringLiteral("cpower2.out"), path, index.row(2).Position));
        QCOMPARE(r.Title, StringUtils::TitleCase(QStringLiteral("POWER CURVE FOR Zinca")));
        QVERIFY(r.Title.endsWith(QLatin1String("a"), Qt::CaseInsensitive));
        QCOMPARE(r.Curve[3].X, 0.f);
        // With every concentration 0, MaxX 2.5 comes from the "2.50X" label.
        QCOMPARE(r.MaxX, 2.5f);
        QCOMPARE(r.StandardX, 0.f);
    }

    void unreadableFiles()
    {
        // Records each prompt shown while it exists, so its title, icon and text can be checked.
        ScriptedPrompts prompts;
        // A record cut short: the index is emptied and the user told.
        const QString path
            = write("power1.out", Header + ShiftRecord({1, 2, 3, 4, 5, 6}).mid(0, 4));
        GraphIndex index;
        index.append(GraphIndexRow {});
        int count = 3;
        QVERIFY(!BuildPowerIndex(path, index, count));
        QCOMPARE(count, 0);
        QCOMPARE(index.count(), 0);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.at(0).title, QStringLiteral("Error reading file ") + path);
        QCOMPARE(prompts.shown.at(0).icon, Prompt::Icon::Exclamation);
        // The position in the message is one past the file's size.
        const qint64 size = QFileInfo(path).size();
        QCOMPARE(prompts.shown.at(0).text,
            QStringLiteral("Unable to read data file at position %1.\rRe-run the analysis and if "
                           "the problem recurs, \rcontact Arbelon Systems.")
                .arg(size + 1));

        // A field that is no number, and a missing file.
        const QString bad = write("power3.out", Header + QStringList {"  1.0      abc"});
        PowerChartRecord r;
        // The name argument, not the path, goes into the prompt's title.
        QVERIFY(!ReadPowerFile(r, bad, bad, 0));
        QCOMPARE(prompts.shown.last().title, QStringLiteral("Error reading file power3.out"));
        QVERIFY(!ReadPowerFile(r, "power4.out", folder.file("power4.out"), 0));
        QCOMPARE(prompts.shown.last().title, QStringLiteral("Error reading file power4.out"));
        // The missing file adds the third prompt.
        QCOMPARE(prompts.shown.size(), 3);
    }

    void colours()
    {
        // No settings file exists yet; reading replaces the preset 255 with the default values.
        const QString store = folder.file("job.ini");
        PowerColourTable table;
        table[0] = 255;
        ReadPowerColours(table, store);
        QCOMPARE(table[0], 16711680);
        QCOMPARE(table[1], 12632256);
        table[0] = 65280;
        // A negative value must survive the save and read.
        table[1] = -5;
        SavePowerColours(table, store);
        PowerColourTable back;
        ReadPowerColours(back, store);
        QVERIFY(back == table);

        // An entry that is no number falls back to its default, while 123 is still read for the
        // second colour.
        INISettings::SaveINISetting("StatPower", "Colors", "abc,123", store);
        ReadPowerColours(back, store);
        QCOMPARE(back[0], 16711680);
        QCOMPARE(back[1], 123);
    }

    void lineThickness_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        // 0 reads as 1 and 12 as 9, while 5 is kept.
        QTest::newRow("0 is 1") << "0" << 1;
        QTest::newRow("12 is 9") << "12" << 9;
        QTest::newRow("5") << "5" << 5;
    }
    void lineThickness()
    {
        QFETCH(QString, stored);
        QFETCH(int, read);
        const QString store = folder.file("job.ini");
        INISettings::SaveINISetting("StatPowerPrint", "LineThick", stored, store);
        StatPowerPrintSettings s;
        ReadWriteStatPowerPrintSettings(SettingsDirection::Read, s, store);
        QCOMPARE(int(s.LineThick), read);
    }

    void printSettingsReadBackAsWritten()
    {
        const QString store = folder.file("job.ini");
        StatPowerPrintSettings s;
        // With no settings file, the defaults are read.
        ReadWriteStatPowerPrintSettings(SettingsDirection::Read, s, store);
        QCOMPARE(s.Across, 1);
        QCOMPARE(s.Filter, -1);
        QCOMPARE(s.LineThick, 2);
        QCOMPARE(s.Isolate, 0);
        s.Across = 3;
        s.Down = 2;
        s.Isolate = 1;
        s.ShowGrid = 1;
        s.Filter = 0;
        s.LineThick = 7;
        s.Colours[1] = 42;
        ReadWriteStatPowerPrintSettings(SettingsDirection::Write, s, store);
        StatPowerPrintSettings back;
        ReadWriteStatPowerPrintSettings(SettingsDirection::Read, back, store);
        QCOMPARE(back.Across, 3);
        QCOMPARE(back.Down, 2);
        QCOMPARE(back.Isolate, 1);
        QCOMPARE(back.ShowGrid, 1);
        QCOMPARE(back.Filter, 0);
        QCOMPARE(back.LineThick, 7);
        QCOMPARE(back.Colours[1], 42);
        const QByteArray ini = TestEnvironment::readFile(store);
        // Filter 0 and Isolate 1 are stored as words, not numbers.
        QVERIFY(ini.contains("Filter=Selected"));
        QVERIFY(ini.contains("Isolate=True"));
    }

private:
    QString write(const char* name, const QStringList& lines)
    {
        // Lines end in CRLF, including the last, and are written as UTF-8; the full path is
        // returned.
        folder.write(QString::fromLatin1(name), (lines.join("\r\n") + "\r\n").toUtf8());
        return folder.file(QString::fromLatin1(name));
    }

    // Reset before every test by init.
    WorkFolder folder;
};

QTEST_GUILESS_MAIN(tst_PowerBase)
#include "tst_PowerBase.moc"
