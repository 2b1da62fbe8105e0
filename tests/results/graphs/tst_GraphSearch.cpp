// Tests of the graph search over small indexes: groups by major caption (case
// ignored), significant graphs by status 1.
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphSearch.h"

#include <QTest>

using namespace MainPlot;

namespace {

// "AAABBB" and "010000": graph i is in group text[i-1] with status.
GraphIndex makeIndex(const QString& groups, const QString& statuses)
{
    GraphIndex index;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        GraphIndexRow row;
        // Alternate the case so that groups are matched without regard to it.
        row.MajorCaption = i % 2 ? QString(groups[i]).toLower() : QString(groups[i]);
        row.MinorCaption = QString::number(i + 1);
        // An empty status string gives every row status 0; otherwise statuses must be at least as
        // long as groups, since statuses[i] is read for every i.
        row.Status = statuses.isEmpty() ? 0 : statuses[i].digitValue();
        index.append(row);
    }
    return index;
}

} // namespace

// Qt Test case: findGraph runs once per row added in findGraph_data, and positionText is a single
// check.
class tst_GraphSearch : public QObject {
    Q_OBJECT

private slots:
    void findGraph_data();
    void findGraph();
    void positionText();
};

// Direction 1 is next, 2 previous and 3 nearest; level 1 steps by group and 2 by item; current and
// expected are 1-based graph numbers, and 0 in expected means no graph was found.
void tst_GraphSearch::findGraph_data()
{
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("failuresOnly");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");

    const QString ab = "AAABBB";
    const QString none = "000000";
    // All graphs, group steps.
    QTest::newRow("next group from 2") << ab << none << 1 << 1 << false << 2 << 4;
    // From inside a group, previous goes to that group's own start; only from a start (4) does it
    // reach the earlier group (1).
    QTest::newRow("previous group from 2") << ab << none << 2 << 1 << false << 2 << 1;
    QTest::newRow("previous group from a group's start") << ab << none << 2 << 1 << false << 4 << 1;
    QTest::newRow("previous group inside B") << ab << none << 2 << 1 << false << 6 << 4;
    // With no later group, the current graph 6 is returned; the row after shows that a current
    // past the end (7) gives 0.
    QTest::newRow("next group from the last group") << ab << none << 1 << 1 << false << 6 << 6;
    QTest::newRow("next group from 0") << ab << none << 1 << 1 << false << 0 << 1;
    QTest::newRow("previous group from 1") << ab << none << 2 << 1 << false << 1 << 1;
    QTest::newRow("previous group from 0") << ab << none << 2 << 1 << false << 0 << 0;
    QTest::newRow("next group past the end") << ab << none << 1 << 1 << false << 7 << 0;
    QTest::newRow("nearest group as item") << ab << none << 3 << 1 << false << 9 << 6;
    // All graphs, item steps.
    QTest::newRow("next at the last") << ab << none << 1 << 2 << false << 6 << 6;
    QTest::newRow("next from 0") << ab << none << 1 << 2 << false << 0 << 1;
    QTest::newRow("next past the end") << ab << none << 1 << 2 << false << 7 << 0;
    QTest::newRow("next") << ab << none << 1 << 2 << false << 3 << 4;
    QTest::newRow("previous at the first") << ab << none << 2 << 2 << false << 1 << 1;
    QTest::newRow("previous from 0") << ab << none << 2 << 2 << false << 0 << 0;
    QTest::newRow("previous past the end") << ab << none << 2 << 2 << false << 8 << 6;
    QTest::newRow("nearest itself") << ab << none << 3 << 2 << false << 4 << 4;
    QTest::newRow("nearest from 0") << ab << none << 3 << 2 << false << 0 << 1;
    // Unknown arguments and an empty index.
    QTest::newRow("level 0") << ab << none << 1 << 0 << false << 2 << 0;
    QTest::newRow("direction 4") << ab << none << 4 << 2 << false << 2 << 0;
    QTest::newRow("empty index") << ""
                                 << "" << 3 << 2 << false << 0 << 0;
    QTest::newRow("empty index, filter") << ""
                                         << "" << 1 << 1 << true << 0 << 0;

    // Significant graphs only.
    const QString nine = "AAAAAAAAA";
    // Significant graphs are 2 and 7; from 5 they lie 3 and 2 away, so the closer one, 7, wins.
    QTest::newRow("nearest: closer next") << nine << "010000100" << 3 << 2 << true << 5 << 7;
    // Significant 3 and 7 are both 2 away from 5; the tie goes to the earlier graph.
    QTest::newRow("nearest: tie to previous") << nine << "001000100" << 3 << 2 << true << 5 << 3;
    QTest::newRow("nearest: itself") << nine << "001000100" << 3 << 2 << true << 3 << 3;
    QTest::newRow("nearest: only before") << nine << "010000000" << 3 << 2 << true << 5 << 2;
    QTest::newRow("nearest from 0") << nine << "000000100" << 3 << 2 << true << 0 << 7;
    // Nothing significant follows 7; because 7 is significant itself it is returned, while from 8
    // (not significant) the result is 0.
    QTest::newRow("next: none after, current significant")
        << nine << "000000100" << 1 << 2 << true << 7 << 7;
    QTest::newRow("next: none after, current not")
        << nine << "000000100" << 1 << 2 << true << 8 << 0;
    QTest::newRow("next past the end") << nine << "100000000" << 1 << 2 << true << 10 << 0;
    QTest::newRow("previous past the end") << nine << "000000100" << 2 << 2 << true << 10 << 7;
    QTest::newRow("previous from 0") << nine << "100000000" << 2 << 2 << true << 0 << 0;
    // Only status 1 counts, so the single status-2 graph leaves nothing to find.
    QTest::newRow("status 2 is not significant") << nine << "002000000" << 3 << 2 << true << 3 << 0;
    QTest::newRow("none significant") << nine << "000000000" << 3 << 1 << true << 4 << 0;
    const QString groupsAB = "AAAABBBB";
    // Rows 1-4 are group A and 5-8 group B; significant graphs are 2, 4 and 7, so A's other one
    // (4) is skipped and B's first significant graph, 7, is chosen.
    QTest::newRow("next group skips its own group")
        << groupsAB << "01010010" << 1 << 1 << true << 2 << 7;
    QTest::newRow("next group lands on a significant group start")
        << groupsAB << "01001000" << 1 << 1 << true << 2 << 5;
    // Group B (3, 4) has no significant graph, so the search goes on to C and lands on 6.
    QTest::newRow("next group beyond the next group") << "AABBCC"
                                                      << "010001" << 1 << 1 << true << 2 << 6;
    // Significant graphs are 2 and 4, both in A; no later group has one, so the result is 4, the
    // last significant graph.
    QTest::newRow("next group: none later, back to the last significant")
        << groupsAB << "01010000" << 1 << 1 << true << 2 << 4;
    // Significant 2, 3 and 7; from 7 in B, the result is the first significant graph of A, which
    // is 2, not 3.
    QTest::newRow("previous group to the previous group's first significant")
        << groupsAB << "01100010" << 2 << 1 << true << 7 << 2;
    // Significant 6 and 8, both in B; from 8 the previous group step stays in B and returns 6.
    QTest::newRow("previous group: within own group")
        << groupsAB << "00000101" << 2 << 1 << true << 8 << 6;
    QTest::newRow("nearest group falls back to previous")
        << groupsAB << "01000000" << 3 << 1 << true << 8 << 2;
}

void tst_GraphSearch::findGraph()
{
    QFETCH(QString, groups);
    QFETCH(QString, statuses);
    QFETCH(int, direction);
    QFETCH(int, level);
    QFETCH(bool, failuresOnly);
    QFETCH(int, current);
    QFETCH(int, expected);
    // A fresh index is built for each data row, so rows never share state.
    const GraphIndex index = makeIndex(groups, statuses);
    QCOMPARE(FindGraph(direction, level, failuresOnly, current, index), expected);
}

void tst_GraphSearch::positionText()
{
    // The ampersand is doubled and the two parts are joined by " / ".
    QCOMPARE(PositionText("A&B", "C"), QStringLiteral("A&&B / C"));
}

QTEST_GUILESS_MAIN(tst_GraphSearch)
#include "tst_GraphSearch.moc"
