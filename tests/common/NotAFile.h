// NotAFile: what can stand where the program expects a file, for the tests of its
// readers and writers: a FIFO, a link to a device node, a folder, and a link to a
// regular file (the one kind that is read and written through). The device is a node
// the test makes in its own folder (the null device's numbers) when it may, so that a
// writer that fails the test replaces that node and never the system's; otherwise a link
// to /dev/null, which a test without the right to make a node cannot replace either.
#pragma once

#include <QByteArray>
#include <QString>

namespace NotAFile {

enum class Kind { Fifo, DeviceLink, Folder, FileLink };

// Puts a thing of the kind at path; a FileLink points to path + ".real", which gets
// bytes. A failure fails the test (call through QVERIFY).
bool Make(Kind kind, const QString& path, const QByteArray& bytes = {});

// What is at path now: its type and identity, and for a link what the link's end is,
// bytes and all for a regular file. Equal before and after: left as it was.
QByteArray State(const QString& path);

// The rows "FIFO", "link to a device" and "folder" of a column "kind" (a Kind as int),
// with "link to a file" too when withFileLink.
void AddRows(bool withFileLink = false);

} // namespace NotAFile
