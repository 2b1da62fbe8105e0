// Tests of the printed plot page: printed to PDF (no printer installed), read
// back with poppler's tools: the study name and title as text, the series'
// colour inside the plot area.
#include "PdfReader.h"
#include "PlotDocumentSamples.h"
#include "TestEnvironment.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"
#include "timeseries/render/PlotPrinting.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Page 1 rendered in colour.
QImage renderColour(const QString& pdf, const QString& folder)
{
    // pdftoppm renders page 1 at 60 dots per inch. With -singlefile it writes stem.png with no
    // page-number suffix, which is the file loaded below.
    const QString stem = folder + QStringLiteral("/page");
    QProcess::execute(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), pdf, stem});
    // If pdftoppm is missing or fails, no PNG is written and this QImage is null, which the caller
    // checks.
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace

class tst_PlotPrinting : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(dir.isValid());
        // With no printers installed and no default printer, the PDF printer is the one selected,
        // so these tests print to a file.
        ProgramPrinter::System system;
        system.installed = [] { return QStringList(); };
        system.defaultPrinter = [] { return QString(); };
        ProgramPrinter::setSystem(system);
        ProgramPrinter::instance().select(ProgramPrinter::pdfPrinterTitle());
        // Paper and orientation are set once on the shared printer instance and hold for both
        // tests.
        ProgramPrinter::instance().setPaperKey(QStringLiteral("Letter"));
        ProgramPrinter::instance().setOrientation(1);
    }
    // Clearing the injected system after the last test returns the printer layer to its default
    // behaviour.
    void cleanupTestCase() { ProgramPrinter::setSystem({}); }

    void pageHoldsTextAndPlot()
    {
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        const qint32 green = 0x00A000; // 0x00BBGGRR: red 0, green 160, blue 0
        doc.TimeSeriesLines(0, 1).Colour = green;
        doc.TimeSeriesLines(1, 1).Colour = green;
        doc.PlotInfo.LeftAxis.MaxVal = 10;
        doc.PlotInfo.RightAxis.MaxVal = 10;
        doc.PlotInfo.RightAxis.MinVal = 0;
        // A run of 20 x's is appended to the user text.
        doc.UserText
            = QStringLiteral("A long note that the page wraps ") + QString(20, QLatin1Char('x'));
        // ScriptedPrompts answers the file prompt that printing raises, and chooseFile supplies
        // the PDF path as the answer.
        ScriptedPrompts prompts;
        const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
        prompts.chooseFile(pdf);
        QString error;
        QVERIFY2(PlotPrinting::PrintPlot(
                     doc, ProgramPrinter::instance(), PageMargins {1, 1, 1, 1}, &error),
            qPrintable(error));
        QCOMPARE(PdfReader::Pages(pdf), 1);
        const QString text = PdfReader::Text(pdf, 1);
        QVERIFY2(text.contains(QStringLiteral("Headache: Drug A/B")), qPrintable(text));
        // The ampersand and the angle brackets must come through as plain text on the page.
        QVERIFY(text.contains(QStringLiteral("Trial & <Site>")));
        QVERIFY(text.contains(QStringLiteral("A long note")));

        const QImage page = renderColour(pdf, dir.path());
        QVERIFY(!page.isNull());
        // The series' green lies in the lower part of the page, where the plot is.
        int greenBelow = 0, greenAbove = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // A pixel counts as the series' green only when its green channel is high and its
                // red and blue are low, so black, white and grey pixels never count.
                if (c.green() > 120 && c.red() < 80 && c.blue() < 80)
                    ++(y > page.height() / 5 ? greenBelow : greenAbove);
            }
        QVERIFY2(greenBelow > 5, qPrintable(QString::number(greenBelow)));
        QCOMPARE(greenAbove, 0);
    }

    void cancelledFileChoicePrintsNothing()
    {
        ScriptedPrompts prompts;
        // An empty FileChoice answers the prompt as cancelled.
        prompts.chooseFile(Prompt::FileChoice {});
        // The error starts out non-empty, so the check below shows PrintPlot cleared it on cancel
        // rather than leaving it untouched.
        QString error = QStringLiteral("x");
        QVERIFY(!PlotPrinting::PrintPlot(PlotDocumentSamples::TimeSeries(),
            ProgramPrinter::instance(), PageMargins {1, 1, 1, 1}, &error));
        QVERIFY(error.isEmpty());
    }
};

// QTEST_MAIN creates a full application object, which the painting and printing here run under.
QTEST_MAIN(tst_PlotPrinting)
#include "tst_PlotPrinting.moc"
