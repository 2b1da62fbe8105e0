// tst_RowWindowModel: the window of rows a grid has in view: the source's
// rows, cells and row numbers from the window's first row, the short window
// at the end of the source, and the source's changes passed on.
#include "app/RowWindowModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

class tst_RowWindowModel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void showsTheSourceRowsFromItsFirst_data();
    void showsTheSourceRowsFromItsFirst();
    void passesOnTheSourceChanges();

private:
    std::unique_ptr<QStandardItemModel> source;
};

void tst_RowWindowModel::init()
{
    source = std::make_unique<QStandardItemModel>(100, 3);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 3; ++c)
            source->setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
}

void tst_RowWindowModel::showsTheSourceRowsFromItsFirst_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shownFirst");
    QTest::addColumn<int>("shownRows");
    QTest::newRow("top") << 0 << 10 << 0 << 10;
    QTest::newRow("middle") << 40 << 10 << 40 << 10;
    QTest::newRow("short at the end") << 95 << 10 << 95 << 5;
    QTest::newRow("past the end") << 150 << 10 << 99 << 1;
    QTest::newRow("before the start") << -5 << 10 << 0 << 10;
    QTest::newRow("more rows than the source") << 0 << 500 << 0 << 100;
}

void tst_RowWindowModel::showsTheSourceRowsFromItsFirst()
{
    QFETCH(int, first);
    QFETCH(int, rows);
    QFETCH(int, shownFirst);
    QFETCH(int, shownRows);
    RowWindowModel window;
    QAbstractItemModelTester tester(
        &window, QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.setSourceModel(source.get());
    window.setWindow(30, 20); // moved from elsewhere
    window.setWindow(first, rows);
    QCOMPARE(window.firstRow(), shownFirst);
    QCOMPARE(window.rowCount(), shownRows);
    QCOMPARE(window.columnCount(), 3);
    const int last = shownRows - 1;
    QCOMPARE(window.index(0, 1).data().toString(), QStringLiteral("%1.1").arg(shownFirst));
    QCOMPARE(
        window.index(last, 2).data().toString(), QStringLiteral("%1.2").arg(shownFirst + last));
    // Row numbers are the source's, from 1.
    QCOMPARE(window.headerData(0, Qt::Vertical).toInt(), shownFirst + 1);
    QCOMPARE(window.headerData(last, Qt::Vertical).toInt(), shownFirst + last + 1);
    QCOMPARE(window.headerData(1, Qt::Horizontal), source->headerData(1, Qt::Horizontal));
    QCOMPARE(window.mapToSource(window.index(last, 0)), source->index(shownFirst + last, 0));
    QCOMPARE(window.mapFromSource(source->index(shownFirst, 2)), window.index(0, 2));
    QVERIFY(!window.mapFromSource(source->index(shownFirst + shownRows, 0)).isValid());
}

void tst_RowWindowModel::passesOnTheSourceChanges()
{
    RowWindowModel window;
    QAbstractItemModelTester tester(
        &window, QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.setSourceModel(source.get());
    window.setWindow(10, 5);
    QSignalSpy changed(&window, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&window, &QAbstractItemModel::modelReset);

    // A change in view reaches the window's row; one out of view does not.
    source->item(12, 1)->setText(QStringLiteral("new"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), window.index(2, 1));
    QCOMPARE(window.index(2, 1).data().toString(), QStringLiteral("new"));
    source->item(50, 1)->setText(QStringLiteral("away"));
    QCOMPARE(changed.size(), 1);

    // Moving the window changes every row in it.
    window.setWindow(20, 5);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(window.index(0, 0).data().toString(), QStringLiteral("20.0"));

    // Fewer source rows: the window resets and keeps within the source.
    source->setRowCount(22);
    QVERIFY(reset.size() >= 1);
    QCOMPARE(window.firstRow(), 20);
    QCOMPARE(window.rowCount(), 2);
    source->clear();
    QCOMPARE(window.rowCount(), 0);
    QCOMPARE(window.columnCount(), 0);
}

QTEST_MAIN(tst_RowWindowModel)
#include "tst_RowWindowModel.moc"
