// tst_ResultWindowKind: the caption of each result window, and the kinds as keys.
#include "app/ResultWindowKind.h"

#include <QHash>
#include <QTest>

class tst_ResultWindowKind : public QObject {
    Q_OBJECT

private slots:
    void captions_data();
    void captions();
    void fourKindsFourKeys();
};

void tst_ResultWindowKind::captions_data()
{
    QTest::addColumn<ResultWindowKind>("kind");
    QTest::addColumn<QString>("caption");

    QTest::newRow("inter tables") << ResultWindowKind::Tables(RunKind::Inter)
                                  << "Inter-Drug Tables";
    QTest::newRow("intra tables") << ResultWindowKind::Tables(RunKind::Intra) << "Intra-Drug Table";
    QTest::newRow("inter graphs") << ResultWindowKind::Graphs(RunKind::Inter)
                                  << "Inter-Drug Graphs";
    QTest::newRow("intra graphs") << ResultWindowKind::Graphs(RunKind::Intra)
                                  << "Intra-Drug Graphs";
}

void tst_ResultWindowKind::captions()
{
    QFETCH(ResultWindowKind, kind);
    QFETCH(QString, caption);

    QCOMPARE(kind.caption(), caption);
}

// The main window keeps the window it made for each kind under the kind.
void tst_ResultWindowKind::fourKindsFourKeys()
{
    QHash<ResultWindowKind, int> windows;
    int n = 0;
    for (const RunKind run : {RunKind::Inter, RunKind::Intra}) {
        windows.insert(ResultWindowKind::Tables(run), ++n);
        windows.insert(ResultWindowKind::Graphs(run), ++n);
    }
    QCOMPARE(windows.size(), 4);
    QCOMPARE(windows.value(ResultWindowKind::Tables(RunKind::Inter)), 1);
    QCOMPARE(windows.value(ResultWindowKind::Graphs(RunKind::Inter)), 2);
    QCOMPARE(windows.value(ResultWindowKind::Tables(RunKind::Intra)), 3);
    QCOMPARE(windows.value(ResultWindowKind::Graphs(RunKind::Intra)), 4);
}

QTEST_MAIN(tst_ResultWindowKind)
#include "tst_ResultWindowKind.moc"
