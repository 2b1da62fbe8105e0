// LeftoverFile: the leftover file (.REC) of one merge, the lines it does not
// take, byte for byte as read plus CR LF. Private to the merge
// (clsDB32API_Merge*.cpp).
#pragma once

#include "app/FileUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// The leftover file of one merge: named at its first line, opened for each
// line (so a half-finished merge leaves whole lines). Its messages go to the
// merge's alert.
class LeftoverFile {
public:
    using Alert = std::function<void(const QString& text, qint16& cancel)>;
    LeftoverFile(Alert alert, const QString& importFile);

    QString name;     // full path once named, "" before and after an empty file is removed
    qint32 count = 0; // lines written to the file

    // False, after the failure message, when the line could not be written.
    [[nodiscard]] bool append(const QByteArray& line, qint16& cancel);

    // A line too long to be held, written as it is read: its first part
    // opens it, its line end finishes it, and a line abandoned before its end
    // (or one a part of which could not be written) leaves nothing in the
    // file. False, after the failure message, when a part could not be written.
    [[nodiscard]] bool appendPart(QByteArrayView part, qint16& cancel);
    [[nodiscard]] bool endLine(qint16& cancel);
    void abandonLine() { open.reset(); }

    // The finishing steps: the file stays only when it holds something.
    void finish();

    // The message of a leftover file that could not be written, with the
    // reason.
    [[nodiscard]] static QString failureText(const QString& name, int error);

private:
    // Names the file at its first line.
    void named();
    // Tells the file once its first line is in it whole: a long line a
    // Cancel stops leaves no file, and none is told.
    void announce(qint16& cancel);
    [[nodiscard]] bool failed(int error, qint16& cancel);

    Alert alert;
    QString importFile;
    std::optional<FileUtils::AppendInParts> open; // the long line being written
};
