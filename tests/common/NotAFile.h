// NotAFile: what can stand where the program expects a file, for the tests of its
// readers and writers: a FIFO, a link to a device node, a folder, and a link to a
// regular file (the one kind that is read and written through). The device is a node
// the test makes in its own folder (the null device's numbers), so that a writer that
// fails the test replaces that node and never the machine's; no test links into /dev. A
// test without the right to make a node skips the case, saying so (MAKE_NOT_A_FILE).
#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

namespace NotAFile {

enum class Kind { Fifo, DeviceLink, Folder, FileLink };

// Puts a thing of the kind at path; a FileLink points to path + ".real", which gets
// bytes. A failure fails the test (call through QVERIFY, or MAKE_NOT_A_FILE).
bool Make(Kind kind, const QString& path, const QByteArray& bytes = {});

// Makes a character device node at path with the given numbers (those of a device of
// the machine's, e.g. 1, 7 for one that is always full): "" when made, else why not.
QString MakeDevice(const QString& path, unsigned major, unsigned minor);

// Why a thing of the kind cannot be put at path in this test run, "" when it can: a link
// to a device needs a node the test may not have the right to make.
QString Unavailable(Kind kind, const QString& path, const QByteArray& bytes = {});

// What is at path now: its type and identity, and for a link what the link's end is,
// bytes and all for a regular file. Equal before and after: left as it was.
QByteArray State(const QString& path);

// The rows "FIFO", "link to a device" and "folder" of a column "kind" (a Kind as int),
// with "link to a file" too when withFileLink.
void AddRows(bool withFileLink = false);

} // namespace NotAFile

// Puts a thing of the kind at a path (NotAFile::Make's arguments) in a test function:
// skips the test, saying why, where the thing cannot be made in this run, and fails it
// where the making fails.
#define MAKE_NOT_A_FILE(kind, ...)                                                                 \
    do {                                                                                           \
        const NotAFile::Kind notAFileKind_ = (kind);                                               \
        if (const QString why_ = NotAFile::Unavailable(notAFileKind_, __VA_ARGS__);                \
            !why_.isEmpty())                                                                       \
            QSKIP(qPrintable(why_));                                                               \
        QVERIFY(NotAFile::Make(notAFileKind_, __VA_ARGS__));                                       \
    } while (false)
