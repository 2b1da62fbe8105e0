// Tests of frmMergeWizard driven through its named controls: choosing a file,
// the preview with each line's check, the format controls, format files, the
// altered status, the Close question, editing fields in the headings, merging.
#include "DesktopLanguage.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/HelpService.h"
#include "app/forms/frmHelp.h"
#include "import/MergePreviewCheck.h"
#include "import/MergePreviewModel.h"
#include "import/MergeRunner.h"
#include "import/forms/MergeHeaderView.h"
#include "import/forms/PreviewLinesView.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/FileLayer.h"
#include "platform/ScriptedPrompts.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <stdexcept>

#include <sys/stat.h>

namespace {

const QString kData = QStringLiteral(VIGITRAX_TEST_DATA);

// Records the calls of a merge in their order.
class FakeStudy : public MergeRunner {
public:
    QStringList calls;
    QString delimiter;
    QString numberLanguage;                 // the format's, as the merge received it
    int dateFormat = -1;                    // the format's, as the merge received it
    bool failMerge = false;                 // the merge throws, as a failing study would
    bool confirm = true;                    // the answer to whether the file is to be merged
    bool takes = true;                      // whether the study can take a merge at all
    MergeStart started;                     // where the merge began, and the answers it keeps
    QHash<QString, FileAnswers> continuing; // by continuation file: what held for its file
    FileAnswers AnswersFor(const QString& file) override { return continuing.value(file); }
    QByteArray addedAfterRead; // appended to the file once it was read, as by its program
    qint64 readLength = -2;    // the MergeStart's, as the merge received it
    bool StudyTakesMerge() override
    {
        if (!takes)
            calls << QStringLiteral("Refused by the study");
        return takes;
    }
    bool ReadBeforeMerge(
        const MergeFileScan::Request& request, MergeFileScan::Result& result) override
    {
        calls << "Read " + request.path;
        const bool read = MergeRunner::ReadBeforeMerge(request, result);
        if (!addedAfterRead.isEmpty()) {
            QFile file(request.path);
            if (file.open(QIODevice::Append))
                file.write(addedAfterRead);
        }
        return read;
    }
    std::optional<MergeStart> ConfirmMerge(
        const QString& file, const clsMergeFormat&, const MergeFileScan::Result&) override
    {
        calls << "Confirm " + file;
        return confirm ? std::optional<MergeStart>(MergeStart {}) : std::nullopt;
    }
    void TellNothingMerged(const QString& why) override { calls << "Told " + why; }
    void ShowStatus(const QString& title) override { calls << "ShowStatus " + title; }
    void MergeSampleData(const QString& file, const clsMergeFormat& fmt, const QString& comment,
        const MergeStart& start = {}) override
    {
        calls << "Merge " + file + " | " + comment;
        started = start;
        readLength = start.readLength;
        delimiter = fmt.Delimiter;
        numberLanguage = fmt.NumberLanguage;
        dateFormat = fmt.DateFormat;
        if (failMerge)
            throw std::runtime_error("merge failed");
    }
    void HideStatus() override { calls << QStringLiteral("HideStatus"); }
};

template <typename T> T* control(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Picks the entry at index in a list box as the user does, with the list
// open: the entry it shows already included.
void pick(QComboBox* box, int index)
{
    box->showPopup();
    settle();
    QAbstractItemView* list = box->view();
    list->setCurrentIndex(box->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
    settle();
}

QStringList checks(const frmMergeWizard& w)
{
    QStringList out;
    for (int r = 0; r < w.previewModel()->rowCount(); ++r)
        out << w.previewModel()->checkText(r);
    return out;
}

// The text of every cell of a row, check column last.
QStringList rowCells(const frmMergeWizard& w, int row)
{
    QStringList out;
    const MergePreviewModel* m = w.previewModel();
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->data(m->index(row, c)).toString();
    return out;
}

} // namespace

class tst_frmMergeWizard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstOpening();
    void firstOpeningIsCentredOverTheMainWindow();
    void preview_data();
    void preview();
    void cancelledSelectionChangesNothing();
    void aFileTheMergeRefusesIsToldAsItIsChosen_data();
    void aFileTheMergeRefusesIsToldAsItIsChosen();
    void dateFormatAltersAndRestores();
    void numberLanguageIsChosenShownAndMerged();
    void everyNumberLanguageShowsInTheListsFont();
    void thousandsAreToldAndAskedAboutBeforeMerging();
    void exportedRecordsSetTheFormatAndSaySo_data();
    void exportedRecordsSetTheFormatAndSaySo();
    void aGermanDesktopOffersItsOwnThousands();
    void whatTheFileSetGoesWithTheFile();
    void theUsersOwnChoicesStay_data();
    void theUsersOwnChoicesStay();
    void anOlderExportsDatesAreReadNotGuessed_data();
    void anOlderExportsDatesAreReadNotGuessed();
    void anOlderExportsContinuationKeepsItsDatesOrder_data();
    void anOlderExportsContinuationKeepsItsDatesOrder();
    void aFewGroupedCountsAreAskedAbout_data();
    void aFewGroupedCountsAreAskedAbout();
    void datesAreStoredAsMeantOrAskedAbout_data();
    void datesAreStoredAsMeantOrAskedAbout();
    void anOrderChosenIsKeptAndTheStartIsNot();
    void aRestoredFormatFileChoosesTheOrder();
    void aDateFormatPickedInTheListIsChosen();
    void aThousandsAnswerHoldsForItsFileAlone();
    void aContinuationFileIsReadAsTheFileItContinues_data();
    void aContinuationFileIsReadAsTheFileItContinues();
    void aDelimiterOfTwoCharactersIsRefused();
    void controlsKeepTheirTextAtLeastWidth();
    void numbersEntryShowsWhole_data();
    void numbersEntryShowsWhole();
    void previewTakesTheSpareHeight_data();
    void previewTakesTheSpareHeight();
    void saveAndRestoreFormatFile();
    void saveAsksAboutTheFileItWrites_data();
    void saveAsksAboutTheFileItWrites();
    void aSavedFormatIsNotAlteredAtTheNextOpening_data();
    void aSavedFormatIsNotAlteredAtTheNextOpening();
    void aFormatFileNotThereIsToldAsIt_data();
    void aFormatFileNotThereIsToldAsIt();
    void outOfRangeFormatFileRefused_data();
    void outOfRangeFormatFileRefused();
    void closeAsksToUpdateFormatFile_data();
    void closeAsksToUpdateFormatFile();
    void incompleteFormatNeitherSavedNorClosed();
    void refusedFormatFileIsToldEveryTime();
    void insertedColumnShiftsFields();
    void closeBoxKeepsPlaceButNotFormat();
    void mergeCallsTheStudyInOrder_data();
    void mergeCallsTheStudyInOrder();
    void failedMergeLeavesTheWizardUsable();
    void theMergeKnowsTheLengthTheFileWasRead();
    void keysFollowFocusAndLists();
    void nameDragMakesBracketedField();
    void mouseDragInTheHeadings();
    void splitsScrollTogether();
    void delimitedNameDragSharesColumn();
    void columnMoves_data();
    void columnMoves();
    void columnSizing_data();
    void columnSizing();
    void showAndWaitDisablesMainWindow();
    void helpOpensTheWizardsPage();

    void linesNotUtf8AreToldBeforeTheMerge();

private:
    frmMergeWizard* open();
    void choose(frmMergeWizard* w, ScriptedPrompts& prompts, const QString& path);
    QString write(const QString& name, const QByteArray& bytes);
    QString chooseGroupedThousands(frmMergeWizard* w, ScriptedPrompts& prompts);
    QString chooseDated(frmMergeWizard* w, ScriptedPrompts& prompts, const QString& name,
        const QByteArrayList& dates);
    QTemporaryDir dir;
};

void tst_frmMergeWizard::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

void tst_frmMergeWizard::init()
{
    // Every case starts as a first opening with the default format.
    INISettings::SaveINISetting("DataFormat", "MergePos", "-9999,-9999,-9999,-9999");
    INISettings::SaveINISetting("DataFormat", "Name", "[Untitled]");
    INISettings::SaveINISetting("DataFormat", "SplitSize", "2,1");
    for (const char* key :
        {"Segmentation", "AdverseEvent", "Drug", "NumAEs", "NumRisk", "Date", "NumberLanguage"})
        INISettings::SaveINISetting("DataFormat", key, "");
}

void tst_frmMergeWizard::cleanup()
{
    // No window may outlive its test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* wizard = qobject_cast<frmMergeWizard*>(w))
            wizard->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    QVERIFY(!frmMergeWizard::instance());
}

frmMergeWizard* tst_frmMergeWizard::open()
{
    auto* w = new frmMergeWizard;
    w->show();
    settle();
    return w;
}

void tst_frmMergeWizard::choose(frmMergeWizard* w, ScriptedPrompts& prompts, const QString& path)
{
    prompts.chooseFile(path);
    QTest::mouseClick(control<QPushButton>(w, "cmdSelect"), Qt::LeftButton);
    settle();
}

QString tst_frmMergeWizard::write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    if (!TestEnvironment::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A file whose counts of at-risk reports look like thousands grouped with a
// point ("6.978"), chosen and cut at ";".
QString tst_frmMergeWizard::chooseGroupedThousands(frmMergeWizard* w, ScriptedPrompts& prompts)
{
    QByteArray bytes;
    for (const char* atRisk : {"6.978", "12.345", "1.000", "999.999", "2.500", "100"})
        bytes += QByteArray("Rash;Aspirin;7;") + atRisk + ";01/01/2010\r\n";
    const QString file = write(QStringLiteral("Grouped.txt"), bytes);
    choose(w, prompts, file);
    QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
    settle();
    control<QComboBox>(w, "cboDelimiter")->setEditText(QStringLiteral(";"));
    settle();
    return file;
}

void tst_frmMergeWizard::firstOpening()
{
    frmMergeWizard* w = open();
    QCOMPARE(w->windowTitle(), QStringLiteral("Merge Data"));
    QVERIFY(control<QRadioButton>(w, "optSeg0")->isChecked());
    QVERIFY(!control<QComboBox>(w, "cboDelimiter")->isVisible());
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentText(), QStringLiteral("mm/dd/yyyy"));
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->count(), 12);
    QCOMPARE(control<QComboBox>(w, "cboDelimiter")->count(), 5);
    QVERIFY(!control<QPushButton>(w, "cmdMerge")->isEnabled());
    QCOMPARE(w->statusText(), QStringLiteral(" "));
    QCOMPARE(w->previewModel()->rowCount(), MergePreviewModel::kRowsWithoutFile);
    QCOMPARE(rowCells(*w, 0).join(u'|'), QStringLiteral("|||||"));
    // Each split shows its own columns; widths are whole character cells.
    MergePreviewGrid* grid = w->grid();
    QCOMPARE(grid->objectName(), QStringLiteral("tdgView"));
    QVERIFY(grid->fieldView()->isColumnHidden(5));
    QVERIFY(!grid->checkView()->isColumnHidden(5));
    for (int c = 0; c < 5; ++c) {
        QVERIFY(!grid->fieldView()->isColumnHidden(c));
        QVERIFY(grid->checkView()->isColumnHidden(c));
    }
    QCOMPARE(grid->fieldHeader()->sectionSize(0), grid->pixelsFor(16.85));
    QCOMPARE(w->previewModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
        QStringLiteral("Adverse Event\n                "));
    w->close();
}

// At its first opening the window is centred over the main window at the
// size it opens with, grown to its controls, not at its design size. Grown,
// it is wider than the offscreen platform's screen (800 pixels), where it
// could only be pushed back to the edge: the check runs in a copy of this
// test on a screen of a desktop's size.
void tst_frmMergeWizard::firstOpeningIsCentredOverTheMainWindow()
{
    const char* const OnALargeScreen = "VX_MERGE_WIZARD_ON_A_LARGE_SCREEN";
    if (qEnvironmentVariableIsEmpty(OnALargeScreen)) {
        const QString screen = write(QStringLiteral("screen.json"),
            "{\"screens\": [{\"name\": \"large\", \"x\": 0, \"y\": 0, \"width\": 1920, "
            "\"height\": 1200, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
        environment.insert(QString::fromLatin1(OnALargeScreen), QStringLiteral("1"));
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::MergedChannels);
        copy.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("firstOpeningIsCentredOverTheMainWindow")});
        QVERIFY(copy.waitForFinished(120000));
        const QByteArray told = copy.readAll();
        QVERIFY2(
            copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0, told.constData());
        QVERIFY2(
            told.contains("PASS   : tst_frmMergeWizard::firstOpeningIsCentredOverTheMainWindow"),
            told.constData());
        return;
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1920, 1200));
    QWidget mainWindow;
    mainWindow.setGeometry(screen.adjusted(100, 100, -100, -100));
    mainWindow.show();
    auto* w = new frmMergeWizard(&mainWindow);
    const int designWidth = w->width();
    w->show();
    settle();
    const QRect frame = w->frameGeometry();
    const QRect main = mainWindow.frameGeometry();
    // Grown to its controls, and not pushed back by the screen's edge.
    QVERIFY(frame.width() > designWidth);
    QVERIFY(screen.contains(frame));
    // To a few pixels: the window's frame, not made before it shows, is
    // placed by its inner size.
    QVERIFY2(qAbs(frame.center().x() - main.center().x()) <= 3,
        qPrintable(QStringLiteral("window at %1 wide %2, main window at %3 wide %4")
                       .arg(frame.x())
                       .arg(frame.width())
                       .arg(main.x())
                       .arg(main.width())));
    w->close();
    mainWindow.close();
}

