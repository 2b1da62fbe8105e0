// File: the result-file stamp of text result files and small file and array
// utilities.
#include "File.h"

#include "BlockLineReader.h"
#include "FileUtils.h"
#include "MathUtils.h"
#include "Prompt.h"
#include "StringUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

const QString kVersion = QStringLiteral("1.0.0");
const QString kSignature = QStringLiteral("AS");

bool isTableDatabase(const QString& typeOrPath)
{
    return typeOrPath.right(3).compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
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

QString ResultFileStamp(int sortOrder)
{
    return kVersion + kSignature + StringUtils::Format(double(sortOrder), QStringLiteral("00"));
}

bool StampResultFile(const QString& path, int sortOrder)
{
    QString temporary = FileUtils::StripFileExtension(path) + QStringLiteral(".tmp");
    if (temporary.compare(path, Qt::CaseInsensitive) == 0)
        temporary = FileUtils::StripFileExtension(path) + QStringLiteral(".tm2");
    if (!QFileInfo(path).isFile())
        return true;
    const QString stamp = ResultFileStamp(sortOrder);

    if (isTableDatabase(path))
        return false;

    // The stamp goes in front as a new first line; every line is written back
    // with CR LF. The whole is written beside the file and renamed over it, so
    // a failure leaves the result file as it was.
    QFile in(path);
    QFile out(temporary);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block = stamp.toUtf8() + "\r\n";
    bool ok = true;
    BlockLineReader lines(in);
    QByteArrayView line;
    while (ok && lines.next(line)) {
        block += line;
        block += "\r\n";
        if (block.size() >= BlockLineReader::BlockSize) {
            ok = out.write(block) == block.size();
            block.clear();
        }
    }
    ok = ok && out.write(block) == block.size();
    ok = ok && !lines.failed() && in.error() == QFileDevice::NoError;
    in.close();
    ok = out.flush() && ok;
    out.close();
    if (ok)
        ok = std::rename(
                 QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
            == 0;
    if (!ok)
        QFile::remove(temporary);
    return ok;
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
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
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

bool DecodeResultFileStamp(const QString& path, QString text, QString& version, int& sortOrder)
{
    const qsizetype crlf = text.indexOf(QLatin1String("\r\n"));
    if (crlf >= 0)
        text = text.left(crlf);

    // An older stamp has no signature: three characters of version, then the
    // two digits of the sort order.
    const qsizetype p = text.indexOf(kSignature, 0, Qt::CaseInsensitive);
    const QString versionText = p >= 0 ? text.left(p) : text.left(3);
    const QString orderText = p >= 0 ? text.mid(p + kSignature.size(), 2) : text.mid(3, 2);
    bool ok = StringUtils::IsNumeric(orderText);
    const int order = ok ? StringUtils::CInt(StringUtils::ToDouble(orderText), &ok) : 0;
    if (!ok) {
        reportReadFailure(
            path, QStringLiteral("Unable to read data file ") + path + QLatin1Char('.'));
        return false;
    }
    version = versionText;
    sortOrder = order;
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
