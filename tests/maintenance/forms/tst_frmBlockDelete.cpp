// tst_frmBlockDelete: the block delete window and its filter panel through
// their named controls: the count, the question, the deletion, the panel's
// layout, date checking and the saved filter.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/forms/Twips.h"
#include "app/forms/frmStatus.h"
#include "maintenance/forms/TwipsLayout.h"
#include "maintenance/forms/frmBlockDelete.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/SqliteStatement.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

class tst_frmBlockDelete : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void countsAndDeletes_data();
    void countsAndDeletes();
    void deletesWhatTheQuestionNamed();
    void aFileMergedTwiceLosesBothCopies();
    void aStudyNoLongerAtItsPathIsRefusedBeforeTheQuestion();
    void aStudyReplacedDuringTheQuestionEndsAsAFailure();
    void countsAreGroupedAsTheDesktopGroups_data();
    void countsAreGroupedAsTheDesktopGroups();
    void theCountNamesAStudyNoLongerAtItsPath_data();
    void theCountNamesAStudyNoLongerAtItsPath();
    void dateThatIsNoDateBlocksDelete();
    void refusedDateIsToldOnceWhenDeleteIsClicked();
    void labelsNameTheOrderRead_data();
    void labelsNameTheOrderRead();
    void closingMessageDatesInTheOrderRead();
    void collapsingAFrameMovesTheRest();
    void filterAndPlaceComeBack();
    void placeOffTheScreenComesBack_data();
    void placeOffTheScreenComesBack();
    void everyButtonHasALetterOfItsOwn();
    void altCFromTheDateBoxCancels();
    void aCancelWhileTheDeletionIsSavedComesTooLate();
    void aCancelledDeletionEndsWithAnEmptyGauge();
    void theLabelSaysItIsCounting();

private:
    frmBlockDelete* open()
    {
        auto* w = new frmBlockDelete;
        w->setMyDB(study->wrapper());
        w->show();
        return w;
    }
    template <typename T> static T* child(QWidget* w, const QString& name)
    {
        return w->findChild<T*>(name);
    }
    static QString label(QWidget* w) { return child<QLabel>(w, "lblDeleteCount")->text(); }
    static void select(QWidget* w, const QString& list, const QStringList& names)
    {
        QListWidget* l = child<QListWidget>(w, list);
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(names.contains(l->item(i)->text()));
    }
    QString reports()
    {
        QSqlQuery q(study->db()->connection());
        q.exec(QStringLiteral("SELECT ID FROM Report ORDER BY ID"));
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        return ids.join(QLatin1Char(','));
    }

    // Moves another study over the open one's file, as a shell's mv would.
    void replaceStudyFile()
    {
        const QString other = study->file(QStringLiteral("other.vxs"));
        StudyFixture::makeStudy(other, QStringLiteral("Other"));
        QCOMPARE(::rename(QFile::encodeName(other).constData(),
                     QFile::encodeName(study->db()->SiteAsRead().filename).constData()),
            0);
    }
    QString replacedRefusal() const
    {
        return QStringLiteral("Couldn't delete records from the study %1: the study's file was "
                              "replaced or moved while the study was open; the file now at that "
                              "name is another one. Nothing was deleted.")
                   .arg(study->file(QStringLiteral("study.vxs")))
            + clsDB32API::NoNameLeftAdvice();
    }

    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
    double now = 1000;
    qint32 headache = 0, brien = 0; // the study's adverse events
    qint32 aspirin = 0, beta = 0;   // and drugs
};

void tst_frmBlockDelete::initTestCase()
{
    TestEnvironment::init();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    frmBlockDelete::setCountDelay(0);
}