void tst_frmMergeWizard::preview_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("delimiter"); // empty: fixed width
    QTest::addColumn<QStringList>("firstRow");
    QTest::addColumn<QStringList>("expectedChecks");
    QTest::addColumn<QString>("language"); // the desktop's

    QFile fixed(kData + "/fixed.txt");
    QVERIFY(fixed.open(QIODevice::ReadOnly));
    const QByteArray fixedBytes = fixed.readAll();
    // "2001-03-04" is cut at its dashes as at slashes, month first as the format says.
    // A line the merge takes shows each count as it will be stored.
    const QString ok3And100 = QStringLiteral(
        "OK: # of AEs 3 \u2192 3; # at Risk 100 \u2192 100; Date 01/15/2001 \u2192 15 Jan 2001");
    const QStringList fixedChecks = {ok3And100,
        "Invalid or missing value for Number of Adverse Events. \"x\" is not a number.",
        "Illegal entry in month portion of date (found \"2001-03-04\", expected mm/dd/yyyy)"};
    // Cells show the characters of their columns, blanks included.
    const QStringList fixedRow
        = {"Headache        ", "Aspirin   ", "3         ", "100       ", "01/15/2001", ok3And100};
    QTest::newRow("fixed, CR LF") << fixedBytes << QString() << fixedRow << fixedChecks << "C";
    QByteArray lf = fixedBytes;
    lf.replace("\r\n", "\n");
    QTest::newRow("fixed, LF") << lf << QString() << fixedRow << fixedChecks << "C";
    QByteArray cr = fixedBytes;
    cr.replace("\r\n", "\r");
    QTest::newRow("fixed, CR only") << cr << QString() << fixedRow << fixedChecks << "C";

    QFile delimited(kData + "/delimited.txt");
    QVERIFY(delimited.open(QIODevice::ReadOnly));
    QTest::newRow("delimited by semicolons")
        << delimited.readAll() << QStringLiteral(";")
        << QStringList {"Headache", "Aspirin", "3", "100", "01/15/2001", ok3And100}
        << QStringList {ok3And100, "Missing Drug name.",
               QStringLiteral("OK: # of AEs 2 \u2192 2; # at Risk 5 \u2192 5; Date 02/03/2001 "
                              "\u2192 3 Feb 2001")}
        << "C";
    // A German file on a German desktop: the check reads counts as the merge
    // does, and says why a count that could be read two ways is refused; the
    // window starts day first, as the desktop writes dates.
    QTest::newRow("German counts")
        << QByteArray("Rash;Aspirin;12,5;1.000,0;01.03.2010\r\nRash;Aspirin;1;6.978;01.03.2010\r\n"
                      "Rash;Aspirin;2.5;1.234.567;15.01.2010\r\n")
        << QStringLiteral(";")
        << QStringList {"Rash", "Aspirin", "12,5", "1.000,0", "01.03.2010",
               QStringLiteral("OK: # of AEs 12,5 \u2192 12,5; # at Risk 1.000,0 \u2192 1000; Date "
                              "01.03.2010 \u2192 1. M\u00e4rz 2010")}
        << QStringList {QStringLiteral("OK: # of AEs 12,5 \u2192 12,5; # at Risk 1.000,0 \u2192 "
                                       "1000; Date 01.03.2010 \u2192 1. M\u00e4rz 2010"),
               "Number At Risk \"6.978\" reads two ways: as 6978 or as 6,978. Numbers > "
               "Language settles it: German (Germany) reads it as 6978, \"As programs write "
               "them\" as 6,978.",
               QStringLiteral("OK: # of AEs 2.5 \u2192 2,5; # at Risk 1.234.567 \u2192 1234567; "
                              "Date 15.01.2010 \u2192 15. Jan. 2010")}
        << "de_DE";
}

void tst_frmMergeWizard::preview()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, firstRow);
    QFETCH(QStringList, expectedChecks);
    QFETCH(QString, language);

    DesktopLanguage desktop(language);
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    const QString path = write(QStringLiteral("Reports.TXT"), bytes);
    choose(w, prompts, path);
    QCOMPARE(prompts.fileRequests.at(0).title, QStringLiteral("Select Sample Data File to Import"));
    // The filter the dialog opens on shows the CSV files most import files are.
    QVERIFY2(prompts.fileRequests.at(0)
                 .filter.section(QStringLiteral(";;"), 0, 0)
                 .contains(QStringLiteral("*.csv")),
        qPrintable(prompts.fileRequests.at(0).filter));
    QCOMPARE(control<QLineEdit>(w, "txtFileName")->text(), path); // as on disk
    QVERIFY(control<QPushButton>(w, "cmdMerge")->isEnabled());

    if (!delimiter.isEmpty()) {
        QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
        settle();
        QVERIFY(control<QComboBox>(w, "cboDelimiter")->isVisible());
        auto* box = control<QComboBox>(w, "cboDelimiter");
        box->setEditText(QString());
        QTest::keyClicks(box->lineEdit(), delimiter);
        settle();
        QCOMPARE(CurrentMergeFormat().Delimiter, delimiter);
        QVERIFY(CurrentMergeFormat().Delimited);
    }
    QCOMPARE(checks(*w), expectedChecks);
    QCOMPARE(rowCells(*w, 0), firstRow);
    // A failed check is shown in red, "OK" is not.
    const MergePreviewModel* m = w->previewModel();
    const int last = m->columnCount() - 1;
    QVERIFY(!m->data(m->index(0, last), Qt::ForegroundRole).isValid());
    QVERIFY(m->data(m->index(1, last), Qt::ForegroundRole).isValid());
    w->close();
}

void tst_frmMergeWizard::cancelledSelectionChangesNothing()
{
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    choose(w, prompts, kData + "/fixed.txt");
    prompts.chooseFile(Prompt::FileChoice {}); // Cancel
    QTest::mouseClick(control<QPushButton>(w, "cmdSelect"), Qt::LeftButton);
    settle();
    QCOMPARE(w->previewModel()->rowCount(), 3);
    QVERIFY(control<QPushButton>(w, "cmdMerge")->isEnabled());
    w->close();
}

// What the merge would refuse (a FIFO, a device, a folder) is told as it is
// chosen, with the reason, not left as an empty preview until Merge; Merge
// then waits for another file, and a file chosen next is read as ever.
void tst_frmMergeWizard::aFileTheMergeRefusesIsToldAsItIsChosen_data()
{
    NotAFile::AddRows();
}

void tst_frmMergeWizard::aFileTheMergeRefusesIsToldAsItIsChosen()
{
    QFETCH(int, kind);
    const QString path = dir.filePath(QStringLiteral("reports.txt"));
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), path);
    const auto remove = qScopeGuard([&] {
        if (!QFile::remove(path))
            QDir().rmdir(path);
    });
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    choose(w, prompts, path);
    QCOMPARE(prompts.titles(), QStringList {"Merge Data"});
    QCOMPARE(prompts.shown[0].text,
        "Couldn't open the file " + path
            + " for merging: it is not a regular file. Select another file.");
    QCOMPARE(prompts.shown[0].icon, Prompt::Icon::Exclamation);
    QCOMPARE(w->previewModel()->lineCount(), 0);
    QVERIFY(!control<QPushButton>(w, "cmdMerge")->isEnabled());

    choose(w, prompts, kData + "/fixed.txt");
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(w->previewModel()->rowCount(), 3);
    QVERIFY(control<QPushButton>(w, "cmdMerge")->isEnabled());
    w->close();
}

void tst_frmMergeWizard::dateFormatAltersAndRestores()
{
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    const QString path = dir.filePath("dates.fmt");
    prompts.chooseFile(path);
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
    QCOMPARE(w->statusText(), u' ' + path);

    auto* dates = control<QComboBox>(w, "cboDateFormat");
    dates->setCurrentIndex(1);
    settle();
    QCOMPARE(w->statusText(), u' ' + path + " (altered)");
    QCOMPARE(CurrentMergeFormat().DateFormat, qint16(1));
    dates->setCurrentIndex(5);
    settle();
    QCOMPARE(w->statusText(), u' ' + path);
    w->close();
}

