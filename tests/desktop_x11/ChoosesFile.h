// ChoosesFile: the program's real prompts, message boxes and all, but for a
// file dialog, which chooses the one file given, as a user chooses it: for
// desktop tests whose point is what the real boxes do with the keys.
#pragma once

#include "platform/Prompt.h"
#include "platform/forms/QtPromptBackend.h"

#include <QString>

class ChoosesFile : public Prompt::PromptBackend {
public:
    explicit ChoosesFile(QString file) : chosen(std::move(file)) { }
    Prompt::Answer message(const Prompt::Message& message) override
    {
        return real.message(message);
    }
    Prompt::FileChoice file(const Prompt::FileRequest&) override { return {true, {chosen}, 0}; }
    Prompt::ColourChoice colour(const QString& title, const QColor& initial) override
    {
        return real.colour(title, initial);
    }
    Prompt::FontChoice font(const QString& title, const QFont& initial) override
    {
        return real.font(title, initial);
    }

private:
    QtPromptBackend real;
    QString chosen;
};
