// CloseHold: the program never ends under running work. Work that uses the open
// study or the windows it runs under (a merge, an export, a block delete, a
// print, an analysis run, a tool window or a modal editor on the study) holds
// for as long as it runs; meanwhile the main window refuses to close, since
// closing it closes the study and deletes windows that the work still uses.
// The work ends by its own Cancel or Close, after which the program can close.
//
// Holds nest, and live on the user-interface thread only.
#pragma once

class CloseHold {
public:
    CloseHold();
    ~CloseHold();
    CloseHold(const CloseHold&) = delete;
    CloseHold& operator=(const CloseHold&) = delete;

    // True while any hold lasts.
    [[nodiscard]] static bool held();
};