// The language the file writes its numbers in: the desktop's by default,
// another chosen from the list, which the preview's check, the format file and
// the merge all take.
// Every entry of the Numbers list can be drawn by the desktop's fonts: none
// shows a box for a character its font lacks (the digits of Bengali or
// Burmese, the reversed comma Adlam groups its digits with, which no
// installed font may have).
void tst_frmMergeWizard::everyNumberLanguageShowsInTheListsFont()
{
    frmMergeWizard* w = open();
    auto* numbers = control<QComboBox>(w, "cboNumberLanguage");
    QStringList undrawn;
    for (int i = 0; i < numbers->count(); ++i) {
        const QString text = numbers->itemText(i);
        QTextLayout layout(text, numbers->view()->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool whole = true;
        for (const QGlyphRun& run : layout.glyphRuns())
            for (const quint32 glyph : run.glyphIndexes())
                whole = whole && glyph != 0;
        if (!whole)
            undrawn << text;
    }
    QVERIFY2(undrawn.isEmpty(), qPrintable(undrawn.join(QLatin1String(" | "))));
    w->close();
}

void tst_frmMergeWizard::numberLanguageIsChosenShownAndMerged()
{
    DesktopLanguage desktop(QStringLiteral("C"));
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    choose(
        w, prompts, write(QStringLiteral("German.txt"), "Rash;Aspirin;6,978;100;01/15/2010\r\n"));
    QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
    settle();
    auto* delimiter = control<QComboBox>(w, "cboDelimiter");
    delimiter->setEditText(QStringLiteral(";"));
    settle();

    auto* numbers = control<QComboBox>(w, "cboNumberLanguage");
    QCOMPARE(numbers->currentIndex(), 0);
    QCOMPARE(numbers->currentData().toString(), QString());
    QVERIFY2(numbers->currentText().startsWith(QStringLiteral("The desktop's")),
        qPrintable(numbers->currentText()));
    QCOMPARE(checks(*w).value(0),
        QStringLiteral("OK: # of AEs 6,978 \u2192 6978; # at Risk 100 \u2192 100; Date 01/15/2010 "
                       "\u2192 15 Jan 2010"));

    const int german = numbers->findData(QStringLiteral("de_DE"));
    QVERIFY(german > 0);
    QVERIFY2(numbers->itemText(german).startsWith(QStringLiteral("German (Germany)")),
        qPrintable(numbers->itemText(german)));
    numbers->setCurrentIndex(german);
    settle();
    QCOMPARE(CurrentMergeFormat().NumberLanguage, QStringLiteral("de_DE"));
    QVERIFY(w->statusText().contains(QStringLiteral("format altered")));
    QCOMPARE(checks(*w).value(0),
        QStringLiteral("OK: # of AEs 6,978 \u2192 6.978; # at Risk 100 \u2192 100; Date 01/15/2010 "
                       "\u2192 15 Jan 2010"));

    // Kept in the format file, and read back into the list.
    const QString path = dir.filePath(QStringLiteral("german.fmt"));
    prompts.chooseFile(path);
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
    QVERIFY(TestEnvironment::readFile(path).contains("NumberLanguage=de_DE"));
    numbers->setCurrentIndex(0);
    settle();
    QCOMPARE(w->statusText(), u' ' + path + " (altered)");
    prompts.chooseFile(path);
    QTest::mouseClick(control<QPushButton>(w, "cmdRestoreSettings"), Qt::LeftButton);
    settle();
    QCOMPARE(numbers->currentData().toString(), QStringLiteral("de_DE"));

    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(study.numberLanguage, QStringLiteral("de_DE"));
    w->close();
}

// A German file with grouped thousands on a French desktop, which reads its
// "6.978" as 6,978: the preview's check says the counts look like thousands,
// and Merge asks first, its default merging nothing. Named German, the file is
// read as written and merged without a question.
void tst_frmMergeWizard::thousandsAreToldAndAskedAboutBeforeMerging()
{
    DesktopLanguage desktop(QStringLiteral("fr_FR"));
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    const QString file = chooseGroupedThousands(w, prompts);

    const QString arrow = QStringLiteral(" \u2192 ");
    const QString first = checks(*w).value(0);
    const QString date = "; Date 01/01/2010" + arrow + "1 janv. 2010";
    QCOMPARE(first,
        "# of AEs 7" + arrow + "7; # at Risk 6.978" + arrow + "6,978" + date
            + ". The file's counts look like thousands written with a point: if \"6.978\" "
              "means 6978, choose the file's language under Numbers > Language.");
    QVERIFY(MergePreviewModel::isFailedCheck(first));
    QCOMPARE(
        checks(*w).value(5), "OK: # of AEs 7" + arrow + "7; # at Risk 100" + arrow + "100" + date);

    auto* merge = control<QPushButton>(w, "cmdMerge");
    QTest::mouseClick(merge, Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Thousands or Decimals?")});
    QCOMPARE(Prompt::defaultAnswer(prompts.shown.first()), Prompt::Cancel);
    // The progress window showed the read the question comes from; it ends
    // saying that nothing was merged.
    QCOMPARE(study.calls,
        QStringList({"ShowStatus Merging " + file, "Read " + file,
            QStringLiteral("Told Nothing was merged."), QStringLiteral("HideStatus")}));
    QVERIFY(w->isEnabled());
    QVERIFY(merge->isEnabled());

    // Past the question, the merge goes as any other: the study is asked
    // whether it merged the file before, then merges it.
    const QStringList merged {"ShowStatus Merging " + file, "Read " + file, "Confirm " + file,
        "Merge " + file + " | Merged File", QStringLiteral("HideStatus")};
    // Read as Thousands reads the file as a language that groups thousands
    // with the point, on this French desktop too: "6.978" is 6978.
    prompts.answer(Prompt::Yes);
    study.calls.clear();
    QTest::mouseClick(merge, Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 2);
    QCOMPARE(study.calls, merged);
    QCOMPARE(study.numberLanguage, QStringLiteral("de_DE"));

    auto* numbers = control<QComboBox>(w, "cboNumberLanguage");
    numbers->setCurrentIndex(numbers->findData(QStringLiteral("de_DE")));
    settle();
    QCOMPARE(checks(*w).value(0),
        "OK: # of AEs 7" + arrow + "7; # at Risk 6.978" + arrow + "6978" + date);
    study.calls.clear();
    QTest::mouseClick(merge, Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 2);
    QCOMPARE(study.calls, merged);
    QCOMPARE(study.numberLanguage, QStringLiteral("de_DE"));
    w->close();
}

void tst_frmMergeWizard::exportedRecordsSetTheFormatAndSaySo_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QByteArray>("date"); // as the export writes it
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("day"); // as the check shows it on the desktop
    const QStringList days {"17 Dec 2019", "17. Dez. 2019", "17 d\u00e9c. 2019"};
    int d = 0;
    for (const char* desktop : {"C", "de_DE", "fr_FR"}) {
        const QByteArray on = QByteArray(" on ") + desktop;
        const QString day = days.at(d++);
        QTest::newRow("year first" + on)
            << desktop << QByteArray("2019-12-17") << "yyyy/mm/dd" << day;
        // Written before the dates went out year first: their order is read
        // from them, whatever the desktop that reads them.
        QTest::newRow("an English export" + on)
            << desktop << QByteArray("12/17/2019") << "mm/dd/yyyy" << day;
        QTest::newRow("a German export" + on)
            << desktop << QByteArray("17.12.2019") << "dd/mm/yyyy" << day;
    }
}

// A file of records the program exported sets the format itself at Select
// File, and the window says so; a number setting the user then chooses that
// would read its counts otherwise is asked about before anything is merged.
void tst_frmMergeWizard::exportedRecordsSetTheFormatAndSaySo()
{
    QFETCH(QString, desktop);
    QFETCH(QByteArray, date);
    QFETCH(QString, dateFormat);
    QFETCH(QString, day);
    DesktopLanguage language(desktop);
    QVERIFY2(language.ok(), qPrintable(language.problem()));
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    auto* note = control<QLabel>(w, "lblOwnExport");
    QVERIFY(!note->isVisible());
    const QString file = write(QStringLiteral("records.csv"),
        "\"Adverse Event\",\"Drug\",\"Date\",\"# of AEs\",\"# at Risk\"\r\n"
        "\"Nausea, severe\",\"L'Or\xC3\xA9"
        "al\","
            + date + ",381.621,1e20\r\n");
    choose(w, prompts, file);

    QVERIFY(control<QRadioButton>(w, "optSeg1")->isChecked());
    QCOMPARE(control<QComboBox>(w, "cboDelimiter")->currentText(), QStringLiteral("<CSV>"));
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentText(), dateFormat);
    auto* numbers = control<QComboBox>(w, "cboNumberLanguage");
    QCOMPARE(numbers->currentData().toString(), QStringLiteral("C"));
    QCOMPARE(numbers->currentText(), QStringLiteral("As programs write them: 1234.5 or 1.2345e3"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(),
        "Recognised as records exported by Vigitrax: columns, dates (" + dateFormat
            + ") and numbers (as programs write them) set from the file.");
    const QString arrow = QStringLiteral(" \u2192 ");
    QCOMPARE(checks(*w).mid(0, 2),
        QStringList(
            {QStringLiteral("OK: the heading of exported records, passed over by the merge"),
                "OK: # of AEs 381.621" + arrow + MergePreviewCheck::ShownCount(381.621)
                    + "; # at Risk 1e20" + arrow + "100000000000000000000; Date "
                    + QString::fromLatin1(date) + arrow + day}));

    auto* merge = control<QPushButton>(w, "cmdMerge");
    QTest::mouseClick(merge, Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList());
    QCOMPARE(study.calls.value(3), "Merge " + file + " | Merged File");
    QCOMPARE(study.numberLanguage, QStringLiteral("C"));

    // German named would store 381.621 as 381621: asked first, No merging nothing.
    numbers->setCurrentIndex(numbers->findData(QStringLiteral("de_DE")));
    settle();
    study.calls.clear();
    QTest::mouseClick(merge, Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Numbers of Exported Records")});
    QCOMPARE(Prompt::defaultAnswer(prompts.shown.first()), Prompt::No);
    QVERIFY(
        prompts.shown.first().text.contains(QStringLiteral("381.621 would be stored as 381621")));
    QCOMPARE(study.calls,
        QStringList({"ShowStatus Merging " + file, "Read " + file,
            QStringLiteral("Told Nothing was merged."), QStringLiteral("HideStatus")}));

    // Another file sets nothing and says nothing.
    choose(w, prompts,
        write(QStringLiteral("other.csv"), "\"Rash\",\"Aspirin\",1,100,01/15/2010\r\n"));
    QVERIFY(!note->isVisible());
    QCOMPARE(numbers->currentData().toString(), QStringLiteral("de_DE"));
    w->close();
}

// What the window sets itself on recognising an export is for that file's
// merge alone: another file, Save, Close and the next opening have the user's
// own format, and the look for thousands runs again for a German spreadsheet
// that follows (on a German desktop, where it would otherwise be stored 1000
// times too small as the programs' numbers read "6.978").
void tst_frmMergeWizard::whatTheFileSetGoesWithTheFile()
{
    DesktopLanguage desktop(QStringLiteral("de_DE"));
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    ScriptedPrompts prompts;
    FakeStudy study;
    const QString exported = write(QStringLiteral("exported.csv"),
        "\"Adverse Event\",\"Drug\",\"Date\",\"# of AEs\",\"# at Risk\"\r\n"
        "\"Rash\",\"Aspirin\",2019-03-04,1,381.621\r\n");
    const QString other = write(QStringLiteral("other.txt"), "Rash;Aspirin;1;2;03/04/2019\r\n");
    const auto numbers
        = [](frmMergeWizard* w) { return control<QComboBox>(w, "cboNumberLanguage"); };
    // The user's own format: the program's, its dates in the desktop's order.
    const auto ownFormatShown = [&numbers](frmMergeWizard* w) {
        QVERIFY(control<QRadioButton>(w, "optSeg0")->isChecked());
        QCOMPARE(
            control<QComboBox>(w, "cboDateFormat")->currentText(), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(numbers(w)->currentData().toString(), QString());
        QVERIFY(!control<QLabel>(w, "lblOwnExport")->isVisible());
    };

    frmMergeWizard* w = open();
    w->setMyDB(&study);
    choose(w, prompts, exported);
    QCOMPARE(numbers(w)->currentData().toString(), QStringLiteral("C"));
    // Nothing the user did: the format file's state is as it was.
    QCOMPARE(w->statusText(), QStringLiteral(" "));
    // Another file: the user's own format is back.
    choose(w, prompts, other);
    ownFormatShown(w);
    QCOMPARE(w->statusText(), QStringLiteral(" "));
    QCOMPARE(CurrentMergeFormat().NumberLanguage, QString());

    // Save, while the export's setup is shown, writes the user's own format.
    choose(w, prompts, exported);
    prompts.chooseFile(dir.filePath(QStringLiteral("mine.fmt")));
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
    settle();
    clsMergeFormat saved;
    saved.RestoreFromFile(dir.filePath(QStringLiteral("mine.fmt")), true);
    clsMergeFormat own = clsMergeFormat::Default();
    own.DateFormat = 1; // dd/mm/yyyy
    QVERIFY(saved.FormatsAreEqual(own));
    QVERIFY(control<QLabel>(w, "lblOwnExport")->isVisible());

    // Merged and closed with Close: the next opening has the user's format.
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(study.numberLanguage, QStringLiteral("C"));
    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    settle();
    QVERIFY(!frmMergeWizard::instance());
    QCOMPARE(CurrentMergeFormat().NumberLanguage, QString());
    w = open();
    w->setMyDB(&study);
    ownFormatShown(w);
    QCOMPARE(w->statusText(), u' ' + dir.filePath(QStringLiteral("mine.fmt")));

    // The German spreadsheet next: its grouped thousands are asked about.
    const QString grouped = chooseGroupedThousands(w, prompts);
    study.calls.clear();
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Thousands or Decimals?")});
    QVERIFY(!study.calls.join(u'|').contains(QStringLiteral("Merge ")));
    w->close();
}

// What the user chooses while an export's setup is shown is theirs: it stays
// with the next file, and the note names only what is still set from the file.
void tst_frmMergeWizard::theUsersOwnChoicesStay_data()
{
    QTest::addColumn<bool>("before"); // chosen before the export was selected, else after
    QTest::addColumn<QString>("numbers");
    QTest::newRow("the programs' way, chosen before") << true << "C";
    QTest::newRow("the programs' way, chosen on the export") << false << "C";
    QTest::newRow("German, chosen on the export") << false << "de_DE";
}

void tst_frmMergeWizard::theUsersOwnChoicesStay()
{
    QFETCH(bool, before);
    QFETCH(QString, numbers);
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    auto* list = control<QComboBox>(w, "cboNumberLanguage");
    auto* note = control<QLabel>(w, "lblOwnExport");
    const auto chooseNumbers = [&] {
        // As the user does: the desktop's entry first, then theirs.
        list->setCurrentIndex(list->findData(QString()));
        list->setCurrentIndex(list->findData(numbers));
        settle();
    };
    if (before)
        chooseNumbers();
    choose(w, prompts,
        write(QStringLiteral("exported.csv"),
            "\"Adverse Event\",\"Drug\",\"Date\",\"# of AEs\",\"# at Risk\"\r\n"
            "\"Rash\",\"Aspirin\",2019-03-04,1,2.5\r\n"));
    QCOMPARE(list->currentData().toString(), QStringLiteral("C"));
    if (!before) {
        chooseNumbers();
        QCOMPARE(note->text(),
            QStringLiteral("Recognised as records exported by Vigitrax: columns and dates "
                           "(yyyy/mm/dd) set from the file."));
    }
    control<QComboBox>(w, "cboDateFormat")->setCurrentIndex(1); // dd/mm/yyyy, the user's
    settle();
    // Numbers chosen before the file was are still as the file set them.
    QCOMPARE(note->text(),
        before ? QStringLiteral("Recognised as records exported by Vigitrax: columns and numbers "
                                "(as programs write them) set from the file.")
               : QStringLiteral(
                   "Recognised as records exported by Vigitrax: columns set from the file."));
    QVERIFY(note->isVisible());

    choose(w, prompts, write(QStringLiteral("other.txt"), "Rash    Aspirin 1 2 04/03/2019\r\n"));
    QVERIFY(!note->isVisible());
    QCOMPARE(list->currentData().toString(), numbers);
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentIndex(), 1);
    QVERIFY(control<QRadioButton>(w, "optSeg0")->isChecked());
    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    settle();
    clsMergeFormat kept;
    int use = INISettings::UseAutomatic;
    kept.RestoreFromFile(INISettings::ResolveSettingsFileName(QString(), use), false);
    QCOMPARE(kept.NumberLanguage, numbers);
    QCOMPARE(int(kept.DateFormat), 1);
    QVERIFY(!kept.Delimited);
}

// An export written before the dates went out year first, on a desktop of
// either order: its date format is what its dates say, read from the whole
// file at Merge; where no date says it, the user is asked, Cancel merging
// nothing; dates of both orders are refused with the reason. Dates whose day
// is their month say nothing but read alike in either order: merged without
// a question. The status bar says only what the dates read so far have shown.
void tst_frmMergeWizard::anOlderExportsDatesAreReadNotGuessed_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QByteArrayList>("dates");
    QTest::addColumn<int>("answer"); // Prompt::Answer; 0 for no question
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("merged");   // the date format merged with; -1: nothing merged
    QTest::addColumn<QString>("note"); // the status bar's once the file is chosen
    const QByteArrayList unknown {"03/04/2019", "05/06/2019"};
    // Yearly counts: every day is its month, which reads alike either way.
    const QByteArrayList yearly {"01/01/2017", "01/01/2018", "01/01/2019", "01/01/2020"};
    const auto note = [](const char* dates) {
        return QStringLiteral("Recognised as records exported by Vigitrax: columns, dates (%1) and "
                              "numbers (as programs write them) set from the file.")
            .arg(QLatin1String(dates));
    };
    const QString unknownNote = note("order read at Merge");
    for (const char* desktop : {"C", "de_DE"}) {
        const QByteArray on = QByteArray(" on ") + desktop;
        const bool monthFirst = qstrcmp(desktop, "C") == 0;
        QTest::newRow("month first" + on) << desktop << QByteArrayList {"03/04/2019", "12/17/2019"}
                                          << 0 << QString() << 5 << note("mm/dd/yyyy");
        QTest::newRow("day first" + on) << desktop << QByteArrayList {"04.03.2019", "17.12.2019"}
                                        << 0 << QString() << 1 << note("dd/mm/yyyy");
        QTest::newRow("no day above 12, Yes" + on)
            << desktop << unknown << int(Prompt::Yes) << "Order of Dates" << 5 << unknownNote;
        QTest::newRow("no day above 12, No" + on)
            << desktop << unknown << int(Prompt::No) << "Order of Dates" << 1 << unknownNote;
        QTest::newRow("no day above 12, Cancel" + on)
            << desktop << unknown << int(Prompt::Cancel) << "Order of Dates" << -1 << unknownNote;
        QTest::newRow("both orders" + on)
            << desktop << QByteArrayList {"12/17/2019", "03/04/2019", "17/12/2019"}
            << int(Prompt::Ok) << "Dates in Two Orders" << -1
            << QStringLiteral("Recognised as records exported by Vigitrax: columns and numbers (as "
                              "programs write them) set from the file; dates in two orders.");
        QTest::newRow("yearly counts dated 1 January" + on)
            << desktop << yearly << 0 << QString() << (monthFirst ? 5 : 1)
            << note(monthFirst ? "mm/dd/yyyy" : "dd/mm/yyyy");
    }
    // The order shows only past the lines the recognition reads: Merge reads
    // it from the rest without a question.
    QByteArrayList late(OwnCsvExport::SampleLines + 5, "03/04/2019");
    late << "12/17/2019";
    QTest::newRow("a day above 12 on the last line")
        << "de_DE" << late << 0 << QString() << 5 << unknownNote;
    // The first records tell an order, which the status bar gives as theirs.
    QByteArrayList monthFirstFirst(OwnCsvExport::SampleLines + 5, "12/17/2019");
    monthFirstFirst << "17/12/2019";
    QTest::newRow("the other order past the records read")
        << "de_DE" << monthFirstFirst << int(Prompt::Ok) << "Dates in Two Orders" << -1
        << note("mm/dd/yyyy in the first 10000 records");
}

void tst_frmMergeWizard::anOlderExportsDatesAreReadNotGuessed()
{
    QFETCH(QString, desktop);
    QFETCH(QByteArrayList, dates);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(int, merged);
    QFETCH(QString, note);
    DesktopLanguage language(desktop);
    QVERIFY2(language.ok(), qPrintable(language.problem()));
    QByteArray bytes = "\"Adverse Event\",\"Drug\",\"Date\",\"# of AEs\",\"# at Risk\"\r\n";
    for (const QByteArray& date : dates)
        bytes += "\"Rash\",\"Aspirin\"," + date + ",1,2\r\n";
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    choose(w, prompts, write(QStringLiteral("older.csv"), bytes));
    QCOMPARE(control<QLabel>(w, "lblOwnExport")->text(), note);
    if (answer != 0)
        prompts.answer(Prompt::Answer(answer));
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    settle();
    QCOMPARE(prompts.titles(), asked.isEmpty() ? QStringList() : QStringList {asked});
    QCOMPARE(study.calls.join(u'|').contains(QStringLiteral("|Merge ")), merged >= 0);
    if (merged < 0) {
        QVERIFY(study.calls.contains(QStringLiteral("Told Nothing was merged.")));
        w->close();
        return;
    }
    QCOMPARE(study.dateFormat, merged);
    // The window shows what the merge took, and asks nothing more of the file.
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentIndex(), merged);
    study.calls.clear();
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), asked.isEmpty() ? 0 : 1);
    QCOMPARE(study.dateFormat, merged);
    w->close();
}

