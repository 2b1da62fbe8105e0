// TablePrintOptions: section "TablePrint" of a print-job file.
#include "printing/TablePrintOptions.h"

#include "app/INISettings.h"

namespace {

// TablePrintSetup keeps its dialog settings in a section of the same name, written without a file
// name.
const QString Section = QStringLiteral("TablePrint");

// One option: its INI key, the member it fills, the texts written for true and for false, and the
// text read when the key is missing.
struct Key {
    const char* name;
    bool TablePrintOptions::*field;
    const char* whenTrue;
    const char* whenFalse;
    const char* defaultText;
    bool trueUnlessFalseText; // true for anything but whenFalse
};

// The default texts read back as the struct's defaults: "Page" makes Footnotes true and "All"
// makes Filter true.
const Key Keys[] = {
    {"Range", &TablePrintOptions::Range, "Selected", "All", "All", false},
    {"RepeatCol1", &TablePrintOptions::RepeatCol1, "True", "False", "False", false},
    {"PageSequence", &TablePrintOptions::PageSequence, "SideBySide", "Sequential", "Sequential",
        false},
    {"Footnotes", &TablePrintOptions::Footnotes, "Page", "Table", "Page", true},
    {"Filter", &TablePrintOptions::Filter, "All", "Selected", "All", false},
    {"NotedOnly", &TablePrintOptions::NotedOnly, "True", "False", "False", false},
};

} // namespace

void TablePrintOptions::ReadWriteTablePrintOptions(
    int mode, TablePrintOptions& options, const QString& fileName)
{
    for (const Key& key : Keys) {
        const QString name = QString::fromLatin1(key.name);
        // Writing stores whenTrue or whenFalse and then skips the read below.
        if (mode == 1) {
            INISettings::SaveINISetting(Section, name,
                QString::fromLatin1(options.*key.field ? key.whenTrue : key.whenFalse), fileName,
                INISettings::UseAutomatic, QStringLiteral(","));
            continue;
        }
        QVariantList values;
        INISettings::ReadINISetting(Section, name, QString::fromLatin1(key.defaultText), fileName,
            values, 1, INISettings::TypeText, INISettings::UseAutomatic, QStringLiteral(","),
            QStringLiteral("."), false);
        const QString text = values.value(0).toString();
        // Footnotes "Bottom" reads as true because it is not "Table", while RepeatCol1 "Yes" reads
        // as false because it is not "True".
        options.*key.field = key.trueUnlessFalseText
            ? text.compare(QLatin1String(key.whenFalse), Qt::CaseInsensitive) != 0
            : text.compare(QLatin1String(key.whenTrue), Qt::CaseInsensitive) == 0;
    }
}
