// bench_MergeRoad: the whole road of a merge as the user takes it, from the
// merge wizard's Merge button to the progress window's end, the read before
// the merge included, beside the same run's physical references:
//
//   read (wc -l)           the import file read in 1 MiB blocks, line ends counted
//   read before the merge  the one read that serves the questions asked before
//                          anything is stored (MergeFileScan: the tally of the
//                          counts and of the dates for their order; no earlier
//                          merge, so no digest)
//   merge alone            clsDB32API::MergeSampleData, no window; reference: a
//                          raw load of the same rows into a new study, the
//                          index dropped and built after it
//   Merge to done          the wizard's Merge pressed on a new study, to the
//                          progress window's end (its closing countdown
//                          skipped); reference: the merge alone and the read
//                          before it
//   Merge again            the same file merged a second time: the read takes
//                          the digest that shows it was merged before, the
//                          question is answered Yes and the file is merged
//                          again; reference: the merge alone and the read before
//   Grown file, asked      the file with 500 lines more, under another name (a
//                          report file that grew and was saved anew): the read
//                          takes the digest that shows it begins with the file
//                          merged before and counts the lines after it, and the
//                          question is answered Cancel (its default); reference:
//                          the read before the merge
//   Grown file, the rest   the same question answered No: only the lines after
//                          the part merged before are merged; reference: the
//                          read before the merge
//   Reversed file, asked   the file's lines in the opposite order, under another
//                          name: the read samples the lines, the sample is looked
//                          up in the study, which holds every record, and the
//                          question is answered Cancel (its default); reference:
//                          the read before the merge
//   Records held look      that look-up alone, beside the waiting thread as the
//                          wizard makes it; reference: the merge alone
//   In place of the earlier file
//                          a cumulative extract (the file's lines in the
//                          opposite order, every other one of an adverse
//                          event new to the study) merged in place of the
//                          file merged before into a study that holds it
//                          once: that merge's records removed once the file
//                          is merged whole; references: the merge alone (as
//                          many records merged into a new study), and the
//                          same extract merged whole into such a study
//                          (Whole File)
//   Only the records not held
//                          the same extract merged for the records the study
//                          does not hold yet (half of them) into such a
//                          study: the study's records read first, each line
//                          looked for among them; references: the merge
//                          alone, and Whole File
//   Whole File             that reference; reference: the merge alone
//   Merged Before count    what the question tells, looked up once the file is
//                          read (the two merges of the file, the records each
//                          holds); reference: one merge's records counted in
//                          the reports by their batch
//   German read before the merge
//                          the read before the merge of the same reports as a
//                          German spreadsheet saves them (";", dd.mm.yyyy, a
//                          heading line, counts of 1000 and more grouped as
//                          "4.978"), read with the desktop's language on a
//                          German desktop: the look for thousands takes the
//                          road of a German user's own file to its last line;
//                          reference: the same run's read before the merge of
//                          the plain file
//   merge alone, journal   the merge alone into a study opened with its backup,
//                          whose session keeps the journal of its changes
//                          beside it (ChangeJournal); reference: the same merge
//                          into a study opened without a backup, so without
//                          the journal, the two taken in turn six times in
//                          the same run (each pair in the other order than
//                          the one before), the fastest of each
//   German merge alone     that file merged as the answer to the thousands
//                          question has it (read as German writes numbers);
//                          reference: the merge alone of the plain file
//
// Last, the process's peak resident memory over the whole run, beside the
// size of the import file it read.
//
// The file is BenchImport's (2,000 adverse events, 1,000 drugs, whole counts
// of up to four digits, which leave the thousands question in doubt to the
// last line, so the read before the merge reads it all).
//
// Usage: bench_MergeRoad [reports] [roads]   (default 1000000; the goal is
// 10000000). With "roads", only the merge alone and the two roads of a
// cumulative extract beside Whole File are run: each road's figure is given
// against the merge alone of as many records as well as against Whole File.
#include "BenchImport.h"
#include "app/forms/frmStatus.h"
#include "import/MergeFileScan.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/StudyMergeRunner.h"
#include "studydb/forms/StudyWiring.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace BenchImport;

