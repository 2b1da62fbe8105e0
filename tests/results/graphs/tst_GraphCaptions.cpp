// Tests of title captions, item names and result status texts.
#include "results/graphs/GraphCaptions.h"

#include <QTest>

using namespace plotbase;

class tst_GraphCaptions : public QObject {
    Q_OBJECT

private slots:
    void titles_data();
    void titles();
    void majorItemName();
    void statusTexts_data();
    void statusTexts();
};

void tst_GraphCaptions::titles_data()
{
    // sortOrder decides which title is the major part; part picks 1 or 2.
    QTest::addColumn<int>("sortOrder");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("style"); // 1 caption, 2 list
    QTest::addColumn<QString>("title2");
    QTest::addColumn<QString>("plotFile");
    QTest::addColumn<QString>("caption");

    // The trailing blanks must not reach the caption.
    const QString drug = QStringLiteral("FOR DRUG ASPIRIN    ");
    // With sort order 0, part 1 is the first title, " HEADACHE " passed with blanks and returned
    // trimmed.
    QTest::newRow("ae major, part 1") << 0 << 1 << 1 << drug << "intra.plt"
                                      << "HEADACHE";
    // In caption style the keyword is lower-cased and kept; in list style it is dropped, leaving
    // the name.
    QTest::newRow("ae major, part 2 caption") << 0 << 2 << 1 << drug << ""
                                              << "for drug ASPIRIN";
    QTest::newRow("ae major, part 2 list") << 0 << 2 << 2 << drug << ""
                                           << "ASPIRIN";
    // Sort order 1 swaps the parts: part 1 is the drug and part 2 the event.
    QTest::newRow("drug major, part 1 caption") << 1 << 1 << 1 << drug << ""
                                                << "ASPIRIN";
    QTest::newRow("drug major, part 1 list") << 1 << 1 << 2 << drug << ""
                                             << "ASPIRIN";
    QTest::newRow("drug major, part 2") << 1 << 2 << 1 << drug << ""
                                        << "HEADACHE";
    // Runs of blanks inside the name collapse to one.
    QTest::newRow("blanks collapsed and trimmed") << 0 << 2 << 2 << "  FOR DRUG  BIG   PILL  "
                                                  << ""
                                                  << "BIG PILL";
    QTest::newRow("lower-case keyword") << 0 << 2 << 1 << "for drug X"
                                        << ""
                                        << "for drug X";
    // Keywords count only at the start of the line: a name that holds them keeps them.
    QTest::newRow("keyword inside the drug's name") << 0 << 2 << 2 << "FOR DRUG SAFE FOR WELL BEING"
                                                    << ""
                                                    << "SAFE FOR WELL BEING";
    QTest::newRow("no keyword at the start") << 0 << 2 << 1 << "ASPIRIN FOR DRUG USE"
                                             << ""
                                             << "ASPIRIN FOR DRUG USE";
    // "FOR WELL" is rewritten to "for drug", while "FOR SAMPLE POINTS" is only lower-cased. List
    // style drops either keyword, and a bare "FOR" too.
    QTest::newRow("earlier product: FOR WELL") << 0 << 2 << 1 << "FOR WELL MW-1"
                                               << ""
                                               << "for drug MW-1";
    QTest::newRow("earlier product: FOR SAMPLE POINTS") << 0 << 2 << 1 << "FOR SAMPLE POINTS A, B"
                                                        << ""
                                                        << "for sample points A, B";
    QTest::newRow("earlier product: FOR SAMPLE POINTS, list")
        << 0 << 2 << 2 << "FOR SAMPLE POINTS A, B"
        << ""
        << "A, B";
    QTest::newRow("earlier product: FOR alone") << 0 << 2 << 2 << "FOR MW-2"
                                                << ""
                                                << "MW-2";
    QTest::newRow("FOR as the start of a word is no keyword") << 0 << 2 << 2 << "FORMULA X"
                                                              << ""
                                                              << "FORMULA X";
    // With plot file plot14.plt, "A AND B" is rewritten as expected here, spacing included.
    QTest::newRow("earlier product: joined up/down titles") << 0 << 2 << 1 << "FOR WELL A AND B"
                                                            << "plot14.plt"
                                                            << "for drug A(Up) vs. B (Down)";
}

