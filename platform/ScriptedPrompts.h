// ScriptedPrompts: a prompt back end for tests. It answers from a queue the test
// fills beforehand and records every request, so a test can check the exact
// title, text, icon and buttons the program showed. Installed on construction,
// removed on destruction.
#pragma once

#include "platform/Prompt.h"

#include <QList>
#include <QQueue>

class ScriptedPrompts final : public Prompt::PromptBackend {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    // Answers for the next message boxes, in order; when the queue is empty the
    // default button answers, as it always does for a notice.
    void answer(Prompt::Answer answer) { answers.enqueue(answer); }
    // Choices for the next file dialogs; an empty queue cancels.
    void chooseFile(const Prompt::FileChoice& choice) { fileChoices.enqueue(choice); }
    void chooseFile(const QString& path) { chooseFile({true, {path}, 0}); }
    void chooseColour(const QColor& colour) { colours.enqueue(colour); }
    void chooseFont(const QFont& font) { fonts.enqueue(font); }
    // Choices for the next printer set-up dialogs; an empty queue cancels.
    void choosePrinter(const Prompt::PrinterChoice& choice) { printerChoices.enqueue(choice); }

    QList<Prompt::Message> shown;            // every message box, in order
    QList<Prompt::FileRequest> fileRequests; // every file dialog, in order
    QList<QColor> colourRequests;            // every colour dialog's initial colour, in order
    QStringList colourTitles;                // every colour dialog's title, in order
    QList<Prompt::PrinterSetupRequest> printerRequests; // every printer set-up dialog
    // The help topic F1 finds on every box and common dialog, in the order
    // shown: its own, else that of the work under way (Prompt::HelpScope).
    QList<int> helpTopics;

    Prompt::Answer message(const Prompt::Message& message) override;
    [[nodiscard]] Prompt::FileChoice file(const Prompt::FileRequest& request) override;
    [[nodiscard]] Prompt::ColourChoice colour(const QString& title, const QColor& initial) override;
    [[nodiscard]] Prompt::FontChoice font(const QString& title, const QFont& initial) override;
    [[nodiscard]] Prompt::PrinterChoice printerSetup(
        const Prompt::PrinterSetupRequest& request) override;

    // The titles of the messages shown so far (handy in QCOMPARE).
    [[nodiscard]] QStringList titles() const;

private:
    QQueue<Prompt::Answer> answers;
    QQueue<Prompt::FileChoice> fileChoices;
    QQueue<QColor> colours;
    QQueue<QFont> fonts;
    QQueue<Prompt::PrinterChoice> printerChoices;
    Prompt::PromptBackend* previous = nullptr;
};
