// tst_frmDataPrint: the export window through its named controls: the save
// dialog it asks, the file it writes, and what stops it.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/frmStatus.h"
#include "maintenance/forms/frmDataPrint.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

class tst_frmDataPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dateBoxesShowTheOrderTheyRead_data();
    void dateBoxesShowTheOrderTheyRead();
    void exportsTheChosenFormat_data();
    void exportsTheChosenFormat();
    void theSaveDialogStartsInTheStudysFolder_data();
    void theSaveDialogStartsInTheStudysFolder();
    void nothingIsExported_data();
    void nothingIsExported();
    void firstOpeningExportsEveryRecord();
    void anExportNeverLandsInTheOpenStudy();
    void aNameTypedWithAnotherEndingIsToldAsTheFileWritten_data();
    void aNameTypedWithAnotherEndingIsToldAsTheFileWritten();
    void refusedDateIsToldOnceWhenExportIsClicked();
    void allNamesComeBackSelectedAndAreExported();
    void cancelStopsTheRunAndKeepsWhatWasWritten();
    void failureShowsTheAlertAndTheProgressWindowWaits_data();
    void failureShowsTheAlertAndTheProgressWindowWaits();

private:
    frmDataPrint* open()
    {
        auto* w = new frmDataPrint;
        w->setMyDB(study->wrapper());
        w->show();
        return w;
    }
    template <typename T> static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QLatin1String(name));
    }

    // Runs `act` on the progress window each time events run, once `ready`
    // holds for it, until `act` answers true.
    static void whenStatus(
        QTimer& watch, std::function<bool(frmStatus*)> ready, std::function<void(frmStatus*)> act)
    {
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&watch, ready, act] {
            if (!frmStatus::isLoaded() || !ready(frmStatus::instance()))
                return;
            watch.stop();
            act(frmStatus::instance());
        });
        watch.start();
    }

    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
    double now = 1000;
};

void tst_frmDataPrint::initTestCase()
{
    TestEnvironment::init();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_frmDataPrint::init()
{
    study = std::make_unique<StudyFixture>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study->file("settings"));
    const qint32 headache = study->addAE(QStringLiteral("Headache"), false);
    const qint32 rash = study->addAE(QStringLiteral("Rash"), false);
    const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), false, false, false);
    study->addReport(rash, aspirin, QDate(2001, 6, 1), 2.5, 20);
    study->addReport(headache, aspirin, QDate(2000, 1, 1), 1, 10);
    prompts = std::make_unique<ScriptedPrompts>();
    frmStatus::setClock([this] { return now += 1; });
}

void tst_frmDataPrint::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmDataPrint"))
            w->close();
    frmStatus::setClock({});
    prompts.reset();
    study.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// An empty date box shows the order it reads, as the delete window's labels do.
void tst_frmDataPrint::dateBoxesShowTheOrderTheyRead_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("hint");
    QTest::newRow("C") << "C"
                       << "mm/dd/yyyy";
    QTest::newRow("de_DE") << "de_DE"
                           << "dd.mm.yyyy";
}