void tst_frmBlockDelete::init()
{
    study = std::make_unique<StudyFixture>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study->file("settings"));
    headache = study->addAE(QStringLiteral("Headache"), false);
    brien = study->addAE(QStringLiteral("O'Brien"), false);
    aspirin = study->addDrug(QStringLiteral("Aspirin"), false, false, false);
    beta = study->addDrug(QStringLiteral("Beta"), false, false, false);
    study->addReport(headache, aspirin, QDate(2000, 1, 1), 1, 10);
    study->addReport(brien, aspirin, QDate(2001, 6, 1), 2, 20);
    study->addReport(headache, beta, QDate(2002, 1, 1), 3, 30);
    prompts = std::make_unique<ScriptedPrompts>();
    // The progress window's closing countdown runs on a clock that leaps.
    frmStatus::setClock([this] { return now += 1; });
}

void tst_frmBlockDelete::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmBlockDelete"))
            w->close();
    frmStatus::setClock({});
    prompts.reset();
    study.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmBlockDelete::countsAndDeletes_data()
{
    QTest::addColumn<bool>("allAEs");
    QTest::addColumn<QStringList>("aes"); // selected when not all
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("left"); // records left after Delete and Yes
    QTest::newRow("everything") << true << QStringList {} << ""
                                << "3 records selected for deletion"
                                << "";
    QTest::newRow("Select Adverse Events with none selected") << false << QStringList {} << ""
                                                              << "no records selected for deletion"
                                                              << "1,2,3";
    QTest::newRow("a name with an apostrophe, one record") << false << QStringList {"O'Brien"} << ""
                                                           << "1 record selected for deletion"
                                                           << "1,3";
    QTest::newRow("from a start date") << true << QStringList {} << "6/1/2001"
                                       << "2 records selected for deletion"
                                       << "1";
}

void tst_frmBlockDelete::countsAndDeletes()
{
    QFETCH(bool, allAEs);
    QFETCH(QStringList, aes);
    QFETCH(QString, start);
    QFETCH(QString, label);
    QFETCH(QString, left);
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optWell0")->click();
    child<QRadioButton>(w, allAEs ? "optCon0" : "optCon1")->click();
    select(w, "lstCon", aes);
    child<QLineEdit>(w, "txtStartDate")->setText(start);
    QTRY_COMPARE(tst_frmBlockDelete::label(w), label);

    prompts->answer(Prompt::Yes);
    child<QPushButton>(w, "cmdDelete")->click();
    const Prompt::Message asked = prompts->shown.last();
    QCOMPARE(asked.title, QStringLiteral("Delete Database Records"));
    QCOMPARE(reports(), left);
    if (left == QLatin1String("1,2,3")) {
        QCOMPARE(asked.text, QStringLiteral("There are no records selected for deletion."));
        QCOMPARE(child<QPushButton>(w, "cmdCancel")->text(), QStringLiteral("&Cancel"));
    } else {
        // "1 record", "2 records": the count with its noun, as the label has it.
        QCOMPARE(
            asked.text, "Permanently delete " + label.section(' ', 0, 1) + " from the database?");
        QCOMPARE(asked.defaultButton, 2);
        QCOMPARE(child<QPushButton>(w, "cmdCancel")->text(), QStringLiteral("&Close"));
        QCOMPARE(tst_frmBlockDelete::label(w), QStringLiteral("no records selected for deletion"));
        QVERIFY(!frmStatus::isLoaded());
    }
}

void tst_frmBlockDelete::deletesWhatTheQuestionNamed()
{
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    child<QLineEdit>(w, "txtStartDate")->setText(QStringLiteral("1/1/2002"));
    QTRY_COMPARE(label(w), QStringLiteral("1 record selected for deletion"));
    // The label follows the box; Delete counts again before it asks.
    child<QLineEdit>(w, "txtStartDate")->clear();
    QTRY_COMPARE(label(w), QStringLiteral("3 records selected for deletion"));
    prompts->answer(Prompt::No);
    child<QPushButton>(w, "cmdDelete")->click();
    QCOMPARE(prompts->shown.last().text,
        QStringLiteral("Permanently delete 3 records from the database?"));
    QCOMPARE(reports(), QStringLiteral("1,2,3"));
}

