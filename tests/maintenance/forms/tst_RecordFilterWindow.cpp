// tst_RecordFilterWindow: what the block-delete and export windows share through
// their filter panel, on the path the user takes to them: the menu command's
// window shown and waited for, the program's own message boxes; the dates they
// remember, on another desktop language.
#include "DesktopLanguage.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "maintenance/forms/MaintenanceCommands.h"
#include "maintenance/forms/frmBlockDelete.h"
#include "maintenance/forms/frmDataPrint.h"
#include "platform/ScriptedPrompts.h"
#include "platform/forms/QtPromptBackend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// The export window or the block-delete window on the study, not shown, kept
// when it closes.
std::unique_ptr<RecordFilterWindow> filterWindow(bool exportWindow, StudyFixture& study)
{
    std::unique_ptr<RecordFilterWindow> w;
    if (exportWindow)
        w = std::make_unique<frmDataPrint>();
    else
        w = std::make_unique<frmBlockDelete>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setMyDB(study.wrapper());
    return w;
}

// The desktop language for as long as it lives: "en_US" is the tests' own
// (United States English, month first), any other a DesktopLanguage.
class Desktop {
public:
    explicit Desktop(const QString& name)
    {
        if (name != QLatin1String("en_US"))
            language.emplace(name);
    }
    bool ok() const { return !language || language->ok(); }
    QString problem() const { return language ? language->problem() : QString(); }

private:
    std::optional<DesktopLanguage> language;
};

QString section(bool exportWindow)
{
    return exportWindow ? QStringLiteral("DataExport") : QStringLiteral("DeleteRecords");
}

QString stored(bool exportWindow, const char* key)
{
    return INISettings::ReadINIValue(
        section(exportWindow), QLatin1String(key), QString(), INISettings::TypeWholeText)
        .toString();
}

} // namespace

class tst_RecordFilterWindow : public QObject {
    Q_OBJECT

private slots:
    void aLargerWindowGivesItsRoomToTheLists_data();
    void aLargerWindowGivesItsRoomToTheLists();
    void initTestCase();
    void eachChoiceOfTheFiltersHasItsAltLetter_data();
    void eachChoiceOfTheFiltersHasItsAltLetter();
    void quickCloseAfterARefusedDate_data();
    void quickCloseAfterARefusedDate();
    void aRefusedDateIsNeverKept_data();
    void aRefusedDateIsNeverKept();
    void rememberedDatesMeanTheSameOnAnotherDesktop_data();
    void rememberedDatesMeanTheSameOnAnotherDesktop();
    void anEarlierVersionsDatesReadAsBefore_data();
    void anEarlierVersionsDatesReadAsBefore();
};

void tst_RecordFilterWindow::initTestCase()
{
    TestEnvironment::init();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_RecordFilterWindow::aLargerWindowGivesItsRoomToTheLists_data()
{
    QTest::addColumn<bool>("exportWindow"); // Export Records, else Delete Records
    QTest::addColumn<bool>("allAEs");       // "All Adverse Events" chosen: one list shows
    QTest::addColumn<QString>("button");    // the first of the row of buttons
    QTest::newRow("Delete Records, both lists") << false << false << "cmdCancel";
    QTest::newRow("Delete Records, drug list alone") << false << true << "cmdCancel";
    QTest::newRow("Export Records, both lists") << true << false << "cmdClose";
    QTest::newRow("Export Records, drug list alone") << true << true << "cmdClose";
}

// Forty names in each list: the user makes the window taller and wider, and
// the lists that show share the height between them and take the width; the
// buttons stay below them. The window cannot be made smaller than its panel.
void tst_RecordFilterWindow::aLargerWindowGivesItsRoomToTheLists()
{
    QFETCH(bool, exportWindow);
    QFETCH(bool, allAEs);
    QFETCH(QString, button);
    StudyFixture study;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study.file("settings"));
    for (int i = 0; i < 40; ++i) {
        study.addAE(QStringLiteral("Event %1").arg(i, 2, 10, QLatin1Char('0')), false);
        study.addDrug(
            QStringLiteral("Drug %1").arg(i, 2, 10, QLatin1Char('0')), false, false, false);
    }
    std::unique_ptr<RecordFilterWindow> w = filterWindow(exportWindow, study);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The export window opens with both "All" options chosen, the delete
    // window with both "Select" ones: the lists are chosen here alike.
    w->findChild<QRadioButton*>(QStringLiteral("optWell1"))->click();
    w->findChild<QRadioButton*>(allAEs ? QStringLiteral("optCon0") : QStringLiteral("optCon1"))
        ->click();
    auto* aes = w->findChild<QListWidget*>(QStringLiteral("lstCon"));
    auto* drugs = w->findChild<QListWidget*>(QStringLiteral("lstWell"));
    auto* row = w->findChild<QPushButton*>(button);
    auto* help = w->findChild<QPushButton*>(QStringLiteral("cmdHelp"));
    const QSize list = drugs->size();
    const int rowTop = row->y();
    const QSize start = w->size();
    QCOMPARE(w->minimumSize(), start);

    w->resize(start + QSize(150, 300));
    QTRY_COMPARE(w->size(), start + QSize(150, 300));
    const int each = allAEs ? 300 : 150;
    QCOMPARE(drugs->size(), list + QSize(150, each));
    if (!allAEs)
        QCOMPARE(aes->size(), list + QSize(150, each));
    QCOMPARE(aes->isVisible(), !allAEs);
    QCOMPARE(row->y(), rowTop + 300);
    QCOMPARE(help->y(), row->y());
    QVERIFY(drugs->parentWidget()->geometry().bottom() < row->y());
    QVERIFY(drugs->parentWidget()->geometry().right() < w->width());
    // More rows show at once.
    QVERIFY(drugs->viewport()->height() / drugs->sizeHintForRow(0)
        > list.height() / drugs->sizeHintForRow(0));

    w->resize(start - QSize(100, 100));
    QTRY_COMPARE(w->size(), start);
    QCOMPARE(drugs->size(), list);
    QCOMPARE(row->y(), rowTop);
    w->close();
}

