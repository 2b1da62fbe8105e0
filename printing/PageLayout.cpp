// PageLayout: the page layout and the selection list files.
#include "printing/PageLayout.h"

#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"

#include <QFile>

namespace Settings {

GraphPageLayout ReadPageLayout(const QString& section)
{
    const auto number = [&section](const char* key, const char* defaultText) {
        return INISettings::ReadINIValue(
            section, QLatin1String(key), QLatin1String(defaultText), INISettings::TypeInteger)
            .toInt();
    };
    GraphPageLayout layout;
    layout.GraphsPerPage = number("GraphsPerPage", "0");
    layout.Orientation = number("Orientation", "0");
    layout.GraphsAcross = number("GraphsAcross", "1");
    layout.GraphsDown = number("GraphsDown", "3");
    return layout;
}

bool SaveListSelections(const QString& fileName, const QStringList& chosen, QString* reason)
{
    // Nothing chosen removes the file, so a later LoadListSelections changes nothing. The
    // removal's outcome is not part of the result.
    if (chosen.isEmpty()) {
        QFile::remove(fileName);
        return true;
    }
    QByteArray text;
    // Every entry, the last included, ends with CR LF and is written as UTF-8.
    for (const QString& entry : chosen)
        text += entry.toUtf8() + "\r\n";
    return SafeFile::Write(fileName, text, reason, NamedBy::Program);
}

void LoadListSelections(const QString& fileName, const QStringList& entries, QList<bool>& chosen)
{
    QFile file;
    // A file that cannot be opened returns before chosen is padded, so chosen keeps its size.
    if (!ReadableFile::Open(file, fileName, nullptr, QIODevice::NotOpen, NamedBy::Program))
        return;
    // chosen is padded with false up to entries' size so that chosen[i] is valid for every entry.
    // Marks already there, including any beyond entries, stay.
    while (chosen.size() < entries.size())
        chosen.append(false);
    bool crlf = false;
    while (!file.atEnd()) {
        QString line;
        // crlf carries the line-ending state from one call to the next.
        FileUtils::ReadLineAnyEol(file, line, crlf);
        line = line.trimmed();
        // Only the first entry equal to the line is marked. A duplicate entry further on stays
        // unmarked.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i).compare(line, Qt::CaseInsensitive) == 0) {
                chosen[i] = true;
                break;
            }
        }
    }
}

} // namespace Settings
