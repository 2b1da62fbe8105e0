// HelpService: the program's help. A help-context number names a page
// "<number>.html" in the help folder (the folder of AppGlobals::HelpFile(),
// normally "help" in the program folder); a number without its own page opens
// the help's start page, the help file itself. Pages open in the desktop's
// browser. When the help is not installed the user is told so plainly, as is a
// desktop that cannot show the page. The Getting Started Guide and web
// addresses open the same way.
//
// Windows and menu items carry their help number in the dynamic property
// "HelpContextID" (an int); F1 shows the number of the highlighted menu item or
// of the nearest widget around the focus that has one (installF1Handler).
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace HelpService {

// Name of the dynamic property holding an object's help-context number.
inline constexpr char ContextProperty[] = "HelpContextID";

// The page a help number opens, or "" when neither its page nor the start page
// exists.
QString topicPage(int contextId);
// Opens the page of a help number; false (after telling the user) when the help
// is not installed or the page could not be shown.
bool showTopic(int contextId);
// The help number of an object (its "HelpContextID" property), or 0.
int contextOf(const QObject* object);

// Opens "Vigitrax.pdf" of the program folder. A missing guide gives "Getting
// Started Guide Missing"; a desktop without a program for PDF files gives
// "Viewing Error" with the number 31 (no program associated).
bool showGettingStartedGuide();

// Opens a web address; failures pass silently.
void openWebAddress(const QString& address);

// The function that hands a URL to the desktop (QDesktopServices::openUrl by
// default); tests install their own. An empty function restores the default.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);

// Installs, once, the application-wide F1 handler.
void installF1Handler();

} // namespace HelpService
