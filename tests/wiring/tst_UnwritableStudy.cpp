// Every command that writes the open study, through its menu item and the
// named controls of its windows, on a study that cannot be written: a
// read-only file (its mode, which binds root too) or folder (permissions,
// which bind a user only), a read-only disk and a full disk (small tmpfs
// disks, which root meets too). Each command tells the user why, naming the
// study, and the program keeps running: the study is unchanged, and once it
// is closed nothing is left beside it (no backup that the next opening would
// offer, no journal).
#include "SmallDisk.h"
#include "SmallDiskVfs.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <unistd.h>

namespace {

// One thing the user does in a window once it is the one in front.
struct Step {
    QString window;                    // the window's object name
    std::function<void(QWidget*)> act; // what is done there
};
using Steps = QList<Step>;

QWidget* child(QWidget* w, const char* name)
{
    QWidget* found = w->findChild<QWidget*>(QLatin1String(name));
    if (!found)
        qFatal("%s has no control %s", qPrintable(w->objectName()), name);
    return found;
}

// A click on a control; an option button is clicked on its round mark.
void click(QWidget* w, const char* button)
{
    QWidget* control = child(w, button);
    const QPoint at = qobject_cast<QRadioButton*>(control)
        ? QPoint(control->height() / 2, control->height() / 2)
        : control->rect().center();
    QTest::mouseClick(control, Qt::LeftButton, {}, at);
}

// Replaces a text box's text by typing, as the user does after selecting it.
void type(QWidget* w, const char* box, const QString& text)
{
    auto* edit = static_cast<QLineEdit*>(child(w, box));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A click on the first record of the record browser.
void clickFirstRecord(QWidget* w)
{
    auto* grid = static_cast<QTableView*>(child(w, "tgdData"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
        grid->visualRect(grid->model()->index(0, 0)).center());
}

// The user's path through each command: its menu item and the steps in its
// windows; Study Information shows its dialog again after the failure, with
// the name the user typed, the selection dialogs and the record's window stay
// open with the user's choice, and a deletion's progress window waits for
// Close.
struct UserPath {
    const char* menuItem;
    Steps steps;
    QList<Prompt::Answer> answers; // the questions' answers, in order
};

QHash<QString, UserPath> commands()
{
    // A selection dialog stays open after the failure with the user's choice.
    const auto selectAllThenCancel = [](const QString& window, const char* list) {
        return Steps {{window,
                          [](QWidget* w) {
                              click(w, "cmdSelectAll");
                              click(w, "cmdOK");
                          }},
            {window, [list](QWidget* w) {
                 const auto* items = static_cast<QListWidget*>(child(w, list));
                 QCOMPARE(items->selectedItems().size(), items->count());
                 click(w, "cmdCancel");
             }}};
    };
    const auto okThenCancel = [](const QString& window) {
        return Steps {{window, [](QWidget* w) { click(w, "cmdOK"); }},
            {window, [](QWidget* w) { click(w, "cmdCancel"); }}};
    };
    const Step closeBrowser {
        QStringLiteral("frmEditData"), [](QWidget* w) { click(w, "cmdClose"); }};
    // The record that could not be stored is still in its window: Cancel, and No to
    // saving it.
    const Step giveUpRecord {
        QStringLiteral("frmEditItem"), [](QWidget* w) { click(w, "cmdCancel"); }};
    return {
        {QStringLiteral("Study Information"),
            {"mnuDatabaseProperties",
                {{QStringLiteral("frmNewSite"),
                     [](QWidget* w) {
                         type(w, "txtSiteName", QStringLiteral("Renamed"));
                         click(w, "cmdOK");
                     }},
                    {QStringLiteral("frmNewSite"),
                        [](QWidget* w) {
                            QCOMPARE(static_cast<QLineEdit*>(child(w, "txtSiteName"))->text(),
                                QStringLiteral("Renamed"));
                            click(w, "cmdCancel");
                        }}},
                {}}},
        {QStringLiteral("Select Adverse Events"),
            {"mnuSelectAE", selectAllThenCancel(QStringLiteral("frmCons"), "lstCons"), {}}},
        {QStringLiteral("Select Background Drugs"),
            {"mnuSelectBackgroundDrug", selectAllThenCancel(QStringLiteral("frmWells"), "lstWells"),
                {}}},
        {QStringLiteral("Select Comparator Drugs"),
            {"mnuSelectComparatorDrug", selectAllThenCancel(QStringLiteral("frmWells"), "lstWells"),
                {}}},
        {QStringLiteral("Select Intra-Drugs"),
            {"mnuSelectIntraDrug", selectAllThenCancel(QStringLiteral("frmWells"), "lstWells"),
                {}}},
        {QStringLiteral("Set Statistical Options"),
            {"mnuStatOps", okThenCancel(QStringLiteral("frmStatOps")), {}}},
        {QStringLiteral("Set Time Windows"),
            {"mnuSetTime", okThenCancel(QStringLiteral("frmSetBackground")), {}}},
        {QStringLiteral("Edit Records: edit"),
            {"mnuEditDatabase",
                {{QStringLiteral("frmEditData"),
                     [](QWidget* w) {
                         clickFirstRecord(w);
                         click(w, "cmdEdit");
                     }},
                    {QStringLiteral("frmEditItem"),
                        [](QWidget* w) {
                            type(w, "txtCurResult", QStringLiteral("7"));
                            click(w, "cmdOK");
                        }},
                    giveUpRecord, closeBrowser},
                {Prompt::Ok, Prompt::No}}},
        {QStringLiteral("Edit Records: add"),
            {"mnuEditDatabase",
                {{QStringLiteral("frmEditData"), [](QWidget* w) { click(w, "cmdAdd"); }},
                    {QStringLiteral("frmEditItem"),
                        [](QWidget* w) {
                            type(w, "txtCurCon", QStringLiteral("Rash"));
                            type(w, "txtCurWell", QStringLiteral("Aspirin"));
                            type(w, "txtCurDate", QStringLiteral("02/01/2020"));
                            type(w, "txtCurResult", QStringLiteral("1"));
                            type(w, "txtCurLimit", QStringLiteral("5"));
                            click(w, "cmdOK");
                        }},
                    giveUpRecord, closeBrowser},
                {Prompt::Ok, Prompt::No}}},
        {QStringLiteral("Edit Records: delete"),
            {"mnuEditDatabase",
                {{QStringLiteral("frmEditData"),
                     [](QWidget* w) {
                         clickFirstRecord(w);
                         click(w, "cmdDelete");
                     }},
                    closeBrowser},
                {Prompt::Yes}}},
        {QStringLiteral("Delete Records"),
            {"mnuDeleteDBRecords",
                {{QStringLiteral("frmBlockDelete"),
                     [](QWidget* w) {
                         click(w, "optCon0");
                         click(w, "optWell0");
                         click(w, "cmdDelete");
                         click(w, "cmdCancel");
                     }},
                    {QStringLiteral("frmStatus"), [](QWidget* w) { click(w, "cmdCancel"); }}},
                {Prompt::Yes}}},
    };
}

} // namespace

class tst_UnwritableStudy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyCommandTellsWhyAndKeepsRunning_data();
    void everyCommandTellsWhyAndKeepsRunning();

private:
    std::unique_ptr<frmMain> main;
};

void tst_UnwritableStudy::initTestCase()
{
    TestEnvironment::init();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_UnwritableStudy::cleanup()
{
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_UnwritableStudy::everyCommandTellsWhyAndKeepsRunning_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("study"); // how the study cannot be written
    QTest::addColumn<QString>("why");   // {folder}: the study's folder
    const QList<QPair<QString, QString>> studies {
        {QStringLiteral("read-only file"),
            QStringLiteral("the study cannot be written to. Permission denied")},
        {QStringLiteral("read-only folder"),
            QStringLiteral("the study's folder {folder} cannot be written to. Permission denied")},
        {QStringLiteral("read-only disk"),
            QStringLiteral("the study cannot be written to. Path/File access error (the disk is "
                           "read-only)")},
        {QStringLiteral("full disk"), QStringLiteral("the study cannot be written to. Disk full")},
    };
    QStringList names = commands().keys();
    names.sort();
    for (const QString& command : names)
        for (const auto& [study, why] : studies)
            QTest::addRow("%s, %s", qPrintable(command), qPrintable(study))
                << command << study << why;
}

void tst_UnwritableStudy::everyCommandTellsWhyAndKeepsRunning()
{
    QFETCH(QString, command);
    QFETCH(QString, study);
    QFETCH(QString, why);
    const bool permissions = study.startsWith(QLatin1String("read-only f"));
    if (study == QLatin1String("read-only folder") && ::geteuid() == 0)
        QSKIP("root writes in a folder whatever its permissions; the read-only disk stands for "
              "it");

    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    ProgramState::Current().userDataFolder = dir.path() + QLatin1Char('/');
    const QString folder = dir.filePath(QStringLiteral("disk"));
    SmallDisk disk;
    const QString unmounted = permissions ? QStringLiteral("-") : disk.mount(folder, 2048);
    if (study == QLatin1String("read-only disk") && !unmounted.isEmpty())
        QSKIP(qPrintable(unmounted));
    QVERIFY(QDir().mkpath(folder));
    // Without a disk of its own, the full disk is SQLite's: its file layer
    // refuses every byte more.
    std::optional<SmallDiskVfs> fullLayer;
    if (study == QLatin1String("full disk") && !unmounted.isEmpty())
        fullLayer.emplace();
    // The study closes before the disk and the file layer under it go.
    const auto closeFirst = qScopeGuard([this] {
        main.reset();
        DBWrapper().setClsDB32(nullptr);
    });

    const QString path = folder + QStringLiteral("/study.vxs");
    {
        StudyFixture fixture(path);
        const qint32 rash = fixture.addAE(QStringLiteral("Rash"), false);
        const qint32 aspirin = fixture.addDrug(QStringLiteral("Aspirin"), false, false, false);
        fixture.addReport(rash, aspirin, QDate(2020, 1, 1), 1, 10);
        fixture.addWindow(
            aspirin, false, QDate(2020, 1, 1), QDate(2020, 1, 1), QDate(2020, 12, 31));
    }
    const auto writable = qScopeGuard([&] {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (study == QLatin1String("read-only file"))
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    else if (study == QLatin1String("read-only folder"))
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    else if (study == QLatin1String("read-only disk"))
        QCOMPARE(disk.makeReadOnly(), QString());

    ScriptedPrompts prompts;
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->OpenTravenorSite(path, -1);
    QVERIFY(DBWrapper().clsMyDB());
    const QString name = DBWrapper().clsMyDB()->Site().Name;
    if (study == QLatin1String("full disk")) {
        if (fullLayer)
            fullLayer->quota = fullLayer->used();
        else
            QVERIFY(disk.fill());
    }
    const QByteArray before = TestEnvironment::readFile(path);
    QVERIFY(!before.isEmpty());

    const UserPath run = commands().value(command);
    for (Prompt::Answer answer : run.answers)
        prompts.answer(answer);
    Steps steps = run.steps;
    QTimer user;
    user.setInterval(0);
    connect(&user, &QTimer::timeout, this, [&] {
        if (steps.isEmpty())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != steps.first().window || !w->isVisible() || (modal && modal != w))
                continue;
            // The progress window is the user's once the work has ended and it waits.
            if (w->objectName() == QLatin1String("frmStatus") && !w->isModal())
                continue;
            // Done once the timer's turn is over: a window the step opens
            // runs an event loop of its own, in which the next steps come.
            QTimer::singleShot(0, w, [w, act = steps.takeFirst().act] { act(w); });
            return;
        }
    });
    user.start();
    QAction* item = main->findChild<QAction*>(QLatin1String(run.menuItem));
    QVERIFY(item);
    main->SetDatabaseMenu(main.get());
    QVERIFY(item->isEnabled());
    item->trigger();
    QTRY_VERIFY(steps.isEmpty());
    user.stop();

    // Told once, in the program's words: the study, and why.
    const QString reason = QString(why).replace(QStringLiteral("{folder}"), folder);
    QStringList errors;
    for (const Prompt::Message& shown : prompts.shown)
        if (shown.title == QLatin1String("Database Error"))
            errors << shown.text;
    QCOMPARE(errors,
        QStringList {QStringLiteral("Couldn't save the changes to the study ") + path
            + QStringLiteral(": ") + reason + QLatin1Char('.')});

    // The program runs on with the study open and as it was.
    QVERIFY(DBWrapper().clsMyDB());
    QCOMPARE(DBWrapper().clsMyDB()->Site().Name, name);
    QCOMPARE(TestEnvironment::readFile(path), before);
    main->close();
    main.reset();
    QVERIFY(!DBWrapper().clsMyDB());
    QCOMPARE(QDir(folder)
                 .entryList(QDir::Files | QDir::Hidden)
                 .filter(QRegularExpression(QStringLiteral("^(?!\\.filling$)"))),
        QStringList {QStringLiteral("study.vxs")});
}

QTEST_MAIN(tst_UnwritableStudy)
#include "tst_UnwritableStudy.moc"
