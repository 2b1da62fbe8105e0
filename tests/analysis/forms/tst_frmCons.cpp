// tst_frmCons: the adverse-event selection dialog through its named controls.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/TravenorDB.h"
#include "analysis/forms/frmCons.h"
#include "app/ProgramState.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

class tst_frmCons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void listsTheStudysAdverseEvents();
    void sortsAsTheStudyOrdersNames_data();
    void sortsAsTheStudyOrdersNames();
    void okStoresEveryItem_data();
    void okStoresEveryItem();
    void cancelChangesNothing();
    void aFailedSaveStoresNothing();
    void searchesFromTheTop_data();
    void searchesFromTheTop();
    void typingFindsNamesAsTheyAreOrdered_data();
    void typingFindsNamesAsTheyAreOrdered();
    void singleSelectKeepsOneItem_data();
    void singleSelectKeepsOneItem();
    void groupsModePreselectsItem();
    void groupsModeListsStoredGroups();
    void withoutStudyListsNothing();

private:
    // findChild answers null when no list has this object name.
    QListWidget* List(frmCons& d) const
    {
        return d.findChild<QListWidget*>(QStringLiteral("lstCons"));
    }
    QPushButton* Button(frmCons& d, const char* name) const
    {
        return d.findChild<QPushButton*>(QLatin1String(name));
    }
    QStringList Texts(frmCons& d) const
    {
        QStringList texts;
        for (int i = 0; i < List(d)->count(); ++i)
            texts << List(d)->item(i)->text();
        return texts;
    }
    QList<bool> SelectedStates(frmCons& d) const
    {
        QList<bool> states;
        for (int i = 0; i < List(d)->count(); ++i)
            states << List(d)->item(i)->isSelected();
        return states;
    }
    // The stored Selected flags by name, in name order.
    QStringList Stored() const
    {
        QSqlQuery q(study->db()->connection());
        // NOCASE ordering follows names regardless of letter case. Each name is trimmed before the
        // flag, so "Itch  " reads "Itch=0".
        q.exec(QStringLiteral("SELECT Name, Selected FROM AE ORDER BY Name COLLATE NOCASE"));
        QStringList flags;
        while (q.next())
            flags << q.value(0).toString().trimmed() + QLatin1Char('=') + q.value(1).toString();
        return flags;
    }
    // Clicks the centre of the row on the viewport, so the modifiers act on the selection as a
    // real click would.
    void Click(frmCons& d, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QListWidget* list = List(d);
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
};

