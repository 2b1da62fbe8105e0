// tst_frmWells: the drug selection dialog of each role through its named controls.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/forms/frmWells.h"
#include "app/FileUtils.h"
#include "app/ProgramState.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include <QSqlQuery>
#include <QTest>
#include <cerrno>

using Role = std::optional<DrugRole>;

// Each test gets a fresh study of three drugs from init() and drives a frmWells dialog only
// through child widgets found by object name. cleanup() then checks that no top-level widget
// outlived the test.
class tst_frmWells : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void preselectsAndStoresTheRole_data();
    void preselectsAndStoresTheRole();
    void cancelChangesNothing();
    void singleSelectHidesAllAndNone();
    void writesTheSelectedListFile_data();
    void writesTheSelectedListFile();
    void failedWriteKeepsTheEarlierPick();

private:
    // findChild returns null if the dialog's list is renamed, so every caller would crash rather
    // than fail cleanly.
    QListWidget* List(frmWells& d) const
    {
        return d.findChild<QListWidget*>(QStringLiteral("lstWells"));
    }
    QPushButton* Button(frmWells& d, const char* name) const
    {
        return d.findChild<QPushButton*>(QLatin1String(name));
    }
    // Background, Comparator and Intra flags of each drug, in name order.
    QStringList Stored() const
    {
        QSqlQuery q(study->db()->connection());
        // COLLATE NOCASE puts "alpha" before "Beta", which matches the order the dialog's list
        // shows.
        q.exec(QStringLiteral(
            "SELECT Name, Background, Comparator, Intra FROM Drug ORDER BY Name COLLATE NOCASE"));
        QStringList flags;
        // Each entry joins the three flags after the name: for example, Beta added as (true,
        // false, true) reads "Beta=101".
        while (q.next())
            flags << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString()
                    + q.value(2).toString() + q.value(3).toString();
        return flags;
    }

    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
};

// Each test starts with the same study, so rows of one test cannot see what another stored.
void tst_frmWells::init()
{
    study = std::make_unique<StudyFixture>();
    ProgramState::Current().userDataFolder = study->folder();
    ProgramState::Current().appFolder = study->folder();
    // The drugs are added out of name order (Beta, alpha, Gamma), so the list-order check proves
    // the dialog sorts by name rather than by insertion.
    study->addDrug(QStringLiteral("Beta"), true, false, true);
    study->addDrug(QStringLiteral("alpha"), false, true, false);
    study->addDrug(QStringLiteral("Gamma"), true, true, false);
    prompts = std::make_unique<ScriptedPrompts>();
}