void tst_frmDataPrint::dateBoxesShowTheOrderTheyRead()
{
    QFETCH(QString, locale);
    QFETCH(QString, hint);
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard(
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    QPointer<frmDataPrint> w = open();
    for (const char* name : {"txtStartDate", "txtEndDate"}) {
        QLineEdit* box = child<QLineEdit>(w, name);
        box->clear();
        QCOMPARE(box->placeholderText(), hint);
    }
    w->close();
}

void tst_frmDataPrint::exportsTheChosenFormat_data()
{
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("csv") << true << "Save CSV Text"
                         << "Fixture"
                         << QByteArray("\"Adverse Event\",\"Drug\",\"Date\",\"# of AEs\",\"# at "
                                       "Risk\"\r\n\"Rash\",\"Aspirin\",2001-06-01,2.5,20\r\n");
    QTest::newRow("formatted") << false << "Save Fixed width columns"
                               << "Fixture"
                               << QByteArray("Database Records for Fixture\r\n"
                                             "Adverse Event Drug          Date # of AEs # at "
                                             "Risk\r\n"
                                             "Rash          Aspirin 06/01/2001        3        "
                                             "20\r\n");
}

void tst_frmDataPrint::exportsTheChosenFormat()
{
    QFETCH(bool, csv);
    QFETCH(QString, title);
    QFETCH(QString, proposed);
    QFETCH(QByteArray, content);
    QPointer<frmDataPrint> w = open();
    child<QRadioButton>(w, csv ? "optOutputFormat1" : "optOutputFormat0")->click();
    child<QRadioButton>(w, "optCon1")->click();
    QListWidget* aes = child<QListWidget>(w, "lstCon");
    aes->item(1)->setSelected(true); // Rash
    const QString path = study->file(csv ? "out.csv" : "out.txt");
    prompts->chooseFile(path);
    child<QPushButton>(w, "cmdExport")->click();
    QCOMPARE(prompts->fileRequests.size(), 1);
    QCOMPARE(prompts->fileRequests[0].title, title);
    QCOMPARE(prompts->fileRequests[0].fileName, proposed);
    QCOMPARE(TestEnvironment::readFile(path), content);
    QVERIFY(!frmStatus::isLoaded());
    QVERIFY(w->isEnabled());
}

// The save dialog starts in the folder the study remembers for its files, or
// else in the study's own folder, never in the program folder (the current
// one); the folder chosen becomes the study's.
void tst_frmDataPrint::theSaveDialogStartsInTheStudysFolder_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::newRow("the study remembers no folder") << false;
    QTest::newRow("the study remembers a folder") << true;
}

void tst_frmDataPrint::theSaveDialogStartsInTheStudysFolder()
{
    QFETCH(bool, remembered);
    // The study's settings are kept under the program's settings name.
    const QString help = ProgramState::Current().helpFile;
    ProgramState::Current().helpFile = QStringLiteral("/nowhere/Vigitrax.html");
    const auto restore = qScopeGuard([help] { ProgramState::Current().helpFile = help; });
    const QString exports = study->file("exports/");
    QVERIFY(QDir().mkpath(exports));
    QVERIFY(TestEnvironment::writeFile(exports + "earlier.csv", "x"));
    if (remembered)
        study->db()->SaveINISetting(
            QStringLiteral("File"), QStringLiteral("FileOpenDir"), exports, QString(), 1);
    QPointer<frmDataPrint> w = open();
    child<QRadioButton>(w, "optOutputFormat1")->click();
    const QString path = exports + "out.csv";
    prompts->chooseFile(path);
    child<QPushButton>(w, "cmdExport")->click();
    QCOMPARE(prompts->fileRequests.size(), 1);
    const QString expected = remembered ? exports : study->folder();
    QCOMPARE(QDir(prompts->fileRequests[0].folder).canonicalPath(), QDir(expected).canonicalPath());
    QVERIFY(QFileInfo::exists(path));
    QVariantList values;
    study->db()->ReadINISetting(QStringLiteral("File"), QStringLiteral("FileOpenDir"), QString(),
        QString(), values, 1, INISettings::TypeWholeText, 1);
    QCOMPARE(QDir(values.value(0).toString()).canonicalPath(), QDir(exports).canonicalPath());
}

// Before anything is asked: a refused date, a study without drugs, or a
// list chosen to select from with nothing selected in it, which would export
// nothing and is told in a message that waits to be read.
void tst_frmDataPrint::nothingIsExported_data()
{
    QTest::addColumn<QString>("startDate");
    QTest::addColumn<bool>("noDrugs");
    QTest::addColumn<QString>("selectFrom"); // the option chosen to select from, or ""
    QTest::addColumn<QString>("told");       // the message's start, or "" for none
    QTest::newRow("a start date that is no date") << "13/45/2003" << false << ""
                                                  << "Date format is invalid.";
    QTest::newRow("a study without drugs") << "" << true << ""
                                           << "";
    QTest::newRow("no adverse event selected")
        << "" << false << "optCon1"
        << "No adverse events are selected, so there is nothing to export.\r\nSelect the "
           "adverse events to export in the list, or choose All Adverse Events.";
    QTest::newRow("no drug selected") << "" << false << "optWell1"
                                      << "No drugs are selected, so there is nothing to "
                                         "export.\r\nSelect the drugs to export in the list, "
                                         "or choose All Drugs.";
}

