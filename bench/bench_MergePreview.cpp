// bench_MergePreview: how long the merge preview takes to show a large import
// file. Writes a file of 1,000,000 report lines (or the count given as the first
// argument), then times: reading the file once (the yardstick), indexing it for
// the preview, producing the first screen of rows with their line checks,
// jumping to the middle and the end, and re-cutting a screen after a format
// change. Run on demand; not a test.
#include "import/MergeColumnModel.h"
#include "import/MergePreviewModel.h"
#include "import/ParseLabData.h"
#include "import/clsMergeFormat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// One screen of rows: every cell of rows first .. first + rows - 1.
void showScreen(const MergePreviewModel& model, int first, int rows)
{
    for (int r = first; r < first + rows && r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            (void)model.data(model.index(r, c)); // fetched as the view fetches it: the cost is all
}

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("reports.txt"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        QByteArray block;
        for (qint64 i = 0; i < lines; ++i) {
            block += QStringLiteral("%1%2%3%4%5\r\n")
                         .arg(QStringLiteral("Headache %1").arg(i % 977), -16)
                         .arg(QStringLiteral("Drug%1").arg(i % 331), -10)
                         .arg(i % 17, -10)
                         .arg(100 + i % 1000, -10)
                         .arg(QStringLiteral("%1/%2/2001")
                                  .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                  .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                             -10)
                         .toLatin1();
            if (block.size() > (1 << 20)) {
                out.write(block);
                block.clear();
            }
        }
        out.write(block);
        if (!out.flush() || out.error() != QFileDevice::NoError) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const qint64 bytes = QFile(path).size();

    QElapsedTimer t;
    t.start();
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        while (!in.read(1 << 20).isEmpty()) { }
    }
    const double readOnce = ms(t);

    clsMergeFormat& fmt = CurrentMergeFormat();
    fmt.copy(clsMergeFormat::Default());
    MergeColumnModel columns;
    columns.SetColumnsFromFormat(fmt);
    const std::vector<ColumnPlace> layout = columns.GetColumnLayout();
    QList<PreviewColumn> shown;
    for (int g : columns.visibleColumns())
        shown.append({layout[size_t(g)].VisiblePos, layout[size_t(g)].FirstChar,
            layout[size_t(g)].CharWidth, columns.heading(g)});
    shown.append({0, 0, -1, MergeColumnModel::kCheckCaption});
    auto checker = [](const QString& line) {
        ParseLabData::RecordFields record;
        QString error;
        ParseLabData::ExtractRecordFields(record, line, CurrentMergeFormat(), error);
        if (!error.trimmed().isEmpty())
            return error;
        return ParseLabData::ValidateRecord(
                   record, CurrentMergeFormat(), error, QStringLiteral("Drug"))
            ? QStringLiteral("OK")
            : error;
    };

    MergePreviewModel model;
    model.setColumns(shown);
    model.setCutting(false, {}, checker);

    t.restart();
    if (!model.setFile(path)) {
        std::fprintf(stderr, "the preview cannot show %s\n", qPrintable(path));
        return 1;
    }
    const double index = ms(t);
    t.restart();
    showScreen(model, 0, 40);
    const double firstScreen = ms(t);
    t.restart();
    showScreen(model, model.rowCount() / 2, 40);
    showScreen(model, model.rowCount() - 40, 40);
    const double jumps = ms(t);
    t.restart();
    fmt.DateFormat = 1;
    model.setCutting(false, {}, checker);
    showScreen(model, model.rowCount() - 40, 40);
    const double recut = ms(t);

    std::printf("lines %lld, bytes %lld, rows %d\n", lines, bytes, model.rowCount());
    std::printf("read the file once      %8.1f ms\n", readOnce);
    std::printf("index for the preview   %8.1f ms\n", index);
    std::printf("first screen (40 rows)  %8.1f ms\n", firstScreen);
    std::printf("middle and end screens  %8.1f ms\n", jumps);
    std::printf("format change, re-cut   %8.1f ms\n", recut);
    std::printf("check of the last row: %s\n", qPrintable(model.checkText(model.rowCount() - 1)));
    // A preview that showed fewer rows than the file has lines timed less than it names.
    return model.rowCount() == lines ? 0 : 1;
}
