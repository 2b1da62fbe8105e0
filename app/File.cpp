// File: the result-file stamp of text result files and small file and array
// utilities.
#include "app/File.h"

#include "app/BlockLineReader.h"
#include "app/FileUtils.h"
#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "platform/FileErrors.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const QString kVersion = QStringLiteral("1.0.0");

[[nodiscard]] bool isTableDatabase(const QString& typeOrPath)
{
    return typeOrPath.right(3).compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
}

// Copies in to out behind `first`, every line end (CR LF, LF or a lone CR)
// written as CR LF and a last line without one given it: the lines as
// BlockLineReader hands them out, each followed by CR LF. Result files are
// written with CR LF already, so the bytes go through in large blocks and
// only a line end of another kind is written anew. out is unbuffered; a write
// that fails leaves its errno in writeError.
[[nodiscard]] bool CopyWithCrLf(QFile& in, QFile& out, const QByteArray& first, int& writeError)
{
    const auto put = [&out, &writeError](const QByteArray& bytes) {
        writeError = FileErrors::WriteAll(out.handle(), bytes.constData(), bytes.size());
        return writeError == 0;
    };
    constexpr qsizetype blockSize = BlockLineReader::BlockSize;
    QByteArray block(blockSize, Qt::Uninitialized);
    QByteArray written = first;
    written.reserve(2 * blockSize);
    bool crPending = false; // the last block ended in a CR whose LF may follow
    bool lineOpen = false;  // bytes were written since the last line end
    for (;;) {
        const qint64 n = in.read(block.data(), blockSize);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const char* from = block.constData();
        const char* const end = from + n;
        if (crPending) {
            written += "\r\n";
            if (*from == '\n')
                ++from;
            crPending = false;
        }
        const char* kept = from; // bytes from here on go out as they are
        const char* at = from;
        while (at < end) {
            const char* lf = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
            const char* cr
                = static_cast<const char*>(std::memchr(at, '\r', size_t((lf ? lf : end) - at)));
            if (!cr && !lf)
                break;
            if (cr && cr + 1 == end) { // its LF, if any, is in the next block
                written.append(kept, cr - kept);
                crPending = true;
                kept = at = end;
                break;
            }
            if (cr && cr[1] == '\n') {
                at = cr + 2;
                continue;
            }
            // A lone CR or a lone LF ends a line too.
            const char* stop = cr ? cr : lf;
            written.append(kept, stop - kept);
            written += "\r\n";
            kept = at = stop + 1;
        }
        written.append(kept, end - kept);
        if (end > from || crPending)
            lineOpen = !crPending && end[-1] != '\n' && end[-1] != '\r';
        if (written.size() >= blockSize) {
            if (!put(written))
                return false;
            written.resize(0);
        }
    }
    if (crPending || lineOpen)
        written += "\r\n";
    return put(written) && in.error() == QFileDevice::NoError;
}

void reportReadFailure(const QString& path, const QString& what)
{
    Prompt::exclamation(QStringLiteral("Error reading file ") + path,
        what
            + QStringLiteral(
                "\nRe-run the analysis and if the problem recurs, \ncontact Arbelon Systems."));
}

} // namespace

namespace File {

QString OlderStampVersion()
{
    return kVersion.left(3);
}

QString ResultFileStamp(int sortOrder)
{
    return kVersion + StampSignature + StringUtils::Format(double(sortOrder), QStringLiteral("00"));
}

QString ResultFileStamp(int sortOrder, const ResultOwner& owner)
{
    QString stamp = ResultFileStamp(sortOrder);
    if (owner.known())
        stamp += QLatin1Char('\t') + owner.studyID + QLatin1Char('\t') + owner.studyFile;
    return stamp;
}

ResultOwner DecodeResultOwner(const QString& stampText)
{
    QString line = stampText;
    const qsizetype end = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        line.truncate(end);
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() < 2)
        return {};
    return {fields.at(1).trimmed(), fields.mid(2).join(QLatin1Char(' '))};
}

