// bench_TablePrint: printing a long intra-layout result table to PDF through
// the table page printing, beside a bare QPdfWriter loop that draws the same
// number of pages with the same texts, lines and frames in the same run; and
// the peak resident memory of the job on 200,000 rows beside the same job on
// 20,000 rows (each in a process of its own); and the print dialog's page count
// (measuring every table on the program's printer), against 50 ms, beside the
// same count on the 20,000-row database. Run on demand:
//   bench_TablePrint [rows=200000]
#include "app/ProgramState.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"
#include "printing/Print.h"
#include "printing/PrintOptions.h"
#include "printing/TablePrintJob.h"
#include "printing/TablePrintSetup.h"
#include "printing/TablePrinterDevice.h"
#include "results/tables/Tablbase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// An intra-drug table: adverse event, drug, rate, mark; bands every 7 rows.
bool WriteTableFile(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text
        = "1.0.0AS01\r\n 2\r\nTable 1 Rates by drug\r\nSecond title line\r\n 4\r\nlcrl\r\n"
          " 1\r\nAdverse Event\r\nDrug\r\nRate per 1000\r\nMark\r\n 1\r\nRows marked "
          "** exceed the upper limit\r\n";
    for (int i = 0; i < rows; ++i) {
        if (i > 0 && i % 7 == 0)
            text += "-\r\n";
        text += QStringLiteral("EVENT %1 & DRUG %2 & %3 & %4 \\\\\r\n")
                    .arg(i, 8, 10, QLatin1Char('0'))
                    .arg(i % 97)
                    .arg(double(i % 1000) / 8, 0, 'f', 3)
                    .arg(i % 11 == 0 ? QStringLiteral("**") : QString())
                    .toLatin1();
        if (text.size() > 1 << 20) {
            file.write(text);
            text.clear();
        }
    }
    text += "+\r\n";
    file.write(text);
    return file.error() == QFile::NoError;
}