void tst_frmMergeWizard::anOlderExportsContinuationKeepsItsDatesOrder_data()
{
    QTest::addColumn<QByteArrayList>("dates"); // the export's
    QTest::addColumn<int>("answer");           // to "Order of Dates"; 0: not asked
    QTest::addColumn<int>("merged");           // the date format merged with
    QTest::newRow("told by its dates")
        << QByteArrayList {"17.12.2019", "04.03.2019", "05.06.2019"} << 0 << 1;
    QTest::newRow("answered day first")
        << QByteArrayList {"04.03.2019", "05.06.2019"} << int(Prompt::No) << 1;
    QTest::newRow("answered month first")
        << QByteArrayList {"03/04/2019", "06/05/2019"} << int(Prompt::Yes) << 5;
}

// An older export's continuation file (its heading first, then dates that
// say no order) is read in the order its export's dates were read in, told
// by every date or answered, and nothing is asked of it.
void tst_frmMergeWizard::anOlderExportsContinuationKeepsItsDatesOrder()
{
    QFETCH(QByteArrayList, dates);
    QFETCH(int, answer);
    QFETCH(int, merged);
    DesktopLanguage language(QStringLiteral("C"));
    QVERIFY2(language.ok(), qPrintable(language.problem()));
    const QByteArray heading = OwnCsvExport::HeadingLine().toUtf8() + "\r\n";
    QByteArray bytes = heading;
    for (const QByteArray& date : dates)
        bytes += "\"Rash\",\"Aspirin\"," + date + ",1,2\r\n";
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    const QString older = write(QStringLiteral("older.csv"), bytes);
    choose(w, prompts, older);
    if (answer != 0)
        prompts.answer(Prompt::Answer(answer));
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    settle();
    QCOMPARE(study.dateFormat, merged);
    // Kept with the merge, for a continuation file it makes.
    FileAnswers answers = study.started.answers;
    QCOMPARE(answers.dateFormat, merged);
    answers.continues = older;

    const QString continuation = write(
        QStringLiteral("OLDER.DAT"), heading + "\"Rash\",\"Aspirin\"," + dates.last() + ",1,2\r\n");
    study.continuing.insert(continuation, answers);
    const int asked = int(prompts.shown.size());
    study.dateFormat = -1;
    choose(w, prompts, continuation);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    settle();
    QCOMPARE(prompts.shown.size(), asked);
    QCOMPARE(study.dateFormat, merged);
    w->close();
}

void tst_frmMergeWizard::aFewGroupedCountsAreAskedAbout_data()
{
    QTest::addColumn<QByteArrayList>("counts");
    QTest::addColumn<bool>("asked");
    const QByteArrayList german {"6.978", "12.345", "1.500", "7", "100", "250"};
    QTest::newRow("three among whole counts") << german << true;
    QTest::newRow("one alone") << QByteArrayList {"3", "1.500", "17"} << true;
    // A count with two digits after its point shows the point is a decimal point.
    QTest::newRow("beside a plain decimal") << (german + QByteArrayList {"2.25"}) << false;
}

// A German file with a few counts written with grouped thousands, on a French
// desktop with fresh settings, is asked about however few they are.
void tst_frmMergeWizard::aFewGroupedCountsAreAskedAbout()
{
    QFETCH(QByteArrayList, counts);
    QFETCH(bool, asked);
    DesktopLanguage desktop(QStringLiteral("fr_FR"));
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    QByteArray bytes;
    for (const QByteArray& count : counts)
        bytes += "Rash;Aspirin;1;" + count + ";15/01/2010\r\n";
    choose(w, prompts, write(QStringLiteral("grouped.txt"), bytes));
    QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
    settle();
    control<QComboBox>(w, "cboDelimiter")->setEditText(QStringLiteral(";"));
    settle();
    const int line = int(counts.indexOf("1.500"));
    QCOMPARE(MergePreviewModel::isFailedCheck(checks(*w).value(line)), asked);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.titles(),
        asked ? QStringList {QStringLiteral("Thousands or Decimals?")} : QStringList());
    QCOMPARE(study.calls.join(u'|').contains(QStringLiteral("|Merge ")), !asked);
    w->close();
}

// A file of report lines on the dates given, chosen and cut at ";".
QString tst_frmMergeWizard::chooseDated(
    frmMergeWizard* w, ScriptedPrompts& prompts, const QString& name, const QByteArrayList& dates)
{
    QByteArray bytes;
    for (const QByteArray& date : dates)
        bytes += "Rash;Aspirin;1;2;" + date + "\r\n";
    const QString file = write(name, bytes);
    choose(w, prompts, file);
    if (!control<QRadioButton>(w, "optSeg1")->isChecked()) {
        QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
        settle();
        control<QComboBox>(w, "cboDelimiter")->setEditText(QStringLiteral(";"));
        settle();
    }
    return file;
}

void tst_frmMergeWizard::datesAreStoredAsMeantOrAskedAbout_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QByteArrayList>("dates");
    QTest::addColumn<QString>("start");  // the date format the window starts with
    QTest::addColumn<QString>("before"); // the first line's day as the check shows it at first
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");  // 0: the default
    QTest::addColumn<int>("merged");  // the date format merged with; -1 nothing
    QTest::addColumn<QString>("day"); // the first line's day as the check shows it then

    // Monthly counts dated on the 1st, as each desktop writes them.
    const QByteArrayList german {"01.03.2019", "01.04.2019", "01.11.2019"};
    const QByteArrayList british {"01/03/2019", "01/04/2019", "01/11/2019"};
    const QByteArrayList american {"03/01/2019", "04/01/2019", "11/01/2019"};
    const QString dayFirst = QStringLiteral("dd/mm/yyyy");
    const QString monthFirst = QStringLiteral("mm/dd/yyyy");
    const QString march = QStringLiteral("1 Mar 2019");
    const QString marz = QStringLiteral("1. M\u00e4rz 2019");
    const QString mars = QStringLiteral("1 mars 2019");
    const int yes = Prompt::Yes;
    const int no = Prompt::No;
    QTest::newRow("de: German firsts, Cancel")
        << "de_DE" << german << dayFirst << marz << true << 0 << -1 << QString();
    QTest::newRow("de: German firsts, day first")
        << "de_DE" << german << dayFirst << marz << true << no << 1 << marz;
    QTest::newRow("de: a 15th says day first")
        << "de_DE" << (german + QByteArrayList {"15.03.2019"}) << dayFirst << marz << false << 0
        << 1 << marz;
    QTest::newRow("de: American firsts, month first")
        << "de_DE" << american << dayFirst << "3. Jan. 2019" << true << yes << 5 << marz;
    QTest::newRow("de: an American 13th, Cancel")
        << "de_DE" << QByteArrayList {"03/01/2019", "03/13/2019"} << dayFirst << "3. Jan. 2019"
        << true << 0 << -1 << QString();
    QTest::newRow("en_GB: British firsts, day first")
        << "en_GB" << british << dayFirst << march << true << no << 1 << march;
    QTest::newRow("fr: French firsts, Cancel")
        << "fr_FR" << british << dayFirst << mars << true << 0 << -1 << QString();
    QTest::newRow("fr: a 13th says day first")
        << "fr_FR" << (british + QByteArrayList {"13/03/2019"}) << dayFirst << mars << false << 0
        << 1 << mars;
    QTest::newRow("en_US: American firsts, month first")
        << "en_US" << american << monthFirst << march << true << yes << 5 << march;
    QTest::newRow("en_US: a 13th says month first")
        << "en_US" << (american + QByteArrayList {"03/13/2019"}) << monthFirst << march << false
        << 0 << 5 << march;
    QTest::newRow("en_US: a German 13th, day first")
        << "en_US" << QByteArrayList {"01.03.2019", "13.03.2019"} << monthFirst << "3 Jan 2019"
        << true << no << 1 << march;
    QTest::newRow("C: American firsts, Cancel")
        << "C" << american << monthFirst << march << true << 0 << -1 << QString();
}

