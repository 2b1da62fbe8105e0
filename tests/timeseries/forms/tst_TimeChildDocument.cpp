// Tests of the time-series window's document and menu commands: opening a
// saved plot from the main window's Open, Save and Save As with the change
// test and a failing save, the menus' items and commands, the series options,
// the regression summary and sample view through the record picker, Plot
// Options and printing.
#include "GraphFixture.h"
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/FileDialogs.h"
#include "app/HelpTopic.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/MenuTable.h"
#include "app/forms/ProductPictures.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/frmMain.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"
#include "printing/PrintOptions.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"
#include "timeseries/model/PlotDocumentStore.h"
#include "timeseries/model/XmlValueLimit.h"
#include "timeseries/operations/SeriesOperations.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include <sys/stat.h>

namespace {

// Adjacent string literals join at compile time inside QStringLiteral, so VIGITRAX_FIXTURES_TS
// must expand to a string literal; the result is that folder, a slash and the given file name.
QString fixture(const char* name)
{
    return QStringLiteral(VIGITRAX_FIXTURES_TS "/") + QLatin1String(name);
}

QListWidget* legend(frmTimeChild& w, int side)
{
    // Looks a legend list up by object name, lstLegend0 or lstLegend1; findChild gives nullptr
    // when no such child exists. Side 0 is the list with two entries in the fixture, side 1 the
    // one with a single entry.
    return w.findChild<QListWidget*>(QStringLiteral("lstLegend%1").arg(side));
}

// No printer installed and the PDF printer selected; ProgramPrinter::setSystem({})
// puts the real system back.
void printToPdfOnly()
{
    ProgramPrinter::System pdf;
    pdf.installed = [] { return QStringList(); };
    pdf.defaultPrinter = [] { return QString(); };
    pdf.pdfPrinter = true;
    ProgramPrinter::setSystem(pdf);
    // Selecting the PDF printer by its title makes it the current printer, so print commands reach
    // the file dialog and Page Layout opens rather than reporting that printing is unavailable.
    ProgramPrinter::instance().select(ProgramPrinter::pdfPrinterTitle());
}

} // namespace

// Each slot builds its own windows and must close or destroy them before it ends, because cleanup
// waits until no top-level widget is left.
class tst_TimeChildDocument : public QObject {
    Q_OBJECT
private:
    // One temporary folder for the whole run; tests reuse file names in it, so a copy removes any
    // earlier file of the same name first.
    QTemporaryDir dir;
    // Owned here for the whole run; TimeSeriesService is handed only a raw pointer to it, so it
    // must outlive every window the tests open.
    std::unique_ptr<SeriesFixture::FakeSource> source;

    // A copy of a committed document under a new name in the temporary folder.
    QString copy(const char* name, const QString& as)
    {
        const QString path = dir.filePath(as);
        // QFile::copy does not overwrite an existing file, so without this removal a second run of
        // a data row would keep the previous row's file.
        QFile::remove(path);
        QFile::copy(fixture(name), path);
        // Owner read and write are set whatever permissions the copy carried over, so saves in the
        // tests can replace the file.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    std::unique_ptr<frmTimeChild> opened(const QString& path)
    {
        auto w = std::make_unique<frmTimeChild>();
        // Scatter mode is chosen from the extension (.SP in any case) and must be set before
        // OpenFile reads the document.
        w->setScatterGraph(path.endsWith(QLatin1String("SP"), Qt::CaseInsensitive));
        // On a failed read the window is dropped here and the caller gets nullptr; the window is
        // never shown and has no parent.
        if (!w->OpenFile(path))
            return nullptr;
        return w;
    }

private slots:
    void initTestCase()
    {
        // The environment is prepared before anything else; the window type is registered and the
        // reader and source are set before any test opens a plot.
        TestEnvironment::init();
        QVERIFY(dir.isValid());
        RegisterTimeSeriesWindow();
        TimeSeriesService::SetReader(SeriesFixture::readRows);
        source = std::make_unique<SeriesFixture::FakeSource>();
        TimeSeriesService::SetSource(source.get());
    }
    void cleanup()
    {
        // The hooks and pickers are static, so each is reset after every test; otherwise one
        // test's failing commit or shrinking read would reach the next.
        PlotDocumentStore::SetCommitHook({});
        PlotDocumentStore::SetReadHook({});
        frmTimeChild::setRecordPicker({});
        frmTimeChild::setSymbolChooser({});
        // QTRY_VERIFY keeps running the event loop until deferred deletions finish, and fails if
        // any window a test left open is still there.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Open Saved Analysis on a .TS in capitals: a window with the lines,
    // none selected, captioned by the file.
    void openFromTheMainWindow()
    {
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        const QString path = copy("TimeSeries.TS", QStringLiteral("PLOT.TS"));
        // Queues the answer to the next file dialog, which mnuOpen_Click shows on the following
        // line.
        prompts.chooseFile(path);
        main.mnuOpen_Click();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        auto* w = qobject_cast<frmTimeChild*>(main.mdiArea()->subWindowList().first()->widget());
        QVERIFY(w);
        // The caption keeps the file name's capitals as they are on disk.
        QCOMPARE(w->windowTitle(), QStringLiteral("Time Series: PLOT.TS"));
        // At its designed size, with room for the plot.
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("picView"))->height() > 150);
        QCOMPARE(legend(*w, 0)->count(), 2);
        QCOMPARE(legend(*w, 1)->count(), 1);
        QVERIFY(legend(*w, 0)->selectedItems().isEmpty());
        QVERIFY(legend(*w, 1)->selectedItems().isEmpty());
        // A document just read from its file counts as unchanged.
        QVERIFY(!w->DocumentChanged());
        QVERIFY(prompts.shown.isEmpty());
        // The points outside the saved scale are listed, the first selected.
        auto* offScale = w->findChild<QComboBox*>(QStringLiteral("cboOffScale"));
        QStringList listed;
        for (int i = 0; i < offScale->count(); ++i)
            listed << offScale->itemText(i);
        // These two points of the fixture lie above its saved left scale; they are listed in date
        // order and worded with the axis units.
        QCOMPARE(listed,
            (QStringList {
                "Drug C on 02/15/2001 was 4.1 reports", "Drug C on 03/15/2001 was 5.2 reports"}));
        QCOMPARE(offScale->currentIndex(), 0);
        // The normal Edit menu has taken the empty one's place.
        QVERIFY(!w->childMenus().contains(nullptr));
        main.close();
    }

