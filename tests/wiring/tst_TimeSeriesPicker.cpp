// tst_TimeSeriesPicker: once the program is wired, the time-series window's
// regression summary opens the record picker on its table with the summary's
// caption and instructions, and the picker's OK writes the ticks back into
// the plot while Cancel leaves the plot as it was.
#include "SeriesFixture.h"
#include "TestEnvironment.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "maintenance/forms/frmSamplePicker.h"
#include "platform/ScriptedPrompts.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"
#include "wiring/ProgramWiring.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class tst_TimeSeriesPicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }
    void summaryOpensThePicker_data();
    void summaryOpensThePicker();

private:
    QTemporaryDir dir;
    std::unique_ptr<SeriesFixture::FakeSource> source;
};

void tst_TimeSeriesPicker::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
    ProgramState::Current().userDataFolder = dir.path() + QLatin1Char('/');
    RegisterTimeSeriesWindow();
    TimeSeriesService::SetReader(SeriesFixture::readRows);
    source = std::make_unique<SeriesFixture::FakeSource>();
    TimeSeriesService::SetSource(source.get());
}

void tst_TimeSeriesPicker::summaryOpensThePicker_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK writes the ticks back") << true;
    QTest::newRow("Cancel leaves the plot") << false;
}

void tst_TimeSeriesPicker::summaryOpensThePicker()
{
    QFETCH(bool, ok);
    ScriptedPrompts prompts;
    frmMain main;
    ProgramWiring::Install(main);

    const QString path = dir.filePath(QStringLiteral("summary.TS"));
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(VIGITRAX_FIXTURES_TS "/TimeSeries.TS"), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto w = std::make_unique<frmTimeChild>();
    QVERIFY(w->OpenFile(path));
    const bool before = w->Document.TimeSeriesLines(0, 2).ShowRegressionLine;

    QString caption, instructions;
    int help = 0;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<frmSamplePicker*>(QApplication::activeModalWidget());
        if (!picker)
            return;
        opened = true;
        caption = picker->windowTitle();
        instructions = picker->instructions();
        help = picker->property("HelpContextID").toInt();
        // Flip the tick of every row, as a user clicking down the check column.
        for (QSqlRecord& row : picker->recordset()->rows) {
            const int check = row.indexOf(QStringLiteral("chkShow Line"));
            row.setValue(check, !row.value(check).toBool());
        }
        picker->findChild<QPushButton*>(ok ? QStringLiteral("cmdOK") : QStringLiteral("cmdCancel"))
            ->click();
    });
    w->mnuSummary_Click();

    QVERIFY(opened);
    QCOMPARE(caption, QStringLiteral("Regression Statistics for Time Series: summary.TS"));
    QCOMPARE(instructions,
        QStringLiteral(
            "Use the checkbox in the leftmost column to control display of regression lines."));
    QCOMPARE(help, 43200);
    QCOMPARE(w->Document.TimeSeriesLines(0, 2).ShowRegressionLine, ok ? !before : before);
    w->Document.FileName.clear();
    w->Document.TimeSeriesCount = {0, 0};
    w->close();
}

QTEST_MAIN(tst_TimeSeriesPicker)
#include "tst_TimeSeriesPicker.moc"