void tst_RecordFilterWindow::eachChoiceOfTheFiltersHasItsAltLetter_data()
{
    QTest::addColumn<bool>("exportWindow"); // Export Records, else Delete Records
    QTest::addColumn<QString>("option");    // the choice the letter takes
    QTest::addColumn<QKeySequence>("keys");
    for (const bool exportWindow : {true, false}) {
        const char* window = exportWindow ? "Export Records" : "Delete Records";
        QTest::addRow("%s: Select Drugs", window)
            << exportWindow << "optWell1" << QKeySequence(QStringLiteral("Alt+R"));
        QTest::addRow("%s: All Drugs", window)
            << exportWindow << "optWell0" << QKeySequence(QStringLiteral("Alt+U"));
        QTest::addRow("%s: Select Adverse Events", window)
            << exportWindow << "optCon1" << QKeySequence(QStringLiteral("Alt+S"));
        QTest::addRow("%s: All Adverse Events", window)
            << exportWindow << "optCon0" << QKeySequence(QStringLiteral("Alt+E"));
    }
}

// Each choice of the two filters is taken by its Alt letter, typed where the
// keys are when the window opens, the other choice having been made first.
void tst_RecordFilterWindow::eachChoiceOfTheFiltersHasItsAltLetter()
{
    QFETCH(bool, exportWindow);
    QFETCH(QString, option);
    QFETCH(QKeySequence, keys);
    StudyFixture study;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study.file("settings"));
    study.addAE(QStringLiteral("Rash"), false);
    study.addDrug(QStringLiteral("Aspirin"), false, false, false);
    std::unique_ptr<RecordFilterWindow> w = filterWindow(exportWindow, study);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* chosen = w->findChild<QRadioButton*>(option);
    QVERIFY(chosen);
    QString other = option;
    other.back() = other.back() == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    w->findChild<QRadioButton*>(other)->click();
    QVERIFY(!chosen->isChecked());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keySequence(focus, keys);
    QTRY_VERIFY(chosen->isChecked());
    w->close();
}

void tst_RecordFilterWindow::quickCloseAfterARefusedDate_data()
{
    QTest::addColumn<bool>("exportWindow"); // Export Records, else Delete Records
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button"); // the button that closes the window
    QTest::newRow("Delete Records, Cancel") << false << "frmBlockDelete"
                                            << "cmdCancel";
    QTest::newRow("Export Records, Close") << true << "frmDataPrint"
                                           << "cmdClose";
}