namespace {

// The lines the grown file has after those of the file merged.
constexpr int GrownBy = 500;

// The process's peak resident memory so far, in MB.
double PeakMB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double Seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

qint64 ReportsIn(clsDB32API& db)
{
    QSqlQuery counted(db.connection());
    counted.exec(QStringLiteral("SELECT COUNT(*) FROM \"Report\""));
    counted.next();
    const qint64 reports = counted.value(0).toLongLong();
    counted.finish();
    return reports;
}

// The processor time the process has used so far, its threads together.
double ProcessSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The merge alone into a new study, opened again with a backup beside it (as
// the program opens a study) when `backup`; its seconds, and in *processor
// the processor time it took (which the other work on a busy machine changes
// less).
double MergeAlone(const QString& path, const QString& importPath, const clsMergeFormat& format,
    qint64 reports, bool backup, double* processor)
{
    QFile::remove(path);
    QFile::remove(StudyBackup::PathOf(path));
    {
        clsDB32API made;
        made.MakeVigitraxDatabase(path, 1.0f, QStringLiteral("Bench"), QString(), QString());
    }
    if (backup && !StudyBackup::Make(path))
        qFatal("cannot make the backup of %s", qPrintable(path));
    auto db = std::make_shared<clsDB32API>();
    if (!db->LoadSite(path))
        qFatal("cannot open the study %s", qPrintable(path));
    if (backup != QFileInfo::exists(StudyBackup::JournalPathOf(StudyBackup::PathOf(path))))
        qFatal(
            "the study %s was opened %s a journal", qPrintable(path), backup ? "without" : "with");
    QElapsedTimer timer;
    timer.start();
    const double cpuFrom = ProcessSeconds();
    db->MergeSampleData(importPath, format, QStringLiteral("Merged File"));
    const double seconds = Seconds(timer);
    *processor = ProcessSeconds() - cpuFrom;
    if (ReportsIn(*db) != reports)
        qFatal("the merge alone merged %lld of %lld reports", ReportsIn(*db), reports);
    db.reset();
    QFile::remove(path);
    QFile::remove(StudyBackup::PathOf(path));
    return seconds;
}

std::shared_ptr<clsDB32API> NewStudy(const QString& path)
{
    QFile::remove(path);
    auto db = std::make_shared<clsDB32API>();
    db->MakeVigitraxDatabase(path, 1.0f, QStringLiteral("Bench"), QString(), QString());
    if (!db->LoadSite(path))
        qFatal("cannot open the study %s", qPrintable(path));
    return db;
}

// Presses the wizard's Merge button on the open study; answers the seconds
// to the end of the progress window.
double PressMerge(frmMergeWizard& wizard)
{
    auto* merge = wizard.findChild<QPushButton*>(QStringLiteral("cmdMerge"));
    if (!merge || !merge->isEnabled())
        qFatal("the wizard's Merge button cannot be pressed");
    QElapsedTimer timer;
    timer.start();
    merge->click();
    const double seconds = Seconds(timer);
    if (frmStatus::isLoaded())
        qFatal("the progress window stayed: the merge told something to be read");
    return seconds;
}

// Writes the lines of `from` to `to` in the opposite order, reading `from`
// backwards a block at a time into one buffer: the memory of a block,
// whatever the file's size.
bool WriteReversed(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !out.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 Block = qint64(1) << 20;
    qint64 at = in.size();
    QByteArray block;
    block.reserve(2 * Block);
    QByteArray tail; // the start of a line whose beginning lies in the block before
    bool last = true;
    while (at > 0) {
        const qint64 size = std::min(Block, at);
        at -= size;
        block.resize(size);
        if (!in.seek(at) || in.read(block.data(), size) != size)
            return false;
        block += tail;
        if (last && block.endsWith('\n'))
            block.chop(1); // the last line's end, written again after it
        last = false;
        // The lines that begin in this block, the last first; the first is
        // whole only at the file's start.
        qsizetype end = block.size();
        for (qsizetype cut = block.lastIndexOf('\n', end - 1); cut >= 0;
             cut = cut > 0 ? block.lastIndexOf('\n', cut - 1) : -1) {
            if (out.write(block.constData() + cut + 1, end - cut - 1) != end - cut - 1
                || !out.putChar('\n'))
                return false;
            end = cut;
        }
        tail = block.left(end);
    }
    return out.write(tail + '\n') == tail.size() + 1;
}

void Line(const char* stage, double seconds, const char* reference, double referenceSeconds)
{
    if (reference[0] == '\0')
        std::printf("  %-28s %8.3f s\n", stage, seconds);
    else
        std::printf("  %-28s %8.3f s   %-34s %8.3f s  (%.2f x)\n", stage, seconds, reference,
            referenceSeconds, seconds / referenceSeconds);
}

// The seconds of the roads of a cumulative extract, each on a study that
// holds the file merged once.
struct Roads {
    double inPlace = 0;   // merged in place of the earlier file
    double notHeld = 0;   // only the records the study does not hold yet
    double wholeFile = 0; // merged whole
};

// The cumulative extract is the file's lines in the opposite order (read
// from `reversedPath`, written there first when it does not exist), every
// other one of an adverse event new to the study.
Roads RoadsOfCumulativeExtract(const QTemporaryDir& folder, const QString& importPath,
    const QString& reversedPath, const clsMergeFormat& format, qint64 reports)
{
    if (!QFile::exists(reversedPath) && !WriteReversed(importPath, reversedPath))
        qFatal("cannot write %s", qPrintable(reversedPath));
    const QString cumulativePath = folder.filePath(QStringLiteral("cumulative.csv"));
    {
        QFile from(reversedPath);
        QFile to(cumulativePath);
        if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(cumulativePath));
        for (qint64 line = 0; !from.atEnd(); ++line) {
            const QByteArray bytes = from.readLine();
            if (to.write(line % 2 == 0 ? bytes : "New " + bytes) <= 0)
                qFatal("cannot write %s", qPrintable(cumulativePath));
        }
    }
    QFile::remove(reversedPath);
    const auto roadFrom = [&](const char* name, const MergeStart& start, qint64 expected) {
        std::shared_ptr<clsDB32API> study = NewStudy(folder.filePath(QLatin1String(name)));
        study->MergeSampleData(importPath, format, QStringLiteral("Merged File"));
        MergeStart from = start;
        if (!from.replace.isEmpty()) {
            QSqlQuery merged(study->connection());
            merged.exec(QStringLiteral("SELECT MAX(\"ID\") FROM \"Edits\" WHERE \"EditType\" = 3"));
            merged.next();
            from.replace = {merged.value(0).toInt()};
        }
        QElapsedTimer took;
        took.start();
        study->MergeSampleData(cumulativePath, format, QStringLiteral("Merged File"), from);
        const double seconds = Seconds(took);
        if (ReportsIn(*study) != expected)
            qFatal("%s: %lld reports, not %lld", name, ReportsIn(*study), expected);
        // Closed first: a study removed while open is saved aside as one lost.
        study.reset();
        QFile::remove(folder.filePath(QLatin1String(name)));
        return seconds;
    };
    Roads roads;
    MergeStart replace;
    replace.replace = {0};
    roads.inPlace = roadFrom("in-place.vxs", replace, reports);
    MergeStart onlyNew;
    onlyNew.onlyNotHeld = true;
    roads.notHeld = roadFrom("not-held.vxs", onlyNew, reports + reports / 2);
    roads.wholeFile = roadFrom("whole.vxs", MergeStart {}, 2 * reports);
    QFile::remove(cumulativePath);
    return roads;
}

// The roads beside the merge alone of as many records (the file merged into
// a new study), and beside Whole File.
void PrintRoads(const Roads& roads, double alone)
{
    const auto road = [&](const char* stage, double seconds) {
        std::printf("  %-28s %8.3f s   %-34s %8.3f s  (%.2f x)   %-10s %8.3f s  (%.2f x)\n", stage,
            seconds, "merge alone", alone, seconds / alone, "Whole File", roads.wholeFile,
            seconds / roads.wholeFile);
    };
    road("In place of the earlier file", roads.inPlace);
    road("Only the records not held", roads.notHeld);
    Line("Whole File", roads.wholeFile, "merge alone", alone);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    // The wizard keeps its format and window places in the settings: those
    // of a folder of the run's own, never the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
    qputenv("HOME", QFile::encodeName(folder.path()));
    QApplication app(argc, argv);
    const qint64 reports = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const bool roadsOnly = argc > 2 && QByteArray(argv[2]) == "roads";
    if (!folder.isValid() || reports <= 0 || (argc > 2 && !roadsOnly))
        qFatal("usage: bench_MergeRoad [reports] [roads]");
    UseReports(reports);
    const QString importPath = folder.filePath(QStringLiteral("reports.csv"));
    const qint64 size = WriteImportFile(importPath, reports);
    qint64 lines = 0;
    const double read = CountLines(importPath, lines);
    std::printf("%lld reports, import file %lld MB\n", reports, size >> 20);

    const clsMergeFormat format = Format();
    const QString formatPath = folder.filePath(QStringLiteral("bench.fmt"));
    if (format.SaveToFile(formatPath, true))
        qFatal("cannot save the format to %s", qPrintable(formatPath));

    // The read before the merge, on its own.
    QElapsedTimer timer;
    timer.start();
    MergeFileScan::Result scanned;
    MergeFileScan::Progress progress;
    // As the wizard asks it: the counts, and the dates for their order.
    MergeFileScan::Request plain = MergeFileScan::ForMerge(importPath, format, {});
    plain.dateOrder = DateOrderLook::ReadingOf(format);
    if (!MergeFileScan::Run(plain, scanned, progress))
        qFatal("the read before the merge stopped");
    const double before = Seconds(timer);
    if (progress.read.load() != size)
        qFatal(
            "the read before the merge stopped at %lld of %lld bytes", progress.read.load(), size);

    // The merge alone, and its raw reference.
    double alone = 0;
    {
        const std::shared_ptr<clsDB32API> db
            = NewStudy(folder.filePath(QStringLiteral("alone.vxs")));
        timer.restart();
        db->MergeSampleData(importPath, format, QStringLiteral("Merged File"));
        alone = Seconds(timer);
        if (ReportsIn(*db) != reports)
            qFatal("the merge alone merged %lld of %lld reports", ReportsIn(*db), reports);
    }
    if (roadsOnly) {
        PrintRoads(RoadsOfCumulativeExtract(folder, importPath,
                       folder.filePath(QStringLiteral("reversed.csv")), format, reports),
            alone);
        return 0;
    }
    // The same merge with and without the session's journal, in turn, the
    // one first that went second before, each after the disk took what the
    // one before wrote: neither pays for the other's writing.
    double journaled = 1e300, unjournaled = 1e300;
    double journaledCpu = 1e300, unjournaledCpu = 1e300;
    for (int round = 0; round < 6; ++round) {
        for (const bool journal : {round % 2 == 1, round % 2 == 0}) {
            ::sync();
            double cpu = 0;
            const double wall = MergeAlone(folder.filePath(journal ? QStringLiteral("journaled.vxs")
                                                                   : QStringLiteral("plain.vxs")),
                importPath, format, reports, journal, &cpu);
            double& fastest = journal ? journaled : unjournaled;
            double& leastCpu = journal ? journaledCpu : unjournaledCpu;
            fastest = std::min(fastest, wall);
            leastCpu = std::min(leastCpu, cpu);
        }
    }
    // The German road, on a German desktop.
    const QLocale desktop;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString germanPath = folder.filePath(QStringLiteral("berichte.csv"));
    const qint64 germanSize = WriteGermanImportFile(germanPath, reports);
    timer.restart();
    MergeFileScan::Result germanScan;
    MergeFileScan::Progress germanProgress;
    MergeFileScan::Request german = MergeFileScan::ForMerge(germanPath, GermanFormat(), {});
    german.dateOrder = DateOrderLook::ReadingOf(GermanFormat());
    if (!MergeFileScan::Run(german, germanScan, germanProgress))
        qFatal("the read before the merge of the German file stopped");
    const double germanBefore = Seconds(timer);
    if (germanProgress.read.load() != germanSize || !germanScan.tally.looksGrouped())
        qFatal("the read before the merge of the German file stopped at %lld of %lld bytes, its "
               "counts looking %s",
            germanProgress.read.load(), germanSize,
            germanScan.tally.looksGrouped() ? "grouped" : "not grouped");
    double germanAlone = 0;
    {
        clsMergeFormat asGerman = GermanFormat();
        asGerman.NumberLanguage = QLocale().name();
        const std::shared_ptr<clsDB32API> db
            = NewStudy(folder.filePath(QStringLiteral("german.vxs")));
        timer.restart();
        db->MergeSampleData(germanPath, asGerman, QStringLiteral("Merged File"));
        germanAlone = Seconds(timer);
        if (ReportsIn(*db) != reports)
            qFatal("the German merge alone merged %lld of %lld reports", ReportsIn(*db), reports);
    }
    QLocale::setDefault(desktop);
    QFile::remove(germanPath);

    double rawLoad = 0, rawIndex = 0;
    const QString rawStudy = folder.filePath(QStringLiteral("raw.vxs"));
    const double raw = RawInsert(rawStudy, reports, rawLoad, rawIndex);
    QFile::remove(rawStudy);

    // The road, through the program's own windows and relay.
    StudyWiring::installWindows();
    double now = 0;
    frmStatus::setClock([&now] { return now += 10; }); // no closing countdown
    const std::shared_ptr<clsDB32API> db = NewStudy(folder.filePath(QStringLiteral("road.vxs")));
    DBWrapper().setClsDB32(db);
    ScriptedPrompts prompts;
    double road = 0, again = 0, grownAsked = 0, grownRest = 0, reversedAsked = 0;
    const QString reversedPath = folder.filePath(QStringLiteral("reversed.csv"));
    {
        StudyMergeRunner runner(DBWrapper());
        auto* wizard = new frmMergeWizard(nullptr);
        wizard->setMyDB(&runner);
        wizard->show();
        prompts.chooseFile(formatPath);
        wizard->findChild<QPushButton*>(QStringLiteral("cmdRestoreSettings"))->click();
        prompts.chooseFile(importPath);
        wizard->findChild<QPushButton*>(QStringLiteral("cmdSelect"))->click();
        QCoreApplication::processEvents();
        road = PressMerge(*wizard);
        if (ReportsIn(*db) != reports || !prompts.shown.isEmpty())
            qFatal("the road merged %lld of %lld reports, asking %lld questions", ReportsIn(*db),
                reports, qint64(prompts.shown.size()));
        prompts.answer(Prompt::Yes);
        again = PressMerge(*wizard);
        if (ReportsIn(*db) != 2 * reports || prompts.titles() != QStringList {"Merged Before"})
            qFatal("merged again: %lld of %lld reports, questions %s", ReportsIn(*db), 2 * reports,
                qPrintable(prompts.titles().join(", ")));

        // Last month's file and this month's lines, under a new name.
        const QString grownPath = folder.filePath(QStringLiteral("grown.csv"));
        {
            QFile from(importPath);
            QFile::remove(grownPath);
            if (!from.open(QIODevice::ReadOnly) || !QFile::copy(importPath, grownPath))
                qFatal("cannot copy the import file to %s", qPrintable(grownPath));
            QByteArray added;
            // This month's reports: of adverse events new to the study.
            for (int line = 0; line < GrownBy && !from.atEnd(); ++line)
                added += "New " + from.readLine();
            QFile grown(grownPath);
            if (!grown.open(QIODevice::Append) || grown.write(added) != added.size())
                qFatal("cannot add lines to %s", qPrintable(grownPath));
        }
        prompts.chooseFile(grownPath);
        wizard->findChild<QPushButton*>(QStringLiteral("cmdSelect"))->click();
        QCoreApplication::processEvents();
        prompts.answer(Prompt::Cancel);
        grownAsked = PressMerge(*wizard);
        const QString follow = QLocale().toString(GrownBy) + QStringLiteral(" lines follow");
        if (ReportsIn(*db) != 2 * reports || prompts.shown.size() != 2
            || !prompts.shown.last().text.contains(follow))
            qFatal("the grown file: %lld of %lld reports, questions %s", ReportsIn(*db),
                2 * reports, qPrintable(prompts.titles().join(", ")));
        prompts.answer(Prompt::No);
        grownRest = PressMerge(*wizard);
        if (ReportsIn(*db) != 2 * reports + GrownBy || prompts.shown.size() != 3)
            qFatal("the grown file's rest: %lld of %lld reports, questions %s", ReportsIn(*db),
                2 * reports + GrownBy, qPrintable(prompts.titles().join(", ")));

        // The same lines in the opposite order.
        if (!WriteReversed(importPath, reversedPath))
            qFatal("cannot write %s", qPrintable(reversedPath));
        prompts.chooseFile(reversedPath);
        wizard->findChild<QPushButton*>(QStringLiteral("cmdSelect"))->click();
        QCoreApplication::processEvents();
        prompts.answer(Prompt::Cancel);
        reversedAsked = PressMerge(*wizard);
        if (ReportsIn(*db) != 2 * reports + GrownBy || prompts.shown.size() != 4
            || !prompts.shown.last().text.contains(QStringLiteral("The study already holds")))
            qFatal("the reversed file: %lld of %lld reports, questions %s", ReportsIn(*db),
                2 * reports + GrownBy, qPrintable(prompts.titles().join(", ")));
        wizard->setMyDB(nullptr);
        delete wizard;
    }
    DBWrapper().setClsDB32(nullptr);

    // The question's look-up, the file's digests taken beforehand as the read
    // before the merge takes them.
    MergeFileScan::Result digested;
    MergeFileScan::Progress digesting;
    if (!MergeFileScan::Run(
            MergeFileScan::ForMerge(importPath, format, db->MergeEarlierParts(importPath)),
            digested, digesting))
        qFatal("the read for the digests stopped");
    timer.restart();
    const std::optional<MergeLog::EarlierMerge> earlier = db->EarlierMerge(importPath, &digested);
    const double lookUp = Seconds(timer);
    if (!earlier || earlier->records != 2 * reports || earlier->times != 2)
        qFatal("the look-up found no earlier merge of all %lld reports twice", reports);
    timer.restart();
    {
        QSqlQuery counted(db->connection());
        counted.prepare(QStringLiteral("SELECT COUNT(*) FROM \"Report\" WHERE \"BatchID\" = ?"));
        counted.bindValue(0, earlier->batchID);
        if (!counted.exec() || !counted.next() || counted.value(0).toLongLong() != reports)
            qFatal("the count in the reports is not %lld", reports);
    }
    const double scan = Seconds(timer);

    // The look-up of the reversed file's sample alone.
    MergeFileScan::Result sampled;
    MergeFileScan::Progress sampling;
    MergeFileScan::Request sampleRequest = MergeFileScan::ForMerge(reversedPath, format, {});
    sampleRequest.sample = true;
    if (!MergeFileScan::Run(sampleRequest, sampled, sampling))
        qFatal("the read of the reversed file stopped");
    timer.restart();
    // As the merge wizard looks, beside the window's thread.
    const std::optional<RecordsHeld::Look> held
        = db->RecordsHeldOf(sampled.sample, format, [](double) { return true; });
    const double look = Seconds(timer);
    if (!held || !held->most())
        qFatal("the look found %lld of %lld records held", held ? held->held : 0,
            held ? held->records : 0);

    const Roads roads = RoadsOfCumulativeExtract(folder, importPath, reversedPath, format, reports);

    Line("read (wc -l)", read, "", 0);
    Line("read before the merge", before, "read (wc -l)", read);
    Line("merge alone", alone, "raw load, then index", raw);
    Line("Merge to done", road, "merge alone and the read before", alone + before);
    Line("Merge again", again, "merge alone and the read before", alone + before);
    Line("Grown file, asked", grownAsked, "read before the merge", before);
    Line("Grown file, the rest", grownRest, "read before the merge", before);
    Line("Reversed file, asked", reversedAsked, "read before the merge", before);
    Line("Records held look", look, "merge alone", alone);
    PrintRoads(roads, alone);
    Line("Merged Before count", lookUp, "count in the reports", scan);
    Line("German read before the merge", germanBefore, "read before the merge (plain)", before);
    Line("merge alone, journal", journaled, "merge alone, no journal", unjournaled);
    Line("  processor time", journaledCpu, "  processor time", unjournaledCpu);
    Line("German merge alone", germanAlone, "merge alone", alone);
    std::printf(
        "  the read before the merge is %.1f %% of the merge alone\n", 100.0 * before / alone);
    std::printf("  the records held look is %.1f %% of the merge alone\n", 100.0 * look / alone);
    std::printf("  the journal adds %.1f %% to the merge alone (%.1f %% to its processor time)\n",
        100.0 * (journaled - unjournaled) / unjournaled,
        100.0 * (journaledCpu - unjournaledCpu) / unjournaledCpu);
    std::printf("  the German read before the merge is %.1f %% of its merge alone\n",
        100.0 * germanBefore / germanAlone);
    std::printf("  peak resident memory %.1f MB   import file %.1f MB\n", PeakMB(),
        double(size) / (1 << 20));
    return 0;
}
