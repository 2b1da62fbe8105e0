// Tests of MergeWizardLayout: where the merge wizard's controls stand.
#include "TestEnvironment.h"
#include "import/MergeWizardLayout.h"

#include <QtTest>

class tst_MergeWizardLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void places_data();
    void places();
    void minimumSizes();
};

void tst_MergeWizardLayout::places_data()
{
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("boxHeight");
    QTest::addColumn<int>("frameTop");
    QTest::addColumn<int>("buttonTop");
    // Expected left edges, in this order: Close (cmdOK), Merge, the hide-settings check box and
    // Help, matching the list built from the four controls below.
    QTest::addColumn<QList<int>>("buttonLefts"); // Close, Merge, check box, Help

    QTest::newRow("design size") << 7050 << 4740 << false << 2175 << 2700 << 3990
                                 << QList<int> {1500, 2700, 3900, 5850};
    // Hidden, the box grows by 1215 + 30 to 3420. The frame moves down by 1245 to 3945, and the
    // buttons stand at 60 + 3420 + 525 = 4005 instead of the design's 3990.
    QTest::newRow("settings hidden: the box takes the frame's room")
        << 7050 << 4740 << true << 2175 + 1215 + 30 << 2700 + 1245 << 60 + 3420 + 525
        << QList<int> {1500, 2700, 3900, 5850};
    // Adding 3000 to the width and 2000 to the height adds 2000 to the box height and to every
    // top, and 3000 to every button's left.
    QTest::newRow("larger window: buttons keep to the right")
        << 10050 << 6740 << false << 4175 << 4700 << 5990 << QList<int> {4500, 5700, 6900, 8850};
    // A height of 1000 leaves no room, so the box stays at 720. The frame then stands at 60 + 720
    // + 465 = 1245 and the buttons 1290 below it at 2535, the same gap as at design size (2700 +
    // 1290 = 3990).
    QTest::newRow("tiny window: the box keeps 720")
        << 7050 << 1000 << false << 720 << 1245 << 2535 << QList<int> {1500, 2700, 3900, 5850};
}

void tst_MergeWizardLayout::places()
{
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(bool, hidden);
    QFETCH(int, boxHeight);
    QFETCH(int, frameTop);
    QFETCH(int, buttonTop);
    QFETCH(QList<int>, buttonLefts);

    const MergeWizardLayout l = MergeWizardLayout::compute(W, H, hidden);
    QCOMPARE(l.picView.height(), boxHeight);
    // The box spans the window less 120 and is never narrower than 1000, so a width of 7050 gives
    // 6930.
    QCOMPARE(l.picView.width(), qMax(1000, W - 120));
    QCOMPARE(l.fraFormat.top(), frameTop);
    QCOMPARE(l.fraFormatVisible, !hidden);
    QCOMPARE(l.cmdOK.top(), buttonTop);
    QCOMPARE(l.cmdMerge.top(), buttonTop);
    QCOMPARE(l.cmdHelp.top(), buttonTop);
    QCOMPARE(l.chkHideSettings.top(), buttonTop + 60);
    QCOMPARE(
        QList<int>({l.cmdOK.left(), l.cmdMerge.left(), l.chkHideSettings.left(), l.cmdHelp.left()}),
        buttonLefts);
    // The file row follows the box.
    QCOMPARE(l.lblFile.top(), 60 + boxHeight + 135);
    // The select button stands 30 above the file label's top.
    QCOMPARE(l.cmdSelect.top(), l.lblFile.top() - 30);
    // QRect::right() is left + width - 1, hence the + 1. The file name box ends 135 short of the
    // select button.
    QCOMPARE(l.txtFileName.right() + 1 + 135, l.cmdSelect.left());
}

void tst_MergeWizardLayout::minimumSizes()
{
    QCOMPARE(MergeWizardLayout::minimumSize(false), QSize(7170, 4965));
    QCOMPARE(MergeWizardLayout::minimumSize(true), QSize(7170, 3060));
}

QTEST_GUILESS_MAIN(tst_MergeWizardLayout)
#include "tst_MergeWizardLayout.moc"
