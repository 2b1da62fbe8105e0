// HelpPages: what the help folder holds, read without any window. The folder
// has one HTML page per subject and the topic list "topics.txt", which names
// the page (and, after "#", the place on it) that each help-context number
// opens; several numbers may share a page. The search looks for words in the
// pages' text.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace HelpPages {

// Name of the topic list inside the help folder.
inline constexpr char TopicListName[] = "topics.txt";

// The topic list of a help folder: number -> "page.html" or "page.html#place".
// Lines are "<number> <page>"; blank lines and lines starting with "#" are
// skipped, as are lines that do not read as a number and a page. A missing
// list gives an empty map.
[[nodiscard]] QHash<int, QString> ReadTopicList(const QString& folder);

// The title of a page's HTML text (its <title>), or "" when it has none.
[[nodiscard]] QString TitleOf(const QString& html);

struct Hit {
    QString file;  // absolute path of the page
    QString title; // its title, the file name when it has none
    int matches;   // how often the words occur in its text
};

// The pages of the folder whose text holds every word of `words` (words are
// separated by blanks; case and accents as Unicode case folding treats them),
// most matches first, then by title. No words: no hits.
[[nodiscard]] QList<Hit> Search(const QString& folder, const QString& words);

} // namespace HelpPages
