// MergeRecordCut: one line of an import file cut into a report record, as the
// merge cuts it -- from its bytes where MergeLineCutter can settle it, else by
// the plain path (ParseLabData) on the decoded line. The merge and the look
// for records the study holds already cut lines the same way, so that a line
// means the same record to both.
#pragma once

#include "import/MergeLineCutter.h"
#include "import/ParseLabData.h"
#include "import/clsMergeFormat.h"

#include <QByteArrayView>
#include <QString>

class MergeRecordCut {
public:
    // The format must outlive the cut.
    explicit MergeRecordCut(const clsMergeFormat& format);

    // Cuts the line (without its line end): true when it is a valid record,
    // which record() then holds until the next cut. The study refuses nothing
    // here; a failure of the cut itself is thrown.
    [[nodiscard]] bool cut(QByteArrayView line);
    [[nodiscard]] const MergeLineCutter::Record& record() const { return cutRecord; }
    // Why the plain path refused the line; "" when it did not, or when the
    // line was cut from its bytes.
    [[nodiscard]] const QString& error() const { return refusal; }

    // A line of nothing but blanks (or nothing): no record, and no leftover
    // either.
    [[nodiscard]] static bool Blank(QByteArrayView line);

private:
    const clsMergeFormat& format;
    // Most lines are cut from their bytes; the others are decoded and cut as
    // text. These are kept from line to line, their buffers reused.
    MergeLineCutter cutter;
    MergeLineCutter::Record cutRecord; // the record as cut, by either path
    ParseLabData::RecordFields fields; // the fields the plain path cut
    QString refusal;                   // why the plain path refused the line
};
