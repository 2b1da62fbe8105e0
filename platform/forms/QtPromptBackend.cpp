// QtPromptBackend: message boxes and common dialogs on Qt widgets.
#include "platform/forms/QtPromptBackend.h"

#include "platform/AccentRoom.h"
#include "platform/RegularFile.h"
#include "platform/SaveName.h"
#include "platform/SystemFolders.h"
#include "platform/forms/SystemFolderIcons.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

[[nodiscard]] QMessageBox::StandardButton standardButtonOf(Prompt::Answer answer)
{
    switch (answer) {
    case Prompt::Ok:
        return QMessageBox::Ok;
    case Prompt::Cancel:
        return QMessageBox::Cancel;
    case Prompt::Abort:
        return QMessageBox::Abort;
    case Prompt::Retry:
        return QMessageBox::Retry;
    case Prompt::Ignore:
        return QMessageBox::Ignore;
    case Prompt::Yes:
        return QMessageBox::Yes;
    case Prompt::No:
        return QMessageBox::No;
    case Prompt::NoAnswer:
        break;
    }
    return QMessageBox::NoButton;
}

[[nodiscard]] QMessageBox::Icon iconOf(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::None:
        return QMessageBox::NoIcon;
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Exclamation:
        return QMessageBox::Warning;
    case Prompt::Icon::Critical:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The window the last common dialog belonged to, until a window of the
// program is active again: what the program says of the choice just made (a
// file it refuses) comes while the window manager has not yet handed the
// keys back to that window, which no window of the program has meanwhile.
QPointer<QWidget>& dialogOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

void rememberDialogOwner(QWidget* owner)
{
    static QMetaObject::Connection forget;
    QObject::disconnect(forget);
    dialogOwner() = owner;
    forget = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* w) {
        if (!w)
            return;
        dialogOwner() = nullptr;
        QObject::disconnect(forget);
    });
}

// The windows that last had the keys, the latest last.
QList<QPointer<QWidget>>& activeHistory()
{
    static QList<QPointer<QWidget>> history;
    return history;
}

// Keeps activeHistory as the keys move from window to window.
void trackActiveWindows()
{
    static bool tracking = false;
    if (tracking || !qApp)
        return;
    tracking = true;
    const auto note = [](QWindow* window) {
        QWidget* active = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (window && top->windowHandle() == window)
                active = top;
        if (!active)
            return;
        QList<QPointer<QWidget>>& history = activeHistory();
        history.removeIf([active](const QPointer<QWidget>& w) { return !w || w == active; });
        history.append(active);
        constexpr qsizetype kept = 8;
        while (history.size() > kept)
            history.removeFirst();
    };
    if (QWidget* active = QApplication::activeWindow())
        note(active->windowHandle());
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, note);
}

// The window a box or dialog belongs to, and is placed over: the active
// window; with none active (the user is in another program, or a window has
// just closed) the message's owner, else the window whose common dialog has
// just closed, else the window that had the keys last and still shows (the
// window the user worked in before a progress window that has just gone),
// else the program's main window. A window that has just hidden may still
// count as active until the window system hands the keys on: it is passed
// over, as a box over a hidden window is placed by the window manager, at
// the screen's corner. A box owned by the main window brings that in front
// of the window the user works in.
[[nodiscard]] QWidget* ownerOf(QWidget* messageOwner = nullptr)
{
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (messageOwner)
        return messageOwner;
    if (QWidget* owner = dialogOwner(); owner && owner->isVisible())
        return owner;
    const QList<QPointer<QWidget>>& history = activeHistory();
    for (auto it = history.crbegin(); it != history.crend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) && top->isVisible())
            return top;
    }
    return nullptr;
}

// Gives a box or dialog the help number F1 finds on it ("HelpContextID"): its
// own, else, unless a dialog window owns it (and shares its page), that of the
// work under way.
void giveHelpTopic(QWidget& shown, int own)
{
    const int topic = own != 0 || qobject_cast<QDialog*>(shown.parentWidget())
        ? own
        : Prompt::scopedHelpTopic();
    if (topic != 0)
        shown.setProperty("HelpContextID", topic);
}

// A run of text without a blank longer than this may break inside: after
// each "/" of a path that follows a name, and a part longer than this anywhere.
constexpr qsizetype LongRun = 40;

