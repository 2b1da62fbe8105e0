// ScriptedPrompts: scripted answers and a record of every prompt, for tests.
#include "platform/ScriptedPrompts.h"

// The back end in place is saved before this one is installed, so the destructor can put it back;
// nested instances restore correctly only when they end in the reverse order.
ScriptedPrompts::ScriptedPrompts() : previous(Prompt::backend())
{
    Prompt::setBackend(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    Prompt::setBackend(previous);
}

namespace {

// A nonzero own topic wins; with 0 and a scope whose topic is 42, the topic recorded is 42.
[[nodiscard]] int topicOf(int own)
{
    return own != 0 ? own : Prompt::scopedHelpTopic();
}

} // namespace

Prompt::Answer ScriptedPrompts::message(const Prompt::Message& message)
{
    shown.append(message);
    // Every box is recorded with its help topic before it is answered, notices included, so shown
    // and helpTopics stay in step.
    helpTopics.append(topicOf(message.helpTopic));
    // A notice waits for no answer: the scripted answers are for the boxes.
    if (message.notice || answers.isEmpty())
        return Prompt::defaultAnswer(message);
    return answers.dequeue();
}

Prompt::FileChoice ScriptedPrompts::file(const Prompt::FileRequest& request)
{
    fileRequests.append(request);
    helpTopics.append(topicOf(request.helpContext));
    // An empty queue gives a default FileChoice, which cancels.
    return fileChoices.isEmpty() ? Prompt::FileChoice {} : fileChoices.dequeue();
}

Prompt::ColourChoice ScriptedPrompts::colour(const QString& title, const QColor& initial)
{
    colourRequests.append(initial);
    // Colour and font dialogs carry no topic of their own, so only the scope's topic is recorded.
    helpTopics.append(topicOf(0));
    colourTitles.append(title);
    if (colours.isEmpty())
        return {};
    return {true, colours.dequeue()};
}

Prompt::FontChoice ScriptedPrompts::font(const QString&, const QFont&)
{
    helpTopics.append(topicOf(0));
    // A font dialog records only its help topic: no title and no initial font.
    if (fonts.isEmpty())
        return {};
    return {true, fonts.dequeue()};
}

Prompt::PrinterChoice ScriptedPrompts::printerSetup(const Prompt::PrinterSetupRequest& request)
{
    printerRequests.append(request);
    helpTopics.append(topicOf(request.helpContext));
    return printerChoices.isEmpty() ? Prompt::PrinterChoice {} : printerChoices.dequeue();
}

QStringList ScriptedPrompts::titles() const
{
    QStringList result;
    for (const Prompt::Message& m : shown)
        result << m.title;
    return result;
}