// The user clicks in Start, types a date the window refuses and clicks the
// closing button once, press and release together: the click that leaves the
// box closes the window too. The window goes without a word about the date
// it was closed on, and nothing runs on it once it is gone.
void tst_RecordFilterWindow::quickCloseAfterARefusedDate()
{
    QFETCH(bool, exportWindow);
    QFETCH(QString, window);
    QFETCH(QString, button);
    StudyFixture study;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study.file("settings"));
    const qint32 rash = study.addAE(QStringLiteral("Rash"), false);
    const qint32 aspirin = study.addDrug(QStringLiteral("Aspirin"), false, false, false);
    study.addReport(rash, aspirin, QDate(2020, 1, 1), 1, 10);

    QtPromptBackend boxes;
    Prompt::PromptBackend* previous = Prompt::backend();
    Prompt::setBackend(&boxes);
    const auto restore = qScopeGuard([previous] { Prompt::setBackend(previous); });

    // A message box is answered with its OK, as the user would.
    QStringList told;
    QTimer answer;
    answer.setInterval(0);
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start();
    bool clicked = false;
    QTimer user;
    user.setInterval(0);
    connect(&user, &QTimer::timeout, this, [&] {
        if (clicked)
            return;
        QWidget* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == window && top->isVisible())
                w = top;
        if (!w || !QTest::qWaitForWindowActive(w))
            return;
        clicked = true;
        // Clicks and keys reach the window as the window system delivers them.
        const auto clickOn = [w](QWidget* control) {
            QTest::mouseClick(
                w->windowHandle(), Qt::LeftButton, {}, control->mapTo(w, control->rect().center()));
        };
        auto* start = w->findChild<QLineEdit*>(QStringLiteral("txtStartDate"));
        clickOn(start);
        QCOMPARE(QApplication::focusWidget(), start);
        for (const QChar c : QStringLiteral("13/45/2020"))
            QTest::keyClick(w->windowHandle(), c.toLatin1());
        QCOMPARE(start->text(), QStringLiteral("13/45/2020"));
        clickOn(w->findChild<QPushButton*>(button));
    });
    user.start();
    if (exportWindow)
        MaintenanceCommands::ShowDataPrint(*study.wrapper());
    else
        MaintenanceCommands::ShowBlockDelete(*study.wrapper());
    user.stop();

    QVERIFY(clicked);
    QCOMPARE(told, QStringList());
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_RecordFilterWindow::aRefusedDateIsNeverKept_data()
{
    QTest::addColumn<bool>("exportWindow"); // Export Records, else Delete Records
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("accepted"); // the date the box took before; "" none
    QTest::addColumn<bool>("closeBox");    // closed by its close box, else Cancel / Close
    QTest::newRow("Delete Records, Start after a date") << false << "txtStartDate"
                                                        << "01/02/2020" << false;
    QTest::newRow("Delete Records, End, none before") << false << "txtEndDate"
                                                      << "" << true;
    QTest::newRow("Export Records, End after a date") << true << "txtEndDate"
                                                      << "12/31/2020" << true;
    QTest::newRow("Export Records, Start, none before") << true << "txtStartDate"
                                                        << "" << false;
}

// The user's date is refused and the window closed on it: the next opening
// shows the last date the box accepted, never the refused text (which the next
// Export or Delete would refuse at once, and new typing would add to).
void tst_RecordFilterWindow::aRefusedDateIsNeverKept()
{
    QFETCH(bool, exportWindow);
    QFETCH(QString, box);
    QFETCH(QString, accepted);
    QFETCH(bool, closeBox);
    StudyFixture study;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study.file("settings"));
    study.addAE(QStringLiteral("Rash"), false);
    study.addDrug(QStringLiteral("Aspirin"), false, false, false);
    ScriptedPrompts prompts;
    {
        std::unique_ptr<RecordFilterWindow> w = filterWindow(exportWindow, study);
        auto* date = w->findChild<QLineEdit*>(box);
        w->show();
        if (!accepted.isEmpty()) {
            date->setText(accepted);
            QVERIFY(w->ValidateDateBox(date));
        }
        date->setText(accepted + QStringLiteral("13/45/2020"));
        QVERIFY(!w->ValidateDateBox(date));
        if (closeBox)
            w->close();
        else
            w->findChild<QPushButton*>(exportWindow ? "cmdClose" : "cmdCancel")->click();
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(prompts.shown.size(), 1);

    std::unique_ptr<RecordFilterWindow> again = filterWindow(exportWindow, study);
    QCOMPARE(again->findChild<QLineEdit*>(box)->text(), accepted);
    QVERIFY(!again->holdsRefusedDate());
}

void tst_RecordFilterWindow::rememberedDatesMeanTheSameOnAnotherDesktop_data()
{
    QTest::addColumn<bool>("exportWindow"); // Export Records, else Delete Records
    QTest::addColumn<QString>("typedOn");   // the desktop language the dates are typed on
    QTest::addColumn<QString>("start");     // typed in Start
    QTest::addColumn<QString>("end");       // typed in End
    QTest::addColumn<QString>("readOn");    // the desktop language of the next opening
    QTest::addColumn<QDate>("from");        // the dates typed
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("shownStart"); // as the next opening shows them
    QTest::addColumn<QString>("shownEnd");
    QTest::newRow("Delete Records, 1-2 January typed in English, German desktop")
        << false << "en_US"
        << "01/01/2011"
        << "01/02/2011"
        << "de_DE" << QDate(2011, 1, 1) << QDate(2011, 1, 2) << "01.01.2011"
        << "02.01.2011";
    QTest::newRow("Export Records, an end German cannot read, German desktop")
        << true << "en_US"
        << "07/01/2021"
        << "12/31/2021"
        << "de_DE" << QDate(2021, 7, 1) << QDate(2021, 12, 31) << "01.07.2021"
        << "31.12.2021";
    QTest::newRow("Export Records, typed in German, English desktop")
        << true << "de_DE"
        << "1.7.2021"
        << "31/12/2021"
        << "en_US" << QDate(2021, 7, 1) << QDate(2021, 12, 31) << "07/01/2021"
        << "12/31/2021";
    QTest::newRow("Delete Records, two-digit year typed in French, C desktop")
        << false << "fr_FR"
        << "2/1/11"
        << ""
        << "C" << QDate(2011, 1, 2) << QDate() << "01/02/2011"
        << "";
}