// Four AEs, two of them selected. "Itch  " carries trailing spaces, and the tests expect it shown
// as "Itch". groupsModeListsStoredGroups refers to rash and Zoster as 1 and 4, their insertion
// order.
void tst_frmCons::init()
{
    study = std::make_unique<StudyFixture>();
    ProgramState::Current().userDataFolder = study->folder();
    study->addAE(QStringLiteral("rash"), true);
    study->addAE(QStringLiteral("Itch  "), false);
    study->addAE(QStringLiteral("abdominal pain"), true);
    study->addAE(QStringLiteral("Zoster"), false);
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_frmCons::cleanup()
{
    prompts.reset();
    study.reset();
    // No dialog or prompt may outlive a test.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmCons::listsTheStudysAdverseEvents()
{
    frmCons dialog(study->wrapper());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Adverse Events"));
    QCOMPARE(dialog.property("HelpContextID").toInt(), 12400);
    // Names are trimmed and ordered regardless of letter case. The selection states follow the
    // stored flags.
    QCOMPARE(Texts(dialog), (QStringList {"abdominal pain", "Itch", "rash", "Zoster"}));
    QCOMPARE(SelectedStates(dialog), (QList<bool> {true, false, true, false}));
    QCOMPARE(List(dialog)->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(Button(dialog, "cmdOK")->isDefault());
    for (int i = 0; i < List(dialog)->count(); ++i)
        QVERIFY(List(dialog)->item(i)->data(Qt::UserRole).toInt() > 0);
}

// Accents and letter case aside, in every language alike (Swedish would put
// its ä after z), and in the order the engine files list the names.
void tst_frmCons::sortsAsTheStudyOrdersNames_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("German") << "de_DE";
    QTest::newRow("Swedish") << "sv_SE";
}

void tst_frmCons::sortsAsTheStudyOrdersNames()
{
    QFETCH(QString, locale);
    const QStringList shown {
        "ábc", "abdominal pain", "ähnlich", "ÉÉÉ", "Itch", "rash", "Zeta", "Zoster"};
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // The guard restores the locale even when a failing QCOMPARE returns early, so later tests are
    // not run in the changed locale.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    for (const char* name : {"Zeta", "ábc", "ähnlich", "ÉÉÉ"})
        study->addAE(QString::fromUtf8(name), true);
    frmCons dialog(study->wrapper());
    // Accents and case aside: abc before abdominal, ahnlich next, then EEE.
    QCOMPARE(Texts(dialog), shown);

    // The engines' list has the same order.
    dialog.findChild<QPushButton*>(QStringLiteral("cmdSelectAll"))->click();
    dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    const QString file = QDir(study->folder()).filePath(QStringLiteral("pcode.in"));
    // An empty answer means the file was written.
    QCOMPARE(TravenorDB::WriteSelectionFile(study->db(), QStringLiteral("AE"), file, 0), QString());
    QStringList written;
    // The first line is skipped. The first eight characters of each remaining line are dropped,
    // and the rest is trimmed and compared as the name.
    for (const QByteArray& line : TestEnvironment::readFile(file).split('\n').mid(1))
        if (!line.trimmed().isEmpty())
            written << QString::fromUtf8(line).mid(8).trimmed();
    QCOMPARE(written, shown);
}

void tst_frmCons::okStoresEveryItem_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("All") << "cmdSelectAll"
                         << QStringList {"abdominal pain=1", "Itch=1", "rash=1", "Zoster=1"};
    QTest::newRow("None") << "cmdDeselectAll"
                          << QStringList {"abdominal pain=0", "Itch=0", "rash=0", "Zoster=0"};
    // Itch, row 1, starts unselected, so Ctrl+click adds it to the two stored choices.
    QTest::newRow("Ctrl+click toggles one item")
        << "ctrl-click Itch" << QStringList {"abdominal pain=1", "Itch=1", "rash=1", "Zoster=0"};
    QTest::newRow("a click selects only that item")
        << "click Zoster" << QStringList {"abdominal pain=0", "Itch=0", "rash=0", "Zoster=1"};
}

void tst_frmCons::okStoresEveryItem()
{
    QFETCH(QString, action);
    QFETCH(QStringList, stored);

    frmCons dialog(study->wrapper());
    dialog.show();
    // The action is either a click on a row or the object name of a button.
    if (action == QLatin1String("ctrl-click Itch"))
        Click(dialog, 1, Qt::ControlModifier);
    else if (action == QLatin1String("click Zoster"))
        Click(dialog, 3);
    else
        QTest::mouseClick(Button(dialog, action.toLatin1().constData()), Qt::LeftButton);
    QTest::mouseClick(Button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Stored(), stored);
    // The save leaves no transaction open.
    QCOMPARE(study->db()->TransactionDepth(), 0);
}

void tst_frmCons::cancelChangesNothing()
{
    const QStringList before = Stored();
    frmCons dialog(study->wrapper());
    dialog.show();
    QTest::mouseClick(Button(dialog, "cmdSelectAll"), Qt::LeftButton);
    // Select All changes only the list, and Cancel discards that change.
    QTest::mouseClick(Button(dialog, "cmdCancel"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(Stored(), before);
}

void tst_frmCons::aFailedSaveStoresNothing()
{
    // The study refuses to change Zoster, the last item written.
    QSqlQuery(study->db()->connection())
        .exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON AE WHEN NEW.Name = 'Zoster' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Zoster is written last. The three updates before it would already have gone through, so an
    // unchanged Stored shows they were undone together.
    const QStringList before = Stored();
    frmCons dialog(study->wrapper());
    dialog.show();
    QTest::mouseClick(Button(dialog, "cmdSelectAll"), Qt::LeftButton);
    QTest::mouseClick(Button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(prompts->titles(), QStringList {"Database Error"});
    QCOMPARE(Stored(), before);
    // Even after the failure, no transaction is left open.
    QCOMPARE(study->db()->TransactionDepth(), 0);
    // The dialog stays with the user's choice, to try again or to cancel.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QListWidget*>("lstCons")->selectedItems().size(),
        dialog.findChild<QListWidget*>("lstCons")->count());
}

void tst_frmCons::searchesFromTheTop_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("top");

    // Forty names "AE 00" to "AE 39" stand after "abdominal pain" (rows 1 to 40).
    QTest::newRow("a prefix scrolls its first match to the top")
        << QStringList {"ae 2"} << 21 << 21;
    // After "ae 3" the current row is 31 ("AE 30"). "ae" is then matched from the top, at "AE 00"
    // in row 1, not from row 31 onward.
    QTest::newRow("a match above the current item is found first")
        << QStringList {"ae 3", "ae"} << 1 << 1;
    QTest::newRow("no match changes nothing") << QStringList {"ae 3", "qq"} << 31 << 31;
    QTest::newRow("clearing the box changes nothing") << QStringList {"ae 3", ""} << 31 << 31;
}

void tst_frmCons::searchesFromTheTop()
{
    QFETCH(QStringList, typed);
    QFETCH(int, current);
    QFETCH(int, top);

    // Two digits with a leading zero, for example "AE 05", so that text order matches number
    // order.
    for (int i = 0; i < 40; ++i)
        study->addAE(QStringLiteral("AE %1").arg(i, 2, 10, QLatin1Char('0')), false);
    frmCons dialog(study->wrapper());
    // A short list has to scroll, so the top-row check means something.
    List(dialog)->setFixedHeight(120);
    dialog.show();
    const QList<bool> selectedBefore = SelectedStates(dialog);
    auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("txtSearch"));
    for (const QString& text : typed)
        search->setText(text);
    QCOMPARE(List(dialog)->currentRow(), current);
    // The row at the viewport's top-left corner is the top visible row.
    QCOMPARE(List(dialog)->indexAt(QPoint(1, 1)).row(), top);
    // Searching moves the current item only, never the selection.
    QCOMPARE(SelectedStates(dialog), selectedBefore);
}

// Typing finds a name among the others its order files it with, accents and
// letter case aside, in the search box and in the list itself alike.
void tst_frmCons::typingFindsNamesAsTheyAreOrdered_data()
{
    QTest::addColumn<bool>("inList"); // typed into the list, not the search box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    for (const bool inList : {false, true}) {
        const char* where = inList ? "list" : "box";
        // The plain "e" reaches the accented "Élvagrel", and "ol" reaches "Ölmedin" rather than
        // "Fever".
        QTest::addRow("%s: e", where) << inList << "e"
                                      << "Élvagrel";
        QTest::addRow("%s: evan", where) << inList << "evan"
                                         << "Évanouissement";
        QTest::addRow("%s: é", where) << inList << "é"
                                      << "Élvagrel";
        QTest::addRow("%s: ÉV", where) << inList << "ÉV"
                                       << "Évanouissement";
        QTest::addRow("%s: ol", where) << inList << "ol"
                                       << "Ölmedin";
    }
}

