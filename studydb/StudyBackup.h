// StudyBackup: the copy of a study kept beside it while it is open, so that a
// session that ends badly can be undone: "<study without extension>.BSS".
//
// A backup is a consistent copy made through SQLite's online backup from a
// connection on the study, so a journal left by a crashed session is rolled back
// before a page is copied; a raw copy of the file would take the half-written
// pages without the journal that undoes them. The copy is written under a short
// temporary name in the study's folder and renamed into place, so a copy cut
// short is never taken for a backup.
//
// Studies that differ only in their extension ("trial.VXS", "trial.v2") share
// one backup name. Each backup therefore records the full file name of the
// study it belongs to, and a study only ever offers, replaces or deletes its own
// backup: another study's backup (or any other file of that name) is left alone.
#pragma once

#include <QString>

namespace StudyBackup {

// The backup path of a study: its path without extension, then ".BSS".
QString PathOf(const QString& studyPath);

enum class Kind {
    None,    // no file at the backup path, or the study itself is named like its backup
    Own,     // a backup made from this study
    Foreign, // a backup of another study, or a file that is no backup at all
};
Kind KindOf(const QString& studyPath);

// Makes (or replaces) the study's own backup. False, with the reason, when no
// backup could be made; a foreign file at the backup path is never replaced.
bool Make(const QString& studyPath, QString* reason = nullptr);

// True when the study's backup can take the study's place: it is whole (SQLite's
// integrity check passes), it holds every table of a study, and it belongs to
// this study. Otherwise false with the reason.
bool Check(const QString& studyPath, QString* reason);

// After the backup has been renamed over its study: the study no longer carries
// the record of whose backup it was.
void Adopted(const QString& studyPath);

// Deletes the study's own backup; any other file at the backup path stays.
void RemoveOwn(const QString& studyPath);

} // namespace StudyBackup
