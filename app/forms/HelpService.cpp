// HelpService: help pages, the guide and web addresses through the desktop.
#include "HelpService.h"

#include "AppGlobals.h"
#include "Prompt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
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

class F1Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress
            || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        int id = 0;
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && menu->activeAction())
            id = contextOf(menu->activeAction());
        if (id == 0) {
            for (QObject* o = QApplication::focusWidget() ? QApplication::focusWidget() : watched;
                 o && id == 0; o = o->parent())
                id = contextOf(o);
        }
        if (id == 0)
            return false;
        showTopic(id);
        return true;
    }
};

} // namespace

QString topicPage(int contextId)
{
    const QString helpFile = AppGlobals::HelpFile();
    if (helpFile.isEmpty())
        return {};
    const QFileInfo start(helpFile);
    const QString page
        = start.absoluteDir().filePath(QString::number(contextId) + QStringLiteral(".html"));
    if (contextId > 0 && QFileInfo(page).isFile())
        return page;
    return start.isFile() ? start.absoluteFilePath() : QString();
}

bool showTopic(int contextId)
{
    const QString page = topicPage(contextId);
    if (page.isEmpty()) {
        const QString folder = QFileInfo(AppGlobals::HelpFile()).absolutePath();
        Prompt::information(QStringLiteral("Vigitrax Help"),
            QStringLiteral("The help for Vigitrax is not installed on this computer.\r\n"
                           "It was expected in the folder %1.")
                .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    if (!openUrl(QUrl::fromLocalFile(page))) {
        Prompt::exclamation(QStringLiteral("Vigitrax Help"),
            QStringLiteral("The help page %1 could not be shown: no program for web "
                           "pages is set up on this computer.")
                .arg(QDir::toNativeSeparators(page)));
        return false;
    }
    return true;
}

int contextOf(const QObject* object)
{
    return object ? object->property(ContextProperty).toInt() : 0;
}

bool showGettingStartedGuide()
{
    const QString guide = QDir(AppGlobals::AppFolder()).filePath(QStringLiteral("Vigitrax.pdf"));
    if (!QFileInfo(guide).isFile()) {
        Prompt::exclamation(QStringLiteral("Getting Started Guide Missing"),
            QStringLiteral(
                "The Getting Started Guide for Vigitrax is missing and cannot be displayed.\r\n"
                "Please reinstall the Vigitrax package, or run ./run.sh in the Vigitrax "
                "source folder to build it again; none of your data files will be "
                "overwritten."));
        return false;
    }
    if (!openUrl(QUrl::fromLocalFile(guide))) {
        Prompt::exclamation(QStringLiteral("Viewing Error"),
            QStringLiteral("Unable to view the Getting Started Guide. Error # %1")
                .arg(NoAssociationError));
        return false;
    }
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
    filter = new F1Filter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace HelpService