// The filters choose by dates, adverse events and drugs alone: the records of a file
// merged twice are deleted both times over, never the second copy alone, as the help
// says where it tells what Delete Records can do.
void tst_frmBlockDelete::aFileMergedTwiceLosesBothCopies()
{
    for (int copy = 0; copy < 2; ++copy) {
        study->addReport(headache, aspirin, QDate(2003, 3, 1), 4, 40);
        study->addReport(brien, beta, QDate(2003, 4, 1), 5, 50);
    }
    QCOMPARE(reports(), QStringLiteral("1,2,3,4,5,6,7"));
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    child<QLineEdit>(w, "txtStartDate")->setText(QStringLiteral("3/1/2003"));
    child<QLineEdit>(w, "txtEndDate")->setText(QStringLiteral("4/1/2003"));
    QTRY_COMPARE(label(w), QStringLiteral("4 records selected for deletion"));
    prompts->answer(Prompt::Yes);
    child<QPushButton>(w, "cmdDelete")->click();
    QCOMPARE(reports(), QStringLiteral("1,2,3"));

    QFile help(QStringLiteral(VIGITRAX_SOURCE_DIR "/help/pages/records.html"));
    QVERIFY2(help.open(QIODevice::ReadOnly), qPrintable(help.fileName()));
    const QString page = QString::fromUtf8(help.readAll()).simplified();
    QVERIFY(page.contains("for a file merged twice it deletes both copies"));
}

// A study whose file was replaced while it was open is refused as such before the
// question, which would offer its records as those of the file at its path.
void tst_frmBlockDelete::aStudyNoLongerAtItsPathIsRefusedBeforeTheQuestion()
{
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    QTRY_COMPARE(label(w), QStringLiteral("3 records selected for deletion"));
    replaceStudyFile();
    prompts->answer(Prompt::Yes);
    child<QPushButton>(w, "cmdDelete")->click();
    QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Database Error")});
    QCOMPARE(prompts->shown[0].text, replacedRefusal());
    QVERIFY(!frmStatus::isLoaded());
    QCOMPARE(reports(), QStringLiteral("1,2,3"));
    QCOMPARE(child<QPushButton>(w, "cmdCancel")->text(), QStringLiteral("&Cancel"));
}

namespace {

// Runs before each message the script answers: the test's look at the moment.
class BeforeEachMessage final : public Prompt::PromptBackend {
public:
    BeforeEachMessage(ScriptedPrompts& script, std::function<void(const Prompt::Message&)> before)
        : script(script), before(std::move(before))
    {
        Prompt::setBackend(this);
    }
    ~BeforeEachMessage() override { Prompt::setBackend(&script); }
    Prompt::Answer message(const Prompt::Message& m) override
    {
        before(m);
        return script.message(m);
    }
    Prompt::FileChoice file(const Prompt::FileRequest& r) override { return script.file(r); }
    Prompt::ColourChoice colour(const QString& t, const QColor& c) override
    {
        return script.colour(t, c);
    }
    Prompt::FontChoice font(const QString& t, const QFont& f) override { return script.font(t, f); }

private:
    ScriptedPrompts& script;
    std::function<void(const Prompt::Message&)> before;
};

} // namespace