void tst_frmDataPrint::nothingIsExported()
{
    QFETCH(QString, startDate);
    QFETCH(bool, noDrugs);
    QFETCH(QString, selectFrom);
    QFETCH(QString, told);
    QPointer<frmDataPrint> w = open();
    if (noDrugs)
        child<QListWidget>(w, "lstWell")->clear();
    if (!selectFrom.isEmpty())
        child<QRadioButton>(w, qPrintable(selectFrom))->click();
    child<QLineEdit>(w, "txtStartDate")->setText(startDate);
    prompts->chooseFile(study->file("out.csv"));
    child<QPushButton>(w, "cmdExport")->click();
    QVERIFY(prompts->fileRequests.isEmpty());
    QCOMPARE(prompts->shown.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty()) {
        QVERIFY2(prompts->shown[0].text.startsWith(told), qPrintable(prompts->shown[0].text));
        QCOMPARE(prompts->shown[0].buttons, Prompt::Buttons::Ok);
        QVERIFY(!prompts->shown[0].notice);
    }
    QVERIFY(!QFileInfo::exists(study->file("out.csv")));
    QVERIFY(!frmStatus::isLoaded());
}

// The window opened for the first time takes every adverse event and every
// drug, and Export writes every record; a choice the user made comes back.
void tst_frmDataPrint::firstOpeningExportsEveryRecord()
{
    QPointer<frmDataPrint> w = open();
    QVERIFY(child<QRadioButton>(w, "optCon0")->isChecked());
    QVERIFY(child<QRadioButton>(w, "optWell0")->isChecked());
    QVERIFY(!child<QListWidget>(w, "lstCon")->isVisibleTo(w));
    child<QRadioButton>(w, "optOutputFormat1")->click();
    const QString path = study->file("first.csv");
    prompts->chooseFile(path);
    child<QPushButton>(w, "cmdExport")->click();
    QVERIFY(prompts->shown.isEmpty());
    QCOMPARE(TestEnvironment::readFile(path).split('\n').size() - 2, 2);

    child<QRadioButton>(w, "optWell1")->click();
    QTest::mouseClick(child<QPushButton>(w, "cmdClose"), Qt::LeftButton);
    QTRY_VERIFY(w.isNull());
    w = open();
    QVERIFY(child<QRadioButton>(w, "optCon0")->isChecked());
    QVERIFY(child<QRadioButton>(w, "optWell1")->isChecked());
    w->close();
}

// Export Records onto a symbolic link to the open study is refused before any
// question, naming the study, and the dialog comes back; the study stays byte
// for byte and the link as it was.
void tst_frmDataPrint::anExportNeverLandsInTheOpenStudy()
{
    QPointer<frmDataPrint> w = open();
    const QString studyPath = study->db()->SiteAsRead().filename;
    const QString link = study->file("records.txt");
    QVERIFY(QFile::link(studyPath, link));
    const QByteArray before = TestEnvironment::readFile(studyPath);
    prompts->chooseFile(link);
    child<QPushButton>(w, "cmdExport")->click();
    QCOMPARE(prompts->fileRequests.size(), 2);
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("The file %1 cannot be replaced: it is the file of the open study "
                       "%2.\r\nPlease choose another name.")
            .arg(link, studyPath));
    QCOMPARE(TestEnvironment::readFile(studyPath), before);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(study->db()->StillAtItsPath());
    w->close();
}

// A name typed with the ending of a study (".vxs") gets the export's own
// ending, and the export says so in a message that waits to be read, naming
// the file written; the study is never written into, also when the name the
// export would write is the open study's own.
void tst_frmDataPrint::aNameTypedWithAnotherEndingIsToldAsTheFileWritten_data()
{
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QString>("studyName"); // the open study's file, "" for the fixture's
    QTest::addColumn<QString>("typed");     // "" for the open study's own path
    QTest::addColumn<QString>("written");   // the file written, "" for none
    QTest::newRow("the study's own name, formatted") << false << ""
                                                     << ""
                                                     << "study.TXT";
    QTest::newRow("another name ending in .vxs, CSV") << true << ""
                                                      << "records.vxs"
                                                      << "records.CSV";
    QTest::newRow("the name written is the open study's") << false << "records.TXT"
                                                          << "records.vxs"
                                                          << "";
}