// With fresh settings the window starts in the desktop's date order; a file
// whose dates read two ways, or show the other order, is asked about before
// anything is stored, and what is stored is the day the file means.
void tst_frmMergeWizard::datesAreStoredAsMeantOrAskedAbout()
{
    QFETCH(QString, desktop);
    QFETCH(QByteArrayList, dates);
    QFETCH(QString, start);
    QFETCH(QString, before);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(int, merged);
    QFETCH(QString, day);
    // The window reads the order from the desktop's QLocale: where the system
    // lacks the language for the C library, that alone stands for the desktop.
    DesktopLanguage language(desktop);
    const QLocale shown;
    if (!language.ok())
        QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(shown); });
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentText(), start);
    const QString file = chooseDated(w, prompts, QStringLiteral("dated.txt"), dates);
    QCOMPARE(checks(*w).value(0),
        "OK: # of AEs 1 \u2192 1; # at Risk 2 \u2192 2; Date " + QString::fromLatin1(dates.first())
            + QStringLiteral(" \u2192 ") + before);
    if (answer != 0)
        prompts.answer(Prompt::Answer(answer));
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    settle();
    QCOMPARE(prompts.titles(),
        asked ? QStringList {QStringLiteral("Day or Month First?")} : QStringList());
    if (asked)
        QCOMPARE(Prompt::defaultAnswer(prompts.shown.first()), Prompt::Cancel);
    QCOMPARE(study.calls.join(u'|').contains(QStringLiteral("|Merge ")), merged >= 0);
    if (merged < 0) {
        QVERIFY(study.calls.contains(QStringLiteral("Told Nothing was merged.")));
        QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentText(), start);
        w->close();
        return;
    }
    QCOMPARE(study.dateFormat, merged);
    // Answered, or told by the file's own dates: kept with the merge for the
    // continuation files it may make.
    QCOMPARE(study.started.answers.dateFormat, merged);
    // The window shows the order merged, and each line's day as stored.
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentIndex(), merged);
    settle();
    QVERIFY2(checks(*w).value(0).endsWith(QStringLiteral("\u2192 ") + day),
        qPrintable(checks(*w).value(0)));
    // The answer holds for the file: Merge again asks nothing more.
    study.calls.clear();
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), asked ? 1 : 0);
    QCOMPARE(study.calls.value(3), "Merge " + file + " | Merged File");
    QCOMPARE(study.dateFormat, merged);
    w->close();
}

// An order the user chose in the list, or restored, reads dates that read two
// ways without a question; an answer holds for its file alone; and the order
// the window started in is not kept by Close, the user's own choice is.
void tst_frmMergeWizard::anOrderChosenIsKeptAndTheStartIsNot()
{
    DesktopLanguage desktop(QStringLiteral("de_DE"));
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    ScriptedPrompts prompts;
    FakeStudy study;
    const QByteArrayList firsts {"01.03.2019", "01.04.2019"};
    const QString asked = QStringLiteral("Day or Month First?");
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    auto* dateFormat = control<QComboBox>(w, "cboDateFormat");
    chooseDated(w, prompts, QStringLiteral("march.txt"), firsts);
    prompts.answer(Prompt::No);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList {asked});
    QCOMPARE(study.dateFormat, 1);
    // Another file is asked about again: the answer was for march.txt alone.
    study.dateFormat = -1;
    chooseDated(w, prompts, QStringLiteral("april.txt"), firsts);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.titles(), (QStringList {asked, asked}));
    QCOMPARE(study.dateFormat, -1);

    // Close keeps the format but not the order the window started in.
    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    settle();
    QVERIFY(!frmMergeWizard::instance());
    QVariantList stored;
    INISettings::ReadINISetting("DataFormat", "Date", QString(), QString(), stored, 5,
        INISettings::TypeText, INISettings::UseStore);
    QCOMPARE(stored.value(4).toString(), QString());
    QCOMPARE(stored.value(0).toString(), QStringLiteral("5"));
    w = open();
    w->setMyDB(&study);
    dateFormat = control<QComboBox>(w, "cboDateFormat");
    QCOMPARE(dateFormat->currentText(), QStringLiteral("dd/mm/yyyy"));
    QVERIFY(control<QRadioButton>(w, "optSeg1")->isChecked());
    chooseDated(w, prompts, QStringLiteral("march.txt"), firsts);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 3);

    // Chosen in the list: read so, without a question, now and after Close.
    dateFormat->setCurrentIndex(5);
    settle();
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 3);
    QCOMPARE(study.dateFormat, 5);
    // The user's choice, which no date of the file told: nothing of the
    // file's own to keep with the merge.
    QCOMPARE(study.started.answers.dateFormat, -1);
    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    settle();
    w = open();
    w->setMyDB(&study);
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentText(), QStringLiteral("mm/dd/yyyy"));
    study.dateFormat = -1;
    chooseDated(w, prompts, QStringLiteral("april.txt"), firsts);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 3);
    QCOMPARE(study.dateFormat, 5);
    w->close();
}

// A format file restored is the user's choice, its date format too, though
// it is the order the window started in.
void tst_frmMergeWizard::aRestoredFormatFileChoosesTheOrder()
{
    DesktopLanguage desktop(QStringLiteral("de_DE"));
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    prompts.chooseFile(write(QStringLiteral("german.fmt"),
        "[DataFormat]\r\nSegmentation=Delimited,;\r\nAdverseEvent=1,,,\r\nDrug=2,,,\r\n"
        "NumAEs=3,,,\r\nNumRisk=4,,,\r\nDate=5,,,,1\r\n"));
    QTest::mouseClick(control<QPushButton>(w, "cmdRestoreSettings"), Qt::LeftButton);
    settle();
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentText(), QStringLiteral("dd/mm/yyyy"));
    chooseDated(w, prompts, QStringLiteral("march.txt"), {"01.03.2019", "01.04.2019"});
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList());
    QCOMPARE(study.dateFormat, 1);
    w->close();
}

// An entry picked in the date list is the user's choice even where the list
// showed it already, as the desktop's order the window started in: a file
// whose dates read two ways is then merged without a question, and Close
// keeps the order for the next opening. Until then the question says where
// the order shown came from.
void tst_frmMergeWizard::aDateFormatPickedInTheListIsChosen()
{
    DesktopLanguage desktop(QStringLiteral("de_DE"));
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    ScriptedPrompts prompts;
    FakeStudy study;
    const QByteArrayList firsts {"01.03.2019", "01.04.2019"};
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    auto* dateFormat = control<QComboBox>(w, "cboDateFormat");
    QCOMPARE(dateFormat->currentText(), QStringLiteral("dd/mm/yyyy"));
    chooseDated(w, prompts, QStringLiteral("march.txt"), firsts);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Day or Month First?")});
    QVERIFY2(prompts.shown.first().text.contains(
                 QStringLiteral("the date format dd/mm/yyyy is the desktop's order, which the "
                                "window starts in: it was not chosen for this file.")),
        qPrintable(prompts.shown.first().text));

    pick(dateFormat, 1);
    QCOMPARE(dateFormat->currentText(), QStringLiteral("dd/mm/yyyy"));
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(study.dateFormat, 1);

    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    settle();
    QVariantList stored;
    INISettings::ReadINISetting("DataFormat", "Date", QString(), QString(), stored, 5,
        INISettings::TypeText, INISettings::UseStore);
    QCOMPARE(stored.value(4).toString(), QStringLiteral("1"));
    // Next month's file: the order is the user's, no question.
    w = open();
    w->setMyDB(&study);
    study.dateFormat = -1;
    chooseDated(w, prompts, QStringLiteral("april.txt"), firsts);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(study.dateFormat, 1);
    w->close();
}

// Yes to "Thousands or Decimals?" on a German desktop reads that file as
// German writes numbers, and that file alone: Merge again takes it so, but
// the next file is looked at again, Close keeps the user's own Numbers, and
// an English file merged on an English desktop next is read as English.
void tst_frmMergeWizard::aThousandsAnswerHoldsForItsFileAlone()
{
    ScriptedPrompts prompts;
    FakeStudy study;
    {
        DesktopLanguage desktop(QStringLiteral("de_DE"));
        QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
        frmMergeWizard* w = open();
        w->setMyDB(&study);
        const QString file = chooseGroupedThousands(w, prompts);
        auto* numbers = control<QComboBox>(w, "cboNumberLanguage");
        prompts.answer(Prompt::Yes);
        QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
        QCOMPARE(study.numberLanguage, QStringLiteral("de_DE"));
        QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(study.numberLanguage, QStringLiteral("de_DE"));

        // The same counts in another file: asked again, nothing merged.
        study.numberLanguage = QStringLiteral("none");
        const QString next = write(QStringLiteral("Next.txt"), TestEnvironment::readFile(file));
        choose(w, prompts, next);
        QCOMPARE(numbers->currentData().toString(), QString());
        QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
        QCOMPARE(prompts.shown.size(), 2);
        QCOMPARE(study.numberLanguage, QStringLiteral("none"));
        QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        settle();
    }
    QCOMPARE(INISettings::ReadINIValue(
                 "DataFormat", "NumberLanguage", QString(), INISettings::TypeWholeText)
                 .toString(),
        QString());

    DesktopLanguage english(QStringLiteral("en_US"));
    const QLocale shown;
    if (!english.ok())
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const auto back = qScopeGuard([&] { QLocale::setDefault(shown); });
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    choose(w, prompts,
        write(QStringLiteral("English.txt"),
            "Rash;Aspirin;1;381.621;01/01/2010\r\nRash;Aspirin;1;2.5;01/01/2010\r\n"));
    QCOMPARE(control<QComboBox>(w, "cboNumberLanguage")->currentData().toString(), QString());
    QVERIFY2(checks(*w).value(0).contains(QStringLiteral("381.621 \u2192 381.621;")),
        qPrintable(checks(*w).value(0)));
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 2);
    QCOMPARE(study.numberLanguage, QString());
    w->close();
}

// A continuation file is read as the file it continues was: the dates'
// order and the counts' reading answered for that file are put in force when
// it is chosen, said in the status bar, merged without the questions and
// kept with its merge in turn; the next file has the user's own format.
void tst_frmMergeWizard::aContinuationFileIsReadAsTheFileItContinues_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<int>("dateFormat");    // answered for the file it continues; -1 none
    QTest::addColumn<QString>("language");  // answered so; "" none
    QTest::addColumn<QString>("asReadOn");  // answered so; "" none
    QTest::addColumn<QByteArray>("atRisk"); // the continuation's counts at risk
    QTest::addColumn<QString>("note");      // the status bar's, after "Continues <file>: "
    QTest::addColumn<QStringList>("asked"); // the questions Merge asks
    QTest::addColumn<int>("merged");        // the date format merged with
    QTest::addColumn<QString>("mergedIn");  // the number language merged with
    const QString dates = QStringLiteral("its dates (dd/mm/yyyy) are read as they were for it.");
    QTest::newRow("day first on an English desktop")
        << "en_US" << 1 << QString() << QString() << QByteArray("2") << dates << QStringList() << 1
        << QString();
    QTest::newRow("German counts")
        << "de_DE" << 1 << "de_DE" << QString() << QByteArray("6.978")
        << "its dates (dd/mm/yyyy) and numbers (German (Germany)) are read as they were for it."
        << QStringList() << 1 << "de_DE";
    QTest::newRow("counts as read, on the same desktop")
        << "de_DE" << 1 << QString() << "de_DE" << QByteArray("6.978")
        << "its dates (dd/mm/yyyy) and numbers (as the desktop reads them) are read as they "
           "were for it."
        << QStringList() << 1 << QString();
    QTest::newRow("counts as read on another desktop are looked at again")
        << "de_DE" << 1 << QString() << "en_US" << QByteArray("6.978") << dates
        << QStringList {"Thousands or Decimals?"} << -1 << QString();
}

void tst_frmMergeWizard::aContinuationFileIsReadAsTheFileItContinues()
{
    QFETCH(QString, desktop);
    QFETCH(int, dateFormat);
    QFETCH(QString, language);
    QFETCH(QString, asReadOn);
    QFETCH(QByteArray, atRisk);
    QFETCH(QString, note);
    QFETCH(QStringList, asked);
    QFETCH(int, merged);
    QFETCH(QString, mergedIn);
    DesktopLanguage on(desktop);
    const QLocale shown;
    if (!on.ok())
        QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([&] { QLocale::setDefault(shown); });
    ScriptedPrompts prompts;
    FakeStudy study;
    const QString first = dir.filePath(QStringLiteral("reports.txt"));
    const QString continuation = write(QStringLiteral("REPORTS.DAT"),
        "Rash;Aspirin;1;" + atRisk + ";01.03.2019\r\nRash;Aspirin;1;" + atRisk + ";01.04.2019\r\n");
    FileAnswers answers;
    answers.dateFormat = dateFormat;
    answers.numberLanguage = language;
    answers.countsAsReadOn = asReadOn;
    answers.continues = first;
    study.continuing.insert(continuation, answers);

    frmMergeWizard* w = open();
    w->setMyDB(&study);
    const QString ownDates = control<QComboBox>(w, "cboDateFormat")->currentText();
    auto* numbers = control<QComboBox>(w, "cboNumberLanguage");
    auto* label = control<QLabel>(w, "lblOwnExport");
    // Cut at ";" first, as the user does: that is the user's own format.
    chooseDated(w, prompts, QStringLiteral("other.txt"), {"13.03.2019"});
    const QString status = w->statusText();
    choose(w, prompts, continuation);
    // Not the user's doing: their format is as it was.
    QCOMPARE(w->statusText(), status);
    QCOMPARE(label->text(), "Continues " + first + ": " + note);
    if (dateFormat >= 0)
        QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentIndex(), dateFormat);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QCOMPARE(prompts.titles(), asked);
    if (merged >= 0) {
        QCOMPARE(study.calls.filter(QStringLiteral("Merge ")).size(), 1);
        QCOMPARE(study.dateFormat, merged);
        QCOMPARE(study.numberLanguage, mergedIn);
        // Kept with this merge too, for a continuation file it makes.
        QCOMPARE(study.started.answers.dateFormat, merged);
        QCOMPARE(study.started.answers.numberLanguage, language);
        QCOMPARE(study.started.answers.countsAsReadOn, asReadOn);
    }

    // The next file: the user's own format, nothing said of it.
    choose(w, prompts, dir.filePath(QStringLiteral("other.txt")));
    QCOMPARE(control<QComboBox>(w, "cboDateFormat")->currentText(), ownDates);
    QCOMPARE(numbers->currentData().toString(), QString());
    QVERIFY(!label->isVisible());
    QCOMPARE(w->statusText(), status);
    w->close();
}

