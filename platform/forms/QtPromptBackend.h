// QtPromptBackend: the prompt back end of the running program, on QMessageBox,
// QFileDialog, QColorDialog, QFontDialog and QPrintDialog. Dialogs are modal to the active window;
// a notice stands beside it without taking its keys.
#pragma once

#include "platform/Prompt.h"

class QtPromptBackend final : public Prompt::PromptBackend {
public:
    // Follows from now on which windows have the keys, for the boxes asked
    // for while none has them.
    QtPromptBackend();
    Prompt::Answer message(const Prompt::Message& message) override;
    [[nodiscard]] Prompt::FileChoice file(const Prompt::FileRequest& request) override;
    [[nodiscard]] Prompt::ColourChoice colour(const QString& title, const QColor& initial) override;
    [[nodiscard]] Prompt::FontChoice font(const QString& title, const QFont& initial) override;
    [[nodiscard]] Prompt::PrinterChoice printerSetup(
        const Prompt::PrinterSetupRequest& request) override;
};
