// Tests of the carried-over windows' logic: column presentation by field
// name, the letter-case-only edit rule, and the table model over rows in
// memory with its header-click sorting.
#include "maintenance/CaseOnlyEdit.h"
#include "maintenance/GridColumnRule.h"
#include "maintenance/MemoryRecordsetModel.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSqlField>
#include <QTest>

namespace {

// Fields chkIncludeSample, Well, Count, pkid.
MemoryRecordset samples()
{
    // The four fields fix the column positions that the model and ids() read by number: 0 the
    // tick, 1 Well, 2 Count and 3 pkid.
    MemoryRecordset set;
    set.structure.append(QSqlField(QStringLiteral("chkIncludeSample"), QMetaType(QMetaType::Bool)));
    set.structure.append(QSqlField(QStringLiteral("Well"), QMetaType(QMetaType::QString)));
    set.structure.append(QSqlField(QStringLiteral("Count"), QMetaType(QMetaType::Double)));
    set.structure.append(QSqlField(QStringLiteral("pkid"), QMetaType(QMetaType::Int)));
    // Chosen for the sort tests: " beta " carries blanks, "Alpha" and "alpha" differ only in
    // letter case, and pkid 1 and 3 share the Count 2, so the order of ties shows.
    const QList<std::tuple<bool, QString, double, int>> values = {{true, " beta ", 2, 1},
        {false, "Alpha", 10, 2}, {true, "alpha", 2, 3}, {true, "Gamma", 1, 4}};
    for (const auto& [include, well, count, id] : values) {
        // Each row starts as a copy of the structure, so it has the same fields in the same order,
        // and then takes its values by field position.
        QSqlRecord row = set.structure;
        row.setValue(0, include);
        row.setValue(1, well);
        row.setValue(2, count);
        row.setValue(3, id);
        set.rows << row;
    }
    return set;
}

// Gives the pkid of each row in the order the model shows it, so a sort can be checked as a list
// of IDs; once clearSort has run this is {1, 2, 3, 4}.
QList<int> ids(const MemoryRecordsetModel& model)
{
    QList<int> shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.index(r, 3).data().toInt();
    return shown;
}

} // namespace

// Each _data slot adds the rows that QTest runs its same-named slot for, once per row, and that
// slot reads the row's values by column name with QFETCH.
class tst_MemoryRecordsetModel : public QObject {
    Q_OBJECT
private slots:
    void columnRule_data();
    void columnRule();
    void caseOnly_data();
    void caseOnly();
    void recasing_data();
    void recasing();

    void presentsAndTicks();
    void headerClicksSortAscendingDescendingAscending();
    void sortsNamesInTheStudysOrder_data();
    void sortsNamesInTheStudysOrder();
};

void tst_MemoryRecordsetModel::columnRule_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("showAllLower");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    using K = GridColumnRule::Kind;
    // A lower-case chk prefix gives a check box and a bool prefix gives a true/false column, and
    // each prefix is dropped from the caption; "CHKx" shows that only the lower-case prefix
    // counts.
    QTest::newRow("check box") << "chkIncludeSample" << false << int(K::CheckBox)
                               << "IncludeSample";
    QTest::newRow("true/false") << "boolFlag" << false << int(K::TrueFalse) << "Flag";
    QTest::newRow("plain") << "Well" << false << int(K::Plain) << "Well";
    QTest::newRow("two blanks kept")
        << "Original Name  " << false << int(K::Plain) << "Original Name  ";
    // A name with no capital letter is hidden unless showAllLower is set. "x1_2" is hidden because
    // digits and the underscore are no capitals, while "éÉ" stays plain because of its accented
    // capital.
    QTest::newRow("lower case hidden") << "pkid" << false << int(K::Hidden) << "pkid";
    QTest::newRow("lower case shown on request") << "pkid" << true << int(K::Plain) << "pkid";
    QTest::newRow("lower-case chk prefix only") << "chkall" << true << int(K::CheckBox) << "all";
    QTest::newRow("CHK is not chk") << "CHKx" << false << int(K::Plain) << "CHKx";
    QTest::newRow("digits are no capitals") << "x1_2" << false << int(K::Hidden) << "x1_2";
    QTest::newRow("accented capital") << "éÉ" << false << int(K::Plain) << "éÉ";
}

void tst_MemoryRecordsetModel::columnRule()
{
    QFETCH(QString, field);
    QFETCH(bool, showAllLower);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    const GridColumnRule::Presentation shown = GridColumnRule::Present(field, showAllLower);
    QCOMPARE(int(shown.kind), kind);
    QCOMPARE(shown.caption, caption);
}

void tst_MemoryRecordsetModel::caseOnly_data()
{
    // Each row expects every character of the stored text, trimmed, with nothing taken from the
    // typed text but letter case: "ASPIRINXYZ" over "aspirin" gives "ASPIRIN", and the extra
    // letters are dropped.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("result");
    QTest::newRow("first letter re-cased") << "Aspirin"
                                           << "aspirin"
                                           << "Aspirin";
    QTest::newRow("another letter is ignored") << "Axpirin"
                                               << "Aspirin"
                                               << "Aspirin";
    QTest::newRow("deleted character comes back") << "Apirin"
                                                  << "Aspirin"
                                                  << "Aspirin";
    QTest::newRow("extra characters dropped") << "ASPIRINXYZ"
                                              << "aspirin"
                                              << "ASPIRIN";
    QTest::newRow("spacing cannot change") << "Ménière_X"
                                           << "ménière x"
                                           << "Ménière X";
    QTest::newRow("stored blanks trimmed") << " RASH "
                                           << " rash "
                                           << "RASH";
}