// The delimiter box takes one character or a named delimiter: a second
// character typed is refused there, and the window says why.
void tst_frmMergeWizard::aDelimiterOfTwoCharactersIsRefused()
{
    frmMergeWizard* w = open();
    QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
    settle();
    auto* box = control<QComboBox>(w, "cboDelimiter");
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral(";;"));
    QCOMPARE(box->currentText(), QStringLiteral(";"));
    QCOMPARE(CurrentMergeFormat().Delimiter, QStringLiteral(";"));
    QCOMPARE(w->findChild<QStatusBar*>()->currentMessage(),
        QStringLiteral("A delimiter is one character, or one of <space>, <tab> and <CSV>."));
    // A name is typed letter by letter: the format takes it once it is whole.
    box->setEditText(QStringLiteral("<ta"));
    settle();
    QCOMPARE(CurrentMergeFormat().Delimiter, QStringLiteral(";"));
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("<tab>"));
    QCOMPARE(box->currentText(), QStringLiteral("<tab>"));
    QCOMPARE(CurrentMergeFormat().Delimiter, QStringLiteral("<tab>"));
    w->close();
}

// On a German desktop, whose default refuses "6.978" as reading two ways, the
// question offers the one step that reads the file's grouped thousands: Yes
// reads the file as German (Germany) writes numbers, which Numbers then shows
// and the merge takes. The default still merges nothing.
void tst_frmMergeWizard::aGermanDesktopOffersItsOwnThousands()
{
    DesktopLanguage desktop(QStringLiteral("de_DE"));
    QVERIFY2(desktop.ok(), qPrintable(desktop.problem()));
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    const QString file = chooseGroupedThousands(w, prompts);
    auto* numbers = control<QComboBox>(w, "cboNumberLanguage");
    QCOMPARE(numbers->currentData().toString(), QString());

    auto* merge = control<QPushButton>(w, "cmdMerge");
    QTest::mouseClick(merge, Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Thousands or Decimals?")});
    QCOMPARE(prompts.shown.first().buttons, Prompt::Buttons::YesNoCancel);
    QCOMPARE(Prompt::defaultAnswer(prompts.shown.first()), Prompt::Cancel);
    QVERIFY(!study.calls.join(u'|').contains(QStringLiteral("Merge ")));
    QCOMPARE(numbers->currentData().toString(), QString());

    prompts.answer(Prompt::Yes);
    study.calls.clear();
    QTest::mouseClick(merge, Qt::LeftButton);
    QCOMPARE(study.calls,
        QStringList({"ShowStatus Merging " + file, "Read " + file, "Confirm " + file,
            "Merge " + file + " | Merged File", QStringLiteral("HideStatus")}));
    QCOMPARE(study.numberLanguage, QStringLiteral("de_DE"));
    QCOMPARE(numbers->currentData().toString(), QStringLiteral("de_DE"));
    // Kept with the merge for its continuation files: the answer is the
    // file's (aThousandsAnswerHoldsForItsFileAlone).
    QCOMPARE(study.started.answers.numberLanguage, QStringLiteral("de_DE"));
    settle();
    QCOMPARE(checks(*w).value(0),
        QStringLiteral("OK: # of AEs 7 \u2192 7; # at Risk 6.978 \u2192 6978; Date 01/01/2010 "
                       "\u2192 1. Jan. 2010"));
    w->close();
}

void tst_frmMergeWizard::controlsKeepTheirTextAtLeastWidth()
{
    // Choosing Delimited shows the delimiter list beside its button: in a
    // window at its least width no format control may then be cut, nor the
    // caption of Select File.
    frmMergeWizard* w = open();
    w->resize(w->minimumSize());
    settle();
    QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
    settle();
    QVERIFY(control<QComboBox>(w, "cboDelimiter")->isVisible());
    for (const char* name : {"optSeg0", "optSeg1", "lblDateFormat", "cmdSelect"}) {
        auto* c = control<QWidget>(w, name);
        QVERIFY2(c->width() >= c->sizeHint().width(), name);
    }
    for (const char* name : {"cboDelimiter", "cboDateFormat"}) {
        auto* c = control<QComboBox>(w, name);
        QVERIFY2(c->width() >= c->minimumSizeHint().width(), name);
    }
    // The file box is as tall as its text needs: accents on capitals are not cut.
    auto* file = control<QLineEdit>(w, "txtFileName");
    QVERIFY(file->height() >= file->sizeHint().height());
    w->close();
}

// The Numbers entry shows the language chosen whole, how it writes numbers
// included: at the window's first size, and at its least after a longer one
// is chosen, the window growing to it.
void tst_frmMergeWizard::numbersEntryShowsWhole_data()
{
    QTest::addColumn<bool>("longest");  // the entry with the longest caption, else the first
    QTest::addColumn<bool>("exported"); // an export chosen at the least size sets the entry
    QTest::newRow("the desktop's own, at the first size") << false << false;
    QTest::newRow("the longest, at the least size") << true << false;
    QTest::newRow("set from an exported file, at the least size") << false << true;
}

void tst_frmMergeWizard::numbersEntryShowsWhole()
{
    QFETCH(bool, longest);
    QFETCH(bool, exported);
    frmMergeWizard* w = open();
    auto* numbers = control<QComboBox>(w, "cboNumberLanguage");
    if (exported) {
        // The window grows to the entry the file sets, whose caption is
        // longer than the one it had.
        w->resize(w->minimumSize());
        settle();
        ScriptedPrompts prompts;
        choose(w, prompts,
            write(QStringLiteral("exported.csv"),
                "\"Adverse Event\",\"Drug\",\"Date\",\"# of AEs\",\"# at Risk\"\r\n"));
        QCOMPARE(numbers->currentData().toString(), QStringLiteral("C"));
        settle();
    }
    if (longest) {
        int chosen = 0;
        for (int i = 0; i < numbers->count(); ++i)
            if (numbers->itemText(i).size() > numbers->itemText(chosen).size())
                chosen = i;
        numbers->setCurrentIndex(chosen);
        w->resize(w->minimumSize());
        settle();
    }
    QStyleOptionComboBox option;
    option.initFrom(numbers);
    const QRect field = numbers->style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, numbers);
    const int text = numbers->fontMetrics().horizontalAdvance(numbers->currentText());
    QVERIFY2(field.width() >= text,
        qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                       .arg(numbers->currentText())
                       .arg(field.width())
                       .arg(text)));
    // Inside the window.
    const QRect shown(numbers->mapTo(w, QPoint(0, 0)), numbers->size());
    QVERIFY(w->rect().contains(shown));
    w->close();
}

// The preview takes the window's spare height: below the buttons only the
// design's margin of 90 twips is left above the status bar, at the opening
// size and after a resize, with the format settings shown or hidden.
void tst_frmMergeWizard::previewTakesTheSpareHeight_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("settings shown") << false;
    QTest::newRow("settings hidden") << true;
}

void tst_frmMergeWizard::previewTakesTheSpareHeight()
{
    QFETCH(bool, hidden);
    frmMergeWizard* w = open();
    control<QCheckBox>(w, "chkHideSettings")->setChecked(hidden);
    settle();
    auto* preview = control<QWidget>(w, "picView");
    auto* status = control<QStatusBar>(w, "sbrStatus");
    const int margin = qRound(90 * w->logicalDpiX() / 1440.0);
    const auto below = [&] {
        QRect buttons;
        for (const char* name : {"cmdOK", "cmdMerge", "cmdHelp"})
            buttons |= control<QWidget>(w, name)->geometry();
        return status->geometry().top() - buttons.bottom() - 1;
    };
    QVERIFY2(qAbs(below() - margin) <= 1, qPrintable(QString::number(below())));
    const int height = preview->height();
    w->resize(w->width(), w->height() + 150);
    settle();
    QVERIFY2(qAbs(preview->height() - (height + 150)) <= 1,
        qPrintable(QString::number(preview->height())));
    QVERIFY2(qAbs(below() - margin) <= 1, qPrintable(QString::number(below())));
    w->close();
}

void tst_frmMergeWizard::saveAndRestoreFormatFile()
{
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    // Delimited by tabs, saved to a file without extension: ".FMT" is added.
    QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
    control<QComboBox>(w, "cboDelimiter")->setCurrentText("<tab>");
    settle();
    prompts.chooseFile(dir.filePath("tabs"));
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
    const QString saved = dir.filePath("tabs.FMT");
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("Save Format Settings to File"));
    const QByteArray text = TestEnvironment::readFile(saved);
    QVERIFY2(text.contains("[DataFormat]"), text.constData());
    QVERIFY2(text.contains("Segmentation=Delimited,<tab>"), text.constData());

    // Back to fixed width, then restore the file: the controls follow it.
    QTest::mouseClick(control<QRadioButton>(w, "optSeg0"), Qt::LeftButton);
    settle();
    QVERIFY(!CurrentMergeFormat().Delimited);
    prompts.chooseFile(saved);
    QTest::mouseClick(control<QPushButton>(w, "cmdRestoreSettings"), Qt::LeftButton);
    settle();
    QCOMPARE(
        prompts.fileRequests.last().title, QStringLiteral("Restore Format Settings from File"));
    QVERIFY(control<QRadioButton>(w, "optSeg1")->isChecked());
    QCOMPARE(control<QComboBox>(w, "cboDelimiter")->currentText(), QStringLiteral("<tab>"));
    QCOMPARE(w->statusText(), u' ' + saved);
    QVERIFY(!w->isAltered());
    w->close();
}

// A name without an extension is saved with ".FMT": the question before a
// file is replaced names that file, whether or not a file of the bare name is
// there, and No leaves it as it was and shows the dialog again.
void tst_frmMergeWizard::saveAsksAboutTheFileItWrites_data()
{
    QTest::addColumn<QString>("typed");        // the name chosen in the dialog
    QTest::addColumn<QStringList>("existing"); // files there before
    QTest::addColumn<int>("answer");           // to the question, when asked
    QTest::addColumn<QString>("written");      // the file saved to
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("bare name, its .FMT there, No")
        << "tabs" << QStringList {"tabs", "tabs.FMT"} << int(Prompt::No) << "tabs.FMT" << true
        << false;
    QTest::newRow("bare name, its .FMT there, Yes")
        << "tabs" << QStringList {"tabs.FMT"} << int(Prompt::Yes) << "tabs.FMT" << true << true;
    QTest::newRow("only the bare name there")
        << "tabs" << QStringList {"tabs"} << int(Prompt::No) << "tabs.FMT" << false << true;
    QTest::newRow("a name with its own extension there, Yes")
        << "tabs.txt" << QStringList {"tabs.txt"} << int(Prompt::Yes) << "tabs.txt" << true << true;
}

void tst_frmMergeWizard::saveAsksAboutTheFileItWrites()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, existing);
    QFETCH(int, answer);
    QFETCH(QString, written);
    QFETCH(bool, asked);
    QFETCH(bool, replaced);
    QTemporaryDir folder;
    for (const QString& name : existing)
        QVERIFY(TestEnvironment::writeFile(folder.filePath(name), "kept"));
    const QString target = folder.filePath(written);
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    prompts.chooseFile(folder.filePath(typed));
    prompts.answer(Prompt::Answer(answer));
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);

    // The dialog's own question, which would see the bare name, is never asked.
    for (const Prompt::FileRequest& request : std::as_const(prompts.fileRequests))
        QVERIFY(!request.overwritePrompt);
    if (asked) {
        QCOMPARE(prompts.titles(), QStringList {"Save Format Settings to File"});
        QCOMPARE(prompts.shown[0].text,
            "The file " + target + " already exists.\r\nDo you want to replace it?");
        QCOMPARE(Prompt::defaultAnswer(prompts.shown[0]), Prompt::No);
    } else {
        QCOMPARE(prompts.titles(), QStringList {});
    }
    if (replaced) {
        QCOMPARE(prompts.fileRequests.size(), 1);
        QVERIFY(TestEnvironment::readFile(target).contains("[DataFormat]"));
        QCOMPARE(w->statusText(), u' ' + target);
    } else {
        // No: the dialog again, holding the name that was asked about.
        QCOMPARE(prompts.fileRequests.size(), 2);
        QCOMPARE(prompts.fileRequests[1].fileName, written);
        QCOMPARE(TestEnvironment::readFile(target), QByteArray("kept"));
        QVERIFY(!w->statusText().contains(target));
    }
    // A file of the bare name is never the one written.
    for (const QString& name : existing)
        if (folder.filePath(name) != target)
            QCOMPARE(TestEnvironment::readFile(folder.filePath(name)), QByteArray("kept"));
    w->close();
}