// The page count of a PDF, from its page tree's /Count.
int PdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(-1);
    const QString out = QString::fromLatin1(info.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? 0 : out.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

// The print dialog's recount on the program's printer, as it runs on load and
// after an orientation switch; the best of five, in milliseconds.
double CountMilliseconds(const QString& database, qint64& pages)
{
    PrintOptions options;
    options.load(0);
    const TableLayoutValues layout = TableLayoutFromOptions(options);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        TablePrintSetup setup;
        setup.Load(database);
        QElapsedTimer timer;
        timer.start();
        TablePrinterDevice device(Print::Printer());
        if (!setup.CountPagesToPrint(database, device, layout))
            qFatal("the table database %s cannot be read", qPrintable(database));
        pages = setup.TotalPagesToPrint();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Prints the table database to a PDF through the whole table print job on
// the program's PDF printer; the pages printed.
int PrintJob(const QString& database, const QString& pdf)
{
    ScriptedPrompts prompts;
    prompts.chooseFile(pdf);
    PrintOptions options;
    options.load(0);
    options.FontSize = QStringLiteral("8.25");
    TablePrintSetup setup;
    setup.Load(database);
    setup.PrintSelected = false;
    setup.Copies = QStringLiteral("1");
    if (!TablePrintJob::PrintTablesMain(0, 0, setup, options, Print::Printer()))
        return 0;
    return PdfPages(pdf);
}

// The same number of pages drawn straight on a QPdfWriter: titles, headings,
// 60 rows of four cells, frames and column rules, a page number.
void BareLoop(const QString& pdf, int pages)
{
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    int row = 0;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        painter.setFont(font);
        painter.drawText(2000, 600, QStringLiteral("Table 1 Rates by drug"));
        painter.drawText(2000, 700, QStringLiteral("Second title line"));
        for (int c = 0; c < 4; ++c)
            painter.drawText(1000 + c * 900, 900, QStringLiteral("Heading"));
        for (int r = 0; r < 60; ++r, ++row) {
            const int y = 1000 + r * 90;
            painter.drawText(1000, y, QStringLiteral("EVENT %1").arg(row, 8, 10, QLatin1Char('0')));
            painter.drawText(1900, y, QStringLiteral("DRUG %1").arg(row % 97));
            painter.drawText(2800, y, QString::number(double(row % 1000) / 8, 'f', 3));
            painter.drawText(3700, y, row % 11 == 0 ? QStringLiteral("**") : QString());
            if (r % 7 == 0)
                painter.drawLine(1000, y - 80, 4600, y - 80);
        }
        painter.drawRect(960, 800, 3680, 5700);
        painter.drawRect(1000, 840, 3600, 120);
        painter.drawRect(1000, 960, 3600, 5500);
        for (int c = 1; c < 4; ++c)
            painter.drawLine(1000 + c * 900, 840, 1000 + c * 900, 6460);
        painter.drawText(4000, 6500, QString::number(p + 1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The PDF printer, whatever printers the machine has.
    ProgramPrinter::System system;
    system.installed = [] { return QStringList(); };
    system.defaultPrinter = [] { return QString(); };
    system.fonts = [] { return QFontDatabase::families(); };
    system.canTurn = [](const QString&) { return true; };
    ProgramPrinter::setSystem(system);
    QTemporaryDir dir;
    if (args.size() > 2 && args[1] == QLatin1String("--job")) {
        // One job in this process: print the peak memory.
        const QString folder = args[2];
        ProgramState::Current().userDataFolder = folder;
        const int pages = PrintJob(QDir(folder).filePath(QStringLiteral("intra.mdb")),
            dir.filePath(QStringLiteral("job.pdf")));
        std::printf("%d %ld\n", pages, PeakKilobytes());
        return pages > 0 ? 0 : 1;
    }
    const int rows = args.size() > 1 ? std::max(10, args[1].toInt()) : 200000;
    const auto convert = [&](const QString& name, int n) {
        QDir(dir.path()).mkpath(name);
        const QString folder = dir.filePath(name);
        ProgramState::Current().userDataFolder = folder;
        if (!WriteTableFile(QDir(folder).filePath(QStringLiteral("intra.tbl")), n)
            || Tablbase::ConvertTableFile(true, QStringLiteral("intra.tbl")).isEmpty())
            return QString();
        return folder;
    };
    const QString big = convert(QStringLiteral("big"), rows);
    const QString small = convert(QStringLiteral("small"), rows / 10);
    if (big.isEmpty() || small.isEmpty()) {
        std::fprintf(stderr, "could not make the table databases\n");
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    const int pages = PrintJob(QDir(big).filePath(QStringLiteral("intra.mdb")),
        dir.filePath(QStringLiteral("tables.pdf")));
    const double jobSeconds = timer.nsecsElapsed() / 1e9;
    // No pages counted: the job printed nothing, or pdfinfo could not read what it printed.
    if (pages <= 0) {
        std::fprintf(stderr, "the table print job printed no page that pdfinfo counts\n");
        return 1;
    }
    timer.restart();
    BareLoop(dir.filePath(QStringLiteral("bare.pdf")), pages);
    const double bareSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("%d rows, %d pages\n", rows, pages);
    std::printf(
        "table printing: %.2f s, %.0f pages a minute\n", jobSeconds, pages * 60 / jobSeconds);
    std::printf("bare QPdfWriter loop: %.2f s, %.0f pages a minute\n", bareSeconds,
        pages * 60 / bareSeconds);
    std::printf("speed against the bare loop: %.2f\n", bareSeconds / jobSeconds);

    qint64 bigCount = 0, smallCount = 0;
    const double bigCountMs
        = CountMilliseconds(QDir(big).filePath(QStringLiteral("intra.mdb")), bigCount);
    const double smallCountMs
        = CountMilliseconds(QDir(small).filePath(QStringLiteral("intra.mdb")), smallCount);
    std::printf("dialog count: %.2f ms for %d rows (%lld pages), %.2f ms for %d rows (%lld "
                "pages); target 50 ms\n",
        bigCountMs, rows, static_cast<long long>(bigCount), smallCountMs, rows / 10,
        static_cast<long long>(smallCount));

    // Each job's pages and peak, from a process of its own.
    const auto peak = [&](const QString& folder) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--job"), folder});
        child.waitForFinished(-1);
        const QStringList out = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
        return std::pair {out.value(0).trimmed().toInt(), out.value(1).trimmed().toLong()};
    };
    const auto [bigPages, bigPeak] = peak(big);
    const auto [smallPages, smallPeak] = peak(small);
    std::printf("peak memory: %ld kB for %d rows (%d pages), %ld kB for %d rows (%d pages), "
                "ratio %.2f\n",
        bigPeak, rows, bigPages, smallPeak, rows / 10, smallPages,
        smallPeak > 0 ? double(bigPeak) / smallPeak : 0.0);
    return bigPages > 0 && smallPages > 0 && bigPeak > 0 && smallPeak > 0 ? 0 : 1;
}