void tst_frmCons::typingFindsNamesAsTheyAreOrdered()
{
    QFETCH(bool, inList);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    for (const char* name : {"Élvagrel", "Évanouissement", "Fever", "Ölmedin"})
        study->addAE(QString::fromUtf8(name), false);
    frmCons dialog(study->wrapper());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (inList) {
        // Clears the current item without touching the selection, so the keyboard search starts
        // from nothing.
        List(dialog)->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        for (const QChar c : typed) // as keys of the desktop's layout type them
            QTest::sendKeyEvent(
                QTest::Click, List(dialog), Qt::Key_unknown, QString(c), Qt::NoModifier);
    } else {
        dialog.findChild<QLineEdit*>(QStringLiteral("txtSearch"))->setText(typed);
    }
    QVERIFY(List(dialog)->currentItem());
    QCOMPARE(List(dialog)->currentItem()->text(), found);
}

void tst_frmCons::singleSelectKeepsOneItem_data()
{
    QTest::addColumn<QList<int>>("ctrlClicks");
    QTest::addColumn<QList<bool>>("selected");

    // Loaded with two stored choices (rows 0 and 2).
    QTest::newRow("Ctrl+click a second item keeps only that one")
        << QList<int> {1} << QList<bool> {false, true, false, false};
    // The second Ctrl+click would deselect row 1 and leave nothing selected, so the dialog keeps
    // the current item, row 1, selected.
    QTest::newRow("Ctrl+click that would leave none selects the current item")
        << QList<int> {1, 1} << QList<bool> {false, true, false, false};
}

