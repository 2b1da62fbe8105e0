// clsMRU: the list of the studies opened most recently, newest first, kept in
// the settings store (section "MRUFiles": keys "1", "2", ... hold the paths,
// "MaxCount" the most entries kept, 6 unless stored otherwise).
//
// Positions count from 1. A path is listed once: adding a path drops an entry
// equal to it (trimmed; letter case counts, as in file names here). The list does
// not check that its files exist; the opener asks about a missing one. The
// list is shown in a window's menu by clsMRU_Menu::SetMenuForMRU.
#pragma once

#include <QString>
#include <QStringList>

class clsMRU {
public:
    // Reads MaxCount and the stored entries (the first empty key ends them).
    clsMRU();
    // Writes MaxCount and the list once more.
    ~clsMRU();
    clsMRU(const clsMRU&) = delete;
    clsMRU& operator=(const clsMRU&) = delete;

    [[nodiscard]] int Count() const { return int(entries.size()); }
    // Removes the entry at a position; a position outside the list does nothing.
    void Remove(int position);
    // The path of entry MRUnum, "" outside the list.
    [[nodiscard]] QString ITEM(int MRUnum) const;
    // Every entry in order (the enumeration of the list).
    [[nodiscard]] QStringList NewEnum() const { return entries; }
    // Moves an entry to the top; MaxCount is not applied.
    void Click(int position);
    // Adds a path at the top (atEnd false) or after the last entry (atEnd
    // true), then drops entries from the end beyond MaxCount.
    void Add(const QString& path, bool atEnd);
    // Writes the list, and empties the keys after it up to MaxCount so that a
    // shorter list leaves no old entries behind.
    void Save() const;

    int MaxCount = 6; // the most entries kept

    // Settings section of the list.
    static inline const QString Section = QStringLiteral("MRUFiles");

private:
    [[nodiscard]] int IndexOfPath(const QString& path) const;
    void LoadFromSettings();
    // The list that adding paths one after another at the end leaves.
    [[nodiscard]] static QStringList Listed(const QStringList& paths, int maxCount);

    QStringList entries; // the paths, position 1 first
};
