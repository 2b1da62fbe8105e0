// The time windows from end to end: a new study, a merge of reports from 2019
// to 2021, an intra-drug run while every window still has the study's default
// 2011 dates (every pair short of patients at risk, "*"), then windows inside
// the reports set through Settings > Set Time Windows for all drugs but one,
// and a second run in which only the skipped drug's pairs keep their "*".
#include "EngineFolder.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/forms/frmMain.h"
#include "import/clsMergeFormat.h"
#include "platform/ScriptedPrompts.h"
#include "results/tables/ResultTableDatabase.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class tst_TimeWindowsEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void windowsSetInTheEditorReachTheRun();

private:
    // Per drug of intra.mdb: whether any of its rows is short ("*").
    QMap<QString, bool> ShortPairs() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<frmMain> main;
};

void tst_TimeWindowsEndToEnd::initTestCase()
{
    TestEnvironment::init();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_TimeWindowsEndToEnd::cleanup()
{
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    dir.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QMap<QString, bool> tst_TimeWindowsEndToEnd::ShortPairs() const
{
    QMap<QString, bool> shortOf;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("r"));
        db.setDatabaseName(dir->filePath(QStringLiteral("intra.mdb")));
        if (db.open()) {
            for (const QString& table : ResultTableDatabase::TableList(db)) {
                QSqlQuery query(db);
                query.exec(
                    QStringLiteral("SELECT * FROM ") + ResultTableDatabase::QuoteName(table));
                while (query.next()) {
                    // Columns: row number, adverse event, drug, then the figures.
                    const QString drug = query.value(2).toString().trimmed();
                    bool isShort = false;
                    for (int c = 3; c < query.record().count(); ++c)
                        isShort |= query.value(c).toString().trimmed() == QLatin1String("*");
                    shortOf[drug] = shortOf.value(drug) || isShort;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("r"));
    return shortOf;
}

void tst_TimeWindowsEndToEnd::windowsSetInTheEditorReachTheRun()
{
    const EngineFolder engines;
    if (!engines.built())
        QSKIP("libOstrel8.so is not built in the program folder");

    ScriptedPrompts prompts;
    dir = std::make_unique<QTemporaryDir>();
    const QString studyFile = dir->filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(studyFile);
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->OpenTravenorSite(studyFile, -1);
    clsDB32API* study = DBWrapper().clsMyDB();
    QVERIFY(study);

    const clsMergeFormat format = StudyFixture::csvFormat();
    study->MergeSampleData(QStringLiteral(VIGITRAX_TEST_DATA "/reports_2019_2021.csv"), format,
        QStringLiteral("Merged File"));
    QList<QPair<qint32, bool>> aes, drugs;
    for (auto rows = study->DataMember(NamedRecordset::AE); rows && rows->next();)
        aes.append({rows->value(0).toInt(), true});
    for (auto rows = study->DataMember(NamedRecordset::Drug); rows && rows->next();)
        drugs.append({rows->value(0).toInt(), true});
    QCOMPARE(drugs.size(), 3);
    study->SaveSelectionsFromListbox(aes, QStringLiteral("Selected"), QStringLiteral("AE"));
    study->SaveSelectionsFromListbox(drugs, QStringLiteral("Intra"), QStringLiteral("Drug"));

    // The default windows of 2011 hold no reports: every pair is short.
    main->runCommand(Command::RunIntra);
    QCOMPARE(prompts.titles(), QStringList());
    const QMap<QString, bool> before = ShortPairs();
    QCOMPARE(before.keys(), QStringList({"Aspirin", "Beta", "Cobalt"}));
    QVERIFY(!before.values().contains(false));

    // Through the menu: every drug but Cobalt, windows over 2019 to 2021.
    bool edited = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget* editor = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmSetBackground") && w->isVisible())
                editor = w;
        if (!editor)
            return;
        watch.stop();
        auto* grid = editor->findChild<QTableView*>(QStringLiteral("fpsTimebars"));
        editor->findChild<QPushButton*>(QStringLiteral("cmdSelectAll"))->click();
        const QRect cobalt = grid->visualRect(grid->model()->index(2, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cobalt.center());
        // The end first: a start typed after the old end would be held to it.
        const QStringList dates {"1/2019", "1/2019", "12/2021"};
        for (int k : {2, 0, 1}) {
            auto* box = editor->findChild<QLineEdit*>(QStringLiteral("txtWindow_%1").arg(k));
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(box, &in);
            box->setText(dates.at(k));
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
        }
        editor->findChild<QPushButton*>(QStringLiteral("cmdSet"))->click();
        editor->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        edited = true;
    });
    watch.start();
    QAction* setTime = main->findChild<QAction*>(QStringLiteral("mnuSetTime"));
    main->SetDatabaseMenu(main.get());
    QVERIFY(setTime->isEnabled());
    setTime->trigger();
    QVERIFY(edited);
    QCOMPARE(prompts.titles(), QStringList());

    QStringList windows;
    for (const TimeWindowRow& w : study->GetTimeWindows(false).value_or(QList<TimeWindowRow>()))
        windows << w.Name + QLatin1Char(' ') + w.StartWindow.toString(Qt::ISODate)
                + QLatin1Char(' ') + w.EndWindow.toString(Qt::ISODate);
    QCOMPARE(windows,
        QStringList({"Aspirin 2019-01-01 2021-12-31", "Beta 2019-01-01 2021-12-31",
            "Cobalt 2011-01-01 2011-12-31"}));

    main->runCommand(Command::RunIntra);
    QCOMPARE(prompts.titles(), QStringList());
    const QMap<QString, bool> after = ShortPairs();
    QCOMPARE(after.value(QStringLiteral("Aspirin"), true), false);
    QCOMPARE(after.value(QStringLiteral("Beta"), true), false);
    QCOMPARE(after.value(QStringLiteral("Cobalt"), false), true);
}

QTEST_MAIN(tst_TimeWindowsEndToEnd)
#include "tst_TimeWindowsEndToEnd.moc"