// The prompts are reset before the study, the reverse of the order init() made them.
void tst_frmWells::cleanup()
{
    prompts.reset();
    study.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// In each row, Ctrl-clicking alpha flips its flag for that role: Background turns alpha "010" into
// "110", Comparator deselects it giving "000", and Intra gives "011".
void tst_frmWells::preselectsAndStoresTheRole_data()
{
    QTest::addColumn<Role>("role");
    QTest::addColumn<QList<bool>>("preselected");
    QTest::addColumn<QStringList>("afterTogglingAlpha");

    // Items stay in the study's drug-name order: alpha, Beta, Gamma.
    QTest::newRow("background") << Role(DrugRole::Background) << QList<bool> {false, true, true}
                                << QStringList {"alpha=110", "Beta=101", "Gamma=110"};
    QTest::newRow("comparator") << Role(DrugRole::Comparator) << QList<bool> {true, false, true}
                                << QStringList {"alpha=000", "Beta=101", "Gamma=110"};
    QTest::newRow("intra") << Role(DrugRole::Intra) << QList<bool> {false, true, false}
                           << QStringList {"alpha=011", "Beta=101", "Gamma=110"};
    // With no role, alpha is still clicked, but every flag keeps its init() value.
    QTest::newRow("no role: no preselection, nothing stored")
        << Role() << QList<bool> {false, false, false}
        << QStringList {"alpha=010", "Beta=101", "Gamma=110"};
}

void tst_frmWells::preselectsAndStoresTheRole()
{
    QFETCH(Role, role);
    QFETCH(QList<bool>, preselected);
    QFETCH(QStringList, afterTogglingAlpha);

    frmWells dialog(study->wrapper(), role);
    // The dialog must be shown so that visualItemRect has real geometry and the clicks reach the
    // viewport.
    dialog.show();
    QList<bool> states;
    QStringList texts;
    for (int i = 0; i < List(dialog)->count(); ++i) {
        states << List(dialog)->item(i)->isSelected();
        texts << List(dialog)->item(i)->text();
    }
    QCOMPARE(texts, (QStringList {"alpha", "Beta", "Gamma"}));
    QCOMPARE(states, preselected);

    const QRect alpha = List(dialog)->visualItemRect(List(dialog)->item(0));
    // The Ctrl modifier toggles alpha alone and keeps the other preselected items, instead of
    // replacing the selection.
    QTest::mouseClick(
        List(dialog)->viewport(), Qt::LeftButton, Qt::ControlModifier, alpha.center());
    QTest::mouseClick(Button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Stored(), afterTogglingAlpha);
    // A stored pick must not raise any prompt.
    QVERIFY(prompts->shown.isEmpty());
}

void tst_frmWells::cancelChangesNothing()
{
    const QStringList before = Stored();
    frmWells dialog(study->wrapper(), DrugRole::Background);
    dialog.show();
    // Deselect All followed by Cancel must leave every flag as it was, so flags are written only
    // on OK.
    QTest::mouseClick(Button(dialog, "cmdDeselectAll"), Qt::LeftButton);
    QTest::mouseClick(Button(dialog, "cmdCancel"), Qt::LeftButton);
    QCOMPARE(Stored(), before);
}

void tst_frmWells::singleSelectHidesAllAndNone()
{
    frmWells dialog(study->wrapper(), DrugRole::Intra);
    // Single-select is set before show(); the last check shows that switching it off on a visible
    // dialog brings the buttons back.
    dialog.setSingleSelect(true);
    dialog.show();
    QVERIFY(!Button(dialog, "cmdSelectAll")->isVisible());
    QVERIFY(!Button(dialog, "cmdDeselectAll")->isVisible());
    // Help moves up directly below Cancel.
    const int gap = Button(dialog, "cmdCancel")->y() - Button(dialog, "cmdOK")->y();
    QCOMPARE(Button(dialog, "cmdHelp")->y() - Button(dialog, "cmdCancel")->y(), gap);
    dialog.setSingleSelect(false);
    QVERIFY(Button(dialog, "cmdSelectAll")->isVisible());
}

void tst_frmWells::writesTheSelectedListFile_data()
{
    QTest::addColumn<Role>("role");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("the selected drugs, one per line")
        << Role(DrugRole::Background) << QByteArray("Beta\r\nGamma\r\n");
    // An empty expected value means the file must not exist at all, so the earlier pick is
    // removed, not left in place.
    QTest::newRow("nothing selected: no file") << Role() << QByteArray();
}

void tst_frmWells::writesTheSelectedListFile()
{
    QFETCH(Role, role);
    QFETCH(QByteArray, expected);

    const QString path = study->file(QStringLiteral("travenor.spt"));
    // The earlier file is written first, so both rows prove it is replaced or removed.
    TestEnvironment::writeFile(path, "an earlier pick\r\n");
    frmWells dialog(study->wrapper(), role);
    // No show() or OK is needed: the file is written from the preselection the role gives.
    dialog.WriteSelectedListFile();
    QCOMPARE(QFile::exists(path), !expected.isEmpty());
    QCOMPARE(TestEnvironment::readFile(path), expected);
}

// A pick that cannot be written keeps the earlier file and says why.
void tst_frmWells::failedWriteKeepsTheEarlierPick()
{
    const QString path = study->file(QStringLiteral("travenor.spt"));
    TestEnvironment::writeFile(path, "an earlier pick\r\n");
    frmWells dialog(study->wrapper(), DrugRole::Background);
    // Only the write of travenor.spt fails, with ENOSPC; every other operation returns 0 and goes
    // ahead.
    FileUtils::SetFileLayerHook([&](const QString& operation, const QString& file) {
        return operation == QLatin1String("write") && file.endsWith(QLatin1String("travenor.spt"))
            ? ENOSPC
            : 0;
    });
    dialog.WriteSelectedListFile();
    // The hook is cleared at once, because cleanup() does not clear it and later tests would
    // inherit it.
    FileUtils::SetFileLayerHook({});
    QCOMPARE(TestEnvironment::readFile(path), QByteArray("an earlier pick\r\n"));
    QCOMPARE(prompts->shown.size(), 1);
    // The message must end with the file name followed by the error text for ENOSPC.
    QVERIFY2(prompts->shown[0].text.endsWith(QLatin1String("travenor.spt: Disk full")),
        qPrintable(prompts->shown[0].text));
}

// QTEST_MAIN creates the QApplication that the dialog's widgets need.
QTEST_MAIN(tst_frmWells)
#include "tst_frmWells.moc"
