// PageLayout: what the print dialogs, the print command and the drivers share
// outside the print options: the graphs-per-page layout of the settings store
// and the selection list files that keep which entries of a list are chosen.
//
// A selection list file is plain text, one chosen entry's text a line (CR LF),
// in list order; an empty selection leaves no file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Graphs per page (section PageLayout; PowerPageLayout for power charts).
struct GraphPageLayout {
    int GraphsPerPage = 0; // "GraphsPerPage": 0 custom, 1, 2, 4 or 9
    int Orientation = 0;   // "Orientation": 0 portrait, 1 landscape (custom layout)
    int GraphsAcross = 1;  // "GraphsAcross": custom layout
    int GraphsDown = 3;    // "GraphsDown": custom layout
};

namespace Settings {

// The four keys of the section, defaults 0, 0, 1, 3.
[[nodiscard]] GraphPageLayout ReadPageLayout(const QString& section = QStringLiteral("PageLayout"));

// Writes the chosen entries' texts, one a line; nothing chosen removes the
// file. False when it cannot be written: the file then keeps its old bytes
// and *reason (when given) says why. A selection file is one of the program's
// names beside the results: never written or read through a link.
[[nodiscard]] bool SaveListSelections(
    const QString& fileName, const QStringList& chosen, QString* reason = nullptr);

// Marks chosen[i] true for each entry whose text equals a line of the file,
// trimmed, without regard to case (the first such entry); other marks stay.
// A missing file changes nothing.
void LoadListSelections(const QString& fileName, const QStringList& entries, QList<bool>& chosen);

} // namespace Settings