// The file replaced while the user is asked: the progress window ends as a failure,
// saying that nothing was deleted and waiting for Close, never counting down as
// after a deletion, and the error is told while it still shows.
void tst_frmBlockDelete::aStudyReplacedDuringTheQuestionEndsAsAFailure()
{
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    QTRY_COMPARE(label(w), QStringLiteral("3 records selected for deletion"));
    bool countedDown = false;
    frmStatus::setClock([this, &countedDown] {
        countedDown = true;
        return now += 1;
    });
    QString shownAtError; // the progress window's messages as the error was told
    bool waitedForClose = false;
    QTimer closer;
    closer.setInterval(10);
    BeforeEachMessage look(*prompts, [&](const Prompt::Message& m) {
        if (m.title == QLatin1String("Delete Database Records")) {
            replaceStudyFile();
            return;
        }
        if (frmStatus::isLoaded())
            shownAtError
                = frmStatus::instance()->findChild<QPlainTextEdit*>("txtInfo")->toPlainText();
        // Close, once the window waits for it.
        closer.start();
    });
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!frmStatus::isLoaded() || !frmStatus::instance()->isModal()
            || !frmStatus::instance()->isVisible())
            return;
        closer.stop();
        auto* close = frmStatus::instance()->findChild<QPushButton*>("cmdCancel");
        waitedForClose = QString(close->text()).remove(QLatin1Char('&')) == QLatin1String("Close");
        close->click();
    });
    prompts->answer(Prompt::Yes);
    child<QPushButton>(w, "cmdDelete")->click();
    QCOMPARE(prompts->titles(),
        (QStringList {
            QStringLiteral("Delete Database Records"), QStringLiteral("Database Error")}));
    QCOMPARE(prompts->shown[1].text, replacedRefusal());
    QCOMPARE(shownAtError,
        QStringLiteral("Deleting records.  Please stand by...\nNothing was deleted.\n"));
    QVERIFY(waitedForClose);
    QVERIFY(!countedDown);
    QVERIFY(!frmStatus::isLoaded());
    QCOMPARE(reports(), QStringLiteral("1,2,3"));
    QCOMPARE(child<QPushButton>(w, "cmdCancel")->text(), QStringLiteral("&Cancel"));
}

// The label, the question and the news of a study that changed during the
// question count the records as the desktop groups numbers, as the merge
// counts its records.
void tst_frmBlockDelete::countsAreGroupedAsTheDesktopGroups_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("counted");  // the 1234 records the label and question count
    QTest::addColumn<QString>("deleting"); // the 1235 the deletion met
    QTest::newRow("English") << "en_US"
                             << "1,234"
                             << "1,235";
    QTest::newRow("German") << "de_DE"
                            << "1.234"
                            << "1.235";
    QTest::newRow("French") << "fr_FR" << QStringLiteral("1\u202F234")
                            << QStringLiteral("1\u202F235");
}

void tst_frmBlockDelete::countsAreGroupedAsTheDesktopGroups()
{
    QFETCH(QString, locale);
    QFETCH(QString, counted);
    QFETCH(QString, deleting);
    const qint32 rash = study->addAE(QStringLiteral("Rash"), false);
    const qint32 aspirin = study->addDrug(QStringLiteral("Zeta"), false, false, false);
    for (int i = 3; i < 1234; ++i)
        study->addReport(rash, aspirin, QDate(2003, 1, 1).addDays(i), i, i);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    QTRY_COMPARE(label(w), counted + " records selected for deletion");

    // One more record comes while the user is asked: nothing is deleted, and
    // the gauge, which the deletion had filled, says so too.
    QTimer closer;
    closer.setInterval(10);
    double gauge = -1;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!frmStatus::isLoaded() || !frmStatus::instance()->isModal()
            || !frmStatus::instance()->isVisible())
            return;
        closer.stop();
        gauge = frmStatus::instance()->gaugeValue();
        frmStatus::instance()->findChild<QPushButton*>("cmdCancel")->click();
    });
    BeforeEachMessage look(*prompts, [&](const Prompt::Message& m) {
        if (m.title == QLatin1String("Delete Database Records"))
            study->addReport(rash, aspirin, QDate(2010, 1, 1), 1, 1);
        else
            closer.start();
    });
    prompts->answer(Prompt::Yes);
    child<QPushButton>(w, "cmdDelete")->click();
    QCOMPARE(prompts->shown.size(), 2);
    QCOMPARE(
        prompts->shown[0].text, "Permanently delete " + counted + " records from the database?");
    QVERIFY2(prompts->shown[1].text.contains("The study changed while you were asked: " + deleting
                 + " records in place of " + counted + ". Nothing was deleted."),
        qPrintable(prompts->shown[1].text));
    QCOMPARE(gauge, 0.0);
    QCOMPARE(reports().count(QLatin1Char(',')) + 1, 1235);
}

