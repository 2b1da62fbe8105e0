// HelpService: help pages, the guide and web addresses through the desktop.
#include "app/forms/HelpService.h"

#include "app/AppGlobals.h"
#include "app/DesktopOpener.h"
#include "app/HelpPages.h"
#include "app/InputWatch.h"
#include "app/ProgramState.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/KeysReturn.h"
#include "app/forms/frmHelp.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace HelpService {

namespace {

UrlOpener& opener()
{
    static UrlOpener current;
    return current;
}

bool openUrl(const QUrl& url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

// Error number shown when no program opens the guide ("no program is
// associated").
constexpr int NoAssociationError = 31;

// The topic of what is highlighted in a menu or the menu bar: the item's own,
// else (in a menu) the menu's; None for any other widget.
[[nodiscard]] HelpTopic highlightedTopic(const QWidget* widget)
{
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
        if (const QAction* item = menu->activeAction(); item && contextOf(item) != HelpTopic::None)
            return contextOf(item);
        return contextOf(menu->menuAction());
    }
    if (const auto* bar = qobject_cast<const QMenuBar*>(widget); bar && bar->activeAction())
        return contextOf(bar->activeAction());
    return HelpTopic::None;
}

// The topic F1 asks for. The window system hands the key to the window that
// has the focus, also while one of its menus is open, so the open menu comes
// first: its highlighted item, else the menu itself. Then the widgets from the
// focus outwards, a dialog's parent window included, so that a dialog without
// a topic of its own gets the page of the window it belongs to; a window
// without any gets the Contents. A menu bar that only highlights a title (after
// a lone Alt, or a menu closed with Escape) stands for the control the keys left
// for it, so F1 there opens the page of the window the user works in; the
// title's own topic is left for a bar the keys reached from no control.
[[nodiscard]] HelpTopic topicForF1(QObject* receiver)
{
    if (const HelpTopic menu = highlightedTopic(QApplication::activePopupWidget());
        menu != HelpTopic::None)
        return menu;
    QWidget* start = QApplication::focusWidget();
    // With no control focused, a modal window is the one the keys are for:
    // every other window waits for it, also when the window manager has not
    // made it the active one yet.
    if (!start)
        start = QApplication::activeModalWidget();
    if (!start)
        start = receiver->isWidgetType() ? static_cast<QWidget*>(receiver)
                                         : QApplication::activeWindow();
    if (QWidget* beforeBar
        = qobject_cast<QMenuBar*>(start) ? KeysReturn::home(start->window()) : nullptr)
        start = beforeBar;
    else if (const HelpTopic bar = highlightedTopic(start); bar != HelpTopic::None)
        return bar;
    for (const QObject* o = start; o; o = o->parent())
        if (const HelpTopic own = contextOf(o); own != HelpTopic::None)
            return own;
    return HelpTopic::Contents;
}

class F1Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress
            || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        const HelpTopic topic = topicForF1(watched);
        // Open menus close, as they do for a command, and leave the focus to
        // the help window. Each closing uncovers the menu it came from.
        for (int open = 0; open < 16 && QApplication::activePopupWidget(); ++open)
            QApplication::activePopupWidget()->close();
        // A menu opened from the keyboard takes the focus to the menu bar,
        // and a command hands it back to where it was. So does the help, now,
        // while the window is still active: once the help window has taken
        // the activation, the bar would keep the focus for good, and the keys
        // would reach it rather than the window the user comes back to.
        if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget()))
            KeysReturn::leaveMenuBar(bar->window());
        showTopic(topic);
        return true;
    }
};

} // namespace

QUrl topicUrl(HelpTopic topic)
{
    const int contextId = HelpTopics::number(topic);
    const QString helpFile = ProgramState::Current().helpFile;
    if (helpFile.isEmpty())
        return {};
    const QFileInfo start(helpFile);
    const QDir folder = start.absoluteDir();
    if (contextId > 0) {
        const QString listed = HelpPages::ReadTopicList(folder.absolutePath()).value(contextId);
        const QString page = listed.section(QLatin1Char('#'), 0, 0);
        if (!page.isEmpty() && QFileInfo(folder.filePath(page)).isFile()) {
            QUrl url = QUrl::fromLocalFile(folder.filePath(page));
            const QString place = listed.section(QLatin1Char('#'), 1);
            if (!place.isEmpty())
                url.setFragment(place);
            return url;
        }
        const QString own = folder.filePath(QString::number(contextId) + QStringLiteral(".html"));
        if (QFileInfo(own).isFile())
            return QUrl::fromLocalFile(own);
    }
    return start.isFile() ? QUrl::fromLocalFile(start.absoluteFilePath()) : QUrl();
}