void tst_frmDataPrint::aNameTypedWithAnotherEndingIsToldAsTheFileWritten()
{
    QFETCH(bool, csv);
    QFETCH(QString, studyName);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir elsewhere;
    if (!studyName.isEmpty()) {
        study = std::make_unique<StudyFixture>(elsewhere.filePath(studyName));
        const qint32 rash = study->addAE(QStringLiteral("Rash"), false);
        const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), false, false, false);
        study->addReport(rash, aspirin, QDate(2001, 6, 1), 2.5, 20);
    }
    const QString studyPath = study->db()->SiteAsRead().filename;
    const QString folder = QFileInfo(studyPath).absolutePath() + QLatin1Char('/');
    const QString typedPath = typed.isEmpty() ? studyPath : folder + typed;
    const QByteArray before = TestEnvironment::readFile(studyPath);
    QPointer<frmDataPrint> w = open();
    // The window, then the study, go before the folder of the study does.
    const auto closeFirst = qScopeGuard([&] {
        if (w)
            w->close();
        QTRY_VERIFY(w.isNull());
        study.reset();
    });
    child<QRadioButton>(w, csv ? "optOutputFormat1" : "optOutputFormat0")->click();
    prompts->chooseFile(typedPath);
    QString info;
    QTimer watch;
    whenStatus(
        watch,
        [](frmStatus* status) {
            return status->isVisible()
                && status->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text()
                == QStringLiteral("&Close");
        },
        [&](frmStatus* status) {
            info = status->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText();
            status->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
    child<QPushButton>(w, "cmdExport")->click();
    watch.stop();

    QCOMPARE(TestEnvironment::readFile(studyPath), before);
    QVERIFY(study->db()->StillAtItsPath());
    if (written.isEmpty()) {
        // Refused in the dialog, which came back and was cancelled.
        QCOMPARE(prompts->fileRequests.size(), 2);
        QCOMPARE(prompts->shown.size(), 1);
        QVERIFY2(
            prompts->shown[0].text.contains(QStringLiteral("it is the file of the open study")),
            qPrintable(prompts->shown[0].text));
        QVERIFY(info.isEmpty());
        return;
    }
    QVERIFY(QFileInfo::exists(folder + written));
    QVERIFY2(info.contains(
                 QStringLiteral("The records were written to %1, not to %2: a %3 export "
                                "is a .%4 file.")
                     .arg(folder + written, typedPath,
                         csv ? QStringLiteral("CSV Text") : QStringLiteral("Fixed width columns"),
                         csv ? QStringLiteral("CSV") : QStringLiteral("TXT"))),
        qPrintable(info));
    QVERIFY(!frmStatus::isLoaded());
}

// The user types a date the window refuses and clicks Export: the date is
// refused once (the click checks it; leaving the box adds no second check)
// and nothing is asked or written. The message names the order dates are
// read in, here day first.
void tst_frmDataPrint::refusedDateIsToldOnceWhenExportIsClicked()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto restore = qScopeGuard(
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    QPointer<frmDataPrint> w = open();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QLineEdit* start = child<QLineEdit>(w, "txtStartDate");
    start->setFocus();
    QTest::keyClicks(start, QStringLiteral("30/2/2001"));
    QTest::mouseClick(child<QPushButton>(w, "cmdExport"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("Date format is invalid.  Please enter a valid date or leave the field "
                       "blank.\r\nType the date as dd.mm.yyyy, for example 15.03.2010."));
    QCOMPARE(QApplication::focusWidget(), start);
}

// The user selects every adverse event and every drug with the All buttons
// and closes the window; opened again, it has them all selected (accented
// names too, which the study lists in its own order of names), and the export
// writes every record.
void tst_frmDataPrint::allNamesComeBackSelectedAndAreExported()
{
    QList<qint32> aes = {study->addAE(QStringLiteral("Érythème"), false),
        study->addAE(QStringLiteral("Ménière's disease"), false),
        study->addAE(QStringLiteral("Guillain-Barre variant"), false)};
    QList<qint32> drugs = {study->addDrug(QStringLiteral("Ölmedin"), false, false, false),
        study->addDrug(QStringLiteral("Zentravir"), false, false, false)};
    // Headache and Rash with Aspirin are the fixture's two records.
    for (const qint32 ae : aes)
        for (const qint32 drug : drugs)
            study->addReport(ae, drug, QDate(2010, 3, 28), 1, 10);
    const int records = 2 + int(aes.size() * drugs.size());

    QPointer<frmDataPrint> w = open();
    child<QRadioButton>(w, "optCon1")->click();
    child<QRadioButton>(w, "optWell1")->click();
    QTest::mouseClick(child<QPushButton>(w, "cmdConAll"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w, "cmdWellAll"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w, "cmdClose"), Qt::LeftButton);
    QTRY_VERIFY(w.isNull());

    w = open();
    for (const char* name : {"lstCon", "lstWell"}) {
        const QListWidget* list = child<QListWidget>(w, name);
        QStringList unselected;
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->isSelected())
                unselected << list->item(i)->text();
        QVERIFY2(unselected.isEmpty(), qPrintable(unselected.join(QStringLiteral(", "))));
    }
    QTest::mouseClick(child<QRadioButton>(w, "optOutputFormat1"), Qt::LeftButton);
    const QString path = study->file("all.csv");
    prompts->chooseFile(path);
    QTest::mouseClick(child<QPushButton>(w, "cmdExport"), Qt::LeftButton);
    const QList<QByteArray> lines = TestEnvironment::readFile(path).split('\n');
    QCOMPARE(lines.size() - 2, records); // the heading and the empty end
    w->close();
}

void tst_frmDataPrint::cancelStopsTheRunAndKeepsWhatWasWritten()
{
    // 250 more records, so the run reports "100 records output." on its way.
    QSqlQuery fill(study->db()->connection());
    QVERIFY(fill.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250)"
        " INSERT INTO Report (DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count, AtRisk,"
        " OrgCount, OrgAtRisk, FilePosition, BatchID) SELECT (SELECT MIN(ID) FROM Drug),"
        " (SELECT MIN(ID) FROM AE), (SELECT MIN(ID) FROM SampleDate), 0, 0, i, i, '', '', 0, 0"
        " FROM n")));
    QPointer<frmDataPrint> w = open();
    child<QRadioButton>(w, "optOutputFormat1")->click();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    const QString path = study->file("out.csv");
    prompts->chooseFile(path);
    QTimer watch;
    whenStatus(
        watch,
        [](frmStatus* status) {
            return status->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text()
                == QStringLiteral("100 records output.");
        },
        [](frmStatus* status) {
            status->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
    child<QPushButton>(w, "cmdExport")->click();

    // The records written before Cancel took effect are in the file, whole.
    const QList<QByteArray> lines = TestEnvironment::readFile(path).split('\n');
    QVERIFY(lines.last().isEmpty());
    const int records = int(lines.size()) - 2; // header and the empty end
    QVERIFY2(records >= 100 && records <= 110, qPrintable(QString::number(records)));
    QVERIFY(lines[records].endsWith("\r"));
    QVERIFY(!frmStatus::isLoaded());
    QVERIFY(w->isEnabled());
}

// A failure, or no record to export, is news the progress window keeps on
// show until the user closes it; no file is left at the path.
void tst_frmDataPrint::failureShowsTheAlertAndTheProgressWindowWaits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("startDate");
    QTest::addColumn<QString>("told");
    QTest::newRow("a folder that is not there")
        << "missing/out.txt"
        << ""
        << " error number 76 'Path not found' was encountered.";
    QTest::newRow("no record from the start date on")
        << "out.txt"
        << "01/01/2020"
        << "No records match the filter criteria.  No file has been written.";
}

void tst_frmDataPrint::failureShowsTheAlertAndTheProgressWindowWaits()
{
    QFETCH(QString, file);
    QFETCH(QString, startDate);
    QFETCH(QString, told);
    QPointer<frmDataPrint> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    child<QLineEdit>(w, "txtStartDate")->setText(startDate);
    const QString path = study->file(file);
    prompts->chooseFile(path);
    QString heading, info;
    QTimer watch;
    whenStatus(
        watch,
        [](frmStatus* status) {
            return status->isModal() && status->isVisible()
                && status->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text()
                == QStringLiteral("&Close");
        },
        [&](frmStatus* status) {
            heading = status->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text();
            info = status->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText();
            status->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
    child<QPushButton>(w, "cmdExport")->click();

    // The window waited for Close with the error and the alert on show.
    QCOMPARE(heading, QStringLiteral("Awaiting user response"));
    QVERIFY2(info.contains(told), qPrintable(info));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!frmStatus::isLoaded());
    QVERIFY(w->isEnabled());
}

QTEST_MAIN(tst_frmDataPrint)
#include "tst_frmDataPrint.moc"
