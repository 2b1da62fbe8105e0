// Prompt: dispatch of message boxes and common dialogs to the installed back end.
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

namespace Prompt {

namespace {

// Answers every request with its default and logs it, so that logic that shows
// a message in a test without a script neither blocks nor crashes.
class DefaultBackend final : public PromptBackend {
public:
    Answer message(const Message& m) override
    {
        qInfo().noquote() << "prompt:" << m.title << "-" << m.text;
        return defaultAnswer(m);
    }
    FileChoice file(const FileRequest&) override { return {}; }
    ColourChoice colour(const QString&, const QColor&) override { return {}; }
    FontChoice font(const QString&, const QFont&) override { return {}; }
};

DefaultBackend defaultBackend;
PromptBackend* installed = nullptr;
std::function<void(int)> helpHandler;
int helpScopeTopic = 0;

} // namespace

QList<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {Ok};
    case Buttons::OkCancel:
        return {Ok, Cancel};
    case Buttons::AbortRetryIgnore:
        return {Abort, Retry, Ignore};
    case Buttons::YesNoCancel:
        return {Yes, No, Cancel};
    case Buttons::YesNo:
        return {Yes, No};
    case Buttons::RetryCancel:
        return {Retry, Cancel};
    }
    return {Ok};
}

QList<Answer> answersOf(const Message& message)
{
    return message.choices.isEmpty() ? answersOf(message.buttons) : message.choices;
}

Answer defaultAnswer(const Message& message)
{
    const QList<Answer> answers = answersOf(message);
    const int index = message.defaultButton - 1;
    return (index >= 0 && index < answers.size()) ? answers.at(index) : answers.first();
}

void setBackend(PromptBackend* backend)
{
    installed = backend;
}

PromptBackend* backend()
{
    return installed ? installed : &defaultBackend;
}

Answer show(const Message& message)
{
    // A message raised on a worker thread (a step of a run working behind the
    // progress window) is shown by the user-interface thread, which handles
    // events meanwhile; the worker waits for the answer.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        Answer answer = defaultAnswer(message);
        QMetaObject::invokeMethod(
            app, [&] { answer = backend()->message(message); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    return backend()->message(message);
}

void information(const QString& title, const QString& text)
{
    show({title, text, Icon::Information, Buttons::Ok, 1});
}

void exclamation(const QString& title, const QString& text)
{
    show({title, text, Icon::Exclamation, Buttons::Ok, 1});
}

void critical(const QString& title, const QString& text)
{
    show({title, text, Icon::Critical, Buttons::Ok, 1});
}

bool retryCancel(const QString& title, const QString& text)
{
    return show({title, text, Icon::Exclamation, Buttons::RetryCancel, 1}) == Retry;
}

Answer yesNo(const QString& title, const QString& text, int defaultButton)
{
    return show({title, text, Icon::Question, Buttons::YesNo, defaultButton});
}

void setHelpHandler(std::function<void(int topic)> handler)
{
    helpHandler = std::move(handler);
}

void showHelp(int topic)
{
    if (helpHandler)
        helpHandler(topic);
}

HelpScope::HelpScope(int topic) : outer(helpScopeTopic)
{
    helpScopeTopic = topic;
}

HelpScope::~HelpScope()
{
    helpScopeTopic = outer;
}

int scopedHelpTopic()
{
    return helpScopeTopic;
}

FileChoice file(const FileRequest& request)
{
    return backend()->file(request);
}

ColourChoice colour(const QString& title, const QColor& initial)
{
    return backend()->colour(title, initial);
}

FontChoice font(const QString& title, const QFont& initial)
{
    return backend()->font(title, initial);
}

PrinterChoice PromptBackend::printerSetup(const PrinterSetupRequest&)
{
    return {};
}

PrinterChoice printerSetup(const PrinterSetupRequest& request)
{
    return backend()->printerSetup(request);
}

} // namespace Prompt