void tst_frmCons::singleSelectKeepsOneItem()
{
    QFETCH(QList<int>, ctrlClicks);
    QFETCH(QList<bool>, selected);

    frmCons dialog(study->wrapper());
    dialog.setSingleSelect(true);
    dialog.show();
    // The select-all buttons are hidden in single-select mode.
    QVERIFY(!Button(dialog, "cmdSelectAll")->isVisible());
    QVERIFY(!Button(dialog, "cmdDeselectAll")->isVisible());
    // OK is expected to stand to the right of the hidden Select All button's position.
    QVERIFY(Button(dialog, "cmdOK")->x() > Button(dialog, "cmdSelectAll")->x());
    for (int row : ctrlClicks)
        Click(dialog, row, Qt::ControlModifier);
    QCOMPARE(SelectedStates(dialog), selected);
}

void tst_frmCons::groupsModePreselectsItem()
{
    frmCons dialog(study->wrapper());
    // "ITCH" still preselects "Itch": the match ignores letter case.
    dialog.setIncludeGroups(true, QStringLiteral("ITCH"));
    QCOMPARE(Texts(dialog), (QStringList {"abdominal pain", "Itch", "rash", "Zoster"}));
    // The refilled list shows names, not the stored choices: only the item asked for is selected.
    QCOMPARE(SelectedStates(dialog), (QList<bool> {false, true, false, false}));
    for (int i = 0; i < List(dialog)->count(); ++i)
        QCOMPARE(List(dialog)->item(i)->data(Qt::UserRole).toInt(), 0);
    QCOMPARE(dialog.GroupTexts(), QStringList {QString()});
    // The items stand for names, not rows: OK stores nothing.
    const QStringList before = Stored();
    QTest::mouseClick(Button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(Stored(), before);
}

void tst_frmCons::groupsModeListsStoredGroups()
{
    // Zoster stands for rash: only names standing for themselves are listed.
    study->db()->AliasConstituent(4, 1, false, false);
    // "O'Brien" is no AE of the study, and it does not appear in Skin's listed members.
    study->db()->SaveAggregateConstituents(
        {{0, QStringLiteral("Skin"), QStringList {"rash", "Itch", "O'Brien"}},
            {0, QStringLiteral("Gut"), QStringList {"abdominal pain"}}});
    frmCons dialog(study->wrapper());
    dialog.setIncludeGroups(true);
    // A group follows its name, with a tab and its members in single quotes.
    QCOMPARE(Texts(dialog),
        (QStringList {
            "abdominal pain", "Gut\t'abdominal pain'", "Itch", "rash", "Skin\t'rash','Itch'"}));
}

void tst_frmCons::withoutStudyListsNothing()
{
    // A wrapper with no study gives an empty list, and OK still accepts without any prompt.
    clsDBWrapper empty;
    frmCons dialog(&empty);
    QCOMPARE(List(dialog)->count(), 0);
    QTest::mouseClick(Button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(prompts->shown.isEmpty());
}

QTEST_MAIN(tst_frmCons)
#include "tst_frmCons.moc"