void tst_MemoryRecordsetModel::caseOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, result);
    QCOMPARE(CaseOnlyEdit::ApplyCaseOnly(typed, stored), result);
}

void tst_MemoryRecordsetModel::recasing_data()
{
    // A row is expected to be true only where the two texts, blanks around them aside, differ and
    // differ only in letter case; identical text and a changed spelling both give false.
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("recasing");
    QTest::newRow("case changed") << "Aspirin"
                                  << "aspirin" << true;
    QTest::newRow("same text") << "aspirin"
                               << "aspirin" << false;
    QTest::newRow("spelling changed") << "Asprin"
                                      << "aspirin" << false;
    QTest::newRow("blanks around ignored") << " ASPIRIN "
                                           << "aspirin" << true;
}

void tst_MemoryRecordsetModel::recasing()
{
    QFETCH(QString, renamed);
    QFETCH(QString, current);
    QFETCH(bool, recasing);
    QCOMPARE(CaseOnlyEdit::IsRecasing(renamed, current), recasing);
}

void tst_MemoryRecordsetModel::presentsAndTicks()
{
    // The recordset is declared before the model, so it outlives it. The model works on it through
    // its address, as the write-back checked at the end shows. The tester checks the model's
    // indexes and signals through every change below.
    MemoryRecordset rows = samples();
    MemoryRecordsetModel model;
    QAbstractItemModelTester tester(&model);
    model.setRecordset(&rows);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("IncludeSample"));
    // Row 0's Well is stored as " beta ", so the text shown is trimmed.
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("beta"));
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsEditable));
    // Only the tick column takes edits. Well refuses setData, while ticking row 1 (Alpha, stored
    // false) is written straight into the recordset.
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("x"), Qt::EditRole));
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(rows.rows.at(1).value(0).toBool(), true);
}

void tst_MemoryRecordsetModel::headerClicksSortAscendingDescendingAscending()
{
    MemoryRecordset rows = samples();
    MemoryRecordsetModel model;
    QAbstractItemModelTester tester(&model);
    model.setRecordset(&rows);
    // The first click sorts ascending, with the leading blank of " beta " not counted: Alpha (2),
    // alpha (3), beta (1), Gamma (4).
    model.sortByColumnClick(1);
    // Letter case aside; ties keep their order.
    QCOMPARE(ids(model), (QList<int> {2, 3, 1, 4}));
    // The second click sorts descending, yet Alpha (2) still comes before alpha (3), so the result
    // is not a plain reverse of the first order.
    model.sortByColumnClick(1);
    QCOMPARE(ids(model), (QList<int> {4, 1, 2, 3}));
    model.sortByColumnClick(1);
    QCOMPARE(ids(model), (QList<int> {2, 3, 1, 4}));
    // A new column: ties keep the order shown before.
    model.sortByColumnClick(2);
    // In the order shown before, IDs 2, 3, 1 and 4 have the counts 10, 2, 2 and 1. Sorted
    // ascending this gives 4 (1), then 3 and 1 (2) in their earlier order, then 2 (10).
    QCOMPARE(ids(model), (QList<int> {4, 3, 1, 2}));
    // The recordset keeps its order; ticks reach the right row.
    QVERIFY(model.setData(model.index(3, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(rows.rows.at(1).value(0).toBool(), true);
    QCOMPARE(rows.rows.at(0).value(3).toInt(), 1);
    // With the sort cleared, the model shows the recordset's own order again.
    model.clearSort();
    QCOMPARE(ids(model), (QList<int> {1, 2, 3, 4}));
}

// Names sort as the study orders them (accents and letter case aside, ASCII
// punctuation where NOCASE puts it), in every language alike.
void tst_MemoryRecordsetModel::sortsNamesInTheStudysOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("Swedish, whose ä follows z") << "sv_SE";
}

void tst_MemoryRecordsetModel::sortsNamesInTheStudysOrder()
{
    QFETCH(QString, locale);
    // The scope guard restores the saved default locale even when a QCOMPARE returns early, so
    // later tests run in the locale they started with.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    MemoryRecordset rows;
    rows.structure.append(QSqlField(QStringLiteral("Name"), QMetaType(QMetaType::QString)));
    for (const char* name : {"Zona", "Érythème", "ähnlich", "a_b", "Ab", "Eczema"}) {
        QSqlRecord row = rows.structure;
        row.setValue(0, QString::fromUtf8(name));
        rows.rows << row;
    }
    MemoryRecordsetModel model;
    model.setRecordset(&rows);
    model.sortByColumnClick(0);
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.index(r, 0).data().toString();
    // Under NOCASE, '_' (0x5F) comes before 'b' (0x62), so "a_b" sorts ahead of "Ab". Because
    // sv_SE expects this same list, the locale's own collation, where ä follows z, plays no part.
    QCOMPARE(shown, (QStringList {"a_b", "Ab", "ähnlich", "Eczema", "Érythème", "Zona"}));
}

QTEST_GUILESS_MAIN(tst_MemoryRecordsetModel)
#include "tst_MemoryRecordsetModel.moc"
