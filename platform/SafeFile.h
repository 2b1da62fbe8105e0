// SafeFile: a file written whole or not at all, for every file the program
// writes for the user or for its engines (exports, PDFs, plot documents,
// settings files, selection lists, engine input files).
//
// The bytes go to a hidden temporary beside the target,
// ".<name>.vigitrax-part-XXXXXX", held locked while it is written. Every write is
// checked (a short write is carried on until the system says why it stopped),
// and commit() flushes, syncs the file to the disk and closes it, checking
// each step, before the temporary is renamed over the target (a large file
// replaced is exchanged with it and removed on a thread of its own, so that
// the writer does not wait while the system frees its blocks). A failure at
// any step removes the temporary and leaves the target byte for byte as it
// was; errorNumber() and errorText() then give the first failure's errno and
// its reason (FileErrors), e.g. "Disk full". Writes after a failure are
// refused, so a caller may check once at the end.
//
// Links follow the program's one rule (RegularFile.h): at a name the user chose,
// a target that is a symbolic link is replaced where the link points; at a name
// the program gives its own files (NamedBy::Program) a link is never written
// through: open() and commit() refuse it with FileErrors::SymbolicLink and
// leave it as it is. A target that is there but is no regular file (a FIFO, a
// device, a folder, or a link to one) is never replaced: open() and commit()
// refuse it with FileErrors::NotRegularFile ("it is not a regular file") and
// leave it as it was. Nor is the file of the study open here, by any name (its
// own, a link to it, another hard link of it): open() and commit() refuse it
// with FileErrors::OpenStudyFile, whose reason names the study
// (StudyFileGuard). An existing target's permissions go to the new file; a new file gets the
// ordinary ones (the user's umask applies), never a temporary's owner-only ones.
//
// Writers killed while writing leave their temporaries behind; opening a
// SafeFile removes those of its own target, RemoveStaleTemporaries those
// of a whole folder, and each start of the program those of the folders where
// it wrote a file the user named (WrittenFolders). Only files of that name
// pattern, which no user would choose, are looked at, and only those whose
// writer is gone (the lock is free) are removed, so two programs writing beside
// each other never remove each other's files, and a user's own hidden files
// are never touched.
#pragma once

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

class SafeFile : public QIODevice {
public:
    // syncToDisk false skips the sync of commit(), for working files that every
    // run makes again (the engine inputs): a crash loses nothing a user keeps,
    // and syncing a large file would cost the run seconds. Every write, the
    // close and the rename are checked all the same.
    explicit SafeFile(
        const QString& target, NamedBy namedBy = NamedBy::User, bool syncToDisk = true);
    ~SafeFile() override; // a file not committed is discarded

    // Opens for writing (the only mode): makes the temporary. False with the
    // reason in errorText() when it cannot be made.
    [[nodiscard]] bool open(OpenMode mode = WriteOnly) override;
    // Puts the whole file in place; false (target unchanged) on any failure.
    [[nodiscard]] bool commit();
    // Whether commit() syncs the file to the disk, for a writer that learns
    // only at its end whether the file must wait for the disk (an export the
    // user cancelled is put in place at once, the system writing it later).
    void setSyncToDisk(bool sync) { m_sync = sync; }
    // Drops what was written; the target stays as it was.
    void discard();
    // Closing without commit() discards.
    void close() override;

    [[nodiscard]] bool isSequential() const override { return true; }

    [[nodiscard]] QString fileName() const { return m_target; } // the target, as given
    [[nodiscard]] int errorNumber() const { return m_error; } // errno of the first failure, 0 none
    [[nodiscard]] QString errorText() const;                  // its reason; "" when none

    // Writes bytes as the whole of target. False with the reason in *reason
    // (when given) on failure, the target then unchanged.
    [[nodiscard]] static bool Write(const QString& target, QByteArrayView bytes,
        QString* reason = nullptr, NamedBy namedBy = NamedBy::User);

    // Writes a copy of source as the whole of target, read a block at a time. Only a
    // regular source is read (a FIFO is never waited on) and only a regular target is
    // replaced, as Write does. False with the reason in *reason (when given) on failure:
    // the target then unchanged, no temporary left.
    [[nodiscard]] static bool Copy(
        const QString& source, const QString& target, QString* reason = nullptr);

    // For a work file the program writes in place under a name of its own and then renames
    // (plot.tmp): opens path for writing from its start, made when missing, without
    // waiting (a FIFO would wait for a reader) and only when it is a regular file, which
    // is emptied. 0 when open in file, else the errno, FileErrors::NotRegularFile for a
    // FIFO, a device or a folder, or FileErrors::SymbolicLink for a link: each is left as
    // it was.
    [[nodiscard]] static int OpenInPlace(QFile& file, const QString& path);

    // Removes the stale temporaries in the folder (of any target), or, with a
    // target's name, those of that target only. Answers how many temporaries
    // stay: those still written, and those that could not go.
    static int RemoveStaleTemporaries(const QString& folder, const QString& targetName = {});

protected:
    [[nodiscard]] qint64 readData(char*, qint64) override { return -1; }
    [[nodiscard]] qint64 writeData(const char* data, qint64 size) override;

private:
    [[nodiscard]] bool fail(int error);
    [[nodiscard]] bool writeAll(const char* data, qint64 size);
    [[nodiscard]] bool flushBuffer();
    void removeTemporary();

    QString m_target;    // as given, for messages
    NamedBy m_namedBy;   // who named it, which says what a link there is
    QString m_real;      // the file replaced (a link's end)
    QString m_temporary; // the hidden file written
    bool m_sync = true;  // commit() syncs the file to the disk
    int m_fd = -1;
    int m_error = 0;
    QByteArray m_buffer; // small writes gathered into blocks
};