// The text with a zero-width break after each "/" of a long run that follows
// a name, and within a part of it still too long: the box's label wraps only
// where the rules of line breaking allow (blanks, hyphens, and after a "/"),
// and cuts off at its edge a longer part (a folder's name of 250 characters).
// A "/" before the run's first name (a path's leading "/") is joined to what
// follows it, so that no line ends in it, away from the folder it begins. The
// breaks and joins show as nothing.
[[nodiscard]] QString breakable(const QString& text)
{
    QString shown;
    shown.reserve(text.size() + text.size() / 8);
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = from;
        while (to < text.size() && !text.at(to).isSpace())
            ++to;
        const QStringView run = QStringView(text).sliced(from, to - from);
        const bool breaks = run.size() > LongRun;
        bool named = false; // a letter or digit met in the run
        qsizetype part = 0; // characters since the last break
        for (const QChar c : run) {
            shown += c;
            ++part;
            if (c == QLatin1Char('/') && !named) {
                shown += QChar(0x2060); // word joiner
                continue;
            }
            named = named || c.isLetterOrNumber();
            if (breaks && (part >= LongRun || c == QLatin1Char('/'))) {
                shown += QChar(0x200B); // zero-width space
                part = 0;
            }
        }
        while (to < text.size() && text.at(to).isSpace())
            shown += text.at(to++);
        from = to;
    }
    return shown;
}