bool StampResultFile(const QString& path, int sortOrder, const ResultOwner& owner, QString* reason)
{
    QString temporary = FileUtils::StripFileExtension(path) + QStringLiteral(".tmp");
    if (temporary.compare(path, Qt::CaseInsensitive) == 0)
        temporary = FileUtils::StripFileExtension(path) + QStringLiteral(".tm2");
    if (!QFileInfo(path).isFile())
        return true;
    const QString stamp = ResultFileStamp(sortOrder, owner);

    if (isTableDatabase(path))
        return false;

    // The stamp goes in front as a new first line; every line is written back
    // with CR LF. The whole is written beside the file and renamed over it, so
    // a failure leaves the result file as it was.
    QFile in(path);
    QFile out;
    const auto failed = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    QString refused;
    if (!ReadableFile::Open(in, path, &refused, QIODevice::Unbuffered, NamedBy::Program))
        return failed(refused);
    if (const int e = SafeFile::OpenInPlace(out, temporary))
        return failed(e == FileErrors::NotRegularFile
                ? QStringLiteral("%1 is not a regular file").arg(QFileInfo(temporary).fileName())
                : e == FileErrors::SymbolicLink
                ? QStringLiteral("%1 is a symbolic link").arg(QFileInfo(temporary).fileName())
                : FileErrors::Text(e));
    int writeError = 0;
    bool ok = CopyWithCrLf(in, out, stamp.toUtf8() + "\r\n", writeError);
    QString why = writeError != 0            ? FileErrors::Text(writeError)
        : in.error() != QFileDevice::NoError ? in.errorString()
                                             : QString();
    in.close();
    ok = out.flush() && ok;
    out.close();
    if (ok && out.error() != QFileDevice::NoError) {
        ok = false;
        why = out.errorString();
    }
    int renameError = 0;
    if (ok && !FileUtils::ReplaceFile(temporary, path, &renameError, NamedBy::Program)) {
        ok = false;
        why = FileErrors::Text(renameError);
    }
    if (!ok) {
        QFile::remove(temporary);
        return failed(why);
    }
    return true;
}

bool ReadResultFileStamp(
    const QString& path, const QString& fileType, QString& version, int& sortOrder)
{
    QString type = fileType.trimmed();
    if (type.isEmpty())
        type = path.right(3);
    if (!QFileInfo(path).isFile())
        return false;
    const QString notRead = QStringLiteral("Unable to read data file ") + path + QLatin1Char('.');

    if (isTableDatabase(type)) {
        reportReadFailure(path, notRead);
        return false;
    }
    QFile f;
    if (!ReadableFile::Open(f, path)) {
        reportReadFailure(path, notRead);
        return false;
    }
    QString text;
    bool crlfSeen = false;
    FileUtils::ReadLineAnyEol(f, text, crlfSeen);
    if (f.error() != QFileDevice::NoError) {
        reportReadFailure(path,
            QStringLiteral("Unable to read data file at position ") + QString::number(f.pos())
                + QLatin1Char('.'));
        return false;
    }
    return DecodeResultFileStamp(path, text, version, sortOrder);
}

std::optional<StampRead> ReadStamp(QString text)
{
    const qsizetype crlf = text.indexOf(QLatin1String("\r\n"));
    if (crlf >= 0)
        text = text.left(crlf);

    // The signature marks the end of the version.
    const qsizetype p = text.indexOf(StampSignature, 0, Qt::CaseInsensitive);
    if (p < 0) {
        // An older stamp has none: its version, then the two digits of the
        // sort order and nothing but the owner after them. A stamp of
        // another signature is none of these, whatever its first characters.
        const QString older = OlderStampVersion();
        const QStringView digits = QStringView(text).mid(older.size(), 2);
        const QStringView after = QStringView(text).mid(older.size() + 2);
        const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
        if (!text.startsWith(older) || digits.size() != 2
            || !std::all_of(digits.begin(), digits.end(), digit)
            || !(after.isEmpty() || after.startsWith(u'\t')))
            return std::nullopt;
        return StampRead {older, digits.toInt()};
    }
    const QString orderText = text.mid(p + StampSignature.size(), 2);
    bool ok = StringUtils::IsNumeric(orderText);
    const int order = ok ? StringUtils::CInt(StringUtils::ToDouble(orderText), &ok) : 0;
    if (!ok)
        return std::nullopt;
    return StampRead {text.left(p), order};
}

bool DecodeResultFileStamp(const QString& path, QString text, QString& version, int& sortOrder)
{
    const std::optional<StampRead> read = ReadStamp(std::move(text));
    if (!read) {
        reportReadFailure(
            path, QStringLiteral("Unable to read data file ") + path + QLatin1Char('.'));
        return false;
    }
    version = read->version;
    sortOrder = read->sortOrder;
    return true;
}

void KillFileIfExists(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    QFile::remove(path);
}

qint64 FileLengthOrMinus1(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

void SortRowsByColumn(QList<QVariantList>& rows, int column)
{
    if (rows.size() <= 1 || column < 0)
        return;
    for (const QVariantList& row : rows)
        if (column >= row.size())
            return;
    std::stable_sort(
        rows.begin(), rows.end(), [column](const QVariantList& a, const QVariantList& b) {
            const auto c = MathUtils::CompareValues(a.at(column), b.at(column));
            return c && *c > 0;
        });
}

} // namespace File
