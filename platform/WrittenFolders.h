// WrittenFolders: the folders where the program is writing, or was writing
// when it was killed, a file beside the user's, remembered until no temporary
// of the program's own is left there.
//
// A writer killed in the middle of a file (an export, a PDF) leaves its hidden
// temporary beside the user's files (SafeFile). The next write to that folder
// removes it, but the user may never write there again: the folder is noted
// as the temporary is made, in a small file of its own in the program's
// configuration folder, and every start of the program removes the abandoned
// temporaries of the folders noted (only files of the temporaries' own name
// pattern whose writer is gone, never through a link) and forgets the folders
// left without any.
#pragma once

#include <QString>

namespace WrittenFolders {

// The folder the notes are kept in, one file a folder.
[[nodiscard]] QString NotesFolder();

// Notes folder as one that holds a temporary of the program's own; called once
// the temporary is made, so that a clean-up that forgets the folder meanwhile
// either sees the temporary or leaves the note to be made again.
void Remember(const QString& folder);

// Removes the abandoned temporaries of every folder noted, and forgets the
// folders where none of the program's temporaries is left (a writer still at
// work keeps its folder noted).
void CleanUp();

} // namespace WrittenFolders