    // A file that cannot be read: the message once, and no window. A file
    // that shrinks while it is read is one of them, and so is a file with a
    // value longer than any plot's.
    void unreadableFileMakesNoWindow_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("shrinks");
        QTest::addColumn<QString>("reason");
        const QByteArray plot = TestEnvironment::readFile(fixture("TimeSeries.TS"));
        QByteArray oversized = plot;
        // Replaces the MajorItem value with one byte more than XmlValueLimit::MaxValueBytes, the
        // smallest value the reader must refuse.
        oversized.replace("MajorItem=\"Headache\"",
            "MajorItem=\"" + QByteArray(XmlValueLimit::MaxValueBytes + 1, 'H') + "\"");
        // Counts and time-axis positions past their bounds, which would keep
        // the drawing or the rescaling busy without end.
        const auto changed = [&plot](const char* from, const QByteArray& to) {
            QByteArray bytes = plot;
            const qsizetype at = bytes.indexOf(from);
            // An empty array when the text is not found, so a changed fixture makes the row fail
            // its reason check instead of quietly testing an unchanged file.
            return at < 0 ? QByteArray() : bytes.replace(at, qstrlen(from), to);
        };
        QByteArray labels;
        // Indices 0 to 32768 inclusive give 32769 label rows.
        for (int i = 0; i <= 32768; ++i)
            labels += "<row LabelIndex=\"" + QByteArray::number(i) + "\" TickLabel=\"\"/>";
        QTest::newRow("left tick count of a billion")
            << changed(" TicksVal=\"5\"", " TicksVal=\"1e9\"") << false
            << "Error 5 (Column TicksVal holds \"1e9\", not a count from -32768 to 32767";
        QTest::newRow("manual tick count past 32767")
            << changed("ManualTicksVal=\"7.5\"", "ManualTicksVal=\"32768\"") << false
            << "Error 5 (Column ManualTicksVal holds \"32768\"";
        QTest::newRow("manual time ticks of 1e20")
            << changed("ManualTimeTicksVal=\"10\"", "ManualTimeTicksVal=\"1e20\"") << false
            << "Error 5 (Column ManualTimeTicksVal holds \"1e20\"";
        QTest::newRow("time axis a million years long")
            << changed("MaxVal=\"2003\"", "MaxVal=\"1002003\"") << false
            << "Error 5 (Column MaxVal holds \"1002003\", not a year from -65536 to 65536";
        QTest::newRow("point dated nan")
            << changed("DecimalDate=\"2001.123287671233\"", "DecimalDate=\"nan\"") << false
            << "Error 5 (Column DecimalDate holds \"nan\"";
        // Adding 9, the length of "<XLabel1>", points just past the opening tag, so the replace
        // below swaps everything between the tags for the generated rows.
        const qsizetype firstLabel = plot.indexOf("<XLabel1>") + 9;
        QTest::newRow("32769 time labels")
            << QByteArray(plot).replace(firstLabel, plot.indexOf("</XLabel1>") - firstLabel, labels)
            << false << "Error 6 (Too many labels at line ";
        // The parser's words and the place make one sentence.
        QTest::newRow("plain text")
            << QByteArray("plain text\n") << false
            << "Error 1 (Start tag expected at line 1, column 1) while reading plot file.";
        // The content is the intact fixture; the read hook set in the test halves the file while
        // it is being read.
        QTest::newRow("shrinks while read") << plot << true << "Error 1 (";
        QTest::newRow("oversized value")
            << oversized << false
            << QStringLiteral("Error 5 (A value of more than %1 bytes at line 3)")
                   .arg(XmlValueLimit::MaxValueBytes);
    }
    void unreadableFileMakesNoWindow()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, shrinks);
        QFETCH(QString, reason);
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        const QString path = dir.filePath(QStringLiteral("notes.ts"));
        QVERIFY(TestEnvironment::writeFile(path, content));
        if (shrinks)
            PlotDocumentStore::SetReadHook([](const QString& file) {
                QVERIFY(QFile::resize(file, QFileInfo(file).size() / 2));
            });
        prompts.chooseFile(path);
        main.mnuOpen_Click();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 0);
        QCOMPARE(prompts.shown.size(), 1);
        // The message starts with the error and its place, and ends with the fixed sentence
        // checked next; exactly one message is shown.
        QVERIFY2(prompts.shown[0].text.startsWith(reason), qPrintable(prompts.shown[0].text));
        QVERIFY(prompts.shown[0].text.endsWith(
            QStringLiteral("This file is corrupt or of the wrong type, and cannot be read.")));
        main.close();
    }

    // A plot of the study saved and opened again closes without a question,
    // though the file holds texts the reader trims (its axis units " ").
    void studyPlotReopenedClosesWithoutQuestion()
    {
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        PlotDocument study;
        PlotDocumentFile::ReadError readError;
        QVERIFY(PlotDocumentStore::OpenDocument(fixture("TimeSeries.TS"), study, readError));
        // A units text of a single space is written to the file, but the reader trims it on
        // opening, so what is read back differs from the bytes saved.
        study.PlotInfo.LeftAxis.Units = QStringLiteral(" ");
        study.TimeSeriesLines(0, 1).Units = QStringLiteral(" ");
        const QString path = dir.filePath(QStringLiteral("study.TS"));
        QString error;
        QVERIFY(PlotDocumentStore::SaveDocument(study, path, error));
        const QByteArray saved = TestEnvironment::readFile(path);
        prompts.chooseFile(path);
        main.mnuOpen_Click();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        main.mdiArea()->subWindowList().first()->close();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 0);
        // The trimmed texts must not count as a change, so closing the reopened window asks
        // nothing.
        QCOMPARE(prompts.titles(), QStringList());
        // No save happened on close: the file still holds the bytes written above.
        QCOMPARE(TestEnvironment::readFile(path), saved);
        main.close();
    }

    // A document whose left axis lacks one value opens with everything else it
    // holds; closed untouched it asks nothing and stays as it is, and saved it
    // keeps all it held: the manual maximum, the units and the tick labels.
    // A change made in the window is still a change.
    void documentMissingAnAxisValue_data()
    {
        QTest::addColumn<QByteArray>("column");
        // Each row removes one attribute of the axis row with AxisIndex="1"; the same document
        // must still open, close quietly and keep what it holds.
        for (const char* column : {"Min", "Max", "MinVal", "MaxVal", "Ticks"})
            QTest::newRow(column) << QByteArray(column);
    }
    void documentMissingAnAxisValue()
    {
        QFETCH(QByteArray, column);
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        QByteArray bytes = TestEnvironment::readFile(fixture("TimeSeries.TS"));
        const qsizetype axis = bytes.indexOf("<row AxisIndex=\"1\"");
        // The search text includes the leading space and the =", so " Min=" cannot match inside "
        // MinVal=" and each row finds only its own attribute.
        const qsizetype at = bytes.indexOf(" " + column + "=\"", axis);
        // The attribute must lie on the axis row's own line, not on a later row.
        QVERIFY(axis > 0 && at > axis && at < bytes.indexOf('\n', axis));
        // Removes from the leading space through the closing quote: for Min="0" found at at, the
        // value starts at at+6, the closing quote is at at+7, and 8 bytes go.
        bytes.remove(at, bytes.indexOf('"', at + column.size() + 3) + 1 - at);
        const QString path = dir.filePath(QStringLiteral("missing.TS"));
        QVERIFY(TestEnvironment::writeFile(path, bytes));
        const auto open = [&] {
            prompts.chooseFile(path);
            main.mnuOpen_Click();
            QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        };
        open();
        // An untouched window closes at once; close() returns true with no question asked.
        QCOMPARE(main.mdiArea()->subWindowList().first()->close(), true);
        QCOMPARE(prompts.titles(), QStringList());
        // Closing without a question also leaves the file exactly as written.
        QCOMPARE(TestEnvironment::readFile(path), bytes);

        open();
        auto* w = qobject_cast<frmTimeChild*>(main.mdiArea()->subWindowList().first()->widget());
        const PlotAxis& left = w->Document.PlotInfo.LeftAxis;
        QCOMPARE(left.ManualMaxVal, 125.5);
        QCOMPARE(left.Units, QStringLiteral("reports"));
        // The manual maximum heads the tick labels, followed by the labels the fixture holds.
        QCOMPARE(left.YLabel, (QStringList {"125.5", "100", "75", "50", "25", "0"}));
        w->action(QStringLiteral("mnuSave"))->trigger();
        QCOMPARE(prompts.titles(), QStringList());
        const QByteArray saved = TestEnvironment::readFile(path);
        // Saving writes back what the opened file held, including the ManualTicksVal not shown in
        // the window.
        for (const char* kept : {"ManualMaxVal=\"125.5\"", "Units=\"reports\"",
                 "TickLabel=\"125.5\"", "TickLabel=\"25\"", "ManualTicksVal=\"7.5\""})
            QVERIFY2(saved.contains(kept), kept);

        w->Document.UserTitle = QStringLiteral("Changed");
        // Cancel in the save question keeps the window; the question is titled with the
        // application's title.
        prompts.answer(Prompt::Cancel);
        QCOMPARE(main.mdiArea()->subWindowList().first()->close(), false);
        QCOMPARE(prompts.titles(), QStringList {MainTravenor::ApplicationTitle});
        // The file name and series counts are emptied so the final close of the main window finds
        // no file or series of this document to act on.
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        main.close();
    }

    // A document whose file shrinks underneath counts as changed when closed.
    void fileShrinkingUnderneathIsAChange()
    {
        const QString path = copy("TimeSeries.TS", QStringLiteral("shrinking.TS"));
        auto w = opened(path);
        QVERIFY(w);
        QVERIFY(!w->DocumentChanged());
        // The hook is set only after opening, so it affects just the read that the change test
        // makes of the file.
        PlotDocumentStore::SetReadHook(
            [](const QString& file) { QVERIFY(QFile::resize(file, QFileInfo(file).size() / 2)); });
        // The change test rereads the file; the halved file no longer matches the document, so it
        // counts as changed.
        QVERIFY(w->DocumentChanged());
        // Reset before closing so the close's own change test reads the file unharmed.
        PlotDocumentStore::SetReadHook({});
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        w->close();
    }

    void saveAndChangeTest()
    {
        ScriptedPrompts prompts;
        const QString path = copy("TimeSeries.TS", QStringLiteral("save.TS"));
        auto w = opened(path);
        QVERIFY(w);
        QVERIFY(!w->DocumentChanged());
        w->Document.UserTitle = QStringLiteral("Changed title");
        QVERIFY(w->DocumentChanged());
        // mnuSave_Click reports success; after it the document is unchanged again and the caption
        // still names the same file.
        QVERIFY(w->mnuSave_Click());
        QVERIFY(!w->DocumentChanged());
        QCOMPARE(w->windowTitle(), QStringLiteral("Time Series: save.TS"));

        // A save that fails keeps the old file, says so, and Yes in the close
        // question keeps the window open.
        const QByteArray before = TestEnvironment::readFile(path);
        w->Document.UserTitle = QStringLiteral("Another title");
        // A commit hook that returns text makes the commit fail with that text as the reason.
        PlotDocumentStore::SetCommitHook(
            [](const QString&) { return QStringLiteral("Disk full"); });
        prompts.answer(Prompt::Yes);
        // Yes in the close question starts the save; because the save fails, close() is refused
        // and the window stays.
        QVERIFY(!w->close());
        // Two messages: the close question, then the failure naming the hook's reason.
        QCOMPARE(prompts.shown.size(), 2);
        QVERIFY(prompts.shown[1].text.contains(QStringLiteral("Disk full")));
        // A failed commit leaves the previous file in place, byte for byte.
        QCOMPARE(TestEnvironment::readFile(path), before);
        PlotDocumentStore::SetCommitHook({});
        prompts.answer(Prompt::Yes);
        // With the hook cleared, Yes saves and the window closes; the saved file then holds the
        // new title.
        QVERIFY(w->close());
        QVERIFY(TestEnvironment::readFile(path).contains("Another title"));
    }

    // A refused save says why in a sentence of its own: a capital letter
    // first, a full stop last.
    void aRefusedSaveSaysWhyInASentence_data()
    {
        QTest::addColumn<bool>("pipe"); // saved onto a named pipe, else the disk fills
        QTest::addColumn<QString>("why");
        QTest::newRow("onto a named pipe") << true << "It is not a regular file.";
        QTest::newRow("a full disk") << false << "Disk full.";
    }
    void aRefusedSaveSaysWhyInASentence()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, why);
        ScriptedPrompts prompts;
        const QString path = copy("TimeSeries.TS", QStringLiteral("refused.TS"));
        auto w = opened(path);
        QVERIFY(w);
        w->Document.UserTitle = QStringLiteral("Changed title");
        // The plot's file replaced by a named pipe while the plot was open, or
        // the disk full as the save is put in place.
        if (pipe) {
            QVERIFY(QFile::remove(path));
            // mkfifo returns 0 on success; the plot's path now names a FIFO, not a regular file.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            PlotDocumentStore::SetCommitHook(
                [](const QString&) { return QStringLiteral("Disk full"); });
        }
        // The guard resets the commit hook even when a check below fails and returns early.
        const auto restore = qScopeGuard([] { PlotDocumentStore::SetCommitHook({}); });
        QVERIFY(!w->mnuSave_Click());
        QCOMPARE(prompts.shown.size(), 1);
        // The message is "The plot could not be saved to", the path and a full stop, then the
        // reason on its own line.
        QCOMPARE(prompts.shown[0].text,
            QStringLiteral("The plot could not be saved to ") + path + QStringLiteral(".\n") + why);
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        // No in the close question discards the change, so the window closes without another save
        // attempt.
        prompts.answer(Prompt::No);
        w->close();
    }

    void saveAsNamesTheWindow()
    {
        ScriptedPrompts prompts;
        auto w = opened(copy("Scatter.SP", QStringLiteral("first.SP")));
        QVERIFY(w);
        w->Document.UserTitle = QStringLiteral("Drug A/B: 2001");
        const QString target = dir.filePath(QStringLiteral("x.SP"));
        prompts.chooseFile(target);
        QVERIFY(w->mnuSaveAs_Click());
        QCOMPARE(prompts.fileRequests.size(), 1);
        // The suggested file name is built from the plot's title with the slash and colon dropped:
        // "Drug A/B: 2001" gives "Drug AB 2001", spaces kept.
        QCOMPARE(prompts.fileRequests[0].fileName, QStringLiteral("Drug AB 2001"));
        // The file was opened as a scatter plot, so the caption names it so, with the new file.
        QCOMPARE(w->windowTitle(), QStringLiteral("Scatter Plot: x.SP"));
        QCOMPARE(w->Document.FileName, target);
        QVERIFY(QFile::exists(target));
        // Cancelled: nothing written, nothing renamed.
        QVERIFY(!w->mnuSaveAs_Click());
        QCOMPARE(w->Document.FileName, target);
        w->close();
    }

    // Save As starts in the folder the open study last used, whatever the
    // program's last folder, and the folder the plot is saved in becomes the
    // study's: the next Save As starts there, also when it was empty before.
    void saveAsKeepsTheStudysFolder_data()
    {
        QTest::addColumn<bool>("chosenHoldsAFile");
        QTest::newRow("chosen folder holding a file") << true;
        QTest::newRow("chosen folder empty") << false;
    }
    void saveAsKeepsTheStudysFolder()
    {
        QFETCH(bool, chosenHoldsAFile);
        ScriptedPrompts prompts;
        // The settings' file name, as the study stores it, is the program's.
        const QString helpFile = ProgramState::Current().helpFile;
        // The help file's name decides which settings file the study stores, so it is pointed at a
        // path of the test's own and restored by the guard.
        ProgramState::Current().helpFile = QStringLiteral("/nowhere/ts.chm");
        StudyFixture study;
        // Makes the fixture study the open one; the guard clears it again before the study fixture
        // is destroyed.
        DBWrapper().setClsDB32(study.shared());
        // Folders as the dialogs store them.
        QTemporaryDir folders;
        const QString studyFolder = folders.filePath(QStringLiteral("study files")) + '/';
        // A non-ASCII folder name checks that the stored folder survives being written and read
        // back.
        const QString chosenFolder = folders.filePath(QStringLiteral("chösen")) + '/';
        QVERIFY(QDir().mkpath(studyFolder));
        QVERIFY(QDir().mkpath(chosenFolder));
        QVERIFY(QFile::copy(fixture("TimeSeries.TS"), studyFolder + QStringLiteral("a.TS")));
        if (chosenHoldsAFile)
            QVERIFY(QFile::copy(fixture("TimeSeries.TS"), chosenFolder + QStringLiteral("b.TS")));
        const auto restore = qScopeGuard([&] {
            DBWrapper().setClsDB32({});
            ProgramState::Current().helpFile = helpFile;
        });
        // The study's own setting (UseAutomatic) names the study folder, while the program's store
        // (UseStore) names the temporary folder; Save As must follow the study's.
        study.db()->SaveINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey, studyFolder,
            QString(), INISettings::UseAutomatic);
        INISettings::SaveINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey,
            QDir::tempPath(), QString(), INISettings::UseStore);
        auto w = opened(copy("TimeSeries.TS", QStringLiteral("folder.TS")));
        QVERIFY(w);
        prompts.chooseFile(chosenFolder + QStringLiteral("y.TS"));
        QVERIFY(w->mnuSaveAs_Click());
        QCOMPARE(prompts.fileRequests.size(), 1);
        // Compared as QDir so a trailing slash or other spelling of the same folder does not
        // matter.
        QCOMPARE(QDir(prompts.fileRequests[0].folder), QDir(studyFolder));
        QVariantList values;
        study.db()->ReadINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey, QString(),
            QString(), values, 1, INISettings::TypeWholeText, INISettings::UseAutomatic);
        // The folder of the saved plot is written back into the study's setting.
        QCOMPARE(QDir(values.value(0).toString()), QDir(chosenFolder));

        // The dialogs meanwhile were elsewhere; the next Save As is cancelled.
        INISettings::SaveINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey,
            QDir::tempPath(), QString(), INISettings::UseStore);
        // No file answer is queued, so this Save As is cancelled; only the folder it started in is
        // checked.
        QVERIFY(!w->mnuSaveAs_Click());
        QCOMPARE(prompts.fileRequests.size(), 2);
        QCOMPARE(QDir(prompts.fileRequests[1].folder), QDir(chosenFolder));
        w->close();
    }

    // With no folder used before, File > Save As of a new plot starts in the
    // open study's folder, else in the user's documents folder; never in the
    // program's folder.
    void saveAsStartsOutsideTheProgramFolder_data()
    {
        QTest::addColumn<bool>("withStudy");
        QTest::newRow("study open: its folder") << true;
        QTest::newRow("no study: the documents folder") << false;
    }
    void saveAsStartsOutsideTheProgramFolder()
    {
        QFETCH(bool, withStudy);
        ScriptedPrompts prompts;
        // A settings store of its own: no folder remembered.
        const QString helpFile = ProgramState::Current().helpFile;
        // A help file name per data row gives each row a fresh settings store with no folder
        // remembered.
        ProgramState::Current().helpFile
            = QStringLiteral("/nowhere/") + QTest::currentDataTag() + QStringLiteral(".chm");
        std::optional<StudyFixture> study;
        if (withStudy) {
            // The study is built only for the row that wants one; std::optional leaves it
            // unconstructed otherwise, so study-> below is used only when it exists.
            study.emplace();
            DBWrapper().setClsDB32(study->shared());
        }
        const auto restore = qScopeGuard([&] {
            DBWrapper().setClsDB32({});
            ProgramState::Current().helpFile = helpFile;
        });
        frmMain main;
        main.show();
        MainTravenor::ShowPlotWindow(
            main, QStringLiteral("Time Series for Con").leftJustified(30) + "Aspirin~Drug A", {});
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        auto* w = qobject_cast<frmTimeChild*>(main.mdiArea()->subWindowList().first()->widget());
        // No file answer is queued, so the dialog is shown once and cancelled; only its starting
        // folder matters.
        w->action(QStringLiteral("mnuSaveAs"))->trigger(); // cancelled
        QCOMPARE(prompts.fileRequests.size(), 1);
        const QDir expected(withStudy
                ? study->folder()
                : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(QDir(prompts.fileRequests[0].folder), expected);
        // Whichever case applies, the dialog must not start in the process's current folder.
        QVERIFY(QDir(prompts.fileRequests[0].folder) != QDir::current());
        w->Document.TimeSeriesCount = {0, 0};
        main.close();
    }

    // The menu bar: File, the two Edit menus, View, Database, Settings,
    // Window, Help; forwarded items carry their command.
    void menusAndCommands()
    {
        auto w = opened(copy("TimeSeries.TS", QStringLiteral("menus.TS")));
        QVERIFY(w);
        QStringList names;
        for (QMenu* menu : w->childMenus())
            names << menu->objectName();
        // Both Edit menus are listed in that order; the menu bar shows one of them at a time.
        QCOMPARE(names,
            (QStringList {"mnuFile", "mnuEditEmpty", "mnuEdit", "mnuView", "mnuDatabase",
                "mnuSettings", "mnuWindow", "mnuHelp"}));
        QAction* merge = w->action(QStringLiteral("mnuMergeSampleData"));
        QCOMPARE(merge->text(), QStringLiteral("&Merge Sampling Data..."));
        QCOMPARE(merge->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
        QCOMPARE(
            merge->property(MenuTable::CommandProperty).toInt(), int(Command::MergeSampleData));
        QCOMPARE(w->action(QStringLiteral("mnuPrint"))->property("HelpContextID").toInt(), 21800);
        QCOMPARE(
            w->action(QStringLiteral("mnuOptions"))->text(), QStringLiteral("Plot &Options..."));
        // Enable Manual Outliers twice comes back to the start.
        QAction* outliers = w->action(QStringLiteral("mnuManualOutliers"));
        QVERIFY(!outliers->isChecked());
        // The item is checkable: each trigger flips ManualOutliers, and two triggers restore the
        // starting value.
        outliers->trigger();
        QVERIFY(w->Document.PlotInfo.ManualOutliers);
        outliers->trigger();
        QVERIFY(!w->Document.PlotInfo.ManualOutliers);
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        w->close();
    }

    // A series added to a plot opened again looks like none of its series:
    // it goes on after them, with a colour and marker of its own.
    void aSeriesAddedAfterReopeningLooksNew()
    {
        ScriptedPrompts prompts;
        auto w = opened(copy("TimeSeries.TS", QStringLiteral("reopened.TS")));
        QVERIFY(w);
        w->ActiveLegend = 0;
        // AppendLine adds to the active legend, side 0 here, after the fixture's series.
        w->AppendLine(QStringLiteral("Headache"), QStringLiteral("Zentor"));
        // Series are numbered from 1, so the new count is also the added series' number.
        const int added = w->Document.TimeSeriesCount[0];
        const PlotLine& line = w->Document.TimeSeriesLines(0, added);
        for (int side : {0, 1})
            for (int n = 1; n <= w->Document.TimeSeriesCount[std::size_t(side)]; ++n)
                if (side != 0 || n != added)
                    QVERIFY2(w->Document.TimeSeriesLines(side, n).Symbol % 256 != line.Symbol % 256,
                        qPrintable(QStringLiteral("side %1, series %2").arg(side).arg(n)));
        // The fixture holds three series, two left and one right, so the added one is the fourth
        // overall and gets SeriesColour(4).
        QCOMPARE(line.Colour, SeriesOperations::SeriesColour(4));
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        w->close();
    }

    void seriesSymbolAndColour()
    {
        ScriptedPrompts prompts;
        auto w = opened(copy("TimeSeries.TS", QStringLiteral("symbols.TS")));
        QVERIFY(w);
        w->ActiveLegend = 0;
        // Row 1 becomes current without being selected (NoUpdate), while only row 0 is selected;
        // this separates the current entry from the selected one.
        legend(*w, 0)->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        legend(*w, 0)->item(0)->setSelected(true);
        qint16 offered = 0;
        frmTimeChild::setSymbolChooser([&offered](qint16 initial) {
            offered = initial;
            // The chooser returns 7*256+3: high byte 7 and low byte 3.
            return std::optional<qint16>(qint16(7 * 256 + 3));
        });
        const qint16 second = w->Document.TimeSeriesLines(0, 2).Symbol;
        w->action(QStringLiteral("mnuPopSymbol"))->trigger();
        // The chooser is offered the current entry's symbol, series 2, but the result is applied
        // to the selected entry, series 1.
        QCOMPARE(offered, second); // the current entry's symbol
        QCOMPARE(w->Document.TimeSeriesLines(0, 1).Symbol, qint16(7 * 256 + 3));
        QCOMPARE(w->Document.TimeSeriesLines(0, 2).Symbol, second); // not selected
        // An empty optional stands for a cancelled chooser and must leave the symbol as it was.
        frmTimeChild::setSymbolChooser([](qint16) { return std::optional<qint16>(); });
        w->action(QStringLiteral("mnuPopSymbol"))->trigger();
        QCOMPARE(w->Document.TimeSeriesLines(0, 1).Symbol, qint16(7 * 256 + 3));

        prompts.chooseColour(QColor(10, 20, 30));
        w->action(QStringLiteral("mnuPopColor"))->trigger();
        // Colours are stored with red in the low byte: 10 | 20<<8 | 30<<16 = 10 + 5120 + 1966080 =
        // 1971210.
        QCOMPARE(w->Document.TimeSeriesLines(0, 1).Colour, qint32(10 | 20 << 8 | 30 << 16));
        QCOMPARE(prompts.colourRequests.size(), 1);
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        w->close();
    }

    void regressionSummaryAndSamples()
    {
        ScriptedPrompts prompts;
        auto w = opened(copy("TimeSeries.TS", QStringLiteral("summary.TS")));
        QVERIFY(w);
        QString caption;
        // The picker edits the rows in place and returns true to accept them; each column is set
        // only when the row has it.
        frmTimeChild::setRecordPicker([&caption](MemoryRecordset& rows, const QString& title,
                                          const QString&, HelpTopic help) {
            caption = title;
            Q_UNUSED(help);
            for (QSqlRecord& row : rows.rows) {
                const int check = row.indexOf(QStringLiteral("chkShow Line"));
                if (check >= 0)
                    row.setValue(check, true);
                const int include = row.indexOf(QStringLiteral("chkIncludeSample"));
                if (include >= 0)
                    row.setValue(include, false);
            }
            return true;
        });
        w->mnuSummary_Click();
        QCOMPARE(caption, QStringLiteral("Regression Statistics for Time Series: summary.TS"));
        // Showing a line's regression also turns on the regression flag of its axis.
        QVERIFY(w->Document.TimeSeriesLines(0, 2).ShowRegressionLine);
        QVERIFY(w->Document.PlotInfo.LeftAxis.ShowRegressionLine);

        w->ActiveLegend = 0;
        // CurrentLine holds one entry per legend; the active legend 0 picks series 1.
        w->CurrentLine = {1, 0};
        w->mnuPopPickSamples_Click();
        // The picker's unticked include boxes are copied back into the series' samples.
        for (const QSqlRecord& row : w->Document.TimeSeriesLines(0, 1).DBSamples->rows)
            QVERIFY(!row.value(QStringLiteral("chkIncludeSample")).toBool());
        // A line without samples: the message, nothing else.
        w->CurrentLine = {2, 0};
        // Removing every sample row makes View Samples show only its message and never call the
        // picker.
        w->Document.TimeSeriesLines(0, 2).DBSamples->rows.clear();
        w->mnuPopPickSamples_Click();
        QCOMPARE(prompts.shown.last().text, QStringLiteral("There are no data points to view!"));
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        w->close();
    }

    // Every sample of a series left out in View Samples: View Summary counts
    // none of its points, for the series and in its axis' total.
    void summaryOfASeriesWithoutSamples()
    {
        ScriptedPrompts prompts;
        TimeSeriesService::SetReader({}); // the program's own reader
        const auto restore
            = qScopeGuard([] { TimeSeriesService::SetReader(SeriesFixture::readRows); });
        auto w = opened(copy("TimeSeries.TS", QStringLiteral("emptied.TS")));
        QVERIFY(w);
        MemoryRecordset summary;
        frmTimeChild::setRecordPicker(
            [&summary](MemoryRecordset& rows, const QString& caption, const QString&, HelpTopic) {
                // Only the summary's rows are copied out and declined; the samples view gets every
                // sample unticked and is accepted.
                if (caption.startsWith(QLatin1String("Regression Statistics"))) {
                    summary = rows;
                    return false;
                }
                for (QSqlRecord& row : rows.rows)
                    row.setValue(QStringLiteral("chkIncludeSample"), false);
                return true;
            });
        // Rows: the two left series, the right one, "Left Axis", "Right Axis".
        const auto n = [&summary](int row) {
            // QList::value gives an empty record for a missing row, so a missing row reads as 0,
            // not a crash.
            return summary.rows.value(row).value(QStringLiteral("N")).toInt();
        };
        w->mnuSummary_Click();
        QCOMPARE(summary.rows.value(3).value(QStringLiteral("Well")).toString(),
            QStringLiteral("Left Axis"));
        const int first = n(0), second = n(1);
        QVERIFY(first > 0);
        // The Left Axis row totals the left series: 0 and 1.
        QCOMPARE(n(3), first + second);

        w->ActiveLegend = 0;
        w->CurrentLine = {1, 0};
        w->mnuPopPickSamples_Click();
        // With every sample left out, the series no longer holds data.
        QVERIFY(!w->Document.TimeSeriesLines(0, 1).ContainsData);
        w->mnuSummary_Click();
        QCOMPARE(n(0), 0);
        QCOMPARE(n(1), second);
        // The axis total now counts only the second series.
        QCOMPARE(n(3), second);
        QCOMPARE(summary.rows.value(0).value(QStringLiteral("Correlation Coefficient")).toDouble(),
            -2.0);
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        w->close();
    }

    // Technical Support opens the about window on its support page, System
    // Information on its information page, both presenting this window's
    // product.
    void aboutItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("supportPage");
        QTest::newRow("Technical Support") << "mnuSupport" << true;
        QTest::newRow("System Information") << "mnuInformation" << false;
    }
    void aboutItems()
    {
        QFETCH(QString, item);
        QFETCH(bool, supportPage);
        frmMain main;
        main.show();
        // The window gets its parent from the subwindow and is destroyed when the main window
        // closes.
        auto* w = new frmTimeChild;
        main.mdiArea()->addSubWindow(w)->show();
        QString product;
        // Both start at the wrong values, so the test fails if the watcher never sees the dialog.
        bool support = !supportPage;
        bool itsPicture = false;
        QTimer watch;
        // The 0 ms timer fires on each pass of the modal dialog's own event loop; other modal
        // widgets are skipped until frmAbout is the active one.
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!about || about->objectName() != QLatin1String("frmAbout"))
                return;
            product = about->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            support = !about->findChild<QWidget*>(QStringLiteral("fraSupport"))->isHidden();
            itsPicture
                = about->findChild<QLabel*>(QStringLiteral("imgTrashCan"))->pixmap().toImage()
                == ProductPictures::picture(ProductPictures::Product::Travenor).toImage();
            // Rejecting ends the modal loop so trigger() returns; the timer is stopped afterwards.
            about->reject();
        });
        watch.start(0);
        w->action(item)->trigger();
        watch.stop();
        QCOMPARE(product, QStringLiteral("Corvessa Travenor"));
        QCOMPARE(support, supportPage);
        QVERIFY(itsPicture);
        main.close();
    }

    void printing()
    {
        ScriptedPrompts prompts;
        ProgramPrinter::System none;
        none.installed = [] { return QStringList(); };
        none.defaultPrinter = [] { return QString(); };
        none.pdfPrinter = false;
        // No printer and no PDF printer: both Print and Page Layout must say so instead of opening
        // dialogs.
        ProgramPrinter::setSystem(none);
        auto w = opened(copy("TimeSeries.TS", QStringLiteral("print.TS")));
        QVERIFY(w);
        w->mnuPrint_Click();
        w->mnuPageLayout_Click();
        QCOMPARE(prompts.titles(), (QStringList {"Printing Unavailable", "Feature Unavailable"}));
        // The first message ends with the words checked here; the second is titled Feature
        // Unavailable.
        QVERIFY(prompts.shown[0].text.endsWith(QStringLiteral(" cannot print!")));

        ProgramPrinter::System pdf = none;
        pdf.pdfPrinter = true;
        ProgramPrinter::setSystem(pdf);
        // With the PDF printer selected, printing asks for a file name, answered with the file
        // queued next.
        ProgramPrinter::instance().select(ProgramPrinter::pdfPrinterTitle());
        const QString out = dir.filePath(QStringLiteral("plot.pdf"));
        prompts.chooseFile(out);
        // Ctrl+P reaches printing through its own action, keyPrint, not mnuPrint.
        w->action(QStringLiteral("keyPrint"))->trigger(); // Ctrl+P
        QVERIFY(QFile::exists(out));
        // An empty system puts the real printers back for later tests.
        ProgramPrinter::setSystem({});
        w->close();
    }

    // The boxes and dialogs of the window's own commands carry the window's
    // sections, so F1 on them opens those rather than the main window's page.
    void boxesCarryTheWindowsSections_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("topic");
        const auto row = [](const char* box, HelpTopic topic) {
            // HelpTopics::number turns the topic into the number the prompts record.
            QTest::newRow(box) << box << HelpTopics::number(topic);
        };
        row("colour of Set Color", HelpTopic::PlotSeriesColour);
        row("Save As", HelpTopic::PlotSave);
        row("Save of a new plot", HelpTopic::PlotSave);
        row("Print to File", HelpTopic::PlotPrint);
        row("Open Saved Analysis", HelpTopic::PlotOpen);
        row("close question", HelpTopic::PlotClose);
        row("Save As of the close question", HelpTopic::PlotSave);
        row("View Samples of a series without data", HelpTopic::PlotSamples);
        row("Page Layout without a printer", HelpTopic::PageLayoutMargins);
        row("Set Dates without a study", HelpTopic::PlotSetDates);
    }
    void boxesCarryTheWindowsSections()
    {
        QFETCH(QString, box);
        QFETCH(int, topic);
        ScriptedPrompts prompts;
        // Only the PDF printer, so Print goes to the file dialog; the guard restores the real
        // system.
        printToPdfOnly();
        const auto restore = qScopeGuard([] { ProgramPrinter::setSystem({}); });
        frmMain main;
        main.show();
        auto* w = new frmTimeChild;
        // The file is opened before the window is added to the area, so it is shown with its
        // lines.
        QVERIFY(w->OpenFile(copy("TimeSeries.TS", QStringLiteral("sections.TS"))));
        main.mdiArea()->addSubWindow(w)->show();
        w->ActiveLegend = 0;
        legend(*w, 0)->item(0)->setSelected(true);
        // Item 0 is both selected and current, so series commands act on series 1.
        legend(*w, 0)->setCurrentRow(0, QItemSelectionModel::NoUpdate);

        if (box == QLatin1String("colour of Set Color")) {
            w->action(QStringLiteral("mnuPopColor"))->trigger();
            QCOMPARE(prompts.colourRequests.size(), 1);
        } else if (box == QLatin1String("Save As")) {
            w->action(QStringLiteral("mnuSaveAs"))->trigger();
            QCOMPARE(prompts.fileRequests.size(), 1);
        } else if (box == QLatin1String("Save of a new plot")) {
            w->Document.FileName.clear();
            w->action(QStringLiteral("mnuSave"))->trigger();
            QCOMPARE(prompts.fileRequests.size(), 1);
        } else if (box == QLatin1String("Print to File")) {
            w->action(QStringLiteral("mnuPrint"))->trigger();
            QCOMPARE(prompts.fileRequests.size(), 1);
        } else if (box == QLatin1String("Open Saved Analysis")) {
            w->action(QStringLiteral("mnuOpen"))->trigger();
            QCOMPARE(prompts.fileRequests.size(), 1);
        } else if (box == QLatin1String("View Samples of a series without data")) {
            // Resetting DBSamples leaves series 1 with no samples at all.
            w->Document.TimeSeriesLines(0, 1).DBSamples.reset();
            w->CurrentLine[0] = 1;
            w->action(QStringLiteral("mnuPopPickSamples"))->trigger();
            QCOMPARE(prompts.titles(), QStringList {"View Samples"});
        } else if (box == QLatin1String("Set Dates without a study")) {
            // No study is open in this test, so Set Dates can only report the missing database.
            w->SetSeriesDates(false);
            QCOMPARE(prompts.titles(), QStringList {"Missing Database"});
        } else if (box == QLatin1String("Page Layout without a printer")) {
            ProgramPrinter::System none;
            none.installed = [] { return QStringList(); };
            none.defaultPrinter = [] { return QString(); };
            none.pdfPrinter = false;
            ProgramPrinter::setSystem(none);
            w->mnuPageLayout_Click();
            QCOMPARE(prompts.titles(), QStringList {"Feature Unavailable"});
        } else {
            // A changed plot: Cancel keeps it open; Yes saves it first, in a
            // new file.
            w->Document.UserTitle = QStringLiteral("Changed");
            // For the Save As rows the file name is cleared, so Yes in the question must ask for a
            // new file.
            const bool saving = box.startsWith(QLatin1String("Save As"));
            if (saving)
                w->Document.FileName.clear();
            prompts.answer(saving ? Prompt::Yes : Prompt::Cancel);
            // The close is refused: Cancel keeps the window, and for Yes the file dialog has no
            // queued answer, so the save is cancelled.
            QVERIFY(!w->parentWidget()->close());
            QCOMPARE(prompts.titles(), QStringList {MainTravenor::ApplicationTitle});
            QVERIFY(prompts.shown.first().text.endsWith(
                QStringLiteral("has changed.  Do you wish to save your changes?")));
            QCOMPARE(prompts.fileRequests.size(), saving ? 1 : 0);
        }
        QVERIFY(!prompts.helpTopics.isEmpty());
        // The section checked is the one of the last box shown, the one the row is about.
        QCOMPARE(prompts.helpTopics.last(), topic);
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        main.close();
    }

    // Page Layout opens on a page the user sees and that governs the plot's
    // printout: the margins it prints within. The pages of result graphs and
    // tables are not offered.
    void pageLayoutOpensOnTheMargins()
    {
        ScriptedPrompts prompts;
        printToPdfOnly();
        const auto restore = qScopeGuard([] { ProgramPrinter::setSystem({}); });
        auto w = opened(copy("TimeSeries.TS", QStringLiteral("layout.TS")));
        QVERIFY(w);
        QString shown;
        QStringList offered;
        // The single shot runs inside Page Layout's modal loop, while the dialog is the active
        // modal widget.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabLayout"));
            QVERIFY(tabs);
            shown = tabs->tabText(tabs->currentIndex());
            QVERIFY(tabs->isTabVisible(tabs->currentIndex()));
            // Only tabs both visible and enabled count as offered.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->isTabEnabled(i))
                    offered << tabs->tabText(i);
            dialog->reject();
        });
        w->mnuPageLayout_Click();
        QCOMPARE(shown, QStringLiteral("&Margins"));
        QCOMPARE(offered, QStringList {QStringLiteral("&Margins")});
        QVERIFY(prompts.shown.isEmpty());
        w->Document.FileName.clear();
        w->Document.TimeSeriesCount = {0, 0};
        w->close();
    }

    // Page Layout words its captions by the result window activated last in
    // the time-series window's area, whatever was made or closed around it:
    // drugs after a drug-major window, adverse events otherwise; once every
    // result window has closed, by the one activated last.
    void pageLayoutFollowsTheLastActiveResultWindow()
    {
        ScriptedPrompts prompts;
        printToPdfOnly();
        const QString folder = ProgramState::Current().userDataFolder;
        const auto restore = qScopeGuard([folder] {
            ProgramPrinter::setSystem({});
            ProgramState::Current().userDataFolder = folder;
        });
        // Result windows find their files in the user data folder, so it is pointed at the test
        // folder and restored by the guard.
        ProgramState::Current().userDataFolder = dir.path();
        const QStringList graph = GraphFixture::twoPointRecord().lines();
        QVERIFY(GraphFixture::write(dir.filePath(QStringLiteral("inter.plt")), graph, 1));
        QVERIFY(GraphFixture::write(dir.filePath(QStringLiteral("intra.plt")), graph, 0));

        // A plain host with its own MDI area holds the windows, in place of the main window.
        QWidget host;
        host.resize(1100, 700);
        auto* area = new QMdiArea(&host);
        area->resize(host.size());
        // The last result sort order is reset so earlier tests cannot decide the first caption.
        TimeSeriesService::SetLastResultSortOrder(0);
        frmTimeChild::followResultWindows(area); // as the program's wiring does
        QMdiSubWindow* drugMajor = area->addSubWindow(
            new frmPlotChild(nullptr, RunKind::Inter, QStringLiteral("inter.plt")));
        QMdiSubWindow* eventMajor = area->addSubWindow(
            new frmPlotChild(nullptr, RunKind::Intra, QStringLiteral("intra.plt")));
        auto* plot = new frmTimeChild;
        QMdiSubWindow* plotFrame = area->addSubWindow(plot);
        for (QMdiSubWindow* frame : {drugMajor, eventMajor, plotFrame})
            frame->show();
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Activates the given frames in order and then opens Page Layout from the plot; the
        // caption is read inside the modal loop and the dialog rejected.
        const auto captionAfter = [&](const QList<QMdiSubWindow*>& activated) {
            for (QMdiSubWindow* frame : activated)
                area->setActiveSubWindow(frame);
            QString caption;
            QTimer::singleShot(0, this, [&caption] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                caption = dialog->findChild<QCheckBox*>(QStringLiteral("chkIsolateCon"))->text();
                dialog->reject();
            });
            plot->action(QStringLiteral("mnuPageLayout"))->trigger();
            return caption;
        };
        // The drug-major window was the result window activated last before the plot, so captions
        // speak of drugs.
        QCOMPARE(captionAfter({eventMajor, drugMajor, plotFrame}), QStringLiteral("Isolate Drugs"));
        QCOMPARE(captionAfter({drugMajor, eventMajor, plotFrame}),
            QStringLiteral("Isolate Adverse Events"));
        QCOMPARE(captionAfter({eventMajor, drugMajor, plotFrame}), QStringLiteral("Isolate Drugs"));
        // Deleting the drug-major window changes the expected caption to adverse events.
        delete drugMajor;
        QCOMPARE(captionAfter({plotFrame}), QStringLiteral("Isolate Adverse Events"));

        QMdiSubWindow* drugsAgain = area->addSubWindow(
            new frmPlotChild(nullptr, RunKind::Inter, QStringLiteral("inter.plt")));
        drugsAgain->show();
        QCOMPARE(
            captionAfter({eventMajor, drugsAgain, plotFrame}), QStringLiteral("Isolate Drugs"));
        for (QMdiSubWindow* frame : {drugsAgain, eventMajor}) {
            // WA_DeleteOnClose makes each closed frame delete itself, so the area's list shrinks;
            // QTRY_COMPARE waits for those deletions.
            frame->setAttribute(Qt::WA_DeleteOnClose);
            QVERIFY(frame->close());
        }
        QTRY_COMPARE(area->subWindowList().size(), 1);
        // With every result window gone, the caption follows the last one activated, the
        // drug-major window opened again.
        QCOMPARE(captionAfter({plotFrame}), QStringLiteral("Isolate Drugs"));
        QVERIFY(prompts.shown.isEmpty());
    }
};

QTEST_MAIN(tst_TimeChildDocument)
#include "tst_TimeChildDocument.moc"