void tst_frmBlockDelete::theCountNamesAStudyNoLongerAtItsPath_data()
{
    QTest::addColumn<bool>("replaced");   // another study moved over it; else moved away
    QTest::addColumn<bool>("whileShown"); // after the window opened; else before
    QTest::addColumn<QString>("label");
    const QString replacedLabel
        = QStringLiteral("Nothing can be deleted: the study's file was replaced.");
    const QString movedLabel
        = QStringLiteral("Nothing can be deleted: the study's file was moved or deleted.");
    QTest::newRow("replaced before the window opened") << true << false << replacedLabel;
    QTest::newRow("moved away before the window opened") << false << false << movedLabel;
    QTest::newRow("replaced while the window is open") << true << true << replacedLabel;
}

// With every adverse event and drug chosen, the count of a study whose file was
// replaced or moved away while it was open names that cause, rather than a
// number of records (or none) that Delete would refuse to delete.
void tst_frmBlockDelete::theCountNamesAStudyNoLongerAtItsPath()
{
    QFETCH(bool, replaced);
    QFETCH(bool, whileShown);
    QFETCH(QString, label);
    const auto change = [&] {
        if (replaced)
            replaceStudyFile();
        else
            QCOMPARE(::rename(QFile::encodeName(study->db()->SiteAsRead().filename).constData(),
                         QFile::encodeName(study->file(QStringLiteral("moved.vxs"))).constData()),
                0);
    };
    if (!whileShown)
        change();
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    if (whileShown) {
        QTRY_COMPARE(
            tst_frmBlockDelete::label(w), QStringLiteral("3 records selected for deletion"));
        change();
        child<QLineEdit>(w, "txtStartDate")->setText(QStringLiteral("1/1/1990"));
    }
    QTRY_COMPARE(tst_frmBlockDelete::label(w), label);
    QCOMPARE(prompts->shown.size(), 0);
    QCOMPARE(w->deletionCount(), 0);
}

void tst_frmBlockDelete::dateThatIsNoDateBlocksDelete()
{
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    QLineEdit* end = child<QLineEdit>(w, "txtEndDate");
    QTRY_COMPARE(label(w), QStringLiteral("3 records selected for deletion"));
    // The label does not go on counting under a date the window refuses.
    end->setText(QStringLiteral("13/45/2003"));
    QTRY_COMPARE(label(w), QStringLiteral("no records selected for deletion"));
    child<QPushButton>(w, "cmdDelete")->click();
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("Date format is invalid.  Please enter a valid date or leave the field "
                       "blank.\r\nType the date as mm/dd/yyyy, for example 03/15/2010."));
    QCOMPARE(reports(), QStringLiteral("1,2,3"));
    // A date is written back in the short form with a four-digit year.
    end->setText(QStringLiteral("5/1/01"));
    QVERIFY(w->ValidateDateBox(end));
    QCOMPARE(end->text(), QStringLiteral("05/01/2001"));
    QTRY_COMPARE(label(w), QStringLiteral("1 record selected for deletion"));
}

// The user types a date the window refuses and clicks Delete: the click both
// leaves the box, whose check comes once the focus has settled, and checks
// the dates itself. The date is refused once, and the focus is back in its box.
void tst_frmBlockDelete::refusedDateIsToldOnceWhenDeleteIsClicked()
{
    QPointer<frmBlockDelete> w = open();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QLineEdit* end = child<QLineEdit>(w, "txtEndDate");
    end->setFocus();
    QTest::keyClicks(end, QStringLiteral("13/45/2003"));
    QTest::mouseClick(child<QPushButton>(w, "cmdDelete"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("Date format is invalid.  Please enter a valid date or leave the field "
                       "blank.\r\nType the date as mm/dd/yyyy, for example 03/15/2010."));
    QCOMPARE(QApplication::focusWidget(), end);
    QCOMPARE(reports(), QStringLiteral("1,2,3"));
}

// The labels under the date boxes name the order the boxes read and show:
// month first in the C locale of a fresh machine, day first only where the
// locale writes the day first.
void tst_frmBlockDelete::labelsNameTheOrderRead_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("C") << "C"
                       << "mm/dd/yyyy"
                       << "12/28/2021"
                       << "12/28/2021";
    QTest::newRow("en_US") << "en_US"
                           << "mm/dd/yyyy"
                           << "12/28/21"
                           << "12/28/2021";
    QTest::newRow("de_DE") << "de_DE"
                           << "dd.mm.yyyy"
                           << "28.12.2021"
                           << "28.12.2021";
}