// A format saved to a file and merged (or closed with OK) unchanged opens
// again under the file's name alone.
void tst_frmMergeWizard::aSavedFormatIsNotAlteredAtTheNextOpening_data()
{
    QTest::addColumn<QString>("delimiter"); // empty: fixed width
    QTest::newRow("fixed width") << "";
    QTest::newRow("tabs") << "<tab>";
    QTest::newRow("commas") << ",";
}

void tst_frmMergeWizard::aSavedFormatIsNotAlteredAtTheNextOpening()
{
    QFETCH(QString, delimiter);
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    choose(w, prompts, write(QStringLiteral("reports.txt"), "Rash\tAspirin\t1\t2\t01/02/2003\r\n"));
    if (!delimiter.isEmpty()) {
        QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
        control<QComboBox>(w, "cboDelimiter")->setCurrentText(delimiter);
        settle();
    }
    const QString path = dir.filePath(QStringLiteral("saved%1.fmt").arg(delimiter.size()));
    prompts.chooseFile(path);
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
    QCOMPARE(w->statusText(), u' ' + path);
    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    settle();
    QCOMPARE(prompts.titles(), QStringList());

    frmMergeWizard* again = open();
    QCOMPARE(again->statusText(), u' ' + path);
    QVERIFY(!again->isAltered());
    again->close();
}

// The format file in use, gone by the next opening, or something that is no
// regular file (a FIFO, a folder) in its place: the status line says which.
void tst_frmMergeWizard::aFormatFileNotThereIsToldAsIt_data()
{
    QTest::addColumn<QString>("inPlace"); // "" nothing; "fifo"; "folder"
    QTest::addColumn<QString>("said");
    QTest::newRow("removed") << ""
                             << " (no longer exists)";
    QTest::newRow("a FIFO in its place") << "fifo"
                                         << " (not a regular file)";
    QTest::newRow("a folder in its place") << "folder"
                                           << " (not a regular file)";
}

void tst_frmMergeWizard::aFormatFileNotThereIsToldAsIt()
{
    QFETCH(QString, inPlace);
    QFETCH(QString, said);
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    const QString path = dir.filePath(QStringLiteral("gone.fmt"));
    prompts.chooseFile(path);
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
    QCOMPARE(w->statusText(), u' ' + path);
    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    settle();

    QVERIFY(QFile::remove(path));
    if (inPlace == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (inPlace == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    frmMergeWizard* again = open();
    QCOMPARE(again->statusText(), u' ' + path + said);
    again->close();
    if (inPlace == QLatin1String("folder"))
        QVERIFY(QDir().rmdir(path));
    else
        QFile::remove(path);
}

void tst_frmMergeWizard::outOfRangeFormatFileRefused_data()
{
    QTest::addColumn<QByteArray>("content"); // "<fifo>" and "<device>" make no regular file
    QTest::addColumn<QString>("reason");
    // Read, a FIFO would hold the program for good and a device such as /dev/zero grow it
    // without bound.
    QTest::newRow("a FIFO") << QByteArray("<fifo>") << "it is not a regular file";
    QTest::newRow("a link to a device") << QByteArray("<device>") << "it is not a regular file";
    QTest::newRow("entry far beyond the columns")
        << QByteArray("[DataFormat]\r\nSegmentation=Delimited,;\r\nDrug=30000,17,10,26\r\n")
        << "the Drug entry 30000 lies outside 1 to 256";
    QTest::newRow("negative start")
        << QByteArray("[DataFormat]\r\nSegmentation=Fixed\r\nAdverseEvent=1,-4,16,16\r\n")
        << "the Adverse Event start -4 lies outside 1 to 32767";
    QTest::newRow("date format beyond the list") << QByteArray(
        "[DataFormat]\r\nDate=5,47,10,56,40\r\n") << "the date format 40 lies outside 0 to 11";
}

void tst_frmMergeWizard::outOfRangeFormatFileRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    const int columnsBefore = w->columns().columnCount();
    QString path = dir.filePath(QStringLiteral("special.fmt"));
    QFile::remove(path);
    if (content == "<fifo>")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (content == "<device>")
        MAKE_NOT_A_FILE(NotAFile::Kind::DeviceLink, path);
    else
        path = write("bad.fmt", content);
    prompts.chooseFile(path);
    QTest::mouseClick(control<QPushButton>(w, "cmdRestoreSettings"), Qt::LeftButton);
    settle();
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].text, "The format file " + path + " cannot be used: " + reason + ".");
    QCOMPARE(prompts.shown[0].icon, Prompt::Icon::Exclamation);
    QCOMPARE(prompts.shown[0].title, QStringLiteral("Vigitrax"));
    QCOMPARE(w->columns().columnCount(), columnsBefore);
    QVERIFY(!CurrentMergeFormat().Delimited);
    QCOMPARE(w->statusText(), QStringLiteral(" "));
    w->close();
}

void tst_frmMergeWizard::closeAsksToUpdateFormatFile_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("dateKey");
    QTest::newRow("Yes writes the file") << int(Prompt::Yes) << QByteArray("Date=5,47,10,56,1");
    QTest::newRow("No leaves it") << int(Prompt::No) << QByteArray("Date=5,47,10,56,5");
}

void tst_frmMergeWizard::closeAsksToUpdateFormatFile()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, dateKey);
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    const QString path = dir.filePath(QStringLiteral("close%1.fmt").arg(answer));
    prompts.chooseFile(path);
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
    control<QComboBox>(w, "cboDateFormat")->setCurrentIndex(1);
    settle();

    prompts.answer(Prompt::Answer(answer));
    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    QCOMPARE(prompts.titles(), QStringList {"Merge Settings Have Changed"});
    QCOMPARE(prompts.shown[0].defaultButton, 2);
    QVERIFY(prompts.shown[0].text.startsWith(
        "Do you want to update the settings in the merge format file " + path + "?\r\n"));
    QVERIFY2(TestEnvironment::readFile(path).contains(dateKey), TestEnvironment::readFile(path));
    settle();

    // The last format is kept for the next opening either way, and with No the
    // file is shown altered without asking again at Close.
    frmMergeWizard* again = open();
    QCOMPARE(CurrentMergeFormat().DateFormat, qint16(1));
    const bool no = answer == Prompt::No;
    QCOMPARE(again->statusText(), u' ' + path + (no ? " (altered)" : ""));
    QTest::mouseClick(control<QPushButton>(again, "cmdOK"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 1);
}

void tst_frmMergeWizard::incompleteFormatNeitherSavedNorClosed()
{
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    const QString incomplete
        = write("nodelimiter.fmt", "[DataFormat]\r\nSegmentation=Delimited\r\n");
    prompts.chooseFile(incomplete);
    QTest::mouseClick(control<QPushButton>(w, "cmdRestoreSettings"), Qt::LeftButton);
    settle();
    QVERIFY(control<QRadioButton>(w, "optSeg1")->isChecked());
    QCOMPARE(CurrentMergeFormat().Delimiter, QString());
    const QString message = QStringLiteral(
        "The Segmentation Style Delimiter is missing.  Please correct it and try again.");

    // Saving under a new name writes nothing, and the format file in use
    // stays the one restored.
    const QString other = dir.filePath("other.fmt");
    prompts.chooseFile(other);
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].text, message);
    QVERIFY(!QFile::exists(other));
    QCOMPARE(w->statusText(), u' ' + incomplete);

    // Close with a changed, incomplete format keeps the window open.
    control<QComboBox>(w, "cboDateFormat")->setCurrentIndex(2);
    settle();
    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    settle();
    QCOMPARE(prompts.shown.size(), 2);
    QCOMPARE(prompts.shown[1].text, message);
    QCOMPARE(frmMergeWizard::instance(), w);
    QVERIFY(w->isVisible());
    w->close();
}

// A format file the disk refuses is told every time, with its file, and the
// window keeps the format file it had: Save names no file that was never
// written, and Close with Yes stays open with the format.
void tst_frmMergeWizard::refusedFormatFileIsToldEveryTime()
{
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    const QString kept = dir.filePath("kept.fmt");
    prompts.chooseFile(kept);
    QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
    const QByteArray keptText = TestEnvironment::readFile(kept);
    QVERIFY(!keptText.isEmpty());
    FileLayer::SetHook([](const QString& operation, const QString& path) {
        return operation == QLatin1String("rename") && path.endsWith(QLatin1String(".fmt")) ? ENOSPC
                                                                                            : 0;
    });
    const auto unhook = qScopeGuard([] { FileLayer::SetHook({}); });
    const auto told = [&](const QString& file) {
        return "The settings could not be saved in the file " + file
            + ": Disk full.\r\n\r\nThe file keeps the settings it held before.";
    };

    const QString other = dir.filePath("other.fmt");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        prompts.chooseFile(other);
        QTest::mouseClick(control<QPushButton>(w, "cmdSaveSettings"), Qt::LeftButton);
        QCOMPARE(prompts.titles(), QStringList(attempt, "Settings Not Saved"));
        QCOMPARE(prompts.shown.last().text, told(other));
        QVERIFY(!QFile::exists(other));
        QCOMPARE(w->statusText(), u' ' + kept);
    }

    control<QComboBox>(w, "cboDateFormat")->setCurrentIndex(1);
    settle();
    prompts.answer(Prompt::Yes);
    QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    settle();
    QCOMPARE(prompts.titles().mid(2),
        (QStringList {"Merge Settings Have Changed", "Settings Not Saved"}));
    QCOMPARE(prompts.shown.last().text, told(kept));
    QCOMPARE(TestEnvironment::readFile(kept), keptText);
    QCOMPARE(frmMergeWizard::instance(), w);
    QCOMPARE(w->statusText(), u' ' + kept + " (altered)");
    w->close();
}

void tst_frmMergeWizard::insertedColumnShiftsFields()
{
    frmMergeWizard* w = open();
    w->insertColumnAt(1); // a double click on the drug's heading
    settle();
    QCOMPARE(w->previewModel()->columnCount(), 7);
    QCOMPARE(w->columns().headingLine1(w->gridIndexOf(2) + 1), QStringLiteral("Drug"));
    const clsMergeField& drug = CurrentMergeFormat().Field(2);
    QCOMPARE(QList<int>({drug.Entry.toInt(), drug.Start.toInt(), drug.FieldEnd.toInt()}),
        QList<int>({3, 27, 36}));
    // Sizing the new, unnamed column to nothing removes it again.
    w->columnResized(1, 0.0);
    settle();
    QCOMPARE(w->previewModel()->columnCount(), 6);
    QCOMPARE(CurrentMergeFormat().Field(2).Start.toInt(), 17);
    QCOMPARE(w->statusText(), QStringLiteral(" "));
    w->close();
}

void tst_frmMergeWizard::closeBoxKeepsPlaceButNotFormat()
{
    frmMergeWizard* w = open();
    w->move(200, 150);
    control<QComboBox>(w, "cboDateFormat")->setCurrentIndex(3);
    settle();
    const QPoint place = w->pos();
    w->close(); // the close box, not the Close button
    settle();
    frmMergeWizard* again = open();
    QCOMPARE(CurrentMergeFormat().DateFormat, qint16(5));
    QCOMPARE(again->pos(), place);
    again->close();
}

