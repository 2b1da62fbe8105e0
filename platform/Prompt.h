// Prompt: the one service through which the program shows message boxes,
// Retry/Cancel questions and the common dialogs (file, colour, font, printer).
//
// Logic code calls the free functions below and never includes a widget header.
// What is shown depends on the installed PromptBackend: the program installs the
// widget back end at start-up (QtPromptBackend); tests install ScriptedPrompts,
// which answers from a script and records every request. Without a back end
// (a logic test that did not script anything) each request is answered with its
// default button or an empty choice and written to the debug log.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Prompt {

// Answer codes of the classic message box, kept so that callers can compare
// against the numbers the program's rules are written in (6 Yes, 7 No, ...).
enum Answer : int {
    NoAnswer = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

enum class Icon { None, Information, Exclamation, Critical, Question };

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

struct Message {
    QString title; // window title
    QString text;  // message text, may hold line breaks
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 1; // 1, 2, 3...: position of the default button
    int helpTopic = 0;     // not 0: a Help button (and F1) shows this topic, the box stays open
    // A notice: shown beside the windows, neither taking the keys from the
    // window that has them nor waiting for an answer (the default button
    // answers at once); for news that comes when the user may have gone on.
    bool notice = false;
    // The window a notice belongs to when no window of the program is active
    // (the program's main window), or nullptr.
    QWidget* owner = nullptr;
    // A question of more answers than a set has: the buttons are these, in
    // this order, instead of the set's; each answers its own code. Escape
    // answers Cancel when it is among them.
    QList<Answer> choices = {};
    // The buttons' own captions, in their order, instead of the standard
    // ones ("" keeps a standard one); an "&" marks the Alt letter.
    QStringList captions = {};
};

// The buttons of a set in their order, as answer codes.
[[nodiscard]] QList<Answer> answersOf(Buttons buttons);
// The buttons of a message in their order: its choices, else its set's.
[[nodiscard]] QList<Answer> answersOf(const Message& message);
// The answer of the default button of a message.
[[nodiscard]] Answer defaultAnswer(const Message& message);

enum class FileDialogKind { Open, OpenMany, Save };

struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;               // dialog title
    QString folder;              // initial folder
    QString fileName;            // initial file name (may be empty)
    QString filter;              // Qt filter text: "Studies (*.vxs);;All files (*)"
    int filterIndex = 0;         // initial filter, 0-based
    bool overwritePrompt = true; // Save only: ask before replacing a file
    int helpContext = 0;         // help topic of the dialog; 0: its owner window's
};

struct FileChoice {
    bool accepted = false; // false when the user cancelled
    QStringList files;     // absolute paths with "/" separators
    int filterIndex = 0;   // the filter in force when the dialog closed
};

struct ColourChoice {
    bool accepted = false;
    QColor colour;
};

struct FontChoice {
    bool accepted = false;
    QFont font;
};

// The printer set-up dialog: which of the installed printers, or the PDF printer,
// becomes the program's printer, in which orientation and on which paper, and how
// many copies each print makes unless its own dialog is told otherwise.
struct PrinterSetupRequest {
    QString title;       // dialog title
    QString printerName; // the program's printer now; empty: the PDF printer
    int orientation = 1; // 1 portrait, 2 landscape
    QString paperSize;   // QPageSize key ("Letter", "A4"); empty: the printer's default
    int helpContext = 0; // help topic of the dialog
    int copies = 1;      // the copies chosen last time
};

struct PrinterChoice {
    bool accepted = false; // false when the user cancelled
    QString printerName;   // the chosen printer; empty: the PDF printer
    int orientation = 1;   // 1 portrait, 2 landscape
    QString paperSize;     // QPageSize key; empty: unchanged
    int copies = 1;        // copies of each print, 1 or more
};

class PromptBackend {
public:
    virtual ~PromptBackend() = default;
    virtual Answer message(const Message& message) = 0;
    [[nodiscard]] virtual FileChoice file(const FileRequest& request) = 0;
    [[nodiscard]] virtual ColourChoice colour(const QString& title, const QColor& initial) = 0;
    [[nodiscard]] virtual FontChoice font(const QString& title, const QFont& initial) = 0;
    // A back end without a printer dialog answers Cancel.
    [[nodiscard]] virtual PrinterChoice printerSetup(const PrinterSetupRequest& request);
};

// Installs the back end (not owned); nullptr restores the default one.
void setBackend(PromptBackend* backend);
[[nodiscard]] PromptBackend* backend();

Answer show(const Message& message);
// Shorthands for the common shapes.
void information(const QString& title, const QString& text);
void exclamation(const QString& title, const QString& text);
void critical(const QString& title, const QString& text);
// Retry/Cancel with the exclamation icon: true when the user chose Retry.
[[nodiscard]] bool retryCancel(const QString& title, const QString& text);
// Yes/No with the question icon; defaultButton 1 = Yes, 2 = No.
[[nodiscard]] Answer yesNo(const QString& title, const QString& text, int defaultButton = 1);

// How a message's Help button shows its topic; the program installs its help
// service at start-up. Without a handler the button does nothing.
void setHelpHandler(std::function<void(int topic)> handler);
void showHelp(int topic);

// The help topic of what is shown for the work under way. While a HelpScope
// lives, a box or common dialog without a help topic of its own takes the
// scope's, unless it is shown over a dialog window, whose page it shares: so
// F1 there opens the page of the command that showed it rather than that of
// the main window behind, or the Contents when no window owns it. Scopes
// nest; the innermost counts. For the user-interface thread only.
class HelpScope {
public:
    explicit HelpScope(int topic);
    ~HelpScope();
    HelpScope(const HelpScope&) = delete;
    HelpScope& operator=(const HelpScope&) = delete;

private:
    int outer; // the topic of the scope around this one
};
// The topic of the innermost HelpScope, 0 when none lives.
[[nodiscard]] int scopedHelpTopic();

[[nodiscard]] FileChoice file(const FileRequest& request);
[[nodiscard]] ColourChoice colour(const QString& title, const QColor& initial);
[[nodiscard]] FontChoice font(const QString& title, const QFont& initial);
[[nodiscard]] PrinterChoice printerSetup(const PrinterSetupRequest& request);

} // namespace Prompt
