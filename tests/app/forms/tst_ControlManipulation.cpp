// Tests of the list, option and text control helpers.
#include "TestEnvironment.h"
#include "app/forms/ControlManipulation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace ControlManipulation;

namespace {

// MultiSelection lets several rows be selected at once. Each item's Qt::UserRole data is 100 plus
// its row, so the third row holds 102. The "item data" rows and FillListWithItems check these
// numbers. selected holds row indexes.
void fill(QListWidget& list, const QStringList& items, const QList<int>& selected = {})
{
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items.at(i), &list);
        item->setData(Qt::UserRole, 100 + i);
        item->setSelected(selected.contains(i));
    }
}

} // namespace

class tst_ControlManipulation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    // QTRY_VERIFY keeps processing events until no top-level window is left, so a window one case
    // shows cannot affect the next.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // FindListItem matches the whole text in any letter case but does not trim it, and returns the
    // first matching row or -1. A list widget and a combo box with the same items must give the
    // same answer.
    void findListItem_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        const QStringList drugs = {"Aspirin", "ALPHA", "Beta"};
        QTest::newRow("other case") << drugs << "alpha" << 1;
        QTest::newRow("no trimming") << drugs << " alpha" << -1;
        QTest::newRow("missing") << drugs << "Gamma" << -1;
        QTest::newRow("empty list") << QStringList {} << "alpha" << -1;
        // Both "b" and "B" match "B", and the answer 0 shows the first match wins.
        QTest::newRow("first of two equal") << QStringList {"b", "B"} << "B" << 0;
    }
    void findListItem()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(int, index);
        QListWidget list;
        fill(list, items);
        QComboBox combo;
        combo.addItems(items);
        QCOMPARE(FindListItem(text, &list), index);
        QCOMPARE(FindListItem(text, &combo), index);
    }

    // The study lists its names in its own dictionary order, which no QString
    // comparison follows ("Érythème" among the E's): a name is found wherever
    // it stands.
    void findListItems_data()
    {
        // FindListItems returns one index per text, in the order of the texts, with -1 for each
        // text not found.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("indexes");
        const QStringList study = {"Eczema", "Érythème", "Eye pain", "Guillain-Barre variant",
            "Ménière's disease", "Ölmedin", "Zentravir"};
        QTest::newRow("names in the study's order")
            << study << QStringList {"Zentravir", "Érythème", "Ölmedin", "Ménière's disease"}
            << QList<int> {6, 1, 5, 4};
        QTest::newRow("letter case aside, accented letters too")
            << study << QStringList {"ÉRYTHÈME", "guillain-barre VARIANT", "ölmedin"}
            << QList<int> {1, 3, 5};
        // "Erytheme" is not found although "Érythème" is in the list: letter case is ignored but
        // accents are not. A blank text also gives -1.
        QTest::newRow("missing, blank and untrimmed texts")
            << study << QStringList {"Erytheme", "", " Eczema"} << QList<int> {-1, -1, -1};
        QTest::newRow("first of two equal items")
            << QStringList {"b", "B"} << QStringList {"B"} << QList<int> {0};
        QTest::newRow("empty list") << QStringList {} << QStringList {"a"} << QList<int> {-1};
    }
    void findListItems()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, indexes);
        QListWidget list;
        fill(list, items);
        QComboBox combo;
        combo.addItems(items);
        QCOMPARE(FindListItems(texts, &list), indexes);
        QCOMPARE(FindListItems(texts, &combo), indexes);
    }

    // FindListPrefix returns the first row whose text begins with the given text in any case. "ib"
    // gives row 1, Ibuprofen, ahead of Ibutilide. With no match the answer is 0, the top row, not
    // -1.
    void findListPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("prefix in other case") << "ib" << 1;
        QTest::newRow("whole item") << "Ibutilide" << 2;
        QTest::newRow("no match gives the top row") << "zz" << 0;
        QTest::newRow("empty text gives the top row") << "" << 0;
    }
    void findListPrefix()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QListWidget list;
        fill(list, {"Aspirin", "Ibuprofen", "Ibutilide"});
        list.resize(200, 200);
        list.show();
        QCOMPARE(FindListPrefix(text, &list), index);
        // Closing the list before it goes out of scope leaves nothing for cleanup to wait on.
        list.close();
    }

    // IsListItemSelected trims the value and ignores case: " alpha " finds the selected "Alpha ".
    // The number 12 is matched through its text "12". "Beta" exists but is not selected, so it
    // gives false.
    void isListItemSelected_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("selected");
        QTest::newRow("trimmed both sides") << QVariant(" alpha ") << true;
        QTest::newRow("unselected item") << QVariant("Beta") << false;
        QTest::newRow("missing") << QVariant("Gamma") << false;
        QTest::newRow("a number") << QVariant(12) << true;
    }
    void isListItemSelected()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, selected);
        QListWidget list;
        fill(list, {"Alpha ", "Beta", "12"}, {0, 2});
        QCOMPARE(IsListItemSelected(value, &list), selected);
    }

    // Selected rows are joined in list order into "(a,b)". Column 0 and column -2 take the whole
    // text, a positive column takes that tab field counting from 1, and -1 takes the item's
    // Qt::UserRole data. The quote wraps each value, and a quote inside a value is doubled. With
    // nothing selected the result is an empty string, not "()", and the count is 0.
    void getSelectedListItems_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::newRow("two names, no quote")
            << QStringList {"Alpha", "Gamma", "Beta"} << QList<int> {0, 2} << 0 << ""
            << "(Alpha,Beta)" << 2;
        QTest::newRow("double quotes")
            << QStringList {"Alpha", "Beta"} << QList<int> {0, 1} << 0 << "\""
            << "(\"Alpha\",\"Beta\")" << 2;
        QTest::newRow("second tab field")
            << QStringList {"12\tHeadache\tx"} << QList<int> {0} << 2 << ""
            << "(Headache)" << 1;
        QTest::newRow("last tab field")
            << QStringList {"12\tHeadache\tx"} << QList<int> {0} << 3 << "'"
            << "('x')" << 1;
        QTest::newRow("item data") << QStringList {"a", "b", "c"} << QList<int> {1, 2} << -1 << ""
                                   << "(101,102)" << 2;
        QTest::newRow("column -2 is the whole text")
            << QStringList {"a\tb"} << QList<int> {0} << -2 << ""
            << "(a\tb)" << 1;
        QTest::newRow("quote inside doubled")
            << QStringList {"Crohn's disease"} << QList<int> {0} << 0 << "'"
            << "('Crohn''s disease')" << 1;
        QTest::newRow("nothing selected") << QStringList {"a", "b"} << QList<int> {} << 0 << "\""
                                          << "" << 0;
    }
    void getSelectedListItems()
    {
        QFETCH(QStringList, items);
        QFETCH(QList<int>, selected);
        QFETCH(int, column);
        QFETCH(QString, quote);
        QFETCH(QString, result);
        QFETCH(int, count);
        QListWidget list;
        fill(list, items, selected);
        // n starts at -5, so the check proves the count is written, a count of 0 included.
        int n = -5;
        QCOMPARE(GetSelectedListItems(&list, column, quote, n), result);
        QCOMPARE(n, count);
    }

    // SetListTabStops reads positions until the first one that is not a number and keeps them in
    // the list's "TabStops" property. It returns how many it kept. Kept values are compared
    // through toInt, so "60.4" counts as 60.
    void setListTabStops_data()
    {
        QTest::addColumn<QVariantList>("positions");
        QTest::addColumn<QVariantList>("stops");
        QTest::newRow("stops at the first non-number")
            << QVariantList {40, 80, "x", 120} << QVariantList {40, 80};
        QTest::newRow("numeric texts") << QVariantList {"30", "60.4"} << QVariantList {30, 60};
        // A non-number in first place leaves no stops, and the call returns 0.
        QTest::newRow("first not a number resets") << QVariantList {"x", 40} << QVariantList {};
    }
    void setListTabStops()
    {
        QFETCH(QVariantList, positions);
        QFETCH(QVariantList, stops);
        QListWidget list;
        QCOMPARE(SetListTabStops(&list, positions), int(stops.size()));
        QVariantList kept;
        for (const QVariant& v : list.property("TabStops").toList())
            kept << v.toInt();
        QCOMPARE(kept, stops);
    }

    // GetSelectedOptionIndex returns the id of the checked button; here ids equal the buttons'
    // order. It returns -1 when no button is checked or the group is null. The form owns the
    // buttons and deletes them with itself.
    void selectedOptionIndex()
    {
        QWidget form;
        QButtonGroup group;
        QList<QRadioButton*> buttons;
        for (int i = 0; i < 3; ++i) {
            buttons << new QRadioButton(&form);
            group.addButton(buttons.last(), i);
        }
        QCOMPARE(GetSelectedOptionIndex(&group), -1);
        buttons.at(2)->setChecked(true);
        QCOMPARE(GetSelectedOptionIndex(&group), 2);
        QCOMPARE(GetSelectedOptionIndex(nullptr), -1);
    }

    // FillListWithItems replaces the target's items, so "old" is gone. It also copies each item's
    // Qt::UserRole data, so row 1 gets 101 from fill.
    void fillListWithItemsCopiesItemData()
    {
        QListWidget source;
        fill(source, {"Aspirin", "Ibuprofen"});
        QComboBox target;
        target.addItem(QStringLiteral("old"));
        FillListWithItems(&target, &source);
        QCOMPARE(ListTexts(&target), QStringList({"Aspirin", "Ibuprofen"}));
        QCOMPARE(target.itemData(1).toInt(), 101);
    }

    // The same call sets and clears read-only on both a line edit and a plain text edit.
    void textReadOnly()
    {
        QLineEdit line;
        QPlainTextEdit text;
        SetTextReadOnly(&line, true);
        SetTextReadOnly(&text, true);
        QVERIFY(line.isReadOnly() && text.isReadOnly());
        SetTextReadOnly(&line, false);
        QVERIFY(!line.isReadOnly());
    }
};

// QTEST_MAIN makes a full QApplication, which the widgets in these cases need.
QTEST_MAIN(tst_ControlManipulation)
#include "tst_ControlManipulation.moc"