// A message's text as a box shows it: messages break lines with CR LF or a
// lone CR, as message boxes always have; the label breaks at LF only.
[[nodiscard]] QString boxText(const Prompt::Message& message)
{
    QString text = message.text;
    return breakable(text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
                         .replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

// Leaves room above the text's first line and below its last for the accents
// of capitals ("Élvagrel"), which rise above the font's ascent: the label
// starts its text at its top edge and would cut them off. The text is plain
// and holds no links, so the label draws it as a plain label does, which
// draws past the line's top into that room (with text interaction it clips
// the text to its lines).
void giveAccentRoom(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const int room = AccentRoom::Overhang(label->fontMetrics());
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    const QMargins margins = label->contentsMargins();
    label->setContentsMargins(
        margins.left(), margins.top() + room, margins.right(), margins.bottom() + room);
}

// The caption with its Alt letter of an answer whose Qt caption has none
// (Cancel, Abort, Retry, Ignore); empty for the others, whose Qt captions
// have theirs (Yes, No), and for OK, which Enter answers.
[[nodiscard]] QString captionWithLetter(Prompt::Answer answer)
{
    switch (answer) {
    case Prompt::Cancel:
        return QStringLiteral("&Cancel");
    case Prompt::Abort:
        return QStringLiteral("&Abort");
    case Prompt::Retry:
        return QStringLiteral("&Retry");
    case Prompt::Ignore:
        return QStringLiteral("&Ignore");
    default:
        return QString();
    }
}

// Gives a box the message's buttons, its default, and its help. Every button
// but OK (Enter) has its Alt letter, as the program's windows have: Qt's own
// Cancel, Abort, Retry, Ignore and Help have none, and none of the boxes'
// answers share a letter.
void addButtons(QMessageBox& box, const Prompt::Message& message)
{
    const QList<Prompt::Answer> answers = Prompt::answersOf(message);
    for (qsizetype i = 0; i < answers.size(); ++i) {
        QPushButton* button = box.addButton(standardButtonOf(answers.at(i)));
        if (i < message.captions.size() && !message.captions.at(i).isEmpty())
            button->setText(message.captions.at(i));
        else if (const QString caption = captionWithLetter(answers.at(i)); !caption.isEmpty())
            button->setText(caption);
    }
    box.setDefaultButton(standardButtonOf(Prompt::defaultAnswer(message)));
    giveHelpTopic(box, message.helpTopic);
    if (message.helpTopic != 0) {
        // Help shows its topic beside the box, which stays open for the answer:
        // the button is taken off the box's own closing connection. F1 finds
        // the same topic as the box's help number.
        QPushButton* help = box.addButton(QMessageBox::Help);
        help->setText(QStringLiteral("&Help"));
        QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(help, &QAbstractButton::clicked, &box,
            [topic = message.helpTopic] { Prompt::showHelp(topic); });
    }
}

} // namespace

QtPromptBackend::QtPromptBackend()
{
    trackActiveWindows();
}

Prompt::Answer QtPromptBackend::message(const Prompt::Message& message)
{
    if (message.notice) {
        // Beside the windows, without the focus: the keys stay with the
        // window the user works in until the user turns to the notice. It
        // blocks nothing, and goes when one of its buttons closes it. It
        // belongs to the active window, else to its owner: the desktop shows it
        // with the program and takes it away with it.
        auto* box = new QMessageBox(iconOf(message.icon), message.title, boxText(message),
            QMessageBox::NoButton, ownerOf(message.owner));
        addButtons(*box, message);
        giveAccentRoom(*box);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
        box->show();
        return Prompt::defaultAnswer(message);
    }
    QMessageBox box(iconOf(message.icon), message.title, boxText(message), QMessageBox::NoButton,
        ownerOf(message.owner));
    addButtons(box, message);
    giveAccentRoom(box);
    const QList<Prompt::Answer> answers = Prompt::answersOf(message);
    const int pressed = box.exec();
    for (Prompt::Answer a : answers) {
        if (pressed == standardButtonOf(a))
            return a;
    }
    // Closed with Escape or the title bar: the Cancel or No button when there is one.
    if (answers.contains(Prompt::Cancel))
        return Prompt::Cancel;
    if (answers.contains(Prompt::No))
        return Prompt::No;
    return answers.first();
}

Prompt::FileChoice QtPromptBackend::file(const Prompt::FileRequest& request)
{
    // A dialog asked for without a folder opens where the user last chose a
    // file, as the desktop's own dialogs do, and never in the program folder
    // that the program keeps as its current directory.
    // None opens in the system's pseudo-file folders (SystemFolders), whose
    // files are not read for their icons either.
    static QString lastFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder
        = SystemFolders::ForDialog(request.folder.isEmpty() ? lastFolder : request.folder);
    QWidget* const owner = ownerOf();
    QFileDialog dialog(owner, request.title, folder, request.filter);
    SystemFolderIcons icons;
    dialog.setIconProvider(&icons);
    dialog.setFileMode(request.kind == Prompt::FileDialogKind::OpenMany ? QFileDialog::ExistingFiles
            : request.kind == Prompt::FileDialogKind::Open              ? QFileDialog::ExistingFile
                                                                        : QFileDialog::AnyFile);
    dialog.setAcceptMode(request.kind == Prompt::FileDialogKind::Save ? QFileDialog::AcceptSave
                                                                      : QFileDialog::AcceptOpen);
    // The question before a file is written over is asked below, where it can
    // say what a symbolic link there means.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // F1 looks for the help number ("HelpContextID") around the focus; a
    // dialog without one of its own gets its owner window's.
    giveHelpTopic(dialog, request.helpContext);
    const QStringList filters = request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (request.filterIndex >= 0 && request.filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex));
    // A name with a folder of its own would take the dialog there.
    if (!request.fileName.isEmpty())
        dialog.selectFile(
            SystemFolders::Holds(request.fileName) && QDir::isAbsolutePath(request.fileName)
                ? QFileInfo(request.fileName).fileName()
                : request.fileName);
    Prompt::FileChoice choice;
    for (;;) {
        const int shown = dialog.exec();
        rememberDialogOwner(owner);
        if (shown != QDialog::Accepted)
            return choice;
        const QString chosen = dialog.selectedFiles().value(0);
        const QFileInfo there(chosen);
        // What the writing refuses (the open study's file, what is no file)
        // is told by the writing, never asked about.
        if (request.kind != Prompt::FileDialogKind::Save || !request.overwritePrompt
            || !SaveName::SomethingAt(chosen)
            || RegularFile::WriteRefusal(chosen, NamedBy::User) != 0)
            break;
        const QString text = there.isSymLink()
            ? SaveName::LinkQuestion(chosen)
            : QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                  .arg(there.fileName());
        if (message({request.title, text, Prompt::Icon::Exclamation, Prompt::Buttons::YesNo, 2})
            == Prompt::Yes)
            break;
    }
    choice.accepted = true;
    for (const QString& f : dialog.selectedFiles())
        choice.files << QDir::fromNativeSeparators(f);
    if (!choice.files.isEmpty()
        && !SystemFolders::Holds(QFileInfo(choice.files.first()).absolutePath()))
        lastFolder = QFileInfo(choice.files.first()).absolutePath();
    choice.filterIndex
        = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return choice;
}

