// EngineFixture: input folders and output readers for the engine tests.
#include "EngineFixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLocale>

#include <algorithm>

namespace EngineFixture {

// Eight CR LF lines, each name followed by its value on the next line: a minimum of 5 gives
// "Background Minimum" and then "5".
QByteArray optionsFile(int minimum, int sort, int estimator, int level)
{
    return crlf({"Background Minimum", QString::number(minimum), "Sort", QString::number(sort),
        "Trend Estimator", QString::number(estimator), "Trend Conf Level", QString::number(level)});
}

QByteArray selectionFile(const QList<Item>& items, int width)
{
    QStringList lines {QString::number(items.size())};
    for (const Item& item : items)
        lines
            << QStringLiteral("%1 %2").arg(item.first, 8, 10, QChar('0')).arg(item.second, -width);
    return crlf(lines);
}

QByteArray dataLine(int ae, int drug, double aes, double atRisk, const char* date)
{
    const auto count = [](double value) {
        // Shortest decimal that reads back as the same double, with ".0" added when it has no
        // point: 0 gives "0.0", and 0.25 stays "0.25".
        QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    };
    // dataLine(3, 101, 2, 350, "20050110") gives a blank, "00000003", a blank, "00000101", "2.0"
    // after 22 blanks, "350.0" after 20 blanks, a blank and the date.
    return QStringLiteral(" %1 %2%3%4 %5")
        .arg(ae, 8, 10, QChar('0'))
        .arg(drug, 8, 10, QChar('0'))
        .arg(count(aes), 25)
        .arg(count(atRisk), 25)
        .arg(QString::fromLatin1(date))
        .toUtf8();
}

QByteArray crlf(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

QString programFolder()
{
    return QStringLiteral(VIGITRAX_PROGRAM_DIR);
}

bool runEngine(
    const char* name, const char* entry, const QString& folder, const QString& currentDirectory)
{
    using Entry = void (*)(const char*, std::int32_t);
    QLibrary library(QDir(programFolder()).filePath(QString::fromLatin1(name)));
    // A missing library or symbol resolves to null, and the engine is not run.
    const auto run = reinterpret_cast<Entry>(library.resolve(entry));
    if (!run)
        return false;
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(currentDirectory.isEmpty() ? programFolder() : currentDirectory);
    const QByteArray path = folder.toLocal8Bit();
    // True only tells that the entry was called; whether its outputs were written whole is asked
    // of lastFailure.
    run(path.constData(), std::int32_t(path.size()));
    QDir::setCurrent(previous);
    return true;
}

QString lastFailure(const char* name)
{
    using Outcome = const char* (*)();
    QLibrary library(QDir(programFolder()).filePath(QString::fromLatin1(name)));
    const auto outcome = reinterpret_cast<Outcome>(library.resolve("engineRunFailure"));
    // The placeholder is never the empty text of a whole run, so a library without the symbol
    // cannot read as a success.
    return outcome ? QString::fromUtf8(outcome()) : QStringLiteral("<no engineRunFailure>");
}

QStringList fileLines(const QString& path, bool* crlfOnly)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    // True when each LF belongs to a CR LF and the file is empty or ends with one: "a\r\nb\n"
    // gives false. Left unchanged when the file cannot be opened.
    if (crlfOnly)
        *crlfOnly = all.count('\n') == all.count("\r\n") && (all.isEmpty() || all.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(all).split(QStringLiteral("\r\n"));
    // Drops the empty piece that the split leaves after the final CR LF.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<QStringList> tableRows(const QString& path)
{
    const QStringList lines = fileLines(path);
    QList<QStringList> tables;
    int i = 0;
    // Past the end, value() gives an empty line, which counts as 0, so a cut file ends the walk
    // without reading out of range.
    auto count = [&]() { return lines.value(i++).trimmed().toInt(); };
    while (i < lines.size()) {
        const int titles = count();
        i += titles;
        const int columns = count();
        ++i; // style
        const int headings = count();
        // Two titles, 3 columns and 1 heading put 9 lines before the footnote count.
        i += headings * columns;
        const int footnotes = count();
        i += footnotes;
        QStringList rows;
        while (i < lines.size() && lines[i] != QLatin1String("+"))
            rows << lines[i++];
        ++i; // "+"
        tables << rows;
    }
    return tables;
}

QStringList cells(const QString& row)
{
    // "Rash & 12 \\" gives "Rash" and "12"; a row without " & " is one cell.
    QStringList parts = row.split(QStringLiteral(" & "));
    if (!parts.isEmpty() && parts.last().endsWith(QLatin1String("\\\\")))
        parts.last().chop(2);
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

QList<PlotBlock> plotBlocks(const QString& path, bool* ok)
{
    const QStringList lines = fileLines(path);
    QList<PlotBlock> blocks;
    *ok = true;
    int i = 0;
    auto next = [&]() -> QString {
        if (i >= lines.size()) {
            *ok = false;
            return {};
        }
        return lines[i++];
    };
    auto count = [&]() {
        bool number = false;
        const QString line = next();
        const int n = line.trimmed().toInt(&number);
        // A count line must be a number starting with a blank; a bad one counts as 0, so the lists
        // it heads stay empty.
        if (!number || !line.startsWith(' '))
            *ok = false;
        return number ? n : 0;
    };
    auto take = [&](int n, bool trim) {
        QStringList out;
        for (int k = 0; k < n && *ok; ++k) {
            const QString line = next();
            out << (trim ? line.trimmed() : line);
        }
        return out;
    };
    auto cellsOf = [&](int n) {
        QStringList out;
        for (const QString& line : take(n, false))
            out << line.mid(1);
        return out;
    };
    while (i < lines.size() && *ok) {
        PlotBlock b;
        b.status = next().trimmed();
        b.title1 = next();
        b.title2 = next();
        b.series = take(count(), false);
        for (QString& s : b.series)
            s = s.mid(1); // leading blank of the free-format line
        b.axisTitle = next().trimmed();
        b.valueLabels = cellsOf(count());
        const int dates = count();
        b.upperDates = cellsOf(dates);
        b.lowerDates = cellsOf(dates);
        const int points = count();
        b.points = take(points, false);
        b.bases = take(points, false);
        // The count is of pairs: a count of 3 takes 6 lines.
        b.limits = take(2 * count(), false);
        blocks << b;
    }
    return blocks;
}

GeneratedInputs generatedInputs(int aes, int drugs)
{
    GeneratedInputs inputs;
    for (int a = 1; a <= aes; ++a)
        inputs.adverseEvents << Item {a, QStringLiteral("Adverse event %1").arg(a)};
    for (int d = 1; d <= drugs; ++d) {
        inputs.drugs << Item {100 + d, QStringLiteral("Drug %1").arg(d)};
        // The fifth field cycles with the drug: drug 1 writes 02, drug 11 writes 12, drug 12
        // writes 01.
        inputs.windows += QStringLiteral("%1 01 2005 %2 2006 12 2010 01 01 31\r\n")
                              .arg(100 + d, 8, 10, QLatin1Char('0'))
                              .arg(1 + d % 12, 2, 10, QLatin1Char('0'))
                              .toLatin1();
    }
    QStringList lines;
    // A fixed seed and linear congruential steps make each call with the same sizes write the same
    // bytes. Each step feeds the next, so reordering the loops changes all the data.
    quint32 h = 7;
    for (int a = 1; a <= aes; ++a)
        for (int d = 1; d <= drugs; ++d) {
            h = h * 1103515245u + 12345u;
            // Ranges from -2 to 6; zero or less leaves the pair without reports.
            const int reports = int((h >> 10) % 9) - 2; // none for about a fifth of the pairs
            // data.in is grouped by pair, each pair's reports in date order.
            QList<int> days;
            for (int k = 0; k < reports; ++k) {
                h = h * 1103515245u + 12345u;
                days << int((h >> 8) % 2000);
            }
            std::sort(days.begin(), days.end());
            for (const int offset : days) {
                h = h * 1103515245u + 12345u;
                const QDate day = QDate(2005, 1, 10).addDays(offset);
                // Whole report counts from 0 to 8 and at-risk counts from 50 to 449, each written
                // as "N.0".
                lines << dataLine(a, 100 + d, double((h >> 4) % 9), double(50 + (h >> 12) % 400),
                    qPrintable(day.toString(QStringLiteral("yyyyMMdd"))));
            }
        }
    inputs.data = crlf(lines);
    return inputs;
}

QList<QByteArray> outputsWithThreads(const char* threads, const QStringList& files,
    const std::function<bool()>& run, const QString& folder, const char* chunkBytes)
{
    qputenv("VIGITRAX_ENGINE_THREADS", threads);
    if (chunkBytes)
        qputenv("VIGITRAX_ENGINE_CHUNK_BYTES", chunkBytes);
    const bool ran = run();
    // Both variables are unset whatever was set before, so no setting leaks into the next run.
    qunsetenv("VIGITRAX_ENGINE_THREADS");
    qunsetenv("VIGITRAX_ENGINE_CHUNK_BYTES");
    QList<QByteArray> outputs;
    if (!ran)
        return outputs;
    for (const QString& name : files) {
        QFile file(QDir(folder).filePath(name));
        outputs << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>"));
        file.close();
        // Each file read is removed, so a later run in this folder that fails to write it shows
        // "<missing>" rather than this output. A failed run returns early and leaves the files in
        // place.
        QFile::remove(file.fileName());
    }
    return outputs;
}

} // namespace EngineFixture