void tst_GraphCaptions::titles()
{
    QFETCH(int, sortOrder);
    QFETCH(int, part);
    QFETCH(int, style);
    QFETCH(QString, title2);
    QFETCH(QString, plotFile);
    QFETCH(QString, caption);
    // The first title is the same for every row; only the second title and the plot file vary.
    QCOMPARE(FormatGraphTitle(part, CaptionStyle(style), QStringLiteral("  HEADACHE "), title2,
                 plotFile, sortOrder),
        caption);
    // GraphCaption has no style or plot file argument, so it is compared only on list-style rows
    // with an empty plot file.
    if (style == 2 && plotFile.isEmpty())
        QCOMPARE(GraphCaption(part, QStringLiteral("  HEADACHE "), title2, sortOrder), caption);
}

void tst_GraphCaptions::majorItemName()
{
    // Part 1 names the event and part 2 the drug under sort order 0; sort order 1 swaps them.
    QCOMPARE(MajorItemName(1, 0), QStringLiteral("Adverse Event"));
    QCOMPARE(MajorItemName(2, 0), QStringLiteral("Drug"));
    QCOMPARE(MajorItemName(1, 1), QStringLiteral("Drug"));
    QCOMPARE(MajorItemName(2, 1), QStringLiteral("Adverse Event"));
}

void tst_GraphCaptions::statusTexts_data()
{
    // bits is the status word; exceedance and sigWorse fill the qualifiers.
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("plotFile");
    QTest::addColumn<bool>("exceedance");
    QTest::addColumn<bool>("sigWorse");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << 0 << "intra.plt" << false << false << "";
    QTest::newRow("trend") << 0x1 << "intra.plt" << false << false
                           << "Significant Trend in Background Data";
    QTest::newRow("exceedance") << 0x2 << "intra.plt" << true << false << "Exceedance in Results";
    // Bit 0x2 alone gives no text: the exceedance qualifier must also be set.
    QTest::newRow("exceedance bit without a qualifier")
        << 0x2 << "intra.plt" << false << false << "";
    // With both qualifiers set, the exceedance text is the one written.
    QTest::newRow("first qualifier wins")
        << 0x2 << "intra.plt" << true << true << "Exceedance in Results";
    QTest::newRow("worse") << 0x3 << "intra.plt" << false << true
                           << "Significant Trend / Significantly Worse";
    QTest::newRow("poisson limit") << 0x8 << "intra.plt" << false << false << "Poisson Limit";
    // Several set bits give texts joined by " / ". With three texts, the trend text is shortened
    // to "Sig. Trend".
    QTest::newRow("exceedance / poisson")
        << 0xA << "inter.plt" << true << false << "Exceedance / Poisson Limit";
    QTest::newRow("trend / poisson")
        << 0x9 << "intra.plt" << false << false << "Significant Trend / Poisson Limit";
    // On a control plot the limit text gains "Prediction", for the gamma key as well.
    QTest::newRow("trend / poisson, control chart")
        << 0x9 << "PLOT1.PLT" << false << false << "Significant Trend / Poisson Prediction Limit";
    QTest::newRow("sig. trend / exceedance / poisson")
        << 0xB << "intra.plt" << true << false << "Sig. Trend / Exceedance / Poisson Limit";
    QTest::newRow("gamma counts as poisson key")
        << 0x800 << "intra.plt" << false << false << "Gamma Limit";
    QTest::newRow("gamma, control chart")
        << 0x800 << "lplot2.plt" << false << false << "Gamma Prediction Limit";
    // 0x204, two distribution bits together, gives no text.
    QTest::newRow("two distribution bits: no row") << 0x204 << "intra.plt" << false << false << "";
    // The same bit 0x40 reads "Outward Gradient" for lplot15.plt and "Significant Increase"
    // elsewhere.
    QTest::newRow("gradient of the in/out kind")
        << 0x40 << "lplot15.plt" << false << false << "Outward Gradient";
    QTest::newRow("increase elsewhere")
        << 0x40 << "intra.plt" << false << false << "Significant Increase";
    QTest::newRow("upwind") << 0x108 << "plot15.plt" << false << false
                            << "Increasing Trend Upwind / Poisson Limit";
}

void tst_GraphCaptions::statusTexts()
{
    QFETCH(int, bits);
    QFETCH(QString, plotFile);
    QFETCH(bool, exceedance);
    QFETCH(bool, sigWorse);
    QFETCH(QString, text);
    ResultQualifiers q;
    q.exceedance = exceedance;
    q.sigWorse = sigWorse;
    // The control flag is worked out here rather than by ResultStatusText: the plot file starts
    // with "PLOT1" (case-sensitive) or is exactly "lplot2.plt".
    const bool control = plotFile.startsWith(QLatin1String("PLOT1")) || plotFile == "lplot2.plt";
    QCOMPARE(ResultStatusText(bits, plotFile, q, control), text);
}

QTEST_MAIN(tst_GraphCaptions)
#include "tst_GraphCaptions.moc"