// The user types a date range on one desktop language and closes the window;
// it opens next on another. It selects the same records, shows them in the
// new desktop's order, and keeps them in the form that reads alike on every
// desktop.
void tst_RecordFilterWindow::rememberedDatesMeanTheSameOnAnotherDesktop()
{
    QFETCH(bool, exportWindow);
    QFETCH(QString, typedOn);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, readOn);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, shownStart);
    QFETCH(QString, shownEnd);
    StudyFixture study;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study.file("settings"));
    study.addAE(QStringLiteral("Rash"), false);
    study.addDrug(QStringLiteral("Aspirin"), false, false, false);
    ScriptedPrompts prompts;
    {
        Desktop typing(typedOn);
        QVERIFY2(typing.ok(), qPrintable(typing.problem()));
        std::unique_ptr<RecordFilterWindow> w = filterWindow(exportWindow, study);
        w->show();
        w->findChild<QLineEdit*>(QStringLiteral("txtStartDate"))->setText(start);
        w->findChild<QLineEdit*>(QStringLiteral("txtEndDate"))->setText(end);
        w->findChild<QPushButton*>(exportWindow ? "cmdClose" : "cmdCancel")->click();
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(prompts.shown.size(), 0);

    Desktop reading(readOn);
    QVERIFY2(reading.ok(), qPrintable(reading.problem()));
    std::unique_ptr<RecordFilterWindow> again = filterWindow(exportWindow, study);
    QCOMPARE(again->findChild<QLineEdit*>(QStringLiteral("txtStartDate"))->text(), shownStart);
    QCOMPARE(again->findChild<QLineEdit*>(QStringLiteral("txtEndDate"))->text(), shownEnd);
    const RecordFilter filter = again->currentFilter();
    QCOMPARE(filter.startDate, from);
    QCOMPARE(filter.endDate, to);
    QCOMPARE(stored(exportWindow, "txtStartDate"), from.toString(Qt::ISODate));
    QCOMPARE(stored(exportWindow, "txtEndDate"), to.toString(Qt::ISODate));
}

void tst_RecordFilterWindow::anEarlierVersionsDatesReadAsBefore_data()
{
    QTest::addColumn<bool>("exportWindow"); // Export Records, else Delete Records
    QTest::addColumn<QString>("stored");    // Start as an earlier version kept it
    QTest::addColumn<QString>("desktop");   // the desktop language it opens on
    QTest::addColumn<QDate>("from");        // the date read
    QTest::addColumn<QString>("shown");     // as the box shows it
    QTest::newRow("Delete Records, month first in English")
        << false << "01/02/2011"
        << "en_US" << QDate(2011, 1, 2) << "01/02/2011";
    QTest::newRow("Delete Records, day first in German")
        << false << "01/02/2011"
        << "de_DE" << QDate(2011, 2, 1) << "01.02.2011";
    QTest::newRow("Export Records, two-digit year in French")
        << true << "2/1/11"
        << "fr_FR" << QDate(2011, 1, 2) << "02/01/2011";
    QTest::newRow("Export Records, no date in German") << true << "12/31/2021"
                                                       << "de_DE" << QDate() << "";
}

// A date an earlier version kept as the user typed it is read as that version
// read it: in the order of the desktop it opens on.
void tst_RecordFilterWindow::anEarlierVersionsDatesReadAsBefore()
{
    QFETCH(bool, exportWindow);
    QFETCH(QString, stored);
    QFETCH(QString, desktop);
    QFETCH(QDate, from);
    QFETCH(QString, shown);
    StudyFixture study;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study.file("settings"));
    INISettings::SaveINISetting(section(exportWindow), QStringLiteral("txtStartDate"), stored);
    Desktop language(desktop);
    QVERIFY2(language.ok(), qPrintable(language.problem()));
    std::unique_ptr<RecordFilterWindow> w = filterWindow(exportWindow, study);
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txtStartDate"))->text(), shown);
    QCOMPARE(w->currentFilter().startDate, from);
}

QTEST_MAIN(tst_RecordFilterWindow)
#include "tst_RecordFilterWindow.moc"
