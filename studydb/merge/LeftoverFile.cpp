// LeftoverFile: the leftover file of one merge.
#include "studydb/merge/LeftoverFile.h"

#include "platform/FileErrors.h"

#include <QFileInfo>

#include <cerrno>

// The alert is moved in and the import file copied; the leftover file itself is only named later,
// at its first line.
LeftoverFile::LeftoverFile(Alert alert, const QString& importFile)
    : alert(std::move(alert)), importFile(importFile)
{
}

QString LeftoverFile::failureText(const QString& name, int error)
{
    return QStringLiteral("Couldn't write the file ") + name
        + QStringLiteral(" for saving a leftover record: ") + FileErrors::Text(error)
        + QLatin1Char('.');
}

bool LeftoverFile::append(const QByteArray& line, qint16& cancel)
{
    // The name is made before writing so that the failure message can name the file; if no name
    // could be made, ENOENT is reported instead.
    named();
    // The line goes in whole or not at all, so the file never ends in
    // part of a record.
    const int error
        = name.isEmpty() ? ENOENT : FileUtils::AppendWhole(name, line + QByteArray("\r\n"));
    if (error) {
        alert(failureText(name, error), cancel);
        return false;
    }
    // The count is raised before announce, so that the message about the file goes out exactly
    // once, when the first line is whole.
    ++count;
    announce(cancel);
    return true;
}

bool LeftoverFile::appendPart(QByteArrayView part, qint16& cancel)
{
    // Only the first part of a line names and opens the file; later parts reuse the same open
    // writer.
    if (!open) {
        named();
        if (name.isEmpty())
            return failed(ENOENT, cancel);
        open.emplace(name);
        if (open->error())
            return failed(open->error(), cancel);
    }
    // A failed write resets the writer through failed, so the next part starts a fresh line.
    return open->write(part) || failed(open->error(), cancel);
}

bool LeftoverFile::endLine(qint16& cancel)
{
    if (!appendPart("\r\n", cancel))
        return false;
    // The writer is finished and then reset even when finishing fails, so the next line always
    // opens anew.
    const int error = open->finish();
    open.reset();
    if (error)
        return failed(error, cancel);
    ++count;
    announce(cancel);
    return true;
}

void LeftoverFile::finish()
{
    // A file that holds nothing is deleted and its name cleared, so callers see an empty name as
    // if no file had been made.
    if (!name.isEmpty() && QFileInfo(name).size() == 0) {
        FileUtils::DeleteFileIfExists(name);
        name.clear();
    }
}

void LeftoverFile::named()
{
    if (name.isEmpty())
        name = FileUtils::MakeUniqueFileName(importFile, QStringLiteral("rec"));
}

void LeftoverFile::announce(qint16& cancel)
{
    if (count != 1)
        return;
    alert(QStringLiteral("Leftover records are being saved to the file ") + name
            + QStringLiteral("."),
        cancel);
}

bool LeftoverFile::failed(int error, qint16& cancel)
{
    // Dropping the writer abandons the line in progress before the message is shown.
    open.reset();
    alert(failureText(name, error), cancel);
    return false;
}
