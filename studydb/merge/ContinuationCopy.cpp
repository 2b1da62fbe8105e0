// ContinuationCopy: the unread lines of an import file copied, a long line
// piece by piece.
#include "studydb/merge/ContinuationCopy.h"

#include "import/ImportTextReader.h"
#include "import/OwnCsvExport.h"
#include "platform/SafeFile.h"

namespace ContinuationCopy {

namespace {

// Bytes copied between two tellings of a copy that is shown.
constexpr qint64 GoingBytes = qint64(1) << 16;

// Whether the import file begins with the heading of the program's own CSV
// export and the copy from offset `from` leaves that line out: the heading is
// all that tells the export's columns, so the continuation file begins with it
// too, and is merged as the export is.
bool headingLeftOut(ImportTextReader& reader, qint64 from)
{
    QByteArrayView first;
    return from > reader.dataStart() && reader.seek(reader.dataStart())
        && reader.readLineBytes(first) && OwnCsvExport::IsHeadingLine(first);
}

} // namespace

bool writeContinuation(ImportTextReader& reader, const QString& name, qint64 from,
    const QSet<qint64>& skip, QString* reason, CopiedPart* part, const Going& going)
{
    // To the file's present end: lines added while the merge ran were not
    // merged either.
    reader.stopAtOpenedSize(false);
    SafeFile rest(name);
    if (!rest.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = rest.errorText();
        return false;
    }
    QByteArrayView bytes;
    const auto write = [&rest](QByteArrayView piece) {
        return rest.write(piece.data(), piece.size()) == piece.size();
    };
    bool copied = true;
    if (headingLeftOut(reader, from))
        copied = write(OwnCsvExport::HeadingLine().toLatin1()) && write("\r\n");
    copied = copied && reader.seek(from);
    if (part)
        *part = CopiedPart {from, false};
    qint64 tellAt = from;
    while (copied) {
        const qint64 at = reader.pos();
        if (going && at >= tellAt) {
            if (!going(at))
                return false; // the file is removed unwritten, as on a failure
            tellAt = at + GoingBytes;
        }
        if (!reader.readLineBytes(bytes))
            break;
        if (part && reader.piecesRemain()) {
            // Whether a long line ends is known at its end: it is read
            // through first, and copied from its start once it is known whole.
            QByteArrayView piece;
            while (reader.readPiece(piece)) { }
            if (reader.failed())
                break;
            if (!reader.lastLineEnded()) {
                part->unfinished = true;
                break;
            }
            if (!reader.seek(at) || !reader.readLineBytes(bytes))
                break;
        }
        if (part && !reader.lastLineEnded() && !reader.piecesRemain()) {
            part->unfinished = true;
            break;
        }
        // A long line is copied as it is read, piece by piece.
        const bool take = !skip.contains(at);
        copied = !take || write(bytes);
        while (copied && reader.piecesRemain())
            copied = reader.readPiece(bytes) && (!take || write(bytes));
        if (take && copied)
            copied = write("\r\n");
        if (part)
            part->end = reader.pos();
    }
    if (copied && !reader.failed() && rest.commit())
        return true;
    if (reason)
        *reason = rest.errorNumber() != 0 ? rest.errorText() : reader.errorString();
    return false;
}

qint64 lineNumberAt(ImportTextReader& reader, qint64 offset)
{
    qint64 line = 1;
    if (!reader.seek(reader.dataStart()))
        return line;
    while (reader.pos() < offset && reader.skipLine())
        ++line;
    return line;
}

} // namespace ContinuationCopy