void tst_frmBlockDelete::labelsNameTheOrderRead()
{
    QFETCH(QString, locale);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard(
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    QPointer<frmBlockDelete> w = open();
    for (const char* name : {"lblDate1", "lblDate2"})
        QCOMPARE(child<QLabel>(w, name)->text(), label);
    QLineEdit* end = child<QLineEdit>(w, "txtEndDate");
    end->setText(typed);
    QVERIFY(w->ValidateDateBox(end));
    QCOMPARE(end->text(), shown);
    QVERIFY(prompts->shown.isEmpty());
    w->close();
}

// The message that closes a deletion dates it as the date boxes show dates.
void tst_frmBlockDelete::closingMessageDatesInTheOrderRead()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto restore = qScopeGuard(
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    QString info; // the progress window's messages, read as its countdown runs
    frmStatus::setClock([this, &info] {
        if (frmStatus::isLoaded())
            info = frmStatus::instance()->findChild<QPlainTextEdit*>("txtInfo")->toPlainText();
        return now += 1;
    });
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    QTRY_COMPARE(label(w), QStringLiteral("3 records selected for deletion"));
    prompts->answer(Prompt::Yes);
    const QDate today = QDate::currentDate();
    child<QPushButton>(w, "cmdDelete")->click();
    QVERIFY2(info.contains(QStringLiteral(" on ") + today.toString(QStringLiteral("dd.MM.yyyy"))
                 + QStringLiteral(".\n")),
        qPrintable(info));
    QCOMPARE(reports(), QString());
}

void tst_frmBlockDelete::collapsingAFrameMovesTheRest()
{
    QPointer<frmBlockDelete> w = open();
    auto twips = [&](const char* name) { return TwipsLayout::of(child<QWidget>(w, name)); };
    const QRectF well = twips("fraWell");
    const QRectF cancel = twips("cmdCancel");
    const double height = w->property("twipsHeight").toDouble();
    child<QRadioButton>(w, "optCon0")->click();
    QCOMPARE(twips("fraCon").height(), 550.0);
    QCOMPARE(twips("fraWell").top(), well.top() - 1145);
    QCOMPARE(twips("cmdDelete").top(), cancel.top() - 1145);
    QCOMPARE(w->property("twipsHeight").toDouble(), height - 1145);
    QVERIFY(!child<QListWidget>(w, "lstCon")->isVisible());
    child<QRadioButton>(w, "optWell0")->click();
    QCOMPARE(twips("cmdCancel").top(), twips("fraWell").top() + 550 + 105);
    child<QRadioButton>(w, "optCon1")->click();
    child<QRadioButton>(w, "optWell1")->click();
    QCOMPARE(twips("fraWell"), well);
    QCOMPARE(twips("cmdCancel"), cancel);
    QCOMPARE(w->property("twipsHeight").toDouble(), height);
}

void tst_frmBlockDelete::filterAndPlaceComeBack()
{
    INISettings::SaveINISetting("DeleteRecords", "Position", "1500,1200");
    QPointer<frmBlockDelete> w = open();
    QCOMPARE(w->pos(), QPoint(100, 80));
    child<QRadioButton>(w, "optCon0")->click();
    select(w, "lstWell", {"Beta"});
    child<QLineEdit>(w, "txtStartDate")->setText(QStringLiteral("1/1/2001"));
    w->close();
    QTRY_VERIFY(w.isNull());

    w = open();
    QVERIFY(child<QRadioButton>(w, "optCon0")->isChecked());
    QCOMPARE(TwipsLayout::of(child<QWidget>(w, "fraCon")).height(), 550.0);
    QCOMPARE(child<QListWidget>(w, "lstWell")->selectedItems().size(), 1);
    QCOMPARE(child<QListWidget>(w, "lstWell")->selectedItems()[0]->text(), QStringLiteral("Beta"));
    // The date as the box shows dates: two-digit month and day.
    QCOMPARE(child<QLineEdit>(w, "txtStartDate")->text(), QStringLiteral("01/01/2001"));
    QTRY_COMPARE(label(w), QStringLiteral("1 record selected for deletion"));
}

void tst_frmBlockDelete::placeOffTheScreenComesBack_data()
{
    // On a screen of 15360 x 11520 twips, 500 twips of the window's left
    // part and 400 of its top part stay on it.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QPoint>("twips");
    QTest::newRow("below the screen") << "540,40000" << QPoint(540, 11520 - 400);
    QTest::newRow("right of the screen") << "30000,735" << QPoint(15360 - 500, 735);
    QTest::newRow("above and left of it") << "-900,-300" << QPoint(0, 0);
}

void tst_frmBlockDelete::placeOffTheScreenComesBack()
{
    QFETCH(QString, stored);
    QFETCH(QPoint, twips);
    INISettings::SaveINISetting("DeleteRecords", "Position", stored);
    INISettings::SetScreenSizeFunction([] { return QSizeF(15360, 11520); });
    QPointer<frmBlockDelete> w = open();
    INISettings::SetScreenSizeFunction({});
    // At most there: a platform may bring a window near the edge further in.
    QVERIFY(w->x() >= 0 && w->x() <= Twips::toPixelsX(twips.x()));
    QVERIFY(w->y() >= 0 && w->y() <= Twips::toPixelsY(twips.y()));
    w->close();
}

// Every button and frame of the window has an Alt letter, none the same.
void tst_frmBlockDelete::everyButtonHasALetterOfItsOwn()
{
    QPointer<frmBlockDelete> w = open();
    QStringList letters;
    for (const QAbstractButton* button : w->findChildren<QAbstractButton*>())
        letters << QKeySequence::mnemonic(button->text()).toString();
    for (const QGroupBox* frame : w->findChildren<QGroupBox*>())
        if (const QKeySequence letter = QKeySequence::mnemonic(frame->title()); !letter.isEmpty())
            letters << letter.toString();
    QVERIFY2(!letters.contains(QString()), qPrintable(letters.join(',')));
    QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
}

// Alt+C, typed in a date box, is Cancel: the window closes, and the box gets
// no "c".
void tst_frmBlockDelete::altCFromTheDateBoxCancels()
{
    QPointer<frmBlockDelete> w = open();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QLineEdit* start = child<QLineEdit>(w, "txtStartDate");
    QSignalSpy typed(start, &QLineEdit::textChanged);
    start->setFocus();
    QTRY_VERIFY(start->hasFocus());
    QTest::keyClick(start, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!w || !w->isVisible());
    QVERIFY(typed.isEmpty());
    QVERIFY(prompts->shown.isEmpty());
}

// Saving the deletion (its commit: seconds in a large study) runs while the
// progress window's events run, so a Cancel pressed then is answered: told
// that it came too late, it deletes the records all the same.
void tst_frmBlockDelete::aCancelWhileTheDeletionIsSavedComesTooLate()
{
    // The commit is held a while, as a large one takes long; the study's own
    // hook still notes it as the study's.
    struct Saving {
        std::atomic<bool> running {false};
        void* study = nullptr;
    } saving;
    sqlite3* handle = SqliteStatement::handleOf(study->db()->connection());
    saving.study = sqlite3_commit_hook(
        handle,
        [](void* context) {
            auto* s = static_cast<Saving*>(context);
            s->running = true;
            QThread::msleep(400);
            s->running = false;
            return clsDB32API::NoteOwnCommit(s->study);
        },
        &saving);
    const auto unhook = qScopeGuard([handle, &saving] {
        sqlite3_commit_hook(handle, clsDB32API::NoteOwnCommit, saving.study);
    });
    QString told; // the progress window's log once Cancel was pressed there
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!saving.running || !told.isEmpty() || !frmStatus::isLoaded())
            return;
        frmStatus* status = frmStatus::instance();
        status->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        told = status->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText();
    });
    watch.start();
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optWell0")->click();
    child<QRadioButton>(w, "optCon0")->click();
    QTRY_COMPARE(label(w), QStringLiteral("3 records selected for deletion"));
    prompts->answer(Prompt::Yes);
    child<QPushButton>(w, "cmdDelete")->click();
    watch.stop();
    QVERIFY2(told.contains(QStringLiteral("Cancel came too late: the records were deleted, and "
                                          "the deletion is being saved to the study.")),
        qPrintable(told));
    QCOMPARE(reports(), QString());
    QCOMPARE(prompts->shown.size(), 1); // the question before the deletion, no other
}

