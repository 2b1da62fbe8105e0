// StudyFileGuard: the file of the study open in this process, which nothing the
// program writes for the user or for its runs (a plot document, an export, a
// print to file, a settings file, an engine's or a result's file) may land
// in, by whatever name it is reached: the study's own, a symbolic link to it
// or another hard link of it. The writers of the file layer (SafeFile, a
// write through RegularFile::Open, FileUtils::ReplaceFile) look at the file
// they would write or replace, by its device and inode, and refuse the open
// study's with FileErrors::OpenStudyFile, whose reason names the study.
#pragma once

#include <QString>

#include <sys/stat.h>

namespace StudyFileGuard {

// The study at path is open here on the file with that device and inode,
// from now until Release.
void Hold(const QString& path, quint64 device, quint64 inode);
void Release(quint64 device, quint64 inode);

// The path of the open study whose file `info` describes; "" for any other.
[[nodiscard]] QString StudyOf(const struct stat& info);
// The path of the open study whose file path leads to now (links followed;
// with followLinks false, a link is no study's file); "" for any other, and
// when there is nothing at path.
[[nodiscard]] QString StudyAt(const QString& path, bool followLinks = true);
// The open study's path; "" when none is held.
[[nodiscard]] QString HeldStudy();

} // namespace StudyFileGuard