bool showTopic(HelpTopic topic)
{
    const QUrl page = topicUrl(topic);
    if (page.isEmpty()) {
        const QString start = ProgramState::Current().helpFile;
        // The contents page is there but no regular file (a FIFO, a device, a folder): the
        // help is installed, and the user is told what is wrong with it.
        if (const QString refusal = ReadableFile::Refusal(start); !refusal.isEmpty()) {
            Prompt::information(QStringLiteral("Vigitrax Help"),
                QStringLiteral("The help page %1 cannot be read: %2.")
                    .arg(QDir::toNativeSeparators(start), refusal));
            return false;
        }
        const QString folder = QFileInfo(start).absolutePath();
        Prompt::information(QStringLiteral("Vigitrax Help"),
            QStringLiteral("The help for Vigitrax is not installed on this computer.\r\n"
                           "It was expected in the folder %1.")
                .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    frmHelp::Open(page);
    return true;
}

HelpTopic contextOf(const QObject* object)
{
    return HelpTopic(object ? object->property(ContextProperty).toInt() : 0);
}

void setContext(QObject* object, HelpTopic topic)
{
    object->setProperty(ContextProperty, HelpTopics::number(topic));
}

QString guideFile()
{
    return QDir(AppGlobals::AppFolder()).filePath(QStringLiteral("Vigitrax.pdf"));
}

bool showGettingStartedGuide()
{
    const QString guide = guideFile();
    if (!QFileInfo(guide).isFile()) {
        Prompt::exclamation(QStringLiteral("Getting Started Guide Missing"),
            QStringLiteral(
                "The Getting Started Guide for Vigitrax is missing and cannot be displayed.\r\n"
                "It was expected at %1.\r\n"
                "Please reinstall the Vigitrax package, or run ./run.sh in the Vigitrax "
                "source folder to build it again; none of your data files will be "
                "overwritten.")
                .arg(QDir::toNativeSeparators(guide)));
        return false;
    }
    const quint64 asked = InputWatch::mark();
    DesktopOpener::open(guide, [guide, asked](const DesktopOpener::Result& result) {
        if (result.outcome == DesktopOpener::Outcome::Opened)
            return;
        const bool noProgram = result.outcome == DesktopOpener::Outcome::NoProgram;
        // Told after the command has returned: F1 on it opens the guide's own
        // section, not the page of the window behind.
        const Prompt::HelpScope help(HelpTopics::number(HelpTopic::GettingStartedGuide));
        Prompt::Message message {QStringLiteral("Viewing Error"),
            QStringLiteral("Unable to view the Getting Started Guide. Error # %1\r\n"
                           "%2 The guide is the file %3; open it with any PDF viewer.")
                .arg(noProgram ? NoAssociationError : result.status)
                .arg(noProgram
                        ? QStringLiteral("No program for PDF files is set up on this computer.")
                        : QStringLiteral("The program for PDF files could not open it."),
                    QDir::toNativeSeparators(guide)),
            Prompt::Icon::Exclamation};
        // The opener may end long after the command (a viewer that never
        // answers). A user who has gone on meanwhile, in this program or in
        // another, is told beside the work: a box that took the focus now
        // would take keys typed for it.
        message.notice = InputWatch::since(asked) || !QApplication::activeWindow();
        // With no window of the program active, the notice still belongs to
        // the program: it stands with the main window, not alone.
        message.owner = FormManipulation::MainWindow();
        Prompt::show(message);
    });
    return true;
}

void openWebAddress(const QString& address)
{
    openUrl(QUrl(address));
}

void setUrlOpener(UrlOpener function)
{
    opener() = std::move(function);
}

void installF1Handler()
{
    static F1Filter* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    // F1 gives the keys back from a menu bar as every other key does.
    KeysReturn::install();
    filter = new F1Filter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace HelpService
