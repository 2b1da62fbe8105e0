// ViewrPrt: the print-job file and the disk-space check.
#include "printing/ViewrPrt.h"

#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/StringUtils.h"
#include "platform/Prompt.h"
#include "platform/SafeFile.h"
#include "printing/PrintTempFile.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantList>

namespace ViewrPrt {

namespace {

// While this is null, freeBytes asks the file system; SetDiskFreeHook sets or clears it.
double (*diskFree)(const QString&) = nullptr;

[[nodiscard]] double freeBytes(const QString& path)
{
    return diskFree ? diskFree(path) : FileUtils::GetDiskFreeBytes(path);
}

// Reads count values of the given type, split at "," with "." as the decimal point. Values the
// file lacks are simply absent from the list, so callers take them with value(i) and get an empty
// QVariant.
[[nodiscard]] QVariantList read(const QString& section, const QString& key,
    const QString& defaultText, const QString& file, qint32 type, int count = 1)
{
    QVariantList values;
    INISettings::ReadINISetting(section, key, defaultText, file, values, count, type,
        INISettings::UseAutomatic, QStringLiteral(","), QStringLiteral("."), false);
    return values;
}

[[nodiscard]] QString text(const QString& section, const QString& key, const QString& defaultText,
    const QString& file, qint32 type = INISettings::TypeText)
{
    // An empty list gives an empty QVariant, and so an empty string.
    return read(section, key, defaultText, file, type).value(0).toString();
}

[[nodiscard]] int number(const QString& key, const QString& defaultText, const QString& file)
{
    return read(QStringLiteral("Print"), key, defaultText, file, INISettings::TypeLong)
        .value(0)
        .toInt();
}

// Only the text "True", in any case, reads as true; "1", "Yes" or an empty value read false.
[[nodiscard]] bool flag(const QString& key, const QString& defaultText, const QString& file)
{
    return text(QStringLiteral("Print"), key, defaultText, file)
               .compare(QLatin1String("True"), Qt::CaseInsensitive)
        == 0;
}

// Four numbers in the order left, right, top, bottom. A list with fewer entries leaves the missing
// margins at 0.
[[nodiscard]] PageMargins margins(
    const QString& key, const QString& defaultText, const QString& file)
{
    const QVariantList v
        = read(QStringLiteral("Print"), key, defaultText, file, INISettings::TypeSingle, 4);
    PageMargins m;
    m.left = v.value(0).toDouble();
    m.right = v.value(1).toDouble();
    m.top = v.value(2).toDouble();
    m.bottom = v.value(3).toDouble();
    return m;
}

// Numbers go to the file with "." whatever the user's locale.
[[nodiscard]] QString numberText(double value)
{
    // Seven significant digits: 0.025 is written as "0.025" and 12345678 as "1.234568e+07".
    return QString::number(value, 'g', 7);
}

[[nodiscard]] QString marginsText(const PageMargins& m)
{
    return numberText(m.left) + QLatin1Char(',') + numberText(m.right) + QLatin1Char(',')
        + numberText(m.top) + QLatin1Char(',') + numberText(m.bottom);
}

void write(const QString& section, const QString& key, const QString& value, const QString& file)
{
    INISettings::SaveINISetting(section, key, value, file, INISettings::UseAutomatic);
}

[[nodiscard]] QString trueFalse(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// In Write mode every field is saved and the function returns at once. ZoneStatus true is written
// "Current", and any Orientation other than 0 is written "Landscape".
void ReadWritePrintJob(JobFileMode mode, PrintJobSettings& job, const QString& f)
{
    const QString main = QStringLiteral("Main");
    const QString print = QStringLiteral("Print");
    if (mode == JobFileMode::Write) {
        write(main, QStringLiteral("Site"), job.Site, f);
        write(main, QStringLiteral("Zone"), job.Zone, f);
        write(main, QStringLiteral("ZoneStatus"),
            job.ZoneStatus ? QStringLiteral("Current") : QStringLiteral("Altered"), f);
        write(QStringLiteral("Analysis"), QStringLiteral("Header"), job.Header, f);
        write(print, QStringLiteral("Description"), job.Description, f);
        write(print, QStringLiteral("Sender"), job.Sender, f);
        write(print, QStringLiteral("OriginalDataFile"), job.OriginalDataFile, f);
        write(print, QStringLiteral("TempDataFile"), job.TempDataFile, f);
        write(print, QStringLiteral("Copies"), QString::number(job.Copies), f);
        write(print, QStringLiteral("PageCount"), QString::number(job.PageCount), f);
        write(print, QStringLiteral("Orientation"),
            job.Orientation == 0 ? QStringLiteral("Portrait") : QStringLiteral("Landscape"), f);
        write(print, QStringLiteral("PageNumbers"), trueFalse(job.PageNumbers), f);
        write(print, QStringLiteral("PagePosition"), QString::number(job.PagePosition), f);
        write(print, QStringLiteral("Font"), job.Font, f);
        write(print, QStringLiteral("FontSize"), numberText(job.FontSize), f);
        write(print, QStringLiteral("StartNumber"), QString::number(job.StartNumber), f);
        write(print, QStringLiteral("PortraitMargins"), marginsText(job.PortraitMargins), f);
        write(print, QStringLiteral("LandscapeMargins"), marginsText(job.LandscapeMargins), f);
        write(print, QStringLiteral("Color"), trueFalse(job.Color), f);
        write(print, QStringLiteral("PrintSingle"), QString::number(job.PrintSingle), f);
        write(print, QStringLiteral("SELFileName"), job.SELFileName, f);
        return;
    }
    job.Site = text(main, QStringLiteral("Site"), QString(), f, INISettings::TypeWholeText);
    // The zone is lowered and cut at its last dot, so "North.ZON" reads as "north" and a name
    // without a dot is only lowered.
    QString zone = text(main, QStringLiteral("Zone"), QString(), f).toLower();
    const qsizetype dot = zone.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        zone.truncate(dot);
    job.Zone = zone;
    // Only "Current" makes ZoneStatus true; any other text, or a missing key, gives false.
    job.ZoneStatus = text(main, QStringLiteral("ZoneStatus"), QStringLiteral("Altered"), f)
                         .compare(QLatin1String("Current"), Qt::CaseInsensitive)
        == 0;
    job.Header = text(QStringLiteral("Analysis"), QStringLiteral("Header"), QString(), f,
        INISettings::TypeWholeText);
    job.Description
        = text(print, QStringLiteral("Description"), QString(), f, INISettings::TypeWholeText);
    job.Sender = text(print, QStringLiteral("Sender"), QStringLiteral("Unknown"), f);
    job.OriginalDataFile = text(print, QStringLiteral("OriginalDataFile"), QString(), f);
    job.TempDataFile = text(print, QStringLiteral("TempDataFile"), QString(), f);
    job.Copies = number(QStringLiteral("Copies"), QStringLiteral("1"), f);
    job.PageCount = number(QStringLiteral("PageCount"), QStringLiteral("1"), f);
    // Only "Portrait" gives 0; any other text, including an unknown word, gives landscape (1).
    job.Orientation = text(print, QStringLiteral("Orientation"), QStringLiteral("Landscape"), f)
                          .compare(QLatin1String("Portrait"), Qt::CaseInsensitive)
            == 0
        ? 0
        : 1;
    job.PageNumbers = flag(QStringLiteral("PageNumbers"), QStringLiteral("True"), f);
    job.PagePosition = number(QStringLiteral("PagePosition"), QStringLiteral("1"), f);
    job.Font = text(print, QStringLiteral("Font"), QStringLiteral("Arial"), f);
    job.FontSize
        = read(print, QStringLiteral("FontSize"), QStringLiteral("10"), f, INISettings::TypeSingle)
              .value(0)
              .toDouble();
    job.StartNumber = number(QStringLiteral("StartNumber"), QStringLiteral("1"), f);
    job.PortraitMargins
        = margins(QStringLiteral("PortraitMargins"), QStringLiteral("0.09,0.91,0.025,0.94"), f);
    job.LandscapeMargins
        = margins(QStringLiteral("LandscapeMargins"), QStringLiteral("0.06,0.94,0.030,0.91"), f);
    job.Color = flag(QStringLiteral("Color"), QStringLiteral("True"), f);
    job.PrintSingle = number(QStringLiteral("PrintSingle"), QStringLiteral("0"), f);
    job.SELFileName = text(print, QStringLiteral("SELFileName"), QString(), f);
}

QString CheckPrintDiskSpace(
    const QString& originalFile, const QString& dataFile, PrintJobSettings& job, QString* error)
{
    // Cleared first, so an empty answer with an empty error means the Disk Full message was shown.
    if (error)
        error->clear();
    job.OriginalDataFile = originalFile;
    const double size = double(QFileInfo(originalFile).size());
    // The copy needs the file's size plus 1024, and half as much again: a 10000-byte file needs
    // (10000 + 1024) × 1.5 = 16536 bytes, shown as about 16 kb.
    const double need = StringUtils::CLng((size + 1024.0) * 1.5);
    const QString jobFile = PrintTempFile::Create();
    // If even the job file cannot be made, the function stops here and no space check takes place.
    if (jobFile.isEmpty()) {
        if (error)
            *error = QStringLiteral("The temporary files of the print job cannot be made.");
        return QString();
    }
    const double free = freeBytes(PrintTempFile::Folder());
    // Not enough space: the job file is removed so nothing is left behind. The message then asks
    // for the free space again, after that removal.
    if (free < need) {
        PrintTempFile::Remove(jobFile);
        Prompt::Message message;
        message.title = QStringLiteral("Disk Full");
        message.icon = Prompt::Icon::Exclamation;
        message.text = QStringLiteral("There is not enough free space on the current drive to "
                                      "print the selected file\n")
            + QStringLiteral("You need approximately ") + StringUtils::CStr(need / 1024.0)
            + QStringLiteral("kb but only ")
            + StringUtils::CStr(freeBytes(PrintTempFile::Folder()) / 1024.0)
            + QStringLiteral("kb are available");
        Prompt::show(message);
        return QString();
    }
    // The copy takes the place of the empty file made for it, by the one rule of writers:
    // only a regular file is read and only a regular file is replaced.
    job.TempDataFile = PrintTempFile::Create();
    QString reason;
    // Either the second temporary file could not be made or the copy failed. Both files are
    // removed, and TempDataFile is cleared so the job names no file that is gone.
    if (job.TempDataFile.isEmpty() || !SafeFile::Copy(dataFile, job.TempDataFile, &reason)) {
        PrintTempFile::Remove(job.TempDataFile);
        PrintTempFile::Remove(jobFile);
        if (error)
            *error = QStringLiteral("The file %1 cannot be copied for printing").arg(dataFile)
                + (reason.isEmpty() ? QStringLiteral(".")
                                    : QStringLiteral(": ") + reason + QLatin1Char('.'));
        job.TempDataFile.clear();
        return QString();
    }
    // The answer is the job file's path with surrounding spaces trimmed; the caller writes the job
    // into it.
    return jobFile.trimmed();
}

void SetDiskFreeHook(double (*freeBytes)(const QString& path))
{
    // A null pointer hands the query back to FileUtils::GetDiskFreeBytes.
    diskFree = freeBytes;
}

} // namespace ViewrPrt
