// The two Print Review windows of one result set, the tables' and the graphs',
// each keep their own choice: closing one, whatever is chosen in it, never
// changes what the other has chosen; and the file both shared in earlier
// versions is still read by the window whose entries it holds.
#include "GraphFixture.h"
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "printing/PrintOptions.h"
#include "printing/TablePrintSetup.h"
#include "printing/forms/frmPlotsPrint.h"
#include "printing/forms/frmTablePrint.h"

#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace Fixture = TablePrintFixture;

class tst_PrintReviewSelections : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void closingOneKeepsTheOthersChoice_data();
    void closingOneKeepsTheOthersChoice();

private:
    // Opens the window, chooses rows (unless keep) and closes it; the rows it
    // showed chosen as it opened.
    QList<int> tables(const QList<int>& rows, bool keep = false);
    QList<int> graphs(const QList<int>& rows, bool keep = false);
    static QList<int> chosenRows(QListWidget* list);
    static void choose(QListWidget* list, const QList<int>& rows);

    QTemporaryDir settings;
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    QStringList tableNames;
};

void tst_PrintReviewSelections::initTestCase()
{
    TestEnvironment::init();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath("s"));
}

void tst_PrintReviewSelections::init()
{
    dir = std::make_unique<QTemporaryDir>();
    const auto table = [](const QString& title) {
        Fixture::Table t;
        t.titles = {title};
        t.styles = QStringLiteral("lr");
        t.headings = {{QStringLiteral("Event"), QStringLiteral("Rate")}};
        t.rows = Fixture::Rows(3, 2);
        return t;
    };
    // inter.mdb in the working folder, beside the graphs' inter.plt.
    path = Fixture::MakeDatabase(dir->path(), QStringLiteral("inter.tbl"),
        {table(QStringLiteral("Table 1 first")), table(QStringLiteral("Table 2 second")),
            table(QStringLiteral("Table 3 third"))});
    QVERIFY(!path.isEmpty());
    TablePrintSetup setup;
    setup.Load(path);
    tableNames = setup.tables;
    QCOMPARE(tableNames.size(), 3);
}

QList<int> tst_PrintReviewSelections::chosenRows(QListWidget* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

void tst_PrintReviewSelections::choose(QListWidget* list, const QList<int>& rows)
{
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}

QList<int> tst_PrintReviewSelections::tables(const QList<int>& rows, bool keep)
{
    frmTablePrint form(path, TablePrintServices {});
    auto* list = form.findChild<QListWidget*>(QStringLiteral("lstVisibleCon"));
    const QList<int> shown = chosenRows(list);
    if (!keep)
        choose(list, rows);
    form.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    return shown;
}

QList<int> tst_PrintReviewSelections::graphs(const QList<int>& rows, bool keep)
{
    PrintOptions options;
    options.load(0);
    const GraphIndex index
        = GraphFixture::indexOf({"AE A/D1/1", "AE B/D1/1", "AE C/D2/0", "AE D/D3/1"});
    frmPlotsPrint form(options, index, QStringLiteral("inter.plt"));
    const QList<int> shown = chosenRows(form.lstCon);
    if (!keep)
        choose(form.lstCon, rows);
    form.cmdClose->click();
    return shown;
}

void tst_PrintReviewSelections::closingOneKeepsTheOthersChoice_data()
{
    QTest::addColumn<QString>("earlier"); // what an earlier version's inter.sel holds
    QTest::addColumn<bool>("graphsFirst");
    QTest::addColumn<QList<int>>("first");  // chosen in the first window; none: as it opens
    QTest::addColumn<QList<int>>("second"); // chosen in the other window then
    QTest::addColumn<QList<int>>("kept");   // the first window's choice when it opens again

    const QList<int> none;
    QTest::newRow("graphs' groups; tables closed with nothing (Print All)")
        << "" << true << QList<int> {1, 3} << none << QList<int> {1, 3};
    QTest::newRow("graphs' groups; tables closed with a table")
        << "" << true << QList<int> {1} << QList<int> {0, 2} << QList<int> {1};
    QTest::newRow("tables' choice; graphs closed with nothing")
        << "" << false << QList<int> {2} << none << QList<int> {2};
    QTest::newRow("tables' choice; graphs closed with a group")
        << "" << false << QList<int> {0, 2} << QList<int> {1} << QList<int> {0, 2};
    QTest::newRow("an earlier version's groups; tables closed with nothing")
        << "groups" << true << none << none << QList<int> {1};
    QTest::newRow("an earlier version's tables; graphs closed with a group")
        << "tables" << false << none << QList<int> {2} << QList<int> {1};
}

void tst_PrintReviewSelections::closingOneKeepsTheOthersChoice()
{
    QFETCH(QString, earlier);
    QFETCH(bool, graphsFirst);
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(QList<int>, kept);
    const QString shared = QDir(dir->path()).filePath(QStringLiteral("inter.sel"));
    if (earlier == QLatin1String("groups"))
        QVERIFY(TestEnvironment::writeFile(shared, "AE B\r\n"));
    else if (earlier == QLatin1String("tables"))
        QVERIFY(TestEnvironment::writeFile(shared, tableNames.at(1).toUtf8() + "\r\n"));

    const auto firstWindow = [&](const QList<int>& rows, bool keep) {
        return graphsFirst ? graphs(rows, keep) : tables(rows, keep);
    };
    const auto otherWindow = [&](const QList<int>& rows, bool keep) {
        return graphsFirst ? tables(rows, keep) : graphs(rows, keep);
    };
    if (!first.isEmpty())
        firstWindow(first, false);
    // The other window finds nothing of the first's chosen.
    QCOMPARE(otherWindow(second, false), QList<int>());
    QCOMPARE(firstWindow({}, true), kept);
    // And the first closing again leaves the other's choice as it was.
    QCOMPARE(otherWindow({}, true), second);
}

QTEST_MAIN(tst_PrintReviewSelections)
#include "tst_PrintReviewSelections.moc"
