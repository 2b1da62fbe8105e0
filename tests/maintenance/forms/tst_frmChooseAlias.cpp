// tst_frmChooseAlias: the alias target chooser through its controls: the
// sorted list with IDs, the incremental search, and which endings choose.
#include "TestEnvironment.h"
#include "maintenance/forms/frmChooseAlias.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

// Tests frmChooseAlias through setRecordset, its list, search box and label, and its OK and Cancel
// buttons, then reads retval and chosenTarget. Each list item keeps its ID in Qt::UserRole data.
// Most tests fill the window from the shared Targets. search and endings run once for each row of
// their _data tables.
class tst_frmChooseAlias : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void listsSortedWithTheirIDs();
    void listsAccentedNamesAmongTheirLetters();
    void search_data();
    void search();
    void endings_data();
    void endings();
};

namespace {

// The pairs are out of order, with two entries named Bleeding (IDs 3 and 4) and a one-space name
// (ID 5). Sorted without regard to case, the rows are " ", Abacus, back pain, then the two
// Bleedings in either order.
const QList<QPair<QString, qint32>> Targets
    = {{"Bleeding", 3}, {"Abacus", 1}, {"back pain", 2}, {"Bleeding", 4}, {" ", 5}};

QListWidget* list(frmChooseAlias& w)
{
    return w.findChild<QListWidget*>(QStringLiteral("lstPotentialTargets"));
}

} // namespace

void tst_frmChooseAlias::listsSortedWithTheirIDs()
{
    frmChooseAlias window;
    window.setRecordset(Targets);
    QStringList shown;
    for (int i = 0; i < list(window)->count(); ++i)
        shown << list(window)->item(i)->text() + QLatin1Char('=')
                + list(window)->item(i)->data(Qt::UserRole).toString();
    // Letter case aside; the two of one name both, each with its own ID.
    QCOMPARE(shown.mid(0, 3), (QStringList {" =5", "Abacus=1", "back pain=2"}));
    // The two Bleeding rows are compared as a set because their order between themselves is not
    // fixed.
    QCOMPARE(QSet<QString>(shown.begin() + 3, shown.end()),
        (QSet<QString> {"Bleeding=3", "Bleeding=4"}));
}

// The study's order of names: accents and letter case aside.
void tst_frmChooseAlias::listsAccentedNamesAmongTheirLetters()
{
    frmChooseAlias window;
    window.setRecordset({{"Zona", 1}, {"Érythème", 2}, {"Eczema", 3}, {"a_b", 4}, {"Ab", 5}});
    QStringList shown;
    for (int i = 0; i < list(window)->count(); ++i)
        shown << list(window)->item(i)->text();
    QCOMPARE(shown, (QStringList {"a_b", "Ab", "Eczema", "Érythème", "Zona"}));
}

void tst_frmChooseAlias::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");
    // Each prefix selects the first name that starts with it, ignoring case. "blx" matches nothing
    // more and keeps Bleeding. A lone space selects nothing, even though the top entry is a space.
    QTest::newRow("b selects Back pain") << "b"
                                         << "back pain";
    QTest::newRow("bl selects Bleeding") << "bl"
                                         << "Bleeding";
    QTest::newRow("blx keeps Bleeding") << "blx"
                                        << "Bleeding";
    QTest::newRow("the top entry is not selected") << " "
                                                   << "";
    QTest::newRow("quote is a character") << "b'"
                                          << "back pain";
}

void tst_frmChooseAlias::search()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    frmChooseAlias window;
    window.setRecordset(Targets);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* search = window.findChild<QLineEdit*>(QStringLiteral("txtSearch"));
    // Adds one character at a time, so every text along the way reaches the search, as it would
    // when typed.
    for (const QChar c : typed)
        search->setText(search->text() + c);
    const auto items = list(window)->selectedItems();
    QCOMPARE(items.isEmpty() ? QString() : items.first()->text(), selected);
    // The label must name the same entry as the selection, and be empty when nothing is selected.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblTarget"))->text(), selected);
}

void tst_frmChooseAlias::endings_data()
{
    QTest::addColumn<int>("row"); // selected before the ending; -1 none
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("retval");
    QTest::addColumn<int>("chosen"); // -1 none, -2 the ID of the row's entry
    // Row numbers count in sorted order: row 2 is "back pain" (ID 2), row 0 is the blank name,
    // rows 3 and 4 are the Bleedings. OK gives retval 1 and Cancel gives 2.
    QTest::newRow("OK with a selection") << 2 << "cmdOK" << 1 << 2;
    QTest::newRow("OK without a selection") << -1 << "cmdOK" << 1 << -1;
    QTest::newRow("Cancel after selecting") << 3 << "cmdCancel" << 2 << -1;
    QTest::newRow("a blank name is no choice") << 0 << "cmdOK" << 1 << -1;
    QTest::newRow("first of two names") << 3 << "cmdOK" << 1 << -2;
    QTest::newRow("second of two names") << 4 << "cmdOK" << 1 << -2;
}

void tst_frmChooseAlias::endings()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(int, retval);
    QFETCH(int, chosen);
    frmChooseAlias window;
    window.setRecordset(Targets);
    window.show();
    if (row >= 0)
        list(window)->setCurrentRow(row);
    QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(window.retval, retval);
    if (chosen == -2)
        chosen = list(window)->item(row)->data(Qt::UserRole).toInt();
    // With no choice, chosenTarget is empty, and value_or turns that into -1.
    QCOMPARE(window.chosenTarget().value_or(-1), chosen);
    // Every ending, OK or Cancel, hides the window.
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(tst_frmChooseAlias)
#include "tst_frmChooseAlias.moc"