// A Cancel pressed before the deletion is saved undoes it all: the window
// says that nothing was deleted, its gauge back at nothing, not where the
// deletion stood, and waits for Close.
void tst_frmBlockDelete::aCancelledDeletionEndsWithAnEmptyGauge()
{
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (cancelled || !frmStatus::isLoaded())
            return;
        frmStatus* status = frmStatus::instance();
        if (status->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text()
            != QLatin1String("Saving the deletion to the study"))
            return;
        cancelled = true;
        status->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    double gauge = -1;
    QString told;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (!frmStatus::isLoaded() || !frmStatus::instance()->isModal()
            || !frmStatus::instance()->isVisible())
            return;
        closer.stop();
        frmStatus* status = frmStatus::instance();
        gauge = status->gaugeValue();
        told = status->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText();
        status->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optWell0")->click();
    child<QRadioButton>(w, "optCon0")->click();
    QTRY_COMPARE(label(w), QStringLiteral("3 records selected for deletion"));
    prompts->answer(Prompt::Yes);
    watch.start();
    closer.start();
    child<QPushButton>(w, "cmdDelete")->click();
    watch.stop();
    closer.stop();
    QVERIFY(cancelled);
    QCOMPARE(told,
        QStringLiteral("Deleting records.  Please stand by...\n"
                       "Deletion cancelled.  Nothing was deleted.\n"));
    QCOMPARE(gauge, 0.0);
    QVERIFY(!frmStatus::isLoaded());
    QCOMPARE(reports(), QStringLiteral("1,2,3"));
    QCOMPARE(prompts->shown.size(), 1); // the question before the deletion, no other
}

// From the filter's change until its new count is there, the label says it is
// counting, never the count of the filter before; the count comes in pieces
// between the window's events.
void tst_frmBlockDelete::theLabelSaysItIsCounting()
{
    const qint32 rash = study->addAE(QStringLiteral("Rash"), false);
    const qint32 zeta = study->addDrug(QStringLiteral("Zeta"), false, false, false);
    for (int i = 0; i < 6000; ++i)
        study->addReport(rash, zeta, QDate(2003, 1, 1).addDays(i), i, i);
    QPointer<frmBlockDelete> w = open();
    child<QRadioButton>(w, "optCon0")->click();
    child<QRadioButton>(w, "optWell0")->click();
    QTRY_COMPARE(label(w), QStringLiteral("6,003 records selected for deletion"));
    child<QRadioButton>(w, "optCon1")->click();
    select(w, "lstCon", {QStringLiteral("Rash")});
    QCOMPARE(label(w), QStringLiteral("Counting the records selected for deletion..."));
    QTRY_COMPARE(label(w), QStringLiteral("6,000 records selected for deletion"));
    QCOMPARE(w->deletionCount(), 6000);
}

QTEST_MAIN(tst_frmBlockDelete)
#include "tst_frmBlockDelete.moc"