// Enter belongs to the focused button, else to Select File; Enter and Escape
// in an open drop-down list only pick or close the list.
void tst_frmMergeWizard::keysFollowFocusAndLists()
{
    ScriptedPrompts prompts;
    FakeStudy study;
    frmMergeWizard* w = open();
    QPointer<frmMergeWizard> alive(w);
    w->setMyDB(&study);
    w->activateWindow();
    settle();
    QCOMPARE(QApplication::activeWindow(), w);
    auto* select = control<QPushButton>(w, "cmdSelect");
    auto* merge = control<QPushButton>(w, "cmdMerge");
    QVERIFY(select->isDefault());
    // The preview has the focus as the window opens; Enter there is Select
    // File's as well.
    QWidget* preview = w->focusWidget();
    QVERIFY(preview && w->grid()->isAncestorOf(preview));
    prompts.chooseFile(write(QStringLiteral("keys.txt"), "Headache\r\n"));
    QTest::keyClick(preview, Qt::Key_Return);
    settle();
    QCOMPARE(prompts.fileRequests.size(), 1);
    QCOMPARE(w->focusWidget(), merge);

    auto* dates = control<QComboBox>(w, "cboDateFormat");
    const int before = dates->currentIndex();
    dates->showPopup();
    settle();
    QTest::keyClick(dates->view(), Qt::Key_Down);
    QTest::keyClick(dates->view(), Qt::Key_Return);
    settle();
    QCOMPARE(dates->currentIndex(), before + 1);
    dates->showPopup();
    settle();
    QTest::keyClick(dates->view(), Qt::Key_Escape);
    settle();
    QVERIFY(!dates->view()->isVisible());
    QVERIFY(alive && w->isVisible());
    QCOMPARE(prompts.fileRequests.size(), 1);

    merge->setFocus();
    QTest::keyClick(merge, Qt::Key_Return);
    settle();
    QCOMPARE(study.calls.size(), 5);
    QCOMPARE(prompts.fileRequests.size(), 1);

    auto* fixed = control<QRadioButton>(w, "optSeg0");
    fixed->setFocus();
    QTest::keyClick(fixed, Qt::Key_Return);
    settle();
    QCOMPARE(prompts.fileRequests.size(), 2);

    QTest::keyClick(fixed, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

void tst_frmMergeWizard::mergeCallsTheStudyInOrder_data()
{
    QTest::addColumn<bool>("takes");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("to be merged") << true << true;
    // A file the study holds already, not to be merged again: the progress
    // window that showed its read says so.
    QTest::newRow("not to be merged") << true << false;
    // A study that cannot take a merge (replaced, moved away or made read-only
    // while open) has told why: the file is neither read nor asked about.
    QTest::newRow("study refuses") << false << true;
}

void tst_frmMergeWizard::mergeCallsTheStudyInOrder()
{
    QFETCH(bool, takes);
    QFETCH(bool, confirm);
    ScriptedPrompts prompts;
    FakeStudy study;
    study.takes = takes;
    study.confirm = confirm;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    const QString path = kData + "/fixed.txt";
    choose(w, prompts, path);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QStringList calls {"ShowStatus Merging " + path};
    if (takes)
        calls << "Read " + path << "Confirm " + path;
    else
        calls << QStringLiteral("Refused by the study");
    if (takes && confirm)
        calls << "Merge " + path + " | Merged File";
    else if (takes)
        calls << QStringLiteral("Told Nothing was merged.");
    calls << QStringLiteral("HideStatus");
    QCOMPARE(study.calls, calls);
    QVERIFY(w->isEnabled());
    QVERIFY(control<QPushButton>(w, "cmdMerge")->isEnabled());
    w->close();
}

// A file whose program writes on while it is read before the merge: the
// merge is told the length that was read, so that it knows the file is still
// being written.
void tst_frmMergeWizard::theMergeKnowsTheLengthTheFileWasRead()
{
    ScriptedPrompts prompts;
    FakeStudy study;
    study.addedAfterRead = "Rash      Aspi";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixed.txt"));
    QVERIFY(QFile::copy(kData + "/fixed.txt", path));
    const qint64 length = QFileInfo(path).size();
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    choose(w, prompts, path);
    QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    QVERIFY(study.calls.contains("Merge " + path + " | Merged File"));
    QCOMPARE(study.readLength, length);
    w->close();
}

void tst_frmMergeWizard::failedMergeLeavesTheWizardUsable()
{
    ScriptedPrompts prompts;
    FakeStudy study;
    study.failMerge = true;
    frmMergeWizard* w = open();
    w->setMyDB(&study);
    choose(w, prompts, kData + "/fixed.txt");
    bool thrown = false;
    try {
        QTest::mouseClick(control<QPushButton>(w, "cmdMerge"), Qt::LeftButton);
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(w->isEnabled());
    QVERIFY(control<QPushButton>(w, "cmdMerge")->isEnabled());
    w->close();
}

void tst_frmMergeWizard::nameDragMakesBracketedField()
{
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    choose(w, prompts, kData + "/fixed.txt");
    // Right-drag the name "Date" (column 5) onto line 2 of the drug column, at
    // its second character (18): the date becomes a bracketed field 18..27.
    w->headingPressed(Qt::RightButton, {4, 1, 2.0});
    w->headingReleased(Qt::RightButton, {1, 2, 1.2});
    settle();
    const clsMergeField& date = CurrentMergeFormat().Field(5);
    QCOMPARE(QList<int>({date.Start.toInt(), date.FieldLength.toInt(), date.FieldEnd.toInt()}),
        QList<int>({18, 10, 27}));
    QCOMPARE(w->columns().spanStart(5), 18);
    QCOMPARE(w->previewModel()->checkText(0),
        QStringLiteral(
            "Missing slashes, dots or dashes between month, day and year (found \"spirin   "
            "3\", expected mm/dd/yyyy)"));
    QVERIFY(w->statusText().contains("format altered"));

    // Its opening mark dragged to character 20 shortens it; dragged past its
    // closing mark (to 47, in the old date column) the field runs 27..47.
    w->headingPressed(Qt::RightButton, {1, 2, 1.2});
    w->headingReleased(Qt::RightButton, {1, 2, 3.2});
    settle();
    QCOMPARE(CurrentMergeFormat().Field(5).Start.toInt(), 20);
    QCOMPARE(CurrentMergeFormat().Field(5).FieldLength.toInt(), 8);
    w->headingPressed(Qt::RightButton, {1, 2, 3.2});
    w->headingReleased(Qt::RightButton, {4, 2, 0.2});
    settle();
    QCOMPARE(w->columns().spanStart(5), 27);
    QCOMPARE(w->columns().spanEnd(5), 47);
    QCOMPARE(CurrentMergeFormat().Field(5).Start.toInt(), 27);
    QCOMPARE(CurrentMergeFormat().Field(5).FieldEnd.toInt(), 47);
    // A press on line 2 away from any mark starts no drag.
    w->headingPressed(Qt::RightButton, {0, 2, 5.0});
    w->headingReleased(Qt::RightButton, {0, 2, 8.0});
    settle();
    QCOMPARE(CurrentMergeFormat().Field(5).Start.toInt(), 27);
    w->close();
}

void tst_frmMergeWizard::mouseDragInTheHeadings()
{
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    choose(w, prompts, kData + "/fixed.txt");
    MergeHeaderView* header = w->grid()->fieldHeader();
    QWidget* surface = header->viewport();
    const QPoint onDateName(header->sectionViewportPosition(4) + 8, 4);
    const int x18 = header->sectionViewportPosition(1) + header->textMargin()
        + qRound(1.5 * w->grid()->cellPixels());
    const QPoint onDrugRuler(x18, header->height() - 4);
    QTest::mousePress(surface, Qt::RightButton, {}, onDateName);
    QCOMPARE(surface->cursor().shape(), Qt::UpArrowCursor);
    QTest::mouseRelease(surface, Qt::RightButton, {}, onDrugRuler);
    settle();
    QCOMPARE(CurrentMergeFormat().Field(5).Start.toInt(), 18);
    QCOMPARE(w->columns().spanStart(5), 18);
    QCOMPARE(surface->cursor().shape(), Qt::ArrowCursor);
    w->close();
}

void tst_frmMergeWizard::splitsScrollTogether()
{
    QByteArray many;
    for (int i = 0; i < 500; ++i)
        many += "Headache        Aspirin   3         100       01/15/2001\n";
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    choose(w, prompts, write("many.txt", many));
    QCOMPARE(w->previewModel()->rowCount(), 500);
    w->grid()->checkView()->verticalScrollBar()->setValue(120);
    QCOMPARE(w->grid()->fieldView()->verticalScrollBar()->value(), 120);
    w->close();
}

void tst_frmMergeWizard::delimitedNameDragSharesColumn()
{
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
    control<QComboBox>(w, "cboDelimiter")->setCurrentText(";");
    settle();
    choose(w, prompts, kData + "/delimited.txt");
    // "# at Risk" dropped on the "# of AEs" column: both take entry 3.
    w->headingPressed(Qt::RightButton, {3, 1, 1.0});
    w->headingReleased(Qt::RightButton, {2, 1, 1.0});
    settle();
    QCOMPARE(CurrentMergeFormat().Field(3).Entry.toInt(), 3);
    QCOMPARE(CurrentMergeFormat().Field(4).Entry.toInt(), 3);
    QCOMPARE(w->columns().headingLine2(3), QStringLiteral("# at Risk"));
    // A third name is refused by a column that already holds two.
    w->headingPressed(Qt::RightButton, {0, 1, 1.0});
    w->headingReleased(Qt::RightButton, {2, 1, 1.0});
    settle();
    QCOMPARE(CurrentMergeFormat().Field(1).Entry.toInt(), 1);
    w->close();
}

void tst_frmMergeWizard::columnMoves_data()
{
    QTest::addColumn<bool>("delimited");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("values"); // fixed: starts of fields 1..5; delimited: entries
    QTest::newRow("fixed: date to the front") << false << 4 << 0 << QList<int> {11, 27, 37, 47, 1};
    QTest::newRow("fixed: adverse event to the end")
        << false << 0 << 4 << QList<int> {41, 1, 11, 21, 31};
    QTest::newRow("delimited: drug after the counts")
        << true << 1 << 3 << QList<int> {1, 4, 2, 3, 5};
}

void tst_frmMergeWizard::columnMoves()
{
    QFETCH(bool, delimited);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, values);
    frmMergeWizard* w = open();
    if (delimited) {
        QTest::mouseClick(control<QRadioButton>(w, "optSeg1"), Qt::LeftButton);
        settle();
    }
    w->columnMoved(from, to);
    settle();
    QList<int> got;
    for (int f = 1; f <= 5; ++f)
        got << (delimited ? CurrentMergeFormat().Field(f).Entry.toInt()
                          : CurrentMergeFormat().Field(f).Start.toInt());
    QCOMPARE(got, values);
    QVERIFY(w->statusText().contains("format altered"));
    w->close();
}

void tst_frmMergeWizard::columnSizing_data()
{
    QTest::addColumn<double>("cells");
    QTest::addColumn<double>("width");
    QTest::newRow("7.3") << 7.3 << 7.85;
    QTest::newRow("7.9") << 7.9 << 7.85;
    QTest::newRow("8.5") << 8.5 << 8.85;
    QTest::newRow("7.0 (6.5 goes to the even 6)") << 7.0 << 6.85;
    QTest::newRow("nothing: a named column stays two wide") << 0.0 << 2.85;
}

void tst_frmMergeWizard::columnSizing()
{
    QFETCH(double, cells);
    QFETCH(double, width);
    frmMergeWizard* w = open();
    const int drug = w->gridIndexOf(1);
    w->columnResized(1, cells);
    settle();
    QCOMPARE(w->columns().width(drug), width);
    QVERIFY(w->columns().isVisible(drug));
    w->close();
}

void tst_frmMergeWizard::showAndWaitDisablesMainWindow()
{
    QWidget mainWindow;
    mainWindow.show();
    FakeStudy study;
    bool disabledMeanwhile = false;
    QTimer::singleShot(50, [&] {
        disabledMeanwhile = !mainWindow.isEnabled();
        frmMergeWizard* w = frmMergeWizard::instance();
        QVERIFY(w);
        QTest::mouseClick(control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    });
    frmMergeWizard::ShowAndWait(&study, &mainWindow);
    QVERIFY(disabledMeanwhile);
    QVERIFY(mainWindow.isEnabled());
    QVERIFY(!frmMergeWizard::instance());
    mainWindow.close();
}

void tst_frmMergeWizard::helpOpensTheWizardsPage()
{
    QTemporaryDir help;
    QVERIFY(TestEnvironment::writeFile(help.filePath("Vigitrax.chm"), "start"));
    QVERIFY(TestEnvironment::writeFile(help.filePath("13500.html"), "merge"));
    ProgramState::Current().helpFile = help.filePath("Vigitrax.chm");
    QList<QUrl> opened;
    HelpService::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    frmMergeWizard* w = open();
    QTest::mouseClick(control<QPushButton>(w, "cmdHelp"), Qt::LeftButton);
    HelpService::setUrlOpener({});
    ProgramState::Current().helpFile = QString();
    QVERIFY(opened.isEmpty()); // shown in the program's own help window
    QVERIFY(frmHelp::Current());
    QCOMPARE(frmHelp::Current()->source().fileName(), QStringLiteral("13500.html"));
    frmHelp::Current()->close();
    w->close();
}

// A report file with lines that are not UTF-8 is read as Latin-1 (each byte one
// character): the status line says so once the file is chosen, before the merge,
// and says nothing for a file of UTF-8.
void tst_frmMergeWizard::linesNotUtf8AreToldBeforeTheMerge()
{
    ScriptedPrompts prompts;
    frmMergeWizard* w = open();
    auto* note = w->findChild<QLabel*>(QStringLiteral("lblLatin1"));
    QVERIFY(note);
    choose(w, prompts,
        write(QStringLiteral("latin1.txt"),
            "Rash,Aspirin,1,10,01/15/2010\r\nBad\xFF\xFEUtf,Aspirin,1,10,01/15/2010\r\n"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Line 2 is not UTF-8: it is read as Latin-1."));
    choose(w, prompts,
        write(QStringLiteral("utf8.txt"), "M\xC3\xA9ni\xC3\xA8re,Aspirin,1,10,01/15/2010\r\n"));
    QVERIFY(!note->isVisible());
    QCOMPARE(note->text(), QString());
    w->close();
}

QTEST_MAIN(tst_frmMergeWizard)
#include "tst_frmMergeWizard.moc"
