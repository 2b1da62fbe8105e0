// MergeTestSupport: what the merge tests share: the mixed fixture file and its
// lines, a merge run that gathers what the merge told, reads of the study's
// rows and of the files left beside the import file, import files made to
// size, failures of the file layer on demand, and the study each test case
// merges into.
#pragma once

#include "StudyFixture.h"
#include "WorkFolder.h"
#include "import/clsMergeFormat.h"
#include "studydb/clsDB32API.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace MergeTests {

// The fixture's lines: six are merged, five go to the leftover file, one is
// blank.
extern const QList<int> FixtureMerged;
extern const QList<int> FixtureLeftover;

// The fixture file's bytes.
QByteArray fixtureBytes();
// The fixture's lines, without their ends (UTF-8 bytes).
QList<QByteArray> fixtureLines();
// The lines, each followed by end.
QByteArray joinLines(const QList<QByteArray>& lines, const QByteArray& end);
// The lines of those numbers (counted from 1), each followed by CR LF.
QByteArray linesOf(const QList<QByteArray>& lines, const QList<int>& numbers);
QByteArray toLatin1(const QByteArray& utf8);

// What the merge told through the signals.
struct Told {
    QStringList progress;
    QStringList alerts;
    QStringList infos;
    QList<float> percents;
    QStringList all; // every message in order, with its kind
};

// Runs a merge, from where start says. cancelBeforeLine > 0 answers Cancel
// with `code` just before that line (counted from 1) is read.
Told merge(clsDB32API& db, const QString& file, int cancelBeforeLine = 0, qint16 code = 0,
    const clsMergeFormat& format = StudyFixture::csvFormat(), const MergeStart& start = {});
// Runs a merge that a failure of the study stops: the failure's words, or ""
// when the merge ended without one.
QString mergeFailure(clsDB32API& db, const QString& file);

QStringList column(clsDB32API& db, const QString& sql);
int count(clsDB32API& db, const QString& table);
// Every row of every table a merge touches, as text.
QStringList snapshot(clsDB32API& db);
// The settings of the study's first edit-log row: the first merge's log.
QString mergeLogOf(clsDB32API& db);

QStringList filesLike(const QString& folder, const QString& pattern);
// The lines of a file that hold something (none for a missing file).
QList<QByteArray> filledLines(const QString& file);

// A file of `lines` records with distinct adverse events, every tenth line one
// that fails; bad gets the failing lines.
QByteArray recordsWithBadLines(int lines, QList<QByteArray>& bad);
// Valid lines of five adverse events and seven drugs in January 2001: the
// study's names and dates stay few, so a long merge grows by its reports.
QByteArray fewNamesLines(int lines);

// A failing file layer step for the files ending in `suffix`, from its
// `failFrom`th use on (counted from 1).
void failAppendsFrom(const QString& suffix, int failFrom);
// Runs act once the merge has written its continuation file, before the
// study records the merge's end.
void whenContinuationWritten(std::function<void()> act);

// The study a test case merges into, made new for each case, in a folder of
// its own where the import files go too.
class MergeStudy {
protected:
    // Makes the folder and the study, and opens it; false when one of them
    // could not be made.
    bool freshStudy();
    // Opens the study afresh, the object before it closed first, as the next
    // start of the program does.
    bool openStudy();
    // Writes an import file into the folder.
    QString writeImport(const QString& name, const QByteArray& bytes);

    WorkFolder work;
    std::unique_ptr<clsDB32API> db;
    QString studyPath;
};

} // namespace MergeTests
