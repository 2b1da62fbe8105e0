// tst_ResultWindowKind: what each result window kind is (caption, file, View command), that
// the kinds cover every View command, and the kinds as keys.
#include "app/Command.h"
#include "app/ResultWindowKind.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <algorithm>

class tst_ResultWindowKind : public QObject {
    Q_OBJECT

private slots:
    void eachKind_data();
    void eachKind();
    void everyViewCommandShowsOneKind();
    void fourKindsFourKeys();
};

void tst_ResultWindowKind::eachKind_data()
{
    QTest::addColumn<ResultWindowKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("file");
    QTest::addColumn<Command>("view");

    QTest::newRow("inter tables") << ResultWindowKind::Tables(RunKind::Inter) << "Inter-Drug Tables"
                                  << "inter.mdb" << Command::ViewInterTables;
    QTest::newRow("intra tables") << ResultWindowKind::Tables(RunKind::Intra) << "Intra-Drug Table"
                                  << "intra.mdb" << Command::ViewIntraTables;
    QTest::newRow("inter graphs") << ResultWindowKind::Graphs(RunKind::Inter) << "Inter-Drug Graphs"
                                  << "inter.plt" << Command::ViewInterGraphs;
    QTest::newRow("intra graphs") << ResultWindowKind::Graphs(RunKind::Intra) << "Intra-Drug Graphs"
                                  << "intra.plt" << Command::ViewIntraGraphs;
}

void tst_ResultWindowKind::eachKind()
{
    QFETCH(ResultWindowKind, kind);

    QTEST(kind.caption(), "caption");
    QTEST(kind.fileName(), "file");
    QTEST(kind.viewCommand(), "view");
    QVERIFY(std::find(std::begin(ResultWindowKinds), std::end(ResultWindowKinds), kind)
        != std::end(ResultWindowKinds));
}

// The menu's result-window commands and the kinds are one to one: each such command shows
// one kind, on a file of its own.
void tst_ResultWindowKind::everyViewCommandShowsOneKind()
{
    QSet<int> views;
    QSet<QString> files;
    for (const ResultWindowKind kind : ResultWindowKinds) {
        QCOMPARE(Commands::launch(kind.viewCommand()), Launch::ResultWindow);
        views.insert(int(kind.viewCommand()));
        files.insert(kind.fileName());
    }
    QCOMPARE(views.size(), int(std::size(ResultWindowKinds)));
    QCOMPARE(files.size(), int(std::size(ResultWindowKinds)));
    for (int c = 0; c <= int(Command::Closing); ++c)
        if (Commands::launch(Command(c)) == Launch::ResultWindow)
            QVERIFY2(views.contains(c), qPrintable(Commands::text(Command(c))));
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