namespace {

// Shows a common dialog made of the initial choice (a QColorDialog, a
// QFontDialog) over the window it belongs to, with the title given (its own
// when none) and the help topic of the work under way; the dialog when it
// was accepted, else nullptr.
template <typename Dialog, typename Initial>
[[nodiscard]] std::unique_ptr<Dialog> chosenIn(const QString& title, const Initial& initial)
{
    QWidget* const owner = ownerOf();
    auto dialog = std::make_unique<Dialog>(initial, owner);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    giveHelpTopic(*dialog, 0);
    const int shown = dialog->exec();
    rememberDialogOwner(owner);
    if (shown != QDialog::Accepted)
        return nullptr;
    return dialog;
}

} // namespace

Prompt::ColourChoice QtPromptBackend::colour(const QString& title, const QColor& initial)
{
    const std::unique_ptr<QColorDialog> dialog = chosenIn<QColorDialog>(title, initial);
    if (!dialog)
        return {false, QColor()};
    const QColor c = dialog->selectedColor();
    return {c.isValid(), c};
}

Prompt::FontChoice QtPromptBackend::font(const QString& title, const QFont& initial)
{
    const std::unique_ptr<QFontDialog> dialog = chosenIn<QFontDialog>(title, initial);
    if (!dialog)
        return {false, initial};
    return {true, dialog->selectedFont()};
}

namespace {

// Qt's printer dialog without its output file. The PDF printer writes the file the user
// picks when a document is printed (ProgramPrinter), so a file named here would be
// ignored; and Qt's OK looks at the file named by opening it for appending, which waits
// for good on a FIFO. The dialog sets its output-file controls visible whenever it
// shows; they are hidden again after it, and OK takes the choice without Qt's check
// of that file.
//
// Of the options Qt offers, the program keeps the number of copies, which every print
// takes up. The other options are hidden, for the program's prints would drop them:
// the print range and page set (a print's own dialog chooses what it prints), the
// reverse page order (the program's prints put out their pages first to last), colour
// (Page Layouts chooses it for graphs) and two-sided printing.
class PrinterSetupDialog final : public QPrintDialog {
public:
    PrinterSetupDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent)
    {
        if (auto* buttons = findChild<QDialogButtonBox*>()) {
            QObject::disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
            QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QPrintDialog::accept);
        }
    }
    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        if (!visible)
            return;
        for (const char* name : {"lOutput", "filename", "fileBrowser", "gbPrintRange", "reverse",
                 "collate", "outputIcon"})
            if (auto* control = findChild<QWidget*>(QLatin1String(name)))
                control->hide();
        // Colour and two-sided printing are all its Options page holds.
        if (auto* tabs = findChild<QTabWidget*>(QStringLiteral("tabs")))
            if (QWidget* options = tabs->findChild<QWidget*>(QStringLiteral("optionsTab")))
                tabs->setTabVisible(tabs->indexOf(options), false);
    }
};

} // namespace

// The printer dialog works on a scratch QPrinter set up like the program's
// printer, so that a cancelled dialog changes nothing; the PDF printer is the
// dialog's own "print to file" entry. Qt's dialog has no help button: the
// help topic of the request is reached with F1, which looks for the help
// number ("HelpContextID") of the window around the focus.
Prompt::PrinterChoice QtPromptBackend::printerSetup(const Prompt::PrinterSetupRequest& request)
{
    QPrinter printer(QPrinter::HighResolution);
    if (request.printerName.isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(request.printerName);
    printer.setPageOrientation(
        request.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(std::max(1, request.copies));
    if (!request.paperSize.isEmpty()) {
        for (int id = 0; id < QPageSize::LastPageSize; ++id) {
            const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
            if (size.key() == request.paperSize) {
                printer.setPageSize(size);
                break;
            }
        }
    }
    QWidget* const owner = ownerOf();
    PrinterSetupDialog dialog(&printer, owner);
    dialog.setWindowTitle(request.title);
    dialog.setProperty("HelpContextID", request.helpContext);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    // The dialog only chooses the printer: its confirming button says so
    // rather than "Print", which would promise a print that never comes.
    // Cancel has its Alt letter, as in the program's own windows; no other
    // control of the dialog has a C.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
        if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
            cancel->setText(QStringLiteral("&Cancel"));
    }
    Prompt::PrinterChoice choice;
    const int shown = dialog.exec();
    rememberDialogOwner(owner);
    if (shown != QDialog::Accepted)
        return choice;
    choice.accepted = true;
    choice.printerName
        = printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName();
    choice.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    choice.paperSize = printer.pageLayout().pageSize().key();
    choice.copies = std::max(1, printer.copyCount());
    return choice;
}
